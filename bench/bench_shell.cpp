// Cold start to the first drawn frame, and the cost of one frame of a screen full of UI.
// Prints numbers only; run headless with SDL_VIDEODRIVER=offscreen.
#include <cstdio>
#include <cstdlib>
#include <epoxy/gl.h>
#include "platform/app.h"
#include "platform/os.h"
#include "platform/scene_tree.h"
#include "shell/game.h"
#include "root/main_root.h"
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
    cfg.wall_clock = true;  // frame times: each frame takes the time it takes
    if (!app.init(cfg)) return 1;
    set_cmdline_args({});
    app.tree().root()->add_child(std::make_unique<Game>());
    Main* main_root = app.tree().root()->add_child(std::make_unique<Main>());
    app.step();
    glFinish();
    std::printf("BENCH cold_start_first_frame_ms=%.1f\n", SceneTree::now_ms() - t0);

    // Time the UI alone: drop the splash and its photo.
    main_root->_clear();
    app.step();

    auto time_frames = [&](const char* tag) {
        for (int i = 0; i < 30; ++i) app.step(); // warm caches
        const int N = 200;
        glFinish();
        double a = SceneTree::now_ms();
        for (int i = 0; i < N; ++i) app.step();
        glFinish();
        std::printf("BENCH %s=%.3f controls=%zu draw_calls=%llu\n", tag, (SceneTree::now_ms() - a) / N,
                    app.tree().object_count(), (unsigned long long)app.tree().stats.draw_calls);
    };

    time_frames("empty_frame_ms");

    // A screen full of controls, laid out like the shop: a backdrop, a top bar and a grid of
    // 60 cards, each a panel with a price button, a label, a glyph and an amount.
    auto* layer = app.tree().root()->add<CanvasLayer>(50);
    auto* bg = layer->add<ColorRect>();
    Ui::fill(bg);
    bg->color = Ui::DARK;
    layer->add_child(Ui::top_bar("name_korav", 12, 1250, 48));
    for (int i = 0; i < 60; ++i) {
        float x = 20 + float(i % 10) * 125, y = 100 + float(i / 10) * 102;
        auto* card = layer->add_child(Ui::panel(118, 96));
        Ui::at(card, 0, 0, x, y, 118, 96);
        auto* name = card->add_child(Ui::ar(i % 2 ? "confirm" : "shop_ar", 22));
        Ui::atc(name, 0.5f, 0, 0, 16);
        auto* g = card->add_child(Ui::glyph(i % 3 ? "coin" : "gem", 26));
        Ui::at(g, 0, 0, 8, 34, 26, 26);
        auto* amount = card->add_child(Ui::txt(Ui::_fmt(500 + i * 37), 18, Ui::GOLD, true));
        Ui::at(amount, 0, 0, 40, 36, 0, 0);
        auto* buy = card->add_child(Ui::blue_btn(102, 28));
        Ui::at(buy, 0, 1, 8, -34, 102, 28);
        Ui::btn_content(buy, "buy", "", 20);
    }
    time_frames("ui_frame_ms");

    // A denser, overlapping stack: 300 buttons with shadows, labels, glyphs and text.
    layer->queue_free();
    app.step();
    auto* dense = app.tree().root()->add<CanvasLayer>(50);
    for (int i = 0; i < 300; ++i) {
        auto* b = dense->add_child(Ui::blue_btn(120, 40));
        Ui::at(b, 0, 0, 10 + float(i % 10) * 126, 10 + float(i / 10) * 23, 120, 40);
        Ui::btn_content(b, i % 2 ? "confirm" : "play_ar", "", 22);
        auto* g = b->add_child(Ui::glyph("coin", 20));
        Ui::at(g, 0, 0, 4, 4, 20, 20);
        auto* t = b->add_child(Ui::txt(Ui::_fmt(1000 + i * 37), 16, Ui::GOLD, true));
        Ui::at(t, 1, 0, -60, 4, 0, 0);
    }
    time_frames("ui_frame_dense_ms");
    return 0;
}
