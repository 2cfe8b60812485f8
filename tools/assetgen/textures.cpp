// Photos, previews, the logo and the particle sprites, painted in code.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "assetgen.h"

namespace assetgen {

namespace {

// Paints each texture pixel by pixel into a float RGBA Image. A painter turns x and y into
// fractions u and v, with v growing downwards, then layers colours from back to front, so that a
// later layer covers an earlier one, and stores the result through put. The photo and the city
// preview first build a list of buildings and query it per pixel for roof height and windows.
// Randomness comes from noise and hashes with constant seeds. add_texture_jobs wraps this in one
// job per listed file, which picks the painter by path, then encodes and writes the image.
constexpr float kPi = 3.14159265358979f;

// Stores the channels as given, with no clamping or bounds check here. Painters add light on top
// of light, so a colour may arrive above 1.
void put(Image& img, int x, int y, Rgb c, float a = 1.0f) {
  float* p = img.at(x, y);
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
  p[3] = a;
}

Rgb scale(Rgb c, float s) { return {c.r * s, c.g * s, c.b * s}; }
Rgb add(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }

// ---- building silhouettes shared by the photo and the city preview -----------

struct Building {
  float x0, x1, top;  // fractions of the width; top as a fraction of the height
  bool broken;
  // Drives the jagged roof line, the window pattern and the wall tone, so one building looks the
  // same at every pixel that asks about it.
  uint32_t seed;
};

// Lays buildings from left to right, starting and ending slightly outside 0..1 so that neither
// picture edge shows a cut. base_top is the lowest roof line; since v grows downwards, subtracting
// from it makes a building taller. With 0.52 and a spread of 0.2, roofs lie between 0.32 and 0.52.
// min_w must be positive or the loop may not advance.
std::vector<Building> skyline(uint32_t seed, float base_top, float spread, float min_w, float max_w, float broken_share) {
  std::vector<Building> out;
  Rng rng(seed);
  float x = -0.02f;
  while (x < 1.02f) {
    const float w = rng.range(min_w, max_w);
    const float gap = rng.uniform() < 0.25f ? rng.range(0.0f, min_w) : 0.0f;
    // Braced initialisers are evaluated left to right, which fixes the order of the random draws.
    // Adding, removing or swapping a draw changes every building after it.
    out.push_back({x, x + w, base_top - rng.range(0.0f, spread), rng.uniform() < broken_share, rng.next()});
    x += w + gap;
  }
  return out;
}

// Height of the silhouette at u (0..1), or 2 where no building stands.
float skyline_top(const std::vector<Building>& b, float u, const Building** hit) {
  for (const Building& s : b)
    if (u >= s.x0 && u < s.x1) {
      *hit = &s;
      float top = s.top;
      if (s.broken) {
        // Jagged, shelled-out top.
        const float t = (u - s.x0) / (s.x1 - s.x0);
        // Adding to top lowers the roof, so damage only cuts into the building and never raises it
        // above its drawn height.
        top += 0.05f * std::fabs(std::sin(t * 9.0f + float(s.seed % 7))) * (0.5f + value_noise(t * 14.0f, 0, s.seed));
      }
      return top;
    }
  *hit = nullptr;
  // v stays below 1, so a test such as v > top fails in a gap. The city painter relies on this
  // when it dereferences the hit without a null check.
  return 2.0f;
}

// Divides the wall into cells counted from the building's left edge and from the top of the image.
// u must not be left of x0, because the int casts truncate towards zero. With 9 px cells, a point
// 40 px in gives 4.44: column 4, 0.44 across, which is within the pane. glow is set even when the
// result is false.
bool window_lit(const Building& b, float u, float v, int img_w, int img_h, float cell_px, float lit_share,
                float* glow) {
  const float bx = (u - b.x0) * float(img_w), by = v * float(img_h);
  const int cx = int(bx / cell_px), cy = int(by / (cell_px * 1.3f));
  const float fx = bx / cell_px - float(cx), fy = by / (cell_px * 1.3f) - float(cy);
  const bool inside = fx > 0.3f && fx < 0.75f && fy > 0.3f && fy < 0.8f;
  *glow = hash2(cx, cy, b.seed + 5);
  return inside && hash2(cx, cy, b.seed) < lit_share;
}

// ---- start photo --------------------------------------------------------------

Image paint_start_photo() {
  const int W = 1920, H = 1080;
  Image img(W, H);
  const auto far = skyline(101, 0.52f, 0.2f, 0.025f, 0.06f, 0.15f);
  const auto mid = skyline(202, 0.62f, 0.22f, 0.04f, 0.1f, 0.5f);
  const Rgb sky_top{0.07f, 0.08f, 0.17f}, sky_mid{0.42f, 0.2f, 0.22f}, horizon{0.98f, 0.55f, 0.26f};
  const float sun_x = 0.63f, sun_y = 0.5f;
  for (int y = 0; y < H; ++y) {
    const float v = float(y) / float(H);
    for (int x = 0; x < W; ++x) {
      const float u = float(x) / float(W);
      // Sky: night above, burning dusk at the horizon.
      Rgb c = v < 0.3f ? mix(sky_top, sky_mid, v / 0.3f) : mix(sky_mid, horizon, clamp01((v - 0.3f) / 0.28f));
      // 1.78 is about 1920 / 1080. It turns du into the same unit as dv, which keeps the sun
      // round.
      const float du = (u - sun_x) * 1.78f, dv = v - sun_y;
      const float sd = std::sqrt(du * du + dv * dv);
      c = add(c, scale(Rgb{1.0f, 0.62f, 0.3f}, 0.55f * std::exp(-sd * 6.0f)));
      // The edges run from high to low, so the ramp falls with distance: full disc colour inside
      // 0.028, none at 0.035.
      if (sd < 0.035f) c = mix(c, Rgb{1.0f, 0.93f, 0.75f}, smoothstep(0.035f, 0.028f, sd));
      // Cloud bands lit from below.
      const float cl = fbm(u * 5.0f, v * 16.0f, 5, 7);
      // The last two factors fade the clouds in between v 0.05 and 0.2 and out again between 0.3
      // and 0.5.
      const float band = smoothstep(0.52f, 0.72f, cl) * smoothstep(0.05f, 0.2f, v) * smoothstep(0.5f, 0.3f, v);
      c = mix(c, mix(Rgb{0.16f, 0.1f, 0.14f}, Rgb{0.85f, 0.45f, 0.3f}, clamp01((v - 0.1f) * 2.5f)), band * 0.8f);
      // Far city in haze.
      const Building* b = nullptr;
      const float ft = skyline_top(far, u, &b);
      if (v > ft) {
        Rgb fc = mix(Rgb{0.36f, 0.2f, 0.24f}, Rgb{0.22f, 0.12f, 0.16f}, clamp01((v - ft) * 4.0f));
        float g;
        if (b && window_lit(*b, u, v, W, H, 9.0f, 0.12f, &g)) fc = mix(fc, Rgb{1.0f, 0.72f, 0.4f}, 0.55f * g);
        c = fc;
      }
      // Smoke columns drifting right.
      const float sx = u + (0.62f - v) * 0.18f;
      // Taking the larger of the two bell curves, not their sum, keeps the smoke from doubling
      // where the columns overlap.
      const float plume = std::max(std::exp(-std::pow((sx - 0.28f) * 9.0f, 2.0f)), std::exp(-std::pow((sx - 0.8f) * 11.0f, 2.0f)));
      const float smoke = plume * smoothstep(0.35f, 0.75f, fbm(u * 7.0f, v * 5.0f - 3.0f, 5, 19)) * smoothstep(0.05f, 0.4f, v);
      c = mix(c, Rgb{0.2f, 0.17f, 0.18f}, smoke * 0.75f);
      // Ruined mid-ground blocks.
      const float mt = skyline_top(mid, u, &b);
      if (v > mt) {
        Rgb mc = mix(Rgb{0.12f, 0.07f, 0.08f}, Rgb{0.05f, 0.03f, 0.04f}, clamp01((v - mt) * 3.0f));
        float g;
        if (b && window_lit(*b, u, v, W, H, 16.0f, 0.06f, &g)) mc = mix(mc, Rgb{1.0f, 0.5f, 0.18f}, 0.7f * g);
        // Rim light from the sun side.
        if (b && u > b->x1 - 0.004f && u < b->x1 && b->x1 < sun_x) mc = mix(mc, Rgb{0.8f, 0.4f, 0.2f}, 0.5f);
        c = mc;
      }
      // Rubble field in front, glowing where fires burn.
      const float ground = 0.8f + 0.04f * (fbm(u * 12.0f, 0.5f, 4, 31) - 0.5f);
      if (v > ground) {
        const float n = fbm(u * 40.0f, v * 40.0f, 4, 41);
        Rgb gc = scale(Rgb{0.09f, 0.06f, 0.05f}, 0.6f + 0.8f * n);
        const float fire = std::exp(-std::pow((u - 0.18f) * 14.0f, 2.0f)) + std::exp(-std::pow((u - 0.71f) * 18.0f, 2.0f));
        // The glow is strongest at the rubble's upper edge and has gone 0.2 of the image height
        // below it. Multiplying by n breaks it up with the same grain as the stones.
        gc = add(gc, scale(Rgb{1.0f, 0.42f, 0.12f}, fire * 0.5f * (1.0f - clamp01((v - ground) * 5.0f)) * n));
        c = gc;
      }
      // Embers.
      if (hash2(x / 3, y / 3, 77) > 0.9993f) c = mix(c, Rgb{1.0f, 0.7f, 0.3f}, 0.9f);
      // Vignette and grain.
      const float vx = u - 0.5f, vy = v - 0.5f;
      // At a corner the distance is 0.707, times 1.2 gives 0.849, just short of the 0.85 edge, so
      // corners keep about 45% of their brightness.
      const float vig = 1.0f - 0.55f * smoothstep(0.25f, 0.85f, std::sqrt(vx * vx + vy * vy) * 1.2f);
      c = scale(c, vig * (0.97f + 0.06f * hash2(x, y, 3)));
      put(img, x, y, c);
    }
  }
  return img;
}

// ---- map previews ---------------------------------------------------------------

Image paint_city_preview() {
  const int W = 640, H = 400;
  Image img(W, H);
  // A broken share of 0 keeps all roofs flat in this picture.
  const auto blocks = skyline(303, 0.4f, 0.28f, 0.05f, 0.11f, 0.0f);
  const float water = 0.7f;
  for (int y = 0; y < H; ++y) {
    const float v = float(y) / float(H);
    for (int x = 0; x < W; ++x) {
      const float u = float(x) / float(W);
      Rgb c = mix(Rgb{0.3f, 0.45f, 0.7f}, Rgb{0.98f, 0.72f, 0.55f}, clamp01(v / water));
      const Building* b = nullptr;
      const float top = skyline_top(blocks, u, &b);
      if (v > top && v < water) {
        // Hashing the seed and not the pixel gives a building one wall tone over its whole face.
        const float tone = hash2(int(b->seed % 97), 1, 9);
        Rgb bc = mix(Rgb{0.55f, 0.42f, 0.4f}, Rgb{0.78f, 0.66f, 0.55f}, tone);
        // Shaded left face, lit right edge.
        const float t = (u - b->x0) / (b->x1 - b->x0);
        bc = scale(bc, t < 0.3f ? 0.72f : 1.0f);
        float g;
        // This is a daylight scene: the high share puts glass in nearly every cell, and a "lit"
        // pane is drawn as dark blue glass.
        if (window_lit(*b, u, v, W, H, 7.0f, 0.9f, &g)) bc = mix(bc, Rgb{0.22f, 0.3f, 0.42f}, 0.7f);
        c = mix(bc, Rgb{0.8f, 0.6f, 0.55f}, 0.25f * (1.0f - (v - top) * 2.0f));
      }
      // Pier and harbour front.
      if (v >= water - 0.02f && v < water) c = Rgb{0.34f, 0.3f, 0.28f};
      if (v >= water) {
        const float depth = (v - water) / (1.0f - water);
        Rgb wc = mix(Rgb{0.2f, 0.38f, 0.52f}, Rgb{0.08f, 0.18f, 0.3f}, depth);
        const float ripple = value_noise(u * 60.0f, v * 300.0f, 11);
        wc = add(wc, scale(Rgb{0.9f, 0.7f, 0.55f}, smoothstep(0.72f, 0.95f, ripple) * (1.0f - depth) * 0.5f));
        // Reflection of the skyline.
        const float mirror = water - (v - water) * 1.5f;
        if (mirror > skyline_top(blocks, u, &b)) wc = mix(wc, Rgb{0.35f, 0.3f, 0.32f}, 0.35f);
        c = wc;
      }
      // A crane on the left.
      if ((std::fabs(u - 0.12f) < 0.006f && v > 0.18f && v < water) || (std::fabs(v - 0.2f) < 0.006f && u > 0.06f && u < 0.3f))
        c = Rgb{0.85f, 0.45f, 0.15f};
      c = scale(c, 0.96f + 0.04f * hash2(x, y, 4));
      put(img, x, y, c);
    }
  }
  return img;
}

// Coverage is 0 or 1, with no soft edge. Callers join several palms with max and use the result as
// a mix factor.
float palm(float u, float v, float bx, float base_v, float height) {
  // Returns coverage of a palm silhouette with its trunk base at (bx, base_v).
  float cov = 0.0f;
  const float top_v = base_v - height;
  if (v > top_v && v < base_v) {
    const float t = (base_v - v) / height;
    // The trunk bends with the square of its height and ends 0.02 to the right, exactly where the
    // crown is centred below.
    const float cx = bx + 0.02f * t * t;
    if (std::fabs(u - cx) < 0.004f + 0.003f * (1.0f - t)) cov = 1.0f;
  }
  const float cx = bx + 0.02f, cy = top_v;
  for (int i = 0; i < 7; ++i) {
    // Spreads seven fronds over 0.95 pi, 28.5 degrees apart. The angles are mostly negative
    // because v grows downwards, so a negative sine points up.
    const float a = -kPi * 0.95f + float(i) * kPi * 0.95f / 6.0f + 0.06f;
    for (float s = 0.0f; s < 1.0f; s += 0.05f) {
      // The s * s term grows towards the tip and makes the frond droop.
      const float fx = cx + std::cos(a) * s * 0.06f, fy = cy + std::sin(a) * s * 0.05f + s * s * 0.03f;
      const float du = (u - fx) * 1.6f, dv = v - fy;
      // A frond is a chain of overlapping dots. The limit is a squared radius that shrinks with s,
      // from about 0.007 at the crown to 0.003 at the tip. A larger step in s would leave gaps.
      if (du * du + dv * dv < 0.00004f * (1.2f - s)) cov = 1.0f;
    }
  }
  return cov;
}

Image paint_desert_preview() {
  const int W = 640, H = 400;
  Image img(W, H);
  for (int y = 0; y < H; ++y) {
    const float v = float(y) / float(H);
    for (int x = 0; x < W; ++x) {
      const float u = float(x) / float(W);
      Rgb c = mix(Rgb{0.45f, 0.62f, 0.85f}, Rgb{0.98f, 0.86f, 0.66f}, clamp01(v / 0.55f));
      const float sd = std::hypot((u - 0.78f) * 1.6f, v - 0.22f);
      c = add(c, scale(Rgb{1.0f, 0.9f, 0.6f}, 0.5f * std::exp(-sd * 9.0f)));
      if (sd < 0.05f) c = Rgb{1.0f, 0.97f, 0.85f};
      // Three dune ridges, far to near.
      const float ridges[3] = {0.5f, 0.6f, 0.74f};
      const Rgb tones[3] = {{0.86f, 0.66f, 0.45f}, {0.9f, 0.68f, 0.42f}, {0.94f, 0.72f, 0.44f}};
      // Runs from far to near; each ridge repaints everything below its own crest, so reversing
      // the order would hide the near ones.
      for (int r = 0; r < 3; ++r) {
        const float fr = float(r + 1);
        const float h = ridges[r] - 0.05f * std::sin(u * (5.0f + fr * 2.0f) + fr) - 0.03f * (fbm(u * 4.0f, fr, 3, 50 + r) - 0.5f);
        if (v > h) {
          // Sunlit and shaded flanks split along the crest's slope.
          const float slope = std::cos(u * (5.0f + fr * 2.0f) + fr);
          Rgb dc = scale(tones[r], 0.78f + 0.22f * smoothstep(-0.35f, 0.35f, slope));
          dc = scale(dc, 0.94f + 0.1f * value_noise(u * 200.0f, v * 60.0f, 60 + r));
          c = mix(dc, Rgb{0.95f, 0.85f, 0.7f}, 0.3f * (2.0f - fr) / 2.0f);
        }
      }
      // Oasis pool and palms.
      const float pool = std::hypot((u - 0.34f) * 1.0f, (v - 0.8f) * 3.2f);
      if (pool < 0.11f) c = mix(Rgb{0.2f, 0.55f, 0.55f}, Rgb{0.4f, 0.75f, 0.7f}, pool / 0.11f);
      else if (pool < 0.13f) c = mix(c, Rgb{0.35f, 0.5f, 0.2f}, 0.8f);
      const float p = std::max(palm(u, v, 0.26f, 0.79f, 0.24f), std::max(palm(u, v, 0.42f, 0.78f, 0.2f), palm(u, v, 0.37f, 0.76f, 0.15f)));
      c = mix(c, Rgb{0.18f, 0.24f, 0.1f}, p);
      // Mud-brick houses.
      for (int i = 0; i < 3; ++i) {
        const float hx = 0.6f + 0.09f * float(i), hw = 0.035f, hy = 0.68f + 0.015f * float(i);
        if (u > hx && u < hx + hw && v > hy && v < hy + 0.06f) {
          c = (u < hx + hw * 0.35f) ? Rgb{0.7f, 0.55f, 0.4f} : Rgb{0.86f, 0.72f, 0.55f};
          // The door is centred at 65% of the width, inside the sunlit wall, and reaches from
          // 0.035 below the roof to the foot of the house.
          if (std::fabs(u - (hx + hw * 0.65f)) < 0.005f && v > hy + 0.035f) c = Rgb{0.3f, 0.2f, 0.15f};
        }
      }
      c = scale(c, 0.96f + 0.04f * hash2(x, y, 5));
      put(img, x, y, c);
    }
  }
  return img;
}

Image paint_island_preview() {
  const int W = 640, H = 400;
  Image img(W, H);
  const float horizon = 0.46f;
  for (int y = 0; y < H; ++y) {
    const float v = float(y) / float(H);
    for (int x = 0; x < W; ++x) {
      const float u = float(x) / float(W);
      Rgb c = mix(Rgb{0.28f, 0.52f, 0.86f}, Rgb{0.75f, 0.88f, 0.96f}, clamp01(v / horizon));
      const float cl = fbm(u * 6.0f, v * 14.0f, 4, 70);
      c = mix(c, Rgb{1.0f, 1.0f, 1.0f}, smoothstep(0.58f, 0.75f, cl) * smoothstep(horizon, 0.1f, v) * 0.8f);
      // Replaces the colour outright below the horizon, clouds included.
      if (v > horizon) {
        const float d = (v - horizon) / (1.0f - horizon);
        c = mix(Rgb{0.12f, 0.48f, 0.62f}, Rgb{0.2f, 0.72f, 0.72f}, d);
        const float wave = value_noise(u * 50.0f, v * 220.0f, 71);
        c = add(c, scale(Rgb{1, 1, 1}, smoothstep(0.8f, 0.97f, wave) * 0.25f));
      }
      // Island: a hilly mass rising from the sea, sand rim, green slopes.
      const float cx = u - 0.5f;
      // The limit itself shrinks away from the centre. The two meet at about 0.337, so the land
      // spans roughly u 0.16 to 0.84.
      const float extent = 0.36f - cx * cx * 0.2f;
      if (std::fabs(cx) < extent) {
        const float t = std::fabs(cx) / extent;
        // The hill falls to zero at both ends, and t stays below 1 because of the test above.
        // Noise along u alone gives one crest height per column.
        const float hill = 0.2f * (1.0f - t * t) * (0.75f + 0.5f * fbm(u * 6.0f, 3.0f, 4, 72));
        const float shore = horizon + 0.1f;
        const float top = shore - hill;
        if (v > top && v < shore + 0.015f) {
          // With the shore at 0.56, sand covers v 0.548 to 0.575. The palm feet at 0.565 stand in
          // that strip.
          if (v > shore - 0.012f) {
            c = Rgb{0.93f, 0.85f, 0.64f};
          } else {
            const float n = fbm(u * 30.0f, v * 30.0f, 4, 73);
            c = mix(Rgb{0.2f, 0.44f, 0.16f}, Rgb{0.36f, 0.6f, 0.22f}, n);
            c = scale(c, 0.8f + 0.2f * smoothstep(-0.12f, 0.08f, cx));  // the shaded side
          }
        }
      }
      // Palms and a hut on the beach.
      const float p = std::max(palm(u, v, 0.33f, 0.565f, 0.13f), palm(u, v, 0.64f, 0.565f, 0.11f));
      c = mix(c, Rgb{0.1f, 0.22f, 0.08f}, p);
      if (u > 0.54f && u < 0.6f && v > 0.525f && v < 0.56f) c = Rgb{0.55f, 0.38f, 0.22f};
      // The roof half-width grows from 0.011 at the ridge to 0.055 at the eaves, wider than the
      // hut's 0.03, so it overhangs.
      if (v > 0.505f && v <= 0.525f && std::fabs(u - 0.57f) < (v - 0.5f) * 2.2f) c = Rgb{0.76f, 0.62f, 0.36f};
      c = scale(c, 0.96f + 0.04f * hash2(x, y, 6));
      put(img, x, y, c);
    }
  }
  return img;
}

// ---- face -------------------------------------------------------------------

Image paint_face() {
  const int S = 512;
  Image img(S, S);
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) {
      const float u = float(x) / float(S), v = float(y) / float(S);
      // Warm skin with soft blotches and fine pores: reads as skin whatever the layout.
      const float n = fbm(u * 6.0f, v * 6.0f, 5, 90);
      // 180 noise cells over 512 px make a pore just under 3 px wide.
      const float pores = value_noise(u * 180.0f, v * 180.0f, 91);
      Rgb c = mix(Rgb{0.6f, 0.42f, 0.32f}, Rgb{0.74f, 0.54f, 0.42f}, n);
      c = mix(c, Rgb{0.7f, 0.4f, 0.34f}, 0.15f * smoothstep(0.55f, 0.8f, fbm(u * 3.0f, v * 3.0f, 3, 92)));
      c = scale(c, 0.95f + 0.07f * pores);
      put(img, x, y, c);
    }
  return img;
}

// ---- sprites -------------------------------------------------------------------

Image paint_smoke() {
  const int S = 256;
  Image img(S, S);
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) {
      // Sampling at pixel centres keeps the sprite symmetric: columns 0 and 255 map to -0.996 and
      // +0.996.
      const float u = (float(x) + 0.5f) / float(S) * 2.0f - 1.0f, v = (float(y) + 0.5f) / float(S) * 2.0f - 1.0f;
      const float r = std::sqrt(u * u + v * v);
      // Reaches zero at radius 1, so the corners of the square are fully transparent and its
      // outline cannot show.
      const float fall = clamp01(1.0f - r);
      const float puff = fbm(u * 2.5f + 4.0f, v * 2.5f + 4.0f, 5, 100);
      const float a = clamp01(fall * fall * (0.35f + 1.1f * puff) * 1.1f);
      const float l = 0.72f + 0.22f * puff - 0.1f * v;
      put(img, x, y, {l, l * 0.98f, l * 0.96f}, r < 1.0f ? a : 0.0f);
    }
  return img;
}

