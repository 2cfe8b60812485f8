#pragma once
// The one scene tree: frame loop, fixed physics steps, timers, tweens, coroutine waits,
// deferred calls and end-of-frame freeing. Drawing is done by whoever owns the window,
// through `draw_hook`, so the tree itself needs no GL.
#include <chrono>
#include <coroutine>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <memory>
#include <vector>
#include "platform/input.h"
#include "platform/object.h"
#include "platform/task.h"
#include "platform/tween.h"

namespace plat {

struct TreeStats {
    double fps = 0.0;
    uint64_t frames_drawn = 0;
    uint64_t physics_steps = 0;
    size_t objects = 0;
    uint64_t vertices = 0, primitives = 0, draw_calls = 0;
    size_t static_memory = 0;
};

class SceneTree {
public:
    static constexpr int PHYSICS_HZ = 60;
    static constexpr int MAX_STEPS_PER_FRAME = 8;

    SceneTree();
    ~SceneTree();
    static SceneTree* current();   // the tree of this run (one per process)

    Object* root() { return root_.get(); }

    // One whole frame. real_dt is wall-clock seconds since the previous frame.
    void iteration(double real_dt);
    // One frame of exactly one physics step (1/60 s), whatever the wall clock says, so that a
    // run gives the same frames on a quiet and on a busy machine. Without `draw` the draw hook
    // is skipped (and waits for the end of drawing stay pending): a simulation can then run
    // as fast as the machine goes.
    void fixed_frame(bool draw = true);
    void fixed_frames(int n, bool draw = false) { for (int i = 0; i < n; ++i) fixed_frame(draw); }

    // The run's clock in milliseconds: the wall clock, or with a fixed clock the fixed frames
    // run so far (the frame loop of a headless run sets it). Waits of the diagnostic runs
    // count this clock; the time scale does not touch it.
    // The frame rate of `stats` is counted on this clock too, so a fixed-clock run reads 60.
    void set_fixed_clock(bool on) { fixed_clock_ = on; fps_t0_ = clock_ms(); fps_frames_ = 0; }
    bool fixed_clock() const { return fixed_clock_; }
    double clock_ms() const { return fixed_clock_ ? double(fixed_frames_) * 1000.0 / PHYSICS_HZ : now_ms(); }

    double time_scale = 1.0;
    double physics_dt() const { return time_scale / PHYSICS_HZ; }
    uint64_t frame() const { return frame_; }
    double game_time() const { return game_time_; }
    TreeStats stats;
    std::function<void()> draw_hook;               // draws the frame
    std::function<void(InputEvent&)> gui_input_hook; // controls take their share first
    std::function<void(double)> physics_hook;      // after every physics step (world sync)

    // --- scheduling ---
    void start(Task task, Object* owner = nullptr);
    void call_deferred(std::function<void()> fn, Object* owner = nullptr);
    void create_timer(double seconds, std::function<void()> fn, Object* owner = nullptr);
    TweenRef add_tween(TweenRef t, Object* owner = nullptr);
    void push_input(const InputEvent& ev) { input_queue_.push_back(ev); }
    void quit(int code = 0) { quit_requested_ = true; exit_code_ = code; }
    bool quit_requested() const { return quit_requested_; }
    int exit_code() const { return exit_code_; }

    // --- awaitables ---
    struct Wait {
        SceneTree* tree;
        int kind;          // 0 frame, 1 physics, 2 drawn, 3 game seconds, 4 run clock ms
        double amount;
        bool await_ready() const noexcept { return (kind == 3 || kind == 4) && amount <= 0.0; }
        void await_suspend(std::coroutine_handle<Task::promise_type> h);
        void await_resume() const noexcept {}
    };
    Wait next_frame() { return {this, 0, 0}; }
    Wait next_physics() { return {this, 1, 0}; }
    Wait frame_drawn() { return {this, 2, 0}; }
    bool drawing_awaited() const { return !draw_waiters_.empty(); }  // someone waits for frame_drawn()
    Wait seconds(double s) { return {this, 3, s}; }       // game time, follows time_scale
    Wait clock_wait_ms(double ms) { return {this, 4, ms}; } // the run's clock, checked on idle frames

    // Objects register here when they process; kept in tree order.
    void mark_order_dirty() { order_dirty_ = true; }
    void queue_delete(Object* o);
    void on_enter(Object* o);
    void on_exit(Object* o);
    size_t object_count() const { return object_count_; }

    // Members of a named group that are inside the tree, in the order they joined it.
    std::vector<Object*> get_nodes_in_group(const std::string& group) const;
    void group_join(const std::string& group, Object* o);
    void group_leave(const std::string& group, Object* o);

    static double now_ms();
    static double now_us();

private:
    struct Waiter {
        std::coroutine_handle<> h;
        std::shared_ptr<TaskRoot> root;
        double t = 0.0;
    };
    struct Deferred { std::function<void()> fn; std::weak_ptr<ObjectLife> owner; bool owned; };
    struct Timer { double left; std::function<void()> fn; std::weak_ptr<ObjectLife> owner; bool owned; };

    void resume(Waiter& w);
    void run_waiters(std::vector<Waiter>& list);
    void rebuild_order();
    void dispatch_input(InputEvent& ev);
    void flush_frees();
    void reap_tasks();
    void frame(double real_dt, bool fixed, bool draw);

    std::unique_ptr<Object> root_;
    std::vector<Waiter> frame_waiters_, physics_waiters_, draw_waiters_, game_timers_, clock_waiters_;
    std::vector<std::shared_ptr<TaskRoot>> tasks_;
    std::vector<Deferred> deferred_;
    std::vector<Timer> timers_;
    std::vector<TweenRef> tweens_;
    std::deque<InputEvent> input_queue_;
    std::vector<Ref<Object>> free_queue_;
    std::vector<Ref<Object>> order_;
    std::map<std::string, std::vector<Object*>> groups_;
    bool order_dirty_ = true;
    double accumulator_ = 0.0;
    double game_time_ = 0.0;
    uint64_t frame_ = 0;
    bool fixed_clock_ = false;
    uint64_t fixed_frames_ = 0;
    size_t object_count_ = 0;
    bool quit_requested_ = false;
    int exit_code_ = 0;
    double fps_t0_ = 0.0;
    uint64_t fps_frames_ = 0;
};

} // namespace plat
