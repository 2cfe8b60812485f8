#pragma once
// The root object of the program's scene: reads the command line, lays the black fade over
// everything, owns the one current screen and switches it on the screens' notifications.
// It also carries the waits, captures and synthetic touches the diagnostic runs share.
#include <string>
#include <utility>
#include <vector>
#include "platform/math.h"
#include "platform/node3d.h"
#include "platform/object.h"
#include "platform/task.h"
#include "platform/ui/control.h"
#include "platform/ui/widgets.h"
#include "shell/launch_options.h"

namespace plat { class Skeleton3D; }

namespace game {

class Main : public plat::Object {
public:
    Main();
    ~Main() override;
    const char* class_name() const override { return "Main"; }
    static Main* get();

    plat::Ref<plat::Object> current;      // the one current screen
    std::string shot;
    bool no_hud = false;
    double capture_secs = 0.0;
    bool cine = false;
    double cine_dist = 6.0;
    double cine_height = 0.95;
    plat::ColorRect* fade = nullptr;
    plat::CanvasLayer* fade_layer = nullptr;
    bool _cine_shot = false;
    plat::vec2 _touch_scale{1.0f, 1.0f};
    int _probe_fails = 0;
    LaunchOptions options;

    void _ready() override;

    // Screen flow.
    void _clear();
    void goto_splash();
    void goto_lobby(bool auto_map = false);
    void goto_hero_select();
    void _hero_confirmed() { goto_lobby(true); }
    void _hero_back() { goto_lobby(false); }
    void goto_match(int map_index, int mode);
    void _match_done(bool again);
    plat::Object* current_screen() const { return current.get(); }

    // Waits, captures and synthetic touch.
    plat::Task _wait(double sec);
    plat::Task _capture(std::string nm);
    plat::Task _tap_at(plat::vec2 pos);
    plat::Task _tap(plat::Control* b);
    plat::Task _press_hold(plat::Control* b, int nframes);
    plat::Task _drive_forward(int nframes);
    void _buttons_under(plat::Object* n, std::vector<plat::Button*>& out) const;
    std::vector<plat::Button*> _screen_buttons() const;
    std::string _label_of(plat::Object* b) const;
    plat::Button* _find_btn(const std::string& label) const;
    void _dump_buttons(const std::string& tag) const;
    bool _require(bool cond, const std::string& what);
    void _hide_all_overlays(plat::Object* n);
    void _dump_meshes(plat::Object* n, const std::string& indent) const;

    // Diagnostic runs.
    plat::Task _run_shots();
    plat::Task _run_cine();
    plat::Task _run_cold();

    // Measuring functions of the capture modes (shell/measure.cpp).
    struct NodeCensus {
        plat::MeshInstance3D* mesh = nullptr;   // first mesh object met
        plat::Object* skel = nullptr;           // first skeleton met
        std::vector<std::string> classes;       // kind name of every visited object
    };
    using LowRow = std::pair<std::string, float>;  // [path, lowest world y]
    void _haze_for_top(plat::Object* n);
    static bool _by_low(const LowRow& a, const LowRow& b) { return a.second < b.second; }
    static void _collect_low(plat::Object* n, std::vector<LowRow>& out, const std::string& path = "");
    static float _lowest_world(plat::Object* n);
    static void _collect(plat::Object* n, NodeCensus& census, int depth);
    static void _collect_meshes(plat::Object* n, std::vector<plat::MeshInstance3D*>& out);
    static std::vector<plat::MeshInstance3D*> _mesh_instances(plat::Object* n);
    static int _count_tris(plat::Object* n);
    float _drawn_h(float x, float z) const;
    // Poses bone bi so that its skeleton-space transform becomes xf.
    static void _pose_bone_global(plat::Skeleton3D* sk, int bi, const plat::mat4& xf);
    static float _surf(float x, float z, float y0, const std::vector<plat::Object*>& ex = {});
    static plat::mat3 _bq(const plat::quat& q);
    static float _r3(float v);
    static plat::vec3 _r3(const plat::vec3& v);

    // Absolute path of the capture folder; created when missing.
    static std::string shots_dir();
    // Whether the last _capture wrote its file.
    bool last_capture_ok = false;

private:
    void set_current(std::unique_ptr<plat::Object> screen);
};

} // namespace game
