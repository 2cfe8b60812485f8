#pragma once
// Property tweens: interpolate a value, colour or tint through a setter over time, with
// linear or quadratic easing, an optional start delay and a completion notification.
#include <functional>
#include <memory>
#include <glm/glm.hpp>
#include "platform/object.h"
#include "platform/signal.h"

namespace plat {

enum class Trans { Linear, Quad };
enum class Ease { In, Out, InOut };

// Eased fraction of t in 0..1.
float ease_value(float t, Trans trans, Ease ease);

class Tween {
public:
    Tween& set_trans(Trans t) { trans_ = t; return *this; }
    Tween& set_ease(Ease e) { ease_ = e; return *this; }
    Tween& set_delay(double d) { delay_ = d; return *this; }

    Signal<> finished;

    bool running() const { return !done_ && !killed_; }
    void kill() { killed_ = true; }

    // Advances by dt of game time; returns false once it is over.
    bool step(double dt);

    static std::shared_ptr<Tween> make_float(std::function<void(float)> set, float from, float to, double dur);
    static std::shared_ptr<Tween> make_vec4(std::function<void(glm::vec4)> set, glm::vec4 from, glm::vec4 to, double dur);

    std::weak_ptr<ObjectLife> owner;
    bool owned = false;

private:
    std::function<void(float)> apply_; // receives the eased fraction
    double duration_ = 0.0, elapsed_ = 0.0, delay_ = 0.0;
    Trans trans_ = Trans::Linear;
    Ease ease_ = Ease::InOut;
    bool done_ = false, killed_ = false, started_ = false;
};

using TweenRef = std::shared_ptr<Tween>;

} // namespace plat
