#pragma once
// The match set-up the player's body checks share: a match on the island with a demo name,
// its settling wait, then the demo name that scripts nothing, so the match, its bots and its
// zone run on while a mode drives the player with field writes and calls; the match and the
// player it hands over (the terrain checks use stage::IslandRun, which keeps less).
#include <string>
#include "battle/player.h"
#include "diagnostics/run_context.h"
#include "platform/node3d.h"
#include "platform/task.h"

namespace game {

struct PlayerRun {
    plat::Ref<plat::Object> match;   // the current screen
    plat::Ref<Player> player;
    plat::Node3D* world = nullptr;   // the match's 3D world (map, sun, lights, actors)
    bool ok() const { return bool(player); }
    // Every drawing layer of the match and of the root (the HUD, the fade) hidden.
    void hide_layers(RunContext& ctx) const;
    // The bots freed and the match's list of them emptied.
    void free_bots() const;
    // Stops (or restarts) the player's own steps, so what a mode wrote stays.
    void hold_player(bool hold) const;
};

// Selects the map, opens a match with `demo` as its demo name, waits `settle` seconds, then
// sets the demo name `then` (for the island, map 2) and waits `more` seconds. A FAIL line when
// the match has no player.
plat::Task open_match(RunContext& ctx, int map, const std::string& demo, double settle, const std::string& then,
                      PlayerRun& out, double more = 0.0);

// Puts the player at rest at (x, island height + 0.5, z) facing yaw: velocity, stick and trigger cleared.
void place_player(Player& p, float x, float z, float yaw_deg);

// The island's strip on its west side, where the walking checks start, and its heading.
inline constexpr float STRIP_X = -84.572334f, STRIP_Z = 30.781813f;
float strip_yaw();   // atan2(0.92388, -0.382683) in degrees: 112.5
// The island set-up with `then` as the later demo name, `more` seconds on, and the player at
// rest on the strip's start.
plat::Task open_strip(RunContext& ctx, double settle, const std::string& then, double more, PlayerRun& out);
// The island set-up with the "city" demo kept, its bots freed and the player alive: the
// player alone on the island.
plat::Task open_alone(RunContext& ctx, double settle, PlayerRun& out);

} // namespace game
