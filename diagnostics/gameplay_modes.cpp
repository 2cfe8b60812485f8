// Gameplay capture modes on the real island match: the hands on the rifle while aiming and a
// movement film, a held touch on the fire button, a wall and a fall onto the ground, the
// automatic pilot's whole match (logged, and filmed), jump, roll, walking and sprinting
// speed, standing still on a slope.
#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include "art/art.h"
#include "art/island.h"
#include "characters/character.h"
#include "diagnostics/match_kit.h"
#include "diagnostics/measure.h"
#include "diagnostics/modes.h"
#include "diagnostics/stage.h"
#include "platform/app.h"
#include "platform/assets.h"
#include "platform/physics_nodes.h"
#include "platform/scene_tree.h"
#include "platform/strfmt.h"
#include "shell/game.h"

namespace game::modes {

using namespace plat;
using namespace match_kit;
using stage::r2;
using stage::r3;

namespace {

constexpr int ISLAND = 2;
// The low 31 bits are all set, so the ray is not narrowed to particular collision layers.
constexpr uint32_t ALL_LAYERS = 2147483647u;

float ground(float x, float z) { return Art::ground_h(G()->terrain_grid, x, z); }

float angle_deg(const vec3& a, const vec3& b) {
    // A vector of almost no length has no direction and yields 0. The cosine is clamped because
    // rounding can push it just past 1, where acos would return NaN.
    const float la = glm::length(a), lb = glm::length(b);
    if (la < 1e-6f || lb < 1e-6f) return 0.0f;
    return rad2deg(std::acos(std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f)));
}

// The hands on the rifle: elbow angles, grip distances and heights above the barrel.
std::string gpcap(int k, const Player& p) {
    // blend rises with atk_t and is full from 0.3 s on: 0.15 gives 0.5, and the 3.0 that gameplay
    // keeps writing gives 1.
    std::string s = "GPCAP k=" + str(k) + " blend=" + str(std::clamp(p.atk_t / 0.3f, 0.0f, 1.0f));
    const Node3D* gun = p.gun2.get();
    vec3 fwd_local(0, 0, -1);
    if (gun) fwd_local = -glm::normalize(vec3(gun->transform()[2]));
    const float pr = deg2rad(p.pitch);
    // Angle between the rifle's forward axis, in its parent's space, and the direction of the
    // player's pitch. A pitch of 30 degrees gives (0, 0.5, -0.87), and a rifle that follows it
    // exactly prints 0.
    s += " deg=" + str(r2(angle_deg(fwd_local, vec3(0, std::sin(pr), -std::cos(pr)))));
    const Character* ch = p.ch.get();
    // The angle is taken at the elbow, between the directions to the upper arm's origin and to the
    // hand, so a straight arm reads 180 degrees. A missing joint reads 0.
    auto elbow = [](const Node3D* arm, const Node3D* fore) {
        Node3D* hand = fore ? Character::hand_of(const_cast<Node3D*>(fore)) : nullptr;
        if (!arm || !hand) return 0.0f;
        const vec3 e = fore->global_position();
        return angle_deg(arm->global_position() - e, hand->global_position() - e);
    };
    s += " elbowR=" + str(r2(ch ? elbow(ch->arm_r.get(), ch->fore_r.get()) : 0.0f));
    s += " elbowL=" + str(r2(ch ? elbow(ch->arm_l.get(), ch->fore_l.get()) : 0.0f));
    // An empty optional keeps a missing hand apart from one that happens to stand at the world
    // origin.
    auto hand = [&](bool right) -> std::optional<vec3> {
        if (!ch) return std::nullopt;
        Node3D* fore = right ? ch->fore_r.get() : ch->fore_l.get();
        Node3D* h = fore ? Character::hand_of(fore) : nullptr;
        if (!h) return std::nullopt;
        return h->global_position();
    };
    const auto hr = hand(true), hl = hand(false);
    float grip_r = 0, grip_l = 0, dy_r = 0, dy_l = 0;
    // The four distances depend on the rifle and both hands; if one is missing they all stay 0.
    if (gun && hr && hl) {
        const vec3 o = gun->global_position();
        // A point 28 cm ahead of the rifle's origin and 2.6 cm above it, in the rifle's own space,
        // so it turns with the rifle. The left hand is measured to it, the right hand to the
        // origin.
        const vec3 guard = gun->to_global(vec3(0, 0.026f, -0.28f));
        const vec3 axis = -glm::normalize(vec3(gun->global_transform()[2]));
        // Drops the hand onto the barrel line and returns the height of what is left over,
        // negative below the line. With a level barrel at 1.40 m and a hand at 1.35 m this is
        // -0.05, printed as -5 cm.
        auto above = [&](const vec3& h) { return (h - (o + glm::dot(h - o, axis) * axis)).y; };
        grip_r = glm::distance(*hr, o) * 100.0f;
        grip_l = glm::distance(*hl, guard) * 100.0f;
        dy_r = above(*hr) * 100.0f;
        dy_l = above(*hl) * 100.0f;
    }
    s += " gripR_cm=" + str(r2(grip_r)) + " gripL_cm=" + str(r2(grip_l)) + " dyR_cm=" + str(r2(dy_r)) +
         " dyL_cm=" + str(r2(dy_l));
    return s;
}

// The island demo match, settled, then released from the demo script (except "gameplay").
Task island_demo(RunContext& ctx, Ref<Match>& out, double settle, const char* release) {
    out = open_match(ctx, ISLAND, "city");
    co_await ctx._wait(settle);
    if (release && out) out->demo_mode = release;
}

// h lifts the point over the terrain, so a player put there drops onto the ground instead of
// starting inside it.
vec3 start_point(float h) { return vec3(6.0f, ground(6.0f, 26.0f) + h, 26.0f); }

// jumptest and rolltest: the island demo released after 3 s, the player stood still at the
// common start point and left 0.6 s to settle. `p` stays empty (with a FAIL line) without one.
Task standing_start(RunContext& ctx, Ref<Match>& m, Ref<Player>& p, const char* tag) {
    co_await island_demo(ctx, m, 3.0, "");
    p = m ? m->player.get() : nullptr;
    if (!p) { print_line(std::string(tag) + " FAIL no player"); co_return; }
    p->move_input = vec2(0.0f);
    stand_at(*p, start_point(0.2f));
    co_await ctx._wait(0.6);
}

} // namespace

