/*
 * Advances the player's movement by one step: move_step picks the dead fall, the parachute drop or
 * the step on foot, in that order. Each branch sets a velocity, hands it to the world's slide and
 * keeps the velocity, floor flag and contacts that come back, which the next step and on_prop rely
 * on. The step on foot then applies the island's limits. It reads the roll clock without running
 * it, so the caller has to call advance_roll as well.
 */
#include "battle/player_move.h"
#include <algorithm>
#include <cmath>

namespace game {

using namespace plat;

// Yaw 0 gives (0, 0, -1) and yaw 90 gives (-1, 0, 0).
vec3 facing(float yaw_deg) {
    const float y = deg2rad(yaw_deg);
    return vec3(-std::sin(y), 0.0f, -std::cos(y));
}

bool stick_moving(const MoveState& s) { return glm::length(s.move_input) > 0.4f; }

float ground_speed(MoveState& s, float dt) {
    float speed = 1.5f * s.speed_mul;
    // From full, 24 a second reaches the limit of 4 after 4 s of sprinting.
    if (s.sprint && stick_moving(s) && s.stamina > 4.0f) {
        speed = 5.5f * s.speed_mul;
        s.stamina = std::max(0.0f, s.stamina - 24.0f * dt);
    } else {
        s.stamina = std::min(STAMINA_MAX, s.stamina + 15.0f * dt);
    }
    if (s.crouch) speed = 1.9f * s.speed_mul;
    return speed;
}

bool on_prop(const MoveState& s, const MoveWorld& w) {
    if (!s.on_floor) return false;
    // The first contact that faces mostly upward decides; walls are passed over.
    for (const SlideContact& c : s.last_slide.contacts)
        if (c.normal.y > 0.5f) return !w.is_terrain(c.collider.get());
    return false;
}

bool start_roll(MoveState& s) {
    if (s.roll_t > 0.0f || s.drop_phase || !s.alive || !s.on_floor) return false;
    s.roll_t = ROLL_TIME;
    // Fixed at the start, so turning during a roll doesn't steer it.
    s.roll_dir = facing(s.yaw);
    s.vel.y = 0.0f;
    s.land_t = 0.0f;
    return true;
}

bool advance_roll(MoveState& s, float dt) {
    if (s.roll_t <= 0.0f) return false;
    s.roll_t = std::max(0.0f, s.roll_t - dt);
    return s.roll_t <= 0.0f;
}

static void take_slide(MoveState& s, const SlideResult& r) {
    s.vel = r.velocity;
    s.on_floor = r.on_floor;
    s.last_slide = r;
}

static MoveOutcome dead_step(MoveState& s, float dt, MoveWorld& w) {
    s.vel.y -= GRAVITY * dt;
    // The slide's result is kept, so a body resting on the ground stops falling faster.
    take_slide(s, w.slide(s.vel, dt, {}));
    return {MoveBranch::Dead, false};
}

static MoveOutcome drop_step(MoveState& s, float dt, MoveWorld& w) {
    const vec3 f = facing(s.yaw) * DROP_GLIDE;
    s.vel.x = f.x;
    s.vel.z = f.z;
    // From rest the cap of 7 m/s is reached after about 1.7 s.
    s.vel.y = std::max(s.vel.y - DROP_GRAVITY * dt, -DROP_MAX_FALL);
    take_slide(s, w.slide(s.vel, dt, {}));
    MoveOutcome out{MoveBranch::Drop, false};
    if ((s.on_floor || w.origin().y <= DROP_END_Y) && s.vel.y <= 0.0f) {
        s.drop_phase = false;
        out.landed = true;
    }
    return out;
}

// The origin is read again before each rule, because the one before may have moved the body.
static void island_rules(MoveState& s, MoveWorld& w) {
    vec3 p = w.origin();
    const float r = std::sqrt(p.x * p.x + p.z * p.z);
    if (r > ISLAND_RADIUS) {
        ++s._over_steps;
        if (s._over_steps > 5) {
            const vec3 out_dir(p.x / r, 0.0f, p.z / r);
            // After five steps of grace the body is drawn back by at most 0.6 m a step: 152 m
            // becomes 151.4, 150.8, 150.2, then 150. Only outward speed is removed, so running
            // along the edge still works.
            p -= out_dir * std::min(r - ISLAND_RADIUS, 0.6f);
            const float outward = glm::dot(vec3(s.vel.x, 0, s.vel.z), out_dir);
            if (outward > 0.0f) {
                s.vel.x -= out_dir.x * outward;
                s.vel.z -= out_dir.z * outward;
            }
            w.set_origin(p);
        }
    } else {
        s._over_steps = 0;
    }
    p = w.origin();
    const float h = w.island_h(p.x, p.z);
    // Remembers the last spot with high enough ground; over deeper ground a body below sea level
    // and not on a prop is pulled toward it.
    if (h > -1.1f) {
        s.last_dry = p;
    } else if (p.y < 0.0f && !on_prop(s, w)) {
        vec2 d(s.last_dry.x - p.x, s.last_dry.z - p.z);
        const float dist = glm::length(d);
        if (dist >= 0.001f) {
            const vec2 m = d / dist * std::min(dist, 0.6f);
            p.x += m.x;
            p.z += m.y;
            w.set_origin(p);
        }
        s.vel.x *= 0.2f;
        s.vel.z *= 0.2f;
    }
    p = w.origin();
    if (p.y < SEA_FLOOR_Y) {
        p.y = SEA_FLOOR_Y;
        w.set_origin(p);
        if (s.vel.y < 0.0f) s.vel.y = 0.0f;
    }
}

static MoveOutcome foot_step(MoveState& s, float dt, MoveWorld& w) {
    const bool moving = stick_moving(s);
    const float speed = ground_speed(s, dt);

    vec3 want;
    if (s.roll_t > 0.0f) {
        // Fades linearly with the clock: 2.9 m/s at half time, about 1.8 m in all if nothing
        // blocks it.
        want = s.roll_dir * ROLL_SPEED * std::clamp(s.roll_t / ROLL_TIME, 0.0f, 1.0f);
        s.vel.x = want.x;
        s.vel.z = want.z;
    } else {
        vec3 dir(s.move_input.x, 0.0f, s.move_input.y);
        const float len = glm::length(dir);
        if (len > 1.0f) dir /= len;
        // Turned about the vertical by the yaw: stick up (y < 0) walks along the facing.
        const float y = deg2rad(s.yaw), c = std::cos(y), sn = std::sin(y);
        // At yaw 90 a stick of (0, -1) gives (-1, 0, 0), the same as facing(90).
        want = vec3(dir.x * c + dir.z * sn, 0.0f, -dir.x * sn + dir.z * c) * speed;
        // At 60 steps a second k is 0.2; the clamp prevents overshoot on long steps.
        const float k = std::clamp(12.0f * dt, 0.0f, 1.0f);
        s.vel.x += (want.x - s.vel.x) * k;
        s.vel.z += (want.z - s.vel.z) * k;
    }

    const bool was_floor = s.on_floor;
    // Upward speed means a jump, which the floor hold and snap would cancel.
    const bool held = was_floor && s.vel.y <= 0.0f;
    if (held) s.vel.y = FLOOR_HOLD;
    else s.vel.y -= GRAVITY * dt;

    SlideOptions opt;
    opt.stop_on_slope = !moving;
    opt.snap = held ? FLOOR_SNAP : 0.0f;
    const SlideResult r = w.slide(s.vel, dt, opt);
    s.vel = r.velocity;
    s.last_slide = r;
    if (!moving && was_floor) {
        s.vel.x = 0.0f;
        s.vel.z = 0.0f;
    }
    s.on_floor = r.on_floor;

    // Must follow the updates of on_floor and last_slide, which on_prop reads.
    if (w.island()) island_rules(s, w);
    s.underwater = w.origin().y < UNDERWATER_Y;
    return {MoveBranch::Foot, false};
}

float slope_rest_height(const vec3& floor_normal, float radius) {
    const float len = glm::length(floor_normal);
    if (!(len > 1e-6f)) return 0.0f;
    const float c = floor_normal.y / len;
    if (c >= 1.0f) return 0.0f;
    // From 45 degrees on the tangent would exceed 1, so the radius is the limit. Below that,
    // radius 0.35 on a 30 degree slope gives about 0.20.
    if (c <= std::sqrt(0.5f)) return radius;
    return radius * std::sqrt(1.0f - c * c) / c;
}

MoveOutcome move_step(MoveState& s, float dt, MoveWorld& w) {
    if (!s.alive) return dead_step(s, dt, w);
    if (s.drop_phase) return drop_step(s, dt, w);
    return foot_step(s, dt, w);
}

} // namespace game
