#pragma once
// The lobby's numbers that are pure functions: its design scale, the scales its screen and
// its modals are laid out at, and the daily countdown text.
#include <string>
#include "platform/math.h"

namespace game {

// The design scale of a render target of w x h pixels: (w / ss) / 720 with
// ss = min(w / 1280, h / 720), each replaced by 1 when not positive.
float lobby_design_scale(float w, float h);

// The lobby's design numbers describe one tall column of controls (a 782-unit stack of
// menus, map panel, cards and PLAY) that at the design scale would run far past a
// landscape screen. The screen is laid out in two columns at the largest scale (never above
// the design scale) at which the top bar, the menus and the map panel fit the canvas height
// and the right column stays clear of the hero in the middle; the modals at the largest at
// which their 720-unit cards fit.
struct LobbyScales {
    float design = 1.0f;   // US
    float screen = 1.0f;
    float modal = 1.0f;
};
LobbyScales lobby_scales(float window_w, float window_h, plat::vec2 canvas);

// Seconds left of the local day shown as "%02d:%02d:%02d" (midnight shows 24:00:00).
std::string daily_countdown(int hour, int minute, int second);

} // namespace game
