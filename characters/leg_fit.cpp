#include "characters/leg_fit.h"
#include <algorithm>
#include <cmath>

namespace game {

using namespace plat;

namespace {

// A bone of this length at this angle, hanging from its pivot: (z, y).
vec2 hang(float len, float deg) {
    const float a = deg2rad(deg);
    return vec2(-std::sin(a), -std::cos(a)) * len;
}

float acos_deg(float c) { return rad2deg(std::acos(std::clamp(c, -1.0f, 1.0f))); }

} // namespace

vec2 leg_ankle(const LegPose& leg) {
    return hang(leg.thigh_len, leg.thigh_deg) + hang(leg.shin_len, leg.thigh_deg + leg.knee_deg);
}

LegFit fit_leg(const LegPose& leg, float lift) {
    const float a = leg.thigh_len, b = leg.shin_len;
    const vec2 target = leg_ankle(leg) + vec2(0.0f, lift);
    const float folded = std::sqrt(a * a + b * b + 2.0f * a * b * std::cos(deg2rad(KNEE_MAX_DEG)));
    const float want = glm::length(target);
    const float d = std::clamp(want, std::max(folded, 1e-4f), a + b);
    LegFit out;
    out.reached = std::abs(d - want) < 1e-5f;
    // The knee from the triangle hip-knee-ankle; the thigh leans forward of the hip-ankle
    // line by the triangle's angle at the hip, so the knee points forward.
    out.knee_deg = acos_deg((d * d - a * a - b * b) / (2.0f * a * b));
    const float line = want > 1e-6f ? rad2deg(std::atan2(-target.x, -target.y)) : 0.0f;
    out.thigh_deg = line - acos_deg((a * a + d * d - b * b) / (2.0f * a * d));
    return out;
}

FootTilt foot_tilt(float rise_forward, float rise_side) {
    const float lim = 30.0f;
    // Pointing downhill the foot stands on its heel, its toes clear of the falling ground.
    return {std::clamp(-rad2deg(std::atan(std::max(rise_forward, 0.0f))), -lim, 0.0f),
            std::clamp(rad2deg(std::atan(rise_side)), -lim, lim)};
}

std::optional<float> figure_shift(const std::optional<float>& ground_rel_l, const std::optional<float>& ground_rel_r) {
    if (ground_rel_l && ground_rel_r) return std::min(*ground_rel_l, *ground_rel_r);
    return ground_rel_l ? ground_rel_l : ground_rel_r;
}

} // namespace game
