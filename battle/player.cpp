#include "battle/player.h"
#include "characters/anim_rig.h"
#include "characters/character.h"
#include "characters/clip_poser.h"

namespace game {

using namespace plat;

Player::Player() : Node3D("Player") {}
Player::~Player() = default;

void Player::setup(const HeroRow& h, int camera_mode, float sens) {
    hero = h;
    cam_mode = camera_mode;
    sensitivity = sens;
    max_hp = hp = float(h.hp);
    armor = h.armor;
    speed_mul = h.speed;
}

void Player::start_drop(const vec3& pos) { set_position(pos); drop_phase = true; }
void Player::land() { drop_phase = false; }
void Player::set_look(float, float) {}
void Player::reload() {}
void Player::do_roll() {}
void Player::switch_weapon() {}
void Player::toggle_cam() {}
void Player::_apply_cam_mode() {}
void Player::play_emote(int) {}
void Player::take_damage(float, Ref<Object>) {}
void Player::die() {}
void Player::heal(float) {}
void Player::_physics_process(double) {}
void Player::_set_layer(Object*, uint32_t) {}
void Player::_shadow_update() {}
bool Player::_on_prop() const { return false; }
float Player::_lowest_mesh_y() const { return 1e9f; }
Node3D* Player::_hand_of(Node3D*) { return nullptr; }
void Player::_end_roll() {}
void Player::_roll_pose(float) {}
void Player::_clip_anim(float) {}
void Player::_solve_aim_set() {}
void Player::_gun_pose(float) {}
void Player::_read_hgfwd_arg() {}
std::string Player::describe() const { return "PLAYER"; }
void Player::_ready() {}
void Player::_exit_tree() {}

} // namespace game