Image paint_soft() {
  const int S = 64;
  Image img(S, S);
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) {
      const float u = (float(x) + 0.5f) / float(S) * 2.0f - 1.0f, v = (float(y) + 0.5f) / float(S) * 2.0f - 1.0f;
      const float r2 = u * u + v * v;
      // The squared form meets zero with no slope, so the rim has no visible edge, and it needs no
      // square root. At half the radius alpha is 0.5625.
      const float a = r2 < 1.0f ? (1.0f - r2) * (1.0f - r2) : 0.0f;
      // Colour stays white even where alpha is 0, so filtering at the rim mixes in no dark fringe.
      put(img, x, y, {1, 1, 1}, a);
    }
  return img;
}

Image paint_flash() {
  const int S = 128;
  Image img(S, S);
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) {
      const float u = (float(x) + 0.5f) / float(S) * 2.0f - 1.0f, v = (float(y) + 0.5f) / float(S) * 2.0f - 1.0f;
      const float r = std::sqrt(u * u + v * v);
      const float ang = std::atan2(v, u);
      const float core = std::exp(-r * r * 18.0f);
      // The absolute cosine of three times the angle peaks six times per turn, and the power of 12
      // narrows each peak to a ray. The cosine of seven times the angle scales them between 0.2
      // and 1, so they differ.
      const float rays = std::pow(std::fabs(std::cos(ang * 3.0f)), 12.0f) * clamp01(1.0f - r) * (0.6f + 0.4f * std::cos(ang * 7.0f));
      const float a = clamp01(core + rays * 0.9f) * (r < 1.0f ? 1.0f : 0.0f);
      const Rgb c = mix(Rgb{1.0f, 0.55f, 0.15f}, Rgb{1.0f, 0.97f, 0.85f}, clamp01(core * 1.4f));
      put(img, x, y, c, a);
    }
  return img;
}

