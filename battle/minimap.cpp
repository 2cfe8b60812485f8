/*
 * Gathers the live scene into a plain MinimapInput, lets minimap_shapes turn that into a list of
 * shapes, and issues them to the canvas in list order, so later shapes cover earlier ones. Nothing
 * is kept between frames.
 */
#include "battle/minimap.h"
#include "battle/bot.h"
#include "battle/player.h"
#include "platform/gfx2d/canvas.h"
#include "shell/game.h"

namespace game {

using namespace plat;

Minimap::Minimap() : Control("Minimap") {
    mouse_filter = MouseFilter::Ignore;
    clip_contents = true;
}

// Anything else handed in as a bot counts while it is in the group.
static bool bot_alive(Node3D* b) {
    // For a Bot its own flag decides, even while it is still in the group.
    if (auto* bot = dynamic_cast<Bot*>(b)) return bot->alive;
    return b->is_in_group("bots");
}

MinimapInput Minimap::_frame_input() const {
    MinimapInput in;
    in.size = size();
    in.view = view;
    in.isl_view = isl_view;
    // Points at this control's own vector, so the input must not outlive the minimap or a change
    // to rects.
    in.rects = &rects;
    in.island = G() && G()->selected_map == 2;
    if (Player* p = player.get()) in.player = MinimapInput::Centre{p->global_position(), p->yaw};
    for (const Ref<Node3D>& r : bots)
        if (Node3D* b = r.get(); b && bot_alive(b)) in.bots.push_back(b->global_position());
    return in;
}

void Minimap::_draw(Canvas2D& c, const vec4& tint) {
    // Shapes are relative to the control's corner, so each one is shifted by its global position.
    const vec2 o = global_position();
    // The coast and the props can reach past the square; the clip cuts them, and needs its
    // pop_clip at the end.
    c.push_clip(o, size());
    for (const MinimapShape& s : minimap_shapes(_frame_input())) {
        const vec4 col = s.colour * tint;
        switch (s.kind) {
            case MinimapShape::Kind::Polygon: {
                std::vector<vec2> pts = s.pts;
                for (vec2& p : pts) p += o;
                c.polygon(pts, col);
                break;
            }
            case MinimapShape::Kind::Polyline: {
                std::vector<vec2> pts = s.pts;
                for (vec2& p : pts) p += o;
                c.polyline(pts, col, s.width);
                break;
            }
            case MinimapShape::Kind::Circle: c.circle(o + s.pts[0], s.radius, col); break;
            case MinimapShape::Kind::Rect: c.rect(o + s.pts[0], s.size, col); break;
        }
    }
    c.pop_clip();
}

} // namespace game
