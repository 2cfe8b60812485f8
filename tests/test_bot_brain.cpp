// The bot's decisions over plain data: target choice, steering, fire timing and aim error.
#include <gtest/gtest.h>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>
#include "battle/bot_brain.h"

using namespace game;
using glm::vec3;
using R = BotRules;

namespace {

// One simulation step. Sixty of them make a second, so step counts below turn into seconds by
// multiplying with DT.
constexpr float DT = 1.0f / 60.0f;

// Opponents behind a wall (by index) fail the sight test; every test is counted.
struct FakeSight {
    // Indices into the opponents vector passed to choose_target, not ids of any other kind.
    std::set<size_t> walled;
    int asked = 0;
    // The returned function holds a pointer to this object, so the FakeSight must outlive it. It
    // reads walled at the time of the call, so a test may change the walls between steps.
    SightTest fn() {
        return [this](size_t i) { ++asked; return walled.count(i) == 0; };
    }
};

} // namespace

// Each row runs one step of choose_target on a fresh mind, then checks the chosen index, the
// reaction timer and the hold timer.
TEST(BotTarget, ChoiceTable) {
    struct Row {
        const char* name;
        std::vector<vec3> opponents;
        std::set<size_t> walled;
        std::optional<size_t> current;
        float target_t;          // before the step
        std::optional<size_t> want;
        // A new reaction time is expected when the target differs from current, not when the same
        // one is kept or found again.
        bool react_drawn;
    };
    const Row rows[] = {
        {"nearest visible opponent wins", {{0, 0, 30}, {10, 0, 0}, {0, 0, -50}}, {}, {}, 0, 1, true},
        {"an opponent behind a wall is not chosen", {{0, 0, 30}, {10, 0, 0}}, {1}, {}, 0, 0, true},
        {"everyone walled: no target", {{0, 0, 30}, {10, 0, 0}}, {0, 1}, {}, 0, {}, false},
        {"70 m is out of sight range", {{70, 0, 0}}, {}, {}, 0, {}, false},
        {"just inside 70 m is seen", {{69.9f, 0, 0}}, {}, {}, 0, 0, true},
        {"on equal distances the earlier candidate stays", {{0, 0, 20}, {20, 0, 0}}, {}, {}, 0, 0, true},
        {"a held target stays while its time lasts", {{0, 0, 40}, {5, 0, 0}}, {}, 0, 2.0f, 0, false},
        {"a held target that hides is searched again", {{0, 0, 40}, {5, 0, 0}}, {0}, 0, 2.0f, 1, true},
        {"held time over: the nearer one is chosen", {{0, 0, 40}, {5, 0, 0}}, {}, 0, 0.01f, 1, true},
        {"found again after the time: no new reaction", {{0, 0, 5}, {40, 0, 0}}, {}, 0, 0.0f, 0, false},
        {"no opponents at all", {}, {}, {}, 0, {}, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        BotMind m;
        m.target_t = r.target_t;
        // The value lies outside REACT_MIN..REACT_MAX, so landing inside that range afterwards
        // proves that a draw took place.
        m.react_t = -1.0f;   // marks "not drawn"
        FakeSight sight{r.walled};
        plat::Rng rng(7);
        std::optional<size_t> got = choose_target(m, vec3(0), DT, r.opponents, r.current, sight.fn(), rng);
        EXPECT_EQ(got, r.want);
        // Comparing the range check with the flag tests both directions: a missing draw fails, and
        // so does a draw where none was due.
        EXPECT_EQ(m.react_t >= R::REACT_MIN && m.react_t <= R::REACT_MAX, r.react_drawn);
        // The hold restarts on every successful search, even one that finds the same target. It is
        // left out only where the current target was simply kept: same index, time left after this
        // step, and in sight. With target_t 0.01 the step of about 0.0167 uses the time up, so
        // that row counts as a search.
        if (got && !(r.current == got && r.target_t - DT > 0 && !r.walled.count(*got))) {
            EXPECT_FLOAT_EQ(m.target_t, R::TARGET_HOLD);
        }
    }
}

TEST(BotTarget, SightIsAskedOnlyOfCandidatesInReach) {
    // The far one (80 m) and the one no nearer than the best so far cost no ray.
    BotMind m;
    FakeSight sight;
    plat::Rng rng(1);
    // The order of the list matters. The one at 80 m fails the range check, the one at 10 m is
    // asked about and becomes the best, and the one at 30 m can no longer beat it. With 30 m
    // listed before 10 m, both would need a ray.
    choose_target(m, vec3(0), DT, {{80, 0, 0}, {10, 0, 0}, {0, 0, 30}}, {}, sight.fn(), rng);
    EXPECT_EQ(sight.asked, 1);
}

TEST(BotTarget, TargetIsKeptForThreeSeconds) {
    // Opponent 0 at 40 m is chosen; opponent 1 then stands at 5 m but is only taken once the
    // hold runs out.
    BotMind m;
    // The wall hides the nearer opponent for the first call, which forces the choice of number 0.
    FakeSight sight{{1}};
    plat::Rng rng(3);
    std::vector<vec3> opp{{0, 0, 40}, {5, 0, 0}};
    std::optional<size_t> cur = choose_target(m, vec3(0), DT, opp, {}, sight.fn(), rng);
    ASSERT_EQ(cur, std::optional<size_t>(0));
    // From here the nearer opponent is in plain sight, so the hold time is the one thing that
    // keeps number 0.
    sight.walled.clear();
    int steps = 0;
    // The step limit ends the loop if the target is never given up, and the check on cur then
    // fails.
    while (cur == std::optional<size_t>(0) && steps < 1000) {
        cur = choose_target(m, vec3(0), DT, opp, cur, sight.fn(), rng);
        ++steps;
    }
    EXPECT_EQ(cur, std::optional<size_t>(1));
    // One and a half steps of slack cover the step in which the switch happens and the rounding of
    // the repeated subtraction.
    EXPECT_NEAR(steps * DT, R::TARGET_HOLD, 1.5f * DT);
}

// The bot stands at the origin. Yaw 0 looks along -z and yaw -90 along +x, as the first two rows
// show.
TEST(BotSteer, FightTable) {
    struct Row {
        const char* name;
        vec3 target;
        float t;
        vec3 want;
        float want_yaw;
    };
    // The circling direction is the direction to the target turned by 1.4 rad and scaled to 0.8.
    // That gives c of about 0.136 and s of about 0.788, so the bot moves mostly sideways while
    // still closing in a little.
    const float c = std::cos(1.4f) * 0.8f, s = std::sin(1.4f) * 0.8f;
    const Row rows[] = {
        {"beyond 22 m the bot closes in", {0, 0, -30}, 0.5f, {0, 0, -1}, 0.0f},
        {"height is dropped from the direction", {30, 9, 0}, 0.5f, {1, 0, 0}, -90.0f},
        // w = (0, 0, -1): x' = z sin a, z' = z cos a.
        {"within 22 m it circles at 0.8, even second", {0, 0, -10}, 0.5f, {-s, 0, -c}, 0.0f},
        {"odd second: the other side", {0, 0, -10}, 1.5f, {s, 0, -c}, 0.0f},
        {"exactly 22 m still circles", {0, 0, -22}, 2.2f, {-s, 0, -c}, 0.0f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The last argument is the present facing. 33 degrees matches no expected yaw, so a result
        // that merely kept it would fail.
        Steer st = fight_steer(vec3(0), r.target, r.t, 33.0f);
        EXPECT_NEAR(st.wanted.x, r.want.x, 1e-5f);
        EXPECT_NEAR(st.wanted.y, r.want.y, 1e-5f);
        EXPECT_NEAR(st.wanted.z, r.want.z, 1e-5f);
        EXPECT_NEAR(st.yaw, r.want_yaw, 1e-4f);
    }
}

// With the height dropped, the direction to this target has zero length, and normalising it would
// give NaN. The facing passed in must come back instead.
TEST(BotSteer, TargetStraightAboveKeepsTheFacing) {
    Steer st = fight_steer(vec3(0), vec3(0, 5, 0), 0.0f, 90.0f);
    EXPECT_TRUE(std::isfinite(st.wanted.x) && std::isfinite(st.wanted.z));
    EXPECT_NEAR(st.yaw, 90.0f, 1e-4f);
}

// Both timers are counted down before the decision to fire, so one with half a step left already
// permits the shot in this step. The range limit is exclusive: 62 m is too far.
TEST(BotFire, WhenTable) {
    struct Row {
        const char* name;
        float dist, fire_cd, react_t;
        bool shoots;
    };
    const Row rows[] = {
        {"ready, in range", 30.0f, 0.0f, 0.0f, true},
        {"61.9 m still fires", 61.9f, 0.0f, 0.0f, true},
        {"no fire at 62 m", 62.0f, 0.0f, 0.0f, false},
        {"no fire at 65 m", 65.0f, 0.0f, 0.0f, false},
        {"still reacting", 10.0f, 0.0f, 0.5f, false},
        {"reaction ends in this step", 10.0f, 0.0f, DT * 0.5f, true},
        {"cooling down", 10.0f, 0.3f, 0.0f, false},
        {"cool-down ends in this step", 10.0f, DT * 0.5f, 0.0f, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        BotMind m;
        m.fire_cd = r.fire_cd;
        m.react_t = r.react_t;
        plat::Rng rng(5);
        Intent in = think(m, vec3(0), vec3(r.dist, 0, 0), DT, rng);
        EXPECT_EQ(in.shoot, r.shoots);
        EXPECT_NEAR(in.dist, r.dist, 1e-4f);
        // A shot must also start the next cool-down inside think, or the bot would fire on every
        // step. The shortest draw is 0.62 s at distance zero and grows with distance.
        if (r.shoots) {
            EXPECT_GT(m.fire_cd, 0.6f);
        }
    }
}

// The burst counter runs 1, 2, 3, 0. The fourth shot draws the long pause, whose limits are the
// same at 0 m and at 50 m, while the ordinary cool-down is stretched by distance.
TEST(BotFire, LongPauseAfterEveryFourthShot) {
    for (float dist : {0.0f, 50.0f}) {
        BotMind m;
        plat::Rng rng(11);
        for (int shot = 1; shot <= 12; ++shot) {
            SCOPED_TRACE("distance " + std::to_string(dist) + " shot " + std::to_string(shot));
            after_shot(m, dist, rng);
            if (shot % 4 == 0) {
                EXPECT_EQ(m.burst, 0);
                EXPECT_GE(m.fire_cd, 1.4f);
                EXPECT_LE(m.fire_cd, 2.4f);
            } else {
                EXPECT_EQ(m.burst, shot % 4);
                // The stretch factor is 1 + 0.006 * dist, which is 1 at 0 m and 1.3 at 50 m. The
                // small slack is for float rounding at the ends of the range.
                EXPECT_GE(m.fire_cd, 0.62f * (1 + 0.006f * dist) - 1e-5f);
                EXPECT_LE(m.fire_cd, 1.02f * (1 + 0.006f * dist) + 1e-5f);
            }
        }
    }
    // At 50 m the plain cool-down lies between 0.806 and 1.326 s.
    EXPECT_NEAR(0.62f * (1 + 0.006f * 50), 0.806f, 1e-5f);
    EXPECT_NEAR(1.02f * (1 + 0.006f * 50), 1.326f, 1e-5f);
}

TEST(BotFire, CoolDownFrozenWhileWandering) {
    BotMind m;
    m.fire_cd = 0.7f;
    plat::Rng rng(2);
    // Sixty steps are a full second, longer than the 0.7 s left, so a cool-down that kept running
    // without a target would have reached zero.
    for (int i = 0; i < 60; ++i) think(m, vec3(0), std::nullopt, DT, rng);
    EXPECT_FLOAT_EQ(m.fire_cd, 0.7f);
    // A consequence of the frozen timer: the attack state goes on while the bot wanders, although
    // a speed of 3 would otherwise give a walk.
    EXPECT_STREQ(rig_state(m.fire_cd, 0.0f, 3.0f), "attack");
}

// The wanted values fit (0.024 + 0.0032 * dist) / skill. For 10 m and skill 1.25 that is 0.056 /
// 1.25 = 0.0448. A player's speed multiplies this by up to 1.35, reached at 6 m/s and capped
// there; 3 m/s gives 1.175. An empty speed means that the target is a bot and adds nothing.
TEST(BotAim, ErrorTable) {
    struct Row {
        const char* name;
        float dist, skill;
        std::optional<float> player_speed;
        float want;
    };
    const Row rows[] = {
        {"10 m, skill 1.25, standing player", 10.0f, 1.25f, 0.0f, 0.0448f},
        {"60 m, skill 1, player at 6 m/s", 60.0f, 1.0f, 6.0f, 0.2916f},
        {"60 m, skill 1, player faster than 6 m/s", 60.0f, 1.0f, 14.0f, 0.2916f},
        {"60 m, skill 1, player at 3 m/s", 60.0f, 1.0f, 3.0f, 0.216f * 1.175f},
        {"60 m, skill 1, another bot", 60.0f, 1.0f, std::nullopt, 0.216f},
        {"0 m, skill 0.75, another bot", 0.0f, 0.75f, std::nullopt, 0.032f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_NEAR(aim_error(r.dist, r.skill, r.player_speed), r.want, 1e-5f);
    }
}

TEST(BotAim, ScatterStaysWithinTheError) {
    plat::Rng rng(9);
    vec3 from(0, 1.4f, 0), aim(0, 1.1f, -30);
    vec3 d = glm::normalize(aim - from);
    for (int i = 0; i < 200; ++i) {
        vec3 s = scatter_aim(from, aim, 0.05f, rng);
        EXPECT_NEAR(glm::length(s), 1.0f, 1e-5f);
        // The bound is the half diagonal of a cube of half side 0.05, about 0.087, so the
        // direction may be off by up to the full error on every axis at once.
        EXPECT_LT(glm::length(s - d), 0.05f * std::sqrt(3.0f) + 1e-4f);
    }
    vec3 same = scatter_aim(from, from, 0.0f, rng);   // no NaN when aim and muzzle meet
    EXPECT_NEAR(glm::length(same), 1.0f, 1e-5f);
}

TEST(BotMove, SpeedAndSightMemory) {
    EXPECT_FLOAT_EQ(move_speed(0.0f), 3.0f);
    EXPECT_FLOAT_EQ(move_speed(0.01f), 4.05f);
    BotMind m;
    plat::Rng rng(4);
    // Seeing a target sets see_t to 0.6. The wandering steps below count it down, and until it
    // runs out move_speed returns the higher speed.
    think(m, vec3(0), vec3(0, 0, -30), DT, rng);
    EXPECT_FLOAT_EQ(m.see_t, 0.6f);
    int steps = 0;
    while (m.see_t > 0.0f && steps < 100) {
        think(m, vec3(0), std::nullopt, DT, rng);
        ++steps;
    }
    EXPECT_NEAR(steps * DT, 0.6f, 1.5f * DT);
    EXPECT_FLOAT_EQ(move_speed(m.see_t), 3.0f);
}

TEST(BotMove, SteeringAndFall) {
    vec3 v = steer_velocity(vec3(0, -1, 0), vec3(1, 0, 0), 3.0f, DT);
    EXPECT_NEAR(v.x, 3.0f * 0.1f, 1e-5f);   // min(1, 6 dt) = 0.1
    EXPECT_FLOAT_EQ(v.y, -1.0f);
    // With a step of one second the blend factor 6 dt is capped at 1, so the velocity lands
    // exactly on the wanted one and does not overshoot.
    v = steer_velocity(vec3(0), vec3(0, 0, 1), 3.0f, 1.0f);
    EXPECT_FLOAT_EQ(v.z, 3.0f);
    // The floor rule applies only when the body is not rising. An upward speed of 2 on the floor
    // loses 18 * DT = 0.3 and becomes 1.7, so a jump is not cancelled in its first step.
    struct Row { const char* name; float vy; bool floor; float want; };
    const Row rows[] = {
        {"on the floor: held down", 0.0f, true, -1.0f},
        {"on the floor falling: held down", -4.0f, true, -1.0f},
        {"on the floor going up: gravity", 2.0f, true, 2.0f - 18.0f * DT},
        {"in the air: gravity", -1.0f, false, -1.0f - 18.0f * DT},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_NEAR(fall_velocity(r.vy, r.floor, DT), r.want, 1e-6f);
    }
}

// The checks have an order: a high cool-down wins over a hit, and a hit wins over the speed. The
// walking row uses 4.05, the top value seen from move_speed above, so a bot at its own pace does
// not run.
TEST(BotMove, RigStateTable) {
    struct Row { const char* name; float fire_cd, hit_t, speed; const char* want; };
    const Row rows[] = {
        {"just fired", 0.9f, 0.5f, 4.0f, "attack"},
        {"hit", 0.2f, 0.5f, 4.0f, "hit"},
        {"top speed walks", 0.0f, 0.0f, 4.05f, "walk"},
        {"faster runs", 0.0f, 0.0f, 4.7f, "run"},
        {"slow idles", 0.0f, 0.0f, 0.5f, "idle"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_STREQ(rig_state(r.fire_cd, r.hit_t, r.speed), r.want);
    }
}

TEST(BotWander, HomingPullBeyond90m) {
    // Heading straight out at 120 m from the centre, the bot turns home within a few steps.
    BotMind m;
    m.wander = vec3(1, 0, 0);
    // The long time keeps the given heading from being replaced by a new one, so a change of
    // wander comes from the pull alone.
    m.wander_t = 10.0f;
    plat::Rng rng(6);
    Steer s = wander_steer(m, vec3(120, 0, 0), DT, rng);
    EXPECT_LT(s.wanted.x, 1.0f);
    int steps = 1;
    // The position stays at 120 m on every call, so the loop measures how fast the heading itself
    // turns, not how far the bot travels.
    while (m.wander.x > 0.0f && steps < 20) { wander_steer(m, vec3(120, 0, 0), DT, rng); ++steps; }
    EXPECT_LE(steps, 5);
    EXPECT_NEAR(glm::length(m.wander), 1.0f, 1e-5f);
    // At 89 m nothing pulls.
    BotMind n;
    n.wander = vec3(1, 0, 0);
    n.wander_t = 10.0f;
    wander_steer(n, vec3(89, 0, 0), DT, rng);
    EXPECT_FLOAT_EQ(n.wander.x, 1.0f);
    EXPECT_GE(n.react_t, R::REACT_MIN);   // a fresh reaction time every wandering step
}

// Runs think and steer_velocity together for 300 simulated seconds per seed, starting at 85 m,
// close to where the homing pull sets in.
TEST(BotWander, StaysNearTheCentre) {
    for (uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        BotMind m;
        plat::Rng rng(seed);
        vec3 p(85, 0, 0), v(0);
        float far = 0;
        for (int i = 0; i < 60 * 300; ++i) {
            Intent in = think(m, p, std::nullopt, DT, rng);
            v = steer_velocity(v, in.wanted, move_speed(m.see_t), DT);
            p += vec3(v.x, 0, v.z) * DT;
            far = std::max(far, std::sqrt(p.x * p.x + p.z * p.z));
        }
        // The pull starts beyond 90 m, and the velocity follows the wanted one by a tenth per
        // step, so the bot overshoots a little while it turns. Three metres are allowed for that.
        EXPECT_LT(far, 93.0f);
    }
}

// The height compared with the ground is y + foot. For y 0.25 that is 0.3975: ground at 1.6 lifts
// y to 1.4525, while ground at 0.02 changes nothing. The function only raises, and a NaN ground
// must leave y as it was.
TEST(BotGround, RaisedOntoGroundTable) {
    struct Row { const char* name; float y; std::optional<float> ground; float want; };
    const float foot = 0.1475f;
    const Row rows[] = {
        {"start below the island's ground is raised", 0.25f, 1.6f, 1.6f - foot},
        {"start above the ground is kept", 0.25f, 0.02f, 0.25f},
        {"foot exactly on the ground is kept", 0.25f, 0.25f + foot, 0.25f},
        {"no ground: kept", 0.25f, std::nullopt, 0.25f},
        {"a broken ground height is ignored", 0.25f, std::nanf(""), 0.25f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_NEAR(raised_onto_ground(r.y, foot, r.ground), r.want, 1e-6f);
    }
}

TEST(BotGround, ShadowLie) {
    ShadowLie flat = shadow_lie(3, -0.1f, 4, [](float, float) { return 0.3f; });
    EXPECT_NEAR(flat.up.y, 1.0f, 1e-6f);
    // The height is relative to the y passed in: ground 0.3 minus -0.1, plus a lift of 0.05, gives
    // 0.45.
    EXPECT_NEAR(flat.height, 0.3f + 0.1f + 0.05f, 1e-6f);
    // Ground rising along +x by 0.5 per metre: the disc tips back toward -x.
    ShadowLie slope = shadow_lie(0, 0, 0, [](float x, float) { return 0.5f * x; });
    // The normal of a slope of 0.5 along x is (-0.5, 1, 0) divided by its length sqrt(1.25), about
    // (-0.447, 0.894, 0).
    EXPECT_NEAR(slope.up.x, -0.5f / std::sqrt(1.25f), 1e-5f);
    EXPECT_NEAR(slope.up.y, 1.0f / std::sqrt(1.25f), 1e-5f);
    // Without a ground function there is nothing to sample, and a fixed height is used.
    ShadowLie none = shadow_lie(0, 0, 0, nullptr);
    EXPECT_FLOAT_EQ(none.height, 0.21f);
}
