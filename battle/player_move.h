#pragma once
// The player's movement at the fixed physics rate as one step over plain state, with the
// world it moves in handed in: walking, sprint and stamina, crouch, roll, jump and gravity,
// the parachute glide, the dead body's fall, and the island's bounds and deep water.
#include <vector>
#include "platform/math.h"
#include "platform/physics_nodes.h"

namespace game {

inline constexpr float ROLL_TIME = 0.62f;     // s
inline constexpr float ROLL_SPEED = 5.8f;     // m/s at the start of a roll
inline constexpr float LAND_TIME = 0.16f;     // s
inline constexpr float LAND_DIP = 0.058359f;  // m
inline constexpr float GRAVITY = 18.0f;       // m/s^2 on foot
inline constexpr float JUMP_SPEED = 5.4f;     // what the HUD writes for a jump
inline constexpr float DROP_GRAVITY = 4.2f;
inline constexpr float DROP_MAX_FALL = 7.0f;
inline constexpr float DROP_GLIDE = 5.0f;
inline constexpr float DROP_END_Y = 0.12f;
inline constexpr float FLOOR_HOLD = -1.0f;    // m/s pressed into the floor while standing
// How far down a body that stood on the floor looks for it after a move. At sprint speed
// (6.6 m/s with the fastest hero) a 25 degree slope falls 0.05 m a step; small steps too.
inline constexpr float FLOOR_SNAP = 0.25f;
inline constexpr float ISLAND_RADIUS = 150.0f;
inline constexpr float SEA_FLOOR_Y = -0.55f;
inline constexpr float UNDERWATER_Y = -1.3f;
inline constexpr float STAMINA_MAX = 100.0f;

// What one move of the body left.
struct SlideResult {
    plat::vec3 origin{0.0f};          // the actor's new origin
    plat::vec3 velocity{0.0f};        // velocity left after sliding
    bool on_floor = false;
    plat::vec3 floor_normal{0.0f};    // zero when not on the floor
    std::vector<plat::SlideContact> contacts;
};

struct SlideOptions {
    bool stop_on_slope = false;       // pressed down at rest on a slope, stay put
    float snap = 0.0f;                // floor snap length for this move (0: none)
};

// The movement fields of the Player, under the names the rest of the game uses.
struct MoveState {
    float yaw = 0.0f;                 // degrees; faces (-sin yaw, 0, -cos yaw); never wrapped
    float pitch = -4.0f;              // degrees, positive up
    plat::vec3 vel{0.0f};             // m/s
    bool on_floor = false;
    plat::vec2 move_input{0.0f};      // stick: x right, y toward the player
    bool sprint = false, crouch = false;
    float stamina = STAMINA_MAX;
    float roll_t = 0.0f;
    plat::vec3 roll_dir{0.0f};
    float land_t = 0.0f;
    bool _was_air = false;
    bool drop_phase = false;
    bool underwater = false;
    plat::vec3 last_dry{0.0f};
    int _over_steps = 0;
    float speed_mul = 1.0f;
    bool alive = true;
    SlideResult last_slide;           // contacts and floor normal of the last move
};

// What the step asks of the world.
class MoveWorld {
public:
    virtual ~MoveWorld() = default;
    virtual plat::vec3 origin() const = 0;
    virtual void set_origin(const plat::vec3& p) = 0;
    // Moves the body by velocity * dt, sliding; the origin follows.
    virtual SlideResult slide(const plat::vec3& velocity, float dt, const SlideOptions& opt) = 0;
    virtual bool island() const = 0;                          // the island's rules apply
    virtual float island_h(float x, float z) const = 0;       // analytic island height
    virtual bool is_terrain(const plat::Object* o) const = 0; // the island's ground body
};

enum class MoveBranch { Dead, Drop, Foot };
struct MoveOutcome {
    MoveBranch branch = MoveBranch::Foot;
    bool landed = false;              // the parachute drop ended in this step
};

plat::vec3 facing(float yaw_deg);
bool stick_moving(const MoveState& s);
// Ground speed of this step; sprinting drains stamina, anything else refills it.
float ground_speed(MoveState& s, float dt);
// Standing on something other than the island's ground body.
bool on_prop(const MoveState& s, const MoveWorld& w);
// Starts a roll when allowed; false when refused.
bool start_roll(MoveState& s);
// Runs the roll clock; true in the step in which the roll ends.
bool advance_roll(MoveState& s, float dt);
// A flat-bottomed body on a slope rests on the uphill edge of its base, so the middle of the
// base stands radius * tan(slope) above the ground under it: how far the figure comes down
// to stand on that ground. Zero for no floor (a zero normal); at most the radius (45 degrees,
// the steepest floor).
float slope_rest_height(const plat::vec3& floor_normal, float radius);
// One movement step with dt already capped: the dead fall, the drop, or the step on foot
// (speed, wanted velocity, gravity, slide, island rules, underwater flag).
MoveOutcome move_step(MoveState& s, float dt, MoveWorld& w);

} // namespace game
