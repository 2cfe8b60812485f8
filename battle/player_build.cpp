// The player's build when it enters the scene: collision, figure, procedural human,
// underwater overlay, pose machine, avatar body, third-person rifle, cameras, view models.
#include <algorithm>
#include "art/art.h"
#include "battle/player.h"
#include "characters/anim_rig.h"
#include "characters/character.h"
#include "platform/skeleton.h"
#include "platform/strfmt.h"
#include "platform/ui/widgets.h"
#include "shell/game.h"

namespace game {

using namespace plat;

namespace {

// The default appearance with these keys set; the eyes and the walk keep their defaults.
Appearance player_appearance() {
    // Designated initializers must follow the order in which Appearance declares its fields, so a
    // new key has to go in at its place.
    return Appearance{.gender = 0, .face = 2, .hair = 1, .color = 2, .height = 1, .build = 2, .outfit = 2, .skin = 2};
}

// The parent owns the light; the returned pointer is for callers that change it later, as with the
// muzzle flash.
OmniLight3D* point_light(Node3D* parent, const char* name, const vec3& pos, const vec3& color, float energy,
                         float range, uint32_t mask) {
    auto* l = parent->add<OmniLight3D>(name);
    l->set_position(pos);
    l->light.color = color;
    l->light.energy = energy;
    l->light.range = range;
    l->light.cull_mask = mask;
    return l;
}

} // namespace

// The order counts: the view models hang from the camera, so _build_cameras comes first, and the
// group is joined once the parts exist.
void Player::_ready() {
    _print_body_shape();
    _build_figure();
    _build_cameras();
    _build_view_models();
    _apply_cam_mode();
    add_to_group("player");
}

void Player::_print_body_shape() {
    // bottom_above_origin is the same offset _ground_body uses to find the height the feet stand
    // on.
    print_line(std::string("DIAG collider=") + (shape == Shape::Cylinder ? "cylinder" : "capsule") + " r=" + str(radius) +
               " h=" + str(height) + " at_y=" + str(center_height) +
               " bottom_above_origin=" + str(snapped(bottom_offset(), 0.0001)));
}

// Builds the whole figure while fig still owns it and hands it to the player in the last line.
// model and ch are set on the way because the later build steps read them.
void Player::_build_figure() {
    std::unique_ptr<Node3D> fig = Art::build_hero(hero, true, G() && G()->has_item("skin_rifle"));
    Node3D* m = fig.get();
    model = m;
    m->set_position(vec3(0, FIGURE_Y, 0));
    Art::no_shadow(m);

    auto* sh = Art::add_mesh(m, Art::soft_shadow_mesh(0.5f), Art::shadow_material(), vec3(0, 0.21f, 0), vec3(1.0f),
                             vec3(0.0f), "BlobShadow");
    sh->cast_shadow = false;
    shadow = sh;

    auto c = std::make_unique<Character>();
    c->set_position(vec3(0, _ch_base_y, 0));
    c->set_rotation_degrees(vec3(0, 180, 0));
    c->setup(player_appearance());
    ch = m->add_child(std::move(c));
    _build_overlay();

    // The pose machine hangs under the player; the figure's own parts only carry the yaw.
    auto* r = add<AnimRig>();
    r->setup(ch.get());
    rig = r;
    // A second pass is needed: the Character was added after the one over the figure.
    Art::no_shadow(ch.get());
    if (ch->shadow) ch->shadow->visible = false;
    // Hides the hero's own parts, leaving the Character and the blob shadow. It has to run before
    // _build_avatar_body, or the avatar body would be hidden as well.
    for (int i = 0; i < m->child_count(); ++i) {
        Object* o = m->child(i);
        if (o == ch.get() || o == sh) continue;
        if (auto* n = dynamic_cast<Node3D*>(o)) n->visible = false;
    }

    _build_avatar_body();
    _build_third_person_rifle();
    // Comes after the rifle is built; weight 0 puts it on the back, as after the aim calibration.
    _gun_pose(0.0f);
    add_child(std::move(fig));
}

void Player::_build_overlay() {
    auto* layer = add<CanvasLayer>(3, "UnderwaterLayer");
    auto* rect = layer->add<ColorRect>("Underwater");
    // Alpha 0 keeps the tint unseen until something raises it.
    rect->color = vec4(0.04f, 0.26f, 0.34f, 0.0f);
    rect->set_offsets(-200, -200, 3800, 3800);
    // A rectangle this large would otherwise catch the mouse meant for what lies beneath.
    rect->mouse_filter = MouseFilter::Ignore;
    uw_rect = rect;
}

void Player::_build_cameras() {
    auto* pv = add<Node3D>("CamPivot");
    pv->set_position(vec3(0, 1.52f, 0));
    pivot = pv;
    auto* c = pv->add<Camera3D>("Camera");
    c->fov = 68.0f;
    c->far_z = 900.0f;
    c->make_current();
    cam = c;
}

// Uses cam without a check, so _build_cameras must have run.
void Player::_build_view_models() {
    Camera3D* c = cam.get();
    const bool gold = G() && G()->has_item("skin_rifle");
    const vec4 tint = gold ? vec4(0.8f, 0.66f, 0.26f, 1.0f) : vec4(0.52f, 0.54f, 0.58f, 1.0f);
    std::unique_ptr<Node3D> g = Art::build_gun(tint, hero.accent);
    g->set_name("GunFP");
    g->set_position(vec3(0.155f, -0.205f, -0.6f));
    g->set_scale(vec3(0.62f));
    g->set_rotation_degrees(vec3(-2, 3, 0));
    g->visible = false;
    // As children of the gun the hands take on its 0.62 scale and are shown and hidden with it.
    g->add_child(Art::build_fp_hands(hero));
    Node3D* gfp = c->add_child(std::move(g));
    gun_fp = gfp;

    std::unique_ptr<Node3D> k = Art::build_knife(hero.accent, &hero);
    k->set_name("KnifeFP");
    k->set_position(vec3(0.15f, -0.26f, -0.66f));
    k->set_rotation_degrees(vec3(0, 0, -18));
    k->visible = false;
    knife = c->add_child(std::move(k));

    // Done after the hands are attached, so they are part of the gun's tree by then. Layer 2 goes
    // with the 2u mask of ViewModelLight below; FillLight uses 1u.
    _set_layer(gfp, 2);
    _set_layer(knife.get(), 2);
    point_light(c, "ViewModelLight", vec3(0.35f, 0.25f, 0.35f), vec3(1.0f, 0.94f, 0.86f), 1.15f, 3.0f, 2u);

    auto* mz = gfp->add<Node3D>("Muzzle");
    // In the gun's units: with its 0.62 scale the muzzle lies about 0.40 ahead of the gun's
    // origin. _fire_shot starts its pellet rays here.
    mz->set_position(vec3(0, 0.03f, -0.64f));
    muzzle = mz;
    // Energy 0 means dark; _fire_shot raises it for a moment.
    flash = point_light(mz, "MuzzleLight", vec3(0.0f), vec3(1.0f, 0.78f, 0.42f), 0.0f, 9.0f, 0xffffffffu);

    // Follows the player's position but not its yaw: it hangs from the player, not the figure.
    point_light(this, "FillLight", vec3(0, 2.0f, 1.1f), vec3(1.0f, 0.88f, 0.72f), 0.9f, 6.0f, 1u);
}

} // namespace game
