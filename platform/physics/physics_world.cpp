/*
 * Keeps a set of bodies in a Bullet collision world and answers ray casts against them. The add
 * functions check sizes, fill a Body with its shape, placement and layers, and pass it to the
 * shared Impl, which gives back the id that later calls look up. A ray cast is split in two:
 * RayCallback intersects boxes, spheres and height fields itself while Bullet walks its
 * candidates, and Bullet casts only the kinematic shapes. ray_cast then takes the nearer of the
 * two results. The height field helpers share one triangle cut, so heights, normals and ray hits
 * agree.
 */
#include "platform/physics/physics_world.h"
#include "platform/physics/world_impl.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

namespace plat {

using namespace physics_detail;

namespace physics_detail {

// Normal of the triangle under sample coordinates (si, sj), built from the slopes along its two
// grid-aligned edges. With h00 = 0, h10 = 1 and h01 = 0 the ground rises toward +x, and the result
// is (-1, 1, 0) normalized.
glm::vec3 grid_normal(const Grid& g, float si, float sj) {
  // Clamping to w - 2 keeps i + 1 a valid sample. On the far border si = w - 1 gives i = w - 2 and
  // fx = 1, so the last cell answers for its own edge.
  int i = std::clamp(static_cast<int>(std::floor(si)), 0, g.w - 2);
  int j = std::clamp(static_cast<int>(std::floor(sj)), 0, g.d - 2);
  float fx = si - i, fz = sj - j;
  float h00 = g.at(i, j), h10 = g.at(i + 1, j), h01 = g.at(i, j + 1), h11 = g.at(i + 1, j + 1);
  glm::vec3 n = fx + fz <= 1.0f ? glm::vec3(h00 - h10, 1.0f, h00 - h01)
                                : glm::vec3(h01 - h11, 1.0f, h10 - h11);
  return glm::normalize(n);
}

}  // namespace physics_detail

namespace {

// Bullet wants rigid transforms; strip scale and fall back to identity
// rotation when the basis is degenerate.
btTransform rigid(const glm::mat4& m) {
  // A non-finite translation becomes the origin, while the rotation is judged separately below, so
  // one bad part does not discard the other.
  glm::vec3 t(m[3]);
  if (!finite3(t)) t = glm::vec3(0.0f);
  glm::vec3 c[3] = {glm::vec3(m[0]), glm::vec3(m[1]), glm::vec3(m[2])};
  bool ok = true;
  for (auto& v : c) {
    float len = glm::length(v);
    // One zero-length or non-finite column is enough to drop the whole rotation, since the other
    // two alone are not used to rebuild it.
    if (!std::isfinite(len) || len < 1e-6f) ok = false;
    else v /= len;
  }
  btMatrix3x3 basis = btMatrix3x3::getIdentity();
  if (ok) {
    // glm stores columns and setValue takes rows, hence the x components of all three columns
    // first.
    basis.setValue(c[0].x, c[1].x, c[2].x, c[0].y, c[1].y, c[2].y, c[0].z, c[1].z, c[2].z);
    // Unit columns can still be skewed against each other. Going through a normalized quaternion
    // leaves a pure rotation, which the ray code relies on when it uses the transpose as the
    // inverse.
    btQuaternion q;
    basis.getRotation(q);
    if (q.length2() > 1e-12f) {
      q.normalize();
      basis.setRotation(q);
    } else {
      basis = btMatrix3x3::getIdentity();
    }
  }
  return btTransform(basis, bt(t));
}

glm::mat4 to_glm(const btTransform& t) {
  const btMatrix3x3& b = t.getBasis();
  glm::mat4 m(1.0f);
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) m[c][r] = b[r][c];
  m[3] = glm::vec4(gl(t.getOrigin()), 1.0f);
  return m;
}

}  // namespace

