// The lobby's settings, hero collection and ranked ladder.
#include <algorithm>
#include "art/art.h"
#include "screens/lobby.h"
#include "screens/lobby_style.h"
#include "shell/economy.h"
#include "shell/game.h"
#include "shell/ui.h"

namespace game {

using namespace plat;
using namespace lobby_style;

namespace {


// The caption also serves as the node's name. Sizes and font go in as given, so callers pass
// values already run through M() and font_m(). The state on or off is fixed by the fill at build
// time; a change of choice needs a new button.
Button* text_button(Control* parent, const std::string& text, float w, float h, bool on, int font_px) {
    auto* b = parent->add_child(Ui::blue_btn(w, h, on ? Ui::BLUE : DARK_BTN, 12));
    b->set_name(text);
    b->text = text;
    b->font = Ui::font(font_px, true);
    return b;
}

HBoxContainer* centred_row(VBoxContainer* box) {
    auto* row = box->add<HBoxContainer>();
    row->separation = 10;
    row->alignment = BoxContainer::Align::Center;
    row->mouse_filter = MouseFilter::Pass;
    return row;
}

} // namespace

// ---- settings ----

void Lobby::_open_settings() {
    // Taller than its first design (400): the seven rows need about 300 units of their own.
    ModalRecord m = _menu_modal("settings", "settings_title", 760, 430);
    // A record without a box means no frame was built, so there is nothing to fill.
    if (!m.box) return;
    Game* g = G();
    auto head = [&](const char* key) {
        auto* l = m.box->add_child(Ui::ar(key, M(26)));
        l->size_flags_h = SIZE_SHRINK_CENTER;
    };
    head("settings_quality");
    auto* qrow = centred_row(m.box);
    static const char* QUALITY[3] = {"LOW", "MEDIUM", "HIGH"};
    // The index is the stored value: quality 1 lights MEDIUM, and pressing HIGH passes 2 on. The
    // order of the names must therefore stay that of the saved setting.
    for (int i = 0; i < 3; ++i) {
        Button* b = text_button(qrow, QUALITY[i], M(150), M(56), g->quality == i, font_m(22));
        b->pressed.connect([this, i] { _set_quality(i); }, this);
    }
    head("settings_sens");
    auto* slider = m.box->add<HSlider>("Sensitivity");
    slider->min_value = 0.4;
    slider->max_value = 2.0;
    slider->step = 0.05;
    // Only the slider's own value is clamped: a stored 3.0 shows as 2.0, while the game keeps 3.0
    // until the slider is moved. The handler is connected further down, so this first assignment
    // does not save the profile.
    slider->value = std::clamp(g->sensitivity, 0.4, 2.0);
    slider->custom_minimum_size = vec2(420, 30);
    slider->size_flags_h = SIZE_SHRINK_CENTER;
    slider->track = Ui::flat(vec4(0.1f, 0.14f, 0.2f, 1), vec4(0.25f, 0.35f, 0.5f, 1), 1, 4);
    slider->grabber_area = Ui::flat(Ui::BLUE, vec4(0), 0, 4);
    slider->grabber_color = Ui::WHITE;
    slider->value_changed.connect([this](double v) { _set_sens(v); }, this);
    head("settings_cam");
    auto* crow = centred_row(m.box);
    static const char* CAMS[2] = {"THIRD PERSON", "FIRST PERSON"};
    for (int i = 0; i < 2; ++i) {
        Button* b = text_button(crow, CAMS[i], M(180), M(56), g->cam_mode == i, font_m(22));
        b->pressed.connect([this, i] { _set_cam(i); }, this);
    }
    auto* note = m.box->add_child(Ui::ar("solo_note", M(22), vec4(0.6f, 0.7f, 0.84f, 1)));
    note->size_flags_h = SIZE_SHRINK_CENTER;
}

void Lobby::_set_quality(int i) {
    _pick_quality(i);   // the map panel's quality row follows too
    // The blue button is chosen while the modal is built, so the modal is closed and built again
    // to move the highlight.
    _close_top();
    _open_settings();
}

// Writes the profile on each change of the value. Unlike the quality and camera handlers it does
// not rebuild the modal, which would take away the slider while it is being dragged.
void Lobby::_set_sens(double v) {
    Game* g = G();
    g->sensitivity = v;
    g->save_profile();
}

// The mode is stored before the modal is rebuilt, since _open_settings reads cam_mode to pick the
// lit button: 0 for third person, 1 for first.
void Lobby::_set_cam(int i) {
    Game* g = G();
    g->cam_mode = i;
    g->save_profile();
    _close_top();
    _open_settings();
}

// ---- collection ----

void Lobby::_open_collection() {
    // As tall as the battle pass: the eight cards and the two weapon rows show without scrolling.
    ModalRecord m = _menu_modal("collection", "collection_title", 880, 720);
    if (!m.box) return;
    Game* g = G();
    auto* grid = m.box->add<GridContainer>("Heroes");
    grid->columns = 4;
    grid->h_separation = grid->v_separation = 12;
    grid->size_flags_h = SIZE_SHRINK_CENTER;
    grid->mouse_filter = MouseFilter::Pass;
    // An index outside the table still marks a card: -1 counts as the first hero, one past the end
    // as the last.
    const int current = std::clamp(g->hero_index, 0, HERO_COUNT - 1);
    for (int i = 0; i < int(g->heroes.size()); ++i) {
        const HeroRow& h = g->heroes[size_t(i)];
        const bool eq = i == current;
        // Takes 35% of the dark tone into the suit colour so that the text stands out: a red of
        // 1.0 becomes 0.65 + 0.35 * 0.05, about 0.67. The mixed alpha is dropped for a fixed 0.96.
        const vec4 fill = glm::mix(h.suit, vec4(0.05f, 0.07f, 0.1f, 1), 0.35f);
        auto* card = grid->add_child(Ui::panel(190, 150, vec4(vec3(fill), 0.96f), eq ? Ui::GOLD : ROW_BLUE, 12));
        // Replaces the panel's style to set the border width: 3 for the equipped hero, 2 for the
        // others.
        card->style = Ui::flat(vec4(vec3(fill), 0.96f), eq ? Ui::GOLD : ROW_BLUE, eq ? 3 : 2, 12, 8);
        card->set_name("Hero_" + h.id);
        auto* ar = card->add_child(Ui::ar(h.ar, M(28)));
        Ui::atc(ar, 0.5f, 0, 0, M(28));
        auto* role = card->add_child(Ui::ar(h.role, M(20), LIGHT_BLUE));
        Ui::atc(role, 0.5f, 0, 0, M(58));
        auto* en = card->add_child(Ui::txt(h.en, font_m(20), Ui::WHITE, true));
        en->align = HAlign::Center;
        Ui::at(en, 0, 1, 0, -M(76), 190, M(26));
        auto* b = card->add_child(Ui::blue_btn(M(120), M(34), eq ? GREEN : Ui::BLUE, 10));
        b->set_name(eq ? "Equipped" : "Select");
        b->text = eq ? "EQUIPPED" : "SELECT";
        b->font = Ui::font(font_m(14), true);
        Ui::at(b, 0.5f, 1, -M(60), -M(44), M(120), M(34));
        // The EQUIPPED button is connected as well; pressing it saves and rebuilds the same hero
        // again.
        b->pressed.connect([this, i] { _pick_hero(i); }, this);
    }
    auto* weapons = m.box->add_child(Ui::txt("WEAPONS", font_m(26), Ui::GOLD, true));
    weapons->size_flags_h = SIZE_SHRINK_CENTER;
    // With a price of 0 the row shows no amount and its button gets no purchase handler. The first
    // reads as free, the second, with the last argument true, as locked.
    _row(m.box, "bullet", "AR-VANTO 5.56  RIFLE", "", 0, "coins");
    _row(m.box, "bullet", "SIDEARM 9MM", "", 0, "coins", true);
}

// Stores the choice first, because the reopened collection reads hero_index to mark its card. Then
// the figure and the display player are replaced, and the modal is rebuilt last.
void Lobby::_pick_hero(int i) {
    Game* g = G();
    g->hero_index = i;
    g->save_profile();
    // The old figure is freed later in the frame, so it is still in the tree when its successor is
    // added; hero_node moves on to the new one.
    if (Node3D* old = hero_node.get()) old->queue_free();
    if (world) {
        auto fig = Art::build_hero(g->hero(), true, g->has_item("skin_rifle"));
        fig->set_position(hero_spot);
        // This figure stays hidden. The hero on screen is the display player that
        // _add_hero_display puts at the same spot.
        fig->visible = false;
        hero_node = world->add_child(std::move(fig));
        _add_hero_display();
    }
    _close_top();
    _open_collection();
}

// ---- ranked ladder ----

void Lobby::_open_ranked() {
    ModalRecord m = _menu_modal("ranked", "ranked_ar", 880, 720);
    if (!m.box) return;
    // Places are numbered in the order in which ladder() returns the rows; nothing is sorted here.
    const std::vector<LadderRow> rows = G()->ladder();
    for (size_t i = 0; i < rows.size(); ++i) {
        const LadderRow& r = rows[i];
        auto* row = m.box->add_child(Ui::panel(0, 62, ROW_FILL, r.you ? Ui::GOLD : ROW_BLUE, 12));
        row->set_name("Rank" + std::to_string(i + 1));
        // First place and the player's own row get a gold number. The gold border and name belong
        // to the player's row alone: a rival in first place has a gold "#1" but a blue border and
        // a white name.
        const bool gold = i == 0 || r.you;
        auto* place = row->add_child(Ui::txt("#" + std::to_string(i + 1), font_m(26), gold ? Ui::GOLD : Ui::WHITE, true));
        place->valign_center = true;
        Ui::at(place, 0, 0.5f, M(18), -M(18), M(60), M(36));
        auto* name = row->add_child(Ui::ar(r.key, M(24), r.you ? Ui::GOLD : vec4(1)));
        Ui::at(name, 0, 0.5f, M(90), -M(12), 0, M(24));
        auto* pts = row->add_child(Ui::txt(Ui::_fmt(r.pts), font_m(22), LIGHT_BLUE, true));
        pts->align = HAlign::Right;
        pts->valign_center = true;
        // Measured from the right edge: the text box runs from -178 to -18, which leaves an
        // 18-unit margin.
        Ui::at(pts, 1, 0.5f, -M(178), -M(16), M(160), M(32));
    }
}

} // namespace game
