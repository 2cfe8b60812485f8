#include "screens/lobby_layout.h"
#include <algorithm>
#include <cstdio>

namespace game {

float lobby_design_scale(float w, float h) {
    float ss = std::min(w / 1280.0f, h / 720.0f);
    if (!(ss > 0.0f)) ss = 1.0f;
    float us = (w / ss) / 720.0f;
    if (!(us > 0.0f)) us = 1.0f;
    return us;
}

namespace {
// Design units: the right column (menus, map panel and chat bar, 566 from the bottom) under
// the 72-unit top bar, and its width; canvas units: the half-width of the hero, who stands
// in the middle of the view, and a margin (on a 1280-wide screen the menus start right of 700).
constexpr float COLUMN_H = 648.0f;
constexpr float COLUMN_W = 720.0f;
constexpr float HERO_ROOM = 64.0f;
constexpr float MODAL_H = 744.0f;
}

LobbyScales lobby_scales(float window_w, float window_h, plat::vec2 canvas) {
    LobbyScales s;
    s.design = lobby_design_scale(window_w, window_h);
    const float cw = canvas.x > 0 ? canvas.x : 1280.0f, ch = canvas.y > 0 ? canvas.y : 720.0f;
    s.screen = std::min({s.design, ch / COLUMN_H, std::max(0.3f, (cw / 2 - HERO_ROOM) / COLUMN_W)});
    s.modal = std::min(s.design, ch / MODAL_H);
    return s;
}

std::string daily_countdown(int hour, int minute, int second) {
    const int left = 86400 - (hour * 3600 + minute * 60 + second);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", left / 3600, (left / 60) % 60, left % 60);
    return buf;
}

} // namespace game
