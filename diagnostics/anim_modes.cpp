// Animation demo and probes.
#include "diagnostics/shot_modes.h"

namespace game {

void register_anim_modes() {}

} // namespace game
