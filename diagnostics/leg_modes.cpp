// Leg and foot checks of the player's procedural body: the bent knee seen from the side, the
// ankle drop of crouch poses, a walking foot's speed against the body's, and where the feet
// land against a line on the ground.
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
#include "platform/render/primitives.h"
#include "platform/scene_tree.h"
#include "platform/strfmt.h"

namespace game {

using namespace plat;

namespace {

// Degrees of knee bend. kneetest also casts them to int for the picture names, so two values with
// the same whole part would share one.
const float KNEE_ANGLES[3] = {45, 90, 120};
struct Dip { float thigh, knee; };
// Each shin angle is minus twice the thigh's, so the two add up to the thigh's angle with its sign
// turned: -22 + 44 = 22. The 0, 0 row is the straight leg that the other ankle heights are
// compared with.
constexpr Dip DIPS[4] = {{0, 0}, {-14, 28}, {-22, 44}, {-34, 68}};

// A world point in the model's own space, so that the result does not depend on where the player
// stands or which way it faces. The player must have a model.
vec3 in_figure(const Player& p, const vec3& w) { return vec3(glm::inverse(p.model->global_transform()) * vec4(w, 1.0f)); }

// Only adds the camera under the world: the caller places it and makes it current.
Camera3D* mode_camera(Node3D* world, float fov) {
    auto* c = world->add<Camera3D>("LegCam");
    c->fov = fov;
    c->far_z = 900.0f;
    return c;
}

// Nothing in these modes shows the layer again, so call it once the HUD is no longer needed. It
// does nothing when the run holds no Match or the match has no HUD layer.
void hide_hud(const PlayerRun& run) {
    if (auto* m = dynamic_cast<Match*>(run.match.get()))
        if (CanvasLayer* l = m->hud_layer.get()) l->visible = false;
}

// A child of the joint, so it follows the joint's moves without further code; unshaded, so its
// colour stays the same in any light.
MeshInstance3D* marker(Node3D* parent, const vec4& colour) {
    auto* m = parent->add<MeshInstance3D>("Marker");
    m->mesh = sphere_mesh(0.045f, 0.09f, 12, 6);
    auto mat = std::make_shared<StandardMaterial>();
    mat->albedo = colour;
    mat->unshaded = true;
    m->material_override = mat;
    return m;
}

} // namespace

// Poses the left leg by hand for each angle and takes a picture from beside the knee. The player's
// physics processing is off for the whole loop and comes back on at the end.
Task modes::kneetest(RunContext& ctx) {
    PlayerRun run;
    co_await open_match(ctx, 2, "city", 3.0, "", run, 0.5);
    Player* p = run.player.get();
    if (!p || !p->ch) co_return;
    // Input and speed are cleared before the wait, so the player has half a second to come to rest
    // while its own step still runs.
    p->move_input = vec2(0.0f);
    p->vel = vec3(0.0f);
    co_await ctx._wait(0.5);
    p->set_physics_process(false);
    Camera3D* cam = mode_camera(run.world, 40.0f);
    Character* c = p->ch.get();
    for (float a : KNEE_ANGLES) {
        // The thigh takes 0.35 of the knee's angle: for 90 the shin is set to -90 and the thigh to
        // -31.5.
        auto bend = [&] {
            c->shin_l->set_rotation_degrees(vec3(-a, 0, 0));
            c->leg_l->set_rotation_degrees(vec3(-0.35f * a, 0, 0));
        };
        // The bend is set before the physics step, after it and again after the frame, so that
        // anything those steps write to the two joints is replaced before the knee's position is
        // read.
        bend();
        co_await ctx.tree()->next_physics();
        bend();
        co_await ctx.tree()->next_frame();
        bend();
        const vec3 knee = c->shin_l->global_position();
        cam->make_current();
        // The camera stands 2 m off along the world's x axis, whichever way the figure faces, and
        // a little below the knee.
        cam->look_at_from_position(knee + vec3(2.0f, -0.34f, 0.0f), knee + vec3(0, 0.02f, 0));
        print_line("KNEE angle=" + str(a) + " knee_at=" + str(knee) + " cam=" + str(cam->global_position()) +
                   " current=" + str(cam->is_current()));
        co_await ctx._capture("kneeside" + str(int(a)));
    }
    p->set_physics_process(true);
}

// Sets both legs to the crouch angles and prints the ankle heights in the model's space. The drop
// of a pose is its height taken from that of the first row.
Task modes::dipscan(RunContext& ctx) {
    PlayerRun run;
    co_await open_match(ctx, 2, "city", 3.0, "", run);
    Player* p = run.player.get();
    if (!p || !p->ch) co_return;
    p->set_physics_process(false);
    co_await ctx.tree()->next_physics();
    Character* c = p->ch.get();
    for (const Dip& d : DIPS) {
        for (Node3D* leg : {c->leg_l.get(), c->leg_r.get()}) leg->set_rotation_degrees(vec3(d.thigh, 0, 0));
        for (Node3D* shin : {c->shin_l.get(), c->shin_r.get()}) shin->set_rotation_degrees(vec3(d.knee, 0, 0));
        // With the root back at zero, a body bob left from the last pose cannot add to the ankle
        // heights.
        if (c->root) c->root->set_position(vec3(0.0f));
        co_await ctx.tree()->next_physics();
        const vec3 l = in_figure(*p, c->foot_l->global_position()), r = in_figure(*p, c->foot_r->global_position());
        print_line("DIPSCAN leg=" + str(d.thigh) + " shin=" + str(d.knee) + " ankle_l_y=" + str(l.y) + " ankle_r_y=" + str(r.y) +
                   " z_l=" + str(l.z));
    }
    p->set_physics_process(true);
}

// Drives the walk by hand, then takes a picture of the marked foot and shin. The loop waits for
// nothing, so the scene does not run between its 56 steps and the body moves just by what is set
// here.
Task modes::ankle(RunContext& ctx) {
    PlayerRun run;
    co_await open_match(ctx, 2, "city", 2.2, "strip", run);
    Player* p = run.player.get();
    if (!p || !p->ch || !p->rig) co_return;
    p->move_input = vec2(0.0f);
    p->vel = vec3(0.0f);
    Character* c = p->ch.get();
    marker(c->foot_l.get(), vec4(1, 0, 0, 1));
    marker(c->shin_l.get(), vec4(0, 0, 1, 1));
    float prev_foot = 0.0f, prev_body = 0.0f;
    for (int n = 0; n < 56; ++n) {
        // The body moves 1.46 / 60 m, about 2.4 cm, along world z, the axis the speeds below are
        // read on. The rig gets the same speed and time step, so gait and travel belong together.
        p->set_global_position(p->global_position() + vec3(0, 0, 1.46f / 60.0f));
        p->rig->set_state("walk");
        p->rig->update(1.0f / 60.0f, 1.46f);
        const float foot = c->foot_l->global_position().z, body = p->global_position().z;
        // The first step has no earlier position to compare with. Times 60 turns metres per step
        // into metres per second: a foot planted on the ground would give world near 0 and rel
        // near -1.46.
        if (n > 0)
            print_line("VEL n=" + str(n) + " rel=" + str(((foot - prev_foot) - (body - prev_body)) * 60.0f) +
                       " world=" + str((foot - prev_foot) * 60.0f));
        prev_foot = foot;
        prev_body = body;
    }
    Camera3D* cam = mode_camera(run.world, 30.0f);
    // The model's z axis in the world; normalizing takes out any scale of the model. Crossed with
    // up it gives the side: for z ahead, that is -x.
    const vec3 fwd = glm::normalize(mat3(p->model->global_transform()) * vec3(0, 0, 1));
    const vec3 side = glm::normalize(glm::cross(fwd, vec3(0, 1, 0)));
    const vec3 a = c->foot_l->global_position();
    cam->look_at_from_position(a + side * 1.5f + vec3(0, 0.1f, 0), a);
    cam->make_current();
    hide_hud(run);
    co_await ctx._wait(0.15);
    co_await ctx._capture("ankle_nodes");
}

// Lays a dark bar across the path 1.2 m ahead, lets the player walk for a second, then logs and
// pictures 16 rounds as the feet meet it.
Task modes::footline(RunContext& ctx) {
    PlayerRun run;
    co_await open_strip(ctx, 2.2, "strip", 1.0, run);
    Player* p = run.player.get();
    if (!p || !p->ch || !p->rig) co_return;
    const float yaw = strip_yaw();
    // Yaw 0 walks along +z and yaw 90 along +x. The bar gets the same yaw below, so its 2.4 m side
    // lies across the walk.
    const vec3 walk = glm::normalize(vec3(std::sin(glm::radians(yaw)), 0.0f, std::cos(glm::radians(yaw))));
    const vec3 side = glm::normalize(glm::cross(walk, vec3(0, 1, 0)));
    vec3 centre = p->global_position() + walk * 1.2f;
    // The height is taken after x and z have moved ahead, so it is the ground under the bar and
    // not under the player.
    centre.y = Art::_island_h(centre.x, centre.z) + 0.03f;
    auto* line = run.world->add<MeshInstance3D>("FootLine");
    line->mesh = Art::box_mesh(2.4f, 0.012f, 0.05f);
    auto mat = std::make_shared<StandardMaterial>();
    mat->albedo = vec4(0.02f, 0.02f, 0.02f, 1);
    line->material_override = mat;
    line->set_position(centre);
    line->set_rotation_degrees(vec3(0, yaw, 0));
    Camera3D* cam = mode_camera(run.world, 30.0f);
    cam->look_at_from_position(centre + side * 2.0f + vec3(0, 0.3f, 0), centre + vec3(0, 0.05f, 0));
    cam->make_current();
    hide_hud(run);
    p->move_input = vec2(0, 1);
    p->stamina = 100.0f;
    co_await ctx._wait(1.0);
    Character* c = p->ch.get();
    // Signed metres past the bar's centre line: -0.3 is 30 cm short of it. The walk direction has
    // no y, so height does not count.
    auto along = [&](const vec3& q) { return glm::dot(q - centre, walk); };
    vec3 pb(0.0f), pl(0.0f), pr(0.0f);
    float pphase = 0.0f;
    for (int k = 0; k < 16; ++k) {
        co_await ctx.tree()->next_frame();
        // Stamina and the hit timer are reset in each round, so that tiredness or a hit pose does
        // not change the gait being measured.
        p->stamina = 100.0f;
        p->hit_t = 0.0f;
        const vec3 body = p->global_position(), l = c->foot_l->global_position(), r = c->foot_r->global_position();
        const float spd = glm::length(vec2(p->vel.x, p->vel.z));
        if (k > 0) {
            // Distances per round, not speeds. They include whatever passes during the capture, so
            // judge a foot against the body's distance: a planted one has fl_world near 0 and
            // fl_rel near minus body.
            const float db = glm::dot(body - pb, walk), dl = glm::dot(l - pl, walk), dr = glm::dot(r - pr, walk);
            print_line("DELTA k=" + str(k) + " body=" + str(db) + " fl_world=" + str(dl) + " fr_world=" + str(dr) + " fl_rel=" +
                       str(dl - db) + " fr_rel=" + str(dr - db) + " dphase=" + str(p->rig->gait_phase - pphase) + " spd=" + str(spd));
        }
        // The thigh swing expected at this speed, to hold against leg_x. At 1.46 m/s the sine is
        // about 0.44, so 26 degrees; at 2.44 it would be 0.74 and is held at 0.72, so 46. The
        // lower limit gives about 3.4 degrees at rest.
        const float pred = glm::degrees(std::asin(std::clamp(0.62f * (spd / 2.44f) / 0.84f, 0.06f, 0.72f)));
        print_line("THIGH k=" + str(k) + " leg_x=" + str(c->leg_l->rotation_degrees().x) + " shin_x=" +
                   str(c->shin_l->rotation_degrees().x) + " pred_deg=" + str(pred) + " spd=" + str(spd));
        auto over = [](const vec3& q) { return q.y - Art::_island_h(q.x, q.z); };
        // fl_h is the foot pivot's height over the ground, foot_low_h that of the lowest box
        // corner of its meshes; both use the ground under the pivot.
        print_line("FL k=" + str(k) + " bounce=" + str(c->root ? c->root->position().y : 0.0f) + " foot_low_h=" +
                   str(Measure::_lowest_world(c->foot_l.get()) - Art::_island_h(l.x, l.z)) + " body_along=" + str(along(body)) +
                   " fl_along=" + str(along(l)) + " fr_along=" + str(along(r)) + " fl_h=" + str(over(l)) + " fr_h=" + str(over(r)));
        co_await ctx._capture(stage::fmt("fl_%02d", k));
        pb = body;
        pl = l;
        pr = r;
        pphase = p->rig->gait_phase;
    }
    p->move_input = vec2(0.0f);
}

} // namespace game
