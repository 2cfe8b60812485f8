// The lobby's map panel: three map tiles, the mode buttons and the graphics options row.
#include <algorithm>
#include "platform/app.h"
#include "platform/assets.h"
#include "platform/scene_tree.h"
#include "screens/lobby.h"
#include "screens/lobby_style.h"
#include "shell/game.h"
#include "shell/quality.h"
#include "shell/ui.h"

namespace game {

using namespace plat;
using namespace lobby_style;

namespace {

// Builds the map panel and keeps its tiles, options row and quality buttons in members for later
// restyling. A choice is first written to the game object, and the restyling functions then read
// it back, so the highlight follows the stored value and not the press itself. These preview and
// title arrays are indexed by map number and must stay in the same order as each other.
const char* MAP_PREVIEWS[3] = {"map_city_prev.jpg", "map_desert_prev.jpg", "map_island_prev.jpg"};
const char* MAP_KEYS[3] = {"map_city", "map_desert", "map_island"};
// Runs from best to worst, the reverse of the stored quality number, which is why 2 - i appears
// wherever a button is matched to a quality.
const char* QUALITY_KEYS[3] = {"q_high", "q_med", "q_low"};


StyleBox tile_style(bool chosen) {
    return chosen ? Ui::flat(TILE_FILL, Ui::BLUE_LIGHT, 4, 12) : Ui::flat(TILE_FILL, TILE_GREY, 2, 12);
}

void quality_look(Button* b, bool on) {
    const vec4 base = on ? Ui::BLUE : DARK_BTN;
    const vec4 border = on ? Ui::BLUE_LIGHT : vec4(0.25f, 0.32f, 0.42f, 1);
    b->style_normal = Ui::flat(base, border, 2, 8);
    b->style_hover = Ui::flat(lightened(base, 0.12f), border, 2, 8);
    b->style_pressed = Ui::flat(darkened(base, 0.18f), border, 2, 8);
}

} // namespace

// Tiles and quality buttons are appended to their vectors, and their positions there serve as map
// and quality indices, so both vectors must be empty when this runs.
void Lobby::_build_map_panel(Control* root) {
    auto* panel = root->add_child(Ui::panel(S(692), S(300), PANEL_FILL, PANEL_BORDER, 16));
    panel->set_name("map_panel");
    // Placed from the root's bottom right corner: the panel starts 14 units inside the right
    // column and, being 300 tall from -380, ends 80 above the bottom.
    Ui::at(panel, 1, 1, -S(RIGHT_COL) + S(14), -S(380), S(692), S(300));
    map_panel_ = panel;
    auto* hdr = panel->add_child(Ui::ar("maps_hdr", S(24)));
    // Shifted left by its own minimum width so that the text ends 14 units from the panel's right
    // edge, whatever its length.
    Ui::at(hdr, 1, 0, -S(14) - hdr->custom_minimum_size.x, S(5), 0, S(24));
    for (int i = 0; i < 3; ++i) {
        auto* tile = panel->add<Panel>("Tile" + std::to_string(i));
        // The tile lets the mouse through; the Pick button, added last and filling the tile, takes
        // the press.
        tile->mouse_filter = MouseFilter::Ignore;
        tile->style = tile_style(false);
        // The tiles start at 14, 241 and 468. The last ends at 678, leaving the same margin of 14
        // in the 692-wide panel.
        Ui::at(tile, 0, 0, S(14 + 227.0f * float(i)), S(34), S(210), S(142));
        auto* prev = tile->add_child(Ui::texrect(std::string(Ui::TEX) + MAP_PREVIEWS[i], vec2(S(204), S(108))));
        prev->stretch = StretchMode::KeepAspectCovered;
        Ui::at(prev, 0, 0, S(3), S(3), S(204), S(108));
        auto* name = tile->add_child(Ui::ar(MAP_KEYS[i], S(24)));
        Ui::atc(name, 0.5f, 1, 0, -S(16));
        auto* b = tile->add<Button>("Pick");
        b->focusable = false;
        b->style_normal = Ui::flat(vec4(0), vec4(0), 0, 12);
        b->style_hover = Ui::flat(vec4(1, 1, 1, 0.07f), vec4(0), 0, 12);
        b->style_pressed = Ui::flat(vec4(0, 0, 0, 0.2f), vec4(0), 0, 12);
        b->style_focus = b->style_disabled = b->style_normal;
        Ui::fill(b);
        b->pressed.connect([this, i] { _select_map(i); }, this);
        map_tiles_.push_back(tile);
    }
    // Has to follow the loop, since tiles are built unselected and only those already in
    // map_tiles_ get restyled.
    _select_map(G()->selected_map);

    static const char* MODE_KEYS[3] = {"mode_solo", "mode_duo", "mode_squad"};
    for (int i = 0; i < 3; ++i) {
        auto* b = panel->add_child(Ui::blue_btn(S(140), S(40), i == 0 ? Ui::BLUE : DARK_BTN, 10));
        b->set_name(std::string("Mode") + std::to_string(i));
        Ui::at(b, 0.5f, 0, -S(234) + S(156.0f * float(i)), S(182), S(140), S(40));
        auto* lab = b->add_child(Ui::ar(MODE_KEYS[i], S(22)));
        Ui::atc(lab, 0.5f, 0.5f, i == 0 ? 0 : S(10), 0);
        if (i > 0) {
            auto* lock = b->add_child(Ui::glyph("lock", S(18)));
            Ui::at(lock, 0, 0.5f, S(12), -S(9), S(18), S(18));
        }
        // All three mode buttons, solo included, only call _soon; nothing in this panel writes
        // G()->mode.
        b->pressed.connect([this] { _soon(); }, this);
    }
    auto* opt = panel->add_child(Ui::blue_btn(S(664), S(32), DARK_BTN, 8));
    opt->set_name("Options");
    Ui::at(opt, 0, 0, S(14), S(228), S(664), S(32));
    auto* olab = opt->add_child(Ui::ar("options_hdr", S(20)));
    Ui::atc(olab, 0.5f, 0.5f, 0, 0);
    auto* chev = opt->add_child(Ui::glyph("chev", S(18)));
    Ui::at(chev, 0, 0.5f, S(12), -S(9), S(18), S(18));
    opt->pressed.connect([this] { _toggle_options(); }, this);

    auto* row = panel->add<Control>("QualityRow");
    row->mouse_filter = MouseFilter::Ignore;
    Ui::at(row, 0, 0, S(14), S(264), S(664), S(30));
    // Hidden until _toggle_options shows it. Its place, 264 to 294 in the 300-tall panel, is kept
    // free, so nothing moves when it appears.
    row->visible = false;
    options_row_ = row;
    for (int i = 0; i < 3; ++i) {
        auto* b = row->add_child(Ui::blue_btn(S(150), S(30), DARK_BTN, 8));
        b->set_name(QUALITY_KEYS[i]);
        // Three buttons side by side, ending at the row's end.
        Ui::at(b, 0, 0, S(194 + 160.0f * float(i)), 0, S(150), S(30));
        auto* lab = b->add_child(Ui::ar(QUALITY_KEYS[i], S(18)));
        Ui::atc(lab, 0.5f, 0.5f, 0, 0);
        // Button 0, high, gives quality 2 and button 2, low, gives 0. _restyle_quality_row repeats
        // this mapping, so the two must change together.
        const int q = 2 - i;
        b->pressed.connect([this, q] { _pick_quality(q); }, this);
        quality_buttons_.push_back(b);
    }
    _restyle_quality_row();
}

void Lobby::_select_map(int i) {
    // The profile is not saved here, unlike after a quality choice.
    G()->selected_map = i;
    _restyle_tiles();
}

void Lobby::_restyle_tiles() {
    const int sel = G()->selected_map;
    // An index that matches no tile leaves them all unselected.
    for (size_t k = 0; k < map_tiles_.size(); ++k) map_tiles_[k]->style = tile_style(int(k) == sel);
}

void Lobby::_toggle_options() {
    if (options_row_) options_row_->visible = !options_row_->visible;
}

void Lobby::_pick_quality(int q) {
    Game* g = G();
    // Must be stored before the row is restyled, because _restyle_quality_row reads the quality
    // from the game object.
    g->quality = q;
    apply_quality(q);
    g->save_profile();
    _restyle_quality_row();
}

void Lobby::_restyle_quality_row() {
    const int q = G()->quality;
    for (size_t i = 0; i < quality_buttons_.size(); ++i) quality_look(quality_buttons_[i], 2 - int(i) == q);
}

} // namespace game