namespace {

bool excluded(const std::vector<void*>& ex, void* u) {
  // Bodies without a user pointer share the value null, so without this test one null entry in the
  // list would hide all of them.
  if (!u) return false;
  return std::find(ex.begin(), ex.end(), u) != ex.end();
}

// Local-frame ray pieces. Boxes, spheres and height fields are intersected
// exactly here: Bullet rounds box edges by the collision margin and drops the
// far border lines of a height field, and the drawn terrain must agree with
// the documented triangles to the last bit.
struct LocalHit {
  float t = 2.0f;  // fraction along the ray; > 1 means none
  glm::vec3 normal{0.0f};
};

// Slab test in the box's own frame: [t0, t1] is the part of the ray inside all slabs handled so
// far, and it misses once that is empty. With half.x = 1, o.x = -3 and d.x = 4, the x slab spans t
// = 0.5 to 1, so the hit is at 0.5 with normal -x.
LocalHit ray_box(glm::vec3 o, glm::vec3 d, glm::vec3 half) {
  LocalHit out;
  float t0 = 0.0f, t1 = 1.0f;
  int axis = -1;
  for (int a = 0; a < 3; ++a) {
    // A ray parallel to this slab cannot cross its faces: it misses if it starts outside, and
    // otherwise the axis sets no limit. This also avoids dividing by zero.
    if (std::fabs(d[a]) < 1e-12f) {
      if (std::fabs(o[a]) > half[a]) return out;
      continue;
    }
    float inv = 1.0f / d[a];
    float ta = (-half[a] - o[a]) * inv, tb = (half[a] - o[a]) * inv;
    if (ta > tb) std::swap(ta, tb);
    // The strict comparison matters: a start inside the box or on the face it enters through never
    // raises t0 above 0, so axis stays -1 and the box is ignored.
    if (ta > t0) {
      t0 = ta;
      axis = a;
    }
    t1 = std::min(t1, tb);
    if (t0 > t1) return out;
  }
  if (axis < 0) return out;  // started inside: not a hit by our rule
  out.t = t0;
  out.normal[axis] = d[axis] > 0.0f ? -1.0f : 1.0f;
  return out;
}

// Solves a*t^2 + 2*b*t + c = 0 and looks only at the smaller root, the entry point. From inside
// the sphere that root is negative, so the sphere is ignored. With r = 1, o = (-3, 0, 0) and d =
// (4, 0, 0): a = 16, b = -12, c = 8, disc = 16, t = 0.5.
LocalHit ray_sphere(glm::vec3 o, glm::vec3 d, float r) {
  LocalHit out;
  float a = glm::dot(d, d), b = glm::dot(o, d), c = glm::dot(o, o) - r * r;
  float disc = b * b - a * c;
  if (a <= 0.0f || disc < 0.0f) return out;
  float t = (-b - std::sqrt(disc)) / a;
  if (t < 0.0f || t > 1.0f) return out;
  out.t = t;
  out.normal = glm::normalize(o + d * t);
  return out;
}

// Two-sided triangle test with edges counted in, so no ray slips between
// neighbouring triangles.
float ray_tri(glm::vec3 o, glm::vec3 d, glm::vec3 a, glm::vec3 b, glm::vec3 c) {
  glm::vec3 e1 = b - a, e2 = c - a;
  glm::vec3 p = glm::cross(d, e2);
  float det = glm::dot(e1, p);
  // The determinant vanishes when the ray runs parallel to the triangle's plane. Its sign is not
  // tested, which is what makes the test two-sided. A result of 2 means no hit, as in LocalHit.
  if (std::fabs(det) < 1e-12f) return 2.0f;
  float inv = 1.0f / det;
  glm::vec3 s = o - a;
  float u = glm::dot(s, p) * inv;
  constexpr float eps = 1e-6f;
  if (u < -eps || u > 1.0f + eps) return 2.0f;
  glm::vec3 q = glm::cross(s, e1);
  float v = glm::dot(d, q) * inv;
  if (v < -eps || u + v > 1.0f + eps) return 2.0f;
  float t = glm::dot(e2, q) * inv;
  return t >= 0.0f && t <= 1.0f ? t : 2.0f;
}

// o, d in sample space: x = si, y = height, z = sj.
LocalHit ray_grid(const Grid& g, glm::vec3 o, glm::vec3 d) {
  // Clips the ray to the grid's bounds, then walks the cells it crosses in order, testing two
  // triangles in each. Spacing is one unit per sample, so t means the same here as in world space.
  LocalHit out;
  // Clip to the grid's box first.
  float t0 = 0.0f, t1 = 1.0f;
  const glm::vec3 lo(0.0f, g.hmin, 0.0f), hi(g.w - 1.0f, g.hmax, g.d - 1.0f);
  for (int a = 0; a < 3; ++a) {
    if (std::fabs(d[a]) < 1e-12f) {
      if (o[a] < lo[a] || o[a] > hi[a]) return out;
      continue;
    }
    float ta = (lo[a] - o[a]) / d[a], tb = (hi[a] - o[a]) / d[a];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    // Equal values must pass: a flat field has hmin == hmax, which shrinks the interval to a
    // single point.
    if (t0 > t1) return out;
  }
  // Tests both triangles of cell (i, j), cut along the same diagonal as grid_normal, and keeps the
  // hit only if it is nearer than the one held in out.
  auto cell_hit = [&](int i, int j) {
    glm::vec3 p00(i, g.at(i, j), j), p10(i + 1, g.at(i + 1, j), j);
    glm::vec3 p01(i, g.at(i, j + 1), j + 1), p11(i + 1, g.at(i + 1, j + 1), j + 1);
    float ta = ray_tri(o, d, p00, p01, p10), tb = ray_tri(o, d, p10, p01, p11);
    float t = std::min(ta, tb);
    if (t < out.t) {
      out.t = t;
      glm::vec3 q = o + d * t;
      out.normal = grid_normal(g, q.x, q.z);
      // grid_normal points up, so a ray arriving from below needs it turned round to face the ray.
      if (glm::dot(out.normal, d) > 0.0f) out.normal = -out.normal;
    }
  };
  // The walk starts where the ray enters the bounds, not at its origin. The clamp absorbs rounding
  // and puts points on the far border into the last cell.
  glm::vec3 q = o + d * t0;
  int i = std::clamp(static_cast<int>(std::floor(q.x)), 0, g.w - 2);
  int j = std::clamp(static_cast<int>(std::floor(q.z)), 0, g.d - 2);
  // A nearly vertical ray stays in one cell, so there is no line to step across.
  if (std::fabs(d.x) < 1e-9f && std::fabs(d.z) < 1e-9f) {
    cell_hit(i, j);
    return out;
  }
  const int si = d.x > 0.0f ? 1 : -1, sj = d.z > 0.0f ? 1 : -1;
  const float inf = std::numeric_limits<float>::infinity();
  float dtx = std::fabs(d.x) > 1e-12f ? 1.0f / std::fabs(d.x) : inf;
  float dtz = std::fabs(d.z) > 1e-12f ? 1.0f / std::fabs(d.z) : inf;
  // tx and tz are the ray fractions at which the next x or z grid line is crossed, measured from o
  // so that they compare directly with t1 and out.t. With o.x = 0.5, d.x = 2 and i = 0, tx = 0.25
  // and dtx = 0.5, so the following line is at 0.75.
  float tx = dtx == inf ? inf : ((d.x > 0.0f ? i + 1 : i) - o.x) / d.x;
  float tz = dtz == inf ? inf : ((d.z > 0.0f ? j + 1 : j) - o.z) / d.z;
  // A straight ray changes cell at most (w - 2) + (d - 2) times, so this bound only guarantees
  // that the loop ends.
  const int max_cells = 4 * (g.w + g.d);
  for (int n = 0; n < max_cells; ++n) {
    float exit = std::min({tx, tz, t1});
    cell_hit(i, j);
    // Cells come in ray order, so a hit before the exit from this cell cannot be beaten by a later
    // one. The small tolerance accepts hits lying on the shared border.
    if (out.t <= exit + 1e-6f || exit >= t1) break;
    if (tx < tz) {
      i += si;
      tx += dtx;
    } else {
      j += sj;
      tz += dtz;
    }
    if (i < 0 || j < 0 || i > g.w - 2 || j > g.d - 2) break;
  }
  return out;
}

// The filter does the real work here: needsCollision intersects the shapes handled in this code,
// records the nearest in the best_ fields and returns false so that Bullet does not cast them
// again. Returning true leaves a body to Bullet, whose result lands in the base class.
struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
  const PhysicsWorld::Impl* w;
  uint32_t ray_mask;
  const std::vector<void*>* ex;
  bool areas;
  RayCallback(const PhysicsWorld::Impl* w_, const btVector3& a, const btVector3& b, uint32_t m,
              const std::vector<void*>* e, bool ar)
      : ClosestRayResultCallback(a, b), w(w_), ray_mask(m), ex(e), areas(ar) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const Body* b = w->of(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    if (!b || (b->layer & ray_mask) == 0) return false;
    if (b->kind == Kind::Area && !areas) return false;
    if (excluded(*ex, b->user)) return false;
    if (PhysicsWorld::Impl::contains(*b, m_rayFromWorld)) return false;
    if (b->kind == Kind::Kinematic) return true;  // Bullet casts these
    // A height field's Bullet object carries the extra vertical offset given to it when added, so
    // the body's own transform is used to keep local height 0 at the body origin.
    const btTransform& x = b->kind == Kind::Heightfield ? b->xform : b->obj->getWorldTransform();
    glm::vec3 o = gl(x.invXform(m_rayFromWorld));
    // The direction is rotated but not translated. As the transform is rigid, a fraction found
    // locally is also the fraction along the world ray.
    glm::vec3 d = gl(x.getBasis().transpose() * (m_rayToWorld - m_rayFromWorld));
    LocalHit h;
    if (b->kind == Kind::Heightfield) {
      Grid g{b->heights, b->grid_w, b->grid_d, b->hmin, b->hmax};
      // Moves the origin from the grid centre to sample (0, 0). For g.w = 5 the shift is 2, so
      // local x = -2 becomes sample 0.
      glm::vec3 shift(0.5f * (g.w - 1), 0.0f, 0.5f * (g.d - 1));
      h = ray_grid(g, o + shift, d);
    } else if (b->solid == Solid::Box) {
      h = ray_box(o, d, b->half);
    } else if (b->solid == Solid::Sphere) {
      h = ray_sphere(o, d, b->radius);
    }
    // Bodies arrive in no particular order of distance, so each hit is compared with the best so
    // far.
    if (h.t <= 1.0f && h.t < best_t) {
      best_t = h.t;
      best_body = b;
      best_normal = gl(x.getBasis() * bt(h.normal));
    }
    return false;
  }
  // Mutable because the overridden needsCollision is const yet has to record its result.
  mutable float best_t = 2.0f;
  mutable const Body* best_body = nullptr;
  mutable glm::vec3 best_normal{0.0f};
};

}  // namespace

