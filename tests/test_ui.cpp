/*
 * Checks the UI layer from layout to input: where anchors and offsets place a control, which
 * control takes a touch, and what the Ui helpers build. Layout and routing go through the one Gui
 * object, whose canvas sizes and captures outlive a single test, so tests that depend on them set
 * the sizes before layout_all() and route events only after it. Tests that load images use a
 * fixture that points the game folder at generated files and puts the old folder back afterwards.
 */
#include <gtest/gtest.h>
#include <filesystem>
#include "platform/assets.h"
#include "platform/scene_tree.h"
#include "platform/ui/control.h"
#include "platform/ui/widgets.h"
#include "shell/ui.h"

using namespace plat;
using game::Ui;
namespace fs = std::filesystem;

namespace {
// A scratch game folder holding one 400x100 label and one glyph.
struct AssetDir : ::testing::Test {
    std::string old, dir;
    void SetUp() override {
        // Read before set_game_dir() replaces it, since TearDown() needs it to restore the folder
        // for later tests in the same process.
        old = game_dir();
        // A folder of the test's own: CTest runs the cases of this fixture side by side, and
        // one writing the images while another reads them gave a test a missing texture.
        dir = (fs::path(::testing::TempDir()) /
               ("ui_assets_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())))
                  .string();
        fs::create_directories(dir + "/assets/labels");
        fs::create_directories(dir + "/assets/ui");
        // The tests rely on the 4:1 shape of this image: a label 40 high must come out 160 wide.
        Image(400, 100, 4).save_png(dir + "/assets/labels/wide.png");
        Image(64, 64, 4).save_png(dir + "/assets/ui/crosshair.png");
        set_game_dir(dir);
        // The cache is emptied after each folder change, here and in TearDown(), so that an image
        // loaded under one folder is not handed out under another.
        clear_asset_cache();
    }
    void TearDown() override { set_game_dir(old); clear_asset_cache(); }
};

// Puts the control under the root and lays out the whole tree. The tree takes ownership, so the
// returned pointer is good only while the tree lives. Canvas and window get the same size, which
// keeps design units equal to window pixels.
Control* laid_out(SceneTree& t, std::unique_ptr<Control> c, vec2 canvas = {1280, 720}) {
    Gui::get().design_size = canvas;
    Gui::get().window_size = canvas;
    Control* raw = t.root()->add_child(std::move(c));
    Gui::get().layout_all(t.root());
    return raw;
}
}

TEST(Anchoring, PointAnchorsTable) {
    // Position is anchor times canvas plus offset. In the first row x = 1280 - 200 = 1080 and y =
    // 720 - 60 = 660; in the last, 640 - 150 = 490 and 360 - 43 = 317.
    struct Case { float ax, ay, ox, oy, w, h; vec2 pos, size; };
    const Case cases[] = {
        {1, 1, -200, -60, 180, 48, {1080, 660}, {180, 48}},   // 20 from the right, 12 from the bottom
        {0.5f, 0, -310, 26, 620, 200, {330, 26}, {620, 200}},  // centred horizontally
        {0, 0, 10, 20, 0, 0, {10, 20}, {0, 0}},                // size from content (none)
        {0.5f, 0.5f, -150, -43, 300, 86, {490, 317}, {300, 86}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("row " + std::to_string(i));
        SceneTree t;
        auto ctl = std::make_unique<Control>();
        Ui::at(ctl.get(), c.ax, c.ay, c.ox, c.oy, c.w, c.h);
        Control* r = laid_out(t, std::move(ctl));
        EXPECT_EQ(r->global_position(), c.pos);
        EXPECT_EQ(r->size(), c.size);
    }
}

TEST(Anchoring, AtcCentresOnMinimumSizeAndFillCovers) {
    SceneTree t;
    auto b = Ui::blue_btn(300, 86);
    // The offsets are worked out here from the button's minimum size, half to each side: 300 / 2 =
    // 150 and 86 / 2 = 43. They are checked before any layout has run, so the size must be known
    // before this call.
    Ui::atc(b.get(), 0.5f, 0.5f, 0, 0);
    EXPECT_FLOAT_EQ(b->offset[0], -150); EXPECT_FLOAT_EQ(b->offset[1], -43);
    EXPECT_FLOAT_EQ(b->offset[2], 150);  EXPECT_FLOAT_EQ(b->offset[3], 43);
    auto parent = std::make_unique<Control>();
    Ui::at(parent.get(), 0, 0, 100, 100, 400, 300);
    auto* child = parent->add<ColorRect>();
    Ui::fill(child);
    laid_out(t, std::move(parent));
    // The child fills its parent, not the canvas, so it takes over the parent's corner and size.
    EXPECT_EQ(child->global_position(), vec2(100, 100));
    EXPECT_EQ(child->size(), vec2(400, 300));
}

TEST(Anchoring, MinimumSizeGrowsRightAndDown) {
    SceneTree t;
    auto c = std::make_unique<Control>();
    c->set_anchors(0.5f, 0.5f, 0.5f, 0.5f);
    // The anchor point is (640, 360), so the offsets ask for a 10x10 box at (650, 370). The larger
    // minimum size wins, and the top left corner stays where it is.
    c->set_offsets(10, 10, 20, 20);
    c->custom_minimum_size = vec2(50, 40);
    Control* r = laid_out(t, std::move(c));
    EXPECT_EQ(r->global_position(), vec2(650, 370));
    EXPECT_EQ(r->size(), vec2(50, 40));
}

TEST(InputRouting, StopTakesPassFallsThroughIgnoreIsSkipped) {
    SceneTree t;
    auto base = std::make_unique<Button>("Under");
    Ui::at(base.get(), 0, 0, 0, 0, 200, 200);
    Button* under = t.root()->add_child(std::move(base));
    auto over = std::make_unique<ColorRect>("Over");
    Ui::at(over.get(), 0, 0, 0, 0, 200, 200);
    // Added after the button and covering the same area, so it is the first to be offered the
    // touch.
    ColorRect* cover = t.root()->add_child(std::move(over));
    Gui::get().design_size = Gui::get().window_size = vec2(1280, 720);
    Gui::get().layout_all(t.root());

    struct Case { MouseFilter f; bool reaches_button; };
    for (const auto& c : {Case{MouseFilter::Stop, false}, Case{MouseFilter::Pass, true}, Case{MouseFilter::Ignore, true}}) {
        SCOPED_TRACE("mouse filter " + std::to_string(int(c.f)));
        cover->mouse_filter = c.f;
        int presses = 0;
        // The handler refers to this round's counter. It is disconnected at the end of the round,
        // before the counter goes out of scope.
        int id = under->pressed.connect([&] { ++presses; });
        InputEvent down; down.type = InputType::Touch; down.pressed = true; down.position = {50, 50};
        // Copied before the press is routed, so the release starts out unhandled.
        InputEvent up = down; up.pressed = false;
        Control* took = Gui::get().route(t.root(), down);
        Gui::get().route(t.root(), up);
        EXPECT_EQ(presses, c.reaches_button ? 1 : 0);
        // route() returns the control that took the event, which for Pass and Ignore is the button
        // underneath. The casts give both branches one pointer type.
        EXPECT_EQ(took, c.reaches_button ? static_cast<Control*>(under) : static_cast<Control*>(cover));
        EXPECT_TRUE(down.handled);
        under->pressed.disconnect(id);
        // Gui is shared by all rounds, so a touch still captured here would carry over into the
        // next one.
        Gui::get().release_all_captures();
    }
}

TEST(InputRouting, ReleaseOutsideGivesNoPressAndHiddenControlsTakeNothing) {
    SceneTree t;
    auto b = Ui::blue_btn(100, 50);
    Ui::at(b.get(), 0, 0, 0, 0, 100, 50);
    Button* btn = t.root()->add_child(std::move(b));
    Gui::get().design_size = Gui::get().window_size = vec2(1280, 720);
    Gui::get().layout_all(t.root());
    int pressed = 0, downs = 0, ups = 0;
    btn->pressed.connect([&] { ++pressed; });
    btn->button_down.connect([&] { ++downs; });
    btn->button_up.connect([&] { ++ups; });
    InputEvent d; d.type = InputType::Touch; d.pressed = true; d.position = {10, 10};
    InputEvent u = d; u.pressed = false; u.position = {500, 500};
    Gui::get().route(t.root(), d);
    Gui::get().route(t.root(), u);
    // The release at (500, 500) is far outside the 100x50 button, yet button_up still comes,
    // because the button holds the touch since the press. Only the press signal depends on where
    // the finger lifts.
    EXPECT_EQ(downs, 1); EXPECT_EQ(ups, 1); EXPECT_EQ(pressed, 0);
    btn->visible = false;
    InputEvent d2 = d;
    // The first event has already been routed, so its copy is reset. Otherwise the last check
    // would not tell who handled it.
    d2.handled = false;
    EXPECT_EQ(Gui::get().route(t.root(), d2), nullptr);
    EXPECT_FALSE(d2.handled);
}

TEST_F(AssetDir, LabelImageHeightAndAspect) {
    auto l = Ui::ar("wide", 40);
    EXPECT_EQ(l->custom_minimum_size, vec2(160, 40));
    EXPECT_EQ(l->texture->path(), "assets/labels/wide.png");
    auto missing = Ui::ar("no_such_key", 40);
    // A key without a file still gives a usable control, with no texture and no size. Centring a
    // zero size puts left and right on the same offset, 10.
    EXPECT_EQ(missing->texture, nullptr);
    EXPECT_EQ(missing->get_combined_minimum_size(), vec2(0, 0));
    Ui::atc(missing.get(), 0.5f, 0.5f, 10, 20);
    EXPECT_FLOAT_EQ(missing->offset[0], 10);
    EXPECT_FLOAT_EQ(missing->offset[2], 10);
}

TEST_F(AssetDir, RoundButtonAndContent) {
    auto r = Ui::round_btn(100, Ui::BLUE, "crosshair");
    EXPECT_FLOAT_EQ(r->style_normal.radius[0], 50);
    auto* g = dynamic_cast<TextureRect*>(r->child(0));
    ASSERT_NE(g, nullptr);
    // The icon spans -25 to 25, half the button's diameter of 100, although the image itself is 64
    // wide.
    EXPECT_FLOAT_EQ(g->offset[0], -25);
    EXPECT_FLOAT_EQ(g->offset[2], 25);
    auto b = Ui::blue_btn(300, 86);
    Ui::btn_content(b.get(), "wide", "", 40, 22, true);   // Arabic first but no Arabic key
    auto* box = b->child(0);
    // Images sit in a box that is the button's first child. One usable key must give exactly one
    // entry, with no blank one beside it.
    ASSERT_EQ(box->child_count(), 1);
    auto* only = dynamic_cast<TextureRect*>(box->child(0));
    ASSERT_TRUE(only && only->texture);
    EXPECT_EQ(only->texture->path(), "assets/labels/wide.png");
    auto empty = Ui::blue_btn(10, 10);
    Ui::btn_content(empty.get(), "", "");
    EXPECT_EQ(empty->child(0)->child_count(), 0);
}

TEST(UiKit, FlatShadowAndButtonStyles) {
    auto none = Ui::flat(Ui::BLUE);
    EXPECT_EQ(none.shadow_size, 0.0f);
    EXPECT_EQ(none.shadow_color.a, 0.0f);
    auto some = Ui::flat(Ui::BLUE, vec4(0), 0, 12, 6);
    EXPECT_EQ(some.shadow_offset, vec2(0, 4));
    EXPECT_FLOAT_EQ(some.shadow_color.a, 0.45f);
    auto b = Ui::blue_btn(10, 10, vec4(0.5f, 0.5f, 0.5f, 1));
    // Darkening scales towards black: 0.5 * (1 - 0.18) = 0.41. Lightening covers part of the way
    // to white: 0.5 + 0.5 * 0.42 = 0.71.
    EXPECT_NEAR(b->style_pressed.fill.r, 0.41f, 1e-5f);      // darkened by 0.18
    EXPECT_NEAR(b->style_normal.border_color.r, 0.71f, 1e-5f); // lightened by 0.42
    EXPECT_EQ(b->style_normal.border[0], 3.0f);
}

TEST(UiKit, DialogCarriesItsTwoButtonsUnconnected) {
    auto d = Ui::dialog("exit_q", "yes", "no");
    ASSERT_NE(d->yes(), nullptr);
    ASSERT_NE(d->no(), nullptr);
    EXPECT_NE(d->yes(), d->no());
    // Whoever opens the dialog has to connect its buttons. The Stop filter keeps touches from
    // falling through to the controls behind it.
    EXPECT_EQ(d->yes()->pressed.connection_count(), 0u);
    EXPECT_EQ(d->mouse_filter, MouseFilter::Stop);
    EXPECT_FLOAT_EQ(d->yes()->offset[0], -320);
    EXPECT_FLOAT_EQ(d->no()->offset[0], 20);
}

TEST(UiKit, ThousandsTable) {
    struct Case { long long n; const char* s; };
    // The cases lie on both sides of the first comma, 999 and 1000. The negative ones check that
    // the sign is not counted as a digit, which would turn -250 into "-,250".
    for (auto c : {Case{0, "0"}, Case{999, "999"}, Case{1000, "1,000"}, Case{1250, "1,250"},
                   Case{1000000, "1,000,000"}, Case{-250, "-250"}, Case{-1250, "-1,250"}})
        EXPECT_EQ(Ui::_fmt(c.n), c.s);
}
