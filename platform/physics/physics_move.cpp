#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/physics/world_impl.h"

#include <BulletCollision/CollisionShapes/btConcaveShape.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkConvexCast.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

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
    const Body* b = w->of(o);
    if (b->kind == Kind::Heightfield) {
      fields.push_back(b);  // swept by field_cast instead
      return false;
    }
    // Same rule as rays: a solid holding the mover's centre is not swept
    // against; penetration recovery deals with it instead.
    return !PhysicsWorld::Impl::contains(*b, m_convexFromWorld);
  }
  mutable std::vector<const Body*> fields;
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normal_in_world) override {
    btVector3 n = normal_in_world ? r.m_hitNormalLocal
                                  : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                        r.m_hitNormalLocal;
    // Touching something we are moving away from is not a hit.
    if (n.dot(dir) >= -1e-4f) return 1.0f;
    return ClosestConvexResultCallback::addSingleResult(r, normal_in_world);
  }
};

// The triangles of a height field inside a box, in the field's frame.
struct Triangles : btTriangleCallback {
  struct Tri {
    btVector3 v[3];
    btVector3 n;   // unit face normal, toward the mover
    float key;     // for sorting
  };
  std::vector<Tri> list;
  btVector3 mover;  // the mover's centre
  void processTriangle(btVector3* t, int, int) override {
    btVector3 n = (t[1] - t[0]).cross(t[2] - t[0]);
    if (n.length2() < 1e-12f) return;
    n.normalize();
    if (n.dot(mover - t[0]) < 0.0f) n = -n;
    list.push_back({{t[0], t[1], t[2]}, n, 0.0f});
  }
};

void field_triangles(const Body& field, const btConvexShape* shape, const btTransform& a,
                     const btTransform& b, Triangles& out) {
  btVector3 lo, hi, lo2, hi2;
  shape->getAabb(a, lo, hi);
  shape->getAabb(b, lo2, hi2);
  lo.setMin(lo2);
  hi.setMax(hi2);
  out.mover = a.getOrigin();
  static_cast<const btConcaveShape*>(field.shape.get())->processAllTriangles(&out, lo, hi);
}

// How far the shape at `at` reaches past the triangle's plane (negative: a gap).
float plane_depth(const btConvexShape* shape, const btTransform& at, const Triangles::Tri& t) {
  btVector3 near = at(shape->localGetSupportingVertex(at.getBasis().transpose() * -t.n));
  return -t.n.dot(near - t.v[0]);
}

struct FieldHit {
  float f;
  btVector3 normal, point;  // in the field's frame
};

// Seen from above, an upright body covers a disc about its axis: a triangle the
// disc swept from a to b stays farther than r from can't be touched.
float dist2_point_segment(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
  glm::vec2 ab = b - a;
  float l2 = glm::dot(ab, ab);
  float t = l2 > 1e-12f ? std::clamp(glm::dot(p - a, ab) / l2, 0.0f, 1.0f) : 0.0f;
  glm::vec2 d = p - (a + ab * t);
  return glm::dot(d, d);
}

float cross2(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }

bool segments_cross(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d) {
  float d1 = cross2(b - a, c - a), d2 = cross2(b - a, d - a);
  float d3 = cross2(d - c, a - c), d4 = cross2(d - c, b - c);
  return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0));
}

bool footprint_clear(const Triangles::Tri& t, glm::vec2 a, glm::vec2 b, float r) {
  glm::vec2 v[3] = {{t.v[0].x(), t.v[0].z()}, {t.v[1].x(), t.v[1].z()}, {t.v[2].x(), t.v[2].z()}};
  float s0 = cross2(v[1] - v[0], a - v[0]), s1 = cross2(v[2] - v[1], a - v[1]),
        s2 = cross2(v[0] - v[2], a - v[2]);
  if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0)) return false;
  float r2 = r * r;
  for (int i = 0; i < 3; ++i) {
    glm::vec2 p = v[i], q = v[(i + 1) % 3];
    if (segments_cross(a, b, p, q)) return false;
    if (dist2_point_segment(a, p, q) <= r2 || dist2_point_segment(b, p, q) <= r2 ||
        dist2_point_segment(p, a, b) <= r2)
      return false;
  }
  return true;
}

