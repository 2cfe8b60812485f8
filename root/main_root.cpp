/*
 * Starts the program's chosen run and moves between the screens. _ready reads the launch options
 * and picks the cinematic run, the normal start or the capture run. In normal play each goto_
 * method builds a screen, passes it to show_screen and connects its signals to the next step,
 * which forms the loop of splash, lobby, hero select and match. The screen on display is tracked
 * by current, which _clear empties before a new one is added.
 */
#include "root/main_root.h"
#include "battle/match.h"
#include "platform/scene_tree.h"
#include "platform/os.h"
#include "platform/tween.h"
#include "screens/hero_select.h"
#include "screens/lobby.h"
#include "screens/splash.h"
#include "shell/game.h"
#include "shell/quality.h"
#include "shell/ui.h"

namespace game {

using namespace plat;

void Main::_ready() {
    options = parse_launch_options(cmdline_args());
    shot = options.shot;
    cine = options.cine;
    no_hud = options.no_hud;
    capture_secs = options.capture_secs;
    cine_dist = options.cine_dist;
    cine_height = options.cine_height;
    // The saved graphics quality, before anything is drawn.
    if (const Game* g = Game::get()) apply_quality(g->quality);

    // Layers draw in ascending order, so 100 puts the fade above the layers with lower numbers.
    fade_layer_ = add<CanvasLayer>(100, "FadeLayer");
    fade = fade_layer_->add<ColorRect>("Fade");
    Ui::fill(fade);
    // Starts fully black and covers the picture until the tween below clears it; the other two
    // runs hide it instead.
    fade->color = vec4(0, 0, 0, 1);
    fade->mouse_filter = MouseFilter::Ignore;

    // The cinematic option is tested first, so it wins when a shot or the cold run is also asked
    // for.
    if (cine) {
        fade->visible = false;
        tree()->call_deferred([this] { tree()->start(_run_cine(), this); }, this);
        return;
    }
    if (shot.empty()) {
        // Fades from opaque black to transparent in 0.7 seconds.
        auto tw = Tween::make_vec4([this](vec4 c) { if (fade) fade->color = c; }, vec4(0, 0, 0, 1), vec4(0, 0, 0, 0), 0.7);
        tw->set_trans(Trans::Quad).set_ease(Ease::Out);
        tree()->add_tween(tw, this);
        goto_splash();
        // The cold run plays on top of the normal start, so it finds the splash already on screen.
        if (options.probecold) tree()->call_deferred([this] { tree()->start(_run_cold(), this); }, this);
        return;
    }
    fade->visible = false;
    tree()->start(_run_shots(), this);
}

void Main::_clear() {
    // The old screen is only queued for deletion, while current is emptied at once, so nobody
    // reaches the outgoing screen through it.
    if (Object* c = current.get()) c->queue_free();
    current.reset();
}

void Main::show_screen(std::unique_ptr<Object> screen) {
    _clear();
    // The reference must be taken before the move, which leaves screen null.
    current = Ref<Object>(screen.get());
    add_child(std::move(screen));
    // Keep the fade above everything drawn by the new screen.
    if (fade_layer_) move_child(fade_layer_, child_count() - 1);
}

void Main::goto_splash() {
    auto s = std::make_unique<Splash>();
    // The move empties s, so the raw pointer is kept to connect the signal. The object itself
    // lives on as a child of the root.
    Splash* raw = s.get();
    show_screen(std::move(s));
    raw->finished.connect([this] { goto_lobby(false); }, this);
}

void Main::goto_lobby(bool auto_map) {
    auto l = std::make_unique<Lobby>();
    // Set before show_screen, so the lobby already has the flag when it joins the tree.
    l->auto_map = auto_map;
    Lobby* raw = l.get();
    show_screen(std::move(l));
    raw->start_match.connect([this](int m, int mode) { goto_match(m, mode); }, this);
    raw->goto_hero_select.connect([this] { goto_hero_select(); }, this);
}

void Main::goto_hero_select() {
    auto h = std::make_unique<HeroSelect>();
    HeroSelect* raw = h.get();
    show_screen(std::move(h));
    // Both ways out lead to the lobby, but confirming sets auto_map and going back does not.
    raw->confirmed.connect([this] { _hero_confirmed(); }, this);
    raw->back.connect([this] { _hero_back(); }, this);
}

void Main::goto_match(int, int) {
    // The map travels in Game.selected_map; neither argument is read.
    auto m = std::make_unique<Match>();
    Match* raw = m.get();
    show_screen(std::move(m));
    raw->exit_to_lobby.connect([this](bool again) { _match_done(again); }, this);
}

void Main::_match_done(bool again) {
    // Playing again builds a fresh Match, and the zeros are only placeholders.
    if (again) goto_match(0, 0);
    else goto_lobby(false);
}

} // namespace game
