// Animation demo and probes: two procedural humans filmed through the rig's states, the
// attack pose read back, and how far the planted foot slides at several cadences.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include "characters/anim_rig.h"
#include "characters/character.h"
#include "diagnostics/modes.h"
#include "diagnostics/stage.h"
#include "platform/app.h"
#include "platform/assets.h"
#include "platform/image.h"
#include "platform/os.h"
#include "platform/render/material.h"
#include "platform/render/primitives.h"
#include "platform/scene_tree.h"
#include "platform/strfmt.h"
#include "platform/texture.h"

namespace game {

using namespace plat;

namespace {

// Shared by the film's first figure and both probes, so their readings come from the same body.
// Fields not set here keep the character's defaults.
Appearance first_look() {
    Appearance a = Character::defaults();
    a.gender = 0; a.face = 1; a.hair = 0; a.outfit = 1; a.build = 1; a.height = 1; a.skin = 1; a.color = 0;
    return a;
}

// Two figures side by side through idle, walk, slow walk, attack and hit. The run's bare
// scene has no world, menu or splash to hide, so it serves as a host that is ready at once.
// Every frame of the film goes to the capture folder; the count says how many were written.
class AnimDemo : public Node3D {
public:
    explicit AnimDemo(std::string n = "AnimDemo") : Node3D(std::move(n)) {}
    static constexpr int FPS = 30;
    // Must stay 1 / FPS. Frame counts come from one and the time step from the other, so changing
    // only one would alter the film's speed.
    static constexpr float DT = 1.0f / 30.0f;

    RunContext* main = nullptr;
    // chars, rigs and actors run in parallel: index k is the same figure in each, and they are
    // filled together in run.
    std::vector<Character*> chars;
    std::vector<AnimRig*> rigs;
    std::vector<Node3D*> actors;
    Camera3D* cam = nullptr;
    MeshInstance3D* ground = nullptr;
    DirectionalLight3D* sun = nullptr;
    OmniLight3D* fill = nullptr;
    std::string out_dir;
    // Counts every attempt and supplies the file number, while frame counts only pictures that
    // were saved. A gap between the two in the last line means failed frames.
    int filmed = 0;  // frames of the film
    int frame = 0;   // frames written

