/*
 * Finds a body's skeleton and meshes, works out the transform between mesh vertices and skeleton,
 * and decides which vertices belong to the spine. body_frame supplies the transform,
 * bone_vertex_position carries bone origins through it, and BoneSlots turns the slot numbers
 * stored in vertices into bones for sound_vertex and spine_dominant. Missing data gives a quarter
 * turn, an empty optional or -1, so callers have to test for these.
 */
#include "armour/body_frame.h"

#include <cmath>
#include "platform/skeleton.h"

namespace game::Art {

using namespace plat;

BodyParts find_body_parts(Object* root) {
    BodyParts out;
    std::vector<Object*> stack;
    if (root) stack.push_back(root);
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        if (auto* sk = dynamic_cast<Skeleton3D*>(o)) out.skeleton = sk;
        if (auto* mi = dynamic_cast<MeshInstance3D*>(o); mi && mi->mesh) {
            if (!out.mesh) out.mesh = mi;
            out.meshes.push_back(mi);
        }
        // The last child pushed is popped first, so siblings are visited from last to first. That
        // order decides which mesh ends up in out.mesh.
        for (int i = 0; i < o->child_count(); ++i) stack.push_back(o->child(i));
    }
    return out;
}

BodyFrame quarter_turn_frame() {
    BodyFrame f;
    // Columns: vertex x -> skeleton y, vertex y -> skeleton -x, vertex z -> skeleton z.
    f.vertex_to_skeleton = mat4(vec4(0, 1, 0, 0), vec4(-1, 0, 0, 0), vec4(0, 0, 1, 0), vec4(0, 0, 0, 1));
    f.skeleton_to_vertex = glm::inverse(f.vertex_to_skeleton);
    return f;
}

BodyFrame body_frame(const Skeleton3D* skel, const MeshInstance3D* mi) {
    auto* smi = dynamic_cast<const SkinnedMeshInstance3D*>(mi);
    if (!skel || !smi || !smi->skin) return quarter_turn_frame();
    const Skin& skin = *smi->skin;
    // Any bound slot tells the bind; the chest bone's is preferred, the armour sits there.
    const int chest = skel->find_bone(CHEST_BONE);
    int slot = -1;
    for (int k = 0; k < skin.slot_count(); ++k) {
        const int b = skin.bone_of_slot[size_t(k)];
        // A slot needs both a real bone and an inverse bind matrix. Negative bones are dropped
        // here, so a missing chest bone (-1) can never match below.
        if (b < 0 || b >= skel->get_bone_count() || size_t(k) >= skin.inverse_bind.size()) continue;
        if (slot < 0 || b == chest) slot = k;
        if (b == chest) break;
    }
    if (slot < 0) return quarter_turn_frame();
    BodyFrame f;
    // The inverse bind takes a vertex into the bone's own space and the global rest takes it on to
    // the skeleton, so the result does not depend on the current pose.
    f.vertex_to_skeleton = skel->get_bone_global_rest(skin.bone_of_slot[size_t(slot)]) * skin.inverse_bind[size_t(slot)];
    const float det = glm::determinant(mat3(f.vertex_to_skeleton));
    // A flattened or non-finite matrix has no usable inverse, so it must be rejected before the
    // next step.
    if (!std::isfinite(det) || std::fabs(det) < 1e-9f) return quarter_turn_frame();
    f.skeleton_to_vertex = glm::inverse(f.vertex_to_skeleton);
    f.from_skin = true;
    return f;
}

SkinRef pose_inverse_skin(const Skeleton3D& skel, const mat4& data_to_skeleton) {
    auto skin = std::make_shared<Skin>();
    for (int b = 0; b < skel.get_bone_count(); ++b) {
        skin->bone_of_slot.push_back(b);
        // Skinning multiplies the bone's pose by this matrix. While the pose is unchanged it
        // cancels against its inverse, leaving data_to_skeleton for every bone, so blended weights
        // cannot distort the data.
        skin->inverse_bind.push_back(glm::inverse(skel.get_bone_global_pose(b)) * data_to_skeleton);
        skin->bind_name.push_back(skel.get_bone_name(b));
    }
    return skin;
}

std::optional<vec3> bone_vertex_position(const Skeleton3D* skel, const BodyFrame& frame, const std::string& bone) {
    if (!skel) return std::nullopt;
    const int b = skel->find_bone(bone);
    if (b < 0) return std::nullopt;
    return frame.to_vertex(vec3(skel->get_bone_global_pose(b)[3]));
}

float chest_height(const Skeleton3D* skel, const MeshInstance3D* mi) {
    auto c = bone_vertex_position(skel, body_frame(skel, mi), CHEST_BONE);
    return c ? c->z : -1.0f;
}

BoneSlots::BoneSlots(const Skeleton3D* skel, const MeshInstance3D* mi) {
    if (!skel) return;
    const int nb = skel->get_bone_count();
    auto* smi = dynamic_cast<const SkinnedMeshInstance3D*>(mi);
    if (smi && smi->skin) {
        // This pointer is borrowed, so the skin must outlive the BoneSlots object.
        skin_ = smi->skin.get();
        // Bad bone indices are stored as -1, not skipped, because an entry's position is its slot
        // number.
        for (int b : skin_->bone_of_slot) bone_.push_back(b >= 0 && b < nb ? b : -1);
    } else {
        for (int b = 0; b < nb; ++b) bone_.push_back(b);
    }
    spine_.resize(bone_.size(), 0);
    for (size_t k = 0; k < bone_.size(); ++k)
        spine_[k] = bone_[k] >= 0 && skel->get_bone_name(bone_[k]).find("Spine") != std::string::npos;
}

int BoneSlots::slot_of(int bone) const {
    // Unresolved slots hold -1, so without this test a search for -1 would match one of them.
    if (bone < 0) return -1;
    for (size_t k = 0; k < bone_.size(); ++k)
        if (bone_[k] == bone) return int(k);
    return -1;
}

bool has_skin_arrays(const Surface& s) {
    return !s.bones.empty() && !s.weights.empty() && s.bones.size() >= s.positions.size() &&
           s.weights.size() >= s.positions.size();
}

bool sound_vertex(const BoneSlots& slots, const Surface& s, size_t v) {
    const vec3& p = s.positions[v];
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    const vec4& w = s.weights[v];
    for (int k = 0; k < 4; ++k) {
        // The small excess over 1 allows for rounding in stored weights.
        if (!std::isfinite(w[k]) || w[k] < 0.0f || w[k] > 1.0001f) return false;
        // A slot with zero weight may hold any index, since it does not move the vertex.
        if (w[k] > 0.0f && slots.bone(s.bones[v][k]) < 0) return false;
    }
    return true;
}

bool spine_dominant(const BoneSlots& slots, const Surface& s, size_t v) {
    if (!sound_vertex(slots, s, v)) return false;
    const vec4& w = s.weights[v];
    int best = 0;
    for (int k = 1; k < 4; ++k)
        if (w[k] > w[best]) best = k;
    return slots.spine(s.bones[v][best]);
}

} // namespace game::Art
