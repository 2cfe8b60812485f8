/*
 * Paints the body and head textures pixel by pixel from a recipe's colours, outfit and seed, and
 * writes images as JPEG. Each pixel is mapped to texture coordinates, assigned to one of the
 * regions the mesh lofts use, and coloured in coordinates local to that region, so features land
 * on the matching part of the surface. Within a region later tests paint over earlier ones, which
 * makes their order part of the design. Noise depends only on position and seed, so the same
 * recipe gives the same picture.
 */
#include <algorithm>
#include <cmath>

#include <stb_image_write.h>

#include "bodygen.h"

namespace bodygen {

namespace {

vec3 C(Rgb c) { return {c.r, c.g, c.b}; }

// Unsigned arithmetic wraps without undefined behaviour, also for negative coordinates. The low 16
// bits of the mix are scaled to 0..1 with both ends included.
float hash(int x, int y, uint32_t seed) {
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return float((h ^ (h >> 16)) & 0xffffu) / 65535.0f;
}

// Blends the four surrounding lattice values with smoothstep weights, so the result stays within
// 0..1 and shows no creases at cell borders.
float noise(float x, float y, uint32_t seed) {
  const int xi = int(std::floor(x)), yi = int(std::floor(y));
  const float fx = x - float(xi), fy = y - float(yi);
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const float a = hash(xi, yi, seed), b = hash(xi + 1, yi, seed), c = hash(xi, yi + 1, seed),
              d = hash(xi + 1, yi + 1, seed);
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Half-open on both axes, so regions that share an edge do not both claim a pixel.
bool in(const Region& r, float u, float v) { return u >= r.u0 && u < r.u1 && v >= r.v0 && v < r.v1; }
vec2 local(const Region& r, float u, float v) { return {(u - r.u0) / (r.u1 - r.u0), (v - r.v0) / (r.v1 - r.v0)}; }

// Returns the squared distance in units of the radii: below 1 is inside, and 1.5 lies about 22%
// beyond the edge.
float ellipse(vec2 p, vec2 c, vec2 r) {
  const vec2 d = (p - c) / r;
  return glm::dot(d, d);
}

}  // namespace

void Image::set(int x, int y, vec3 c) {
  // There is no bounds check; x and y must lie inside the image.
  uint8_t* p = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
  // Clamping comes first because shading can exceed 1; adding 0.5 rounds, so 0.5 becomes 128.
  for (int k = 0; k < 3; ++k) p[k] = uint8_t(std::clamp(c[k], 0.0f, 1.0f) * 255.0f + 0.5f);
}

bool write_jpg(const std::string& path, const Image& img) {
  return stbi_write_jpg(path.c_str(), img.w, img.h, 3, img.rgb.data(), 90) != 0;
}

Image paint_body_texture(const BodyRecipe& sp) {
  Image img(512, 512);
  const vec3 skin = C(sp.skin), shirt = C(sp.shirt), shirt2 = C(sp.shirt2), trousers = C(sp.trousers),
             shoes = C(sp.shoes);
  const vec3 yellow{0.85f, 0.72f, 0.2f}, white{0.92f, 0.92f, 0.9f};
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      // Samples pixel centres, which keeps u and v strictly between 0 and 1.
      const float u = (float(x) + 0.5f) / float(img.w), v = (float(y) + 0.5f) / float(img.h);
      const float weave = 0.94f + 0.06f * noise(float(x) * 0.7f, float(y) * 0.7f, sp.seed) +
                          0.03f * (((x + y) & 3) == 0 ? 1.0f : 0.0f);
      vec3 c = skin;
      if (in(regions::torso, u, v)) {
        const vec2 q = local(regions::torso, u, v);  // q.x around (front 0.5), q.y top to bottom
        c = shirt;
        const float front = std::fabs(q.x - 0.5f);
        switch (sp.outfit) {
          case Outfit::Suit:
            // The tie is tested before the shirt, so it stays on top down to 0.45 and continues
            // over the jacket to 0.55.
            if (front < 0.018f && q.y > 0.12f && q.y < 0.55f) c = shirt2;  // tie
            else if (front < 0.06f && q.y < 0.45f) c = white;              // shirt under the jacket
            break;
          case Outfit::Police:
            if (std::fabs(q.x - 0.43f) < 0.02f && std::fabs(q.y - 0.33f) < 0.025f) c = yellow;  // badge
            if (q.y < 0.2f && std::fabs(std::fabs(q.x - 0.5f) - 0.25f) < 0.06f) c = shirt2;    // shoulders
            if (front < 0.006f && q.y > 0.1f) c = shirt * 0.7f;                                // placket
            break;
          case Outfit::Fire:
            if (std::fabs(q.y - 0.55f) < 0.025f || std::fabs(q.y - 0.7f) < 0.025f) c = yellow;
            if (front < 0.01f) c = shirt2;
            break;
          case Outfit::Medical:
            if (std::fabs(q.x - 0.5f) < 0.012f && std::fabs(q.y - 0.35f) < 0.05f) c = {0.8f, 0.1f, 0.1f};
            if (std::fabs(q.x - 0.5f) < 0.04f && std::fabs(q.y - 0.35f) < 0.012f) c = {0.8f, 0.1f, 0.1f};
            break;
          case Outfit::Tactical:
            if (std::fabs(std::fabs(q.x - 0.5f) - 0.22f) < 0.05f) c = shirt2;  // side panels
            if (q.y > 0.25f && q.y < 0.6f && front < 0.14f) c = shirt * 0.8f;   // chest rig
            break;
          case Outfit::Casual:
            if (q.y < 0.06f && front < 0.08f) c = skin;  // open collar
            break;
        }
        // 0.86 from the top of the torso loft is a height of about 0.5 H. The belt follows so that
        // it covers the edge between shirt and trousers.
        if (q.y > 0.86f) c = trousers;
        if (q.y > 0.84f && q.y < 0.88f) c = vec3(0.08f, 0.07f, 0.06f);  // belt
        c *= weave;
      } else if (in(regions::arm, u, v)) {
        const vec2 q = local(regions::arm, u, v);
        const float sleeve = sp.long_sleeves ? 0.955f : 0.42f;
        if (q.y < sleeve) {
          c = shirt * weave;
          // Being inside the sleeve test, this band appears only with long sleeves, since short
          // ones end at 0.42.
          if (sp.outfit == Outfit::Fire && std::fabs(q.y - 0.6f) < 0.03f) c = yellow;
          if (sp.outfit == Outfit::Tactical && std::fabs(q.y - 0.2f) < 0.05f) c = shirt2 * weave;
          if (q.y > sleeve - 0.03f) c *= 0.8f;  // cuff
        }
      } else if (in(regions::leg, u, v)) {
        const vec2 q = local(regions::leg, u, v);
        c = trousers * weave;
        if (sp.outfit == Outfit::Fire && std::fabs(q.y - 0.75f) < 0.02f) c = yellow;
        if (std::fabs(std::fabs(q.x - 0.5f) - 0.25f) < 0.004f) c *= 0.8f;  // side seams
      } else if (in(regions::foot, u, v)) {
        const vec2 q = local(regions::foot, u, v);
        c = shoes * (0.92f + 0.08f * noise(float(x) * 0.3f, float(y) * 0.3f, sp.seed + 7));
        // The foot's seam runs along the underside, so the sole is found at both ends of q.x and
        // the laces around 0.5.
        if (q.x < 0.1f || q.x > 0.9f) c = vec3(0.1f);  // sole
        if (std::fabs(q.x - 0.5f) < 0.07f && q.y > 0.35f && q.y < 0.6f) c *= 0.7f;  // laces
      } else {
        // hands, fingers, neck
        c = skin * (0.96f + 0.04f * noise(float(x) * 0.2f, float(y) * 0.2f, sp.seed + 3));
      }
      img.set(x, y, c);
    }
  return img;
}

Image paint_head_texture(const BodyRecipe& sp) {
  Image img(512, 512);
  const vec3 skin = C(sp.skin), hair = C(sp.hair);
  const vec3 lip = skin * vec3(0.85f, 0.62f, 0.6f);
  const vec3 iris = sp.seed % 3 == 0 ? vec3(0.25f, 0.38f, 0.5f) : vec3(0.28f, 0.18f, 0.1f);
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      const float u = (float(x) + 0.5f) / float(img.w), v = (float(y) + 0.5f) / float(img.h);
      // The noise is sampled coarsely in x and very slowly in y, which stretches it into vertical
      // strands.
      const float strands = 0.8f + 0.2f * noise(float(x) * 0.9f, float(y) * 0.08f, sp.seed + 11);
      vec3 c;
      if (in(regions::face, u, v)) {
        const vec2 l = local(regions::face, u, v);
        const float qh = 1.0f - l.y;  // 0 chin .. 1 crown
        const vec2 p{l.x, qh};
        c = skin * (0.97f + 0.03f * noise(float(x) * 0.15f, float(y) * 0.15f, sp.seed));
        // cheeks
        for (float cx : {0.43f, 0.57f})
          if (ellipse(p, {cx, 0.4f}, {0.03f, 0.05f}) < 1.0f) c = glm::mix(c, skin * vec3(1.0f, 0.88f, 0.86f), 0.3f);
        for (float cx : {0.5f - 0.066f, 0.5f + 0.066f}) {
          // White, iris and pupil are nested ellipses painted from large to small; e is kept for
          // the lid line, a band just outside the eye's upper half.
          const float e = ellipse(p, {cx, 0.55f}, {0.028f, 0.022f});
          if (e < 1.0f) c = vec3(0.93f, 0.92f, 0.9f);
          if (ellipse(p, {cx, 0.55f}, {0.011f, 0.018f}) < 1.0f) c = iris;
          if (ellipse(p, {cx, 0.55f}, {0.005f, 0.008f}) < 1.0f) c = vec3(0.03f);
          if (e >= 1.0f && e < 1.5f && p.y > 0.55f) c = c * 0.55f;  // lid line
          if (ellipse(p, {cx, 0.605f}, {0.033f, 0.008f}) < 1.0f) c = hair * 0.9f;  // brow
        }
        if (ellipse(p, {0.5f, 0.33f}, {0.032f, 0.011f}) < 1.0f) c = lip;
        if (std::fabs(p.y - 0.333f) < 0.002f && std::fabs(p.x - 0.5f) < 0.03f) c = lip * 0.6f;
        // hair over the scalp: the hairline dips at the temples and sits low at the back
        const float around = std::fabs(p.x - 0.5f) * 2.0f;  // 0 front .. 1 back
        // For short hair the line falls from 0.78 at the front to 0.73 at the sides and 0.58 at
        // the back; long hair brings the back down to 0.46.
        const float line = 0.78f - 0.2f * around * around - (sp.long_hair ? 0.12f * around : 0.0f);
        if (qh > line) c = hair * strands;
        // Limited to below the mouth line and the front half or so of the turn. The ellipse is
        // slightly larger than the lips, so they stay clear, and the hairline never comes down
        // this far.
        if (!sp.female && (sp.seed % 2 == 1) && qh < 0.33f && qh > 0.05f && around < 0.55f &&
            ellipse(p, {0.5f, 0.33f}, {0.034f, 0.013f}) >= 1.0f)
          c = glm::mix(c, hair * 0.8f, 0.55f);  // beard
      } else {
        // Everything outside the face region gets hair, which also covers the texture area of the
        // hair shell.
        c = hair * strands;
      }
      img.set(x, y, c);
    }
  return img;
}

}  // namespace bodygen