float heightfield_surface_height(const std::vector<float>& h, int width, int depth, float si,
                                 float sj) {
  if (width < 2 || depth < 2 || h.size() != static_cast<size_t>(width) * depth) return 0.0f;
  if (!std::isfinite(si)) si = 0.0f;
  if (!std::isfinite(sj)) sj = 0.0f;
  si = std::clamp(si, 0.0f, static_cast<float>(width - 1));
  sj = std::clamp(sj, 0.0f, static_cast<float>(depth - 1));
  // Truncation equals floor here because si was clamped to at least 0. The cap at width - 2 leaves
  // fx = 1 on the far border instead of reading past the row.
  int i = std::min(static_cast<int>(si), width - 2);
  int j = std::min(static_cast<int>(sj), depth - 2);
  float fx = si - i, fz = sj - j;
  auto at = [&](int x, int z) { return h[static_cast<size_t>(z) * width + x]; };
  float h00 = at(i, j), h10 = at(i + 1, j), h01 = at(i, j + 1), h11 = at(i + 1, j + 1);
  if (fx + fz <= 1.0f) return h00 + fx * (h10 - h00) + fz * (h01 - h00);
  // The second triangle is measured back from its h11 corner. With h11 = 1, the other corners 0
  // and fx = fz = 0.75, this gives 1 - 0.25 - 0.25 = 0.5, where bilinear blending would give
  // 0.5625.
  return h11 + (1.0f - fx) * (h01 - h11) + (1.0f - fz) * (h10 - h11);
}

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() {
  // Slots of removed bodies are null and skipped. The others are taken out of the Bullet world
  // while both it and their objects still exist.
  for (auto& b : impl_->bodies)
    if (b) impl_->world.removeCollisionObject(b->obj.get());
}

