// Map and terrain capture modes.
#include "diagnostics/shot_modes.h"

namespace game {

void register_world_modes() {}

} // namespace game
