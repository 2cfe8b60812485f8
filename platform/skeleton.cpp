/*
 * Keeps a hierarchy of bones and turns their rests, poses and overrides into skeleton-space
 * matrices that drive skinned meshes and attached nodes. Edits mark the cached matrices stale, and
 * the next read rebuilds them. An edit also moves registered attachments straight away, or when
 * the last open batch closes, while mesh palettes wait for the per-frame pass. That pass updates
 * attachments, then skins, and then drops temporary overrides.
 */
#include "platform/skeleton.h"

#include <algorithm>

namespace plat {

namespace {
// The name getter returns a reference, so a bad index needs a string that outlives the call.
const std::string kEmpty;

void split_pose(const mat4& m, vec3& t, quat& r, vec3& s) {
    mat3 b;
    decompose(m, t, b, s);
    r = glm::normalize(glm::quat_cast(b));
}
} // namespace

Skeleton3D::Skeleton3D(std::string n) : Node3D(std::move(n)) { set_process(true); }

int Skeleton3D::add_bone(const std::string& name, int parent, const mat4& rest) {
    // A parent must already be in the list, so its index is lower than its child's; recompute()
    // relies on that order. The first bone can therefore only be a root.
    if (parent < -1 || parent >= int(bones_.size())) return -1;
    Bone b;
    b.name = name;
    b.parent = parent;
    b.rest = rest;
    bones_.push_back(std::move(b));
    changed();
    return int(bones_.size()) - 1;
}

int Skeleton3D::find_bone(const std::string& name) const {
    for (size_t i = 0; i < bones_.size(); ++i)
        if (bones_[i].name == name) return int(i);
    return -1;
}

const std::string& Skeleton3D::get_bone_name(int i) const { return valid(i) ? bones_[size_t(i)].name : kEmpty; }
int Skeleton3D::get_bone_parent(int i) const { return valid(i) ? bones_[size_t(i)].parent : -1; }

// Scans the whole list for direct children. The index is not range-checked, so -1 yields the
// roots.
std::vector<int> Skeleton3D::get_bone_children(int i) const {
    std::vector<int> out;
    for (size_t j = 0; j < bones_.size(); ++j)
        if (bones_[j].parent == i) out.push_back(int(j));
    return out;
}

mat4 Skeleton3D::get_bone_rest(int i) const { return valid(i) ? bones_[size_t(i)].rest : mat4(1.0f); }
void Skeleton3D::set_bone_rest(int i, const mat4& rest) {
    if (!valid(i)) return;
    bones_[size_t(i)].rest = rest;
    changed();
}
mat4 Skeleton3D::get_bone_pose(int i) const { return valid(i) ? bones_[size_t(i)].pose : mat4(1.0f); }
void Skeleton3D::set_bone_pose(int i, const mat4& pose) {
    if (!valid(i)) return;
    bones_[size_t(i)].pose = pose;
    changed();
}

void Skeleton3D::set_bone_pose_rotation(int i, const quat& q) {
    if (!valid(i)) return;
    vec3 t, s; quat r;
    split_pose(bones_[size_t(i)].pose, t, r, s);
    mat4 m = glm::mat4_cast(glm::normalize(q));
    // Scaling the columns gives rotation · scale, which puts the pose's old scale back along the
    // bone's turned axes.
    m[0] *= s.x; m[1] *= s.y; m[2] *= s.z;
    m[3] = vec4(t, 1.0f);
    set_bone_pose(i, m);
}

void Skeleton3D::set_bone_pose_position(int i, const vec3& p) {
    if (!valid(i)) return;
    // The fourth column holds the translation, so rotation and scale stay as they are.
    bones_[size_t(i)].pose[3] = vec4(p, 1.0f);
    changed();
}

quat Skeleton3D::get_bone_pose_rotation(int i) const {
    vec3 t, s; quat r;
    split_pose(get_bone_pose(i), t, r, s);
    return r;
}
vec3 Skeleton3D::get_bone_pose_position(int i) const { return vec3(get_bone_pose(i)[3]); }

void Skeleton3D::reset_bone_poses() {
    for (auto& b : bones_) b.pose = mat4(1.0f);
    changed();
}

// Rebuilds the cache in one forward pass, which works because a parent's matrix is ready before
// its children need it. With identity poses, a root resting at (0, 1, 0) and a child resting at
// (0, 2, 0) put the child's origin at (0, 3, 0). An override replaces the product outright, and
// children build on it.
void Skeleton3D::recompute() const {
    if (!dirty_) return;
    globals_.resize(bones_.size());
    for (size_t i = 0; i < bones_.size(); ++i) {
        const Bone& b = bones_[i];
        if (b.has_override) { globals_[i] = b.override_xf; continue; }
        mat4 local = b.rest * b.pose;
        globals_[i] = b.parent >= 0 ? globals_[size_t(b.parent)] * local : local;
    }
    dirty_ = false;
}

// Each edit of a bone must end here, or readers keep getting the old cached matrices. An edit made
// while attachments are being updated just marks the cache stale, which stops follow() from
// recursing into another update.
void Skeleton3D::changed() {
    dirty_ = true;
    // Attachments see the new pose at once (at the end of a batch); skins catch up once per frame.
    if (attachments_.empty() || updating_attachments_) return;
    if (batch_depth_ > 0) batch_pending_ = true;
    else update_attachments();
}

Skeleton3D::Batch::~Batch() {
    // Nested batches count down, and the outermost one triggers the update, provided an edit asked
    // for it. Poses read inside a batch are still current, since edits mark the cache stale
    // regardless.
    if (--s_.batch_depth_ > 0 || !s_.batch_pending_) return;
    s_.batch_pending_ = false;
    s_.update_attachments();
}

mat4 Skeleton3D::get_bone_global_pose(int i) const {
    if (!valid(i)) return mat4(1.0f);
    recompute();
    return globals_[size_t(i)];
}

// Multiplies rest · pose along the bone's own chain on each call, without the cache, because
// cached matrices may include an ancestor's override.
mat4 Skeleton3D::get_bone_global_pose_no_override(int i) const {
    if (!valid(i)) return mat4(1.0f);
    mat4 m(1.0f);
    // Walk down from the root; parents-first order bounds the chain by the bone count.
    std::vector<int> chain;
    for (int b = i; b >= 0 && chain.size() <= bones_.size(); b = bones_[size_t(b)].parent) chain.push_back(b);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) m = m * bones_[size_t(*it)].rest * bones_[size_t(*it)].pose;
    return m;
}

