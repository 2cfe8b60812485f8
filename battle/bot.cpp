/*
 * Runs one bot: each physics step it picks a target, lets think decide on movement and fire,
 * shoots, steers, slides its body and poses its figure. Decisions and formulas come from helpers
 * such as choose_target, think and scatter_aim, which this code feeds with positions, sight tests
 * and random numbers. Opponents are the player and the living members of the "bots" group, which a
 * bot joins in _ready and leaves in _die. setup has to come before _ready, which reads the hero
 * row for looks and health.
 */
#include "battle/bot.h"
#include <algorithm>
#include <cmath>
#include "art/art.h"
#include "art/island.h"
#include "battle/player.h"
#include "battle/player_move.h"
#include "battle/rifle_frame.h"
#include "characters/anim_rig.h"
#include "characters/character.h"
#include "platform/physics_nodes.h"
#include "platform/random.h"
#include "platform/scene_tree.h"
#include "shell/game.h"

namespace game {

using namespace plat;
using R = BotRules;

namespace {

constexpr int ISLAND_MAP = 2;
constexpr uint32_t ALL_LAYERS = 0xffffffffu;

float uniform(float lo, float hi) { return float(global_rng().randf_range(lo, hi)); }

float flat_speed(const vec3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

// The shortest turn that takes +y to `up`; none (identity) when the two nearly agree.
mat3 tilt_to(const vec3& up) {
    const vec3 y(0, 1, 0);
    vec3 axis = glm::cross(y, up);
    float s = glm::length(axis);
    // Exactly opposite directions also have a zero cross product, so they end here as well, with
    // no turn.
    if (s < 0.0001f) return mat3(1.0f);
    return mat3(glm::mat4_cast(glm::angleAxis(std::atan2(s, glm::dot(y, up)), axis / s)));
}

} // namespace

Bot::Bot() : CharacterBody3D("Bot") {
    shape = Shape::Capsule;
    radius = BODY_RADIUS;
    height = BODY_HEIGHT;
    center_height = BODY_CENTRE_Y;
    floor_snap_length = 0.0f;   // each move asks for its own
    set_physics_process(true);
}
Bot::~Bot() = default;

void Bot::setup(const HeroRow& h, Player* p) {
    hero = h;
    player = p;
}

bool Bot::_island() const {
    const Game* g = Game::get();
    return g && g->selected_map == ISLAND_MAP;
}

// ---------------------------------------------------------------- set-up

void Bot::_ready() {
    // Keeps a second _ready call from building another figure and refilling the health.
    if (set_up_) return;
    set_up_ = true;
    // The figure comes first because the human and the rifle are attached to the model it creates.
    _build_figure();
    _build_human();
    _build_rifle();
    auto light = std::make_unique<OmniLight3D>("MuzzleLight");
    light->light.color = vec3(1.0f, 0.8f, 0.45f);
    light->light.energy = 0.0f;
    light->light.range = LIGHT_RANGE;
    light->set_position(LIGHT_POS);
    muzzle_light = add_child(std::move(light));

    // Both start equal, so the first _pose_figure does not take the starting health for a hit.
    hp = last_hp = float(hero.hp);
    skill = uniform(R::SKILL_MIN, R::SKILL_MAX);
    add_to_group("bots");
}

void Bot::_build_figure() {
    std::unique_ptr<Node3D> fig = Art::build_hero(hero, true);
    fig->set_position(vec3(0, FIGURE_Y, 0));
    Art::no_shadow(fig.get());
    model = add_child(std::move(fig));
    shadow = Art::add_mesh(model.get(), Art::soft_shadow_mesh(SHADOW_RADIUS), Art::shadow_material(),
                           vec3(0, SHADOW_Y, 0), vec3(1.0f), vec3(0.0f), "BotShadow");
    shadow->cast_shadow = false;
}

// Gender and height are fixed while the other features are drawn at random, so bots differ in
// looks but not in stature.
void Bot::_build_human() {
    Rng rng;
    rng.randomize();
    Appearance a = Character::defaults();
    a.gender = 0;
    a.face = int(rng.randi_range(0, 4));
    a.hair = int(rng.randi_range(0, 3));
    a.outfit = int(rng.randi_range(0, 2));
    a.build = int(rng.randi_range(0, 2));
    a.height = 1;
    a.skin = int(rng.randi_range(0, 4));
    a.color = int(rng.randi_range(0, 7));

    auto human = std::make_unique<Character>();
    human->set_position(vec3(0, HUMAN_Y, 0));
    human->set_rotation_degrees(vec3(0, 180, 0));   // it faces +z, the figure -z
    ch = model->add_child(std::move(human));
    ch->setup(a);
    Art::no_shadow(ch.get());
    // The blob from _build_figure already serves as the ground shadow, so the character's own is
    // hidden.
    if (ch->shadow) ch->shadow->visible = false;
    rig = add<AnimRig>();
    rig->setup(ch.get());

    // Only the human, the rifle (added next) and the blob shadow show.
    for (Object* c : model->children())
        if (c != ch.get() && c != shadow.get())
            if (auto* n = dynamic_cast<Node3D*>(c)) n->visible = false;
}

void Bot::_build_rifle() {
    std::unique_ptr<Node3D> g = Art::build_gun(vec4(0.16f, 0.17f, 0.19f, 1), vec4(1.0f, 0.75f, 0.25f, 1));
    // The barrel runs along the rifle's own -z.
    g->set_transform(rifle_frame(GUN_BARREL, GUN_POS, GUN_SCALE));
    gun = model->add_child(std::move(g));
}

// ---------------------------------------------------------------- placement

void Bot::place(const vec3& p) {
    set_global_position(p);
    _arrive(p);
}

// Ends a placement: on the island it passes the height through raised_onto_ground, then records
// the result in placed_ so the next step does not treat it as a fresh move from outside.
void Bot::_arrive(vec3 p) {
    if (_island()) p.y = raised_onto_ground(p.y, FOOT_Y, Art::ground_h(G()->terrain_grid, p.x, p.z));
    if (p != global_position()) set_global_position(p);
    placed_ = p;
}

// ---------------------------------------------------------------- the step

void Bot::_physics_process(double delta) {
    const float dt = float(delta);
    t += dt;
    // A dead bot just counts time until its removal; it neither thinks, moves nor is posed again.
    if (!alive) {
        dead_t += dt;
        if (dead_t > R::REMOVE_AFTER && !is_queued_for_deletion()) queue_free();
        return;
    }
    // Placed from outside (the match, a capture mode) since the last step.
    if (!(glm::distance(global_position(), placed_) <= 1e-4f)) _arrive(global_position());
    if (muzzle_light) muzzle_light->light.energy = std::max(0.0f, muzzle_light->light.energy - FLASH_FADE * dt);

    const vec3 self = _origin();
    Node3D* tgt = _acquire_target(dt);
    std::optional<vec3> tpos;
    if (tgt) tpos = tgt->global_position();
    const Intent in = think(*this, self, tpos, dt, global_rng());
    if (in.shoot && tgt) _shoot(tgt, in.dist);
    vel = steer_velocity(vel, in.wanted, move_speed(see_t, speed), dt);
    // Must be read before fall_velocity changes vel.y. Snapping is requested only for a bot that
    // stood on the floor and was not rising, so an upward move is not pulled back.
    const bool held = on_floor && vel.y <= 0.0f;
    vel.y = fall_velocity(vel.y, on_floor, dt);

    velocity = vel;
    floor_snap_length = held ? FLOOR_SNAP : 0.0f;
    if (body_id() != kInvalidBody) {
        move_and_slide(dt);
        // Takes back what is left after sliding, so speed lost against a wall does not build up
        // again in vel.
        vel = velocity;
        on_floor = is_on_floor();
    }
    // Records the bot's own movement, so the distance check at the next step reacts only to a move
    // made by someone else.
    placed_ = global_position();

    _shadow_update();
    _pose_figure(flat_speed(vel));
}

Node3D* Bot::_acquire_target(float dt) {
    // The living opponents, the player first.
    std::vector<Node3D*> opp;
    if (Player* p = player.get(); p && p->alive) opp.push_back(p);
    if (SceneTree* tr = tree())
        for (Object* o : tr->get_nodes_in_group("bots"))
            if (auto* b = dynamic_cast<Bot*>(o); b && b != this && b->alive) opp.push_back(b);
    std::vector<vec3> pos;
    pos.reserve(opp.size());
    std::optional<size_t> cur;
    for (size_t i = 0; i < opp.size(); ++i) {
        pos.push_back(opp[i]->global_position());
        // The list is rebuilt on every call, so the old target's index is looked up afresh. If it
        // has died or gone, cur stays empty.
        if (opp[i] == target.get()) cur = i;
    }
    // Sight is passed as a callback, so a ray is cast just for the candidates choose_target asks
    // about.
    std::optional<size_t> pick = choose_target(
        *this, _origin(), dt, pos, cur, [&](size_t i) { return _los_to(opp[i]); }, global_rng());
    target = pick ? opp[*pick] : nullptr;
    return target.get();
}

bool Bot::_los_to(Node3D* n) const {
    if (!n) return false;
    const vec3 from = _origin() + vec3(0, R::EYE_Y, 0);
    const vec3 to = n->global_position() + vec3(0, R::SEEN_Y, 0);
    SceneRayHit h = intersect_ray(from, to, ALL_LAYERS, {const_cast<Bot*>(this)}, true);
    // The ray has to strike something to count as sight; an empty result means not seen.
    if (!h.hit) return false;
    // Another hittable actor in between does not block the view, while a wall or the ground does.
    return h.collider == n || hittable(h.collider) != nullptr;
}

void Bot::_shoot(Node3D* tgt, float dist) {
    // The cool-down and burst count were set by the mind when it chose to fire.
    if (muzzle_light) muzzle_light->light.energy = FLASH_ENERGY;
    const vec3 from = _origin() + vec3(0, R::SHOT_Y, 0);
    const vec3 aim = tgt->global_position() + vec3(0, R::AIM_Y, 0);
    // Stays empty unless the target is the player, so aim_error can tell the two cases apart.
    std::optional<float> player_speed;
    if (Player* p = player.get(); p && p == tgt) player_speed = flat_speed(p->vel);
    const vec3 d = scatter_aim(from, aim, aim_error(dist, skill, player_speed), global_rng());
    const vec3 reach = from + R::SHOT_REACH * d;
    SceneRayHit h = intersect_ray(from, reach, ALL_LAYERS, {this});
    const vec3 end = h.hit ? h.position : reach;
    if (h.hit) {
        // Damage goes to whatever the ray struck first, which may be another actor than the
        // target.
        if (Hittable* victim = hittable(h.collider)) {
            victim->take_damage(uniform(R::DAMAGE_MIN, R::DAMAGE_MAX), Ref<Object>(this));
            if (ActorWorld* w = world.get()) w->play_sfx("hit", -20.0f);
        }
    }
    // Drawn for misses too, in which case the trail runs the full SHOT_REACH.
    if (ActorWorld* w = world.get()) w->tracer(from, end);
}

// ---------------------------------------------------------------- damage and the fall

void Bot::take_damage(float amount, Ref<Object> from) {
    // A NaN amount would make hp NaN, and the test for zero below could then never succeed.
    if (!alive || !std::isfinite(amount)) return;
    hp -= amount;
    // Kept in roll_ because _pose_figure sets the whole rotation again and would otherwise wipe
    // out the tilt.
    roll_ = uniform(-FLINCH_DEG, FLINCH_DEG);
    if (Node3D* m = model.get()) m->set_rotation_degrees(vec3(0, yaw, roll_));
    if (hp <= 0.0f) _die(from);
}

void Bot::_die(Ref<Object> from) {
    if (!alive) return;
    alive = false;
    dead_t = 0.0f;
    roll_ = FALL_ROLL_DEG;
    if (Node3D* m = model.get()) {
        m->set_rotation_degrees(vec3(0, yaw, roll_));
        m->set_position(vec3(0, FALL_LIFT, 0));
    }
    // A fallen bot lies still; a flash lit by its last shot would otherwise never fade.
    if (muzzle_light) muzzle_light->light.energy = 0.0f;
    // With no layer or mask the fallen body no longer takes part in collisions during the time
    // before it is removed.
    set_collision_layer(0);
    set_collision_mask(0);
    remove_from_group("bots");
    target = nullptr;
    // Emitted last, so listeners find the bot already marked dead, out of the group and without a
    // target.
    died.emit(this, from);
}

// ---------------------------------------------------------------- looks

void Bot::_shadow_update() {
    MeshInstance3D* s = shadow.get();
    if (!s) return;
    // Off the island the default values stand and no ground is sampled.
    ShadowLie lie;
    if (_island()) {
        const vec3 o = _origin();
        lie = shadow_lie(o.x, o.y, o.z, [](float x, float z) { return Art::ground_h(G()->terrain_grid, x, z); });
    }
    mat4 m(tilt_to(lie.up));
    m[3] = vec4(0, lie.height, 0, 1);
    s->set_transform(m);
}

void Bot::_pose_figure(float hspeed) {
    if (Node3D* m = model.get()) m->set_rotation_degrees(vec3(0, yaw, roll_));
    // Compares with the previous step, so a loss of HIT_LOSS or less triggers no hit pose, and
    // small losses over several steps do not add up.
    if (hp < last_hp - R::HIT_LOSS) hit_t = R::HIT_POSE;
    last_hp = hp;
    // The pose timer and the rig advance by the fixed ANIM_DT, not the step's dt, so their pace
    // depends on how often steps run.
    hit_t = std::max(0.0f, hit_t - R::ANIM_DT);
    if (AnimRig* r = rig.get()) {
        r->set_state(rig_state(fire_cd, hit_t, hspeed));
        r->update(R::ANIM_DT, hspeed);
    }
}

} // namespace game
