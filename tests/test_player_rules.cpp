// The player's rules as plain functions: weapons, magazines and reloads, recoil, armour,
// stamina and speed, and the movement step against a fake world.
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>
#include "battle/player.h"
#include "battle/player_move.h"
#include "battle/weapons.h"

using namespace game;
using plat::vec2;
using plat::vec3;

namespace {

// Drives the rule functions directly at a fixed 60 steps a second, without a scene tree or physics
// engine, and compares the results with hand-worked numbers. The weapon tests send a WeaponState
// through kick decay, timers and trigger; the movement tests hand a MoveState and a MoveWorld to
// move_step, which changes both. FlatWorld replaces physics there: it holds the origin, adds
// velocity times the step and reports the floor. The functions alter the state they are given, so
// a test that needs a clean start builds a new one. Durations are counted in steps, which makes
// 1.5 s about 90 of them.
constexpr float DT = 1.0f / 60.0f;

// One step of the weapon timers and trigger, in the player's order: kick decay (camera
// pivot), reload and cool-downs, then the trigger.
TriggerAction weapon_step(WeaponState& w, bool firing) {
    // Decay comes before the trigger so that the kick of a shot fired in this step is still whole
    // when the caller reads w.recoil. Ticking the timers before the trigger lets a reload that
    // ends in this step be followed by a shot in the same step.
    decay_kick(w, DT);
    tick_weapon_timers(w, DT);
    return pull_trigger(w, firing);
}

// Cycles from the default rifle with switch_weapon, so the ammo fields are filled by the real
// switching rule and not by hand. The index must be one of the table's, 0 to 5; any other value
// would loop for ever.
WeaponState holding(int w_index) {
    WeaponState w;
    while (w.w_index != w_index) switch_weapon(w);
    return w;
}

// A flat floor at origin height 0 and nothing else; island rules optional.
class FlatWorld : public MoveWorld {
public:
    vec3 p{0.0f};
    bool island_on = false;
    float sea_h = 1.0f;                 // analytic island height everywhere
    float floor_y = 0.0f;
    bool has_floor = true;
    int slides = 0;
    // One entry per slide call, so the index matches the step number when each step slides once.
    std::vector<bool> snaps;            // snap asked at each slide
    vec3 origin() const override { return p; }
    void set_origin(const vec3& o) override { p = o; }
    // Moves first and clamps afterwards: a body whose new height is at or below floor_y is put
    // back exactly on it, loses its vertical speed and gets one contact. Horizontal speed passes
    // through untouched, so any slowing seen in a test comes from move_step.
    SlideResult slide(const vec3& v, float dt, const SlideOptions& opt) override {
        ++slides;
        snaps.push_back(opt.snap > 0.0f);
        SlideResult r;
        p += v * dt;
        r.velocity = v;
        // The test includes equality, so a body resting exactly at floor height with no vertical
        // speed still counts as standing.
        if (has_floor && p.y <= floor_y) {
            p.y = floor_y;
            r.velocity.y = 0.0f;
            r.on_floor = true;
            r.floor_normal = vec3(0, 1, 0);
            r.contacts.push_back({p, vec3(0, 1, 0), {}});
        }
        r.origin = p;
        return r;
    }
    bool island() const override { return island_on; }
    float island_h(float, float) const override { return sea_h; }
    bool is_terrain(const plat::Object*) const override { return true; }
};

// Grounded before the first step, for tests that jump, roll or look at the floor snap straight
// away.
MoveState standing() {
    MoveState s;
    s.on_floor = true;
    return s;
}

} // namespace

TEST(PlayerWeapons, TableRowsAndPool) {
    ASSERT_EQ(WEAPONS.size(), 6u);
    EXPECT_EQ(WEAPONS[0].id, "AR-VANTO");
    EXPECT_EQ(WEAPONS[KNIFE_INDEX].id, "KNIFE");
    EXPECT_EQ(WEAPONS[KNIFE_INDEX].ammo, 0);
    // Compares addresses: Player::WEAPONS must be the same table under another name, not a copy
    // that could drift from it.
    EXPECT_EQ(&Player::WEAPONS, &WEAPONS);
    WeaponState w;
    for (int i = 0; i < GUN_COUNT; ++i) EXPECT_EQ(w.ammo_pool[size_t(i)], WEAPONS[size_t(i)].ammo) << WEAPONS[size_t(i)].id;
    EXPECT_EQ(weapon_row(99).id, "KNIFE");   // never past the table
    EXPECT_EQ(weapon_row(-1).id, "KNIFE");
}

