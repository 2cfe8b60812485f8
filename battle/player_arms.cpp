// The avatar body's arms on the rifle (a two-bone solve written as full-weight overrides of
// the three arm bones) and the skeleton helpers the rig shares.
#include "battle/arm_solver.h"
#include "battle/player.h"
#include "battle/skeleton_tools.h"
#include "platform/skeleton.h"
#include "platform/strfmt.h"

namespace game {

using namespace plat;

quat Player::_q_between(const vec3& a, const vec3& b) { return q_between(a, b); }

mat4 Player::_bone_global_rest(int bone) const {
    const Skeleton3D* sk = skel.get();
    return sk ? bone_global_rest(*sk, bone) : mat4(1.0f);
}

mat4 Player::_bg_full(int bone) const {
    const Skeleton3D* sk = pskel.get();
    return sk ? bone_full_pose(*sk, bone) : mat4(1.0f);
}

// Without a skeleton this gives the origin, which looks like a real position, so callers test the
// skeleton and the bone index first.
vec3 Player::_bone_world(int bone) const {
    const Skeleton3D* sk = skel.get();
    return sk ? sk->bone_world_position(bone) : vec3(0.0f);
}

// An index out of range, such as -1 for a missing bone, is ignored. _aim_turns must go from chest
// to head, because each turn is worked out from its parent's present one.
void Player::_bone_rot(int bone, const quat& turn, const vec3& offset) {
    Skeleton3D* sk = skel.get();
    if (!sk || bone < 0 || bone >= sk->get_bone_count()) return;
    sk->set_bone_pose(bone, turned_pose(*sk, bone, turn, offset));
}

// Undoes _solve_arm on both sides, passing over missing bones and bones that have no override.
void Player::_release_arms() {
    Skeleton3D* sk = skel.get();
    if (!sk) return;
    Skeleton3D::Batch batch(*sk);
    for (int k = 0; k < 2; ++k)
        for (int b : {bones.upper[k], bones.fore[k], bones.hand[k]})
            if (b >= 0 && sk->has_bone_global_pose_override(b)) sk->clear_bone_global_pose_override(b);
}

// target is a world position and pole a world direction; the solve itself runs in skeleton space.
// If a bone is missing or the solver finds no answer, it returns before touching any override.
void Player::_solve_arm(const std::string& side, const vec3& target, const vec3& pole) {
    Skeleton3D* sk = skel.get();
    if (!sk) return;
    const int k = AvatarBones::side_of(side);
    const int ua = bones.upper[k], fa = bones.fore[k], ha = bones.hand[k];
    if (ua < 0 || fa < 0 || ha < 0) return;
    const float l1 = glm::length(vec3(sk->get_bone_rest(fa)[3])), l2 = glm::length(vec3(sk->get_bone_rest(ha)[3]));
    const mat4 to_skel = glm::inverse(sk->global_transform());
    // The shoulder comes from the present pose, so the chest must be turned before the arms are
    // solved, as _gun_pose does.
    const vec3 S(sk->get_bone_global_pose(ua)[3]);
    const vec3 T(to_skel * vec4(target, 1.0f));
    // A direction needs no translation, and for a rotation the transpose is the inverse;
    // normalizing then removes uniform scale. The length test keeps a zero pole from becoming NaN.
    vec3 P = glm::transpose(mat3(sk->global_transform())) * pole;
    if (glm::length(P) > 1e-9f) P = glm::normalize(P);
    const std::optional<ArmSolution> sol = solve_two_bone(S, T, P, l1, l2);
    if (!sol) return;

    const mat4 rest_u = _bone_global_rest(ua), rest_f = _bone_global_rest(fa), rest_h = _bone_global_rest(ha);
    // Each turn carries a bone's rest direction to its solved one and is applied on top of the
    // rest rotation, keeping the bone's own axes. F is not stacked on A because the overrides are
    // global, and the hand reuses F to keep its rest angle to the forearm.
    const quat A = q_between(glm::normalize(vec3(rest_f[3]) - vec3(rest_u[3])), sol->upper);
    const quat F = q_between(glm::normalize(vec3(rest_h[3]) - vec3(rest_f[3])), sol->fore);
    if (_aim_probe_n < 3)
        print_line("SOLVE " + side + " L1=" + str(l1) + " L2=" + str(l2) + " d=" + str(sol->d) + " target=" + str(T) +
                   " elbow=" + str(sol->elbow) + " pred_hand=" + str(sol->pred_hand) + " err=" + str(sol->err));
    auto placed = [](const quat& r, const vec3& at) {
        mat4 m = glm::mat4_cast(glm::normalize(r));
        m[3] = vec4(at, 1.0f);
        return m;
    };
    Skeleton3D::Batch batch(*sk);
    sk->set_bone_global_pose_override(ua, placed(A * rotation_of(rest_u), S), true);
    sk->set_bone_global_pose_override(fa, placed(F * rotation_of(rest_f), sol->elbow), true);
    // The hand goes on the target; out of reach, the forearm ends short of it.
    sk->set_bone_global_pose_override(ha, placed(F * rotation_of(rest_h), T), true);
}

} // namespace game
