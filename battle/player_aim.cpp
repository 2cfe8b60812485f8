// The third-person rifle between its two places: slung on the back (riding the chest bone,
// its straps laid over the body) and raised along the camera's pitch with both hands on it,
// the chest, neck and head turned into the aim.
#include <algorithm>
#include <cmath>
#include "battle/player.h"
#include "battle/rifle_frame.h"
#include "battle/skeleton_tools.h"
#include "platform/skeleton.h"
#include "platform/strfmt.h"

namespace game {

using namespace plat;

namespace {

// Figure space: y up, the player facing -z.
const vec3 CARRY_POINT{0.0f, 1.15f, 0.2f};
const vec3 CARRY_DIR = glm::normalize(vec3(0.45f, 0.8f, 0.35f));   // muzzle up, leaning back and right
const vec3 SHOULDER_FALLBACK{0.0f, 1.45f, 0.0f};
constexpr float PITCH_LIMIT = 40.0f, RECOIL_RAISE_DEG = 3.4f, RECOIL_PUSH = 0.055f;
constexpr float NECK_SHARE = 1.15f, HEAD_SHARE = 1.0f, HEAD_DROP = 0.081f, SIGHT_BELOW_EYES = 0.085f;
const vec3 HAND_AT_CARRY{0.01f, 0.0f, -0.02f};
constexpr float GRIP_BACK = 0.052f, GRIP_DOWN = 0.055f, HANDGUARD = 0.21f, SUPPORT_LEVEL = 0.155f, SUPPORT_LOW = 0.02f;
const vec3 POLE_R{0.35f, -1.0f, 0.15f}, POLE_L{-0.5f, -1.0f, 0.1f};
constexpr float SIDE_SWING = 0.34f, GUN_SCALE = 0.85f, MUZZLE_REACH = 0.52f;

vec3 at_of(const mat4& m, const vec3& p) { return vec3(m * vec4(p, 1.0f)); }

} // namespace

void Player::_aim_turns(float p) {
    Skeleton3D* sk = skel.get();
    Node3D* fig = model.get();
    if (!sk || !fig || bones.spine1 < 0) return;
    // The body's up and left as the skeleton sees them: the twist turns about up and the pitch
    // about left (a turn about the skeleton's forward x would roll the chest sideways).
    const mat3 fig_to_skel = mat3(glm::inverse(sk->global_transform())) * mat3(fig->global_transform());
    const vec3 up = glm::normalize(fig_to_skel * vec3(0, 1, 0)), left = glm::normalize(fig_to_skel * vec3(-1, 0, 0));
    const quat T = glm::angleAxis(glm::radians(-AIM_TWIST_DEG), up);
    auto X = [&](float deg) { return glm::angleAxis(glm::radians(deg), left); };
    // Each bone is handed its own turn with its parent's present turn taken out, so the neck
    // and head reach their share of the pitch instead of adding it to the chest's.
    _bone_rot(bones.spine1, turn_under_parent(*sk, bones.spine1, T * X(-p)));
    if (bones.neck < 0) return;
    _bone_rot(bones.neck, turn_under_parent(*sk, bones.neck, T * X(-NECK_SHARE * p)));
    if (bones.head >= 0) _bone_rot(bones.head, turn_under_parent(*sk, bones.head, T * X(-HEAD_SHARE * p)), -up * HEAD_DROP);
}

void Player::_gun_pose(float w) {
    Node3D* gun = gun2.get();
    Node3D* fig = model.get();
    if (!gun || !fig) return;
    if (aim_force) w = 1.0f;
    Skeleton3D* sk = skel.get();
    const float p = std::clamp(pitch, -PITCH_LIMIT, PITCH_LIMIT);
    const vec3 f(0.0f, std::sin(glm::radians(p)), -std::cos(glm::radians(p)));
    const float q = glm::radians(p + RECOIL_RAISE_DEG * recoil);
    const vec3 a = glm::normalize(vec3(0.0f, std::sin(q), -std::cos(q)));
    const mat4 fig_world = fig->global_transform(), to_fig = glm::inverse(fig_world);

    vec3 s = SHOULDER_FALLBACK;
    if (sk && bones.upper[1] >= 0) s = at_of(to_fig, _bone_world(bones.upper[1]));
    if (w > 0.5f && sk) _aim_turns(p);

    const float k = std::clamp((-p - 10.0f) / 20.0f, 0.0f, 1.0f);
    vec3 t = s + f * (0.2f - 0.14f * k) + vec3(0.0f, -0.055f * (1.0f - k), 0.0f);
    if (sk && bones.eye_l >= 0 && bones.eye_r >= 0)
        t.y = 0.5f * (at_of(to_fig, _bone_world(bones.eye_l)).y + at_of(to_fig, _bone_world(bones.eye_r)).y) - SIGHT_BELOW_EYES;
    if (w < 0.01f)
        if (Character* c = ch.get())
            if (Node3D* hand = _hand_of(c->fore_r.get())) t = at_of(to_fig, hand->global_position()) + HAND_AT_CARRY;

    const float d = std::clamp((-p - 15.0f) / 16.0f, 0.0f, 1.0f);
    gun_grip_m = t - GRIP_BACK * f + vec3(0.0f, -GRIP_DOWN, 0.0f);
    gun_handguard_m = t + HANDGUARD * f;
    gun_support_m = glm::mix(t + SUPPORT_LEVEL * f, t + SUPPORT_LOW * f, d);
    if (w > 0.5f) {
        _solve_arm("R", at_of(fig_world, gun_grip_m), POLE_R);
        _solve_arm("L", at_of(fig_world, gun_support_m), POLE_L);
    }
    if (w > 0.5f && _aim_probe_n < 3) {
        _aim_probe(p, t, f, s);
        ++_aim_probe_n;
    }
    t -= a * RECOIL_PUSH * recoil;

    // The rifle in figure space: its -z along the blended forward, grip at the origin.
    vec3 origin = glm::mix(CARRY_POINT, t, w);
    origin.x += SIDE_SWING * std::sin(PI * w);
    const mat4 W = rifle_frame(glm::mix(CARRY_DIR, a, w), origin, GUN_SCALE);

    BoneAttachment3D* sock = gun_socket.get();
    Skeleton3D* sock_skel = sock ? sock->skeleton() : nullptr;
    const int sock_bone = sock_skel ? sock_skel->find_bone(sock->bone_name) : -1;
    auto sock_bone_world = [&] { return sock_skel->global_transform() * sock_skel->get_bone_global_pose(sock_bone); };
    const bool socketed = sk && sock && sock_bone >= 0 && gun->parent() == sock;

    if (w < 0.01f && roll_t <= 0.0f) {
        if (!socketed) {
            gun->set_global_transform(fig_world * W);
        } else {
            if (!gun_frozen) {
                const mat4 before = gun->transform();
                gun_frozen_xf = glm::inverse(sock_bone_world()) * (fig_world * W);
                gun_frozen = true;
                _gun_probe_n = 0;
                print_line("GUNSOCKET frozen local=" + str(before) + " bone=" + sock->bone_name);
            }
            // From here the rifle rides the chest bone and sways with the clip until the next aim.
            gun->set_transform(gun_frozen_xf);
            if (++_gun_probe_n % 10 == 0 && _gun_probe_n <= 100)
                print_line("GUNSOCKET frame=" + str(_gun_probe_n) + " local=" + str(gun->transform()));
        }
        if (MeshInstance3D* st = strap_f.get()) st->visible = true;
        if (MeshInstance3D* st = strap_b.get()) st->visible = true;
        _sling(CARRY_POINT, CARRY_DIR);
        return;
    }
    gun_frozen = false;
    if (socketed) gun->set_transform(glm::inverse(sock_bone_world()) * (fig_world * W));
    else gun->set_global_transform(fig_world * W);
    if (MeshInstance3D* st = strap_f.get()) st->visible = false;
    if (MeshInstance3D* st = strap_b.get()) st->visible = false;
    if (roll_t > 0.0f) {
        // One whole turn over the roll, about a point 0.55 m up in the parent's frame.
        const vec3 c(0.0f, 0.55f, 0.0f);
        const float ang = -2.0f * PI * (1.0f - roll_t / ROLL_TIME);
        mat4 R = glm::mat4_cast(glm::angleAxis(ang, vec3(1, 0, 0)));
        R[3] = vec4(c - mat3(R) * c, 1.0f);
        gun->set_transform(R * gun->transform());
    }
}

void Player::_sling(const vec3& c, const vec3& d) {
    const vec3 m = c + MUZZLE_REACH * glm::normalize(d);
    const float top_x = 1.05f * m.x;
    _band(strap_f.get(), vec3(top_x, 1.4f, -0.132f), vec3(-0.16f, 0.9f, -0.128f));
    _band(strap_b.get(), vec3(top_x, 1.4f, 0.14f), vec3(-0.16f, 0.9f, 0.136f));
}

void Player::_band(MeshInstance3D* strap, const vec3& a, const vec3& b) {
    if (!strap || glm::distance(a, b) < 0.001f) return;
    const vec3 y = glm::normalize(b - a);
    vec3 x = glm::cross(vec3(0, 1, 0), y);
    x = glm::length(x) < 0.01f ? vec3(1, 0, 0) : glm::normalize(x);
    const vec3 z = glm::normalize(glm::cross(x, y));
    mat4 m(1.0f);
    m[0] = vec4(x, 0.0f);
    m[1] = vec4(y * glm::distance(a, b), 0.0f);
    m[2] = vec4(z, 0.0f);
    m[3] = vec4((a + b) * 0.5f, 1.0f);
    strap->set_transform(m);
}

} // namespace game
