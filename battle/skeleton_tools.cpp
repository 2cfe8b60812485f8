#include "battle/skeleton_tools.h"

#include <vector>
#include "platform/skeleton.h"

namespace game {

using namespace plat;

mat4 bone_global_rest(const Skeleton3D& sk, int bone, int max_parents) {
    if (bone < 0 || bone >= sk.get_bone_count()) return mat4(1.0f);
    mat4 m = sk.get_bone_rest(bone);
    int p = sk.get_bone_parent(bone);
    for (int k = 0; k < max_parents && p >= 0; ++k, p = sk.get_bone_parent(p)) m = sk.get_bone_rest(p) * m;
    return m;
}

mat4 bone_full_pose(const Skeleton3D& sk, int bone) { return sk.get_bone_global_pose_no_override(bone); }

mat4 turned_pose(const Skeleton3D& sk, int bone, const quat& turn, const vec3& offset) {
    // Our bones compose rest · pose in the bone's own frame, so a skeleton-space turn enters
    // the pose seen from the bone's rest frame, and so does the offset.
    const quat g = rotation_of(bone_global_rest(sk, bone));
    mat4 pose = glm::mat4_cast(glm::normalize(glm::inverse(g) * turn * g));
    pose[3] = vec4(glm::inverse(g) * offset, 1.0f);
    return pose;
}

quat present_turn(const Skeleton3D& sk, int bone) {
    if (bone < 0 || bone >= sk.get_bone_count()) return quat(1, 0, 0, 0);
    return glm::normalize(rotation_of(sk.get_bone_global_pose(bone)) *
                          glm::inverse(rotation_of(bone_global_rest(sk, bone))));
}

quat turn_under_parent(const Skeleton3D& sk, int bone, const quat& wanted) {
    return glm::normalize(glm::inverse(present_turn(sk, sk.get_bone_parent(bone))) * wanted);
}

} // namespace game
