#pragma once
// The window, the GL context and the frame loop. With SDL_VIDEODRIVER=offscreen the same
// program runs with no display (Mesa's software GL). In a window frames are paced at 60 a
// second and take the wall clock's time. Headless, every frame is one 60 Hz step of game
// time instead, run as fast as the machine goes, so a run prints the same lines and draws the
// same pictures however busy the machine is; AppConfig::wall_clock or ZIVRA_WALL_CLOCK=1
// turns the wall clock back on (the frame benchmarks).
#include <memory>
#include <string>
#include "platform/image.h"
#include "platform/input.h"
#include "platform/math.h"
#include "platform/scene_tree.h"

namespace plat {

class Renderer;
class Canvas2D;

struct AppConfig {
    int width = 1280, height = 720;       // window size; also the UI design size by default
    int design_width = 1280, design_height = 720;
    std::string title = "zivra";
    bool uncapped = false;                 // benchmarks: no frame pacing, no vsync
    bool audio = true;
    bool wall_clock = false;               // headless too: frames take the wall clock's time
    // Headless on the fixed clock a frame whose picture nobody needs is not drawn (see
    // App::draw); this, or ZIVRA_DRAW_ALL=1, draws every frame anyway.
    bool draw_every_frame = false;
};

class App {
public:
    App();
    ~App();
    static App* get();

    bool init(const AppConfig& cfg);   // false when no window or GL 3.3 context can be made
    int run();                         // frame loop until the tree quits or the window closes
    void step();                       // one frame (tests and benchmarks drive it by hand)

    SceneTree& tree() { return *tree_; }
    Renderer* renderer() { return renderer_.get(); }
    Canvas2D* canvas() { return canvas_.get(); }
    const AppConfig& config() const { return cfg_; }
    bool headless() const { return headless_; }
    // Every frame is one fixed step of game time (headless without the wall clock).
    bool fixed_clock() const { return fixed_clock_; }

    vec2 window_size() const;
    vec2 design_size() const { return vec2(cfg_.design_width, cfg_.design_height); }
    void set_mouse_captured(bool on);
    bool mouse_captured() const { return mouse_captured_; }
    void set_clear_color(const vec4& c) { clear_color_ = c; }
    vec4 clear_color() const { return clear_color_; }
    void set_shadow_map_size(int px);
    int shadow_map_size() const { return shadow_size_; }
    // Off: no view casts the sun's shadows (the lowest graphics quality).
    void set_shadows_enabled(bool on) { shadows_on_ = on; }
    bool shadows_enabled() const { return shadows_on_; }

    // The next drawn frame is read back (upright) into last_capture().
    void request_capture() { capture_requested_ = true; }
    ImageRef last_capture() const { return last_capture_; }

    // Synthetic input goes down the same path as real input.
    void inject_touch(int finger, vec2 window_pos, bool pressed);
    void inject_drag(int finger, vec2 window_pos, vec2 relative);
    // Releases every finger and mouse button still held, at its last place. The window does
    // it when it loses the focus, since the matching releases would never arrive.
    void release_held_input();

    double last_frame_ms() const { return last_frame_ms_; }
    uint64_t frames_skipped() const { return frames_skipped_; }   // not drawn: nobody needed them

private:
    void draw();
    bool picture_needed() const;
    void poll_events();
    void note_touch(int finger, vec2 pos, bool pressed);

    AppConfig cfg_;
    std::unique_ptr<SceneTree> tree_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<Canvas2D> canvas_;
    void* window_ = nullptr;
    void* gl_ = nullptr;
    bool headless_ = false;
    bool fixed_clock_ = false;
    bool running_ = false;
    bool first_frame_ = true;
    bool mouse_captured_ = false;
    bool mouse_left_down_ = false;
    bool capture_requested_ = false;
    bool split_frames_ = false;  // show each 3D picture a frame late: see Renderer::prepare
    bool draw_every_frame_ = true;
    uint64_t frames_skipped_ = 0;
    ImageRef last_capture_;
    vec4 clear_color_{0.3f, 0.3f, 0.3f, 1.0f};
    int shadow_size_ = 2048;
    bool shadows_on_ = true;
    double last_t_ = 0.0, last_frame_ms_ = 0.0;
    vec2 last_touch_pos_[16]{};
    unsigned fingers_held_ = 0;        // bit per finger index
    unsigned mouse_buttons_held_ = 0;  // bit per button of the real mouse
};

} // namespace plat
