/*
 * Declares the visible controls and the containers that arrange them, all built on Control's
 * hooks. Leaf controls override _draw, and where needed get_minimum_size and _gui_input;
 * containers override _layout_children and set their children's rectangles. Appearance and content
 * are public fields read afresh at each draw or layout, so changing one needs no further call.
 * State that belongs to a running touch stays private, and game code hears about input through
 * signals.
 */
#pragma once
// The controls the game builds its screens from.
#include <functional>
#include <string>
#include "platform/gfx2d/font.h"
#include "platform/gfx2d/style_box.h"
#include "platform/signal.h"
#include "platform/texture.h"
#include "platform/node3d.h"
#include "platform/ui/control.h"

namespace plat {

// Its colour is multiplied by the tint, so fading a parent also fades the rectangle.
class ColorRect : public Control {
public:
    explicit ColorRect(std::string n = "") : Control(std::move(n)) {}
    const char* class_name() const override { return "ColorRect"; }
    vec4 color{1.0f};
    void _draw(Canvas2D& c, const vec4& tint) override;
};

// Scale stretches both axes freely. KeepAspectCentered shows the whole image and may leave empty
// bands, while KeepAspectCovered fills the control and crops the image evenly on both sides.
enum class StretchMode { Scale, KeepAspectCentered, KeepAspectCovered };

class TextureRect : public Control {
public:
    explicit TextureRect(std::string n = "") : Control(std::move(n)) { mouse_filter = MouseFilter::Pass; }
    const char* class_name() const override { return "TextureRect"; }
    // Overwritten on draw while the viewport below has an image.
    TextureRef texture;
    StretchMode stretch = StretchMode::Scale;
    bool flip_v = false;
    // A live off-screen view: shows that viewport's latest image (drawn bottom-up, so flipped).
    Ref<Viewport3D> viewport;
    void _draw(Canvas2D& c, const vec4& tint) override;
};

enum class HAlign { Left, Center, Right };

// Its minimum size is the measured text, so containers make room for the text as it changes.
// Without a font it measures zero and draws nothing.
class Label : public Control {
public:
    explicit Label(std::string t = "", std::string n = "") : Control(std::move(n)), text(std::move(t)) { mouse_filter = MouseFilter::Ignore; }
    const char* class_name() const override { return "Label"; }
    std::string text;
    FontRef font;
    vec4 color{1.0f};
    HAlign align = HAlign::Left;
    // When false, the text starts at the control's top edge.
    bool valign_center = false;
    vec2 get_minimum_size() const override;
    void _draw(Canvas2D& c, const vec4& tint) override;
};

class Panel : public Control {
public:
    explicit Panel(std::string n = "") : Control(std::move(n)) {}
    const char* class_name() const override { return "Panel"; }
    StyleBox style;
    void _draw(Canvas2D& c, const vec4& tint) override;
};

// A press belongs to the finger that began it. That finger's release emits button_up, then pressed
// if it ended inside the button.
class Button : public Control {
public:
    explicit Button(std::string n = "") : Control(std::move(n)) {}
    const char* class_name() const override { return "Button"; }
    StyleBox style_normal, style_hover, style_pressed, style_focus, style_disabled;
    // Draws with style_disabled and takes input without emitting signals.
    bool disabled = false;
    bool focusable = false;
    vec4 font_color{1.0f};
    std::string text;
    FontRef font;

    Signal<> pressed;       // a complete click: down and up on the button
    Signal<> button_down;   // held down
    Signal<> button_up;     // released, inside or not

