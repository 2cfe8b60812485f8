#pragma once
// The player's actor in a match (and the lobby's hero display): a kinematic body with two
// cameras, the weapon table, hitscan shots, the knife, rolls, emotes, armour and death,
// and the visible bodies (the procedural human, or the skinned avatar body when the hero
// has one). It works without a match: `world` is then empty and nothing is reported.
//
// Order of one physics step (`_physics_process`):
//   1 calibration counter (`_aim_frames`; `_solve_aim_set` at the third step)
//   2 dt = min(delta, 0.05); clock
//   3 avatar clip playback (`_clip_anim`)
//   4-13 movement (player_move.h): dead fall, drop, or the step on foot
//   14 blob shadow   15 figure, rig, roll/air/landing poses, aim arms, rifle pose (`_gun_pose`)
//   16 emote   17 camera pivot, kick decay   18-21 camera placement
//   22 reload and cool-downs   23 fire   24 knife swing   25 flash
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include "battle/actor.h"
#include "battle/player_move.h"
#include "battle/weapons.h"
#include "characters/anim_rig.h"
#include "characters/character.h"
#include "characters/clip_poser.h"
#include "platform/math.h"
#include "platform/node3d.h"
#include "platform/physics_nodes.h"
#include "platform/render/material.h"
#include "platform/signal.h"
#include "platform/skeleton.h"
#include "platform/texture.h"
#include "platform/ui/widgets.h"
#include "shell/heroes.h"

namespace game {

// One calibrated arm pose of the procedural human (degrees; hand errors in metres).
struct AimArmPose {
    plat::vec3 ar{0.0f}, fr{0.0f}, al{0.0f}, fl{0.0f};
    float er = 0.0f, el = 0.0f;
};

// The avatar skeleton's bones that the rig reads every step, looked up once (-1: absent).
struct AvatarBones {
    int pelvis = -1, spine = -1, spine1 = -1, spine2 = -1, neck = -1, head = -1, head_nub = -1;
    int eye_l = -1, eye_r = -1, foot_l = -1, foot_r = -1;
    int clavicle[2] = {-1, -1}, upper[2] = {-1, -1}, fore[2] = {-1, -1}, hand[2] = {-1, -1};   // [0] left, [1] right
    static int side_of(const std::string& side) { return side == "L" ? 0 : 1; }
};

// One finger (or thumb) as the fitting recorded it, for its reports (skeleton space).
struct FingerRecord {
    std::string side;
    int finger = 0, tip = -1;
    plat::vec3 palm{0.0f}, wrist{0.0f}, normal{0.0f}, base{0.0f}, tip_before{0.0f}, target{0.0f};
};

// Side axis of a shot along d: d x up, or the player's right for a shot straight up or down.
plat::vec3 shot_side_axis(const plat::vec3& d, float yaw_deg);

// The Player is its own collision body: an upright cylinder that rays see as the Player.
class Player : public plat::CharacterBody3D, public Hittable, public MoveState, public WeaponState {
public:
    Player();
    ~Player() override;
    const char* class_name() const override { return "Player"; }

    // ---- constants ----
    static constexpr const std::array<WeaponRow, 6>& WEAPONS = game::WEAPONS;
    static constexpr float ROLL_TIME = game::ROLL_TIME;
    static constexpr float ROLL_SPEED = game::ROLL_SPEED;
    static constexpr float LAND_TIME = game::LAND_TIME;
    static constexpr float LAND_DIP = game::LAND_DIP;
    static inline const plat::vec3 CAM_TP{1.545f, 0.772f, 9.06f};   // right, up, behind the pivot
    static constexpr float AIM_TWIST_DEG = 35.0f;
    float HG_FWD = 0.23f;                  // replaced by "--hgfwd=" at calibration
    // Collision cylinder (centred above the origin).
    static constexpr float BODY_RADIUS = 0.34f, BODY_HEIGHT = 1.7f, BODY_CENTRE_Y = 0.9911f;
    static constexpr float FIGURE_Y = -0.045f;   // the figure container on level ground
    static constexpr float EMOTE_TIME = 3.2f;

    // ---- identity and settings (setup) ----
    HeroRow hero;
    WeakAs<ActorWorld> world;              // the owning match; empty for the lobby's display
    float max_hp = 100.0f, hp = 100.0f;
    float armor = 0.0f;
    float sensitivity = 1.0f;
    int cam_mode = 0;                      // 0 third person, 1 first person

