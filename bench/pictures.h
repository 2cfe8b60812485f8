#pragma once
// The picture benchmarks' window and captures: a wide, uncapped, silent window, and the next
// drawn frame saved as a PNG with a line that says where.
#include <cstdio>
#include <cstdlib>
#include <string>
#include "platform/app.h"
#include "platform/image.h"
#include "platform/os.h"

namespace bench {

// Before anything is built: large blocks stay on the heap as App::init keeps them, and the
// window is off-screen and silent unless the caller chose a video driver.
inline void start_headless() {
    plat::keep_large_blocks_on_heap();
    setenv("SDL_VIDEODRIVER", getenv("SDL_VIDEODRIVER") ? getenv("SDL_VIDEODRIVER") : "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// False (with a line) when there is no GL context to draw with.
inline bool open_picture_window(plat::App& app, int w = 1600, int h = 700) {
    plat::AppConfig cfg;
    cfg.width = w;
    cfg.height = h;
    cfg.design_width = w;
    cfg.design_height = h;
    cfg.uncapped = true;
    cfg.audio = false;
    if (app.init(cfg)) return true;
    std::printf("BENCH no GL context; pictures skipped\n");
    return false;
}

inline bool shoot(plat::App& app, const std::string& path) {
    app.request_capture();
    app.step();
    plat::ImageRef img = app.last_capture();
    if (!img) { std::printf("BENCH capture failed: no frame\n"); return false; }
    if (!img->save_png(path)) { std::printf("BENCH capture failed: %s\n", path.c_str()); return false; }
    std::printf("BENCH saved %s %dx%d\n", path.c_str(), img->width(), img->height());
    return true;
}

} // namespace bench
