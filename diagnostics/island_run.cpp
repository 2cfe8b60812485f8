/*
 * Opens a match for the player's body checks and hands it over in a PlayerRun, which the other
 * helpers then act on. open_strip and open_alone both go through open_match and adjust the player
 * only after its waits, since the match runs on meanwhile. The out fields are filled even when no
 * match or player came up, so callers test the player first.
 */
#include "diagnostics/island_run.h"

#include <cmath>
#include "art/art.h"
#include "battle/bot.h"
#include "battle/match.h"
#include "diagnostics/stage.h"
#include "platform/strfmt.h"
#include "platform/ui/widgets.h"
#include "shell/game.h"

namespace game {

using namespace plat;

namespace {

// Looks at direct children only; a layer nested deeper keeps its state.
void hide_canvas_children(Object* o) {
    if (!o) return;
    for (int i = 0; i < o->child_count(); ++i)
        if (auto* l = dynamic_cast<CanvasLayer*>(o->child(i))) l->visible = false;
}

} // namespace

void PlayerRun::hide_layers(RunContext& ctx) const {
    hide_canvas_children(match.get());
    hide_canvas_children(ctx.root.root_object());
}

void PlayerRun::free_bots() const {
    auto* m = dynamic_cast<Match*>(match.get());
    if (!m) return;
    // Queue each bot before the list is cleared, because the clearing drops the references used to
    // reach them.
    for (const Ref<Bot>& b : m->bots)
        if (Bot* bot = b.get()) bot->queue_free();
    m->bots.clear();
}

void PlayerRun::hold_player(bool hold) const {
    if (Player* p = player.get()) {
        p->set_physics_process(!hold);
        p->set_process(!hold);
    }
}

void place_player(Player& p, float x, float z, float yaw_deg) {
    // Only map 2 has the island's height function; on other maps, or with no game, the ground
    // counts as 0 and the player starts at 0.5.
    const float h = G() && G()->selected_map == 2 ? Art::_island_h(x, z) : 0.0f;
    p.set_global_position(vec3(x, h + 0.5f, z));
    p.vel = vec3(0.0f);
    p.velocity = vec3(0.0f);
    p.yaw = yaw_deg;
    p.move_input = vec2(0.0f);
    p.firing = false;
}

Task open_match(RunContext& ctx, int map, const std::string& demo, double settle, const std::string& then, PlayerRun& out,
                double more) {
    Ref<Match> m;
    co_await stage::demo_match(ctx, map, demo, settle, then, &m);
    out.match = Ref<Object>(m.get());
    out.world = m ? m->world : nullptr;
    out.player = m ? m->player : Ref<Player>();
    if (!out.player) print_line("ISLANDRUN FAIL the match has no player");
    if (more > 0.0) co_await ctx._wait(more);
}

float strip_yaw() { return glm::degrees(std::atan2(0.92388f, -0.382683f)); }

Task open_strip(RunContext& ctx, double settle, const std::string& then, double more, PlayerRun& out) {
    co_await open_match(ctx, 2, "city", settle, then, out, more);
    if (Player* p = out.player.get()) place_player(*p, STRIP_X, STRIP_Z, strip_yaw());
}

Task open_alone(RunContext& ctx, double settle, PlayerRun& out) {
    co_await open_match(ctx, 2, "city", settle, "city", out);
    out.free_bots();
    // The bots were running during the settling wait and may have brought the player down.
    if (Player* p = out.player.get()) p->alive = true;
}

} // namespace game
