// Gait, foot-plant and figure dump modes: the skinned body walked at swept clip rates, the
// procedural feet's cadence, stride and stance drift on the island strip, and the figures,
// cameras and meshes of two heroes' players.
#include <algorithm>
#include <cmath>
#include "art/art.h"
#include "battle/match.h"
#include "battle/player.h"
#include "characters/anim_rig.h"
#include "diagnostics/island_run.h"
#include "diagnostics/measure.h"
#include "diagnostics/modes.h"
#include "diagnostics/stage.h"
#include "platform/scene_tree.h"
#include "platform/strfmt.h"
#include "shell/game.h"

namespace game {

using namespace plat;
using stage::r2;

namespace {

// walkplay writes these to force_rate one after another and holds each for 40 frames, so foot slip
// can be compared between rates under the same stick.
const float RATES[5] = {0.6f, 0.8f, 1.0f, 1.2f, 1.4f};
const char* PASSES[2] = {"walk", "sprint"};
const int DUMP_HEROES[2] = {0, 7};

// Vertical velocity is left out, so climbing or dropping along the strip does not count as ground
// speed.
float hspeed(const Player& p) { return glm::length(vec2(p.vel.x, p.vel.z)); }
float hdist(const vec3& a, const vec3& b) { return glm::length(vec2(a.x - b.x, a.z - b.z)); }
// A point's height over the island under it.
float over_ground(const vec3& p) { return p.y - Art::_island_h(p.x, p.z); }
// The run's clock, in seconds: the fixed 60 Hz steps of a headless run.
double clock_s(RunContext& ctx) { return ctx.tree()->clock_ms() / 1000.0; }

Node3D* node_or_null(const Ref<Node3D>& r) { return r.get(); }

// The procedural feet walked along the strip.
struct Feet {
    // The vectors grow together, one entry per recorded frame, so index i means the same frame in
    // all of them. Positions are in world space, and phase stays 0 for a player without a rig.
    std::vector<vec3> l, r, body;
    std::vector<float> phase;
};

// The loop waits for a frame and then writes the inputs for the next one, so the first sample
// still depends on what start_pass set. Stamina, hp and hit_t are renewed along with the stick, so
// that tiredness or damage cannot change the gait halfway through a recording.
Task record_feet(RunContext& ctx, Player& p, int frames, bool sprint, Feet& out, double& seconds) {
    const double t0 = clock_s(ctx);
    for (int i = 0; i < frames; ++i) {
        co_await ctx.tree()->next_frame();
        p.stamina = 100.0f;
        p.hit_t = 0.0f;
        p.hp = 1000.0f;
        p.move_input = vec2(0, 1);
        p.sprint = sprint;
        out.l.push_back(p.ch->foot_l->global_position());
        out.r.push_back(p.ch->foot_r->global_position());
        out.body.push_back(p.global_position());
        out.phase.push_back(p.rig ? p.rig->gait_phase : 0.0f);
    }
    // The callers divide by this value to get a frame rate, hence the floor above zero.
    seconds = std::max(0.001, clock_s(ctx) - t0);
}

// One pass along the strip: the stick held back, sprinting or not, stamina full.
void start_pass(Player& p, bool sprint) {
    p.sprint = sprint;
    p.move_input = vec2(0, 1);
    p.stamina = 100.0f;
}

} // namespace

// Films the walking hero, compares the light with and without sun shadows, then measures how fast
// planted feet slide at the swept rates. The stick is set once at the top and never released, so
// the later measurements all rely on the player still walking.
Task modes::walkplay(RunContext& ctx) {
    PlayerRun run;
    co_await open_alone(ctx, 2.6, run);
    Player* p = run.player.get();
    if (!p) co_return;
    p->move_input = vec2(0, -1);
    co_await ctx._wait(0.6);
    co_await ctx._capture("hero_a");
    co_await ctx._wait(0.4);
    co_await ctx._capture("hero_b");
    co_await ctx._wait(0.4);
    co_await ctx._capture("walklight");
    // The same walk is captured with the sun's shadow off and then with it back on, so a
    // difference between the pictures comes from the shadow. Without a sun node the comparison is
    // skipped and the rest of the mode goes on.
    if (auto* sun = dynamic_cast<DirectionalLight3D*>(run.world->find_child("Sun", true))) {
        print_line(std::string("NULLTEST sun_found=") + sun->class_name() + " shadow_enabled=" + str(sun->light.shadow));
        sun->light.shadow = false;
        co_await ctx._wait(0.4);
        co_await ctx._capture("walklight_ns");
        sun->light.shadow = true;
        co_await ctx._wait(0.4);
    }
    const float px = Measure::_char_px_height(p);
    print_line("CHARSIZE px_height=" + str(px) + " pct_of_720=" + str(100.0f * px / 720.0f) + " cam_world_dist=" +
               str(glm::distance(p->cam->global_position(), p->global_position())) + " cam_fov=" + str(p->cam->fov) +
               " cam_local=" + str(p->cam->position()));
    print_line("WALKPLAY speed=" + str(hspeed(*p)) + " anim=" + p->panim_name + " frame=" + str(int(p->panim_t * 100.0f)) +
               " body_y=" + str(p->rbody ? p->rbody->position().y : -999.0f));
    // A missing skeleton gives -1 for both bones, the same value tested for a bone that is not
    // found, so one check covers both cases before any bone position is read.
    Skeleton3D* sk = p->pskel.get();
    const int feet[2] = {sk ? sk->find_bone("Bip01 L Foot") : -1, sk ? sk->find_bone("Bip01 R Foot") : -1};
    if (!sk || feet[0] < 0 || feet[1] < 0) {
        print_line("SLIDESWEEP skipped: no skinned body with both foot bones");
    } else {
        for (float r : RATES) {
            p->force_rate = r;
            // The sole stands where the collider does: its bottom, above the player's origin.
            auto sole = [&] { return p->global_position().y + p->bottom_offset() + p->sole_const; };
            vec3 prev[2] = {sk->bone_world_position(feet[0]), sk->bone_world_position(feet[1])};
            // The contact state is primed before the loop. A foot that is already down can then
            // give a sample on the first frame, and one that is still in the air cannot.
            bool was_down[2] = {prev[0].y - sole() < 0.015f, prev[1].y - sole() < 0.015f};
            double sum = 0.0, t = clock_s(ctx);
            int samples = 0;
            for (int i = 0; i < 40; ++i) {
                co_await ctx.tree()->next_frame();
                const double now = clock_s(ctx);
                // The step is measured on the run's clock, and the floor guards the division below
                // if the clock has not advanced.
                const double dt = std::max(0.0001, now - t);
                t = now;
                for (int k = 0; k < 2; ++k) {
                    const vec3 at = sk->bone_world_position(feet[k]);
                    const bool down = at.y - sole() < 0.015f;
                    // A foot counts as planted when it was within 1.5 cm of the sole height on
                    // this frame and the one before. Landing and lift-off steps, where the foot is
                    // really travelling, are thereby kept out. A planted foot that shifts 2 cm in
                    // 1/60 s adds a sample of 1.2 m/s.
                    if (down && was_down[k]) {
                        sum += double(hdist(at, prev[k])) / dt;
                        ++samples;
                    }
                    prev[k] = at;
                    was_down[k] = down;
                }
            }
            // With no planted samples the divisor becomes 1 and the mean prints as 0, so
            // planted_samples has to be read beside it.
            print_line("SLIDESWEEP rate=" + str(r) + " planted_samples=" + str(samples) +
                       " mean_planted_speed=" + str(float(sum / std::max(1, samples))) + " player_speed=" + str(hspeed(*p)));
        }
    }
    // Ends the sweep's last rate, which would otherwise still be set during the closing captures.
    p->force_rate = -1.0f;
    co_await ctx._capture("walkslide");
    co_await ctx._wait(0.3);
    co_await ctx._capture("walklight");
}

// Runs a walking and a sprinting pass. In each, the feet are recorded first, the numbers are
// worked out from the recording, and a side camera then films twelve frames, so the waits for
// captures cannot disturb the measured steps.
Task modes::gait(RunContext& ctx) {
    PlayerRun run;
    co_await open_strip(ctx, 2.2, "strip", 0.0, run);
    Player* p = run.player.get();
    if (!p || !p->ch || !p->rig) co_return;
    Character* c = p->ch.get();
    // Ground height under the starting point, subtracted from the joints' world heights so that
    // the SCALE line gives heights above the ground. It is not used after that line, since the
    // player leaves this spot.
    const float gy = Art::_island_h(p->global_position().x, p->global_position().z);
    print_line("SCALE hip=" + str(c->leg_l->global_position().y - gy) + " ankle=" + str(c->foot_l->global_position().y - gy) +
               " head=" + str(c->head_pivot->global_position().y - gy) + " collider_h=1.7 player_y=" +
               str(p->global_position().y) + " model_y=" + str(p->model->position().y) + " model_gy=" +
               str(p->model->global_position().y) + " ground=" + str(gy));
    p->rig->run_cadence = 4.5f;
    for (const char* pass : PASSES) {
        const bool sprint = std::string(pass) == "sprint";
        start_pass(*p, sprint);
        // Gives speed and gait time to settle, so the recording does not include the start from
        // rest or the change from walk to sprint.
        co_await ctx._wait(1.4);
        print_line("LEG bone thigh=" + str(glm::length(c->leg_l->position())) + " shin=" +
                   str(glm::length(c->shin_l->position())) + " foot=" + str(glm::length(c->foot_l->position())) +
                   " state=" + p->rig->state);
        const vec3 start = p->global_position();
        Feet f;
        double dt2 = 0.0;
        co_await record_feet(ctx, *p, 140, sprint, f, dt2);
        print_line(std::string("STATE_END ") + pass + " state=" + p->rig->state);
        // Straight-line distance between the end points. It equals the path walked as long as the
        // player keeps a straight course, and speed and stride below rest on it.
        const float distance = hdist(p->global_position(), start);
        std::vector<float> dphase;
        for (size_t i = 1; i < f.phase.size(); ++i) dphase.push_back(f.phase[i] - f.phase[i - 1]);
        // The median step of the phase is used, so a few odd frames, such as a jump where the
        // phase wraps round, do not shift the result as they would a mean.
        std::sort(dphase.begin(), dphase.end());
        const float fps = float(140.0 / dt2);
        // Radians per frame times frames per second, divided by a full turn, gives gait cycles per
        // second; the last factor counts two steps to a cycle. A median of 0.2 at 60 fps is 12
        // rad/s, about 1.91 cycles and 3.82 steps per second.
        const float cadence = dphase.empty() ? 0.0f : dphase[dphase.size() / 2] * fps / (2.0f * PI) * 2.0f;
        // Down: within 4 cm of the foot's own lowest height over the ground.
        auto low_of = [](const std::vector<vec3>& v) {
            float m = 1e9f;
            for (const vec3& q : v) m = std::min(m, over_ground(q));
            return m;
        };
        // Each foot has its own reference, because the ankles need not rest at equal heights.
        const float low[2] = {low_of(f.l), low_of(f.r)};
        float worst = 0.0f, total = 0.0f, stillest = 999.0f;
        int stances = 0, down_frames = 0;
        std::vector<float> left_speed;
        for (int k = 0; k < 2; ++k) {
            const std::vector<vec3>& v = k ? f.r : f.l;
            float run_sum = 0.0f;
            int run_len = 0;
            for (size_t i = 0; i < v.size(); ++i) {
                const bool down = over_ground(v[i]) < low[k] + 0.04f;
                down_frames += down;
                if (down) {
                    // A run that has already begun guarantees an earlier sample, so v[i - 1] is
                    // valid here, and both ends of the step lie in the same contact.
                    if (run_len > 0) {
                        const float step = hdist(v[i], v[i - 1]);
                        run_sum += step;
                        stillest = std::min(stillest, step);
                        // The distance is divided by the mean frame time of the recording to give
                        // metres per second. This is gathered for the left foot alone.
                        if (k == 0) left_speed.push_back(step / float(dt2 / 140.0));
                    }
                    ++run_len;
                } else {
                    // A stance is closed when the foot lifts. A contact of one frame holds no step
                    // to measure and is left out of the count and the mean.
                    if (run_len > 1) {
                        ++stances;
                        total += run_sum;
                        worst = std::max(worst, run_sum);
                    }
                    run_sum = 0.0f;
                    run_len = 0;
                }
            }
        }
        std::sort(left_speed.begin(), left_speed.end());
        // -1 marks a recording without left-foot steps on the ground; the report multiplies it and
        // shows -100.
        const float median_l = left_speed.empty() ? -1.0f : left_speed[left_speed.size() / 2];

        auto* cam = run.world->add<Camera3D>("GaitCam");
        cam->fov = 34.0f;
        cam->far_z = 900.0f;
        for (int i = 0; i < 12; ++i) {
            // record_feet has finished, so the film loop has to hold the stick, sprint and stamina
            // itself.
            p->stamina = 100.0f;
            p->hit_t = 0.0f;
            p->move_input = vec2(0, 1);
            p->sprint = sprint;
            co_await ctx.tree()->next_frame();
            // Crossing the model's z axis with up gives a level direction to its side. A model
            // facing (0, 0, 1) yields (-1, 0, 0), which puts the eye 4 m away on the negative x
            // side.
            const vec3 side = glm::normalize(glm::cross(glm::normalize(mat3(p->model->global_transform()) * vec3(0, 0, 1)), vec3(0, 1, 0)));
            vec3 eye = p->global_position() + side * 4.0f + vec3(0, 1.2f, 0);
            // On rising ground the eye could end up inside the terrain, so it is kept at least 0.9
            // m above the island at its own position.
            eye.y = std::max(eye.y, Art::_island_h(eye.x, eye.z) + 0.9f);
            cam->look_at_from_position(eye, p->global_position() + vec3(0, 0.95f, 0));
            cam->make_current();
            co_await ctx._wait(0.02);
            co_await ctx._capture(stage::fmt("mv_%s_%02d", pass, i));
        }
        // The side camera belongs to this pass and the next one adds its own, so the view goes
        // back to the player's camera here.
        cam->queue_free();
        p->cam->make_current();
        // Stride is speed divided by cadence, that is metres per step: 6 m/s at 4 steps per second
        // gives 1.5 m. The 280 under planted_frac is 140 frames for two feet.
        print_line(std::string("GAIT ") + pass + " speed=" + str(distance / float(dt2)) + " cadence=" + str(cadence) +
                   " stride=" + str(distance / float(dt2) / std::max(0.01f, cadence)) + " worst_stance_drift_cm=" +
                   str(worst * 100.0f) + " mean_stance_drift_cm=" + str(total / float(std::max(1, stances)) * 100.0f) +
                   " stillest_ground_step_cm=" + str(stillest * 100.0f) + " planted_frac=" + str(float(down_frames) / 280.0f) +
                   " foot_world_speed_cm_s=" + str(median_l * 100.0f) + " body_speed=" + str(distance / float(dt2)) +
                   " stances=" + str(stances) + " fps=" + str(fps));
    }
    p->move_input = vec2(0.0f);
}

// Prints the foot movement frame by frame, then sums it up per ground contact, so a sliding foot
// can be compared with the body's travel over the same frames.
Task modes::plant(RunContext& ctx) {
    PlayerRun run;
    co_await open_strip(ctx, 2.2, "strip", 0.0, run);
    Player* p = run.player.get();
    if (!p || !p->ch || !p->rig) co_return;
    p->rig->run_cadence = 4.5f;
    for (const char* pass : PASSES) {
        const bool sprint = std::string(pass) == "sprint";
        start_pass(*p, sprint);
        co_await ctx._wait(1.2);
        Feet f;
        double secs = 0.0;
        co_await record_feet(ctx, *p, 70, sprint, f, secs);
        const float fps = float(70.0 / secs);
        // The lowest height stands for the resting ankle and the highest for the top of the swing,
        // so their difference is the lift. Both are taken over the whole recording before a
        // contact can be judged.
        float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
        for (int k = 0; k < 2; ++k)
            for (const vec3& q : k ? f.r : f.l) {
                lo[k] = std::min(lo[k], over_ground(q));
                hi[k] = std::max(hi[k], over_ground(q));
            }
        print_line(std::string("PLANT ") + pass + " frames=70 fps=" + str(fps) + " ankle_rest_l=" + str(lo[0]) + " lift_l=" +
                   str(hi[0] - lo[0]) + " ankle_rest_r=" + str(lo[1]) + " lift_r=" + str(hi[1] - lo[1]));
        auto cm2 = [](float m) { return str(float(snapped(m * 100.0f, 0.01))); };
        auto cm1 = [](float m) { return str(float(snapped(m * 100.0f, 0.1))); };
        // Rows start at 1 because the distances are steps from the previous frame. The L and R
        // marks use 1.5 cm, tighter than the 4 cm in gait.
        for (size_t i = 1; i < 70; ++i) {
            const bool dl = over_ground(f.l[i]) < lo[0] + 0.015f, dr = over_ground(f.r[i]) < lo[1] + 0.015f;
            print_line(std::string("PLANTROW ") + pass + " f=" + str(int(i)) + " body_cm=" + cm2(hdist(f.body[i], f.body[i - 1])) +
                       " L_cm=" + cm2(hdist(f.l[i], f.l[i - 1])) + " Lh_cm=" + cm1(over_ground(f.l[i])) + (dl ? " L" : " .") +
                       " R_cm=" + cm2(hdist(f.r[i], f.r[i - 1])) + " Rh_cm=" + cm1(over_ground(f.r[i])) + (dr ? " R" : " ."));
        }
        for (int k = 0; k < 2; ++k) {
            const std::vector<vec3>& v = k ? f.r : f.l;
            int run_len = 0;
            float foot = 0.0f, body = 0.0f;
            auto report = [&] {
                // Contacts of fewer than three steps are dropped, as their speeds would rest on
                // too little movement.
                if (run_len < 3) return;
                // Six steps at 60 fps last 0.1 s, so a foot that crept 3 cm in them is reported at
                // 30 cm/s.
                const float secs_run = float(run_len) / fps;
                print_line(std::string("CONTACT ") + pass + " foot=" + (k ? "R" : "L") + " frames=" + str(run_len) +
                           " foot_cm=" + cm2(foot) + " body_cm=" + cm2(body) + " foot_speed_cm_s=" + cm2(foot / secs_run) +
                           " body_speed_cm_s=" + cm2(body / secs_run));
            };
            for (size_t i = 1; i < v.size(); ++i) {
                // Both ends of a step must be near the ground, so run_len counts steps and not
                // samples: seven low samples in a row give six.
                const bool down = over_ground(v[i]) < lo[k] + 0.015f && over_ground(v[i - 1]) < lo[k] + 0.015f;
                if (down) {
                    ++run_len;
                    foot += hdist(v[i], v[i - 1]);
                    body += hdist(f.body[i], f.body[i - 1]);
                } else {
                    report();
                    run_len = 0;
                    foot = body = 0.0f;
                }
            }
            // A contact that lasts until the final sample never reaches the branch above, so it is
            // reported after the loop.
            report();
        }
    }
    p->move_input = vec2(0.0f);
}

Task modes::headdump(RunContext& ctx) {
    for (int hero : DUMP_HEROES) {
        // Written before open_match, since the run it returns already holds a finished player.
        G()->hero_index = hero;
        PlayerRun run;
        co_await open_match(ctx, 0, "emote", 1.5, "emote", run);
        Player* p = run.player.get();
        if (!p) co_return;
        print_line("DUMP hero=" + str(hero) + " player_y=" + str(p->global_position().y));
        if (Node3D* leg = p->model ? p->model->find<Node3D>("LegL", false) : nullptr)
            for (Object* o : leg->children())
                if (auto* mi = dynamic_cast<MeshInstance3D*>(o); mi && mi->mesh) {
                    // The mesh box is carried into world space, so the printed heights include the
                    // model's scale and position and can be set against player_y.
                    const Aabb b = mi->mesh->aabb().transformed(mi->global_transform());
                    print_line("LEG y=" + str(stage::r3(b.position.y)) + ".." + str(stage::r3(b.end().y)) + " x=" +
                               str(stage::r3(b.size.x)) + " z=" + str(stage::r3(b.size.z)));
                }
        print_line("DUMP player_global=" + str(p->global_position()) + " model_vis=" + str(p->model->visible) +
                   " model_scale=" + str(p->model->scale()) + " model_y=" + str(p->model->position().y));
        // Looks at the direct children of the world alone; a camera mounted deeper, such as on the
        // player, is not listed.
        for (Object* o : run.world->children())
            if (auto* cam = dynamic_cast<Camera3D*>(o))
                print_line("DUMP cam pos=" + str(cam->global_position()) + " current=" + str(cam->is_current()) +
                           " fov=" + str(cam->fov));
        Measure::_dump_meshes(node_or_null(p->model), "  ");
        // The old match is queued for removal and given 0.3 s to go before the next hero's match
        // opens, so the two do not share the tree.
        if (Object* m = run.match.get()) m->queue_free();
        co_await ctx._wait(0.3);
    }
}

} // namespace game
