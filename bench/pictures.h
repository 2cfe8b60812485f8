#pragma once
// The picture benchmarks' window and captures: a wide, uncapped, silent window, and the next
// drawn frame saved as a PNG with a line that says where.
#include <cstdio>
#include <cstdlib>
#include <string>
#include "platform/app.h"
#include "platform/image.h"
#include "platform/node3d.h"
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
    cfg.wall_clock = true;  // frame times: each frame takes the time it takes
    cfg.audio = false;
    if (app.init(cfg)) return true;
    std::printf("BENCH no GL context; pictures skipped\n");
    return false;
}

// A daylight set: sky colour, ambient light and a sun whose shadows reach this far.
inline void daylight(plat::Object* world, float shadow_distance) {
    auto* env = world->add<plat::WorldEnvironment>("WorldEnv");
    env->env.background = glm::vec4(0.55f, 0.68f, 0.85f, 1);
    env->env.ambient_color = glm::vec3(0.42f, 0.46f, 0.58f);
    env->env.ambient_energy = 0.8f;
    auto* sun = world->add<plat::DirectionalLight3D>("Sun");
    sun->set_rotation_degrees(glm::vec3(-48, 28, 0));
    sun->light.energy = 1.3f;
    sun->light.color = glm::vec3(1.0f, 0.92f, 0.8f);
    sun->light.shadow = true;
    sun->light.shadow_splits = 2;
    sun->light.max_distance = shadow_distance;
}

// Pictures are drawn unless "--no-pictures" is given.
inline bool pictures_wanted(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--no-pictures") return false;
    return true;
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
