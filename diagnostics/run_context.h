#pragma once
// What every diagnostic run works with: the root's current screen and its one way of changing
// it, the waits, the captures, the synthetic touches and the button search. The capture modes
// get it as their argument; the root's own runs (cinematic, cold start) hold one too. It lives
// below the root, so the modes never include the root's header.
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include "platform/math.h"
#include "platform/object.h"
#include "platform/task.h"
#include "platform/ui/control.h"
#include "platform/ui/widgets.h"

namespace plat { class SceneTree; }

namespace game {

// The part of the program's root that a diagnostic run reaches. The root implements it.
class RootAccess {
public:
    // The root object itself: bare test scenes go under it.
    virtual plat::Object* root_object() = 0;
    virtual plat::Object* current_screen() const = 0;
    // The one screen change: the old screen goes at the end of the frame, the new one is made
    // current and added under the root, below the fade.
    virtual void show_screen(std::unique_ptr<plat::Object> screen) = 0;
    // The current screen goes at the end of the frame and none is current.
    virtual void clear_screen() = 0;
    virtual void goto_lobby(bool auto_map) = 0;

protected:
    ~RootAccess() = default;
};

class RunContext {
public:
    explicit RunContext(RootAccess& root, std::string mode = "") : root(root), mode(std::move(mode)) {}
    RunContext(const RunContext&) = delete;
    RunContext& operator=(const RunContext&) = delete;

    RootAccess& root;
    const std::string mode;              // the capture mode's name; "" for the root's own runs
    plat::vec2 _touch_scale{1.0f, 1.0f}; // UI canvas position -> window pixels of a synthetic touch
    int _probe_fails = 0;                // failed preconditions (_require)

    plat::SceneTree* tree() const { return root.root_object()->tree(); }
    plat::Object* current() const { return root.current_screen(); }
    template <class T> T* current_as() const { return dynamic_cast<T*>(current()); }
    // Makes the screen (a splash, a lobby, a match...) the current one, so the button search
    // finds it.
    template <class T> T* open(std::unique_ptr<T> screen) {
        T* raw = screen.get();
        root.show_screen(std::move(screen));
        return raw;
    }
    // A bare test scene under the root, never the current screen.
    template <class T, class... A> T* add(A&&... a) { return root.root_object()->add<T>(std::forward<A>(a)...); }

    // ---- waits, captures and synthetic touch ----
    // Idle frames until `sec` seconds of the run's clock have passed: the wall clock, or in a
    // headless run the fixed 60 Hz steps (SceneTree::clock_ms).
    plat::Task _wait(double sec);
    // Saves the next drawn frame as shots/<nm>.png and prints SHOT_SAVED (or SHOT_FAILED).
    plat::Task _capture(std::string nm);
    plat::Task _tap_at(plat::vec2 pos);
    plat::Task _tap(plat::Control* b);
    plat::Task _press_hold(plat::Control* b, int nframes);
    plat::Task _drive_forward(int nframes);

    // ---- buttons of the current screen ----
    static void _buttons_under(plat::Object* n, std::vector<plat::Button*>& out);
    std::vector<plat::Button*> _screen_buttons() const;
    static std::string _label_of(plat::Object* b);
    plat::Button* _find_btn(const std::string& label) const;
    void _dump_buttons(const std::string& tag) const;
    bool _require(bool cond, const std::string& what);
    static void _hide_all_overlays(plat::Object* n);

    // Height of the drawn island surface anywhere in the scene (Measure::_drawn_h).
    float _drawn_h(float x, float z) const;

    // Absolute path of the capture folder.
    static std::string shots_dir();
};

} // namespace game
