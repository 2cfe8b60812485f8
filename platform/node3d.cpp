/*
 * Places 3D objects in the tree, tracks the main camera and view size, and flattens a world into
 * lists for the renderer. Changes to position, rotation, scale or parent bump a local version, and
 * global_transform compares versions up the parent chain to recompute only what is out of date.
 * Cameras use their nearest enclosing viewport, or else the main view. collect_render_scene walks
 * the visible nodes and gathers meshes, lights and environment, passing meshes through a batch
 * where one is set.
 */
#include "platform/node3d.h"
#include "platform/mesh_batch.h"

namespace plat {

Node3D* Node3D::parent3d() const {
    for (Object* p = parent(); p; p = p->parent())
        if (auto* n = dynamic_cast<Node3D*>(p)) return n;
    return nullptr;
}

Viewport3D* Node3D::viewport() const {
    for (Object* p = parent(); p; p = p->parent())
        if (auto* v = dynamic_cast<Viewport3D*>(p)) return v;
    return nullptr;
}

bool Node3D::is_visible_in_tree() const {
    if (!visible) return false;
    for (Object* p = parent(); p; p = p->parent())
        if (auto* n = dynamic_cast<Node3D*>(p)) { if (!n->visible) return false; }
    return true;
}

mat4 Node3D::transform() const { return compose(pos_, rot_, scl_); }

void Node3D::set_transform(const mat4& m) {
    vec3 p, s; mat3 r;
    decompose(m, p, r, s);
    pos_ = p; scl_ = s; rot_ = euler_deg_from_basis(r);
    touch();
}

const mat4& Node3D::global_transform() const {
    const Node3D* p = parent3d();
    uint64_t pv = 0;
    const mat4* pg = nullptr;
    // The parent refreshes itself first, so its version is current when compared below.
    if (p) { pg = &p->global_transform(); pv = p->global_version_; }
    if (cached_local_ != local_version_ || cached_parent_ != p || cached_parent_ver_ != pv || global_version_ == 0) {
        global_ = pg ? (*pg) * transform() : transform();
        cached_local_ = local_version_;
        cached_parent_ = p;
        cached_parent_ver_ = pv;
        static uint64_t counter = 0;
        // The counter is shared by all nodes, so each recompute gets a number no node has had. If
        // a child remembers parent version 5 and the parent recomputes as 9, the mismatch makes
        // the child recompute too. Zero stays free to mean never computed.
        global_version_ = ++counter;
    }
    return global_;
}

void Node3D::set_global_transform(const mat4& m) {
    const Node3D* p = parent3d();
    // Global is parent times local, so the parent's inverse gives the local part: under an
    // unrotated, unscaled parent at x 10, a global x of 12 is stored as 2.
    set_transform(p ? glm::inverse(p->global_transform()) * m : m);
}

void Node3D::set_global_position(const vec3& g) {
    const Node3D* p = parent3d();
    set_position(p ? vec3(glm::inverse(p->global_transform()) * vec4(g, 1)) : g);
}

void Node3D::look_at(const vec3& target, const vec3& up) {
    look_at_from_position(global_position(), target, up);
}

void Node3D::look_at_from_position(const vec3& eye, const vec3& target, const vec3& up) {
    mat4 g = look_at_transform(eye, target, up);
    // Keep our own scale.
    g[0] *= scl_.x; g[1] *= scl_.y; g[2] *= scl_.z;
    set_global_transform(g);
}

MaterialRef MeshInstance3D::active_material(size_t surface) const {
    if (material_override) return material_override;
    return mesh ? mesh->surface_material(surface) : nullptr;
}

static Ref<Camera3D> g_main_cam;
static vec2 g_view_size{1280, 720};
Camera3D* main_camera() { return g_main_cam.get(); }
void set_main_camera(Camera3D* c) { g_main_cam = Ref<Camera3D>(c); }
vec2 main_view_size() { return g_view_size; }
void set_main_view_size(vec2 s) { g_view_size = s; }

void Camera3D::make_current() {
    if (Viewport3D* v = viewport()) v->camera = Ref<Camera3D>(this);
    else set_main_camera(this);
}

bool Camera3D::is_current() const {
    if (Viewport3D* v = viewport()) return v->camera.get() == this;
    return main_camera() == this;
}

void Camera3D::_exit_tree() {
    // A camera taken out but kept alive would otherwise remain the main one, as the weak handle
    // turns null only on destruction.
    if (main_camera() == this) set_main_camera(nullptr);
}

CameraData Camera3D::data() const {
    CameraData d;
    mat4 g = global_transform();
    // Cameras ignore scale.
    g[0] = vec4(glm::normalize(vec3(g[0])), 0);
    g[1] = vec4(glm::normalize(vec3(g[1])), 0);
    g[2] = vec4(glm::normalize(vec3(g[2])), 0);
    d.world = g;
    d.fov_y_deg = fov; d.near_z = near_z; d.far_z = far_z; d.cull_mask = cull_mask;
    return d;
}

vec2 Camera3D::viewport_size() const {
    if (Viewport3D* v = viewport()) return vec2(v->size);
    return main_view_size();
}

vec2 Camera3D::unproject_position(const vec3& p) const { return data().project(p, viewport_size()); }
bool Camera3D::is_position_behind(const vec3& p) const { return data().is_behind(p); }
Ray Camera3D::project_ray(const vec2& s) const { return data().ray(s, viewport_size()); }

static void walk(Object* o, RenderScene& out, bool top, MeshBatch* batch) {
    if (!top && dynamic_cast<Viewport3D*>(o)) return; // a world of its own
    MeshBatch* own = nullptr;
    if (auto* n = dynamic_cast<Node3D*>(o)) {
        // Returning here drops the whole subtree, so the walk needs no visibility check up the
        // ancestors.
        if (!n->visible) return;
        // A nested batch takes over for its own subtree; the one already active is not begun
        // twice.
        if (n->mesh_batch && n->mesh_batch.get() != batch && MeshBatch::enabled()) {
            own = n->mesh_batch.get();
            own->begin();
            batch = own;
        }
        if (auto* mi = dynamic_cast<MeshInstance3D*>(n)) {
            if (mi->mesh) {
                DrawItem it;
                it.world = mi->global_transform();
                it.mesh = mi->mesh.get();
                it.override = mi->material_override.get();
                it.cast_shadow = mi->cast_shadow;
                it.layers = mi->layers;
                it.sky = mi->sky;
                it.follow_camera = mi->follow_camera;
                // The item points into the palette without copying it, so the vector must not be
                // resized or freed while the item is in use.
                if (mi->bone_palette && !mi->bone_palette->empty()) {
                    it.bone_matrices = mi->bone_palette->data();
                    it.bone_count = int(mi->bone_palette->size());
                }
                // Whatever the batch declines is added as an item of its own.
                if (!batch || !batch->take(*mi, it)) out.items.push_back(it);
            }
        } else if (auto* l = dynamic_cast<Light3D*>(n)) {
            LightData d = l->light;
            d.world = l->global_transform();
            out.lights.push_back(d);
        } else if (auto* e = dynamic_cast<WorldEnvironment*>(n)) {
            out.env = e->env;
        }
    }
    for (int i = 0; i < o->child_count(); ++i) walk(o->child(i), out, false, batch);
    // Ended only after the children, when the meshes below have been offered to it.
    if (own) own->end(out);
}

void collect_render_scene(Object* world_root, RenderScene& out, const Viewport3D*) {
    if (world_root) walk(world_root, out, true, nullptr);
}

} // namespace plat
