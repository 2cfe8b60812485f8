// Cost of one fixed step of seven bots fighting on a flat floor, then a picture of a few
// bots on a floor (front and back) so their bodies and slung rifles can be checked by eye.
// Run headless with SDL_VIDEODRIVER=offscreen; pictures land in the game's shots folder.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>
#include <glm/gtc/matrix_transform.hpp>
#include "art/art.h"
#include "battle/bot.h"
#include "bench/pictures.h"
#include "characters/anim_rig.h"
#include "platform/app.h"
#include "platform/node3d.h"
#include "platform/os.h"
#include "platform/physics_nodes.h"
#include "platform/random.h"
#include "platform/render/primitives.h"
#include "platform/scene_tree.h"
#include "shell/game.h"

using namespace plat;
using namespace game;

namespace {

constexpr double STEP = 1.0 / 60.0;

// Counts the shots so the figure shows the bots really fought.
struct CountingWorld : Node3D, ActorWorld {
    int tracers = 0;
    void play_sfx(const std::string&, float) override {}
    void tracer(const vec3&, const vec3&) override { ++tracers; }
};

void add_floor(Object* parent) {
    auto body = std::make_unique<StaticBody3D>("Floor");
    body->boxes.push_back({glm::translate(mat4(1.0f), vec3(0, -0.5f, 0)), vec3(150, 0.5f, 150)});
    parent->add_child(std::move(body));
}

std::vector<Bot*> spawn(CountingWorld* w, Game* g, int n, float ring) {
    std::vector<Bot*> out;
    for (int i = 0; i < n; ++i) {
        auto b = std::make_unique<Bot>();
        b->setup(hero_at(g->heroes, i), nullptr);
        b->world = static_cast<Object*>(w);
        Bot* raw = w->add_child(std::move(b));
        const float a = 2.0f * PI * float(i) / float(n);
        raw->place(vec3(std::cos(a) * ring, 0.0f, std::sin(a) * ring));
        out.push_back(raw);
    }
    return out;
}

void measure() {
    SceneTree tree;
    Game* g = tree.root()->add_child(std::make_unique<Game>());
    g->selected_map = 0;
    global_rng().set_seed(77);
    auto* w = tree.root()->add<CountingWorld>();
    add_floor(w);
    std::vector<Bot*> bots = spawn(w, g, 7, 16.0f);
    // Nobody falls, so all seven fight for the whole run.
    for (Bot* b : bots) b->hp = b->last_hp = 1e9f;
    for (int i = 0; i < 60; ++i) tree.iteration(STEP);
    const int steps = 1800;
    const int shots0 = w->tracers;
    const double t0 = SceneTree::now_us();
    for (int i = 0; i < steps; ++i) tree.iteration(STEP);
    const double per_step = (SceneTree::now_us() - t0) / steps;
    int fighting = 0;
    for (Bot* b : bots) fighting += b->target ? 1 : 0;
    std::printf("BENCH bots_step_us=%.1f bots=%zu fighting=%d shots=%d (seven bots' fixed step, flat floor)\n",
                per_step, bots.size(), fighting, w->tracers - shots0);
    std::printf("BENCH bot_step_us=%.2f (one bot)\n", per_step / double(bots.size()));
}

int render(const std::string& dir) {
    App app;
    if (!bench::open_picture_window(app, 1280, 720)) return 1;
    Game* g = app.tree().root()->add_child(std::make_unique<Game>());
    g->selected_map = 0;
    auto* w = app.tree().root()->add<CountingWorld>();
    w->add_child(Art::make_env(false));
    auto sun = Art::make_sun(vec3(-48, 28, 0), 1.3f);
    sun->light.max_distance = 30;
    w->add_child(std::move(sun));
    auto gm = std::make_shared<StandardMaterial>();
    gm->albedo = vec4(0.52f, 0.5f, 0.44f, 1);
    auto* ground = w->add<MeshInstance3D>("Ground");
    ground->mesh = plane_mesh(vec2(60, 60));
    ground->material_override = gm;
    add_floor(w);

    // Four bots in a row, the two outer ones facing the camera and the inner ones away,
    // held still and idle.
    std::vector<Bot*> bots;
    for (int i = 0; i < 4; ++i) {
        auto b = std::make_unique<Bot>();
        b->setup(hero_at(g->heroes, i * 2), nullptr);
        Bot* raw = w->add_child(std::move(b));
        raw->place(vec3(-2.4f + 1.6f * float(i), -Bot::FOOT_Y, 0.0f));   // soles on the plane
        raw->set_physics_process(false);
        raw->yaw = (i == 1 || i == 2) ? 0.0f : 180.0f;
        raw->model->set_rotation_degrees(vec3(0, raw->yaw, 0));
        for (int k = 0; k < 30; ++k) raw->rig->update(0.016f, 0.0f);
        bots.push_back(raw);
    }
    app.step();
    auto* cam = w->add<Camera3D>("Camera");
    cam->fov = 30;
    cam->look_at_from_position(vec3(0.6f, 1.6f, 8.0f), vec3(0, 0.95f, 0));
    cam->make_current();
    for (int i = 0; i < 3; ++i) app.step();
    bool ok = bench::shoot(app, dir + "/bench_bots.png");
    cam->look_at_from_position(vec3(6.5f, 1.7f, 2.5f), vec3(0, 0.95f, 0));
    app.step();
    ok = bench::shoot(app, dir + "/bench_bots_side.png") && ok;
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    bench::start_headless();
    plat::set_cmdline_args({});
    measure();
    if (!bench::pictures_wanted(argc, argv)) return 0;
    return render(std::string(ZIVRA_DEFAULT_GAME_DIR) + "/shots");
}
