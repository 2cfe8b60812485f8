#pragma once
// An actor's collision body: one kinematic upright cylinder or capsule that moves by
// sliding along contacts, placed by the actor's origin (its feet) rather than the shape's
// centre. Player and bots move only through here, so the physics behind it is one place.
#include <cstdint>
#include <vector>
#include "platform/math.h"
#include "platform/object.h"
#include "platform/physics/physics_world.h"

namespace game {

struct SlideContact {
    plat::vec3 position{0.0f};
    plat::vec3 normal{0.0f};          // away from what was touched, toward the actor
    plat::Object* collider = nullptr; // the body's owner object, when it has one
};

struct SlideResult {
    plat::vec3 origin{0.0f};          // the actor's new origin
    plat::vec3 velocity{0.0f};        // velocity left after sliding
    bool on_floor = false;
    plat::vec3 floor_normal{0.0f};    // zero when not on the floor
    std::vector<SlideContact> contacts;
};

struct SlideOptions {
    bool stop_on_slope = false;       // pressed down at rest on a slope, stay put
    // After a move that ends off the floor, look this far down for it and stand on it
    // (0: no snap). Keeps a body on the ground walking down slopes and small steps.
    float snap = 0.0f;
};

class ActorBody {
public:
    enum class Shape { Cylinder, Capsule };
    ActorBody() = default;
    ~ActorBody();
    ActorBody(const ActorBody&) = delete;
    ActorBody& operator=(const ActorBody&) = delete;

    // The shape stands along +y; height is the full height (capsule ends included) and
    // centre_y lies above the origin. False (and no body) for unusable sizes.
    bool create(Shape shape, float radius, float height, float centre_y, plat::Object* owner,
                uint32_t layer = 1, uint32_t mask = 1);
    void destroy();
    bool valid() const;
    float centre_y() const { return centre_y_; }
    float radius() const { return radius_; }
    float height() const { return height_; }
    Shape shape() const { return shape_; }

    void place(const plat::vec3& origin);
    plat::vec3 origin() const;
    SlideResult slide(const plat::vec3& origin, const plat::vec3& velocity, float dt, const SlideOptions& opt);
    void set_layer_mask(uint32_t layer, uint32_t mask);

private:
    plat::BodyId id_ = plat::kInvalidBody;
    Shape shape_ = Shape::Cylinder;
    float radius_ = 0.0f, height_ = 0.0f, centre_y_ = 0.0f;
};

} // namespace game
