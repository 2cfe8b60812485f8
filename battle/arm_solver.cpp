/*
 * Solves the arm as a triangle with sides l1, l2 and the clamped target distance. The law of
 * cosines gives the angle at the shoulder, and bend_plane picks the side on which the elbow leaves
 * the target line.
 */
#include "battle/arm_solver.h"

#include <algorithm>
#include <cmath>

namespace game {

using namespace plat;

quat q_between(const vec3& a, const vec3& b) {
    const vec3 axis = glm::cross(a, b);
    const float len = glm::length(axis);
    if (len < 0.000001f) return quat(1, 0, 0, 0);
    return glm::angleAxis(angle_between(a, b), axis / len);
}

vec3 bend_plane(const vec3& u, const vec3& pole) {
    auto across = [&](const vec3& v) { return v - u * glm::dot(v, u); };
    vec3 q = across(pole);
    if (glm::length(q) < 0.001f) q = across(vec3(0, 0, -1));
    if (glm::length(q) < 0.001f) q = across(vec3(-1, 0, 0));
    return glm::normalize(q);
}

std::optional<ArmSolution> solve_two_bone(const vec3& s, const vec3& t, const vec3& pole, float l1, float l2) {
    const float reach = l1 + l2 - 0.001f;
    // The negated comparisons also turn away NaN lengths.
    if (!(l1 > 1e-6f) || !(l2 >= 0.0f) || reach < 0.02f) return std::nullopt;
    const vec3 D = t - s;
    const float dist = glm::length(D);
    if (!(dist >= 0.0001f)) return std::nullopt;
    ArmSolution out;
    const vec3 u = D / dist;
    out.unreachable = dist < 0.02f || dist > reach;
    out.d = std::clamp(dist, 0.02f, reach);
    // With l1, l2 and d all 0.3 this is 0.09 / 0.18 = 0.5, a 60 degree angle. The clamp keeps
    // rounding from pushing acos out of its domain.
    const float cos_a = std::clamp((l1 * l1 + out.d * out.d - l2 * l2) / (2.0f * l1 * out.d), -1.0f, 1.0f);
    const float alpha = std::acos(cos_a);
    const vec3 q = bend_plane(u, pole);
    out.upper = glm::normalize(u * std::cos(alpha) + q * std::sin(alpha));
    out.elbow = s + out.upper * l1;
    // Aims at the real target, not the clamped one, so err shows the shortfall.
    const vec3 to_t = t - out.elbow;
    out.fore = glm::length(to_t) > 1e-9f ? glm::normalize(to_t) : out.upper;
    out.pred_hand = out.elbow + out.fore * l2;
    out.err = glm::distance(out.pred_hand, t);
    return out;
}

} // namespace game
