// The real root, screens and window, run in-process headless: the fade-in and every
// screen change of normal play.
#include <gtest/gtest.h>
#include <cstdlib>
#include "battle/match.h"
#include "platform/app.h"
#include "platform/os.h"
#include "screens/hero_select.h"
#include "screens/lobby.h"
#include "screens/splash.h"
#include "shell/game.h"
#include "root/main_root.h"

using namespace plat;
using namespace game;

namespace {
struct Shell : ::testing::Test {
    std::unique_ptr<App> app;
    Main* main_ = nullptr;
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("ZIVRA_WALL_CLOCK");   // every frame 1/60 s: the flow is counted in frames
        set_cmdline_args({});
        app = std::make_unique<App>();
        AppConfig cfg;
        cfg.audio = false;
        if (!app->init(cfg)) GTEST_SKIP() << "no GL context";
        app->tree().root()->add_child(std::make_unique<Game>());
        main_ = app->tree().root()->add_child(std::make_unique<Main>());
    }
    void TearDown() override { app.reset(); }
    double mean_luma() {
        app->request_capture();
        app->step();
        ImageRef img = app->last_capture();
        if (!img) return -1;
        double s = 0; long n = 0;
        for (int y = 0; y < img->height(); y += 8)
            for (int x = 0; x < img->width(); x += 8) { auto c = img->get_pixel(x, y); s += c.r + c.g + c.b; ++n; }
        return s / (3.0 * double(n));
    }
    template <class T> T* current() { return dynamic_cast<T*>(main_->current.get()); }
    void frames(int n) { for (int i = 0; i < n; ++i) app->step(); }
};
}

TEST_F(Shell, FadesInFromBlackOverTheSplash) {
    double first = mean_luma();
    EXPECT_GE(first, 0.0);
    EXPECT_LT(first, 0.02);                    // the first frame is the black fade
    ASSERT_NE(current<Splash>(), nullptr);
    ASSERT_TRUE(app->fixed_clock());           // headless: every frame is 1/60 s
    frames(43);                                // 0.7 s of fade and one frame more
    EXPECT_NEAR(main_->fade->color.a, 0.0f, 1e-4f);
    EXPECT_GT(mean_luma(), first + 0.05);      // the screen under it shows
}

TEST_F(Shell, ScreenFlowFollowsNotifications) {
    ASSERT_NE(current<Splash>(), nullptr);
    for (int i = 0; i < 40 && !current<Lobby>(); ++i) app->step();   // splash finishes by itself
    Lobby* lobby = current<Lobby>();
    ASSERT_NE(lobby, nullptr);
    EXPECT_FALSE(lobby->auto_map);

    Game::get()->selected_map = 2;
    lobby->start_match.emit(0, 0);             // arguments are not used
    Match* m1 = current<Match>();
    ASSERT_NE(m1, nullptr);
    Ref<Object> old(m1);
    m1->exit_to_lobby.emit(true);              // again: a new match
    Match* m2 = current<Match>();
    ASSERT_NE(m2, nullptr);
    EXPECT_NE(m2, m1);
    EXPECT_TRUE(is_instance_valid(old));       // the old one goes at the end of the frame
    app->step();
    EXPECT_FALSE(is_instance_valid(old));
    EXPECT_EQ(Game::get()->selected_map, 2);

    m2->exit_to_lobby.emit(false);
    ASSERT_NE(current<Lobby>(), nullptr);
    main_->goto_hero_select();
    HeroSelect* hs = current<HeroSelect>();
    ASSERT_NE(hs, nullptr);
    hs->confirmed.emit();
    ASSERT_NE(current<Lobby>(), nullptr);
    EXPECT_TRUE(current<Lobby>()->auto_map);
    main_->goto_hero_select();
    current<HeroSelect>()->back.emit();
    ASSERT_NE(current<Lobby>(), nullptr);
    EXPECT_FALSE(current<Lobby>()->auto_map);
}

TEST_F(Shell, ClearEmptiesCurrentAtOnce) {
    Ref<Object> splash(main_->current.get());
    main_->_clear();
    EXPECT_EQ(main_->current.get(), nullptr);
    EXPECT_TRUE(is_instance_valid(splash));
    app->step();
    EXPECT_FALSE(is_instance_valid(splash));
}

TEST_F(Shell, StartButtonIsFoundByItsLabelAndTapped) {
    for (int i = 0; i < 40 && !current<Lobby>(); ++i) app->step();
    ASSERT_NE(current<Lobby>(), nullptr);
    app->step();
    EXPECT_EQ(main_->run()._find_btn("play"), nullptr);
    Button* play = main_->run()._find_btn("play_ar");
    ASSERT_NE(play, nullptr);
    EXPECT_FLOAT_EQ(play->size().x, current<Lobby>()->S(692));   // the widest button, at the lobby's scale
    for (Button* b : main_->run()._screen_buttons()) EXPECT_LE(b->size().x, play->size().x);
    app->tree().start(main_->run()._tap(play), main_);
    frames(4);
    // The matchmaking bar runs 2.2 s (132 frames), then the match follows.
    frames(125);
    EXPECT_EQ(current<Match>(), nullptr);
    frames(10);
    EXPECT_NE(current<Match>(), nullptr);
}
