/*
 * Implements the tools shared by the diagnostic runs: timed waits, screenshots, simulated touches
 * and a search for buttons by their image. The waiting methods are coroutines that hand control
 * back to the scene tree until a frame or physics step has passed. A tap usually starts from a
 * button found in the current screen's tree, whose centre is scaled by _touch_scale into window
 * pixels, so that scale must be set before tapping. Results and failures go out as printed lines.
 */
#include "diagnostics/run_context.h"
#include <cmath>
#include <filesystem>
#include "diagnostics/measure.h"
#include "platform/app.h"
#include "platform/assets.h"
#include "platform/scene_tree.h"
#include "platform/strfmt.h"

namespace game {

using namespace plat;

// Fractions of a millisecond are dropped: 0.25 s becomes a span of just under 250 ms. A wait of 0
// returns without giving up a frame.
Task RunContext::_wait(double sec) {
    SceneTree* t = tree();
    const double t0 = t->clock_ms();
    // The hair of slack lets a wait end on the step of a fixed clock that reaches it exactly.
    const double span = std::floor(sec * 1000.0) - 1e-6;
    while (t->clock_ms() - t0 < span) co_await t->next_frame();
}

std::string RunContext::shots_dir() { return game_path("shots"); }

// The name is taken by value because the coroutine outlives the caller's temporary string. The
// request must come before the wait for the drawn frame. A failure is only printed, so the calling
// run carries on.
Task RunContext::_capture(std::string nm) {
    App* app = App::get();
    if (!app) co_return;
    app->request_capture();
    co_await tree()->frame_drawn();
    ImageRef img = app->last_capture();
    const std::string dir = shots_dir();
    if (!img) {
        print_line("SHOT_FAILED " + nm + " reason=no_frame");
        co_return;
    }
    if (!make_dirs(dir)) {
        print_line("SHOT_FAILED " + nm + " reason=no_folder path=" + dir);
        co_return;
    }
    const std::string path = dir + "/" + nm + ".png";
    if (!img->save_png(path)) {
        print_line("SHOT_FAILED " + nm + " reason=write path=" + path);
        co_return;
    }
    print_line("SHOT_SAVED " + nm + " " + std::to_string(img->width()) + "x" + std::to_string(img->height()));
}

// pos is in window pixels. Press and release are a frame apart, so they arrive as separate events.
Task RunContext::_tap_at(vec2 pos) {
    App::get()->inject_touch(0, pos, true);
    co_await tree()->next_frame();
    App::get()->inject_touch(0, pos, false);
    co_await tree()->next_frame();
}

static vec2 centre_of(Control* b) { return b->global_position() + b->size() * 0.5f; }

Task RunContext::_tap(Control* b) {
    if (!b) co_return;
    co_await _tap_at(centre_of(b) * _touch_scale);
}

Task RunContext::_press_hold(Control* b, int nframes) {
    if (!b) co_return;
    const vec2 p = centre_of(b) * _touch_scale;
    App::get()->inject_touch(0, p, true);
    for (int i = 0; i < nframes; ++i) co_await tree()->next_physics();
    App::get()->inject_touch(0, p, false);
    co_await tree()->next_frame();
}

Task RunContext::_drive_forward(int nframes) {
    const vec2 v = App::get()->window_size();
    // A finger goes down low on the left and is dragged up; on a 720-pixel-high window that is
    // from about 598 to 518. It then stays there for nframes physics steps.
    const vec2 a(0.12f * v.x, 0.83f * v.y), b(0.12f * v.x, 0.72f * v.y);
    App::get()->inject_touch(0, a, true);
    co_await tree()->next_frame();
    App::get()->inject_drag(0, b, b - a);
    for (int i = 0; i < nframes; ++i) co_await tree()->next_physics();
    App::get()->inject_touch(0, b, false);
    co_await tree()->next_frame();
}

void RunContext::_buttons_under(Object* n, std::vector<Button*>& out) {
    if (!n) return;
    // Tests the button's own visible flag, not its ancestors', so a button inside a hidden panel
    // is still listed.
    if (auto* b = dynamic_cast<Button*>(n); b && b->visible && b->size().x > 1.0f) out.push_back(b);
    for (int i = 0; i < n->child_count(); ++i) _buttons_under(n->child(i), out);
}

std::vector<Button*> RunContext::_screen_buttons() const {
    std::vector<Button*> out;
    if (Object* c = current()) _buttons_under(c, out);
    return out;
}

// The label is the image's file name without folder or extension, so labels/back.png gives "back".
// The object's own texture wins over its children's, which are searched depth first.
std::string RunContext::_label_of(Object* b) {
    if (!b) return "";
    if (auto* tr = dynamic_cast<TextureRect*>(b); tr && tr->texture && !tr->texture->path().empty())
        return std::filesystem::path(tr->texture->path()).stem().string();
    for (int i = 0; i < b->child_count(); ++i) {
        std::string s = _label_of(b->child(i));
        if (!s.empty()) return s;
    }
    return "";
}

Button* RunContext::_find_btn(const std::string& label) const {
    for (Button* b : _screen_buttons())
        if (_label_of(b) == label) return b;
    return nullptr;
}

void RunContext::_dump_buttons(const std::string& tag) const {
    const auto bs = _screen_buttons();
    for (Button* b : bs) print_line("COLD " + tag + " btn rect=" + str(b->global_rect()) + " label=" + _label_of(b));
    print_line("COLD " + tag + " total=" + std::to_string(bs.size()));
}

// Hands cond back so that the caller can stop on a failure, which is also counted.
bool RunContext::_require(bool cond, const std::string& what) {
    if (!cond) {
        ++_probe_fails;
        print_line("COLD PRECONDITION_FAIL " + what);
    }
    return cond;
}

void RunContext::_hide_all_overlays(Object* n) {
    if (!n) return;
    if (auto* l = dynamic_cast<CanvasLayer*>(n)) l->visible = false;
    if (auto* c = dynamic_cast<Control*>(n)) c->visible = false;
    for (int i = 0; i < n->child_count(); ++i) _hide_all_overlays(n->child(i));
}

float RunContext::_drawn_h(float x, float z) const { return Measure::_drawn_h(root.root_object(), x, z); }

} // namespace game