TEST(PlayerWeapons, SwitchCyclesAndThePoolRemembersEachGun) {
    WeaponState w;
    for (int i = 0; i < 12; ++i) {
        // Clearing the cool-down by hand lets the trigger fire on each call without running the
        // timers. Twelve shots from 30 leave 18, the count the last row expects to find again.
        w.fire_cd = 0;
        ASSERT_EQ(pull_trigger(w, true), TriggerAction::Shot);
    }
    EXPECT_EQ(w.ammo, 18);
    struct Row { int index; int weapon; int ammo; int ammo_max; };
    // The rows are consecutive states of one w, so their order matters. The sixth switch wraps
    // from the knife at 5 to the rifle at 0, which must show 18 of 30 and not a full magazine.
    const Row rows[] = {{1, 0, 40, 40}, {2, 0, 8, 8}, {3, 0, 6, 6}, {4, 0, 15, 15}, {5, 1, 0, 0}, {0, 0, 18, 30}};
    for (const Row& r : rows) {
        switch_weapon(w);
        SCOPED_TRACE("row " + std::to_string(r.index));
        EXPECT_EQ(w.w_index, r.index);
        EXPECT_EQ(w.weapon, r.weapon);
        EXPECT_EQ(w.ammo, r.ammo);
        EXPECT_EQ(w.ammo_max, r.ammo_max);
    }
}

TEST(PlayerWeapons, ReloadFillsOnceWhenItEndsAndOnlyForGuns) {
    WeaponState w;
    w.ammo = 5;
    // The loaded count lives twice, in ammo and in the pool slot of the current gun, so tests that
    // set it by hand write both.
    w.ammo_pool[0] = 5;
    ASSERT_TRUE(start_reload(w));
    EXPECT_FLOAT_EQ(w.reload_t, 1.5f);
    EXPECT_FALSE(start_reload(w));             // one at a time
    int refills = 0, steps = 0;
    // tick_weapon_timers returns true in the step that fills the magazine, so the sum counts
    // refills. The bound of 1000 steps ends the loop if the timer never runs out.
    while (w.reload_t > 0.0f && steps < 1000) { refills += tick_weapon_timers(w, DT); ++steps; }
    EXPECT_EQ(refills, 1);
    EXPECT_NEAR(steps, 90, 1);                  // 1.5 s
    EXPECT_EQ(w.ammo, 30);
    EXPECT_EQ(w.ammo_pool[0], 30);
    // No standing refill: shots after the reload stay spent.
    w.ammo = 29;
    // 300 steps are 5 s, over three times the reload, so a refill tied to an expired timer would
    // show up here.
    for (int i = 0; i < 300; ++i) refills += tick_weapon_timers(w, DT);
    EXPECT_EQ(refills, 1);
    EXPECT_EQ(w.ammo, 29);

    WeaponState k = holding(KNIFE_INDEX);
    EXPECT_FALSE(start_reload(k));
    k.reload_t = 1.0f;                          // a stray timer on the knife refills nothing
    // The whole pool is copied because a wrong refill on the knife could land in a gun's slot
    // while the knife's own counts stay 0.
    const auto pool = k.ammo_pool;
    for (int i = 0; i < 120; ++i) EXPECT_FALSE(tick_weapon_timers(k, DT));
    EXPECT_EQ(k.ammo, 0);
    EXPECT_EQ(k.ammo_max, 0);
    EXPECT_EQ(k.ammo_pool, pool);
}

TEST(PlayerWeapons, SwitchingDuringAReloadCancelsItAndKeepsTheCount) {
    WeaponState w;
    w.ammo = 7;
    w.ammo_pool[0] = 7;
    ASSERT_TRUE(start_reload(w));
    // 60 steps are 1 s of the 1.5 s reload, so the switch comes while the timer is still running.
    for (int i = 0; i < 60; ++i) tick_weapon_timers(w, DT);
    switch_weapon(w);
    EXPECT_EQ(w.reload_t, 0.0f);
    for (int i = 0; i < 5; ++i) switch_weapon(w);   // round the table back to the rifle
    EXPECT_EQ(w.w_index, 0);
    EXPECT_EQ(w.ammo, 7);
    // 200 steps are about 3.3 s, longer than the whole reload, so a reload that was only paused by
    // the switch would finish here and be caught.
    for (int i = 0; i < 200; ++i) EXPECT_FALSE(tick_weapon_timers(w, DT));
    EXPECT_EQ(w.ammo, 7);
}