// ---------------------------------------------------------------- gameplay

Task gameplay(RunContext& ctx) {
    Ref<Match> m;
    co_await island_demo(ctx, m, 2.4, nullptr);
    Player* p = m ? m->player.get() : nullptr;
    if (!p) { print_line("GPFIRE FAIL no player"); co_return; }
    // The handle is tested again after the waits, because the player can disappear while the
    // coroutine is suspended; the raw pointer would not show that.
    Ref<Player> pr(p);
    p->move_input = vec2(0.0f);
    p->firing = true;
    auto* side = m->world->add<Camera3D>("SideCam");
    side->fov = 34;
    side->far_z = 900;
    Ref<Camera3D> sref(side);
    for (int k = 0; k < 34 && pr; ++k) {
        // Renewed on every frame: hp keeps the bots from ending the film early, and atk_t holds
        // the aiming blend at its full value.
        pr->hp = 100;
        pr->firing = true;
        pr->atk_t = 3.0f;
        co_await ctx.tree()->next_frame();
        if (!pr) break;
        if (k % 2 == 0) co_await ctx._capture(stage::fmt("gpf_%02d", k));
        // Three of the frames are also seen from the side. The short wait lets the new camera take
        // effect, the pose is printed just before the capture so the numbers belong to the
        // picture, and the player's camera is then put back for the main film.
        if ((k == 4 || k == 10 || k == 16) && sref && pr) {
            const vec3 o = pr->global_position();
            const vec3 z = pr->model ? glm::normalize(vec3(pr->model->global_transform()[2])) : vec3(0, 0, 1);
            vec3 sidev = glm::cross(z, vec3(0, 1, 0));
            // If the model's z axis were vertical the cross product would vanish, and normalizing
            // it would give NaN, so the x axis takes its place.
            sidev = glm::length(sidev) < 1e-4f ? vec3(1, 0, 0) : glm::normalize(sidev);
            vec3 eye = o + 3.2f * sidev;
            eye.y = std::max(o.y + 1.4f, Art::_island_h(eye.x, eye.z) + 0.9f);
            sref->look_at_from_position(eye, o + vec3(0, 1.35f, 0));
            sref->make_current();
            co_await ctx._wait(0.05);
            if (pr) print_line(gpcap(k, *pr));
            co_await ctx._capture(stage::fmt("gps_%02d", k));
            if (pr && pr->cam) pr->cam->make_current();
        }
    }
    if (!pr) co_return;
    print_line("GPFIRE ammo=" + str(pr->ammo) + " atk=" + str(pr->atk_t) + " firing=" + str(pr->firing));
    pr->firing = false;
    struct Phase { double secs; vec2 stick; bool sprint; };
    // Walk, sprint, stand, then move sideways. The lengths become 84, 72, 54 and 54 frames; all
    // exceed 40, so each phase gets its burst from frame 12 to 24 and its hit at frame 40. One
    // frame in three is saved, 88 in all if the player lasts.
    const Phase phases[] = {{1.4, {0, 1}, false}, {1.2, {0, 1}, true}, {0.9, {0, 0}, false}, {0.9, {1, 0.4f}, false}};
    // Runs on across the phases, so the file numbers form one continuous film.
    int shot = 0;
    for (const Phase& ph : phases) {
        const int n = int(ph.secs * 60.0);
        for (int f = 0; f < n && pr; ++f) {
            pr->move_input = ph.stick;
            pr->sprint = ph.sprint;
            if (f == 12) pr->firing = true;
            if (f == 24) pr->firing = false;
            if (f == 40) pr->take_damage(18, Ref<Object>());
            co_await ctx.tree()->next_frame();
            if (f % 3 == 0) co_await ctx._capture(stage::fmt("gp_%03d", shot++));
        }
    }
    print_line("GPFRAMES " + str(shot));
}