mat4 Skeleton3D::get_bone_global_rest(int i) const {
    if (!valid(i)) return mat4(1.0f);
    mat4 m(1.0f);
    std::vector<int> chain;
    for (int b = i; b >= 0 && chain.size() <= bones_.size(); b = bones_[size_t(b)].parent) chain.push_back(b);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) m = m * bones_[size_t(*it)].rest;
    return m;
}

// The stored pose is left untouched underneath, so clearing the override brings the bone back to
// its rest · pose.
void Skeleton3D::set_bone_global_pose_override(int i, const mat4& xf, bool persistent) {
    if (!valid(i)) return;
    Bone& b = bones_[size_t(i)];
    b.override_xf = xf;
    b.has_override = true;
    b.override_persistent = persistent;
    changed();
}

void Skeleton3D::clear_bone_global_pose_override(int i) {
    if (!valid(i)) return;
    bones_[size_t(i)].has_override = false;
    changed();
}

void Skeleton3D::clear_bones_global_pose_override() {
    for (auto& b : bones_) b.has_override = false;
    changed();
}

bool Skeleton3D::has_bone_global_pose_override(int i) const { return valid(i) && bones_[size_t(i)].has_override; }

void Skeleton3D::register_mesh(SkinnedMeshInstance3D* m) {
    if (!m) return;
    // Registering twice is harmless, so bind() and _enter_tree() can both do it.
    for (auto& r : meshes_) if (r.get() == m) return;
    meshes_.push_back(Ref<SkinnedMeshInstance3D>(m));
}

void Skeleton3D::update_skins() {
    // Empty references go first, because the loop below dereferences each one.
    meshes_.erase(std::remove_if(meshes_.begin(), meshes_.end(), [](const Ref<SkinnedMeshInstance3D>& r) { return !r; }),
                  meshes_.end());
    for (auto& r : meshes_) r->refresh_palette();
}

