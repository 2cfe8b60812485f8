// The procedural human's feet on the island's slopes. The body's cylinder stands on the
// uphill edge of its base, so a level figure would leave the downhill foot in the air and
// bury the uphill one: the human comes down to the ground under its lower foot, each foot
// lies along the slope, and a foot that would still sink bends its knee until it stands.
#include <algorithm>
#include "art/art.h"
#include "art/island.h"
#include "battle/player.h"
#include "characters/character.h"
#include "characters/leg_fit.h"
#include "shell/game.h"

namespace game {

using namespace plat;

namespace {

struct Leg {
    Node3D *thigh, *shin, *foot;
};

vec2 flat(const vec3& v) { return vec2(v.x, v.z); }

vec2 unit_or_zero(const vec2& v) {
    const float len = glm::length(v);
    return len > 1e-6f ? v / len : vec2(0.0f);
}

} // namespace

bool Player::_feet_on_terrain() const {
    return _island() && alive && on_floor && !drop_phase && roll_t <= 0.0f && emote < 0 && !_on_prop();
}

void Player::_fit_feet() {
    Node3D* m = model.get();
    Character* c = ch.get();
    if (!m || !c) return;
    if (!_feet_on_terrain()) {
        // Off the ground (or on a prop) the human stands at its own place again; a roll
        // places it itself.
        if (_feet_shift != 0.0f && roll_t <= 0.0f) c->set_position(vec3(c->position().x, _ch_base_y, c->position().z));
        _feet_shift = 0.0f;
        return;
    }
    const Leg legs[2] = {{c->leg_l.get(), c->shin_l.get(), c->foot_l.get()}, {c->leg_r.get(), c->shin_r.get(), c->foot_r.get()}};
    for (const Leg& l : legs)
        if (!l.thigh || !l.shin || !l.foot) return;
    const TerrainGrid& grid = G()->terrain_grid;
    auto ground = [&](const vec2& p) { return Art::ground_h(grid, p.x, p.y); };

    // Down (or up) from its place in the figure to the lower of the grounds under the
    // ankles. Only the human moves: the avatar body grounds itself, the blob shadow follows
    // the figure.
    c->set_position(vec3(c->position().x, _ch_base_y, c->position().z));
    const float rest_sole = legs[0].thigh->position().y + legs[0].shin->position().y + legs[0].foot->position().y +
                            c->sole_corners()[0].y;   // where the straight legs' soles stand
    const float sole_plane = c->to_global(vec3(0.0f, rest_sole, 0.0f)).y;
    std::optional<float> rel[2];
    for (int i = 0; i < 2; ++i) rel[i] = ground(flat(legs[i].foot->global_position())) - sole_plane;
    const float fig_up = std::max(glm::length(m->global_basis()[1]), 1e-3f);
    _feet_shift = figure_shift(rel[0], rel[1]).value_or(0.0f) / fig_up;
    c->set_position(vec3(c->position().x, _ch_base_y + _feet_shift, c->position().z));

    // The figure's own axes on the ground: a crouch squashes its height, not its plan.
    const mat3 basis = c->global_basis();
    const float up = std::max(glm::length(basis[1]), 1e-3f);
    const vec2 fwd = unit_or_zero(flat(basis[2])), side = unit_or_zero(flat(basis[0]));
    const float e = 0.3f;
    for (const Leg& l : legs) {
        const vec2 at = flat(l.foot->global_position());
        const vec2 grad((ground(at + vec2(e, 0)) - ground(at - vec2(e, 0))) / (2.0f * e),
                        (ground(at + vec2(0, e)) - ground(at - vec2(0, e))) / (2.0f * e));
        const FootTilt tilt = foot_tilt(glm::dot(grad, fwd) / up, glm::dot(grad, side) / up);
        // The rig keeps the three x angles of a leg summing to the foot's own roll: keep it.
        const vec3 th = l.thigh->rotation_degrees(), sh = l.shin->rotation_degrees(), ft = l.foot->rotation_degrees();
        const float sum = th.x + sh.x + ft.x + tilt.pitch_deg;
        l.foot->set_rotation_degrees(vec3(sum - th.x - sh.x, ft.y, tilt.roll_deg));

        float sink = -1e9f;
        for (const vec3& corner : c->sole_corners()) {
            const vec3 w = l.foot->to_global(corner);
            sink = std::max(sink, ground(flat(w)) - w.y);
        }
        if (sink <= 1e-4f) continue;
        const LegPose pose{th.x, sh.x, -l.shin->position().y, -l.foot->position().y};
        const LegFit fit = fit_leg(pose, sink / up);
        l.thigh->set_rotation_degrees(vec3(fit.thigh_deg, th.y, th.z));
        l.shin->set_rotation_degrees(vec3(fit.knee_deg, sh.y, sh.z));
        l.foot->set_rotation_degrees(vec3(sum - fit.thigh_deg - fit.knee_deg, ft.y, tilt.roll_deg));
    }
}

} // namespace game
