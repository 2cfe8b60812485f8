/*
 * Wraps one kinematic body of the physics world and converts between the actor's origin and the
 * shape's centre, which lies centre_y_ higher. create must succeed before the rest has an effect;
 * without a live body the calls do nothing or return a plain default. slide places the body, moves
 * it and may then probe downward for a floor.
 */
#include "battle/actor_body.h"
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include "platform/physics_nodes.h"

namespace game {

using namespace plat;

ActorBody::~ActorBody() { destroy(); }

bool ActorBody::create(Shape shape, float radius, float height, float centre_y, Object* owner, uint32_t layer,
                       uint32_t mask) {
    // Frees an earlier body first, so calling create again does not leak it. If the new one fails,
    // the old one is gone as well.
    destroy();
    PhysicsWorld& w = physics_world();
    // Stored as an Object pointer because to_slide casts the user pointer back to exactly that
    // type.
    void* user = owner;
    id_ = shape == Shape::Capsule ? w.add_kinematic_capsule(radius, height, layer, mask, user)
                                  : w.add_kinematic_cylinder(radius, height, layer, mask, user);
    if (id_ == kInvalidBody) return false;
    shape_ = shape;
    radius_ = radius;
    height_ = height;
    centre_y_ = centre_y;
    return true;
}

void ActorBody::destroy() {
    if (id_ != kInvalidBody) physics_world().remove(id_);
    id_ = kInvalidBody;
}

// Also asks the world, since a stored id can outlive the body it named.
bool ActorBody::valid() const { return id_ != kInvalidBody && physics_world().valid(id_); }

void ActorBody::place(const vec3& origin) {
    if (!valid()) return;
    physics_world().set_transform(id_, glm::translate(mat4(1.0f), origin + vec3(0, centre_y_, 0)));
}

vec3 ActorBody::origin() const {
    if (!valid()) return vec3(0.0f);
    return physics_world().position(id_) - vec3(0, centre_y_, 0);
}

void ActorBody::set_layer_mask(uint32_t layer, uint32_t mask) {
    if (valid()) physics_world().set_layer_mask(id_, layer, mask);
}

static SlideResult to_slide(const MoveResult& m, float centre_y) {
    SlideResult r;
    r.origin = m.position - vec3(0, centre_y, 0);
    r.velocity = m.velocity;
    r.on_floor = m.on_floor;
    r.floor_normal = m.floor_normal;
    r.contacts.reserve(m.contacts.size());
    for (const Contact& c : m.contacts) r.contacts.push_back({c.position, c.normal, static_cast<Object*>(c.user)});
    return r;
}

SlideResult ActorBody::slide(const vec3& origin, const vec3& velocity, float dt, const SlideOptions& opt) {
    // Without a body the actor stays where it was, with zero velocity and off the floor.
    if (!valid()) {
        SlideResult r;
        r.origin = origin;
        return r;
    }
    place(origin);
    PhysicsWorld& w = physics_world();
    SlideResult r = to_slide(w.move_and_slide(id_, velocity, dt, vec3(0, 1, 0), opt.stop_on_slope), centre_y_);
    // Tests the requested velocity, so a jump is not pulled back down. dt must be positive because
    // the probe divides by it.
    if (opt.snap > 0.0f && !r.on_floor && velocity.y <= 0.0f && dt > 0.0f) {
        // Floor snap: probe straight down; keep the drop only when it ends on a floor.
        const mat4 before = w.transform(id_);
        // The speed is chosen to cover snap in one step: 0.3 over dt 0.1 gives 3 per second
        // downward.
        MoveResult down = w.move_and_slide(id_, vec3(0, -opt.snap / dt, 0), dt, vec3(0, 1, 0), true);
        if (down.on_floor) {
            SlideResult s = to_slide(down, centre_y_);
            // Takes the origin from the probe but not its velocity, which is merely the artificial
            // drop speed.
            r.origin = s.origin;
            r.on_floor = true;
            r.floor_normal = s.floor_normal;
            r.contacts.insert(r.contacts.end(), s.contacts.begin(), s.contacts.end());
            // Moving along the floor: drop the part of the velocity that points into it.
            const float into = glm::dot(r.velocity, r.floor_normal);
            if (into < 0.0f) r.velocity -= r.floor_normal * into;
        } else {
            w.set_transform(id_, before);
        }
    }
    return r;
}

} // namespace game
