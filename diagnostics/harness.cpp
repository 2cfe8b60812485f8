// The capture harness: one named mode a run. It waits, builds the mode's screen or test
// scene, prints tagged lines and saves captures; the root ends the program after it.
#include "diagnostics/harness.h"
#include "battle/match.h"
#include "diagnostics/mode_table.h"
#include "diagnostics/modes.h"
#include "screens/warm_up.h"
#include "platform/strfmt.h"
#include "shell/game.h"

namespace game {

using namespace plat;

Task run_shot_harness(RunContext& ctx) {
    const ShotMode* row = find_shot_mode(ctx.mode);
    co_await ctx._wait(0.4);
    // The splash runs before the warm-up: it must show the screen without the city built.
    if (ctx.mode == "splash") {
        if (row && row->run) co_await row->run(ctx);
        co_return;
    }
    // Every other mode starts with the city built once (not placed in any scene).
    if (!city_cache(*G())) warm_city(*G());
    co_await ctx._wait(0.2);
    G()->selected_map = 0;
    if (!row) co_await modes::match_demo(ctx);
    else if (!row->run) print_line("SHOT_MODE_NOT_BUILT mode=" + ctx.mode);
    else co_await row->run(ctx);
}

// A match demonstration named after the mode: the match knows the demo names; any other
// name gives the player standing landed with no scripted action.
Task modes::match_demo(RunContext& ctx) {
    auto match = std::make_unique<Match>();
    match->demo_mode = ctx.mode;
    ctx.open(std::move(match));
    co_await ctx._wait(2.8);
    co_await ctx._capture(ctx.mode);
    if (ctx.mode == "emote") {
        co_await ctx._wait(0.45);
        co_await ctx._capture("emote_b");
    }
}

} // namespace game
