// The game: a window on a desktop, or headless with SDL_VIDEODRIVER=offscreen.
#include <cstdio>
#include <string>
#include <vector>
#include "platform/app.h"
#include "platform/os.h"
#include "shell/game.h"
#include "shell/launch_options.h"
#include "root/main_root.h"
#include "shell/profile.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    plat::set_cmdline_args(args);
    game::LaunchOptions opts = game::parse_launch_options(args);

    plat::App app;
    plat::AppConfig cfg;
    cfg.width = opts.window_w;
    cfg.height = opts.window_h;
    if (!app.init(cfg)) return 1;

    // Game exists before the root Main and lives for the whole run.
    auto g = std::make_unique<game::Game>();
    // Diagnostic runs keep a profile of their own beside the player's, never the player's file.
    if (!opts.normal_play() || opts.probecold)
        g->SAVE_PATH = game::default_data_dir(game::GAME_NAME) + "diagnostics/" + game::PROFILE_FILE;
    app.tree().root()->add_child(std::move(g));
    app.tree().root()->add_child(std::make_unique<game::Main>());
    int rc = app.run();
    std::fflush(stdout);
    return rc;
}
