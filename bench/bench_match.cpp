// The real match: one 60 Hz game step with the player and seven bots fighting, per map; a
// match of seven bots simulated as fast as it goes; the match frame at 1280x720 with the HUD
// and bots in view, per map, against the fill-rate reference drawn in the same run; resident
// memory over twenty back-to-back headless matches.
// Run headless: SDL_VIDEODRIVER=offscreen bench_match [--no-pictures] [--frames-only] [--breakdown]
// (--breakdown: the match frame again without each kind of drawing, one at a time: the bots',
// the player's, the HUD, the minimap, the shadows, the foliage and the map's ground and buildings)
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include "art/art.h"
#include "battle/bot.h"
#include "battle/hud.h"
#include "battle/match.h"
#include "battle/minimap.h"
#include "battle/player.h"
#include "bench/frame_measure.h"
#include "bench/pictures.h"
#include "platform/app.h"
#include "platform/assets.h"
#include "platform/os.h"
#include "platform/scene_tree.h"
#include "shell/game.h"

using namespace plat;
using namespace game;

namespace {

const char* MAP_NAMES[] = {"city", "desert", "island"};

double rss_mib() {
    std::ifstream f("/proc/self/statm");
    long pages = 0, resident = 0;
    f >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

Match* new_match(App& app, int map, const std::string& demo) {
    G()->selected_map = map;
    auto m = std::make_unique<Match>();
    m->demo_mode = demo;
    return app.tree().root()->add_child(std::move(m));
}

void end_match(App& app, Match* m) {
    m->queue_free();
    app.tree().fixed_frames(2, false);
}

// Nobody falls: the player stands among the bots, and all of them fight for the whole run.
void keep_fighting(Match* m) {
    Player* p = m->player.get();
    p->land();
    p->set_global_position(vec3(0.0f, m->_gy(0, -10) + 0.3f, -10.0f));
    p->max_hp = p->hp = 1e9f;
    p->firing = true;
    for (Bot* b : m->live_bots()) b->hp = b->last_hp = 1e9f;
}

void step_per_map(App& app) {
    for (int map = 0; map < 3; ++map) {
        Match* m = new_match(app, map, "");
        app.tree().fixed_frames(2, false);
        keep_fighting(m);
        app.tree().fixed_frames(120, false);
        const int steps = 1200;
        const int shots0 = m->player->shots;
        const double t0 = SceneTree::now_us();
        app.tree().fixed_frames(steps, false);
        const double ms = (SceneTree::now_us() - t0) / steps / 1000.0;
        int fighting = 0;
        for (Bot* b : m->live_bots()) fighting += b->target ? 1 : 0;
        std::printf("BENCH match_step_%s ms=%.3f bots=%zu fighting=%d player_shots=%d (target <= 0.5)\n", MAP_NAMES[map], ms,
                    m->live_bots().size(), fighting, m->player->shots - shots0);
        std::fflush(stdout);
        end_match(app, m);
    }
}

// Seven bots fight it out on the city; the player stands aside out of harm's way.
void headless_match(App& app) {
    Match* m = new_match(app, 0, "");
    app.tree().fixed_frames(2, false);
    Player* p = m->player.get();
    p->land();
    p->set_global_position(vec3(140.0f, 0.2f, 140.0f));
    p->max_hp = p->hp = 1e9f;
    p->set_physics_process(false);
    int frames = 0;
    const double t0 = SceneTree::now_us();
    while (frames < 600 * 60 && m->live_bots().size() > 1) {
        app.tree().fixed_frames(60, false);
        frames += 60;
    }
    const double wall_s = (SceneTree::now_us() - t0) / 1e6;
    const double sim_s = frames / 60.0;
    std::printf("BENCH headless_match sim_s=%.1f wall_s=%.2f sim_per_wall=%.1f bots_left=%zu (target >= 20)\n", sim_s, wall_s,
                sim_s / wall_s, m->live_bots().size());
    std::fflush(stdout);
    end_match(app, m);
}

void memory_over_matches(App& app) {
    double second = 0.0, last = 0.0;
    for (int i = 1; i <= 20; ++i) {
        Match* m = new_match(app, i % 3, "");
        app.tree().fixed_frames(600, false);   // ten seconds: the drop, bots fighting
        end_match(app, m);
        if (i == 2) second = rss_mib();
        if (i == 20) last = rss_mib();
    }
    std::printf("BENCH match_memory rss_2nd_mib=%.1f rss_20th_mib=%.1f growth_pct=%.1f (target within 5, under 400 MiB)\n",
                second, last, 100.0 * (last - second) / second);
    std::fflush(stdout);
}

double reference_frame(App& app, int frames) {
    Node3D* world = app.tree().root()->add<Node3D>("ReferenceWorld");
    world->add_child(Art::make_env());
    world->add_child(Art::make_sun());
    Camera3D* cam = world->add<Camera3D>("Cam");
    cam->make_current();
    cam->look_at_from_position(bench::kReferenceEye, vec3(0.0f));
    bench::add_reference_plane(world);
    const bench::FrameCost f = bench::time_frames(app, frames);
    std::printf("BENCH match_reference_fill frame_ms=%.2f fps=%.1f cpu_ms=%.2f gl_cpu_ms=%.2f raster_cpu_ms=%.1f\n", f.ms,
                1000.0 / f.ms, f.cpu_ms, f.gl_cpu_ms, f.raster_cpu_ms);
    world->queue_free();
    app.step();
    return f.ms;
}

// What each kind of drawing costs the match frame: the frame again with one kind left out,
// the match held still meanwhile so that every variant draws the same scene.
void frame_breakdown(App& app, Match* m, const char* map, int frames) {
    struct Part { const char* name; std::function<void(bool)> show; };
    auto show_bots = [m](bool on) {
        for (Bot* b : m->live_bots())
            if (Node3D* n = b->ch.get()) n->visible = on;
    };
    auto show_player = [m](bool on) {
        if (Player* p = m->player.get())
            if (Node3D* n = p->model.get()) n->visible = on;
    };
    auto show_hud = [m](bool on) {
        if (CanvasLayer* l = m->hud_layer.get()) l->visible = on;
    };
    auto show_minimap = [m](bool on) {
        if (HUD* h = m->hud.get())
            if (Minimap* mm = h->find_first<Minimap>()) mm->visible = on;
    };
    auto show_shadows = [&app](bool on) {
        if (auto* sun = app.tree().root()->find_first<DirectionalLight3D>()) sun->light.shadow = on;
    };
    // The map's meshes by the name of their material: the foliage, and the ground and buildings.
    auto show_material = [m](const char* name) {
        return [m, name](bool on) {
            std::function<void(Object*)> walk = [&](Object* o) {
                if (auto* mi = dynamic_cast<MeshInstance3D*>(o); mi && mi->mesh) {
                    const Material* mat = mi->material_override.get();
                    if (!mat && !mi->mesh->surfaces.empty()) mat = mi->mesh->surfaces[0].material.get();
                    if (mat && mat->name == name) mi->visible = on;
                }
                for (int i = 0; i < o->child_count(); ++i) walk(o->child(i));
            };
            walk(m->world);
        };
    };
    const Part parts[] = {{"bot_humans", show_bots}, {"player", show_player}, {"hud", show_hud},
                          {"minimap", show_minimap}, {"shadows", show_shadows}, {"foliage", show_material("foliage")},
                          {"map_meshes", show_material("map_material")}};
    const double scale = app.tree().time_scale;
    app.tree().time_scale = 0.0;
    const bench::FrameCost full = bench::time_frames(app, frames);
    const unsigned long long tris = (unsigned long long)app.tree().stats.primitives;
    std::printf("BENCH match_frame_%s_still frame_ms=%.2f cpu_ms=%.2f gl_cpu_ms=%.2f raster_cpu_ms=%.1f draw_calls=%llu tris=%llu\n",
                map, full.ms, full.cpu_ms, full.gl_cpu_ms, full.raster_cpu_ms, (unsigned long long)app.tree().stats.draw_calls,
                tris);
    for (const Part& p : parts) {
        p.show(false);
        const bench::FrameCost f = bench::time_frames(app, frames);
        const unsigned long long calls = (unsigned long long)app.tree().stats.draw_calls;
        // Signed: with the far shadow splits taking turns, a frame without a cheap part can
        // hold more triangles than the full one did.
        const long long part_tris = (long long)tris - (long long)app.tree().stats.primitives;
        p.show(true);
        std::printf("BENCH match_frame_%s_without_%s frame_ms=%.2f cpu_ms=%.2f gl_cpu_ms=%.2f raster_cpu_ms=%.1f draw_calls=%llu "
                    "(saves cpu_ms=%.2f gl_cpu_ms=%.2f raster_cpu_ms=%.1f tris=%lld)\n",
                    map, p.name, f.ms, f.cpu_ms, f.gl_cpu_ms, f.raster_cpu_ms, calls, full.cpu_ms - f.cpu_ms,
                    full.gl_cpu_ms - f.gl_cpu_ms, full.raster_cpu_ms - f.raster_cpu_ms, part_tris);
        std::fflush(stdout);
    }
    app.tree().time_scale = scale;
}

void frame_per_map(App& app, int frames, bool pictures, bool breakdown) {
    const double ref = reference_frame(app, frames);
    for (int map = 0; map < 3; ++map) {
        // The city demo stands the player with three bots in front of it, the HUD over them.
        Match* m = new_match(app, map, "city");
        for (int i = 0; i < 120; ++i) app.step();   // past its shadow-quality probe
        m->demo_mode = "strip";
        const bench::FrameCost f = bench::time_frames(app, frames);
        std::printf("BENCH match_frame_%s frame_ms=%.2f fps=%.1f x_reference=%.2f draw_calls=%llu cpu_ms=%.2f "
                    "gl_cpu_ms=%.2f raster_cpu_ms=%.1f shadows=%s (target >= 60 fps, <= 2x)\n",
                    MAP_NAMES[map], f.ms, 1000.0 / f.ms, f.ms / ref, (unsigned long long)app.tree().stats.draw_calls, f.cpu_ms,
                    f.gl_cpu_ms, f.raster_cpu_ms, app.shadow_map_size() >= 2048 ? "4x58m/2048" : "2x42m/1024");
        std::fflush(stdout);
        if (breakdown) frame_breakdown(app, m, MAP_NAMES[map], frames);
        if (pictures) bench::shoot(app, game_path("shots/bench_match_" + std::string(MAP_NAMES[map]) + ".png"));
        m->queue_free();
        app.step();
    }
}

} // namespace

int main(int argc, char** argv) {
    bench::start_headless();
    setenv("ZIVRA_WALL_CLOCK", "1", 1);
    setenv("XDG_DATA_HOME", "/tmp/zivra-bench", 1);
    plat::set_cmdline_args({});
    App app;
    if (!bench::open_picture_window(app, 1280, 720)) return 1;
    auto g = std::make_unique<Game>();
    g->SAVE_PATH = "/tmp/zivra-bench/bench_match_profile.json";
    app.tree().root()->add_child(std::move(g));
    bool frames_only = false, breakdown = false;
    for (int i = 1; i < argc; ++i) {
        frames_only = frames_only || std::string(argv[i]) == "--frames-only";
        breakdown = breakdown || std::string(argv[i]) == "--breakdown";
    }
    if (!frames_only) {
        step_per_map(app);
        headless_match(app);
        memory_over_matches(app);
    }
    make_dirs(game_path("shots"));
    frame_per_map(app, 120, bench::pictures_wanted(argc, argv), breakdown);
    return 0;
}