// A height field swept triangle by triangle, in the order the mover meets their
// planes: once a hit is found, every triangle whose plane it would only reach
// later is dropped before the costly cast. Most triangles near a walker are
// dropped so, lie outside its footprint, or lie in planes it does not reach
// within the step at all. `radius` > 0: the mover is upright in the field's
// frame with that radius.
std::optional<FieldHit> field_cast(const Body& field, const btConvexShape* shape, float radius,
                                   const btTransform& from, const btTransform& to, float beat) {
  Triangles tris;
  field_triangles(field, shape, from, to, tris);
  btVector3 m = to.getOrigin() - from.getOrigin();
  glm::vec2 a(from.getOrigin().x(), from.getOrigin().z()), b(to.getOrigin().x(), to.getOrigin().z());
  size_t keep = 0;
  for (Triangles::Tri& t : tris.list) {
    if (radius > 0.0f && footprint_clear(t, a, b, radius)) continue;
    float vn = t.n.dot(m);
    if (vn >= -1e-4f * m.length()) continue;  // moving away: not a hit, as in SweepCallback
    float gap = -plane_depth(shape, from, t);
    if (gap + vn > 0.0f) continue;            // stays clear of the plane
    t.key = std::max(gap, 0.0f) / -vn;        // when the plane is reached
    if (t.key < beat) tris.list[keep++] = t;
  }
  tris.list.resize(keep);
  std::sort(tris.list.begin(), tris.list.end(),
            [](const Triangles::Tri& x, const Triangles::Tri& y) { return x.key < y.key; });
  std::optional<FieldHit> out;
  float best = beat;
  const btTransform id = btTransform::getIdentity();
  for (const Triangles::Tri& t : tris.list) {
    if (t.key >= best) break;
    btTriangleShape tri(t.v[0], t.v[1], t.v[2]);
    tri.setMargin(0.0f);
    btVoronoiSimplexSolver simplex;
    btGjkConvexCast cast(shape, &tri, &simplex);
    btConvexCast::CastResult r;
    r.m_fraction = best;
    if (!cast.calcTimeOfImpact(from, to, id, id, r)) continue;
    if (r.m_fraction >= best || r.m_normal.length2() < 1e-4f) continue;
    best = r.m_fraction;
    out = FieldHit{best, t.n, r.m_hitPoint};
  }
  return out;
}

// Whether the shape may overlap the field: some triangle's plane cuts into it.
// A walker resting on the ground keeps the skin's gap to every plane under it,
// so the exact (costly) contact test is seldom needed.
bool may_overlap(const Body& field, const btConvexShape* shape, const btTransform& at) {
  Triangles tris;
  field_triangles(field, shape, at, at, tris);
  for (const Triangles::Tri& t : tris.list)
    if (plane_depth(shape, at, t) > 1e-5f) return true;
  return false;
}

struct RecoverCallback : btCollisionWorld::ContactResultCallback {
  const PhysicsWorld::Impl* w;
  const btCollisionObject* self;
  uint32_t mask;
  float depth = 0.0f;
  btVector3 push{0, 0, 0};
  RecoverCallback(const PhysicsWorld::Impl* w_, const btCollisionObject* s, uint32_t m)
      : w(w_), self(s), mask(m) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!blocks_mover(w, self, mask, o)) return false;
    const Body* b = w->of(o);
    if (b->kind != Kind::Heightfield) return true;
    fields.push_back(b);  // tested pair by pair when may_overlap says so
    return false;
  }
  mutable std::vector<const Body*> fields;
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

