// The player's shots and knife strikes: the aim ray from the camera, one ray per pellet
// from the first-person muzzle, and what they hit.
#include <cmath>
#include "battle/player.h"
#include "platform/physics_nodes.h"
#include "platform/random.h"

namespace game {

using namespace plat;

namespace {

constexpr uint32_t ALL_LAYERS = 0x7fffffffu;

// A node looks along its -Z axis. Dividing by the length removes any scale, and an axis scaled
// down to nothing gives world -Z instead of a division by zero.
vec3 forward_of(const Node3D* n) {
    const vec3 z = vec3(n->global_transform()[2]);
    const float l = glm::length(z);
    return l > 1e-8f ? -z / l : vec3(0, 0, -1);
}

} // namespace

// For a shot along (0, 0, -1) the cross product gives (1, 0, 0), the shooter's right; the fallback
// gives the same vector at yaw 0.
vec3 shot_side_axis(const vec3& d, float yaw_deg) {
    const vec3 side = glm::cross(d, vec3(0, 1, 0));
    const float l = glm::length(side);
    if (l > 1e-5f) return side / l;
    // A shot straight up or down has no side from the vertical: use the player's right.
    const float y = deg2rad(yaw_deg);
    return vec3(std::cos(y), 0.0f, -std::sin(y));
}

// Aims in two stages: a ray from the camera finds the point under the view centre, then the
// pellets fly from the muzzle toward it. The muzzle sits beside the camera, so firing parallel to
// the view would miss that point.
void Player::_fire_shot() {
    const WeaponRow& r = weapon_row(w_index);
    ++shots;
    if (OmniLight3D* f = flash.get()) f->light.energy = 3.2f;
    flash_t = 0.045f;

    const Camera3D* c = cam.get();
    const vec3 o = c ? c->global_position() : global_position() + vec3(0, 1.4f, 0);
    const vec3 f = c ? forward_of(c) : facing(yaw);
    const std::vector<Object*> self = _self_exclude();
    vec3 aim = o + f * r.range;
    if (SceneRayHit h = intersect_ray(o, aim, ALL_LAYERS, self, true); h.hit) aim = h.position;

    const vec3 m = muzzle ? muzzle->global_position() : global_position() + vec3(0, 1.4f, 0);
    const vec3 to_aim = aim - m;
    // Normalizing a zero vector gives NaN, so a muzzle lying on the aim point falls back to the
    // view direction.
    const vec3 d = glm::length(to_aim) > 1e-6f ? glm::normalize(to_aim) : f;
    const vec3 side = shot_side_axis(d, yaw), up(0, 1, 0);
    const float sp = r.spread + (sprint ? 0.02f : 0.0f);
    const vec3 trail_from = cam_mode == 1 ? m : global_position() + vec3(0, 1.4f, -0.5f);

    Rng& rng = global_rng();
    vec3 end = aim;
    for (int i = 0; i < r.pellets; ++i) {
        // Sideways and vertical spread are drawn separately: with sp 0.02 a pellet strays up to
        // about 1 m each way at 50 m.
        const float a = float(rng.randf_range(-sp, sp)), b = float(rng.randf_range(-sp, sp));
        vec3 dir = d + side * a + up * b;
        dir = glm::length(dir) > 1e-6f ? glm::normalize(dir) : d;
        const SceneRayHit h = intersect_ray(m, m + dir * r.range, ALL_LAYERS, self);
        if (h.hit) {
            end = h.position;
            if (Hittable* target = hittable(h.collider)) {
                target->take_damage(r.dmg, Ref<Object>(this));
                // Counts pellets, while shots counts trigger pulls, so hits can exceed shots.
                ++hits;
            }
        }
        if (ActorWorld* w = world.get()) w->tracer(trail_from, end);
    }
    if (ActorWorld* w = world.get()) w->play_sfx("gunshot", -6.0f);
}

// One ray straight from the camera, with the range and damage of the knife's row. A miss, or
// having no camera, still plays the sound.
void Player::_knife_strike() {
    const WeaponRow& r = WEAPONS[KNIFE_INDEX];
    if (const Camera3D* c = cam.get()) {
        const vec3 o = c->global_position();
        const SceneRayHit h = intersect_ray(o, o + forward_of(c) * r.range, ALL_LAYERS, _self_exclude());
        if (h.hit)
            if (Hittable* target = hittable(h.collider)) {
                target->take_damage(r.dmg, Ref<Object>(this));
                ++hits;
            }
    }
    if (ActorWorld* w = world.get()) w->play_sfx("hit", -4.0f);
}

} // namespace game
