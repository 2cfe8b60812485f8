#pragma once
// How an avatar body's mesh sits on its skeleton, as the armour fitting reads it.
//
// Two frames, both in metres with z up. The skeleton frame is the frame of the bones'
// global poses (x forward, y toward the body's left). The vertex frame is the frame of the
// body mesh's vertex arrays (x lateral toward the body's left, the front at the smaller y).
// The body's own skin says exactly how the second lies in the first; without a skin the
// usual quarter turn about z is taken. Heights in the vertex frame are the ones the
// armour is cut and measured at, so the chest height is the chest bone's vertex-frame z,
// whatever the body's place in the world.
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <glm/glm.hpp>
#include "platform/node3d.h"
#include "platform/render/mesh.h"

namespace plat {
class Skeleton3D;
struct Skin;
using SkinRef = std::shared_ptr<Skin>;
}

namespace game::Art {

inline constexpr const char* CHEST_BONE = "Bip01 Spine2";
inline constexpr const char* MID_BONE = "Bip01 Spine1";
inline constexpr const char* CLAVICLE_BONE = "Bip01 L Clavicle";

// The skeleton and the body mesh of a loaded body, found by one walk that keeps a stack:
// the last skeleton met, the first mesh object that holds a mesh, and every mesh object
// that holds one, in the order met.
struct BodyParts {
    plat::Skeleton3D* skeleton = nullptr;
    plat::MeshInstance3D* mesh = nullptr;
    std::vector<plat::MeshInstance3D*> meshes;
};
BodyParts find_body_parts(plat::Object* root);

struct BodyFrame {
    glm::mat4 vertex_to_skeleton{1.0f};
    glm::mat4 skeleton_to_vertex{1.0f};
    bool from_skin = false;
    glm::vec3 to_skeleton(const glm::vec3& v) const { return glm::vec3(vertex_to_skeleton * glm::vec4(v, 1.0f)); }
    glm::vec3 to_vertex(const glm::vec3& s) const { return glm::vec3(skeleton_to_vertex * glm::vec4(s, 1.0f)); }
};
// The quarter turn alone: vertex (x, y, z) lies at skeleton (-y, x, z).
BodyFrame quarter_turn_frame();
// From the body mesh's skin at its bind pose when it has one, else the quarter turn.
BodyFrame body_frame(const plat::Skeleton3D* skel, const plat::MeshInstance3D* mi);

// A skin that binds slot i to bone i at its current global pose, for vertex data given in
// the frame that data_to_skeleton carries into the skeleton frame: built now, it leaves the
// data where it is drawn now, whatever the bones' own frames.
plat::SkinRef pose_inverse_skin(const plat::Skeleton3D& skel, const glm::mat4& data_to_skeleton);

// Vertex-frame position of the bone's current global origin; none for a missing bone.
std::optional<glm::vec3> bone_vertex_position(const plat::Skeleton3D* skel, const BodyFrame& frame,
                                              const std::string& bone);
// Vertex-frame height of the chest bone; -1 without a skeleton or without the bone.
float chest_height(const plat::Skeleton3D* skel, const plat::MeshInstance3D* mi);

// Reads the bone slots stored in a body mesh's vertices: through the mesh's skin when it has
// one, else a slot is a bone index. Whether a bone is a spine bone is looked up once per slot.
class BoneSlots {
public:
    BoneSlots(const plat::Skeleton3D* skel, const plat::MeshInstance3D* mi);
    // The skeleton bone of a slot, or -1 when the slot leads to no bone of the skeleton.
    int bone(int slot) const { return slot >= 0 && slot < int(bone_.size()) ? bone_[size_t(slot)] : -1; }
    bool spine(int slot) const { return slot >= 0 && slot < int(spine_.size()) && spine_[size_t(slot)]; }
    int slot_count() const { return int(bone_.size()); }
    // The slot bound to a bone, or -1.
    int slot_of(int bone) const;
    const plat::Skin* skin() const { return skin_; }

private:
    std::vector<int> bone_;
    std::vector<char> spine_;
    const plat::Skin* skin_ = nullptr;
};

// True when the surface has four bone slots and four weights for each vertex.
bool has_skin_arrays(const plat::Surface& s);
// A vertex is sound when its position is finite, its weights are finite and within 0 .. 1 and every slot that
// carries weight leads to a bone; an unsound vertex takes part in nothing.
bool sound_vertex(const BoneSlots& slots, const plat::Surface& s, size_t v);
// The strongest weight in slot order (a later slot wins only when strictly greater) belongs
// to a bone whose name holds "Spine". Needs has_skin_arrays.
bool spine_dominant(const BoneSlots& slots, const plat::Surface& s, size_t v);

// Calls fn(surface, vertex index) for every spine-dominant vertex of every surface of the
// mesh object's mesh, surfaces in order.
template <class Fn> void each_spine_vertex(const plat::Skeleton3D* skel, const plat::MeshInstance3D* mi, Fn&& fn) {
    if (!mi || !mi->mesh) return;
    const BoneSlots slots(skel, mi);
    for (const plat::Surface& s : mi->mesh->surfaces) {
        if (!has_skin_arrays(s)) continue;
        for (size_t v = 0; v < s.positions.size(); ++v)
            if (spine_dominant(slots, s, v)) fn(s, v);
    }
}

} // namespace game::Art
