#include <cstdio>
#include <cstdlib>

#include "bodygen.h"

namespace bodygen {

int Skeleton::find(const std::string& name) const {
  for (size_t i = 0; i < bones.size(); ++i)
    if (bones[i].name == name) return int(i);
  return -1;
}

int Skeleton::at(const std::string& name) const {
  const int i = find(name);
  if (i < 0) {
    std::fprintf(stderr, "bodygen: no bone %s\n", name.c_str());
    std::abort();
  }
  return i;
}

namespace {

struct FingerDims {
  vec3 base;     // offset from the wrist: x forward, lateral outward, z up
  vec3 dir;      // pointing direction, same axes
  float len[3];  // base, joint 1, joint 2 segment lengths
};

// T-pose hand with the palm down; index at the front, little finger at the back.
const FingerDims kFingers[5] = {
    {{0.024f, 0.026f, -0.014f}, {0.62f, 0.72f, -0.3f}, {0.040f, 0.031f, 0.027f}},
    {{0.029f, 0.092f, 0.0f}, {0.1f, 1.0f, 0.0f}, {0.045f, 0.027f, 0.022f}},
    {{0.009f, 0.095f, 0.002f}, {0.0f, 1.0f, 0.0f}, {0.050f, 0.030f, 0.024f}},
    {{-0.011f, 0.092f, 0.0f}, {-0.06f, 1.0f, 0.0f}, {0.046f, 0.028f, 0.022f}},
    {{-0.029f, 0.085f, -0.003f}, {-0.14f, 1.0f, 0.0f}, {0.036f, 0.022f, 0.019f}},
};

}  // namespace

Skeleton make_skeleton(const Proportions& p) {
  Skeleton sk;
  const float H = p.H, s = p.s(), b = p.build;
  auto add = [&](const std::string& name, const std::string& parent, vec3 head) {
    Bone bone;
    bone.name = name;
    bone.parent = parent.empty() ? -1 : sk.at(parent);
    bone.head = head;
    bone.local = bone.parent < 0 ? head : head - sk.bones[size_t(bone.parent)].head;
    sk.bones.push_back(bone);
  };
  add("Bip01 Pelvis", "", {0, 0, 0.530f * H});
  add("Bip01 Spine", "Bip01 Pelvis", {-0.005f * s, 0, 0.565f * H});
  add("Bip01 Spine1", "Bip01 Spine", {-0.010f * s, 0, 0.630f * H});
  add("Bip01 Spine2", "Bip01 Spine1", {-0.010f * s, 0, 0.700f * H});
  add("Bip01 Neck", "Bip01 Spine2", {-0.012f * s, 0, 0.815f * H});
  add("Bip01 Head", "Bip01 Neck", {-0.004f * s, 0, 0.870f * H});

  const float shoulder = (p.female ? 0.162f : 0.180f) * s * (0.85f + 0.15f * b);
  const float arm_s = s * (p.female ? 0.96f : 1.0f);
  const float hand_s = s * (p.female ? 0.92f : 1.0f);
  const float hip = (p.female ? 0.094f : 0.088f) * s * (0.9f + 0.1f * b);
  for (int side = 0; side < 2; ++side) {
    const std::string S = side == 0 ? "L" : "R";
    const float sg = side == 0 ? 1.0f : -1.0f;
    const std::string pre = "Bip01 " + S + " ";
    const float zs = 0.800f * H;
    add(pre + "Clavicle", "Bip01 Spine2", {0.0f, sg * 0.022f * s, zs});
    const vec3 up{-0.006f * s, sg * shoulder, zs};
    add(pre + "UpperArm", pre + "Clavicle", up);
    // Upper arm and forearm at about 0.18 and 0.15 of the height: the hands reach a rifle raised at any pitch.
    const vec3 fo = up + vec3(0, sg * 0.31f * arm_s, 0);
    add(pre + "Forearm", pre + "UpperArm", fo);
    const vec3 hd = fo + vec3(0, sg * 0.26f * arm_s, 0);
    add(pre + "Hand", pre + "Forearm", hd);
    for (int f = 0; f < 5; ++f) {
      const FingerDims& d = kFingers[f];
      const vec3 dir = glm::normalize(vec3(d.dir.x, sg * d.dir.y, d.dir.z));
      vec3 at = hd + vec3(d.base.x, sg * d.base.y, d.base.z) * hand_s;
      const std::string fb = pre + "Finger" + std::to_string(f);
      add(fb, pre + "Hand", at);
      at += dir * d.len[0] * hand_s;
      add(fb + "1", fb, at);
      at += dir * d.len[1] * hand_s;
      add(fb + "2", fb + "1", at);
    }
  }
  for (int side = 0; side < 2; ++side) {
    const std::string S = side == 0 ? "L" : "R";
    const float sg = side == 0 ? 1.0f : -1.0f;
    const std::string pre = "Bip01 " + S + " ";
    add(pre + "Thigh", "Bip01 Pelvis", {0.0f, sg * hip, 0.505f * H});
    add(pre + "Calf", pre + "Thigh", {0.006f * s, sg * hip, 0.283f * H});
    add(pre + "Foot", pre + "Calf", {-0.004f * s, sg * (hip + 0.004f * s), 0.046f * H});
  }
  // The eyes and the crown come last, so the bones above keep their numbers. They carry no
  // skin: the aim reads the eye line from them, the head's height from the crown.
  const float hs = s * (p.female ? 0.95f : 1.0f);
  const float eye_z = (0.853f + 0.147f * 0.52f) * H;
  add("Bip01 LEye", "Bip01 Head", {0.082f * hs, 0.033f * hs, eye_z});
  add("Bip01 REye", "Bip01 Head", {0.082f * hs, -0.033f * hs, eye_z});
  add("Bip01 HeadNub", "Bip01 Head", {-0.008f * hs, 0, H});
  return sk;
}

// Tip of a finger chain: the last joint plus its own segment length along the chain.
vec3 finger_tip(const Skeleton& sk, const std::string& side, int finger, float hand_s) {
  const std::string fb = "Bip01 " + side + " Finger" + std::to_string(finger);
  const vec3 j1 = sk.bones[size_t(sk.at(fb + "1"))].head;
  const vec3 j2 = sk.bones[size_t(sk.at(fb + "2"))].head;
  (void)hand_s;
  return j2 + (j2 - j1) * 0.82f;
}

}  // namespace bodygen
