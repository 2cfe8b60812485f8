#pragma once
// The island: its analytic ground and the sampled collision grid, the map builder, the sea
// material, the vegetation (palms, olive and fig) and the huts and boulders.
#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>
#include <glm/glm.hpp>
#include "art/art.h"
#include "art/maps.h"
#include "platform/random.h"

namespace game::Art {

// ---- height field ----
inline constexpr int SEG_TERRAIN = 96;
inline constexpr int ISL_GRID_W = 513;     // samples per line of the collision grid
inline constexpr int ISL_GRID_HALF = 256;  // world -> index offset

struct IslandHill { float x, z, r, h; };
inline constexpr std::array<IslandHill, 8> ISL_HILLS{{
    {84.1f, 26.0f, 24.0f, 6.5f},  {42.9f, 54.1f, 24.0f, 5.0f},  {12.6f, 56.3f, 24.0f, 4.4f},
    {-60.3f, 40.5f, 24.0f, 3.8f}, {-60.4f, 2.5f, 24.0f, 6.0f},  {-60.4f, -29.8f, 24.0f, 4.6f},
    {-43.1f, -61.3f, 24.0f, 5.4f}, {67.8f, -16.1f, 24.0f, 4.2f},
}};

struct IslandRingSet {
    std::vector<float> us;   // ring fractions of the coast radius, ascending
    std::vector<float> crs;  // coast radius per segment
    int seg = SEG_TERRAIN;
};

float _ang_d(float a, float b);
float _coast_r(float a);
// _island_h(x, z) is declared in art/art.h.
// The ground the game stands on: the height of the grid's collision surface (the same two
// triangles a cell the height-field body is cut into), or the analytic height for an empty
// grid. Coordinates off the grid are held on its border; NaN reads as the centre.
float ground_h(const TerrainGrid& grid, float x, float z);
float _isl_slope(float x, float z);
glm::vec3 _isl_normal(float x, float z);
float _tri_h(float x, float z, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c);
IslandRingSet island_rings();
float _polar_h(float x, float z, const std::vector<float>& us, const std::vector<float>& crs, int seg);

void vquad(plat::MeshBuilder& st, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
           const glm::vec4& ca, const glm::vec4& cb, const glm::vec4& cc, const glm::vec4& cd);
// vquad for an indexed builder: four corners and two triangles (a, b, c), (a, c, d).
void vquad_indexed(plat::MeshBuilder& st, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                   const glm::vec3& d, const glm::vec4& ca, const glm::vec4& cb, const glm::vec4& cc,
                   const glm::vec4& cd);
void vquad_smooth(plat::MeshBuilder& st, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                  const glm::vec3& d, const glm::vec4& ca, const glm::vec4& cb, const glm::vec4& cc,
                  const glm::vec4& cd);

// Runs fn(row) for every row, spread over a few threads (each row written by one thread only).
void parallel_rows(int rows, const std::function<void(int)>& fn);
// The collision heights of the island (513 x 513), identical on every build; computed once.
const std::vector<float>& island_grid_heights();

// ---- map ----
// The record carries the island's collision grid in `terrain`; the caller keeps it where the
// game reads the ground (Game::terrain_grid). `layers` is the "--layers=" value.
MapRecord build_island(int seed_val = 44, float layers = 3.0f);
glm::vec4 _isl_col(const glm::vec3& p);
using WaterCorner = std::pair<glm::vec3, float>;
void _water_quad(plat::MeshBuilder& st, const WaterCorner& a, const WaterCorner& b, const WaterCorner& c,
                 const WaterCorner& d);

// ---- sea ----
std::shared_ptr<plat::ShaderMaterial> water_material();

// ---- vegetation ----
glm::vec3 _frond_pt(const glm::vec3& top, const glm::vec3& dir, float length, float droop, float t);
float _frond_w(float t);
float _frond_notch(int boundary);
void frond(plat::MeshBuilder& st, const glm::vec3& top, float ang, float length, float droop,
           const glm::vec4& col_a, const glm::vec4& col_b);
void vsphere_low(plat::MeshBuilder& st, const glm::vec3& center, float r, const glm::vec4& col, int rings, int seg);
void palm2(plat::MeshBuilder& st, plat::MeshBuilder& fs, const glm::vec3& pos, float hgt, plat::Rng& rng);
// Shadow-map stand-in for a foliage builder holding only fronds (before index()): each
// frond's flat blade in 2 strips instead of 12, without the fin. Null for other layouts.
plat::MeshRef frond_shadow_proxy(const plat::MeshBuilder& fs);
// Distant stand-in for the same fronds, seen in place of them far from the camera: the blade
// (and the fin) in `strips` strips instead of 12, with their colours. Null for other layouts.
plat::MeshRef frond_far_proxy(const plat::MeshBuilder& fs, int strips = 4, bool fins = true);
// The fronds' stand-ins from near to far, each holding the next as its own far_proxy: hang the
// first on the foliage mesh with far_distance kFrondFarDistance. Null for other layouts.
plat::MeshRef frond_stand_ins(const plat::MeshBuilder& fs);
// Past this distance the fronds' segments are a few pixels long at 720 lines: half as many do.
constexpr float kFrondFarDistance = 14.0f;
// Piece sizes for the maps' scattered meshes: fronds in pieces of a palm or two, so the
// stand-ins take over palm by palm; the solid props and the shadow stand-ins a little wider.
constexpr float kFoliagePieceSize = 16.0f;
constexpr float kSolidPieceSize = 32.0f;
// The sea in pieces of about a dozen cells a side: a view along the coast still skips the sea
// behind it and the far pieces draw without the sun's shadow taps, in far fewer draws than
// smaller pieces took (each costs the submitting thread more than its few triangles).
constexpr float kSeaPieceSize = 300.0f;
// Past this distance a blob shadow seen from a player's eye is a few pixels high: a stand-in with
// under a third of its segments draws it. Its pieces are the foliage's, so they change palm by palm.
constexpr float kBlobShadowFarDistance = 25.0f;
// Past this distance the terrain's 2 m stand-in differs from it by about a pixel on the whole.
constexpr float kTerrainFarDistance = 35.0f;
// Vertices [first, second) of a plain (unindexed) builder.
using VertexRange = std::pair<size_t, size_t>;
// Shadow-map stand-in for a solid builder (before index()): its triangles as they are, except
// that each palm2 trunk starting at a vertex in `palm_starts` gets 3 rings instead of 9 and
// loses its crown knob, which the fronds' shadow covers. Null when a start does not fit.
// `no_shadow` lists further whole triangles to leave out (details too thin to cast a shadow
// worth drawing); null when a range is not made of whole triangles inside the list.
plat::MeshRef trunk_shadow_proxy(const plat::MeshBuilder& st, const std::vector<size_t>& palm_starts,
                                 const std::vector<VertexRange>& no_shadow = {});
// Distant stand-in for the same solid list, drawn: the shadow stand-in's trunks with their
// colours and flat normals. Null when a start does not fit.
plat::MeshRef trunk_far_proxy(const plat::MeshBuilder& st, const std::vector<size_t>& palm_starts);
// Past this distance a palm trunk's nine rings are a few pixels apart: three do.
constexpr float kTrunkFarDistance = 30.0f;
void olive_tree(plat::MeshBuilder& st, const glm::vec3& pos, float hgt, plat::Rng& rng);
void fig_tree(plat::MeshBuilder& st, const glm::vec3& pos, float hgt, plat::Rng& rng);
plat::MeshRef species_mesh(const std::string& kind, float hgt, uint64_t seed_v);
std::shared_ptr<plat::ShaderMaterial> foliage_material();

// ---- huts and boulders ----
void roof_gable(plat::MeshBuilder& st, float cx, float cz, float w, float d, float y, float rise,
                const glm::vec4& col);
// `no_shadow`, when given, gets the range of the wall seams: strips too thin to cast a shadow.
void hut(plat::MeshBuilder& st, float hx, float hz, float gy, float w, float d, float h, const glm::vec4& wood,
         const glm::vec4& roof_col, plat::Rng& rng, std::vector<VertexRange>* no_shadow = nullptr);
void boulder(plat::MeshBuilder& st, float cx, float cz, float gy, float w, float h, float d, const glm::vec4& col,
             plat::Rng& rng);

} // namespace game::Art
