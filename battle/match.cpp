// The match's build order, its world (environment, sun, sky, the cached map, the zone wall),
// the safe zone of every frame, the battle tune and the sound pool.
#include "battle/match.h"
#include <cmath>
#include <memory>
#include "art/art.h"
#include "art/island.h"
#include "art/maps.h"
#include "battle/bot.h"
#include "battle/hud.h"
#include "battle/player.h"
#include "platform/app.h"
#include "platform/audio.h"
#include "platform/os.h"
#include "platform/random.h"
#include "platform/render/material.h"
#include "platform/scene_tree.h"
#include "shell/game.h"
#include "shell/launch_options.h"

namespace game {

using namespace plat;

namespace {

constexpr float MUSIC_DB = -16.0f;

struct MapLook {
    bool env_defaults;
    vec3 ambient;
    float ambient_energy;
    vec3 sun_rot;
    float sun_energy;
    vec3 sun_colour;
    vec3 sky_sun_dir;
    vec3 top, mid, horizon, disc;
};

const MapLook& look_of(int map) {
    static const MapLook CITY{true, vec3(0), 0.0f, vec3(-52, 18, 0), 1.35f, vec3(1.0f, 0.97f, 0.9f),
                              vec3(-0.3f, 0.85f, -0.45f), vec3(0.09f, 0.24f, 0.52f), vec3(0.38f, 0.56f, 0.8f),
                              vec3(0.72f, 0.8f, 0.88f), vec3(1.0f, 0.97f, 0.9f)};
    static const MapLook DESERT{false, vec3(0.66f, 0.58f, 0.46f), 1.05f, vec3(-58, 118, 0), 1.2f,
                                vec3(1.0f, 0.9f, 0.74f), vec3(-0.55f, 0.46f, -0.7f), vec3(0.16f, 0.4f, 0.68f),
                                vec3(0.52f, 0.68f, 0.82f), vec3(0.9f, 0.84f, 0.68f), vec3(1.0f, 0.94f, 0.74f)};
    static const MapLook ISLAND{false, vec3(0.58f, 0.645f, 0.66f), 0.92f, vec3(-40, 96, 0), 1.52f,
                                vec3(1.0f, 0.96f, 0.86f), vec3(-0.35f, 0.52f, -0.78f), vec3(0.14f, 0.38f, 0.66f),
                                vec3(0.48f, 0.66f, 0.82f), vec3(0.86f, 0.9f, 0.92f), vec3(1.0f, 0.97f, 0.86f)};
    return map == 1 ? DESERT : map == 2 ? ISLAND : CITY;
}

vec4 opaque(const vec3& c) { return vec4(c, 1.0f); }

std::string map_key(int map) { return "mapdata_" + std::to_string(map); }

} // namespace

Match::Match() : Node3D("Match") { set_process(true); }
Match::~Match() = default;

void Match::_ready() {
    global_rng().randomize();
    _build_world();
    _spawn_player();
    _spawn_bots();
    _build_hud();
    _start_music();
    _capture_pointer(true);
    if (!demo_mode.empty()) _setup_demo();
    _start_quality_probe();
}

void Match::_exit_tree() {
    // The tune belongs to this match: it does not play on into the lobby.
    if (music_on) audio::stop_music();
    music_on = false;
}

// ---------------------------------------------------------------- world

void Match::_build_world() {
    Game* g = G();
    map_index = g ? g->selected_map : 0;
    world = add<Node3D>("MatchWorld");

    const MapLook& l = look_of(map_index);
    world->add_child(l.env_defaults ? Art::make_env() : Art::make_env(true, opaque(l.ambient), l.ambient_energy));
    auto sun = Art::make_sun(l.sun_rot, l.sun_energy);
    sun->light.color = l.sun_colour;
    world->add_child(std::move(sun));
    world->add_child(Art::make_sky(700.0f, l.sky_sun_dir, opaque(l.top), opaque(l.mid), opaque(l.horizon), opaque(l.disc)));

    // The map: the cached record while its map still exists (the match this one replaces
    // still holds it), else a new build that replaces the record.
    std::shared_ptr<MapRecord> rec;
    if (g)
        if (auto* cached = g->meta_as<std::shared_ptr<MapRecord>>(map_key(map_index)); cached && *cached && (*cached)->root)
            rec = *cached;
    map_reused = rec != nullptr;
    if (!rec) {
        rec = std::make_shared<MapRecord>();
        if (map_index == 1) *rec = Art::build_desert(33);
        else if (map_index == 2) {
            *rec = Art::build_island(44, float(parse_launch_options(cmdline_args()).layers));
            if (g) g->terrain_grid = std::move(rec->terrain);
            rec->terrain = TerrainGrid();
        } else *rec = Art::build_city(21);
        if (g) g->set_meta(map_key(map_index), rec);
    }
    if (rec->node) world->add_child(std::move(rec->node));
    else if (Node3D* n = rec->root.get(); n && n->parent() != world) n->reparent(world);
    city_rects = rec->rects;
    if (MeshInstance3D* paved = Art::paving_of(world)) {
        paving = paved;
        Art::set_paving_top_down(*paved, false);  // a map taken over may come top down
    }

    // The zone wall: a see-through blue side wall, 1 m below the ground to 69 m above it.
    auto wall_mat = std::make_shared<StandardMaterial>();
    wall_mat->albedo = vec4(0.2f, 0.55f, 1.0f, 0.13f);
    wall_mat->unshaded = true;
    wall_mat->blend = BlendMode::Alpha;
    wall_mat->two_sided = true;
    auto* wall = world->add<MeshInstance3D>("ZoneWall");
    wall->mesh = Art::open_cylinder(1.0f, ZoneRules::WALL_HEIGHT, 48);
    wall->material_override = wall_mat;
    wall->cast_shadow = false;
    wall->set_position(vec3(0, ZoneRules::WALL_Y, 0));
    zone_mesh = wall;
    _set_zone_wall(zone_radius);
}

void Match::_set_zone_wall(float r) {
    if (MeshInstance3D* w = zone_mesh.get()) w->set_scale(vec3(r, 1.0f, r));
}

// ---------------------------------------------------------------- every frame

void Match::_process(double dt) {
    t += dt;
    // The paving's layers go top down for an eye near the ground, where depth tells them apart
    // and the hidden ones are then not shaded; bottom up for one high above (the drop, a view
    // from the sky), where layers a few centimetres apart tie in depth and the upper one must
    // come last. Without a camera in view, the player's drop decides.
    if (MeshInstance3D* paved = paving.get()) {
        bool low = false;
        if (const Camera3D* eye = main_camera(); eye && eye->is_inside_tree()) low = eye->global_position().y < PAVING_EYE_HIGH;
        else if (Player* p = player.get()) low = !p->drop_phase;
        if (low != paving_top_down) {
            paving_top_down = low;
            Art::set_paving_top_down(*paved, paving_top_down);
        }
    }
    _zone_tick(float(dt));
    if (!demo_mode.empty()) _demo_tick(float(dt));
}

void Match::_zone_tick(float dt) {
    Player* p = player.get();
    if (over || !p || !p->alive) return;
    ZoneState z{zone_radius, zone_shrink_t};
    const ZoneStep s = zone_step(z, dt, zone_distance(p->global_position()));
    zone_radius = z.radius;
    zone_shrink_t = z.clock;
    if (s.active) {
        _set_zone_wall(zone_radius);
        if (s.outside) p->take_damage(s.damage, Ref<Object>());
        if (HUD* h = hud.get()) h->set_zone_warning(s.outside);
    }
    // The damage may have ended the match.
    if (!over)
        if (HUD* h = hud.get()) h->set_left(1 + alive_bots);
}

std::vector<Bot*> Match::live_bots() const {
    std::vector<Bot*> out;
    for (const Ref<Bot>& r : bots)
        if (Bot* b = r.get(); b && b->alive) out.push_back(b);
    return out;
}

// ---------------------------------------------------------------- sound

void Match::_start_music() {
    SoundRef s = audio::load("assets/audio/battle.wav");
    if (!s) return;
    audio::play_music(s, MUSIC_DB);
    music_on = true;
}

void Match::play_sfx(const std::string& nm, float db) {
    const int slot = sfx_player(sfx_next);
    ++sfx_next;   // the turn moves on whether or not the sound loads
    if (SoundRef s = audio::load("assets/audio/" + nm + ".wav")) audio::play_on(slot, s, db);
}

void Match::tracer(const vec3&, const vec3&) {
    // Shots leave no visible trail.
}

void Match::_capture_pointer(bool on) {
    if (App* a = App::get()) a->set_mouse_captured(on);
}

} // namespace game