    bool is_pressed() const { return down_; }
    bool is_hovered() const { return hover_; }
    vec2 get_minimum_size() const override;
    void _draw(Canvas2D& c, const vec4& tint) override;
    bool _gui_input(const InputEvent& ev, vec2 local) override;
    // Sets the hover from outside; the next drag event that reaches an enabled button overwrites
    // it.
    void set_hover(bool h) { hover_ = h; }
private:
    bool down_ = false, hover_ = false;
    // The index of the finger holding the button, or -1 while none does.
    int finger_ = -1;
};

class ProgressBar : public Control {
public:
    explicit ProgressBar(std::string n = "") : Control(std::move(n)) {}
    const char* class_name() const override { return "ProgressBar"; }
    // value may lie outside the range, because ratio() clamps when it is read and not when it is
    // stored.
    double min_value = 0, max_value = 100, value = 0;
    StyleBox background, fill;
    bool show_percentage = false;
    // Used only for the percentage, which is skipped when there is no font.
    FontRef font;
    double ratio() const;
    void _draw(Canvas2D& c, const vec4& tint) override;
};

// Change the value through set_value: writing the field directly skips the snapping, the clamping
// and the signal.
class HSlider : public Control {
public:
    explicit HSlider(std::string n = "") : Control(std::move(n)) {}
    const char* class_name() const override { return "HSlider"; }
    // A step of 0 or less turns snapping off. Changing the range does not adjust value until the
    // next set_value, and min_value must not exceed max_value there.
    double min_value = 0, max_value = 100, step = 1, value = 0;
    StyleBox track, grabber_area;
    vec4 grabber_color{1.0f};
    float grabber_radius = 12;
    // Carries the new value, already snapped and clamped, and fires only on a real change.
    Signal<double> value_changed;
    void set_value(double v);
    // The height is the grabber's diameter, so the default radius of 12 asks for 24.
    vec2 get_minimum_size() const override { return vec2(40, 2 * grabber_radius); }
    void _draw(Canvas2D& c, const vec4& tint) override;
    bool _gui_input(const InputEvent& ev, vec2 local) override;
private:
    // True from a press until a release; drags are ignored outside that time.
    bool dragging_ = false;
};

// Lays its children out in a column (vertical) or a row.
class BoxContainer : public Control {
public:
    // The direction is chosen here and read again at each measurement and layout.
    BoxContainer(bool vertical_, std::string n = "") : Control(std::move(n)), vertical(vertical_) { mouse_filter = MouseFilter::Pass; }
    const char* class_name() const override { return vertical ? "VBoxContainer" : "HBoxContainer"; }
    bool vertical;
    // The gap between neighbouring visible children, with none before the first or after the last.
    float separation = 4;
    // Where the group of children sits along the main axis when none of them has SIZE_EXPAND.
    enum class Align { Begin, Center, End } alignment = Align::Begin;
    vec2 get_minimum_size() const override;
    void _layout_children() override;
};
class VBoxContainer : public BoxContainer { public: explicit VBoxContainer(std::string n = "") : BoxContainer(true, std::move(n)) {} };
class HBoxContainer : public BoxContainer { public: explicit HBoxContainer(std::string n = "") : BoxContainer(false, std::move(n)) {} };

// Children fill the cells left to right, then top to bottom. A column is as wide as its widest
// child and a row as tall as its tallest.
class GridContainer : public Control {
public:
    explicit GridContainer(std::string n = "") : Control(std::move(n)) { mouse_filter = MouseFilter::Pass; }
    const char* class_name() const override { return "GridContainer"; }
    // Values below 1 are treated as 1.
    int columns = 1;
    float h_separation = 4, v_separation = 4;
    vec2 get_minimum_size() const override;
    void _layout_children() override;
};

// Vertical scrolling: its one content child keeps its minimum height and is shifted by the
// scroll; a drag inside scrolls.
class ScrollContainer : public Control {
public:
    // Clipping is needed because the scrolled child reaches beyond the container's top and bottom.
    // The minimum size is not overridden, so the content's height does not make the container ask
    // for room; its size must come from anchors, a custom minimum or its parent.
    explicit ScrollContainer(std::string n = "") : Control(std::move(n)) { clip_contents = true; mouse_filter = MouseFilter::Pass; }
    const char* class_name() const override { return "ScrollContainer"; }
    // How far the content is moved up, in canvas units. Other code may write it, and the next
    // layout clamps it to the valid range.
    float scroll_v = 0;
    // Uses the height from the last layout, and is 0 when the content fits.
    float max_scroll() const;
    void _layout_children() override;
    bool _gui_input(const InputEvent& ev, vec2 local) override;
private:
    // The largest minimum height among the visible children, rebuilt on each layout.
    float content_h_ = 0;
    bool dragging_ = false;
};

// Control that draws with a callback, redrawn every frame.
class DrawControl : public Control {
public:
    explicit DrawControl(std::string n = "") : Control(std::move(n)) { mouse_filter = MouseFilter::Ignore; }
    const char* class_name() const override { return "Control"; }
    // Called with origin set to the control's global position, which the callback must add to its
    // own coordinates. Whatever the callback captures must outlive it.
    std::function<void(Canvas2D&, const vec4& tint, vec2 origin)> on_draw;
    void _draw(Canvas2D& c, const vec4& tint) override { if (on_draw) on_draw(c, tint, global_position()); }
};

} // namespace plat