    Task run(RunContext& ctx);
    Task seg(float seconds, const std::string& state, float speed, float u0, float u1, float slow = 1.0f);
    Task snap(int n);
    void place_cam(float u, const vec3& p);
};

void AnimDemo::place_cam(float u, const vec3& p) {
    const vec3 side(3.4f, 1.1f, 1.05f), front(0.12f, 1.1f, 3.3f), tq(2.6f, 1.1f, 2.4f);
    // u runs along two stretches: 0 is the side view, 1 the front and 2 the three-quarter view. At
    // 1.5 the offset is halfway between the last two, about (1.36, 1.1, 2.85). Values outside 0 to
    // 2 stay at the nearer end.
    const vec3 off = u <= 1.0f ? glm::mix(side, front, std::clamp(u, 0.0f, 1.0f))
                               : glm::mix(front, tq, std::clamp(u - 1.0f, 0.0f, 1.0f));
    cam->look_at_from_position(p + off, p + vec3(0, 0.9f, 0), vec3(0, 1, 0));
}

Task AnimDemo::snap(int n) {
    ++filmed;
    App* app = App::get();
    if (!app) co_return;
    // The order matters: the request goes in first, then the frame must be drawn, and only then is
    // the last capture the picture that was asked for.
    app->request_capture();
    co_await main->tree()->frame_drawn();
    char name[32];
    std::snprintf(name, sizeof name, "/f%04d.png", n);
    ImageRef img = app->last_capture();
    if (img && img->save_png(out_dir + name)) ++frame;
    else print_line("ANIMFRAME FAIL n=" + str(n) + " path=" + out_dir + name);
}

// The state is held by reference across suspensions, so it must outlive the whole segment.
// Awaiting the call in the expression that builds the string, as run does, keeps the temporary
// alive long enough.
Task AnimDemo::seg(float seconds, const std::string& state, float speed, float u0, float u1, float slow) {
    // Rounded, not cut, so a product a hair under a whole number does not lose a frame: 1.3 s
    // gives 39 frames.
    const int n = int(std::lround(seconds * FPS));
    // Slow motion shortens the step, not the frame count. With slow at 3, 4 s of film is 120
    // frames of 1/90 s, or 1.33 s of walking and about 1.93 m of travel.
    const float d = DT / slow;
    for (int i = 0; i < n; ++i) {
        const float u = float(i) / float(std::max(1, n - 1));
        for (size_t k = 0; k < rigs.size(); ++k) {
            // Set only on a change, so the slow walk carries on from the normal walk without
            // restarting. The negative start time delays the lagging figure, and is written after
            // set_state so that it stands.
            if (rigs[k]->state != state) {
                rigs[k]->set_state(state);
                rigs[k]->t_state = -rigs[k]->state_lag;
            }
            rigs[k]->update(d, speed);
            actors[k]->set_position(actors[k]->position() + vec3(0, 0, speed * d));
        }
        place_cam(glm::mix(u0, u1, u), vec3(0, 0, actors[0]->position().z));
        co_await snap(filmed);
    }
}

Task AnimDemo::run(RunContext& ctx) {
    main = &ctx;
    out_dir = RunContext::shots_dir() + "/anim";
    if (!make_dirs(out_dir)) print_line("ANIMDEMO FAIL folder=" + out_dir);
    // Stage.
    ground = stage::tiled_floor(this, 60.0f, {0.22f, 0.215f, 0.2f, 1}, {0.11f, 0.11f, 0.1f, 1}, 0.95f);
    sun = stage::sun(this, {-52, 30, 0}, 1.05f, {1.0f, 0.96f, 0.9f});
    sun->light.shadow = true;
    fill = add<OmniLight3D>("Fill");
    fill->set_position({0, 3.5f, 1.0f});
    fill->light.energy = 0.45f;
    fill->light.range = 12.0f;
    fill->light.shadow = false;
    cam = add<Camera3D>("Cam");
    cam->fov = 40.0f;
    cam->near_z = 0.05f;
    cam->make_current();

    // The pair.
    Appearance second = Character::defaults();
    second.gender = 1; second.face = 3; second.hair = 3; second.outfit = 1; second.build = 0; second.height = 1;
    second.skin = 3; second.color = 4;
    const Appearance looks[2] = {first_look(), second};
    const vec3 at[2] = {{-0.8f, 0, 0}, {0.8f, 0, 0.55f}};
    for (int k = 0; k < 2; ++k) {
        Node3D* carrier = add<Node3D>(k ? "Actor2" : "Actor1");
        carrier->set_position(at[k]);
        auto* c = carrier->add<Character>("Character");
        c->setup(looks[k]);
        auto* r = add<AnimRig>(k ? "Rig2" : "Rig1");
        r->setup(c);
        actors.push_back(carrier);
        chars.push_back(c);
        rigs.push_back(r);
    }
    // Half a cycle of phase keeps the two figures from stepping in unison, and the second enters
    // each new state about five film frames late.
    rigs[1]->gait_phase = float(M_PI);
    rigs[1]->state_lag = 0.166f;

    // Poses both figures once before anything is drawn or filmed.
    for (AnimRig* r : rigs) r->update(DT, 0.0f);
    place_cam(0.0f, vec3(0.0f));
    co_await ctx._wait(0.5);

    // Each segment's camera value starts where the previous one ended, so the view never jumps.
    // The six together make 30 + 75 + 120 + 39 + 45 + 30 = 339 frames.
    co_await seg(1.0f, "idle", 0.0f, 0, 0);
    co_await seg(2.5f, "walk", 1.45f, 0, 0);
    co_await seg(4.0f, "walk", 1.45f, 0, 1, 3.0f);
    co_await seg(1.3f, "attack", 0.0f, 1, 2);
    co_await seg(1.5f, "hit", 0.0f, 2, 2);
    co_await seg(1.0f, "idle", 0.0f, 2, 2);

    // Timed after the film so that the extra updates cannot show in it, and without suspending, so
    // no drawing is counted. There are 2000 rounds over two rigs, hence the division by 4000 for
    // one character.
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 2000; ++i)
        for (AnimRig* r : rigs) r->update(1.0f / 60.0f, 1.45f);
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    print_line(stage::fmt("ANIMCOST us_per_update_two=%.2f per_char=%.2f n=%d", us / 2000.0, us / 4000.0, 2000));
    print_line("ANIMDONE frames=" + str(frame) + " filmed=" + str(filmed) + " folder=" + out_dir);
    co_await ctx._wait(0.2);
}

} // namespace

Task modes::animdemo(RunContext& ctx) {
    auto* demo = ctx.add<AnimDemo>("AnimDemo");
    co_await demo->run(ctx);
}

// ---------------------------------------------------------------- probes

