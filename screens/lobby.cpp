#include "screens/lobby.h"
#include "screens/lobby_style.h"
#include <algorithm>
#include <cmath>
#include "battle/player.h"
#include "platform/app.h"
#include "platform/assets.h"
#include "platform/scene_tree.h"
#include "platform/strfmt.h"
#include "shell/game.h"
#include "shell/quality.h"
#include "shell/ui.h"

namespace game {

using namespace plat;
using namespace lobby_style;

namespace {

const std::string SOON = "قريباً";

struct MenuRow { const char* glyph; const char* key; void (Lobby::*open)(); };
const MenuRow MENU[6] = {
    {"trophy", "ranked_ar", &Lobby::_open_ranked},       {"star", "collection_ar", &Lobby::_open_collection},
    {"coin", "shop_ar", &Lobby::_open_shop},              {"check", "battlepass_ar", &Lobby::_open_battlepass},
    {"list", "missions_ar", &Lobby::_open_missions},      {"gear", "settings_ar", &Lobby::_open_settings},
};
struct CardRow { const char* glyph; const char* key; void (Lobby::*open)(); const char* kind; };
const CardRow CARDS[4] = {
    {"star", "card_event", &Lobby::_open_daily, "daily"},
    {"trophy", "card_tour", &Lobby::_open_achievements, "achievements"},
    {"list", "card_daily", &Lobby::_open_missions, "missions"},
    {"gift", "card_offers", &Lobby::_open_shop, "shop"},
};
const char* MENU_KINDS[6] = {"ranked", "collection", "shop", "battlepass", "missions", "settings"};
const char* MAP_PREVIEWS[3] = {"map_city_prev.jpg", "map_desert_prev.jpg", "map_island_prev.jpg"};
const char* MAP_KEYS[3] = {"map_city", "map_desert", "map_island"};
const char* QUALITY_KEYS[3] = {"q_high", "q_med", "q_low"};

// Right column (menus, map panel, chat bar) measured from the canvas's right edge.
constexpr float RIGHT_COL = 720.0f;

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

Lobby::Lobby() : plat::Object("Lobby") {}
Lobby::~Lobby() = default;

int Lobby::font_s(float design) const { return std::max(1, int(S(design))); }
int Lobby::font_m(float design) const { return std::max(1, int(M(design))); }

Control* Lobby::top_layer() const {
    if (!overlay) return nullptr;
    for (int i = overlay->child_count() - 1; i >= 0; --i) {
        auto* c = dynamic_cast<Control*>(overlay->child(i));
        if (c && !c->is_queued_for_deletion()) return c;
    }
    return nullptr;
}

void Lobby::_ready() {
    App* app = App::get();
    const vec2 win = app ? app->window_size() : vec2(1280, 720);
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

    overlay = root->add<Control>("Overlay");
    Ui::fill(overlay);
    overlay->mouse_filter = MouseFilter::Ignore;

    // The toast keeps its own size whatever the scale, and lies above every modal.
    auto* toast = root->add_child(Ui::txt("", 26, Ui::WHITE, true));
    toast->set_name("Toast");
    toast->align = HAlign::Center;
    toast->valign_center = true;
    Ui::at(toast, 0.5f, 1, -300, -330, 600, 40);
    toast->modulate.a = 0.0f;
    toast_ = toast;
}

void Lobby::_build_top_bar(Control* root) {
    Game* g = G();
    auto* bar = root->add<Panel>("top_bar");
    bar->mouse_filter = MouseFilter::Ignore;
    bar->style = Ui::flat(vec4(0.025f, 0.04f, 0.075f, 0.92f), vec4(0), 0, 0);
    bar->set_anchors(0, 0, 1, 0);
    bar->set_offsets(0, 0, 0, S(72));
    top_bar_ = bar;
    auto* edge = bar->add<ColorRect>("Edge");
    edge->mouse_filter = MouseFilter::Ignore;
    edge->color = vec4(0.2f, 0.5f, 1.0f, 0.9f);
    edge->set_anchors(0, 0, 1, 0);
    edge->set_offsets(0, S(70), 0, S(73));

    auto* frame = bar->add<Control>("AvatarFrame");
    frame->mouse_filter = MouseFilter::Ignore;
    Ui::at(frame, 0, 0, S(14), S(8), S(54), S(54));
    _build_portrait(frame);

    auto* name = bar->add_child(Ui::ar("name_korav", S(30)));
    name->set_name("Name");
    Ui::at(name, 0, 0, S(78), S(8), 0, S(30));

    // The level chip sits right of the name, however wide its picture.
    const float chip_x = std::max(S(124), S(78) + name->custom_minimum_size.x + S(6));
    auto* chip = bar->add_child(Ui::panel(S(96), S(26), vec4(0.06f, 0.1f, 0.18f, 0.95f), vec4(1.0f, 0.8f, 0.32f, 0.7f), 8));
    chip->set_name("LevelChip");
    Ui::at(chip, 0, 0, chip_x, S(10), S(96), S(26));
    auto* lv = chip->add_child(Ui::ar("level", S(18), vec4(0.8f, 0.88f, 1.0f, 1)));
    Ui::at(lv, 0, 0.5f, S(6), -S(9), 0, S(18));
    auto* num = chip->add_child(Ui::txt(std::to_string(g->level), font_s(18), Ui::GOLD, true));
    num->set_name("LevelValue");
    num->align = HAlign::Right;
    num->valign_center = true;
    num->set_anchors(0, 0, 1, 1);
    num->set_offsets(0, 0, -S(8), 0);

    auto* xp = bar->add_child(Ui::panel(S(288), S(14), vec4(0.05f, 0.07f, 0.11f, 0.95f), vec4(0.25f, 0.35f, 0.5f, 0.9f), 6));
    xp->set_name("XpBar");
    Ui::at(xp, 0, 0, S(78), S(46), S(288), S(14));
    const float f = std::clamp(float(g->xp) / 400.0f, 0.04f, 1.0f);
    auto* fill = xp->add<Panel>("XpFill");
    fill->mouse_filter = MouseFilter::Ignore;
    fill->style = Ui::flat(Ui::GOLD, vec4(0), 0, 4);
    Ui::at(fill, 0, 0, S(2), S(2), S(std::max(8.0f, 284.0f * f)), S(10));

    _build_money_chip(bar, "coin", -302, true);
    _build_money_chip(bar, "gem", -154, false);
}

void Lobby::_build_money_chip(Control* bar, const std::string& glyph, float x, bool coins) {
    const vec4 border = coins ? vec4(1.0f, 0.78f, 0.3f, 0.9f) : vec4(0.35f, 0.7f, 1.0f, 0.9f);
    auto* chip = bar->add_child(Ui::panel(S(140), S(44), vec4(0.04f, 0.07f, 0.12f, 0.95f), border, 14));
    chip->set_name(coins ? "CoinChip" : "GemChip");
    Ui::at(chip, 1, 0, S(x), S(8), S(140), S(44));
    auto* g = chip->add_child(Ui::glyph(glyph, S(24), coins ? Ui::GOLD : LIGHT_BLUE));
    Ui::at(g, 0, 0.5f, S(8), -S(12), S(24), S(24));
    auto* val = chip->add_child(Ui::txt("", font_s(19), coins ? LIGHT_GOLD : LIGHT_BLUE, true));
    val->set_name("val");
    val->valign_center = true;
    val->set_anchors(0, 0, 1, 1);
    val->set_offsets(S(38), 0, -S(34), 0);
    (coins ? coin_val_ : gem_val_) = val;
    auto plus = Ui::round_btn(S(26), vec4(0.16f, 0.5f, 0.26f, 1), "plus", 0.46f);
    plus->set_name("plus");
    Button* p = chip->add_child(std::move(plus));
    Ui::at(p, 1, 0.5f, -S(32), -S(13), S(26), S(26));
    p->pressed.connect([this] { _open_from_menu("shop", &Lobby::_open_shop); }, this);
    _refresh_money();
}

void Lobby::_build_portrait(Control* frame) {
    // The portrait: the lobby's own world through a camera at the hero's face.
    auto* vp = add<Viewport3D>("PortraitView");
    vp->size = {128, 128};
    vp->transparent_bg = true;
    vp->update = true;
    vp->world = Ref<Object>(world);
    // A 50-unit picture: no second pass of the sun's shadows for it.
    vp->shadows = false;
    auto* pc = world->add<Camera3D>("PortraitCam");
    pc->fov = 28.0f;
    pc->far_z = 60.0f;
    pc->look_at_from_position(hero_spot + vec3(0.05f, 1.815f, 0.58f), hero_spot + vec3(0, 1.805f, 0));
    vp->camera = Ref<Camera3D>(pc);
    portrait_vp_ = vp;
    portrait_cam_ = pc;

    auto* disc = frame->add<Panel>("Disc");
    disc->mouse_filter = MouseFilter::Ignore;
    disc->style = Ui::flat(vec4(0.08f, 0.16f, 0.3f, 1), vec4(0), 0, S(27));
    Ui::fill(disc);
    auto* img = frame->add<TextureRect>("Portrait");
    img->mouse_filter = MouseFilter::Ignore;
    img->viewport = Ref<Viewport3D>(vp);
    img->stretch = StretchMode::KeepAspectCovered;
    img->modulate = vec4(1.3f, 1.3f, 1.3f, 1.0f);
    Ui::at(img, 0, 0, S(2), S(2), S(50), S(50));
    // A ring in the bar's colour rounds the square picture off, a light one frames it.
    const float R = S(27), outer = R * 1.45f;
    auto* mask = frame->add<Panel>("Mask");
    mask->mouse_filter = MouseFilter::Ignore;
    mask->style = Ui::flat(vec4(0), vec4(0.025f, 0.04f, 0.075f, 1), outer - (R - S(2)), outer);
    mask->style.draw_center = false;
    Ui::at(mask, 0, 0, R - outer, R - outer, 2 * outer, 2 * outer);
    auto* ring = frame->add<Panel>("Ring");
    ring->mouse_filter = MouseFilter::Ignore;
    ring->style = Ui::flat(vec4(0), Ui::BLUE_LIGHT, S(2.5f), R);
    ring->style.draw_center = false;
    Ui::fill(ring);
}

void Lobby::_build_menu(Control* root) {
    int reached = 0;
    for (int p : G()->mission_progress) reached += p >= 1 ? 1 : 0;
    for (int i = 0; i < 6; ++i) {
        const MenuRow& m = MENU[i];
        const int col = i % 3, row = i / 3;
        auto* b = root->add_child(Ui::blue_btn(S(216), S(82), MENU_BASE));
        b->set_name("six" + std::to_string(i));
        Ui::at(b, 1, 1, -S(RIGHT_COL) + S(24 + 228.0f * float(col)), -S(566) + S(94.0f * float(row)), S(216), S(82));
        // The label first: the button is known by it.
        auto* lab = b->add_child(Ui::ar(m.key, S(24)));
        Ui::atc(lab, 0.5f, 0.5f, S(20), 0);
        auto* gl = b->add_child(Ui::glyph(m.glyph, S(30)));
        Ui::at(gl, 0, 0.5f, S(16), -S(15), S(30), S(30));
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

void Lobby::_build_map_panel(Control* root) {
    auto* panel = root->add_child(Ui::panel(S(692), S(300), PANEL_FILL, PANEL_BORDER, 16));
    panel->set_name("map_panel");
    Ui::at(panel, 1, 1, -S(RIGHT_COL) + S(14), -S(380), S(692), S(300));
    map_panel_ = panel;
    auto* hdr = panel->add_child(Ui::ar("maps_hdr", S(24)));
    Ui::at(hdr, 1, 0, -S(14) - hdr->custom_minimum_size.x, S(5), 0, S(24));
    for (int i = 0; i < 3; ++i) {
        auto* tile = panel->add<Panel>("Tile" + std::to_string(i));
        tile->mouse_filter = MouseFilter::Ignore;
        tile->style = tile_style(false);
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
    row->visible = false;
    options_row_ = row;
    for (int i = 0; i < 3; ++i) {
        auto* b = row->add_child(Ui::blue_btn(S(150), S(30), DARK_BTN, 8));
        b->set_name(QUALITY_KEYS[i]);
        // Three buttons side by side, ending at the row's end.
        Ui::at(b, 0, 0, S(194 + 160.0f * float(i)), 0, S(150), S(30));
        auto* lab = b->add_child(Ui::ar(QUALITY_KEYS[i], S(18)));
        Ui::atc(lab, 0.5f, 0.5f, 0, 0);
        const int q = 2 - i;
        b->pressed.connect([this, q] { _pick_quality(q); }, this);
        quality_buttons_.push_back(b);
    }
    _restyle_quality_row();
}

void Lobby::_build_chat(Control* root) {
    auto* chat = root->add_child(Ui::panel(S(692), S(56), PANEL_FILL, PANEL_BORDER, 14));
    chat->set_name("ChatBar");
    Ui::at(chat, 1, 1, -S(RIGHT_COL) + S(14), -S(70), S(692), S(56));
    auto* send = chat->add_child(Ui::blue_btn(S(110), S(40), Ui::BLUE, 10));
    send->set_name("Send");
    Ui::at(send, 0, 0.5f, S(8), -S(20), S(110), S(40));
    Ui::btn_content(send, "send", "", S(22));
    send->pressed.connect([this] { _soon(); }, this);
    auto* hint = chat->add_child(Ui::ar("chat_hint", S(24), vec4(0.62f, 0.7f, 0.82f, 1)));
    Ui::at(hint, 1, 0.5f, -S(56) - hint->custom_minimum_size.x, -S(12), 0, S(24));
    auto* icon = chat->add_child(Ui::glyph("chat", S(28)));
    Ui::at(icon, 1, 0.5f, -S(44), -S(14), S(28), S(28));
}

void Lobby::_build_cards(Control* root) {
    for (int i = 0; i < 4; ++i) {
        const CardRow& c = CARDS[i];
        auto* b = root->add_child(Ui::blue_btn(S(164), S(104), vec4(0.06f, 0.12f, 0.24f, 0.95f), 12));
        b->set_name(std::string("Card") + std::to_string(i));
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
    Ui::at(play, 0, 1, S(14), -S(106), S(692), S(92));
    Ui::btn_content(play, "play_ar", "", S(52));
    play->pressed.connect([this] { _begin_selected(); }, this);
    play_button_ = play;
}

void Lobby::_update_countdown() {
    if (!countdown_) return;
    const LocalDateTime d = local_now();
    countdown_->text = daily_countdown(d.hour, d.minute, d.second);
}

void Lobby::_select_map(int i) {
    G()->selected_map = i;
    _restyle_tiles();
}

void Lobby::_restyle_tiles() {
    const int sel = G()->selected_map;
    for (size_t k = 0; k < map_tiles_.size(); ++k) map_tiles_[k]->style = tile_style(int(k) == sel);
}

void Lobby::_toggle_options() {
    if (options_row_) options_row_->visible = !options_row_->visible;
}

void Lobby::_pick_quality(int q) {
    Game* g = G();
    g->quality = q;
    apply_quality(q);
    g->save_profile();
    _restyle_quality_row();
}

void Lobby::_restyle_quality_row() {
    const int q = G()->quality;
    for (size_t i = 0; i < quality_buttons_.size(); ++i) quality_look(quality_buttons_[i], 2 - int(i) == q);
}

void Lobby::_begin_selected() { _start_mapmaking(G()->selected_map); }

void Lobby::_soon() { _show_toast(SOON); }

void Lobby::_refresh_money() {
    const Game* g = G();
    if (coin_val_) coin_val_->text = Ui::_fmt(g->coins);
    if (gem_val_) gem_val_->text = Ui::_fmt(g->gems);
}

void Lobby::_show_toast(const std::string& msg) {
    if (!toast_) return;
    // The display font has no Arabic letters: an Arabic message takes the Arabic font.
    const bool arabic = std::any_of(msg.begin(), msg.end(), [](char c) { return (unsigned char)c >= 0xD8 && (unsigned char)c <= 0xDB; });
    toast_->font = Ui::font(26, !arabic);
    toast_->text = msg;
    toast_->modulate.a = 1.0f;
    // A new toast replaces the one still fading, at once.
    if (toast_tween_) toast_tween_->kill();
    Ref<Label> lab(toast_);
    auto tw = Tween::make_float([lab](float a) { if (Label* l = lab.get()) l->modulate.a = a; }, 1.0f, 0.0f, 1.4);
    tw->set_trans(Trans::Quad).set_ease(Ease::In).set_delay(0.6);
    toast_tween_ = tw;
    if (SceneTree* tr = tree()) tr->add_tween(tw, this);
}

void Lobby::_open_from_menu(const std::string& kind, void (Lobby::*open)()) {
    if (Control* top = top_layer()) {
        const std::string* k = top->meta_as<std::string>("menu");
        if (k && *k == kind) return;
    }
    (this->*open)();
}

ModalRecord Lobby::_menu_modal(const std::string& kind, const std::string& title_key, float w, float h) {
    ModalRecord m = _modal(title_key, w, h);
    if (m.layer) m.layer->set_meta("menu", kind);
    return m;
}

Control* Lobby::_dim_layer(const std::string& name, float dim_alpha) {
    if (!overlay) return nullptr;
    auto* layer = overlay->add<Control>(name);
    Ui::fill(layer);
    layer->mouse_filter = MouseFilter::Stop;
    auto* dim = layer->add<ColorRect>("Dim");
    Ui::fill(dim);
    dim->color = vec4(0, 0, 0, dim_alpha);
    dim->mouse_filter = MouseFilter::Stop;
    return layer;
}

Button* Lobby::_row_button(Control* row, vec4 base, const std::string& key) {
    auto* b = row->add_child(Ui::blue_btn(M(140), M(50), base, 12));
    Ui::at(b, 1, 0.5f, -M(156), -M(25), M(140), M(50));
    Ui::btn_content(b, key, "", M(24));
    return b;
}

void Lobby::_after_payment(const std::string& toast, void (Lobby::*reopen)()) {
    G()->save_profile();
    _refresh_money();
    _show_toast(toast);
    (this->*reopen)();
}

void Lobby::_close_top() {
    if (Control* top = top_layer()) top->queue_free();
}

} // namespace game
