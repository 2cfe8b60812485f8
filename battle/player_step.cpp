// The player's step at the fixed physics rate: movement through player_move, then the
// blob shadow, the poses, the emote, the camera, the weapon timers and the trigger.
#include <algorithm>
#include <cmath>
#include "art/art.h"
#include "art/island.h"
#include "battle/player.h"
#include "characters/anim_rig.h"
#include "characters/character.h"
#include <glm/gtc/matrix_transform.hpp>
#include "platform/physics_nodes.h"
#include "platform/random.h"
#include "platform/ui/widgets.h"
#include "shell/game.h"

namespace game {

using namespace plat;

// The world as the movement step sees it: this player's body in the main physics world.
class Player::StepWorld : public MoveWorld {
public:
    explicit StepWorld(Player& p) : p_(p) {}
    vec3 origin() const override { return p_.global_position(); }
    void set_origin(const vec3& o) override { p_.set_global_position(o); }   // the body follows at its next move
    // The options and the velocity go into the body first because move_and_slide works from the
    // body's own fields; the outcome is then read back from the same body.
    SlideResult slide(const vec3& v, float dt, const SlideOptions& opt) override {
        p_.velocity = v;
        p_.floor_stop_on_slope = opt.stop_on_slope;
        p_.floor_snap_length = opt.snap;
        SlideResult r;
        if (p_.body_id() == kInvalidBody) {   // outside the scene: nothing to slide along
            r.origin = p_.global_position();
            r.velocity = v;
            return r;
        }
        p_.move_and_slide(dt);
        r.origin = p_.global_position();
        r.velocity = p_.velocity;
        r.on_floor = p_.is_on_floor();
        r.floor_normal = p_.get_floor_normal();
        r.contacts = p_.get_slide_contacts();
        return r;
    }
    bool island() const override { return p_._island(); }
    float island_h(float x, float z) const override { return Art::_island_h(x, z); }
    // The null test matters: without it a null o would count as terrain whenever no terrain body
    // is found.
    bool is_terrain(const Object* o) const override { return o && o == p_._find_terrain_body(); }
private:
    Player& p_;
};

// StepWorld needs a non-const Player because it can also move the body, hence the cast.
bool Player::_on_prop() const {
    StepWorld w(const_cast<Player&>(*this));
    return on_prop(*this, w);
}

namespace {

// Shortest rotation taking a to b (unit vectors); identity when they (nearly) agree.
mat3 rotation_between(const vec3& a, const vec3& b) {
    const vec3 axis = glm::cross(a, b);
    // The length is the sine of the angle, so opposite vectors end here as well: they give no axis
    // to turn about.
    if (glm::length(axis) < 0.0001f) return mat3(1.0f);
    return glm::mat3_cast(axis_angle(axis, angle_between(a, b)));
}

vec3 mix3(const vec3& a, const vec3& b, float w) { return a + (b - a) * w; }

// Blends each Euler angle on its own, from the pose the node has now: w 0 leaves it, w 1 lands on
// the target. There is no wrap-around, so 170 to -170 at half weight gives 0. An empty reference
// is skipped.
void rot_toward(const Ref<Node3D>& n, const vec3& target, float w) {
    if (Node3D* p = n.get()) p->set_rotation_degrees(mix3(p->rotation_degrees(), target, w));
}

void rot(const Ref<Node3D>& n, const vec3& r) {
    if (Node3D* p = n.get()) p->set_rotation_degrees(r);
}

Node3D* part(Node3D* m, const char* name) { return m ? m->find<Node3D>(name, false) : nullptr; }

// How far the figure comes down from its level-ground place onto the ground under the
// middle of the body: on a slope the cylinder stands on the uphill edge of its base.
float slope_drop(const Player& p) { return p.on_floor ? slope_rest_height(p.last_slide.floor_normal, p.radius) : 0.0f; }

} // namespace

// Order matters here: the movement step comes first because the shadow, the figure and the camera
// read the position, velocity and floor it leaves. The trigger comes after the camera, so a shot's
// recoil reaches the pivot in the next step. A dead or dropping player leaves early, with weapon
// timers and trigger untouched.
void Player::_physics_process(double delta) {
    ++_aim_frames;
    // The counter runs ahead of the early returns, so the third step makes this call even for a
    // dead or dropping player.
    if (_aim_frames == 3) _solve_aim_set();
    // A long step is cut short rather than caught up: 0.2 s counts as 0.05 s.
    const float dt = std::min(float(delta), 0.05f);
    t += dt;
    _clip_anim(dt);

    StepWorld w(*this);
    const MoveOutcome mo = move_step(*this, dt, w);
    if (mo.branch == MoveBranch::Dead) return;
    if (mo.branch == MoveBranch::Drop) {
        if (mo.landed) land();
        return;
    }
    if (ColorRect* r = uw_rect.get()) r->color = vec4(0.04f, 0.26f, 0.34f, underwater ? 0.55f : 0.0f);
    _shadow_update();
    // Horizontal speed only, so that falling or jumping does not count as walking or running.
    const float hs = glm::length(vec2(vel.x, vel.z));
    if (model && rig) _pose_figure(dt, hs);
    _emote_step(dt, hs);
    _camera_step(dt);

    // Before the trigger, so that a cool-down or reload ending in this step already allows a shot
    // in it.
    tick_weapon_timers(*this, dt);
    // pull_trigger has already taken the round, the cool-down and the kick from the state; the
    // calls below only carry out the shot or strike.
    switch (pull_trigger(*this, firing)) {
    case TriggerAction::Shot: _fire_shot(); break;
    case TriggerAction::Strike: _knife_strike(); break;
    case TriggerAction::None: break;
    }
    _knife_swing();
    // Fades by 42 per second: an energy of 2.1 is gone after 0.05 s.
    if (OmniLight3D* f = flash.get()) f->light.energy = std::max(0.0f, f->light.energy - 42.0f * dt);
    flash_t = std::max(0.0f, flash_t - dt);
    if (Node3D* gf = gun_flash.get()) gf->visible = flash_t > 0.0f;
}

// Lays the blob shadow on the ground under the body. Off the island it lies flat at a fixed
// height; on a prop it takes the normal of the last slide's floor; on open island ground it takes
// slope and height from the height function.
void Player::_shadow_update() {
    MeshInstance3D* sh = shadow.get();
    if (!sh) return;
    vec3 normal(0, 1, 0);
    float height = 0.21f;
    if (_island()) {
        const vec3 p = global_position();
        if (_on_prop()) {
            const vec3 fn = last_slide.floor_normal;
            // A zero normal cannot be normalized, so the shadow then stays level.
            if (glm::length(fn) > 1e-6f) normal = glm::normalize(fn);
            height = -0.0911f;
        } else {
            auto h = [](float x, float z) { return Art::_island_h(x, z); };
            const float e = 0.45f;
            // Central differences over 2e = 0.9 m, which is why y is 0.9: ground rising 0.9 along
            // x across that span gives (-0.9, 0.9, 0), a 45 degree tilt.
            normal = glm::normalize(vec3(-(h(p.x + e, p.z) - h(p.x - e, p.z)), 0.9f, -(h(p.x, p.z + e) - h(p.x, p.z - e))));
            // Relative to the body's origin, and 0.05 above the ground so that the shadow does not
            // sink into it.
            height = h(p.x, p.z) - p.y + 0.05f;
        }
    }
    // The normal is a world direction; the shadow lies inside the figure, which the yaw turns.
    if (Node3D* m = model.get()) {
        // The transpose of a pure rotation is its inverse, so this takes world directions into the
        // figure's frame.
        const mat3 to_fig = glm::transpose(mat3(glm::rotate(mat4(1.0f), deg2rad(m->rotation_degrees().y), vec3(0, 1, 0))));
        normal = to_fig * normal;
    }
    mat4 xf(rotation_between(vec3(0, 1, 0), normal));
    // The shadow hangs in the figure, which a slope lowers.
    xf[3] = vec4(0, height + slope_drop(*this), 0, 1);
    sh->set_transform(xf);
}

// Layers the poses: the rig animates first, then roll, air and landing, aiming arms and rifle are
// put on top, so a later call wins where two touch the same part. Needs model and rig, which the
// caller tests.
void Player::_pose_figure(float dt, float hs) {
    Node3D* m = model.get();
    m->set_rotation_degrees(vec3(m->rotation_degrees().x, yaw, m->rotation_degrees().z));
    m->set_position(vec3(m->position().x, FIGURE_Y - slope_drop(*this), m->position().z));

    // Holding the trigger restarts the attack pose each time it runs out, not at every step.
    if (firing && atk_t <= 0.0f) atk_t = 0.45f;
    atk_t = std::max(0.0f, atk_t - dt);
    // Compares with the previous step only: a loss of 0.4 shows no hit, and a slow drain that
    // stays below 0.5 per step never does.
    if (hp < last_hp - 0.5f) hit_t = 0.85f;
    last_hp = hp;
    hit_t = std::max(0.0f, hit_t - dt);

    // At a speed of 1.0 this gives walk. An attack then overrides a hit, and both override the
    // gait.
    std::string state = hs > 2.0f ? "run" : hs > 0.35f ? "walk" : "idle";
    if (atk_t > 0.0f) state = "attack";
    else if (hit_t > 0.0f) state = "hit";
    rig->set_state(state);
    rig->update(dt, hs);

    if (roll_t > 0.0f) {
        // The step that ends the roll is still posed once before _end_roll stands the figure up
        // again.
        const bool ended = advance_roll(*this, dt);
        _roll_pose(1.0f - roll_t / ROLL_TIME);
        if (ended) _end_roll();
    }
    _air_and_landing_pose(dt);
    _aim_arms();
    // atk_t starts at 0.45, so the weight stays at 1 until 0.3 is left and then falls evenly to 0.
    // _aim_arms uses the same curve, which keeps arms and rifle together.
    _gun_pose(aim_force ? 1.0f : std::clamp(atk_t / 0.3f, 0.0f, 1.0f));

    m->set_rotation_degrees(vec3(0.0f, m->rotation_degrees().y, m->rotation_degrees().z));
    m->set_scale(crouch ? vec3(1.0f, 0.82f, 1.0f) : vec3(1.0f));
    // Last, so that it works on the finished pose, with the crouch scale applied.
    _fit_feet();
}

// Blends the arms from the rig's pose toward an aiming pose, only with aim_hold set and while an
// attack runs or aim_force is on.
void Player::_aim_arms() {
    Character* c = ch.get();
    if (!c || !c->arm_r || !aim_hold || !(atk_t > 0.0f || aim_force)) return;
    const float w = aim_force ? 1.0f : std::clamp(atk_t / 0.3f, 0.0f, 1.0f);
    // Used as it stands when aim_sets has no "level" entry; "up" and "down" are not looked at
    // then.
    AimArmPose target{{-12, 0, 0}, {-118, 0, 0}, {-75, 0, 44}, {-5, 0, 0}, 0, 0};
    if (auto lv = aim_sets.find("level"); lv != aim_sets.end()) {
        // A pitch of 20 gives s 0.5, halfway from "level" to "up"; from 40 degrees on the end pose
        // is held. If the "up" or "down" set is missing, b is the level pose and pitch changes
        // nothing.
        const float s = std::clamp(pitch / 40.0f, -1.0f, 1.0f), u = std::abs(s);
        auto other = aim_sets.find(s >= 0.0f ? "up" : "down");
        const AimArmPose& a = lv->second;
        const AimArmPose& b = other != aim_sets.end() ? other->second : a;
        target.ar = mix3(a.ar, b.ar, u);
        target.fr = mix3(a.fr, b.fr, u);
        target.al = mix3(a.al, b.al, u);
        target.fl = mix3(a.fl, b.fl, u);
    }
    rot_toward(c->arm_r, target.ar, w);
    rot_toward(c->fore_r, target.fr, w);
    rot_toward(c->arm_l, target.al, w);
    rot_toward(c->fore_l, target.fl, w);
    rot_toward(c->torso, vec3(3, 20, 0), w);
    rot_toward(c->head_pivot, vec3(0, -20, 0), w);
    c->set_hand_curl(0.3f + 0.58f * w);
}

// Poses the tucked body for roll progress p, from 0 to 1. The whole transform is rebuilt from p
// each time, so no error or old lift adds up between steps.
void Player::_roll_pose(float p) {
    Character* c = ch.get();
    if (!c) return;
    for (const auto* leg : {&c->leg_l, &c->leg_r}) rot(*leg, vec3(-88, 0, 0));
    for (const auto* shin : {&c->shin_l, &c->shin_r}) rot(*shin, vec3(104, 0, 0));
    for (const auto* foot : {&c->foot_l, &c->foot_r}) rot(*foot, vec3(-18, 0, 0));
    rot(c->arm_l, vec3(-64, 0, 18));
    rot(c->arm_r, vec3(-64, 0, -18));
    rot(c->fore_l, vec3(-96, 0, 0));
    rot(c->fore_r, vec3(-96, 0, 0));
    rot(c->torso, vec3(26, 0, 0));
    rot(c->head_pivot, vec3(34, 0, 0));
    // Somersault, head first, about the point 0.55 m up.
    const mat3 r = glm::mat3_cast(axis_angle(vec3(1, 0, 0), -2.0f * PI * p));
    const vec3 pivot_pt(0, 0.55f, 0);
    mat4 xf(r * basis_from_euler_deg(vec3(0, 180, 0)));
    // Moves the origin so that pivot_pt stays put under r: at p 0.5 the figure is upside down and
    // its origin stands at 1.1, twice the pivot's height.
    xf[3] = vec4(pivot_pt - r * pivot_pt, 1);
    c->set_transform(xf);
    _roll_lift = 0.0f;
    if (_island()) {
        const vec3 gp = global_position();
        // Measured after the transform is set, since the lowest point depends on the turn. A
        // lowest point 0.1 below this level gives a lift of 0.1.
        const float low = _lowest_mesh_y(), ground = Art::ground_h(G()->terrain_grid, gp.x, gp.z) + 0.02f;
        if (low < ground) {
            _roll_lift = ground - low;
            c->translate(vec3(0, _roll_lift, 0));
        }
    }
}

// Undoes the somersault's turn, offset and lift, back to the same half turn about y that
// _roll_pose starts from.
void Player::_end_roll() {
    Character* c = ch.get();
    if (!c) return;
    c->set_rotation_degrees(vec3(0, 180, 0));
    c->set_position(vec3(0, _ch_base_y, 0));
    _roll_lift = 0.0f;
}

void Player::_emote_step(float dt, float hs) {
    if (emote < 0) return;
    emote_t -= dt;
    // Moving faster than 1.2 breaks the emote off just as running out of time does; the gun hidden
    // by _emote_pose comes back here.
    if (emote_t <= 0.0f || hs > 1.2f) {
        emote = -1;
        if (Node3D* g = model ? dynamic_cast<Node3D*>(model->get_node("ArmR/Gun")) : nullptr) g->visible = true;
        // The visible human danced from its root; stand it back on it.
        if (Character* c = ch.get(); c && c->root) {
            c->root->set_rotation_degrees(vec3(0.0f));
            c->root->set_position(vec3(0.0f));
        }
        return;
    }
    _emote_pose();
    // The figure's own parts are hidden behind the visible body, so the procedural human
    // dances too (its own dance moves, by the same number).
    if (Character* c = ch.get(); c && c->visible) c->dance(dt, emote);
}

// Runs after _pose_figure and so overwrites the rig's pose on the parts it sets. Parts that are
// not found are skipped, and a number without a case still hides the gun.
void Player::_emote_pose() {
    Node3D* m = model.get();
    if (!m) return;
    if (auto* g = dynamic_cast<Node3D*>(m->get_node("ArmR/Gun"))) g->visible = false;
    const float s1 = std::sin(6.0f * t), s2 = std::sin(9.0f * t);
    Node3D *arm_r = part(m, "ArmR"), *arm_l = part(m, "ArmL"), *torso = part(m, "Torso");
    Node3D *leg_l = part(m, "LegL"), *leg_r = part(m, "LegR");
    auto lift = [](Node3D* n, float y) { if (n) n->set_position(vec3(n->position().x, y, n->position().z)); };
    auto set = [](Node3D* n, const vec3& r) { if (n) n->set_rotation_degrees(r); };
    switch (emote) {
    case 0:
        set(arm_r, vec3(-168, 0, 18 + 20 * s1));
        set(arm_l, vec3(-8, 0, 8));
        break;
    case 1:
        if (torso) set(torso, vec3(torso->rotation_degrees().x, 16 * s1, torso->rotation_degrees().z));
        // The absolute value makes the body bounce twice per swing and never drop below 1.3.
        lift(torso, 1.3f + 0.05f * std::abs(s1));
        set(arm_r, vec3(-118 + 62 * s1, 0, 12));
        set(arm_l, vec3(-118 - 62 * s1, 0, -12));
        if (leg_l) set(leg_l, vec3(16 * s1, leg_l->rotation_degrees().y, leg_l->rotation_degrees().z));
        if (leg_r) set(leg_r, vec3(-16 * s1, leg_r->rotation_degrees().y, leg_r->rotation_degrees().z));
        break;
    case 2:
        lift(torso, 1.3f + 0.09f * std::abs(s2));
        set(arm_r, vec3(-176, 0, 10));
        set(arm_l, vec3(-176, 0, -10));
        break;
    default: break;
    }
}

// Sets the pivot, then shakes the camera or returns it to its place, pulls it in before obstacles
// and keeps it above the water line height. Held transforms come last and override all of that.
void Player::_camera_step(float dt) {
    Node3D* pv = pivot.get();
    Camera3D* c = cam.get();
    if (pv) {
        // Full recoil of 1.9 adds 4.18 degrees of pitch; the clamp covers the sum.
        pv->set_rotation_degrees(vec3(std::clamp(pitch + 2.2f * recoil, -70.0f, 62.0f), yaw, 0.0f));
        pv->set_position(vec3(0, crouch ? 1.12f : 1.52f, 0));
    }
    // Ahead of the return below, so the kick fades even without a pivot or camera.
    decay_kick(*this, dt);
    if (!pv || !c) return;
    if (cam_mode == 0) {
        if (cam_shake > 0.001f) {
            Rng& rng = global_rng();
            const float a = float(rng.randf_range(-1.0, 1.0)), b = float(rng.randf_range(-1.0, 1.0));
            // Offsets from CAM_TP, not from the current position, so the jitter cannot wander: a
            // shake of 0.5 moves it at most 0.01 per axis.
            c->set_position(CAM_TP + vec3(a, b, 0.0f) * cam_shake * 0.02f);
        } else if (!cam_hold) {
            c->set_position(CAM_TP);
        }
        if (!cam_hold) {
            // Pull the camera in front of whatever stands between it and the pivot.
            const vec3 from = pv->global_position();
            const vec3 local = c->position();
            const vec3 to = pv->to_global(local);
            const SceneRayHit hit = intersect_ray(from, to, 0x7fffffffu, _self_exclude());
            const float len = glm::length(local);
            if (hit.hit && len > 1e-6f) {
                // Stops 0.25 short of the obstacle but no nearer than 0.6 to the pivot: a hit at
                // 2.0 gives 1.75. The camera is only ever pulled in, never pushed out.
                const float lim = std::max(0.6f, glm::distance(from, hit.position) - 0.25f);
                if (lim < len) c->set_position(local / len * lim);
            }
        }
    }
    if (_island()) {
        const float y = c->global_position().y;
        if (y < 0.6f) c->set_position(c->position() + vec3(0, 0.6f - y, 0));
    }
    // The hold relative to the player wins when both are set.
    if (cam_hold_rel) c->set_global_transform(global_transform() * *cam_hold_rel);
    else if (cam_hold) c->set_global_transform(*cam_hold);
}

void Player::_knife_swing() {
    Node3D* k = knife.get();
    if (!k || !k->visible) return;
    // Swing progress comes from the cool-down alone: 0.5 left gives 0, 0.25 left gives 0.5 and the
    // widest swing, and none left brings the sine back to 0, the resting pose.
    const float kk = 1.0f - std::clamp(melee_cd / KNIFE_COOLDOWN, 0.0f, 1.0f);
    const float s = std::sin(PI * kk);
    k->set_rotation_degrees(vec3(-14 - 26 * s, 42 - 88 * s, -18 + 34 * s));
    k->set_position(vec3(0.15f + 0.05f * (1 - s), -0.26f + 0.07f * s, -0.66f));
}

} // namespace game
