/*
 * Ties scene nodes to one shared collision world: entering the tree creates bodies there and
 * leaving it removes them. Each body carries its node as an Object*, which is how ray hits and
 * slide contacts find their way back to nodes. Character bodies in the tree are also listed, and
 * both a ray and a move first push the listed nodes' current positions into the world.
 */
#include "platform/physics_nodes.h"
#include <cstdio>
#include <glm/gtc/matrix_transform.hpp>

namespace plat {

namespace {
// Character bodies inside the tree, so that a move or a ray sees each of them where
// its node stands now, however it got there.
std::vector<CharacterBody3D*>& character_bodies() {
    static std::vector<CharacterBody3D*> list;
    return list;
}

void sync_character_bodies() {
    for (CharacterBody3D* c : character_bodies()) c->sync_to_world();
}
} // namespace

PhysicsWorld& physics_world() {
    static PhysicsWorld w;
    return w;
}

void StaticBody3D::_enter_tree() {
    PhysicsWorld& w = physics_world();
    mat4 g = global_transform();
    // The pointer must become Object* before it turns into void*, because hits and contacts cast
    // it back to Object*; a void* made from another base could hold a different address.
    void* user = static_cast<Object*>(this);
    for (const auto& b : boxes) {
        BodyId id = w.add_static_box(g * b.local, b.half_extents, collision_layer, collision_mask, user);
        if (id != kInvalidBody) ids_.push_back(id);
    }
    // A 3 by 2 grid needs exactly 6 samples. The check also guarantees that heights[0] exists for
    // the range search below.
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
    sync_character_bodies();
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

// A body destroyed while still registered must leave the list, or the next sync would call through
// a dangling pointer.
CharacterBody3D::~CharacterBody3D() {
    if (id_ != kInvalidBody) _exit_tree();
}

void CharacterBody3D::_enter_tree() {
    PhysicsWorld& w = physics_world();
    void* user = static_cast<Object*>(this);
    id_ = shape == Shape::Cylinder ? w.add_kinematic_cylinder(radius, height, layer_, mask_, user)
                                   : w.add_kinematic_capsule(radius, height, layer_, mask_, user);
    // A refused shape never joins the list, and its invalid id turns later moves, syncs and the
    // exit into no-ops.
    if (id_ == kInvalidBody) {
        std::printf("PHYSICS bad character shape %s r=%g h=%g\n", name().c_str(), double(radius), double(height));
        return;
    }
    // synced_ holds the node's origin, while the world gets the shape's centre: a node at y = 2
    // with center_height 0.85 puts the body at 2.85.
    synced_ = global_position();
    w.set_transform(id_, glm::translate(mat4(1.0f), synced_ + vec3(0.0f, center_height, 0.0f)));
    character_bodies().push_back(this);
}

void CharacterBody3D::_exit_tree() {
    if (id_ == kInvalidBody) return;
    physics_world().remove(id_);
    id_ = kInvalidBody;
    auto& list = character_bodies();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void CharacterBody3D::sync_to_world() {
    if (id_ == kInvalidBody) return;
    vec3 g = global_position();
    if (g == synced_) return;
    synced_ = g;
    physics_world().set_transform(id_, glm::translate(mat4(1.0f), g + vec3(0.0f, center_height, 0.0f)));
}

void CharacterBody3D::set_collision_layer(uint32_t layer) {
    layer_ = layer;
    if (id_ != kInvalidBody) physics_world().set_layer_mask(id_, layer_, mask_);
}

void CharacterBody3D::set_collision_mask(uint32_t mask) {
    mask_ = mask;
    if (id_ != kInvalidBody) physics_world().set_layer_mask(id_, layer_, mask_);
}

bool CharacterBody3D::move_and_slide(float dt) {
    if (id_ == kInvalidBody) return false;
    // This body is in the list too, so its own starting place is refreshed along with the
    // obstacles.
    sync_character_bodies();
    MoveOptions o;
    o.up = up_direction;
    o.stop_on_slope = floor_stop_on_slope;
    o.floor_max_angle_deg = floor_max_angle_deg;
    o.floor_snap_length = floor_snap_length;
    o.was_on_floor = on_floor_;
    MoveResult r = physics_world().move_and_slide(id_, velocity, dt, o);
    velocity = r.velocity;
    on_floor_ = r.on_floor;
    floor_normal_ = r.floor_normal;
    contacts_.clear();
    for (const Contact& c : r.contacts)
        contacts_.push_back({c.position, c.normal, Ref<Object>(static_cast<Object*>(c.user))});
    // The world answers with the shape's centre, so the offset added when syncing comes off again.
    set_global_position(r.position - vec3(0.0f, center_height, 0.0f));
    // Read back instead of reusing the value just set, so the exact comparison in sync_to_world
    // sees no false movement.
    synced_ = global_position();
    return !contacts_.empty();
}

} // namespace plat