    // ---- objects the build makes (all children of the Player) ----
    plat::Ref<plat::Node3D> model;         // figure container turned by the yaw
    plat::Ref<Character> ch;
    plat::Ref<AnimRig> rig;
    plat::Ref<plat::Node3D> rbody;         // avatar body, when one loaded
    plat::Ref<plat::MeshInstance3D> shadow;
    plat::Ref<plat::Node3D> pivot;
    plat::Ref<plat::Camera3D> cam;
    plat::Ref<plat::Node3D> gun_fp, knife, muzzle;
    plat::Ref<plat::OmniLight3D> flash;    // muzzle light
    plat::Ref<plat::Node3D> gun2, gun_flash;
    plat::Ref<plat::Node3D> parachute;
    plat::Ref<plat::ColorRect> uw_rect;
    plat::Ref<plat::MeshInstance3D> strap_f, strap_b;

    // ---- movement: see MoveState (yaw, pitch, vel, on_floor, move_input, sprint, crouch,
    // stamina, roll_t, roll_dir, land_t, _was_air, drop_phase, underwater, last_dry,
    // _over_steps, speed_mul, alive) ----
    plat::Ref<plat::Object> _terrain_body; // "TerrainBody", found once
    float _ch_base_y = 0.1925f, _roll_lift = 0.0f;
    float _feet_shift = 0.0f;              // the procedural human's rise above its place, fitting its feet
    float t = 0.0f;                        // the player's clock

    // ---- combat and animation: see WeaponState (w_index, weapon, ammo, ammo_max,
    // ammo_pool, reload_t, fire_cd, melee_cd, recoil, cam_shake) ----
    bool firing = false;
    float flash_t = 0.0f;
    int shots = 0, hits = 0;
    float atk_t = 0.0f;
    float hit_t = 0.0f, last_hp = 100.0f;
    int emote = -1;
    float emote_t = 0.0f;
    std::map<std::string, AimArmPose> aim_sets;   // "down", "level", "up"
    bool aim_hold = true, aim_force = false;
    std::optional<plat::mat4> cam_hold_rel;       // relative to the player's placement
    std::optional<plat::mat4> cam_hold;           // in the world

    // ---- avatar body and its rig (filled by the build; played by the rig hooks) ----
    std::unique_ptr<ClipPoser> cpos;
    plat::Ref<plat::Skeleton3D> pskel, skel;
    std::vector<plat::vec3> porigins;
    std::map<std::string, std::vector<std::vector<plat::quat>>> poses;
    std::map<std::string, std::vector<plat::vec3>> proots;
    std::map<std::string, float> pclip_len, pstride;
    float sole_const = 0.0f;
    plat::Ref<plat::BoneAttachment3D> gun_socket;
    bool slim_shoulders = false;           // nothing switches it on
    int _aim_frames = 0;                   // physics steps counted for the calibration
    int aim_refusals = 0;
    bool bind_test = false;                // capture modes: keep the body's pose
    float force_rate = -1.0f;              // capture modes: > 0 replaces the playback rate
    // Clip playback.
    std::string panim_name;                // clip state playing, "" at first
    float panim_t = 0.0f;
    int _clip_probe_n = 0;                 // the first two calls print their poses
    AvatarBones bones;                     // of pskel, found when the body loads
    // Finger fitting: per finger bone, (axis in the bone's frame, full angle in radians).
    bool _finger_solved = false;
    std::map<int, std::pair<plat::vec3, float>> _finger_curl;
    std::map<int, plat::quat> _finger_axes;
    std::vector<FingerRecord> _finger_rec;
    std::map<std::string, float> _palm_sign;      // by side: +1 when the curl moves along the palm normal
    // Rifle carry and aim (figure space).
    bool gun_frozen = false;
    plat::mat4 gun_frozen_xf{1.0f};        // the rifle relative to its socket while frozen
    plat::vec3 gun_grip_m{0.0f}, gun_handguard_m{0.0f}, gun_support_m{0.0f};
    int _aim_probe_n = 0, _gun_probe_n = 0;

    // ---- notifications ----
    plat::Signal<> died;
    plat::Signal<float> damaged;           // armour-reduced amount

    // ---- operations ----
    void setup(const HeroRow& h, int camera_mode, float sens);
    void start_drop(const plat::vec3& pos);
    void land();
    void set_look(float dyaw, float dpitch);
    void reload();
    void do_roll();
    void switch_weapon();
    void toggle_cam();
    void _apply_cam_mode();
    void play_emote(int i);
    void take_damage(float amount, plat::Ref<plat::Object> from) override;
    void die();
    void heal(float n);

