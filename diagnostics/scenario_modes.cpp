// Match scenarios on the city with the parachute drop: a long soak through every weapon, the
// zone, a won and a lost match; the height while dropping, walking and stopping; the landing
// and the first steps; a standing target in front of the gun.
#include <cmath>
#include "diagnostics/match_kit.h"
#include "diagnostics/modes.h"
#include "diagnostics/stage.h"
#include "platform/scene_tree.h"
#include "platform/strfmt.h"
#include "shell/game.h"

namespace game::modes {

using namespace plat;
using namespace match_kit;

namespace {

constexpr int CITY = 0;

std::string result_str(const MatchResult& r) {
    return "{ \"coins\": " + str(r.coins) + ", \"kills\": " + str(r.kills) + ", \"win\": " + str(r.win) + " }";
}

bool shown(const Ref<Node3D>& n) { return n && n->visible; }

int overlay_panels(const Match& m) { return m.overlay ? m.overlay->child_count() : 0; }

} // namespace

// Plays one match to a win and a second to a loss, printing the state along the way. The player
// and match references are tested again after waits, because either object may be gone when the
// coroutine resumes.
Task soak(RunContext& ctx) {
    SceneTree* tree = ctx.tree();
    // Speeds the game up for the whole soak. The scale outlives this run, so each exit, early or
    // not, must set it back to 1.
    tree->time_scale = 2.5;
    Ref<Match> m(open_match(ctx, CITY, ""));
    co_await wait_drop(ctx, m, 240);
    Ref<Player> p(m ? m->player.get() : nullptr);
    if (!p) { print_line("SOAK FAIL no player"); tree->time_scale = 1.0; co_return; }
    print_line("SOAK landed y=" + str(p->global_position().y) + " hp=" + str(p->hp) + " pos=" + str(p->global_position()));
    co_await ctx._wait(0.6);
    if (!p) { tree->time_scale = 1.0; co_return; }
    print_line("SOAK start bots=" + str(long(m->bots.size())) + " zone=" + str(m->zone_radius) + " hp=" + str(p->hp) +
               " weapons=" + str(long(Player::WEAPONS.size())) + " y=" + str(p->global_position().y));
    // Holds the trigger through 24 steps, changing direction every two, sprinting on every sixth
    // and switching weapon on every third, which makes 8 switches.
    for (int i = 0; i < 24 && p; ++i) {
        p->move_input = i % 4 < 2 ? vec2(1, 0.3f) : vec2(-0.6f, 1);
        p->sprint = i % 6 == 0;
        p->firing = true;
        if (i % 3 == 0) {
            p->switch_weapon();
            print_line("SOAK weapon idx=" + str(p->w_index) + " melee_mode=" + str(p->weapon) + " gun=" + str(shown(p->gun_fp)) +
                       " knife=" + str(shown(p->knife)));
        }
        // Step 6 also switches weapon, so the knife has to be taken in hand after that. Clearing
        // the cooldown lets the blow start at once, and the short wait gives it time to land
        // before hits is read.
        if (i == 6) {
            hold_knife(*p);
            p->melee_cd = 0.0f;
            co_await ctx._wait(0.35);
            if (!p) break;
            print_line("SOAK melee hits=" + str(p->hits) + " knife_visible=" + str(shown(p->knife)));
        }
        co_await ctx._wait(0.5);
    }
    if (!p || !m) { tree->time_scale = 1.0; co_return; }
    p->firing = false;
    p->move_input = vec2(0.0f);
    print_line("SOAK after-run hp=" + str(p->hp) + " kills=" + str(m->kills) + " alive_bots=" + str(m->alive_bots) +
               " zone=" + str(m->zone_radius) + " over=" + str(m->over) + " pos=" + str(p->global_position()));
    for (int i = 0; i < 10 && m; ++i) {
        co_await ctx._wait(1.0);
        // m is tested again here because the loop condition was checked before the wait. The
        // player may be gone while the match runs on, so its values fall back to 0.
        if (m && (i == 0 || i == 3 || i == 6 || i == 9))
            print_line("SOAK zone tick=" + str(i) + " r=" + str(m->zone_radius) + " alive_bots=" + str(m->alive_bots) +
                       " hp=" + str(p ? p->hp : 0.0f) + " ammo=" + str(p ? p->ammo : 0));
    }
    if (!m) { tree->time_scale = 1.0; co_return; }
    // If the match has not ended by itself, the remaining bots are struck down with the player as
    // the source of the damage, which forces the win.
    if (!m->over)
        for (Bot* b : m->live_bots()) b->take_damage(400, Ref<Object>(p.get()));
    co_await ctx._wait(1.2);
    if (!m) { tree->time_scale = 1.0; co_return; }
    print_line("SOAK result over=" + str(m->over) + " overlay=" + str(overlay_panels(*m)) + " kills=" + str(m->kills) +
               " last_result=" + result_str(G()->last_result));
    Game* g = G();
    print_line("SOAK progress level=" + str(g->level) + " xp=" + str(g->xp) + " rank_pts=" + str(g->rank_points) +
               " missions=" + stage::int_list(g->mission_progress));

    // The old screen goes only at the end of the frame, so the wait lets the first match disappear
    // before the second opens.
    ctx.root.clear_screen();
    co_await ctx._wait(1.2);
    Ref<Match> m2(open_match(ctx, CITY, ""));
    co_await ctx._wait(1.8);
    Ref<Player> p2(m2 ? m2->player.get() : nullptr);
    if (!m2 || !p2) { tree->time_scale = 1.0; co_return; }
    print_line("SOAK match2 world_children=" + str(m2->world->child_count()) + " bots=" + str(long(m2->bots.size())) +
               " hp=" + str(p2->hp) + " pos=" + str(p2->global_position()));
    // Damage with no source and far above normal health brings about the loss.
    p2->take_damage(5000, Ref<Object>());
    co_await ctx._wait(1.4);
    if (m2)
        print_line("SOAK match2 over=" + str(m2->over) + " overlay=" + str(overlay_panels(*m2)) +
                   " result=" + result_str(G()->last_result));
    tree->time_scale = 1.0;
}

namespace {
// Prints n samples 0.4 s apart and stops early once the match or player is gone. m is passed by
// value, so the coroutine keeps its own reference while suspended.
Task yf_lines(RunContext& ctx, Ref<Match> m, const char* tag, int n, bool drop) {
    for (int i = 0; i < n; ++i) {
        co_await ctx._wait(0.4);
        Player* p = m ? m->player.get() : nullptr;
        if (!p) co_return;
        print_line(std::string("YF ") + tag + " y=" + str(p->global_position().y) + " floor=" + str(p->is_on_floor()) +
                   (drop ? " drop=" + str(p->drop_phase) : std::string()) + " pos=" + str(p->global_position()));
    }
}
} // namespace

// Sampling starts at once, without wait_drop, so the first ten lines can cover the descent. It
// runs for 4 s without input, 4 s walking and 1.6 s after the stop.
Task yfloor(RunContext& ctx) {
    Ref<Match> m(open_match(ctx, CITY, ""));
    co_await yf_lines(ctx, m, "still", 10, true);
    if (m && m->player) m->player->move_input = vec2(0, -1);
    co_await yf_lines(ctx, m, "walk", 10, false);
    if (m && m->player) m->player->move_input = vec2(0.0f);
    co_await yf_lines(ctx, m, "stop", 4, false);
}

// Follows the player from touchdown through a short rest and a 1.6 s walk. Comparing the three
// printed heights shows whether it sinks or jumps after landing.
Task landing(RunContext& ctx) {
    Ref<Match> m(open_match(ctx, CITY, ""));
    co_await wait_drop(ctx, m, 200);
    Ref<Player> p(m ? m->player.get() : nullptr);
    if (!p) { print_line("LAND FAIL no player"); co_return; }
    print_line("LAND landed y=" + str(p->global_position().y) + " pos=" + str(p->global_position()) +
               " model_y=" + str(p->model ? p->model->position().y : 0.0f) + " floor=" + str(p->is_on_floor()));
    co_await ctx._wait(0.8);
    if (!p) co_return;
    print_line("LAND settle y=" + str(p->global_position().y) + " floor=" + str(p->is_on_floor()));
    co_await ctx._capture("landing");
    if (!p) co_return;
    p->move_input = vec2(0, -1);
    co_await ctx._wait(1.6);
    if (!p) co_return;
    p->move_input = vec2(0.0f);
    co_await ctx._wait(0.4);
    if (!p) co_return;
    print_line("LAND walk y=" + str(p->global_position().y) + " pos=" + str(p->global_position()) + " floor=" + str(p->is_on_floor()));
    co_await ctx._capture("landing2");
}

// Puts a motionless bot in the line of fire and shoots until it dies or ten checks have passed,
// about 2 s.
Task combat(RunContext& ctx) {
    Ref<Match> m(open_match(ctx, CITY, ""));
    co_await wait_drop(ctx, m, 240);
    Ref<Player> p(m ? m->player.get() : nullptr);
    if (!p) { print_line("CB FAIL no player"); co_return; }
    p->yaw = 0.0f;
    p->pitch = -4.0f;
    // Gives the camera time to take up the new yaw and pitch before its transform is read for the
    // target's position.
    co_await ctx._wait(0.4);
    if (!p || !m) co_return;
    // Stops the bots' physics, so the target stays where it is put.
    for (Bot* b : m->live_bots()) b->set_physics_process(false);
    Ref<Bot> bot(m->bots.empty() ? nullptr : m->bots[0].get());
    Camera3D* cam = p->cam.get();
    if (!bot || !cam) { print_line("CB FAIL no bot"); co_return; }
    // A camera looks along its negative z axis, which is the third column of the transform with
    // its sign turned.
    const vec3 fwd = -glm::normalize(vec3(cam->global_transform()[2]));
    const vec3 spot = cam->global_position() + 7.0f * fwd;
    // The bot is placed 0.9 below the aim point, so that its body and not its feet meets the line
    // of fire. With the camera at height 1.6 looking level, the bot goes to 0.7, 7 m ahead.
    bot->place(spot - vec3(0, 0.9f, 0));
    co_await ctx._wait(0.3);
    if (!p || !bot) co_return;
    print_line("CB gun target hp=" + str(bot->hp) + " bot=" + str(bot->global_position()) + " spot=" + str(spot) +
               " cam=" + str(cam->global_position()) + " fwd=" + str(fwd));
    p->firing = true;
    for (int i = 0; i < 10; ++i) {
        co_await ctx._wait(0.2);
        if (!m || !p) co_return;
        // A bot that has been removed counts as dead, so the loop ends in that case too.
        const bool alive = bot && bot->alive;
        print_line("CB gun i=" + str(i) + " bot_hp=" + str(bot ? bot->hp : 0.0f) + " alive=" + str(alive) +
                   " ammo=" + str(p->ammo) + " kills=" + str(m->kills) + " left=" + str(long(m->live_bots().size())));
        if (!alive) break;
    }
    p->firing = false;
    print_line("CB gun done kills=" + str(m->kills) + " left=" + str(long(m->live_bots().size())) + " player_hp=" + str(p->hp));
}

} // namespace game::modes
