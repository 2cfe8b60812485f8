// What the diagnostic runs share: the fixed clock of headless runs (one physics step a frame,
// waits that count the fixed steps, seeds that repeat, the simulation run without drawing)
// and the button search of the current screen.
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include "diagnostics/run_context.h"
#include "bare_root.h"
#include "platform/image.h"
#include "platform/texture.h"
#include "platform/ui/widgets.h"
#include "platform/random.h"
#include "platform/scene_tree.h"

using namespace plat;

namespace {

struct Counter : Object {
    int physics = 0, frames = 0;
    double game_time = 0.0;
    void _physics_process(double) override { ++physics; }
    void _process(double dt) override { ++frames; game_time += dt; }
};


Button* button(Object* parent, const std::string& name, float w, const std::vector<std::string>& images) {
    auto* b = parent->add<Button>(name);
    b->set_offsets(10, 10, 10 + w, 60);
    for (const std::string& path : images) {
        auto* tr = b->add<TextureRect>();
        tr->texture = Texture::from_image(std::make_shared<Image>(2, 2, 4));
        tr->texture->set_path(path);   // "" : drawn at run time, no file
    }
    return b;
}

Task wait_and_log(game::RunContext& ctx, double sec, std::vector<uint64_t>& at) {
    co_await ctx._wait(sec);
    at.push_back(ctx.tree()->frame());
    co_await ctx._wait(sec);
    at.push_back(ctx.tree()->frame());
}

} // namespace

TEST(FixedClock, EveryFrameIsOnePhysicsStep) {
    SceneTree tree;
    tree.set_fixed_clock(true);
    auto* c = tree.root()->add<Counter>();
    int draws = 0;
    tree.draw_hook = [&] { ++draws; };
    for (int i = 0; i < 90; ++i) tree.fixed_frame();
    EXPECT_EQ(c->physics, 90);
    EXPECT_EQ(c->frames, 90);
    EXPECT_EQ(draws, 90);
    EXPECT_DOUBLE_EQ(tree.clock_ms(), 1500.0);
    EXPECT_NEAR(c->game_time, 1.5, 1e-9);
    // The simulation runs on without the draw hook, as fast as it goes.
    tree.fixed_frames(600);
    EXPECT_EQ(c->physics, 690);
    EXPECT_EQ(draws, 90);
    EXPECT_DOUBLE_EQ(tree.clock_ms(), 11500.0);
}

TEST(FixedClock, TheTimeScaleSlowsTheGameNotTheClock) {
    SceneTree tree;
    tree.set_fixed_clock(true);
    tree.time_scale = 0.25;
    auto* c = tree.root()->add<Counter>();
    for (int i = 0; i < 60; ++i) tree.fixed_frame();
    EXPECT_EQ(c->physics, 60);
    EXPECT_NEAR(c->game_time, 0.25, 1e-9);
    EXPECT_DOUBLE_EQ(tree.clock_ms(), 1000.0);
}

TEST(FixedClock, WaitsCountTheFixedSteps) {
    // Each row: a wait, and the frame it ends on, started at frame 0 and again at once.
    struct Case { double sec; uint64_t first, second; } cases[] = {
        {0.4, 24, 48},     // exactly 24 steps of 1/60 s
        {0.05, 3, 6},      // 50 ms: the step after 33.3 ms
        {0.02, 2, 4},
        {2.8, 168, 336},
        {1.0 / 60, 1, 2},  // 16 ms after the cut to whole milliseconds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sec) + " s");
        SceneTree tree;
        tree.set_fixed_clock(true);
        auto* root = tree.root()->add<BareRoot>();
        game::RunContext ctx(*root);
        std::vector<uint64_t> at;
        tree.start(wait_and_log(ctx, c.sec, at), root);
        for (int i = 0; i < 400 && at.size() < 2; ++i) tree.fixed_frame();
        ASSERT_EQ(at.size(), 2u);
        EXPECT_EQ(at[0], c.first);
        EXPECT_EQ(at[1], c.second);
    }
}

