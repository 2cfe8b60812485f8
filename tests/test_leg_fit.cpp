// The leg fit on uneven ground: the two-bone solve, the foot's tilt and the figure's shift.
#include <gtest/gtest.h>
#include <cmath>
#include "characters/character.h"
#include "characters/leg_fit.h"

using namespace game;
using namespace plat;

namespace {

// Lengths come to about 0.422 and 0.380, so the straight leg reaches about 0.801 from hip to
// ankle. The rows below are in or out of reach relative to that sum.
constexpr float THIGH = 0.44f * 0.959f, SHIN = 0.5f * 0.959f - 0.1f;

LegPose leg(float thigh_deg, float knee_deg) { return {thigh_deg, knee_deg, THIGH, SHIN}; }

} // namespace

TEST(LegFit, AnkleMovesStraightUpByTheLift) {
    struct Row { const char* name; LegPose pose; float lift; bool reached; };
    const Row rows[] = {
        {"flat: no lift keeps the pose", leg(-10, 20), 0.0f, true},
        {"straight leg, uphill foot bends", leg(0, 0), 0.04f, true},
        {"stance leg, a steeper step up", leg(15, 6), 0.10f, true},
        {"swing leg, forward", leg(-29, 8), 0.05f, true},
        {"downhill foot reaches down", leg(-10, 40), -0.03f, true},
        {"crouching leg lifts further", leg(-40, 80), 0.08f, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const vec2 before = leg_ankle(r.pose);
        // Lifting the straight leg by 0.04 leaves about 0.761 between hip and ankle. By the law of
        // cosines the knee must then bend about 36 degrees, and the thigh swings to keep the
        // ankle's x unchanged.
        const LegFit f = fit_leg(r.pose, r.lift);
        EXPECT_EQ(f.reached, r.reached);
        const vec2 after = leg_ankle({f.thigh_deg, f.knee_deg, THIGH, SHIN});
        EXPECT_NEAR(after.x, before.x, 1e-4f);
        EXPECT_NEAR(after.y, before.y + r.lift, 1e-4f);
        // Two bones can meet the same ankle point with the knee on either side, so the position
        // checks alone would accept a knee bent backwards.
        EXPECT_GE(f.knee_deg, 0.0f);   // the knee bends forward, never back
        if (r.lift > 0.0f) {
            EXPECT_GT(f.knee_deg, r.pose.knee_deg);
        }
    }
}

TEST(LegFit, NoLiftGivesBackTheSameAngles) {
    // Compares angles rather than the ankle, because the mirrored solution would put the ankle in
    // the same place with a different pose.
    const LegFit f = fit_leg(leg(-10, 20), 0.0f);
    EXPECT_NEAR(f.thigh_deg, -10.0f, 1e-3f);
    EXPECT_NEAR(f.knee_deg, 20.0f, 1e-3f);
}

TEST(LegFit, OutOfReachPointsTheLegAtTheTarget) {
    struct Row { const char* name; LegPose pose; float lift; float knee; };
    const Row rows[] = {
        {"below the straight leg", leg(0, 0), -0.2f, 0.0f},
        {"beside and below", leg(-30, 0), -0.1f, 0.0f},
        {"above the folded leg", leg(0, 0), 0.9f, KNEE_MAX_DEG},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The first row asks for a point about 1.001 below the hip, beyond the 0.801 reach, so the
        // knee ends straight. The last one lands about 0.099 above the hip, too near for the
        // folded leg, so the knee stops at `KNEE_MAX_DEG`.
        const vec2 target = leg_ankle(r.pose) + vec2(0.0f, r.lift);
        const LegFit f = fit_leg(r.pose, r.lift);
        EXPECT_FALSE(f.reached);
        EXPECT_NEAR(f.knee_deg, r.knee, 1e-2f);
        const vec2 got = leg_ankle({f.thigh_deg, f.knee_deg, THIGH, SHIN});
        // Pointing at it: the ankle lies on the line from the hip to the target.
        const float cross = got.x * target.y - got.y * target.x;
        // Dividing by both lengths turns the cross product into the sine of the angle between the
        // two directions, so the tolerance does not depend on how far away the target is.
        EXPECT_NEAR(cross / (glm::length(got) * glm::length(target)), 0.0f, 1e-4f);
        // The sine is also zero for a leg pointing exactly away from the target; a positive dot
        // product rules that out.
        EXPECT_GT(glm::dot(got, target), 0.0f);
    }
}

TEST(LegFit, FootTiltFollowsTheSlope) {
    struct Row { const char* name; float fwd, side, pitch, roll; };
    // A slope is rise over run, so 0.125 becomes about 7.1 degrees. Pitch is held between -30 and
    // 0, as the toes may rise but not drop, while roll is held to 30 degrees either way.
    const float d7 = std::atan(0.125f) * 180.0f / 3.14159265f;
    const Row rows[] = {
        {"flat", 0.0f, 0.0f, 0.0f, 0.0f},
        {"toes uphill: toes rise", 0.125f, 0.0f, -d7, 0.0f},
        {"toes downhill: the foot stays on its heel", -0.125f, 0.0f, 0.0f, 0.0f},
        {"rising toward +x: that side rises", 0.0f, 0.125f, 0.0f, d7},
        {"falling toward +x", 0.0f, -0.125f, 0.0f, -d7},
        {"a cliff is held to 30 degrees", 5.0f, -5.0f, -30.0f, -30.0f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const FootTilt t = foot_tilt(r.fwd, r.side);
        EXPECT_NEAR(t.pitch_deg, r.pitch, 1e-3f);
        EXPECT_NEAR(t.roll_deg, r.roll, 1e-3f);
    }
}

TEST(LegFit, FigureComesDownToTheLowerFoot) {
    struct Row { const char* name; std::optional<float> l, r, want; };
    const Row rows[] = {
        {"flat", 0.0f, 0.0f, 0.0f},
        {"across a slope: the downhill foot", -0.05f, -0.03f, -0.05f},
        {"the other way", -0.01f, -0.06f, -0.06f},
        {"both grounds above the level soles: up to the lower", 0.02f, 0.01f, 0.01f},
        {"one foot off the ground", std::nullopt, -0.02f, -0.02f},
        {"no ground", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Comparing optionals checks presence as well as value, so "no ground" must come back
        // empty and not as a shift of 0. The match is exact, since the result is one of the two
        // inputs unchanged.
        EXPECT_EQ(figure_shift(r.l, r.r), r.want);
    }
}

TEST(LegFit, SoleCornersLieUnderTheFootPivot) {
    Character c;
    c.setup(Character::defaults());
    const auto corners = c.sole_corners();
    for (const vec3& p : corners) {
        EXPECT_NEAR(p.y, -0.102f, 1e-5f);   // the foot pivot stands 0.1 above the soles' lowest faces at -0.002
        EXPECT_GE(p.z, 0.0f);               // the heel lies under the pivot, the toes ahead
    }
    // The order of the corners matters here: from 0 to 3 runs along the foot toward the toes, from
    // 0 to 1 across it. The width scales with `c.bw`, the length does not.
    EXPECT_NEAR(corners[3].z - corners[0].z, 0.235f, 1e-5f);
    EXPECT_NEAR(corners[1].x - corners[0].x, 0.115f * c.bw, 1e-5f);
}
