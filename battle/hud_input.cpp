// The HUD's input callback: touches and drags (joystick and look), mouse motion and
// buttons, and the keys, with the "--inputdebug" lines.
#include "battle/hud.h"
#include "battle/hud_rules.h"
#include "battle/player.h"
#include "platform/app.h"
#include "platform/os.h"
#include "platform/strfmt.h"

namespace game {

using namespace plat;
namespace R = hud_rules;

namespace {
// Without an App the pointer counts as free, which turns mouse look and mouse fire off.
bool pointer_captured() { return App::get() && App::get()->mouse_captured(); }
bool debug_on() { return has_arg("--inputdebug"); }
bool real_mouse(const InputEvent& ev) { return ev.device >= 0; }
constexpr int LEFT_BUTTON = 1, RIGHT_BUTTON = 3;
}

// Touch and drag positions become canvas units here, so the zone, stick and button tests below
// compare like with like; mouse motion passes on its raw relative counts.
void HUD::_input(InputEvent& ev) {
    Player* pl = _live_player();
    if (!pl) return;
    const Gui& gui = Gui::get();
    switch (ev.type) {
        case InputType::Touch: _touch(ev, gui.window_to_canvas(ev.position), *pl); break;
        case InputType::Drag: _drag(ev, gui.window_to_canvas(ev.position), *pl); break;
        case InputType::MouseMotion:
            if (debug_on())
                print_line("INPUTMOT dev=" + str(ev.device) + " rel=" + str(ev.relative) + " down=" + str(touch_down));
            // Any finger on the screen switches mouse look off, so a drag that also arrives as
            // mouse motion cannot turn the camera twice.
            if (pointer_captured() && real_mouse(ev) && touch_down == 0)
                pl->set_look(R::MOUSE_LOOK * ev.relative.x, R::MOUSE_LOOK * ev.relative.y);
            break;
        case InputType::MouseButton: _mouse_button(ev, *pl); break;
        case InputType::Key: _key(ev, *pl); break;
    }
}

void HUD::_touch(const InputEvent& ev, vec2 p, Player& pl) {
    // Clamped at zero because a release can come without a counted press: _input drops events
    // while there is no player. A count of -1 would make the next touch read as no finger down.
    touch_down = std::max(0, touch_down + (ev.pressed ? 1 : -1));
    if (debug_on())
        print_line("INPUTTOUCH pressed=" + str(ev.pressed) + " down=" + str(touch_down) + " dev=" + str(ev.device));
    const int i = ev.index;
    if (ev.pressed) {
        // The joystick has first claim on its zone. A second finger there, while the stick is
        // held, falls through and may turn the camera instead.
        if (R::in_joy_zone(p, Gui::get().canvas_size()) && !joy_active) {
            joy_active = true;
            joy_index = i;
            // The stick's centre is wherever the finger lands, so it reads zero there; move_input
            // keeps its value until the first drag.
            joy_center = p;
        } else if (!_on_action_button(p) && look_index < 0) {
            look_index = i;
            look_last = p;
        }
        return;
    }
    // A release counts wherever it lands, even outside the window: only the finger matters.
    if (joy_active && i == joy_index) {
        joy_active = false;
        joy_index = -1;
        _reset_stick();
        // Must follow the reset, which zeroes move_input and sprint: a W key still held then moves
        // the player on at once.
        _keys_to_stick(pl);
    }
    if (i == look_index) look_index = -1;
}

void HUD::_drag(const InputEvent& ev, vec2 p, Player& pl) {
    if (joy_active && ev.index == joy_index) {
        _joy_drag(p);
    } else if (ev.index == look_index) {
        vec2 d = p - look_last;
        // Moving the reference point makes each event turn by the travel since the last one only:
        // 20 pixels pass 7 degrees.
        look_last = p;
        pl.set_look(R::TOUCH_LOOK * d.x, R::TOUCH_LOOK * d.y);
    }
}

void HUD::_joy_drag(vec2 p) {
    R::Stick s = R::stick_at(joy_center, p);
    joy_vec = s.vec;
    if (Player* pl = _live_player()) {
        pl->move_input = joy_vec;
        pl->sprint = s.sprint;
    }
    // The knob follows the finger even when the player is gone.
    _place_knob(s.d);
}

void HUD::_reset_stick() {
    joy_vec = vec2(0.0f);
    if (Player* pl = _live_player()) {
        pl->move_input = vec2(0.0f);
        pl->sprint = false;
    }
    _place_knob(vec2(0.0f));
}

void HUD::_mouse_button(const InputEvent& ev, Player& pl) {
    if (debug_on())
        print_line("INPUTBTN dev=" + str(ev.device) + " idx=" + str(ev.button) + " pressed=" + str(ev.pressed) +
                   " down=" + str(touch_down));
    if (ev.button == LEFT_BUTTON) {
        if (ev.pressed) {
            if (pointer_captured() && real_mouse(ev)) pl.firing = true;
        } else if (!_fire_held()) {
            // A finger lifting elsewhere (the platform makes it a left release too) must not
            // stop the fire button that another finger still holds.
            pl.firing = false;
        }
    } else if (ev.button == RIGHT_BUTTON && ev.pressed) {
        if (App::get()) App::get()->set_mouse_captured(false);
    }
}

void HUD::_key(const InputEvent& ev, Player& pl) {
    const int k = ev.keycode;
    // Held keys: movement and sprint follow both their presses and their releases.
    bool* held = k == key::W ? &key_w_ : k == key::A ? &key_a_ : k == key::S ? &key_s_
               : k == key::D ? &key_d_ : (k == key::LShift || k == key::RShift) ? &key_shift_ : nullptr;
    if (held) {
        *held = ev.pressed;
        // While a finger holds the stick the flags are only recorded; _touch applies them when
        // that finger lifts.
        if (!joy_active) _keys_to_stick(pl);
        return;
    }
    if (!ev.pressed) return;
    switch (k) {
        case key::R: pl.reload(); break;
        case key::C: pl.crouch = !pl.crouch; break;
        case key::V: pl.toggle_cam(); break;
        case key::Q: pl.switch_weapon(); break;
        case key::Space: _jump(pl); break;
        case key::Escape: pause_pressed.emit(); break;
        default: break;
    }
}

void HUD::_keys_to_stick(Player& pl) {
    vec2 v = R::key_stick(key_w_, key_a_, key_s_, key_d_);
    pl.move_input = v;
    // Shift alone, or W and S cancelling each other, gives length 0 and so no sprint.
    pl.sprint = key_shift_ && glm::length(v) > 0.0f;
}

void HUD::_jump(Player& pl) {
    // Only the vertical speed is replaced; the horizontal motion carries into the jump.
    if (pl.on_floor && !pl.drop_phase && pl.alive) pl.vel.y = JUMP_SPEED;
}

// A freed or hidden button, or one under a hidden parent, does not count, so a touch there can
// turn the camera.
bool HUD::_on_action_button(vec2 p) const {
    for (const Ref<Button>& r : action_buttons) {
        Button* b = r.get();
        if (b && b->is_visible_in_tree() && b->global_rect().has_point(p)) return true;
    }
    return false;
}

bool HUD::_fire_held() const {
    // Relies on the fire button being the first entry of action_buttons; an empty list or a freed
    // button reads as not held.
    Button* fire = action_buttons.empty() ? nullptr : action_buttons.front().get();
    return fire && fire->is_pressed();
}

} // namespace game
