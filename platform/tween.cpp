/*
 * Moves a value from start to end through a setter as step() is fed time, then emits a completion
 * signal.
 */
#include "platform/tween.h"
#include <algorithm>

namespace plat {

float ease_value(float t, Trans trans, Ease ease) {
    t = std::clamp(t, 0.0f, 1.0f);
    if (trans == Trans::Linear) return t;
    switch (ease) {
        case Ease::In: return t * t;
        case Ease::Out: return 1.0f - (1.0f - t) * (1.0f - t);
        case Ease::InOut:
            // Two half-parabolas meet at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
            return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
    }
    return t;
}

bool Tween::step(double dt) {
    if (killed_ || done_) return false;
    if (owned) {
        auto l = owner.lock();
        // A freed owner ends the tween without calling the setter or emitting finished.
        if (!l || !l->ptr) { killed_ = true; return false; }
    }
    if (delay_ > 0.0) {
        delay_ -= dt;
        if (delay_ > 0.0) return true;
        // Time beyond the delay carries over: 0.5 left and a step of 0.75 advance the tween by
        // 0.25.
        dt = -delay_;
        delay_ = 0.0;
    }
    if (!started_) { started_ = true; apply_(0.0f); }
    elapsed_ += dt;
    float f = duration_ > 0.0 ? float(std::min(1.0, elapsed_ / duration_)) : 1.0f;
    apply_(ease_value(f, trans_, ease_));
    if (f >= 1.0f) {
        // Set before the signal, so handlers already see running() as false.
        done_ = true;
        finished.emit();
        return false;
    }
    return true;
}

std::shared_ptr<Tween> Tween::make_float(std::function<void(float)> set, float from, float to, double dur) {
    auto t = std::make_shared<Tween>();
    t->duration_ = dur;
    t->apply_ = [set = std::move(set), from, to](float k) { set(from + (to - from) * k); };
    return t;
}

std::shared_ptr<Tween> Tween::make_vec4(std::function<void(glm::vec4)> set, glm::vec4 from, glm::vec4 to, double dur) {
    auto t = std::make_shared<Tween>();
    t->duration_ = dur;
    t->apply_ = [set = std::move(set), from, to](float k) { set(from + (to - from) * k); };
    return t;
}

} // namespace plat
