// The staged scenes of the capture modes (a demo set-up once, its script every frame) and
// the shadow-quality probe that every match runs 2.5 s after its start.
#include <cmath>
#include <functional>
#include "battle/bot.h"
#include "battle/match.h"
#include "battle/player.h"
#include "platform/app.h"
#include "platform/scene_tree.h"
#include "platform/strfmt.h"

namespace game {

using namespace plat;

namespace {

// One demo set-up: the player's place, camera and look, and the bots it moves.
struct DemoSetup {
    const char* name;
    vec3 at;
    int cam_mode;                      // 0 third person, 1 first person, -1 the emote camera
    float yaw;
    std::optional<float> pitch;        // none: unchanged
    // Index into Match::bots and the new place; bots not listed stay where they are.
    std::vector<std::pair<int, vec3>> bots;
};

const std::vector<DemoSetup>& demo_setups() {
    // Static, so the row pointers that demo_setup hands out stay valid.
    static const std::vector<DemoSetup> rows = {
        {"city", {6.0f, 0.15f, 26.0f}, 0, 4, -3.0f, {{0, {-6, 0.2f, 4}}, {1, {12, 0.2f, -2}}, {2, {2, 0.2f, -16}}}},
        {"city2", {-9, 0.15f, 18}, 1, -14, -2.0f, {{0, {-3, 0.2f, 2}}, {1, {-14, 0.2f, -6}}}},
        {"knife", {6, 0.15f, 26}, 1, 1, -7.0f, {{0, {6.4f, 0.2f, 24}}}},
        {"emote", {-2, 0.15f, 12}, -1, 93, -4.0f, {}},
        {"defeat", {6, 0.15f, 26}, 0, 4, std::nullopt, {{0, {-4, 0.2f, 8}}}},
        {"mapprev", {4, 54, 70}, 1, 180, -34.0f, {{0, {-6, 0.2f, 6}}, {1, {10, 0.2f, -6}}}},
    };
    return rows;
}

const DemoSetup* demo_setup(const std::string& name) {
    for (const DemoSetup& d : demo_setups())
        if (name == d.name) return &d;
    // A mode without a row, such as "victory", gets only the landing and the third-person camera
    // from _setup_demo; its script still runs.
    return nullptr;
}

// The emote camera's direction: (sin yaw, 0, cos yaw), the opposite of the player's facing.
vec3 emote_fwd(float yaw_deg) {
    const float y = deg2rad(yaw_deg);
    return vec3(std::sin(y), 0.0f, std::cos(y));
}

void place_emote_cam(Camera3D* cam, const Player& p) {
    const vec3 pos = p.global_position();
    // Stands 2.4 m before the player's face and looks slightly down. With yaw 93 and the player at
    // (-2, 0.15, 12), the camera is at about (-4.40, 1.45, 12.13).
    cam->look_at_from_position(pos - 2.4f * emote_fwd(p.yaw) + vec3(0, 1.3f, 0), pos + vec3(0, 1.12f, 0));
}

} // namespace

void hold_knife(Player& p) {
    p.w_index = KNIFE_INDEX;
    p.weapon = 1;
    p.ammo = p.ammo_max = 0;
    // Ends a running reload as well, so the ammunition line reads "0 / 0" and not "-- / 0".
    p.reload_t = 0.0f;
    if (Node3D* g = p.gun_fp.get()) g->visible = false;
    if (Node3D* k = p.knife.get()) k->visible = true;
}

void Match::_move_bot_to(int i, const vec3& p) {
    // The list may be shorter than a row expects, and a freed bot leaves an empty entry; both are
    // skipped.
    if (i < 0 || i >= int(bots.size())) return;
    if (Bot* b = bots[size_t(i)].get()) b->place(p);
}

void Match::_setup_demo() {
    Player* p = player.get();
    if (!p) return;
    p->land();
    p->cam_mode = 0;
    p->_apply_cam_mode();
    const DemoSetup* d = demo_setup(demo_mode);
    if (!d) return;
    // Written after land(), so the row's place and zero velocity replace whatever the drop left.
    p->set_global_position(d->at);
    p->vel = vec3(0.0f);
    if (d->cam_mode == 1) {
        p->cam_mode = 1;
        p->_apply_cam_mode();
    }
    p->yaw = d->yaw;
    if (d->pitch) p->pitch = *d->pitch;
    if (demo_mode == "knife") hold_knife(*p);
    if (demo_mode == "emote") p->play_emote(0);
    if (demo_mode == "mapprev") {
        if (CanvasLayer* l = hud_layer.get()) l->visible = false;
        if (Node3D* g = p->gun_fp.get()) g->visible = false;
    }
    for (const auto& [i, at] : d->bots) _move_bot_to(i, at);
    // The camera comes last because place_emote_cam reads the player's final position and yaw.
    if (demo_mode == "emote") {
        auto* cam = world->add<Camera3D>("EmoteCam");
        cam->fov = 55;
        place_emote_cam(cam, *p);
        cam->make_current();
        emote_cam = cam;
    }
}

// The script follows the match clock t, not the frame step, and writes its values again each
// frame, over what input has set.
void Match::_demo_tick(float) {
    Player* p = player.get();
    if (!p) return;
    const float tt = float(t);
    if (demo_mode == "city") p->firing = tt > 1.2f && tt < 1.5f;
    else if (demo_mode == "knife") p->firing = tt > 2.58f && tt < 2.66f;
    else if (demo_mode == "city2") {
        p->firing = tt > 1.0f && tt < 1.6f;
        // Splits time into half seconds and takes the first of every three: 0 to 0.5 s, 1.5 to 2
        // s, 3 to 3.5 s and so on.
        if (!bots.empty())
            if (Bot* b = bots[0].get(); b && b->alive && int(2.0 * t) % 3 == 0) b->see_t = 0.6f;
    } else if (demo_mode == "victory") {
        if (tt > 1.5f && !over)
            for (Bot* b : live_bots()) b->take_damage(200.0f, Ref<Object>(p));
    } else if (demo_mode == "emote") {
        p->yaw = 93.0f;
        p->pitch = -4.0f;
        p->play_emote(0);
        if (Camera3D* c = emote_cam.get()) place_emote_cam(c, *p);
    } else if (demo_mode == "defeat") {
        if (tt > 1.5f && !over) p->take_damage(300.0f, Ref<Object>());
    } else if (demo_mode == "mapprev") {
        // Set again each frame, so gravity and look input cannot move the view away from its
        // place.
        p->set_global_position(vec3(4, 54, 70));
        p->vel = vec3(0.0f);
        p->yaw = 180.0f;
        p->pitch = -34.0f;
    }
}

// ---------------------------------------------------------------- shadow quality

namespace {

Task quality_probe(Ref<Match> m) {
    SceneTree* tree = SceneTree::current();
    if (!tree) co_return;
    co_await tree->seconds(2.5);
    // The match may have been freed or taken out of the tree during the wait, so the Ref is read
    // again only now. The frame rate is also read after the wait, away from the world build.
    Match* match = m.get();
    if (!match || !match->is_inside_tree()) co_return;
    match->_apply_quality(tree->stats.fps);
}

// Visits a parent before its children; a null root does nothing.
void visit(Object* o, const std::function<void(Object*)>& fn) {
    if (!o) return;
    fn(o);
    for (int i = 0; i < o->child_count(); ++i) visit(o->child(i), fn);
}

} // namespace

void Match::_start_quality_probe() {
    if (SceneTree* tr = tree()) tr->start(quality_probe(Ref<Match>(this)), this);
}

void Match::_apply_quality(double fps) {
    // 45 fps itself counts as high: 2048, 4 splits, 58 m. At 44.9 it is 1024, 2 splits, 42 m.
    const bool high = fps >= 45.0;
    const int atlas = high ? 2048 : 1024;
    const int splits = high ? 4 : 2;
    if (App* a = App::get()) a->set_shadow_map_size(atlas);
    // Reaches only lights already under world; one added later keeps its own settings until the
    // next call.
    visit(world, [&](Object* o) {
        if (auto* l = dynamic_cast<DirectionalLight3D*>(o)) {
            l->light.shadow_splits = splits;
            l->light.max_distance = high ? 58.0f : 42.0f;
        }
    });
    print_line("QUALITY fps=" + str(fps) + " atlas=" + str(atlas) + " splits=" + str(splits));
}

} // namespace game
