/*
 * Builds the radar picture back to front: frame, coast, props, bots, then the player's cone and
 * arrow. World x and z map to screen x and y relative to the player, who stays at the centre, so
 * the map slides and never turns.
 */
#include "battle/minimap_shapes.h"
#include <algorithm>
#include <cmath>
#include "art/island.h"

namespace game {

using plat::PI;

// Runs clockwise on screen from the top of the top right corner, one quarter arc per corner. With
// seg = 6 that is 28 points; the first is not repeated at the end.
std::vector<vec2> _rounded(float w, float h, float r, int seg) {
    seg = std::max(1, seg);
    const vec2 centres[4] = {{w - r, r}, {w - r, h - r}, {r, h - r}, {r, r}};
    const float starts[4] = {-PI / 2, 0.0f, PI / 2, PI};
    std::vector<vec2> pts;
    pts.reserve(size_t(4 * (seg + 1)));
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i <= seg; ++i) {
            float a = starts[k] + (PI / 2) * float(i) / float(seg);
            pts.push_back(centres[k] + r * vec2(std::cos(a), std::sin(a)));
        }
    return pts;
}

namespace {
MinimapShape polygon(std::vector<vec2> pts, vec4 col) {
    MinimapShape s;
    s.kind = MinimapShape::Kind::Polygon;
    s.pts = std::move(pts);
    s.colour = col;
    return s;
}

// The coast at a distance `inset` inside it, as a screen polygon around the world origin.
std::vector<vec2> coast_ring(vec2 c, vec3 p, float scale, float inset) {
    std::vector<vec2> pts;
    pts.reserve(72);
    for (int i = 0; i < 72; ++i) {
        float a = 2.0f * PI * float(i) / 72.0f;
        // The inset is taken along the ray from the world origin, not at right angles to the
        // coast.
        float r = Art::_coast_r(a) - inset;
        pts.push_back(c + (vec2(r * std::cos(a), r * std::sin(a)) - vec2(p.x, p.z)) * scale);
    }
    return pts;
}
} // namespace

std::vector<MinimapShape> minimap_shapes(const MinimapInput& in) {
    std::vector<MinimapShape> out;
    const float w = in.size.x, h = in.size.y;
    if (w <= 0.0f || h <= 0.0f) return out;
    const vec2 c(w / 2, h / 2);

    const std::vector<vec2> frame = _rounded(w, h, std::min(10.0f, 0.06f * w));
    out.push_back(polygon(frame, vec4(0.015f, 0.03f, 0.05f, 0.88f)));
    MinimapShape edge;
    edge.kind = MinimapShape::Kind::Polyline;
    edge.pts = frame;
    // A polyline does not close itself here, so the first point is added again.
    edge.pts.push_back(frame.front());
    edge.width = 1.4f;
    edge.colour = vec4(0.3f, 0.52f, 0.78f, 0.42f);
    out.push_back(edge);

    if (!in.player) return out;
    const vec3 p = in.player->pos;
    // Pixels per metre. At a width of 200, a view of 62 gives about 1.61 and an isl_view of 150
    // about 0.67.
    const float s = (w / 2) / in.view, s_i = (w / 2) / in.isl_view;

    if (in.island) {
        out.push_back(polygon(frame, vec4(0.025f, 0.1f, 0.16f, 0.88f)));
        out.push_back(polygon(coast_ring(c, p, s_i, 0.0f), vec4(0.6f, 0.55f, 0.4f, 0.92f)));
        // Painted over the full coast, this ring leaves a 14 m rim of the first colour showing.
        out.push_back(polygon(coast_ring(c, p, s_i, 14.0f), vec4(0.2f, 0.3f, 0.17f, 0.95f)));
    }

    if (in.rects) {
        // The test looks at a prop's centre, so the extra 30 m keeps props whose centre is off the
        // map but whose edge still shows.
        const float reach = in.view + 30.0f;
        for (const PropRect& pr : *in.rects) {
            vec2 m = pr.rect.center();
            if (std::fabs(m.x - p.x) > reach || std::fabs(m.y - p.z) > reach) continue;
            MinimapShape r;
            r.kind = MinimapShape::Kind::Rect;
            // Small props are drawn at least 2 pixels wide and high, grown about their centre.
            r.size = glm::max(vec2(2.0f), pr.rect.size * s);
            r.pts = {c + (m - vec2(p.x, p.z)) * s - r.size * 0.5f};
            r.colour = pr.top > 20.0f ? vec4(0.5f, 0.56f, 0.66f, 0.85f) : vec4(0.36f, 0.42f, 0.5f, 0.85f);
            out.push_back(std::move(r));
        }
    }

    const float bot_scale = in.island ? s_i : s;
    const float reach = in.island ? in.isl_view : in.view;
    for (const vec3& b : in.bots) {
        vec2 d(b.x - p.x, b.z - p.z);
        // A square test to match the square map; a bot exactly at the reach is left out.
        if (std::fabs(d.x) >= reach || std::fabs(d.y) >= reach) continue;
        MinimapShape dot;
        dot.kind = MinimapShape::Kind::Circle;
        dot.pts = {c + d * bot_scale};
        dot.radius = 3.4f;
        dot.colour = vec4(1.0f, 0.3f, 0.24f, 1.0f);
        out.push_back(std::move(dot));
    }

    const float y = plat::deg2rad(in.player->yaw);
    // Forward and right on screen, with y down. Yaw 0 gives f = (0, -1), straight up; yaw 90 gives
    // (-1, 0), to the left.
    const vec2 f(-std::sin(y), -std::cos(y)), r(std::cos(y), -std::sin(y));
    const float L = in.island ? 34.0f : 52.0f;
    // 0.94 and 0.34 are close to the cosine and sine of 20 degrees, so the cone is about 40
    // degrees wide. Its length is in pixels and does not follow the map scale.
    out.push_back(polygon({c, c + (0.94f * f + 0.34f * r) * L, c + (0.94f * f - 0.34f * r) * L},
                          vec4(0.35f, 0.75f, 1.0f, 0.18f)));
    out.push_back(polygon({c + 9.0f * f, c - 5.0f * f + 5.4f * r, c - 5.0f * f - 5.4f * r},
                          vec4(0.45f, 0.92f, 1.0f, 1.0f)));
    return out;
}

} // namespace game
