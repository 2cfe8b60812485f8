// Screen captures: the splash, the lobby and the hero selection screen.
#include "diagnostics/modes.h"
#include "screens/hero_select.h"
#include "screens/lobby.h"
#include "screens/splash.h"

namespace game {

using plat::Task;

Task modes::splash(RunContext& ctx) {
    auto s = std::make_unique<Splash>();
    s->demo_mode = "splash";
    ctx.open(std::move(s));
    co_await ctx._wait(2.0);
    co_await ctx._capture("splash");
}

Task modes::lobby(RunContext& ctx) {
    ctx.open(std::make_unique<Lobby>());
    co_await ctx._wait(1.4);
    co_await ctx._wait(1.0);
    co_await ctx._capture("lobby");
}

Task modes::map(RunContext& ctx) {
    Lobby* l = ctx.open(std::make_unique<Lobby>());
    co_await ctx._wait(1.4);
    l->_open_map_select();
    co_await ctx._wait(1.0);
    co_await ctx._capture("map");
}

Task modes::select(RunContext& ctx) {
    ctx.open(std::make_unique<HeroSelect>());
    co_await ctx._wait(3.2);
    co_await ctx._capture("select");
}

} // namespace game
