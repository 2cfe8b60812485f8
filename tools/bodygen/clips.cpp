// Cyclic motion clips on the biped bones, in place: the pelvis bobs and sways but does
// not travel, so a planted foot slides back under it at the walking speed.
//
// The player plays walk and run at a rate of its speed over one fixed stride speed,
// 1.8075 m/s, capped at 2.2: the walk's own speed is that stride speed, so a walking foot
// stays put at any walking speed, and the run's is the sprint (5.5 m/s) over the cap.
#include <algorithm>
#include <cmath>

#include "bodygen.h"

namespace bodygen {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kKneeLimit = 0.65f;   // the share of the calves' turn the player's playback keeps
float rad(float deg) { return deg * kPi / 180.0f; }
quat ax(vec3 axis, float deg) { return glm::angleAxis(rad(deg), glm::normalize(axis)); }
quat Rx(float deg) { return ax({1, 0, 0}, deg); }
quat Ry(float deg) { return ax({0, 1, 0}, deg); }
quat Rz(float deg) { return ax({0, 0, 1}, deg); }
float smooth01(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

struct Gait {
  float T;         // cycle, seconds
  float speed;     // m/s of the body over the ground
  float stance;    // fraction of the cycle a foot is planted
  float lift;      // swing foot clearance
  float bob;       // pelvis vertical amplitude (positive: highest at mid-stance)
  float drop;      // pelvis lowered from its rest height
  float heel_deg, toe_deg;
  float yaw_deg, roll_deg, lean_deg;
  float arm_swing, arm_abd, elbow_base, elbow_amp;
};

struct Pose {
  vec3 pelvis_off{0};
  std::vector<quat> g;  // global rotation per bone
};

// Rotation that carries (d0, n0) onto (d1, n1); both pairs orthonormal.
quat frame_rot(vec3 d0, vec3 n0, vec3 d1, vec3 n1) {
  const glm::mat3 m0(d0, n0, glm::cross(d0, n0));
  const glm::mat3 m1(d1, n1, glm::cross(d1, n1));
  return glm::normalize(glm::quat_cast(m1 * glm::transpose(m0)));
}

struct LegIk {
  quat thigh, calf;
};

LegIk solve_leg(vec3 hip, vec3 ankle, float l1, float l2) {
  vec3 d = ankle - hip;
  float D = glm::length(d);
  d /= D;
  D = std::clamp(D, std::fabs(l1 - l2) + 1e-3f, (l1 + l2) * 0.9995f);
  const vec3 pole{1, 0, 0};
  vec3 n = glm::cross(pole, d);
  n = glm::length(n) < 1e-4f ? vec3(0, 1, 0) : glm::normalize(n);
  const vec3 w = glm::cross(d, n);
  const float ca = std::clamp((l1 * l1 + D * D - l2 * l2) / (2 * l1 * D), -1.0f, 1.0f);
  const float sa = std::sqrt(1 - ca * ca);
  const vec3 knee_dir = ca * d + sa * w;
  const vec3 knee = hip + knee_dir * l1;
  const vec3 calf_dir = glm::normalize(hip + d * D - knee);
  const vec3 d0{0, 0, -1}, n0{0, 1, 0};
  return {frame_rot(d0, n0, knee_dir, n), frame_rot(d0, n0, calf_dir, n)};
}

}  // namespace

Clip make_clip(const Skeleton& sk, const Proportions& p, ClipKind kind, const std::string& name) {
  const size_t nb = sk.bones.size();
  auto B = [&](const std::string& n) { return sk.at(n); };
  auto P = [&](const std::string& n) { return sk.bones[size_t(sk.at(n))].head; };
  const float s = p.s();

  Gait gt{};
  switch (kind) {
    case ClipKind::Idle:
      gt = {4.0f, 0.0f, 1.0f, 0, 0, 0.006f * s, 0, 0, 0, 0, 0, 0, 8.0f, 12.0f, 0};
      break;
    case ClipKind::Walk:
      gt = {0.8f, 1.8075f, 0.6f, 0.07f * s, 0.016f * s, 0.035f * s, 14.0f, 24.0f, 6.0f, 2.5f, 3.0f, 18.0f, 9.0f, 16.0f, 12.0f};
      break;
    case ClipKind::Run:
      gt = {1.0f, 2.5f, 0.38f, 0.16f * s, -0.025f * s, 0.07f * s, 10.0f, 30.0f, 8.0f, 3.0f, 10.0f, 34.0f, 12.0f, 80.0f, 16.0f};
      break;
  }

  const int pelvis = B("Bip01 Pelvis"), spine = B("Bip01 Spine"), spine1 = B("Bip01 Spine1"),
            spine2 = B("Bip01 Spine2"), neck = B("Bip01 Neck"), headb = B("Bip01 Head");
  const vec3 pelvis_rest = P("Bip01 Pelvis");
  const float l1 = glm::length(P("Bip01 L Calf") - P("Bip01 L Thigh"));
  const float l2 = glm::length(P("Bip01 L Foot") - P("Bip01 L Calf"));
  const float ankle_z = P("Bip01 L Foot").z;
  const float heel_x = -0.065f * s, ball_x = 0.13f * s;
  const float Ls = gt.speed * gt.stance * gt.T;  // distance a planted foot travels under the body

  // Ankle target and foot pitch of one leg at its own phase.
  struct FootState {
    vec3 ankle;
    float pitch;
  };
  auto foot_at = [&](float ph, float y) -> FootState {
    auto planted = [&](float q) -> FootState {  // q in [0, 1] over the stance
      const float xc = Ls * 0.5f - Ls * q;
      float pitch = 0;
      vec3 pivot{xc, y, 0}, rest{xc, y, ankle_z};
      if (q < 0.15f && gt.heel_deg > 0) {
        pitch = -gt.heel_deg * (1 - q / 0.15f);
        pivot.x = xc + heel_x;
      } else if (q > 0.65f && gt.toe_deg > 0) {
        pitch = gt.toe_deg * smooth01((q - 0.65f) / 0.35f);
        pivot.x = xc + ball_x;
      }
      const vec3 a = pivot + Ry(pitch) * (rest - pivot);
      return {a, pitch};
    };
    if (kind == ClipKind::Idle) return {{0, y, ankle_z}, 0};
    ph -= std::floor(ph);
    if (ph < gt.stance) return planted(ph / gt.stance);
    const float sg = (ph - gt.stance) / (1 - gt.stance);
    const FootState a = planted(1.0f), b = planted(0.0f);
    const float e = smooth01(sg);
    FootState f;
    f.ankle = glm::mix(a.ankle, b.ankle, e);
    f.ankle.z += gt.lift * std::sin(kPi * sg) * (1.0f - 0.3f * sg);
    f.pitch = a.pitch + (b.pitch - a.pitch) * smooth01(sg * 1.3f);
    return f;
  };

  const int N = std::max(8, int(std::lround(gt.T * 30.0f)));
  const float yL = P("Bip01 L Foot").y, yR = P("Bip01 R Foot").y;

  // Pelvis height per key: the bob, then lowered wherever a planted leg could not reach.
  std::vector<float> pz(size_t(N) + 1);
  auto pelvis_rot = [&](float ph) {
    if (kind == ClipKind::Idle) return Rx(0.8f * std::sin(2 * kPi * ph));
    const float c = std::cos(2 * kPi * ph);
    return Rz(-gt.yaw_deg * c) * Rx(gt.roll_deg * std::sin(2 * kPi * ph)) * Ry(gt.lean_deg * 0.4f);
  };
  auto pelvis_xy = [&](float ph) {
    if (kind == ClipKind::Idle) return vec3(0, 0.012f * s * std::sin(2 * kPi * ph), 0);
    return vec3(0, 0.018f * s * std::sin(2 * kPi * (ph - gt.stance * 0.5f)) * (kind == ClipKind::Run ? 0.5f : 1.0f), 0);
  };
  for (int i = 0; i <= N; ++i) {
    const float ph = float(i) / float(N);
    float z = pelvis_rest.z - gt.drop;
    if (kind == ClipKind::Idle) z -= 0.004f * s * 0.5f * (1 - std::cos(4 * kPi * ph));
    else z += gt.bob * std::cos(4 * kPi * (ph - gt.stance * 0.5f));
    const quat pr = pelvis_rot(ph);
    for (int side = 0; side < 2; ++side) {
      const float leg_ph = ph + (side == 0 ? 0.0f : 0.5f);
      float lp = leg_ph - std::floor(leg_ph);
      if (kind != ClipKind::Idle && lp >= gt.stance) continue;
      const FootState f = foot_at(leg_ph, side == 0 ? yL : yR);
      const vec3 hip_off = pr * (P(side == 0 ? "Bip01 L Thigh" : "Bip01 R Thigh") - pelvis_rest);
      const vec3 base = pelvis_xy(ph) + vec3(0, 0, 0) + hip_off;
      const vec3 rel = f.ankle - vec3(base.x, base.y, 0);
      const float reach = (l1 + l2) * 0.985f;
      const float dxy2 = rel.x * rel.x + rel.y * rel.y;
      const float zmax = f.ankle.z + std::sqrt(std::max(0.0f, reach * reach - dxy2)) - hip_off.z;
      z = std::min(z, zmax);
    }
    pz[size_t(i)] = z;
  }
  // Circular smoothing, then keep every key at or below its reachable height.
  {
    std::vector<float> lim = pz, cur = pz;
    for (int pass = 0; pass < 6; ++pass) {
      std::vector<float> nx = cur;
      for (int i = 0; i < N; ++i) {
        const float a = cur[size_t((i + N - 1) % N)], b = cur[size_t(i)], c = cur[size_t((i + 1) % N)];
        nx[size_t(i)] = std::min(lim[size_t(i)], 0.25f * a + 0.5f * b + 0.25f * c);
      }
      nx[size_t(N)] = nx[0];
      cur = nx;
    }
    pz = cur;
  }

  Clip clip;
  clip.name = name;
  clip.length = gt.T;
  for (int i = 0; i <= N; ++i) clip.times.push_back(gt.T * float(i) / float(N));
  clip.tracks.resize(nb);
  for (size_t b = 0; b < nb; ++b) clip.tracks[b].bone = int(b);

  for (int i = 0; i <= N; ++i) {
    const float ph = float(i == N ? 0 : i) / float(N);
    const float tw = 2 * kPi * ph;
    Pose ps;
    ps.g.assign(nb, quat(1, 0, 0, 0));
    const quat pr = pelvis_rot(ph);
    const vec3 pelvis_pos = vec3(0, 0, pz[size_t(i == N ? 0 : i)]) + pelvis_xy(ph);
    ps.pelvis_off = pelvis_pos - pelvis_rest;
    ps.g[size_t(pelvis)] = pr;

    // Spine: lean, counter-twist against the hips, breathing in the idle.
    float breath = 0, counter = 0;
    if (kind == ClipKind::Idle) breath = std::sin(2 * kPi * ph);
    else counter = gt.yaw_deg * std::cos(tw);
    const quat lean = Ry(gt.lean_deg);
    ps.g[size_t(spine)] = Rz(-counter * 0.5f) * Ry(gt.lean_deg * 0.5f);
    ps.g[size_t(spine1)] = Rz(counter * 0.2f) * lean * Ry(-1.2f * breath);
    ps.g[size_t(spine2)] = Rz(counter * 0.9f) * lean * Ry(-2.4f * breath);
    ps.g[size_t(neck)] = Rz(counter * 0.3f) * Ry(gt.lean_deg * 0.3f + 1.0f * breath);
    ps.g[size_t(headb)] = Rz(0.0f) * Ry(-gt.lean_deg * 0.2f + 1.4f * breath) *
                          Rz(kind == ClipKind::Idle ? 3.0f * std::sin(tw * 0.5f + 0.3f) : 0.0f);

    for (int side = 0; side < 2; ++side) {
      const std::string pre = side == 0 ? "Bip01 L " : "Bip01 R ";
      const float sg = side == 0 ? 1.0f : -1.0f;
      // Arms swing against the leg of their side: the left foot leads at phase 0.
      float swing = 0, bend = gt.elbow_base;
      if (kind == ClipKind::Idle) {
        swing = 2.0f + 1.5f * std::sin(tw + float(side));
        bend += 3.0f * breath;
      } else {
        const float c = std::cos(tw + (side == 0 ? 0.0f : kPi));
        swing = -gt.arm_swing * c + (kind == ClipKind::Run ? 8.0f : 2.0f);
        bend += gt.elbow_amp * 0.5f * (1.0f - c);
      }
      const quat chest = ps.g[size_t(spine2)];
      const quat clav = chest * Rx(sg * (kind == ClipKind::Idle ? 1.5f * breath : 0.0f));
      ps.g[size_t(B(pre + "Clavicle"))] = clav;
      const quat upper = chest * Ry(-swing) * Rx(-sg * (90.0f - gt.arm_abd));
      ps.g[size_t(B(pre + "UpperArm"))] = upper;
      const quat fore = upper * Rz(-sg * bend);
      ps.g[size_t(B(pre + "Forearm"))] = fore;
      const quat hand = fore * Rz(-sg * 6.0f) * Rx(sg * 4.0f);
      ps.g[size_t(B(pre + "Hand"))] = hand;
      // Relaxed fingers: a gentle curl toward the palm.
      for (int f = 0; f < 5; ++f) {
        const std::string fb = pre + "Finger" + std::to_string(f);
        const float c0 = f == 0 ? 6.0f : 12.0f + 2.0f * float(f), c1 = f == 0 ? 10.0f : 22.0f, c2 = f == 0 ? 8.0f : 14.0f;
        const quat g0 = hand * Rx(-sg * c0);
        const quat g1 = g0 * Rx(-sg * c1);
        const quat g2 = g1 * Rx(-sg * c2);
        ps.g[size_t(B(fb))] = g0;
        ps.g[size_t(B(fb + "1"))] = g1;
        ps.g[size_t(B(fb + "2"))] = g2;
      }
      // Legs by IK onto the foot path.
      const float leg_ph = ph + (side == 0 ? 0.0f : 0.5f);
      const FootState fs = foot_at(leg_ph, side == 0 ? yL : yR);
      const vec3 hip = pelvis_pos + pr * (P(pre + "Thigh") - pelvis_rest);
      const LegIk ik = solve_leg(hip, fs.ankle, l1, l2);
      ps.g[size_t(B(pre + "Thigh"))] = ik.thigh;
      ps.g[size_t(B(pre + "Calf"))] = ik.calf;
      ps.g[size_t(B(pre + "Foot"))] = Ry(fs.pitch);
    }

    // The player plays its clips with the calves' turn cut to KNEE_LIMIT of the clip's (its
    // poser limits the knees): the clip carries the legs' turn that this cut brings back to
    // the one that plants the feet.
    for (const char* calf : {"Bip01 L Calf", "Bip01 R Calf"}) {
      quat& q = ps.g[size_t(B(calf))];
      if (q.w < 0) q = -q;
      const float ang = 2.0f * std::acos(std::clamp(q.w, -1.0f, 1.0f));
      const vec3 v(q.x, q.y, q.z);
      if (ang > 1e-4f && glm::length(v) > 1e-6f) q = glm::angleAxis(ang / kKneeLimit, glm::normalize(v));
    }

    // The eyes and the crown ride the head.
    for (const char* n : {"Bip01 LEye", "Bip01 REye", "Bip01 HeadNub"}) ps.g[size_t(B(n))] = ps.g[size_t(headb)];

    // Locals from globals; the rest rotations are all the identity.
    for (size_t b = 0; b < nb; ++b) {
      const int par = sk.bones[b].parent;
      const quat gp = par < 0 ? quat(1, 0, 0, 0) : ps.g[size_t(par)];
      clip.tracks[b].rot.push_back(glm::normalize(glm::inverse(gp) * ps.g[b]));
    }
    clip.tracks[size_t(pelvis)].trans.push_back(sk.bones[size_t(pelvis)].local + ps.pelvis_off);
  }
  return clip;
}

}  // namespace bodygen