Task modes::probeattack(RunContext& ctx) {
    auto* scene = ctx.add<Node3D>("ProbeAttack");
    auto* c = scene->add<Character>("Character");
    c->setup(first_look());
    auto* rig = scene->add<AnimRig>("AnimRig");
    rig->setup(c);
    rig->set_state("attack");
    // Nine steps of 1/30 s bring the rig 0.3 s into the attack, where the pose is read without any
    // frame being drawn.
    for (int i = 0; i < 9; ++i) rig->update(1.0f / 30.0f, 0.0f);
    // Takes the arm's own -Y axis as its length and turns it into a world direction. A missing arm
    // gives the zero vector, which no real direction can equal.
    auto down = [](Node3D* arm) {
        return arm ? glm::normalize(mat3(arm->global_transform()) * vec3(0, -1, 0)) : vec3(0.0f);
    };
    auto rot = [](const Ref<Node3D>& n) { return n ? n->rotation_degrees() : vec3(0.0f); };
    print_line("arm_l rot=" + str(rot(c->arm_l)) + " arm_r rot=" + str(rot(c->arm_r)));
    print_line("arm_l dir=" + str(down(c->arm_l.get())) + " arm_r dir=" + str(down(c->arm_r.get())));
    print_line("fore_l=" + str(rot(c->fore_l)) + " fore_r=" + str(rot(c->fore_r)));
    print_line("torso=" + str(rot(c->torso)) + " head=" + str(rot(c->head_pivot)));
    // With no co_await in the body, this statement is what makes the function a coroutine and lets
    // it return a Task.
    co_return;
}

namespace {

// Walks a fresh figure forward in 1/60 s steps, then finds the spans when the left foot is down
// and averages its forward or backward movement in each. A thigh of 0 or a cadence of 0 or less
// keeps the rig's own value.
void slide_measure(Node3D* scene, const std::string& state, float speed, float seconds, float cadence, float thigh) {
    auto* carrier = scene->add<Node3D>("Carrier");
    auto* c = carrier->add<Character>("Character");
    c->setup(first_look());
    auto* rig = scene->add<AnimRig>("AnimRig");
    rig->setup(c);
    if (thigh != 0.0f) rig->thigh_sign = thigh;
    if (cadence > 0.0f) (state == "run" ? rig->run_cadence : rig->walk_cadence) = cadence;
    rig->set_state(state);
    const int n = int(seconds * 60.0f);
    std::vector<float> zs, ys;
    for (int i = 0; i < n; ++i) {
        rig->update(1.0f / 60.0f, speed);
        carrier->set_position(carrier->position() + vec3(0, 0, speed / 60.0f));
        const vec3 p = c->foot_l ? c->foot_l->global_position() : vec3(0.0f);
        zs.push_back(p.z);
        ys.push_back(p.y);
    }
    // The ground is taken as the lowest height the foot reached in the whole run, and the foot
    // counts as planted within 15 mm of it. This is why all samples are gathered before any window
    // is sought.
    const float lo = ys.empty() ? 0.0f : *std::min_element(ys.begin(), ys.end());
    std::string wins;
    int count = 0;
    float worst = 0.0f;
    for (int i = 0; i < n;) {
        if (ys[size_t(i)] > lo + 0.015f) { ++i; continue; }
        int j = i;
        double sum = 0.0;
        while (j + 1 < n && ys[size_t(j + 1)] <= lo + 0.015f) {
            sum += std::fabs(zs[size_t(j + 1)] - zs[size_t(j)]);
            ++j;
        }
        const int len = j - i + 1;
        // A window of len frames has len - 1 steps: ten frames with 0.045 m of movement give 5.0
        // mm per frame. The lower bound of 1 avoids dividing by zero for a single frame, which
        // reports 0.
        const float mean = float(sum * 1000.0 / std::max(1, len - 1));
        char buf[64];
        std::snprintf(buf, sizeof buf, " [%df %.1fmm]", len, mean);
        wins += buf;
        ++count;
        worst = std::max(worst, mean);
        // Frame j + 1 is either lifted or past the end, so the search resumes there and no frame
        // is counted twice.
        i = j + 1;
    }
    char buf[160];
    std::snprintf(buf, sizeof buf, "SLIDE %s %.2fm/s windows=%d worst=%.1fmm", state.c_str(), speed, count, worst);
    print_line(buf + wins);
}

} // namespace

Task modes::probeslide(RunContext& ctx) {
    auto* scene = ctx.add<Node3D>("ProbeSlide");
    // Yardstick for the results: 1.45 / 60 is 24.2 mm. A foot fixed to the ground would read 0,
    // and one merely carried along with the body would read this full figure.
    print_line("body travels 24.2 mm/frame at 1.45 m/s, 68.3 at 4.10 m/s");
    for (float cad : {1.85f, 2.2f, 2.6f}) slide_measure(scene, "walk", 1.45f, 5.0f, cad, -1.0f);
    for (float cad : {2.6f, 3.0f, 3.4f}) slide_measure(scene, "run", 4.1f, 4.0f, cad, -1.0f);
    co_return;
}

} // namespace game
