// Square UI icons drawn from signed distances: light shapes on transparent,
// tinted by the UI at run time.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "assetgen.h"

namespace assetgen {

namespace {

// Turns a glyph name into a small PNG. shape_for maps the name to a drawing function, and
// make_glyph calls that function at four points per pixel and turns the returned distance into
// alpha and the returned shade into grey. The drawings work in a square from -1 to 1 on both axes
// with y growing downward, so negative y is the top of the icon. They are built from the distance
// helpers: std::min joins parts, std::max with a negated distance cuts one away. Nothing here
// keeps state between calls, so the queued jobs can run on several threads at once.
constexpr int kSize = 128;
constexpr float kPi = 3.14159265358979f;

struct V2 {
  float x, y;
};
V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
V2 operator+(V2 a, V2 b) { return {a.x + b.x, a.y + b.y}; }
V2 operator*(V2 a, float s) { return {a.x * s, a.y * s}; }
float dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
float len(V2 a) { return std::sqrt(dot(a, a)); }
// With y pointing down, a positive angle turns the point clockwise on screen. Drawings rotate the
// sample point, so the shape itself appears turned the opposite way.
V2 rot(V2 p, float ang) {
  const float c = std::cos(ang), s = std::sin(ang);
  return {c * p.x - s * p.y, s * p.x + c * p.y};
}

// Distance and brightness of the nearest part; d < 0 inside.
struct S {
  float d;
  float shade = 1.0f;
};
// Where parts overlap, the one whose edge is further away wins, because its distance is more
// negative; its shade comes along. On a tie b wins.
S uni(S a, S b) { return a.d < b.d ? a : b; }
// Keeps the shade of a, and makes the distance positive wherever the hole is negative, so the hole
// turns transparent.
S cut(S a, float hole) { return {std::max(a.d, -hole), a.shade}; }

float circle(V2 p, V2 c, float r) { return len(p - c) - r; }
float ring(V2 p, V2 c, float r, float half_w) { return std::fabs(len(p - c) - r) - half_w; }
float box(V2 p, V2 c, V2 half, float r) {
  const V2 q{std::fabs(p.x - c.x) - half.x + r, std::fabs(p.y - c.y) - half.y + r};
  const V2 m{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
  return len(m) + std::min(std::max(q.x, q.y), 0.0f) - r;
}
// A line with round ends. Clamping h to 0..1 holds the nearest point between a and b, which must
// differ because their squared distance is the divisor.
float segment(V2 p, V2 a, V2 b, float r) {
  const V2 pa = p - a, ba = b - a;
  const float h = std::clamp(dot(pa, ba) / dot(ba, ba), 0.0f, 1.0f);
  return len(pa - ba * h) - r;
}
// Neighbouring segments share an end point, so the corners come out round. With fewer than two
// points the result stays at 1e9, far outside.
float polyline(V2 p, std::initializer_list<V2> pts, float r) {
  float d = 1e9f;
  const V2* prev = nullptr;
  for (const V2& q : pts) {
    if (prev) d = std::min(d, segment(p, *prev, q, r));
    prev = &q;
  }
  return d;
}
// Exact signed distance to a simple polygon.
float polygon(V2 p, const std::vector<V2>& v) {
  float d = dot(p - v[0], p - v[0]);
  float s = 1.0f;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    const V2 e = v[j] - v[i], w = p - v[i];
    const V2 b = w - e * std::clamp(dot(w, e) / dot(e, e), 0.0f, 1.0f);
    d = std::min(d, dot(b, b));
    // Counts edge crossings to tell inside from outside. The pair >= and < makes the height test
    // half open, so a vertex shared by two edges at the height of p is not counted twice.
    const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}
std::vector<V2> star_points(V2 c, float ro, float ri, int n) {
  std::vector<V2> v;
  for (int i = 0; i < 2 * n; ++i) {
    // Starts at -90 degrees, which is straight up here, and steps by 180/n degrees. For n = 5 that
    // gives ten points 36 degrees apart, outer and inner radius in turn.
    const float a = -kPi / 2 + float(i) * kPi / float(n);
    const float r = (i % 2 == 0) ? ro : ri;
    v.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  return v;
}
float heart(V2 p) {
  // Drawn with y up from the tip at 0; see the mapping in the caller.
  p.x = std::fabs(p.x);
  if (p.y + p.x > 1.0f) return len(p - V2{0.25f, 0.75f}) - std::sqrt(2.0f) / 4.0f;
  const V2 a = p - V2{0.0f, 1.0f};
  const float m = 0.5f * std::max(p.x + p.y, 0.0f);
  // Nearest point on the diagonal x = y, the straight side of the heart. The minimum below also
  // considers the notch at (0, 1), and the sign is negative on the notch's side of the diagonal.
  const V2 b = p - V2{m, m};
  return std::sqrt(std::min(dot(a, a), dot(b, b))) * (p.x - p.y > 0 ? 1.0f : -1.0f);
}

using Shape = std::function<S(V2)>;

S coin(V2 p) {
  S s{circle(p, {0, 0}, 0.86f)};
  // Groove and mark change the shade alone; the outline stays that of the disc.
  const float groove = ring(p, {0, 0}, 0.66f, 0.045f);
  if (groove < 0.0f) s.shade = 0.74f;
  const float mark = polygon(p, {{0, -0.36f}, {0.26f, 0}, {0, 0.36f}, {-0.26f, 0}});
  if (mark < 0.0f) s.shade = 0.8f;
  return s;
}

S gem(V2 p) {
  S s{polygon(p, {{-0.86f, -0.28f}, {-0.5f, -0.72f}, {0.5f, -0.72f}, {0.86f, -0.28f}, {0, 0.86f}})};
  // Facets: crown and pavilion, lit from the upper left.
  if (p.y < -0.28f) {
    s.shade = (p.x < -0.28f) ? 1.0f : (p.x < 0.28f ? 0.92f : 0.8f);
  } else {
    // k is the position across the pavilion as a share of its half width at this height, so the
    // facets narrow towards the tip. At y = 0.29 the half width is 0.43, so x = 0.215 gives k of
    // about 0.5 and shade 0.72. The small constant keeps the divisor from being zero at the tip, y
    // = 0.86.
    const float k = p.x / (0.86f - (p.y + 0.28f) * 0.86f / 1.14f + 1e-4f);
    s.shade = (k < -0.33f) ? 0.88f : (k < 0.33f ? 1.0f : 0.72f);
  }
  const float lines = std::min(segment(p, {-0.86f, -0.28f}, {0.86f, -0.28f}, 0.02f),
                               std::min(segment(p, {-0.28f, -0.28f}, {0, 0.86f}, 0.02f),
                                        segment(p, {0.28f, -0.28f}, {0, 0.86f}, 0.02f)));
  if (lines < 0.0f) s.shade = 0.62f;
  return s;
}

S heart_icon(V2 p) {
  const float k = 0.63f;
  // Flips y and puts the heart's tip at y = 0.84. Since the point is scaled by k, the distance
  // must be divided by k again, or the edge would be antialiased at the wrong width.
  const V2 q{p.x * k, (0.84f - p.y) * k};
  return {heart(q) / k};
}

S bolt(V2 p) {
  return {polygon(p, {{0.18f, -0.94f}, {-0.56f, 0.12f}, {-0.06f, 0.12f}, {-0.22f, 0.94f}, {0.58f, -0.18f}, {0.06f, -0.18f}})};
}

S bullet(V2 p) {
  p = rot(p, -0.52f);  // drawn upright, shown leaning
  // Ogive head: two arcs meeting at the tip.
  const float c = 0.629f, r = 0.829f, y0 = -0.38f;
  const float ogive = std::max(std::max(circle(p, {c, y0}, r), circle(p, {-c, y0}, r)), p.y - y0);
  const float shank = box(p, {0, -0.28f}, {0.2f, 0.12f}, 0.0f);
  S head{std::min(ogive, shank), 0.78f};
  S body{box(p, {0, 0.3f}, {0.26f, 0.46f}, 0.04f), 1.0f};
  S rim{box(p, {0, 0.8f}, {0.3f, 0.07f}, 0.03f), 0.86f};
  S s = uni(uni(head, body), rim);
  // A darker band just below the top of the body. Testing body.d keeps it from recolouring other
  // parts.
  if (std::fabs(p.y + 0.08f) < 0.035f && body.d < 0.0f) s.shade = 0.7f;
  return s;
}

S crosshair(V2 p) {
  float d = ring(p, {0, 0}, 0.6f, 0.075f);
  d = std::min(d, segment(p, {0, -0.86f}, {0, -0.3f}, 0.07f));
  d = std::min(d, segment(p, {0, 0.3f}, {0, 0.86f}, 0.07f));
  d = std::min(d, segment(p, {-0.86f, 0}, {-0.3f, 0}, 0.07f));
  d = std::min(d, segment(p, {0.3f, 0}, {0.86f, 0}, 0.07f));
  d = std::min(d, circle(p, {0, 0}, 0.1f));
  return {d};
}

S lock(V2 p) {
  float shackle = ring(p, {0, -0.3f}, 0.36f, 0.1f);
  shackle = std::max(shackle, p.y + 0.3f);  // upper half of the ring only
  // The straight legs start at y = -0.3, where the half ring ends, and run down to 0.06, past the
  // top of the body at -0.14, so no gap shows.
  shackle = std::min(shackle, box(p, {-0.36f, -0.12f}, {0.1f, 0.18f}, 0.0f));
  shackle = std::min(shackle, box(p, {0.36f, -0.12f}, {0.1f, 0.18f}, 0.0f));
  S arc{shackle, 0.82f};
  S body{box(p, {0, 0.36f}, {0.64f, 0.5f}, 0.13f), 1.0f};
  const float hole = std::min(circle(p, {0, 0.26f}, 0.13f), box(p, {0, 0.46f}, {0.055f, 0.18f}, 0.03f));
  // The keyhole is cut from the body before the union, so the shackle cannot be affected by it.
  return uni(arc, cut(body, hole));
}

S star(V2 p) { return {polygon(p, star_points({0, 0.07f}, 0.95f, 0.4f, 5))}; }

S trophy(V2 p) {
  // Cuts off the part of the circle above y = -0.56; the rim box then covers the flat top.
  float bowl = std::max(circle(p, {0, -0.52f}, 0.56f), -(p.y + 0.56f));
  bowl = std::min(bowl, box(p, {0, -0.63f}, {0.6f, 0.07f}, 0.03f));
  float handles = std::min(ring(p, {-0.56f, -0.36f}, 0.2f, 0.06f), ring(p, {0.56f, -0.36f}, 0.2f, 0.06f));
  // Keeps the handle rings where |x| > 0.56, so their inner halves do not show inside the cup.
  handles = std::max(handles, 0.56f - std::fabs(p.x));
  S cup{std::min(bowl, handles), 1.0f};
  S stem{std::min(box(p, {0, 0.22f}, {0.09f, 0.22f}, 0.0f), box(p, {0, 0.47f}, {0.26f, 0.06f}, 0.02f)), 0.82f};
  S base{box(p, {0, 0.66f}, {0.44f, 0.11f}, 0.04f), 1.0f};
  S s = uni(uni(cup, stem), base);
  if (polygon(p, star_points({0, -0.28f}, 0.2f, 0.09f, 5)) < 0.0f) s.shade = 0.72f;
  return s;
}

S roll(V2 p) {
  // Circular arrow: an arc from 35 to 315 degrees (screen angles), head at the end.
  const float r = 0.56f, hw = 0.085f;
  const float a0 = 35.0f * kPi / 180.0f, a1 = 305.0f * kPi / 180.0f;
  float a = std::atan2(p.y, p.x);
  // atan2 returns -180 to 180 degrees. Moving negative angles up by a full turn makes the arc one
  // unbroken range: the top of the circle, -90, becomes 270 and passes the test against a0 and a1.
  if (a < 0) a += 2 * kPi;
  float d;
  const V2 e0{r * std::cos(a0), r * std::sin(a0)}, e1{r * std::cos(a1), r * std::sin(a1)};
  if (a >= a0 && a <= a1)
    d = std::fabs(len(p) - r) - hw;
  else
    d = std::min(circle(p, e0, hw), circle(p, e1, hw));
  // Head pointing along the direction of travel at a1.
  const V2 t{-std::sin(a1), std::cos(a1)}, n{std::cos(a1), std::sin(a1)};
  const V2 tip = e1 + t * 0.34f;
  const V2 b0 = e1 + n * 0.27f - t * 0.02f, b1 = e1 - n * 0.27f - t * 0.02f;
  d = std::min(d, polygon(p, {tip, b0, b1}));
  return {d};
}

S crouch(V2 p) {
  float d = circle(p, {0.2f, -0.56f}, 0.17f);
  d = std::min(d, segment(p, {0.06f, -0.3f}, {-0.24f, 0.12f}, 0.13f));   // back
  d = std::min(d, segment(p, {-0.24f, 0.12f}, {0.28f, 0.22f}, 0.115f));  // thigh
  d = std::min(d, segment(p, {0.28f, 0.22f}, {0.1f, 0.7f}, 0.1f));       // shin
  d = std::min(d, segment(p, {0.1f, 0.7f}, {0.34f, 0.72f}, 0.07f));      // foot
  d = std::min(d, segment(p, {0.02f, -0.2f}, {0.42f, -0.02f}, 0.075f));  // arm
  S fig{d, 1.0f};
  S ground{box(p, {0, 0.88f}, {0.82f, 0.04f}, 0.03f), 0.75f};
  return uni(fig, ground);
}

S chat(V2 p) {
  float d = box(p, {0, -0.14f}, {0.84f, 0.56f}, 0.26f);
  // The tail starts at y = 0.3, inside the bubble whose lower edge is at 0.42, so they join
  // without a seam.
  d = std::min(d, polygon(p, {{-0.5f, 0.3f}, {-0.08f, 0.3f}, {-0.58f, 0.84f}}));
  const float dots = std::min(circle(p, {-0.38f, -0.14f}, 0.1f),
                              std::min(circle(p, {0, -0.14f}, 0.1f), circle(p, {0.38f, -0.14f}, 0.1f)));
  return {std::max(d, -dots)};
}

S check(V2 p) { return {polyline(p, {{-0.62f, 0.02f}, {-0.2f, 0.46f}, {0.66f, -0.52f}}, 0.13f)}; }

S list(V2 p) {
  float d = 1e9f;
  for (float y : {-0.52f, 0.0f, 0.52f}) {
    d = std::min(d, circle(p, {-0.66f, y}, 0.12f));
    d = std::min(d, box(p, {0.2f, y}, {0.6f, 0.09f}, 0.08f));
  }
  return {d};
}

S gear(V2 p) {
  float d = circle(p, {0, 0}, 0.62f);
  for (int i = 0; i < 8; ++i) {
    // Turning the sample back by i times 45 degrees lets one tooth on the x axis stand for eight.
    // Teeth start at 0.56, inside the disc of radius 0.62.
    const V2 q = rot(p, -float(i) * kPi / 4.0f);
    d = std::min(d, box(q, {0.74f, 0}, {0.18f, 0.15f}, 0.05f));
  }
  // The hub hole is cut last, after disc and teeth are joined.
  return {std::max(d, -circle(p, {0, 0}, 0.26f))};
}

S gift(V2 p) {
  S body{box(p, {0, 0.32f}, {0.7f, 0.5f}, 0.05f), 1.0f};
  S lid{box(p, {0, -0.28f}, {0.84f, 0.15f}, 0.05f), 0.92f};
  // Two leaning loops of ribbon and a knot between them.
  auto loop = [&](float side) {
    V2 q = rot(p - V2{0.24f * side, -0.6f}, side * 0.6f);
    // Squeezing x stretches the ring into an ellipse. The result is then no longer a true
    // distance, and the division by 0.8 below roughly evens out its slope so that the edge stays
    // about as soft as elsewhere.
    q.x *= 0.62f;
    return (std::fabs(len(q) - 0.12f) - 0.05f) / 0.8f;
  };
  const float bow = std::min(std::min(loop(-1.0f), loop(1.0f)), circle(p, {0, -0.5f}, 0.09f));
  // Cuts the bow off below y = -0.43, the top edge of the lid.
  S knot{std::max(bow, p.y + 0.43f), 0.9f};
  S s = uni(uni(body, lid), knot);
  if (std::fabs(p.x) < 0.11f && (body.d < 0.0f || lid.d < 0.0f)) s.shade = 0.7f;
  return s;
}

S plus(V2 p) {
  return {std::min(box(p, {0, 0}, {0.72f, 0.16f}, 0.08f), box(p, {0, 0}, {0.16f, 0.72f}, 0.08f))};
}

S chev(V2 p) { return {polyline(p, {{-0.6f, -0.26f}, {0, 0.34f}, {0.6f, -0.26f}}, 0.14f)}; }

// The names must cover those in glyph_names(). An unknown name returns an empty function, which
// make_glyph reports as a failed job.
Shape shape_for(const std::string& name) {
  if (name == "coin") return coin;
  if (name == "gem") return gem;
  if (name == "heart") return heart_icon;
  if (name == "bolt") return bolt;
  if (name == "bullet") return bullet;
  if (name == "crosshair") return crosshair;
  if (name == "lock") return lock;
  if (name == "star") return star;
  if (name == "trophy") return trophy;
  if (name == "roll") return roll;
  if (name == "crouch") return crouch;
  if (name == "chat") return chat;
  if (name == "check") return check;
  if (name == "list") return list;
  if (name == "gear") return gear;
  if (name == "gift") return gift;
  if (name == "plus") return plus;
  if (name == "chev") return chev;
  return nullptr;
}

// The image size has to agree with kGlyphSize in the manifest, which is recorded as the expected
// size of these icons.
bool make_glyph(const Options& opt, const std::string& name) {
  const Shape shape = shape_for(name);
  if (!shape) {
    std::printf("ASSETGEN FAIL ui/%s.png: no drawing for this glyph\n", name.c_str());
    return false;
  }
  Image img(kSize, kSize);
  const float px = 2.0f / float(kSize);
  // 2x2 samples per pixel for the shading edges; the outline itself is
  // antialiased from the distance.
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      float a = 0.0f, lum = 0.0f;
      for (int sy = 0; sy < 2; ++sy)
        for (int sx = 0; sx < 2; ++sx) {
          const V2 p{(float(x) + 0.25f + 0.5f * float(sx)) * px - 1.0f, (float(y) + 0.25f + 0.5f * float(sy)) * px - 1.0f};
          const S s = shape(p);
          // Coverage is 0.5 on the outline and falls from 1 to 0 over one pixel width, from d =
          // -px/2 to px/2. With px = 2/128, a sample 0.0039 outside gets 0.25.
          const float cov = clamp01(0.5f - s.d / (px * 0.5f) * 0.5f);
          a += cov;
          lum += cov * s.shade;
        }
      float* o = img.at(x, y);
      a *= 0.25f;
      // Divides the weighted brightness by alpha, so edge pixels keep their full shade and do not
      // darken. Fully transparent pixels are set to white, which also avoids dividing by zero.
      const float l = a > 0.0f ? (lum * 0.25f) / a : 1.0f;
      o[0] = o[1] = o[2] = l;
      o[3] = a;
    }
  return write_if_changed(opt.out_dir + "/ui/" + name + ".png", encode_png(img));
}

}  // namespace

void add_glyph_jobs(const Options& opt, std::vector<Job>& jobs) {
  // opt is captured by reference and must outlive the jobs; g is copied, and points to a string
  // literal.
  for (const char* g : glyph_names()) jobs.push_back([&opt, g] { return make_glyph(opt, g); });
}

}  // namespace assetgen
