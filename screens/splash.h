#pragma once
// The start screen: a full-screen photo with the logo, the tag line and a gold progress bar
// over a staged warm-up (shared assets loaded ahead, the eight hero figures, the city), and
// a small 3D scene of ruins and heroes behind the photo. `finished` follows 100 % once.
#include <string>
#include "platform/node3d.h"
#include "platform/object.h"
#include "platform/signal.h"
#include "platform/task.h"
#include "platform/ui/widgets.h"

namespace game {

class Splash : public plat::Object {
public:
    Splash() : plat::Object("Splash") {}
    const char* class_name() const override { return "Splash"; }

    plat::Signal<> finished;            // once, two frames after 100 %
    std::string demo_mode;              // "splash": the capture mode stops the warm-up at 62 %
    plat::Node3D* world = nullptr;      // the 3D scene behind the photo
    plat::Camera3D* cam = nullptr;
    double t = 0.0;
    plat::ProgressBar* bar = nullptr;
    plat::Label* pct = nullptr;

    void _ready() override;
    void _process(double dt) override;
    void _set_progress(double p);
    // The warm-up stages, one idle frame or two between them.
    plat::Task _warm_up();

private:
    void _build_scene();
    void _build_overlay();
    // The coroutine only goes on while the splash is still the live screen.
    bool _gone() const { return is_queued_for_deletion() || !is_inside_tree(); }
    bool sent_ = false;
};

} // namespace game
