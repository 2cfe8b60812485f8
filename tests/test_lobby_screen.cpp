// The lobby's screen and modals: what it builds, the settings and the hero choice saved and
// applied, the map panel, the map selection and the matchmaking into `start_match`.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "art/island.h"
#include "battle/match.h"
#include "battle/player.h"
#include "platform/render/renderer.h"
#include "screen_fixture.h"
#include "screens/lobby.h"
#include "shell/ui.h"

using namespace plat;
using namespace game;

namespace {

// Opens a lobby with its matchmaking result captured in `matches` as (map, mode) pairs, so a test
// can see what would be started without entering a match.
struct LobbyScreen : screen_test::ScreenFixture {
    Lobby* lobby = nullptr;
    std::vector<std::pair<int, int>> matches;
    // The lobby made directly, its start_match recorded.
    void open_lobby(int map = 0) {
        start(true, 640, 360);
        // A return here leaves `lobby` null, and a fatal assertion inside a helper ends only that
        // helper. That is why the tests check `lobby` again after calling this.
        if (!app) return;
        // The map has to be set before the lobby opens: the backdrop is built from it, and a later
        // selection does not rebuild it.
        g->selected_map = map;
        auto l = std::make_unique<Lobby>();
        // Connected while the test still owns the lobby, because `std::move` below empties `l`;
        // afterwards the pointer returned by `open` is the one to use.
        l->start_match.connect([this](int m, int mode) { matches.push_back({m, mode}); });
        lobby = ctx().open(std::move(l));
        frames(2);
    }
    // The backdrop's layered ground, highest layer first: the plain ground under everything last.
    void expect_paving_top_down(int map, const char* name) {
        open_lobby(map);
        if (!lobby) return;
        // This local `g` hides the game object that the other methods reach under the same name.
        auto* g = dynamic_cast<MeshInstance3D*>(lobby->backdrop->find_child(name));
        ASSERT_TRUE(g && g->mesh);
        const std::vector<vec3> c = g->mesh->faces();
        ASSERT_GT(c.size(), 6u);
        // Heights may stay equal or fall along the corner list but not rise: 0.02, 0.02, 0 passes,
        // 0, 0.02 fails. The mesh's own order therefore puts higher layers before the ground they
        // cover.
        for (size_t i = 1; i < c.size(); ++i) EXPECT_LE(c[i].y, c[i - 1].y) << "corner " << i;
        EXPECT_FLOAT_EQ(c.back().y, 0.0f);
    }
    int overlay_count() const { return lobby->overlay->child_count(); }
    Button* button(const std::string& label) { return ctx()._find_btn(label); }
    // Looks in the topmost modal alone, so a button of the same name in a covered modal or on the
    // screen is not found. Call it again after a change that rebuilds the modal, since the old
    // pointer belongs to the replaced one.
    Button* named_in_top(const std::string& name) {
        Control* top = lobby->top_layer();
        return top ? top->find<Button>(name) : nullptr;
    }
    // Gives "" both for a missing label and for one with empty text, so compare it with the full
    // text expected.
    std::string line_text(const std::string& name) {
        Control* top = lobby->top_layer();
        auto* l = top ? top->find<Label>(name) : nullptr;
        return l ? l->text : "";
    }
};

} // namespace

