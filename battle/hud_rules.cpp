/*
 * Stateless arithmetic that turns canvas points and held keys into stick values, and times, damage
 * and image sizes into alphas, text and widths.
 */
#include "battle/hud_rules.h"
#include <algorithm>
#include <cmath>

namespace game::hud_rules {

bool in_joy_zone(vec2 p, vec2 vs) { return p.x < 0.42f * vs.x && p.y > 0.45f * vs.y; }

Stick stick_at(vec2 centre, vec2 p) {
    Stick s;
    s.d = p - centre;
    float len = glm::length(s.d);
    // Only a longer offset is cut, which also keeps a zero length out of the division: 100 pixels
    // right become 80, so vec is (1, 0) and sprint is on.
    if (len > JOY_RADIUS) s.d *= JOY_RADIUS / len;
    s.vec = s.d / JOY_RADIUS;
    s.sprint = glm::length(s.vec) > SPRINT_AT;
    return s;
}

vec2 key_stick(bool w, bool a, bool s, bool d) {
    vec2 v(float(d) - float(a), float(s) - float(w));
    float len = glm::length(v);
    // W with D gives about (0.71, -0.71), so diagonals are no faster.
    return len > 0.0f ? v / len : vec2(0.0f);
}

float flash_alpha(float amount) { return std::min(0.55f, 0.18f + 0.02f * amount); }

float flash_faded(float alpha, double dt) { return std::max(0.0f, alpha - FLASH_FADE * float(dt)); }

float zone_alpha(double t) { return 0.55f + 0.45f * float(std::fabs(std::sin(4.0 * t))); }

std::string ammo_text(float reload_t, int ammo, int ammo_max) {
    return (reload_t > 0.0f ? std::string("--") : std::to_string(ammo)) + " / " + std::to_string(ammo_max);
}

std::vector<float> feed_part_widths(const std::vector<vec2>& image_sizes) {
    std::vector<float> w;
    w.reserve(image_sizes.size());
    for (vec2 s : image_sizes) w.push_back(FEED_ROW_H * s.x / std::max(1.0f, s.y));
    return w;
}

float feed_row_width(const std::vector<float>& part_widths) {
    float w = 0.0f;
    // The gap follows the last part too: widths 30 and 60 give 110.
    for (float p : part_widths) w += p + FEED_GAP;
    return w;
}

} // namespace game::hud_rules
