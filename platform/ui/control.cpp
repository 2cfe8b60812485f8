/*
 * Lays out, draws and sends touches to a tree of controls. Layout works down from the canvas size
 * and stores each control's global position, which drawing and hit testing then read, so it has to
 * run before them. Both of those gather the topmost controls sorted by layer; drawing goes through
 * them forwards and hit testing backwards, so what is seen on top is hit first.
 */
#include "platform/ui/control.h"
#include <algorithm>
#include "platform/gfx2d/canvas.h"
#include "platform/node3d.h"

namespace plat {

void Control::set_size(vec2 s) {
    // Widen the far margins by the change, so anchored and stretched controls both follow.
    offset[2] += s.x - size_.x;
    offset[3] += s.y - size_.y;
    // The minimum size wins over a smaller request.
    size_ = glm::max(s, get_combined_minimum_size());
}

void Control::set_position(vec2 p) {
    vec2 d = p - pos_;
    // Near and far offsets move together, so the next layout finds the new position with the same
    // size.
    offset[0] += d.x; offset[2] += d.x;
    offset[1] += d.y; offset[3] += d.y;
    pos_ = p;
}

Control* Control::parent_control() const {
    for (Object* p = parent(); p; p = p->parent()) {
        if (auto* c = dynamic_cast<Control*>(p)) return c;
        // A canvas layer starts a fresh interface root, so controls above it do not count as
        // parents.
        if (dynamic_cast<CanvasLayer*>(p)) return nullptr;
    }
    return nullptr;
}

CanvasLayer* Control::canvas_layer() const {
    for (Object* p = parent(); p; p = p->parent())
        if (auto* l = dynamic_cast<CanvasLayer*>(p)) return l;
    return nullptr;
}

bool Control::is_visible_in_tree() const {
    if (!visible) return false;
    for (Object* p = parent(); p; p = p->parent()) {
        if (auto* c = dynamic_cast<Control*>(p)) { if (!c->visible) return false; }
        else if (auto* l = dynamic_cast<CanvasLayer*>(p)) { if (!l->visible) return false; }
    }
    return true;
}

static void layout_under(Object* o, vec2 gpos, vec2 size);

void Control::layout(vec2 pgpos, vec2 psize) {
    // A forced rectangle replaces the anchors for one pass and is then cleared, so it has to be
    // set again before each layout that needs it.
    if (forced_) {
        pos_ = fpos_;
        size_ = glm::max(fsize_, get_combined_minimum_size());
        forced_ = false;
    } else {
        // Anchors are fractions of the parent's size and offsets are added to them. Anchors 0 and
        // 1 with offsets 10 and -10 in a parent 200 wide give edges 10 and 190, a width of 180.
        float l = anchor[0] * psize.x + offset[0];
        float t = anchor[1] * psize.y + offset[1];
        float r = anchor[2] * psize.x + offset[2];
        float b = anchor[3] * psize.y + offset[3];
        vec2 mn = get_combined_minimum_size();
        pos_ = vec2(l, t);
        size_ = vec2(std::max(r - l, mn.x), std::max(b - t, mn.y));
    }
    gpos_ = pgpos + pos_;
    // Runs once this control's own rectangle is known and before its children are laid out, so a
    // rectangle forced on a child here is used in the same pass.
    _layout_children();
    for (int i = 0; i < child_count(); ++i) layout_under(child(i), gpos_, size_);
}

// Plain nodes pass the enclosing rectangle through to their children, a canvas layer restarts from
// the full canvas, and a 3D viewport ends the descent.
static void layout_under(Object* o, vec2 gpos, vec2 size) {
    if (auto* c = dynamic_cast<Control*>(o)) { c->layout(gpos, size); return; }
    if (dynamic_cast<CanvasLayer*>(o)) {
        vec2 cs = Gui::get().canvas_size();
        for (int i = 0; i < o->child_count(); ++i) layout_under(o->child(i), vec2(0), cs);
        return;
    }
    if (dynamic_cast<Viewport3D*>(o)) return;
    for (int i = 0; i < o->child_count(); ++i) layout_under(o->child(i), gpos, size);
}

Gui& Gui::get() {
    static Gui g;
    return g;
}

float Gui::scale() const {
    float sx = window_size.x / design_size.x, sy = window_size.y / design_size.y;
    // The smaller ratio keeps the whole design in view, and the canvas grows along the other side.
    // A 1600x720 window with a 1280x720 design gives scale 1 and a 1600x720 canvas. The floor
    // keeps canvas_size() from dividing by zero.
    return std::max(0.0001f, std::min(sx, sy));
}

vec2 Gui::canvas_size() const { return window_size / scale(); }

void Gui::layout_all(Object* root) {
    if (root) layout_under(root, vec2(0), canvas_size());
}

namespace {
struct TopItem { int layer; size_t order; Object* node; };

void collect_tops(Object* o, int layer, bool layer_visible, std::vector<TopItem>& out, size_t& order) {
    if (auto* c = dynamic_cast<Control*>(o)) {
        if (layer_visible) out.push_back({layer, order++, c});
        return; // its own subtree draws with it
    }
    if (auto* l = dynamic_cast<CanvasLayer*>(o)) {
        // The layer's own number replaces the inherited one, while a hidden layer hides all that
        // is collected beneath it.
        for (int i = 0; i < o->child_count(); ++i) collect_tops(o->child(i), l->layer, layer_visible && l->visible, out, order);
        return;
    }
    if (dynamic_cast<Viewport3D*>(o)) return;
    for (int i = 0; i < o->child_count(); ++i) collect_tops(o->child(i), layer, layer_visible, out, order);
}

std::vector<TopItem> sorted_tops(Object* root) {
    std::vector<TopItem> tops;
    size_t order = 0;
    if (root) collect_tops(root, 0, true, tops, order);
    // The sort must be stable: within a layer, tree order decides what is drawn on top.
    std::stable_sort(tops.begin(), tops.end(), [](const TopItem& a, const TopItem& b) { return a.layer < b.layer; });
    return tops;
}

void draw_control(Object* o, Canvas2D& cv, const vec4& tint) {
    auto* c = dynamic_cast<Control*>(o);
    vec4 t = tint;
    if (c) {
        if (!c->visible) return;
        t = tint * c->modulate;
        // modulate is passed down to the children, whereas self_modulate tints this control alone.
        c->_draw(cv, t * c->self_modulate);
        // Pushed after the control's own drawing, so it limits just the children; the matching pop
        // below must stay paired with it.
        if (c->clip_contents) cv.push_clip(c->global_position(), c->size());
    } else if (dynamic_cast<CanvasLayer*>(o) || dynamic_cast<Viewport3D*>(o)) {
        return; // drawn in its own pass (layers) or not on the main canvas
    }
    for (int i = 0; i < o->child_count(); ++i) draw_control(o->child(i), cv, t);
    if (c && c->clip_contents) cv.pop_clip();
}

// Topmost-first list of controls under a point.
void hits_under(Object* o, vec2 p, std::vector<Control*>& out) {
    auto* c = dynamic_cast<Control*>(o);
    if (c) {
        if (!c->visible) return;
        vec2 local = p - c->global_position();
        if (c->clip_contents && !c->has_point(local)) return;
    } else if (dynamic_cast<CanvasLayer*>(o) || dynamic_cast<Viewport3D*>(o)) {
        return;
    }
    // Children are visited last to first and before their parent, the reverse of drawing order,
    // which puts the topmost hit at the front. An ignoring control is left out, but its children
    // can still be hit.
    for (int i = o->child_count() - 1; i >= 0; --i) hits_under(o->child(i), p, out);
    if (c && c->mouse_filter != MouseFilter::Ignore && c->has_point(p - c->global_position())) out.push_back(c);
}
} // namespace

void Gui::draw_all(Object* root, Canvas2D& cv) {
    for (auto& t : sorted_tops(root)) draw_control(t.node, cv, vec4(1.0f));
}

Control* Gui::control_at(Object* root, vec2 p) {
    auto tops = sorted_tops(root);
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        std::vector<Control*> hits;
        hits_under(it->node, p, hits);
        if (!hits.empty()) return hits.front();
    }
    return nullptr;
}

