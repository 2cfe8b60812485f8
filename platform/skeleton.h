#pragma once
// Skeletons of named bones, skins and the skinned meshes they drive.
//
// A bone's local transform is rest · pose: the pose applies on top of the rest in the
// bone's own frame, so an identity pose stands the bone in its rest and a rotation-only
// pose turns it about its own origin. This composition lives only in Skeleton3D; a
// caller that holds a whole local transform converts with pose = rest⁻¹ · local.
// Global poses are in skeleton space (the Skeleton3D node's own frame).
#include <memory>
#include <string>
#include <vector>
#include "platform/node3d.h"

namespace plat {

class SkinnedMeshInstance3D;
class BoneAttachment3D;

// Binds skin slots (the joint numbers stored in the vertices) to bones.
struct Skin {
    std::vector<int> bone_of_slot;         // bone index per slot, -1 when unbound
    std::vector<mat4> inverse_bind;        // per slot: skeleton space -> bind space of the bone
    std::vector<std::string> bind_name;    // per slot: the bone name it was bound by
    int slot_count() const { return int(bone_of_slot.size()); }
};
using SkinRef = std::shared_ptr<Skin>;

class Skeleton3D : public Node3D {
public:
    explicit Skeleton3D(std::string n = "Skeleton3D");
    const char* class_name() const override { return "Skeleton3D"; }

    // Bones are kept parents-first: parent must be -1 or an existing bone index.
    // Returns the new index, or -1 when the parent is invalid.
    int add_bone(const std::string& name, int parent = -1, const mat4& rest = mat4(1.0f));
    int get_bone_count() const { return int(bones_.size()); }
    int find_bone(const std::string& name) const;    // -1 when absent (first of that name)
    const std::string& get_bone_name(int i) const;
    int get_bone_parent(int i) const;                // -1 for roots and bad indices
    std::vector<int> get_bone_children(int i) const;

    mat4 get_bone_rest(int i) const;
    void set_bone_rest(int i, const mat4& rest);
    mat4 get_bone_pose(int i) const;
    void set_bone_pose(int i, const mat4& pose);
    void set_bone_pose_rotation(int i, const quat& q);   // keeps the pose's translation
    void set_bone_pose_position(int i, const vec3& p);   // keeps the pose's rotation
    quat get_bone_pose_rotation(int i) const;
    vec3 get_bone_pose_position(int i) const;
    void reset_bone_poses();                             // every pose to identity

    // Skeleton-space transform with overrides applied; children follow an override.
    mat4 get_bone_global_pose(int i) const;
    // Rests and poses only, no overrides.
    mat4 get_bone_global_pose_no_override(int i) const;
    // Product of the rests from the root down to the bone.
    mat4 get_bone_global_rest(int i) const;
    // Full-weight replacement of a bone's skeleton-space transform. A non-persistent
    // override lasts until the end of the current frame.
    void set_bone_global_pose_override(int i, const mat4& xf, bool persistent = true);
    void clear_bone_global_pose_override(int i);
    void clear_bones_global_pose_override();
    bool has_bone_global_pose_override(int i) const;

    // World position of a bone's origin.
    vec3 bone_world_position(int i) const { return vec3(global_transform() * get_bone_global_pose(i)[3]); }

    // Many pose writes in a row (a whole clip frame) hold the attachments back: while a batch
    // is open they do not follow each write, and they follow once when the last batch closes.
    class Batch {
    public:
        explicit Batch(Skeleton3D& s) : s_(s) { ++s_.batch_depth_; }
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
    private:
        Skeleton3D& s_;
    };

    // Skinned meshes refresh their palettes from here each frame (and on demand).
    void register_mesh(SkinnedMeshInstance3D* m);
    void update_skins();
    // Attachments follow their bones each frame and right after a pose change.
    void register_attachment(BoneAttachment3D* a);
    void update_attachments();

    void _process(double dt) override;

private:
    struct Bone {
        std::string name;
        int parent = -1;
        mat4 rest{1.0f}, pose{1.0f};
        mat4 global{1.0f};
        mat4 override_xf{1.0f};
        bool has_override = false, override_persistent = true;
    };
    bool valid(int i) const { return i >= 0 && i < int(bones_.size()); }
    void changed();
    void recompute() const;

    std::vector<Bone> bones_;
    mutable std::vector<mat4> globals_;
    mutable bool dirty_ = true;
    std::vector<Ref<SkinnedMeshInstance3D>> meshes_;
    std::vector<Ref<BoneAttachment3D>> attachments_;
    bool updating_attachments_ = false;
    int batch_depth_ = 0;
    bool batch_pending_ = false;
};

// A mesh drawn with GPU skinning: its palette is (bone global · inverse bind) per skin
// slot, carried into the mesh's own frame.
class SkinnedMeshInstance3D : public MeshInstance3D {
public:
    using MeshInstance3D::MeshInstance3D;
    SkinRef skin;
    Ref<Skeleton3D> skeleton;
    std::vector<mat4> palette;
    // Binds to a skeleton and skin and registers for palette refreshes.
    void bind(Skeleton3D* skel, SkinRef s);
    void refresh_palette();
    void _enter_tree() override;
};

// Follows one bone of its parent skeleton (found by name on each update).
class BoneAttachment3D : public Node3D {
public:
    explicit BoneAttachment3D(std::string n = "", std::string bone = "");
    const char* class_name() const override { return "BoneAttachment3D"; }
    std::string bone_name;
    int bone_idx = -1;              // cached lookup, refreshed when the name stops matching
    Skeleton3D* skeleton() const;   // nearest Skeleton3D ancestor
    void follow();
    void _enter_tree() override;
    void _process(double dt) override;
};

} // namespace plat