// ---------------------------------------------------------------- fireproof

namespace {
std::string look_fields(const Player& p) {
    return " yaw=" + str(r2(p.yaw)) + " pitch=" + str(r2(p.pitch)) + " shots=" + str(p.shots) + " hits=" + str(p.hits);
}
} // namespace

// Two holds of the fire button through injected touches. The first leaves the aim alone, to show
// what the touch itself does to yaw, pitch and shots; the second aims again at every step, to show
// hits and damage on a moving bot.
Task fireproof(RunContext& ctx) {
    Ref<Match> m(open_match(ctx, ISLAND, ""));
    co_await ctx._wait(3.0);
    // Set before press_point, which works from the same context.
    ctx._touch_scale = touch_scale();
    Button* fire = fire_button(ctx);
    if (!fire || !m || !m->player) { print_line("FIREPROOF FAIL no fire button"); co_return; }
    const vec2 at = press_point(ctx, fire);
    Ref<Player> p(m->player.get());
    // The bots seen from where the player stands, nearest first. From 6 m off a bot the camera,
    // 9 m behind and 1.5 m right of the player, can look at it past a palm or a rock the player
    // stands beside; such a bot is passed over for the next one, so the shots prove the button
    // and not the prop.
    std::vector<Ref<Bot>> seen;
    for (Bot* b : m->live_bots())
        if (sees(*p, *b)) seen.emplace_back(b);
    // The player is moved while candidates are tried, so the order and the approach directions
    // refer to this saved position and not to the current one.
    const vec3 start = p->global_position();
    std::sort(seen.begin(), seen.end(), [&](const Ref<Bot>& a, const Ref<Bot>& b) {
        return glm::distance(a->global_position(), start) < glm::distance(b->global_position(), start);
    });
    if (seen.empty()) { print_line("FIREPROOF FAIL no bot"); co_return; }
    Ref<Bot> bot;
    for (const Ref<Bot>& cand : seen) {
        if (!p) co_return;
        if (!cand || !cand->alive) continue;
        bot = cand;
        const vec3 b = bot->global_position();
        // Level direction from the bot back towards the start, so the player stays on the side the
        // bot was seen from. With the bot at x = 10 and the start at x = 0 on the same z, the spot
        // lies at x = 4. Standing on the same point leaves no direction, and z is used.
        vec3 away = vec3(start.x - b.x, 0, start.z - b.z);
        away = glm::length(away) < 1e-3f ? vec3(0, 0, 1) : glm::normalize(away);
        const vec3 spot = b + away * 6.0f;
        // The bot's own height wins where it stands above the terrain; otherwise the player is set
        // 0.2 m over the ground.
        stand_at(*p, vec3(spot.x, std::max(b.y, ground(spot.x, spot.z) + 0.2f), spot.z));
        // Aiming has to wait for the landing, since the line to the bot changes while the player
        // falls.
        co_await wait_footing(ctx, m);
        if (!p || !bot) continue;
        aim_at(*p, *bot);
        // The first bot with a clear view ends the search. If none has one, the last live bot
        // tried stays selected and the test runs on it.
        if (sees(*p, *bot)) break;
    }
    if (!p || !bot) { print_line("FIREPROOF FAIL no bot"); co_return; }
    // A failed precondition is logged and the run continues, so the results further down have to
    // be read together with this line.
    if (!ctx._require(p->on_floor && !p->drop_phase && p->ammo > 0, "fire needs a floor, no drop phase and a round")) {
        print_line("FIREPROOF FAIL precondition");
        co_await ctx._wait(0.2);
    }
    if (!p || !bot) co_return;
    // The bot may have moved during the checks, so the aim is set once more before the starting
    // values are taken.
    aim_at(*p, *bot);
    co_await ctx._wait(0.15);
    if (!p || !bot) co_return;
    float yaw0 = p->yaw, pitch0 = p->pitch, hp0 = bot->hp;
    int shots0 = p->shots, hits0 = p->hits;
    print_line("FIREPROOF before" + look_fields(*p) + " bot_hp=" + str(bot->hp) +
               " dist=" + str(r1(glm::distance(p->global_position(), bot->global_position()))));
    // Pressed for 45 physics steps, 0.75 s at 60 Hz. Nothing in this loop touches the aim, which
    // is what makes aim_moved meaningful.
    App::get()->inject_touch(0, at, true);
    for (int i = 0; i < 45; ++i) {
        co_await ctx.tree()->next_physics();
        if (i % 15 == 14 && p)
            print_line("FIREPROOF hold i=" + str(i) + look_fields(*p) + " bot_hp=" + str(r1(bot ? bot->hp : 0.0f)));
    }
    App::get()->inject_touch(0, at, false);
    co_await ctx.tree()->next_physics();
    if (!p) co_return;
    // A bot that no longer exists counts as having 0 hp, so all of its remaining hp appears as
    // damage.
    const float hp_now = bot ? bot->hp : 0.0f;
    print_line("FIREPROOF after" + look_fields(*p) + " bot_hp=" + str(r1(hp_now)));
    const bool moved = std::fabs(p->yaw - yaw0) > 0.01f || std::fabs(p->pitch - pitch0) > 0.01f;
    print_line("FIREPROOF RESULT aim_moved=" + str(moved) + " shots_fired=" + str(p->shots - shots0) +
               " hits=" + str(p->hits - hits0) + " bot_damage=" + str(r1(hp0 - hp_now)));

    // New starting values, so RESULT2 does not include shots or damage from the first hold.
    shots0 = p->shots;
    hits0 = p->hits;
    hp0 = hp_now;
    App::get()->inject_touch(0, at, true);
    for (int i = 0; i < 60; ++i) {
        // Aimed before the step is awaited, so the shot in that step uses the bot's latest
        // position.
        if (p && bot && bot->alive) aim_at(*p, *bot);
        co_await ctx.tree()->next_physics();
        if (i % 20 == 19 && p)
            print_line("FIREPROOF aimed i=" + str(i) + " shots=" + str(p->shots) + " hits=" + str(p->hits) +
                       " bot_hp=" + str(r1(bot ? bot->hp : 0.0f)) + " alive=" + str(bot && bot->alive));
    }
    App::get()->inject_touch(0, at, false);
    co_await ctx.tree()->next_physics();
    if (!p) co_return;
    print_line("FIREPROOF RESULT2 shots=" + str(p->shots - shots0) + " hits=" + str(p->hits - hits0) +
               " bot_damage=" + str(r1(hp0 - (bot ? bot->hp : 0.0f))) + " bot_alive=" + str(bot && bot->alive) +
               " kills=" + str(m ? m->kills : 0));
}

