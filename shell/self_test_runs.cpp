// The root's self-test runs: the cinematic run and the cold-start run.
#include "battle/match.h"
#include "platform/app.h"
#include "platform/scene_tree.h"
#include "platform/strfmt.h"
#include "screens/lobby.h"
#include "shell/main_root.h"

namespace game {

using namespace plat;

Task Main::_run_cine() {
    auto match = std::make_unique<Match>();
    // The address is taken before the move into add_child, which empties match; current needs it
    // to refer to the same screen.
    Match* raw = match.get();
    current = Ref<Object>(raw);
    add_child(std::move(match));
    // The match's player lands with the battle code; until then there is none to film.
    for (int i = 0; i < 120; ++i) co_await _wait(0.1);
    print_line("CINE FAIL no player");
    tree()->quit(0);
}

// Walks from the start screen through the lobby and map choice into a match by tapping buttons
// instead of calling the goto functions, and prints a COLD line at each stage.
Task Main::_run_cold() {
    co_await _wait(1.2);
    App* app = App::get();
    vec2 ws = app->window_size();
    print_line("COLD viewport=" + str(ws) + " window=" + str(ws));
    // Ratio of window to design size per axis, set before the first tap: a window 2560 wide over a
    // design width of 1280 gives 2.
    _touch_scale = ws / app->design_size();
    Object* cur = current.get();
    print_line("COLD touch_scale=" + str(_touch_scale) + " start_scene=" + std::string(cur ? cur->class_name() : "null"));
    int frames = 0;
    // current is read again on every pass because the screen can be replaced while this coroutine
    // is suspended. Running out of the 300 frames is only logged, and the run goes on.
    while (frames < 300 && !dynamic_cast<Lobby*>(current.get())) { co_await tree()->next_frame(); ++frames; }
    print_line("COLD reached_lobby=" + str(dynamic_cast<Lobby*>(current.get()) != nullptr) + " frames=" + str(frames));
    co_await _wait(0.4);
    _dump_buttons("lobby");
    Button* play = _find_btn("play");
    if (!play) {
        // Without a button labelled play, the widest one on screen is taken. Starting at -1 lets
        // even a button of zero width win; with no buttons at all, play stays null and the tap is
        // skipped.
        float best = -1;
        for (Button* b : _screen_buttons()) if (b->size().x > best) { best = b->size().x; play = b; }
        print_line("COLD play_by_rect=" + (play ? str(play->global_rect()) : std::string("none")));
    }
    // Counted before the tap, so the line printed afterwards shows whether the set of buttons
    // changed.
    size_t before = _screen_buttons().size();
    if (play) co_await _tap(play);
    co_await _wait(0.6);
    print_line("COLD after_play_buttons=" + str(long(_screen_buttons().size())) + " was=" + str(long(before)));
    _dump_buttons("mapselect");
    Button* confirm = _find_btn("confirm");
    if (!confirm) confirm = _find_btn("play_ar");
    if (!confirm) confirm = _find_btn("play");
    if (!confirm) {
        print_line("COLD FAIL no confirm button");
        tree()->quit(0);
        co_return;
    }
    co_await _tap(confirm);
    frames = 0;
    while (frames < 400 && !dynamic_cast<Match*>(current.get())) { co_await tree()->next_frame(); ++frames; }
    bool in_match = dynamic_cast<Match*>(current.get()) != nullptr;
    print_line("COLD reached_match=" + str(in_match) + " frames=" + str(frames));
    if (!in_match) {
        print_line("COLD FAIL never reached a match");
        tree()->quit(0);
        co_return;
    }
    // Landing, movement and combat checks need the match's player, which comes with the battle code.
    print_line("COLD FAIL no player");
    co_await _capture("cold_match");
    print_line("COLD DONE fails=" + str(_probe_fails));
    tree()->quit(0);
}

} // namespace game
