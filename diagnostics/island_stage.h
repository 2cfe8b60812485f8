#pragma once
// What the terrain, prop and walking checks read of the island demo match (stage::island_match):
// the ground in its four forms (analytic, grid, collision, drawn), the player's body and
// feet, the pier. A ray that meets nothing is none inside; a line prints MISS_Y for it.
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include "diagnostics/run_context.h"
#include "platform/math.h"
#include "platform/node3d.h"
#include "platform/physics_nodes.h"

namespace game {
class Match;
class Player;
}

namespace game::stage {

inline constexpr float MISS_Y = -999.0f;        // a ray's miss, as the lines print it
inline constexpr uint32_t ALL_LAYERS = 2147483647u;
// The pier: deck top, and the origin of a player standing on it (the deck minus the 0.1411
// from the origin to the underside of the player's collision cylinder).
inline constexpr float DECK_TOP = 0.90f, DECK_ORIGIN_Y = 0.7589f;

// The island demo match (island_match) and its player; the player is null, with
// "<tag> FAIL no player" printed, when the match has none.
struct IslandRun {
    plat::Ref<Match> match;
    Player* player = nullptr;
};
plat::Task island_run(RunContext& ctx, double settle_s, const std::string& tag, IslandRun& out);

float analytic_h(float x, float z);
float grid_h(float x, float z);                // the grid the game holds
// The first body met by a straight ray from (x, from_y, z) to (x, to_y, z).
std::optional<plat::SceneRayHit> ray_down(float x, float z, float from_y, float to_y, uint32_t mask = 1,
                                          const std::vector<plat::Object*>& exclude = {});
std::optional<float> ray_down_y(float x, float z, float from_y, float to_y, uint32_t mask = 1,
                                const std::vector<plat::Object*>& exclude = {});
// Measure::_surf, with the miss as none.
std::optional<float> surf(float x, float z, float y0, const std::vector<plat::Object*>& exclude = {});
inline float or_miss(const std::optional<float>& y) { return y.value_or(MISS_Y); }
// The drawn height, none off the drawn terrain.
std::optional<float> drawn_h(const RunContext& ctx, float x, float z);

// No input, no velocity.
void stop(Player& p);
// Stands the player at pos with no velocity; turns it when a yaw is given, and remembers
// the spot as its last dry one when asked.
void place(Player& p, const plat::vec3& pos, std::optional<float> yaw = std::nullopt, bool dry = false);
// Holds off what would change the walk: tiredness and the hit pose.
void keep_fresh(Player& p);

// The collision shapes directly under the player: its own body's shape.
struct ShapeRow {
    std::string cls;       // "cylinder" or "capsule"
    std::string name;
    float y = 0.0f;        // centre above the origin
    float h = 0.0f, r = 0.0f;
};
std::vector<ShapeRow> body_shapes(const Player& p);
std::optional<plat::SlideContact> first_contact(const Player& p);
// The contact's body as the lines name it: its class and its parent's name ("?" for none).
std::string contact_class(const plat::SlideContact& c);
std::string contact_parent(const plat::SlideContact& c);

// Lowest world y of the mesh boxes under n; none without a mesh.
std::optional<float> lowest_mesh_y(plat::Object* n);
// One foot's clearance: the lowest point of its meshes minus the ground under the foot
// pivot found from 1 m above that point; none without meshes or ground.
std::optional<float> foot_clearance(plat::Node3D* foot, const std::vector<plat::Object*>& exclude = {});

// The collider probe under the player (a ray of layer 1 from 8 m above its origin to 8 m
// below: the first body met, the player's own included) and its body inventory: a SHAPE line
// per collision shape, a NODE line per object of the player named in `names`.
void collider_probe(Player& p, const std::vector<std::string>& names);

// The pier's deck start x: from 90 m in half metres while the grid ground at z 8 is above
// 0.3 m, up to 150 m.
float pier_start_x();
// One palm of the foliage: the first of its lowest vertices (the seed), and the crown over it:
// the mean x-z of every vertex within 2.6 m of the seed in x-z, at their highest y.
struct PalmCrown {
    plat::vec3 seed{0.0f}, crown{0.0f};
    int verts = 0;
};
// None without a foliage mesh or vertices.
std::optional<PalmCrown> palm_crown(const plat::MeshInstance3D* foliage);
// The "Foliage" mesh object anywhere in the scene of `in`; null without one.
plat::MeshInstance3D* find_foliage(const plat::Object* in);

// Every directional light under n.
std::vector<plat::DirectionalLight3D*> directional_lights(plat::Object* n);
// Every mesh object with a mesh under n (n included), each before its children.
std::vector<plat::MeshInstance3D*> meshes_depth_first(plat::Object* n);
// The object's path from the top of the scene.
std::string scene_path(const plat::Object* n);

} // namespace game::stage
