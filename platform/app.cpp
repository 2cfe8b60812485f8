#include "platform/app.h"
#include <SDL.h>
#include <epoxy/gl.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <dlfcn.h>
#include "platform/audio.h"
#include "platform/gfx2d/canvas.h"
#include "platform/gl_context.h"
#include "platform/node3d.h"
#include "platform/os.h"
#include "platform/random.h"
#include "platform/render/renderer.h"
#include "platform/ui/control.h"

namespace plat {

static App* g_app = nullptr;

App::App() { g_app = this; }

App::~App() {
    tree_.reset();          // objects first: they may hold GPU resources
    canvas_.reset();
    renderer_.reset();
    audio::shutdown();
    if (gl_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(gl_));
    if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    set_gl_available(false);
    SDL_Quit();
    if (g_app == this) g_app = nullptr;
}

App* App::get() { return g_app; }

#ifdef ZIVRA_SANITIZE_BUILD
// Keep the GL driver mapped until exit, so leak reports can name (and suppress) its own
// allocations instead of showing an unloaded module.
static void pin_gl_driver() {
    const char* libs[] = {"libGLX_mesa.so.0", "libEGL_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"};
    for (const char* l : libs) dlopen(l, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
}
#endif

bool App::init(const AppConfig& cfg) {
    cfg_ = cfg;
    keep_large_blocks_on_heap();
#ifdef ZIVRA_SANITIZE_BUILD
    pin_gl_driver();
#endif
    // Mesa's own GL thread takes the driver's share of a frame (state, vertex shading, triangle
    // setup: on a software rasteriser most of what the game thread spent per frame) off the game
    // thread. mesa_glthread=false in the environment keeps it off. Set here, Mesa would note
    // on every run that the environment set it: that note is silenced.
    if (!std::getenv("mesa_glthread")) {
        setenv("mesa_glthread", "true", 1);
        setenv("MESA_DEBUG", "silent", 0);
    }
    const char* drv = std::getenv("SDL_VIDEODRIVER");
    headless_ = drv && (std::strcmp(drv, "offscreen") == 0 || std::strcmp(drv, "dummy") == 0);
    const char* wall = std::getenv("ZIVRA_WALL_CLOCK");
    fixed_clock_ = headless_ && !cfg.wall_clock && !(wall && std::strcmp(wall, "1") == 0);
    // What would be seeded from the clock is seeded from a fixed sequence: the run repeats.
    set_fixed_clock_seeds(fixed_clock_);
    const char* all = std::getenv("ZIVRA_DRAW_ALL");
    draw_every_frame_ = !fixed_clock_ || cfg.draw_every_frame || (all && std::strcmp(all, "1") == 0);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        std::printf("APP FAIL sdl=%s\n", SDL_GetError());
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_FRAMEBUFFER_SRGB_CAPABLE, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | (headless_ ? 0 : (SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
    SDL_Window* w = SDL_CreateWindow(cfg.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     cfg.width, cfg.height, flags);
    if (!w) {
        std::printf("APP FAIL window=%s\n", SDL_GetError());
        return false;
    }
    window_ = w;
    SDL_GLContext ctx = SDL_GL_CreateContext(w);
    if (!ctx) {
        std::printf("APP FAIL gl=%s\n", SDL_GetError());
        return false;
    }
    gl_ = ctx;
    SDL_GL_MakeCurrent(w, ctx);
    set_gl_available(true);
    SDL_GL_SetSwapInterval(cfg.uncapped || headless_ ? 0 : 1);

    renderer_ = std::make_unique<Renderer>();
    if (!renderer_->init()) std::printf("APP renderer_init=false\n");
    renderer_->set_shadow_map_size(shadow_size_);
    // A software rasteriser draws while the game thread goes on only if nothing waits for the
    // picture in the same frame. PLAT_SPLIT_FRAMES=0 or 1 overrides, to compare.
    split_frames_ = renderer_->software();
    if (const char* e = getenv("PLAT_SPLIT_FRAMES")) split_frames_ = std::atoi(e) != 0;
    canvas_ = std::make_unique<Canvas2D>();
    if (!canvas_->init()) std::printf("APP canvas_init=false\n");

    if (cfg.audio) audio::init();

    tree_ = std::make_unique<SceneTree>();
    tree_->set_fixed_clock(fixed_clock_);
    Gui::get().design_size = design_size();
    Gui::get().window_size = window_size();
    set_main_view_size(window_size());
    tree_->gui_input_hook = [this](InputEvent& ev) { Gui::get().route(tree_->root(), ev); };
    tree_->draw_hook = [this] { draw(); };
    last_t_ = SceneTree::now_ms();
    return true;
}

vec2 App::window_size() const {
    int w = cfg_.width, h = cfg_.height;
    if (window_) SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &w, &h);
    return vec2(float(w), float(h));
}

void App::set_mouse_captured(bool on) {
    mouse_captured_ = on;
    if (!headless_) SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
}

void App::set_shadow_map_size(int px) {
    shadow_size_ = px;
    if (renderer_) renderer_->set_shadow_map_size(px);
}

void App::note_touch(int finger, vec2 pos, bool pressed) {
    if (finger < 0 || finger >= 16) return;
    last_touch_pos_[finger] = pos;
    if (pressed) fingers_held_ |= 1u << finger;
    else fingers_held_ &= ~(1u << finger);
}

void App::inject_touch(int finger, vec2 pos, bool pressed) {
    InputEvent ev;
    ev.type = InputType::Touch; ev.index = finger; ev.position = pos; ev.pressed = pressed;
    tree_->push_input(ev);
    InputEvent mb;
    mb.type = InputType::MouseButton; mb.button = 1; mb.pressed = pressed; mb.position = pos; mb.device = -1;
    tree_->push_input(mb);
    note_touch(finger, pos, pressed);
}

void App::inject_drag(int finger, vec2 pos, vec2 rel) {
    InputEvent ev;
    ev.type = InputType::Drag; ev.index = finger; ev.position = pos; ev.relative = rel;
    tree_->push_input(ev);
    InputEvent mm;
    mm.type = InputType::MouseMotion; mm.position = pos; mm.relative = rel; mm.device = -1;
    tree_->push_input(mm);
    if (finger >= 0 && finger < 16) last_touch_pos_[finger] = pos;
}

void App::release_held_input() {
    for (int f = 0; f < 16; ++f) {
        if (!(fingers_held_ & (1u << f))) continue;
        InputEvent ev;
        ev.type = InputType::Touch; ev.index = f; ev.position = last_touch_pos_[f]; ev.pressed = false;
        tree_->push_input(ev);
    }
    fingers_held_ = 0;
    mouse_left_down_ = false;
    for (int b = 1; b < 8; ++b) {
        if (!(mouse_buttons_held_ & (1u << b))) continue;
        InputEvent ev;
        ev.type = InputType::MouseButton; ev.button = b; ev.pressed = false; ev.device = 0;
        ev.position = last_touch_pos_[0];
        tree_->push_input(ev);
    }
    mouse_buttons_held_ = 0;
}

// Mouse coordinates come in window points; everything else works in drawable pixels,
// which differ from points on a high-density display.
static vec2 points_to_pixels(SDL_Window* w, float x, float y) {
    int pw = 0, ph = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(w, &pw, &ph);
    SDL_GL_GetDrawableSize(w, &dw, &dh);
    if (pw <= 0 || ph <= 0 || dw <= 0 || dh <= 0) return vec2(x, y);
    return vec2(x * float(dw) / float(pw), y * float(dh) / float(ph));
}

void App::poll_events() {
    SDL_Event e;
    SDL_Window* win = static_cast<SDL_Window*>(window_);
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: tree_->quit(0); break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    Gui::get().window_size = window_size();
                    set_main_view_size(window_size());
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    release_held_input();
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                if (e.key.repeat) break;
                InputEvent ev;
                ev.type = InputType::Key; ev.keycode = e.key.keysym.sym; ev.pressed = e.type == SDL_KEYDOWN;
                tree_->push_input(ev);
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                bool from_touch = e.button.which == SDL_TOUCH_MOUSEID;
                InputEvent ev;
                ev.type = InputType::MouseButton; ev.button = e.button.button;
                ev.pressed = e.type == SDL_MOUSEBUTTONDOWN;
                ev.position = points_to_pixels(win, float(e.button.x), float(e.button.y));
                ev.device = from_touch ? -1 : 0;
                tree_->push_input(ev);
                if (!from_touch && ev.button > 0 && ev.button < 8) {
                    if (ev.pressed) mouse_buttons_held_ |= 1u << ev.button;
                    else mouse_buttons_held_ &= ~(1u << ev.button);
                }
                // On a desktop the free mouse is finger 0. Its release goes out whatever the
                // capture did meanwhile, or the finger would stay down for good.
                if (!from_touch && e.button.button == SDL_BUTTON_LEFT &&
                    (ev.pressed ? !mouse_captured_ : mouse_left_down_)) {
                    mouse_left_down_ = ev.pressed;
                    InputEvent t;
                    t.type = InputType::Touch; t.index = 0; t.pressed = ev.pressed; t.position = ev.position;
                    tree_->push_input(t);
                    note_touch(0, ev.position, ev.pressed);
                }
                break;
            }
            case SDL_MOUSEMOTION: {
                bool from_touch = e.motion.which == SDL_TOUCH_MOUSEID;
                InputEvent ev;
                ev.type = InputType::MouseMotion;
                ev.position = points_to_pixels(win, float(e.motion.x), float(e.motion.y));
                ev.relative = vec2(float(e.motion.xrel), float(e.motion.yrel));
                ev.device = from_touch ? -1 : 0;
                tree_->push_input(ev);
                if (!from_touch && mouse_left_down_ && !mouse_captured_) {
                    InputEvent d;
                    d.type = InputType::Drag; d.index = 0; d.position = ev.position; d.relative = ev.relative;
                    tree_->push_input(d);
                    last_touch_pos_[0] = ev.position;
                }
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION: {
                vec2 ws = window_size();
                vec2 p(e.tfinger.x * ws.x, e.tfinger.y * ws.y);
                InputEvent ev;
                ev.index = int(static_cast<Uint64>(e.tfinger.fingerId) % 16u);
                ev.position = p;
                if (e.type == SDL_FINGERMOTION) {
                    ev.type = InputType::Drag;
                    ev.relative = vec2(e.tfinger.dx * ws.x, e.tfinger.dy * ws.y);
                    last_touch_pos_[ev.index] = p;
                } else {
                    ev.type = InputType::Touch;
                    ev.pressed = e.type == SDL_FINGERDOWN;
                    note_touch(ev.index, p, ev.pressed);
                }
                tree_->push_input(ev);
                break;
            }
            default: break;
        }
    }
}

static void add_stats(TreeStats& t, const FrameStats& f) {
    t.draw_calls += uint64_t(f.draw_calls);
    t.vertices += uint64_t(f.vertices);
    t.primitives += uint64_t(f.primitives);
}

static void render_viewports(Object* o, Renderer& r, float time, bool shadows, TreeStats& st) {
    for (int i = 0; i < o->child_count(); ++i) {
        Object* c = o->child(i);
        render_viewports(c, r, time, shadows, st); // nested ones first
        auto* vp = dynamic_cast<Viewport3D*>(c);
        if (!vp || !vp->update) continue;
        Camera3D* cam = vp->camera.get();
        if (!cam || !cam->is_inside_tree()) continue;
        Object* shown = vp->world ? vp->world.get() : vp;
        if (!shown->is_inside_tree()) continue;
        if (!vp->target) vp->target = std::make_shared<RenderTarget>();
        if (vp->target->width() != vp->size.x || vp->target->height() != vp->size.y)
            if (!vp->target->create(vp->size.x, vp->size.y)) continue;
        RenderScene scene;
        scene.time = time;
        scene.env.background = vec4(0, 0, 0, 0);
        scene.shadows = shadows && vp->shadows;
        scene.fresh_shadows = vp->want_readback;
        collect_render_scene(shown, scene);
        r.render(scene, cam->data(), vp->size.x, vp->size.y, vp->target->fbo(), vp->transparent_bg);
        add_stats(st, r.stats());
        vp->texture = vp->target->texture();
        if (vp->want_readback) vp->last_image = vp->target->read_back();
    }
}

static bool viewport_updates(Object* o) {
    for (int i = 0; i < o->child_count(); ++i) {
        Object* c = o->child(i);
        if (auto* vp = dynamic_cast<Viewport3D*>(c); vp && vp->update && vp->want_readback) return true;
        if (viewport_updates(c)) return true;
    }
    return false;
}

// Headless on the fixed clock nobody sees the window: a frame's picture matters only to a
// capture, to whoever waits for the end of drawing, and to a live off-screen view whose picture
// is read back. A live view that is only shown is drawn afresh in whatever frame is drawn next,
// so it needs nothing of a skipped one. Simulation, lines and captures are the same either way;
// heavy runs go several times faster.
bool App::picture_needed() const {
    return draw_every_frame_ || capture_requested_ || tree_->drawing_awaited() || viewport_updates(tree_->root());
}

void App::draw() {
    vec2 ws = window_size();
    int w = int(ws.x), h = int(ws.y);
    Gui::get().window_size = ws;
    set_main_view_size(ws);
    Object* root = tree_->root();
    if (!picture_needed()) {
        Gui::get().layout_all(root);  // input finds the controls where a drawn frame would put them
        ++frames_skipped_;
        return;
    }
    float time = float(tree_->game_time());

    TreeStats& st = tree_->stats;
    st.draw_calls = st.vertices = st.primitives = 0;
    render_viewports(root, *renderer_, time, shadows_on_, st);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    Camera3D* cam = main_camera();
    RenderScene scene;
    bool draw_after_swap = false;
    if (cam && cam->is_inside_tree()) {
        scene.time = time;
        scene.env.background = clear_color_; // a world environment replaces it
        scene.shadows = shadows_on_;
        scene.fresh_shadows = capture_requested_;
        collect_render_scene(root, scene);
        const CameraData view = cam->data();
        if (split_frames_ && !capture_requested_) {
            // Last frame's picture goes on screen while this one waits for after the swap.
            renderer_->prepare(scene, view, w, h);
            if (!renderer_->show_kept(w, h, 0)) {  // nothing kept (first frame, new size): draw now
                renderer_->render(scene, view, w, h, 0, false);
                renderer_->prepare(scene, view, w, h);
            }
            draw_after_swap = true;
        } else {
            renderer_->render(scene, view, w, h, 0, false);  // a capture shows this very frame
            add_stats(st, renderer_->stats());
        }
    } else {
        renderer_->drop_kept();
    }

    Gui& gui = Gui::get();
    gui.layout_all(root);
    canvas_->begin(w, h, gui.scale());
    // Without a 3D view the canvas clears, so a full-screen backdrop can be the clear itself.
    const bool cleared = cam && cam->is_inside_tree();
    if (!cleared) canvas_->clear_first(clear_color_);
    gui.draw_all(root, *canvas_);
    canvas_->end();

    st.draw_calls += uint64_t(canvas_->draw_calls());

    if (capture_requested_) {
        capture_requested_ = false;
        last_capture_ = read_framebuffer(w, h);
    }
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
    if (draw_after_swap) {
        renderer_->draw_prepared();
        add_stats(st, renderer_->stats());
    }
}

void App::step() {
    poll_events();
    double now = SceneTree::now_ms();
    if (fixed_clock_) {
        tree_->fixed_frame();
    } else {
        // The first frame starts the clock: time spent building the scene before it is not play time.
        double dt = first_frame_ ? 0.0 : (now - last_t_) / 1000.0;
        first_frame_ = false;
        last_t_ = now;
        tree_->iteration(dt);
    }
    last_frame_ms_ = SceneTree::now_ms() - now;
}

int App::run() {
    running_ = true;
    const double frame_ms = 1000.0 / 60.0;
    double next = SceneTree::now_ms();
    while (!tree_->quit_requested()) {
        step();
        if (!cfg_.uncapped && !fixed_clock_) {
            next += frame_ms;
            double now = SceneTree::now_ms();
            if (next > now) std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(next - now));
            else if (now - next > 100.0) next = now; // fell behind: don't try to catch up
        }
    }
    running_ = false;
    return tree_->exit_code();
}

} // namespace plat
