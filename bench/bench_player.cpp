// Cost of one player step (walking, turning and firing) on a flat floor ringed by boxes,
// then pictures of the player in third and first person so the set-up can be checked by
// eye. Run headless with SDL_VIDEODRIVER=offscreen; pictures land in the game's shots folder.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>
#include <glm/gtc/matrix_transform.hpp>
#include "art/art.h"
#include "battle/player.h"
#include "bench/pictures.h"
#include "platform/app.h"
#include "platform/assets.h"
#include "platform/os.h"
#include "platform/physics_nodes.h"
#include "platform/render/primitives.h"
#include "platform/scene_tree.h"
#include "platform/strfmt.h"
#include "shell/game.h"

using namespace plat;
using namespace game;

namespace {

constexpr double DT = 1.0 / 60.0;

// A floor and sixteen crates around the origin, as static bodies with a look.
Node3D* build_yard(Object* root) {
    auto* world = root->add<Node3D>("Yard");
    // Shapes are registered when a body enters the scene: fill them in first.
    auto floor = std::make_unique<StaticBody3D>("Floor");
    floor->boxes.push_back({glm::translate(mat4(1.0f), vec3(0, -0.5f, 0)), vec3(80, 0.5f, 80)});
    world->add_child(std::move(floor));
    auto gm = std::make_shared<StandardMaterial>();
    gm->albedo = vec4(0.5f, 0.47f, 0.4f, 1);
    auto* ground = world->add<MeshInstance3D>("Ground");
    ground->mesh = plane_mesh(vec2(160, 160));
    ground->material_override = gm;
    auto cm = Art::mat(vec4(0.55f, 0.42f, 0.26f, 1), 0.8f, 0.05f);
    for (int i = 0; i < 16; ++i) {
        const float a = 2.0f * PI * float(i) / 16.0f, r = 4.0f + 3.0f * float(i % 3);
        auto crate = std::make_unique<StaticBody3D>("Crate");
        crate->set_position(vec3(r * std::cos(a), 0.6f, r * std::sin(a)));
        crate->boxes.push_back({mat4(1.0f), vec3(0.6f)});
        Art::add_mesh(crate.get(), Art::box_mesh(1.2f, 1.2f, 1.2f), cm, vec3(0.0f));
        world->add_child(std::move(crate));
    }
    return world;
}

std::string describe(const Player* p) {
    return "pos=" + str(p->position()) + " vel=" + str(p->vel) + " on_floor=" + str(p->on_floor) + " hp=" + str(p->hp) +
           " weapon=" + std::string(weapon_row(p->w_index).id) + " ammo=" + str(p->ammo) + "/" + str(p->ammo_max) +
           " shots=" + str(p->shots) + " hits=" + str(p->hits);
}

Player* spawn(Node3D* world, int hero, int cam_mode, bool avatar = true) {
    auto p = std::make_unique<Player>();
    HeroRow h = hero_at(G()->heroes, hero);
    if (!avatar) h.rb.clear();   // the procedural human then shows
    p->setup(h, cam_mode, 1.0f);
    p->set_position(vec3(0, 0.15f, 1.5f));
    return world->add_child(std::move(p));
}

// Mean time of one step while the player walks a circle among the crates, sprints in
// bursts and fires now and then (with the knife and the guns in turn).
double step_us(Player* p, int steps) {
    for (int i = 0; i < 60; ++i) p->_physics_process(DT);   // settle on the floor
    double total = 0.0;
    for (int i = 0; i < steps; ++i) {
        p->move_input = vec2(std::sin(0.01f * float(i)), -std::cos(0.01f * float(i)));
        p->sprint = (i / 120) % 2 == 0;
        p->firing = (i / 45) % 3 == 0;
        if (i % 600 == 599) p->switch_weapon();
        p->set_look(0.6f, 0.0f);
        const double t0 = SceneTree::now_us();
        p->_physics_process(DT);
        total += SceneTree::now_us() - t0;
    }
    return total / steps;
}

void measure() {
    set_cmdline_args({});
    SceneTree tree;
    tree.root()->add_child(std::make_unique<Game>());
    Node3D* world = build_yard(tree.root());
    std::printf("BENCH building the player (its set-up lines follow)\n");
    Player* p = spawn(world, 0, 0);
    const int steps = 3000;
    const double us = step_us(p, steps);
    std::printf("BENCH player_step_us=%.2f steps=%d floor=flat boxes=16 body=%s\n", us, steps,
                p->rbody ? "avatar" : "procedural");
    std::printf("BENCH after %s\n", describe(p).c_str());
}

int render(const std::string& dir) {
    App app;
    if (!bench::open_picture_window(app, 1280, 720)) return 1;
    app.tree().root()->add_child(std::make_unique<Game>());
    Node3D* world = build_yard(app.tree().root());
    bench::daylight(world, 40);

    struct Shot { const char* name; int hero; int cam_mode; float yaw; bool fire; bool avatar; };
    const Shot shots[] = {{"bench_player_tp", 0, 0, 20.0f, false, true},
                          {"bench_player_tp_fire", 4, 0, -30.0f, true, false},
                          {"bench_player_fp", 0, 1, 150.0f, true, true}};
    for (const Shot& s : shots) {
        Player* p = spawn(world, s.hero, s.cam_mode, s.avatar);
        p->yaw = s.yaw;
        p->pitch = -6.0f;
        for (int i = 0; i < 40; ++i) p->_physics_process(DT);   // on the floor whatever the frame rate
        for (int i = 0; i < 5; ++i) app.step();
        p->firing = s.fire;
        p->_physics_process(DT);   // the shot and its flash, in the frame drawn next
        p->firing = false;
        bench::shoot(app, dir + "/" + s.name + ".png");
        std::printf("BENCH %s %s\n", s.name, describe(p).c_str());
        p->queue_free();
        app.step();
    }
    return 0;
}

} // namespace

int main() {
    bench::start_headless();
    measure();
    make_dirs(std::string(ZIVRA_DEFAULT_GAME_DIR) + "/shots");
    return render(std::string(ZIVRA_DEFAULT_GAME_DIR) + "/shots");
}
