// What stands on the island: the player on the pier and beside a prop, the palm foliage
// close up, the olive and the fig on a bare stage, and a film strip of held fire at the
// flattest spot of the coast.
#include <cmath>
#include <cstdio>
#include "art/island.h"
#include "battle/match.h"
#include "battle/player.h"
#include "diagnostics/island_stage.h"
#include "diagnostics/modes.h"
#include "diagnostics/stage.h"
#include "platform/render/material.h"
#include "platform/scene_tree.h"
#include "platform/strfmt.h"
#include "platform/ui/widgets.h"

namespace game {

using namespace plat;
using namespace stage;

namespace {

// Used only to turn loop indices into angles in flattest_strip; the yaw values handed to the
// player are in degrees.
constexpr float kPi = 3.14159265358979f;

// The first prop under 9 m both ways whose centre lies within 70 m of the island's centre.
std::optional<PropRect> small_prop(const std::vector<PropRect>& rects) {
    for (const PropRect& r : rects) {
        // A rect lies in the ground plane: its y is world z, and its position is a corner, so half
        // the size is added to reach the centre.
        const vec2 c = r.rect.position + r.rect.size * 0.5f;
        if (r.rect.size.x < 9.0f && r.rect.size.y < 9.0f && glm::length(c) <= 70.0f) return r;
    }
    return std::nullopt;
}

// The flattest strip along the coast for the film: a spot, its heading and its score.
struct StripSpot {
    vec3 at{0.0f};
    vec3 dir{0.0f, 0.0f, 1.0f};
    // Sentinel below the score of a usable strip, so the first strip that passes the point tests
    // replaces it.
    float score = -1000000000.0f;
};

// True when a point can carry the film strip: ground at 0.6 or higher, at least 70 m from the
// island's centre in plan, and outside the pier's rectangle. (100, 5) is far enough out but falls
// inside the pier's x and z ranges, so it is refused.
bool strip_point_ok(const vec3& q) {
    const bool in_pier = q.x > 86.0f && q.x < 154.0f && q.z > -3.0f && q.z < 17.0f;
    return analytic_h(q.x, q.z) >= 0.6f && glm::length(vec2(q.x, q.z)) >= 70.0f && !in_pier;
}

StripSpot flattest_strip() {
    StripSpot best;
    for (int i = 0; i < 72; ++i)
        for (float rad : {74.0f, 82.0f, 90.0f}) {
            const float a = 2.0f * kPi * float(i) / 72.0f;
            const vec3 p(std::cos(a) * rad, 0.0f, std::sin(a) * rad);
            if (analytic_h(p.x, p.z) < 0.6f) continue;
            for (int j = 0; j < 16; ++j) {
                const float b = 2.0f * kPi * float(j) / 16.0f;
                // side is the heading turned a quarter turn in the ground plane. strip() builds
                // the same vector and puts its camera 3.6 m out along it, so the second line of
                // samples tests the ground under the camera. Change both together.
                const vec3 f(std::cos(b), 0.0f, std::sin(b)), side(f.z, 0.0f, -f.x);
                float lo = 1e9f, hi = -1e9f;
                bool ok = true;
                // The break below leaves only the inner loop, so ok in this condition is what ends
                // the walk along the strip.
                for (int k = 0; k <= 8 && ok; ++k) {
                    const vec3 q = p + 2.5f * float(k) * f;
                    for (const vec3& t : {q, q + 3.6f * side}) {
                        if (!strip_point_ok(t)) { ok = false; break; }
                        const float h = analytic_h(t.x, t.z);
                        lo = std::min(lo, h);
                        hi = std::max(hi, h);
                    }
                }
                if (!ok) continue;
                // Height spread plus twice the slope at the start, negated so that flatter is
                // higher: a spread of 0.3 with a slope of 0.1 scores -0.5. The strict comparison
                // below keeps the earliest of equal strips.
                const float score = -(hi - lo) - 2.0f * Art::_isl_slope(p.x, p.z);
                if (score > best.score) best = {vec3(p.x, analytic_h(p.x, p.z) + 0.5f, p.z), f, score};
            }
        }
    if (best.score <= -1000000000.0f) best.at = vec3(0.0f);
    return best;
}

// Looks at direct children only, so a layer nested deeper stays visible; strip() therefore calls
// it once for the match and once for the root.
void hide_layers_under(Object* n) {
    if (!n) return;
    for (int i = 0; i < n->child_count(); ++i)
        if (auto* l = dynamic_cast<CanvasLayer*>(n->child(i))) l->visible = false;
}

} // namespace

// Moves one player through four shots, each time placing or turning it and then waiting for it to
// settle before the capture. The printed height and floor flag show whether it really stands on
// the surface in the picture. The last shot is skipped when no prop is small enough.
Task modes::props(RunContext& ctx) {
    IslandRun run;
    co_await island_run(ctx, 3.0, "PROPS", run);
    Match* m = run.match.get();
    Player* p = run.player;
    if (!p) co_return;
    stop(*p);
    const float pk = pier_start_x();
    place(*p, vec3(pk + 4.0f, DECK_ORIGIN_Y, 8.0f), 90.0f, true);
    co_await ctx._wait(1.4);
    print_line("PROPS pier player_y=" + str(p->global_position().y) + " on_floor=" + str(p->on_floor));
    co_await ctx._capture("props_pier");
    p->yaw = -90.0f;
    co_await ctx._wait(0.6);
    co_await ctx._capture("props_pier2");
    // 14 m off the pier's line, at the height of the ground on that line.
    place(*p, vec3(pk + 20.0f, grid_h(pk + 20.0f, 8.0f) + 0.6f, -6.0f), 180.0f, true);
    co_await ctx._wait(0.8);
    co_await ctx._capture("props_pier3");
    if (const std::optional<PropRect> r = small_prop(m->city_rects)) {
        const vec2 c = r->rect.position + r->rect.size * 0.5f;
        const float g = grid_h(c.x, c.y);
        // Stands the player 3.4 m beyond the prop's +z edge: with a centre at z = 20 and a depth
        // of 6, that is z = 26.4. The height comes from the ground at the prop's centre plus 1.4,
        // and the wait that follows gives time to drop, so the printed ground is not the ground
        // under the player.
        place(*p, vec3(c.x, g + 1.4f, c.y + r->rect.size.y / 2.0f + 3.4f), 0.0f);
        co_await ctx._wait(1.5);
        print_line("PROPS hut ground=" + str(g) + " player_y=" + str(p->global_position().y) +
                   " on_floor=" + str(p->on_floor));
        co_await ctx._capture("props_hut");
    }
}

Task modes::palm(RunContext& ctx) {
    IslandRun run;
    co_await island_run(ctx, 3.0, "PALM", run);
    Match* m = run.match.get();
    Player* p = run.player;
    if (!p) co_return;
    m->demo_mode = "";
    MeshInstance3D* fol = find_foliage(m);
    const bool has = fol && fol->mesh && !fol->mesh->surfaces.empty();
    print_line("PALM foliage_node=" + (fol ? fol->name() + ":" + fol->class_name() : std::string()) +
               " xform=" + (fol ? str_m(fol->global_transform()) : std::string()));
    // Stays at the origin when there is no foliage or no low vertex; the player is then placed
    // near the origin and the shot is still taken.
    vec3 trunk(0.0f);
    float dist = 1000000000.0f;
    if (has) {
        const std::vector<vec3>& vs = fol->mesh->surfaces[0].positions;
        print_line("PALM foliage_vertices=" + str(int(vs.size())));
        if (const std::optional<PalmCrown> pc = palm_crown(fol)) {
            float hi = pc->seed.y;
            for (const vec3& v : vs) hi = std::max(hi, v.y);
            print_line("PALM foliage_y_range=" + str(pc->seed.y) + " to " + str(hi) + " lowest_vertex=" + str(pc->seed));
        }
        for (const vec3& v : vs) {
            // Plan distance to (15, -30). Vertices are used as world positions without the node's
            // transform, so this holds only while that transform is the identity; the xform
            // printed above shows it. The 0.6 height limit keeps crown vertices out of the search.
            const float d = glm::length(vec2(v.x - 15.0f, v.z + 30.0f));
            if (v.y < 0.6f && d < dist) trunk = v, dist = d;
        }
        print_line("PALM nearest trunk vertex=" + str(trunk) + " distance_from_start=" + str(dist));
    }
    const vec2 at(trunk.x + 2.6f, trunk.z + 2.6f);
    place(*p, vec3(at.x, grid_h(at.x, at.y) + 0.4f, at.y), 45.0f, true);
    co_await ctx._wait(0.8);
    print_line("PALM player=" + str(p->global_position()) + " ground_at_trunk=" + str(grid_h(trunk.x, trunk.z)));
    co_await ctx._capture("palm");
}

Task modes::palmclose(RunContext& ctx) {
    Ref<Match> mr;
    co_await island_match(ctx, 3.0, &mr);
    Match* m = mr.get();
    if (!m) co_return;
    m->demo_mode = "";
    MeshInstance3D* fol = find_foliage(m);
    const std::optional<PalmCrown> pc = palm_crown(fol);
    if (!pc) {
        print_line("PALM2 FAIL no foliage");
        co_return;
    }
    const vec3 c = pc->crown;
    const float g = grid_h(c.x, c.z);
    print_line("PALM2 seed=" + str(pc->seed) + " crown=" + str(c) + " ground=" + str(g) +
               " trunk_height=" + str(c.y - g) + " verts_in_crown=" + str(pc->verts));
    if (CanvasLayer* l = m->hud_layer.get()) l->visible = false;
    auto* cam = scene(ctx, "PalmView")->add<Camera3D>("PalmCam");
    cam->fov = 50.0f;
    cam->make_current();
    // Each view from the (+x, +z) diagonal.
    auto view = [&](float off, float eye_y, float at_y) {
        cam->look_at_from_position(vec3(c.x + off, eye_y, c.z + off), vec3(c.x, at_y, c.z));
    };
    view(8.0f, c.y - 1.0f + 1.6f, c.y - 1.0f);
    co_await ctx._capture("palmcrown");
    view(13.0f, g + 3.0f, g + c.y * 0.5f);
    co_await ctx._capture("palmsilhouette");
    view(4.5f, g + 1.3f, g + 0.7f);
    co_await ctx._capture("palmbase");
    // The foliage is hidden for this single shot. _capture resumes only after the frame is drawn,
    // so it must be awaited before the mesh is shown again.
    fol->visible = false;
    view(2.1f, g + 1.4f, c.y - 1.25f);
    co_await ctx._capture("palmunder");
    fol->visible = true;
}

// Photographs each species from the front and the side on an empty stage, with one camera and one
// material shared by all the trees.
Task modes::species(RunContext& ctx) {
    Node3D* st = scene(ctx, "SpeciesStage");
    sun(st, vec3(-42, -38, 0), 1.25f);
    env(st, vec4(0.62f, 0.7f, 0.76f, 1.0f), vec3(1.0f), 0.55f);
    Camera3D* cam = camera(st, 40.0f, vec3(0, 3, 10), vec3(0, 2, 0), 400.0f);
    auto mat = std::make_shared<StandardMaterial>();
    mat->vertex_color_as_albedo = true;
    mat->roughness = 0.9f;
    struct Kind { const char* name; float h; };
    for (const Kind k : {Kind{"olive", 5.0f}, Kind{"fig", 4.2f}})
        for (const bool side : {false, true}) {
            auto* tree_mi = st->add<MeshInstance3D>(std::string("Species_") + k.name);
            tree_mi->mesh = Art::species_mesh(k.name, k.h, 7);
            tree_mi->material_override = mat;
            // Distance and aim height scale with the tree, so both species fill a similar part of
            // the frame: the 5 m olive is seen from 9.5 m at height 2.75, the 4.2 m fig from about
            // 8 m at 2.31.
            const float d = 1.9f * k.h, y = 0.55f * k.h;
            cam->look_at_from_position(side ? vec3(d, y, 0) : vec3(0, y, d), vec3(0, y, 0));
            co_await ctx._wait(0.25);
            co_await ctx._capture(std::string("species_") + k.name + (side ? "_side" : "_front"));
            // Every tree stands at the same spot, so the old one has to go before the next shot.
            tree_mi->queue_free();
        }
}

// Films 24 stills of the firing pose in slow motion, with a camera that follows the player from
// the side. Frame times are read from the player's own clock, p->t, so the time a capture takes
// does not set the spacing.
Task modes::strip(RunContext& ctx) {
    IslandRun run;
    co_await island_run(ctx, 2.2, "STRIP", run);
    Match* m = run.match.get();
    Player* p = run.player;
    if (!p) co_return;
    const StripSpot s = flattest_strip();
    print_line("STRIP_SPOT " + str(s.at) + " dir=" + str(s.dir) + " flat=" + str(s.score));
    m->demo_mode = "strip";
    const float yaw = glm::degrees(std::atan2(s.dir.x, s.dir.z));
    const vec3 side(s.dir.z, 0.0f, -s.dir.x);
    place(*p, s.at, yaw);
    auto* cam = scene(ctx, "StripView")->add<Camera3D>("StripCam");
    cam->fov = 32.0f;
    cam->far_z = 900.0f;
    cam->make_current();
    hide_layers_under(m);
    hide_layers_under(ctx.root.root_object());
    co_await ctx._wait(0.8);
    SceneTree* tree = ctx.tree();
    tree->time_scale = 0.42;
    // One pass, "hold": the trigger held, then pressed again for four frames of the film.
    place(*p, s.at, yaw);
    p->move_input = vec2(0.0f);
    p->sprint = false;
    p->pitch = 0.0f;
    p->aim_hold = true;
    p->firing = true;
    co_await ctx._wait(0.1);
    // The first frame falls 0.3 s of player time from here, after the opening pull of the trigger.
    float due = p->t + 0.3f;
    for (int n = 0; n < 24;) {
        p->yaw = yaw;
        // Overrides the earlier press: the trigger is up for frames 0 to 2, down for 3 to 6 and up
        // again from 7.
        p->firing = n >= 3 && n <= 6;
        const vec3 at = p->global_position();
        vec3 eye = at + 3.6f * side + vec3(0, 1.0f, 0);
        // Keeps the eye at least 0.9 above the ground where the land rises beside the player.
        eye.y = std::max(eye.y, analytic_h(eye.x, eye.z) + 0.9f);
        cam->look_at_from_position(eye, at + vec3(0, 0.92f, 0));
        if (p->t >= due) {
            print_line("STRIP_FRAME hold " + str(n) + " t=" + str(p->t) + " speed=" +
                       str(glm::length(vec2(p->vel.x, p->vel.z))) + " atk=" + str(p->atk_t));
            char name[32];
            std::snprintf(name, sizeof name, "strip_%s_%02d", "hold", n);
            co_await ctx._capture(name);
            // Advances from the previous due time and not from p->t, so a late frame does not push
            // back all that follow.
            due += 1.0f / 24.0f;
            ++n;
        } else {
            // Yields while no frame is due; without it the loop would spin and p->t could not
            // advance.
            co_await tree->next_frame();
        }
    }
    p->firing = false;
    p->move_input = vec2(0.0f);
    // The scale belongs to the tree, not to this run, so it has to be put back.
    tree->time_scale = 1.0;
    print_line("STRIP_DONE");
}

} // namespace game
