/*
 * Steps a SceneTree by hand with chosen frame lengths and checks when coroutines, physics steps,
 * timers and tweens act; the easing formulas and the random generator are checked directly. Time
 * moves only through iteration(dt), so each result follows from the deltas passed in. The
 * coroutines below append to a log owned by the test, and the order of its strings shows the order
 * of resumes. Some waits count frames, others count game time, which time_scale slows.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>
#include "platform/random.h"
#include "platform/scene_tree.h"
#include "platform/tween.h"

using namespace plat;

namespace {
// The tree and the log are held by reference across the wait, so both must outlive the coroutine.
// The tag is taken by value because the string made for the call is gone by the time the coroutine
// resumes.
Task waiter(SceneTree& t, std::vector<std::string>& log, std::string tag, int kind) {
    log.push_back(tag + " start");
    if (kind == 0) co_await t.next_frame();
    else if (kind == 1) co_await t.next_physics();
    else co_await t.frame_drawn();
    log.push_back(tag + " resumed f" + std::to_string(t.frame()));
}
Task inner(SceneTree& t, std::vector<std::string>& log) {
    log.push_back("inner start");
    co_await t.next_frame();
    log.push_back("inner end");
}
// The wait inside inner() suspends this coroutine too. When inner() ends, the last line here runs
// in that same frame, hence "f1" in the test.
Task outer(SceneTree& t, std::vector<std::string>& log) {
    log.push_back("outer start");
    co_await inner(t, log);
    log.push_back("outer end f" + std::to_string(t.frame()));
}
Task two_frames(SceneTree& t, std::vector<std::string>& log) {
    co_await t.next_frame();
    log.push_back("one");
    co_await t.next_frame();
    log.push_back("two");
    co_await t.next_frame();
    log.push_back("three");
}
// Logs game time in hundredths of a second, rounded so that a sum just under a whole hundredth is
// not cut down.
Task timed(SceneTree& t, std::vector<std::string>& log) {
    co_await t.seconds(0.5);
    log.push_back("timer at " + std::to_string(int(std::lround(t.game_time() * 100))));
}
}

TEST(Coroutines, ResumeOrderPhysicsThenFrameThenDrawn) {
    std::vector<std::string> log; // outlives the tree, whose teardown still logs
    SceneTree tree;
    tree.draw_hook = [&] { log.push_back("draw"); };
    // The start order (frame, drawn, physics) differs from the expected resume order on purpose:
    // the phase of the frame decides, not who started first.
    tree.start(waiter(tree, log, "frame", 0));
    tree.start(waiter(tree, log, "drawn", 2));
    tree.start(waiter(tree, log, "phys", 1));
    tree.iteration(1.0 / 60);
    EXPECT_EQ(log, (std::vector<std::string>{"frame start", "drawn start", "phys start", "phys resumed f1",
                                             "frame resumed f1", "draw", "drawn resumed f1"}));
}

TEST(Coroutines, AwaitingAnotherCoroutine) {
    std::vector<std::string> log; // outlives the tree, whose teardown still logs
    SceneTree tree;
    tree.start(outer(tree, log));
    // start() runs the coroutine at once up to its first real wait, through the nested call, so
    // both lines are there before any frame.
    EXPECT_EQ(log, (std::vector<std::string>{"outer start", "inner start"}));
    tree.iteration(0.016);
    EXPECT_EQ(log.back(), "outer end f1");
}

TEST(Coroutines, DroppedWhenOwnerIsFreed) {
    std::vector<std::string> log;
    SceneTree tree;
    auto* owner = tree.root()->add<Object>("owner");
    tree.start(two_frames(tree, log), owner);
    tree.iteration(0.016);   // first resume; then the owner goes at the end of the frame
    owner->queue_free();
    tree.iteration(0.016);   // still alive during this frame's waits
    tree.iteration(0.016);   // gone: the rest of the coroutine never runs
    EXPECT_EQ(log, (std::vector<std::string>{"one", "two"}));
}

TEST(Coroutines, GameTimerFollowsTimeScale) {
    std::vector<std::string> log; // outlives the tree, whose teardown still logs
    SceneTree tree;
    tree.time_scale = 0.5;
    tree.start(timed(tree, log));
    // 59 frames of 1/60 s at scale 0.5 make 0.492 s, just short of the 0.5 s wait. The next 62
    // bring the total to 1.008 s, well past it.
    for (int i = 0; i < 59; ++i) tree.iteration(1.0 / 60); // 0.49 s of game time
    EXPECT_TRUE(log.empty());
    for (int i = 0; i < 62; ++i) tree.iteration(1.0 / 60);
    ASSERT_EQ(log.size(), 1u);
}

TEST(FixedStep, CountsOverUnevenFrames) {
    struct Case { std::vector<double> frames; uint64_t steps; };
    const Case cases[] = {
        {{1.0 / 60, 1.0 / 60, 1.0 / 60}, 3},
        {{0.004, 0.004, 0.004, 0.004, 0.004}, 1},      // 20 ms -> one step, 3.3 ms kept
        {{0.05}, 3},                                   // a long frame catches up
        {{1.0}, SceneTree::MAX_STEPS_PER_FRAME},       // no spiral: capped, rest dropped
        {{1.0, 1.0 / 60}, SceneTree::MAX_STEPS_PER_FRAME + 1},
        {{0.0, 0.0}, 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("row " + std::to_string(i));
        SceneTree tree;
        for (double f : c.frames) tree.iteration(f);
        // The fifth row shows that time over the cap is really dropped: were it kept, the short
        // second frame would run more than one step.
        EXPECT_EQ(tree.stats.physics_steps, c.steps);
    }
}

TEST(Timers, OneShotCallbackAndOwner) {
    SceneTree tree;
    int fired = 0, fired_owned = 0;
    tree.create_timer(0.1, [&] { ++fired; });
    auto* o = tree.root()->add<Object>("o");
    tree.create_timer(0.1, [&] { ++fired_owned; }, o);
    // The owner is freed long before its timer is due at 0.1 s. The ten frames last 0.167 s,
    // enough for the other timer to fire, and to show that it fires once.
    o->queue_free();
    for (int i = 0; i < 10; ++i) tree.iteration(1.0 / 60);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(fired_owned, 0);
}

TEST(Tweens, EasingTable) {
    // Quad in is t*t, and out is 1 - (1-t)*(1-t), so 0.5 gives 0.25 and 0.75. InOut joins two
    // halves: 2 * 0.25 * 0.25 = 0.125 on the way in. The row with t = 1.7 checks that t is clamped
    // to 1.
    struct Case { Trans tr; Ease e; float t; float v; };
    const Case cases[] = {
        {Trans::Linear, Ease::In, 0.25f, 0.25f}, {Trans::Linear, Ease::Out, 0.7f, 0.7f},
        {Trans::Quad, Ease::In, 0.5f, 0.25f},    {Trans::Quad, Ease::Out, 0.5f, 0.75f},
        {Trans::Quad, Ease::InOut, 0.25f, 0.125f}, {Trans::Quad, Ease::InOut, 0.75f, 0.875f},
        {Trans::Quad, Ease::InOut, 0.5f, 0.5f},  {Trans::Quad, Ease::Out, 0.0f, 0.0f},
        {Trans::Quad, Ease::Out, 1.0f, 1.0f},    {Trans::Quad, Ease::In, 1.7f, 1.0f},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_NEAR(ease_value(c.t, c.tr, c.e), c.v, 1e-6f) << "row " << i;
    }
}

TEST(Tweens, FadeValuesDelayAndCompletion) {
    SceneTree tree;
    glm::vec4 col(0, 0, 0, 1);
    bool done = false;
    auto tw = Tween::make_vec4([&](glm::vec4 c) { col = c; }, {0, 0, 0, 1}, {0, 0, 0, 0}, 0.7);
    tw->set_trans(Trans::Quad).set_ease(Ease::Out).set_delay(0.1);
    tw->finished.connect([&] { done = true; });
    tree.add_tween(tw);
    tree.iteration(0.1);                     // delay used up
    EXPECT_NEAR(col.a, 1.0f, 1e-6f);
    tree.iteration(0.35);                    // half way: quad-out gives 0.75 of the way
    // 0.35 of 0.7 s is t = 0.5, eased to 0.75, so alpha has gone from 1 to 0.25.
    EXPECT_NEAR(col.a, 0.25f, 1e-4f);
    EXPECT_FALSE(done);
    tree.iteration(0.35);
    EXPECT_NEAR(col.a, 0.0f, 1e-6f);
    EXPECT_TRUE(done);
}

TEST(Random, SameSeedSameSequenceAndInclusiveRanges) {
    Rng a(1234), b(1234), c(1235);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        double x = a.randf_range(-3, 5);
        EXPECT_EQ(x, b.randf_range(-3, 5));
        // The third generator must draw in every round as well, to stay level with the other two.
        // One differing value is enough.
        if (x != c.randf_range(-3, 5)) differs = true;
        EXPECT_GE(x, -3.0);
        EXPECT_LT(x, 5.0);
    }
    EXPECT_TRUE(differs);
    Rng r(7);
    bool seen_lo = false, seen_hi = false;
    // The float range leaves out its upper end, the integer range includes both. With 17 possible
    // values, 2000 draws hit each end about 118 times on average, and the fixed seed makes the
    // outcome repeat.
    for (int i = 0; i < 2000; ++i) {
        int64_t v = r.randi_range(0, 16);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 16);
        seen_lo |= v == 0;
        seen_hi |= v == 16;
    }
    EXPECT_TRUE(seen_lo && seen_hi);
    EXPECT_EQ(Rng(5).randi_range(3, 3), 3);
    EXPECT_EQ(Rng(9).next_u64(), Rng(9).next_u64());
}
