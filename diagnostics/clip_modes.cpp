// Clip retargeting and skin binding checks.
#include "diagnostics/shot_modes.h"

namespace game {

void register_clip_modes() {}

} // namespace game