// The velocity a floor leaves: its horizontal part as it was, and no push into the floor,
// so it runs along the floor. Slid along the floor instead, the push of a walker held down
// would turn into speed down the slope, and uphill walking would lose a share of its speed
// at every step: a caller easing toward its wanted speed from what the move left would
// crawl up slopes and run down them.
glm::vec3 floor_velocity(glm::vec3 v, glm::vec3 n, glm::vec3 up) {
  float nu = glm::dot(n, up);
  if (nu < 1e-4f) return slide(v, n, up, true, true);
  glm::vec3 h = v - up * glm::dot(v, up);
  float along = -glm::dot(h, n) / nu;  // the vertical speed that keeps h on the floor's plane
  float vu = glm::dot(v, up);
  return h + up * std::max(vu, along);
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
  float radius;

  std::optional<SweepHit> sweep(glm::vec3 pos, glm::vec3 motion) const {
    float len = glm::length(motion);
    glm::vec3 dir = motion / len;
    btTransform from(basis, bt(pos)), to(basis, bt(pos + motion));
    SweepCallback cb(w, obj, mask, from.getOrigin(), to.getOrigin());
    w->world.convexSweepTest(shape, from, to, cb, 0.0f);
    float f = cb.hasHit() ? static_cast<float>(cb.m_closestHitFraction) : 1.0f;
    glm::vec3 n = safe_normalize(gl(cb.m_hitNormalWorld)), point = gl(cb.m_hitPointWorld);
    const btCollisionObject* hit_obj = cb.hasHit() ? cb.m_hitCollisionObject : nullptr;
    for (const Body* field : cb.fields) {
      const btTransform& fx = field->obj->getWorldTransform();
      btTransform a = fx.inverse() * from, b = fx.inverse() * to;
      bool upright = std::fabs(a.getBasis().getColumn(1).y()) > 0.9999f;
      std::optional<FieldHit> fh = field_cast(*field, shape, upright ? radius + 1e-3f : 0.0f, a, b, f);
      if (!fh) continue;
      f = fh->f;
      n = gl(fx.getBasis() * fh->normal);
      point = gl(fx * fh->point);
      hit_obj = field->obj.get();
    }
    if (!hit_obj) return std::nullopt;
    f = std::clamp(f, 0.0f, 1.0f);
    if (n == glm::vec3(0.0f)) n = -dir;
    // Back off along the motion so the gap to the plane is the skin; moving
    // back (not out along the normal) avoids creeping down slopes at rest.
    float dn = std::max(-glm::dot(dir, n), 0.05f);
    SweepHit h;
    h.travel = std::max(0.0f, f * len - PhysicsWorld::kSkin / dn);
    h.point = point;
    h.normal = n;
    h.other = w->of(hit_obj);
    h.id = hit_obj->getUserIndex();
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
    auto* shape = static_cast<const btConvexShape*>(obj->getCollisionShape());
    std::vector<const Body*> fields;
    fields.swap(rc.fields);
    for (const Body* field : fields) {
      const btTransform& fx = field->obj->getWorldTransform();
      if (may_overlap(*field, shape, fx.inverse() * obj->getWorldTransform()))
        w->world.contactPairTest(obj, field->obj.get(), rc);
    }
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

bool is_floor(glm::vec3 n, const MoveOptions& o, float cos_floor) {
  return glm::dot(n, o.up) >= cos_floor - 1e-5f;
}

// Moves up to a hit of the sweep of `motion` and lists it; returns what is left
// of the motion, slid along the contact.
glm::vec3 take_hit(const MoveOptions& o, float cos_floor, glm::vec3 motion, const SweepHit& h,
                   glm::vec3& prev_n, MoveState& st) {
  glm::vec3 dir = glm::normalize(motion);
  st.pos += dir * h.travel;
  glm::vec3 n = h.normal;
  st.res.contacts.push_back(contact_of(h));
  bool floor = is_floor(n, o, cos_floor);
  if (floor) {
    st.res.on_floor = true;
    st.res.floor_normal = n;
  }
  // Everything not travelled carries on, so backing off costs no speed.
  glm::vec3 rem = motion - dir * h.travel;
  rem = slide(rem, n, o.up, floor, o.stop_on_slope);
  st.vel = floor ? floor_velocity(st.vel, n, o.up) : slide(st.vel, n, o.up, false, o.stop_on_slope);
  // Two planes pinching the motion: run along their crease.
  if (prev_n != glm::vec3(0.0f) && glm::dot(rem, prev_n) < 0.0f) {
    glm::vec3 crease = safe_normalize(glm::cross(prev_n, n));
    rem = crease * glm::dot(rem, crease);
    st.vel = crease * glm::dot(st.vel, crease);
  }
  prev_n = n;
  return rem;
}

// `first`, when given, is the hit of the first sweep, already made.
void slide_motion(const Sweeper& sw, const MoveOptions& o, float cos_floor, glm::vec3 motion,
                  MoveState& st, std::optional<SweepHit> first = std::nullopt) {
  glm::vec3 prev_n(0.0f);
  for (int s = 0; s < o.max_slides; ++s) {
    if (glm::length(motion) < 1e-6f) break;
    std::optional<SweepHit> h = s == 0 && first ? first : sw.sweep(st.pos, motion);
    if (!h) {
      st.pos += motion;
      break;
    }
    motion = take_hit(o, cos_floor, motion, *h, prev_n, st);
  }
}

void land_on(const MoveOptions& o, glm::vec3 p, const SweepHit& h, MoveState& st) {
  st.pos = p;
  st.res.on_floor = true;
  st.res.floor_normal = h.normal;
  st.vel = floor_velocity(st.vel, h.normal, o.up);
  // The floor the slide already touched is listed once.
  bool listed = std::any_of(st.res.contacts.begin(), st.res.contacts.end(),
                            [&](const Contact& c) { return c.body == h.id; });
  if (!listed) st.res.contacts.push_back(contact_of(h));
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
    if (is_floor(h->normal, o, cos_floor)) {
      land_on(o, p, *h, st);
      return;
    }
    motion = slide(motion - dir * h->travel, h->normal, o.up, false, false);
  }
}

// A walker (on the floor, not moving up) moves along first and down after, the
// downward part and the snap's reach in one sweep: on the ground only that
// sweep meets the floor, so a step costs two sweeps where it would cost three.
void walk_motion(const Sweeper& sw, const MoveOptions& o, float cos_floor, glm::vec3 motion,
                 MoveState& st) {
  float down = std::max(0.0f, -glm::dot(motion, o.up));
  slide_motion(sw, o, cos_floor, motion + o.up * down, st);
  float reach = down + o.floor_snap_length;
  if (reach < 1e-6f) return;
  std::optional<SweepHit> h = sw.sweep(st.pos, -o.up * reach);
  if (h && h->travel <= down) {
    // A floor stops the walker's push down where it meets it (slid along the floor, the
    // push would creep down the slope); a steep face is slid down, as any slide would.
    if (is_floor(h->normal, o, cos_floor))
      land_on(o, st.pos - o.up * h->travel, *h, st);
    else
      slide_motion(sw, o, cos_floor, -o.up * down, st, h);
    return;
  }
  st.pos -= o.up * down;
  if (!h) return;
  if (is_floor(h->normal, o, cos_floor))
    land_on(o, st.pos - o.up * (h->travel - down), *h, st);
  else
    snap_to_floor(sw, o, cos_floor, st);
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
                   b->xform.getBasis(), b->mask, b->radius};
  MoveState st{recover(impl_.get(), obj, sw.basis, b->mask, res.position), velocity, res};
  // A jump leaves the ground at once.
  if (o.floor_snap_length > 0.0f && o.was_on_floor && glm::dot(velocity, o.up) <= 0.0f)
    walk_motion(sw, o, cos_floor, velocity * dt, st);
  else
    slide_motion(sw, o, cos_floor, velocity * dt, st);

  b->xform.setOrigin(bt(st.pos));
  obj->setWorldTransform(btTransform(sw.basis, bt(st.pos)));
  impl_->refresh_aabb(*b);
  res.position = st.pos;
  res.velocity = st.vel;
  return res;
}

}  // namespace plat
