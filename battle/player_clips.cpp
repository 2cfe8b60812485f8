// The avatar body's clip playback: idle, walk or run by the player's speed, one baked frame a
// step, the fitted finger curls laid over it, and the lower foot kept on the ground.
#include <algorithm>
#include <cmath>
#include "battle/player.h"
#include "battle/skeleton_tools.h"
#include "platform/skeleton.h"
#include "platform/strfmt.h"

namespace game {

using namespace plat;

namespace {

vec3 euler_deg(const quat& q) { return glm::degrees(glm::eulerAngles(glm::normalize(q))); }

} // namespace

void Player::_find_avatar_bones(const Skeleton3D* sk) {
    bones = AvatarBones{};
    if (!sk) return;
    auto f = [&](const char* n) { return sk->find_bone(n); };
    bones.pelvis = f("Bip01 Pelvis");
    bones.spine = f("Bip01 Spine");
    bones.spine1 = f("Bip01 Spine1");
    bones.spine2 = f("Bip01 Spine2");
    bones.neck = f("Bip01 Neck");
    bones.head = f("Bip01 Head");
    bones.head_nub = f("Bip01 HeadNub");
    bones.eye_l = f("Bip01 LEye");
    bones.eye_r = f("Bip01 REye");
    bones.foot_l = f("Bip01 L Foot");
    bones.foot_r = f("Bip01 R Foot");
    for (int k = 0; k < 2; ++k) {
        const std::string pre = k == 0 ? "Bip01 L " : "Bip01 R ";
        bones.clavicle[k] = sk->find_bone(pre + "Clavicle");
        bones.upper[k] = sk->find_bone(pre + "UpperArm");
        bones.fore[k] = sk->find_bone(pre + "Forearm");
        bones.hand[k] = sk->find_bone(pre + "Hand");
    }
}

void Player::_clip_anim(float delta) {
    Skeleton3D* sk = pskel.get();
    if (bind_test || !cpos || !sk || poses.empty()) return;
    // The arm solve of the last aiming step ends here: from now on the clip drives the arms
    // until the next solve (its overrides would otherwise freeze both arms for good).
    _release_arms();

    const float s = glm::length(vec2(vel.x, vel.z));
    std::string state = s > 4.6f ? "run" : s > 0.35f ? "walk" : "idle";
    if (!poses.count(state)) state = "idle";
    auto clip = poses.find(state);
    if (clip == poses.end()) return;
    if (state != panim_name) {
        panim_name = state;
        panim_t = 0.0f;
    }
    float rate = 1.0f;
    const auto stride = pstride.find(state);
    if (stride != pstride.end() && stride->second > 0.2f) rate = std::clamp(s / stride->second, 0.35f, 2.2f);
    if (force_rate > 0.0f) rate = force_rate;
    panim_t += delta * rate;

    const auto& frames = clip->second;
    const int n = int(frames.size());
    if (n < 2) return;
    const auto len = pclip_len.find(state);
    const float L = std::max(0.05f, len != pclip_len.end() ? len->second : 1.0f);
    const float x = panim_t / L;
    const float u = x - std::floor(x);
    const int idx = std::clamp(int(std::floor(u * float(n - 1))), 0, n - 1);
    const auto roots = proots.find(state);
    const vec3 root = roots != proots.end() && idx < int(roots->second.size()) ? roots->second[size_t(idx)] : vec3(0.0f);
    {
        Skeleton3D::Batch batch(*sk);
        cpos->apply(sk, frames[size_t(idx)], porigins, root);
        if (_clip_probe_n < 2) {
            _clip_probe();
            ++_clip_probe_n;
        }
        if (!_finger_solved) {
            _finger_solved = true;
            _solve_fingers();
        }
        _apply_fingers();
    }
    _ground_body(delta);
}

void Player::_clip_probe() {
    const Skeleton3D* sk = pskel.get();
    for (const char* bn : {"Bip01 R Clavicle", "Bip01 L Clavicle", "Bip01 R UpperArm", "Bip01 L UpperArm", "Bip01 Head"}) {
        const int b = sk->find_bone(bn);
        if (b < 0) continue;
        print_line(std::string("CLIPPOSE ") + bn + " posed_euler=" + str(euler_deg(sk->get_bone_pose_rotation(b))) +
                   " rest_euler=" + str(euler_deg(rotation_of(sk->get_bone_rest(b)))));
    }
}

void Player::_ground_body(float delta) {
    const Skeleton3D* sk = pskel.get();
    Node3D* body = rbody.get();
    if (!sk || !body || !alive || bones.foot_l < 0 || bones.foot_r < 0) return;
    const float low = std::min(sk->bone_world_position(bones.foot_l).y, sk->bone_world_position(bones.foot_r).y);
    // The feet stand where the collision shape does: on its bottom, which sits above the origin.
    const float wanted = global_position().y + bottom_offset() + sole_const;
    const float pen = wanted - low;
    const float step = pen > 0.0f ? pen : -std::min(-pen, 0.35f * delta);
    // The body hangs in the figure, which a crouch scales: carry the world step into it.
    const Node3D* fig = body->parent3d();
    const float sy = fig ? glm::length(vec3(fig->global_transform()[1])) : 1.0f;
    body->set_position(body->position() + vec3(0.0f, step / std::max(sy, 1e-3f), 0.0f));
}

} // namespace game
