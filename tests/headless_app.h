#pragma once
// The real window for tests that need it: off screen, without sound. Null when no GL 3.3
// context can be made (the caller skips).
#include <cstdlib>
#include <memory>
#include "platform/app.h"

inline std::unique_ptr<plat::App> headless_app(int width = 1280, int height = 720) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto app = std::make_unique<plat::App>();
    plat::AppConfig cfg;
    cfg.width = width;
    cfg.height = height;
    cfg.audio = false;
    if (!app->init(cfg)) return nullptr;
    return app;
}
