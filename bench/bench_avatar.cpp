// The player's avatar body: what one step of its rig costs (clip playback with the fitted
// fingers, the arm solves and the aim turns), and the match frame on the island with the
// skinned player in view, read against the fill-rate reference drawn in the same run. Then,
// unless "--no-pictures", pictures of the player standing, walking, running and aiming up,
// level and down, near and in both camera modes, on each map, to be checked by eye.
// Run headless with SDL_VIDEODRIVER=offscreen (and ZIVRA_WALL_CLOCK=1, as the frames are timed).
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <glm/gtc/matrix_transform.hpp>
#include "battle/bot.h"
#include "battle/match.h"
#include "battle/player.h"
#include "bench/frame_measure.h"
#include "bench/pictures.h"
#include "platform/app.h"
#include "platform/assets.h"
#include "platform/os.h"
#include "platform/physics_nodes.h"
#include "platform/scene_tree.h"
#include "platform/skeleton.h"
#include "shell/game.h"

using namespace plat;
using namespace game;

namespace {

constexpr double DT = 1.0 / 60.0;

template <class F> double mean_us(int n, F&& f) {
    const double t0 = SceneTree::now_us();
    for (int i = 0; i < n; ++i) f(i);
    return (SceneTree::now_us() - t0) / n;
}

// The rig alone, on a player standing on a floor (no window): the parts the step calls.
void step_cost() {
    set_cmdline_args({});
    SceneTree tree;
    Game* g = tree.root()->add_child(std::make_unique<Game>());
    auto* world = tree.root()->add<Node3D>("World");
    auto floor = std::make_unique<StaticBody3D>("Floor");
    floor->boxes.push_back({glm::translate(mat4(1.0f), vec3(0, -0.5f, 0)), vec3(80, 0.5f, 80)});
    world->add_child(std::move(floor));
    auto pl = std::make_unique<Player>();
    pl->setup(hero_at(g->heroes, 0), 0, 1.0f);
    std::printf("BENCH building the player (its set-up and calibration lines follow)\n");
    Player* p = world->add_child(std::move(pl));
    for (int i = 0; i < 30; ++i) tree.iteration(DT);   // calibrated, fingers fitted, on the floor
    if (!p->skel) {
        std::printf("BENCH avatar_step skipped: the hero has no avatar body\n");
        return;
    }
    const int n = 4000;
    struct Gait { const char* name; float speed; };
    for (const Gait& gt : {Gait{"idle", 0.0f}, Gait{"walk", 1.5f}, Gait{"run", 5.5f}}) {
        p->vel = vec3(gt.speed, 0, 0);
        const double clip = mean_us(n, [&](int) { p->_clip_anim(float(DT)); });
        const double carry = mean_us(n, [&](int) { p->_gun_pose(0.0f); });
        p->pitch = 0.0f;
        // An aiming step: the clip frame, then the turns, both arm solves and the rifle's place.
        const double aiming = mean_us(n, [&](int i) {
            p->pitch = -40.0f + 80.0f * float(i % 41) / 40.0f;
            p->_clip_anim(float(DT));
            p->_gun_pose(1.0f);
        });
        std::printf("BENCH avatar_step_us clip=%s playback=%.2f carry=%.2f aiming_step=%.2f target=50 steps=%d\n", gt.name,
                    clip, carry, aiming, n);
    }
    const double fit = mean_us(200, [&](int) { p->_apply_fingers(); });
    std::printf("BENCH avatar_fingers_us laid_over_a_frame=%.2f bones=%d\n", fit, int(p->_finger_axes.size()));
}

// The current match's player.
Player* player_of(Match* m) { return m ? m->player.get() : nullptr; }

Match* open_match(App& app, int map, Ref<Match>& keep) {
    if (Match* old = keep.get()) {
        old->queue_free();
        app.step();
    }
    G()->selected_map = map;
    auto m = std::make_unique<Match>();
    m->demo_mode = "city";
    Match* raw = app.tree().root()->add_child(std::move(m));
    keep = Ref<Match>(raw);
    // The bots run in and out of view, and would shoot the player: without them every view
    // draws the same world with the player standing in it.
    for (const Ref<Bot>& b : raw->bots)
        if (Bot* bot = b.get()) bot->queue_free();
    raw->bots.clear();
    for (int i = 0; i < 150; ++i) app.step();   // landed, the demo shot fired, the camera settled
    raw->demo_mode = "strip";
    if (Player* p = player_of(raw)) {
        p->firing = false;
        p->move_input = vec2(0.0f);
    }
    return raw;
}

void match_frame(App& app, Ref<Match>& keep) {
    // The reference first, in a bare world of its own.
    auto* bare = app.tree().root()->add<Node3D>("Reference");
    bench::daylight(bare, 40);
    auto* cam = bare->add<Camera3D>("RefCam");
    cam->make_current();
    bench::add_reference_plane(bare);
    cam->look_at_from_position(bench::kReferenceEye, vec3(0.0f));
    const bench::FrameCost ref = bench::time_frames(app, 120);
    bare->queue_free();
    app.step();
    std::printf("BENCH reference_fill frame_ms=%.2f fps=%.1f\n", ref.ms, 1000.0 / ref.ms);

    Match* m = open_match(app, 2, keep);
    Player* p = player_of(m);
    if (!p) return;

    // What the body and its rifle cost: the same frame without each.
    std::vector<MeshInstance3D*> skins;
    std::function<void(Object*)> find = [&](Object* o) {
        if (auto* s = dynamic_cast<SkinnedMeshInstance3D*>(o)) skins.push_back(s);
        for (int i = 0; i < o->child_count(); ++i) find(o->child(i));
    };
    find(p->rbody.get());
    struct View { const char* name; bool skin, rifle, aim; };
    for (const View& v : {View{"standing", true, true, false}, View{"aiming", true, true, true},
                          View{"skin_hidden", false, true, false}, View{"rifle_hidden", true, false, false}}) {
        p->aim_force = v.aim;
        for (MeshInstance3D* s : skins) s->visible = v.skin;
        if (Node3D* g = p->gun2.get()) g->visible = v.rifle;
        const bench::FrameCost f = bench::time_frames(app, 120);
        const TreeStats& st = app.tree().stats;
        std::printf("BENCH avatar_match_frame map=island view=%s ms=%.2f fps=%.1f x_reference=%.2f target_fps=60 "
                    "draw_calls=%llu primitives=%llu vertices=%llu\n",
                    v.name, f.ms, 1000.0 / f.ms, f.ms / ref.ms, (unsigned long long)st.draw_calls,
                    (unsigned long long)st.primitives, (unsigned long long)st.vertices);
    }
    p->aim_force = false;
    for (MeshInstance3D* s : skins) s->visible = true;
    if (Node3D* g = p->gun2.get()) g->visible = true;
}

// A held camera two metres off the body's front-right, a little above chest height.
mat4 near_view() {
    const vec3 at(1.2f, 1.5f, -1.7f);
    mat4 rel(looking_at(vec3(0.0f, 1.05f, 0.0f) - at));
    rel[3] = vec4(at, 1.0f);
    return rel;
}

void pictures(App& app, Ref<Match>& keep, const std::string& dir) {
    const char* maps[3] = {"city", "desert", "island"};
    struct Pose { const char* name; vec2 stick; bool sprint; bool aim; float pitch; };
    const Pose poses[] = {{"stand", {0, 0}, false, false, -3.0f}, {"walk", {0, -1}, false, false, -3.0f},
                          {"run", {0, -1}, true, false, -3.0f},   {"aim_up", {0, 0}, false, true, 40.0f},
                          {"aim_level", {0, 0}, false, true, 0.0f}, {"aim_down", {0, 0}, false, true, -40.0f}};
    for (int map = 0; map < 3; ++map) {
        Match* m = open_match(app, map, keep);
        Player* p = player_of(m);
        if (!p) continue;
        if (CanvasLayer* hud = m->hud_layer.get()) hud->visible = false;
        // The desert's demo place stands against a wall that hides the near view.
        if (map == 1) {
            p->set_global_position(vec3(0.0f, 0.6f, 20.0f));
            for (int i = 0; i < 30; ++i) app.step();
        }
        const vec3 start = p->global_position();
        const float yaw = p->yaw;
        for (const Pose& pose : poses)
            for (int view = 0; view < 3; ++view) {   // third person, near, first person
                // Each picture from the landing place: a walk or a run would carry the player off.
                p->set_global_position(start);
                p->vel = vec3(0.0f);
                p->yaw = yaw;
                p->cam_mode = view == 2 ? 1 : 0;
                p->_apply_cam_mode();
                p->cam_hold_rel = view == 1 ? std::optional<mat4>(near_view()) : std::nullopt;
                // A held camera keeps the hold's turn when let go: the pivot's own view again.
                if (view != 1) p->cam->set_rotation_degrees(vec3(0.0f));
                p->move_input = pose.stick;
                p->sprint = pose.sprint;
                p->stamina = 100.0f;
                p->aim_force = pose.aim;
                p->pitch = pose.pitch;
                for (int i = 0; i < 30; ++i) app.step();
                const char* views[3] = {"tp", "near", "fp"};
                bench::shoot(app, dir + "/bench_avatar_" + maps[map] + "_" + pose.name + "_" + views[view] + ".png");
            }
        p->aim_force = false;
        p->cam_hold_rel.reset();
        p->move_input = vec2(0.0f);
    }
}

} // namespace

int main(int argc, char** argv) {
    bench::start_headless();
    step_cost();
    App app;
    if (!bench::open_picture_window(app, 1280, 720)) return 1;
    set_cmdline_args({});
    app.tree().root()->add_child(std::make_unique<Game>());
    Ref<Match> keep;
    match_frame(app, keep);
    if (bench::pictures_wanted(argc, argv)) {
        const std::string dir = std::string(ZIVRA_DEFAULT_GAME_DIR) + "/shots";
        make_dirs(dir);
        pictures(app, keep, dir);
    }
    return 0;
}
