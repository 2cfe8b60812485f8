#pragma once
// The HUD's rules as plain functions, so tables test them without a window: where a touch
// lands, what the stick reads, how the flash fades, what the ammunition line says.
#include <string>
#include <vector>
#include "platform/math.h"

namespace game::hud_rules {

using plat::vec2;

inline constexpr float JOY_RADIUS = 80.0f;    // pixels of travel for a full stick
inline constexpr float SPRINT_AT = 0.82f;     // stick length beyond which the player sprints
inline constexpr float TOUCH_LOOK = 0.35f;    // look degrees per dragged pixel
inline constexpr float MOUSE_LOOK = 0.22f;    // look degrees per mouse count
inline constexpr float FLASH_FADE = 1.1f;     // flash alpha lost per second
inline constexpr float FEED_ROW_H = 30.0f;
inline constexpr float FEED_GAP = 10.0f;      // between the images of a row
inline constexpr double FEED_HOLD = 2.2;      // a row stays opaque this long...
inline constexpr double FEED_FADE = 1.0;      // ...then fades out over this

// The left 42 % and lower 55 % of the canvas (vs) belongs to the joystick.
bool in_joy_zone(vec2 p, vec2 vs);

struct Stick {
    vec2 d{0.0f};     // the finger's offset from its first touch, cut to the radius
    vec2 vec{0.0f};   // d over the radius: the move input, length at most 1
    bool sprint = false;
};
Stick stick_at(vec2 centre, vec2 p);

// Keyboard movement: the held keys as a stick of length 0 or 1 (x right, y backward).
vec2 key_stick(bool w, bool a, bool s, bool d);

// Damage flash: a hit sets the alpha (replacing the present one); it then fades.
float flash_alpha(float amount);
float flash_faded(float alpha, double dt);

// The zone warning's pulse at HUD time t.
float zone_alpha(double t);

// The magazine count ("--" while a reload runs), then " / " and the magazine size.
std::string ammo_text(float reload_t, int ammo, int ammo_max);

// Widths of a kill-feed row's images (each 30 high, aspect kept) from their pixel sizes.
std::vector<float> feed_part_widths(const std::vector<vec2>& image_sizes);
float feed_row_width(const std::vector<float>& part_widths);

} // namespace game::hud_rules
