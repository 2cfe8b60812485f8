// The road from the lobby into a match: the map selection, the searching bar and
// `start_match`; and the lobby's exit question.
#include "platform/scene_tree.h"
#include "platform/tween.h"
#include "screens/lobby.h"
#include "shell/game.h"
#include "shell/ui.h"

namespace game {

using namespace plat;

namespace {

// Takes the player from choosing a map to the start_match signal, and handles leaving the game. A
// picked card stores its index in the game object, clears the overlay and shows a searching layer
// whose bar fills in 2.2 seconds; the end of that tween calls _begin_match. Map and mode travel
// through G() and not as arguments, so both must be set before the tween ends. Leaving goes
// through a yes/no dialog, and the profile is saved before the tree is told to quit.
struct MapCard { const char* key; const char* en; const char* preview; const char* hint; };
// An entry's position is the map index that ends up in selected_map and start_match. The map
// panel's tiles use the same order, city 0, desert 1, island 2, so a reordering has to be made in
// both.
const MapCard MAPS[3] = {
    {"map_city", "VANTO CITY", "map_city_prev.jpg", "map_hint"},
    {"map_desert", "VANTO DESERT", "map_desert_prev.jpg", "map_hint_desert"},
    {"map_island", "VANTO ISLAND", "map_island_prev.jpg", "map_hint_island"},
};

// The selected state lives only in these three styles, so the function has to be called again for
// each button whose selection changes.
void mode_look(Button* b, bool selected) {
    const vec4 base = selected ? Ui::BLUE : vec4(0.06f, 0.12f, 0.24f, 1);
    const vec4 border = selected ? lightened(Ui::BLUE, 0.42f) : Ui::BLUE_LIGHT;
    b->style_normal = Ui::flat(base, border, 3, 14, 6);
    b->style_hover = Ui::flat(lightened(base, 0.12f), border, 3, 14, 8);
    b->style_pressed = Ui::flat(darkened(base, 0.18f), border, 3, 14, 2);
}

} // namespace

void Lobby::_open_map_select() {
    Control* layer = _dim_layer("MapSelect", 0.965f);
    if (!layer) return;
    auto* title = layer->add_child(Ui::ar("choose_map", M(52)));
    Ui::atc(title, 0.5f, 0, 0, M(66));
    for (int i = 0; i < 3; ++i) {
        const MapCard& c = MAPS[i];
        auto* card = layer->add_child(Ui::panel(M(300), M(340), vec4(0.04f, 0.07f, 0.13f, 0.98f), Ui::BLUE_LIGHT, 16));
        card->set_name(std::string("MapCard") + std::to_string(i));
        // Measured from the middle of the layer, the cards start at -470, -150 and 170. At 300
        // wide they leave gaps of 20 and end at 470, which centres the row.
        Ui::at(card, 0.5f, 0.5f, M(-470 + 320.0f * float(i)), -M(170), M(300), M(340));
        auto* prev = card->add_child(Ui::texrect(std::string(Ui::TEX) + c.preview, vec2(M(268), M(170))));
        Ui::at(prev, 0.5f, 0, -M(134), M(14), M(268), M(170));
        auto* name = card->add_child(Ui::ar(c.key, M(40)));
        Ui::atc(name, 0.5f, 0, 0, M(208));
        auto* en = card->add_child(Ui::txt(c.en, font_m(18), vec4(0.7f, 0.78f, 0.9f, 1), true));
        en->align = HAlign::Center;
        Ui::at(en, 0, 0, 0, M(230), M(300), M(22));
        auto* hint = card->add_child(Ui::ar(c.hint, M(20), vec4(0.82f, 0.88f, 0.98f, 1)));
        Ui::atc(hint, 0.5f, 0, 0, M(266));
        auto* pick = card->add_child(Ui::blue_btn(M(180), M(48), Ui::BLUE, 12));
        pick->set_name("Pick");
        Ui::at(pick, 0.5f, 0, -M(90), M(284), M(180), M(48));
        Ui::btn_content(pick, "confirm", "", M(28));
        pick->pressed.connect([this, i] { _start_mapmaking(i); }, this);
    }
    auto* mode = layer->add_child(Ui::blue_btn(M(170), M(62), Ui::BLUE, 14));
    mode->set_name("ModeSolo");
    Ui::at(mode, 0.5f, 0.5f, -M(85), M(190), M(170), M(62));
    Ui::btn_content(mode, "en_solo", "mode_solo", M(16), M(26), true);
    mode_look(mode, true);
    // The lambda holds mode and layer as raw pointers, so it must not run once the layer has been
    // destroyed.
    mode->pressed.connect([this, mode, layer] { _set_mode(0, mode, layer); }, layer);
    auto* back = layer->add_child(Ui::blue_btn(M(130), M(54), Ui::RED, 12));
    back->set_name("Back");
    Ui::at(back, 0, 0, M(26), M(26), M(130), M(54));
    Ui::btn_content(back, "back", "", M(24));
    Ref<Control> lref(layer);
    back->pressed.connect([lref] { if (Control* l = lref.get()) l->queue_free(); }, layer);
}

void Lobby::_set_mode(int i, Button* button, Control* layer) {
    // Only mode 0 is accepted; another index leaves both the stored mode and the buttons' looks
    // untouched.
    if (i != 0) return;
    G()->mode = 0;
    if (!layer) return;
    // Every mode button of the layer (the ones holding a mode label) loses the selected look.
    for (int k = 0; k < layer->child_count(); ++k) {
        auto* b = dynamic_cast<Button*>(layer->child(k));
        // rfind with position 0 is a prefix test: "ModeSolo" passes, while "Back" is skipped. A
        // new mode button needs a name that starts with "Mode" to be restyled here.
        if (!b || b->name().rfind("Mode", 0) != 0) continue;
        mode_look(b, b == button);
    }
}

void Lobby::_start_mapmaking(int map_index) {
    Game* g = G();
    // Stored before the overlay check, because _begin_match reads the map from the game object
    // later.
    g->selected_map = map_index;
    if (!overlay) return;
    // The old layers must be queued before the searching layer is added, or this loop would free
    // that one too. Counting upwards relies on queue_free leaving the child list unchanged during
    // the loop.
    for (int i = 0; i < overlay->child_count(); ++i)
        if (Object* c = overlay->child(i); !c->is_queued_for_deletion()) c->queue_free();
    Control* layer = _dim_layer("Searching", 0.94f);
    auto* title = layer->add_child(Ui::ar("searching", M(54)));
    Ui::atc(title, 0.5f, 0.5f, 0, -M(53));
    // The clamp protects only the MAPS lookup for the label; selected_map keeps the index as it
    // was passed.
    const int m = std::clamp(map_index, 0, 2);
    auto* line = layer->add_child(Ui::txt(std::string(MAPS[m].en) + "  -  SOLO", font_m(30), Ui::GOLD, true));
    line->set_name("MapLine");
    line->align = HAlign::Center;
    line->valign_center = true;
    Ui::at(line, 0.5f, 0.5f, -M(300), M(4), M(600), M(40));
    auto* bar = layer->add<ProgressBar>("Bar");
    bar->mouse_filter = MouseFilter::Ignore;
    bar->max_value = 100;
    bar->value = 0;
    bar->background = Ui::flat(vec4(0.06f, 0.08f, 0.12f, 0.92f), vec4(0.28f, 0.48f, 0.75f, 0.9f), 2, 9);
    bar->fill = Ui::flat(vec4(1.0f, 0.78f, 0.28f, 1), vec4(1.0f, 0.9f, 0.6f, 1), 1, 8);
    Ui::at(bar, 0.5f, 0.5f, -M(300), M(60), M(600), M(18));
    searching_ = layer;
    Ref<ProgressBar> bref(bar);
    // The range 0 to 100 matches the bar's max_value, so at 1.1 seconds the linear tween shows it
    // half full. The bar is looked up through a Ref at each step, as it may be gone before the
    // tween ends.
    auto tw = Tween::make_float([bref](float v) { if (ProgressBar* b = bref.get()) b->value = v; }, 0.0f, 100.0f, 2.2);
    tw->set_trans(Trans::Linear);
    tw->finished.connect([this] { _begin_match(); }, this);
    if (SceneTree* tr = tree()) tr->add_tween(tw, this);
}

void Lobby::_begin_match() { start_match.emit(G()->selected_map, G()->mode); }

void Lobby::_confirm_exit() {
    if (!overlay) return;
    DialogLayer* d = overlay->add_child(Ui::dialog("exit_q", "yes", "no"));
    d->set_name("ExitDialog");
    Ref<Control> dref(d);
    if (Button* y = d->yes()) y->pressed.connect([this] { _do_quit(); }, this);
    if (Button* n = d->no()) n->pressed.connect([dref] { if (Control* c = dref.get()) c->queue_free(); }, d);
}

void Lobby::_do_quit() {
    if (quitting_) return;
    // Set before saving, so a second press of yes neither saves nor quits again.
    quitting_ = true;
    G()->save_profile();
    if (SceneTree* tr = tree()) tr->quit(0);
}

} // namespace game
