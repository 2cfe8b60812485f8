// The lobby's economy on a fresh profile in a data folder of the test's own: each rule pays
// once, a refusal changes nothing, every paying action saves at once; through the lobby's
// own operations and through taps on its buttons (a second tap on the same claim, two taps
// in one frame, a tap while the toast of the last one still shows).
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include "platform/assets.h"
#include "screen_fixture.h"
#include "screens/lobby.h"
#include "shell/meta_game.h"

using namespace plat;
using namespace game;

namespace {

struct LobbyEconomy : screen_test::ScreenFixture {
    Lobby* lobby = nullptr;
    void open_lobby() {
        start(true, 640, 360);
        if (!app) return;
        main_->goto_lobby(false);
        lobby = current<Lobby>();
        ASSERT_NE(lobby, nullptr);
        frames(2);   // laid out and drawn: taps find its buttons
    }
    std::string toast() const {
        auto* t = lobby->screen_root()->find<Label>("Toast", false);
        return t ? t->text : "";
    }
    float toast_alpha() const { return lobby->screen_root()->find<Label>("Toast", false)->modulate.a; }
    int overlay_count() const { return lobby->overlay->child_count(); }
    Button* in_top(const std::string& row, const std::string& button) {
        Control* top = lobby->top_layer();
        Object* r = top ? top->find_child(row) : nullptr;
        return r ? r->find<Button>(button) : nullptr;
    }
    // Press and release on a control, twice, all inside one frame.
    void double_tap_in_one_frame(Control* c) {
        const vec2 p = (c->global_position() + c->size() * 0.5f) * ctx()._touch_scale;
        for (int i = 0; i < 2; ++i) {
            app->inject_touch(0, p, true);
            app->inject_touch(0, p, false);
        }
        frames(1);
    }
    static int today() {
        const LocalDateTime d = local_now();
        return date_key(d.year, d.month, d.day);
    }
};

} // namespace

