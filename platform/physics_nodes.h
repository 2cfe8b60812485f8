#pragma once
// Collision objects in the scene tree. A static body carries box or height-field shapes;
// while it is inside the tree its shapes live in the one physics world of the main scene,
// placed by the body's world transform at the moment it entered (static bodies don't move).
#include <algorithm>
#include <vector>
#include "platform/node3d.h"
#include "platform/physics/physics_world.h"

namespace plat {

PhysicsWorld& physics_world();   // the main scene's world

struct CollisionBox {
    mat4 local{1.0f};          // shape placement inside the body
    vec3 half_extents{0.5f};
};

struct HeightShape {
    int width = 0, depth = 0;  // samples along x and z, 1 m apart, centred on the body
    std::vector<float> heights; // row-major, rows along z
};

class StaticBody3D : public Node3D {
public:
    using Node3D::Node3D;
    const char* class_name() const override { return "StaticBody3D"; }
    uint32_t collision_layer = 1, collision_mask = 1;
    std::vector<CollisionBox> boxes;
    HeightShape height;        // used when width and depth are set

    void _enter_tree() override;
    void _exit_tree() override;
    const std::vector<BodyId>& bodies() const { return ids_; }
private:
    std::vector<BodyId> ids_;
};

class Area3D : public Node3D {
public:
    using Node3D::Node3D;
    const char* class_name() const override { return "Area3D"; }
    uint32_t collision_layer = 1, collision_mask = 1;
    vec3 half_extents{0.5f};
    void _enter_tree() override;
    void _exit_tree() override;
private:
    BodyId id_ = kInvalidBody;
};

// One contact of a character body's last move.
struct SlideContact {
    vec3 position{0.0f};
    vec3 normal{0.0f};        // away from the collider, toward the body
    Ref<Object> collider;     // the body node touched; empty once it is freed
};

// A body moved by sliding along what it touches: the actors' collider. It is an
// obstacle for other character bodies and is seen by rays (as itself, an Object*),
// both filtered by its layer like any body.
//
// Shape convention, one for both kinds: the capsule and the cylinder stand upright
// along world +y whatever the node's rotation; `height` is the full height, a
// capsule's rounded ends included (a capsule shorter than 2 * radius is a sphere);
// the shape's centre sits `center_height` above the node's origin. Its lowest point
// is therefore `bottom_offset()` = center_height - height / 2 above the origin, and
// what stands on the ground is that point, not the origin (a cylinder of height 1.7
// centred at 0.9911 rests with its origin 0.1411 below the floor).
class CharacterBody3D : public Node3D {
public:
    enum class Shape { Capsule, Cylinder };
    using Node3D::Node3D;
    ~CharacterBody3D() override;
    const char* class_name() const override { return "CharacterBody3D"; }

    // The shape is made when the body enters the tree; set these before.
    Shape shape = Shape::Capsule;
    float radius = 0.34f;
    float height = 1.7f;
    float center_height = 0.85f;
    float bottom_offset() const { return center_height - 0.5f * std::max(height, 2.0f * radius); }

    vec3 velocity{0.0f};             // m/s; a move leaves the slid velocity here
    vec3 up_direction{0.0f, 1.0f, 0.0f};  // decides what is a floor; gravity is the caller's
    bool floor_stop_on_slope = false;     // at rest on a floor slope, no creeping down it
    float floor_max_angle_deg = 45.0f;
    // Kept on the ground down slopes and steps: see MoveOptions.
    float floor_snap_length = 0.35f;

    // Layers take effect at once, also inside the tree (a fallen actor clears both).
    uint32_t collision_layer() const { return layer_; }
    uint32_t collision_mask() const { return mask_; }
    void set_collision_layer(uint32_t layer);
    void set_collision_mask(uint32_t mask);

    // Moves the node by velocity * dt, sliding along contacts, and keeps the slid
    // velocity. Returns whether it touched anything. Outside the tree it does nothing
    // and returns false. A node moved by other means is picked up at the next move or
    // ray query.
    bool move_and_slide(float dt);
    bool is_on_floor() const { return on_floor_; }
    vec3 get_floor_normal() const { return floor_normal_; }  // zero off the floor
    const std::vector<SlideContact>& get_slide_contacts() const { return contacts_; }
    BodyId body_id() const { return id_; }

    void _enter_tree() override;
    void _exit_tree() override;
    void sync_to_world();  // the world's copy follows the node's place

private:
    BodyId id_ = kInvalidBody;
    uint32_t layer_ = 1, mask_ = 1;
    bool on_floor_ = false;
    vec3 floor_normal_{0.0f};
    std::vector<SlideContact> contacts_;
    vec3 synced_{0.0f};
};

// Ray against the main world; `collider` of a hit is the StaticBody3D, Area3D or
// CharacterBody3D. Objects in `exclude` are never hit.
struct SceneRayHit {
    bool hit = false;
    vec3 position{0.0f}, normal{0.0f};
    Object* collider = nullptr;
};
SceneRayHit intersect_ray(const vec3& from, const vec3& to, uint32_t mask = 0x7fffffffu,
                          const std::vector<Object*>& exclude = {}, bool hit_areas = false);

} // namespace plat
