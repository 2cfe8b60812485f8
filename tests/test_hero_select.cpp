// The hero selection: its stat bars, a card saving its hero at once, confirm and back, the
// highlights and lights, and the portraits drawn off-screen one frame after another.
#include <gtest/gtest.h>
#include "screen_fixture.h"
#include "screens/hero_select.h"
#include "shell/ui.h"

using namespace plat;
using namespace game;

TEST(HeroStats, BarsTable) {
    struct Case { const char* what; int hp; float speed, armor; float bars[3]; } cases[] = {
        {"full", 140, 1.35f, 0.28f, {1, 1, 1}},
        {"past full", 200, 2.0f, 0.5f, {1, 1, 1}},
        {"empty speed", 70, 0.8f, 0.0f, {0.5f, 0, 0}},
        {"slower than empty", 70, 0.5f, 0.0f, {0.5f, 0, 0}},
        {"vanto", 100, 1.0f, 0.1f, {100.0f / 140, 0.2f / 0.55f, 0.1f / 0.28f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeroRow h;
        h.hp = c.hp;
        h.speed = c.speed;
        h.armor = c.armor;
        const auto b = hero_stat_bars(h);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(b[size_t(i)], c.bars[i], 1e-5f) << i;
    }
}

namespace {

struct HeroSelectTest : screen_test::ScreenFixture {
    HeroSelect* hs = nullptr;
    int confirmed = 0, backs = 0;
    void open(int hero_index = 0) {
        start(true, 640, 360);
        if (!app) return;
        g->hero_index = hero_index;
        auto s = std::make_unique<HeroSelect>();
        s->confirmed.connect([this] { ++confirmed; });
        s->back.connect([this] { ++backs; });
        hs = ctx().open(std::move(s));
        frames(1);
    }
    int gold_cards() const {
        int n = 0;
        for (const auto& c : hs->cards) n += c.panel->style.border_color == Ui::GOLD && c.panel->style.border[0] == 3.0f;
        return n;
    }
};

} // namespace

TEST_F(HeroSelectTest, CardSavesAtOnceBackSavesNothing) {
    open(12);   // clamped, as the hero lookup clamps it
    if (!hs) return;
    EXPECT_EQ(hs->idx, 7);
    EXPECT_EQ(gold_cards(), 1);
    run(ctx()._tap(hs->cards[2].button));
    EXPECT_EQ(hs->idx, 2);
    EXPECT_EQ(g->hero_index, 2);
    EXPECT_EQ(saved_profile().hero_index, 2);
    EXPECT_EQ(gold_cards(), 1);
    EXPECT_EQ(hs->cards[2].panel->style.border_color, Ui::GOLD);
    EXPECT_EQ(hs->en_label->text, "SHABAH");
    // The rim light takes the new hero's accent; the ring keeps the first one's.
    EXPECT_EQ(hs->rim->light.color, vec3(g->heroes[2].accent));
    auto* ring_mat = dynamic_cast<StandardMaterial*>(hs->ring->active_material(0).get());
    ASSERT_NE(ring_mat, nullptr);
    EXPECT_EQ(vec3(ring_mat->emission), vec3(g->heroes[7].accent));
    const int saves = g->saves_done;
    run(ctx()._tap(hs->back_button));
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(confirmed, 0);
    EXPECT_EQ(g->saves_done, saves);
    EXPECT_EQ(saved_profile().hero_index, 2);
}

TEST_F(HeroSelectTest, ConfirmSavesTheHeroShownOnOpening) {
    open(3);
    if (!hs) return;
    const int saves = g->saves_done;
    run(ctx()._tap(hs->confirm_button));
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(g->saves_done, saves + 1);
    EXPECT_EQ(saved_profile().hero_index, 3);
}

TEST_F(HeroSelectTest, PortraitsArriveOnePerDrawnFrameAndUpright) {
    open(0);
    if (!hs) return;
    int frames_taken = 1;
    while (frames_taken < 60 && !hs->portraits.back()) {
        const size_t had = size_t(std::count_if(hs->portraits.begin(), hs->portraits.end(), [](auto& t) { return bool(t); }));
        frames(1);
        ++frames_taken;
        const size_t now = size_t(std::count_if(hs->portraits.begin(), hs->portraits.end(), [](auto& t) { return bool(t); }));
        EXPECT_LE(now, had + 1);   // never two in one frame
    }
    EXPECT_GE(frames_taken, 8);
    for (size_t i = 0; i < hs->portraits.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(hs->portraits[i]);
        EXPECT_EQ(hs->cards[i].pic->texture, hs->portraits[i]);
        ImageRef img = hs->portraits[i]->image();
        ASSERT_TRUE(img);
        EXPECT_EQ(img->width(), 192);
        EXPECT_EQ(img->height(), 240);
        // The figure stands in the middle, head up: opaque at its chest, clear in the corners,
        // and narrower near its top (the head) than a third of the way down (arms and rifle).
        EXPECT_GT(img->get_pixel(96, 100).a, 0.5f);
        EXPECT_LT(img->get_pixel(2, 2).a, 0.05f);
        EXPECT_LT(img->get_pixel(189, 237).a, 0.05f);
        auto width = [&](int y) { int n = 0; for (int x = 0; x < 192; ++x) n += img->get_pixel(x, y).a > 0.5f; return n; };
        int top = 0, bottom = 239;
        while (top < 239 && width(top) == 0) ++top;
        while (bottom > top && width(bottom) == 0) --bottom;
        const int h = bottom - top;
        ASSERT_GT(h, 120);
        EXPECT_LT(width(top + h / 12), width(top + h * 35 / 100));
    }
    frames(2);
    EXPECT_EQ(hs->find_child("PortraitTarget"), nullptr);   // the render target goes afterwards
}

TEST_F(HeroSelectTest, LeavingBeforeTheLastPortraitEndsTheCapture) {
    open(0);
    if (!hs) return;
    frames(2);
    Ref<Object> gone(hs);
    main_->goto_lobby(false);
    frames(20);
    EXPECT_FALSE(gone);
}