// ---------------------------------------------------------------- wallcheck

Task wallcheck(RunContext& ctx) {
    Ref<Match> m(open_match(ctx, ISLAND, ""));
    co_await ctx._wait(3.0);
    if (!m || !m->player) { print_line("WALLCHECK FAIL no player"); co_return; }
    Ref<Player> p(m->player.get());
    const float lx = 108.0f * std::cos(0.55f), lz = 108.0f * std::sin(0.55f);
    // The wall's face lies 3.5 m along x from lx. With lx about 92.07 that is 95.57, and the
    // player starts at 101.07, 5.5 m outside it.
    const float wall_x = lx + 3.5f;
    stand_at(*p, vec3(lx + 9, ground(lx + 9, lz) + 0.6f, lz));
    co_await wait_footing(ctx, m);
    if (!p) co_return;
    // With this yaw the forward stick drives the player towards negative x, straight at the face.
    p->yaw = 90.0f;
    p->sprint = true;
    // The smallest x over the whole run is kept, so a body that is pushed in and then thrown back
    // out still shows up.
    float min_x = p->global_position().x;
    for (int i = 0; i < 180 && p; ++i) {
        p->move_input = vec2(0, -1);
        // Stamina never falls below 50 here, so the sprint does not fade before the wall is
        // reached.
        p->stamina = std::max(p->stamina, 50.0f);
        co_await ctx.tree()->next_physics();
        if (p) min_x = std::min(min_x, p->global_position().x);
    }
    if (!p) co_return;
    // Penetration is positive once the player's origin passes the face. A body of radius 0.34 that
    // stops exactly at the face has its origin 0.34 outside, which prints as -0.34; clearance is
    // the same number with its sign turned.
    print_line("WALLCHECK wall_x=" + str(r3(wall_x)) + " min_player_x=" + str(r3(min_x)) +
               " penetration=" + str(r3(wall_x - min_x)) + " radius=0.34");
    print_line("WALLCHECK RESULT inside_wall=" + str(min_x < wall_x) + " clearance=" + str(r3(min_x - wall_x)));

    p->move_input = vec2(0.0f);
    p->sprint = false;
    stand_at(*p, vec3(lx + 14, ground(lx + 14, lz) + 4.0f, lz));
    float lowest = p->global_position().y, worst = 0.0f;
    int below = 0;
    std::vector<float> depths;
    for (int i = 0; i < 180 && p; ++i) {
        co_await ctx.tree()->next_physics();
        if (!p) break;
        const vec3 o = p->global_position();
        const float gh = ground(o.x, o.z);
        lowest = std::min(lowest, o.y);
        // The body's soles, not its origin, stand on the ground.
        const float depth = gh - (o.y + p->bottom_offset());
        // A millimetre of slack keeps rounding from counting as sinking. The first twelve depths
        // are listed to show how a landing develops, while worst covers all the steps.
        if (depth > 0.001f) {
            ++below;
            if (depths.size() < 12) depths.push_back(r3(depth));
            worst = std::max(worst, depth);
        }
    }
    if (!p) co_return;
    print_line("GROUNDCHECK frames_below_ground=" + str(below) + " depths_first_12=" + str_list(depths) +
               " max_depth=" + str(r3(worst)));
    const vec3 o = p->global_position();
    // From 2 m above the origin to 4 m below it, leaving out the player's own body, which the ray
    // would otherwise meet first.
    const SceneRayHit h = intersect_ray(o + vec3(0, 2, 0), o - vec3(0, 4, 0), ALL_LAYERS, {p.get()});
    const float surf = h.hit ? h.position.y : -999.0f;
    print_line("GROUNDCHECK ray_surface_y=" + str(r3(surf)) + " origin_y=" + str(r3(o.y)) +
               " origin_minus_surface=" + str(r3(o.y - surf)) + " analytic=" + str(r3(ground(o.x, o.z))));
    // The collider can rest correctly while the drawn body floats or sinks, so the lowest point of
    // the mesh is measured against the same surface. The large constants here and above mark a
    // missing model and a ray without a hit.
    const float mesh_low = p->model ? Measure::_lowest_world(p->model.get()) : 9999.0f;
    print_line("GROUNDCHECK mesh_lowest_y=" + str(r3(mesh_low)) + " surface=" + str(r3(surf)) +
               " soles_above_surface=" + str(r3(mesh_low - surf)));
    print_line("GROUNDCHECK lowest_y=" + str(r3(lowest)) + " ground_here=" + str(r3(ground(o.x, o.z))) +
               " worst_below_ground=" + str(r3(worst)) + " on_floor=" + str(p->on_floor));
}

