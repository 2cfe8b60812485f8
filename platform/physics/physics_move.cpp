#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/world_impl.h"

namespace plat {

using namespace physics_detail;

namespace {

bool blocks_mover(const PhysicsWorld::Impl* w, const btCollisionObject* self, uint32_t mask,
                  const btCollisionObject* other) {
  if (other == self) return false;
  const Body* b = w->of(other);
  return b && b->kind != Kind::Area && (b->layer & mask) != 0;
}

struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
  const PhysicsWorld::Impl* w;
  const btCollisionObject* self;
  uint32_t mask;
  btVector3 dir;
  SweepCallback(const PhysicsWorld::Impl* w_, const btCollisionObject* s, uint32_t m,
                const btVector3& from, const btVector3& to)
      : ClosestConvexResultCallback(from, to), w(w_), self(s), mask(m),
        dir((to - from).normalized()) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!blocks_mover(w, self, mask, o)) return false;
    // Same rule as rays: a solid holding the mover's centre is not swept
    // against; penetration recovery deals with it instead.
    return !PhysicsWorld::Impl::contains(*w->of(o), m_convexFromWorld);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normal_in_world) override {
    btVector3 n = normal_in_world ? r.m_hitNormalLocal
                                  : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                        r.m_hitNormalLocal;
    // Touching something we are moving away from is not a hit.
    if (n.dot(dir) >= -1e-4f) return 1.0f;
    return ClosestConvexResultCallback::addSingleResult(r, normal_in_world);
  }
};

struct RecoverCallback : btCollisionWorld::ContactResultCallback {
  const PhysicsWorld::Impl* w;
  const btCollisionObject* self;
  uint32_t mask;
  float depth = 0.0f;
  btVector3 push{0, 0, 0};
  RecoverCallback(const PhysicsWorld::Impl* w_, const btCollisionObject* s, uint32_t m)
      : w(w_), self(s), mask(m) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return blocks_mover(w, self, mask, static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    float d = cp.getDistance();
    if (!(d < 0.0f)) return 0;
    btVector3 n = cp.m_normalWorldOnB;
    if (a->getCollisionObject() != self) n = -n;
    if (-d > depth) {
      depth = -d;
      push = n;
    }
    return 0;
  }
};

// Slide a motion (or velocity) along a contact plane. Walls never lift the
// mover: only floors may redirect horizontal motion upward.
glm::vec3 slide(glm::vec3 m, glm::vec3 n, glm::vec3 up, bool floor, bool stop_on_slope) {
  if (floor) {
    if (stop_on_slope) {
      float d = glm::dot(m, up);
      if (d < 0.0f) m -= up * d;
    }
    float d = glm::dot(m, n);
    return d < 0.0f ? m - n * d : m;
  }
  float d = glm::dot(m, n);
  if (d >= 0.0f) return m;
  glm::vec3 p = m - n * d;
  if (glm::dot(p, up) > std::max(glm::dot(m, up), 0.0f) + 1e-6f) {
    glm::vec3 v = up * glm::dot(m, up);
    glm::vec3 h = m - v;
    glm::vec3 nh = safe_normalize(n - up * glm::dot(n, up));
    float hd = glm::dot(h, nh);
    if (hd < 0.0f) h -= nh * hd;
    float vd = glm::dot(v, n);
    if (vd < 0.0f) v -= n * vd;
    p = h + v;
  }
  return p;
}


}  // namespace

