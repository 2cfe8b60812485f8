/*
 * Drives PhysicsWorld directly, without a scene tree: ray casts against boxes, areas and height
 * fields, then character movement through move_and_slide. Expected positions and normals are
 * worked out by hand from the geometry, and hits are identified by body id or by a tag address
 * given as the user pointer. Height field results are also compared with
 * heightfield_surface_height, so rays, movers and that function must agree on one triangulation.
 * Movement tests run at a fixed step through Mover, which feeds the velocity and floor state of
 * one move into the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/physics/physics_world.h"

using plat::BodyId;
using plat::PhysicsWorld;
using plat::RayHit;

namespace {

// Layer and mask arguments in these tests are bit values such as 1, 2 and 4, not indices. This
// mask has bits 0 to 30 set.
constexpr uint32_t kAll = 2147483647u;  // layers 1 to 31

glm::mat4 at(glm::vec3 p) { return glm::translate(glm::mat4(1.0f), p); }

// A small field whose sides differ so that row order matters.
struct Field {
  // Samples along x and along z. Heights are stored row by row, so sample (i, j) is h[j * w + i].
  int w, d;
  std::vector<float> h;
  glm::vec3 origin;
};

// Adds a wave along x, a ramp along z and a sawtooth, so neighbouring samples rarely share a plane
// and swapped axes show up. Sample (1, 0) is 0.7 * sin(0.9) + 0 + 2 * 0.3, about 1.148.
Field make_field(int w, int d, glm::vec3 origin) {
  Field f{w, d, std::vector<float>(static_cast<size_t>(w) * d), origin};
  for (int j = 0; j < d; ++j)
    for (int i = 0; i < w; ++i)
      f.h[static_cast<size_t>(j) * w + i] =
          0.7f * std::sin(0.9f * i) + 0.25f * j + ((i * 7 + j * 3) % 5) * 0.3f;
  return f;
}

// Maps grid coordinates to world space with one unit per cell and the grid's centre on the origin.
// With w = 9, si runs from 0 to 8 and x from -4 to +4. The y returned is the origin's; callers add
// the height themselves.
glm::vec3 sample_world(const Field& f, float si, float sj) {
  return f.origin + glm::vec3(si - 0.5f * (f.w - 1), 0.0f, sj - 0.5f * (f.d - 1));
}

// Box on a floor plus a separate height field; the world used by the ray table.
struct RayScene {
  // The bodies' user pointers are the addresses of the tags below, so a scene must stay where it
  // was built; a copy's bodies would still point at the first scene's tags.
  PhysicsWorld world;
  int box_tag = 0, floor_tag = 0, area_tag = 0, field_tag = 0;
  BodyId box, floor, area, field_id;
  Field field = make_field(9, 6, {100.0f, 3.0f, -50.0f});
  RayScene() {
    // Sizes are half extents, so the box spans y 0 to 2, the floor's top is at -2 and the area's
    // top at 1.5. The three sit on layer bits 2, 1 and 4, which lets a mask single them out. The
    // field is 100 units away, clear of the rays in the table.
    box = world.add_static_box(at({0, 1, 0}), {1, 1, 1}, 2, 1, &box_tag);
    floor = world.add_static_box(at({0, -2.5f, 0}), {5, 0.5f, 5}, 1, 1, &floor_tag);
    area = world.add_area(at({-3, 1, 3}), plat::AreaShape::sphere(0.5f), 4, 0, &area_tag);
    // The stated range of -1 to 1 is narrower than the data: sample (0, 5) is already 1.25. Tests
    // using this scene therefore also cover heights above the range.
    field_id = world.add_static_heightfield(at(field.origin), field.w, field.d, field.h, -1.0f,
                                            1.0f, 1, 1, &field_tag);
  }
};

}  // namespace

TEST(PhysicsRay, TableAgainstBoxFloorAndArea) {
  RayScene s;
  ASSERT_NE(s.box, plat::kInvalidBody);
  ASSERT_NE(s.floor, plat::kInvalidBody);
  ASSERT_NE(s.area, plat::kInvalidBody);
  struct Case {
    std::string name;
    glm::vec3 from, to;
    uint32_t mask;
    std::vector<void*> exclude;
    bool areas;
    std::optional<BodyId> body;  // nullopt: no hit
    float y;
    glm::vec3 normal;
  };
  // A ray that starts inside a shape, or on its face, ignores that shape and goes on to the next.
  // The edge case leaves its normal at zero, meaning unchecked, because at x = 1 the top and the
  // side face both fit.
  const std::vector<Case> cases = {
      {"down on box top", {0.3f, 5, 0.2f}, {0.3f, -5, 0.2f}, kAll, {}, false, s.box, 2.0f, {0, 1, 0}},
      {"box top near edge", {0.995f, 5, -0.5f}, {0.995f, -5, -0.5f}, kAll, {}, false, s.box, 2.0f, {0, 1, 0}},
      {"box top on edge", {1.0f, 5, 0.0f}, {1.0f, -5, 0.0f}, kAll, {}, false, s.box, 2.0f, {}},
      {"beside box hits floor", {1.05f, 5, 0}, {1.05f, -5, 0}, kAll, {}, false, s.floor, -2.0f, {0, 1, 0}},
      {"beside everything", {7, 5, 0}, {7, -5, 0}, kAll, {}, false, std::nullopt, 0, {}},
      {"inside box goes on to floor", {0, 1, 0}, {0, -5, 0}, kAll, {}, false, s.floor, -2.0f, {0, 1, 0}},
      {"inside box upward hits nothing", {0, 1, 0}, {0, 8, 0}, kAll, {}, false, std::nullopt, 0, {}},
      {"on box top face counts as inside", {0, 2, 0}, {0, -5, 0}, kAll, {}, false, s.floor, -2.0f, {0, 1, 0}},
      {"box layer masked out", {0, 5, 0}, {0, -5, 0}, kAll & ~2u, {}, false, s.floor, -2.0f, {0, 1, 0}},
      {"mask with no layer", {0, 5, 0}, {0, -5, 0}, 8u, {}, false, std::nullopt, 0, {}},
      {"box excluded by user", {0, 5, 0}, {0, -5, 0}, kAll, {&s.box_tag}, false, s.floor, -2.0f, {0, 1, 0}},
      {"both excluded", {0, 5, 0}, {0, -5, 0}, kAll, {&s.box_tag, &s.floor_tag}, false, std::nullopt, 0, {}},
      {"side of box", {-5, 1.5f, 0.3f}, {5, 1.5f, 0.3f}, kAll, {}, false, s.box, 1.5f, {-1, 0, 0}},
      {"area skipped by default", {-3, 5, 3}, {-3, -5, 3}, kAll, {}, false, s.floor, -2.0f, {0, 1, 0}},
      {"area hit when asked", {-3, 5, 3}, {-3, -5, 3}, kAll, {}, true, s.area, 1.5f, {0, 1, 0}},
      {"inside area ignores it", {-3, 1, 3}, {-3, -5, 3}, kAll, {}, true, s.floor, -2.0f, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RayHit h = s.world.ray_cast(c.from, c.to, c.mask, c.exclude, c.areas);
    // Stops the test on a mismatch, so the dereference of c.body below is reached only when a body
    // is expected. A miss must also leave the body invalid and the user null.
    ASSERT_EQ(h.hit, c.body.has_value());
    if (!h.hit) {
      EXPECT_EQ(h.body, plat::kInvalidBody);
      EXPECT_EQ(h.user, nullptr);
      continue;
    }
    EXPECT_EQ(h.body, *c.body);
    EXPECT_EQ(h.user, s.world.user(*c.body));
    // Vertical rays are checked against the case's y. The only other ray that hits is the one at
    // the box's side, so the else branch has its x of -1 built in; a new sideways case that hits
    // elsewhere needs this branch changed.
    if (c.from.x == c.to.x && c.from.z == c.to.z) {
      EXPECT_NEAR(h.position.y, c.y, 1e-3f);
      EXPECT_NEAR(h.position.x, c.from.x, 1e-4f);
    } else {
      EXPECT_NEAR(h.position.x, -1.0f, 1e-3f);
    }
    // A dot product above 0.999 allows a tilt of about 2.6 degrees.
    if (c.normal != glm::vec3(0.0f)) {
      EXPECT_GT(glm::dot(h.normal, c.normal), 0.999f);
    }
    EXPECT_NEAR(glm::length(h.normal), 1.0f, 1e-4f);
  }
}

TEST(PhysicsRay, DegenerateRaysAndRemovedBodies) {
  RayScene s;
  // A ray with no length, one with a NaN coordinate and one with an empty mask all report a miss.
  EXPECT_FALSE(s.world.ray_cast({0, 5, 0}, {0, 5, 0}, kAll, {}).hit);
  EXPECT_FALSE(s.world.ray_cast({0, NAN, 0}, {0, -5, 0}, kAll, {}).hit);
  EXPECT_FALSE(s.world.ray_cast({0, 5, 0}, {0, -5, 0}, 0u, {}).hit);
  s.world.remove(s.box);
  s.world.remove(s.box);  // twice is harmless
  EXPECT_FALSE(s.world.valid(s.box));
  RayHit h = s.world.ray_cast({0, 5, 0}, {0, -5, 0}, kAll, {});
  ASSERT_TRUE(h.hit);
  EXPECT_EQ(h.body, s.floor);
  // Half a unit of thickness puts the top at -10. The ray below has to reach further than the
  // earlier one, which ended at -5.
  s.world.set_transform(s.floor, at({0, -10.5f, 0}));
  h = s.world.ray_cast({0, 5, 0}, {0, -20, 0}, kAll, {});
  ASSERT_TRUE(h.hit);
  EXPECT_NEAR(h.position.y, -10.0f, 1e-3f);
  // Unknown ids are ignored.
  s.world.set_transform(999, at({0, 0, 0}));
  s.world.set_layer_mask(-4, 1, 1);
  s.world.remove(12345);
  EXPECT_EQ(s.world.user(999), nullptr);
}

TEST(PhysicsRay, BadShapesAreRefused) {
  PhysicsWorld w;
  EXPECT_EQ(w.add_static_box(at({0, 0, 0}), {0, 1, 1}, 1, 1, nullptr), plat::kInvalidBody);
  EXPECT_EQ(w.add_static_box(at({0, 0, 0}), {NAN, 1, 1}, 1, 1, nullptr), plat::kInvalidBody);
  // A 4 by 4 grid needs 16 heights and gets 15. The next grid is one sample wide and so has no
  // cell to form a surface.
  EXPECT_EQ(w.add_static_heightfield(at({0, 0, 0}), 4, 4, std::vector<float>(15), 0, 1, 1, 1, nullptr),
            plat::kInvalidBody);
  EXPECT_EQ(w.add_static_heightfield(at({0, 0, 0}), 1, 4, std::vector<float>(4), 0, 1, 1, 1, nullptr),
            plat::kInvalidBody);
  EXPECT_EQ(w.add_area(at({0, 0, 0}), plat::AreaShape::sphere(-1.0f), 1, 1, nullptr), plat::kInvalidBody);
  EXPECT_EQ(w.add_kinematic_capsule(0.3f, -1.0f), plat::kInvalidBody);
  EXPECT_EQ(w.body_count(), 0);
  // Heights outside the stated range and non-finite heights stay safe.
  std::vector<float> h = {0, 5, NAN, -3};
  BodyId id = w.add_static_heightfield(at({0, 0, 0}), 2, 2, h, 0, 1, 1, 1, nullptr);
  ASSERT_NE(id, plat::kInvalidBody);
  // On a 2 by 2 grid this point is sample (1, 0), whose height is 5. The hit must read 5 although
  // the stated range ends at 1, so heights are not clamped to it.
  RayHit r = w.ray_cast({0.5f, 20, -0.5f}, {0.5f, -20, -0.5f}, kAll, {});
  ASSERT_TRUE(r.hit);
  EXPECT_NEAR(r.position.y, 5.0f, 1e-3f);
}

TEST(PhysicsHeightfield, SamplesAtGridPointsMatchHeights) {
  // Odd and even sides: the grid centre is the body origin either way.
  for (auto [w, d] : {std::pair{9, 6}, std::pair{8, 11}}) {
    PhysicsWorld world;
    Field f = make_field(w, d, {100.0f, 3.0f, -50.0f});
    int tag = 0;
    BodyId id = world.add_static_heightfield(at(f.origin), w, d, f.h, -1, 1, 1, 1, &tag);
    ASSERT_NE(id, plat::kInvalidBody);
    for (int j = 0; j < d; ++j)
      for (int i = 0; i < w; ++i) {
        glm::vec3 p = sample_world(f, static_cast<float>(i), static_cast<float>(j));
        // Grid points are where triangles meet, and the outer ones lie on the field's border, so a
        // hit test that leaves gaps along edges would miss here.
        RayHit r = world.ray_cast(p + glm::vec3(0, 50, 0), p - glm::vec3(0, 50, 0), kAll, {});
        ASSERT_TRUE(r.hit) << i << "," << j;
        EXPECT_NEAR(r.position.y, f.h[static_cast<size_t>(j) * w + i] + f.origin.y, 1e-4f)
            << i << "," << j;
        EXPECT_EQ(r.user, &tag);
      }
  }
}

TEST(PhysicsHeightfield, BetweenSamplesFollowsTheDocumentedTriangles) {
  RayScene s;
  const Field& f = s.field;
  int bilinear_differs = 0;
  // The steps do not divide a cell evenly, so the points fall at varied places in both triangles
  // of a cell.
  for (float sj = 0.0f; sj <= f.d - 1; sj += 0.37f)
    for (float si = 0.0f; si <= f.w - 1; si += 0.29f) {
      glm::vec3 p = sample_world(f, si, sj);
      RayHit r = s.world.ray_cast(p + glm::vec3(0, 50, 0), p - glm::vec3(0, 50, 0), kAll, {});
      ASSERT_TRUE(r.hit);
      float tri = plat::heightfield_surface_height(f.h, f.w, f.d, si, sj);
      EXPECT_NEAR(r.position.y, tri + f.origin.y, 1e-4f) << si << "," << sj;
      // Without the limit, a point on the last sample would start a cell there and read one column
      // or row too far. At si = 8 with w = 9 it gives cell 7 and a fraction of 1.
      int i = std::min(static_cast<int>(si), f.w - 2), j = std::min(static_cast<int>(sj), f.d - 2);
      float fx = si - i, fz = sj - j;
      auto H = [&](int x, int z) { return f.h[static_cast<size_t>(z) * f.w + x]; };
      float bil = (H(i, j) * (1 - fx) + H(i + 1, j) * fx) * (1 - fz) +
                  (H(i, j + 1) * (1 - fx) + H(i + 1, j + 1) * fx) * fz;
      if (std::fabs(bil - tri) > 0.05f) ++bilinear_differs;
    }
  EXPECT_GT(bilinear_differs, 10);  // the table really tells triangles from bilinear
}

TEST(PhysicsHeightfield, DiagonalRunsFromPlusXToPlusZ) {
  // One raised corner per case; the cell centre lies on the diagonal, so it
  // reads the mean of the two diagonal corners.
  struct Case {
    int corner;  // 0:(0,0) 1:(1,0) 2:(0,1) 3:(1,1)
    float centre;
  };
  // The diagonal joins corners 1 and 2, so raising either gives (1 + 0) / 2 = 0.5 at the centre,
  // and raising 0 or 3 gives 0. A bilinear surface would read 0.25 in all four cases.
  for (Case c : {Case{0, 0.0f}, Case{1, 0.5f}, Case{2, 0.5f}, Case{3, 0.0f}}) {
    SCOPED_TRACE(c.corner);
    std::vector<float> h(4, 0.0f);
    h[c.corner] = 1.0f;
    PhysicsWorld w;
    ASSERT_NE(w.add_static_heightfield(at({0, 0, 0}), 2, 2, h, 0, 1, 1, 1, nullptr), plat::kInvalidBody);
    RayHit r = w.ray_cast({0, 5, 0}, {0, -5, 0}, kAll, {});
    ASSERT_TRUE(r.hit);
    EXPECT_NEAR(r.position.y, c.centre, 1e-4f);
    EXPECT_NEAR(plat::heightfield_surface_height(h, 2, 2, 0.5f, 0.5f), c.centre, 1e-6f);
    // A point off the diagonal toward (0,0) lies in triangle A only.
    RayHit q = w.ray_cast({-0.3f, 5, -0.3f}, {-0.3f, -5, -0.3f}, kAll, {});
    ASSERT_TRUE(q.hit);
    // Half a cell lies between body and grid coordinates, so -0.3 becomes 0.2. With corner 0
    // raised the height is 1 - 0.2 - 0.2 = 0.6; with corner 3 raised it is 0, since that corner is
    // not part of this triangle.
    EXPECT_NEAR(q.position.y, plat::heightfield_surface_height(h, 2, 2, 0.2f, 0.2f), 1e-4f);
  }
  EXPECT_EQ(plat::kHeightfieldDiagonal, plat::HeightfieldDiagonal::XPlusToZPlus);
}

TEST(PhysicsHeightfield, MoversSeeTheSameTrianglesAsRays) {
  // Rays are intersected by our own code, movers by the collision library:
  // a tiny ball dropped onto a cell must land on the documented triangles.
  std::vector<float> h = {0.5f, 0, 0, 0};  // corner (0,0) raised, a floor-gentle 35 degrees
  struct Case {
    float si, sj;
  };
  for (Case c : {Case{0.5f, 0.5f}, Case{0.2f, 0.2f}, Case{0.75f, 0.6f}, Case{0.3f, 0.45f}}) {
    SCOPED_TRACE(testing::Message() << c.si << "," << c.sj);
    PhysicsWorld w;
    w.add_static_heightfield(glm::mat4(1.0f), 2, 2, h, 0, 1, 1, 1, nullptr);
    const float r = 0.01f;
    // The height includes the rounded ends, so a height of 2 * r leaves no straight part and the
    // capsule is a ball.
    BodyId ball = w.add_kinematic_capsule(r, 2 * r, 1, 1, nullptr);
    w.set_transform(ball, at({c.si - 0.5f, 1.5f, c.sj - 0.5f}));
    // One step at 120 per second covers 2 units, enough to reach every surface point from 1.5.
    // Stopping on slopes matters because the result is compared with the surface under the drop
    // point, which holds only if the ball does not slide off it.
    plat::MoveResult m = w.move_and_slide(ball, {0, -120, 0}, 1.0f / 60.0f, {0, 1, 0}, true);
    ASSERT_FALSE(m.contacts.empty());
    // On the 35 degree face the centre sits r / cos(35), about 0.012, above the point directly
    // below it. The bounds allow 0.005 to 0.025.
    float surface = plat::heightfield_surface_height(h, 2, 2, c.si, c.sj);
    // The ball rests a little higher than its radius on a tilted face.
    EXPECT_GT(m.position.y, surface + r - 0.005f);
    EXPECT_LT(m.position.y, surface + 2.0f * r + 0.005f);
  }
}

TEST(PhysicsHeightfield, RayFromAboveHighestToBelowLowestAlwaysHits) {
  RayScene s;
  const Field& f = s.field;
  // Triangles never rise above their highest corner or fall below their lowest, so a ray from just
  // over the highest sample to just under the lowest has to cross the surface at any point inside
  // the grid.
  float lo = 1e9f, hi = -1e9f;
  for (float v : f.h) lo = std::min(lo, v), hi = std::max(hi, v);
  for (float sj = 0.05f; sj < f.d - 1; sj += 0.5f)
    for (float si = 0.05f; si < f.w - 1; si += 0.5f) {
      glm::vec3 p = sample_world(f, si, sj);
      RayHit r = s.world.ray_cast({p.x, f.origin.y + hi + 0.05f, p.z}, {p.x, f.origin.y + lo - 0.05f, p.z},
                                  kAll, {});
      ASSERT_TRUE(r.hit) << si << "," << sj;
      EXPECT_EQ(r.body, s.field_id);
      EXPECT_GT(r.normal.y, 0.0f);
    }
}

TEST(PhysicsHeightfield, IslandSizedGridIsCentredOnItsBody) {
  constexpr int n = 513;
  std::vector<float> h(static_cast<size_t>(n) * n);
  // Sample (300, 17) is 0.44 + 0.034 + 0.1 = 0.574: the low two bits of 300 and 17 differ by 1,
  // which adds one step of 0.1.
  for (int iz = 0; iz < n; ++iz)
    for (int ix = 0; ix < n; ++ix)
      h[static_cast<size_t>(iz) * n + ix] = 0.01f * (ix - 256) + 0.002f * iz + ((ix ^ iz) & 3) * 0.1f;
  PhysicsWorld w;
  BodyId id = w.add_static_heightfield(glm::mat4(1.0f), n, n, h, -5, 5, 1, 1, nullptr);
  ASSERT_NE(id, plat::kInvalidBody);
  h.assign(h.size(), 0.0f);  // the world keeps its own copy
  for (auto [ix, iz] : {std::pair{0, 0}, std::pair{512, 0}, std::pair{0, 512}, std::pair{256, 256},
                        std::pair{300, 17}, std::pair{511, 400}}) {
    // With 513 samples a side, the middle one, 256, lies on the body's origin. The wanted height
    // is computed again from the formula because h has just been zeroed.
    float x = ix - 256.0f, z = iz - 256.0f;
    float want = 0.01f * (ix - 256) + 0.002f * iz + ((ix ^ iz) & 3) * 0.1f;
    // Same query shape as the collision-height probe: from just above, 6 m down.
    RayHit r = w.ray_cast({x, want + 0.05f, z}, {x, want - 6.0f, z}, kAll, {});
    ASSERT_TRUE(r.hit) << ix << "," << iz;
    EXPECT_NEAR(r.position.y, want, 1e-4f) << ix << "," << iz;
  }
}

// ---- move and slide --------------------------------------------------------

namespace {

constexpr float kDt = 1.0f / 60.0f;

// Stands in for a character controller. It keeps the velocity and floor state between steps and
// holds the world by reference, so the world must outlive it.
struct Mover {
  Mover(PhysicsWorld& world, BodyId body) : w(world), id(body) {}
  PhysicsWorld& w;
  BodyId id;
  glm::vec3 vel{0.0f};
  bool on_floor = false;
  plat::MoveResult last;
  // One character step: gravity or floor hold, then the move.
  void step(glm::vec3 horizontal, bool stop_on_slope = false) {
    vel.x = horizontal.x;
    vel.z = horizontal.z;
    // On the floor a small downward speed replaces gravity, so each move still presses into the
    // ground and finds it again. An upward velocity skips this branch and so is not cancelled. In
    // the air, gravity adds 0.3 to the fall speed per step.
    if (on_floor && vel.y <= 0.0f) {
      vel.y = -1.0f;
    } else {
      vel.y -= 18.0f * kDt;
    }
    last = w.move_and_slide(id, vel, kDt, {0, 1, 0}, stop_on_slope);
    // Taking the resulting velocity back keeps blocked motion from building up: falling speed ends
    // at the floor, and speed into a wall ends at the wall.
    vel = last.velocity;
    on_floor = last.on_floor;
  }
};

}  // namespace

TEST(PhysicsMove, FallingOntoAFloorLands) {
  PhysicsWorld w;
  int floor_tag = 0;
  w.add_static_box(at({0, -0.5f, 0}), {20, 0.5f, 20}, 1, 1, &floor_tag);
  BodyId p = w.add_kinematic_cylinder(0.34f, 1.7f, 1, 1, nullptr);
  ASSERT_NE(p, plat::kInvalidBody);
  w.set_transform(p, at({0, 3, 0}));
  Mover m{w, p};
  // The fall from 3 to 0.85 takes about half a second, some 30 steps, so 120 steps leave ample
  // time to settle.
  int landed_at = -1;
  for (int i = 0; i < 120; ++i) {
    m.step({0, 0, 0});
    if (m.on_floor && landed_at < 0) landed_at = i;
  }
  ASSERT_GE(landed_at, 0);
  EXPECT_TRUE(m.on_floor);
  // The body's origin is its middle, so it rests at half of 1.7. The two checks together allow a
  // small gap above the floor but no sinking into it.
  EXPECT_NEAR(w.position(p).y, 0.85f, 0.01f);
  EXPECT_GE(w.position(p).y, 0.85f);
  EXPECT_NEAR(m.last.floor_normal.y, 1.0f, 1e-3f);
  ASSERT_FALSE(m.last.contacts.empty());
  EXPECT_EQ(m.last.contacts[0].user, &floor_tag);
  EXPECT_NEAR(m.last.contacts[0].position.y, 0.0f, 0.01f);
  EXPECT_NEAR(m.vel.y, 0.0f, 1e-3f);
  // A capsule stands the same way: full height counts the rounded ends.
  BodyId c = w.add_kinematic_capsule(0.34f, 1.7f, 1, 1, nullptr);
  w.set_transform(c, at({3, 2, 0}));
  Mover mc{w, c};
  for (int i = 0; i < 120; ++i) mc.step({0, 0, 0});
  EXPECT_TRUE(mc.on_floor);
  EXPECT_NEAR(w.position(c).y, 0.85f, 0.01f);
}

TEST(PhysicsMove, WalkingIntoAWallSlidesAlongIt) {
  PhysicsWorld w;
  int wall_tag = 0;
  w.add_static_box(at({0, -0.5f, 0}), {20, 0.5f, 20}, 1, 1, nullptr);
  w.add_static_box(at({2, 1, 0}), {0.5f, 3, 20}, 1, 1, &wall_tag);  // face at x = 1.5
  BodyId p = w.add_kinematic_cylinder(0.34f, 1.7f, 1, 1, nullptr);
  w.set_transform(p, at({0, 0.86f, 0}));
  Mover m{w, p};
  bool touched = false;
  for (int i = 0; i < 60; ++i) {
    m.step({4, 0, 3});
    for (auto& c : m.last.contacts)
      if (c.user == &wall_tag) {
        touched = true;
        // Contact normals point from the touched body toward the mover, here to -x.
        EXPECT_LT(c.normal.x, -0.99f);
      }
  }
  glm::vec3 pos = w.position(p);
  EXPECT_TRUE(touched);
  EXPECT_TRUE(m.on_floor);
  EXPECT_LE(pos.x, 1.5f - 0.34f + 1e-3f);
  // The axis stops one radius short of the face, at 1.5 - 0.34 = 1.16. Unblocked, one second at 4
  // would have taken it to x = 4.
  EXPECT_GT(pos.x, 1.5f - 0.34f - 0.02f);
  EXPECT_GT(pos.z, 2.8f);  // kept most of its sideways speed
  EXPECT_NEAR(pos.y, 0.85f, 0.01f);
  EXPECT_NEAR(m.vel.x, 0.0f, 1e-3f);
}

TEST(PhysicsMove, WalkingUpAGentleHeightfieldSlopeKeepsFloor) {
  constexpr int n = 41;
  std::vector<float> h(n * n);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) h[j * n + i] = 0.2f * (i - 20);  // about 11 degrees, rising +x
  PhysicsWorld w;
  int ground = 0;
  w.add_static_heightfield(glm::mat4(1.0f), n, n, h, -4, 4, 1, 1, &ground);
  BodyId p = w.add_kinematic_cylinder(0.34f, 1.7f, 1, 1, nullptr);
  // The surface is y = 0.2 * x, so at x = -10 the ground is at -2. The body starts half its height
  // plus a gap of 0.3 above that and settles before walking.
  w.set_transform(p, at({-10, -2.0f + 0.85f + 0.3f, 0.3f}));
  Mover m{w, p};
  for (int i = 0; i < 30; ++i) m.step({0, 0, 0});
  ASSERT_TRUE(m.on_floor);
  for (int i = 0; i < 120; ++i) {
    m.step({3, 0, 0});
    ASSERT_TRUE(m.on_floor) << i;
    // The plane y = 0.2 * x has the normal (-0.2, 1, 0) divided by its length, the square root of
    // 1.04.
    EXPECT_NEAR(m.last.floor_normal.x, -0.2f / std::sqrt(1.04f), 1e-2f);
  }
  glm::vec3 pos = w.position(p);
  EXPECT_GT(pos.x, -10.0f + 5.0f);
  // A flat-bottomed cylinder rests on the uphill edge of its base.
  float rim = 0.2f * (pos.x + 0.34f);
  // The uphill edge of the base lies 0.34 * 0.2 = 0.068 above the ground under the axis, more than
  // the tolerance, so resting on the wrong point would fail.
  EXPECT_NEAR(pos.y, rim + 0.85f, 0.03f);
}

TEST(PhysicsMove, SteepSlopeAndWallStop) {
  PhysicsWorld w;
  w.add_static_box(at({0, -0.5f, 0}), {20, 0.5f, 20}, 1, 1, nullptr);
  // A 70 degree ramp rising toward +x whose foot is at x = 2.
  const float a = glm::radians(70.0f);
  // The ramp's centre is 3 units up the slope from the foot, which matches its half length, so its
  // lower end is at x = 2.
  glm::mat4 ramp = at({2.0f + 3.0f * std::cos(a), 3.0f * std::sin(a), 0}) *
                   glm::rotate(glm::mat4(1.0f), a, {0, 0, 1});
  // The slab is lowered by half its thickness in the ramp's own frame, which puts its top face,
  // not its middle, on the slope line.
  w.add_static_box(ramp * at({0, -0.25f, 0}), {3, 0.25f, 5}, 1, 1, nullptr);
  BodyId p = w.add_kinematic_cylinder(0.34f, 1.7f, 1, 1, nullptr);
  w.set_transform(p, at({0, 0.86f, 0}));
  Mover m{w, p};
  float max_y = 0.0f;
  for (int i = 0; i < 120; ++i) {
    m.step({4, 0, 0});
    max_y = std::max(max_y, w.position(p).y);
  }
  EXPECT_LT(max_y, 0.85f + 0.05f);  // no climbing
  EXPECT_LT(w.position(p).x, 2.0f);
  EXPECT_NEAR(m.vel.x, 0.0f, 0.05f);
  EXPECT_TRUE(m.on_floor);
}

TEST(PhysicsMove, StopOnSlopeHoldsStillOnASlope) {
  constexpr int n = 21;
  std::vector<float> h(n * n);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) h[j * n + i] = 0.6f * (i - 10);  // about 31 degrees
  // Both settings run on the same slope. The sliding run shows that the slope does move a body, so
  // standing still in the other run is due to the flag.
  for (bool stop : {true, false}) {
    SCOPED_TRACE(stop);
    PhysicsWorld w;
    w.add_static_heightfield(glm::mat4(1.0f), n, n, h, -6, 6, 1, 1, nullptr);
    BodyId p = w.add_kinematic_capsule(0.34f, 1.7f, 1, 1, nullptr);
    w.set_transform(p, at({0.0f, 0.85f + 0.4f, 0.0f}));
    Mover m{w, p};
    for (int i = 0; i < 30; ++i) m.step({0, 0, 0}, stop);
    ASSERT_TRUE(m.on_floor);
    glm::vec3 before = w.position(p);
    for (int i = 0; i < 120; ++i) m.step({0, 0, 0}, stop);
    glm::vec3 after = w.position(p);
    if (stop) {
      EXPECT_NEAR(after.x, before.x, 1e-3f);
      EXPECT_NEAR(after.y, before.y, 1e-3f);
    } else {
      EXPECT_LT(after.x, before.x - 0.05f);  // slid downhill
    }
  }
}

TEST(PhysicsMove, MasksAndPlacementInsideGeometry) {
  PhysicsWorld w;
  w.add_static_box(at({0, -0.5f, 0}), {20, 0.5f, 20}, 1, 1, nullptr);
  // The mover's mask is 1, so this wall does not block it until the mask is widened to 1 | 4
  // further down.
  w.add_static_box(at({2, 1, 0}), {0.5f, 3, 20}, 4, 1, nullptr);  // a wall on layer 4 only
  BodyId p = w.add_kinematic_cylinder(0.34f, 1.7f, 1, 1, nullptr);
  w.set_transform(p, at({0, 0.5f, 0}));  // sunk 0.35 into the floor
  Mover m{w, p};
  m.step({0, 0, 0});
  // A single step has to push the body out of the overlap, not just stop it from sinking further.
  EXPECT_GE(w.position(p).y, 0.85f - 1e-3f);
  for (int i = 0; i < 60; ++i) m.step({4, 0, 0});
  EXPECT_GT(w.position(p).x, 3.0f);  // walked through the wall it does not see
  w.set_layer_mask(p, 1, 1 | 4);
  w.set_transform(p, at({0, 0.86f, 0}));
  for (int i = 0; i < 60; ++i) m.step({4, 0, 0});
  // With the wall in its mask the mover stops near 1.5 - 0.34 = 1.16, where it had passed x = 3
  // before.
  EXPECT_LT(w.position(p).x, 1.2f);

  // Rays see kinematic bodies until their layer is cleared.
  int bot = 0;
  BodyId b = w.add_kinematic_capsule(0.34f, 1.7f, 1, 1, &bot);
  w.set_transform(b, at({-5, 0.9f, 0}));
  RayHit r = w.ray_cast({-10, 1.2f, 0}, {0, 1.2f, 0}, kAll, {});
  ASSERT_TRUE(r.hit);
  EXPECT_EQ(r.user, &bot);
  // The ray at y = 1.2 meets the capsule's straight side, which ends near 1.41, so the hit is
  // exactly one radius before its axis.
  EXPECT_NEAR(r.position.x, -5.34f, 1e-3f);
  w.set_layer_mask(b, 0, 0);
  EXPECT_FALSE(w.ray_cast({-10, 1.2f, 0}, {-4, 1.2f, 0}, kAll, {}).hit);

  // Bad ids and non-finite input do nothing.
  plat::MoveResult bad = w.move_and_slide(9999, {1, 0, 0}, kDt);
  EXPECT_FALSE(bad.on_floor);
  glm::vec3 here = w.position(p);
  bad = w.move_and_slide(p, {NAN, 0, 0}, kDt);
  EXPECT_EQ(w.position(p), here);
  // A refused move still reports the body's present position, so a caller that copies the result
  // back does not displace it.
  EXPECT_EQ(bad.position, here);
}

TEST(PhysicsRay, RotatedAndScaledBodiesUseTheirRigidFrame) {
  PhysicsWorld w;
  glm::mat4 turned = glm::rotate(at({0, 0, 0}), glm::radians(45.0f), {0, 1, 0});
  // Scale in the transform is dropped: the half extents give the size.
  BodyId box = w.add_static_box(glm::scale(turned, {3, 3, 3}), {1, 1, 1}, 1, 1, nullptr);
  RayHit r = w.ray_cast({-5, 0.2f, 0}, {5, 0.2f, 0}, kAll, {});
  ASSERT_TRUE(r.hit);
  EXPECT_EQ(r.body, box);
  // Turned by 45 degrees, the box points a vertical edge at the ray, at the square root of 2,
  // about 1.414. Had the scale of 3 been kept, the hit would be near -4.24.
  EXPECT_NEAR(r.position.x, -std::sqrt(2.0f), 1e-3f);
  EXPECT_NEAR(r.normal.y, 0.0f, 1e-4f);
  // Both faces that meet at that edge have a normal x of about -0.707, so either one passes.
  EXPECT_LT(r.normal.x, -0.7f);

  // A quarter turn about y: local +x (along a row) now points to world -z.
  std::vector<float> h = {0, 1, 2, 3, 4, 5};  // 3 wide, 2 deep
  BodyId f = w.add_static_heightfield(
      glm::rotate(at({50, 0, 0}), glm::radians(90.0f), {0, 1, 0}), 3, 2, h, 0, 5, 1, 1, nullptr);
  ASSERT_NE(f, plat::kInvalidBody);
  // Sample (i=2, j=0): local (1, 2, -0.5) -> world (50 - 0.5, 2, -1).
  RayHit s = w.ray_cast({49.5f, 9, -1}, {49.5f, -9, -1}, kAll, {});
  ASSERT_TRUE(s.hit);
  EXPECT_EQ(s.body, f);
  // Turned the opposite way, the same ray would land on sample (0, 1) and read 3.
  EXPECT_NEAR(s.position.y, 2.0f, 1e-4f);
}
