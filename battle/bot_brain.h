#pragma once
// What a bot decides, as functions over plain data: whom to fight, where to go, when to
// fire and how far off its aim lies. The world comes in as positions and a sight test, so
// the whole mind runs in tests without a scene.
#include <functional>
#include <optional>
#include <vector>
#include <glm/glm.hpp>
#include "platform/random.h"

namespace game {

// The numbers a bot fights by.
struct BotRules {
    static constexpr float SPEED = 3.0f;             // m/s
    static constexpr float SEEN_SPEED_MUL = 1.35f;   // while the sight memory lasts
    static constexpr float SIGHT_RANGE = 70.0f;
    static constexpr float EYE_Y = 1.45f;            // sight ray starts here above the origin
    static constexpr float SEEN_Y = 1.3f;            // ... and ends here above the opponent's
    static constexpr float SEE_MEMORY = 0.6f;
    static constexpr float TARGET_HOLD = 3.0f;
    static constexpr float REACT_MIN = 0.45f, REACT_MAX = 0.95f;
    static constexpr float CLOSE_IN = 22.0f;         // beyond it the bot closes in, within it circles
    static constexpr float CIRCLE_TURN = 1.4f;       // radians off the line to the target
    static constexpr float CIRCLE_SPEED = 0.8f;
    static constexpr float FIRE_RANGE = 62.0f;
    static constexpr float SHOT_Y = 1.4f, AIM_Y = 1.1f, SHOT_REACH = 90.0f;
    static constexpr float DAMAGE_MIN = 4.0f, DAMAGE_MAX = 7.0f;
    static constexpr float COOL_MIN = 0.62f, COOL_MAX = 1.02f, COOL_PER_M = 0.006f;
    static constexpr int BURST = 3;                  // a long pause once `burst` passes this
    static constexpr float PAUSE_MIN = 1.4f, PAUSE_MAX = 2.4f;
    static constexpr float WANDER_MIN = 2.0f, WANDER_MAX = 4.5f;
    static constexpr float HOME_RADIUS = 90.0f, HOME_PULL = 1.4f;
    static constexpr float STEER_RATE = 6.0f;        // per second
    static constexpr float GRAVITY = 18.0f, FLOOR_HOLD = -1.0f;
    static constexpr float HIT_LOSS = 0.5f, HIT_POSE = 0.85f, ANIM_DT = 0.016f;
    static constexpr float ATTACK_CD = 0.32f;        // "attack" pose while the cool-down is above this
    static constexpr float RUN_ABOVE = 4.6f, WALK_ABOVE = 0.5f;
    static constexpr float REMOVE_AFTER = 2.6f;      // seconds lying on the ground
    static constexpr float SKILL_MIN = 0.75f, SKILL_MAX = 1.25f;
};

// A bot's mind between steps.
struct BotMind {
    float t = 0.0f;            // bot clock
    float yaw = 0.0f;          // degrees; faces (-sin, 0, -cos)
    float target_t = 0.0f;     // how much longer the target is held without a search
    float react_t = 0.0f;      // reaction time left before the first shot at the target
    bool can_see = false;
    float see_t = 0.0f;        // sight memory
    float fire_cd = 0.0f;
    int burst = 0;             // shots since the last long pause
    glm::vec3 wander{0.0f};
    float wander_t = 0.0f;
};

// Answers whether the opponent with this index is in sight. Asked only when needed.
using SightTest = std::function<bool(size_t)>;

// Target choice. `opponents` are the living opponents in candidate order (the player first,
// then the other bots); `current` is the index of the present target among them, none when
// it is gone or has fallen. Returns the index fought in this step. A target found here has
// just passed the sight test.
std::optional<size_t> choose_target(BotMind& m, const glm::vec3& self, float dt,
                                    const std::vector<glm::vec3>& opponents, std::optional<size_t> current,
                                    const SightTest& sees, plat::Rng& rng);

// The horizontal unit direction from a to b; `fallback` when b stands straight above a.
glm::vec3 flat_dir(const glm::vec3& a, const glm::vec3& b, const glm::vec3& fallback);
// The facing of a horizontal direction, in degrees.
float yaw_of(const glm::vec3& dir);
// The direction a yaw faces.
glm::vec3 yaw_dir(float yaw_deg);

struct Steer {
    glm::vec3 wanted{0.0f};    // wanted velocity as a share of the speed (length <= 1)
    float yaw = 0.0f;
};
// Closing in beyond 22 m, circling within it, changing sides every whole second of t.
Steer fight_steer(const glm::vec3& self, const glm::vec3& target, float t, float yaw_now);
// Wandering: a new direction now and then, pulled home beyond 90 m from the centre. Draws a
// fresh reaction time every step, so a target met later is never fired at at once.
Steer wander_steer(BotMind& m, const glm::vec3& self, float dt, plat::Rng& rng);

// The cool-down after a shot at this distance; every fourth shot a long pause instead.
void after_shot(BotMind& m, float dist, plat::Rng& rng);
// Half-width of the aim error per axis. `player_speed` is the horizontal speed of the
// player when the player is the target, none otherwise.
float aim_error(float dist, float skill, std::optional<float> player_speed);
// The unit shot direction from `from` to `aim`, scattered by up to e on each axis.
glm::vec3 scatter_aim(const glm::vec3& from, const glm::vec3& aim, float e, plat::Rng& rng);

struct Intent {
    glm::vec3 wanted{0.0f};
    bool shoot = false;        // fire now (the cool-down is already set again)
    float dist = 0.0f;         // to the target, when there is one
};
// One step of the mind after the target choice: sight memory, fight or wander, and when
// to fire.
Intent think(BotMind& m, const glm::vec3& self, std::optional<glm::vec3> target, float dt, plat::Rng& rng);

// The bot's speed, quicker while the sight memory lasts.
float move_speed(float see_t, float base = BotRules::SPEED);
// Horizontal velocity moved toward wanted * speed; the vertical part is kept.
glm::vec3 steer_velocity(const glm::vec3& vel, const glm::vec3& wanted, float speed, float dt);
// Vertical velocity before the move: held down on the floor, else falling.
float fall_velocity(float vy, bool on_floor, float dt);

// The pose state for the rig.
const char* rig_state(float fire_cd, float hit_t, float hspeed);

// Height of an origin placed at y so that a body whose foot lies `foot` above it stands on
// or above `ground` (none: nothing to stand on, y is kept).
float raised_onto_ground(float y, float foot, std::optional<float> ground);

// The blob shadow's tilt and height on ground g(x, z), for a bot whose origin is at y.
struct ShadowLie {
    glm::vec3 up{0.0f, 1.0f, 0.0f};
    float height = 0.21f;      // above the figure's origin
};
ShadowLie shadow_lie(float x, float y, float z, const std::function<float(float, float)>& ground);

} // namespace game
