// Map build times, and frame cost of the city and the desert seen from above and from a
// player's eyes, with the sun's shadows as a match on a slow machine sets them (2 splits).
// Saves a capture of every view into shots/.
// Run headless: SDL_VIDEODRIVER=offscreen bench_maps
// To see what a frame pays for: BENCH_ONLY=city_eye measures one view, BENCH_W=320 sets the
// window width (16:9), BENCH_NOSHADOW=1 turns the sun's shadow maps off,
// BENCH_SHADOWMAP=2048 sets their atlas size, BENCH_SHADOWS=high uses a fast match's shadows.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "art/art.h"
#include "art/maps.h"
#include "bench/frame_measure.h"
#include "bench/match_shadows.h"
#include "platform/app.h"
#include "platform/assets.h"
#include "platform/os.h"
#include "platform/scene_tree.h"

using namespace plat;
using namespace game;

namespace {

double build_ms(int which, MapRecord* keep) {
    const double t0 = SceneTree::now_ms();
    MapRecord r = which == 0 ? Art::build_city() : Art::build_desert();
    const double ms = SceneTree::now_ms() - t0;
    if (keep) *keep = std::move(r);
    return ms;
}

struct View { const char* name; vec3 eye, target; };

void add_lighting(App& app, Node3D* world) {
    world->add_child(Art::make_env());
    world->add_child(Art::make_sky());
    auto sun = Art::make_sun();
    std::printf("BENCH shadows=%s\n", bench::use_match_shadows(app, *sun));
    if (getenv("BENCH_NOSHADOW")) sun->light.shadow = false;
    world->add_child(std::move(sun));
}

// Returns the frame's wall time (0 when BENCH_ONLY skips the view); `reference_ms` > 0 adds
// the ratio to it.
double measure(App& app, const std::string& tag, const View& v, Camera3D* cam, int frames, double reference_ms = 0.0) {
    if (const char* only = getenv("BENCH_ONLY")) if (tag + "_" + v.name != only) return 0.0;
    cam->look_at_from_position(v.eye, v.target);
    const bench::FrameCost f = bench::time_frames(app, frames);
    char ratio[32] = "";
    if (reference_ms > 0.0) std::snprintf(ratio, sizeof ratio, " x_reference=%.2f", f.ms / reference_ms);
    std::printf("BENCH %s_%s frame_ms=%.2f fps=%.1f%s draw_calls=%llu primitives=%llu cpu_ms=%.2f raster_cpu_ms=%.1f\n",
                tag.c_str(), v.name, f.ms, 1000.0 / f.ms, ratio, (unsigned long long)app.tree().stats.draw_calls,
                (unsigned long long)app.tree().stats.primitives, f.cpu_ms, f.raster_cpu_ms);
    app.request_capture();
    app.step();
    if (auto img = app.last_capture()) {
        const std::string path = game_path("shots/bench_" + tag + "_" + v.name + ".png");
        make_dirs(game_path("shots"));
        img->save_png(path);
    }
    std::fflush(stdout);
    return f.ms;
}

} // namespace

int main(int argc, char** argv) {
    plat::keep_large_blocks_on_heap();  // as App::init does: the builds below run before it
    setenv("SDL_VIDEODRIVER", getenv("SDL_VIDEODRIVER") ? getenv("SDL_VIDEODRIVER") : "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("XDG_DATA_HOME", "/tmp/zivra-bench", 1);
    int frames = 120;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--frames=", 9) == 0) frames = std::max(1, std::atoi(argv[i] + 9));

    // Build times (best of three after the first, which also pays for cold caches).
    for (int which = 0; which < 2; ++which) {
        const double first = build_ms(which, nullptr);
        double best = first;
        for (int k = 0; k < 3; ++k) best = std::min(best, build_ms(which, nullptr));
        std::printf("BENCH build_%s_ms first=%.1f best=%.1f\n", which == 0 ? "city" : "desert", first, best);
    }
    {
        const double t0 = SceneTree::now_ms();
        auto ruins = Art::build_ruins(11);
        std::printf("BENCH build_ruins_ms=%.1f\n", SceneTree::now_ms() - t0);
    }
    std::fflush(stdout);

    App app;
    AppConfig cfg;
    cfg.uncapped = true;
    cfg.wall_clock = true;  // frame times: each frame takes the time it takes
    cfg.audio = false;
    if (const char* sz = getenv("BENCH_W")) { cfg.width = std::max(64, atoi(sz)); cfg.height = cfg.width * 9 / 16; }
    if (!app.init(cfg)) return 1;
    Node3D* world = app.tree().root()->add<Node3D>("BenchWorld");
    Camera3D* cam = world->add<Camera3D>("Cam");
    cam->near_z = 0.1f;
    cam->far_z = 2000.0f;
    cam->make_current();
    add_lighting(app, world);
    if (const char* sm = getenv("BENCH_SHADOWMAP")) app.set_shadow_map_size(atoi(sm));

    double ref = 0.0;
    {
        auto* plane = bench::add_reference_plane(world);
        ref = measure(app, "reference", View{"fill", bench::kReferenceEye, vec3(0, 0, 0)}, cam, frames);
        world->remove_child(plane);
    }

    const View city_views[] = {{"over", vec3(80, 75, 100), vec3(0, 0, -10)},
                               {"eye", vec3(-40, 1.6f, 14), vec3(40, 5, -10)}};
    const View desert_views[] = {{"over", vec3(70, 60, 95), vec3(0, 0, 0)},
                                 {"eye", vec3(-30, 1.6f, 62), vec3(20, 4, 20)}};
    for (int which = 0; which < 2; ++which) {
        MapRecord rec;
        build_ms(which, &rec);
        for (int i = 0; i < rec.node->child_count(); ++i)
            if (auto* mi = dynamic_cast<MeshInstance3D*>(rec.node->child(i)))
                std::printf("BENCH mesh %s triangles=%zu vertices=%zu\n", mi->name().c_str(), mi->mesh->triangle_count(),
                            mi->mesh->surfaces[0].vertex_count());
        Node3D* node = world->add_child(std::move(rec.node));
        for (const View& v : which == 0 ? city_views : desert_views) measure(app, which == 0 ? "city" : "desert", v, cam, frames, ref);
        world->remove_child(node);
        app.step(); // let freed bodies leave the physics world
    }

    // The splash backdrop as the splash screen frames it.
    {
        world->add_child(Art::build_ruins(11));
        world->add_child(Art::make_smoke(30, 46));
        world->add_child(Art::make_embers(50));
        measure(app, "splash", View{"view", vec3(0, 1.8f, 8.6f), vec3(0, 1.25f, -1.2f)}, cam, frames, ref);
    }
    return 0;
}
