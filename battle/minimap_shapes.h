#pragma once
// What the minimap draws, as a pure function of the player's place and facing, the live
// bots and the map: a list of shapes in the control's own pixels (origin top left, y down).
#include <optional>
#include <vector>
#include "art/maps.h"
#include "platform/math.h"

namespace game {

using plat::vec2;
using plat::vec3;
using plat::vec4;

struct MinimapShape {
    enum class Kind { Polygon, Polyline, Circle, Rect };
    Kind kind = Kind::Polygon;
    std::vector<vec2> pts;   // polygon, polyline; a circle's centre; a rectangle's top left
    vec2 size{0.0f};         // rectangle
    float radius = 0.0f;     // circle
    float width = 1.0f;      // polyline
    vec4 colour{1.0f};
};

struct MinimapInput {
    vec2 size{0.0f};                     // the control's size in pixels
    struct Centre { vec3 pos; float yaw = 0.0f; };
    std::optional<Centre> player;        // none: only the frame is drawn
    bool island = false;
    std::vector<vec3> bots;              // live bots only
    const std::vector<PropRect>* rects = nullptr;
    float view = 62.0f;                  // half the shown width, city and desert
    float isl_view = 150.0f;             // half the shown width for the island's coast and bots
};

std::vector<MinimapShape> minimap_shapes(const MinimapInput& in);

// Outline of a w x h rectangle with corners of radius r: 4 (seg + 1) points, once round.
std::vector<vec2> _rounded(float w, float h, float r, int seg = 6);

} // namespace game
