// The lobby's start-up, its per-frame update and its screen: the menus, the chat bar, the
// cards, PLAY, the overlay and the toast; the guard that opens a menu's modal once.
#include "screens/lobby.h"
#include <algorithm>
#include "battle/player.h"
#include "platform/app.h"
#include "platform/assets.h"
#include "platform/scene_tree.h"
#include "screens/lobby_style.h"
#include "shell/game.h"
#include "shell/ui.h"

namespace game {

using namespace plat;
using namespace lobby_style;

namespace {

const std::string SOON = "قريباً";

struct MenuRow { const char* glyph; const char* key; void (Lobby::*open)(); };
// Order matters: three entries fill a row, `MENU_KINDS` runs parallel, and `_build_menu` puts the
// badge on index 4, the missions.
const MenuRow MENU[6] = {
    {"trophy", "ranked_ar", &Lobby::_open_ranked},       {"star", "collection_ar", &Lobby::_open_collection},
    {"coin", "shop_ar", &Lobby::_open_shop},              {"check", "battlepass_ar", &Lobby::_open_battlepass},
    {"list", "missions_ar", &Lobby::_open_missions},      {"gear", "settings_ar", &Lobby::_open_settings},
};
struct CardRow { const char* glyph; const char* key; void (Lobby::*open)(); const char* kind; };
// The last two cards share their kinds with the missions and shop menus, so the guard treats card
// and menu button as the same request.
const CardRow CARDS[4] = {
    {"star", "card_event", &Lobby::_open_daily, "daily"},
    {"trophy", "card_tour", &Lobby::_open_achievements, "achievements"},
    {"list", "card_daily", &Lobby::_open_missions, "missions"},
    {"gift", "card_offers", &Lobby::_open_shop, "shop"},
};
// Reorder together with `MENU`; a mismatch would make `_open_from_menu` compare the wrong kind.
const char* MENU_KINDS[6] = {"ranked", "collection", "shop", "battlepass", "missions", "settings"};


} // namespace

Lobby::Lobby() : plat::Object("Lobby") {}
// Defined here, where the include above has completed `Player`; the header only declares that type
// and holds it in a `Ref`.
Lobby::~Lobby() = default;

int Lobby::font_s(float design) const { return std::max(1, int(S(design))); }
int Lobby::font_m(float design) const { return std::max(1, int(M(design))); }

Control* Lobby::top_layer() const {
    if (!overlay) return nullptr;
    // Walks from the newest child back and skips layers queued for deletion, which remain children
    // until they are really freed. A modal closed this frame therefore doesn't count as open.
    for (int i = overlay->child_count() - 1; i >= 0; --i) {
        auto* c = dynamic_cast<Control*>(overlay->child(i));
        if (c && !c->is_queued_for_deletion()) return c;
    }
    return nullptr;
}

void Lobby::_ready() {
    App* app = App::get();
    const vec2 win = app ? app->window_size() : vec2(1280, 720);
    // Has to run before `_build_screen`, whose sizes all go through `S()` and so depend on these
    // scales.
    scales = lobby_scales(win.x, win.y, Gui::get().canvas_size());
    US = scales.design;
    _build_world();
    _build_screen();
    set_process(true);
    if (auto_map) tree()->call_deferred([this] { _open_map_select(); }, this);
}

void Lobby::_process(double dt) {
    _dispr_print();
    t += dt;
    _camera_drift();
    _aim_portrait();
    _update_countdown();
}

void Lobby::_build_screen() {
    auto* layer = add<CanvasLayer>(1, "LobbyUI");
    auto* root = layer->add<Control>("Screen");
    Ui::fill(root);
    root->mouse_filter = MouseFilter::Ignore;
    screen_root_ = root;
    _build_top_bar(root);
    _build_menu(root);
    _build_map_panel(root);
    _build_chat(root);
    _build_cards(root);
    _build_play(root);

    // Added after the screen's parts so modals lie above them. It ignores the pointer itself, or
    // it would cover the buttons even while empty.
    overlay = root->add<Control>("Overlay");
    Ui::fill(overlay);
    overlay->mouse_filter = MouseFilter::Ignore;

    // The toast keeps its own size whatever the scale, and lies above every modal.
    auto* toast = root->add_child(Ui::txt("", 26, Ui::WHITE, true));
    toast->set_name("Toast");
    toast->align = HAlign::Center;
    toast->valign_center = true;
    Ui::at(toast, 0.5f, 1, -300, -330, 600, 40);
    // Built invisible; `_show_toast` raises the alpha and its tween lowers it again.
    toast->modulate.a = 0.0f;
    toast_ = toast;
}


void Lobby::_build_menu(Control* root) {
    int reached = 0;
    // Counts missions with progress of at least 1. This happens once, during the build, so the
    // badge doesn't follow later progress by itself.
    for (int p : G()->mission_progress) reached += p >= 1 ? 1 : 0;
    for (int i = 0; i < 6; ++i) {
        const MenuRow& m = MENU[i];
        const int col = i % 3, row = i / 3;
        auto* b = root->add_child(Ui::blue_btn(S(216), S(82), MENU_BASE));
        b->set_name("six" + std::to_string(i));
        // Steps of 228 and 94 leave gaps of 12 between buttons of 216 x 82. Index 4 is column 1,
        // row 1: 252 design units into the right column and 472 above the bottom.
        Ui::at(b, 1, 1, -S(RIGHT_COL) + S(24 + 228.0f * float(col)), -S(566) + S(94.0f * float(row)), S(216), S(82));
        // The label first: the button is known by it.
        auto* lab = b->add_child(Ui::ar(m.key, S(24)));
        Ui::atc(lab, 0.5f, 0.5f, S(20), 0);
        auto* gl = b->add_child(Ui::glyph(m.glyph, S(30)));
        Ui::at(gl, 0, 0.5f, S(16), -S(15), S(30), S(30));
        // Held as a string so the handler below captures its own copy.
        const std::string kind = MENU_KINDS[i];
        auto open = m.open;
        b->pressed.connect([this, kind, open] { _open_from_menu(kind, open); }, this);
        if (i == 4 && reached > 0) {
            auto* badge = b->add<Panel>("Badge");
            badge->mouse_filter = MouseFilter::Ignore;
            badge->style = Ui::flat(Ui::RED, vec4(1, 1, 1, 0.9f), 2, S(11));
            Ui::at(badge, 1, 0, -S(30), S(6), S(22), S(22));
            auto* n = badge->add_child(Ui::txt(std::to_string(reached), font_s(15), Ui::WHITE, true));
            n->align = HAlign::Center;
            n->valign_center = true;
            Ui::fill(n);
        }
        menu_buttons_.push_back(b);
    }
}


void Lobby::_build_chat(Control* root) {
    auto* chat = root->add_child(Ui::panel(S(692), S(56), PANEL_FILL, PANEL_BORDER, 14));
    chat->set_name("ChatBar");
    Ui::at(chat, 1, 1, -S(RIGHT_COL) + S(14), -S(70), S(692), S(56));
    auto* send = chat->add_child(Ui::blue_btn(S(110), S(40), Ui::BLUE, 10));
    send->set_name("Send");
    Ui::at(send, 0, 0.5f, S(8), -S(20), S(110), S(40));
    Ui::btn_content(send, "send", "", S(22));
    // Nothing is sent: the bar has no input field, its hint is a picture, and the button only
    // shows the `SOON` toast.
    send->pressed.connect([this] { _soon(); }, this);
    auto* hint = chat->add_child(Ui::ar("chat_hint", S(24), vec4(0.62f, 0.7f, 0.82f, 1)));
    // Subtracting the picture's width puts its right end at -56, whatever the text's length,
    // leaving 12 design units before the icon at -44.
    Ui::at(hint, 1, 0.5f, -S(56) - hint->custom_minimum_size.x, -S(12), 0, S(24));
    auto* icon = chat->add_child(Ui::glyph("chat", S(28)));
    Ui::at(icon, 1, 0.5f, -S(44), -S(14), S(28), S(28));
}

void Lobby::_build_cards(Control* root) {
    for (int i = 0; i < 4; ++i) {
        const CardRow& c = CARDS[i];
        auto* b = root->add_child(Ui::blue_btn(S(164), S(104), vec4(0.06f, 0.12f, 0.24f, 0.95f), 12));
        b->set_name(std::string("Card") + std::to_string(i));
        // Cards start at 14, 190, 366 and 542; the last ends at 706, level with the right edge of
        // PLAY (14 + 692).
        Ui::at(b, 0, 1, S(14 + 176.0f * float(i)), -S(220), S(164), S(104));
        auto* gl = b->add_child(Ui::glyph(c.glyph, S(26)));
        Ui::at(gl, 0.5f, 0, -S(13), S(12), S(26), S(26));
        auto* lab = b->add_child(Ui::ar(c.key, S(19)));
        Ui::atc(lab, 0.5f, 0, 0, S(56));
        if (i == 0) {
            auto* cd = b->add_child(Ui::txt("", font_s(15), LIGHT_GOLD, true));
            cd->set_name("Countdown");
            cd->align = HAlign::Center;
            Ui::at(cd, 0, 0, 0, S(74), S(164), S(20));
            countdown_ = cd;
            // Filled right away, so the label isn't empty until the first `_process`.
            _update_countdown();
        }
        const std::string kind = c.kind;
        auto open = c.open;
        b->pressed.connect([this, kind, open] { _open_from_menu(kind, open); }, this);
    }
}

void Lobby::_build_play(Control* root) {
    auto* play = root->add_child(Ui::blue_btn(S(692), S(92), PLAY_BASE, 16));
    play->set_name("start");
    // Spans from 106 to 14 above the bottom edge, leaving 10 design units below the cards, which
    // end at 116.
    Ui::at(play, 0, 1, S(14), -S(106), S(692), S(92));
    Ui::btn_content(play, "play_ar", "", S(52));
    play->pressed.connect([this] { _begin_selected(); }, this);
    play_button_ = play;
}

// Runs every frame and recomputes from the local clock instead of subtracting elapsed time, so a
// stalled frame causes no drift.
void Lobby::_update_countdown() {
    if (!countdown_) return;
    const LocalDateTime d = local_now();
    countdown_->text = daily_countdown(d.hour, d.minute, d.second);
}


// Reads the selected map when PLAY is pressed, so a map picked after the screen was built is the
// one used.
void Lobby::_begin_selected() { _start_mapmaking(G()->selected_map); }

void Lobby::_soon() { _show_toast(SOON); }


void Lobby::_show_toast(const std::string& msg) {
    if (!toast_) return;
    // The display font has no Arabic letters: an Arabic message takes the Arabic font.
    const bool arabic = std::any_of(msg.begin(), msg.end(), [](char c) { return (unsigned char)c >= 0xD8 && (unsigned char)c <= 0xDB; });
    // One lead byte from D8 to DB, the UTF-8 range for U+0600 to U+06FF, is enough to pick the
    // Arabic font; the first letter of `SOON` starts with D9. The test casts to unsigned because a
    // signed `char` would make such bytes negative.
    toast_->font = Ui::font(26, !arabic);
    toast_->text = msg;
    toast_->modulate.a = 1.0f;
    // A new toast replaces the one still fading, at once.
    if (toast_tween_) toast_tween_->kill();
    // The tween may outlive the label, so its callback holds a `Ref` and does nothing once the
    // label is gone.
    Ref<Label> lab(toast_);
    auto tw = Tween::make_float([lab](float a) { if (Label* l = lab.get()) l->modulate.a = a; }, 1.0f, 0.0f, 1.4);
    // Full strength for 0.6 seconds, then a 1.4 second fade that starts slowly: halfway through it
    // the alpha is still 0.75.
    tw->set_trans(Trans::Quad).set_ease(Ease::In).set_delay(0.6);
    // Remembered so the next toast can stop it; two running tweens would both write the same
    // alpha.
    toast_tween_ = tw;
    if (SceneTree* tr = tree()) tr->add_tween(tw, this);
}

void Lobby::_open_from_menu(const std::string& kind, void (Lobby::*open)()) {
    // Only a top layer marked with the same kind blocks the call. A different kind, or a layer
    // with no mark, lets the new modal open above it.
    if (Control* top = top_layer()) {
        const std::string* k = top->meta_as<std::string>("menu");
        if (k && *k == kind) return;
    }
    (this->*open)();
}


} // namespace game
