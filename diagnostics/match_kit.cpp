#include "diagnostics/match_kit.h"
#include <algorithm>
#include <cmath>
#include <memory>
#include "platform/app.h"
#include "platform/physics_nodes.h"
#include "platform/scene_tree.h"
#include "platform/strfmt.h"
#include "shell/game.h"

namespace game::match_kit {

using namespace plat;

namespace {
constexpr uint32_t ALL_LAYERS = 2147483647u;
constexpr float TARGET_Y = 1.2f;
} // namespace

Match* open_match(RunContext& ctx, int map, const std::string& demo) {
    if (Game* g = G()) g->selected_map = map;
    auto m = std::make_unique<Match>();
    m->demo_mode = demo;
    return ctx.open(std::move(m));
}

Task wait_footing(RunContext& ctx, Ref<Match> m) {
    for (int i = 0; i < 900; ++i) {
        Player* p = m ? m->player.get() : nullptr;
        if (!p || (p->on_floor && !p->drop_phase)) co_return;
        co_await ctx.tree()->next_physics();
    }
}

Task wait_drop(RunContext& ctx, Ref<Match> m, int times) {
    for (int i = 0; i < times; ++i) {
        Player* p = m ? m->player.get() : nullptr;
        if (!p || !p->drop_phase) co_return;
        co_await ctx._wait(0.2);
    }
}

Button* fire_button(RunContext& ctx) {
    Button* best = nullptr;
    for (Button* b : ctx._screen_buttons())
        if (RunContext::_label_of(b) == "crosshair" && (!best || b->global_rect().size.x > best->global_rect().size.x))
            best = b;
    return best;
}

vec2 press_point(RunContext& ctx, Button* b) {
    const Rect2 r = b->global_rect();
    return (r.position + r.size * 0.5f) * ctx._touch_scale;
}

vec2 touch_scale() {
    App* a = App::get();
    return a ? a->window_size() / a->design_size() : vec2(1.0f);
}

bool sees(const Player& p, const Bot& b) {
    const Camera3D* c = p.cam.get();
    if (!c) return false;
    const SceneRayHit h = intersect_ray(c->global_position(), b.global_position() + vec3(0, TARGET_Y, 0), ALL_LAYERS,
                                        {const_cast<Player*>(&p)}, true);
    return h.hit && h.collider == &b;
}

void aim_at(Player& p, const Bot& b) {
    const vec3 tgt = b.global_position() + vec3(0, TARGET_Y, 0);
    const vec3 me = p.global_position();
    float yaw = rad2deg(std::atan2(-(tgt.x - me.x), -(tgt.z - me.z)));
    const vec3 cam = p.cam ? p.cam->global_position() : me + vec3(0, 1.5f, 0);
    float pitch = rad2deg(std::atan2(tgt.y - cam.y, std::max(0.2f, std::hypot(tgt.x - cam.x, tgt.z - cam.z))));
    // The view ray, not the line from the player's origin, has to pass through the target: the
    // third-person camera stands 1.5 m right of the pivot, so turning the pivot straight at a bot
    // 6 m away sends every shot past it. The camera looks along the pivot's axis from its offset,
    // so a few rounds of "point the pivot the way the camera sees the target" settle it.
    if (p.pivot && p.cam) {
        const vec3 pivot = p.pivot->global_position();
        const vec3 off = p.cam->position();
        for (int i = 0; i < 8; ++i) {
            const vec3 from = pivot + basis_from_euler_deg(vec3(pitch, yaw, 0.0f)) * off;
            const vec3 d = tgt - from;
            const float flat = std::hypot(d.x, d.z);
            if (flat < 0.2f) break;
            yaw = rad2deg(std::atan2(-d.x, -d.z));
            pitch = std::clamp(rad2deg(std::atan2(d.y, flat)), -70.0f, 62.0f);
        }
    }
    const float s = p.sensitivity != 0.0f ? p.sensitivity : 1.0f;
    p.set_look((p.yaw - yaw) / s, (p.pitch - pitch) / s);
}

Bot* nearest_bot(const Match& m, bool in_sight) {
    const Player* p = m.player.get();
    if (!p) return nullptr;
    Bot* best = nullptr;
    float bd = 0.0f;
    for (Bot* b : m.live_bots()) {
        if (in_sight && !sees(*p, *b)) continue;
        const float d = glm::distance(b->global_position(), p->global_position());
        if (!best || d < bd) { best = b; bd = d; }
    }
    return best;
}

void stand_at(Player& p, const vec3& pos) {
    // A player still under the parachute would glide on from here: it lands where it is put.
    if (p.drop_phase) p.land();
    p.set_global_position(pos);
    p.vel = vec3(0.0f);
    p.last_dry = pos;
}

float r1(float v) { return float(snapped(v, 0.1)); }
float flat_dist(const vec3& a, const vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

} // namespace game::match_kit
