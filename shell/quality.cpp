/*
 * Maps a quality number to shadow settings and hands them to the running app; below 0 counts as 0,
 * above 2 as 2.
 */
#include "shell/quality.h"
#include "platform/app.h"

namespace game {

QualitySettings quality_settings(int quality) {
    if (quality <= 0) return {false, 1024};
    if (quality == 1) return {true, 1024};
    return {true, 2048};
}

void apply_quality(int quality) {
    plat::App* app = plat::App::get();
    if (!app) return;
    const QualitySettings q = quality_settings(quality);
    app->set_shadows_enabled(q.shadows);
    app->set_shadow_map_size(q.shadow_map_size);
}

} // namespace game