TEST(PlayerWeapons, EmptyMagazineReloadsInTheStepOfTheLastShotAndFiresWhenItEnds) {
    WeaponState w = holding(3);   // sniper: 6 rounds, 2.6 s reload
    std::vector<int> shot_steps;
    int reload_start_step = -1;
    for (int step = 1; step < 2000 && shot_steps.size() < 7; ++step) {
        if (weapon_step(w, true) == TriggerAction::Shot) shot_steps.push_back(step);
        // Read after the step, so it catches a reload begun by the trigger within that same step.
        // Only the first reload is recorded.
        if (reload_start_step < 0 && w.reload_t > 0.0f) reload_start_step = step;
    }
    ASSERT_EQ(shot_steps.size(), 7u);
    EXPECT_EQ(reload_start_step, shot_steps[5]);   // the step of the sixth, last round
    // The seventh shot goes in the very step the reload ends: 2.6 s later.
    EXPECT_NEAR(shot_steps[6] - reload_start_step, 156, 1);
    // The refill gives 6 rounds and the seventh shot takes one of them.
    EXPECT_EQ(w.ammo, 5);
}

TEST(PlayerWeapons, HeldTriggerRecoil) {
    // peak_at_least and peak_at_most bracket the highest recoil of the burst; cap_shot is the
    // number of the first shot to reach RECOIL_MAX, or -1 if none may. For the SMG-9, nine gains
    // of 0.15 add 1.35 to the first kick, so a first kick of 0.55 arrives at 1.9 on the tenth
    // shot.
    struct Row { int w_index; int shots; float peak_at_least; float peak_at_most; int cap_shot; };
    const Row rows[] = {
        {1, 14, 1.9f, 1.9f, 10},   // SMG-9: +0.15 net per shot, capped at the 10th
        {0, 14, 0.55f, 0.55f, -1}, // AR-VANTO: back to 0 between shots
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(WEAPONS[size_t(r.w_index)].id));
        WeaponState w = holding(r.w_index);
        float peak = 0.0f;
        int shots = 0, cap_shot = -1;
        for (int step = 0; step < 400 && shots < r.shots; ++step) {
            if (weapon_step(w, true) == TriggerAction::Shot) {
                ++shots;
                // The small margin absorbs rounding in the repeated additions and decays; without
                // it the cap could be noted a shot late.
                if (cap_shot < 0 && w.recoil >= RECOIL_MAX - 1e-5f) cap_shot = shots;
                if (r.w_index == 0) {
                    EXPECT_NEAR(w.recoil, 0.55f, 1e-5f) << "shot " << shots;
                }
            }
            peak = std::max(peak, w.recoil);
        }
        EXPECT_GE(peak, r.peak_at_least - 1e-5f);
        EXPECT_LE(peak, r.peak_at_most + 1e-5f);
        EXPECT_EQ(cap_shot, r.cap_shot);
    }
}

// One second of held trigger has room for two strikes 30 steps apart; a third would fall 60 steps
// after the first, just outside the loop.
TEST(PlayerWeapons, KnifeStrikesEveryHalfSecond) {
    WeaponState w = holding(KNIFE_INDEX);
    int strikes = 0;
    for (int step = 0; step < 60; ++step)
        if (weapon_step(w, true) == TriggerAction::Strike) ++strikes;
    EXPECT_EQ(strikes, 2);
    EXPECT_GE(w.cam_shake, 0.0f);
}

// The wanted values follow amount * (1 - 0.55 * armor). For 6 at 0.24 that is 6 * (1 - 0.132) =
// 5.208, and for 9 at 0.04 it is 9 * 0.978 = 8.802.
TEST(PlayerDamage, ArmourTable) {
    struct Row { float amount, armor, want; };
    const Row rows[] = {{6, 0.24f, 5.208f}, {6, 0.0f, 6.0f}, {9, 0.04f, 8.802f}, {300, 0.24f, 260.4f}, {0, 0.2f, 0}};
    for (const Row& r : rows)
        EXPECT_NEAR(armour_reduced(r.amount, r.armor), r.want, 1e-4f) << r.amount << " at armor " << r.armor;
}

