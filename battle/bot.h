#pragma once
// One computer-controlled opponent: a random procedural human over the hidden figure of
// its hero, a rifle on its back, and a mind (bot_brain.h) that picks the nearest opponent
// in sight, closes in, circles it and fires bursts of hitscan shots. It holds the player,
// its target and its match only weakly: any of them may be freed at any time.
//
// Order of one physics step (`_physics_process`):
//   1 clock   2 a fallen bot only waits to be freed   3 muzzle light fades
//   4 target choice (`_acquire_target`)   5-6 sight memory, fight or wander, shot (`_shoot`)
//   7 horizontal steering   8 gravity or floor hold   9 slide   10 blob shadow
//   11 figure facing, hit pose, rig
#include <cmath>
#include <optional>
#include <string>
#include <vector>
#include "battle/actor.h"
#include "battle/bot_brain.h"
#include "platform/math.h"
#include "platform/node3d.h"
#include "platform/physics_nodes.h"
#include "platform/signal.h"
#include "shell/heroes.h"

namespace game {

class Player;
class Character;
class AnimRig;

// The Bot is its own collision body: an upright capsule that rays see as the Bot.
class Bot : public plat::CharacterBody3D, public Hittable, public BotMind {
public:
    Bot();
    ~Bot() override;
    const char* class_name() const override { return "Bot"; }

    // ---- constants ----
    // The capsule (the platform's convention: full height, centre above the origin) has its
    // foot where the figure's soles are, so a bot stands on the ground as the player does.
    static constexpr float BODY_RADIUS = 0.34f, BODY_HEIGHT = 1.7f;
    static constexpr float FOOT_Y = 0.1475f;                        // soles above the origin
    static constexpr float BODY_CENTRE_Y = FOOT_Y + BODY_HEIGHT * 0.5f;
    static constexpr float FIGURE_Y = -0.045f;
    static constexpr float HUMAN_Y = 0.1925f;                       // inside the figure
    static constexpr float SHADOW_RADIUS = 0.66f, SHADOW_Y = 0.21f;
    static inline const plat::vec3 GUN_POS{0.02f, 1.18f, 0.13f};
    static inline const plat::vec3 GUN_BARREL{0.45f, 0.8f, 0.35f};  // slung, muzzle up and back
    static constexpr float GUN_SCALE = 0.85f;
    static inline const plat::vec3 LIGHT_POS{0.0f, 1.3f, -0.7f};
    static constexpr float LIGHT_RANGE = 7.0f, FLASH_ENERGY = 2.6f, FLASH_FADE = 30.0f;
    static constexpr float FLINCH_DEG = 6.0f, FALL_ROLL_DEG = 84.0f, FALL_LIFT = 0.3f;

    // ---- identity (setup) and the objects the set-up builds ----
    HeroRow hero;
    plat::Ref<Player> player;
    WeakAs<ActorWorld> world;              // the owning match; empty outside one
    plat::Ref<plat::Node3D> model;         // the hero figure, turned by the yaw
    plat::Ref<plat::MeshInstance3D> shadow;
    plat::Ref<Character> ch;
    plat::Ref<AnimRig> rig;
    plat::Ref<plat::Node3D> gun;
    plat::Ref<plat::OmniLight3D> muzzle_light;

    // ---- state (the mind's fields come from BotMind) ----
    float hp = 100.0f;
    bool alive = true;
    plat::vec3 vel{0.0f};                  // kept here; the body's own velocity is per move
    bool on_floor = false;
    float speed = BotRules::SPEED;
    float skill = 1.0f;
    plat::Ref<plat::Node3D> target;        // the player or another bot
    float dead_t = 0.0f;
    float last_hp = 100.0f, hit_t = 0.0f;

    // Sent once, at the fall: the bot itself and the `from` of the hit that downed it.
    plat::Signal<Bot*, plat::Ref<plat::Object>> died;

    // ---- operations ----
    void setup(const HeroRow& h, Player* p);
    // Stands the bot at p at once; a point below the island's ground is raised onto it.
    void place(const plat::vec3& p);
    void take_damage(float amount, plat::Ref<plat::Object> from) override;

    void _physics_process(double delta) override;
    void _ready() override;

    // ---- pieces of the step ----
    // The opponent fought in this step, none when nobody is in sight.
    plat::Node3D* _acquire_target(float dt);
    bool _los_to(plat::Node3D* n) const;
    void _shoot(plat::Node3D* tgt, float dist);
    void _die(plat::Ref<plat::Object> from);
    void _shadow_update();

private:
    void _build_figure();
    void _build_human();
    void _build_rifle();
    void _arrive(plat::vec3 p);
    void _pose_figure(float hspeed);
    bool _island() const;
    plat::vec3 _origin() const { return global_position(); }

    plat::vec3 placed_{std::nanf("")};     // where the bot last left itself; anything else is a move from outside
    bool set_up_ = false;
    float roll_ = 0.0f;                    // figure roll, degrees
};

} // namespace game
