/*
 * The Player's settings, commands, damage and death, plus small lookups in its node tree. Commands
 * change the shared movement and weapon state, partly through free functions that take the Player
 * itself. Changes of weapon or camera end in _show_view_models, which keeps the first person
 * models in line with both.
 */
#include "battle/player.h"
#include <algorithm>
#include <cmath>
#include "characters/anim_rig.h"
#include "characters/character.h"
#include "characters/clip_poser.h"
#include "platform/scene_tree.h"
#include "platform/skeleton.h"
#include "platform/strfmt.h"
#include "platform/ui/widgets.h"
#include "shell/game.h"

namespace game {

using namespace plat;

Player::Player() : CharacterBody3D("Player") {
    shape = Shape::Cylinder;
    radius = BODY_RADIUS;
    height = BODY_HEIGHT;
    center_height = BODY_CENTRE_Y;
    floor_snap_length = 0.0f;   // each move asks for its own (see the movement step)
    set_physics_process(true);
}
Player::~Player() = default;

void Player::setup(const HeroRow& h, int camera_mode, float sens) {
    hero = h;
    // Only stored here; the camera and the models follow when _apply_cam_mode runs.
    cam_mode = camera_mode;
    sensitivity = sens;
    max_hp = hp = float(h.hp);
    armor = h.armor;
    speed_mul = h.speed;
}

void Player::set_look(float dyaw, float dpitch) {
    yaw -= dyaw * sensitivity;
    // Pitch is held between -70 and 62 degrees, while yaw runs on without wrapping.
    pitch = std::clamp(pitch - dpitch * sensitivity, -70.0f, 62.0f);
}

void Player::reload() { start_reload(*this); }

void Player::do_roll() { start_roll(*this); }

void Player::switch_weapon() {
    // The game:: is needed, since the member of the same name hides the free function.
    game::switch_weapon(*this);
    _show_view_models();
}

void Player::toggle_cam() {
    cam_mode = 1 - cam_mode;
    _apply_cam_mode();
}

void Player::_show_view_models() {
    const bool fp = cam_mode == 1;
    if (gun_fp) gun_fp->visible = fp && weapon == 0;
    if (knife) knife->visible = fp && weapon == 1;
}

void Player::_apply_cam_mode() {
    if (cam_mode == 1) {
        if (cam) cam->set_position(vec3(0.1f, 0.1f, -0.12f));
        if (model) model->visible = false;
    } else {
        if (cam) cam->set_position(CAM_TP);
        if (model) model->visible = true;
    }
    _show_view_models();
}

void Player::play_emote(int i) {
    if (drop_phase || !alive) return;
    emote = i;
    // A second call replaces the running emote and starts its time afresh.
    emote_t = EMOTE_TIME;
}

// Listeners hear damaged before died, and on a fatal hit hp may still be below zero while damaged
// is sent. Hits during the drop or after death change nothing.
void Player::take_damage(float amount, Ref<Object> /*from*/) {
    if (!alive || drop_phase) return;
    const float dmg = armour_reduced(amount, armor);
    hp -= dmg;
    // Takes the larger value, so quick hits do not add up to a growing shake.
    cam_shake = std::max(cam_shake, 1.4f);
    damaged.emit(dmg);
    if (hp <= 0.0f) {
        hp = 0.0f;
        die();
    }
}

void Player::die() {
    if (!alive) return;
    // Cleared before died is sent, so a listener that deals damage or calls die again finds a dead
    // player and the signal goes out once.
    alive = false;
    firing = false;
    if (Node3D* m = model.get()) {
        m->set_rotation_degrees(vec3(m->rotation_degrees().x, m->rotation_degrees().y, 82.0f));
        m->set_position(vec3(m->position().x, 0.35f, m->position().z));
    }
    if (cam_mode == 0)
        if (Camera3D* c = cam.get()) c->set_position(vec3(0.4f, 2.2f, 4.2f));
    died.emit();
}

void Player::heal(float n) { hp = std::min(max_hp, hp + n); }

// Replaces the layers of every mesh in the subtree, n included, rather than adding to them.
void Player::_set_layer(Object* n, uint32_t layer) {
    if (!n) return;
    if (auto* mi = dynamic_cast<MeshInstance3D*>(n)) mi->layers = layer;
    for (int i = 0; i < n->child_count(); ++i) _set_layer(n->child(i), layer);
}

Node3D* Player::_hand_of(Node3D* fore) {
    if (!fore) return nullptr;
    for (int i = 0; i < fore->child_count(); ++i) {
        Object* c = fore->child(i);
        // Meshes are passed over first, or the forearm's own mesh could be taken for the hand.
        if (dynamic_cast<MeshInstance3D*>(c)) continue;
        if (auto* n = dynamic_cast<Node3D*>(c)) return n;
    }
    return nullptr;
}

static void lowest_corner(const Object* o, float& low) {
    if (const auto* mi = dynamic_cast<const MeshInstance3D*>(o); mi && mi->mesh) {
        const Aabb box = mi->mesh->aabb();
        const mat4& g = mi->global_transform();
        for (int c = 0; c < 8; ++c) {
            // The three bits of c pick a corner: c = 5 takes the far side in x and z and the near
            // side in y. All eight are needed because a rotated box can have any of them lowest.
            const vec3 p = box.position + box.size * vec3(c & 1, (c >> 1) & 1, (c >> 2) & 1);
            low = std::min(low, vec3(g * vec4(p, 1)).y);
        }
    }
    for (int i = 0; i < o->child_count(); ++i) lowest_corner(o->child(i), low);
}

float Player::_lowest_mesh_y() const {
    // This value comes back unchanged when there is no character or it holds no mesh.
    float low = 1e9f;
    if (const Character* c = ch.get()) lowest_corner(c, low);
    return low;
}

bool Player::_island() const { return G() && G()->selected_map == 2; }

Object* Player::_find_terrain_body() {
    // Only a hit is remembered. While no such body exists, each call searches the whole tree
    // again, and a body that has been freed is looked up anew.
    if (Object* b = _terrain_body.get()) return b;
    if (!tree()) return nullptr;
    if (Object* b = tree()->root()->find_child("TerrainBody", true)) {
        _terrain_body = Ref<Object>(b);
        return b;
    }
    return nullptr;
}

std::vector<Object*> Player::_self_exclude() const { return {const_cast<Player*>(this)}; }


} // namespace game