// ---- logo -------------------------------------------------------------------------

bool paint_logo(const Options& opt, Image& img) {
  const int W = 1240, H = 400;
  TextRaster t;
  std::string err;
  // Caps about 250 px tall, baseline low enough to leave room for the rule below.
  const std::string font = latin_font_path(opt);
  // Scales the font so that its capitals reach 250 px: a cap height of 0.7 em would give about 357
  // px.
  const float px = 250.0f / cap_height_em(font);
  if (!render_text(font, "ZIVRA", TextDir::Ltr, px, H, 300, 0, t, err)) {
    std::printf("ASSETGEN FAIL tex/logo.png: %s\n", err.c_str());
    return false;
  }
  img = Image(W, H);
  const int ox = (W - t.w) / 2;
  // Reads 0 outside the raster, which lets the disc below reach past any edge. The raster must
  // have H rows, since y is checked against H alone.
  auto cov = [&](int x, int y) -> float {
    const int tx = x - ox;
    if (tx < 0 || tx >= t.w || y < 0 || y >= H) return 0.0f;
    return t.cov[size_t(y) * size_t(t.w) + size_t(tx)];
  };
  // Outline: the letters grown by a disc of radius R.
  const int R = 11;
  // Filled completely before compositing starts, because the shadow reads it at a shifted
  // position.
  std::vector<float> grown(size_t(W) * H, 0.0f);
  std::vector<std::pair<int, int>> disc;
  for (int dy = -R; dy <= R; ++dy)
    for (int dx = -R; dx <= R; ++dx)
      if (dx * dx + dy * dy <= R * R) disc.push_back({dx, dy});
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      // Columns farther than R from the text cannot be reached by the disc and keep their 0.
      if (x < ox - R || x >= ox + t.w + R) continue;
      float m = 0.0f;
      for (auto [dx, dy] : disc) {
        m = std::max(m, cov(x + dx, y + dy));
        if (m >= 1.0f) break;
      }
      grown[size_t(y) * W + size_t(x)] = m;
    }
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const float v = float(y) / float(H);
      const float fill = cov(x, y);
      const float edge = grown[size_t(y) * W + size_t(x)];
      // Looks up and to the left, which throws the shadow 8 px right and 10 px down.
      const int sx = x - 8, sy = y - 10;
      const float shadow = (sx >= 0 && sy >= 0) ? grown[size_t(sy) * W + size_t(sx)] * 0.6f : 0.0f;
      // Gold, bright at the top, with a hot band through the middle.
      Rgb gold = mix(Rgb{1.0f, 0.93f, 0.62f}, Rgb{0.86f, 0.5f, 0.12f}, clamp01((v - 0.2f) / 0.55f));
      gold = add(gold, scale(Rgb{0.25f, 0.2f, 0.1f}, std::exp(-std::pow((v - 0.47f) * 18.0f, 2.0f))));
      const Rgb dark{0.09f, 0.05f, 0.03f};
      // Composite: shadow, then outline, then fill.
      float a = shadow;
      Rgb c = dark;
      // Standard "over" coverage: a shadow of 0.6 under an edge of 0.5 gives 0.5 + 0.6 * 0.5 =
      // 0.8. The colour is mixed separately and is not multiplied by alpha.
      a = edge + a * (1.0f - edge);
      c = mix(c, dark, edge);
      c = mix(c, gold, fill);
      a = fill + a * (1.0f - fill);
      // Rule under the name with a diamond at its centre.
      const float cx = std::fabs(float(x) - W * 0.5f);
      const float rule = (std::fabs(float(y) - 350.0f) < 4.0f && cx < 430.0f) ? 1.0f - smoothstep(330.0f, 430.0f, cx) : 0.0f;
      // Adding the horizontal and vertical distances gives a square standing on its corner.
      const float diamond = (cx + std::fabs(float(y) - 350.0f) < 18.0f) ? 1.0f : 0.0f;
      const float deco = std::max(rule, diamond);
      if (deco > 0.0f) {
        c = mix(c, Rgb{1.0f, 0.8f, 0.35f}, deco);
        a = std::max(a, deco);
      }
      put(img, x, y, c, a);
    }
  return true;
}

