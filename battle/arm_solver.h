#pragma once
// The two-bone arm solve that puts the avatar body's hands on the rifle, as pure math: one
// frame, a shoulder, a target, a pole and the two bone lengths in; the elbow and the two bone
// directions out. The player carries the skeleton into and out of that frame.
#include <optional>
#include "platform/math.h"

namespace game {

// Shortest-arc turn taking direction a to direction b. Directions that (nearly) agree, or are
// opposite, give the identity: a half turn has no one shortest axis.
plat::quat q_between(const plat::vec3& a, const plat::vec3& b);

// The unit direction, across the target line u (a unit vector), toward which the elbow bends:
// the pole's part across u; for a pole along u, the part of straight down (0, 0, -1) across u;
// for u itself straight up or down, the part of (-1, 0, 0) across it.
plat::vec3 bend_plane(const plat::vec3& u, const plat::vec3& pole);

struct ArmSolution {
    plat::vec3 elbow{0.0f};       // E = S + L1 e
    plat::vec3 upper{0.0f};       // e: unit shoulder -> elbow
    plat::vec3 fore{0.0f};        // g: unit elbow -> target
    plat::vec3 pred_hand{0.0f};   // E + L2 g, where the forearm ends
    float d = 0.0f;               // the shoulder-to-target distance the solve used (clamped)
    float err = 0.0f;             // |pred_hand - target|: 0 within reach
    bool unreachable = false;     // the target lay nearer than 0.02 m or beyond L1 + L2 - 0.001 m
};

// Bones of lengths l1 (upper) and l2 (fore) from shoulder s toward target t, the elbow bent
// toward the pole direction. A target out of reach is solved at the clamped distance along
// the same line and says so. None when the target sits on the shoulder, or the arm is too
// short to have a reach at all (a zero upper arm would divide by zero).
std::optional<ArmSolution> solve_two_bone(const plat::vec3& s, const plat::vec3& t, const plat::vec3& pole, float l1,
                                          float l2);

} // namespace game