BodyId PhysicsWorld::add_static_box(const glm::mat4& xform, glm::vec3 half, uint32_t layer,
                                    uint32_t mask, void* user) {
  if (!finite3(half) || half.x <= 0.0f || half.y <= 0.0f || half.z <= 0.0f) return kInvalidBody;
  auto b = std::make_unique<Body>();
  b->kind = Kind::StaticBox;
  b->solid = Solid::Box;
  b->layer = layer;
  b->mask = mask;
  b->user = user;
  b->xform = rigid(xform);
  b->offset.setIdentity();
  b->half = half;
  auto shape = std::make_unique<btBoxShape>(bt(half));
  // Keep the rounded margin well inside thin boxes.
  float m = std::min({0.04f, half.x * 0.5f, half.y * 0.5f, half.z * 0.5f});
  shape->setMargin(m);
  b->shape = std::move(shape);
  return impl_->insert(std::move(b));
}

BodyId PhysicsWorld::add_static_heightfield(const glm::mat4& xform, int width, int depth,
                                            const std::vector<float>& heights, float min_h,
                                            float max_h, uint32_t layer, uint32_t mask,
                                            void* user) {
  if (width < 2 || depth < 2 || width > 65536 || depth > 65536) return kInvalidBody;
  if (heights.size() != static_cast<size_t>(width) * static_cast<size_t>(depth))
    return kInvalidBody;
  // min_h is settled first because both a bad max_h and bad samples fall back on it.
  if (!std::isfinite(min_h)) min_h = 0.0f;
  if (!std::isfinite(max_h)) max_h = min_h;
  if (max_h < min_h) std::swap(min_h, max_h);
  auto b = std::make_unique<Body>();
  // Bullet's height field shape keeps a pointer to the samples rather than a copy, so this vector
  // must live as long as the shape and must not be resized.
  b->heights = heights;
  for (float& v : b->heights) {
    if (!std::isfinite(v)) v = min_h;
    min_h = std::min(min_h, v);
    max_h = std::max(max_h, v);
  }
  b->kind = Kind::Heightfield;
  b->grid_w = width;
  b->grid_d = depth;
  b->hmin = min_h;
  b->hmax = max_h;
  b->layer = layer;
  b->mask = mask;
  b->user = user;
  b->xform = rigid(xform);
  // The shape centres itself on the middle of its height range; undo that so
  // local height 0 is the body origin.
  b->offset = btTransform(btMatrix3x3::getIdentity(), btVector3(0, 0.5f * (min_h + max_h), 0));
  auto shape = std::make_unique<btHeightfieldTerrainShape>(width, depth, b->heights.data(), min_h,
                                                           max_h, 1, false);
  shape->setMargin(0.0f);
  b->shape = std::move(shape);
  return impl_->insert(std::move(b));
}

