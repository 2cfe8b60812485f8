#pragma once
// What the actors of a match (the player and the bots) share: the hit interface, the
// services their match offers them, and a weak handle that reaches another object through
// one of those interfaces. Actors never hold each other strongly: every use goes through
// a handle that turns null once the other object is freed.
#include <string>
#include "platform/math.h"
#include "platform/object.h"

namespace game {

// Anything that can be hit. `from` is the actor that fired, or an empty handle.
class Hittable {
public:
    virtual ~Hittable() = default;
    virtual void take_damage(float amount, plat::Ref<plat::Object> from) = 0;
};

// The services a match offers its actors (the match implements it).
class ActorWorld {
public:
    virtual ~ActorWorld() = default;
    virtual void play_sfx(const std::string& name, float db = -8.0f) = 0;
    // Shot-trail hook: muzzle point and end point of one shot.
    virtual void tracer(const plat::vec3& from, const plat::vec3& to) = 0;
};

// Weak handle to an object seen through the interface I. Null when the object has gone or
// does not offer I.
template <class I> class WeakAs {
public:
    WeakAs() = default;
    WeakAs(plat::Object* o) : ref_(o) {}   // NOLINT: implicit, like plat::Ref
    I* get() const { return dynamic_cast<I*>(ref_.get()); }
    I* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    plat::Object* object() const { return ref_.get(); }
    void reset() { ref_.reset(); }
private:
    plat::Ref<plat::Object> ref_;
};

// The hit interface of an object, or null when it has none (walls, the ground).
inline Hittable* hittable(plat::Object* o) { return dynamic_cast<Hittable*>(o); }

} // namespace game
