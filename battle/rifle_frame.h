#pragma once
// A carried rifle's transform in its holder's frame: its barrel (its own -z) along a direction,
// its x axis kept level, scaled, the grip at the origin. The player's and the bots' rifles.
#include "platform/math.h"

namespace game {

plat::mat4 rifle_frame(const plat::vec3& forward, const plat::vec3& origin, float scale);

} // namespace game
