#pragma once
// The player's weapon table and the rules of magazines, reloads, weapon switching, recoil
// and armour, as functions over plain data so they run without a scene.
#include <array>
#include <string_view>

namespace game {

struct WeaponRow {
    std::string_view id;   // display name; "SNIPER" also kicks harder
    float dmg;             // per pellet (the knife: per strike)
    float rate;            // seconds between shots
    float spread;          // largest offset per axis added to the unit shot direction
    int ammo;              // magazine size; 0 for the knife
    float reload;          // seconds; 0 for the knife
    int pellets;           // rays per shot
    float range;           // metres
};

inline constexpr std::array<WeaponRow, 6> WEAPONS{{
    {"AR-VANTO", 22.0f, 0.105f, 0.01f, 30, 1.5f, 1, 320.0f},
    {"SMG-9", 15.0f, 0.065f, 0.016f, 40, 1.4f, 1, 200.0f},
    {"SHOTGUN", 13.0f, 0.72f, 0.048f, 8, 2.2f, 6, 90.0f},
    {"SNIPER", 78.0f, 0.95f, 0.002f, 6, 2.6f, 1, 400.0f},
    {"PISTOL", 18.0f, 0.22f, 0.012f, 15, 1.2f, 1, 160.0f},
    {"KNIFE", 68.0f, 0.5f, 0.0f, 0, 0.0f, 1, 2.4f},
}};
inline constexpr int GUN_COUNT = 5;              // rows 0..4 are guns
inline constexpr int KNIFE_INDEX = 5;            // the last row
inline constexpr float RECOIL_MAX = 1.9f;
inline constexpr float KNIFE_COOLDOWN = 0.5f;

inline bool is_gun(int w_index) { return w_index >= 0 && w_index < GUN_COUNT; }
// The row for an index; out-of-range indices read the knife row rather than past the table.
const WeaponRow& weapon_row(int w_index);

// Magazines, timers and kick of the held weapon (fields of the Player).
struct WeaponState {
    int w_index = 0;                 // row of WEAPONS
    int weapon = 0;                  // 0 a gun is held, 1 the knife
    int ammo = 30, ammo_max = 30;    // both 0 with the knife
    std::array<int, GUN_COUNT> ammo_pool{30, 40, 8, 6, 15};  // each gun's magazine while not held
    float reload_t = 0.0f;
    float fire_cd = 0.0f, melee_cd = 0.0f;
    float recoil = 0.0f;             // 0..1.9
    float cam_shake = 0.0f;
};

// Next row; a running reload is cancelled and the magazine keeps its count.
void switch_weapon(WeaponState& w);
// Starts a reload when a gun is held, none runs and the magazine is not full.
bool start_reload(WeaponState& w);
// Runs the reload and the cool-downs by dt. The magazine is filled once, in the step in
// which a running reload ends, and only for a gun. True in that step.
bool tick_weapon_timers(WeaponState& w, float dt);
// Recoil and camera shake fade (after the camera pivot has read them).
void decay_kick(WeaponState& w, float dt);

enum class TriggerAction { None, Shot, Strike };
// The trigger at one step: fires a shot (its magazine, cool-down and kick are taken here)
// or a knife strike, and starts a reload on an empty magazine. Dropping is the caller's test.
TriggerAction pull_trigger(WeaponState& w, bool firing);

// Damage left after the hero's armour rating.
inline float armour_reduced(float amount, float armor) { return amount * (1.0f - armor * 0.55f); }

} // namespace game