BodyId PhysicsWorld::add_area(const glm::mat4& xform, AreaShape s, uint32_t layer, uint32_t mask,
                              void* user) {
  auto b = std::make_unique<Body>();
  if (s.kind == AreaShape::Kind::Box) {
    if (!finite3(s.half_extents) || s.half_extents.x <= 0.0f || s.half_extents.y <= 0.0f ||
        s.half_extents.z <= 0.0f)
      return kInvalidBody;
    b->solid = Solid::Box;
    b->half = s.half_extents;
    auto shape = std::make_unique<btBoxShape>(bt(s.half_extents));
    shape->setMargin(std::min({0.04f, s.half_extents.x * 0.5f, s.half_extents.y * 0.5f,
                               s.half_extents.z * 0.5f}));
    b->shape = std::move(shape);
  } else {
    if (!std::isfinite(s.radius) || s.radius <= 0.0f) return kInvalidBody;
    b->solid = Solid::Sphere;
    b->radius = s.radius;
    b->shape = std::make_unique<btSphereShape>(s.radius);
  }
  b->kind = Kind::Area;
  b->layer = layer;
  b->mask = mask;
  b->user = user;
  b->xform = rigid(xform);
  b->offset.setIdentity();
  return impl_->insert(std::move(b));
}

namespace {
// Common part of the moving bodies: validated sizes, no rotation, no offset.
std::unique_ptr<Body> new_kinematic(float radius, float height, uint32_t layer, uint32_t mask, void* user) {
  if (!std::isfinite(radius) || !std::isfinite(height) || radius <= 0.0f || height <= 0.0f) return nullptr;
  auto b = std::make_unique<Body>();
  b->kind = Kind::Kinematic;
  b->layer = layer;
  b->mask = mask;
  b->user = user;
  // New movers stand at the world origin until set_transform places them.
  b->xform.setIdentity();
  b->offset.setIdentity();
  b->radius = radius;
  return b;
}
}  // namespace

BodyId PhysicsWorld::add_kinematic_cylinder(float radius, float height, uint32_t layer,
                                            uint32_t mask, void* user) {
  auto b = new_kinematic(radius, height, layer, mask, user);
  if (!b) return kInvalidBody;
  b->solid = Solid::Cylinder;
  b->half_height = 0.5f * height;
  auto shape = std::make_unique<btCylinderShape>(btVector3(radius, 0.5f * height, radius));
  // height * 0.25 is half of the half height, the same limit that boxes use.
  shape->setMargin(std::min({0.04f, radius * 0.5f, height * 0.25f}));
  b->shape = std::move(shape);
  return impl_->insert(std::move(b));
}