void Skeleton3D::register_attachment(BoneAttachment3D* a) {
    if (!a) return;
    for (auto& r : attachments_) if (r.get() == a) return;
    attachments_.push_back(Ref<BoneAttachment3D>(a));
}

void Skeleton3D::update_attachments() {
    updating_attachments_ = true;
    attachments_.erase(std::remove_if(attachments_.begin(), attachments_.end(), [](const Ref<BoneAttachment3D>& r) { return !r; }),
                       attachments_.end());
    for (auto& r : attachments_) r->follow();
    updating_attachments_ = false;
}

void Skeleton3D::_process(double) {
    update_attachments();
    update_skins();
    bool any = false;
    // Temporary overrides end after attachments and skins have used them. The flag gathers the
    // clears into a single changed() call.
    for (auto& b : bones_)
        if (b.has_override && !b.override_persistent) { b.has_override = false; any = true; }
    if (any) changed();
}

// --- skinned meshes ---

void SkinnedMeshInstance3D::bind(Skeleton3D* skel, SkinRef s) {
    skeleton = Ref<Skeleton3D>(skel);
    skin = std::move(s);
    if (skel) skel->register_mesh(this);
    // Fills the palette now instead of waiting for the skeleton's next frame; a null skeleton or
    // skin clears it.
    refresh_palette();
}

void SkinnedMeshInstance3D::_enter_tree() {
    if (Skeleton3D* s = skeleton.get()) s->register_mesh(this);
}

void SkinnedMeshInstance3D::refresh_palette() {
    Skeleton3D* s = skeleton.get();
    if (!s || !skin) { bone_palette = nullptr; return; }
    // The renderer wants the matrices in this mesh's frame.
    mat4 to_mesh = glm::inverse(global_transform()) * s->global_transform();
    size_t n = size_t(skin->slot_count());
    palette.resize(n);
    for (size_t k = 0; k < n; ++k) {
        int b = skin->bone_of_slot[k];
        mat4 ib = k < skin->inverse_bind.size() ? skin->inverse_bind[k] : mat4(1.0f);
        // Read right to left: inverse bind takes a vertex into the bone's space, the global pose
        // into skeleton space, and to_mesh into the mesh's frame. An unbound or out-of-range slot
        // gets identity, so its vertices stay unskinned.
        palette[k] = b >= 0 && b < s->get_bone_count() ? to_mesh * s->get_bone_global_pose(b) * ib : mat4(1.0f);
    }
    bone_palette = palette.empty() ? nullptr : &palette;
}

// --- attachments ---

BoneAttachment3D::BoneAttachment3D(std::string n, std::string bone) : Node3D(std::move(n)), bone_name(std::move(bone)) {
    set_process(true);
}

Skeleton3D* BoneAttachment3D::skeleton() const {
    for (Object* p = parent(); p; p = p->parent())
        if (auto* s = dynamic_cast<Skeleton3D*>(p)) return s;
    return nullptr;
}

void BoneAttachment3D::follow() {
    Skeleton3D* s = skeleton();
    if (!s) return;
    // The cached index is kept while its name still matches, which saves a search per update. If
    // the name is not found, the node keeps its last transform.
    if (s->get_bone_name(bone_idx) != bone_name) bone_idx = s->find_bone(bone_name);
    if (bone_idx < 0) return;
    // Global pose is in skeleton space; carry it into our parent's frame.
    mat4 in_skel = s->get_bone_global_pose(bone_idx);
    const Node3D* p = parent3d();
    // Directly under the skeleton, the bone's pose already is the local transform. With nodes in
    // between, it goes out to world space and back into the parent's frame.
    mat4 local = (p && p != s) ? glm::inverse(p->global_transform()) * s->global_transform() * in_skel : in_skel;
    set_transform(local);
}

void BoneAttachment3D::_enter_tree() {
    if (Skeleton3D* s = skeleton()) s->register_attachment(this);
    follow();
}

void BoneAttachment3D::_process(double) { follow(); }

} // namespace plat
