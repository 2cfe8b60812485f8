#pragma once
// Fitting a procedural human's legs to uneven ground: a two-bone solve in the leg's own
// side plane, the foot's tilt onto the ground's slope, and how far the figure must come down
// for its lower foot. Plain numbers in and out, so the checks run without a scene.
#include <optional>
#include "platform/math.h"

namespace game {

// A leg as its pivots pose it: thigh angle and knee angle (x rotations, degrees; a positive
// angle carries the foot backward, toward -z) and the two bone lengths.
struct LegPose {
    float thigh_deg = 0.0f, knee_deg = 0.0f;
    float thigh_len = 0.44f, shin_len = 0.38f;
};

// The ankle relative to the hip in the leg's side plane: (z forward, y up).
plat::vec2 leg_ankle(const LegPose& leg);

struct LegFit {
    float thigh_deg = 0.0f, knee_deg = 0.0f;
    bool reached = true;   // false: the target lay beyond the straight leg or inside the folded one
};

// Raises (or, with a negative lift, lowers) the ankle straight up by `lift` metres in the
// leg's plane, keeping its forward place: the knee bends forward as a knee does. A target out
// of reach leaves the leg pointing at it, straight or folded to KNEE_MAX.
inline constexpr float KNEE_MAX_DEG = 150.0f;
LegFit fit_leg(const LegPose& leg, float lift);

// The foot's tilt onto a slope: the rise of the ground per metre along the figure's forward
// and side axes (in the figure's own units, so a crouch's squash is already divided out).
// Pitch is the foot's x rotation (toes up on a rising slope; on a falling one the foot stays
// level on its heel), roll its z rotation (the side toward +x up on a slope rising that way).
struct FootTilt {
    float pitch_deg = 0.0f, roll_deg = 0.0f;
};
FootTilt foot_tilt(float rise_forward, float rise_side);

// How far the figure moves up (negative: down) from its level-ground place so that the foot
// over the lower ground reaches it: the lowest of the grounds under the feet, each taken
// relative to the figure's level sole plane. None without a ground under either foot.
std::optional<float> figure_shift(const std::optional<float>& ground_rel_l, const std::optional<float>& ground_rel_r);

} // namespace game
