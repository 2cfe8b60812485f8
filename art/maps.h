#pragma once
// Map records and the map kit: small props written straight into a map's merged
// vertex-colour mesh, invisible collision boxes, the ground tiles and the ground material.
// The city and desert builders live here too; the island adds its own in art/island.h.
#include <memory>
#include <string>
#include <vector>
#include <glm/glm.hpp>
#include "art/art.h"
#include "platform/math.h"
#include "platform/node3d.h"
#include "platform/physics_nodes.h"
#include "platform/render/particles.h"
#include "platform/random.h"
#include "platform/render/material.h"
#include "platform/render/mesh_builder.h"
#include "platform/texture.h"
#include "shell/run_state.h"

namespace game {

// A ground footprint (smallest x, smallest z, extent x, extent z; metres) and the top
// height of the solid thing standing on it.
struct PropRect {
    plat::Rect2 rect;
    float top = 0.0f;
};

// What every map builder returns. `node` is owned here until the caller attaches it;
// `root` keeps pointing at it afterwards and turns null once the map is freed.
struct MapRecord {
    std::unique_ptr<plat::Node3D> node;
    plat::Ref<plat::Node3D> root;
    std::vector<PropRect> rects;
    std::vector<glm::vec3> spawns;
    glm::vec3 center{0.0f};
    float radius = 0.0f;
    TerrainGrid terrain;   // the island's collision grid; empty for the other maps
};

// A sprite emitter in the scene: it steps its particle system every frame and redraws the
// live particles as one camera-facing, additive quad mesh (one draw per emitter).
class SpriteParticles : public plat::MeshInstance3D {
public:
    explicit SpriteParticles(std::string n = "");
    const char* class_name() const override { return "SpriteParticles"; }
    plat::ParticleSystem system;
    void _ready() override;
    void _process(double dt) override;
    // Steps the system by dt and rebuilds the quads (the frame loop calls it too).
    void advance(float dt);
};

namespace Art {

// ---- map kit ----
// Draws from a map's generator: a real in [lo, hi), an integer in [lo, hi].
inline float U(plat::Rng& r, float lo, float hi) { return float(r.randf_range(lo, hi)); }
inline int I(plat::Rng& r, int lo, int hi) { return int(r.randi_range(lo, hi)); }
// A box standing on the ground at (x, z).
void ground_box(plat::MeshBuilder& st, float x, float z, const glm::vec3& size, const glm::vec4& col);
// An empty map: its root object "name", centred on the origin with that play radius.
MapRecord new_map(const std::string& name, float radius);
// Window rectangles on the four walls of a building; returns how many were appended.
int windows(plat::MeshBuilder& st, const glm::vec3& center, const glm::vec3& size, plat::Rng& rng,
            const glm::vec4& base_col);
// A small stylised palm (four trunk boxes, seven fronds).
void palm(plat::MeshBuilder& st, const glm::vec3& pos, float hgt, plat::Rng& rng);
void car(plat::MeshBuilder& st, const glm::vec3& pos, float rot, const glm::vec4& col);
void crate(plat::MeshBuilder& st, const glm::vec3& pos, float s, const glm::vec4& col);
// A box turned by `rot` radians about the vertical through `center`, shaded like vbox.
void vbox_turned(plat::MeshBuilder& st, const glm::vec3& center, const glm::vec3& size, float rot,
                 const glm::vec4& col);
// An invisible static body "Prop" with one box, added under `parent`.
plat::StaticBody3D* prop_body(plat::Node3D* parent, const glm::vec3& center, const glm::vec3& size);
plat::TextureRef grass_tile(int size = 128, uint64_t seed_val = 11);
plat::TextureRef paving_tile(int size = 128, uint64_t seed_val = 7);
// Puts the triangles of flat layers lying over each other (paving, roads, their markings) in
// order from the highest down, each layer's own order kept. Seen from a man's height the depth
// test then drops what lies beneath before it is shaded. From high above, layers a few
// centimetres apart tie in depth and the one drawn last shows: there they belong bottom up.
void layers_top_down(plat::Surface& s);
// A map's layered paving: the city's "CityGround" or the desert's "DesertGround"; null on a
// map without one.
plat::MeshInstance3D* paving_of(plat::Object* map_root);
// The paving in either order, for an eye that comes down from the sky: bottom up as built
// while it is high, top down once it stands on the ground. The built order is kept on the
// node, so a map taken over by the next match starts bottom up again.
void set_paving_top_down(plat::MeshInstance3D& ground, bool top_down);
bool _clear_of_landing(const glm::vec3& p);
// True when (p.x, p.z) lies inside any footprint grown by `margin` on every side.
bool _in_footprints(const std::vector<PropRect>& rects, const glm::vec3& p, float margin);

// ---- ground and building material ----
std::shared_ptr<plat::ShaderMaterial> map_material(const glm::vec4& haze = glm::vec4(0.45f, 0.36f, 0.34f, 1.0f),
                                                   float start = 60.0f, float end = 220.0f,
                                                   const std::string& ground_tex = "",
                                                   plat::TextureRef tex_override = nullptr, int mode = 0);

// ---- maps ----
MapRecord build_city(int seed_val = 21);
MapRecord build_desert(int seed_val = 33);

// ---- splash backdrop ----
std::unique_ptr<plat::Node3D> build_ruins(int seed_val = 5);
std::unique_ptr<SpriteParticles> make_smoke(int amount = 26, float extent = 40.0f);
std::unique_ptr<SpriteParticles> make_embers(int amount = 40);

} // namespace Art
} // namespace game
