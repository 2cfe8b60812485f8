/*
 * Runs a tree of objects and everything scheduled around it, one frame at a time. Both public
 * frame calls end in frame(), which goes through input, physics steps, per-frame update with
 * timers, tweens and waits, drawing, deferred calls and finally frees. Coroutines are held as task
 * roots; awaiting parks a waiter in one of five lists, and the matching phase resumes it. Each
 * phase works on a snapshot or a swapped-out list, because the callbacks it runs may add or remove
 * entries. Callbacks and tasks tied to an owner are dropped once that owner is gone.
 */
#include "platform/scene_tree.h"
#include <algorithm>
#include <cmath>
#include <malloc.h>

namespace plat {

static SceneTree* g_tree = nullptr;

SceneTree::SceneTree() : root_(std::make_unique<Object>("root")) {
    // Published before the root enters, so code run by the enter and ready passes can already call
    // current().
    g_tree = this;
    root_->propagate_enter(this);
    root_->propagate_ready();
    fps_t0_ = now_ms();
}

SceneTree::~SceneTree() {
    // Drop every coroutine before the objects they point into.
    for (auto& r : tasks_) {
        // With alive cleared first, resume() ignores any waiter that still shares this root.
        if (r->alive && r->top) { r->alive = false; r->top.destroy(); }
    }
    tasks_.clear();
    root_->propagate_exit();
    root_.reset();
    // A tree constructed later may have taken the slot; then it keeps it.
    if (g_tree == this) g_tree = nullptr;
}

SceneTree* SceneTree::current() { return g_tree; }

double SceneTree::now_ms() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}
double SceneTree::now_us() { return now_ms() * 1000.0; }

void SceneTree::on_enter(Object*) { ++object_count_; order_dirty_ = true; }
// The count stops at zero, since a size_t would wrap to a huge value. The dirty flag delays the
// rebuild until the order is next needed.
void SceneTree::on_exit(Object*) { if (object_count_) --object_count_; order_dirty_ = true; }

std::vector<Object*> SceneTree::get_nodes_in_group(const std::string& group) const {
    auto it = groups_.find(group);
    return it == groups_.end() ? std::vector<Object*>{} : it->second;
}

void SceneTree::group_join(const std::string& group, Object* o) {
    auto& list = groups_[group];
    if (std::find(list.begin(), list.end(), o) == list.end()) list.push_back(o);
}

void SceneTree::group_leave(const std::string& group, Object* o) {
    auto it = groups_.find(group);
    if (it == groups_.end()) return;
    std::erase(it->second, o);
    // Erasing the emptied entry keeps the map to groups that have members.
    if (it->second.empty()) groups_.erase(it);
}

void SceneTree::queue_delete(Object* o) { free_queue_.push_back(Ref<Object>(o)); }

// Takes the coroutine handle over from the task and runs it at once, up to its first suspension,
// before returning to the caller.
void SceneTree::start(Task task, Object* owner) {
    auto h = task.release();
    if (!h) return;
    auto root = std::make_shared<TaskRoot>();
    if (owner) { root->owner = owner->life(); root->owned = true; }
    root->top = h;
    // Must precede the resume: await_suspend() copies this root into the waiter.
    h.promise().root = root;
    tasks_.push_back(root);
    h.resume();
    reap_tasks();
}

// Game-second waits store the time left, which frame() counts down. Clock waits store an absolute
// deadline: 50 ms awaited on fixed frame 10 (166.67 ms) ends at 216.67 ms, which is fixed frame
// 13.
void SceneTree::Wait::await_suspend(std::coroutine_handle<Task::promise_type> h) {
    Waiter w{h, h.promise().root, 0.0};
    switch (kind) {
        case 0: tree->frame_waiters_.push_back(w); break;
        case 1: tree->physics_waiters_.push_back(w); break;
        case 2: tree->draw_waiters_.push_back(w); break;
        case 3: w.t = amount; tree->game_timers_.push_back(w); break;
        default: w.t = tree->clock_ms() + amount; tree->clock_waiters_.push_back(w); break;
    }
}

void SceneTree::resume(Waiter& w) {
    if (!w.root || !w.root->alive) return;
    if (!w.root->owner_alive()) {
        // The owner is gone: drop the whole chain without running it further.
        w.root->alive = false;
        if (w.root->top) w.root->top.destroy();
        w.root->top = {};
        return;
    }
    w.h.resume();
}

