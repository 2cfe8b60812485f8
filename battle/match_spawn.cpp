// The match's actors and HUD: the player and its drop, the seven seeded bots, the HUD on
// its layer with the overlay above it, and the wiring of their notifications.
#include <memory>
#include "battle/bot.h"
#include "battle/hud.h"
#include "battle/match.h"
#include "battle/minimap.h"
#include "battle/player.h"
#include "shell/game.h"
#include "shell/ui.h"

namespace game {

using namespace plat;

namespace {
const vec3 DROP_START{0.0f, 74.0f, 48.0f};
constexpr int HUD_LAYER = 5;
} // namespace

bool Match::_inside_prop(const vec3& p) const { return inside_prop(city_rects, p); }

float Match::_gy(float, float) const { return spawn_height(map_index); }

void Match::_spawn_player() {
    Game* g = G();
    auto p = std::make_unique<Player>();
    if (g) p->setup(g->hero(), g->cam_mode, float(g->sensitivity));
    p->world = static_cast<Object*>(this);
    Player* raw = world->add_child(std::move(p));
    player = raw;
    raw->died.connect([this] { _on_player_died(); }, this);
    raw->damaged.connect([this](float amount) { _on_player_damaged(amount); }, this);
    if (demo_mode.empty()) raw->start_drop(DROP_START);
    else raw->set_position(vec3(0.0f, _gy(0, 20), 20.0f));
}

void Match::_spawn_bots() {
    Game* g = G();
    if (!g) return;
    for (const BotStart& s : bot_starts(city_rects, map_index, int(g->heroes.size()))) {
        auto b = std::make_unique<Bot>();
        b->setup(hero_at(g->heroes, s.hero), player.get());
        b->world = static_cast<Object*>(this);
        Bot* raw = world->add_child(std::move(b));
        raw->place(s.pos);
        raw->died.connect([this](Bot* bot, Ref<Object> from) { _on_bot_died(bot, from); }, this);
        bots.emplace_back(raw);
    }
    alive_bots = int(bots.size());
}

void Match::clear_bots() {
    for (const Ref<Bot>& r : bots)
        if (Bot* b = r.get()) {
            // Out of the group now, so no one finds it before the end of the frame frees it.
            b->remove_from_group("bots");
            b->queue_free();
        }
    bots.clear();
    alive_bots = 0;
    if (HUD* h = hud.get()) {
        if (!over) h->set_left(1);
        if (Minimap* m = h->minimap.get()) m->bots.clear();
    }
}

void Match::_build_hud() {
    auto* layer = add<CanvasLayer>(HUD_LAYER, "HUDLayer");
    hud_layer = layer;
    HUD* h = layer->add<HUD>();
    hud = h;
    h->set_player(player.get());
    h->set_left(1 + alive_bots);
    h->pause_pressed.connect([this] { _open_pause(); }, this);
    auto* o = layer->add<Control>("Overlay");
    Ui::fill(o);
    o->mouse_filter = MouseFilter::Ignore;
    overlay = o;
}

} // namespace game