TEST_F(LobbyScreen, BuildsItsScreenAroundTheDisplayedHero) {
    open_lobby();
    if (!lobby) return;
    ASSERT_NE(lobby->world, nullptr);
    EXPECT_EQ(lobby->world->name(), "LobbyWorld");
    ASSERT_TRUE(lobby->hero_disp);
    EXPECT_EQ(lobby->hero_disp->hero.id, g->hero().id);
    EXPECT_FLOAT_EQ(lobby->hero_disp->yaw, 180.0f);
    EXPECT_TRUE(lobby->cam->is_current());
    // Two hero objects exist side by side: `hero_disp` is the one on show, while `hero_node` is
    // present but hidden.
    ASSERT_TRUE(lobby->hero_node);
    EXPECT_FALSE(lobby->hero_node->visible);
    EXPECT_NE(lobby->world->find_child("HeroContact", false), nullptr);
    // Six menus named after their place, the wide PLAY, the badge of reached missions.
    for (int i = 0; i < 6; ++i) EXPECT_NE(lobby->screen_root()->find<Button>("six" + std::to_string(i)), nullptr) << i;
    Button* missions = lobby->screen_root()->find<Button>("six4");
    ASSERT_NE(missions->find_child("Badge"), nullptr);
    auto* count = dynamic_cast<Label*>(missions->find_child("Badge")->child(0));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->text, "2");   // [2, 1, 0, 0, 0]: two missions begun
    EXPECT_EQ(RunContext::_label_of(button("play_ar")), "play_ar");
    EXPECT_EQ(button("play"), nullptr);
    // The xp fill: 340 of 400.
    auto* fill = lobby->screen_root()->find<Panel>("XpFill");
    ASSERT_NE(fill, nullptr);
    // The bar is 284 design units wide, so 340 of 400 fills 241.4 of them; `S` turns that into
    // canvas units.
    EXPECT_NEAR(fill->size().x, lobby->S(284.0f * 340.0f / 400.0f), 0.01f);
    // Nothing the screen shows lies outside the canvas.
    const vec2 canvas = Gui::get().canvas_size();
    for (Button* b : ctx()._screen_buttons()) {
        const Rect2 r = b->global_rect();
        EXPECT_GE(r.position.x, 0) << b->name();
        EXPECT_GE(r.position.y, 0) << b->name();
        EXPECT_LE(r.position.x + r.size.x, canvas.x + 0.01f) << b->name();
        EXPECT_LE(r.position.y + r.size.y, canvas.y + 0.01f) << b->name();
    }
}

TEST_F(LobbyScreen, TheCityBackdropsPavingDrawsTopDown) { expect_paving_top_down(0, "CityGround"); }
TEST_F(LobbyScreen, TheDesertBackdropsSandDrawsTopDown) { expect_paving_top_down(1, "DesertGround"); }

TEST_F(LobbyScreen, BadgeAndXpFillFollowTheProfile) {
    // Does not use `open_lobby`, because the profile must be changed between starting the game and
    // building the lobby, which reads the badge and the fill from it.
    start(true, 640, 360);
    if (!app) return;
    g->mission_progress = {0, 0, 0, 0, 0};
    g->xp = 0;
    Lobby* l = ctx().open(std::make_unique<Lobby>());
    frames(1);
    EXPECT_EQ(l->screen_root()->find<Button>("six4")->find_child("Badge"), nullptr);
    // With no xp the fill still has a width: 11.36 is 4 percent of the 284 units, not 0.
    EXPECT_NEAR(l->screen_root()->find<Panel>("XpFill")->size().x, l->S(11.36f), 0.01f);
}

TEST_F(LobbyScreen, IslandBackdropPutsTheHeroOnItsGround) {
    open_lobby(2);
    if (!lobby) return;
    EXPECT_NEAR(lobby->hero_spot.x, 0.0f, 1e-6f);
    EXPECT_NEAR(lobby->hero_spot.z, 0.0f, 1e-6f);
    EXPECT_NEAR(lobby->hero_spot.y, Art::ground_h(g->terrain_grid, 0, 0), 1e-5f);
    // A height of exactly 0 would also match flat ground, so this makes sure that the terrain
    // really lifts the hero.
    EXPECT_GT(lobby->hero_spot.y, 0.0f);
    // The map choice afterwards leaves the backdrop.
    Object* map = lobby->backdrop->child(0);
    lobby->_select_map(0);
    EXPECT_EQ(lobby->backdrop->child(0), map);
}