BodyId PhysicsWorld::add_kinematic_capsule(float radius, float height, uint32_t layer,
                                           uint32_t mask, void* user) {
  auto b = new_kinematic(radius, height, layer, mask, user);
  if (!b) return kInvalidBody;
  b->solid = Solid::Capsule;
  // The caps alone reach radius above and below the centre, so half_height cannot be less.
  b->half_height = std::max(0.5f * height, radius);
  // Bullet wants the length of the straight part only. Radius 0.4 and height 1.8 give 1.0, while
  // height 0.5 gives 0, a plain sphere.
  b->shape = std::make_unique<btCapsuleShape>(radius, std::max(0.0f, height - 2.0f * radius));
  return impl_->insert(std::move(b));
}

void PhysicsWorld::set_transform(BodyId id, const glm::mat4& xform) {
  Body* b = impl_->get(id);
  if (!b) return;
  b->xform = rigid(xform);
  // The body keeps its own transform and the Bullet object gets it with the offset applied. Both
  // must change together, and the bounds be refreshed afterwards, or broadphase queries would look
  // for the body in its former place.
  b->obj->setWorldTransform(b->xform * b->offset);
  impl_->refresh_aabb(*b);
}

glm::mat4 PhysicsWorld::transform(BodyId id) const {
  Body* b = impl_->get(id);
  // Returns the body's transform without the shape offset, so a height field reads back where it
  // was placed.
  return b ? to_glm(b->xform) : glm::mat4(1.0f);
}

glm::vec3 PhysicsWorld::position(BodyId id) const {
  Body* b = impl_->get(id);
  return b ? gl(b->xform.getOrigin()) : glm::vec3(0.0f);
}

void PhysicsWorld::remove(BodyId id) {
  Body* b = impl_->get(id);
  if (!b) return;
  // The object must leave the Bullet world before reset destroys it, because the world holds only
  // a raw pointer.
  impl_->world.removeCollisionObject(b->obj.get());
  // The slot is emptied, not erased, because ids index this vector and erasing would shift the
  // ones after it.
  impl_->bodies[id].reset();
  --impl_->live;
}

void PhysicsWorld::set_layer_mask(BodyId id, uint32_t layer, uint32_t mask) {
  if (Body* b = impl_->get(id)) {
    // Rays read the layer from the Body on every cast, so a change applies to the next one.
    b->layer = layer;
    b->mask = mask;
  }
}

uint32_t PhysicsWorld::layer(BodyId id) const {
  Body* b = impl_->get(id);
  // 0 is also a legal layer, so use valid to tell an unknown id apart.
  return b ? b->layer : 0;
}
uint32_t PhysicsWorld::mask(BodyId id) const {
  Body* b = impl_->get(id);
  return b ? b->mask : 0;
}
void* PhysicsWorld::user(BodyId id) const {
  Body* b = impl_->get(id);
  return b ? b->user : nullptr;
}
bool PhysicsWorld::valid(BodyId id) const { return impl_->get(id) != nullptr; }
// Counts live bodies, as the vector may also hold empty slots.
int PhysicsWorld::body_count() const { return impl_->live; }

RayHit PhysicsWorld::ray_cast(glm::vec3 from, glm::vec3 to, uint32_t mask,
                              const std::vector<void*>& exclude_users, bool hit_areas) const {
  RayHit out;
  // A segment of almost no length has no usable direction, and an empty mask can match no layer.
  if (!finite3(from) || !finite3(to) || glm::length(to - from) < 1e-7f || mask == 0) return out;
  RayCallback cb(impl_.get(), bt(from), bt(to), mask, &exclude_users, hit_areas);
  // Only character shapes reach Bullet's cast; GJK is the more exact one.
  cb.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  // Runs the whole query: cb collects this code's own hits and Bullet's in the same pass.
  impl_->world.rayTest(bt(from), bt(to), cb);
  const Body* own = cb.best_body;
  // Both fractions run along the same segment and so compare directly. A tie goes to the exact
  // test.
  if (own && (!cb.hasHit() || cb.best_t <= cb.m_closestHitFraction)) {
    out.hit = true;
    out.position = from + (to - from) * cb.best_t;
    out.normal = safe_normalize(cb.best_normal);
    out.user = own->user;
    // The Bullet object's user index holds the body id.
    out.body = own->obj->getUserIndex();
    return out;
  }
  if (!cb.hasHit()) return out;
  const Body* b = impl_->of(cb.m_collisionObject);
  if (!b) return out;
  out.hit = true;
  out.position = gl(cb.m_hitPointWorld);
  out.normal = safe_normalize(gl(cb.m_hitNormalWorld));
  out.user = b->user;
  out.body = cb.m_collisionObject->getUserIndex();
  return out;
}


}  // namespace plat
