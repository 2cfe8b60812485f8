// Cold start to the first drawn frame, and the cost of one frame of a screen full of UI.
// Prints numbers only; run headless with SDL_VIDEODRIVER=offscreen.
#include <cstdio>
#include <cstdlib>
#include <epoxy/gl.h>
#include "platform/app.h"
#include "platform/os.h"
#include "platform/scene_tree.h"
#include "shell/game.h"
#include "shell/main_root.h"
#include "shell/ui.h"

using namespace plat;
using namespace game;

int main() {
    setenv("SDL_VIDEODRIVER", getenv("SDL_VIDEODRIVER") ? getenv("SDL_VIDEODRIVER") : "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("XDG_DATA_HOME", "/tmp/zivra-bench", 1);
    double t0 = SceneTree::now_ms();
    App app;
    AppConfig cfg;
    cfg.uncapped = true;
    if (!app.init(cfg)) return 1;
    set_cmdline_args({});
    app.tree().root()->add_child(std::make_unique<Game>());
    app.tree().root()->add_child(std::make_unique<Main>());
    app.step();
    glFinish();
    std::printf("BENCH cold_start_first_frame_ms=%.1f\n", SceneTree::now_ms() - t0);

    // A screen full of controls: 300 buttons with labels, glyphs and text, over a panel grid.
    auto* layer = app.tree().root()->add<CanvasLayer>(50);
    for (int i = 0; i < 300; ++i) {
        auto* b = layer->add_child(Ui::blue_btn(120, 40));
        Ui::at(b, 0, 0, 10 + float(i % 10) * 126, 10 + float(i / 10) * 23, 120, 40);
        Ui::btn_content(b, i % 2 ? "confirm" : "play_ar", "", 22);
        auto* g = b->add_child(Ui::glyph("coin", 20));
        Ui::at(g, 0, 0, 4, 4, 20, 20);
        auto* t = b->add_child(Ui::txt(Ui::_fmt(1000 + i * 37), 16, Ui::GOLD, true));
        Ui::at(t, 1, 0, -60, 4, 0, 0);
    }
    for (int i = 0; i < 30; ++i) app.step(); // warm caches
    const int N = 200;
    glFinish();
    double a = SceneTree::now_ms();
    for (int i = 0; i < N; ++i) app.step();
    glFinish();
    double per = (SceneTree::now_ms() - a) / N;
    std::printf("BENCH ui_frame_ms=%.3f controls=%zu draw_calls=%llu\n", per, app.tree().object_count(),
                (unsigned long long)app.tree().stats.draw_calls);
    return 0;
}