// ---------------------------------------------------------------- the automatic pilot

namespace {

// One frame of the pilot: aim at the nearest live bot, close in beyond 9 m, fire within 30 m.
Bot* pilot(Match& m, Player& p) {
    Bot* b = nearest_bot(m);
    if (!b) {
        p.move_input = vec2(0.0f);
        p.firing = false;
        return nullptr;
    }
    aim_at(p, *b);
    const float d = glm::distance(b->global_position(), p.global_position());
    p.move_input = d > 9.0f ? vec2(0, -1) : vec2(0.0f);
    p.firing = d < 30.0f;
    return b;
}

std::string result_str(const MatchResult& r) {
    return "{ \"coins\": " + str(r.coins) + ", \"kills\": " + str(r.kills) + ", \"win\": " + str(r.win) + " }";
}

} // namespace

// Lets the pilot play the match and logs a row every half second until the match ends, an object
// disappears or 150 s of frames have passed.
Task matchprobe(RunContext& ctx) {
    Ref<Match> m(open_match(ctx, ISLAND, ""));
    co_await ctx._wait(3.0);
    if (!m || !m->player) { print_line("MPROBE FAIL no player"); co_return; }
    Ref<Player> p(m->player.get());
    print_line("MPROBE start hp=" + str(p->hp) + " alive_bots=" + str(m->alive_bots) + " zone=" + str(m->zone_radius) +
               " bots=" + str(long(m->bots.size())));
    // Time is counted in frames of 1/60 s and next is the time of the coming row, so rows keep
    // their spacing without reading a clock.
    double el = 0.0, next = 0.5;
    float last_hp = p->hp;
    while (m && p && !m->over && el < 150.0) {
        Bot* b = pilot(*m, *p);
        co_await ctx.tree()->next_frame();
        el += 1.0 / 60.0;
        // Sums of 1/60 may land a hair under 0.5, and the slack keeps such a row from slipping to
        // the next frame.
        if (!m || !p || el + 1e-9 < next) continue;
        next += 0.5;
        // Looked up again because the bot aimed at before the wait may have died during it.
        b = nearest_bot(*m);
        const Node3D* piv = p->pivot.get();
        const Camera3D* cam = p->cam.get();
        auto fwd = [](const Node3D* n) { return n ? -glm::normalize(vec3(n->global_transform()[2])) : vec3(0.0f); };
        auto parent_name = [](const Node3D* n) { return n && n->parent() ? n->parent()->name() : std::string("none"); };
        print_line("MPROBE t=" + str(r1(float(el))) + " hp=" + str(r1(p->hp)) + " dhp=" + str(r1(p->hp - last_hp)) +
                   " bots=" + str(long(m->live_bots().size())) + " kills=" + str(m->kills) +
                   " nd=" + str(r1(b ? glm::distance(b->global_position(), p->global_position()) : -1.0f)) +
                   " r=" + str(r1(zone_distance(p->global_position()))) + " zone=" + str(r1(m->zone_radius)) +
                   " alive=" + str(p->alive) + " yaw=" + str(r1(p->yaw)) +
                   " pivot_y=" + str(r1(piv ? piv->rotation_degrees().y : 0.0f)) +
                   " model_y=" + str(r1(p->model ? p->model->rotation_degrees().y : 0.0f)) + " shots=" + str(p->shots) +
                   " hits=" + str(p->hits) + " camfwd=" + str(r3(fwd(cam))) + " pivotfwd=" + str(r3(fwd(piv))) +
                   " camparent=" + parent_name(cam) + " pivotparent=" + parent_name(piv) +
                   " camrot=" + str(cam ? r3(cam->rotation_degrees()) : vec3(0.0f)) +
                   " bhp=" + str(r1(b ? b->hp : -1.0f)));
        // Updated only when a row is printed, so dhp is the change since the previous row and not
        // since the previous frame.
        last_hp = p->hp;
    }
    if (p) {
        p->firing = false;
        p->move_input = vec2(0.0f);
    }
    if (!m) co_return;
    print_line("MPROBE END over=" + str(m->over) + " t=" + str(r1(float(m->t))) + " kills=" + str(m->kills) +
               " alive_bots=" + str(m->alive_bots) + " player_alive=" + str(p && p->alive) +
               " hp=" + str(r1(p ? p->hp : 0.0f)) + " result=" + result_str(G()->last_result));
}

