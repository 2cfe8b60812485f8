#pragma once
// The capture modes that are built, by family; diagnostics/mode_table.cpp gives each its name.
#include "diagnostics/run_context.h"
#include "platform/task.h"

namespace game::modes {

using plat::Task;

// Screens (screen_modes.cpp).
Task splash(RunContext& ctx);
// "lobby", "herocompare", "shop", "missions", "bp", "settings", "exit", "map", "collection",
// "ranked".
Task lobby_group(RunContext& ctx);
Task select(RunContext& ctx);
// Screen audits (screen_audit_modes.cpp).
Task menuaudit(RunContext& ctx);
Task labelaudit(RunContext& ctx);
Task pausecheck(RunContext& ctx);
// Match frames and pictures (match_view_modes.cpp).
Task perf(RunContext& ctx);
Task island(RunContext& ctx);
Task desert(RunContext& ctx);
Task perf8(RunContext& ctx);
Task feedcheck(RunContext& ctx);
Task playsize(RunContext& ctx);

// Match demonstrations, and every name without a row (harness.cpp).
Task match_demo(RunContext& ctx);

// Gameplay on the real island match (gameplay_modes.cpp).
Task gameplay(RunContext& ctx);
Task fireproof(RunContext& ctx);
Task wallcheck(RunContext& ctx);
Task matchvideo(RunContext& ctx);
Task matchprobe(RunContext& ctx);
Task jumptest(RunContext& ctx);
Task rolltest(RunContext& ctx);
Task speedcheck(RunContext& ctx);
Task slide(RunContext& ctx);

// Match scenarios on the city (scenario_modes.cpp).
Task soak(RunContext& ctx);
Task yfloor(RunContext& ctx);
Task landing(RunContext& ctx);
Task combat(RunContext& ctx);

// Hero art (hero_art_modes.cpp).
Task heroparts(RunContext& ctx);
Task herolineup(RunContext& ctx);
Task rolecheck(RunContext& ctx);
Task heroshot(RunContext& ctx);
Task herofaces(RunContext& ctx);
Task fieldchar(RunContext& ctx);
Task heromeasure(RunContext& ctx);
Task plates(RunContext& ctx);

// Armour fitting (armour_modes.cpp).
Task chestt(RunContext& ctx);
Task vest8(RunContext& ctx);
Task vestprobe(RunContext& ctx);
Task posed(RunContext& ctx);
Task garment(RunContext& ctx);

// Avatar body line-up and role scenes (body_lineup_modes.cpp).
Task rbcheck(RunContext& ctx);
Task rolebodies(RunContext& ctx);
Task roleplay(RunContext& ctx);
Task roleplate(RunContext& ctx);
Task world(RunContext& ctx);

// Clip retargeting (clip_modes.cpp) and skin binding (binding_modes.cpp).
Task clipprobe(RunContext& ctx);
Task clipbind(RunContext& ctx);
Task clipposer(RunContext& ctx);
Task clipwalk(RunContext& ctx);
Task bindcheck(RunContext& ctx);

// Shoulder and neck study (neck_modes.cpp).
Task neckplate(RunContext& ctx);

// Gait, foot plant and figure dumps (gait_modes.cpp).
Task walkplay(RunContext& ctx);
Task gait(RunContext& ctx);
Task plant(RunContext& ctx);
Task headdump(RunContext& ctx);

// Rifle aim and arms (aim_modes.cpp).
Task aimcheck(RunContext& ctx);
Task aimtest(RunContext& ctx);
Task aimangle(RunContext& ctx);
Task aimpair(RunContext& ctx);
Task extremes(RunContext& ctx);
Task fpsview(RunContext& ctx);
Task arms(RunContext& ctx);
Task armscan(RunContext& ctx);
Task aimpose(RunContext& ctx);

// Hero view and rig studies (hero_view_modes.cpp).
Task hero3q(RunContext& ctx);
Task hero3q_idle(RunContext& ctx);
Task hero3q_aim(RunContext& ctx);
Task emotes(RunContext& ctx);
Task rigtest(RunContext& ctx);

// Legs and feet (leg_modes.cpp).
Task kneetest(RunContext& ctx);
Task dipscan(RunContext& ctx);
Task ankle(RunContext& ctx);
Task footline(RunContext& ctx);

// Animation demo and probes (anim_modes.cpp).
Task animdemo(RunContext& ctx);
Task probeattack(RunContext& ctx);
Task probeslide(RunContext& ctx);

// Terrain and ground contact on the island (terrain_modes.cpp).
Task ground(RunContext& ctx);
Task pivot(RunContext& ctx);
Task boot(RunContext& ctx);
Task feetgame(RunContext& ctx);
Task probe(RunContext& ctx);
Task tess(RunContext& ctx);
Task plinth(RunContext& ctx);

// Props, foliage and scene inventory on the island (prop_modes.cpp, inventory_modes.cpp).
Task props(RunContext& ctx);
Task palm(RunContext& ctx);
Task palmclose(RunContext& ctx);
Task species(RunContext& ctx);
Task strip(RunContext& ctx);
Task shadowid(RunContext& ctx);
Task meshes(RunContext& ctx);
Task meshcast(RunContext& ctx);
Task worldid(RunContext& ctx);

// Walking runs on the island (walk_modes.cpp).
Task slope(RunContext& ctx);
Task slopewalk(RunContext& ctx);
Task edge(RunContext& ctx);
Task water(RunContext& ctx);
Task wadeout(RunContext& ctx);
Task pierwalk(RunContext& ctx);

// Persistence and economy (persistence_modes.cpp).
Task persist_a(RunContext& ctx);
Task persist_b(RunContext& ctx);
Task savecheck(RunContext& ctx);
Task economy(RunContext& ctx);

} // namespace game::modes
