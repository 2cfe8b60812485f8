#pragma once
// 2D controls drawn over the 3D view. A control hangs its four edges on anchors (fractions
// of the parent's rectangle) plus pixel offsets, and never shrinks below its minimum size
// (it grows right and down). Coordinates are canvas units of the design size, y down.
#include <functional>
#include <glm/glm.hpp>
#include "platform/input.h"
#include "platform/math.h"
#include "platform/object.h"

namespace plat {

class Canvas2D;

// Draw order group: layers draw in ascending `layer`; controls outside any layer are layer 0.
class CanvasLayer : public Object {
public:
    explicit CanvasLayer(int layer_ = 0, std::string n = "") : Object(std::move(n)), layer(layer_) {}
    const char* class_name() const override { return "CanvasLayer"; }
    int layer = 0;
    bool visible = true;
};

enum class MouseFilter { Stop, Pass, Ignore };
enum SizeFlags { SIZE_FILL = 1, SIZE_EXPAND = 2, SIZE_SHRINK_CENTER = 4, SIZE_SHRINK_END = 8 };

class Control : public Object {
public:
    using Object::Object;
    const char* class_name() const override { return "Control"; }

    // Edges: 0 left, 1 top, 2 right, 3 bottom.
    float anchor[4] = {0, 0, 0, 0};
    float offset[4] = {0, 0, 0, 0};
    vec2 custom_minimum_size{0.0f};
    bool visible = true;
    vec4 modulate{1.0f};        // tints this control and its children
    vec4 self_modulate{1.0f};   // tints this control only
    MouseFilter mouse_filter = MouseFilter::Stop;
    int size_flags_h = SIZE_FILL, size_flags_v = SIZE_FILL;
    bool clip_contents = false;

    void set_anchors(float l, float t, float r, float b) { anchor[0] = l; anchor[1] = t; anchor[2] = r; anchor[3] = b; }
    void set_offsets(float l, float t, float r, float b) { offset[0] = l; offset[1] = t; offset[2] = r; offset[3] = b; }
    void set_min_size(vec2 s) { custom_minimum_size = s; }
    // Content size plus the custom minimum, whichever is larger per axis.
    vec2 get_combined_minimum_size() const { return glm::max(custom_minimum_size, get_minimum_size()); }
    virtual vec2 get_minimum_size() const { return vec2(0.0f); }

    // Result of the last layout pass (canvas units).
    vec2 position() const { return pos_; }            // relative to the parent control
    vec2 size() const { return size_; }
    vec2 global_position() const { return gpos_; }
    Rect2 global_rect() const { return Rect2{gpos_, size_}; }
    void set_size(vec2 s);                            // moves the right/bottom offsets
    void set_position(vec2 p);                        // moves all offsets
    // Containers place children directly.
    void set_rect_from_container(vec2 pos, vec2 size) { forced_ = true; fpos_ = pos; fsize_ = size; }

    bool is_visible_in_tree() const;
    Control* parent_control() const;
    CanvasLayer* canvas_layer() const;

    // Hooks.
    virtual void _draw(Canvas2D& /*c*/, const vec4& /*tint*/) {}
    virtual void _layout_children() {}                 // containers override
    virtual bool _gui_input(const InputEvent& /*ev*/, vec2 /*local*/) { return false; }
    virtual bool has_point(vec2 local) const { return local.x >= 0 && local.y >= 0 && local.x < size_.x && local.y < size_.y; }

    // Layout of one control from its parent's rectangle (canvas units).
    void layout(vec2 parent_global_pos, vec2 parent_size);

private:
    friend class Gui;
    vec2 pos_{0.0f}, size_{0.0f}, gpos_{0.0f};
    bool forced_ = false;
    vec2 fpos_{0.0f}, fsize_{0.0f};
};

// The 2D side of the main window: design size, scaling, layout, drawing and input routing.
class Gui {
public:
    static Gui& get();
    vec2 design_size{1280, 720};
    vec2 window_size{1280, 720};
    float scale() const;                 // canvas units to window pixels
    vec2 canvas_size() const;            // the design size stretched to the window's aspect
    vec2 window_to_canvas(vec2 px) const { return px / scale(); }

    void layout_all(Object* root);
    void draw_all(Object* root, Canvas2D& canvas);
    // Routes a touch or drag to the topmost control under it; marks the event handled
    // when a control stopped it. Returns the control that took it, if any.
    Control* route(Object* root, InputEvent& ev);
    Control* control_at(Object* root, vec2 canvas_point);

    // Fingers held on a control keep going to it until released.
    void release_all_captures();
private:
    std::vector<std::pair<int, Ref<Control>>> captures_;
};

} // namespace plat
