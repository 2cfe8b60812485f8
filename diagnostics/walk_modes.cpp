// Walking runs on the island: down and up the steepest slope, over uneven ground frame by
// frame, into the sea and onto the pier, reporting the player's height and floor contact.
#include <cmath>
#include <cstdio>
#include "art/island.h"
#include "battle/bot.h"
#include "battle/match.h"
#include "battle/player.h"
#include "diagnostics/island_stage.h"
#include "diagnostics/modes.h"
#include "diagnostics/stage.h"
#include "platform/scene_tree.h"
#include "platform/strfmt.h"

namespace game {

using namespace plat;
using namespace stage;

namespace {

constexpr float kPi = 3.14159265358979f;

std::string xz(const vec3& p) { return str(p.x) + "," + str(p.z); }

// One leg of the slope walk: 150 frames along the yaw, a capture every fifth.
Task slope_leg(RunContext& ctx, Player& p, float yaw, int& shot) {
    // Both legs share the shot counter by reference, so their captures get consecutive numbers. A
    // leg captures at f = 0, 5, ... 145, which is 30 pictures: the walk down fills slope_00 to
    // slope_29 and the walk up slope_30 to slope_59.
    for (int f = 0; f < 150; ++f) {
        // Input and heading are written again on each pass, so the walk does not depend on them
        // surviving a frame or a capture.
        p.move_input = vec2(0.0f, 1.0f);
        p.yaw = yaw;
        keep_fresh(p);
        if (f % 5 == 0) {
            char name[16];
            std::snprintf(name, sizeof name, "slope_%02d", shot++);
            co_await ctx._capture(name);
        } else {
            co_await ctx.tree()->next_frame();
        }
    }
}

std::string leg_end(const Player& p) {
    // The gap between py and ground is the player's height over the analytic surface at the same x
    // and z. The two are printed side by side rather than subtracted.
    const vec3 o = p.global_position();
    return "py=" + str(o.y) + " ground=" + str(analytic_h(o.x, o.z)) + " on_floor=" + str(p.on_floor) + " xz=" + xz(o);
}

// Where the ground drops most under a hut-sized footprint (9 m by 8 m): the drop of a point
// is its height over the lowest of it and the footprint's corners.
std::pair<float, vec2> worst_plinth() {
    // A drop is never negative, so starting at -1 lets the first sample replace the placeholder
    // even on flat ground.
    std::pair<float, vec2> worst{-1.0f, vec2(0.0f)};
    for (int i = 0; i < 48; ++i)
        for (float rad : {22.0f, 30.0f, 38.0f, 46.0f, 54.0f, 62.0f}) {
            // 48 directions 7.5 degrees apart, turned by 0.05 rad so that none lies exactly on an
            // axis.
            const float a = 2.0f * kPi * float(i) / 48.0f + 0.05f;
            const vec2 q(std::cos(a) * rad, std::sin(a) * rad);
            const float h = analytic_h(q.x, q.y);
            // Starting from the point's own height keeps the drop at 0 or more. With h = 3.0 and
            // corners at 2.1, 2.8, 3.2 and 3.4, lo ends at 2.1 and the drop is 0.9; higher corners
            // do not count.
            float lo = h;
            for (float sx : {-4.5f, 4.5f})
                for (float sz : {-4.0f, 4.0f}) lo = std::min(lo, analytic_h(q.x + sx, q.y + sz));
            if (h - lo > worst.first) worst = {h - lo, q};
        }
    return worst;
}

} // namespace

Task modes::slope(RunContext& ctx) {
    IslandRun run;
    co_await island_run(ctx, 2.0, "SLOPE", run);
    Match* m = run.match.get();
    Player* p = run.player;
    if (!p) co_return;
    float steep = -1.0f;
    vec2 at(0.0f);
    // A polar grid of 72 directions, 5 degrees apart, at 11 radii gives 792 samples. The strict
    // comparison keeps the first of equally steep points.
    for (int i = 0; i < 72; ++i)
        for (float rad : {12.0f, 18.0f, 24.0f, 30.0f, 36.0f, 42.0f, 50.0f, 58.0f, 66.0f, 74.0f, 82.0f}) {
            const float a = 2.0f * kPi * float(i) / 72.0f;
            const vec2 q(std::cos(a) * rad, std::sin(a) * rad);
            const float s = Art::_isl_slope(q.x, q.y);
            if (s > steep) steep = s, at = q;
        }
    print_line("SLOPE_MAX " + str(steep) + " at " + str(at.x) + "," + str(at.y));
    // Height differences across 2 m in x and z, negated so that the vector points downhill. If the
    // ground is 2.0 at x + 1 and 3.0 at x - 1, the x part is +1.0, toward the lower side. Only the
    // direction matters, so nothing is divided by the 2 m.
    vec3 down(-(analytic_h(at.x + 1, at.y) - analytic_h(at.x - 1, at.y)), 0.0f,
              -(analytic_h(at.x, at.y + 1) - analytic_h(at.x, at.y - 1)));
    // Level differences give a zero vector, which cannot be normalised; +z stands in for it and
    // corresponds to yaw 0.
    down = glm::length(down) > 1e-6f ? glm::normalize(down) : vec3(0, 0, 1);
    // Starting 7 m uphill of the steepest point makes the first leg walk across it instead of
    // beginning on it.
    const vec3 start = vec3(at.x, 0.0f, at.y) - 7.0f * down;
    // With x as the first argument, yaw 0 faces +z and yaw 90 faces +x: down = (1, 0, 0) gives 90.
    const float yaw = glm::degrees(std::atan2(down.x, down.z));
    place(*p, vec3(start.x, analytic_h(start.x, start.z) + 1.2f, start.z), yaw);
    if (!m->bots.empty())
        if (Bot* b = m->bots[0].get()) {
            // The first bot goes 5 m further uphill, behind the player's start and off the path
            // down, with its old velocity cleared.
            const vec3 up = start - 5.0f * down;
            b->place(vec3(up.x, analytic_h(up.x, up.z) + 1.2f, up.z));
            b->vel = vec3(0.0f);
        }
    co_await ctx._wait(0.4);
    int shot = 0;
    co_await slope_leg(ctx, *p, yaw, shot);
    print_line("WALK_DOWN_END " + leg_end(*p));
    // The way back starts wherever the first leg ended, so it need not retrace the same line.
    co_await slope_leg(ctx, *p, yaw + 180.0f, shot);
    print_line("WALK_UP_END " + leg_end(*p));
    stop(*p);
    co_await ctx.tree()->next_frame();
    collider_probe(*p, {"Hero", "Model", "Body"});
    const auto [drop, q] = worst_plinth();
    print_line("PLINTH_WORST drop=" + str(drop) + " at " + str(q.x) + "," + str(q.y));
    const float g = analytic_h(q.x, q.y);
    camera(scene(ctx, "PlinthView"), 62.0f, vec3(q.x + 9.0f, g + 2.4f, q.y + 9.0f), vec3(q.x, g + 0.5f, q.y), 400.0f);
    co_await ctx._wait(0.4);
    co_await ctx._capture("slope_plinth");
    // The camera stays put, so this second picture differs from slope_plinth by the directional
    // shadows, which tells shadow artefacts from geometry.
    for (DirectionalLight3D* l : directional_lights(m->world)) l->light.shadow = false;
    co_await ctx._wait(0.3);
    co_await ctx._capture("slope_plinth_noshadow");
}

Task modes::slopewalk(RunContext& ctx) {
    IslandRun run;
    co_await island_run(ctx, 3.0, "SLOPE", run);
    Player* p = run.player;
    if (!p) co_return;
    p->move_input = vec2(0.0f, 1.0f);
    // Off the floor there is no floor normal to read, so straight up is used. Leaving or regaining
    // a sloped floor therefore shows up as a jump in the normal.
    auto normal_of = [](const Player& pl) { return pl.is_on_floor() ? pl.get_floor_normal() : vec3(0, 1, 0); };
    float y0 = p->global_position().y;
    vec3 n0 = normal_of(*p);
    float worst_dy = 0.0f, worst_dn = 0.0f;
    int worst_dy_at = 0, worst_dn_at = 0, over = 0;
    for (int f = 0; f < 360; ++f) {
        keep_fresh(*p);
        co_await ctx.tree()->next_frame();
        const float y = p->global_position().y, dy = y - y0;
        const vec3 n = normal_of(*p);
        // For unit normals this length is close to the angle between them in radians: 0.05 is
        // about 2.9 degrees and 0.2 about 11.5.
        const float dn = glm::length(n - n0);
        // Compared by size but stored with its sign, so the report tells a drop from a rise.
        if (std::abs(dy) > std::abs(worst_dy)) worst_dy = dy, worst_dy_at = f;
        // Frames 0 to 2 are left out of the normal's statistics, though a large change there is
        // still printed below. Height changes count from frame 0.
        if (f >= 3 && dn > worst_dn) worst_dn = dn, worst_dn_at = f;
        if (f >= 3 && dn > 0.05f) ++over;
        if (std::abs(dy) > 0.03f || dn > 0.2f)
            print_line("SLOPE f=" + str(f) + " y=" + str(y) + " dy=" + str(dy) + " normal=" + str(n) + " dnormal=" + str(dn));
        y0 = y;
        n0 = n;
    }
    print_line("SLOPE frames=360 y_start=" + str(p->global_position().y) + " worst_dy=" + str(worst_dy) + " at=" +
               str(worst_dy_at) + " worst_dnormal_after_f2=" + str(worst_dn) + " at=" + str(worst_dn_at) +
               " frames_over_0.05=" + str(over));
    co_await ctx._capture("slopewalk");
}

Task modes::edge(RunContext& ctx) {
    IslandRun run;
    co_await island_run(ctx, 3.0, "EDGE", run);
    Player* p = run.player;
    if (!p) co_return;
    p->move_input = vec2(1.0f, 0.0f);
    float y0 = p->global_position().y;
    std::optional<float> c0 = first_contact(*p) ? std::optional<float>(first_contact(*p)->position.y) : std::nullopt;
    float worst = 0.0f;
    int worst_at = 0, flagged = 0;
    for (int f = 0; f < 300; ++f) {
        co_await ctx.tree()->next_frame();
        const float y = p->global_position().y, dy = y - y0;
        const std::optional<SlideContact> c = first_contact(*p);
        const std::optional<float> cy = c ? std::optional<float>(c->position.y) : std::nullopt;
        // A contact step needs a contact in both this frame and the one before. Gaining or losing
        // contact gives 0, so only the player's own height change can flag such a frame.
        const float dc = cy && c0 ? *cy - *c0 : 0.0f;
        if (std::abs(dy) > std::abs(worst)) worst = dy, worst_at = f;
        // Either change beyond 8 mm prints a line, while STEP needs more than 3 cm at the contact:
        // a dc of 0.02 is listed plainly and 0.04 is marked.
        if (std::abs(dy) > 0.008f || std::abs(dc) > 0.008f) {
            ++flagged;
            print_line("EDGE f=" + str(f) + " y=" + str(y) + " dy=" + str(dy) + " contact=" + str(or_miss(cy)) +
                       " dcontact=" + str(dc) + (std::abs(dc) > 0.03f ? " STEP" : ""));
        }
        y0 = y;
        c0 = cy;
    }
    print_line("EDGE worst_dy=" + str(worst) + " at_frame=" + str(worst_at) + " flagged_frames=" + str(flagged) +
               " frames=300");
    co_await ctx._capture("edge");
}

Task modes::water(RunContext& ctx) {
    IslandRun run;
    co_await island_run(ctx, 2.2, "WATER", run);
    Player* p = run.player;
    if (!p) co_return;
    float shore = 0.0f;
    // Searches along z = -30 from x = 40 outward in 0.4 m steps and stops at the first ground
    // below -0.06. A hit at i = 25 puts the shore at x = 50, and the player then starts 3 m inland
    // at x = 47.
    for (int i = 0; i < 300; ++i)
        if (const float x = 40.0f + 0.4f * float(i); analytic_h(x, -30.0f) < -0.06f) {
            shore = x;
            break;
        }
    place(*p, vec3(shore - 3.0f, analytic_h(shore - 3.0f, -30.0f) + 0.9f, -30.0f), 90.0f);
    co_await ctx._wait(1.2);
    auto cam_y = [&] { return p->cam ? p->cam->global_position().y : 0.0f; };
    {
        const vec3 o = p->global_position();
        print_line("SHORE px=" + str(o.x) + " py=" + str(o.y) + " ground=" + str(analytic_h(o.x, o.z)) +
                   " camy=" + str(cam_y()));
    }
    co_await ctx._capture("shore");
    for (int f = 0; f < 95; ++f) {
        p->move_input = vec2(0.0f, 1.0f);
        co_await ctx.tree()->next_frame();
    }
    p->move_input = vec2(0.0f);
    co_await ctx._wait(0.6);
    const vec3 o = p->global_position();
    print_line("WATER px=" + str(o.x) + " py=" + str(o.y) + " camy=" + str(cam_y()) + " uw=" + str(p->underwater));
    co_await ctx._capture("in_water");
}

Task modes::wadeout(RunContext& ctx) {
    IslandRun run;
    co_await island_run(ctx, 2.2, "WADE", run);
    Player* p = run.player;
    if (!p) co_return;
    place(*p, vec3(26.0f, analytic_h(26.0f, 0.0f) + 1.0f, 0.0f), 90.0f);
    co_await ctx._wait(0.4);
    SceneTree* tree = ctx.tree();
    // The tree's clock runs three times faster for the walk only. It is set back to 1 before the
    // closing wait and capture, which would otherwise run under the faster clock too.
    tree->time_scale = 3.0;
    auto at = [&] {
        const vec3 o = p->global_position();
        return "x=" + str(o.x) + " y=" + str(o.y) + " ground=" + str(analytic_h(o.x, o.z));
    };
    for (int f = 0; f < 150; ++f) {
        p->move_input = vec2(0.0f, 1.0f);
        p->yaw = 90.0f;
        if (f % 10 == 0) print_line("WADE k=" + str(f) + " " + at());
        co_await tree->next_frame();
    }
    p->move_input = vec2(0.0f);
    tree->time_scale = 1.0;
    co_await ctx._wait(0.3);
    print_line("WADE_END " + at());
    co_await ctx._capture("wade_end");
}

Task modes::pierwalk(RunContext& ctx) {
    IslandRun run;
    co_await island_run(ctx, 3.0, "PIER", run);
    Match* m = run.match.get();
    Player* p = run.player;
    if (!p) co_return;
    m->demo_mode = "";
    const float x0 = pier_start_x();
    print_line("PIER deck_start=" + str(x0) + " mid=" + str(x0 + 17.6f) + " deck_end=" + str(x0 + 35.2f) +
               " deck_top=0.90 expect_origin=0.7589");
    // Six times the usual speed multiplier, to cover the approach and the 35.2 m deck within the
    // 420 steps.
    p->speed_mul = 6.0f;
    SceneTree* tree = ctx.tree();
    const vec3 from(x0 - 6.0f, grid_h(x0 - 6.0f, 8.0f) + 0.6f, 8.0f);
    place(*p, from, 90.0f, true);
    p->move_input = vec2(0.0f, 1.0f);
    // Six physics steps pass with forward already held, so the measured start is a walking player
    // and not the drop from the placement height.
    for (int i = 0; i < 6; ++i) co_await tree->next_physics();
    const vec3 s = p->global_position();
    // The engine's own step count is compared with the loop's 420 at the end; engine_advanced
    // differs if steps went by between two passes.
    const uint64_t steps0 = tree->stats.physics_steps;
    int airborne = 0, below = 0;
    float min_y = s.y;
    for (int n = 0; n < 420; ++n) {
        keep_fresh(*p);
        p->move_input = vec2(0.0f, 1.0f);
        co_await tree->next_physics();
        const vec3 o = p->global_position();
        min_y = std::min(min_y, o.y);
        if (!p->on_floor) ++airborne;
        // The order matters: below rises for each low step, and the comparison then limits the
        // printed lines to the first eight. The total in the summary is therefore complete even
        // when the details stop.
        if (o.y < 0.7f && ++below <= 8) {
            std::string touch = "none";
            if (const auto c = first_contact(*p)) {
                // The collider handle can come back empty, in which case the contact is still
                // reported, with "?" for its name.
                const Object* b = c->collider.get();
                touch = (b ? b->name() : std::string("?")) + "@" + str(c->position) + " n=" + str(c->normal);
            }
            print_line("PIER dip step=" + str(n) + " x=" + str(o.x) + " z=" + str(o.z) + " y=" + str(o.y) +
                       " vy=" + str(p->vel.y) + " floor=" + str(p->on_floor) + " touch=" + touch);
        }
    }
    const vec3 e = p->global_position();
    print_line("PIER leg=0 physics_steps=420 engine_advanced=" + str(int(tree->stats.physics_steps - steps0)) +
               " start_x=" + str(s.x) + " end_x=" + str(e.x) + " start_y=" + str(s.y) + " end_y=" + str(e.y) +
               " min_y=" + str(min_y) + " airborne=" + str(airborne) + " frames_below_deck=" + str(below) +
               " on_floor=" + str(p->on_floor));
    co_await ctx._capture("pierwalk");
}

} // namespace game
