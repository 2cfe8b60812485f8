// Terrain and ground-contact checks on the island: do the analytic, grid, collision and
// drawn grounds agree, and does the player stand on them, neither floating nor sinking?
#include <algorithm>
#include <cmath>
#include "battle/match.h"
#include "battle/player.h"
#include "characters/character.h"
#include "diagnostics/island_stage.h"
#include "diagnostics/measure.h"
#include "diagnostics/modes.h"
#include "diagnostics/stage.h"
#include "platform/scene_tree.h"
#include "platform/strfmt.h"

namespace game {

using namespace plat;
using namespace stage;

namespace {

std::string clearance(Node3D* foot) { return str(or_miss(foot_clearance(foot))); }

Node3D* foot(Player& p, bool left) {
    Character* c = p.ch.get();
    return c ? (left ? c->foot_l.get() : c->foot_r.get()) : nullptr;
}

// The ground under the player. The origin lies 0.14 m under the soles, so a ray from just
// above the origin starts under the very ground it looks for: this one starts at the body's
// centre and passes through the body itself.
std::optional<float> ground_under(Player& p, float down_to, uint32_t mask) {
    const vec3 o = p.global_position();
    // down_to is measured from the origin, not from the ray's start. Leaving the player out of the
    // hits keeps the ray from stopping at its own body.
    return ray_down_y(o.x, o.z, o.y + p.center_height, o.y - down_to, mask, {&p});
}

// The lowest point of each mesh object in the player's subtree: its world origin plus its
// box's lowest local y.
float lowest_by_origin(Object* n) {
    // With no meshes below n this start value is returned. Rotation and scale are left out: an
    // origin at height 2.0 with a box reaching down to -0.3 gives 1.7.
    float low = 9999.0f;
    for (MeshInstance3D* mi : meshes_depth_first(n))
        low = std::min(low, mi->global_position().y + mi->mesh->aabb().position.y);
    return low;
}

} // namespace

// Compares the collision ground with the analytic height at six points from the player along x,
// 1.5 apart, so up to 7.5 away. A positive diff means the collision surface is the higher one.
Task modes::ground(RunContext& ctx) {
    IslandRun run;
    co_await island_run(ctx, 2.2, "GROUND", run);
    Match* m = run.match.get();
    Player* p = run.player;
    if (!p) co_return;
    m->demo_mode = "strip";
    const vec3 at = p->global_position();
    for (int i = 0; i <= 5; ++i) {
        const float x = at.x + 1.5f * float(i), z = at.z;
        const float col = or_miss(ray_down_y(x, z, 60.0f, -20.0f, 1));
        const float a = analytic_h(x, z);
        print_line("GROUND i=" + str(i) + " x=" + str(x) + " collision=" + str(col) + " island_h=" + str(a) +
                   " diff=" + str(col - a));
    }
}

// Stops the player, compares hit and analytic heights at fixed spots, then measures collider,
// meshes and ankle against one ground height g, so the above_ground values can be compared with
// each other.
Task modes::pivot(RunContext& ctx) {
    IslandRun run;
    co_await island_run(ctx, 2.4, "PIVOT", run);
    Match* m = run.match.get();
    Player* p = run.player;
    if (!p) co_return;
    m->demo_mode = "strip";
    stop(*p);
    co_await ctx._wait(0.8);
    const vec2 samples[] = {{0, 0}, {0.4f, 0}, {-0.4f, 0}, {0, 0.4f}, {0, -0.4f},
                            {20, 20}, {-30, 12}, {12, -40}, {-45, -20}, {60, 0}};
    for (const vec2& s : samples) {
        const float a = analytic_h(s.x, s.y);
        // The ray covers only 0.35 above to 2.0 below the analytic height, so a surface outside
        // that band counts as no hit. For an analytic height of 3.0 it runs from 3.35 to 1.0.
        const std::optional<float> y = ray_down_y(s.x, s.y, a + 0.35f, a - 2.0f, 1);
        if (y) print_line("HM " + str(s) + " analytic=" + str(a) + " hit=" + str(*y) + " delta=" + str(*y - a));
        else print_line("HM " + str(s) + " analytic=" + str(a) + " nohit");
    }
    if (const auto c = first_contact(*p)) {
        const Object* o = c->collider.get();
        print_line("PIVOT contact y=" + str(c->position.y) + " normal=" + str(c->normal) + " collider=" +
                   contact_class(*c) + " name=" + (o ? o->name() : "?") + " parent=" + contact_parent(*c));
    }
    const vec3 o = p->global_position();
    const float g = or_miss(ground_under(*p, 5.0f, 1));
    print_line("PIVOT surface_under_player=" + str(g) + " island_h=" + str(analytic_h(o.x, o.z)) +
               " on_floor=" + str(p->on_floor));
    // The origin lies about 0.14 under the soles, so soles resting exactly on the ground give
    // about -0.14 here, not zero.
    print_line("PIVOT player_y=" + str(o.y) + " ground=" + str(g) + " origin_minus_ground=" + str(o.y - g));
    for (const ShapeRow& s : body_shapes(*p)) {
        // s.y is the shape's centre relative to the origin: with the origin at 2.0, s.y 1.0 and h
        // 1.7 the underside is 2.0 + 1.0 - 0.85 = 2.15.
        const float under = o.y + s.y - s.h / 2.0f;
        print_line("PIVOT collider y=" + str(s.y) + " h=" + str(s.h) + " underside_world=" + str(under) +
                   " above_ground=" + str(under - g));
    }
    std::vector<Measure::LowRow> rows;
    Measure::_collect_low(p->model.get(), rows);
    std::sort(rows.begin(), rows.end(), Measure::_by_low);
    for (size_t i = 0; i < rows.size() && i < 8; ++i)
        print_line("PIVOT mesh " + rows[i].first + " lowest_world=" + str(rows[i].second) +
                   " above_ground=" + str(rows[i].second - g));
    if (Node3D* f = foot(*p, true)) print_line("PIVOT ankle_l_above_ground=" + str(f->global_position().y - g));
}

// Prints foot clearance in three situations, standing, walking and set down at two spots, and
// captures the view at the last spot.
Task modes::boot(RunContext& ctx) {
    IslandRun run;
    co_await island_run(ctx, 2.2, "BOOT", run);
    Match* m = run.match.get();
    Player* p = run.player;
    if (!p) co_return;
    m->demo_mode = "strip";
    stop(*p);
    co_await ctx._wait(0.6);
    for (const ShapeRow& s : body_shapes(*p))
        print_line("COLL class=" + s.cls + " cs_y=" + str(s.y) + " shape_h=" + str(s.h) + " shape_r=" + str(s.r));
    {
        const vec3 o = p->global_position();
        Node3D* fig = p->model.get();
        print_line("MODEL model_y=" + str(fig ? fig->position().y : 0.0f) + " lowest=" +
                   str(Measure::_lowest_world(fig)) + " ground_at_player=" + str(analytic_h(o.x, o.z)) +
                   " player_y=" + str(o.y));
    }
    for (int i = 0; i < 3; ++i) {
        print_line("BOOT idle i=" + str(i) + " l=" + clearance(foot(*p, true)) + " r=" + clearance(foot(*p, false)) +
                   " surf=" + str(or_miss(ground_under(*p, 6.0f, ALL_LAYERS))));
        co_await ctx.tree()->next_frame();
    }
    p->move_input = vec2(0.0f, 1.0f);
    // Runs on the tree's clock for one second instead of a single wait, so that keep_fresh is
    // called before every frame. The 1e-6 margin keeps rounding from adding a frame: an elapsed
    // 999.9999995 ms already ends the loop.
    for (double t0 = ctx.tree()->clock_ms(); ctx.tree()->clock_ms() - t0 < 1000.0 - 1e-6;) {
        keep_fresh(*p);
        co_await ctx.tree()->next_frame();
    }
    for (int i = 0; i < 4; ++i) {
        keep_fresh(*p);
        print_line("BOOT walk i=" + str(i) + " l=" + clearance(foot(*p, true)) + " r=" + clearance(foot(*p, false)));
        co_await ctx.tree()->next_frame();
    }
    // Cleared before placing, or the player would walk off the spots while they are measured.
    p->move_input = vec2(0.0f);
    for (const vec2 s : {vec2(20, 20), vec2(-45, -20)}) {
        place(*p, vec3(s.x, analytic_h(s.x, s.y) + 0.35f, s.y));
        co_await ctx._wait(0.45);
        const vec3 o = p->global_position();
        print_line("BOOT spot " + str(s) + " surf=" + str(or_miss(surf(o.x, o.z, o.y + p->center_height, {p}))) +
                   " foot_l_above=" + clearance(foot(*p, true)) + " foot_r_above=" + clearance(foot(*p, false)));
    }
    co_await ctx._capture("bootground");
}

Task modes::feetgame(RunContext& ctx) {
    IslandRun run;
    co_await island_run(ctx, 3.0, "FEETGAME", run);
    Player* p = run.player;
    if (!p) co_return;
    p->move_input = vec2(0.0f, 1.0f);
    co_await ctx._wait(1.6);
    stop(*p);
    co_await ctx._wait(0.9);
    const vec3 o = p->global_position();
    const float s = or_miss(surf(o.x, o.z, o.y + 0.3f, {p}));
    // The soles lie this far above the origin. With the origin at 1.858928 and a surface at 2.0,
    // sole_minus_surf is zero; positive means floating, negative sinking.
    const float sole = o.y + 0.141072f;
    const std::optional<float> d = drawn_h(ctx, o.x, o.z);
    const auto c = first_contact(*p);
    // 999 stands for no contact or no drawn height and is not a distance.
    const float cmd = c && d ? c->position.y - *d : 999.0f;
    print_line("FEETGAME origin=" + str(o.y) + " surf=" + str(s) + " sole_plane=" + str(sole) + " sole_minus_surf=" +
               str(sole - s) + " island_h=" + str(analytic_h(o.x, o.z)) + " drawn=" + str(or_miss(d)) +
               " contact_minus_drawn=" + str(cmd) + " on_floor=" + str(p->on_floor));
    if (c)
        print_line("FEETGAME contact=" + str(c->position.y) + " n=" + str(c->normal) + " collider=" + contact_class(*c) +
                   " pname=" + contact_parent(*c));
    for (const ShapeRow& sh : body_shapes(*p))
        print_line("FEETGAME shape_y=" + str(sh.y) + " global_bottom=" + str(o.y + sh.y - 0.85f));
    co_await ctx._capture("feetgame");
}

Task modes::probe(RunContext& ctx) {
    IslandRun run;
    co_await island_run(ctx, 2.0, "PROBE", run);
    Player* p = run.player;
    if (!p) co_return;
    const vec2 points[] = {{-81.688f, 7.147f}, {-36.742f, 41.293f}, {-85.402f, -0.006f}, {4.0f, 4.0f}};
    for (int i = 0; i < 4; ++i) {
        const vec2 q = points[i];
        place(*p, vec3(q.x, analytic_h(q.x, q.y) + 1.6f, q.y));
        co_await ctx._wait(0.9);
        const vec3 o = p->global_position();
        // Taken where the player ended up, not at q, so sliding during the wait does not count as
        // a height error.
        const float a = analytic_h(o.x, o.z);
        const float low = lowest_by_origin(p);
        print_line("POINT " + str(i) + " py=" + str(o.y) + " ground=" + str(a) + " model_low=" + str(low) +
                   " feet_vs_ground=" + str(low - a) + " node_vs_ground=" + str(o.y - a));
    }
    co_await ctx._wait(0.2);
    collider_probe(*p, {"Hero", "Model", "Body", "Shadow"});
}

// Compares the drawn island mesh with the analytic height and with the collision body over a grid.
// Without the mesh no point is counted and the zero defaults are printed.
Task modes::tess(RunContext& ctx) {
    Ref<Match> mr;
    co_await island_match(ctx, 3.0, &mr);
    Object* top = ctx.tree()->root();
    auto* mi = dynamic_cast<MeshInstance3D*>(top->find_child("IslandMesh", true));
    const bool has = mi && mi->mesh && !mi->mesh->surfaces.empty();
    print_line("TESS triangles=" + str(has ? int(mi->mesh->surfaces[0].face_corner_count() / 3) : 0));
    int n = 0;
    float sum = 0.0f;
    std::optional<std::pair<float, vec2>> lo, hi, worst;
    for (int gx = -8; gx <= 8; ++gx)
        for (int gz = -8; gz <= 8; ++gz) {
            const vec2 q(10.0f * float(gx), 10.0f * float(gz));
            // The grid is 17 by 17 points from -80 to 80; this keeps those within a circle. (80,
            // 0) is dropped, while (70, 30) at about 76.2 stays.
            if (glm::length(q) > 78.0f) continue;
            const std::optional<float> d = has ? drawn_h(ctx, q.x, q.y) : std::nullopt;
            if (!d) continue;
            ++n;
            const float gap = *d - analytic_h(q.x, q.y);
            // A negative gap puts the drawn ground under the analytic height, so a player standing
            // at that height appears to float; lo is therefore printed as float and hi, the
            // opposite case, as sunk.
            if (!lo || gap < lo->first) lo = {{gap, q}};
            if (!hi || gap > hi->first) hi = {{gap, q}};
            const auto h = ray_down(q.x, q.y, *d + 0.6f, *d - 0.6f, ALL_LAYERS);
            const bool ground = h && h->collider && h->collider->name() == "TerrainBody";
            // A miss or a hit on something other than TerrainBody scores 999 and also enters the
            // mean: one among 100 points adds about 10 to it.
            const float mis = ground ? std::abs(h->position.y - *d) : 999.0f;
            sum += mis;
            if (!worst || mis > worst->first) worst = {{mis, q}};
        }
    // Used when no point was counted, so both lines can still be printed; the divisor below is
    // held at 1 for the same reason.
    const std::pair<float, vec2> none{0.0f, vec2(0.0f)};
    print_line("TESS points=" + str(n) + " drawn_vs_analytic float=" + str(lo.value_or(none).first) + " at " +
               str(lo.value_or(none).second) + " sunk=" + str(hi.value_or(none).first) + " at " +
               str(hi.value_or(none).second));
    print_line("TESS collision_vs_drawn worst=" + str(worst.value_or(none).first) + " at " +
               str(worst.value_or(none).second) + " mean=" + str(sum / float(std::max(n, 1))));
}

Task modes::plinth(RunContext& ctx) {
    Ref<Match> mr;
    co_await island_match(ctx, 2.0, &mr);
    Match* m = mr.get();
    if (!m) co_return;
    for (DirectionalLight3D* l : directional_lights(m->world)) {
        const LightData& d = l->light;
        print_line("LIGHTPROPS [shadow=" + str(d.shadow) + ", shadow_splits=" + str(d.shadow_splits) +
                   ", shadow_color=" + str(d.shadow_color) + "]");
    }
    const vec2 q(-20.126f, -22.247f);
    const float g = analytic_h(q.x, q.y);
    // The camera stands 9 off the spot in both x and z, about 12.7 away along the ground, and is
    // made current, so the capture shows this view and not the match's own.
    camera(scene(ctx, "PlinthView"), 62.0f, vec3(q.x + 9.0f, g + 2.4f, q.y + 9.0f), vec3(q.x, g + 0.5f, q.y), 400.0f);
    co_await ctx._wait(0.5);
    co_await ctx._capture("plinth_probe");
}

} // namespace game
