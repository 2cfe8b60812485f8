// The root's diagnostic runs: the capture harness, the cinematic run and the cold-start run.
#include "battle/match.h"
#include "diagnostics/harness.h"
#include "platform/app.h"
#include "platform/scene_tree.h"
#include "platform/strfmt.h"
#include "root/main_root.h"
#include "screens/lobby.h"

namespace game {

using namespace plat;

Task Main::_run_shots() {
    RunContext ctx(*this, shot);
    co_await run_shot_harness(ctx);
    tree()->quit(0);
}

Task Main::_run_cine() {
    show_screen(std::make_unique<Match>());
    // The match's player lands with the battle code; until then there is none to film.
    for (int i = 0; i < 120; ++i) co_await run_._wait(0.1);
    print_line("CINE FAIL no player");
    tree()->quit(0);
}

Task Main::_run_cold() {
    RunContext& r = run_;
    co_await r._wait(1.2);
    App* app = App::get();
    vec2 ws = app->window_size();
    print_line("COLD viewport=" + str(ws) + " window=" + str(ws));
    r._touch_scale = ws / app->design_size();
    Object* cur = current.get();
    print_line("COLD touch_scale=" + str(r._touch_scale) + " start_scene=" + std::string(cur ? cur->class_name() : "null"));
    int frames = 0;
    while (frames < 300 && !r.current_as<Lobby>()) { co_await tree()->next_frame(); ++frames; }
    print_line("COLD reached_lobby=" + str(r.current_as<Lobby>() != nullptr) + " frames=" + str(frames));
    co_await r._wait(0.4);
    r._dump_buttons("lobby");
    Button* play = r._find_btn("play");
    if (!play) {
        float best = -1;
        for (Button* b : r._screen_buttons()) if (b->size().x > best) { best = b->size().x; play = b; }
        print_line("COLD play_by_rect=" + (play ? str(play->global_rect()) : std::string("none")));
    }
    size_t before = r._screen_buttons().size();
    if (play) co_await r._tap(play);
    co_await r._wait(0.6);
    print_line("COLD after_play_buttons=" + str(long(r._screen_buttons().size())) + " was=" + str(long(before)));
    r._dump_buttons("mapselect");
    Button* confirm = r._find_btn("confirm");
    if (!confirm) confirm = r._find_btn("play_ar");
    if (!confirm) confirm = r._find_btn("play");
    if (!confirm) {
        print_line("COLD FAIL no confirm button");
        tree()->quit(0);
        co_return;
    }
    co_await r._tap(confirm);
    frames = 0;
    while (frames < 400 && !r.current_as<Match>()) { co_await tree()->next_frame(); ++frames; }
    bool in_match = r.current_as<Match>() != nullptr;
    print_line("COLD reached_match=" + str(in_match) + " frames=" + str(frames));
    if (!in_match) {
        print_line("COLD FAIL never reached a match");
        tree()->quit(0);
        co_return;
    }
    // Landing, movement and combat checks need the match's player, which comes with the battle code.
    print_line("COLD FAIL no player");
    co_await r._capture("cold_match");
    print_line("COLD DONE fails=" + str(r._probe_fails));
    tree()->quit(0);
}

} // namespace game