// A step restores 15 / 60 = 0.25 stamina or drains 24 / 60 = 0.4. Sprinting needs enough stick and
// enough stamina: a stick of 0.3 or a stamina of 4 falls back to walking speed and recovers.
// Crouching lowers the sprint to 1.9 but the drain stays in full.
TEST(PlayerMove, StaminaAndSpeedTable) {
    struct Row { const char* name; bool sprint; float stick; bool crouch; float stamina; float speed; float stamina_after; };
    const Row rows[] = {
        {"walk", false, 1.0f, false, 50, 1.5f, 50 + 15 * DT},
        {"sprint", true, 1.0f, false, 50, 5.5f, 50 - 24 * DT},
        {"sprint at rest", true, 0.3f, false, 50, 1.5f, 50 + 15 * DT},
        {"sprint with no stamina", true, 1.0f, false, 4, 1.5f, 4 + 15 * DT},
        {"crouched sprint drains", true, 1.0f, true, 50, 1.9f, 50 - 24 * DT},
        {"full stays full", false, 0.0f, false, 100, 1.5f, 100},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        MoveState s;
        s.sprint = r.sprint;
        s.crouch = r.crouch;
        s.move_input = vec2(0, -r.stick);
        s.stamina = r.stamina;
        s.speed_mul = 1.2f;
        // This one call both returns the speed and updates s.stamina, so it must run once, before
        // the stamina check below.
        EXPECT_NEAR(ground_speed(s, DT), r.speed * 1.2f, 1e-5f);
        EXPECT_NEAR(s.stamina, r.stamina_after, 1e-4f);
    }
}