TEST_F(LobbyScreen, SettingsAreAppliedAndSavedAtOnce) {
    open_lobby();
    if (!lobby) return;
    run(ctx()._tap(button("settings_ar")));
    ASSERT_EQ(overlay_count(), 1);
    // MEDIUM: saved, applied, and a fresh settings modal in place of the old one.
    run(ctx()._tap(named_in_top("MEDIUM")));
    frames(1);
    EXPECT_EQ(g->quality, 1);
    EXPECT_EQ(saved_profile().quality, 1);
    // Beyond the stored number, the running app and its renderer must have changed too, without a
    // restart or a new screen.
    EXPECT_TRUE(app->shadows_enabled());
    EXPECT_EQ(app->renderer()->shadow_map_size(), 1024);
    EXPECT_EQ(overlay_count(), 1);
    // Fetched anew from the rebuilt modal: the blue fill shows that it was built with the new
    // quality as its selection.
    EXPECT_EQ(named_in_top("MEDIUM")->style_normal.fill, Ui::BLUE);
    run(ctx()._tap(named_in_top("LOW")));
    frames(1);
    EXPECT_FALSE(app->shadows_enabled());
    EXPECT_EQ(saved_profile().quality, 0);
    // FIRST PERSON.
    run(ctx()._tap(named_in_top("FIRST PERSON")));
    frames(1);
    EXPECT_EQ(g->cam_mode, 1);
    EXPECT_EQ(saved_profile().cam_mode, 1);
    // The slider, dragged: every step saved.
    auto* slider = lobby->top_layer()->find<HSlider>("Sensitivity");
    ASSERT_NE(slider, nullptr);
    // One grabber radius in from the left edge is where the grabber's centre sits at the minimum,
    // so touching there sets 0.4.
    const vec2 p0 = slider->global_position() + vec2(slider->grabber_radius, slider->size().y / 2);
    const vec2 scale = ctx()._touch_scale;
    app->inject_touch(0, p0 * scale, true);
    frames(1);
    EXPECT_NEAR(g->sensitivity, 0.4, 1e-9);
    EXPECT_NEAR(saved_profile().sensitivity, 0.4, 1e-9);
    // A full slider width from `p0` ends one grabber radius past the right edge, so the value must
    // stop at the maximum of 2.0 rather than run on. Positions and the relative motion both take
    // the touch scale.
    app->inject_drag(0, (p0 + vec2(slider->size().x, 0)) * scale, vec2(slider->size().x, 0) * scale);
    frames(1);
    app->inject_touch(0, (p0 + vec2(slider->size().x, 0)) * scale, false);
    frames(1);
    EXPECT_NEAR(g->sensitivity, 2.0, 1e-9);
    EXPECT_NEAR(saved_profile().sensitivity, 2.0, 1e-9);
    // Closing loses nothing.
    run(ctx()._tap(named_in_top("Close")));
    frames(1);
    EXPECT_EQ(overlay_count(), 0);
    EXPECT_EQ(saved_profile().quality, 0);
}

TEST_F(LobbyScreen, PickingAHeroShowsItAtOnceAndSaves) {
    open_lobby();
    if (!lobby) return;
    run(ctx()._tap(button("collection_ar")));
    ASSERT_EQ(overlay_count(), 1);
    Control* top = lobby->top_layer();
    Button* pick = top->find_child("Hero_layla")->find<Button>("Select");
    ASSERT_NE(pick, nullptr);
    run(ctx()._tap(pick));
    frames(1);
    EXPECT_EQ(g->hero_index, 4);
    EXPECT_EQ(saved_profile().hero_index, 4);
    ASSERT_TRUE(lobby->hero_disp);
    EXPECT_EQ(lobby->hero_disp->hero.id, "layla");
    EXPECT_NEAR(glm::distance(lobby->hero_disp->global_position(), lobby->hero_spot + vec3(0, 0.045f, 0)), 0.0f, 0.05f);
    EXPECT_EQ(overlay_count(), 1);
    // The card's button changes its name from "Select" to "Equipped" in the rebuilt collection,
    // which replaces the old modal instead of stacking on it.
    EXPECT_NE(lobby->top_layer()->find_child("Hero_layla")->find<Button>("Equipped"), nullptr);
    // The equipped hero again: saved, shown again, the same hero.
    const int saves = g->saves_done;
    lobby->_pick_hero(4);
    frames(1);
    EXPECT_EQ(g->saves_done, saves + 1);
    EXPECT_EQ(lobby->hero_disp->hero.id, "layla");
}

TEST_F(LobbyScreen, MapSelectionAndMatchmaking) {
    open_lobby();
    if (!lobby) return;
    // Back leaves the chosen map as it was.
    lobby->_open_map_select();
    frames(1);
    run(ctx()._tap(named_in_top("Back")));
    frames(1);
    EXPECT_EQ(overlay_count(), 0);
    EXPECT_EQ(g->selected_map, 0);
    // Over an open modal: the island card frees both and searches.
    lobby->_open_shop();
    lobby->_open_map_select();
    frames(1);
    Button* pick = lobby->top_layer()->find_child("MapCard2")->find<Button>("Pick");
    run(ctx()._tap(pick));
    // The choice is stored by the tap itself; the overlay is checked after one more frame, when
    // the search panel is the sole modal left.
    EXPECT_EQ(g->selected_map, 2);
    frames(1);
    ASSERT_EQ(overlay_count(), 1);
    EXPECT_EQ(lobby->top_layer()->name(), "Searching");
    EXPECT_EQ(line_text("MapLine"), "VANTO ISLAND  -  SOLO");
    // Nothing may start after `quiet(125)`, and exactly one match must have started after 10 more.
    // A change to the length of the search has to move both numbers.
    quiet(125);
    EXPECT_TRUE(matches.empty());
    quiet(10);
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0], (std::pair<int, int>{2, 0}));
}

