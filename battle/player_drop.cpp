// The parachute drop (the canopy, its start and its end) and, on foot, the airborne pose
// and the landing dip of the procedural human.
#include <cmath>
#include "art/art.h"
#include "battle/player.h"
#include "characters/character.h"
#include "shell/game.h"

namespace game {

using namespace plat;

// drop_phase also keeps _air_and_landing_pose from treating the descent as a jump.
void Player::start_drop(const vec3& pos) {
    set_position(pos);
    drop_phase = true;
    _build_parachute();
}

void Player::land() {
    drop_phase = false;
    if (Node3D* p = parachute.get()) p->queue_free();
    // Cleared at once, so nothing reaches for the canopy while its queued removal is pending.
    parachute.reset();
}

void Player::_build_parachute() {
    // Starting a second drop replaces the canopy instead of stacking another on it.
    if (Node3D* old = parachute.get()) old->queue_free();
    // Hangs from the player, not the figure: it follows the position but not the yaw.
    auto* chute = add<Node3D>("Parachute");
    const bool royal = G() && G()->has_item("chute_royal");
    const vec4 canopy_col = royal ? vec4(0.18f, 0.32f, 0.78f, 1.0f) : vec4(0.75f, 0.2f, 0.16f, 1.0f);
    auto* canopy = Art::add_mesh(chute, Art::sphere(1.7f), Art::mat(canopy_col, 0.7f, 0.05f), vec3(0, 3.4f, 0),
                                 vec3(1.25f, 0.45f, 1.25f), vec3(0.0f), "Canopy");
    canopy->cast_shadow = true;
    auto cord_mat = Art::mat(vec4(0.9f, 0.9f, 0.9f, 1.0f), 0.82f, 0.08f);
    MeshRef cord = Art::box_mesh(0.03f, 3.0f, 0.03f);
    for (int i = 0; i < 6; ++i) {
        // Six cords 60 degrees apart on a circle of radius 1.5: cord 0 stands at x 1.5, cord 3
        // opposite at x -1.5. They share one mesh and one material.
        const float a = 2.0f * PI * float(i) / 6.0f;
        Art::add_mesh(chute, cord, cord_mat, vec3(1.5f * std::cos(a), 1.75f, 1.5f * std::sin(a)), vec3(1.0f),
                      vec3(10.0f * std::cos(a), 0.0f, 10.0f * std::sin(a)), "Cord");
    }
    parachute = chute;
}

namespace {
// A limb that does not exist is skipped, so callers need no checks.
void rot(const Ref<Node3D>& n, const vec3& r) {
    if (Node3D* p = n.get()) p->set_rotation_degrees(r);
}
} // namespace

// Sets the airborne limbs while off the floor and starts the dip on the first step back on it. A
// roll suspends both, and since it also clears _was_air, a landing during a roll gives no dip.
void Player::_air_and_landing_pose(float dt) {
    Character* c = ch.get();
    const bool rolling = roll_t > 0.0f;
    const bool airborne = !on_floor && !drop_phase && alive && !rolling;
    if (!rolling && airborne) {
        if (c) {
            c->jump_pose();
            // The threshold sits below zero, so the rising pose holds through the top of the jump
            // until the fall is under way.
            if (vel.y < -0.5f) {
                rot(c->leg_l, vec3(-8, 0, 0));
                rot(c->leg_r, vec3(6, 0, 0));
                rot(c->shin_l, vec3(14, 0, 0));
                rot(c->shin_r, vec3(8, 0, 0));
                rot(c->arm_r, vec3(-26, 0, 24));
                rot(c->arm_l, vec3(-26, 0, -24));
            } else {
                rot(c->arm_r, vec3(52, 0, 16));
                rot(c->arm_l, vec3(52, 0, -16));
            }
        }
    } else if (!rolling && _was_air && alive) {
        land_t = LAND_TIME;
    }
    _was_air = airborne;
    if (land_t > 0.0f && !rolling) {
        // Stopping at exactly 0 makes the last step write w = 0, which returns legs, shins and
        // root to zero with nothing left over. Halfway through, w = 0.5 gives legs -11, shins 22
        // and half of LAND_DIP.
        land_t = std::max(0.0f, land_t - dt);
        const float w = land_t / LAND_TIME;
        if (c) {
            rot(c->leg_l, vec3(-22 * w, 0, 0));
            rot(c->leg_r, vec3(-22 * w, 0, 0));
            rot(c->shin_l, vec3(44 * w, 0, 0));
            rot(c->shin_r, vec3(44 * w, 0, 0));
            rot(c->foot_l, vec3(0.0f));
            rot(c->foot_r, vec3(0.0f));
            if (c->root) c->root->set_position(vec3(0, -LAND_DIP * w, 0));
        }
    }
}

} // namespace game