// The wanted height is the radius times the tangent of the slope, 0.34 * 0.1763 = 0.06 m at 10
// degrees. The tangent is limited to 1, which keeps a wall from giving an infinite height. It is a
// ratio of the normal's parts, so neither its length nor its heading matters.
TEST(PlayerMove, SlopeRestHeightTable) {
    struct Row { const char* name; vec3 normal; float want; };
    const float t10 = std::tan(glm::radians(10.0f)), s10 = std::sin(glm::radians(10.0f)), c10 = std::cos(glm::radians(10.0f));
    const Row rows[] = {
        {"level", {0, 1, 0}, 0.0f},
        {"no floor", {0, 0, 0}, 0.0f},
        {"10 degrees", {s10, c10, 0}, 0.34f * t10},
        {"10 degrees, any heading, unnormalised", {0, 2 * c10, -2 * s10}, 0.34f * t10},
        {"45 degrees", {1, 1, 0}, 0.34f},
        {"a wall", {1, 0, 0}, 0.34f},
        {"not a number", {NAN, 1, 0}, 0.0f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_NEAR(slope_rest_height(r.normal, 0.34f), r.want, 1e-5f);
    }
}

TEST(PlayerMove, SprintLastsFourSecondsAndRefillsInAboutSixPointSeven) {
    MoveState s = standing();
    s.sprint = true;
    s.move_input = vec2(0, -1);
    FlatWorld w;
    int steps = 0;
    // Falling from 100 to 4 at 24 a second takes 96 / 24 = 4 s, or 240 steps. The loop stops at 4
    // because sprinting is refused there, as the table above shows.
    while (s.stamina > 4.0f && steps < 1000) { move_step(s, DT, w); ++steps; }
    EXPECT_NEAR(steps * DT, 4.0f, 1.5f * DT);
    s.sprint = false;
    // Starts the refill from empty, so the whole 100 points at 15 a second are timed. The stick is
    // still forward, so this is recovery while walking.
    s.stamina = 0.0f;
    steps = 0;
    while (s.stamina < 100.0f && steps < 1000) { move_step(s, DT, w); ++steps; }
    EXPECT_NEAR(steps * DT, 100.0f / 15.0f, 1.5f * DT);
}

TEST(PlayerMove, JumpPeaksAboutPointEightOneAfterPointThree) {
    MoveState s = standing();
    FlatWorld w;
    s.vel.y = JUMP_SPEED;   // what the HUD writes
    // Gravity takes 0.3 m/s off each step. Over the 18 rising steps the heights add up to 0.765 m
    // if it acts before the move, or 0.855 m if after; both lie well within the allowed 0.09 m of
    // 0.81.
    float peak = 0.0f, t_peak = 0.0f;
    for (int i = 1; i < 120; ++i) {
        move_step(s, DT, w);
        if (w.p.y > peak) { peak = w.p.y; t_peak = i * DT; }
    }
    // 5.4^2 / (2 * 18) = 0.81 m at 5.4 / 18 = 0.3 s; the fixed step lands within one step's rise.
    EXPECT_NEAR(peak, 0.81f, JUMP_SPEED * DT);
    EXPECT_NEAR(t_peak, 0.3f, 1.01f * DT);
    EXPECT_TRUE(s.on_floor);
    EXPECT_EQ(w.p.y, 0.0f);
}

TEST(PlayerMove, SmallStickCountsAsStandingAndCreeps) {
    MoveState s = standing();
    FlatWorld w;
    s.move_input = vec2(0, -0.4f);
    move_step(s, DT, w);
    EXPECT_EQ(s.vel.x, 0.0f);
    EXPECT_EQ(s.vel.z, 0.0f);
    // The wanted speed is 0.4 * 1.5 = 0.6 m/s and one step covers 12 / 60 = 0.2 of the gap, so the
    // body slides at 0.12 m/s, about 2 mm. The stored velocity is then zeroed, so the speed cannot
    // build up.
    EXPECT_NEAR(w.p.z, -0.4f * 1.5f * (12.0f * DT) * DT, 1e-6f);   // a fifth of the wanted speed
    s.move_input = vec2(0, -1.0f);
    // Each step leaves 0.8 of the gap to the wanted speed, so after 60 steps practically nothing
    // of it remains.
    for (int i = 0; i < 60; ++i) move_step(s, DT, w);
    EXPECT_NEAR(s.vel.z, -1.5f, 1e-3f);
}

TEST(PlayerMove, StickTurnsWithTheYaw) {
    struct Row { float yaw; vec2 stick; vec3 dir; };
    // Forward is (-sin yaw, -cos yaw) in x and z: yaw 0 looks along -z and yaw 90 along -x. The
    // -270 row must match the 90 row, as yaw is not wrapped.
    const Row rows[] = {{0, {0, -1}, {0, 0, -1}}, {90, {0, -1}, {-1, 0, 0}}, {0, {1, 0}, {1, 0, 0}},
                        {180, {0, -1}, {0, 0, 1}}, {-270, {0, -1}, {-1, 0, 0}}};
    for (const Row& r : rows) {
        SCOPED_TRACE("yaw " + std::to_string(r.yaw));
        MoveState s = standing();
        FlatWorld w;
        s.yaw = r.yaw;
        s.move_input = r.stick;
        for (int i = 0; i < 60; ++i) move_step(s, DT, w);
        EXPECT_NEAR(s.vel.x, r.dir.x * 1.5f, 1e-3f);
        EXPECT_NEAR(s.vel.z, r.dir.z * 1.5f, 1e-3f);
    }
}

TEST(PlayerMove, DeadBodyGlidesAndItsFallStopsOnTheGround) {
    MoveState s = standing();
    FlatWorld w;
    s.alive = false;
    s.vel = vec3(5.5f, 0.0f, 0.0f);
    for (int i = 0; i < 600; ++i) {
        EXPECT_EQ(move_step(s, DT, w).branch, MoveBranch::Dead);
        ASSERT_GT(s.vel.y, -1.0f) << "step " << i;   // written back: no growing fall speed
    }
    EXPECT_NEAR(s.vel.x, 5.5f, 1e-4f);              // glides until a contact stops it
    EXPECT_TRUE(s.on_floor);
}

TEST(PlayerMove, DropFromSeventyFourMetres) {
    MoveState s;
    s.drop_phase = true;
    FlatWorld w;
    w.p = vec3(0, 74, 48);
    // With the floor at 0 the fake world could stop the fall itself; lowered, it leaves the
    // landing to the drop's own height rule.
    w.floor_y = -1.0f;   // ground below the drop's end height
    int steps = 0, terminal_step = -1;
    bool landed = false;
    while (!landed && steps < 2000) {
        const MoveOutcome o = move_step(s, DT, w);
        ++steps;
        if (terminal_step < 0 && s.vel.y <= -DROP_MAX_FALL) terminal_step = steps;
        landed = o.landed;
        EXPECT_EQ(o.branch, MoveBranch::Drop);
    }
    EXPECT_FALSE(s.drop_phase);
    EXPECT_NEAR(terminal_step * DT, 1.67f, 0.02f);
    EXPECT_NEAR(steps * DT, 11.4f, 0.1f);
    // The drop drifts forward at 5 m/s, which over 11.4 s gives the 57 m. Yaw is 0 here, so the
    // drift reduces z.
    EXPECT_NEAR(48.0f - w.p.z, 57.0f, 0.6f);
    EXPECT_LE(w.p.y, DROP_END_Y);

    MoveState g;
    g.drop_phase = true;
    g.yaw = 90;
    FlatWorld w2;
    w2.p = vec3(0, 50, 0);
    move_step(g, DT, w2);
    EXPECT_NEAR(g.vel.x, -5.0f, 1e-5f);
    EXPECT_NEAR(g.vel.z, 0.0f, 1e-5f);

    MoveState up;                       // still rising at the end height: keeps dropping
    up.drop_phase = true;
    up.vel.y = 1.0f;
    FlatWorld w3;
    w3.p = vec3(0, 0.1f, 0);
    w3.has_floor = false;
    EXPECT_FALSE(move_step(up, DT, w3).landed);
    EXPECT_TRUE(up.drop_phase);
}

// on_floor is true before both steps, so the upward speed alone decides the second one. A snap
// asked there would pull the jumper back to the floor.
TEST(PlayerMove, FloorSnapIsAskedOnlyWhenStandingAndNotJumping) {
    MoveState s = standing();
    FlatWorld w;
    move_step(s, DT, w);
    s.vel.y = JUMP_SPEED;
    move_step(s, DT, w);
    ASSERT_EQ(w.snaps.size(), 2u);
    EXPECT_TRUE(w.snaps[0]);
    EXPECT_FALSE(w.snaps[1]);
}

TEST(PlayerMove, IslandBoundsWaterAndSeaFloor) {
    {   // out past 150 m: held for five steps, then pushed back by up to 0.6 m a step
        // Nothing but the bounds rule can move x here, as the stick is at rest and the fake world
        // adds no push of its own. From the sixth step on, x goes 152, 151.4, 150.8, 150.2.
        MoveState s = standing();
        FlatWorld w;
        w.island_on = true;
        w.p = vec3(152, 0, 0);
        std::vector<float> xs;
        for (int i = 0; i < 8; ++i) { move_step(s, DT, w); xs.push_back(w.p.x); }
        for (int i = 0; i < 5; ++i) EXPECT_NEAR(xs[size_t(i)], 152.0f, 1e-4f) << i;
        EXPECT_NEAR(xs[5], 151.4f, 1e-4f);
        EXPECT_NEAR(xs[6], 150.8f, 1e-4f);
        EXPECT_NEAR(xs[7], 150.2f, 1e-4f);
    }
    {   // deep water below y 0: pulled toward the last dry point and slowed to a fifth
        // The stick is at rest, so the step first slows x speed from 1 to 0.8, moves by 0.8 / 60
        // and is then pulled 0.6 m toward last_dry, ending near 9.413. Slowing to a fifth leaves
        // 0.8 * 0.2 = 0.16 m/s.
        MoveState s;
        FlatWorld w;
        w.island_on = true;
        w.has_floor = false;
        w.sea_h = -3.0f;
        s.last_dry = vec3(0, 0, 0);
        w.p = vec3(10, -0.2f, 0);
        s.vel = vec3(1, 0, 0);
        move_step(s, DT, w);
        EXPECT_NEAR(w.p.x, 10.0f + (1.0f + (0.0f - 1.0f) * 12 * DT) * DT - 0.6f, 1e-3f);
        EXPECT_NEAR(s.vel.x, (1.0f - 12 * DT) * 0.2f, 1e-4f);
        // has_floor is off, so the lower limit on the height can come only from move_step.
        for (int i = 0; i < 200; ++i) move_step(s, DT, w);
        EXPECT_GE(w.p.y, SEA_FLOOR_Y);
        EXPECT_FALSE(s.underwater);
    }
    {   // dry ground is remembered
        MoveState s = standing();
        FlatWorld w;
        w.island_on = true;
        w.p = vec3(3, 0, 4);
        move_step(s, DT, w);
        EXPECT_EQ(s.last_dry, vec3(3, 0, 4));
    }
}

TEST(PlayerMove, RollRulesAndSpeed) {
    struct Row { const char* name; bool floor, drop, alive; float roll_t; bool ok; };
    const Row rows[] = {{"standing", true, false, true, 0, true},     {"in the air", false, false, true, 0, false},
                        {"dropping", true, true, true, 0, false},     {"dead", true, false, false, 0, false},
                        {"already rolling", true, false, true, 0.3f, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        MoveState s;
        s.on_floor = r.floor;
        s.drop_phase = r.drop;
        s.alive = r.alive;
        s.roll_t = r.roll_t;
        // land_t and the vertical speed start non-zero so that an accepted roll can be seen to
        // clear them.
        s.land_t = 0.1f;
        s.vel.y = 2.0f;
        s.yaw = 90;
        EXPECT_EQ(start_roll(s), r.ok);
        if (r.ok) {
            EXPECT_FLOAT_EQ(s.roll_t, ROLL_TIME);
            EXPECT_EQ(s.land_t, 0.0f);
            EXPECT_EQ(s.vel.y, 0.0f);
            EXPECT_NEAR(s.roll_dir.x, -1.0f, 1e-6f);
            FlatWorld w;
            move_step(s, DT, w);
            EXPECT_NEAR(w.p.x, -ROLL_SPEED * DT, 1e-5f);   // full roll speed at its start
            // Starts at 1 because the call that returns true ends the loop without being counted
            // in it.
            int steps = 1;
            while (!advance_roll(s, DT) && steps < 100) ++steps;
            EXPECT_NEAR(steps * DT, ROLL_TIME, 1.01f * DT);
        }
    }
}

// Pitch starts at -4 and stays between -70 and 62. A drag of 40 px down at 0.35 a pixel is 14
// degrees, so -4 - 14 = -18. A positive dx lowers yaw, as turning right does here.
TEST(PlayerLook, DragAndPitchLimits) {
    struct Row { const char* name; float sens; float dx, dy; float yaw, pitch; };
    const Row rows[] = {
        {"touch drag 100 px right", 1.0f, 0.35f * 100, 0, -35.0f, -4.0f},
        {"mouse 100 px left", 1.0f, 0.22f * -100, 0, 22.0f, -4.0f},
        {"drag down looks down", 1.0f, 0, 0.35f * 40, 0.0f, -18.0f},
        {"pitch floor", 2.0f, 0, 500, 0.0f, -70.0f},
        {"pitch ceiling", 1.0f, 0, -500, 0.0f, 62.0f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Player p;
        p.sensitivity = r.sens;
        p.set_look(r.dx, r.dy);
        EXPECT_NEAR(p.yaw, r.yaw, 1e-4f);
        EXPECT_NEAR(p.pitch, r.pitch, 1e-4f);
    }
    Player p;
    for (int i = 0; i < 20; ++i) p.set_look(-100, 0);
    EXPECT_NEAR(p.yaw, 2000.0f, 1e-2f);   // never wrapped
}

// With a vertical or zero direction, the cross product with the up axis vanishes and normalising
// it would give NaN, so the transform needs another side axis.
TEST(PlayerShot, LookingStraightUpOrDownIsFinite) {
    for (const vec3 dir : {vec3(0, 1, 0), vec3(0, -1, 0), vec3(0, 0, 0)}) {
        const plat::mat4 m = plat::look_at_transform(vec3(1, 2, 3), vec3(1, 2, 3) + dir);
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 3; ++r) EXPECT_TRUE(std::isfinite(m[c][r])) << "dir " << dir.y << " col " << c;
        EXPECT_NEAR(glm::length(vec3(m[0])), 1.0f, 1e-5f);
    }
}

TEST(PlayerShot, SideAxisNeverNaN) {
    struct Row { vec3 d; float yaw; vec3 want; };
    // For the level shot, (0, 0, -1) x (0, 1, 0) = (1, 0, 0). A vertical shot has no such product,
    // so the yaw supplies (cos yaw, 0, -sin yaw), which at 90 degrees is (0, 0, -1).
    const Row rows[] = {{{0, 0, -1}, 0, {1, 0, 0}},    // d x up: the shot's right
                        {{0, 1, 0}, 0, {1, 0, 0}},     // straight up: the player's right
                        {{0, -1, 0}, 90, {0, 0, -1}}};
    for (const Row& r : rows) {
        const vec3 s = shot_side_axis(r.d, r.yaw);
        EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.z));
        EXPECT_NEAR(glm::length(s), 1.0f, 1e-5f);
        EXPECT_NEAR(s.x, r.want.x, 1e-5f);
        EXPECT_NEAR(s.z, r.want.z, 1e-5f);
    }
}
