/*
 * Works on the WeaponState it is handed and keeps nothing of its own. The held gun's count lives
 * in ammo and is copied to ammo_pool at each shot and refill, so a switch only has to read the new
 * gun's entry. The player's step runs the timers first, then the kick's decay, then the trigger.
 */
#include "battle/weapons.h"
#include <algorithm>

namespace game {

const WeaponRow& weapon_row(int w_index) {
    if (w_index < 0 || w_index >= int(WEAPONS.size())) return WEAPONS[KNIFE_INDEX];
    return WEAPONS[size_t(w_index)];
}

void switch_weapon(WeaponState& w) {
    // The knife's row 5 wraps to row 0.
    w.w_index = (w.w_index + 1) % int(WEAPONS.size());
    if (w.w_index < 0) w.w_index = 0;
    w.weapon = is_gun(w.w_index) ? 0 : 1;
    if (is_gun(w.w_index)) {
        w.ammo_max = WEAPONS[size_t(w.w_index)].ammo;
        w.ammo = w.ammo_pool[size_t(w.w_index)];
    } else {
        w.ammo_max = 0;
        w.ammo = 0;
    }
    w.reload_t = 0.0f;   // cancelled: the magazine keeps its count
}

bool start_reload(WeaponState& w) {
    if (w.weapon == 1 || !is_gun(w.w_index)) return false;
    if (w.reload_t > 0.0f || w.ammo >= w.ammo_max) return false;
    w.reload_t = WEAPONS[size_t(w.w_index)].reload;
    return w.reload_t > 0.0f;
}

bool tick_weapon_timers(WeaponState& w, float dt) {
    bool refilled = false;
    if (w.reload_t > 0.0f) {
        w.reload_t -= dt;
        if (w.reload_t <= 0.0f) {
            w.reload_t = 0.0f;
            // The knife has no magazine or pool entry to fill.
            if (w.weapon == 0 && is_gun(w.w_index)) {
                w.ammo = w.ammo_max;
                w.ammo_pool[size_t(w.w_index)] = w.ammo;
                refilled = true;
            }
        }
    }
    w.fire_cd = std::max(0.0f, w.fire_cd - dt);
    w.melee_cd = std::max(0.0f, w.melee_cd - dt);
    return refilled;
}

void decay_kick(WeaponState& w, float dt) {
    w.recoil = std::max(0.0f, w.recoil - 6.0f * dt);
    w.cam_shake = std::max(0.0f, w.cam_shake - 2.5f * dt);
}

TriggerAction pull_trigger(WeaponState& w, bool firing) {
    if (!firing) return TriggerAction::None;
    if (w.weapon == 1) {
        if (w.melee_cd > 0.0f) return TriggerAction::None;
        w.melee_cd = KNIFE_COOLDOWN;
        // Keeps a stronger shake that is still fading, where a shot sets its own value outright.
        w.cam_shake = std::max(w.cam_shake, 0.45f);
        return TriggerAction::Strike;
    }
    if (!is_gun(w.w_index)) return TriggerAction::None;
    TriggerAction act = TriggerAction::None;
    if (w.fire_cd <= 0.0f && w.reload_t <= 0.0f && w.ammo > 0) {
        const WeaponRow& r = WEAPONS[size_t(w.w_index)];
        const bool sniper = r.id == "SNIPER";
        w.ammo -= 1;
        w.fire_cd = r.rate;
        // Rapid shots add up to the limit: 1.6 plus 0.55 is held at 1.9.
        w.recoil = std::min(w.recoil + (sniper ? 0.9f : 0.55f), RECOIL_MAX);
        w.cam_shake = sniper ? 0.7f : 0.5f;
        w.ammo_pool[size_t(w.w_index)] = w.ammo;
        act = TriggerAction::Shot;
    }
    // The last round's empty magazine starts its reload in the same step.
    if (w.ammo <= 0 && w.reload_t <= 0.0f) start_reload(w);
    return act;
}

} // namespace game
