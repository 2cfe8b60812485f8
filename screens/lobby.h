#pragma once
// The lobby: start button, map selection and the matchmaking bar.
#include <string>
#include "platform/object.h"
#include "platform/signal.h"
#include "platform/ui/widgets.h"

namespace game {

class Lobby : public plat::Object {
public:
    Lobby() : plat::Object("Lobby") {}
    const char* class_name() const override { return "Lobby"; }
    bool auto_map = false;
    plat::Signal<int, int> start_match;   // map index, play mode
    plat::Signal<> goto_hero_select;      // declared; the lobby changes heroes itself
    plat::Control* overlay = nullptr;     // modals, map selection and the searching layer

    void _ready() override;
    void _start_mapmaking();
    void _open_map_select();
    void _select_map(int i);

    // Meta-game operations (shell/meta_game.h); a paying one saves the profile once, a
    // refusal changes nothing.
    bool _buy(int price, const std::string& kind, plat::Button* button, const std::string& item_id);
    bool _claim_mission(int i, int reward);
    bool _claim_tier(int i, int coins, const std::string& item_id);
    bool _claim_daily();
private:
    bool searching_ = false;
};

} // namespace game
