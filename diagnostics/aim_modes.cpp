// Rifle aim and arm checks: the blend between carry and aim, the calibrated aim sets, the left
// hand on the fore-end at the extreme pitches, the procedural arms' reach and swing.
#include <algorithm>
#include <cmath>
#include "art/art.h"
#include "battle/player.h"
#include "diagnostics/island_run.h"
#include "diagnostics/modes.h"
#include "diagnostics/stage.h"
#include "platform/scene_tree.h"
#include "platform/strfmt.h"
#include "shell/game.h"

namespace game {

using namespace plat;

namespace {

// The check's table: pitch, blend, the wanted angle (degrees) between rifle and aim.
struct AimRow {
    // All three fields are degrees. Rows at blend 0 or 1 test the end poses, and rows at 0.5 test
    // the mix between them.
    float pitch, blend, want;
};
// At blend 0.5 the wanted angle is half the carry angle for that pitch, because an even mix of two
// unit vectors bisects them: 110.872562 / 2 = 55.436281 at pitch 0. The first row must keep blend
// 0, since aimcheck takes its measured carry angle from it for the later timer check.
constexpr AimRow AIM_TABLE[7] = {{0, 0, 110.872562f},   {0, 0.5f, 55.436281f}, {0, 1, 0},
                                 {40, 0.5f, 37.745319f}, {40, 1, 0.000002f},    {-40, 0.5f, 71.394164f},
                                 {-40, 1, 0.000002f}};
// Both tolerances are in degrees. The timer check is held tighter than the table rows.
constexpr float ROW_TOL = 1.0f, WIRE_TOL = 0.5f;

// Positive pitch looks up and forward is -Z, so 0 gives (0, 0, -1) and 40 gives about (0, 0.643,
// -0.766). The result is in the figure's frame, the same one rifle_forward answers in, so the two
// can be compared directly.
vec3 aim_dir(float pitch) {
    const float p = glm::radians(pitch);
    return {0.0f, std::sin(p), -std::cos(p)};
}

// The rifle's forward in the figure's frame. Read against its parent it would carry the
// chest's own turn while aiming (the socket follows the chest bone), and an aimed rifle would
// seem off by the chest's twist.
vec3 rifle_forward(const Player& p) {
    // Column 2 is the rifle's Z axis after the model's transform has been taken out. It is negated
    // because forward is -Z, and normalized so that scale in either transform does not disturb the
    // angle.
    const mat4 in_fig = glm::inverse(p.model->global_transform()) * p.gun2->global_transform();
    return glm::normalize(-vec3(in_fig[2]));
}

float deg(const vec3& a, const vec3& b) { return glm::degrees(angle_between(a, b)); }


// The w of 1 treats the input as a point, so the model's position is removed as well as its
// rotation. Readings then stay comparable wherever the player stands or faces.
vec3 in_figure(const Player& p, const vec3& w) { return vec3(glm::inverse(p.model->global_transform()) * vec4(w, 1.0f)); }
// A missing character or hand gives the world origin, which a caller cannot tell from a real
// position. A very large gap or error in the printed lines can therefore mean that there is no
// hand node.
vec3 hand_pos(const Player& p, bool right) {
    Character* c = p.ch.get();
    Node3D* h = c ? Player::_hand_of((right ? c->fore_r : c->fore_l).get()) : nullptr;
    return h ? h->global_position() : vec3(0.0f);
}
// The rifle's fore-end: (0, 0.026, -0.28) in its own frame.
vec3 fore_end(const Player& p) { return p.gun2->to_global(vec3(0.0f, 0.026f, -0.28f)); }

// A camera of the mode's own, made current.
Camera3D* own_camera(const PlayerRun& run, float fov, float far_z = 900.0f) {
    auto* c = run.world->add<Camera3D>("ModeCam");
    c->fov = fov;
    c->far_z = far_z;
    c->make_current();
    return c;
}
// eye kept at least 0.9 m above the island under it.
vec3 above_ground(vec3 eye) {
    // The eye is only ever raised, so a camera already high enough stays where the shot put it.
    // The height is sampled under the eye itself and not under the player, which matters on
    // sloping ground.
    eye.y = std::max(eye.y, Art::_island_h(eye.x, eye.z) + 0.9f);
    return eye;
}

// Loop lists live in static arrays: braced lists in a coroutine do not outlive a suspension.
const vec3 DIRS[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
const char* SIDES[2] = {"r", "l"};
struct PitchTimer { float pitch, atk; };
constexpr PitchTimer ANGLE_ROWS[7] = {{0, 0.001f}, {0, 0.28f}, {0, 0.62f}, {40, 0.28f}, {40, 0.62f}, {-40, 0.28f}, {-40, 0.62f}};
struct PitchName { float pitch; const char* name; };
// The names serve twice, as keys into the player's aim_sets and as endings of the capture names.
// Renaming one here makes the lookup miss, and the calibrated joints are then not applied.
constexpr PitchName PAIR_ROWS[3] = {{-40, "down"}, {0, "level"}, {40, "up"}};
constexpr PitchName EXTREME_ROWS[2] = {{40, "pitch40"}, {-40, "pitchm40"}};
constexpr PitchName POSE_ROWS[3] = {{0, "pitch0"}, {25, "pitchup"}, {-25, "pitchdown"}};
constexpr float ARM_PITCHES[5] = {-52, -26, 0, 26, 52};

} // namespace

// Each row sets its inputs, calls _gun_pose and measures with no suspension in between, so no
// frame can run and overwrite the pose before it is read. Failures are counted and do not stop the
// run. The closing line gives the total, at most 8: seven rows and the timer check.
Task modes::aimcheck(RunContext& ctx) {
    PlayerRun run;
    co_await open_match(ctx, 2, "city", 2.4, "strip", run);
    Player* p = run.player.get();
    if (!p) co_return;
    p->aim_hold = true;
    int fails = 0;
    float carry = 0.0f;
    for (const AimRow& row : AIM_TABLE) {
        p->pitch = row.pitch;
        p->recoil = 0.0f;
        p->_gun_pose(row.blend);
        const float angle = deg(rifle_forward(*p), aim_dir(row.pitch));
        if (row.blend == 0.0f) carry = angle;
        const float delta = std::fabs(angle - row.want);
        const bool pass = delta <= ROW_TOL;
        if (!pass) ++fails;
        print_line("AIMCHECK pitch=" + str(row.pitch) + " blend=" + str(row.blend) + " deg=" + str(angle) +
                   " want=" + str(row.want) + " delta=" + str(delta) + (pass ? " PASS" : " FAIL"));
    }
    // The fire timer drives the blend: one step with the trigger held lowers it by the step.
    p->pitch = 0.0f;
    p->recoil = 0.0f;
    p->firing = true;
    p->atk_t = 0.3f;
    // The physics step is called directly, so exactly one step of 1/60 s lies between setting the
    // timer and reading it.
    p->_physics_process(1.0 / 60.0);
    const float w = std::clamp(p->atk_t / 0.3f, 0.0f, 1.0f);
    const float angle = deg(rifle_forward(*p), vec3(0, 0, -1));
    const float c = glm::radians(carry);
    // Expected angle of the mix (1 - w) * carry + w * aim, worked out in the plane of the two
    // directions with aim as the base axis. If the timer falls from 0.3 to 0.2833, w is 0.944, and
    // a carry of 110.87 degrees gives atan2(0.052, 0.925), about 3.2 degrees.
    const float expect = glm::degrees(std::atan2((1.0f - w) * std::sin(c), w + (1.0f - w) * std::cos(c)));
    // The angle alone is not enough. If the timer dropped to zero, the rifle would sit at carry
    // and the formula would agree with it, so w must also still be close to 1.
    const bool wired = std::fabs(angle - expect) <= WIRE_TOL && w > 0.9f;
    if (!wired) ++fails;
    print_line("AIMWIRE atk=" + str(p->atk_t) + " blend=" + str(w) + " deg=" + str(angle) + " expect=" + str(expect) +
               (wired ? " PASS" : " FAIL"));
    p->firing = false;
    print_line("AIMCHECK_DONE fails=" + str(fails));
}


// Asks the arm solver for six points 0.1 m from each upper arm's origin, one along each world axis
// direction, and measures how far the hand ends from each. The hand is read straight after the
// solve with no frame between. The worst error is shared by both sides.
Task modes::aimtest(RunContext& ctx) {
    PlayerRun run;
    co_await open_match(ctx, 2, "city", 2.4, "strip", run, 0.2);
    Player* p = run.player.get();
    if (!p || !p->ch) co_return;
    Character* c = p->ch.get();
    float worst = 0.0f;
    for (const char* side : SIDES) {
        const bool right = side[0] == 'r';
        Node3D* arm = (right ? c->arm_r : c->arm_l).get();
        if (!arm) continue;
        for (const vec3& d : DIRS) {
            // The arm's position is read again for each direction, so a shift caused by the
            // previous solve does not carry over into the next target.
            const vec3 target = arm->global_position() + d * 0.1f;
            const HandSolve res = c->solve_hand(side, target, vec3(0.0f));
            const float err = glm::distance(hand_pos(*p, right), target);
            worst = std::max(worst, err);
            print_line(std::string("AIMTEST ") + side + " dir=" + str(d) + " err_mm=" + str(err * 1000.0f) + " res=" + res.text());
        }
    }
    print_line("AIMTEST worst_mm=" + str(worst * 1000.0f) + " refusals=" + str(p->aim_refusals));
}

// Unlike aimcheck, this lets a real frame pose the rifle from the timer instead of calling
// _gun_pose itself. The timer is printed as it stands after that frame, so the blend shown may be
// lower than the row's value suggests.
Task modes::aimangle(RunContext& ctx) {
    PlayerRun run;
    co_await open_match(ctx, 2, "city", 2.4, "strip", run);
    Player* p = run.player.get();
    if (!p) co_return;
    p->hp = 100.0f;
    p->firing = false;
    for (const PitchTimer& row : ANGLE_ROWS) {
        p->pitch = row.pitch;
        p->atk_t = row.atk;
        co_await ctx.tree()->next_frame();
        const vec3 fwd = rifle_forward(*p);
        print_line("ANGLE pitch=" + str(row.pitch) + " atk=" + str(p->atk_t) + " blend=" +
                   str(std::clamp(p->atk_t / 0.3f, 0.0f, 1.0f)) + " deg=" + str(deg(fwd, aim_dir(row.pitch))) + " fwd=" + str(fwd));
    }
}

Task modes::aimpair(RunContext& ctx) {
    PlayerRun run;
    co_await open_match(ctx, 2, "city", 2.4, "strip", run, 0.3);
    Player* p = run.player.get();
    if (!p) co_return;
    p->hp = 100.0f;
    place_player(*p, 100.0f, 0.0f, 0.0f);
    Camera3D* cam = own_camera(run, 45.0f);
    // Stands 2.3 m off along world X, nearly level with the chest, so the rifle is seen in profile
    // when yaw is 0. It takes the current camera back each time as well as moving it.
    auto place_cam = [&] {
        cam->make_current();
        cam->look_at_from_position(p->global_position() + vec3(2.3f, 1.42f, 0.1f), p->global_position() + vec3(0, 1.3f, 0));
    };
    place_cam();
    for (const PitchName& row : PAIR_ROWS) {
        p->aim_force = true;
        // The inputs are written again on each of the 14 frames because the game runs in between
        // and the fire timer counts down. At 0.62 the timer stays well above 0.3, so the blend
        // holds at 1 while the pose settles.
        for (int i = 0; i < 14; ++i) {
            p->pitch = row.pitch;
            p->atk_t = 0.62f;
            p->yaw = 0.0f;
            p->move_input = vec2(0.0f);
            p->vel = vec3(0.0f);
            co_await ctx.tree()->next_frame();
        }
        place_cam();
        run.hold_player(true);
        p->pitch = row.pitch;
        p->atk_t = 0.62f;
        Character* c = p->ch.get();
        // Without a set of this name the joints stay as the settling frames left them, and l_err
        // is printed as -1 further down.
        if (auto it = p->aim_sets.find(row.name); it != p->aim_sets.end() && c) {
            c->arm_l->set_rotation_degrees(it->second.al);
            c->fore_l->set_rotation_degrees(it->second.fl);
            c->arm_r->set_rotation_degrees(it->second.ar);
            c->fore_r->set_rotation_degrees(it->second.fr);
        }
        if (c) {
            c->torso->set_rotation_degrees(vec3(3, 20, 0));
            c->head_pivot->set_rotation_degrees(vec3(0, -20, 0));
        }
        // The rifle is posed after the torso and arms, since its socket follows the chest and a
        // later chest turn would carry it off the aim.
        p->_gun_pose(1.0f);
        bool first = true;
        for (int i = 0; i < p->gun2->child_count(); ++i) {
            auto* mi = dynamic_cast<MeshInstance3D*>(p->gun2->child(i));
            if (!mi || !mi->mesh) continue;
            // This is the world-aligned box around the part, so its sides change with pitch. A
            // thin rod 1 m long at 40 degrees shows about 0.77 m in z and 0.64 m in y.
            const Aabb b = mi->mesh->aabb().transformed(mi->global_transform());
            print_line("AIMPAIR_PART " + mi->name() + " z=" + str(b.position.z) + ".." + str(b.end().z) + " y=" +
                       str(b.position.y) + ".." + str(b.end().y) + " len_z=" + str(b.size.z));
            if (first)
                print_line("AIMPAIR_BOX min=" + str(b.position) + " max=" + str(b.end()) + " size=" + str(b.size) +
                           " gun_local=" + str(p->gun2->position()) + " mesh_local=" + str(mi->global_position()));
            first = false;
        }
        const bool have_l = c && Player::_hand_of(c->fore_l.get());
        print_line("AIMPAIR_HANDS gun_origin=" + str(p->gun2->global_position()) + " lhand=" +
                   str(have_l ? hand_pos(*p, false) : vec3(0.0f)) + " rhand=" + str(hand_pos(*p, true)));
        Camera3D* cur = main_camera();
        print_line("AIMPAIR_WORLD gun_world_fwd=" + str(glm::normalize(-vec3(p->gun2->global_transform()[2]))) +
                   " model_rot=" + str(p->model->rotation_degrees()) + " cam=" + (cur ? cur->name() : std::string("none")) +
                   " cam_t=" + str(cur ? cur->global_position() : vec3(0.0f)));
        auto set = p->aim_sets.find(row.name);
        print_line(std::string("AIMPAIR ") + row.name + " hg_fwd=" + str(p->HG_FWD) + " yaw=" + str(p->yaw) + " atk_t=" +
                   str(p->atk_t) + " blend=" + str(std::clamp(p->atk_t / 0.3f, 0.0f, 1.0f)) + " aim_force=" + str(p->aim_force) +
                   " gun_fwd=" + str(rifle_forward(*p)) + " l_err=" + str(set != p->aim_sets.end() ? set->second.el : -1.0f));
        co_await ctx._capture(std::string("aimpair_") + row.name);
        // Released only after the capture, so the joints written by hand are the ones in the
        // picture. The next row then settles again from live frames.
        run.hold_player(false);
    }
}

Task modes::extremes(RunContext& ctx) {
    PlayerRun run;
    co_await open_strip(ctx, 2.4, "strip", 0.4, run);
    Player* p = run.player.get();
    if (!p) co_return;
    p->aim_hold = p->aim_force = p->firing = true;
    Camera3D* cam = own_camera(run, 34.0f);
    run.hide_layers(ctx);
    co_await ctx._wait(0.4);
    for (const PitchName& row : EXTREME_ROWS) {
        p->pitch = row.pitch;
        // The timer is topped up to 0.45 on each frame, above the 0.3 at which the blend
        // saturates, so the rifle is at full aim when the gap is measured.
        for (int i = 0; i < 20; ++i) {
            p->firing = true;
            p->atk_t = 0.45f;
            co_await ctx.tree()->next_frame();
        }
        p->firing = true;
        p->atk_t = 0.45f;
        const float gap = glm::distance(in_figure(*p, hand_pos(*p, false)), in_figure(*p, fore_end(*p)));
        print_line(std::string("EXTREME ") + row.name + " atk=" + str(p->atk_t) + " gap=" + str(gap));
        const vec3 at = p->global_position();
        // Looks along world X at chest height. The short waits after each camera move let a frame
        // go by before the picture is taken.
        auto front = [&] { cam->look_at_from_position(above_ground(at + vec3(3.4f, 1.6f, 0.0f)), at + vec3(0, 1.3f, 0)); };
        front();
        co_await ctx._wait(0.05);
        co_await ctx._capture(row.name);
        // The player's own +Z axis, which points backwards since forward is -Z. The second picture
        // is thus taken from 3 m behind, whichever way the player faces.
        const vec3 third = glm::normalize(vec3(p->global_transform()[2]));
        cam->look_at_from_position(above_ground(at + third * 3.0f + vec3(0, 1.35f, 0)), at + vec3(0, 1.35f, 0));
        co_await ctx._wait(0.05);
        co_await ctx._capture(std::string(row.name) + "_side");
        front();
    }
    p->firing = false;
}

// Takes four captures spaced by at least 0.18 s with the trigger held, printing the timer and
// speed before each one. Vertical velocity is left out, so a fall or a step does not read as
// movement.
Task modes::fpsview(RunContext& ctx) {
    PlayerRun run;
    co_await open_strip(ctx, 2.4, "strip", 0.6, run);
    Player* p = run.player.get();
    if (!p) co_return;
    p->pitch = 0.0f;
    p->aim_hold = p->firing = true;
    co_await ctx._wait(0.6);
    for (int i = 0; i < 4; ++i) {
        print_line("FPS " + str(i) + " atk=" + str(p->atk_t) + " speed=" + str(glm::length(vec2(p->vel.x, p->vel.z))));
        co_await ctx._capture(stage::fmt("fps_%02d", i));
        co_await ctx._wait(0.18);
    }
    p->firing = false;
}

Task modes::arms(RunContext& ctx) {
    PlayerRun run;
    co_await open_match(ctx, 2, "city", 2.2, "strip", run, 1.2);
    Player* p = run.player.get();
    if (!p || !p->ch) co_return;
    p->move_input = vec2(0, 1);
    p->stamina = 100.0f;
    co_await ctx._wait(1.2);
    Character* c = p->ch.get();
    // Each low starts huge and each high starts hugely negative, so the first sample replaces
    // both. A swing from -30 to 25 degrees is then reported as a range of 55.
    float l0 = 1e9f, l1 = -1e9f, r0 = 1e9f, r1 = -1e9f, t0 = 1e9f, t1 = -1e9f;
    for (int i = 0; i < 40; ++i) {
        co_await ctx.tree()->next_frame();
        // Stamina is refilled and the hit timer cleared every frame, so that neither tiredness nor
        // a hit reaction alters the swing during the 40 samples.
        p->stamina = 100.0f;
        p->hit_t = 0.0f;
        const float l = c->arm_l->rotation_degrees().x, r = c->arm_r->rotation_degrees().x, t = c->torso->rotation_degrees().y;
        l0 = std::min(l0, l); l1 = std::max(l1, l);
        r0 = std::min(r0, r); r1 = std::max(r1, r);
        t0 = std::min(t0, t); t1 = std::max(t1, t);
    }
    print_line("ARMS left_range=" + str(l1 - l0) + " right_range=" + str(r1 - r0) + " torso_twist=" + str(t1 - t0) + " l=" +
               str(l0) + ".." + str(l1) + " r=" + str(r0) + ".." + str(r1));
    p->move_input = vec2(0.0f);
}

Task modes::armscan(RunContext& ctx) {
    PlayerRun run;
    co_await open_match(ctx, 2, "city", 3.0, "", run);
    Player* p = run.player.get();
    if (!p || !p->ch) co_return;
    run.hold_player(true);
    p->move_input = vec2(0.0f);
    co_await ctx.tree()->next_physics();
    Character* c = p->ch.get();
    for (float rx : ARM_PITCHES)
        for (float lx : ARM_PITCHES) {
            // The jump pose is restored first for each of the 25 pairs, so every other joint
            // starts the same. It has to come before the two arm rotations, which would otherwise
            // be overwritten.
            c->jump_pose();
            c->arm_r->set_rotation_degrees(vec3(rx, 0, 0));
            c->arm_l->set_rotation_degrees(vec3(lx, 0, 0));
            co_await ctx.tree()->next_physics();
            print_line("ARMSCAN rx=" + str(rx) + " lx=" + str(lx) + " R=" + str(in_figure(*p, hand_pos(*p, true))) +
                       " L=" + str(in_figure(*p, hand_pos(*p, false))));
        }
    run.hold_player(false);
}

Task modes::aimpose(RunContext& ctx) {
    PlayerRun run;
    co_await open_match(ctx, 2, "city", 2.2, "pose", run);
    Player* p = run.player.get();
    if (!p || !p->ch) co_return;
    p->aim_force = p->aim_hold = true;
    place_player(*p, 100.0f, 0.0f, 0.0f);
    p->pitch = 0.0f;
    p->firing = true;
    co_await ctx._wait(0.5);
    Character* c = p->ch.get();
    c->torso->set_rotation_degrees(vec3(3, 20, 0));
    c->head_pivot->set_rotation_degrees(vec3(0, -20, 0));
    c->set_hand_curl(0.88f);
    const vec3 grip(-0.2f, 1.5f, -0.3f);
    float best = 1e9f;
    vec3 best_pose(0.0f);
    // Tries 12 * 16 * 7 = 1344 right-arm poses without suspending, so nothing is drawn or animated
    // during the search. The hand is read through the node transforms after each trial.
    for (int ux = -40; ux <= 15; ux += 5)
        for (int fx = -135; fx <= -60; fx += 5)
            for (int uz = -30; uz <= 30; uz += 10) {
                c->arm_r->set_rotation_degrees(vec3(float(ux), 0, float(uz)));
                c->fore_r->set_rotation_degrees(vec3(float(fx), 0, 0));
                // The score is in metres, with 0.8 mm added per degree of sideways tilt. A pose
                // tilted by 10 degrees must bring the hand more than 8 mm closer to the grip to
                // beat an upright one. The err printed afterwards includes this addition.
                const float score = glm::distance(in_figure(*p, hand_pos(*p, true)), grip) + std::fabs(float(uz)) * 0.0008f;
                if (score < best) {
                    best = score;
                    // This packs three separate angles, upper arm X, forearm X and upper arm Z,
                    // and is not one rotation. It is taken apart in that order once the search is
                    // over.
                    best_pose = vec3(float(ux), float(fx), float(uz));
                }
            }
    print_line("AIMPOSE_R err=" + str(best) + " R=" + str(best_pose));
    c->arm_r->set_rotation_degrees(vec3(best_pose.x, 0, best_pose.z));
    c->fore_r->set_rotation_degrees(vec3(best_pose.y, 0, 0));
    Camera3D* cam = own_camera(run, 34.0f);
    run.hide_layers(ctx);
    co_await ctx._wait(0.2);
    auto on_head = [&] {
        // Without a skeleton or that bone, the camera aims from a point 1.6 m above the player's
        // origin instead.
        const int head = p->skel ? p->skel->find_bone("Bip01 Head") : -1;
        const vec3 h = head >= 0 ? p->_bone_world(head) : p->global_position() + vec3(0, 1.6f, 0);
        cam->look_at_from_position(above_ground(h + vec3(3.2f, 0.3f, 0.0f)), h - vec3(0, 0.15f, 0));
    };
    for (const PitchName& row : POSE_ROWS) {
        p->pitch = row.pitch;
        co_await ctx._wait(0.2);
        const vec3 hl = in_figure(*p, hand_pos(*p, false)), fe = in_figure(*p, fore_end(*p));
        print_line("AIM_PITCH " + str(row.pitch) + " hand_l=" + str(hl) + " fore_end=" + str(fe) + " gap=" + str(glm::distance(hl, fe)));
        on_head();
        co_await ctx._wait(0.05);
        co_await ctx._capture(std::string("aim_") + row.name);
    }
    // The aiming flags are dropped before the bind pose is asked for, and the 0.4 s wait gives the
    // figure time to leave the aim. The camera is placed again because the head may have moved.
    p->aim_force = p->aim_hold = p->firing = false;
    p->bind_test = true;
    co_await ctx._wait(0.4);
    on_head();
    co_await ctx._wait(0.2);
    co_await ctx._capture("bindpose");
}

} // namespace game