TEST(FixedClock, ClockWaitsEndOnTheirStep) {
    SceneTree tree;
    tree.set_fixed_clock(true);
    bool done = false;
    auto wait = [](SceneTree& t, bool& flag) -> Task {
        co_await t.clock_wait_ms(400.0);
        flag = true;
    };
    tree.start(wait(tree, done));
    for (int i = 0; i < 23; ++i) tree.fixed_frame();
    EXPECT_FALSE(done);
    tree.fixed_frame();
    EXPECT_TRUE(done);
}

TEST(FixedClock, ClockSeedsRepeatFromRunToRun) {
    set_fixed_clock_seeds(true);
    const uint64_t a1 = clock_seed(), a2 = clock_seed();
    Rng r1;
    r1.randomize();
    const uint64_t first_draw = r1.next_u64();
    set_fixed_clock_seeds(true);   // a new run
    EXPECT_EQ(clock_seed(), a1);
    EXPECT_EQ(clock_seed(), a2);
    Rng r2;
    r2.randomize();
    EXPECT_EQ(r2.next_u64(), first_draw);
    EXPECT_NE(a1, a2);             // still a sequence, not one value
    set_fixed_clock_seeds(false);
}

TEST(ButtonSearch, FindsTheScreensButtonsByTheirFirstImage) {
    SceneTree tree;
    auto* root = tree.root()->add<BareRoot>();
    game::RunContext ctx(*root);
    EXPECT_TRUE(ctx._screen_buttons().empty());   // no current screen
    EXPECT_EQ(ctx._find_btn("play_ar"), nullptr);

    auto* screen = ctx.open(std::make_unique<CanvasLayer>(1, "Screen"));
    EXPECT_EQ(ctx.current(), screen);
    Button* play = button(screen, "Play", 692, {"assets/labels/play_ar.png"});
    Button* hidden = button(screen, "Hidden", 100, {"assets/labels/back.png"});
    hidden->visible = false;
    auto* panel = screen->add<Control>("Panel");
    panel->visible = false;
    Button* in_panel = button(panel, "InPanel", 100, {"assets/labels/confirm.png"});
    button(screen, "Thin", 1, {"assets/ui/lock.png"});
    Button* portrait = button(screen, "Portrait", 140, {"", "assets/ui/crosshair.png"});
    Button* bare = button(screen, "Bare", 80, {});
    Gui::get().design_size = Gui::get().window_size = vec2(1280, 720);
    Gui::get().layout_all(tree.root());

    // Hidden itself or 1 px wide: not a screen button. Hidden through a parent: still one.
    EXPECT_EQ(ctx._screen_buttons(), (std::vector<Button*>{play, in_panel, portrait, bare}));
    struct Case { const char* label; Button* want; } cases[] = {
        {"play_ar", play}, {"confirm", in_panel}, {"crosshair", portrait},
        {"back", nullptr}, {"lock", nullptr}, {"play", nullptr}, {"", bare},
    };
    for (const Case& c : cases) EXPECT_EQ(ctx._find_btn(c.label), c.want) << "label '" << c.label << "'";
    EXPECT_EQ(game::RunContext::_label_of(portrait), "crosshair");  // a run-time image has no name
    EXPECT_EQ(game::RunContext::_label_of(bare), "");
    EXPECT_EQ(game::RunContext::_label_of(nullptr), "");

    // _require counts and says what failed, and hands the condition back.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(ctx._require(true, "fine"));
    EXPECT_FALSE(ctx._require(false, "no pause button"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "COLD PRECONDITION_FAIL no pause button\n");
    EXPECT_EQ(ctx._probe_fails, 1);

    // The one screen change frees the old screen at the end of the frame.
    Ref<Object> old(screen);
    ctx.open(std::make_unique<CanvasLayer>(1, "Next"));
    EXPECT_TRUE(is_instance_valid(old));
    EXPECT_EQ(ctx.current()->name(), "Next");
    tree.fixed_frame(false);
    EXPECT_FALSE(is_instance_valid(old));
}
