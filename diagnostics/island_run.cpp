#include "diagnostics/island_run.h"

#include "art/art.h"
#include "art/island.h"
#include "art/maps.h"
#include "battle/match.h"
#include "platform/strfmt.h"
#include "platform/ui/widgets.h"
#include "shell/game.h"

namespace game {

using namespace plat;

namespace {

void hide_canvas_children(Object* o) {
    if (!o) return;
    for (int i = 0; i < o->child_count(); ++i)
        if (auto* l = dynamic_cast<CanvasLayer*>(o->child(i))) l->visible = false;
}

// Until the match builds its own world and player, the island and the player stand in the
// match's field: the island as the match would build it, the player landed at the demo point.
Player* stage_island_player(Match* m, int map) {
    Node3D* world = m->world;
    if (!world) return nullptr;
    for (int i = world->child_count(); i-- > 0;)
        if (auto* n = dynamic_cast<Node3D*>(world->child(i)); n && n->name() != "Sun" && n->name() != "WorldEnv") n->visible = false;
    if (map == 2) {
        MapRecord rec = Art::build_island(44, 3.0f);
        G()->terrain_grid = std::move(rec.terrain);
        if (rec.node) world->add_child(std::move(rec.node));
        world->add_child(Art::make_sky(700.0f));
    }
    auto pl = std::make_unique<Player>();
    pl->setup(G()->hero(), 0, 1.0f);
    Player* p = world->add_child(std::move(pl));
    place_player(*p, 6.0f, 26.0f, 4.0f);
    p->pitch = -3.0f;
    return p;
}

} // namespace

void IslandRun::hide_layers(RunContext& ctx) const {
    hide_canvas_children(match.get());
    hide_canvas_children(ctx.root.root_object());
}

void IslandRun::free_bots() const {}

void IslandRun::hold_player(bool hold) const {
    if (Player* p = player.get()) {
        p->set_physics_process(!hold);
        p->set_process(!hold);
    }
}

void place_player(Player& p, float x, float z, float yaw_deg) {
    const float h = G() && G()->selected_map == 2 ? Art::_island_h(x, z) : 0.0f;
    p.set_global_position(vec3(x, h + 0.5f, z));
    p.vel = vec3(0.0f);
    p.velocity = vec3(0.0f);
    p.yaw = yaw_deg;
    p.move_input = vec2(0.0f);
    p.firing = false;
}

Task open_match(RunContext& ctx, int map, const std::string& demo, double settle, const std::string& then, IslandRun& out) {
    G()->selected_map = map;
    auto match = std::make_unique<Match>();
    match->demo_mode = demo;
    Match* m = ctx.open(std::move(match));
    out.match = Ref<Object>(m);
    out.world = m->world;
    out.player = Ref<Player>(stage_island_player(m, map));
    co_await ctx._wait(settle);
    m->demo_mode = then;
    if (!out.player) print_line("ISLANDRUN FAIL the match has no player");
}

} // namespace game
