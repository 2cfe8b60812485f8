#include "screens/splash.h"
#include "shell/game.h"
#include "shell/ui.h"

namespace game {

using namespace plat;

void Splash::_ready() {
    auto* layer = add<CanvasLayer>(1, "SplashUI");
    auto* bg = layer->add<ColorRect>("Bg");
    Ui::fill(bg);
    bg->color = Ui::DARK;
    bg->mouse_filter = MouseFilter::Ignore;
    auto* photo = layer->add_child(Ui::texrect(std::string(Ui::TEX) + "start_photo.jpg", vec2(1280, 720), false));
    Ui::fill(photo);
    auto* logo = layer->add_child(Ui::texrect(std::string(Ui::TEX) + "logo.png", vec2(520, 220)));
    Ui::at(logo, 0.5f, 0.35f, -260, -110, 520, 220);
    auto* frame = layer->add_child(Ui::panel(620, 30, vec4(0.02f, 0.04f, 0.08f, 0.85f)));
    Ui::at(frame, 0.5f, 1.0f, -310, -90, 620, 30);
    bar_ = layer->add<ProgressBar>("Bar");
    Ui::at(bar_, 0.5f, 1.0f, -304, -84, 608, 18);
    bar_->background = Ui::flat(vec4(0, 0, 0, 0), vec4(0), 0, 9, 0);
    bar_->fill = Ui::flat(Ui::GOLD, vec4(0), 0, 9, 0);
}

void Splash::_process(double) {
    // Staged loading, one step per idle frame; the screens that do the real warm-up
    // replace these steps.
    static const float STEPS[] = {10, 24, 38, 50, 62, 76, 88, 100};
    if (demo_mode == "splash" && step_ >= 4) { progress = 62; if (bar_) bar_->value = progress; return; }
    if (step_ < int(std::size(STEPS))) {
        progress = STEPS[step_++];
        if (bar_) bar_->value = progress;
        return;
    }
    if (!sent_ && ++after_full_ > 2) {
        sent_ = true;
        finished.emit();
    }
}

} // namespace game
