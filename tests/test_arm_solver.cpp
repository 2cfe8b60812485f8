// The avatar body's two-bone arm solve, shortest-arc turns and skeleton helpers, as pure math.
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <glm/gtc/matrix_transform.hpp>
#include "battle/arm_solver.h"
#include "battle/skeleton_tools.h"
#include "platform/skeleton.h"

using namespace game;
using namespace plat;

namespace {

bool finite(const vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
float turn_deg(const quat& q) { return glm::degrees(2.0f * std::acos(std::clamp(std::fabs(q.w), 0.0f, 1.0f))); }

} // namespace

TEST(ArmSolver, TableOfReachableAndUnreachableTargets) {
    const vec3 S(0.1f, 0.2f, 1.4f);
    const vec3 down(0, 0, -1);
    struct Row {
        const char* name;
        vec3 target;
        vec3 pole;
        bool unreachable;
        float d;   // the distance the solve uses
    };
    const float L1 = 0.29f, L2 = 0.26f, reach = L1 + L2 - 0.001f;
    const Row rows[] = {
        {"in front, elbow down", S + vec3(0.4f, 0.0f, 0.0f), down, false, 0.4f},
        {"up and across", S + glm::normalize(vec3(0.2f, -0.3f, 0.25f)) * 0.3f, down, false, 0.3f},
        {"near the shoulder", S + vec3(0.0f, 0.03f, 0.0f), vec3(1, 0, 0), false, 0.03f},
        {"exactly at full reach", S + vec3(0.0f, 0.0f, -(L1 + L2)), vec3(1, 0, 0), true, reach},
        {"beyond reach", S + vec3(0.9f, 0.0f, 0.0f), down, true, reach},
        {"closer than the inner limit", S + vec3(0.0f, 0.0f, 0.01f), vec3(1, 0, 0), true, 0.02f},
        {"pole along the target line", S + vec3(0.35f, 0.0f, 0.0f), vec3(1, 0, 0), false, 0.35f},
        {"straight down, pole along it", S + vec3(0.0f, 0.0f, -0.4f), down, false, 0.4f},
        {"straight up, pole along it", S + vec3(0.0f, 0.0f, 0.4f), vec3(0, 0, 1), false, 0.4f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const auto sol = solve_two_bone(S, r.target, r.pole, L1, L2);
        ASSERT_TRUE(sol.has_value());
        EXPECT_EQ(sol->unreachable, r.unreachable);
        EXPECT_NEAR(sol->d, r.d, 1e-5f);
        EXPECT_TRUE(finite(sol->elbow) && finite(sol->pred_hand));
        EXPECT_NEAR(glm::distance(S, sol->elbow), L1, 1e-5f);   // the bones keep their lengths
        EXPECT_NEAR(glm::distance(sol->elbow, sol->pred_hand), L2, 1e-5f);
        if (!r.unreachable) {
            EXPECT_LT(sol->err, 1e-4f);   // within reach the hand lands on the target
        } else {
            // Out of reach: the forearm ends short of the target along the same line.
            EXPECT_NEAR(sol->err, glm::distance(S, r.target) > reach ? glm::distance(S, r.target) - reach : 0.0f, 0.02f);
        }
    }
    // A pole along the line bends the elbow in the plane through straight down.
    const auto along = solve_two_bone(S, S + vec3(0.35f, 0, 0), vec3(1, 0, 0), L1, L2);
    EXPECT_LT(along->elbow.z, S.z - 0.05f);
    EXPECT_NEAR(along->elbow.y, S.y, 1e-5f);
}

TEST(ArmSolver, DegenerateArmsAndTargetsGiveNothing) {
    const vec3 S(0, 0, 1);
    EXPECT_FALSE(solve_two_bone(S, S, vec3(0, 0, -1), 0.3f, 0.3f));                       // target on the shoulder
    EXPECT_FALSE(solve_two_bone(S, S + vec3(0.2f, 0, 0), vec3(0, 0, -1), 0.0f, 0.3f));    // no upper arm: no divide by zero
    EXPECT_FALSE(solve_two_bone(S, S + vec3(0.2f, 0, 0), vec3(0, 0, -1), 0.01f, 0.005f)); // too short to reach anywhere
    EXPECT_FALSE(solve_two_bone(S, S + vec3(std::nanf(""), 0, 0), vec3(0, 0, -1), 0.3f, 0.3f));
}

TEST(ArmSolver, BendPlaneStaysAcrossTheLineForEveryFallback) {
    struct Row { const char* name; vec3 u, pole; };
    const Row rows[] = {
        {"pole across", {1, 0, 0}, {0, 0, -1}},
        {"pole along", {1, 0, 0}, {1, 0, 0}},
        {"straight down, pole along", {0, 0, -1}, {0, 0, -1}},   // the old fallback cancelled to zero here (NaN)
        {"straight up, pole along", {0, 0, 1}, {0, 0, 1}},       // and pointed along the line here
        {"zero pole", {0, 1, 0}, {0, 0, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const vec3 q = bend_plane(r.u, r.pole);
        ASSERT_TRUE(finite(q));
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
        EXPECT_NEAR(glm::dot(q, r.u), 0.0f, 1e-5f);
    }
    // The fallback through straight down points down across the line.
    EXPECT_LT(bend_plane(vec3(1, 0, 0), vec3(1, 0, 0)).z, -0.99f);
}

TEST(ShortestArc, TurnsOneDirectionOntoAnother) {
    struct Row { const char* name; vec3 a, b; float deg; };
    const Row rows[] = {
        {"itself", {0, 0, 1}, {0, 0, 1}, 0.0f},
        {"opposite", {1, 0, 0}, {-1, 0, 0}, 0.0f},   // no one shortest axis: the identity
        {"right angle", {1, 0, 0}, {0, 1, 0}, 90.0f},
        {"slant", glm::normalize(vec3(1, 1, 0)), {0, 0, 1}, 90.0f},
        {"small", {1, 0, 0}, glm::normalize(vec3(1, 0.01f, 0)), glm::degrees(std::atan(0.01f))},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const quat q = q_between(r.a, r.b);
        EXPECT_NEAR(turn_deg(q), r.deg, 1e-3f);
        if (r.deg > 0.0f) {
            EXPECT_LT(glm::distance(q * r.a, r.b), 1e-5f);
        }
    }
}

namespace {

// A chain root -> spine -> neck -> head up the skeleton's z, the spine with a rest turn.
Skeleton3D& chain(Skeleton3D& sk) {
    auto at = [](const vec3& p, const quat& r = quat(1, 0, 0, 0)) {
        mat4 m = glm::mat4_cast(r);
        m[3] = vec4(p, 1.0f);
        return m;
    };
    const int root = sk.add_bone("root", -1, at({0, 0, 1}));
    const int spine = sk.add_bone("spine", root, at({0, 0, 0.2f}, glm::angleAxis(0.3f, glm::normalize(vec3(1, 2, 0)))));
    const int neck = sk.add_bone("neck", spine, at({0, 0, 0.3f}));
    sk.add_bone("head", neck, at({0, 0.02f, 0.1f}));
    return sk;
}

} // namespace

TEST(SkeletonTools, RestPoseAndTurns) {
    Skeleton3D sk;
    chain(sk);
    const int spine = 1, neck = 2, head = 3;
    // The rest chain, bounded.
    EXPECT_NEAR(glm::distance(vec3(bone_global_rest(sk, head)[3]), vec3(sk.get_bone_global_rest(head)[3])), 0.0f, 1e-6f);
    EXPECT_NEAR(glm::distance(vec3(bone_global_rest(sk, head, 2)[3]), vec3(sk.get_bone_global_rest(head)[3])), 1.0f, 1e-5f);   // the root left out
    EXPECT_EQ(bone_global_rest(sk, 99), mat4(1.0f));

    // The identity turn with no offset leaves a bone at its rest.
    sk.set_bone_pose(neck, turned_pose(sk, neck, quat(1, 0, 0, 0)));
    EXPECT_LT(glm::distance(vec3(sk.get_bone_global_pose(head)[3]), vec3(sk.get_bone_global_rest(head)[3])), 1e-6f);
    // A skeleton-space turn shows as that turn about the bone's own origin, its offset as a move.
    const quat turn = glm::angleAxis(0.6f, vec3(0, 1, 0));
    sk.set_bone_pose(spine, turned_pose(sk, spine, turn, vec3(0, 0, -0.05f)));
    for (const vec3& v : {vec3(1, 0, 0), vec3(0, 1, 0), vec3(0, 0, 1)})
        EXPECT_LT(glm::distance(present_turn(sk, spine) * v, turn * v), 1e-5f);
    EXPECT_NEAR(sk.get_bone_global_pose(spine)[3].z, sk.get_bone_global_rest(spine)[3].z - 0.05f, 1e-5f);
    EXPECT_EQ(bone_full_pose(sk, head), sk.get_bone_global_pose_no_override(head));
}

TEST(SkeletonTools, ChainedTurnsDoNotAddUp) {
    Skeleton3D sk;
    chain(sk);
    const int spine = 1, neck = 2, head = 3;
    const quat chest = glm::angleAxis(glm::radians(40.0f), vec3(0, 1, 0));
    const quat neck_w = glm::angleAxis(glm::radians(46.0f), vec3(0, 1, 0));
    sk.set_bone_pose(spine, turned_pose(sk, spine, turn_under_parent(sk, spine, chest)));
    sk.set_bone_pose(neck, turned_pose(sk, neck, turn_under_parent(sk, neck, neck_w)));
    sk.set_bone_pose(head, turned_pose(sk, head, turn_under_parent(sk, head, chest)));
    // Each bone stands turned by its own share, not by its own plus its parents'.
    EXPECT_NEAR(turn_deg(present_turn(sk, spine)), 40.0f, 0.01f);
    EXPECT_NEAR(turn_deg(present_turn(sk, neck)), 46.0f, 0.01f);
    EXPECT_NEAR(turn_deg(present_turn(sk, head)), 40.0f, 0.01f);
    // Handed the plain turns instead, the head would reach their sum.
    Skeleton3D plain;
    chain(plain);
    plain.set_bone_pose(spine, turned_pose(plain, spine, chest));
    plain.set_bone_pose(neck, turned_pose(plain, neck, neck_w));
    plain.set_bone_pose(head, turned_pose(plain, head, chest));
    EXPECT_NEAR(turn_deg(present_turn(plain, head)), 126.0f, 0.01f);
}
