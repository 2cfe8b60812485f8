#pragma once
// The match's touch interface, with a keyboard and mouse fallback on a desktop: minimap,
// players left, health and energy, weapon and ammunition, kill feed, damage flash, zone
// warning and hint line; a floating joystick on the left, look drags anywhere else, round
// action buttons on the right and the pause button. It changes the player only through
// the player's input fields and actions, and only while that player still exists.
#include <string>
#include <vector>
#include "battle/minimap.h"
#include "platform/signal.h"
#include "platform/ui/widgets.h"

namespace game {

class Player;

class HUD : public plat::Control {
public:
    HUD();
    const char* class_name() const override { return "HUD"; }

    // ---- state ----
    plat::Ref<Player> player;
    plat::Ref<Minimap> minimap;
    plat::Ref<plat::VBoxContainer> feed;               // kill-feed rows, top first
    // fire, jump, roll, crouch, reload, swap, emotes, camera: a touch starting on one of
    // them never turns the camera
    std::vector<plat::Ref<plat::Button>> action_buttons;
    plat::Ref<plat::Control> emote_panel;              // open emote panel, or none
    bool joy_active = false;
    int joy_index = -1;
    plat::vec2 joy_center{0.0f};
    plat::vec2 joy_vec{0.0f};
    int look_index = -1;                               // finger turning the camera, -1 none
    plat::vec2 look_last{0.0f};
    int touch_down = 0;
    float dmg_alpha = 0.0f;
    double t = 0.0;

    plat::Signal<> pause_pressed;

    // ---- called by the match ----
    void set_player(Player* p);
    void set_left(int n);
    void add_feed_ar(const std::vector<std::string>& keys);
    void add_feed(const std::string& msg, plat::vec4 col = plat::vec4(1.0f, 0.85f, 0.4f, 1.0f));
    void flash_damage(float amount);
    void set_zone_warning(bool on);

    // ---- per frame and input ----
    void _process(double dt) override;
    void _input(plat::InputEvent& ev) override;
    void _joy_drag(plat::vec2 p);
    void _reset_stick();
    void _open_emotes();
    void _do_emote(int i);

    // Readouts, for the capture modes and tests.
    std::string left_text() const;
    std::string weapon_text() const;
    std::string ammo_text() const;
    float health_value() const;
    float energy_value() const;
    bool zone_warning_visible() const;
    float zone_warning_alpha() const;
    plat::Rect2 knob_rect() const;                     // offsets from the bottom-left corner

private:
    Player* _live_player() const { return player.get(); }
    void _build();
    void _build_readouts();
    void _build_buttons();
    plat::Button* _action_button(float d, plat::vec4 col, const std::string& glyph, float scale,
                                 plat::vec2 off, const std::string& caption);
    void _add_feed_row(std::unique_ptr<plat::Control> row);
    void _update_readouts(Player& p);

    // input (hud_input.cpp)
    void _touch(const plat::InputEvent& ev, plat::vec2 p, Player& pl);
    void _drag(const plat::InputEvent& ev, plat::vec2 p, Player& pl);
    void _mouse_button(const plat::InputEvent& ev, Player& pl);
    void _key(const plat::InputEvent& ev, Player& pl);
    void _jump(Player& pl);
    void _keys_to_stick(Player& pl);
    void _place_knob(plat::vec2 d);   // the knob's centre at the base's centre plus d
    bool _on_action_button(plat::vec2 p) const;
    bool _fire_held() const;

    plat::Ref<plat::Label> left_label_, weapon_label_, ammo_label_;
    plat::Ref<plat::ProgressBar> hp_bar_, en_bar_;
    plat::Ref<plat::Panel> knob_;
    plat::Ref<plat::ColorRect> flash_;
    plat::Ref<plat::TextureRect> zone_warn_;
    bool zone_reported_ = false;   // a report came since the last update
    // keyboard movement: W, A, S, D and Shift held
    bool key_w_ = false, key_a_ = false, key_s_ = false, key_d_ = false, key_shift_ = false;
};

} // namespace game
