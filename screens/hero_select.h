#pragma once
// The hero selection screen: pick a hero, then confirm or go back.
#include "platform/object.h"
#include "platform/signal.h"

namespace game {

class HeroSelect : public plat::Object {
public:
    HeroSelect() : plat::Object("HeroSelect") {}
    const char* class_name() const override { return "HeroSelect"; }
    plat::Signal<> confirmed;   // after hero_index was written and saved
    plat::Signal<> back;
    int picked = 0;
    void _ready() override;
    void _pick(int i);
    void _confirm();
};

} // namespace game