MoveResult PhysicsWorld::move_and_slide(BodyId id, glm::vec3 velocity, float dt, glm::vec3 up,
                                        bool stop_on_slope, float floor_max_angle_deg,
                                        int max_slides) {
  MoveResult res;
  Body* b = impl_->get(id);
  if (!b) return res;
  res.position = gl(b->xform.getOrigin());
  if (b->kind != Kind::Kinematic) return res;
  if (!finite3(velocity) || !std::isfinite(dt) || dt < 0.0f) return res;
  up = safe_normalize(finite3(up) ? up : glm::vec3(0, 1, 0));
  if (up == glm::vec3(0.0f)) up = {0, 1, 0};
  if (!std::isfinite(floor_max_angle_deg)) floor_max_angle_deg = 45.0f;
  float cos_floor = std::cos(glm::radians(std::clamp(floor_max_angle_deg, 0.0f, 180.0f)));
  max_slides = std::clamp(max_slides, 1, 16);

  btCollisionObject* obj = b->obj.get();
  auto* shape = static_cast<btConvexShape*>(b->shape.get());
  const btMatrix3x3 basis = b->xform.getBasis();
  glm::vec3 pos = res.position;
  auto place = [&](glm::vec3 p) { obj->setWorldTransform(btTransform(basis, bt(p))); };

  // Push out of anything we were placed into, deepest contact first.
  for (int it = 0; it < 4; ++it) {
    place(pos);
    RecoverCallback rc(impl_.get(), obj, b->mask);
    impl_->world.contactTest(obj, rc);
    if (rc.depth <= 1e-5f) break;
    pos += gl(rc.push) * (rc.depth + kSkin);
  }

  glm::vec3 vel = velocity;
  glm::vec3 motion = velocity * dt;
  glm::vec3 prev_n(0.0f);
  for (int s = 0; s < max_slides; ++s) {
    float len = glm::length(motion);
    if (len < 1e-6f) break;
    glm::vec3 dir = motion / len;
    btTransform from(basis, bt(pos)), to(basis, bt(pos + motion));
    SweepCallback cb(impl_.get(), obj, b->mask, from.getOrigin(), to.getOrigin());
    impl_->world.convexSweepTest(shape, from, to, cb, 0.0f);
    if (!cb.hasHit()) {
      pos += motion;
      break;
    }
    float f = std::clamp(static_cast<float>(cb.m_closestHitFraction), 0.0f, 1.0f);
    glm::vec3 n = safe_normalize(gl(cb.m_hitNormalWorld));
    const Body* other = impl_->of(cb.m_hitCollisionObject);
    if (other && other->kind == Kind::Heightfield) {
      // Sweep normals at triangle edges are arbitrary; the face under the
      // contact is what a floor test needs.
      glm::vec3 lp = gl(other->xform.invXform(cb.m_hitPointWorld));
      Grid g{other->heights, other->grid_w, other->grid_d, other->hmin, other->hmax};
      glm::vec3 fn = grid_normal(g, lp.x + 0.5f * (g.w - 1), lp.z + 0.5f * (g.d - 1));
      fn = gl(other->xform.getBasis() * bt(fn));
      if (glm::dot(fn, dir) > 0.0f) fn = -fn;
      if (glm::dot(fn, dir) < -1e-4f) n = fn;
    }
    if (n == glm::vec3(0.0f)) n = -dir;
    // Back off along the motion so the gap to the plane is the skin; moving
    // back (not out along the normal) avoids creeping down slopes at rest.
    float dn = std::max(-glm::dot(dir, n), 0.05f);
    float travel = std::max(0.0f, f * len - kSkin / dn);
    pos += dir * travel;

    res.contacts.push_back({gl(cb.m_hitPointWorld), n, other ? other->user : nullptr,
                            cb.m_hitCollisionObject->getUserIndex()});
    bool floor = glm::dot(n, up) >= cos_floor - 1e-5f;
    if (floor) {
      res.on_floor = true;
      res.floor_normal = n;
    }
    // Everything not travelled carries on, so backing off costs no speed.
    glm::vec3 rem = motion - dir * travel;
    rem = slide(rem, n, up, floor, stop_on_slope);
    vel = slide(vel, n, up, floor, stop_on_slope);
    // Two planes pinching the motion: run along their crease.
    if (prev_n != glm::vec3(0.0f) && glm::dot(rem, prev_n) < 0.0f) {
      glm::vec3 crease = safe_normalize(glm::cross(prev_n, n));
      rem = crease * glm::dot(rem, crease);
      vel = crease * glm::dot(vel, crease);
    }
    prev_n = n;
    motion = rem;
  }

  b->xform.setOrigin(bt(pos));
  place(pos);
  impl_->refresh_aabb(*b);
  res.position = pos;
  res.velocity = vel;
  return res;
}

}  // namespace plat
