#pragma once
// The start screen: backdrop, logo and a progress bar over staged warm-up loads.
#include <string>
#include "platform/object.h"
#include "platform/signal.h"
#include "platform/ui/widgets.h"

namespace game {

class Splash : public plat::Object {
public:
    Splash() : plat::Object("Splash") { set_process(true); }
    const char* class_name() const override { return "Splash"; }
    plat::Signal<> finished;   // once, when loading reached 100 %
    std::string demo_mode;     // "splash": the capture mode stops before the city build
    float progress = 0.0f;

    void _ready() override;
    void _process(double dt) override;
private:
    plat::ProgressBar* bar_ = nullptr;
    int step_ = 0, after_full_ = 0;
    bool sent_ = false;
};

} // namespace game
