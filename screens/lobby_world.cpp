// The lobby's 3D scene: the selected map as a backdrop, the hero shown by a live display
// player on a hidden floor, its contact shadow, four lights and the drifting camera.
#include <cmath>
#include "art/art.h"
#include "art/island.h"
#include "art/maps.h"
#include "battle/player.h"
#include "platform/gltf_loader.h"
#include "platform/os.h"
#include "platform/physics_nodes.h"
#include "platform/strfmt.h"
#include "screens/lobby.h"
#include "screens/scene_kit.h"
#include "shell/game.h"
#include "shell/launch_options.h"

namespace game {

using namespace plat;

namespace {

// Visits o itself and then everything below it, depth first; a null object ends the walk. Children
// are taken by index, so f must not add or remove nodes while it runs.
template <class F> void each_mesh(Object* o, const F& f) {
    if (!o) return;
    if (auto* mi = dynamic_cast<MeshInstance3D*>(o)) f(mi);
    for (int i = 0; i < o->child_count(); ++i) each_mesh(o->child(i), f);
}

// The four display lights reach only what carries this render layer (the display player):
// lit by all four, the whole backdrop would cost a software rasteriser two frames in three.
constexpr uint32_t HERO_LIGHT_LAYER = 1u << 4;

// Replaces the light's whole mask, so a mesh without this layer gets nothing from it.
// _add_hero_display sets the matching bit on the player's meshes.
void light_only_the_hero(Light3D* l) { l->light.cull_mask = HERO_LIGHT_LAYER; }

// For the log line only: a missing node and a node without a parent both give "none".
std::string parent_name(const Node3D* n) {
    const Object* p = n ? n->parent() : nullptr;
    return p ? p->name() : "none";
}

} // namespace

void Lobby::_build_world() {
    namespace kit = screen_kit;
    world = add<Node3D>("LobbyWorld");
    auto env = Art::make_env(true);
    env->env.glow_bloom = 0.03f;
    env->env.glow_intensity = 0.16f;
    env->env.glow_hdr_threshold = 1.35f;
    world->add_child(std::move(env));
    world->add_child(Art::make_sun(vec3(-30, 155, 0), 1.05f));
    world->add_child(Art::make_sky());
    // Has to come before everything below: it sets hero_spot, from which the figure, the shadow,
    // the lights and the camera are placed.
    _build_backdrop();

    auto fig = Art::build_hero(G()->hero(), true, G()->has_item("skin_rifle"));
    fig->set_position(hero_spot);
    // The figure is kept only as a hidden node; the display player is what the lobby shows.
    fig->visible = false;
    hero_node = world->add_child(std::move(fig));

    // On this first call the lobby camera may not exist yet, so the function tests cam. The camera
    // made further down takes the view itself.
    _add_hero_display();

    // The shadow disc lies 0.008 above the spot so that it does not share a plane with the ground
    // and flicker. It is itself the picture of a shadow and must not cast one.
    auto* contact = Art::add_mesh(world, Art::soft_shadow_mesh(0.95f, 26), Art::shadow_material(),
                                  hero_spot + vec3(0, 0.008f, 0), vec3(1), vec3(0), "HeroContact");
    contact->cast_shadow = false;

    // All four lights are placed relative to hero_spot, so the hero is lit the same way on each
    // map.
    light_only_the_hero(kit::point_light(world, hero_spot + vec3(-4.5f, 6.5f, 3.5f), vec3(1.0f, 0.82f, 0.55f), 1.05f,
                                         26.0f, "Key"));
    light_only_the_hero(kit::point_light(world, hero_spot + vec3(0, 2.2f, 3.6f), vec3(0.55f, 0.72f, 1.0f), 0.55f, 10.0f,
                                         "Fill"));
    light_only_the_hero(kit::spot_light(world, hero_spot + vec3(0.6f, 4.6f, 3.4f), hero_spot + vec3(0, 1.2f, 0),
                                        vec3(1.0f, 0.9f, 0.75f), 0.95f, 14.0f, 34.0f, "Face"));
    light_only_the_hero(kit::point_light(world, hero_spot + vec3(5.0f, 4.0f, -6.0f), vec3(0.3f, 0.6f, 1.0f), 0.85f,
                                         26.0f, "Rim"));

    // This is the opening view only; _camera_drift later places the camera from its own offsets.
    cam = kit::camera(world, 50.0f, 400.0f, hero_spot + vec3(0, 1.62f, 8.4f), hero_spot + vec3(0, -0.775f, -0.6f),
                      "LobbyCam");
    cam->make_current();
    const Node3D* hero = hero_node.get();
    print_line("LOBBYDIAG map=" + str(G()->selected_map) + " spot=" + str(hero_spot) +
               " hero=" + (hero ? str(hero->global_position()) : std::string("none")) +
               " cam=" + str(cam->global_position()) + " current=" + str(cam->is_current()) +
               " backdrop_kids=" + str(long(backdrop ? backdrop->child_count() : 0)) +
               " hero_parent=" + parent_name(hero));
}

// Builds the selected map and decides where the hero stands. 1 is the desert and 2 the island; any
// other value falls through to the city, so an unknown map number still gives a backdrop.
void Lobby::_build_backdrop() {
    backdrop = world->add<Node3D>("Backdrop");
    Game* g = G();
    MapRecord rec;
    hero_spot = vec3(0, 0, 10);
    if (g->selected_map == 1) {
        rec = Art::build_desert(33);
    } else if (g->selected_map == 2) {
        rec = Art::build_island(44, float(parse_launch_options(cmdline_args()).layers));
        // The grid is stored first because the next line reads the ground height from it. The hero
        // then stands on the terrain at the origin, not at the default spot, whose height is 0.
        g->terrain_grid = rec.terrain;
        hero_spot = vec3(0, Art::ground_h(g->terrain_grid, 0, 0), 0);
    } else {
        rec = Art::build_city(21);
    }
    // The lobby's eye stays a man's height above the paving: its layers go top down.
    if (MeshInstance3D* paved = Art::paving_of(rec.node.get())) Art::set_paving_top_down(*paved, true);
    // The node is moved out of the record here, so the paving has to be looked up before this
    // line.
    if (rec.node) backdrop->add_child(std::move(rec.node));
}

// Replaces the display player and its floor. It runs when the world is built and again after each
// pick of a hero, and expects world and hero_spot to be set.
void Lobby::_add_hero_display() {
    if (Player* old = hero_disp.get()) {
        // It stays until the end of the frame: out of the way of the new one meanwhile.
        old->set_collision_layer(0);
        old->set_collision_mask(0);
        old->visible = false;
        old->queue_free();
    }
    // The floor is replaced along with the player, so the new one always matches the current
    // hero_spot.
    if (Node3D* f = display_floor_.get()) f->queue_free();
    // Lets go of the outgoing player now, so that nothing reaches it through hero_disp before the
    // new one is stored.
    hero_disp.reset();

    // A static body takes its shapes into the physics world as it enters: made whole first.
    auto floor = std::make_unique<StaticBody3D>("DisplayFloor");
    floor->set_position(hero_spot);
    CollisionBox box;
    box.local = glm::translate(mat4(1.0f), vec3(0, 0.0861f, 0));
    box.half_extents = vec3(6, 0.1f, 6);
    floor->boxes.push_back(box);
    display_floor_ = world->add_child(std::move(floor));

    auto p = std::make_unique<Player>();
    // The hero and the place are set before the player joins the tree.
    p->setup(G()->hero(), 0, 1.0f);
    p->set_position(hero_spot + vec3(0, 0.045f, 0));
    p->yaw = 180.0f;
    Player* disp = world->add_child(std::move(p));
    hero_disp = disp;
    // The bit is added to the layers a mesh already has, so it stays visible to whatever used
    // those. This is done once, after the player has entered the tree: a mesh added to it later
    // would miss the four lights until it got the bit too.
    each_mesh(disp, [](MeshInstance3D* mi) { mi->layers |= HERO_LIGHT_LAYER; });
    // The player's build takes the view; the lobby's camera stays in charge.
    if (cam) cam->make_current();
    print_line("LOBBY DISPLAY " + (disp->hero.id.empty() ? std::string("?") : disp->hero.id) + " at " +
               str(disp->global_position()));
    // Starts the countdown of _dispr_print anew, so each new player gets its own report.
    dispr_in_ = 3;
}

// Puts the hero's loaded body under the carrier and hides the carrier's other meshes. Without a
// path, a carrier or a loaded model it logs the fact and returns before touching a mesh, so the
// carrier keeps its look.
void Lobby::_add_hero_body(Node3D* carrier) {
    const HeroRow& h = G()->hero();
    const std::string path = h.rb.empty() ? std::string() : G()->rb_path(h.rb);
    std::unique_ptr<Node3D> body = path.empty() ? nullptr : load_glb_cached(path);
    if (!carrier || !body) {
        print_line("LOBBY BODY none for " + h.id + " rb=" + h.rb);
        return;
    }
    G()->dress_rb(body.get(), h.rb);
    body->set_rotation_degrees(vec3(0, 180, 0));
    Node3D* b = carrier->add_child(std::move(body));
    int hid = 0;
    // The new body is already among the carrier's children at this point, so the walk meets its
    // meshes too; the ancestor test keeps them visible.
    each_mesh(carrier, [&](MeshInstance3D* mi) {
        if (b->is_ancestor_of(mi)) return;
        mi->visible = false;
        ++hid;
    });
    print_line("LOBBY BODY " + h.rb + " for " + h.id + " hid=" + str(long(hid)));
}

// The position is worked out from t alone, not from the last position, so no error builds up. The
// eye's x swings between 5.9 and 6.5 beside the hero and returns after 2 pi / 0.16, about 39 units
// of t. The three rates differ, so the path does not visibly repeat.
void Lobby::_camera_drift() {
    const float ft = float(t);
    if (cam)
        cam->look_at_from_position(hero_spot + vec3(6.2f + 0.3f * std::sin(0.16f * ft), 1.78f + 0.02f * std::sin(0.42f * ft),
                                                     7.4f + 0.1f * std::cos(0.14f * ft)),
                                   hero_spot + vec3(0, -1.15f, -0.6f));
}

// Reads the head's position anew on each call, so the portrait follows the hero's movement and a
// change of hero.
void Lobby::_aim_portrait() {
    Camera3D* pc = portrait_cam_.get();
    if (!pc) return;
    // The face a little above the head bone's origin; the design's fixed point otherwise.
    vec3 face = hero_spot + vec3(0, 1.805f, 0);
    // The skeleton's head bone comes first, the character's head pivot second. If neither is
    // there, for instance with no display player, the fixed height of 1.805 stands. A negative
    // result of find_bone means that the bone is missing.
    if (Player* d = hero_disp.get()) {
        if (Skeleton3D* sk = d->skel.get(); sk && sk->find_bone("Bip01 Head") >= 0)
            face = sk->bone_world_position(sk->find_bone("Bip01 Head")) + vec3(0, 0.09f, 0);
        else if (Character* c = d->ch.get(); c && c->head_pivot)
            face = c->head_pivot->global_position() + vec3(0, 0.1f, 0);
    }
    // The eye keeps the same offset from the face, so heroes of different heights are framed
    // alike.
    pc->look_at_from_position(face + vec3(0.05f, 0.01f, 0.58f), face);
}

// Prints one report some calls after a new display player, and otherwise returns at once. Set to
// 3, the counter goes to 2 and 1 without output, and the third call prints.
void Lobby::_dispr_print() {
    if (!dispr_in_) return;
    if (--*dispr_in_ > 0) return;
    // Cleared before the player is looked up: if the player is gone, the report is dropped and not
    // tried again.
    dispr_in_.reset();
    Player* d = hero_disp.get();
    if (!d) return;
    const Node3D* m = d->model.get();
    // The active camera is logged beside the lobby's own, so the line tells when another one has
    // taken the view.
    const Camera3D* active = main_camera();
    print_line("DISPR " + str(d->global_position()) + " model=" + (m ? str(m->global_position()) : std::string("none")) +
               " model_scale=" + (m ? str(m->scale()) : std::string("none")) +
               " cam=" + (active ? str(active->global_position()) : std::string("none")) +
               " fov=" + (active ? str(active->fov) : std::string("none")) +
               " lobbycam=" + (cam ? str(cam->global_position()) : std::string("none")) +
               " current=" + str(cam && cam->is_current()));
}

} // namespace game
