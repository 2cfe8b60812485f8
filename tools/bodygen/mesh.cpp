// The body is a set of closed lofts (torso, neck, head, limbs, palms, fingers, feet) that
// overlap at the joints. Each loft is skinned along its own bone chain only, so bending a
// limb never drags the torso with it.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <tuple>

#include "bodygen.h"

namespace bodygen {

namespace {

constexpr float kPi = 3.14159265358979f;

// The edges may be given in falling order to get a falling ramp: smooth(0.12, 0, 0.03) has t =
// 0.75 and returns about 0.84. Equal edges divide by zero, so callers must keep them apart.
float smooth(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// Up to eight influences, reduced to the strongest four when written.
struct W {
  // (bone, weight) pairs. A bone added twice through add is merged into one entry, so it cannot
  // take two of the four output slots. The weights need not sum to one until store normalises
  // them.
  std::vector<std::pair<int, float>> e;
  W() = default;
  W(int bone) { e.push_back({bone, 1.0f}); }
  void add(int bone, float w) {
    // Blend factors that come out as zero can be passed in without a test; they leave no entry
    // behind.
    if (w <= 0.0f || bone < 0) return;
    for (auto& p : e)
      if (p.first == bone) {
        p.second += w;
        return;
      }
    e.push_back({bone, w});
  }
  // Callers use this to make room for another bone: scaled(1 - k) followed by add(other, k) keeps
  // the total at one. A factor of zero gives an empty set, since add drops it.
  W scaled(float k) const {
    W r;
    for (auto& p : e) r.add(p.first, p.second * k);
    return r;
  }
  void mix(const W& o) {
    for (auto& p : o.e) add(p.first, p.second);
  }
  // Sorts a copy by falling weight, so the entries cut off are the weakest and slot 0 holds the
  // strongest bone. The sum is taken after the cut, which spreads the lost weight over the
  // survivors in proportion.
  void store(Vertex& v) const {
    auto s = e;
    std::sort(s.begin(), s.end(), [](auto& a, auto& b) { return a.second > b.second; });
    if (s.size() > 4) s.resize(4);
    float sum = 0;
    for (auto& p : s) sum += p.second;
    for (int k = 0; k < 4; ++k) {
      v.joints[k] = 0;
      v.weights[k] = 0.0f;
    }
    // Without any influence the vertex is bound fully to joint 0, so the weights still sum to one.
    if (s.empty() || sum <= 0.0f) {
      v.weights[0] = 1.0f;
      return;
    }
    // Quantise to what a byte would hold so the sum stays exactly one after rounding.
    float acc = 0;
    for (size_t k = 0; k < s.size(); ++k) {
      v.joints[k] = uint16_t(s[k].first);
      // The step is 1/1024, which a float holds exactly. Three equal influences become 341/1024
      // each and add up to 1023/1024; the missing 1/1024 then goes to slot 0, the strongest, where
      // it matters least.
      v.weights[k] = std::round(s[k].second / sum * 1024.0f) / 1024.0f;
      acc += v.weights[k];
    }
    v.weights[0] += 1.0f - acc;
    // Slots without weight point at joint 0.
    for (int k = 0; k < 4; ++k)
      if (v.weights[k] <= 0.0f) v.joints[k] = 0;
  }
};

// Influence along a chain of bones split at joints (ascending positions), each blended over +-width.
W chain_weight(float d, const std::vector<int>& bones, const std::vector<float>& joints,
               const std::vector<float>& widths) {
  // Each bone takes the share 1 - f of what the bones before it left over, and the rest moves on
  // down the chain. The last bone has no joint after it, so f is 0 and it takes the remainder,
  // which makes the total one. On the torso at z = 0.52 H the first ramp is at 0.5 and the second
  // still at 0, so pelvis and spine get 0.5 each. Joints needs one entry fewer than bones, and
  // widths a positive entry for each joint.
  W w;
  float prev = 1.0f;
  for (size_t i = 0; i < bones.size(); ++i) {
    const float f = i < joints.size() ? smooth(joints[i] - widths[i], joints[i] + widths[i], d) : 0.0f;
    w.add(bones[i], prev * (1.0f - f));
    prev *= f;
  }
  return w;
}

struct Ring {
  vec3 c;           // centre
  // Angle 0 of the section lies on +u and a quarter turn on +v, so the choice of u decides where
  // the texture seam runs: at the back for torso, neck, head and legs, underneath for arms, palms
  // and feet.
  vec3 u, v;        // cross-section axes (u x v along the loft)
  float a, b;       // half-extents along u and v
  // Measured along the loft from 0 to 1 and clamped in loft. The direction must agree with the
  // painter, which reads the torso from top to bottom and the arm from shoulder to wrist.
  float vc;         // texture v within the part's region
  // 2 gives a plain ellipse; larger values push the section towards a rectangle, as for palms and
  // feet with 3.
  float n = 2.0f;   // superellipse exponent
};

using WeightFn = std::function<W(const vec3& pos, int ring, float around)>;
using Displace = std::function<vec3(const vec3& pos, int ring, float around)>;

// Adds hemispherical-ish caps; a ring with zero radius becomes a pole.
std::vector<Ring> with_caps(std::vector<Ring> rings, bool start, bool end, float cap_scale = 0.8f, int n = 4) {
  auto cap = [&](const Ring& edge, vec3 out, bool prepend) {
    std::vector<Ring> extra;
    // The smaller half-extent sets the cap length, so a wide flat section gets a short cap and not
    // a long bulge.
    const float len = std::min(edge.a, edge.b) * cap_scale;
    for (int i = 1; i <= n; ++i) {
      // The angle runs to a quarter turn. With n = 4 the radii shrink to about 92%, 71%, 38% and 0
      // of the edge while the centre moves out by 38%, 71%, 92% and all of len.
      const float phi = float(i) / float(n) * kPi * 0.5f;
      Ring r = edge;
      r.c = edge.c + out * (std::sin(phi) * len);
      // Set to an exact zero because cos of a rounded half pi is not quite zero, and loft
      // recognises a pole by comparing with 0.
      r.a = i == n ? 0.0f : edge.a * std::cos(phi);
      r.b = i == n ? 0.0f : edge.b * std::cos(phi);
      extra.push_back(r);
    }
    if (prepend) {
      // Caps are built from the edge outwards, so at the start they have to be turned round to
      // keep the rings in order along the loft.
      std::reverse(extra.begin(), extra.end());
      rings.insert(rings.begin(), extra.begin(), extra.end());
    } else {
      rings.insert(rings.end(), extra.begin(), extra.end());
    }
  };
  // The cap directions come from neighbouring centres, so two rings are the minimum and the end
  // pairs must not coincide.
  if (rings.size() < 2) return rings;
  const vec3 t0 = glm::normalize(rings[1].c - rings[0].c);
  const vec3 t1 = glm::normalize(rings.back().c - rings[rings.size() - 2].c);
  // Copies, because cap inserts into rings and would invalidate references to its elements.
  const Ring first = rings.front(), last = rings.back();
  if (start) cap(first, -t0, true);
  if (end) cap(last, t1, false);
  return rings;
}

// A signed power: pow of a negative base with a fractional exponent would be NaN, and the sign
// keeps each quadrant in place. With n = 3 the exponent is 2/3, so at 45 degrees the factor is
// 0.79 where an ellipse has 0.71.
float spow(float x, float e) { return (x < 0 ? -1.0f : 1.0f) * std::pow(std::fabs(x), e); }

// Appends one part to surf, so several parts can share a surface; base and first_index limit the
// winding and normal passes to what this call added. Each ring becomes a row of segs + 1 vertices
// whose first and last coincide in space but carry texture u at opposite ends of the region.
void loft(Surface& surf, const std::vector<Ring>& rings, int segs, Region reg, const WeightFn& wfn,
          const Displace& disp = nullptr) {
  const uint32_t base = uint32_t(surf.verts.size());
  for (size_t k = 0; k < rings.size(); ++k) {
    const Ring& r = rings[k];
    for (int j = 0; j <= segs; ++j) {
      const float t = float(j) / float(segs);
      const float th = t * 2.0f * kPi;
      const float e = 2.0f / r.n;
      Vertex vx;
      vx.pos = r.c + r.u * (r.a * spow(std::cos(th), e)) + r.v * (r.b * spow(std::sin(th), e));
      // disp sees the undisplaced position, while wfn below sees the displaced one, so weights
      // follow the final shape.
      if (disp) vx.pos += disp(vx.pos, int(k), t);
      vx.uv = {reg.u0 + (reg.u1 - reg.u0) * t, reg.v0 + (reg.v1 - reg.v0) * std::clamp(r.vc, 0.0f, 1.0f)};
      wfn(vx.pos, int(k), t).store(vx);
      surf.verts.push_back(vx);
    }
  }
  const uint32_t row = uint32_t(segs + 1);
  const uint32_t first_index = uint32_t(surf.indices.size());
  for (size_t k = 0; k + 1 < rings.size(); ++k) {
    // A row at a pole is a single point repeated, so each quad touching it keeps just the triangle
    // that has area. Two poles in a row give no faces.
    const bool pole0 = rings[k].a == 0.0f && rings[k].b == 0.0f;
    const bool pole1 = rings[k + 1].a == 0.0f && rings[k + 1].b == 0.0f;
    for (int j = 0; j < segs; ++j) {
      const uint32_t a = base + uint32_t(k) * row + uint32_t(j), b = a + 1, d = a + row, c = d + 1;
      if (!pole0 && !pole1) {
        surf.indices.insert(surf.indices.end(), {a, b, c, a, c, d});
      } else if (pole0 && !pole1) {
        surf.indices.insert(surf.indices.end(), {a, c, d});
      } else if (!pole0 && pole1) {
        surf.indices.insert(surf.indices.end(), {a, b, d});
      }
    }
  }
  // Outward winding: flip the part when its faces point inward on the whole.
  vec3 centre(0);
  for (uint32_t i = base; i < surf.verts.size(); ++i) centre += surf.verts[i].pos;
  centre /= float(surf.verts.size() - base);
  float score = 0;
  for (size_t i = first_index; i + 2 < surf.indices.size(); i += 3) {
    const vec3 p0 = surf.verts[surf.indices[i]].pos, p1 = surf.verts[surf.indices[i + 1]].pos,
               p2 = surf.verts[surf.indices[i + 2]].pos;
    // The cross product points along the face normal and is scaled by area, so the sum is positive
    // when most of the area faces away from the centre. One sign decides for the whole part, which
    // relies on all its faces sharing one winding.
    score += glm::dot(glm::cross(p1 - p0, p2 - p0), (p0 + p1 + p2) / 3.0f - centre);
  }
  if (score < 0)
    for (size_t i = first_index; i + 2 < surf.indices.size(); i += 3) std::swap(surf.indices[i + 1], surf.indices[i + 2]);
  // Smooth normals, shared across the seam and the poles by position.
  std::map<std::tuple<int, int, int>, vec3> acc;
  // Rounds to a grid of 1/20000 unit, so seam and pole duplicates that differ by float error fall
  // on the same key. The map is local to the call: overlapping parts do not smooth into each
  // other.
  auto key = [](vec3 p) {
    return std::make_tuple(int(std::lround(p.x * 20000.0f)), int(std::lround(p.y * 20000.0f)),
                           int(std::lround(p.z * 20000.0f)));
  };
  for (size_t i = first_index; i + 2 < surf.indices.size(); i += 3) {
    const vec3 p0 = surf.verts[surf.indices[i]].pos, p1 = surf.verts[surf.indices[i + 1]].pos,
               p2 = surf.verts[surf.indices[i + 2]].pos;
    // Left unnormalised, so larger triangles weigh more in the average. This has to follow the
    // winding flip, as the normal's direction comes from the index order.
    const vec3 n = glm::cross(p1 - p0, p2 - p0);
    for (int q = 0; q < 3; ++q) acc[key(surf.verts[surf.indices[i + size_t(q)]].pos)] += n;
  }
  for (uint32_t i = base; i < surf.verts.size(); ++i) {
    vec3 n = acc[key(surf.verts[i].pos)];
    const float l = glm::length(n);
    // Opposed or zero-area faces can cancel out; the fallback avoids dividing by almost nothing.
    surf.verts[i].nrm = l > 1e-12f ? n / l : vec3(0, 0, 1);
  }
}

// Catmull-Rom through a table of (key, values...) rows.
struct Profile {
  // Needs at least two rows, with strictly rising keys and equal lengths. The arm and leg tables
  // mix fixed keys with bone lengths, so a very short limb would break that order.
  std::vector<std::vector<float>> rows;  // rows[i][0] is the key
  std::vector<float> at(float k) const {
    const size_t n = rows.size();
    size_t i = 0;
    while (i + 2 < n && rows[i + 1][0] < k) ++i;
    const auto& p1 = rows[i];
    const auto& p2 = rows[i + 1];
    // The end rows stand in for the missing neighbours at either end of the table.
    const auto& p0 = i > 0 ? rows[i - 1] : p1;
    const auto& p3 = i + 2 < n ? rows[i + 2] : p2;
    // Keys outside the table return the end row's values. In the torso table 0.52 lies halfway
    // between 0.500 and 0.540, so t = 0.5 and the half depths 0.095, 0.110, 0.104 and 0.098
    // combine to about 0.108.
    const float t = std::clamp((k - p1[0]) / (p2[0] - p1[0]), 0.0f, 1.0f);
    std::vector<float> out(p1.size());
    for (size_t c = 0; c < p1.size(); ++c) {
      const float a = p0[c], b = p1[c], cc = p2[c], d = p3[c];
      out[c] = 0.5f * ((2 * b) + (-a + cc) * t + (2 * a - 5 * b + 4 * cc - d) * t * t + (-a + 3 * b - 3 * cc + d) * t * t * t);
    }
    // Column 0 went through the spline as well; the caller's key replaces that result.
    out[0] = k;
    return out;
  }
  float lo() const { return rows.front()[0]; }
  float hi() const { return rows.back()[0]; }
};

// Makes u the part of ref at right angles to t, and v = t x u, so that u x v points along t as
// Ring requires. When ref is almost parallel to t nothing is left of it, and a cross product with
// the x axis supplies u.
void frame_for(vec3 t, vec3 ref, vec3& u, vec3& v) {
  t = glm::normalize(t);
  u = ref - t * glm::dot(ref, t);
  if (glm::length(u) < 1e-4f) u = glm::cross(t, vec3(1, 0, 0));
  u = glm::normalize(u);
  v = glm::cross(t, u);
}

}  // namespace

// Builds the rest pose with +x to the front, +z up and +y on the L side. Parts are not welded:
// each runs some way into its neighbour so the joint is covered, and weights near a joint blend
// bones from both sides. Heights are fractions of H or come from bone heads, while most radii are
// table values scaled by s and build.
BodyMesh make_body_mesh(const Skeleton& sk, const Proportions& p, const BodyRecipe& recipe) {
  BodyMesh out;
  // Sized once before the references below are taken; growing the vector later would leave body,
  // head and hair dangling.
  out.surfaces.resize(3);
  out.surfaces[0].material = "_body";
  out.surfaces[1].material = "_head";
  out.surfaces[2].material = "_opacity";
  Surface& body = out.surfaces[0];
  Surface& head = out.surfaces[1];
  Surface& hair = out.surfaces[2];
  const float H = p.H, s = p.s(), bw = p.build;
  const bool fem = p.female;
  auto B = [&](const std::string& n) { return sk.at(n); };
  auto P = [&](const std::string& n) { return sk.bones[size_t(sk.at(n))].head; };

  // ---- torso: z/H, half depth, half width, centre x (metres at 1.75 m)
  {
    Profile pr;
    const float hipw = fem ? 0.022f : 0.0f, waist = fem ? -0.018f : 0.0f, bust = fem ? 0.02f : 0.0f,
                sh = fem ? -0.02f : 0.0f;
    pr.rows = {
        {0.445f, 0.060f, 0.085f, 0.0f},          {0.470f, 0.095f, 0.145f + hipw, 0.0f},
        {0.500f, 0.110f, 0.170f + hipw, -0.005f}, {0.540f, 0.104f, 0.160f + hipw * 0.8f, -0.004f},
        {0.580f, 0.098f, 0.147f + waist, 0.0f},   {0.630f, 0.104f, 0.155f + waist * 0.6f, 0.003f},
        {0.680f, 0.115f + bust * 0.5f, 0.167f, 0.006f + bust * 0.4f},
        {0.720f, 0.121f + bust, 0.175f + sh * 0.5f, 0.008f + bust * 0.6f},
        {0.760f, 0.114f, 0.183f + sh, 0.0f},      {0.790f, 0.100f, 0.176f + sh, -0.006f},
        {0.810f, 0.082f, 0.136f + sh * 0.6f, -0.008f}, {0.826f, 0.062f, 0.082f, -0.01f},
        {0.836f, 0.048f, 0.058f, -0.01f},
    };
    const int n = 30;
    std::vector<Ring> rings;
    for (int i = 0; i <= n; ++i) {
      const float k = pr.lo() + (pr.hi() - pr.lo()) * float(i) / float(n);
      const auto r = pr.at(k);
      Ring g;
      g.c = {r[3] * s, 0, k * H};
      g.u = {-1, 0, 0};
      g.v = glm::cross(vec3(0, 0, 1), g.u);
      // Build acts fully on width but only by 30% on depth. A build of 1.2 widens the torso by 20%
      // and deepens it by 6%; the limbs, with 0.8 + 0.2 * bw, grow by 4%.
      g.a = r[1] * s * (0.7f + 0.3f * bw);
      g.b = r[2] * s * bw;
      // Rings climb from hip to neck while the texture runs from the top down, hence the reversal.
      g.vc = 1.0f - float(i) / float(n);
      g.n = 2.4f;
      rings.push_back(g);
    }
    rings = with_caps(rings, true, true, 0.5f);
    const std::vector<int> spine = {B("Bip01 Pelvis"), B("Bip01 Spine"), B("Bip01 Spine1"), B("Bip01 Spine2"),
                                    B("Bip01 Neck")};
    const std::vector<float> knots = {0.52f * H, 0.595f * H, 0.665f * H, 0.79f * H};
    const std::vector<float> widths = {0.03f * H, 0.03f * H, 0.035f * H, 0.02f * H};
    const int clav[2] = {B("Bip01 L Clavicle"), B("Bip01 R Clavicle")};
    const int thigh[2] = {B("Bip01 L Thigh"), B("Bip01 R Thigh")};
    loft(body, rings, 28, regions::torso, [&](const vec3& q, int, float) {
      W w = chain_weight(q.z, spine, knots, widths);
      // The side picked at y = 0 does not matter, since both ramps below are zero near the middle.
      const int side = q.y >= 0 ? 0 : 1;
      const float ay = std::fabs(q.y);
      // Shoulders follow the clavicle by up to 0.75, fading in outwards and upwards.
      const float wc = 0.75f * smooth(0.08f * s, 0.17f * s, ay) * smooth(0.735f * H, 0.785f * H, q.z);
      // The height edges are in falling order, so the thigh's share grows downwards to 0.55. This
      // ramp ends at 0.5 H and the clavicle's starts at 0.735 H; they never act together, and the
      // spine chain keeps at least 0.25.
      const float wt = 0.55f * smooth(0.5f * H, 0.452f * H, q.z) * smooth(0.03f * s, 0.1f * s, ay);
      W r = w.scaled(1.0f - wc - wt);
      r.add(clav[side], wc);
      r.add(thigh[side], wt);
      return r;
    });
  }

  // ---- neck
  {
    std::vector<Ring> rings;
    // The neck starts below the torso's top ring at 0.836 H and ends above the chin at 0.853 H,
    // which hides both of its ends.
    const float z0 = 0.80f * H, z1 = 0.895f * H;
    const int n = 6;
    for (int i = 0; i <= n; ++i) {
      const float t = float(i) / float(n);
      Ring g;
      g.c = {-0.012f * s, 0, z0 + (z1 - z0) * t};
      g.u = {-1, 0, 0};
      g.v = glm::cross(vec3(0, 0, 1), g.u);
      const float r = (fem ? 0.047f : 0.055f) * s * (0.85f + 0.15f * bw) * (1.0f - 0.08f * std::sin(t * kPi));
      g.a = r;
      g.b = r * 1.05f;
      g.vc = 1.0f - t;
      rings.push_back(g);
    }
    rings = with_caps(rings, true, true, 0.6f, 3);
    const std::vector<int> chain = {B("Bip01 Spine2"), B("Bip01 Neck"), B("Bip01 Head")};
    const std::vector<float> knots = {0.812f * H, 0.872f * H};
    const std::vector<float> widths = {0.012f * H, 0.012f * H};
    loft(body, rings, 16, regions::neck,
         [&](const vec3& q, int, float) { return chain_weight(q.z, chain, knots, widths); });
  }

  // ---- head, and the hair shell over it
  const float hs = s * (fem ? 0.95f : 1.0f);
  Profile hp;
  // Rows hold height from chin (0) to crown (1), half depth, half width and centre x.
  hp.rows = {
      {0.00f, 0.030f, 0.030f, 0.045f}, {0.08f, 0.058f, 0.052f, 0.030f}, {0.20f, 0.082f, 0.064f, 0.016f},
      {0.35f, 0.094f, 0.071f, 0.010f}, {0.55f, 0.100f, 0.077f, 0.004f}, {0.70f, 0.100f, 0.079f, -0.002f},
      {0.85f, 0.086f, 0.069f, -0.006f}, {0.95f, 0.052f, 0.044f, -0.008f}, {1.00f, 0.0f, 0.0f, -0.008f},
  };
  const float hz0 = 0.853f * H, hz1 = H;
  // Shared by skull and hair so the shell follows the skull at a distance of grow. At the crown
  // the radii are forced to zero, since adding grow there would leave a hole instead of a pole.
  auto head_ring = [&](float q, float grow) {
    const auto r = hp.at(q);
    Ring g;
    g.c = {r[3] * hs, 0, hz0 + (hz1 - hz0) * q};
    g.u = {-1, 0, 0};
    g.v = glm::cross(vec3(0, 0, 1), g.u);
    g.a = q >= 1.0f ? 0.0f : r[1] * hs + grow;
    g.b = q >= 1.0f ? 0.0f : r[2] * hs + grow;
    g.vc = 1.0f - q;
    return g;
  };
  {
    std::vector<Ring> rings;
    const int n = 18;
    // The lowest ring is collapsed into a pole, which closes the head underneath without a cap.
    Ring chin = head_ring(0, 0);
    chin.a = chin.b = 0;
    rings.push_back(chin);
    for (int i = 1; i <= n; ++i) rings.push_back(head_ring(float(i) / float(n), 0));
    const int hb = B("Bip01 Head"), nb = B("Bip01 Neck");
    loft(
        head, rings, 28, regions::face,
        [&](const vec3& q, int, float) {
          const float qq = (q.z - hz0) / (hz1 - hz0);
          W w(hb);
          // Only the low back of the head takes some of the neck: the share rises to 0.4 as height
          // falls from 0.12 to 0 and x goes from 0 to -0.04 s.
          const float wn = 0.4f * smooth(0.12f, 0.0f, qq) * smooth(0.0f, -0.04f * s, q.x);
          W r = w.scaled(1.0f - wn);
          r.add(nb, wn);
          return r;
        },
        [&](const vec3& q, int, float around) {
          // Nose and brow ridge on the front (around = 0.5), ears on the sides.
          const float qq = (q.z - hz0) / (hz1 - hz0);
          // The bumps are bell curves in turn and height. Their places must match the painted
          // face: the ridge at 0.60 lies under brows painted at 0.605, and the nose sits between
          // eyes at 0.55 and mouth at 0.33.
          const float front = std::exp(-std::pow((around - 0.5f) / 0.035f, 2.0f));
          const float nose = front * std::exp(-std::pow((qq - 0.44f) / 0.07f, 2.0f)) * 0.019f * hs;
          const float brow = std::exp(-std::pow((around - 0.5f) / 0.11f, 2.0f)) *
                             std::exp(-std::pow((qq - 0.60f) / 0.035f, 2.0f)) * 0.006f * hs;
          float ear = 0.0f;
          for (float c : {0.25f, 0.75f})
            ear += std::exp(-std::pow((around - c) / 0.03f, 2.0f)) * std::exp(-std::pow((qq - 0.5f) / 0.08f, 2.0f));
          // The tiny offset keeps normalize away from a zero vector for a point on the z axis.
          const vec3 radial = glm::normalize(vec3(q.x, q.y, 0.0f) + vec3(1e-6f, 0, 0));
          return vec3(nose + brow, 0, 0) + radial * (ear * 0.012f * hs);
        });
    // Hair: a shell over the crown (lower at the back, and long at the back for long hair).
    std::vector<Ring> hr;
    const float q0 = recipe.long_hair ? 0.45f : 0.6f;
    const int hn = 12;
    for (int i = 0; i <= hn; ++i) hr.push_back(head_ring(q0 + (1.0f - q0) * float(i) / float(hn), 0.008f * hs));
    loft(
        hair, hr, 28, regions::hair, [&](const vec3&, int, float) { return W(hb); },
        [&](const vec3& q, int, float around) {
          // Lift the front edge off the face: the hair line sits at the forehead.
          const float qq = (q.z - hz0) / (hz1 - hz0);
          const float front = std::exp(-std::pow((around - 0.5f) / 0.16f, 2.0f));
          // Zero from height 0.8 upwards and full at the lower edge q0. For short hair the front
          // edge rises by (0.8 - 0.6) * 0.9 = 0.18 of the head height, from 0.6 to 0.78, where the
          // painter puts the front hairline.
          const float lift = front * smooth(0.8f, q0, qq) * (0.8f - q0) * (hz1 - hz0) * 0.9f;
          float back = 0.0f;
          if (recipe.long_hair) {
            // Turn 0 and turn 1 are both the middle of the back. Taking the nearer one gives the
            // two seam vertices the same drop, so the shell does not split there. The branch also
            // matters for smooth: with short hair q0 is 0.6 and its edges would be equal.
            const float b = std::exp(-std::pow((std::min(around, 1.0f - around)) / 0.2f, 2.0f));
            back = b * smooth(0.6f, q0, qq) * 0.09f * hs;
          }
          return vec3(-0.004f * hs * (1 - front), 0, lift - back);
        });
  }

  // ---- arms, palms and fingers
  const float hand_s = s * (fem ? 0.92f : 1.0f);
  for (int side = 0; side < 2; ++side) {
    const std::string pre = side == 0 ? "Bip01 L " : "Bip01 R ";
    const vec3 sh = P(pre + "UpperArm"), el = P(pre + "Forearm"), wr = P(pre + "Hand");
    // The arm is lofted along the straight line from shoulder to wrist; the elbow only contributes
    // its distance, so the rest pose should be nearly straight.
    const vec3 t = glm::normalize(wr - sh);
    const float L_up = glm::length(el - sh), L_all = glm::length(wr - sh);
    const float ar = (fem ? 0.88f : 1.0f) * s * (0.8f + 0.2f * bw);
    Profile pr;
    pr.rows = {
        {-0.05f, 0.040f, 0.042f}, {0.0f, 0.052f, 0.055f},          {0.06f, 0.050f, 0.049f},
        {0.15f, 0.044f, 0.043f},  {L_up - 0.03f, 0.037f, 0.038f}, {L_up, 0.035f, 0.037f},
        {L_up + 0.05f, 0.040f, 0.041f}, {L_up + 0.13f, 0.034f, 0.036f}, {L_all - 0.01f, 0.023f, 0.030f},
        {L_all + 0.012f, 0.021f, 0.028f},
    };
    const int n = 16;
    std::vector<Ring> rings;
    for (int i = 0; i <= n; ++i) {
      const float d = pr.lo() + (pr.hi() - pr.lo()) * float(i) / float(n);
      const auto r = pr.at(d);
      Ring g;
      g.c = sh + t * d + vec3(0, 0, -0.004f * s);
      g.u = {0, 0, -1};
      // Full length only for a horizontal t; the steeper the arm hangs, the flatter this section
      // becomes.
      g.v = glm::cross(t, g.u);
      g.a = r[1] * ar;
      g.b = r[2] * ar;
      g.vc = float(i) / float(n);
      rings.push_back(g);
    }
    rings = with_caps(rings, true, true, 0.7f);
    const std::vector<int> chain = {B(pre + "Clavicle"), B(pre + "UpperArm"), B(pre + "Forearm"), B(pre + "Hand")};
    const std::vector<float> knots = {-0.01f, L_up, L_all};
    const std::vector<float> widths = {0.04f, 0.035f, 0.022f};
    loft(body, rings, 12, regions::arm, [&](const vec3& q, int, float) {
      // The projection on the arm axis is measured from the shoulder, so the negative first knot
      // puts the clavicle blend around the shoulder, from -0.05 to 0.03.
      return chain_weight(glm::dot(q - sh, t), chain, knots, widths);
    });

    // Palm: flat box-like loft from the wrist to the knuckles.
    {
      std::vector<Ring> pr2;
      const float len = 0.095f * hand_s;
      const int pn = 6;
      for (int i = 0; i <= pn; ++i) {
        const float q = float(i) / float(pn);
        Ring g;
        // Starts a little behind the wrist, inside the end of the arm.
        g.c = wr + t * (-0.012f * hand_s + (len + 0.012f * hand_s) * q);
        g.u = {0, 0, -1};
        g.v = glm::cross(t, g.u);
        g.a = (0.013f + 0.004f * std::sin(q * kPi)) * hand_s;
        g.b = (0.030f + 0.014f * smooth(0.0f, 0.6f, q)) * hand_s;
        g.vc = q;
        g.n = 3.0f;
        pr2.push_back(g);
      }
      pr2 = with_caps(pr2, true, true, 0.6f, 3);
      const int hb = B(pre + "Hand"), fb = B(pre + "Forearm");
      loft(body, pr2, 10, regions::hand, [&](const vec3& q, int, float) {
        const float d = glm::dot(q - wr, t);
        // The forearm's share grows backwards across the wrist. On the centre line at the first
        // ring, d = -0.012 hand_s, it is about 0.41, so the palm's root bends along with the arm's
        // end.
        const float wf = 0.5f * smooth(0.01f * hand_s, -0.02f * hand_s, d);
        W w(hb);
        W r = w.scaled(1 - wf);
        r.add(fb, wf);
        return r;
      });
    }
    // Fingers: a tube through base, joint 1, joint 2 and the tip.
    for (int f = 0; f < 5; ++f) {
      const std::string fb = pre + "Finger" + std::to_string(f);
      const vec3 p0 = P(fb), p1 = P(fb + "1"), p2 = P(fb + "2");
      // The third bone has a head but no further joint to mark its end, so the tip is extended by
      // 85% of the previous segment. Coinciding joints would make the directions below undefined.
      const vec3 p3 = p2 + (p2 - p1) * 0.85f;
      const vec3 pts[4] = {p0, p1, p2, p3};
      const float seg[3] = {glm::length(p1 - p0), glm::length(p2 - p1), glm::length(p3 - p2)};
      const float r0 = (f == 0 ? 0.0115f : f == 4 ? 0.0078f : 0.0088f) * hand_s;
      std::vector<Ring> fr;
      const float start = f == 0 ? -0.012f * hand_s : -0.008f * hand_s;
      const int per = 2;
      for (int k = 0; k < 3; ++k) {
        const vec3 dir = glm::normalize(pts[k + 1] - pts[k]);
        for (int i = 0; i < per; ++i) {
          const float q = float(i) / float(per);
          Ring g;
          // Only the first ring is pushed back, since start is negative, which sinks the finger's
          // root into the palm.
          g.c = pts[k] + (pts[k + 1] - pts[k]) * q + (k == 0 && i == 0 ? dir * start : vec3(0));
          frame_for(dir, vec3(0, 0, -1), g.u, g.v);
          const float taper = 1.0f - 0.22f * ((float(k) + q) / 3.0f);
          g.a = r0 * taper * 0.9f;
          g.b = r0 * taper;
          g.vc = (float(k) + q) / 3.0f;
          fr.push_back(g);
        }
      }
      {
        // The tip reuses the last ring's frame and radii, as there is no next segment to take a
        // direction from.
        Ring g = fr.back();
        g.c = p3;
        g.vc = 1.0f;
        fr.push_back(g);
      }
      fr = with_caps(fr, true, true, 0.9f, 3);
      const std::vector<int> chain = {B(pre + "Hand"), B(fb), B(fb + "1"), B(fb + "2")};
      const float l0 = -0.004f * hand_s, l1 = seg[0], l2 = seg[0] + seg[1];
      const std::vector<float> knots = {l0, l1, l2};
      const float bwd = 0.006f * hand_s;
      const std::vector<float> widths = {bwd, bwd, bwd};
      // Distance along the polyline decides the bone.
      auto along_of = [&](const vec3& q) {
        float best = 1e9f, at = 0, acc = 0;
        for (int k = 0; k < 3; ++k) {
          const vec3 a = pts[k], b = pts[k + 1];
          const float L = glm::length(b - a);
          // The lower limit of -0.5 lets points behind the base get a negative distance. The root
          // at -0.008 hand_s then follows the hand by about 93%; clamped at 0 it would follow the
          // finger by that much instead.
          const float tt = std::clamp(glm::dot(q - a, b - a) / (L * L), -0.5f, 1.0f);
          const float dd = glm::length(q - (a + (b - a) * tt));
          // Strictly less, so on a tie at a joint the earlier segment wins; both give the same
          // distance there.
          if (dd < best) {
            best = dd;
            at = acc + tt * L;
          }
          acc += L;
        }
        return at;
      };
      loft(body, fr, 6, regions::finger,
           [&](const vec3& q, int, float) { return chain_weight(along_of(q), chain, knots, widths); });
    }
  }

  // ---- legs and feet
  for (int side = 0; side < 2; ++side) {
    const std::string S = side == 0 ? "L" : "R";
    const float sg = side == 0 ? 1.0f : -1.0f;
    const std::string pre = "Bip01 " + S + " ";
    const vec3 hip = P(pre + "Thigh"), knee = P(pre + "Calf"), ank = P(pre + "Foot");
    // Measured vertically, and the weights use the same hip.z - z, so legs are assumed to stand
    // nearly upright.
    const float Lk = hip.z - knee.z, La = hip.z - ank.z;
    const float tf = fem ? 1.05f : 1.0f, cf = fem ? 0.92f : 1.0f;
    const float lr = s * (0.8f + 0.2f * bw);
    Profile pr;  // depth into the hip, half depth, half width, centre x
    pr.rows = {
        {-0.07f, 0.082f * tf, 0.082f * tf, 0.0f},  {0.0f, 0.090f * tf, 0.094f * tf, 0.0f},
        {0.10f, 0.083f * tf, 0.083f * tf, 0.004f}, {0.22f, 0.070f * tf, 0.066f * tf, 0.006f},
        {Lk - 0.06f, 0.057f, 0.053f, 0.006f},      {Lk, 0.050f, 0.049f, 0.008f},
        {Lk + 0.07f, 0.055f * cf, 0.050f * cf, -0.008f}, {Lk + 0.14f, 0.056f * cf, 0.050f * cf, -0.010f},
        {La - 0.15f, 0.040f, 0.038f, -0.004f},     {La - 0.05f, 0.032f, 0.032f, -0.002f},
        {La - 0.005f, 0.030f, 0.031f, 0.0f},
    };
    const int n = 20;
    std::vector<Ring> rings;
    for (int i = 0; i <= n; ++i) {
      const float d = pr.lo() + (pr.hi() - pr.lo()) * float(i) / float(n);
      const auto r = pr.at(d);
      Ring g;
      // Rings above the hip have negative d; the clamp keeps them at the hip's y. The sine adds a
      // slight outward bow that vanishes at hip and ankle.
      const float f = std::clamp(d / La, 0.0f, 1.0f);
      const float y = hip.y + (ank.y - hip.y) * f + sg * 0.006f * s * std::sin(f * kPi);
      g.c = {r[3] * s, y, hip.z - d};
      g.u = {-1, 0, 0};
      g.v = glm::cross(vec3(0, 0, -1), g.u);
      g.a = r[1] * lr;
      g.b = r[2] * lr;
      g.vc = float(i) / float(n);
      rings.push_back(g);
    }
    rings = with_caps(rings, true, true, 0.6f);
    const std::vector<int> chain = {B("Bip01 Pelvis"), B(pre + "Thigh"), B(pre + "Calf"), B(pre + "Foot")};
    const std::vector<float> knots = {-0.04f, Lk, La - 0.01f};
    const std::vector<float> widths = {0.05f, 0.045f, 0.025f};
    loft(body, rings, 14, regions::leg,
         [&](const vec3& q, int, float) { return chain_weight(hip.z - q.z, chain, knots, widths); });

    // Foot: heel to toe along +x with a flat sole at z = 0.
    Profile fp;  // x from the ankle, height, half width
    fp.rows = {
        {-0.070f, 0.060f, 0.030f}, {-0.050f, 0.085f, 0.037f}, {0.0f, 0.100f, 0.042f}, {0.06f, 0.080f, 0.046f},
        {0.12f, 0.055f, 0.050f},   {0.17f, 0.040f, 0.046f},   {0.20f, 0.030f, 0.036f},
    };
    const float fs = s * (fem ? 0.93f : 1.0f);
    std::vector<Ring> fr;
    const int fn = 10;
    for (int i = 0; i <= fn; ++i) {
      const float x = fp.lo() + (fp.hi() - fp.lo()) * float(i) / float(fn);
      const auto r = fp.at(x);
      Ring g;
      const float hgt = r[1] * fs;
      // Centre height and half-extent are both half of hgt, so the bottom of each ring is exactly
      // at z = 0: at the ankle, hgt = 0.1 fs spans 0 to 0.1 fs.
      g.c = {ank.x + x * fs, ank.y + sg * 0.004f * s * x / 0.2f, hgt * 0.5f};
      g.u = {0, 0, -1};
      g.v = glm::cross(vec3(1, 0, 0), g.u);
      g.a = hgt * 0.5f;
      g.b = r[2] * fs * (0.9f + 0.1f * bw);
      g.vc = float(i) / float(fn);
      g.n = 3.0f;
      fr.push_back(g);
    }
    fr = with_caps(fr, true, true, 0.6f, 3);
    const int fb = B(pre + "Foot"), cb = B(pre + "Calf");
    loft(body, fr, 12, regions::foot, [&](const vec3& q, int, float) {
      // The calf takes a share only high on the foot and near or behind the ankle. At z = 0.1 s
      // over the ankle it is about 0.40, while sole and toes stay with the foot bone.
      const float wc = 0.5f * smooth(0.075f * s, 0.11f * s, q.z) * smooth(0.06f * s, 0.0f, q.x - ank.x);
      W w(fb);
      W r = w.scaled(1 - wc);
      r.add(cb, wc);
      return r;
    });
  }
  // Feet on the ground: nothing may reach below z = 0.
  return out;
}

}  // namespace bodygen
