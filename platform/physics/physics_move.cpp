#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <optional>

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

// One sweep of a mover's shape, as far as it may go with the skin kept.
struct SweepHit {
  float travel = 0.0f;  // along the motion's direction
  glm::vec3 point{0.0f}, normal{0.0f};
  const Body* other = nullptr;
  BodyId id = kInvalidBody;
};

struct Sweeper {
  const PhysicsWorld::Impl* w;
  const btCollisionObject* obj;
  const btConvexShape* shape;
  btMatrix3x3 basis;
  uint32_t mask;

  std::optional<SweepHit> sweep(glm::vec3 pos, glm::vec3 motion) const {
    float len = glm::length(motion);
    glm::vec3 dir = motion / len;
    btTransform from(basis, bt(pos)), to(basis, bt(pos + motion));
    SweepCallback cb(w, obj, mask, from.getOrigin(), to.getOrigin());
    w->world.convexSweepTest(shape, from, to, cb, 0.0f);
    if (!cb.hasHit()) return std::nullopt;
    float f = std::clamp(static_cast<float>(cb.m_closestHitFraction), 0.0f, 1.0f);
    glm::vec3 n = safe_normalize(gl(cb.m_hitNormalWorld));
    const Body* other = w->of(cb.m_hitCollisionObject);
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
    SweepHit h;
    h.travel = std::max(0.0f, f * len - PhysicsWorld::kSkin / dn);
    h.point = gl(cb.m_hitPointWorld);
    h.normal = n;
    h.other = other;
    h.id = cb.m_hitCollisionObject->getUserIndex();
    return h;
  }
};

// Push out of anything the body was placed into, deepest contact first.
glm::vec3 recover(PhysicsWorld::Impl* w, btCollisionObject* obj, const btMatrix3x3& basis,
                  uint32_t mask, glm::vec3 pos) {
  for (int it = 0; it < 4; ++it) {
    obj->setWorldTransform(btTransform(basis, bt(pos)));
    RecoverCallback rc(w, obj, mask);
    w->world.contactTest(obj, rc);
    if (rc.depth <= 1e-5f) break;
    pos += gl(rc.push) * (rc.depth + PhysicsWorld::kSkin);
  }
  return pos;
}

struct MoveState {
  glm::vec3 pos, vel;
  MoveResult& res;
};

Contact contact_of(const SweepHit& h) {
  return {h.point, h.normal, h.other ? h.other->user : nullptr, h.id};
}

void slide_motion(const Sweeper& sw, const MoveOptions& o, float cos_floor, glm::vec3 motion,
                  MoveState& st) {
  glm::vec3 prev_n(0.0f);
  for (int s = 0; s < o.max_slides; ++s) {
    float len = glm::length(motion);
    if (len < 1e-6f) break;
    glm::vec3 dir = motion / len;
    std::optional<SweepHit> h = sw.sweep(st.pos, motion);
    if (!h) {
      st.pos += motion;
      break;
    }
    st.pos += dir * h->travel;
    glm::vec3 n = h->normal;
    st.res.contacts.push_back(contact_of(*h));
    bool floor = glm::dot(n, o.up) >= cos_floor - 1e-5f;
    if (floor) {
      st.res.on_floor = true;
      st.res.floor_normal = n;
    }
    // Everything not travelled carries on, so backing off costs no speed.
    glm::vec3 rem = motion - dir * h->travel;
    rem = slide(rem, n, o.up, floor, o.stop_on_slope);
    st.vel = slide(st.vel, n, o.up, floor, o.stop_on_slope);
    // Two planes pinching the motion: run along their crease.
    if (prev_n != glm::vec3(0.0f) && glm::dot(rem, prev_n) < 0.0f) {
      glm::vec3 crease = safe_normalize(glm::cross(prev_n, n));
      rem = crease * glm::dot(rem, crease);
      st.vel = crease * glm::dot(st.vel, crease);
    }
    prev_n = n;
    motion = rem;
  }
}

// The floor snap (see MoveOptions). Steep faces met on the way down are slid
// along, never climbed; only a floor at the end counts.
void snap_to_floor(const Sweeper& sw, const MoveOptions& o, float cos_floor, MoveState& st) {
  glm::vec3 p = st.pos;
  glm::vec3 motion = -o.up * o.floor_snap_length;
  for (int s = 0; s < 3; ++s) {
    float len = glm::length(motion);
    if (len < 1e-6f) return;
    glm::vec3 dir = motion / len;
    std::optional<SweepHit> h = sw.sweep(p, motion);
    if (!h) return;
    p += dir * h->travel;
    if (glm::dot(h->normal, o.up) >= cos_floor - 1e-5f) {
      st.pos = p;
      st.res.on_floor = true;
      st.res.floor_normal = h->normal;
      st.vel = slide(st.vel, h->normal, o.up, true, o.stop_on_slope);
      // The floor the slide already touched is listed once.
      bool listed = std::any_of(st.res.contacts.begin(), st.res.contacts.end(),
                                [&](const Contact& c) { return c.body == h->id; });
      if (!listed) st.res.contacts.push_back(contact_of(*h));
      return;
    }
    motion = slide(motion - dir * h->travel, h->normal, o.up, false, false);
  }
}

}  // namespace

MoveResult PhysicsWorld::move_and_slide(BodyId id, glm::vec3 velocity, float dt, glm::vec3 up,
                                        bool stop_on_slope, float floor_max_angle_deg,
                                        int max_slides) {
  MoveOptions o;
  o.up = up;
  o.stop_on_slope = stop_on_slope;
  o.floor_max_angle_deg = floor_max_angle_deg;
  o.max_slides = max_slides;
  return move_and_slide(id, velocity, dt, o);
}

MoveResult PhysicsWorld::move_and_slide(BodyId id, glm::vec3 velocity, float dt,
                                        const MoveOptions& opt) {
  MoveResult res;
  Body* b = impl_->get(id);
  if (!b) return res;
  res.position = gl(b->xform.getOrigin());
  if (b->kind != Kind::Kinematic) return res;
  if (!finite3(velocity) || !std::isfinite(dt) || dt < 0.0f) return res;
  MoveOptions o = opt;
  o.up = safe_normalize(finite3(o.up) ? o.up : glm::vec3(0, 1, 0));
  if (o.up == glm::vec3(0.0f)) o.up = {0, 1, 0};
  if (!std::isfinite(o.floor_max_angle_deg)) o.floor_max_angle_deg = 45.0f;
  if (!std::isfinite(o.floor_snap_length)) o.floor_snap_length = 0.0f;
  float cos_floor = std::cos(glm::radians(std::clamp(o.floor_max_angle_deg, 0.0f, 180.0f)));
  o.max_slides = std::clamp(o.max_slides, 1, 16);

  btCollisionObject* obj = b->obj.get();
  const Sweeper sw{impl_.get(), obj, static_cast<btConvexShape*>(b->shape.get()),
                   b->xform.getBasis(), b->mask};
  MoveState st{recover(impl_.get(), obj, sw.basis, b->mask, res.position), velocity, res};
  slide_motion(sw, o, cos_floor, velocity * dt, st);
  // A jump leaves the ground at once.
  if (o.floor_snap_length > 0.0f && o.was_on_floor && glm::dot(velocity, o.up) <= 0.0f)
    snap_to_floor(sw, o, cos_floor, st);

  b->xform.setOrigin(bt(st.pos));
  obj->setWorldTransform(btTransform(sw.basis, bt(st.pos)));
  impl_->refresh_aabb(*b);
  res.position = st.pos;
  res.velocity = st.vel;
  return res;
}

}  // namespace plat
