/*
 * Particles are worked out afresh from the clock on each update instead of being stepped. update()
 * finds which birth cycle a slot is in, has respawn() fix the launch values when that cycle
 * changes, then derives position, rotation and colour from the age and rebuilds the live list and
 * bounds. Gravity, colours and quad size are read from params every time and so affect particles
 * in flight, while launch values hold until the slot's next birth.
 */
#include "platform/render/particles.h"
#include <algorithm>
#include <cmath>
#include <limits>

namespace plat {

namespace {

uint64_t mix64(uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

// Random numbers tied to (seed, slot, birth, channel): no stored generator state, so the
// picture does not depend on how time was split into frames.
float rnd(uint32_t seed, int slot, int64_t cycle, int channel) {
    // Slot numbers stay below 100000, under the 2^20 where the cycle begins, so the two do not
    // overlap.
    uint64_t h = mix64(uint64_t(seed) * 0x100000001b3ull ^ mix64(uint64_t(slot) + (uint64_t(cycle) << 20) + uint64_t(channel) * 0x51ed27ull));
    // 24 bits fit a float exactly, so the result stays below 1.
    return float(h >> 40) / float(1ull << 24);
}

float finite_or(float v, float d) { return std::isfinite(v) ? v : d; }

} // namespace

glm::vec4 ParticleSystem::color_at(float t) const {
    const auto& r = params.color_ramp;
    glm::vec4 c(1.0f);
    if (!r.empty()) {
        if (t <= r.front().first) c = r.front().second;
        else if (t >= r.back().first) c = r.back().second;
        else {
            // Points must be in ascending order, as the first one at or past t ends the search.
            // Between points at 0.2 and 0.6, t = 0.3 mixes in a quarter of the later colour.
            for (size_t i = 1; i < r.size(); ++i) {
                if (t <= r[i].first) {
                    float span = r[i].first - r[i - 1].first;
                    float f = span > 1e-6f ? (t - r[i - 1].first) / span : 1.0f;
                    c = glm::mix(r[i - 1].second, r[i].second, f);
                    break;
                }
            }
        }
    }
    return c * params.base_color;
}

void ParticleSystem::restart() {
    // Dropping the slots returns their cycles to -1, so the next update sees births as new and the
    // same seed replays them.
    slots_.clear();
    live_.clear();
    bounds_ = Aabb{};
    time_ = 0.0f;
    started_ = false;
}

void ParticleSystem::respawn(Slot& s, int index, int64_t cycle, float birth, const glm::mat4& world) {
    const auto& p = params;
    s.cycle = cycle;
    s.birth = birth;
    s.alive = true;
    // Each draw has its own channel, 0 to 8 here and 9 in update(); sharing one would tie two
    // properties together.
    glm::vec3 u(rnd(p.seed, index, cycle, 0), rnd(p.seed, index, cycle, 1), rnd(p.seed, index, cycle, 2));
    glm::vec3 local = (u * 2.0f - 1.0f) * p.box_extents;
    s.p0 = glm::vec3(world * glm::vec4(local, 1.0f));

    glm::vec3 d = p.direction;
    float dl = glm::length(d);
    d = (dl > 1e-6f && std::isfinite(dl)) ? d / dl : glm::vec3(0, 1, 0);
    float theta = glm::radians(glm::clamp(finite_or(p.spread_deg, 0.0f), 0.0f, 180.0f)) * rnd(p.seed, index, cycle, 3);
    float phi = 6.2831853f * rnd(p.seed, index, cycle, 4);
    // Near-vertical directions use x as the helper axis, because a cross product with a parallel
    // vector is zero and cannot be normalised.
    glm::vec3 a = std::fabs(d.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    glm::vec3 t1 = glm::normalize(glm::cross(a, d));
    glm::vec3 t2 = glm::cross(d, t1);
    glm::vec3 dir = d * std::cos(theta) + (t1 * std::cos(phi) + t2 * std::sin(phi)) * std::sin(theta);
    glm::vec3 wdir = glm::mat3(world) * dir;
    float wl = glm::length(wdir);
    // Renormalising lets the emitter's scale bend the direction without changing the speed.
    wdir = wl > 1e-6f ? wdir / wl : dir;
    // Randomness only ever lowers the value: velocity 10, random 0.4 and a draw of 0.5 give 8.
    // Scale and spin work alike.
    float speed = p.initial_velocity * (1.0f - glm::clamp(p.velocity_random, 0.0f, 1.0f) * rnd(p.seed, index, cycle, 5));
    s.v0 = wdir * finite_or(speed, 0.0f);
    s.size = finite_or(p.scale * (1.0f - glm::clamp(p.scale_random, 0.0f, 1.0f) * rnd(p.seed, index, cycle, 6)), 1.0f);
    s.spin = glm::radians(finite_or(p.spin * (1.0f - glm::clamp(p.spin_random, 0.0f, 1.0f) * rnd(p.seed, index, cycle, 7)), 0.0f));
    s.rot0 = 6.2831853f * glm::clamp(p.spin_random, 0.0f, 1.0f) * rnd(p.seed, index, cycle, 8);
}

void ParticleSystem::update(float dt, const glm::mat4& world) {
    const auto& p = params;
    int amount = std::clamp(p.amount, 0, 100000);
    float life = finite_or(p.lifetime, 1.0f);
    if (life < 1e-3f) life = 1e-3f;
    if (!std::isfinite(dt) || dt < 0.0f) dt = 0.0f;
    // A changed amount discards all slots but not the clock, so they refill at their current
    // cycles.
    if (int(slots_.size()) != amount) slots_.assign(size_t(amount), Slot{});
    if (!started_) {
        started_ = true;
        // The first update starts at the preprocess time and ignores dt.
        time_ = std::max(0.0f, finite_or(p.preprocess, 0.0f));
    } else {
        time_ += dt;
    }

    live_.clear();
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    // The factor is just over the square root of 2, giving half the diagonal of a square on the
    // longer side, so the bounds hold at any rotation.
    float half_quad = 0.5f * std::max(p.quad_size.x, p.quad_size.y) * 1.4143f;
    float rand_ratio = glm::clamp(finite_or(p.randomness, 0.0f), 0.0f, 1.0f);
    for (int i = 0; i < amount; ++i) {
        Slot& s = slots_[size_t(i)];
        // The fixed cycle -7 gives a slot the same phase at every birth, and real cycles are never
        // negative.
        float phase = float(i) / float(amount) + rand_ratio * rnd(p.seed, i, -7, 9);
        float offset = life * (phase - std::floor(phase));
        if (time_ < offset) continue;
        // With 4 slots, life 2 and no randomness, slot 3 has offset 1.5; at time 4 it is in cycle
        // 1, born at 3.5, aged 0.5.
        int64_t cycle = int64_t(std::floor((time_ - offset) / life));
        if (cycle != s.cycle) {
            // Births passed over by a long step are skipped; the current one keeps its scheduled
            // time but takes the present transform.
            if (p.emitting) respawn(s, i, cycle, offset + float(cycle) * life, world);
            else { s.alive = false; s.cycle = cycle; }
        }
        if (!s.alive) continue;
        float age = time_ - s.birth;
        if (age < 0.0f || age > life) continue;
        Particle q;
        q.position = s.p0 + s.v0 * age + 0.5f * p.gravity * age * age;
        q.size = s.size;
        q.rotation = s.rot0 + s.spin * age;
        q.color = color_at(age / life);
        if (!(q.color.a > 0.0f)) continue;  // fully faded: invisible anyway
        live_.push_back(q);
        glm::vec3 r(half_quad * std::fabs(q.size));
        lo = glm::min(lo, q.position - r);
        hi = glm::max(hi, q.position + r);
    }
    // With nothing live, lo and hi still hold their inverted extremes, so an empty box is used.
    bounds_ = live_.empty() ? Aabb{} : Aabb{lo, hi - lo};
}

} // namespace plat