// Until its next press, a finger already down is routed by what lies under it.
void Gui::release_all_captures() { captures_.clear(); }

Control* Gui::route(Object* root, InputEvent& ev) {
    if (ev.type != InputType::Touch && ev.type != InputType::Drag) return nullptr;
    vec2 p = window_to_canvas(ev.position);
    // A finger that went down on a control stays with it.
    if (ev.type == InputType::Drag || (ev.type == InputType::Touch && !ev.pressed)) {
        for (auto it = captures_.begin(); it != captures_.end(); ++it) {
            if (it->first != ev.index) continue;
            Control* c = it->second.get();
            bool release = ev.type == InputType::Touch;
            // The pointer was copied out first, because erasing invalidates the iterator.
            if (release) captures_.erase(it);
            if (c && c->is_inside_tree()) {
                c->_gui_input(ev, p - c->global_position());
                ev.handled = true;
                return c;
            }
            // If the capturing control has gone, the event is dropped here and not offered to
            // whatever lies underneath.
            return nullptr;
        }
    }
    auto tops = sorted_tops(root);
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        std::vector<Control*> hits;
        hits_under(it->node, p, hits);
        for (Control* c : hits) {
            bool used = c->_gui_input(ev, p - c->global_position());
            // A control that neither uses the event nor stops it lets the next one below try, down
            // through the lower layers.
            if (used || c->mouse_filter == MouseFilter::Stop) {
                if (ev.type == InputType::Touch && ev.pressed) {
                    // Replaces a capture left over from an earlier press with the same finger
                    // index, so each index has one entry.
                    std::erase_if(captures_, [&](auto& e) { return e.first == ev.index; });
                    captures_.push_back({ev.index, Ref<Control>(c)});
                }
                ev.handled = true;
                return c;
            }
        }
    }
    return nullptr;
}

} // namespace plat
