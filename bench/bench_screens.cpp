// The front end: the time from the start of the process to the lobby's first interactive
// frame of a normal start (fade, splash and its warm-up, the lobby's build), and the lobby's
// frame with its map backdrop and live hero, read against the fill-rate reference drawn in
// the same run (see bench/frame_measure.h). Run headless: SDL_VIDEODRIVER=offscreen bench_screens
// [--frames=N] [--breakdown] (--breakdown: the lobby's frame again without each kind of drawing,
// one at a time, the lobby held still)
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>
#include "art/art.h"
#include "battle/player.h"
#include "bench/frame_measure.h"
#include "bench/match_shadows.h"
#include "platform/app.h"
#include "platform/os.h"
#include "platform/scene_tree.h"
#include "root/main_root.h"
#include "screens/lobby.h"
#include "screens/splash.h"
#include "shell/game.h"

using namespace plat;
using namespace game;

namespace {

void print_frame(const char* tag, const bench::FrameCost& f, const TreeStats& st, double reference_ms) {
    std::printf("BENCH %s frame_ms=%.2f fps=%.1f", tag, f.ms, 1000.0 / f.ms);
    if (reference_ms > 0) std::printf(" x_reference=%.2f", f.ms / reference_ms);
    std::printf(" draw_calls=%llu primitives=%llu cpu_ms=%.2f gl_cpu_ms=%.2f raster_cpu_ms=%.1f\n",
                (unsigned long long)st.draw_calls, (unsigned long long)st.primitives, f.cpu_ms, f.gl_cpu_ms, f.raster_cpu_ms);
    std::fflush(stdout);
}

// What each kind of drawing costs the lobby's frame: the frame again with one kind left out,
// the lobby held still meanwhile so that every variant draws the same scene. A software
// rasteriser's frame goes to triangles and calls on the driver's one thread (gl_cpu_ms) and to
// shaded pixels on the others (raster_cpu_ms): the savings show which.
void frame_breakdown(App& app, Lobby* lobby, int frames) {
    using Show = std::function<void(bool)>;
    struct Part { const char* name; Show show; };
    auto node = [lobby](const char* name) -> Show {
        auto* n = dynamic_cast<Node3D*>(lobby->world->find_child(name));
        return [n](bool on) {
            if (n) n->visible = on;
        };
    };
    auto* portrait = lobby->find_first<Viewport3D>();
    auto* ui = dynamic_cast<CanvasLayer*>(lobby->find_child("LobbyUI"));
    auto* sun = lobby->world->find_first<DirectionalLight3D>();
    Player* hero = lobby->hero_disp.get();
    const Part parts[] = {
        {"portrait", [portrait](bool on) { if (portrait) portrait->update = on; }},
        {"backdrop", [lobby](bool on) { if (lobby->backdrop) lobby->backdrop->visible = on; }},
        {"ground", node("CityGround")},
        {"foliage", node("CityFoliage")},
        {"city_mesh", node("CityMesh")},
        {"hero", [hero](bool on) { if (hero) hero->visible = on; }},
        // The avatar body with what hangs on its bones (the rifle).
        {"hero_body", [hero](bool on) { if (Node3D* b = hero ? hero->rbody.get() : nullptr) b->visible = on; }},
        {"hero_rifle", [hero](bool on) { if (Node3D* g = hero ? hero->gun2.get() : nullptr) g->visible = on; }},
        {"hero_lights", [l = std::vector<Show>{node("Key"), node("Fill"), node("Face"), node("Rim")}](bool on) {
             for (const Show& s : l) s(on);
         }},
        {"sky", node("SkyDome")},
        {"shadows", [sun](bool on) { if (sun) sun->light.shadow = on; }},
        {"ui", [ui](bool on) { if (ui) ui->visible = on; }},
    };
    const double scale = app.tree().time_scale;
    app.tree().time_scale = 0.0;
    for (const Part& p : parts) {
        // The whole frame measured next to each variant: the machine's speed drifts meanwhile.
        const bench::FrameCost full = bench::time_frames(app, frames);
        const TreeStats all = app.tree().stats;
        p.show(false);
        const bench::FrameCost f = bench::time_frames(app, frames);
        const TreeStats st = app.tree().stats;
        p.show(true);
        std::printf("BENCH lobby_frame_without_%s frame_ms=%.2f still_ms=%.2f (saves frame_ms=%.2f gl_cpu_ms=%.2f "
                    "raster_cpu_ms=%.1f draw_calls=%lld tris=%lld)\n",
                    p.name, f.ms, full.ms, full.ms - f.ms, full.gl_cpu_ms - f.gl_cpu_ms, full.raster_cpu_ms - f.raster_cpu_ms,
                    (long long)all.draw_calls - (long long)st.draw_calls, (long long)all.primitives - (long long)st.primitives);
        std::fflush(stdout);
    }
    app.tree().time_scale = scale;
}

} // namespace

