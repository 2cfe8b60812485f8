#pragma once
// The rules of one match as functions over plain data: the safe zone's clock and radius,
// its damage, the rewards and the statistics a finished match writes, the sound pool's
// turn and the seeded start points of the bots. The Match only calls them.
#include <array>
#include <functional>
#include <vector>
#include <glm/glm.hpp>
#include "art/maps.h"
#include "shell/profile.h"
#include "shell/run_state.h"

namespace game {

// ---- safe zone ----
struct ZoneRules {
    static constexpr float START_RADIUS = 160.0f;
    static constexpr float TARGET_RADIUS = 62.0f;
    static constexpr float DELAY = 25.0f;        // s before it shrinks
    static constexpr float SHRINK = 1.1f;        // m/s
    static constexpr float DAMAGE = 9.0f;        // per second, before armour
    static constexpr float WALL_HEIGHT = 70.0f;
    static constexpr float WALL_Y = 34.0f;       // the wall's middle: 1 m below ground to 69 m up
};

struct ZoneState {
    float radius = ZoneRules::START_RADIUS;
    float clock = 0.0f;                          // `zone_shrink_t`
};

// What one frame of the zone did.
struct ZoneStep {
    bool active = false;     // past the delay: it shrank, and it hurts or reports
    bool outside = false;    // the player stands outside (only when active)
    float damage = 0.0f;     // before armour (only when outside)
};

// One frame of dt for a player at horizontal distance d from the centre.
ZoneStep zone_step(ZoneState& z, float dt, float d);
// The radius once the zone clock reads t, stepped at 60 Hz (what the frames give).
float zone_radius_at(float t);
// The player's horizontal distance from the zone's centre (the origin).
float zone_distance(const glm::vec3& p);

// ---- the end of a match ----
struct Rewards {
    int coins = 0, xp = 0, rank = 0;
};
Rewards match_rewards(bool win, int kills);
// The place shown on the result screen.
int match_place(bool win, int alive_bots);
// The statistics and mission progress of a finished match (not the experience, rank or
// coins: those go through Game, which saves).
void record_finish(PlayerProfile& p, bool win, int kills);
// A match left through the pause card: one more match played, nothing else.
void record_leave(PlayerProfile& p);

// ---- sounds ----
inline constexpr int SFX_POOL = 8;
// The player of the pool that the n-th call (from 0) plays on.
inline int sfx_player(int n) { return ((n % SFX_POOL) + SFX_POOL) % SFX_POOL; }

// ---- the bots' start ----
struct SpawnRules {
    static constexpr int BOTS = 7;
    static constexpr uint64_t SEED = 1234;
    static constexpr float RING_MIN = 24.0f, RING_MAX = 62.0f;
    static constexpr float RING_Z = -10.0f;      // ring centre (0, -10)
    static constexpr int RETRIES = 24;
    static constexpr float GROW = 1.6f;          // footprint growth in the start test
};

struct BotStart {
    glm::vec3 pos{0.0f};
    int hero = 0;            // row of the hero table
    int retries = 0;
};

// The start height of a bot or a demo player on this map.
float spawn_height(int map_index);
// True when (p.x, p.z) lies inside a footprint grown by 1.6 m.
bool inside_prop(const std::vector<PropRect>& rects, const glm::vec3& p);
// The seven start points and heroes: a pure function of the seed, the footprints and the
// number of hero rows.
std::vector<BotStart> bot_starts(const std::vector<PropRect>& rects, int map_index, int hero_count);

} // namespace game
