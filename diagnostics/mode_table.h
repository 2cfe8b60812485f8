#pragma once
// The capture modes of "--shot=NAME", one row each. A row without a function is a mode not
// built yet: the harness prints SHOT_MODE_NOT_BUILT for it. A name without a row is a match
// demonstration (the harness's fallthrough).
#include <string>
#include <vector>
#include "diagnostics/run_context.h"
#include "platform/task.h"

namespace game {

using ShotModeFn = plat::Task (*)(RunContext&);

struct ShotMode {
    const char* name;
    const char* family;
    ShotModeFn run;   // null: not built yet
};

const std::vector<ShotMode>& shot_modes();
// The row of that name, or null.
const ShotMode* find_shot_mode(const std::string& name);

} // namespace game
