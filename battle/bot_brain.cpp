/*
 * Turns positions, timers and random draws into a bot's decisions without touching a scene. In a
 * step choose_target comes first, and its answer tells think whether there is an opponent to
 * fight; think then steers through fight_steer or wander_steer and decides on a shot. What must
 * last between steps lives in the BotMind passed in. The clock t is only read here, so the caller
 * has to advance it.
 */
#include "battle/bot_brain.h"
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace game {

namespace {

using R = BotRules;

float uniform(plat::Rng& rng, float lo, float hi) { return float(rng.randf_range(lo, hi)); }

glm::vec3 unit_or(const glm::vec3& v, const glm::vec3& fallback) {
    float l = glm::length(v);
    return l > 1e-6f && std::isfinite(l) ? v / l : fallback;
}

float flat_len(const glm::vec3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

} // namespace

std::optional<size_t> choose_target(BotMind& m, const glm::vec3& self, float dt,
                                    const std::vector<glm::vec3>& opponents, std::optional<size_t> current,
                                    const SightTest& sees, plat::Rng& rng) {
    m.target_t -= dt;
    // The held target is tested for sight but not for range. Losing sight of it starts a search at
    // once, even with hold time left.
    if (current && *current < opponents.size() && m.target_t > 0.0f && sees(*current)) return current;

    std::optional<size_t> best;
    float best_d = R::SIGHT_RANGE;
    for (size_t i = 0; i < opponents.size(); ++i) {
        float d = glm::distance(self, opponents[i]);
        // Strictly nearer only: on equal distances the earlier candidate stays.
        if (d < best_d && sees(i)) {
            best = i;
            best_d = d;
        }
    }
    if (!best) return std::nullopt;
    // Finding the same target again keeps the reaction time already run down; a change, or a first
    // target, draws a new one.
    if (best != current) m.react_t = uniform(rng, R::REACT_MIN, R::REACT_MAX);
    m.target_t = R::TARGET_HOLD;
    return best;
}

glm::vec3 flat_dir(const glm::vec3& a, const glm::vec3& b, const glm::vec3& fallback) {
    return unit_or(glm::vec3(b.x - a.x, 0.0f, b.z - a.z), fallback);
}

float yaw_of(const glm::vec3& dir) { return glm::degrees(std::atan2(-dir.x, -dir.z)); }

glm::vec3 yaw_dir(float yaw_deg) {
    float y = glm::radians(yaw_deg);
    return glm::vec3(-std::sin(y), 0.0f, -std::cos(y));
}

Steer fight_steer(const glm::vec3& self, const glm::vec3& target, float t, float yaw_now) {
    glm::vec3 w = flat_dir(self, target, yaw_dir(yaw_now));
    Steer s;
    s.yaw = yaw_of(w);
    if (glm::distance(self, target) > R::CLOSE_IN) {
        s.wanted = w;
        return s;
    }
    // 1.4 rad is about 80 degrees, so circling still closes in a little: 0.8 * cos 1.4 is about
    // 0.14 of the speed toward the target.
    float a = (int64_t(std::floor(t)) % 2 == 0) ? R::CIRCLE_TURN : -R::CIRCLE_TURN;
    float c = std::cos(a), sn = std::sin(a);
    s.wanted = glm::vec3(w.x * c + w.z * sn, 0.0f, -w.x * sn + w.z * c) * R::CIRCLE_SPEED;
    return s;
}

Steer wander_steer(BotMind& m, const glm::vec3& self, float dt, plat::Rng& rng) {
    m.wander_t -= dt;
    if (m.wander_t <= 0.0f) {
        m.wander_t = uniform(rng, R::WANDER_MIN, R::WANDER_MAX);
        float x = uniform(rng, -1.0f, 1.0f), z = uniform(rng, -1.0f, 1.0f);
        m.wander = unit_or(glm::vec3(x, 0.0f, z), yaw_dir(m.yaw));
    }
    if (flat_len(self) > R::HOME_RADIUS) {
        glm::vec3 home = flat_dir(self, glm::vec3(0.0f), -m.wander);
        // The pull outweighs the unit heading: walking straight outward gives -1 + 1.4 = 0.4
        // toward home, so the bot turns round. The new heading is stored and lasts until the next
        // draw.
        m.wander = unit_or(m.wander + R::HOME_PULL * home, home);
    }
    m.react_t = uniform(rng, R::REACT_MIN, R::REACT_MAX);
    Steer s{m.wander, m.yaw};
    if (glm::length(m.wander) > 0.01f) s.yaw = yaw_of(m.wander);
    return s;
}

void after_shot(BotMind& m, float dist, plat::Rng& rng) {
    // At 50 m the factor is 1.3, so the wait is about 0.81 to 1.33 s. The long pause below is not
    // stretched by distance.
    m.fire_cd = uniform(rng, R::COOL_MIN, R::COOL_MAX) * (1.0f + R::COOL_PER_M * dist);
    if (++m.burst > R::BURST) {
        m.burst = 0;
        m.fire_cd = uniform(rng, R::PAUSE_MIN, R::PAUSE_MAX);
    }
}

float aim_error(float dist, float skill, std::optional<float> player_speed) {
    // For skill 1 at 20 m this gives 0.088; a player moving at 6 or faster raises it to about
    // 0.119.
    float e = (0.024f + 0.0032f * dist) / std::max(skill, 0.01f);
    if (player_speed) e *= 1.0f + 0.35f * std::min(1.0f, std::max(0.0f, *player_speed) / 6.0f);
    return e;
}

glm::vec3 scatter_aim(const glm::vec3& from, const glm::vec3& aim, float e, plat::Rng& rng) {
    glm::vec3 d = unit_or(aim - from, glm::vec3(0.0f, 0.0f, -1.0f));
    // Three separate draws fix their order; as arguments of one call they could be evaluated in
    // any order and change a seeded run.
    float x = uniform(rng, -e, e), y = uniform(rng, -e, e), z = uniform(rng, -e, e);
    return unit_or(d + glm::vec3(x, y, z), d);
}

Intent think(BotMind& m, const glm::vec3& self, std::optional<glm::vec3> target, float dt, plat::Rng& rng) {
    m.can_see = target.has_value();
    m.see_t = m.can_see ? R::SEE_MEMORY : std::max(0.0f, m.see_t - dt);
    Intent out;
    // Without a target the bot wanders at once, even while see_t is still running down.
    if (m.see_t > 0.0f && target) {
        if (m.react_t > 0.0f) m.react_t -= dt;
        Steer s = fight_steer(self, *target, m.t, m.yaw);
        m.yaw = s.yaw;
        out.wanted = s.wanted;
        out.dist = glm::distance(self, *target);
        m.fire_cd -= dt;
        if (m.fire_cd <= 0.0f && m.react_t <= 0.0f && out.dist < R::FIRE_RANGE) {
            after_shot(m, out.dist, rng);
            out.shoot = true;
        }
        return out;
    }
    Steer s = wander_steer(m, self, dt, rng);
    m.yaw = s.yaw;
    out.wanted = s.wanted;
    return out;
}

float move_speed(float see_t, float base) { return base * (see_t > 0.0f ? R::SEEN_SPEED_MUL : 1.0f); }

glm::vec3 steer_velocity(const glm::vec3& vel, const glm::vec3& wanted, float speed, float dt) {
    // At 60 steps a second a tenth of the gap closes per step; the cap keeps a step longer than
    // 1/6 s from overshooting.
    float k = std::min(1.0f, R::STEER_RATE * dt);
    glm::vec3 goal = wanted * speed;
    return glm::vec3(vel.x + (goal.x - vel.x) * k, vel.y, vel.z + (goal.z - vel.z) * k);
}

float fall_velocity(float vy, bool on_floor, float dt) {
    return (on_floor && vy <= 0.0f) ? R::FLOOR_HOLD : vy - R::GRAVITY * dt;
}

const char* rig_state(float fire_cd, float hit_t, float hspeed) {
    if (fire_cd > R::ATTACK_CD) return "attack";
    if (hit_t > 0.0f) return "hit";
    if (hspeed > R::RUN_ABOVE) return "run";
    if (hspeed > R::WALK_ABOVE) return "walk";
    return "idle";
}

float raised_onto_ground(float y, float foot, std::optional<float> ground) {
    if (!ground || !std::isfinite(*ground)) return y;
    // With foot 0.1475 and ground 2, a y below 1.8525 is raised to it; a higher one stays.
    return std::max(y, *ground - foot);
}

ShadowLie shadow_lie(float x, float y, float z, const std::function<float(float, float)>& ground) {
    ShadowLie s;
    if (!ground) return s;
    const float e = 0.45f;
    float hx = ground(x + e, z) - ground(x - e, z);
    float hz = ground(x, z + e) - ground(x, z - e);
    // The samples lie 2e apart, so this is the ground's normal: a rise of 0.9 over 0.9 m along x
    // tilts up to about (-0.71, 0.71, 0).
    s.up = unit_or(glm::vec3(-hx, 2.0f * e, -hz), glm::vec3(0.0f, 1.0f, 0.0f));
    s.height = ground(x, z) - y + 0.05f;
    return s;
}

} // namespace game
