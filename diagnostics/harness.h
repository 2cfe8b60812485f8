#pragma once
// The capture harness: one named mode a run (ctx.mode), after the common start.
#include "diagnostics/run_context.h"
#include "platform/task.h"

namespace game {

// Runs the mode; the caller ends the program afterwards.
plat::Task run_shot_harness(RunContext& ctx);

} // namespace game
