#include "platform/physics_nodes.h"

namespace plat {

PhysicsWorld& physics_world() {
    static PhysicsWorld w;
    return w;
}

void StaticBody3D::_enter_tree() {
    PhysicsWorld& w = physics_world();
    mat4 g = global_transform();
    void* user = static_cast<Object*>(this);
    for (const auto& b : boxes) {
        BodyId id = w.add_static_box(g * b.local, b.half_extents, collision_layer, collision_mask, user);
        if (id != kInvalidBody) ids_.push_back(id);
    }
    if (height.width > 1 && height.depth > 1 && height.heights.size() == size_t(height.width) * size_t(height.depth)) {
        float lo = height.heights[0], hi = height.heights[0];
        for (float h : height.heights) { lo = std::min(lo, h); hi = std::max(hi, h); }
        BodyId id = w.add_static_heightfield(g, height.width, height.depth, height.heights, lo, hi,
                                             collision_layer, collision_mask, user);
        if (id != kInvalidBody) ids_.push_back(id);
    }
}

void StaticBody3D::_exit_tree() {
    for (BodyId id : ids_) physics_world().remove(id);
    ids_.clear();
}

void Area3D::_enter_tree() {
    id_ = physics_world().add_area(global_transform(), AreaShape::box(half_extents), collision_layer, collision_mask,
                                   static_cast<Object*>(this));
}

void Area3D::_exit_tree() {
    if (id_ != kInvalidBody) physics_world().remove(id_);
    id_ = kInvalidBody;
}

SceneRayHit intersect_ray(const vec3& from, const vec3& to, uint32_t mask, const std::vector<Object*>& exclude,
                          bool hit_areas) {
    std::vector<void*> ex(exclude.begin(), exclude.end());
    RayHit h = physics_world().ray_cast(from, to, mask, ex, hit_areas);
    SceneRayHit out;
    if (!h.hit) return out;
    out.hit = true;
    out.position = h.position;
    out.normal = h.normal;
    out.collider = static_cast<Object*>(h.user);
    return out;
}

} // namespace plat
