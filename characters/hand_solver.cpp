// Two-bone arm solving: analytic (law of cosines + pole) and a pattern search.
#include <algorithm>
#include <cmath>
#include "characters/character.h"
#include "platform/strfmt.h"

namespace game {

std::string HandSolve::text() const {
    if (!valid) return "{}";
    if (unreachable) return "{unreachable:true, err:" + plat::str(err) + "}";
    return "{ax:" + plat::str(ax) + ", az:" + plat::str(az) + ", fx:" + plat::str(fx) + ", err:" + plat::str(err) + "}";
}

using namespace plat;

namespace {

// World rotation of a pivot without its scale.
mat3 world_rot(const Node3D* n) {
    mat3 m(n->global_transform());
    for (int i = 0; i < 3; ++i) {
        float l = glm::length(m[i]);
        if (l > 1e-12f) m[i] /= l;
    }
    return m;
}

// Returns a unit vector, or exactly zero for a vector too short to have a direction, which callers
// can test for.
vec3 safe_dir(const vec3& v) {
    float l = glm::length(v);
    return l > 1e-12f ? v / l : vec3(0);
}

struct Arm { Node3D* arm; Node3D* fore; Node3D* hand; };

} // namespace

// The hand is the first direct child that is a pivot and not a mesh, so another pivot placed ahead
// of it under the forearm would be taken instead.
Node3D* Character::hand_of(Node3D* fore) {
    if (!fore) return nullptr;
    for (Object* c : fore->children())
        if (auto* n = dynamic_cast<Node3D*>(c); n && !dynamic_cast<MeshInstance3D*>(c)) return n;
    return nullptr;
}

static Arm arm_of(const Character& ch, const std::string& side) {
    bool r = side == "r";
    Node3D* a = r ? ch.arm_r.get() : ch.arm_l.get();
    Node3D* f = r ? ch.fore_r.get() : ch.fore_l.get();
    return {a, f, Character::hand_of(f)};
}

// Upper arm and forearm lengths, read from the local offsets of the elbow and hand. They are
// compared with world distances later, which holds only while the arm's pivots carry no scale.
std::vector<float> Character::arm_reach(const std::string& side) const {
    Arm a = arm_of(*this, side);
    if (!a.arm || !a.fore || !a.hand) return {};
    return {glm::length(a.fore->position()), glm::length(a.hand->position())};
}

// Turns a pivot about its own origin so that the world direction have ends up along want.
void Character::_aim_bone(Node3D* pivot, vec3 have, vec3 want) {
    if (!pivot) return;
    have = safe_dir(have);
    want = safe_dir(want);
    if (glm::length(have) < 0.5f || glm::length(want) < 0.5f) return;
    float ang = angle_between(have, want);
    // Written as a negation so that a NaN angle is rejected too.
    if (!(ang >= 0.0001f)) return;
    vec3 axis = glm::cross(have, want);
    // Opposite directions give no cross product, so a perpendicular axis is picked instead.
    if (glm::length(axis) < 1e-6f) axis = glm::cross(have, vec3(0, 1, 0));
    if (glm::length(axis) < 1e-6f) axis = glm::cross(have, vec3(1, 0, 0));
    axis = glm::normalize(axis);
    mat3 turn = glm::mat3_cast(axis_angle(axis, ang));
    mat4 g = pivot->global_transform();
    mat3 lin = turn * mat3(g);
    mat4 ng(lin);
    ng[3] = g[3];
    pivot->set_global_transform(ng);
}

HandSolve Character::solve_hand(const std::string& side, const vec3& target, const vec3& /*seed*/) {
    Arm a = arm_of(*this, side);
    HandSolve out;
    if (!a.arm || !a.fore || !a.hand) return out;
    std::vector<float> reach = arm_reach(side);
    if (reach.size() < 2) return out;
    out.valid = true;
    const float l1 = reach[0], l2 = reach[1];
    vec3 s = a.arm->global_position();
    vec3 v = target - s;
    float d = glm::length(v);
    if (!std::isfinite(d)) { out.unreachable = true; out.err = d; return out; }
    if (d < 0.0005f) { out.unreachable = true; out.err = d; return out; }
    // The hand can only reach distances between |l1 - l2| and l1 + l2. With 0.30 and 0.25 that is
    // 0.05 to 0.55, so a target at 0.60 fails with err 0.05. These early returns leave the pose
    // untouched.
    if (d > l1 + l2 - 0.0005f) { out.unreachable = true; out.err = d - (l1 + l2); return out; }
    if (d < std::abs(l1 - l2) + 0.0005f) { out.unreachable = true; out.err = std::abs(l1 - l2) - d; return out; }
    vec3 u = v / d;

    vec3 X(1, 0, 0), Y(0, 1, 0);
    if (Node3D* t = torso.get()) { mat3 tr = world_rot(t); X = tr[0]; Y = tr[1]; }
    float k = side == "r" ? -0.35f : 0.55f;
    vec3 pole = safe_dir(-Y + k * X);
    // Only the part of the pole across the shoulder-to-target line can set the bend direction. It
    // vanishes when the target lies along the pole, hence the fallback axes.
    vec3 p = pole - u * glm::dot(pole, u);
    if (glm::length(p) < 0.01f) p = glm::cross(u, vec3(0, 1, 0));
    if (glm::length(p) < 0.01f) p = glm::cross(u, vec3(1, 0, 0));
    p = glm::normalize(p);

    // The law of cosines gives the shoulder angle: lengths 0.30 and 0.25 at distance 0.40 give
    // 0.1875 / 0.24 = 0.78, about 38.6 degrees off the target line.
    float ca = std::clamp((l1 * l1 + d * d - l2 * l2) / (2 * l1 * d), -1.0f, 1.0f);
    float al = std::acos(ca);
    vec3 upper = glm::normalize(u * std::cos(al) + p * std::sin(al));

    _aim_bone(a.arm, world_rot(a.arm) * safe_dir(a.fore->position()), upper);
    vec3 elbow = a.arm->global_position() + l1 * upper;
    vec3 f = target - elbow;
    if (glm::length(f) < 0.0005f) { out.unreachable = true; out.err = 0; return out; }
    // The upper arm must be aimed first, because turning it also moves the elbow and the forearm's
    // world rotation read here.
    _aim_bone(a.fore, world_rot(a.fore) * safe_dir(a.hand->position()), glm::normalize(f));

    // The arm's y angle is not part of the record, so the complete solution is the one left on the
    // pivots.
    out.ax = a.arm->rotation_degrees().x;
    out.az = a.arm->rotation_degrees().z;
    out.fx = a.fore->rotation_degrees().x;
    out.err = glm::length(a.hand->global_position() - target);
    return out;
}

// Here p holds arm x, arm z and forearm x in degrees. Measuring poses the arm, so each call
// overwrites the previous pose.
float Character::_arm_err(Node3D* arm, Node3D* fore, Node3D* hand, const vec3& p, const vec3& target) {
    arm->set_rotation_degrees(vec3(p.x, 0, p.y));
    fore->set_rotation_degrees(vec3(p.z, 0, 0));
    return glm::length(hand->global_position() - target);
}

HandSolve Character::solve_hand_numeric(const std::string& side, const vec3& target, const vec3& seed) {
    Arm a = arm_of(*this, side);
    HandSolve out;
    if (!a.arm || !a.fore || !a.hand) return out;
    vec3 p = seed;
    float err = _arm_err(a.arm, a.fore, a.hand, p, target);
    float step = 45.0f;
    int n = 0;
    // The step halves from 45 down to about 0.7 degrees. The trial limit is checked between sweeps
    // of six, so the count can end at 504.
    while (step > 0.4f && n < 500) {
        bool improved = true;
        while (improved && n < 500) {
            improved = false;
            for (int axis = 0; axis < 3; ++axis)
                for (float sign : {1.0f, -1.0f}) {
                    vec3 q = p;
                    q[axis] += sign * step;
                    ++n;
                    float e = _arm_err(a.arm, a.fore, a.hand, q, target);
                    // Requiring a minimum gain stops the search from creeping on negligible
                    // improvements.
                    if (e < err - 0.0002f) { p = q; err = e; improved = true; }
                }
        }
        step *= 0.5f;
    }
    // The last trial may have been a rejected one, so the best angles are put back on the pivots.
    err = _arm_err(a.arm, a.fore, a.hand, p, target);
    out.valid = true;
    out.ax = p.x; out.az = p.y; out.fx = p.z; out.err = err;
    return out;
}

} // namespace game
