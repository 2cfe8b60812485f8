// Hero-art capture modes: part heights and sizes, line-ups, emblems, silhouettes, the
// figure standing in the city.
#include <cstdio>
#include <map>
#include "art/art.h"
#include "art/maps.h"
#include "diagnostics/measure.h"
#include "diagnostics/modes.h"
#include "diagnostics/stage.h"
#include "platform/app.h"
#include "platform/scene_tree.h"
#include "platform/strfmt.h"
#include "shell/game.h"

namespace game {

using namespace plat;
using stage::hero_figure;

namespace {

// Each capture mode here builds its own scene through stage, stands one or more figures from the
// hero list in it, then prints measurements, takes named captures, or both. The helpers supply
// lights, ambient, camera, world boxes and a material swap that can be undone. The modes are
// coroutines: a wait between changing the scene and capturing it gives the change time to reach
// the picture. The list is read live from the game object, and the single-figure modes take its
// first row outright, so it must hold at least one hero.
const std::vector<HeroRow>& rows() { return G()->heroes; }

// Key and fill of the figure studies, on a bare scene.
DirectionalLight3D* add_light(Node3D* parent, const vec3& rot, float energy, const vec3& color = vec3(1.0f),
                              bool shadow = false) {
    DirectionalLight3D* l = stage::sun(parent, rot, energy, color, "TestLight");
    if (shadow) stage::near_shadows(l);
    return l;
}

// A bare scene has no environment: a soft ambient keeps the sides facing away from both
// lights from going black.
void add_bare_env(Node3D* parent) {
    stage::env(parent, {0.06f, 0.07f, 0.11f, 1.0f}, {0.4f, 0.46f, 0.62f}, 0.55f, "TestEnv");
}

Camera3D* add_camera(Node3D* parent, float fov, const vec3& eye, const vec3& target, float far_z = 4000.0f) {
    return stage::camera(parent, fov, eye, target, far_z, "TestCam");
}

// The yaws 200 and 20 are half a turn apart, so the fill reaches the sides the key leaves dark.
// Only the key casts shadows.
void lineup_lights(Node3D* root) {
    add_light(root, {-30, 200, 0}, 1.25f, vec3(1.0f), true);
    add_light(root, {-20, 20, 0}, 0.55f, {0.65f, 0.8f, 1.0f});
}

// World-space box around the meshes that are direct children of the part; deeper ones are not
// counted. With no mesh it returns a zero-sized box at the origin.
Aabb world_box_of_meshes(Node3D* part) {
    bool any = false;
    vec3 lo(0.0f), hi(0.0f);
    for (int i = 0; i < part->child_count(); ++i) {
        auto* mi = dynamic_cast<MeshInstance3D*>(part->child(i));
        if (!mi || !mi->mesh) continue;
        const Aabb b = mi->mesh->aabb();
        const mat4& m = mi->global_transform();
        // The bits of k pick the corner: k = 5 takes the far x, the near y and the far z. All
        // eight are transformed, since under a rotation any of them can become the lowest or
        // highest.
        for (int k = 0; k < 8; ++k) {
            const vec3 c(k & 1 ? b.end().x : b.position.x, k & 2 ? b.end().y : b.position.y,
                         k & 4 ? b.end().z : b.position.z);
            const vec3 w(m * vec4(c, 1.0f));
            // The first corner replaces the zero start values; otherwise a part standing away from
            // the origin would get a box stretched back to it.
            lo = any ? glm::min(lo, w) : w;
            hi = any ? glm::max(hi, w) : w;
            any = true;
        }
    }
    return {lo, hi - lo};
}

// Swaps the override on n and its whole subtree, noting the earlier one first. A null override is
// noted too, so putting the list back also returns meshes that had none to their own materials.
void paint(Object* n, const MaterialRef& m, std::vector<std::pair<MeshInstance3D*, MaterialRef>>& saved) {
    if (auto* mi = dynamic_cast<MeshInstance3D*>(n)) {
        saved.emplace_back(mi, mi->material_override);
        mi->material_override = m;
    }
    for (int i = 0; i < n->child_count(); ++i) paint(n->child(i), m, saved);
}

} // namespace

Task modes::heroparts(RunContext& ctx) {
    Node3D* root = stage::scene(ctx);
    Node3D* fig = hero_figure(root, rows()[0], vec3(0.0f));
    co_await ctx._wait(0.4);
    const MeshRef tc = Art::capsule(0.098f, 0.52f);
    print_line("TC aabb=" + stage::str_aabb(tc->aabb()) + " mid=" + str(0.52f) + " rad=" + str(0.098f));
    for (int i = 0; i < fig->child_count(); ++i) {
        auto* part = dynamic_cast<Node3D*>(fig->child(i));
        if (!part) continue;
        print_line("PART " + part->name() + " pos=" + str(part->position()));
        for (int k = 0; k < part->child_count(); ++k) {
            auto* mi = dynamic_cast<MeshInstance3D*>(part->child(k));
            if (!mi || !mi->mesh) continue;
            const Aabb b = mi->mesh->aabb();
            // Adds offsets only, so it holds for parts and meshes without scale or rotation: part
            // at 1.0, mesh at 0.2 and box from -0.1 give bot 1.1, and a box height of 0.3 gives
            // top 1.4.
            const float bot = part->position().y + mi->position().y + b.position.y;
            const float top = bot + b.size.y;
            print_line("   mesh top=" + str(stage::r2(top)) + " bot=" + str(stage::r2(bot)) + " sz=" + str(stage::r2(b.size.y)));
        }
    }
}

Task modes::herolineup(RunContext& ctx) {
    Node3D* root = stage::scene(ctx);
    std::vector<std::string> names;
    for (size_t i = 0; i < rows().size(); ++i) {
        // Centres eight figures on x = 0: the first stands at -4.025 and the eighth at 4.025.
        // Another hero count would shift the row off centre.
        hero_figure(root, rows()[i], {(float(i) - 3.5f) * 1.15f, 0.0f, 0.0f});
        names.push_back(rows()[i].en);
    }
    print_line("HEROLINEUP order=" + stage::quoted(names));
    add_bare_env(root);
    lineup_lights(root);
    add_camera(root, 40.0f, {0, 1.15f, -6.4f}, {0, 1.0f, 0});
    co_await ctx._wait(0.8);
    co_await ctx._capture("herolineup");
}

Task modes::rolecheck(RunContext& ctx) {
    Node3D* root = stage::scene(ctx);
    std::vector<std::string> shapes;
    std::vector<int> tris, emblem_tris;
    for (size_t i = 0; i < rows().size(); ++i) {
        Node3D* f = hero_figure(root, rows()[i], {(float(i) - 3.5f) * 1.02f, 0.0f, 0.0f});
        tris.push_back(Measure::_count_tris(f));
        Object* e = f->find_child("Emblem", true);
        // -1 marks a hero with no Emblem node, which a count of 0 could not tell from an empty
        // one.
        emblem_tris.push_back(e ? Measure::_count_tris(e) : -1);
        shapes.push_back(rows()[i].shape);
    }
    print_line("ROLECHECK shapes=" + stage::quoted(shapes));
    print_line("ROLECHECK tris=" + str_list(tris));
    print_line("ROLECHECK emblem_tris=" + str_list(emblem_tris));
    add_bare_env(root);
    lineup_lights(root);
    Camera3D* cam = add_camera(root, 40.0f, {0, 1.15f, -7.9f}, {0, 1.0f, 0});
    co_await ctx._wait(0.8);
    co_await ctx._capture("rolecheck_front");
    // The same camera goes to the mirrored spot behind the row while the lights stay put, so the
    // backs are seen under the lighting set for the front.
    cam->look_at_from_position({0, 1.15f, 7.9f}, {0, 1.0f, 0});
    co_await ctx._wait(0.5);
    co_await ctx._capture("rolecheck_back");
}

Task modes::heroshot(RunContext& ctx) {
    Node3D* root = stage::scene(ctx);
    hero_figure(root, rows()[0], vec3(0.0f));
    add_bare_env(root);
    add_light(root, {-40, 35, 0}, 1.1f, vec3(1.0f), true);
    add_light(root, {-18, 190, 0}, 1.35f);
    add_camera(root, 42.0f, {0, 1.05f, -4.2f}, {0, 0.95f, 0});
    co_await ctx._wait(0.8);
    co_await ctx._capture("heroshot");
}

Task modes::herofaces(RunContext& ctx) {
    Node3D* root = stage::scene(ctx);
    Node3D* fig = hero_figure(root, rows()[0], vec3(0.0f));
    add_bare_env(root);
    add_light(root, {-30, 200, 0}, 1.25f, vec3(1.0f), true);
    add_light(root, {-10, 20, 0}, 0.55f);
    add_camera(root, 42.0f, {0, 1.02f, -3.3f}, {0, 0.92f, 0});
    co_await ctx._wait(0.8);
    co_await ctx._capture("faces5");
    // Sets the head's scale and place outright instead of multiplying, so the second capture
    // doesn't depend on the head's earlier values. Without a Head node both captures show the same
    // figure.
    if (auto* head = dynamic_cast<Node3D*>(fig->find_child("Head", true))) {
        head->set_scale(vec3(0.7f));
        head->set_position({0, 1.762f, 0});
    }
    co_await ctx._wait(0.6);
    co_await ctx._capture("faces6");
}

Task modes::fieldchar(RunContext& ctx) {
    Node3D* root = stage::scene(ctx);
    root->add_child(Art::make_env(true));
    root->add_child(Art::make_sun({-34, 148, 0}, 1.35f));
    root->add_child(Art::make_sky());
    MapRecord city = Art::build_city(21);
    if (!city.node || city.spawns.empty()) {
        print_line("FIELDCHAR FAIL no city");
        co_return;
    }
    root->add_child(std::move(city.node));
    // Takes the spawn nearest the origin, height included: (3, 0, 4) at length 5 loses to (0, 0,
    // 2) at length 2. On a tie the earlier one stays.
    vec3 spot = city.spawns[0];
    for (size_t i = 1; i < city.spawns.size(); ++i)
        if (glm::length(city.spawns[i]) < glm::length(spot)) spot = city.spawns[i];
    // The figure is sunk 0.235 below the spawn height. The print adds 0.2375 back, so for a spawn
    // at y = 0 it reports feet at 0.0025, under the shadow mesh at 0.01.
    Node3D* fig = hero_figure(root, rows()[0], {spot.x, spot.y - 0.235f, spot.z});
    fig->set_rotation_degrees(vec3(0.0f));
    Art::add_mesh(root, Art::soft_shadow_mesh(0.95f, 26), Art::shadow_material(), {spot.x, spot.y + 0.01f, spot.z});
    Camera3D* cam = add_camera(root, 62.0f, spot + vec3(1.35f, 1.62f, -2.65f), spot + vec3(0, 1.05f, 0), 400.0f);
    print_line("FIELDCHAR spot=" + str(spot) + " feet_world=" + str(fig->position().y + 0.2375f) +
               " cam=" + str(cam->position()));
    co_await ctx._wait(0.9);
    co_await ctx._capture("fieldchar");
}

Task modes::heromeasure(RunContext& ctx) {
    Node3D* root = stage::scene(ctx);
    Node3D* fig = hero_figure(root, rows()[0], vec3(0.0f));
    co_await ctx._wait(0.2);
    std::map<std::string, Aabb> boxes;
    for (const char* nm : {"Torso", "Head", "ArmL", "ArmR", "LegL", "LegR"}) {
        auto* part = dynamic_cast<Node3D*>(fig->find_child(nm, true));
        if (!part) continue;
        const Aabb b = world_box_of_meshes(part);
        boxes[nm] = b;
        print_line(std::string("MEAS ") + nm + " lo=" + str(b.position) + " hi=" + str(b.end()));
    }
    if (auto* torso = dynamic_cast<Node3D*>(fig->find_child("Torso", true))) {
        for (int i = 0; i < torso->child_count(); ++i) {
            auto* mi = dynamic_cast<MeshInstance3D*>(torso->child(i));
            if (!mi || !mi->mesh) continue;
            auto sm = std::dynamic_pointer_cast<StandardMaterial>(mi->material_override);
            if (!sm) continue;
            print_line("TORSO " + str(mi->position()) + " size=" + str(mi->mesh->aabb().size) + " col=" + str(sm->albedo));
        }
    }
    if (auto* head = dynamic_cast<Node3D*>(fig->find_child("Head", true))) {
        print_line("HEADKIDS " + str(int(head->child_count())) + " scale=" + str(head->scale()) +
                   " y=" + str(head->position().y));
        for (int i = 0; i < head->child_count(); ++i) {
            auto* mi = dynamic_cast<MeshInstance3D*>(head->child(i));
            if (!mi || !mi->mesh) continue;
            const Aabb b = mi->mesh->aabb();
            print_line("   MESH at " + str(mi->position()) + " aabb=" + str(b.position) + " size=" + str(b.size));
        }
    }
    // All three names are tested first, because indexing the map with a missing one would add a
    // box that was never measured. The crotch is the top of the left leg's box. With feet at 0,
    // crotch 0.9, chin 1.5 and crown 1.8, head/stand is 0.167 and leg_frac 0.5.
    if (boxes.count("LegL") && boxes.count("Head") && boxes.count("Torso")) {
        const float feet = boxes["LegL"].position.y, crown = boxes["Head"].end().y, chin = boxes["Head"].position.y;
        const float head_h = crown - chin, standing = crown - feet;
        const float shoulders = boxes["Torso"].size.x, head_w = boxes["Head"].size.x;
        const float crotch = boxes["LegL"].end().y;
        auto r = [](float v) { return str(stage::r3(v)); };
        print_line("NUM feet_y=" + r(feet) + " crown_y=" + r(crown) + " standing=" + r(standing) + " head_h=" + r(head_h) +
                   " head/stand=" + r(standing != 0 ? head_h / standing : 0.0f) + " shoulders=" + r(shoulders) +
                   " head_w=" + r(head_w) + " shoulders/head_w=" + r(head_w != 0 ? shoulders / head_w : 0.0f) +
                   " crown_to_crotch=" + r(crown - crotch) + " crotch_to_floor=" + r(crotch - feet) +
                   " leg_frac=" + r(standing != 0 ? (crotch - feet) / standing : 0.0f));
    }
}

Task modes::plates(RunContext& ctx) {
    if (App* app = App::get()) app->set_clear_color({0.94f, 0.94f, 0.94f, 1.0f});
    Node3D* root = stage::scene(ctx);
    add_light(root, {-28, 30, 0}, 1.25f, vec3(1.0f), true);
    add_light(root, {-15, 200, 0}, 0.5f);
    add_camera(root, 70.0f, {0, 0.95f, 18.0f}, {0, 0.9f, 0}, 500.0f);
    // One unshaded black material serves all the figures: lights don't touch it, so only the
    // outline shows against the pale background.
    auto black = std::make_shared<StandardMaterial>();
    black->albedo = {0, 0, 0, 1};
    black->unshaded = true;
    for (size_t i = 0; i < rows().size(); ++i) {
        Node3D* fig = hero_figure(root, rows()[i], vec3(0.0f));
        std::vector<std::pair<MeshInstance3D*, MaterialRef>> saved;
        paint(fig, black, saved);
        char nm[64];
        co_await ctx._wait(0.2);
        std::snprintf(nm, sizeof nm, "plate_%02d_black", int(i));
        co_await ctx._capture(nm);
        // The list holds plain pointers into this figure, so the restore has to come before the
        // figure is freed.
        for (auto& [mi, mat] : saved) mi->material_override = mat;
        co_await ctx._wait(0.2);
        std::snprintf(nm, sizeof nm, "plate_%02d_shaded", int(i));
        co_await ctx._capture(nm);
        print_line("PLATE " + str(int(i)) + " " + rows()[i].id);
        // The figures share the origin; the frame's wait after queue_free lets this one leave
        // before the next is built there.
        fig->queue_free();
        co_await ctx.tree()->next_frame();
    }
}

} // namespace game
