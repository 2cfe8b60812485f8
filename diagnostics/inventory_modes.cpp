// What the island scene holds: the player's own meshes and their shadows, every mesh of the
// match world, and a flat-colour identity map of every mesh.
#include <cmath>
#include <cstdio>
#include "battle/match.h"
#include "battle/player.h"
#include "diagnostics/island_stage.h"
#include "diagnostics/modes.h"
#include "diagnostics/stage.h"
#include "platform/render/material.h"
#include "platform/scene_tree.h"
#include "platform/strfmt.h"

namespace game {

using namespace plat;
using namespace stage;

namespace {

// Measures in the mesh's own units, so a scale on the node does not show. The mesh must not be
// null; callers pass entries from meshes_depth_first, which lists only instances that have one.
vec3 box_size(const MeshInstance3D* mi) { return mi->mesh->aabb().size; }

} // namespace

// Takes the shots by elimination: sid_a shows everything, sid_b lacks the ch node and sid_c lacks
// gun2. Each node is shown again before the next is hidden, so a shadow missing from one shot
// belongs to that one node.
Task modes::shadowid(RunContext& ctx) {
    IslandRun run;
    co_await island_run(ctx, 2.4, "SHADOWID", run);
    Player* p = run.player;
    if (!p) co_return;
    place(*p, vec3(3.0f, analytic_h(3.0f, 3.0f) + 0.9f, 3.0f));
    co_await ctx._wait(1.0);
    co_await ctx._capture("sid_a");
    for (MeshInstance3D* mi : meshes_depth_first(p))
        if (mi->is_visible_in_tree())
            print_line("VIS " + scene_path(mi) + " size=" + str(box_size(mi)) + " cast=" + str(mi->cast_shadow));
    if (Node3D* c = p->ch.get()) {
        c->visible = false;
        co_await ctx._wait(0.3);
        co_await ctx._capture("sid_b");
        c->visible = true;
    }
    Node3D* gun = p->gun2.get();
    if (gun) {
        gun->visible = false;
        co_await ctx._wait(0.3);
        co_await ctx._capture("sid_c");
        gun->visible = true;
    }
    // The figure alone turns; the player's next step turns it back to the yaw.
    if (Node3D* fig = p->model.get()) fig->set_rotation_degrees(vec3(fig->rotation_degrees().x, 50.0f, fig->rotation_degrees().z));
    co_await ctx._wait(0.4);
    co_await ctx._capture("gun_angle_check");
    // No turn, then a quarter turn about y, z and x. Each pose replaces the previous one instead
    // of adding to it, so the shots don't depend on their order.
    const vec3 poses[] = {{0, 0, 0}, {0, 90, 0}, {0, 0, 90}, {90, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        if (gun) gun->set_rotation_degrees(poses[i]);
        co_await ctx._wait(0.35);
        char name[16];
        std::snprintf(name, sizeof name, "gunpose%d", i);
        co_await ctx._capture(name);
    }
    // The figure turns to the yaw in the player's own steps, so the side shot has to wait for
    // them.
    p->yaw = 90.0f;
    co_await ctx._wait(0.6);
    print_line("DBG cam=" + str(p->cam ? p->cam->global_position() : vec3(0.0f)) + " gun=" +
               str(gun ? gun->global_position() : vec3(0.0f)) + " player=" + str(p->global_position()));
    co_await ctx._capture("sid_side");
}

// One long side is enough to be listed: a mesh of 0.1 x 0.1 x 0.6 prints, while a cube of 0.4 does
// not.
Task modes::meshes(RunContext& ctx) {
    IslandRun run;
    co_await island_run(ctx, 2.0, "MESH", run);
    Player* p = run.player;
    if (!p) co_return;
    for (MeshInstance3D* mi : meshes_depth_first(p)) {
        const vec3 s = box_size(mi);
        if (s.x > 0.45f || s.y > 0.45f || s.z > 0.45f)
            print_line("MESH " + scene_path(mi) + " vis=" + str(mi->is_visible_in_tree()) + " size=" + str(s) +
                       " cast=" + str(mi->cast_shadow));
    }
}

// Needs only the match, not a player, and walks the match's world instead of the whole tree.
Task modes::meshcast(RunContext& ctx) {
    Ref<Match> mr;
    co_await island_match(ctx, 2.4, &mr);
    Match* m = mr.get();
    if (!m) co_return;
    // Through the match, so its count, its HUD and its minimap hold no freed bot.
    m->clear_bots();
    co_await ctx._wait(0.2);
    int n = 0;
    for (MeshInstance3D* mi : meshes_depth_first(m->world)) {
        const Aabb b = mi->mesh->aabb();
        // The height is local and rounded to a whole number, so 2.4 prints as 2 and 2.5 as 3,
        // while the centre is in world space.
        print_line("MESHCAST " + scene_path(mi) + " cast=" + str(mi->cast_shadow) + " aabb_y=" +
                   str(int(std::lround(b.size.y))) + " centre=" + str(mi->to_global(b.position + b.size * 0.5f)));
        ++n;
    }
    print_line("MESHCAST total=" + str(n));
}

Task modes::worldid(RunContext& ctx) {
    IslandRun run;
    co_await island_run(ctx, 2.6, "IDMAP", run);
    Player* p = run.player;
    if (!p) co_return;
    int n = 0;
    for (MeshInstance3D* mi : meshes_depth_first(ctx.tree()->root())) {
        // The running number written in base 251: mesh 300 gets r=49, g=1. Colours stay unique up
        // to 63001 meshes, and the printed line leads from a colour in the shot back to its path.
        const int r = n % 251, g = (n / 251) % 251;
        auto mat = std::make_shared<StandardMaterial>();
        mat->unshaded = true;
        mat->two_sided = true;   // seen from inside too: the sky dome shows its colour
        mat->albedo = vec4(float(r) / 255.0f, float(g) / 255.0f, 100.0f / 255.0f, 1.0f);
        // The override hides the mesh's own material without changing it, so meshes that share a
        // material still get different colours.
        mi->material_override = mat;
        print_line("IDMAP " + str(r) + "," + str(g) + ",100 " + scene_path(mi));
        ++n;
    }
    print_line("IDMAP total " + str(n));
    const vec3 at(-84.572334f, 0.0f, 30.781813f);
    const float gy = analytic_h(at.x, at.z);
    place(*p, vec3(at.x, gy + 0.5f, at.z));
    stop(*p);
    camera(scene(ctx, "IdView"), 70.0f, vec3(at.x + 1.0f, gy + 0.45f, at.z + 10.0f),
           vec3(at.x + 1.0f, gy + 1.05f, at.z - 4.0f), 900.0f);
    co_await ctx._wait(0.8);
    co_await ctx._capture("worldid");
}

} // namespace game
