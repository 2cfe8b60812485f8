#include "screens/lobby.h"
#include "platform/assets.h"
#include "platform/scene_tree.h"
#include "platform/tween.h"
#include "shell/game.h"
#include "shell/meta_game.h"
#include "shell/ui.h"

namespace game {

using namespace plat;

void Lobby::_ready() {
    auto* layer = add<CanvasLayer>(1, "LobbyUI");
    auto* root = layer->add<Control>("Root");
    Ui::fill(root);
    root->mouse_filter = MouseFilter::Ignore;
    auto* bg = root->add<ColorRect>("Bg");
    Ui::fill(bg);
    bg->color = vec4(0.06f, 0.1f, 0.18f, 1);
    bg->mouse_filter = MouseFilter::Ignore;
    Game* g = G();
    root->add_child(Ui::top_bar("name_korav", g->level, g->coins, g->gems));

    auto* start = root->add_child(Ui::blue_btn(692, 92, Ui::GOLD));
    start->set_name("Start");
    Ui::at(start, 0.5f, 1.0f, -346, -130, 692, 92);
    Ui::btn_content(start, "play_ar", "", 56);
    start->pressed.connect([this] { _start_mapmaking(); }, this);

    auto* maps = root->add_child(Ui::blue_btn(260, 72));
    Ui::at(maps, 1.0f, 0.0f, -290, 104, 260, 72);
    Ui::btn_content(maps, "choose_map", "", 40);
    maps->pressed.connect([this] { _open_map_select(); }, this);

    overlay = root->add<Control>("Overlay");
    Ui::fill(overlay);
    overlay->mouse_filter = MouseFilter::Ignore;

    if (auto_map) tree()->call_deferred([this] { _open_map_select(); }, this);
}

void Lobby::_select_map(int i) { G()->selected_map = i; }

void Lobby::_open_map_select() {
    auto* sel = overlay->add<Control>("MapSelect");
    Ui::fill(sel);
    auto* dim = sel->add<ColorRect>("Dim");
    Ui::fill(dim);
    dim->color = vec4(0.02f, 0.03f, 0.06f, 0.94f);
    static const char* KEYS[] = {"map_city", "map_desert", "map_island"};
    static const char* PREVIEWS[] = {"map_city_prev.jpg", "map_desert_prev.jpg", "map_island_prev.jpg"};
    for (int i = 0; i < 3; ++i) {
        float x = -600 + 410 * float(i);
        auto* card = sel->add_child(Ui::panel(380, 420));
        Ui::at(card, 0.5f, 0.5f, x, -230, 380, 420);
        auto* pic = card->add_child(Ui::texrect(std::string(Ui::TEX) + PREVIEWS[i], vec2(350, 220), false));
        Ui::at(pic, 0.5f, 0, -175, 16, 350, 220);
        auto* name = card->add_child(Ui::ar(KEYS[i], 44));
        Ui::atc(name, 0.5f, 0, 0, 280);
        auto* pick = card->add_child(Ui::blue_btn(300, 80));
        Ui::at(pick, 0.5f, 1.0f, -150, -100, 300, 80);
        Ui::btn_content(pick, "confirm", "", 40);
        pick->pressed.connect([this, i] { _select_map(i); _start_mapmaking(); }, this);
    }
}

void Lobby::_start_mapmaking() {
    if (searching_) return;
    searching_ = true;
    auto* layer = overlay->add<Control>("Searching");
    Ui::fill(layer);
    auto* dim = layer->add<ColorRect>("Dim");
    Ui::fill(dim);
    dim->color = vec4(0, 0, 0, 0.8f);
    auto* title = layer->add_child(Ui::ar("searching", 56));
    Ui::atc(title, 0.5f, 0.5f, 0, -60);
    auto* bar = layer->add<ProgressBar>("Bar");
    Ui::at(bar, 0.5f, 0.5f, -300, 20, 600, 22);
    bar->background = Ui::flat(vec4(1, 1, 1, 0.12f), vec4(0), 0, 11, 0);
    bar->fill = Ui::flat(Ui::GOLD, vec4(0), 0, 11, 0);
    Ref<ProgressBar> bref(bar);
    auto tw = Tween::make_float([bref](float v) { if (auto* b = bref.get()) b->value = v; }, 0, 100, 2.2);
    tw->finished.connect([this] { start_match.emit(G()->selected_map, G()->mode); }, this);
    tree()->add_tween(tw, this);
}

bool Lobby::_buy(int price, const std::string& kind, Button* button, const std::string& item_id) {
    Game* g = G();
    if (!buy_item(g->profile(), g->heroes, price, currency_of(kind), item_id)) return false;
    g->save_profile();
    if (button) button->modulate = vec4(0.6f, 1.0f, 0.6f, 1.0f);
    return true;
}

bool Lobby::_claim_mission(int i, int reward) {
    Game* g = G();
    if (!claim_mission(g->profile(), i, reward)) return false;
    g->save_profile();
    return true;
}

bool Lobby::_claim_tier(int i, int coins, const std::string& item_id) {
    Game* g = G();
    if (!claim_tier(g->profile(), g->heroes, i, coins, item_id)) return false;
    g->save_profile();
    return true;
}

bool Lobby::_claim_daily() {
    Game* g = G();
    const LocalDateTime d = local_now();
    if (!claim_daily(g->profile(), date_key(d.year, d.month, d.day))) return false;
    g->save_profile();
    return true;
}

} // namespace game