bool save(const Options& opt, const char* rel, const Image& img, Kind kind) {
  // The kind comes from the file table, not from the extension, so the two have to agree there.
  const std::vector<uint8_t> bytes = kind == Kind::Jpg ? encode_jpg(img, 90) : encode_png(img);
  return write_if_changed(opt.out_dir + "/" + rel, bytes);
}

}  // namespace

void add_texture_jobs(const Options& opt, std::vector<Job>& jobs) {
  for (const TexFile& f : texture_files()) {
    const std::string p = f.path;
    // Painting happens when the job runs. opt and f are held by reference, so the options and the
    // texture list must outlive the jobs; p is a copy.
    jobs.push_back([&opt, &f, p] {
      Image img;
      if (p == "tex/start_photo.jpg") img = paint_start_photo();
      else if (p == "tex/logo.png") {
        if (!paint_logo(opt, img)) return false;
      } else if (p == "tex/map_city_prev.jpg") img = paint_city_preview();
      else if (p == "tex/map_desert_prev.jpg") img = paint_desert_preview();
      else if (p == "tex/map_island_prev.jpg") img = paint_island_preview();
      else if (p == "tex/smoke.png") img = paint_smoke();
      else if (p == "tex/soft.png") img = paint_soft();
      else if (p == "tex/flash.png") img = paint_flash();
      else if (p == "head_face.jpg") img = paint_face();
      else {
        std::printf("ASSETGEN FAIL %s: no painter for this file\n", p.c_str());
        return false;
      }
      return save(opt, f.path, img, f.kind);
    });
  }
}

}  // namespace assetgen
