/*
 * Poses a character's twelve joints each frame from a named state and the time spent in it.
 * Walking and running build the whole pose from an advancing gait phase; other states let the
 * character animate itself, read the joints back and, for an attack or a hit, blend a timed pose
 * over them. The result goes to the pivots, and then the body root may get an offset of its own.
 * Updates do nothing until a character is set.
 */
#include "characters/anim_rig.h"
#include <algorithm>
#include <cmath>

namespace game {

using namespace plat;

vec3 JointPose::get(const std::string& joint) const {
    for (size_t i = 0; i < 12; ++i)
        if (joint == AnimRig::JOINTS[i]) return rot[i];
    return vec3(0);
}

// Smoothstep from 0 at a to 1 at b, flat outside; the minimum width avoids a division by zero. A
// rising ramp times one minus a later ramp gives the pulses used below.
float AnimRig::ramp(float x, float a, float b) {
    float u = std::clamp((x - a) / std::max(0.0001f, b - a), 0.0f, 1.0f);
    return u * u * (3 - 2 * u);
}

void AnimRig::setup(Character* c) {
    ch = c;
    state = "idle";
    t_state = 0.0f;
}

// Repeating the current state keeps the clock running, so a second "attack" in a row does not
// restart the swing.
void AnimRig::set_state(const std::string& s) {
    if (s == state) return;
    state = s;
    t_state = 0.0f;
}

// The cases must keep the order of JOINTS, since read_pose and write_pose go by index. Both skip a
// joint whose pivot is null.
Node3D* AnimRig::pivot_of(int j) const {
    Character* c = ch.get();
    if (!c) return nullptr;
    switch (j) {
    case LEG_L_J: return c->leg_l.get();
    case LEG_R_J: return c->leg_r.get();
    case SHIN_L: return c->shin_l.get();
    case SHIN_R: return c->shin_r.get();
    case FOOT_L: return c->foot_l.get();
    case FOOT_R: return c->foot_r.get();
    case ARM_L: return c->arm_l.get();
    case ARM_R: return c->arm_r.get();
    case FORE_L: return c->fore_l.get();
    case FORE_R: return c->fore_r.get();
    case TORSO: return c->torso.get();
    case HEAD: return c->head_pivot.get();
    default: return nullptr;
    }
}

JointPose AnimRig::read_pose() const {
    JointPose p;
    for (int j = 0; j < 12; ++j)
        if (Node3D* n = pivot_of(j)) p[size_t(j)] = n->rotation_degrees();
    return p;
}

void AnimRig::write_pose(const JointPose& p) const {
    for (int j = 0; j < 12; ++j)
        if (Node3D* n = pivot_of(j)) n->set_rotation_degrees(p[size_t(j)]);
}

namespace {
float asin_deg(float x) { return rad2deg(std::asin(std::clamp(x, -0.97f, 0.97f))); }
// For a tiny negative x the subtraction can round up to 1.0, so that is folded to 0 to stay below
// 1.
float frac(float x) { float f = x - std::floor(x); return f >= 1.0f ? 0.0f : f; }
} // namespace

// Advances gait_phase, so call it once per frame. The cadence c is steps per second and a cycle is
// two steps: at 2.2 it lasts about 0.91 s.
JointPose AnimRig::leg_cycle(float c, float dt, float speed) {
    gait_phase += PI * c * dt;
    float t = frac(gait_phase / (2 * PI));
    float L = speed / std::max(0.4f, c);
    float f = speed < 2.4f ? 0.62f : 0.42f;
    // During stance the body travels 2 * f * L while the foot sweeps 2 * m * LEG_L; equating them
    // gives m, the sine of the widest thigh angle. At speed 1.5 and cadence 2.2, L is 0.68, m is
    // 0.50 and A about 30 degrees. Outside the clamp the foot no longer matches the speed.
    float m = std::clamp(f * L / LEG_L, 0.06f, 0.72f);
    float A = asin_deg(m);

    struct Leg { float th, kn, ro; };
    auto leg = [&](float p) {
        Leg r;
        if (p < f) {
            float u = p / f;
            r.th = asin_deg((1 - 2 * u) * m);
            r.kn = 6;
            r.ro = -7 * (1 - u) + 24 * std::max(0.0f, u - 0.74f) / 0.26f;
        } else {
            float w = (p - f) / std::max(0.001f, 1 - f);
            float s = w * w * (3 - 2 * w);
            r.th = -A + 2 * A * s;
            r.kn = 8 + 52 * std::sin(PI * w);
            r.ro = -6 - 18 * std::sin(PI * w);
        }
        return r;
    };
    Leg l = leg(t), rr = leg(frac(t + 0.5f));
    JointPose pose;
    float Tl = l.th * thigh_sign, Tr = rr.th * thigh_sign;
    pose[LEG_L_J] = vec3(Tl, 0, 0);
    pose[SHIN_L] = vec3(l.kn, 0, 0);
    // Cancelling the thigh and shin angles keeps the sole level; ro then adds the foot's own roll.
    pose[FOOT_L] = vec3(-(Tl + l.kn) + l.ro * thigh_sign, 0, 0);
    pose[LEG_R_J] = vec3(Tr, 0, 0);
    pose[SHIN_R] = vec3(rr.kn, 0, 0);
    pose[FOOT_R] = vec3(-(Tr + rr.kn) + rr.ro * thigh_sign, 0, 0);

    float k = speed < 2.4f ? 0.88f : 0.8f;
    // Each arm follows the opposite leg's thigh.
    pose[ARM_L] = vec3(Tr * k, 0, -7 - 0.05f * std::abs(Tr));
    pose[ARM_R] = vec3(Tl * k, 0, 7 + 0.05f * std::abs(Tl));
    pose[FORE_L] = vec3(-19 - 1.15f * std::max(0.0f, Tr) - 0.35f * std::max(0.0f, -Tr), 0, 0);
    pose[FORE_R] = vec3(-19 - 1.15f * std::max(0.0f, Tl) - 0.35f * std::max(0.0f, -Tl), 0, 0);

    float ph = gait_phase;
    float lam = std::clamp(speed / 6.0f, 0.0f, 1.0f) * (speed > 2.4f ? 14.0f : 8.0f);
    pose[TORSO] = vec3(lam, -8 * std::sin(ph), 1.5f * std::sin(ph));
    pose[HEAD] = vec3(-0.6f * lam - 1.6f * std::sin(2 * ph), 2.4f * std::sin(ph), 0);
    return pose;
}

// Wind-up is full at 0.22 s, the strike from 0.32 to 0.48, and recovery ends at 0.78. The right
// arm so goes from 30 degrees at 0.22 to -76 at 0.32, with the torso turning ahead of it through
// lead.
JointPose AnimRig::attack_pose(float t) {
    float wind = ramp(t, 0, 0.22f) * (1 - ramp(t, 0.22f, 0.32f));
    float strike = ramp(t, 0.22f, 0.32f) * (1 - ramp(t, 0.48f, 0.78f));
    float back = ramp(t, 0.48f, 0.78f);
    float lead = ramp(t, 0.14f, 0.24f) * (1 - ramp(t, 0.48f, 0.78f));
    JointPose p;
    p[ARM_R] = vec3(30 * wind - 76 * strike + 6 * back, 0, 6 + 8 * wind - 4 * strike);
    p[FORE_R] = vec3(-78 * wind - 8 * strike - 20 * back, 0, 0);
    p[ARM_L] = vec3(-12 - 14 * wind + 34 * strike - 6 * back, 0, -9 - 6 * wind);
    p[FORE_L] = vec3(-26 - 16 * wind - 12 * strike, 0, 0);
    p[TORSO] = vec3(3 + 7 * strike, 22 * wind - 30 * lead + 4 * back, -3 * wind + 6 * lead);
    p[HEAD] = vec3(-2, -14 * wind + 16 * lead, 0);
    float tl = -14 - 4 * strike, kl = 10 + 6 * strike;
    p[LEG_L_J] = vec3(tl, 0, 0); p[SHIN_L] = vec3(kl, 0, 0); p[FOOT_L] = vec3(-(tl + kl), 0, 0);
    float tr = 16 + 10 * strike - 4 * back, kr = 16 + 6 * strike;
    p[LEG_R_J] = vec3(tr, 0, 0); p[SHIN_R] = vec3(kr, 0, 0); p[FOOT_R] = vec3(-(tr + kr) + 5 * strike, 0, 0);
    return p;
}

JointPose AnimRig::hit_pose(float t) {
    auto imp = [](float x) { return ramp(x, 0, 0.12f) * (1 - ramp(x, 0.12f, 0.42f)); };
    auto set = [](float x) { return ramp(x, 0.12f, 0.42f) * (1 - ramp(x, 0.42f, 0.7f)); };
    float impact = imp(t), settle = set(t);
    // The head runs 0.11 s behind the torso, so its impact peaks at 0.23 s instead of 0.12.
    float th = std::max(0.0f, t - 0.11f);
    float impact_h = imp(th), settle_h = set(th);
    float step = ramp(t, 0.04f, 0.22f) * (1 - ramp(t, 0.55f, 0.8f));
    JointPose p;
    p[TORSO] = vec3(-34 * impact - 10 * settle, 14 * impact + 4 * settle, 10 * impact);
    p[HEAD] = vec3(-40 * impact_h - 12 * settle_h, 10 * impact_h, 8 * impact_h);
    p[ARM_L] = vec3(-8 + 62 * impact + 10 * settle, 0, -9 - 46 * impact);
    p[FORE_L] = vec3(-14 - 30 * impact, 0, 0);
    p[ARM_R] = vec3(-8 - 26 * impact, 0, 9 + 40 * impact);
    p[FORE_R] = vec3(-14 - 70 * impact, 0, 0);
    float tl = 4 + 18 * step, kl = 10 + 26 * step;
    p[LEG_L_J] = vec3(tl, 0, 0); p[SHIN_L] = vec3(kl, 0, 0); p[FOOT_L] = vec3(-(tl + kl), 0, 0);
    float tr = 6 + 8 * impact, kr = 14 + 20 * impact;
    p[LEG_R_J] = vec3(tr, 0, 0); p[SHIN_R] = vec3(kr, 0, 0); p[FOOT_R] = vec3(-(tr + kr), 0, 0);
    return p;
}

void AnimRig::update(float dt, float speed) {
    Character* c = ch.get();
    if (!c) return;
    t_state += dt;
    const bool walk = state == "walk", run = state == "run";
    JointPose pose;
    if (walk || run) {
        pose = leg_cycle(walk ? walk_cadence : run_cadence, dt, speed);
        c->set_hand_curl(walk ? 0.34f : 0.78f);
    } else {
        // This must come before read_pose, which takes what is on the pivots as the base for the
        // blend.
        c->animate(dt, 0.0f, true);
        pose = read_pose();
        auto blend = [&](const JointPose& target, float w) {
            for (size_t j = 0; j < 12; ++j) pose[j] += (target[j] - pose[j]) * w;
        };
        if (state == "attack") {
            // The weight is back to 0 at 0.78 s, so the base pose shows again although state stays
            // "attack" until set_state changes it.
            float w = ramp(t_state, 0, 0.14f) * (1 - ramp(t_state, 0.58f, 0.78f));
            blend(attack_pose(t_state), w);
            c->set_hand_curl(0.3f + 0.66f * w);
        } else if (state == "hit") {
            float w = ramp(t_state, 0, 0.08f) * (1 - ramp(t_state, 0.44f, 0.62f));
            blend(hit_pose(t_state), w);
            c->set_hand_curl(0.3f + 0.25f * w);
        }
    }
    write_pose(pose);

    Node3D* root = c->root.get();
    if (!root) return;
    if (walk || run) {
        float bounce = walk ? 0.02f : 0.03f;
        float amp = std::clamp(speed / 4.0f, 0.35f, 1.5f);
        float ph = gait_phase;
        // Height swings by 0.65 * bounce either way, 0.013 when walking, and is lowest at phase 0
        // and PI, where a foot starts its stance.
        root->set_position(vec3(0.014f * amp * std::sin(ph), -1.3f * bounce * std::abs(std::cos(ph)) + 0.65f * bounce, 0));
        root->set_rotation_degrees(vec3(0, 4.5f * amp * std::sin(ph), 0));
    } else if (state == "hit") {
        // The offsets add to the position the root holds now, not to a fixed rest position, so it
        // has to be set anew each frame or they pile up.
        vec3 p = root->position();
        p.y += -0.055f * ramp(t_state, 0, 0.1f) * (1 - ramp(t_state, 0.1f, 0.44f));
        p.z += -0.215f * ramp(t_state, 0.04f, 0.22f) * (1 - ramp(t_state, 0.55f, 0.8f));
        root->set_position(p);
    } else if (state == "attack") {
        vec3 p = root->position();
        p.z += 0.02f * ramp(t_state, 0.16f, 0.26f) * (1 - ramp(t_state, 0.3f, 0.6f));
        root->set_position(p);
    }
}

} // namespace game
