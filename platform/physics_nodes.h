#pragma once
// Collision objects in the scene tree. A static body carries box or height-field shapes;
// while it is inside the tree its shapes live in the one physics world of the main scene,
// placed by the body's world transform at the moment it entered (static bodies don't move).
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

// Ray against the main world; `user` of a hit is the StaticBody3D or Area3D (as Object*).
struct SceneRayHit {
    bool hit = false;
    vec3 position{0.0f}, normal{0.0f};
    Object* collider = nullptr;
};
SceneRayHit intersect_ray(const vec3& from, const vec3& to, uint32_t mask = 0x7fffffffu,
                          const std::vector<Object*>& exclude = {}, bool hit_areas = false);

} // namespace plat