int main(int argc, char** argv) {
    const double t0 = SceneTree::now_ms();
    setenv("SDL_VIDEODRIVER", getenv("SDL_VIDEODRIVER") ? getenv("SDL_VIDEODRIVER") : "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("XDG_DATA_HOME", "/tmp/zivra-bench", 1);
    int frames = 120;
    bool breakdown = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]).rfind("--frames=", 0) == 0) frames = std::max(1, std::atoi(argv[i] + 9));
        breakdown = breakdown || std::string(argv[i]) == "--breakdown";
    }

    App app;
    AppConfig cfg;
    cfg.uncapped = true;
    cfg.wall_clock = true;  // the warm-up and the frames take the time they take
    cfg.audio = false;
    if (!app.init(cfg)) return 1;
    set_cmdline_args({});
    app.tree().root()->add_child(std::make_unique<Game>());
    Main* root = app.tree().root()->add_child(std::make_unique<Main>());

    // Normal play: the splash loads, then the lobby builds; its first frame drawn after that
    // has it laid out, so a touch reaches its buttons.
    double splash_done = 0, lobby_made = 0, interactive = 0;
    bool lobby_seen = false;
    std::string steps;   // each start-up frame's own time: where the start spends it
    for (int i = 0; i < 2000 && interactive == 0; ++i) {
        const bool had_lobby = lobby_seen;
        const double before = SceneTree::now_ms();
        app.step();
        const double now = SceneTree::now_ms() - t0;
        char one[24];
        std::snprintf(one, sizeof one, "%s%.0f", steps.empty() ? "" : ",", SceneTree::now_ms() - before);
        steps += one;
        if (i == 0) std::printf("BENCH start_first_frame_ms=%.1f\n", now);
        if (!lobby_seen && dynamic_cast<Lobby*>(root->current.get())) {
            lobby_seen = true;
            lobby_made = now;
        }
        if (!splash_done && !dynamic_cast<Splash*>(root->current.get())) splash_done = now;
        if (had_lobby) interactive = now;
    }
    glFinish();
    std::printf("BENCH start_splash_done_ms=%.1f lobby_built_ms=%.1f frames_ms=[%s]\n", splash_done, lobby_made,
                steps.c_str());
    std::printf("BENCH start_to_lobby_interactive_ms=%.1f target_ms=1000\n", interactive);
    std::fflush(stdout);
    if (!lobby_seen) return 1;

    // The lobby at rest (the fade-in long over).
    for (int i = 0; i < 60; ++i) app.step();
    const bench::FrameCost lobby = bench::time_frames(app, frames);
    const TreeStats lobby_stats = app.tree().stats;
    if (auto* shown = dynamic_cast<Lobby*>(root->current.get()); shown && breakdown) frame_breakdown(app, shown, frames);

    // The reference: one lit, shadowed plane over the whole screen, the sun as a match sets it.
    root->_clear();
    app.step();
    Node3D* world = app.tree().root()->add<Node3D>("ReferenceWorld");
    world->add_child(Art::make_env());
    world->add_child(Art::make_sky());
    auto sun = Art::make_sun();
    bench::use_match_shadows(app, *sun);
    world->add_child(std::move(sun));
    bench::add_reference_plane(world);
    Camera3D* cam = world->add<Camera3D>("Cam");
    cam->near_z = 0.1f;
    cam->far_z = 2000.0f;
    cam->look_at_from_position(bench::kReferenceEye, vec3(0));
    cam->make_current();
    const bench::FrameCost ref = bench::time_frames(app, frames);
    print_frame("reference_fill", ref, app.tree().stats, 0.0);
    print_frame("lobby_frame", lobby, lobby_stats, ref.ms);
    std::printf("BENCH lobby_fps=%.1f target_fps=60\n", 1000.0 / lobby.ms);
    return 0;
}