TEST_F(LobbyEconomy, RulesPayOnceAndEveryPaymentIsSavedAtOnce) {
    open_lobby();
    if (!lobby) return;
    // A fresh profile: the defaults, and no file until the first change.
    EXPECT_EQ(g->coins, 1250);
    EXPECT_EQ(g->gems, 48);
    EXPECT_FALSE(file_exists(g->SAVE_PATH));
    EXPECT_EQ(g->SAVE_PATH.rfind(data_dir, 0), 0u);
    struct Row {
        const char* what;
        std::function<bool()> act;
        bool paid;
        int coins, gems;
        const char* toast;   // "" when none is shown
    } rows[] = {
        {"buy with coins", [&] { return lobby->_buy(900, "coins", nullptr, "skin_vanto"); }, true, 350, 48, "OK  -900"},
        {"buy an owned item", [&] { return lobby->_buy(900, "coins", nullptr, "skin_vanto"); }, false, 350, 48, "OK"},
        {"gems short", [&] { return lobby->_buy(120, "gems", nullptr, "skin_shabah"); }, false, 350, 48, "-120"},
        {"coins short", [&] { return lobby->_buy(999999, "coins", nullptr, "chute_royal"); }, false, 350, 48, "-999999"},
        {"tier 1", [&] { return lobby->_claim_tier(0, 200, ""); }, true, 550, 48, "OK"},
        {"tier 1 again", [&] { return lobby->_claim_tier(0, 200, ""); }, false, 550, 48, ""},
        {"tier 5 above the level", [&] { return lobby->_claim_tier(4, 1500, ""); }, false, 550, 48, ""},
        {"tier 6 above the level", [&] { return lobby->_claim_tier(5, 0, "skin_malik"); }, false, 550, 48, ""},
        {"mission below its goal", [&] { return lobby->_claim_mission(0, 150); }, false, 550, 48, ""},
        {"mission reached", [&] { g->mission_progress[0] = 7; return lobby->_claim_mission(0, 150); }, true, 700, 48, "+150"},
        {"mission again", [&] { return lobby->_claim_mission(0, 150); }, false, 700, 48, ""},
        {"daily gift", [&] { return lobby->_claim_daily(today()); }, true, 800, 48, "+100"},
        {"daily gift again", [&] { return lobby->_claim_daily(today()); }, false, 800, 48, ""},
        {"tier 6 with its skin owned", [&] { g->level = 18; g->owned.push_back("skin_malik");
                                               return lobby->_claim_tier(5, 0, "skin_malik"); }, true, 1300, 48, "OK"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        lobby->screen_root()->find<Label>("Toast", false)->text = "";
        const int saves = g->saves_done;
        EXPECT_EQ(r.act(), r.paid);
        EXPECT_EQ(g->coins, r.coins);
        EXPECT_EQ(g->gems, r.gems);
        EXPECT_EQ(g->saves_done - saves, r.paid ? 1 : 0);   // saved at once, and once
        EXPECT_EQ(toast(), r.toast);
        if (r.paid) {
            EXPECT_EQ(saved_profile(), g->profile());
        }
        frames(1);
    }
    EXPECT_TRUE(g->has_item("skin_vanto"));
    EXPECT_FALSE(g->has_item("skin_shabah"));
    EXPECT_FALSE(g->has_item("chute_royal"));
    EXPECT_EQ(g->daily_day, today());
}

// A claim tapped twice: the first tap pays and opens a fresh battle pass over the pressed
// one; the second tap at the same place meets the fresh one's claimed button. Two taps in
// one frame meet the same live button twice: the rule pays once.
TEST_F(LobbyEconomy, SecondTapOnTheSameClaimPaysOnce) {
    open_lobby();
    if (!lobby) return;
    Button* bp = ctx()._find_btn("battlepass_ar");
    ASSERT_NE(bp, nullptr);
    run(ctx()._tap(bp));
    ASSERT_EQ(overlay_count(), 1);
    Button* claim = in_top("Tier1", "Claim");
    ASSERT_NE(claim, nullptr);
    EXPECT_EQ(RunContext::_label_of(claim), "claim");
    run(ctx()._tap(claim));
    EXPECT_EQ(g->coins, 1250 + 200);
    EXPECT_EQ(g->bp_claimed[0], 1);
    EXPECT_EQ(overlay_count(), 2);
    EXPECT_EQ(saved_profile().coins, 1450);
    frames(1);
    Button* again = in_top("Tier1", "Claim");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(RunContext::_label_of(again), "claimed");
    run(ctx()._tap(again));
    EXPECT_EQ(g->coins, 1450);
    EXPECT_EQ(overlay_count(), 2);

    Button* tier2 = in_top("Tier2", "Claim");
    ASSERT_NE(tier2, nullptr);
    double_tap_in_one_frame(tier2);
    EXPECT_EQ(g->coins, 1450 + 400);
    EXPECT_EQ(g->bp_claimed[1], 1);
    EXPECT_EQ(saved_profile().coins, 1850);
}

// The second toast replaces the first at once and keeps its own fade.
TEST_F(LobbyEconomy, TapWhileTheLastToastStillShows) {
    open_lobby();
    if (!lobby) return;
    g->mission_progress = {5, 3, 0, 0, 0};
    lobby->_open_missions();
    frames(1);
    run(ctx()._tap(in_top("Mission1", "Claim")));
    EXPECT_EQ(toast(), "+150");
    EXPECT_FLOAT_EQ(toast_alpha(), 1.0f);
    frames(20);   // a third of a second: the first toast still shows in full
    EXPECT_FLOAT_EQ(toast_alpha(), 1.0f);
    run(ctx()._tap(in_top("Mission2", "Claim")));
    EXPECT_EQ(toast(), "+300");
    EXPECT_EQ(g->coins, 1250 + 150 + 300);
    EXPECT_EQ(saved_profile().coins, 1700);
    frames(28);   // the first fade would have begun by now; the second one waits its 0.6 s
    EXPECT_FLOAT_EQ(toast_alpha(), 1.0f);
    frames(140);
    EXPECT_LT(toast_alpha(), 0.01f);
}

// Two taps in one frame on a menu button open its modal once.
TEST_F(LobbyEconomy, DoubleTapOnAMenuOpensOneModal) {
    open_lobby();
    if (!lobby) return;
    Button* shop = ctx()._find_btn("shop_ar");
    ASSERT_NE(shop, nullptr);
    double_tap_in_one_frame(shop);
    EXPECT_EQ(overlay_count(), 1);
    frames(1);
    // The modal now covers the menu: a later tap there reaches the modal, not the menu.
    run(ctx()._tap(shop));
    EXPECT_EQ(overlay_count(), 1);
}

// The daily modal closed before its claim lands (a harness calling the claim, a second tap):
// the gift pays once and nothing is freed twice.
TEST_F(LobbyEconomy, DailyClaimWhoseModalIsGonePaysOnce) {
    open_lobby();
    if (!lobby) return;
    lobby->_open_daily();
    frames(1);
    Ref<Control> layer(lobby->top_layer());
    ASSERT_TRUE(layer);
    Button* back = layer->find<Button>("Close");
    ASSERT_NE(back, nullptr);
    run(ctx()._tap(back));
    frames(1);
    EXPECT_FALSE(layer);                          // closed and freed
    EXPECT_TRUE(lobby->_claim_daily(today(), layer));
    EXPECT_FALSE(lobby->_claim_daily(today(), layer));
    EXPECT_EQ(g->coins, 1350);

    // Open again (already claimed: an inert button) and claim directly twice with the live layer.
    g->daily_day = -1;
    lobby->_open_daily();
    frames(1);
    Ref<Control> live(lobby->top_layer());
    EXPECT_TRUE(lobby->_claim_daily(today(), live));
    EXPECT_FALSE(lobby->_claim_daily(today(), live));
    frames(2);
    EXPECT_FALSE(live);
    EXPECT_EQ(g->coins, 1450);
    EXPECT_EQ(saved_profile().coins, 1450);
    EXPECT_EQ(overlay_count(), 0);
}
