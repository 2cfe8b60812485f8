/*
 * Plain functions over the data they are given: the safe zone's step, the result's figures, the
 * profile's counters and the bots' start points. The zone's state lives in the caller's ZoneState,
 * which must pass through zone_step once per frame because clock and radius build up there. Counts
 * below zero are treated as zero.
 */
#include "battle/match_rules.h"
#include <algorithm>
#include <cmath>
#include "platform/math.h"
#include "platform/random.h"
#include "shell/economy.h"

namespace game {

using detail::sat_add;

// The clock must exceed the 25 s delay, so until then even a player beyond the radius is not
// reported outside. Shrinking from 160 to 62 at 1.1 m/s takes about 89 s, which ends near 114 s on
// the clock. The outside test uses the radius after this frame's shrink.
ZoneStep zone_step(ZoneState& z, float dt, float d) {
    ZoneStep s;
    z.clock += dt;
    if (z.clock <= ZoneRules::DELAY) return s;
    s.active = true;
    z.radius = std::max(ZoneRules::TARGET_RADIUS, z.radius - ZoneRules::SHRINK * dt);
    s.outside = d > z.radius;
    if (s.outside) s.damage = ZoneRules::DAMAGE * dt;
    return s;
}

// Replays the frames instead of using a formula, so the delay and the floor apply as in play: t =
// 35 gives about 149 m. A negative t runs no step and returns the start radius.
float zone_radius_at(float t) {
    ZoneState z;
    const float dt = 1.0f / 60.0f;
    const int frames = int(std::lround(t / dt));
    for (int i = 0; i < frames; ++i) zone_step(z, dt, 0.0f);
    return z.radius;
}

float zone_distance(const glm::vec3& p) { return std::sqrt(p.x * p.x + p.z * p.z); }

// The sums are made in long long and capped before narrowing, so a huge kill count cannot overflow
// int. A win with 3 kills gives 40 + 105 + 150 = 295 coins, 145 xp and 84 rank; the same kills in
// a defeat give 145, 85 and 22.
Rewards match_rewards(bool win, int kills) {
    const long long k = std::max(0, kills);
    Rewards r;
    r.coins = int(std::min<long long>(40 + 35 * k + (win ? 150 : 0), INT32_MAX));
    r.xp = int(std::min<long long>(40 + 15 * k + (win ? 60 : 0), INT32_MAX));
    r.rank = int(std::min<long long>(win ? 60 + 8 * k : 10 + 4 * k, INT32_MAX));
    return r;
}

int match_place(bool win, int alive_bots) { return win ? 1 : 1 + std::max(0, alive_bots); }

void record_finish(PlayerProfile& p, bool win, int kills) {
    kills = std::max(0, kills);
    p.matches = sat_add(p.matches, 1);
    p.kills_total = sat_add(p.kills_total, kills);
    p.best_kills = std::max(p.best_kills, kills);
    if (win) p.wins = sat_add(p.wins, 1);
    // Slots 0 and 3 grow by the kills, 1 and 4 by one per match, and 2 by one per win.
    auto& m = p.mission_progress;
    m[0] = sat_add(m[0], kills);
    m[1] = sat_add(m[1], 1);
    if (win) m[2] = sat_add(m[2], 1);
    m[3] = sat_add(m[3], kills);
    m[4] = sat_add(m[4], 1);
}

void record_leave(PlayerProfile& p) {
    p.matches = sat_add(p.matches, 1);
    // Only slot 1 moves here; slot 4, which a finish also raises, stays as it is.
    p.mission_progress[1] = sat_add(p.mission_progress[1], 1);
}

float spawn_height(int map_index) { return map_index == 2 ? 0.25f : 0.2f; }

bool inside_prop(const std::vector<PropRect>& rects, const glm::vec3& p) {
    return Art::_in_footprints(rects, p, SpawnRules::GROW);
}

// The order of the draws is part of the result: angle, radius, two more per retry, then the hero.
// One extra draw, or a footprint that causes a retry, therefore shifts every later bot.
std::vector<BotStart> bot_starts(const std::vector<PropRect>& rects, int map_index, int hero_count) {
    plat::Rng rng(SpawnRules::SEED);
    auto U = [&](float lo, float hi) { return float(rng.randf_range(lo, hi)); };
    const float y = spawn_height(map_index);
    auto point = [&](float angle, float radius) {
        return glm::vec3(std::cos(angle) * radius, y, std::sin(angle) * radius + SpawnRules::RING_Z);
    };
    std::vector<BotStart> out;
    for (int i = 0; i < SpawnRules::BOTS; ++i) {
        BotStart b;
        // Seven equal sectors of about 51 degrees, each with a jitter of up to 0.2 rad (about 11
        // degrees) either way, keep the first picks apart.
        const float angle = 2.0f * plat::PI * float(i) / float(SpawnRules::BOTS) + U(-0.2f, 0.2f);
        b.pos = point(angle, U(SpawnRules::RING_MIN, SpawnRules::RING_MAX));
        // A retry gives up the sector and picks from the whole ring. After 24 retries the last
        // point is kept even if it is inside a prop, so the loop ends on any map.
        while (inside_prop(rects, b.pos) && b.retries < SpawnRules::RETRIES) {
            ++b.retries;
            const float a = 2.0f * plat::PI * U(0.0f, 1.0f);
            b.pos = point(a, U(SpawnRules::RING_MIN, SpawnRules::RING_MAX));
        }
        b.hero = int(rng.randi_range(0, std::max(0, hero_count - 1)));
        out.push_back(b);
    }
    return out;
}

} // namespace game