    // The step at the fixed physics rate; capture modes call it with a step of their own.
    void _physics_process(double delta) override;

    // ---- services of the step ----
    static void _set_layer(plat::Object* n, uint32_t layer);
    void _shadow_update();
    bool _on_prop() const;
    float _lowest_mesh_y() const;
    static plat::Node3D* _hand_of(plat::Node3D* fore);
    void _end_roll();
    void _roll_pose(float p);

    // ---- rig hooks, at their places in the step ----
    void _clip_anim(float delta);          // step 3, also while dead or dropping
    void _solve_aim_set();                 // step 1, once, at the third step
    void _gun_pose(float w);               // step 15.8 (and once with 0 in the build)
    void _read_hgfwd_arg();

    // ---- avatar body: fingers (player_fingers.cpp) ----
    void _solve_fingers();
    void _set_curl(float scale);
    void _apply_fingers();
    float _hand_thickness(const std::string& side);   // metres, -1 when it cannot be measured
    plat::vec3 _rest_origin(int bone) const;

    // ---- avatar body: arms and skeleton helpers (player_arms.cpp) ----
    void _solve_arm(const std::string& side, const plat::vec3& target, const plat::vec3& pole);
    static plat::quat _q_between(const plat::vec3& a, const plat::vec3& b);
    void _bone_rot(int bone, const plat::quat& turn, const plat::vec3& offset = plat::vec3(0.0f));
    plat::vec3 _bone_world(int bone) const;
    plat::mat4 _bone_global_rest(int bone) const;
    plat::mat4 _bg_full(int bone) const;
    // Lets both arms follow the clip again: the solver's overrides end.
    void _release_arms();

    // ---- rifle carry and aim (player_aim.cpp, player_aim_probe.cpp) ----
    void _sling(const plat::vec3& carry_point, const plat::vec3& carry_dir);
    void _band(plat::MeshInstance3D* strap, const plat::vec3& a, const plat::vec3& b);

    // ---- mesh tools (player_mesh_tools.cpp) ----
    // Lowest and highest corner (world), vertices used and the heights at seven percentiles
    // of a skinned surface as the skeleton poses it now; none without skinning data.
    struct DeformedBox { plat::vec3 lo{0.0f}, hi{0.0f}; int used = 0; std::vector<float> pct; };
    std::optional<DeformedBox> _surf_deformed_bbox(plat::MeshInstance3D* mi, int surface) const;
    void _slim_shoulders_now();
    void _split_head_surface(plat::MeshInstance3D* mi, int surface, plat::MaterialRef skin, plat::TextureRef tex);
    static int _uf_find(std::vector<int>& parents, int i);
    static void _uf_union(std::vector<int>& parents, int a, int b);


    void _ready() override;

private:
    class StepWorld;
    friend class StepWorld;

    void _print_body_shape();
    void _build_figure();
    void _build_overlay();
    void _build_avatar_body();
    void _build_third_person_rifle();
    void _build_cameras();
    void _build_view_models();
    void _build_parachute();
    void _measure_avatar_body(plat::Skeleton3D* sk);
    void _find_avatar_bones(const plat::Skeleton3D* sk);
    void _ground_body(float delta);
    void _clip_probe();
    void _aim_turns(float p);
    // The aim probe's lines (the first calls that aim): t is the aim point, f the facing.
    void _aim_probe(float p, const plat::vec3& t, const plat::vec3& f, const plat::vec3& shoulder);
    void _calibrate_rows();
    void _restore_body_pose();
    void _calibration_gun_pose();
    std::vector<plat::mat4> _body_pose;    // the avatar's bone poses as the calibration found them
    void _restore_after_calibration(const plat::vec3& torso, const plat::vec3& head, const plat::vec3 arms[4]);
    void _bake_clips(plat::Skeleton3D* sk);
    void _apply_head_face();

    void _pose_figure(float dt, float hs);
    void _air_and_landing_pose(float dt);
    // Standing on the island's own ground (not a prop, not in the air, no roll or dance),
    // where the feet are fitted to the ground under each of them.
    bool _feet_on_terrain() const;
    void _fit_feet();
    void _aim_arms();
    void _emote_step(float dt, float hs);
    void _emote_pose();
    void _camera_step(float dt);
    void _fire_shot();
    void _knife_strike();
    void _knife_swing();
    void _show_view_models();
    bool _island() const;
    plat::Object* _find_terrain_body();

    std::vector<plat::Object*> _self_exclude() const;
};

} // namespace game
