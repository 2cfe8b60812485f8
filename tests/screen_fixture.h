#pragma once
// The real window (headless), Game and root for the screen tests, on a fresh profile in a
// data folder of the test's own (XDG_DATA_HOME), every frame one fixed 60 Hz step.
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include "platform/app.h"
#include "platform/os.h"
#include "diagnostics/run_context.h"
#include "root/main_root.h"
#include "shell/game.h"

namespace screen_test {

struct ScreenFixture : ::testing::Test {
    std::unique_ptr<plat::App> app;
    game::Main* main_ = nullptr;
    game::Game* g = nullptr;
    std::string data_dir;

    // With `with_root` false nothing but Game is added: the test builds its screens itself.
    void start(bool with_root = true, int width = 1280, int height = 720) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("ZIVRA_WALL_CLOCK");
        char tmpl[] = "/tmp/zivra-screens-XXXXXX";
        const char* d = mkdtemp(tmpl);
        ASSERT_NE(d, nullptr);
        data_dir = d;
        setenv("XDG_DATA_HOME", d, 1);
        plat::set_cmdline_args({});
        app = std::make_unique<plat::App>();
        plat::AppConfig cfg;
        cfg.audio = false;
        cfg.width = width;
        cfg.height = height;
        if (!app->init(cfg)) GTEST_SKIP() << "no GL context";
        g = app->tree().root()->add_child(std::make_unique<game::Game>());
        if (with_root) main_ = app->tree().root()->add_child(std::make_unique<game::Main>());
    }
    void TearDown() override {
        app.reset();
        if (!data_dir.empty()) std::filesystem::remove_all(data_dir);
    }
    void frames(int n) { for (int i = 0; i < n; ++i) app->step(); }
    // Frames of the fixed clock without drawing (input still goes to what was laid out last).
    void quiet(int n) { app->tree().fixed_frames(n, false); }
    template <class T> T* current() { return main_ ? dynamic_cast<T*>(main_->current.get()) : nullptr; }
    // Steps until the current screen is a T, at most `limit` frames.
    template <class T> T* until(int limit = 600) {
        for (int i = 0; i < limit && !current<T>(); ++i) app->step();
        return current<T>();
    }
    // The root's run context, its touches scaled from the design canvas to the window.
    game::RunContext& ctx() {
        game::RunContext& r = main_->run();
        r._touch_scale = app->window_size() / app->design_size();
        return r;
    }
    // Runs a task of the root's run context to its end (or `limit` frames).
    void run(plat::Task task, int limit = 600) {
        auto done = std::make_shared<bool>(false);
        app->tree().start(finish(std::move(task), done), main_);
        for (int i = 0; i < limit && !*done; ++i) app->step();
    }
    game::PlayerProfile saved_profile() {
        game::PlayerProfile p;
        game::load_profile_file(g->SAVE_PATH, p);
        return p;
    }

private:
    static plat::Task finish(plat::Task t, std::shared_ptr<bool> done) {
        co_await t;
        *done = true;
    }
};

} // namespace screen_test
