#pragma once
// The island set-up the player's body checks share: a match on the island with a demo name,
// its settling wait, then the demo name that scripts nothing, so the match, its bots and its
// zone run on while a mode drives the player with field writes and calls.
#include <string>
#include "battle/player.h"
#include "diagnostics/run_context.h"
#include "platform/node3d.h"
#include "platform/task.h"

namespace game {

struct IslandRun {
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

// Selects the map, opens a match with `demo` as its demo name, waits `settle` seconds and
// then sets the demo name `then` (for the island, map 2). A FAIL line when the match has no
// player.
plat::Task open_match(RunContext& ctx, int map, const std::string& demo, double settle, const std::string& then,
                      IslandRun& out);

// Puts the player at rest at (x, island height + 0.5, z) facing yaw: velocity, stick and trigger cleared.
void place_player(Player& p, float x, float z, float yaw_deg);

} // namespace game
