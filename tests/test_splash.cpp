// The splash's staged warm-up, what it leaves on Game, and a splash freed in the middle.
#include <gtest/gtest.h>
#include <vector>
#include "screen_fixture.h"
#include "screens/lobby.h"
#include "screens/splash.h"
#include "screens/warm_up.h"

using namespace plat;
using namespace game;

namespace {

struct SplashTest : screen_test::ScreenFixture {
    // The bar's values frame by frame, until `finished` or `limit` frames.
    std::vector<int> watch(Splash* s, int limit, int* finished_count) {
        std::vector<int> seen{int(s->bar->value)};
        s->finished.connect([finished_count] { ++*finished_count; });
        for (int i = 0; i < limit; ++i) {
            app->step();
            if (int(s->bar->value) != seen.back()) seen.push_back(int(s->bar->value));
            if (*finished_count) break;
        }
        return seen;
    }
};

bool in_any_scene(const Node3D* n) { return n && n->is_inside_tree(); }

} // namespace

TEST_F(SplashTest, StagesRunToOneFinishedAndLeaveTheCaches) {
    start(false);
    auto* s = app->tree().root()->add_child(std::make_unique<Splash>());
    ASSERT_NE(s->bar, nullptr);
    EXPECT_EQ(s->pct->text, "0%");
    int finished = 0;
    const std::vector<int> seen = watch(s, 120, &finished);
    EXPECT_EQ(seen, (std::vector<int>{0, 6, 22, 46, 78, 94, 100}));
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(s->pct->text, "100%");
    frames(30);
    EXPECT_EQ(finished, 1);   // once

    const HeroCache* heroes = hero_cache(*g);
    ASSERT_NE(heroes, nullptr);
    ASSERT_EQ(heroes->size(), 8u);
    for (const auto& h : *heroes) EXPECT_FALSE(in_any_scene(h.get()));
    const MapRecord* city = city_cache(*g);
    ASSERT_NE(city, nullptr);
    ASSERT_NE(city->node, nullptr);
    EXPECT_FALSE(in_any_scene(city->node.get()));
    EXPECT_EQ(city->spawns.size(), 28u);
}

TEST_F(SplashTest, CaptureModeStopsAtSixtyTwoWithoutTheCity) {
    start(false);
    auto sp = std::make_unique<Splash>();
    sp->demo_mode = "splash";
    auto* s = app->tree().root()->add_child(std::move(sp));
    int finished = 0;
    const std::vector<int> seen = watch(s, 120, &finished);
    EXPECT_EQ(seen, (std::vector<int>{0, 6, 22, 46, 62}));
    EXPECT_EQ(s->pct->text, "62%");
    EXPECT_EQ(finished, 0);
    EXPECT_NE(hero_cache(*g), nullptr);
    EXPECT_EQ(city_cache(*g), nullptr);
}

// A splash replaced in the middle of its warm-up (the root's screen change, a capture run
// moving on) never resumes: no later stage runs, nothing is sent.
TEST_F(SplashTest, FreedSplashNeverResumes) {
    start(true);
    Splash* s = current<Splash>();
    ASSERT_NE(s, nullptr);
    int finished = 0;
    s->finished.connect([&finished] { ++finished; });
    for (int i = 0; i < 10 && s->bar->value < 22; ++i) app->step();
    ASSERT_EQ(s->bar->value, 22);   // past the shared assets, before the figures
    Ref<Object> gone(s);
    main_->goto_lobby(false);   // frees the splash at the end of the frame
    frames(60);
    EXPECT_FALSE(gone);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(hero_cache(*g), nullptr);
    EXPECT_EQ(city_cache(*g), nullptr);
    EXPECT_NE(current<Lobby>(), nullptr);
}

// The caches belong to Game: a new one frees the old, and Game takes them along at exit.
TEST_F(SplashTest, CachesAreFreedWhenReplacedAndWithGame) {
    start(false);
    warm_city(*g);
    warm_hero_cache(*g);
    Ref<Node3D> city1(city_cache(*g)->node.get());
    Ref<Node3D> hero1((*hero_cache(*g))[0].get());
    ASSERT_TRUE(city1);
    ASSERT_TRUE(hero1);
    warm_city(*g);
    warm_hero_cache(*g);
    EXPECT_FALSE(city1);
    EXPECT_FALSE(hero1);
    Ref<Node3D> city2(city_cache(*g)->node.get());
    Ref<Node3D> hero2((*hero_cache(*g))[7].get());
    ASSERT_TRUE(city2);
    app.reset();   // Game goes with the tree
    EXPECT_FALSE(city2);
    EXPECT_FALSE(hero2);
}
