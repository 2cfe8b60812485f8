#pragma once
// Coroutines for waits. A `Task` is started on the scene tree (tree->start(task, owner));
// inside it, `co_await` the tree's wait helpers (next frame, next physics step, end of
// drawing, a game-time timer, wall-clock time) or another Task. When the owner object is
// freed the whole chain of coroutines is dropped and never resumed.
#include <coroutine>
#include <exception>
#include <memory>
#include <utility>
#include "platform/object.h"

namespace plat {

struct TaskRoot {
    std::weak_ptr<ObjectLife> owner;
    bool owned = false;
    bool alive = true;     // false once the chain is destroyed or finished
    bool finished = false;
    std::coroutine_handle<> top;
    bool owner_alive() const {
        if (!owned) return true;
        auto l = owner.lock();
        return l && l->ptr;
    }
};

class Task {
public:
    struct promise_type {
        std::coroutine_handle<> continuation;
        std::shared_ptr<TaskRoot> root;
        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct Final {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto& p = h.promise();
                if (p.continuation) return p.continuation;
                if (p.root) p.root->finished = true;
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        Final final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : h_(h) {}
    Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Task& operator=(Task&& o) noexcept { if (this != &o) { reset(); h_ = std::exchange(o.h_, {}); } return *this; }
    ~Task() { reset(); }
    Task(const Task&) = delete;

    Handle release() { return std::exchange(h_, {}); }
    bool valid() const { return bool(h_); }

    // Awaiting a Task runs it inside the awaiting chain.
    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        template <class P> std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
            child.promise().continuation = parent;
            child.promise().root = parent.promise().root;
            return child;
        }
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() & noexcept { return Awaiter{h_}; }
    Awaiter operator co_await() && noexcept { return Awaiter{h_}; }

private:
    void reset() { if (h_) { h_.destroy(); h_ = {}; } }
    Handle h_;
};

} // namespace plat
