#pragma once
// The root object of the program's scene: reads the command line, lays the black fade over
// everything, owns the one current screen and switches it on the screens' notifications, and
// starts the diagnostic runs (the capture harness, the cinematic run, the cold-start run).
#include <memory>
#include <string>
#include "diagnostics/run_context.h"
#include "platform/object.h"
#include "platform/task.h"
#include "platform/ui/control.h"
#include "shell/launch_options.h"

namespace game {

class Main : public plat::Object, public RootAccess {
public:
    Main() : plat::Object("Main") {}
    const char* class_name() const override { return "Main"; }

    plat::Ref<plat::Object> current;      // the one current screen
    std::string shot;
    bool no_hud = false;
    double capture_secs = 0.0;
    bool cine = false;
    double cine_dist = 6.0;
    double cine_height = 0.95;
    plat::ColorRect* fade = nullptr;
    bool _cine_shot = false;
    LaunchOptions options;

    void _ready() override;

    // Screen flow.
    void _clear();
    void goto_splash();
    void goto_lobby(bool auto_map = false) override;
    void goto_hero_select();
    void _hero_confirmed() { goto_lobby(true); }
    void _hero_back() { goto_lobby(false); }
    void goto_match(int map_index, int mode);
    void _match_done(bool again);

    // What the diagnostic runs reach of the root.
    plat::Object* root_object() override { return this; }
    plat::Object* current_screen() const override { return current.get(); }
    // Every change of the current screen comes through here, so the fade stays on top.
    void show_screen(std::unique_ptr<plat::Object> screen) override;
    void clear_screen() override { _clear(); }
    // The waits, captures, touches and the button search of the root's own runs.
    RunContext& run() { return run_; }

    // Diagnostic runs.
    plat::Task _run_shots();
    plat::Task _run_cine();
    plat::Task _run_cold();

private:
    plat::CanvasLayer* fade_layer_ = nullptr;
    RunContext run_{*this};
};

} // namespace game
