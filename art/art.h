#pragma once
// The stateless art kit: materials, primitives, blob shadows, sky/sun/environment,
// vertex-colour faces, the hero figure and the weapons. Nothing here caches: every call
// makes new materials and meshes, owned by whoever attaches them.
//
// Art is a namespace so the map and island builders can add their own declarations to it
// from their own headers (art/maps.h, art/island.h).
#include <memory>
#include <string>
#include <vector>
#include <glm/glm.hpp>
#include "platform/node3d.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_builder.h"
#include "platform/texture.h"
#include "shell/heroes.h"

namespace plat { class Skeleton3D; }

namespace game::Art {

// Texture folder of the asset tree.
inline constexpr const char* TEX = "assets/tex/";
// Unlit window pane colour of the map kit.
inline constexpr glm::vec4 DARK_PANE{0.075f, 0.085f, 0.105f, 1.0f};
// Every blob-shadow vertex carries this colour; its opacity rides in the alpha.
inline constexpr glm::vec3 SHADOW_RGB{0.03f, 0.05f, 0.045f};

// ---- materials ----
std::shared_ptr<plat::StandardMaterial> mat(const glm::vec4& color, float rough = 0.82f, float metal = 0.08f);
std::shared_ptr<plat::StandardMaterial> glow(const glm::vec4& color, float energy = 1.2f);

// ---- primitives and mesh objects ----
// Adds under `parent` and returns the new object; capsules get -90 on x so they stand along y.
plat::MeshInstance3D* add_mesh(plat::Node3D* parent, plat::MeshRef mesh, plat::MaterialRef material,
                               const glm::vec3& pos, const glm::vec3& scl = glm::vec3(1.0f),
                               const glm::vec3& rot_deg = glm::vec3(0.0f), const std::string& nm = "");
plat::MeshRef capsule(float radius, float mid);
plat::MeshRef sphere(float radius);
plat::MeshRef cylinder(float top_r, float bot_r, float h);
plat::MeshRef box_mesh(float sx, float sy, float sz);
// Side wall only, centred on y 0 (the safe-zone wall).
plat::MeshRef open_cylinder(float radius = 1.0f, float height = 1.0f, int seg = 48);
// Shadow-map stand-in for a builder (before index()): its triangles without the vertices
// [from, to), e.g. flat ground layers that receive shadows but have nothing under them.
plat::MeshRef shadow_proxy_without(const plat::MeshBuilder& st, size_t from, size_t to);
// True when the mesh was made by capsule() (add_mesh stands those upright).
bool is_capsule(const plat::MeshRef& mesh);

// ---- blob shadows ----
plat::MeshRef soft_shadow_mesh(float radius = 0.62f, int seg = 20);
std::shared_ptr<plat::ShaderMaterial> shadow_material();
void no_shadow(plat::Object* node);
// Appends an elliptical shadow draped on the analytic island ground to `st`.
void shadow_disc(plat::MeshBuilder& st, const glm::vec3& center, float rx, float rz, float alpha = 0.34f,
                 int seg = 24, float lift = 0.07f);

// ---- flat outlines (emblems) ----
plat::MeshRef flat_shape(const std::vector<glm::vec2>& points, float thick);
std::vector<glm::vec2> shape_pts(float r, int n, float start_deg = 90.0f);
std::vector<glm::vec2> star_pts(float r, int n, float inner = 0.45f);

// ---- sky, sun, environment ----
std::unique_ptr<plat::MeshInstance3D> make_sky(float radius = 620.0f,
                                               const glm::vec3& sun_dir = glm::vec3(-0.45f, 0.22f, -0.86f),
                                               const glm::vec4& top = glm::vec4(0.035f, 0.075f, 0.17f, 1.0f),
                                               const glm::vec4& mid = glm::vec4(0.27f, 0.35f, 0.53f, 1.0f),
                                               const glm::vec4& horizon = glm::vec4(0.78f, 0.42f, 0.24f, 1.0f),
                                               const glm::vec4& sun_col = glm::vec4(1.0f, 0.72f, 0.4f, 1.0f));
std::unique_ptr<plat::DirectionalLight3D> make_sun(const glm::vec3& rot_deg = glm::vec3(-34.0f, 148.0f, 0.0f),
                                                   float energy = 1.35f);
std::unique_ptr<plat::WorldEnvironment> make_env(bool fog = true,
                                                 const glm::vec4& amb = glm::vec4(0.4f, 0.46f, 0.62f, 1.0f),
                                                 float amb_energy = 0.88f);
// CPU reference of the dome's colour for a direction in the dome's own (unmirrored) frame.
glm::vec3 sky_color(const glm::vec3& dir, const glm::vec3& sun_dir, const glm::vec3& top, const glm::vec3& mid,
                    const glm::vec3& horizon, const glm::vec3& sun_col);

// ---- vertex-colour faces (map builders) ----
void quad(plat::MeshBuilder& st, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
          const glm::vec3& n, const glm::vec4& col);
void vbox(plat::MeshBuilder& st, const glm::vec3& center, const glm::vec3& size, const glm::vec4& col);
void vplane(plat::MeshBuilder& st, float x0, float z0, float x1, float z1, float y, const glm::vec4& col);
void _wslab(plat::MeshBuilder& st, float x0, float x1, float y0, float y1, float zc, float th, const glm::vec4& col);

// ---- hero figure, weapons ----
// `gold_rifle`: the player owns the gold rifle skin ("skin_rifle").
std::unique_ptr<plat::Node3D> build_hero(const HeroRow& h, bool armed = true, bool gold_rifle = false);
void pose_hero(plat::Node3D* root, float t, float speed);
std::unique_ptr<plat::Node3D> build_gun(const glm::vec4& tint = glm::vec4(0.22f, 0.225f, 0.235f, 1.0f),
                                        const glm::vec4& accent = glm::vec4(1.0f, 0.75f, 0.25f, 1.0f));
std::unique_ptr<plat::Node3D> build_fp_hands(const HeroRow& h);
// Without a hero row (nullptr) the bare knife; with one, the fist and sleeve too.
std::unique_ptr<plat::Node3D> build_knife(const glm::vec4& accent, const HeroRow* h = nullptr);

// ---- avatar-body utilities ----
float _pct(const std::vector<float>& sorted_xs, float p);
// The bone's current global pose in skeleton space; identity for no skeleton or a bad index.
glm::mat4 rb_rest_global(const plat::Skeleton3D* skel, int bi);
plat::TextureRef _weave_tex();

// An arm as the shoulder slimming sees it: the shoulder and the elbow, in the mesh's frame.
struct ArmAxis {
    glm::vec3 shoulder{0.0f}, elbow{0.0f};
};
// One vertex under one arm: pulled toward the arm's axis when it lies on the outer half
// (along `outward`) within `falloff` of the shoulder and farther than `want` from the axis,
// fully down to `want` at the shoulder and not at all at `falloff`.
struct SlimMove {
    glm::vec3 p{0.0f};
    bool moved = false;
    float before = 0.0f, after = 0.0f;   // distance from the axis
};
SlimMove slim_point(const glm::vec3& v, const ArmAxis& arm, const glm::vec3& outward, float want, float falloff);
// Slims both shoulders of the body mesh (a new mesh of the same surfaces replaces it):
// want = deltoid radius + stand-off (in millimetres) / 1000. Prints a SHOULDERS line and gives
// [vertices moved, greatest axis distance before, after]; empty without a mesh.
std::vector<float> slim_shoulders(plat::MeshInstance3D* mi, const ArmAxis& right, const ArmAxis& left,
                                  float deltoid_radius, float standoff_mm, float falloff_radius);

// ---- island ground (defined with the island height field, not in this kit) ----
float _island_h(float x, float z);

} // namespace game::Art
