#pragma once
// Inside of the collision world, shared by its bodies-and-rays part
// (physics_world.cpp) and its mover part (physics_move.cpp). Not for use
// outside platform/physics.

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <btBulletCollisionCommon.h>

#include "platform/physics/physics_world.h"

namespace plat {
namespace physics_detail {

enum class Kind { StaticBox, Heightfield, Area, Kinematic };

// Which analytic inside test applies to a body; heightfields have none.
enum class Solid { None, Box, Sphere, Cylinder, Capsule };

inline bool finite3(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

inline btVector3 bt(glm::vec3 v) { return {v.x, v.y, v.z}; }
inline glm::vec3 gl(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

inline glm::vec3 safe_normalize(glm::vec3 v) {
  float l = glm::length(v);
  return l > 1e-8f ? v / l : glm::vec3(0.0f);
}

struct Grid {
  const std::vector<float>& h;
  int w, d;
  float hmin, hmax;
  float at(int i, int j) const { return h[static_cast<size_t>(j) * w + i]; }
};

// Upward face normal of the triangle holding fractional sample (si, sj).
glm::vec3 grid_normal(const Grid& g, float si, float sj);

struct Body {
  Kind kind = Kind::StaticBox;
  Solid solid = Solid::None;
  uint32_t layer = 0, mask = 0;
  void* user = nullptr;
  btTransform xform;   // as the caller sees it
  btTransform offset;  // caller frame -> collision object frame
  glm::vec3 half{0.0f};  // box half extents
  float radius = 0.0f, half_height = 0.0f;
  std::vector<float> heights;  // heightfield shapes point into this
  int grid_w = 0, grid_d = 0;
  float hmin = 0.0f, hmax = 0.0f;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> obj;
};

}  // namespace physics_detail

struct PhysicsWorld::Impl {
  using Body = physics_detail::Body;
  using Kind = physics_detail::Kind;
  using Solid = physics_detail::Solid;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btCollisionWorld world{&dispatcher, &broadphase, &config};
  std::vector<std::unique_ptr<Body>> bodies;
  int live = 0;

  Body* get(BodyId id) const {
    if (id < 0 || id >= static_cast<int>(bodies.size())) return nullptr;
    return bodies[id].get();
  }
  Body* of(const btCollisionObject* o) const { return o ? get(o->getUserIndex()) : nullptr; }

  BodyId insert(std::unique_ptr<Body> b) {
    BodyId id = static_cast<BodyId>(bodies.size());
    b->obj = std::make_unique<btCollisionObject>();
    b->obj->setCollisionShape(b->shape.get());
    b->obj->setWorldTransform(b->xform * b->offset);
    b->obj->setUserIndex(id);
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (b->kind == Kind::Kinematic) flags = btCollisionObject::CF_KINEMATIC_OBJECT;
    if (b->kind == Kind::Area) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    b->obj->setCollisionFlags(flags);
    // Filtering is ours (see the callbacks); broadphase groups of 0 keep the
    // pair cache empty since nothing here needs pairs.
    world.addCollisionObject(b->obj.get(), 0, 0);
    refresh_aabb(*b);
    bodies.push_back(std::move(b));
    ++live;
    return id;
  }

  // Axis-aligned rays along a bounding-box face miss the box in the
  // broadphase, so every box is padded a little.
  void refresh_aabb(Body& b) {
    btVector3 mn, mx;
    b.shape->getAabb(b.obj->getWorldTransform(), mn, mx);
    const btVector3 pad(0.01f, 0.01f, 0.01f);
    broadphase.setAabb(b.obj->getBroadphaseHandle(), mn - pad, mx + pad, &dispatcher);
  }

  // Point in the closed solid of a convex body.
  static bool contains(const Body& b, const btVector3& world_p) {
    if (b.solid == Solid::None) return false;
    btVector3 p = b.obj->getWorldTransform().invXform(world_p);
    constexpr float eps = 1e-5f;
    switch (b.solid) {
      case Solid::Box:
        return std::fabs(p.x()) <= b.half.x + eps && std::fabs(p.y()) <= b.half.y + eps &&
               std::fabs(p.z()) <= b.half.z + eps;
      case Solid::Sphere:
        return p.length() <= b.radius + eps;
      case Solid::Cylinder:
        return std::fabs(p.y()) <= b.half_height + eps &&
               std::sqrt(p.x() * p.x() + p.z() * p.z()) <= b.radius + eps;
      case Solid::Capsule: {
        float seg = std::max(0.0f, b.half_height - b.radius);
        float y = std::clamp(static_cast<float>(p.y()), -seg, seg);
        return (p - btVector3(0, y, 0)).length() <= b.radius + eps;
      }
      default:
        return false;
    }
  }
};

}  // namespace plat