Task matchvideo(RunContext& ctx) {
    Ref<Match> m(open_match(ctx, ISLAND, ""));
    co_await ctx._wait(3.0);
    if (!m || !m->player) { print_line("MVIDEO FAIL no player"); co_return; }
    Ref<Player> p(m->player.get());
    Button* fire = fire_button(ctx);
    const vec2 fire_at = fire ? press_point(ctx, fire) : vec2(577, 297);
    // The joystick's press point, scaled like the rest of the touch layout. It goes down once
    // before the loop and is then dragged, so the film moves the player through the touch
    // controls, while shots are set directly through p->firing. fire_at serves the log line alone.
    const vec2 joy = vec2(140, 260) * ctx._touch_scale;
    print_line("MVIDEO fire_pos=" + str(fire_at) + " joystick=" + str(joy) + " touch_scale=" + str(ctx._touch_scale));
    // Frames go beside the captures, in a folder of their own.
    const std::string dir = RunContext::shots_dir() + "/frames";
    if (!make_dirs(dir)) print_line("MVIDEO FAIL no frame folder path=" + dir);
    App* app = App::get();
    app->inject_touch(0, joy, true);
    int frames = 0, after_kill = -1;
    for (; frames < 400 && m && p && !m->over; ++frames) {
        Bot* b = nearest_bot(*m);
        if (b) {
            aim_at(*p, *b);
            p->firing = glm::distance(b->global_position(), p->global_position()) < 30.0f;
        } else p->firing = false;
        const bool moving = b && glm::distance(b->global_position(), p->global_position()) > 9.0f;
        // Beyond 9 m from the bot the finger is held 62 units above the press point to close in;
        // nearer, or without a bot, it comes back to 6.
        app->inject_drag(0, joy + vec2(0, moving ? -62.0f : -6.0f), vec2(0.0f));
        // The capture must be requested before the wait, so that the frame drawn next is the one
        // read back from last_capture.
        app->request_capture();
        co_await ctx.tree()->frame_drawn();
        const std::string path = dir + "/" + stage::fmt("f_%04d.png", frames);
        ImageRef img = app->last_capture();
        if (!img || !img->save_png(path)) print_line("MVIDEO FRAME_FAILED f=" + str(frames) + " path=" + path);
        if (!m || !p) break;
        if (frames % 20 == 0)
            print_line("MVIDEO f=" + str(frames) + " t=" + str(r1(float(m->t))) + " kills=" + str(m->kills) +
                       " bots=" + str(long(m->live_bots().size())) + " hp=" + str(r1(p->hp)) + " shots=" + str(p->shots) +
                       " hits=" + str(p->hits) + " ammo=" + str(p->ammo));
        if (after_kill < 0 && m->kills > 0) after_kill = 0;
        // Counts the frame of the kill as 1 and stops at 19, so 18 more frames follow it. The
        // break skips the loop's own increment, hence the one here: a kill on frame 100 ends at
        // frame 118, with 119 frames reported.
        if (after_kill >= 0 && ++after_kill >= 19) { ++frames; break; }
    }
    app->inject_touch(0, joy, false);
    // The touch and the trigger are both released, so the player does not run on or keep shooting
    // after the film.
    if (p) p->firing = false;
    if (!m) co_return;
    print_line("MVIDEO END frames=" + str(frames) + " kills=" + str(m->kills) + " bots=" + str(long(m->live_bots().size())) +
               " over=" + str(m->over) + " hp=" + str(r1(p ? p->hp : 0.0f)));
}

