// The root's diagnostic runs: the capture harness, the cinematic run and the cold-start run.
#include <algorithm>
#include <cmath>
#include "battle/bot.h"
#include "battle/hud.h"
#include "battle/match.h"
#include "battle/player.h"
#include "diagnostics/harness.h"
#include "diagnostics/measure.h"
#include "platform/app.h"
#include "platform/scene_tree.h"
#include "platform/strfmt.h"
#include "root/main_root.h"
#include "screens/lobby.h"

namespace game {

using namespace plat;

namespace {

// Leaves out y, so falling or jumping does not count as distance travelled.
float flat_dist(const vec3& a, const vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }
// Rounds to the nearest tenth to keep the printed lines short.
float r1(float v) { return float(snapped(v, 0.1)); }

// The widest of the buttons (the first of equally wide ones), or null.
Button* widest(const std::vector<Button*>& bs, const std::string& label = "") {
    // The strict comparison keeps the first of equal widths, and an empty label accepts every
    // button.
    Button* best = nullptr;
    for (Button* b : bs)
        if ((label.empty() || RunContext::_label_of(b) == label) && (!best || b->global_rect().size.x > best->global_rect().size.x))
            best = b;
    return best;
}

} // namespace

Task Main::_run_shots() {
    // The context lives in this coroutine's frame, so it stays valid until the harness has
    // finished, and only then does the program quit.
    RunContext ctx(*this, shot);
    co_await run_shot_harness(ctx);
    tree()->quit(0);
}

// ---------------------------------------------------------------- cinematic run

Task Main::_run_cine() {
    RunContext& r = run_;
    Match* m = r.open(std::make_unique<Match>());
    // The waits below let the game run on, so the match is held by a reference that can turn null,
    // not by the bare pointer.
    Ref<Match> mref(m);
    // Waits at most 120 * 0.1 = 12 seconds for the player to appear.
    for (int i = 0; i < 120 && !(mref && mref->player); ++i) co_await r._wait(0.1);
    if (!mref || !mref->player) {
        print_line("CINE FAIL no player");
        tree()->quit(1);
        co_return;
    }
    // Gives the drop up to 40 seconds to end, then carries on either way.
    for (int i = 0; i < 400 && mref->player && mref->player->drop_phase; ++i) co_await r._wait(0.1);
    RunContext::_hide_all_overlays(mref.get());
    HUD* hud = mref->hud.get();
    print_line("CINE nohud=" + str(no_hud) + " duration=" + str(capture_secs) +
               " hud_visible=" + str(hud != nullptr && hud->visible));

    // The camera is a child of the root and not of the match, so it has its own reference and its
    // own null check in the loop.
    auto* cam = add<Camera3D>("CineCam");
    cam->fov = 50.0f;
    cam->near_z = 0.08f;
    cam->far_z = 900.0f;
    cam->make_current();
    Ref<Camera3D> cref(cam);

    // Without a positive capture_secs the run lasts 60 seconds.
    const double total = capture_secs > 0.0 ? capture_secs : 60.0;
    const double t0 = tree()->clock_ms();
    int next_print = 0;
    Player* p0 = mref->player.get();
    const float yaw0 = p0 ? p0->yaw : 0.0f;
    for (;;) {
        const double el = (tree()->clock_ms() - t0) / 1000.0;
        // Player and camera are looked up again on each pass, because either may have gone during
        // the wait for the next physics step.
        Player* p = mref ? mref->player.get() : nullptr;
        Camera3D* c = cref.get();
        if (el >= total || !p || !c) break;
        p->move_input = vec2(0.0f, -1.0f);
        // The yaw is computed from the starting yaw and the elapsed time, so the sway does not
        // build up. One full swing takes 2 * pi / 0.35, about 18 seconds.
        p->yaw = yaw0 + 0.35f * float(std::sin(0.35 * el));
        const vec3 tgt = p->global_position() + vec3(0, 1.05f, 0);
        const float y = deg2rad(p->yaw);
        // A unit vector on the ground plane, pointing from the player to the camera. At yaw 0 it
        // is (0, 0, 1), so with the default distance 6 and height 0.95 the camera sits at (0,
        // 0.95, 6) from the target.
        const vec3 back(std::sin(y), 0.0f, std::cos(y));
        c->look_at_from_position(tgt + back * float(cine_dist) + vec3(0, float(cine_height), 0), tgt);
        if (el >= 1.5 && !_cine_shot) {
            // Set before the capture suspends the run, so the picture is taken once.
            _cine_shot = true;
            co_await r._capture("cine_wide");
        }
        // Prints about one line a second. After a long stall the missed lines follow one per pass.
        if (el >= double(next_print)) {
            ++next_print;
            // Projects two points 1.7 units apart, above and below the target. Their distance in
            // y, divided by the view height, is the share of the picture the player fills: 360 of
            // 720 gives 0.5.
            const vec2 sp = c->unproject_position(tgt + vec3(0, 0.85f, 0));
            const vec2 sp2 = c->unproject_position(tgt - vec3(0, 0.85f, 0));
            const vec2 view = c->viewport_size();
            const float hpx = std::fabs(sp.y - sp2.y);
            print_line("CINE t=" + str(r1(float(el))) + " x=" + str(int(std::lround(sp.x))) +
                       " height_frac=" + str(float(snapped(hpx / view.y, 0.001))) +
                       " in_window=" + str(sp.x > 0.341f * view.x && sp.x < 0.658f * view.x));
        }
        co_await tree()->next_physics();
    }
    // Lets go of the movement input, which would otherwise stay set on the player.
    if (mref && mref->player) mref->player->move_input = vec2(0.0f);
    print_line("CINE DONE elapsed=" + str(r1(float((tree()->clock_ms() - t0) / 1000.0))));
    tree()->quit(0);
}

// ---------------------------------------------------------------- cold-start run

Task Main::_run_cold() {
    RunContext& r = run_;
    // A FAIL line ends the run at once, and the program says so in its exit status.
    auto fail = [this](const std::string& why) {
        // The lambda can only print and ask to quit. It cannot end the coroutine, so each call is
        // followed by co_return.
        print_line("COLD FAIL " + why);
        tree()->quit(1);
    };
    co_await r._wait(1.2);
    App* app = App::get();
    const vec2 ws = app->window_size();
    print_line("COLD viewport=" + str(ws) + " window=" + str(ws));
    // The ratio of window to design size on each axis: a 1920x1080 window with a 1280x720 design
    // gives 1.5 for both.
    r._touch_scale = ws / app->design_size();
    Object* cur = current.get();
    print_line("COLD touch_scale=" + str(r._touch_scale) + " start_scene=" + std::string(cur ? cur->class_name() : "null"));
    int frames = 0;
    // Waits up to 300 frames for the lobby. Missing it does not end the run here; the next line
    // just reports it.
    while (frames < 300 && !r.current_as<Lobby>()) { co_await tree()->next_frame(); ++frames; }
    print_line("COLD reached_lobby=" + str(r.current_as<Lobby>() != nullptr) + " frames=" + str(frames));
    co_await r._wait(0.4);
    r._dump_buttons("lobby");
    // The map selection's road: "play" (or the widest button), then "confirm", "play_ar" or
    // "play" on whatever the tap opened.
    Button* play = r._find_btn("play");
    if (!play) {
        // With no button labelled "play", the widest button on the screen stands in for it.
        play = widest(r._screen_buttons());
        print_line("COLD play_by_rect=" + (play ? str(play->global_rect()) : std::string("none")));
    }
    // Counted before the tap, so the printed pair shows whether the tap changed the set of
    // buttons.
    const size_t before = r._screen_buttons().size();
    if (play) co_await r._tap(play);
    co_await r._wait(0.6);
    print_line("COLD after_play_buttons=" + str(long(r._screen_buttons().size())) + " was=" + str(long(before)));
    r._dump_buttons("mapselect");
    // The labels are tried in order of preference. Without any of them the match cannot be
    // started, so the run fails.
    Button* confirm = r._find_btn("confirm");
    if (!confirm) confirm = r._find_btn("play_ar");
    if (!confirm) confirm = r._find_btn("play");
    if (!confirm) { fail("no confirm button"); co_return; }
    co_await r._tap(confirm);
    frames = 0;
    // Up to 400 frames may pass before the match counts as not reached.
    while (frames < 400 && !r.current_as<Match>()) { co_await tree()->next_frame(); ++frames; }
    const bool in_match = r.current_as<Match>() != nullptr;
    print_line("COLD reached_match=" + str(in_match) + " frames=" + str(frames));
    if (!in_match) { fail("never reached a match"); co_return; }

    Ref<Match> m(r.current_as<Match>());
    // Reads the player through the reference on each call, since the match or the player may
    // vanish at any co_await. Code after a wait must call it again and not keep an old pointer.
    auto pl = [&]() -> Player* { return m ? m->player.get() : nullptr; };
    frames = 0;
    // Ends when the player stands on the floor with the drop over, when the match is gone, or
    // after 900 physics steps.
    while (frames < 900 && r.current_as<Match>() && !(pl() && pl()->on_floor && !pl()->drop_phase)) {
        co_await tree()->next_physics();
        ++frames;
    }
    print_line("COLD landed_after_frames=" + str(frames));
    print_line("COLD player_exists=" + str(pl() != nullptr) + " hud_exists=" + str(m && m->hud) +
               " bots=" + str(long(m ? m->bots.size() : 0)));
    r._dump_buttons("match");
    if (!pl()) { fail("no player"); co_return; }

    // The height before any test input, used later as the base for the jump.
    const float y0 = pl()->global_position().y;
    print_line("COLD on_floor=" + str(pl()->on_floor) + " drop_phase=" + str(pl()->drop_phase));
    // Taken just before driving, so that only the joystick's movement is measured.
    const vec3 p0 = pl()->global_position();
    co_await r._drive_forward(40);
    if (!pl()) { fail("no player"); co_return; }
    const float moved = flat_dist(pl()->global_position(), p0);
    // More than 0.4 units over the ground counts as working.
    print_line("COLD joystick_moved=" + str(moved) + " joystick_works=" + str(moved > 0.4f));

    co_await r._wait(0.3);
    Button* jump = r._find_btn("bolt");
    print_line("COLD jump_button_found=" + str(jump != nullptr) + " rect=" + (jump ? str(jump->global_rect()) : std::string("none")));
    // Starts at the base height, so the rise reads 0 and not a negative number when no jump is
    // made.
    float ymax = y0;
    if (jump && r._require(pl() && pl()->on_floor && !pl()->drop_phase, "jump needs a floor and no drop")) {
        co_await r._tap(jump);
        // Keeps the highest point of 10 physics steps, since the player may already be falling at
        // the last one.
        for (int i = 0; i < 10 && pl(); ++i) {
            co_await tree()->next_physics();
            if (pl()) ymax = std::max(ymax, pl()->global_position().y);
        }
    }
    print_line("COLD jump_rise=" + str(ymax - y0) + " button_works=" + str(ymax - y0 > 0.15f));

    frames = 0;
    // The roll test needs the floor, so the jump gets up to 90 physics steps to land.
    while (frames < 90 && pl() && !pl()->on_floor) { co_await tree()->next_physics(); ++frames; }
    print_line("COLD back_on_floor_after=" + str(frames) + " on_floor=" + str(pl() && pl()->on_floor));

    Button* roll = r._find_btn("roll");
    // A new starting point, so the distance covered earlier does not count towards the roll.
    const vec3 p1 = pl() ? pl()->global_position() : vec3(0.0f);
    print_line("COLD roll_button_found=" + str(roll != nullptr) + " rect=" + (roll ? str(roll->global_rect()) : std::string("none")));
    if (roll && r._require(pl() && pl()->on_floor && pl()->roll_t <= 0.0f, "roll needs a floor and no roll running")) {
        co_await r._tap(roll);
        // Leaves the roll time to play out before the distance is measured; more than 1 unit
        // passes.
        co_await r._wait(0.9);
        const float d = pl() ? flat_dist(pl()->global_position(), p1) : 0.0f;
        print_line("COLD roll_travel=" + str(d) + " roll_works=" + str(d > 1.0f));
    }

    // Several buttons may carry this label, and the widest one is pressed.
    Button* fire = widest(r._screen_buttons(), "crosshair");
    // Read before the press, so the two printed counts show whether a shot was fired.
    const int ammo0 = pl() ? pl()->ammo : 0;
    if (fire && r._require(pl() && pl()->ammo > 0, "fire needs a round in the magazine")) {
        co_await r._press_hold(fire, 6);
        co_await r._wait(0.2);
    }
    print_line("COLD fire_button_found=" + str(fire != nullptr) + " ammo_before=" + str(ammo0) +
               " ammo_after=" + str(pl() ? pl()->ammo : 0));

    // Held by reference because the bot may be removed during the 45 steps below. With no bots the
    // distance stays 0 and world_alive prints false.
    Ref<Bot> bot;
    if (m && !m->bots.empty()) bot = m->bots[0];
    float bot_moved = 0.0f;
    if (Bot* b = bot.get()) {
        const vec3 b0 = b->global_position();
        for (int i = 0; i < 45; ++i) {
            co_await tree()->next_physics();
            // Keeps the greatest distance from the start, so a bot that walks out and returns
            // still counts as moving.
            if (Bot* bb = bot.get()) bot_moved = std::max(bot_moved, glm::distance(bb->global_position(), b0));
        }
    }
    print_line("COLD bot_moved=" + str(bot_moved) + " world_alive=" + str(bot_moved > 0.2f));

    // Everything below reads the player and the match directly, so both are checked again after
    // the waits.
    if (!pl() || !m) { fail("no player"); co_return; }
    const vec3 pos = pl()->global_position();
    print_line("COLD pos=" + str(pos) + " inside_prop=" + str(m->_inside_prop(pos)));
    std::string near = "[";
    bool first = true;
    for (const PropRect& pr : m->city_rects) {
        const Rect2& q = pr.rect;
        // The rectangles are maps of the ground, so their y is the world's z. A prop is listed
        // when the player is within 30 units of it on both axes: for one spanning x 100 to 120, a
        // player at x 75 passes and one at x 65 does not.
        if (pos.x < q.position.x - 30 || pos.x > q.end().x + 30 || pos.z < q.position.y - 30 || pos.z > q.end().y + 30) continue;
        // Each entry reads x, z, width, depth and top, rounded to a tenth.
        near += std::string(first ? "" : ", ") + str_list(std::vector<float>{r1(q.position.x), r1(q.position.y), r1(q.size.x),
                                                                            r1(q.size.y), r1(pr.top)});
        first = false;
    }
    print_line("COLD near_rects=" + near + "]");

    if (options.noshadow) {
        // A std::function is used because the lambda calls itself by name to walk the whole tree
        // below the screen.
        std::function<void(Object*)> off = [&](Object* o) {
            if (auto* l = dynamic_cast<DirectionalLight3D*>(o)) l->light.shadow = false;
            for (int i = 0; i < o->child_count(); ++i) off(o->child(i));
        };
        if (Object* c = current.get()) off(c);
        // Lets some frames pass with the shadows off before the picture is taken. Nothing turns
        // them on again, so the captures further down are shadowless too.
        co_await r._wait(0.4);
        co_await r._capture("diag_noshadow");
        print_line("DIAG noshadow captured");
    }
    Measure::_dump_meshes(current.get(), "");
    co_await r._capture("cold_match");
    co_await r._capture("cold_midday");
    print_line("COLD DONE fails=" + str(r._probe_fails));
    // The exit status follows _probe_fails. A measurement printed as false, such as
    // joystick_works, does not by itself stop the run here.
    tree()->quit(r._probe_fails > 0 ? 1 : 0);
}

} // namespace game
