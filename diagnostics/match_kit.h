#pragma once
// What the gameplay modes and match scenarios share: opening a real match (a staged demo or
// a live one with the drop), the wait for footing, the HUD's fire button, sight and aim at a
// bot, and the text forms of their lines.
#include <string>
#include <vector>
#include "battle/bot.h"
#include "battle/match.h"
#include "battle/player.h"
#include "diagnostics/run_context.h"
#include "platform/math.h"
#include "platform/task.h"

namespace game::match_kit {

// A match on map `map` (0 city, 2 island) made the current screen; demo "" is a live match.
Match* open_match(RunContext& ctx, int map, const std::string& demo);
// Up to 900 physics steps until the player stands and no longer drops.
plat::Task wait_footing(RunContext& ctx, plat::Ref<Match> m);
// Repeats a 0.2 s wait while the player drops, at most `times` times.
plat::Task wait_drop(RunContext& ctx, plat::Ref<Match> m, int times);
// The HUD's fire button: the widest screen button showing "crosshair".
plat::Button* fire_button(RunContext& ctx);
plat::vec2 press_point(RunContext& ctx, plat::Button* b);
// The window size over the design size.
plat::vec2 touch_scale();
// Clear when the first thing a ray from the player's camera to 1.2 m above the bot meets
// is that bot.
bool sees(const Player& p, const Bot& b);
// Turns the player through set_look so that the camera's view ray passes through 1.2 m above
// the bot, in either camera mode.
void aim_at(Player& p, const Bot& b);
// The nearest live bot (between origins), or null; with `in_sight`, only bots it sees.
Bot* nearest_bot(const Match& m, bool in_sight = false);
// Stands the player at p with no speed, its drop ended; the island's sea push-back keeps it there.
void stand_at(Player& p, const plat::vec3& pos);
// Rounded to the nearest multiple of 0.1.
float r1(float v);
float flat_dist(const plat::vec3& a, const plat::vec3& b);

} // namespace game::match_kit