// ---------------------------------------------------------------- jump, roll, speed, slide

Task jumptest(RunContext& ctx) {
    Ref<Match> m;
    Ref<Player> p;
    co_await standing_start(ctx, m, p, "JUMP");
    if (!p) co_return;
    const float y0 = p->global_position().y;
    float apex = y0;
    int airborne = 0;
    // The jump speed is written straight into the velocity, so the test measures the flight itself
    // and does not depend on the jump control.
    p->vel.y = JUMP_SPEED;
    for (int i = 0; i < 70 && p; ++i) {
        co_await ctx.tree()->next_physics();
        if (!p) break;
        // The highest point over all steps is kept, so the height does not depend on which step a
        // capture falls on.
        apex = std::max(apex, p->global_position().y);
        if (!p->on_floor) ++airborne;
        if (i == 12) co_await ctx._capture("jump_apex");
        if (i == 20) co_await ctx._capture("jump_fall");
        if (i == 34) co_await ctx._capture("jump_land");
    }
    if (!p) co_return;
    print_line("JUMP start_y=" + str(r3(y0)) + " apex=" + str(r3(apex)) + " height=" + str(r3(apex - y0)) +
               " airborne_steps=" + str(airborne) + " landed_y=" + str(r3(p->global_position().y)) +
               " on_floor=" + str(p->on_floor));
}

