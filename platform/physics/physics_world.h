#pragma once

// Collision world for the platform: static boxes and height fields, trigger
// areas, and kinematic character bodies that move by sliding along contacts.
// No dynamics: nothing here is pushed around by forces.
//
// Conventions
// - Units are metres, +y is up unless a move says otherwise.
// - Transforms are rigid: any scale in a mat4 is dropped (sizes come from the
//   shape arguments).
// - Layers and masks are 32 bit sets. A ray with mask M hits a body when
//   (body.layer & M) != 0. A kinematic body with mask M collides with another
//   body when (other.layer & M) != 0. A body with layer 0 is never hit.
// - A kinematic body's position is the centre of its shape. Cylinders and
//   capsules stand upright along local +y; `height` is the full height, ends
//   included for the capsule (so a capsule of radius r and height h reaches
//   h/2 above and below its centre; h < 2r gives a sphere).
// - A height field of W x D samples lies 1 m apart, rows along z: sample
//   (i, j) is heights[j*W + i] at local x = i - (W-1)/2, z = j - (D-1)/2, and
//   local height exactly heights[j*W + i] (the body origin is the grid centre
//   at height 0). It is hit from both sides; a ray's normal faces the ray.
//   Outside the grid there is nothing.
// - Rays: a ray whose start point lies inside (or on the surface of) a
//   box, sphere, cylinder or capsule ignores that body and goes on to
//   whatever lies beyond. Sweeps of a mover skip such a body too (a mover
//   cannot get stuck in a box it was placed into); penetration recovery at
//   the start of each move pushes it out instead.
// - Movers collide with static boxes, height fields and other kinematic
//   bodies, never with areas, and never push one another. An area's mask is
//   only stored.

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

namespace plat {

using BodyId = int;
inline constexpr BodyId kInvalidBody = -1;

// How each height field cell is cut into two triangles. Drawn terrain must
// use the same cut or the feet float or sink between samples.
//
// Cell (i, j)..(i+1, j+1) is split along the diagonal from (i+1, j) to
// (i, j+1), i.e. from (+x, -z) to (-x, +z):
//   triangle A = (i, j), (i, j+1), (i+1, j)       [covers fx + fz <= 1]
//   triangle B = (i+1, j), (i, j+1), (i+1, j+1)   [covers fx + fz >= 1]
// with fx, fz the fractional position inside the cell.
enum class HeightfieldDiagonal { XPlusToZPlus };
inline constexpr HeightfieldDiagonal kHeightfieldDiagonal = HeightfieldDiagonal::XPlusToZPlus;

// Height of the collision surface at fractional sample coordinates (si, sj),
// using exactly the triangles above (not bilinear). Coordinates are clamped to
// the grid; a bad grid (size mismatch or < 2 samples a side) gives 0.
float heightfield_surface_height(const std::vector<float>& heights, int width, int depth,
                                 float si, float sj);

struct RayHit {
  bool hit = false;
  glm::vec3 position{0.0f};
  glm::vec3 normal{0.0f};
  void* user = nullptr;
  BodyId body = kInvalidBody;
};

struct Contact {
  glm::vec3 position{0.0f};
  glm::vec3 normal{0.0f};  // points away from the other body, toward the mover
  void* user = nullptr;
  BodyId body = kInvalidBody;
};

struct MoveResult {
  glm::vec3 position{0.0f};  // new shape centre
  glm::vec3 velocity{0.0f};  // velocity left after sliding
  bool on_floor = false;
  glm::vec3 floor_normal{0.0f};  // zero when not on the floor
  std::vector<Contact> contacts;
};

// How a mover moves. The floor snap keeps a body walking down slopes and off
// low steps on the ground instead of launching it into a short fall: after
// the slide, a body that was on the floor before the move and is not moving
// up is pulled down along -up by up to floor_snap_length onto a floor within
// the slope limit (sliding down steep faces on the way, as a rounded bottom
// rolls off an edge). With no floor within reach it stays where the slide
// left it.
struct MoveOptions {
  glm::vec3 up{0.0f, 1.0f, 0.0f};
  // On a floor, the part of the motion along -up is dropped instead of slid,
  // so a body pressed down at rest stays put on a slope.
  bool stop_on_slope = false;
  // A contact is a floor when its normal is within this angle of `up`.
  float floor_max_angle_deg = 45.0f;
  float floor_snap_length = 0.0f;  // metres; 0 turns the snap off
  bool was_on_floor = false;       // the body's floor contact after its last move
  int max_slides = 4;
};

struct AreaShape {
  enum class Kind { Box, Sphere };
  Kind kind = Kind::Box;
  glm::vec3 half_extents{0.5f};
  float radius = 0.5f;
  static AreaShape box(glm::vec3 half) { return {Kind::Box, half, 0.0f}; }
  static AreaShape sphere(float r) { return {Kind::Sphere, glm::vec3(0.0f), r}; }
};

class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // All adders return kInvalidBody for unusable arguments (non-finite or
  // non-positive sizes, a height list that does not match width x depth).
  BodyId add_static_box(const glm::mat4& xform, glm::vec3 half_extents, uint32_t layer,
                        uint32_t mask, void* user);
  // Non-finite heights count as min_h; min_h/max_h are widened to cover the
  // data. The world keeps its own copy of the heights.
  BodyId add_static_heightfield(const glm::mat4& xform, int width, int depth,
                                const std::vector<float>& heights, float min_h, float max_h,
                                uint32_t layer, uint32_t mask, void* user);
  // Only rays asked with hit_areas see areas; movers pass through them.
  BodyId add_area(const glm::mat4& xform, AreaShape shape, uint32_t layer, uint32_t mask,
                  void* user);
  BodyId add_kinematic_cylinder(float radius, float height, uint32_t layer = 1,
                                uint32_t mask = 1, void* user = nullptr);
  BodyId add_kinematic_capsule(float radius, float height, uint32_t layer = 1,
                               uint32_t mask = 1, void* user = nullptr);

  // Unknown ids are ignored (getters give identity / 0 / nullptr).
  void set_transform(BodyId id, const glm::mat4& xform);
  glm::mat4 transform(BodyId id) const;
  glm::vec3 position(BodyId id) const;
  void remove(BodyId id);
  void set_layer_mask(BodyId id, uint32_t layer, uint32_t mask);
  uint32_t layer(BodyId id) const;
  uint32_t mask(BodyId id) const;
  void* user(BodyId id) const;
  bool valid(BodyId id) const;
  int body_count() const;

  // Closest hit along from->to. Bodies whose user pointer is in exclude_users
  // are skipped (a null entry excludes nothing).
  RayHit ray_cast(glm::vec3 from, glm::vec3 to, uint32_t mask,
                  const std::vector<void*>& exclude_users = {}, bool hit_areas = false) const;

  // Moves a kinematic body by velocity*dt, sliding along what it touches
  // (see MoveOptions). Non-kinematic or unknown ids, or a non-finite input,
  // give a result at the body's current place with zero velocity.
  MoveResult move_and_slide(BodyId id, glm::vec3 velocity, float dt, const MoveOptions& opt);
  MoveResult move_and_slide(BodyId id, glm::vec3 velocity, float dt,
                            glm::vec3 up = {0.0f, 1.0f, 0.0f}, bool stop_on_slope = false,
                            float floor_max_angle_deg = 45.0f, int max_slides = 4);

  // Gap kept between a mover and what it touches, in metres.
  static constexpr float kSkin = 0.002f;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace plat