TEST_F(LobbyScreen, PlayStartsOnTheTileChosen) {
    open_lobby();
    if (!lobby) return;
    Panel* desert = lobby->screen_root()->find<Panel>("Tile1");
    run(ctx()._tap(desert->find<Button>("Pick")));
    EXPECT_EQ(g->selected_map, 1);
    // The border marks the choice: 4 on the selected tile and 2 on the others, so the old tile
    // must be redrawn along with the new one.
    EXPECT_FLOAT_EQ(desert->style.border[0], 4.0f);
    EXPECT_FLOAT_EQ(lobby->screen_root()->find<Panel>("Tile0")->style.border[0], 2.0f);
    // The modes only say "soon".
    run(ctx()._tap(lobby->screen_root()->find<Button>("Mode2")));
    EXPECT_EQ(g->mode, 0);
    EXPECT_EQ(lobby->screen_root()->find<Label>("Toast", false)->text, "قريباً");
    run(ctx()._tap(button("play_ar")));
    frames(1);
    EXPECT_EQ(line_text("MapLine"), "VANTO DESERT  -  SOLO");
    // Longer than the 135 that the search needs at most in the test above, so the match must have
    // been announced by now.
    quiet(140);
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0], (std::pair<int, int>{1, 0}));
    // The quality row, opened by its button.
    Control* row = lobby->screen_root()->find<Control>("QualityRow");
    EXPECT_FALSE(row->visible);
    lobby->_toggle_options();
    EXPECT_TRUE(row->visible);
}

TEST_F(LobbyScreen, AutoMapOpensTheMapSelectionAfterItsBuild) {
    start(true, 640, 360);
    if (!app) return;
    main_->goto_lobby(true);
    Lobby* l = current<Lobby>();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->overlay->child_count(), 0);   // not while it builds
    // The map selection is put off until the first frame after the build, so a caller that looks
    // for it right after `goto_lobby(true)` finds an empty overlay.
    frames(1);
    ASSERT_EQ(l->overlay->child_count(), 1);
    EXPECT_EQ(l->top_layer()->name(), "MapSelect");
}

// What the settings store, the next match takes: its player's camera and look sensitivity,
// and no sun shadows at the lowest quality.
TEST_F(LobbyScreen, SettingsReachTheNextMatch) {
    open_lobby();
    if (!lobby) return;
    lobby->_open_settings();
    lobby->_set_cam(1);
    lobby->_set_sens(1.75);
    lobby->_set_quality(0);
    // The settings have to be in place before this call, as the match's player is checked for the
    // values it took over from them.
    main_->goto_match(0, 0);
    auto* m = current<Match>();
    ASSERT_NE(m, nullptr);
    frames(2);
    ASSERT_TRUE(m->player);
    EXPECT_EQ(m->player->cam_mode, 1);
    // The profile is compared as a double and the player as a float; 1.75 is exact in both, so the
    // conversion cannot blur the comparison.
    EXPECT_FLOAT_EQ(m->player->sensitivity, 1.75f);
    EXPECT_FALSE(app->shadows_enabled());
    // Read after the match has begun, so this also shows that entering it did not write older
    // settings back over the saved ones.
    const PlayerProfile saved = saved_profile();
    EXPECT_EQ(saved.cam_mode, 1);
    EXPECT_DOUBLE_EQ(saved.sensitivity, 1.75);
    EXPECT_EQ(saved.quality, 0);
}

TEST_F(LobbyScreen, ExitDialogNoClosesYesSavesAndQuits) {
    open_lobby();
    if (!lobby) return;
    lobby->_confirm_exit();
    frames(1);
    ASSERT_EQ(overlay_count(), 1);
    run(ctx()._tap(button("no")));
    frames(1);
    EXPECT_EQ(overlay_count(), 0);
    EXPECT_FALSE(app->tree().quit_requested());
    lobby->_confirm_exit();
    frames(1);
    // Taken once the dialog is open, so the difference counts just the save made by the "yes" tap,
    // which happens even though no setting was changed.
    const int saves = g->saves_done;
    run(ctx()._tap(button("yes")), 3);
    EXPECT_EQ(g->saves_done, saves + 1);
    EXPECT_TRUE(app->tree().quit_requested());
}
