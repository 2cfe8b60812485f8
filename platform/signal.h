#pragma once
// Named notifications. A signal is a member named after the event; handlers may bind
// extra arguments, which follow the event's own. A handler tied to an owner object is
// dropped once that owner is freed.
#include <functional>
#include <memory>
#include <vector>
#include "platform/object.h"

namespace plat {

template <class... Args> class Signal {
public:
    using Fn = std::function<void(Args...)>;

    int connect(Fn fn, Object* owner = nullptr, bool one_shot = false) {
        Slot s;
        s.fn = std::move(fn);
        s.id = ++next_id_;
        s.one_shot = one_shot;
        if (owner) { s.owner = owner->life(); s.owned = true; }
        slots_.push_back(std::move(s));
        return next_id_;
    }

    // connect_bound(owner, f, extra...) calls f(event args..., extra...).
    template <class F, class... B> int connect_bound(Object* owner, F f, B... bound) {
        return connect([f, bound...](Args... a) { f(a..., bound...); }, owner);
    }

    void disconnect(int id) {
        for (auto& s : slots_) if (s.id == id) s.dead = true;
    }
    void disconnect_all() { slots_.clear(); }

    size_t connection_count() const {
        size_t n = 0;
        for (auto& s : slots_) if (!s.dead && !(s.owned && !(s.owner.lock() && s.owner.lock()->ptr))) ++n;
        return n;
    }

    // Handlers run in connection order. Connecting or disconnecting inside a handler is safe:
    // new handlers wait for the next emit.
    void emit(Args... args) {
        size_t n = slots_.size();
        ++depth_;
        for (size_t i = 0; i < n && i < slots_.size(); ++i) {
            if (slots_[i].dead) continue;
            if (slots_[i].owned) {
                auto l = slots_[i].owner.lock();
                if (!l || !l->ptr) { slots_[i].dead = true; continue; }
            }
            if (slots_[i].one_shot) slots_[i].dead = true;
            Fn f = slots_[i].fn; // copy: the handler may disconnect itself
            f(args...);
        }
        --depth_;
        if (depth_ == 0) {
            std::erase_if(slots_, [](const Slot& s) { return s.dead; });
        }
    }

private:
    struct Slot {
        Fn fn;
        int id = 0;
        bool owned = false, one_shot = false, dead = false;
        std::weak_ptr<ObjectLife> owner;
    };
    std::vector<Slot> slots_;
    int next_id_ = 0;
    int depth_ = 0;
};

} // namespace plat
