/*
 * Shows the start picture with a progress bar while the resources of later screens are loaded. The
 * scene and the overlay are built first; then a coroutine does the loading in steps, and between
 * them it updates the bar and gives frames back to the tree. A per-frame update sways the camera
 * meanwhile. When the coroutine gets to the end it emits finished once, unless the splash is gone
 * or a demo mode holds it.
 */
#include "screens/splash.h"
#include <cmath>
#include "art/art.h"
#include "art/maps.h"
#include "platform/assets.h"
#include "platform/audio.h"
#include "platform/scene_tree.h"
#include "screens/scene_kit.h"
#include "screens/warm_up.h"
#include "shell/game.h"
#include "shell/ui.h"

namespace game {

using namespace plat;

namespace {

// Bare names: preload_shared adds the folder and the ending, so the textures and glyphs listed
// here must be .png files and the sounds .wav.
constexpr const char* PRELOAD_TEXTURES[] = {"logo", "soft", "smoke", "flash"};
constexpr const char* PRELOAD_GLYPHS[] = {"coin", "gem", "heart", "bolt", "bullet", "crosshair", "lock", "star", "trophy"};
constexpr const char* PRELOAD_SOUNDS[] = {"menu", "battle", "gunshot", "hit", "kill", "win", "lose"};

// The four heroes in front of the ruins: table rows and ground places.
struct Figure { int row; float x, z; };
constexpr Figure FIGURES[] = {{0, -3.1f, -0.4f}, {3, -1.05f, -1.4f}, {2, 1.05f, -1.4f}, {7, 3.1f, -0.4f}};

// _process repeats the eye's numbers as the centre of its sway, so a new eye position has to be
// entered there too.
const vec3 CAM_EYE(0.0f, 1.8f, 8.6f), CAM_AIM(0.0f, 1.25f, -1.2f);

void preload_shared() {
    // Only the caches keep them: nothing here holds a reference.
    for (const char* n : PRELOAD_TEXTURES) (void)load_texture(std::string(Ui::TEX) + n + ".png");
    for (const char* n : PRELOAD_GLYPHS) (void)load_texture(std::string(Ui::UIP) + n + ".png");
    for (const char* n : PRELOAD_SOUNDS) (void)audio::load(std::string("assets/audio/") + n + ".wav");
}

} // namespace

// The order counts: the overlay may hide the world, so the scene must exist, and the warm-up comes
// last because it writes to the bar.
void Splash::_ready() {
    _build_scene();
    _build_overlay();
    set_process(true);
    tree()->start(_warm_up(), this);
}

void Splash::_build_scene() {
    namespace kit = screen_kit;
    world = add<Node3D>("SplashWorld");
    world->add_child(Art::make_env(true));
    world->add_child(Art::make_sun(vec3(-26, 158, 0), 1.5f));
    world->add_child(Art::make_sky(620.0f, vec3(-0.35f, 0.16f, -0.92f)));
    world->add_child(Art::build_ruins(11));
    const Game* g = G();
    for (int i = 0; i < 4; ++i) {
        const Figure& f = FIGURES[i];
        auto fig = Art::build_hero(hero_at(g->heroes, f.row), true);
        fig->set_position(vec3(f.x, 0, f.z));
        // The turn grows with the distance from the middle and mirrors left and right: 18.6
        // degrees at x = -3.1 and -18.6 at x = 3.1.
        fig->set_rotation_degrees(vec3(0, -6.0f * f.x, 0));
        // Each figure gets a different pose time, 0, 1.7, 3.4 and 5.1, so the four do not stand
        // alike.
        Art::pose_hero(fig.get(), float(i) * 1.7f, 0.0f);
        world->add_child(std::move(fig));
        // Each hero has a warm spot from above, set nearer the middle at 0.7 of its x, and an
        // orange light 2.2 behind it for the outline.
        kit::spot_light(world, vec3(0.7f * f.x, 8.0f, 3.0f), vec3(f.x, 1.1f, f.z), vec3(1.0f, 0.88f, 0.7f), 3.2f, 16.0f, 30.0f);
        kit::point_light(world, vec3(1.1f * f.x, 2.2f, f.z - 2.2f), vec3(1.0f, 0.62f, 0.3f), 2.6f, 7.0f);
    }
    kit::point_light(world, vec3(-9, 2.5f, -16), vec3(1.0f, 0.52f, 0.22f), 2.2f, 30.0f);
    kit::point_light(world, vec3(12, 2.0f, -22), vec3(1.0f, 0.42f, 0.18f), 1.6f, 26.0f);
    world->add_child(Art::make_smoke(30, 46.0f));
    world->add_child(Art::make_embers(50));
    cam = kit::camera(world, 44.0f, 1600.0f, CAM_EYE, CAM_AIM);
    cam->make_current();
}

void Splash::_build_overlay() {
    auto* layer = add<CanvasLayer>(1, "SplashUI");
    auto* root = layer->add<Control>("Root");
    Ui::fill(root);
    root->mouse_filter = MouseFilter::Ignore;
    auto ignore = [](Control* c) { c->mouse_filter = MouseFilter::Ignore; return c; };

    auto* photo = root->add_child(Ui::texrect(std::string(Ui::TEX) + "start_photo.jpg", vec2(0), false));
    Ui::fill(photo);
    // The photo is opaque: the scene behind it shows only where the photo is missing, so it
    // is drawn only then (a covered 3D frame would cost the warm-up its frame rate).
    if (photo->texture) world->visible = false;

    auto* logo = root->add_child(Ui::texrect(std::string(Ui::TEX) + "logo.png", vec2(620, 200)));
    Ui::at(logo, 0.5f, 0, -310, 26, 620, 200);
    auto* tag = root->add_child(Ui::ar("splash_tag", 46));
    Ui::atc(tag, 0.5f, 1, 0, -128);
    auto* loading = root->add_child(Ui::ar("splash_loading", 26, vec4(0.82f, 0.88f, 0.98f, 1)));
    Ui::atc(loading, 0.5f, 1, 0, -96);

    // The range of 0 to 100 lets _set_progress use one number for both the bar and the text.
    bar = root->add<ProgressBar>("Bar");
    ignore(bar);
    bar->min_value = 0;
    bar->max_value = 100;
    bar->value = 0;
    bar->show_percentage = false;
    bar->background = Ui::flat(vec4(0.06f, 0.08f, 0.12f, 0.92f), vec4(0.28f, 0.48f, 0.75f, 0.9f), 2, 9);
    bar->fill = Ui::flat(vec4(1.0f, 0.78f, 0.28f, 1), vec4(1.0f, 0.9f, 0.6f, 1), 1, 8);
    Ui::at(bar, 0.5f, 1, -320, -70, 640, 18);

    pct = root->add_child(Ui::txt("0%", 24, Ui::GOLD, true));
    // The bar ends 320 right of the centre, so the percentage starts 8 units after it.
    Ui::at(pct, 0.5f, 1, 328, -74, 90, 26);
    auto* version = root->add_child(Ui::txt("v41", 18, vec4(0.62f, 0.7f, 0.82f, 1), true));
    Ui::at(version, 0, 1, 44, -52, 0, 20);
    auto* built = root->add_child(Ui::ar("built_for", 20, vec4(0.62f, 0.7f, 0.82f, 1)));
    Ui::at(built, 0, 1, 90, -54, 0, 22);
}

// At t = 0 the sines vanish and the eye is at CAM_EYE, so the sway starts without a jump. From
// there x moves by up to 0.45 either way and z between 8.25 and 8.95, while the aim stays fixed.
void Splash::_process(double dt) {
    t += dt;
    if (!cam) return;
    const float ft = float(t);
    cam->look_at_from_position(vec3(0.45f * std::sin(0.18f * ft), 1.8f + 0.05f * std::sin(0.42f * ft),
                                    8.6f - 0.35f * std::sin(0.12f * ft)),
                               CAM_AIM);
}

// The text drops the fraction: 46.9 would read "46%". Without a bar the call does nothing.
void Splash::_set_progress(double p) {
    if (!bar) return;
    bar->value = p;
    if (pct) pct->text = std::to_string(int(p)) + "%";
}

// Each loading step blocks the frame it runs in, so the coroutine sets the bar and waits a frame
// before the next step, which lets the new value be drawn. The splash may go away during a wait;
// _gone() is therefore asked before each loading step and before the end. The percentages are
// fixed marks, not measured time.
Task Splash::_warm_up() {
    SceneTree* tr = tree();
    Game* g = G();
    co_await tr->next_frame();
    _set_progress(6);
    co_await tr->next_frame();
    if (_gone()) co_return;

    preload_shared();
    _set_progress(22);
    co_await tr->next_frame();
    if (_gone()) co_return;

    if (g) warm_hero_cache(*g);
    _set_progress(46);
    co_await tr->next_frame();
    co_await tr->next_frame();
    if (_gone()) co_return;

    // In this demo mode the bar stops at 62 and the coroutine ends without emitting finished, so
    // the splash stays up.
    if (demo_mode == "splash") {
        _set_progress(62);
        co_return;
    }
    if (g) warm_city(*g);
    _set_progress(78);
    co_await tr->next_frame();
    if (_gone()) co_return;

    // One rifle through the builder, so its first real build finds everything warm.
    Art::build_gun().reset();
    _set_progress(94);
    co_await tr->next_frame();
    if (_gone()) co_return;

    _set_progress(100);
    // Two more frames let the full bar appear before the next screen is asked for.
    co_await tr->next_frame();
    co_await tr->next_frame();
    if (_gone() || sent_) co_return;
    // Set before the signal goes out, so the guard already holds while the handlers run.
    sent_ = true;
    finished.emit();
}

} // namespace game
