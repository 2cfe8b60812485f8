// A player's road through the front end, headless, by synthetic touches on the real input
// path: splash, lobby, every menu and card opened and closed again, the hero selection, the
// lobby with its map selection, a map card, the matchmaking and the match. The screens'
// printed lines and captures are checked on the way, and every label image and glyph the
// screens asked for exists.
#include <gtest/gtest.h>
#include <string>
#include "battle/match.h"
#include "battle/player.h"
#include "platform/assets.h"
#include "platform/image.h"
#include "screen_fixture.h"
#include "screens/hero_select.h"
#include "screens/lobby.h"
#include "screens/splash.h"
#include "screens/warm_up.h"
#include "shell/ui.h"

using namespace plat;
using namespace game;

namespace {

struct FrontEndWalk : screen_test::ScreenFixture {
    void capture(const std::string& name) {
        run(ctx()._capture(name));
        ImageRef img = Image::load_file(RunContext::shots_dir() + "/" + name + ".png");
        ASSERT_NE(img, nullptr) << name;
        EXPECT_EQ(img->width(), 640) << name;
        EXPECT_EQ(img->height(), 360) << name;
    }
};

} // namespace

TEST_F(FrontEndWalk, SplashLobbyMenusHeroSelectionMapMatchmakingMatch) {
    Ui::clear_missing_images();
    testing::internal::CaptureStdout();
    start(true, 640, 360);
    if (!app) {
        testing::internal::GetCapturedStdout();
        return;
    }
    ASSERT_NE(current<Splash>(), nullptr);
    Lobby* lobby = until<Lobby>(200);
    ASSERT_NE(lobby, nullptr);
    EXPECT_FALSE(lobby->auto_map);
    ASSERT_NE(hero_cache(*g), nullptr);
    EXPECT_EQ(hero_cache(*g)->size(), 8u);
    ASSERT_NE(city_cache(*g), nullptr);
    frames(2);
    capture("walk_lobby");

    // Every menu, card and money chip: one modal opens, its back button closes it.
    struct Entry { const char* label; const char* title; } entries[] = {
        {"ranked_ar", "ranked_ar"},    {"collection_ar", "collection_title"}, {"shop_ar", "shop_title"},
        {"battlepass_ar", "bp_title"}, {"missions_ar", "missions_title"},     {"settings_ar", "settings_title"},
        {"star", "login_reward"},      {"trophy", "achieve"},                 {"list", "missions_title"},
        {"gift", "shop_title"},        {"plus", "shop_title"},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.label);
        Button* b = ctx()._find_btn(e.label);
        ASSERT_NE(b, nullptr);
        run(ctx()._tap(b));
        ASSERT_EQ(lobby->overlay->child_count(), 1);
        EXPECT_EQ(lobby->top_layer()->name(), std::string("Modal_") + e.title);
        capture(std::string("walk_") + e.title);
        Button* back = ctx()._find_btn("back");
        ASSERT_NE(back, nullptr);
        run(ctx()._tap(back));
        frames(1);
        EXPECT_EQ(lobby->overlay->child_count(), 0);
    }

    // The hero selection (the capture modes open it; the lobby changes heroes itself).
    main_->goto_hero_select();
    HeroSelect* hs = current<HeroSelect>();
    ASSERT_NE(hs, nullptr);
    frames(12);   // the portraits
    capture("walk_select");
    run(ctx()._tap(hs->cards[5].button));
    EXPECT_EQ(saved_profile().hero_index, 5);
    run(ctx()._tap(hs->confirm_button));
    lobby = current<Lobby>();
    ASSERT_NE(lobby, nullptr);
    EXPECT_TRUE(lobby->auto_map);
    frames(2);
    ASSERT_EQ(lobby->overlay->child_count(), 1);
    EXPECT_EQ(lobby->top_layer()->name(), "MapSelect");
    EXPECT_EQ(lobby->hero_disp->hero.id, "barq");
    capture("walk_map");

    // The island card: searching, then the match on the island.
    Button* island = lobby->top_layer()->find_child("MapCard2")->find<Button>("Pick");
    ASSERT_EQ(RunContext::_label_of(island), "confirm");
    run(ctx()._tap(island));
    frames(1);
    EXPECT_EQ(lobby->top_layer()->name(), "Searching");
    capture("walk_searching");
    Match* match = until<Match>(200);
    ASSERT_NE(match, nullptr);
    EXPECT_EQ(g->selected_map, 2);
    frames(2);
    capture("walk_match");

    const std::string out = testing::internal::GetCapturedStdout();
    for (const char* line : {"LOBBY DISPLAY vanto at", "LOBBY DISPLAY barq at", "LOBBYDIAG map=0 ", "DISPR ",
                             "SHOT_SAVED walk_lobby 640x360", "SHOT_SAVED walk_shop_title 640x360",
                             "SHOT_SAVED walk_select 640x360", "SHOT_SAVED walk_match 640x360"})
        EXPECT_NE(out.find(line), std::string::npos) << line;
    EXPECT_TRUE(Ui::missing_images().empty()) << Ui::missing_images().front();
}