Task rolltest(RunContext& ctx) {
    Ref<Match> m;
    Ref<Player> p;
    co_await standing_start(ctx, m, p, "ROLL");
    if (!p) co_return;
    // Travel is measured from the common start point. The 0.2 m drop does not matter, since the
    // distance is taken on the flat.
    const vec3 start = start_point(0.2f);
    p->do_roll();
    float min_clear = 1e9f;
    int steps = 0;
    const std::pair<int, const char*> shots[] = {{6, "roll_a"}, {12, "roll_b"}, {19, "roll_c"}, {26, "roll_d"}, {33, "roll_e"}};
    // Ends when the roll timer runs out; the limit of 60 steps stops the loop if it never does.
    while (p && p->roll_t > 0.0f && steps < 60) {
        co_await ctx.tree()->next_physics();
        ++steps;
        if (!p) break;
        const vec3 o = p->global_position();
        // The body turns over during the roll, so its lowest point is measured anew at each step
        // against the ground under the player. A negative minimum means that part of the mesh went
        // below the terrain.
        min_clear = std::min(min_clear, p->_lowest_mesh_y() - ground(o.x, o.z));
        for (const auto& [at, name] : shots)
            if (steps == at) co_await ctx._capture(name);
    }
    // Leaves time after the roll for the body to return to its standing pose before its heading is
    // read.
    co_await ctx._wait(0.2);
    if (!p) co_return;
    // Heading of the body's negative z axis in radians, unlike the yaw fields, which are in
    // degrees.
    const float basis_yaw = p->ch ? std::atan2(-p->ch->global_basis()[2].x, -p->ch->global_basis()[2].z) : 0.0f;
    print_line("ROLL steps=" + str(steps) + " travel=" + str(r3(flat_dist(p->global_position(), start))) +
               " min_clearance=" + str(r3(min_clear)) + " end_y=" + str(r3(p->global_position().y)) +
               " ch_basis_y_restored=" + str(r3(basis_yaw)));
}

Task speedcheck(RunContext& ctx) {
    Ref<Match> m;
    co_await island_demo(ctx, m, 3.0, "");
    Ref<Player> p(m ? m->player.get() : nullptr);
    if (!p) { print_line("SPEED FAIL no player"); co_return; }
    for (const char* mode : {"walk", "sprint"}) {
        const bool sprint = std::string(mode) == "sprint";
        // Both modes start from the same point, and ten steps without input let the player land
        // and come to rest before the distance is counted.
        stand_at(*p, start_point(0.6f));
        p->yaw = 90.0f;
        p->move_input = vec2(0.0f);
        p->sprint = false;
        for (int i = 0; i < 10 && p; ++i) co_await ctx.tree()->next_physics();
        if (!p) co_return;
        const vec3 a = p->global_position();
        // 180 fixed steps make 3 s. The start from rest is included, so mps is an average and lies
        // a little under the top speed: 18 m gives 6 m/s.
        for (int i = 0; i < 180 && p; ++i) {
            // Refilled at each step so that the sprint is not cut short by stamina.
            p->stamina = 100.0f;
            p->sprint = sprint;
            p->move_input = vec2(0, 1);
            co_await ctx.tree()->next_physics();
        }
        if (!p) co_return;
        const float d = flat_dist(p->global_position(), a);
        p->move_input = vec2(0.0f);
        p->sprint = false;
        print_line(std::string("SPEED mode=") + mode + " steps=180 seconds=3.0 distance=" + str(r3(d)) +
                   " mps=" + str(r3(d / 3.0f)));
    }
}

Task slide(RunContext& ctx) {
    Ref<Match> m;
    co_await island_demo(ctx, m, 2.2, "pose");
    Ref<Player> p(m ? m->player.get() : nullptr);
    if (!p) { print_line("SLIDE FAIL no player"); co_return; }
    const float x = -84.572334f, z = 30.781813f;
    const vec3 start(x, Art::_island_h(x, z) + 0.5f, z);
    stand_at(*p, start);
    // The two numbers are a unit direction, and the angle comes to 112.5 degrees.
    p->yaw = rad2deg(std::atan2(0.92388f, -0.382683f));
    p->move_input = vec2(0.0f);
    p->sprint = false;
    p->firing = true;
    co_await ctx._wait(0.5);
    if (!p) co_return;
    // Distances are counted from the drop point, 0.5 m above the ground, so moved includes the
    // fall. The horizontal figure leaves it out and is the one that shows sliding.
    const vec3 settled = start;
    // Six rows a quarter of a second apart follow 1.5 s of standing without stick input, long
    // enough for a slow creep to build up in horiz.
    for (int i = 0; i < 6 && p; ++i) {
        const vec3 o = p->global_position();
        print_line("SLIDE " + str(i) + " speed=" + str(r3(std::hypot(p->vel.x, p->vel.z))) +
                   " moved=" + str(r3(glm::distance(o, settled))) + " horiz=" + str(r3(flat_dist(o, settled))));
        co_await ctx._wait(0.25);
    }
    if (!p) co_return;
    p->firing = false;
    print_line("SLIDE_END moved_total=" + str(r3(glm::distance(p->global_position(), settled))) +
               " horiz_total=" + str(r3(flat_dist(p->global_position(), settled))));
}

} // namespace game::modes