// Swapping the list out first means a coroutine that awaits the same thing again lands in the
// emptied list and runs next time, not in this loop.
void SceneTree::run_waiters(std::vector<Waiter>& list) {
    std::vector<Waiter> now;
    now.swap(list);
    for (auto& w : now) resume(w);
    reap_tasks();
}

// Destroys finished coroutines from outside, after they have stopped running, then forgets all
// roots no longer alive.
void SceneTree::reap_tasks() {
    for (auto& r : tasks_) {
        if (r->alive && r->finished && r->top) {
            r->alive = false;
            r->top.destroy();
            r->top = {};
        }
    }
    std::erase_if(tasks_, [](const std::shared_ptr<TaskRoot>& r) { return !r->alive; });
}

void SceneTree::call_deferred(std::function<void()> fn, Object* owner) {
    // The owned flag tells a call without an owner, which runs regardless, from one whose owner
    // has since died.
    Deferred d{std::move(fn), {}, owner != nullptr};
    if (owner) d.owner = owner->life();
    deferred_.push_back(std::move(d));
}

void SceneTree::create_timer(double seconds, std::function<void()> fn, Object* owner) {
    Timer t{seconds, std::move(fn), {}, owner != nullptr};
    if (owner) t.owner = owner->life();
    timers_.push_back(std::move(t));
}

TweenRef SceneTree::add_tween(TweenRef t, Object* owner) {
    if (owner) { t->owner = owner->life(); t->owned = true; }
    tweens_.push_back(t);
    return t;
}

// Depth first, a parent before its children and siblings in child order; this is the order of
// input and update calls.
static void collect(Object* o, std::vector<Ref<Object>>& out) {
    out.emplace_back(o);
    for (int i = 0; i < o->child_count(); ++i) collect(o->child(i), out);
}

void SceneTree::rebuild_order() {
    order_.clear();
    collect(root_.get(), order_);
    order_dirty_ = false;
}

void SceneTree::dispatch_input(InputEvent& ev) {
    if (gui_input_hook) gui_input_hook(ev);
    if (order_dirty_) rebuild_order();
    auto snapshot = order_;
    for (auto& r : snapshot) {
        Object* o = r.get();
        if (o && o->is_inside_tree() && !o->is_queued_for_deletion()) o->_input(ev);
    }
}

// Frees still queued after eight passes stay for the next frame.
void SceneTree::flush_frees() {
    // Freeing can queue more frees (a handler in _exit_tree); loop until settled.
    for (int pass = 0; pass < 8 && !free_queue_.empty(); ++pass) {
        std::vector<Ref<Object>> q;
        q.swap(free_queue_);
        for (auto& r : q) {
            Object* o = r.get();
            if (!o) continue;
            // Skip objects whose ancestor is also being freed: the ancestor takes them along.
            bool ancestor_queued = false;
            for (Object* p = o->parent(); p; p = p->parent())
                if (p->is_queued_for_deletion()) { ancestor_queued = true; break; }
            if (ancestor_queued) continue;
            if (Object* p = o->parent()) {
                auto owned = p->remove_child(o);
                owned.reset();
            }
        }
    }
}

void SceneTree::iteration(double real_dt) { frame(real_dt, false, true); }

void SceneTree::fixed_frame(bool draw) {
    // Counted before the frame runs, so clock_ms() read inside the frame already includes this
    // step.
    ++fixed_frames_;
    frame(1.0 / PHYSICS_HZ, true, draw);
}

