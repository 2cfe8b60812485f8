/*
 * Builds the battle screen's widgets once, in the constructor, and then keeps them in step with
 * the match. State arrives in two ways: _process reads health, stamina, ammunition and weapon from
 * the live player every frame, while the number left, damage flashes, zone warnings and feed rows
 * are pushed in by calls. The buttons go the other way and act directly on the player. Widgets are
 * reached through member handles that are tested before use, so a call after a widget has gone
 * does nothing. The zone warning must be reported again before each _process to stay visible.
 */
#include "battle/hud.h"
#include <algorithm>
#include "battle/hud_rules.h"
#include "battle/player.h"
#include "platform/assets.h"
#include "platform/scene_tree.h"
#include "platform/tween.h"
#include "shell/ui.h"

namespace game {

using namespace plat;
namespace R = hud_rules;

namespace {
const vec4 PANEL_FILL{0.03f, 0.06f, 0.11f, 0.86f};
const vec4 PANEL_BORDER{0.25f, 0.55f, 1.0f, 0.85f};
const vec4 BAR_BACK{0.06f, 0.08f, 0.12f, 0.9f};
const vec4 BAR_BORDER{0.2f, 0.34f, 0.52f, 0.9f};
const vec4 BUTTON_BLUE{0.14f, 0.48f, 0.92f, 1.0f};
// Centres the knob in its base: the base starts at (40, -250) and is 210 wide, so its centre is
// (145, -145), and half of the knob's 84 px taken off gives (103, -187). Move or resize either one
// and this must follow.
const vec2 KNOB_REST{103.0f, -187.0f};
constexpr float KNOB_SIZE = 84.0f;
// The weapon's name starts right of the bullet glyph (12 + 34 px), which it would cover at 14.
constexpr float WEAPON_ID_X = 54.0f;
// The hint sits 12 px lower than the layout's 34 from the bottom, below the roll button's
// caption, which it would cross at 34.
constexpr float HINT_Y = -22.0f;
const char* HINT = "WASD  MOVE    MOUSE  LOOK    LMB  FIRE    R  RELOAD    C  CROUCH    V  CAMERA";

// A label whose text sits in a box of its own (right-aligned, vertically centred).
Label* boxed_text(Control* parent, const std::string& text, int size, vec4 col, HAlign align) {
    auto* l = parent->add_child(Ui::txt(text, size, col, true));
    l->align = align;
    l->valign_center = true;
    return l;
}

// Serves both health and stamina, so both are shown on a scale of 0 to 100. The bar starts full
// and stays so until a live player is read.
ProgressBar* bar(Control* parent, float radius, vec4 fill_col) {
    auto* b = parent->add<ProgressBar>();
    b->min_value = 0;
    b->max_value = 100;
    b->value = 100;
    b->show_percentage = false;
    b->background = Ui::flat(BAR_BACK, BAR_BORDER, 2, radius);
    b->fill = Ui::flat(fill_col, vec4(0), 0, radius);
    b->mouse_filter = MouseFilter::Ignore;
    return b;
}

// A corner radius of half the diameter makes the square a circle, so the caller must place it with
// the same d as width and height.
Panel* circle_panel(Control* parent, float d, vec4 fill_col, vec4 border) {
    auto* p = parent->add<Panel>();
    p->style = Ui::flat(fill_col, border, 3, d / 2);
    p->mouse_filter = MouseFilter::Ignore;
    return p;
}
} // namespace

HUD::HUD() : Control("HUD") {
    Ui::fill(this);
    mouse_filter = MouseFilter::Ignore;
    _build();
}

void HUD::_build() {
    auto* mm = add<Minimap>();
    Ui::at(mm, 0, 0, 24, 90, 168, 168);
    minimap = mm;
    _build_readouts();

    auto* f = add<VBoxContainer>("Feed");
    // Half of the 440 px width to the left of the middle anchor centres the feed.
    Ui::at(f, 0.5f, 0, -220, 100, 440, 160);
    f->separation = 4;
    f->mouse_filter = MouseFilter::Ignore;
    feed = f;

    auto* base = circle_panel(this, 210, vec4(0.1f, 0.14f, 0.2f, 0.42f), vec4(0.45f, 0.7f, 1.0f, 0.55f));
    base->set_name("JoyBase");
    Ui::at(base, 0, 1, 40, -250, 210, 210);
    auto* knob = circle_panel(this, KNOB_SIZE, vec4(0.25f, 0.52f, 0.95f, 0.85f), vec4(0.6f, 0.85f, 1.0f, 0.95f));
    knob->set_name("JoyKnob");
    // The knob is a sibling of its base, not a child: both are anchored to the HUD's bottom left,
    // which is what _place_knob and KNOB_REST count from.
    Ui::at(knob, 0, 1, KNOB_REST.x, KNOB_REST.y, KNOB_SIZE, KNOB_SIZE);
    knob_ = knob;

    _build_buttons();

    auto* fl = add<ColorRect>("DamageFlash");
    Ui::fill(fl);
    // Starts fully transparent. Later only the alpha changes, so the red is set here alone.
    fl->color = vec4(0.75f, 0.05f, 0.05f, 0.0f);
    // The flash covers the whole screen even while transparent, so it must ignore the mouse or it
    // could take presses meant for the buttons.
    fl->mouse_filter = MouseFilter::Ignore;
    flash_ = fl;

    auto* zw = add_child(Ui::ar("zone_warn", 34, vec4(1.0f, 0.55f, 0.45f, 1.0f)));
    zw->set_name("ZoneWarning");
    Ui::atc(zw, 0.5f, 0, 0, 237);
    zw->visible = false;
    zone_warn_ = zw;

    // In the display font: the default (Arabic) font has no Latin letters to show it with.
    auto* hint = add_child(Ui::txt(HINT, 16, vec4(0.7f, 0.8f, 0.95f, 1.0f), true));
    Ui::at(hint, 0.5f, 1, -420, HINT_Y, 840, 22);
    hint->align = HAlign::Center;
}

void HUD::_build_readouts() {
    auto* left = add_child(Ui::panel(268, 58, PANEL_FILL, PANEL_BORDER, 12));
    Ui::at(left, 1, 0, -300, 90, 268, 58);
    auto* left_key = left->add_child(Ui::ar("players_left", 24));
    Ui::at(left_key, 0, 0.5f, 12, -12, 0, 0);
    // A starting text, shown until the first set_left. The ammunition and weapon texts below
    // likewise stand until _process finds a live player.
    auto* count = boxed_text(left, "8", 34, Ui::WHITE, HAlign::Right);
    Ui::at(count, 1, 0.5f, -70, -18, 60, 36);
    left_label_ = count;

    auto* pause = add_child(Ui::round_btn(64, vec4(0.1f, 0.16f, 0.26f, 1.0f), "crosshair", 0.42f));
    pause->set_name("Pause");
    Ui::at(pause, 1, 0, -84, 24, 64, 64);
    // The HUD only passes the press on; pausing is up to whoever listens to pause_pressed.
    pause->pressed.connect([this] { pause_pressed.emit(); }, this);

    auto* heart = add_child(Ui::glyph("heart", 34));
    Ui::at(heart, 0, 1, 24, -308, 34, 34);
    // The bars stack upward from the joystick: its base begins at -250, the energy bar ends at
    // -274 + 14 = -260, and the health bar ends at -306 + 24 = -282.
    auto* hp = bar(this, 8, vec4(0.85f, 0.26f, 0.22f, 1.0f));
    Ui::at(hp, 0, 1, 66, -306, 320, 24);
    hp_bar_ = hp;
    auto* bolt = add_child(Ui::glyph("bolt", 26));
    Ui::at(bolt, 0, 1, 26, -278, 26, 26);
    auto* en = bar(this, 6, vec4(0.3f, 0.72f, 1.0f, 1.0f));
    Ui::at(en, 0, 1, 66, -274, 250, 14);
    en_bar_ = en;

    auto* wp = add_child(Ui::panel(268, 62, PANEL_FILL, PANEL_BORDER, 12));
    Ui::at(wp, 1, 0, -300, 158, 268, 62);
    auto* bullet = wp->add_child(Ui::glyph("bullet", 34));
    Ui::at(bullet, 0, 0.5f, 12, -17, 34, 34);
    auto* id = wp->add_child(Ui::txt("AR-VANTO", 18, vec4(0.7f, 0.86f, 1.0f, 1.0f), true));
    Ui::at(id, 0, 0, WEAPON_ID_X, 6, 0, 20);
    weapon_label_ = id;
    auto* ammo = boxed_text(wp, "30 / 30", 30, Ui::WHITE, HAlign::Right);
    Ui::at(ammo, 1, 0.5f, -178, -16, 150, 32);
    ammo_label_ = ammo;
}

// The offset runs from the HUD's bottom right corner to the button's top left, so both parts are
// negative: the 140 px fire button at -196 ends 56 px short of the edges. Buttons are listed in
// the order of the calls, which the naming in _build_buttons relies on.
Button* HUD::_action_button(float d, vec4 col, const std::string& glyph, float scale, vec2 off,
                            const std::string& caption) {
    auto* b = add_child(Ui::round_btn(d, col, glyph, scale));
    Ui::at(b, 1, 1, off.x, off.y, d, d);
    if (!caption.empty()) {
        auto* cap = add_child(Ui::ar(caption, 34));
        // The caption is centred 18 px below the button: for jump, x = -330 + 48 = -282 and y =
        // -150 + 96 + 18 = -36.
        Ui::atc(cap, 1, 1, off.x + d / 2, off.y + d + 18);
    }
    action_buttons.emplace_back(b);
    return b;
}

void HUD::_build_buttons() {
    Button* fire = _action_button(140, vec4(0.1f, 0.42f, 0.95f, 1.0f), "crosshair", 0.52f, {-196, -196}, "");
    // Firing is a held state, set on press and cleared on release. The handlers look the player up
    // at each press instead of capturing it, so they follow a later set_player.
    fire->button_down.connect([this] { if (Player* p = _live_player()) p->firing = true; }, this);
    fire->button_up.connect([this] { if (Player* p = _live_player()) p->firing = false; }, this);

    Button* jump = _action_button(96, BUTTON_BLUE, "bolt", 0.5f, {-330, -150}, "jump");
    jump->button_down.connect([this] { if (Player* p = _live_player()) _jump(*p); }, this);
    Button* roll = _action_button(96, BUTTON_BLUE, "roll", 0.5f, {-548, -150}, "roll");
    roll->button_down.connect([this] { if (Player* p = _live_player()) p->do_roll(); }, this);
    Button* crouch = _action_button(96, BUTTON_BLUE, "crouch", 0.46f, {-176, -330}, "crouch");
    crouch->button_down.connect([this] { if (Player* p = _live_player()) p->crouch = !p->crouch; }, this);
    Button* reload = _action_button(84, BUTTON_BLUE, "bullet", 0.5f, {-330, -290}, "reload");
    reload->button_down.connect([this] { if (Player* p = _live_player()) p->reload(); }, this);
    Button* swap = _action_button(88, BUTTON_BLUE, "bullet", 0.46f, {-430, -196}, "");
    swap->button_down.connect([this] { if (Player* p = _live_player()) p->switch_weapon(); }, this);
    Button* emotes = _action_button(84, vec4(0.2f, 0.4f, 0.8f, 1.0f), "trophy", 0.46f, {-430, -300}, "");
    emotes->button_down.connect([this] { if (_live_player()) _open_emotes(); }, this);
    Button* camera = _action_button(78, vec4(0.16f, 0.34f, 0.66f, 1.0f), "gem", 0.44f, {-110, -440}, "");
    camera->button_down.connect([this] { if (Player* p = _live_player()) p->toggle_cam(); }, this);
    const char* names[] = {"Fire", "Jump", "Roll", "Crouch", "Reload", "Swap", "Emotes", "Camera"};
    // Names go by creation order, so a new button needs its name at the same place in the list;
    // with more buttons than names the loop would read past the array.
    for (size_t i = 0; i < action_buttons.size(); ++i) action_buttons[i]->set_name(names[i]);
}

void HUD::set_player(Player* p) {
    player = p;
    // The minimap keeps a player of its own, so the two have to be changed together.
    if (Minimap* m = minimap.get()) m->player = p;
}

void HUD::set_left(int n) {
    if (Label* l = left_label_.get()) l->text = std::to_string(n);
}

void HUD::flash_damage(float amount) {
    // A new hit replaces the present alpha instead of adding to it; _process then fades it out.
    dmg_alpha = R::flash_alpha(amount);
    if (ColorRect* f = flash_.get()) f->color.a = dmg_alpha;
}

void HUD::set_zone_warning(bool on) {
    // Counts as a report even when on is false. _process uses the report up, so one call keeps the
    // warning for one frame at most, and repeated calls let its alpha move with t.
    zone_reported_ = true;
    if (TextureRect* z = zone_warn_.get()) {
        z->visible = on;
        z->modulate.a = R::zone_alpha(t);
    }
}

void HUD::add_feed_ar(const std::vector<std::string>& keys) {
    std::vector<TextureRef> images;
    std::vector<vec2> sizes;
    for (const std::string& k : keys) {
        TextureRef tex = Ui::_tex(std::string(Ui::LAB) + k + ".png");
        if (!tex) continue;   // a key without an image is skipped
        images.push_back(tex);
        sizes.emplace_back(float(tex->width()), float(tex->height()));
    }
    // When no key has an image, no row is added and the feed shows no empty line.
    if (images.empty()) return;
    const std::vector<float> widths = R::feed_part_widths(sizes);
    auto row = std::make_unique<Control>("FeedRow");
    row->mouse_filter = MouseFilter::Ignore;
    row->size_flags_h = 0;   // as wide as its images, from the feed's left edge
    row->custom_minimum_size = vec2(R::feed_row_width(widths), R::FEED_ROW_H);
    float x = 0.0f;
    for (size_t i = 0; i < images.size(); ++i) {
        auto* img = row->add<TextureRect>();
        img->texture = images[i];
        img->stretch = StretchMode::KeepAspectCentered;
        img->mouse_filter = MouseFilter::Ignore;
        Ui::at(img, 0, 0, x, 0, widths[i], R::FEED_ROW_H);
        // Images, sizes and widths share one index because skipped keys enter none of them. The
        // second image starts at widths[0] + FEED_GAP.
        x += widths[i] + R::FEED_GAP;
    }
    _add_feed_row(std::move(row));
}

void HUD::add_feed(const std::string& msg, vec4 col) {
    auto row = std::make_unique<Control>("FeedRow");
    row->mouse_filter = MouseFilter::Ignore;
    row->custom_minimum_size = vec2(0, R::FEED_ROW_H);
    auto* l = row->add_child(Ui::txt(msg, 22, col, true));
    Ui::fill(l);
    l->align = HAlign::Center;
    l->valign_center = true;
    _add_feed_row(std::move(row));
}

void HUD::_add_feed_row(std::unique_ptr<Control> row) {
    VBoxContainer* f = feed.get();
    // Returning here destroys the row, since this function owns it until add_child takes it.
    if (!f) return;
    Control* r = f->add_child(std::move(row));
    // Falls back to the current tree when the feed is not in one yet. With no tree at all the row
    // stays without fading.
    SceneTree* tree = r->tree() ? r->tree() : SceneTree::current();
    if (!tree) return;
    auto fade = Tween::make_vec4([r](vec4 c) { r->modulate = c; }, vec4(1), vec4(1, 1, 1, 0), R::FEED_FADE);
    fade->set_trans(Trans::Linear).set_delay(R::FEED_HOLD);
    // The row stays solid for FEED_HOLD, fades for FEED_FADE and then removes itself. These
    // lambdas hold a bare pointer to it, so they must not run once it is freed.
    fade->finished.connect([r] { r->queue_free(); }, r);
    tree->add_tween(fade, r);
}

void HUD::_process(double dt) {
    t += dt;
    // Without a live player the readouts keep their last values, while the flash and the warning
    // below still run.
    if (Player* p = _live_player()) _update_readouts(*p);
    dmg_alpha = R::flash_faded(dmg_alpha, dt);
    if (ColorRect* f = flash_.get()) f->color.a = dmg_alpha;
    // Shown only in frames with a report: before the shrink, after the end or after the
    // player's fall the match reports nothing and the warning goes.
    if (!zone_reported_)
        if (TextureRect* z = zone_warn_.get()) z->visible = false;
    zone_reported_ = false;
}

void HUD::_update_readouts(Player& p) {
    if (ProgressBar* b = hp_bar_.get()) b->value = p.hp;
    if (ProgressBar* b = en_bar_.get()) b->value = std::clamp(p.stamina, 0.0f, 100.0f);
    if (Label* l = ammo_label_.get()) l->text = R::ammo_text(p.reload_t, p.ammo, p.ammo_max);
    if (Label* l = weapon_label_.get()) l->text = std::string(weapon_row(p.w_index).id);
    if (Minimap* m = minimap.get()) {
        // Rebuilt every frame, so bots that joined or left the group need no notice to the
        // minimap. Outside a tree the list stays empty.
        m->bots.clear();
        if (SceneTree* tree = this->tree())
            for (Object* o : tree->get_nodes_in_group("bots"))
                if (auto* b = dynamic_cast<Node3D*>(o)) m->bots.emplace_back(b);
    }
}

void HUD::_open_emotes() {
    // A second press closes the panel. The handle is cleared at once, so the next press opens a
    // new panel instead of closing the old one again.
    if (Control* open = emote_panel.get()) {
        open->queue_free();
        emote_panel = nullptr;
        return;
    }
    auto* panel = add_child(Ui::panel(300, 190, PANEL_FILL, PANEL_BORDER, 12));
    panel->set_name("Emotes");
    Ui::at(panel, 1, 1, -520, -520, 300, 190);
    const char* names[] = {"DANCE 1", "DANCE 2", "TAUNT"};
    for (int i = 0; i < 3; ++i) {
        auto* b = panel->add_child(Ui::blue_btn(280, 54, vec4(0.14f, 0.44f, 0.9f, 1.0f)));
        // A pitch of 62 px leaves 8 px between the 54 px buttons; the third ends at 124 + 54 =
        // 178, inside the panel's 190.
        Ui::at(b, 0, 0, 0, 62.0f * float(i), 280, 54);
        auto* l = b->add_child(Ui::txt(names[i], 22, Ui::WHITE, true));
        Ui::fill(l);
        l->align = HAlign::Center;
        l->valign_center = true;
        // i is captured by value because the loop variable is gone by the time a button is
        // pressed.
        b->pressed.connect([this, i] { _do_emote(i); }, this);
    }
    emote_panel = panel;
}

void HUD::_do_emote(int i) {
    if (Player* p = _live_player()) p->play_emote(i);
    // The pressed button is a child of this panel and its signal is still running, so the panel is
    // queued for freeing instead of being deleted here. It closes even without a live player.
    if (Control* open = emote_panel.get()) open->queue_free();
    emote_panel = nullptr;
}

// These getters read back what the widgets show, not the player's own values, and give an empty
// text, zero or false when the widget is gone.
std::string HUD::left_text() const { return left_label_ ? left_label_->text : ""; }
std::string HUD::weapon_text() const { return weapon_label_ ? weapon_label_->text : ""; }
std::string HUD::ammo_text() const { return ammo_label_ ? ammo_label_->text : ""; }
float HUD::health_value() const { return hp_bar_ ? float(hp_bar_->value) : 0.0f; }
float HUD::energy_value() const { return en_bar_ ? float(en_bar_->value) : 0.0f; }
bool HUD::zone_warning_visible() const { return zone_warn_ && zone_warn_->visible; }
float HUD::zone_warning_alpha() const { return zone_warn_ ? zone_warn_->modulate.a : 0.0f; }

void HUD::_place_knob(vec2 d) {
    // d is measured from the rest position, not from the last one, so calls do not add up and (0,
    // 0) brings the knob back. Its length is not limited here.
    if (Panel* k = knob_.get()) Ui::at(k, 0, 1, KNOB_REST.x + d.x, KNOB_REST.y + d.y, KNOB_SIZE, KNOB_SIZE);
}

Rect2 HUD::knob_rect() const {
    if (!knob_) return {};
    // The position is relative to the knob's anchor at the HUD's bottom left, not to the top left
    // of the screen.
    return Rect2{vec2(knob_->offset[0], knob_->offset[1]), vec2(KNOB_SIZE)};
}

} // namespace game
