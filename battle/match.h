#pragma once
// One match, from world build to the result screen.
#include <string>
#include "platform/node3d.h"
#include "platform/signal.h"
#include "platform/ui/widgets.h"

namespace game {

class Match : public plat::Node3D {
public:
    Match() : plat::Node3D("Match") { set_process(true); }
    const char* class_name() const override { return "Match"; }
    std::string demo_mode;                 // set before the match enters the scene
    plat::Signal<bool> exit_to_lobby;      // again: start a new match on the same map
    plat::Node3D* world = nullptr;         // "MatchWorld"
    plat::CanvasLayer* hud_layer = nullptr;
    plat::Control* overlay = nullptr;
    double t = 0.0;
    bool over = false;

    void _ready() override;
    void _process(double dt) override;
    void _leave(bool again);
};

} // namespace game
