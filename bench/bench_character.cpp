// Cost of building a procedural human and of one pose-machine update, then a picture of a
// row of humans in every pose state (front and side) so the poses can be checked by eye.
// Run headless with SDL_VIDEODRIVER=offscreen; pictures land in the game's shots folder.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>
#include "characters/anim_rig.h"
#include "characters/character.h"
#include "bench/pictures.h"
#include "platform/app.h"
#include "platform/node3d.h"
#include "platform/os.h"
#include "platform/render/primitives.h"
#include "platform/scene_tree.h"

using namespace plat;
using namespace game;

namespace {

volatile float sink = 0;

Appearance variant(int i) {
    Appearance a = Character::defaults();
    a.gender = i % 2;
    a.face = i % 5;
    a.hair = (i * 7) % 6;
    a.outfit = i % 3;
    a.build = (i / 2) % 3;
    a.skin = (i * 3) % 5;
    a.color = (i * 5) % 8;
    a.height = (i / 3) % 3;
    return a;
}

void measure() {
    // Build cost, on bodies that live outside any tree (old parts go at once).
    const int builds = 200;
    std::vector<std::unique_ptr<Character>> keep;
    double t0 = SceneTree::now_ms();
    for (int i = 0; i < builds; ++i) {
        auto c = std::make_unique<Character>();
        c->setup(variant(i));
        keep.push_back(std::move(c));
    }
    double build_ms = (SceneTree::now_ms() - t0) / builds;

    // Update cost over a crowd in mixed states.
    const char* states[] = {"idle", "walk", "run", "attack", "hit"};
    std::vector<std::unique_ptr<AnimRig>> rigs;
    for (size_t i = 0; i < keep.size(); ++i) {
        auto r = std::make_unique<AnimRig>();
        r->setup(keep[i].get());
        r->set_state(states[i % 5]);
        rigs.push_back(std::move(r));
    }
    const int frames = 200;
    double t1 = SceneTree::now_ms();
    for (int f = 0; f < frames; ++f)
        for (size_t i = 0; i < rigs.size(); ++i) rigs[i]->update(0.016f, (i % 5) == 2 ? 4.1f : 1.45f);
    double upd_us = (SceneTree::now_ms() - t1) * 1000.0 / double(frames * rigs.size());
    // Read a pose back so the work is not optimised away.
    for (auto& c : keep) sink = sink + c->leg_l->global_position().z;
    std::printf("BENCH character_build_ms=%.3f (target <= 5)\n", build_ms);
    std::printf("BENCH animrig_update_us=%.3f (target <= 20) rigs=%zu\n", upd_us, rigs.size());
}

struct Actor { Character* ch; AnimRig* rig; std::string state; float time; };

// Poses every actor at its chosen moment of its state.
void pose_row(std::vector<Actor>& row) {
    for (auto& a : row) {
        if (a.state == "jump") {
            a.rig->set_state("idle");
            a.rig->update(0.016f, 0);
            a.ch->jump_pose();
            continue;
        }
        a.rig->set_state(a.state);
        float speed = a.state == "run" ? 4.1f : a.state == "walk" ? 1.45f : 0.0f;
        const float dt = 1.0f / 60.0f;
        for (float t = 0; t < a.time; t += dt) a.rig->update(dt, speed);
    }
}

int render(const std::string& dir) {
    App app;
    if (!bench::open_picture_window(app)) return 1;
    Object* world = app.tree().root()->add<Node3D>("CharWorld");
    bench::daylight(world, 30);
    auto gm = std::make_shared<StandardMaterial>();
    gm->albedo = vec4(0.52f, 0.5f, 0.44f, 1);
    auto* ground = world->add<MeshInstance3D>("Ground");
    ground->mesh = plane_mesh(vec2(60, 60));
    ground->material_override = gm;

    const char* names[] = {"idle", "walk", "run", "attack", "hit", "jump"};
    const float times[] = {0.8f, 0.42f, 0.3f, 0.36f, 0.16f, 0.0f};
    std::vector<Actor> row;
    for (int i = 0; i < 6; ++i) {
        auto* c = world->add<Character>(std::string("Human_") + names[i]);
        c->set_position(vec3(-3.0f + 1.2f * float(i), 0, 0));
        c->setup(variant(i + 1));
        auto* rig = c->add<AnimRig>();
        rig->setup(c);
        row.push_back({c, rig, names[i], times[i]});
    }
    app.step();  // old parts and first uploads
    pose_row(row);

    auto* cam = world->add<Camera3D>("Camera");
    cam->fov = 26;
    cam->look_at_from_position(vec3(0.3f, 1.5f, 8.4f), vec3(0, 0.85f, 0));
    cam->make_current();
    for (int i = 0; i < 3; ++i) app.step();
    bool ok = bench::shoot(app, dir + "/bench_characters.png");
    // Side view from +x with the row laid out along z: the bodies face +z, to the left.
    for (size_t i = 0; i < row.size(); ++i) row[i].ch->set_position(vec3(0, 0, 3.0f - 1.2f * float(i)));
    cam->look_at_from_position(vec3(8.4f, 1.5f, 0.0f), vec3(0, 0.85f, 0));
    app.step();
    ok = bench::shoot(app, dir + "/bench_characters_side.png") && ok;
    // Close-up of two faces.
    cam->fov = 30;
    cam->look_at_from_position(vec3(-2.4f, 1.55f, 1.6f), vec3(-2.4f, 1.5f, 0));
    app.step();
    ok = bench::shoot(app, dir + "/bench_characters_face.png") && ok;
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    bench::start_headless();
    measure();
    if (!bench::pictures_wanted(argc, argv)) return 0;
    return render(std::string(ZIVRA_DEFAULT_GAME_DIR) + "/shots");
}
