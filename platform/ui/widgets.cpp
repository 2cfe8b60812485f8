/*
 * Draws the basic 2D controls, turns touches and drags into control state and signals, and places
 * the children of the containers. Layout works in two directions: a container's minimum size is
 * built up from its visible children's combined minimums, then its _layout_children hands each of
 * those children a rectangle through set_rect_from_container. The _draw methods read the global
 * position and size that the layout pass left behind, so they depend on layout having run. Input
 * handlers get a point local to the control and return true when they took the event.
 */
#include "platform/ui/widgets.h"
#include <algorithm>
#include <cmath>
#include "platform/gfx2d/canvas.h"

namespace plat {

void ColorRect::_draw(Canvas2D& c, const vec4& tint) { c.rect(global_position(), size(), color * tint); }

void TextureRect::_draw(Canvas2D& c, const vec4& tint) {
    bool live = false;
    // A live viewport's image replaces the stored texture on each draw, so a texture set by hand
    // lasts only while no viewport image exists.
    if (Viewport3D* vp = viewport.get(); vp && vp->texture) { texture = vp->texture; live = true; }
    // The sizes become divisors below, so an image without width or height is not drawn.
    if (!texture || texture->width() <= 0 || texture->height() <= 0) return;
    vec2 p = global_position(), s = size();
    vec2 ts(float(texture->width()), float(texture->height()));
    vec4 uv(0, 0, 1, 1);
    if (stretch == StretchMode::KeepAspectCentered) {
        // The smaller ratio makes the whole image fit. A 200x100 image in a 300x300 control gives
        // k = min(1.5, 3) = 1.5, is drawn at 300x150 and moves down by 75 to sit in the middle.
        float k = std::min(s.x / ts.x, s.y / ts.y);
        vec2 d = ts * k;
        p += (s - d) * 0.5f;
        s = d;
    } else if (stretch == StretchMode::KeepAspectCovered) {
        // The larger ratio fills the control and crops the rest. The same 200x100 image in 300x300
        // gives k = 3 and a drawn size of 600x300, so vis is (0.5, 1) and uv becomes (0.25, 0,
        // 0.5, 1): an offset followed by a size, not two corners.
        float k = std::max(s.x / ts.x, s.y / ts.y);
        vec2 d = ts * k;                       // drawn size before cropping
        vec2 vis = s / d;                      // visible fraction of the image
        uv = vec4((1 - vis.x) * 0.5f, (1 - vis.y) * 0.5f, vis.x, vis.y);
    }
    // A live image takes the opposite flip of a stored one, so flip_v keeps the same visible
    // meaning for both.
    c.texture(p, s, texture.get(), uv, tint, live ? !flip_v : flip_v);
}

vec2 Label::get_minimum_size() const {
    if (!font) return vec2(0);
    return font->measure(text);
}

void Label::_draw(Canvas2D& c, const vec4& tint) {
    if (!font || text.empty()) return;
    vec2 m = font->measure(text);
    vec2 p = global_position();
    // Text wider than the control gives a negative shift, so centred text spills evenly over both
    // sides.
    if (align == HAlign::Center) p.x += (size().x - m.x) * 0.5f;
    else if (align == HAlign::Right) p.x += size().x - m.x;
    if (valign_center) p.y += (size().y - m.y) * 0.5f;
    c.text(*font, p, text, color * tint);
}

void Panel::_draw(Canvas2D& c, const vec4& tint) { c.style_box(global_position(), size(), style, tint); }

vec2 Button::get_minimum_size() const {
    // The padding is 8 units left and right and 4 above and below, because _draw centres the text
    // in the control.
    if (font && !text.empty()) return font->measure(text) + vec2(16, 8);
    return vec2(0);
}

void Button::_draw(Canvas2D& c, const vec4& tint) {
    // The first state that applies wins: disabled, then held, then hovered, then normal.
    const StyleBox& sb = disabled ? style_disabled : (down_ ? style_pressed : (hover_ ? style_hover : style_normal));
    c.style_box(global_position(), size(), sb, tint);
    if (font && !text.empty()) {
        vec2 m = font->measure(text);
        c.text(*font, global_position() + (size() - m) * 0.5f, text, font_color * tint);
    }
}

bool Button::_gui_input(const InputEvent& ev, vec2 local) {
    // A disabled button still takes the event, but changes no state and emits nothing.
    if (disabled) return true;
    if (ev.type == InputType::Touch) {
        if (ev.pressed) {
            // Only the first finger starts a press. A second one is taken without a new
            // button_down, and its release does not match finger_.
            if (!down_) {
                down_ = true;
                finger_ = ev.index;
                button_down.emit();
            }
            return true;
        }
        if (down_ && ev.index == finger_) {
            down_ = false;
            finger_ = -1;
            // State is cleared and the inside test is made before the signals, so handlers already
            // see is_pressed() as false. button_up always comes before pressed.
            bool inside = has_point(local);
            button_up.emit();
            if (inside) pressed.emit();
        }
        return true;
    }
    if (ev.type == InputType::Drag) {
        // Leaving the button only drops the hover and does not cancel the press. A finger that
        // slides out and comes back before release still clicks.
        hover_ = has_point(local);
        return true;
    }
    return false;
}

double ProgressBar::ratio() const {
    double span = max_value - min_value;
    // An empty or reversed range reads as 0, which also avoids dividing by zero. Otherwise a range
    // of 20 to 70 with value 45 gives 25 / 50 = 0.5.
    if (span <= 0) return 0;
    return std::clamp((value - min_value) / span, 0.0, 1.0);
}

void ProgressBar::_draw(Canvas2D& c, const vec4& tint) {
    c.style_box(global_position(), size(), background, tint);
    float w = float(ratio()) * size().x;
    // A fill of half a unit or less is left out.
    if (w > 0.5f) c.style_box(global_position(), vec2(w, size().y), fill, tint);
    if (show_percentage && font) {
        std::string t = std::to_string(int(std::lround(ratio() * 100))) + "%";
        vec2 m = font->measure(t);
        c.text(*font, global_position() + (size() - m) * 0.5f, t, tint);
    }
}

void HSlider::set_value(double v) {
    // Steps are counted from min_value, not from zero: with minimum 10 and step 5, 23 becomes 10 +
    // round(2.6) * 5 = 25. The clamp comes after the snap, so the result stays in range even when
    // max_value is off the step grid.
    if (step > 0) v = min_value + std::round((v - min_value) / step) * step;
    v = std::clamp(v, min_value, max_value);
    // The value is stored before the signal, and an unchanged value is silent, so a handler that
    // sets the same value again does not loop.
    if (v != value) { value = v; value_changed.emit(value); }
}

void HSlider::_draw(Canvas2D& c, const vec4& tint) {
    vec2 p = global_position(), s = size();
    float th = 8;
    c.style_box(p + vec2(0, (s.y - th) * 0.5f), vec2(s.x, th), track, tint);
    double span = max_value - min_value;
    float f = span > 0 ? float((value - min_value) / span) : 0.0f;
    // The grabber's centre stays one radius away from both ends. With width 240, radius 12 and f =
    // 0.5 it lands at 12 + 108 = 120.
    float gx = p.x + grabber_radius + f * std::max(0.0f, s.x - 2 * grabber_radius);
    c.style_box(p + vec2(0, (s.y - th) * 0.5f), vec2(gx - p.x, th), grabber_area, tint);
    c.circle(vec2(gx, p.y + s.y * 0.5f), grabber_radius, grabber_color * tint);
}

bool HSlider::_gui_input(const InputEvent& ev, vec2 local) {
    auto apply = [&](float x) {
        // This is the inverse of the grabber position in _draw, and the two must change together.
        // With width 240 and radius 12, x = 66 gives 54 / 216 = 0.25. The floor of 1 avoids a
        // division by zero on a narrow slider.
        float w = std::max(1.0f, size().x - 2 * grabber_radius);
        set_value(min_value + (max_value - min_value) * std::clamp((x - grabber_radius) / w, 0.0f, 1.0f));
    };
    if (ev.type == InputType::Touch) {
        // A press jumps to the touched value at once, while a release only ends the drag and keeps
        // the last value.
        dragging_ = ev.pressed;
        if (ev.pressed) apply(local.x);
        return true;
    }
    if (ev.type == InputType::Drag && dragging_) { apply(local.x); return true; }
    return false;
}

// Measuring and placing both go through this list, so they agree on which children count. Child
// order is kept; hidden children and objects that are not controls take no space and no gap.
static std::vector<Control*> visible_child_controls(const Object* o) {
    std::vector<Control*> out;
    for (int i = 0; i < o->child_count(); ++i)
        if (auto* c = dynamic_cast<Control*>(o->child(i)); c && c->visible) out.push_back(c);
    return out;
}

vec2 BoxContainer::get_minimum_size() const {
    vec2 m(0);
    auto kids = visible_child_controls(this);
    for (auto* c : kids) {
        vec2 s = c->get_combined_minimum_size();
        if (vertical) { m.y += s.y; m.x = std::max(m.x, s.x); }
        else { m.x += s.x; m.y = std::max(m.y, s.y); }
    }
    // Gaps lie only between children: a row of widths 30, 50 and 20 with separation 4 needs 100 +
    // 8 = 108.
    if (kids.size() > 1) (vertical ? m.y : m.x) += separation * float(kids.size() - 1);
    return glm::max(m, vec2(0));
}

void BoxContainer::_layout_children() {
    auto kids = visible_child_controls(this);
    if (kids.empty()) return;
    // ax indexes the axis the children follow and cx the one across it, so one piece of code
    // serves rows and columns.
    int ax = vertical ? 1 : 0, cx = vertical ? 0 : 1;
    float total = 0; int expanders = 0;
    for (auto* c : kids) {
        total += c->get_combined_minimum_size()[ax];
        if ((vertical ? c->size_flags_v : c->size_flags_h) & SIZE_EXPAND) ++expanders;
    }
    total += separation * float(kids.size() - 1);
    // This turns negative when the children need more than there is. They then keep their minimum
    // sizes and run past the edge.
    float free_space = size()[ax] - total;
    float cursor = 0;
    // Alignment matters only when no child expands, since expanding children use up the spare
    // space.
    if (expanders == 0) {
        if (alignment == Align::Center) cursor = free_space * 0.5f;
        else if (alignment == Align::End) cursor = free_space;
    }
    for (auto* c : kids) {
        vec2 mn = c->get_combined_minimum_size();
        float len = mn[ax];
        int flags_main = vertical ? c->size_flags_v : c->size_flags_h;
        // Each expander gets an equal share on top of its own minimum, so their final sizes can
        // differ. With size 200, minimums 40 and 60 and separation 4, 96 is free: two expanders
        // become 88 and 108.
        if (expanders > 0 && (flags_main & SIZE_EXPAND) && free_space > 0) len += free_space / float(expanders);
        int flags_cross = vertical ? c->size_flags_h : c->size_flags_v;
        float cross_len = size()[cx], cross_pos = 0;
        // A shrink flag wins over SIZE_FILL. With neither, the child keeps its minimum size at the
        // start edge.
        if (!(flags_cross & SIZE_FILL) || (flags_cross & (SIZE_SHRINK_CENTER | SIZE_SHRINK_END))) {
            cross_len = mn[cx];
            if (flags_cross & SIZE_SHRINK_CENTER) cross_pos = (size()[cx] - cross_len) * 0.5f;
            else if (flags_cross & SIZE_SHRINK_END) cross_pos = size()[cx] - cross_len;
        }
        vec2 pos, sz;
        pos[ax] = cursor; pos[cx] = cross_pos;
        sz[ax] = len; sz[cx] = cross_len;
        c->set_rect_from_container(pos, sz);
        cursor += len + separation;
    }
}

namespace {
struct GridSizes { std::vector<float> cw, rh; };
GridSizes grid_sizes(const std::vector<Control*>& kids, int cols) {
    // Rounds up, so 7 children in 3 columns give 9 / 3 = 3 rows and no children give 0. cols must
    // be at least 1, which both callers ensure.
    int rows = int((kids.size() + size_t(cols) - 1) / size_t(cols));
    GridSizes g{std::vector<float>(size_t(cols), 0), std::vector<float>(size_t(rows), 0)};
    for (size_t i = 0; i < kids.size(); ++i) {
        vec2 s = kids[i]->get_combined_minimum_size();
        // Children fill row by row: in 3 columns, index 4 belongs to column 1 and row 1.
        g.cw[i % size_t(cols)] = std::max(g.cw[i % size_t(cols)], s.x);
        g.rh[i / size_t(cols)] = std::max(g.rh[i / size_t(cols)], s.y);
    }
    return g;
}
}

vec2 GridContainer::get_minimum_size() const {
    auto kids = visible_child_controls(this);
    int cols = std::max(1, columns);
    GridSizes g = grid_sizes(kids, cols);
    vec2 m(0);
    for (float w : g.cw) m.x += w;
    for (float h : g.rh) m.y += h;
    // Only columns that hold a child count for gaps, so 2 children in 4 columns add one gap.
    if (cols > 1) m.x += h_separation * float(std::max(0, std::min<int>(cols, int(kids.size())) - 1));
    if (g.rh.size() > 1) m.y += v_separation * float(g.rh.size() - 1);
    return m;
}

void GridContainer::_layout_children() {
    auto kids = visible_child_controls(this);
    int cols = std::max(1, columns);
    GridSizes g = grid_sizes(kids, cols);
    float y = 0;
    for (size_t r = 0; r < g.rh.size(); ++r) {
        float x = 0;
        for (size_t col = 0; col < size_t(cols); ++col) {
            size_t i = r * size_t(cols) + col;
            if (i >= kids.size()) break;
            // A cell gets the measured column width and row height, and space left over in the
            // grid is not shared out.
            kids[i]->set_rect_from_container(vec2(x, y), vec2(g.cw[col], g.rh[r]));
            x += g.cw[col] + h_separation;
        }
        y += g.rh[r] + v_separation;
    }
}

float ScrollContainer::max_scroll() const { return std::max(0.0f, content_h_ - size().y); }

void ScrollContainer::_layout_children() {
    content_h_ = 0;
    for (auto* c : visible_child_controls(this)) {
        vec2 mn = c->get_combined_minimum_size();
        content_h_ = std::max(content_h_, mn.y);
        // Clamping on each layout pulls the scroll back when the content shrinks or the container
        // grows. Content of 500 in a height of 200 allows 300, so a scroll of 350 becomes 300.
        scroll_v = std::clamp(scroll_v, 0.0f, std::max(0.0f, mn.y - size().y));
        // Scrolling is a negative y position. Content shorter than the container is stretched to
        // its height.
        c->set_rect_from_container(vec2(0, -scroll_v), vec2(size().x, std::max(mn.y, size().y)));
    }
}

bool ScrollContainer::_gui_input(const InputEvent& ev, vec2) {
    // The touch only arms or ends dragging and is reported as not taken.
    if (ev.type == InputType::Touch) { dragging_ = ev.pressed; return false; }
    if (ev.type == InputType::Drag && dragging_) {
        // y points down, so a finger moving up has a negative relative.y and increases the scroll.
        // The content moves at the next layout.
        scroll_v = std::clamp(scroll_v - ev.relative.y, 0.0f, max_scroll());
        return true;
    }
    return false;
}

} // namespace plat
