/*
 * Runs the flow between splash, lobby, hero select and match. Each switch queues the old screen
 * for deletion, adds the new one below the fade layer and connects its signals back to this
 * object, which then makes the next switch. The launch options read in _ready choose between the
 * cinematic, normal play and a capture run. The later half serves the diagnostic runs: coroutines
 * that wait, save pictures and inject touches, and helpers that search the current screen for
 * buttons or print meshes.
 */
#include "shell/main_root.h"
#include <algorithm>
#include <cmath>
#include <filesystem>
#include "battle/match.h"
#include "platform/app.h"
#include "platform/assets.h"
#include "platform/node3d.h"
#include "platform/os.h"
#include "platform/scene_tree.h"
#include "platform/strfmt.h"
#include "platform/tween.h"
#include "screens/hero_select.h"
#include "screens/lobby.h"
#include "screens/splash.h"
#include "shell/game.h"
#include "shell/ui.h"

namespace game {

using namespace plat;

static Main* g_main = nullptr;

Main::Main() : Object("Main") { g_main = this; }
Main::~Main() { if (g_main == this) g_main = nullptr; }
Main* Main::get() { return g_main; }

void Main::_ready() {
    options = parse_launch_options(cmdline_args());
    shot = options.shot;
    cine = options.cine;
    no_hud = options.no_hud;
    capture_secs = options.capture_secs;
    cine_dist = options.cine_dist;
    cine_height = options.cine_height;

    fade_layer = add<CanvasLayer>(100, "FadeLayer");
    fade = fade_layer->add<ColorRect>("Fade");
    Ui::fill(fade);
    // Starts opaque black. Normal play tweens the alpha to zero, while the other two modes hide
    // the rect, which would otherwise cover their pictures.
    fade->color = vec4(0, 0, 0, 1);
    // The rect stays in place over the whole screen after the fade, so it must let touches through
    // to the buttons below.
    fade->mouse_filter = MouseFilter::Ignore;

    if (cine) {
        fade->visible = false;
        tree()->call_deferred([this] { tree()->start(_run_cine(), this); }, this);
        return;
    }
    if (shot.empty()) {
        auto tw = Tween::make_vec4([this](vec4 c) { if (fade) fade->color = c; }, vec4(0, 0, 0, 1), vec4(0, 0, 0, 0), 0.7);
        tw->set_trans(Trans::Quad).set_ease(Ease::Out);
        tree()->add_tween(tw, this);
        goto_splash();
        if (options.probecold) tree()->call_deferred([this] { tree()->start(_run_cold(), this); }, this);
        return;
    }
    fade->visible = false;
    tree()->start(_run_shots(), this);
}

// Deletion is queued, not immediate, because the switch is often started by a signal of the very
// screen being removed, whose code is still running.
void Main::_clear() {
    if (Object* c = current.get()) c->queue_free();
    current.reset();
}

void Main::set_current(std::unique_ptr<Object> screen) {
    // Taken before the move, which leaves `screen` empty. Setting it ahead of add_child also lets
    // code that runs as the screen enters the tree find it as current.
    current = Ref<Object>(screen.get());
    add_child(std::move(screen));
    // Keep the fade above everything drawn by the new screen.
    if (fade_layer) move_child(fade_layer, child_count() - 1);
}

void Main::goto_splash() {
    _clear();
    auto s = std::make_unique<Splash>();
    Splash* raw = s.get();
    set_current(std::move(s));
    raw->finished.connect([this] { goto_lobby(false); }, this);
}

void Main::goto_lobby(bool auto_map) {
    _clear();
    auto l = std::make_unique<Lobby>();
    // Set before the lobby joins the tree, so its start-up code can already read it.
    l->auto_map = auto_map;
    Lobby* raw = l.get();
    set_current(std::move(l));
    raw->start_match.connect([this](int m, int mode) { goto_match(m, mode); }, this);
    raw->goto_hero_select.connect([this] { goto_hero_select(); }, this);
}

void Main::goto_hero_select() {
    _clear();
    auto h = std::make_unique<HeroSelect>();
    HeroSelect* raw = h.get();
    set_current(std::move(h));
    raw->confirmed.connect([this] { _hero_confirmed(); }, this);
    raw->back.connect([this] { _hero_back(); }, this);
}

void Main::goto_match(int, int) {
    // The map travels in Game.selected_map; neither argument is read.
    _clear();
    auto m = std::make_unique<Match>();
    Match* raw = m.get();
    set_current(std::move(m));
    raw->exit_to_lobby.connect([this](bool again) { _match_done(again); }, this);
}

void Main::_match_done(bool again) {
    if (again) goto_match(0, 0);
    else goto_lobby(false);
}

// ---- waits, captures and synthetic touch ----

Task Main::_wait(double sec) {
    // The clock is checked once per frame, so the wait ends on the first frame at or past the
    // span: 0.5 means at least 500 ms. A zero or negative time returns without giving up a frame.
    double t0 = SceneTree::now_ms();
    double span = std::floor(sec * 1000.0);
    while (SceneTree::now_ms() - t0 < span) co_await tree()->next_frame();
}

std::string Main::shots_dir() { return game_path("shots"); }

Task Main::_capture(std::string nm) {
    App* app = App::get();
    if (!app) co_return;
    // Requested before the wait, so that the frame awaited next is the one that gets captured.
    app->request_capture();
    co_await tree()->frame_drawn();
    ImageRef img = app->last_capture();
    // Cleared ahead of the checks, so each early exit below counts as a failure; it turns true
    // only once the PNG is written.
    last_capture_ok = false;
    std::string dir = shots_dir();
    if (!img) {
        print_line("SHOT_FAILED " + nm + " reason=no_frame");
        co_return;
    }
    if (!make_dirs(dir)) {
        print_line("SHOT_FAILED " + nm + " reason=no_folder path=" + dir);
        co_return;
    }
    std::string path = dir + "/" + nm + ".png";
    if (!img->save_png(path)) {
        print_line("SHOT_FAILED " + nm + " reason=write path=" + path);
        co_return;
    }
    last_capture_ok = true;
    print_line("SHOT_SAVED " + nm + " " + std::to_string(img->width()) + "x" + std::to_string(img->height()));
}

// Press and release fall on different frames, so the UI sees a real touch. The last wait lets the
// release be handled before the caller goes on. The position is used as given, without
// _touch_scale.
Task Main::_tap_at(vec2 pos) {
    App::get()->inject_touch(0, pos, true);
    co_await tree()->next_frame();
    App::get()->inject_touch(0, pos, false);
    co_await tree()->next_frame();
}

static vec2 centre_of(Control* b) { return b->global_position() + b->size() * 0.5f; }

Task Main::_tap(Control* b) {
    if (!b) co_return;
    // Converts from control to touch coordinates. At a scale of 1.5, a button at (100, 40) sized
    // (200, 60) has its centre at (200, 70) and is touched at (300, 105).
    vec2 p = centre_of(b) * _touch_scale;
    co_await _tap_at(p);
}

// Here nframes counts physics ticks, so the length of the hold follows the simulation and not the
// drawing rate.
Task Main::_press_hold(Control* b, int nframes) {
    if (!b) co_return;
    vec2 p = centre_of(b) * _touch_scale;
    App::get()->inject_touch(0, p, true);
    for (int i = 0; i < nframes; ++i) co_await tree()->next_physics();
    App::get()->inject_touch(0, p, false);
    co_await tree()->next_frame();
}

Task Main::_drive_forward(int nframes) {
    vec2 v = App::get()->window_size();
    // Fractions of the window, so _touch_scale is not applied. In a 1280 x 720 window the finger
    // lands at (153.6, 597.6) and moves up 79.2 pixels to (153.6, 518.4), where it rests for
    // nframes physics ticks.
    vec2 a(0.12f * v.x, 0.83f * v.y), b(0.12f * v.x, 0.72f * v.y);
    App::get()->inject_touch(0, a, true);
    co_await tree()->next_frame();
    App::get()->inject_drag(0, b, b - a);
    for (int i = 0; i < nframes; ++i) co_await tree()->next_physics();
    App::get()->inject_touch(0, b, false);
    co_await tree()->next_frame();
}

// Lists a parent before its children, in child order; _find_btn relies on this order when several
// buttons carry the same label. The width test drops buttons that have no real size yet.
void Main::_buttons_under(Object* n, std::vector<Button*>& out) const {
    if (!n) return;
    if (auto* b = dynamic_cast<Button*>(n); b && b->visible && b->size().x > 1.0f) out.push_back(b);
    for (int i = 0; i < n->child_count(); ++i) _buttons_under(n->child(i), out);
}

// The screen owns these buttons, so the pointers must not be kept across a screen switch.
std::vector<Button*> Main::_screen_buttons() const {
    std::vector<Button*> out;
    if (Object* c = current.get()) _buttons_under(c, out);
    return out;
}

// Button captions are pictures, so the label is the texture's file name without folder or
// extension: "ui/play.png" gives "play". The search goes depth first and stops at the first
// picture that has a path.
std::string Main::_label_of(Object* b) const {
    if (!b) return "";
    if (auto* tr = dynamic_cast<TextureRect*>(b); tr && tr->texture && !tr->texture->path().empty())
        return std::filesystem::path(tr->texture->path()).stem().string();
    for (int i = 0; i < b->child_count(); ++i) {
        std::string s = _label_of(b->child(i));
        if (!s.empty()) return s;
    }
    return "";
}

Button* Main::_find_btn(const std::string& label) const {
    for (Button* b : _screen_buttons())
        if (_label_of(b) == label) return b;
    return nullptr;
}

void Main::_dump_buttons(const std::string& tag) const {
    auto bs = _screen_buttons();
    for (Button* b : bs) print_line("COLD " + tag + " btn rect=" + str(b->global_rect()) + " label=" + _label_of(b));
    print_line("COLD " + tag + " total=" + std::to_string(bs.size()));
}

// Counts and prints a failure but stops nothing; the condition is handed back so the caller can
// decide whether to go on.
bool Main::_require(bool cond, const std::string& what) {
    if (!cond) {
        ++_probe_fails;
        print_line("COLD PRECONDITION_FAIL " + what);
    }
    return cond;
}

// Works one way: the earlier visibility is not recorded, so nothing here can restore it.
void Main::_hide_all_overlays(Object* n) {
    if (!n) return;
    if (auto* l = dynamic_cast<CanvasLayer*>(n)) l->visible = false;
    if (auto* c = dynamic_cast<Control*>(n)) c->visible = false;
    for (int i = 0; i < n->child_count(); ++i) _hide_all_overlays(n->child(i));
}

static std::string range_of(float lo, float hi) { return str(snapped(lo, 0.001)) + ".." + str(snapped(hi, 0.001)); }

// Prints the descendants of n, not n itself. The indent grows by one space per level, also below
// nodes without a mesh.
void Main::_dump_meshes(Object* n, const std::string& indent) const {
    if (!n) return;
    for (int i = 0; i < n->child_count(); ++i) {
        Object* c = n->child(i);
        if (auto* mi = dynamic_cast<MeshInstance3D*>(c); mi && mi->mesh) {
            // The extents are those of an axis-aligned box in world space, so a rotated mesh can
            // print larger than it is.
            Aabb b = mi->mesh->aabb().transformed(mi->global_transform());
            std::string col = "-";
            // An override wins over the mesh's own material. Without one, only the first surface
            // is reported, and a material that is not a StandardMaterial prints as "-".
            MaterialRef m = mi->material_override ? mi->material_override : mi->mesh->surface_material(0);
            if (auto* sm = dynamic_cast<StandardMaterial*>(m.get())) col = str(sm->albedo);
            print_line(indent + c->name() + ">" + " x=" + range_of(b.position.x, b.end().x) +
                       " y=" + range_of(b.position.y, b.end().y) + " z=" + range_of(b.position.z, b.end().z) +
                       " col=" + col);
        }
        _dump_meshes(c, indent + " ");
    }
}

} // namespace game