void SceneTree::frame(double real_dt, bool fixed, bool draw) {
    ++frame_;
    if (real_dt < 0) real_dt = 0;
    double dt = real_dt * time_scale;

    // 1. input, as it arrived
    while (!input_queue_.empty()) {
        InputEvent ev = input_queue_.front();
        input_queue_.pop_front();
        dispatch_input(ev);
    }

    // 2. fixed physics steps; a long frame runs at most MAX_STEPS_PER_FRAME and drops the rest.
    // A fixed frame is exactly one step.
    int steps = 1;
    if (!fixed) {
        // Unscaled time goes in, so the time scale changes the length of a step, not the number of
        // steps. At scale 0.5 there are still 60 steps a second, each of 1/120 s.
        accumulator_ += real_dt;
        // The small slack keeps rounding from losing a step that is just complete. For 0.04 s from
        // an empty accumulator, 2.4 gives 2 steps and about 0.0067 s is carried over.
        steps = int(std::floor(accumulator_ * PHYSICS_HZ + 1e-9));
        if (steps > MAX_STEPS_PER_FRAME) {
            steps = MAX_STEPS_PER_FRAME;
            // After 0.5 s, 30 steps would be due: 8 run and the backlog is cleared, so later
            // frames do not try to catch up.
            accumulator_ = 0.0;
        } else {
            accumulator_ -= double(steps) / PHYSICS_HZ;
        }
    }
    for (int s = 0; s < steps; ++s) {
        if (order_dirty_) rebuild_order();
        // Taken anew for each step, so objects added during one step take part in the next.
        auto snapshot = order_;
        double pdt = physics_dt();
        for (auto& r : snapshot) {
            Object* o = r.get();
            if (o && o->is_inside_tree() && o->is_physics_processing() && !o->is_queued_for_deletion())
                o->_physics_process(pdt);
        }
        if (physics_hook) physics_hook(pdt);
        ++stats.physics_steps;
        run_waiters(physics_waiters_);
    }

    // 3. per-frame update, timers, tweens, waits
    game_time_ += dt;
    if (order_dirty_) rebuild_order();
    {
        auto snapshot = order_;
        for (auto& r : snapshot) {
            Object* o = r.get();
            if (o && o->is_inside_tree() && o->is_processing() && !o->is_queued_for_deletion())
                o->_process(dt);
        }
    }
    if (!timers_.empty()) {
        // Due timers are moved out before any callback runs, so a callback can create timers
        // safely; those first count down next frame. Timers due together fire in creation order.
        std::vector<Timer> due;
        for (auto& t : timers_) t.left -= dt;
        for (auto it = timers_.begin(); it != timers_.end();) {
            if (it->left <= 0) { due.push_back(std::move(*it)); it = timers_.erase(it); }
            else ++it;
        }
        for (auto& t : due) {
            // Checked just before each call, since an earlier callback may have destroyed the
            // owner.
            if (t.owned) { auto l = t.owner.lock(); if (!l || !l->ptr) continue; }
            t.fn();
        }
    }
    if (!tweens_.empty()) {
        auto snapshot = tweens_;
        for (auto& t : snapshot) t->step(dt);
        std::erase_if(tweens_, [](const TweenRef& t) { return !t->running(); });
    }
    if (!game_timers_.empty()) {
        std::vector<Waiter> due, keep;
        for (auto& w : game_timers_) { w.t -= dt; (w.t <= 0 ? due : keep).push_back(w); }
        game_timers_.swap(keep);
        for (auto& w : due) resume(w);
    }
    run_waiters(frame_waiters_);
    if (!clock_waiters_.empty()) {
        // The fixed clock moves in steps of 16 2/3 ms, which a double rounds: a hair of slack
        // lets a wait that ends on a step end there.
        const double now = clock_ms() + 1e-6;
        std::vector<Waiter> due, keep;
        for (auto& w : clock_waiters_) (w.t <= now ? due : keep).push_back(w);
        clock_waiters_.swap(keep);
        for (auto& w : due) resume(w);
        reap_tasks();
    }

    // 4. draw, then whoever waited for the end of drawing
    if (draw) {
        if (draw_hook) draw_hook();
        ++stats.frames_drawn;
        run_waiters(draw_waiters_);
    }

    // 5. deferred calls, then frees at the very end of the frame
    for (int pass = 0; pass < 4 && !deferred_.empty(); ++pass) {
        std::vector<Deferred> d;
        d.swap(deferred_);
        for (auto& c : d) {
            if (c.owned) { auto l = c.owner.lock(); if (!l || !l->ptr) continue; }
            c.fn();
        }
    }
    flush_frees();
    reap_tasks();

    stats.objects = object_count_;
    ++fps_frames_;
    double now = clock_ms();
    if (now - fps_t0_ >= 1000.0) {
        // On the fixed clock, 60 frames span 1000 ms, giving 60.
        stats.fps = fps_frames_ * 1000.0 / (now - fps_t0_);
        // Heap in use, read once a second (walking the arenas is not free).
        struct mallinfo2 mi = mallinfo2();
        // Large blocks that malloc maps separately are not in the first figure, so both are added.
        stats.static_memory = mi.uordblks + mi.hblkhd;
        fps_frames_ = 0;
        fps_t0_ = now;
    }
}

} // namespace plat
