// Island build time, then frames of the island from above and from a player's eye height
// with the sun's shadows as a match on a slow machine sets them (2 splits; BENCH_SHADOWS=high
// for a fast one's), each read against bench_maps' fill-rate reference frame drawn first in the
// same run. Prints numbers and saves one PNG per view into shots/.
// Run headless: SDL_VIDEODRIVER=offscreen.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include "art/island.h"
#include "bench/frame_measure.h"
#include "bench/match_shadows.h"
#include "platform/app.h"
#include "platform/os.h"
#include "platform/scene_tree.h"
#include "shell/game.h"

using namespace plat;
using namespace game;

namespace {

struct View {
    const char* name;
    vec3 eye, target;
};

} // namespace

int main() {
    setenv("SDL_VIDEODRIVER", getenv("SDL_VIDEODRIVER") ? getenv("SDL_VIDEODRIVER") : "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("XDG_DATA_HOME", "/tmp/zivra-bench", 1);
    App app;
    AppConfig cfg;
    cfg.uncapped = true;
    cfg.wall_clock = true;  // frame times: each frame takes the time it takes
    cfg.audio = false;
    // BENCH_W=320 sets the window width (16:9): what is left at a small size is not fill.
    if (const char* w = getenv("BENCH_W")) { cfg.width = std::max(64, atoi(w)); cfg.height = cfg.width * 9 / 16; }
    if (!app.init(cfg)) return 1;
    set_cmdline_args({});
    app.tree().root()->add_child(std::make_unique<Game>());

    // The first build fills the height cache; the later ones are what a match or the lobby pays.
    double t0 = SceneTree::now_ms();
    MapRecord first = Art::build_island();
    double cold = SceneTree::now_ms() - t0;
    double warm = 0.0;
    const int builds = 5;
    for (int i = 0; i < builds; ++i) {
        double a = SceneTree::now_ms();
        MapRecord r = Art::build_island();
        warm += SceneTree::now_ms() - a;
    }
    warm /= builds;
    std::printf("BENCH island_build_ms cold=%.1f warm=%.1f\n", cold, warm);

    for (int i = 0; i < first.node->child_count(); ++i)
        if (auto* mi = dynamic_cast<MeshInstance3D*>(first.node->child(i)); mi && mi->mesh)
            for (size_t k = 0; k < mi->mesh->surfaces.size(); ++k)
                std::printf("BENCH mesh %s surface=%zu triangles=%zu\n", mi->name().c_str(), k,
                            mi->mesh->surfaces[k].face_corner_count() / 3);
    auto* world = app.tree().root()->add<Node3D>("World");
    world->add_child(Art::make_env());
    auto* sun = world->add_child(Art::make_sun());
    std::printf("BENCH shadows=%s\n", bench::use_match_shadows(app, *sun));
    if (getenv("ISLAND_BENCH_NOSHADOW")) sun->light.shadow = false;
    if (const char* sm = getenv("ISLAND_BENCH_SHADOWMAP")) app.set_shadow_map_size(atoi(sm));
    world->add_child(Art::make_sky());
    auto* cam = world->add<Camera3D>("Cam");
    cam->make_current();

    // The fill-rate reference of bench_maps, in this run: the island's frames read against it.
    auto* plane = bench::add_reference_plane(world);
    cam->look_at_from_position(bench::kReferenceEye, vec3(0.0f));
    const bench::FrameCost ref = bench::time_frames(app, 120);
    world->remove_child(plane);
    std::printf("BENCH reference_fill frame_ms=%.2f fps=%.1f cpu_ms=%.2f raster_cpu_ms=%.1f\n", ref.ms, 1000.0 / ref.ms,
                ref.cpu_ms, ref.raster_cpu_ms);
    world->add_child(std::move(first.node));
    // ISLAND_BENCH_HIDE=Sea,Foliage hides parts by name, to see what a frame pays for.
    if (const char* hide = getenv("ISLAND_BENCH_HIDE")) {
        std::string list = std::string(",") + hide + ",";
        for (Object* o : world->find_child("Island", false)->children())
            if (auto* n = dynamic_cast<Node3D*>(o); n && list.find("," + n->name() + ",") != std::string::npos)
                n->visible = false;
    }
    if (const char* ns = getenv("ISLAND_BENCH_NOCAST")) {
        std::string list = std::string(",") + ns + ",";
        for (Object* o : world->find_child("Island", false)->children())
            if (auto* n = dynamic_cast<MeshInstance3D*>(o); n && list.find("," + n->name() + ",") != std::string::npos)
                n->cast_shadow = false;
    }
    const float ex = 12.0f, ez = 34.0f;
    const View views[] = {
        {"above", vec3(20.0f, 95.0f, 135.0f), vec3(0.0f, 0.0f, -5.0f)},
        {"eye", vec3(ex, Art::ground_h(first.terrain, ex, ez) + 1.6f, ez),
         vec3(60.0f, Art::ground_h(first.terrain, ex, ez) + 1.0f, -20.0f)},
    };
    for (const View& v : views) {
        cam->look_at_from_position(v.eye, v.target, vec3(0, 1, 0));
        const bench::FrameCost f = bench::time_frames(app, 120);
        unsigned long long calls = (unsigned long long)app.tree().stats.draw_calls;
        std::printf("BENCH island_frame view=%s ms=%.2f fps=%.1f x_reference=%.2f draw_calls=%llu primitives=%llu cpu_ms=%.2f "
                    "raster_cpu_ms=%.2f\n",
                    v.name, f.ms, 1000.0 / f.ms, f.ms / ref.ms, calls, (unsigned long long)app.tree().stats.primitives,
                    f.cpu_ms, f.raster_cpu_ms);
        app.request_capture();
        app.step();
        if (ImageRef img = app.last_capture()) {
            std::string path = std::string(ZIVRA_DEFAULT_GAME_DIR) + "/shots/bench_island_" + v.name + ".png";
            if (!img->save_png(path)) std::printf("BENCH could not save %s\n", path.c_str());
        }
    }
    return 0;
}
