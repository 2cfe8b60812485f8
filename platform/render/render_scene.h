#pragma once
// The flat per-frame description the scene tree hands to the renderer: what to draw, the
// lights, the environment and the camera. Plain data; the renderer walks no tree.
//
// Colours here (light colour, shadow colour, ambient, background) are authored display
// (sRGB) values, like material and vertex colours; the renderer converts them to linear.
#include <cstdint>
#include <vector>
#include <glm/glm.hpp>
#include "platform/render/material.h"
#include "platform/render/mesh.h"

namespace plat {

class ParticleSystem;

struct DrawItem {
    glm::mat4 world{1.0f};
    Mesh* mesh = nullptr;
    Material* override = nullptr;      // else each surface's own material
    bool cast_shadow = true;
    uint32_t layers = 1;               // render-layer bits, matched against camera and light masks
    const glm::mat4* bone_matrices = nullptr; // skin matrices (bone global * inverse bind), mesh space
    int bone_count = 0;                // at most Renderer::kMaxBones are used
    // With a rigid surface (Surface::rigid) and a standard material: each bone's albedo, which
    // replaces the material's for the vertices that follow it (authored display RGBA).
    const glm::vec4* bone_albedo = nullptr;
    // ... and, with those, each bone's roughness, metallic and specular (x, y, z), which replace
    // the material's: parts that differ in their highlight still share one draw.
    const glm::vec4* bone_material = nullptr;
    // Sky domes: drawn after all opaque geometry at the far plane (never clipped by it,
    // hidden behind everything), with no depth writes and no shadow casting.
    bool sky = false;
    // The item's translation is replaced by the camera position (a dome that travels along).
    bool follow_camera = false;
};

struct LightData {
    enum Type { Directional, Omni, Spot };
    Type type = Directional;
    glm::mat4 world{1.0f};           // the light looks along its local -z
    glm::vec3 color{1.0f};
    float energy = 1.0f;
    float specular = 1.0f;           // scales the light's specular highlight
    // Directional shadows (only the first shadowed directional light gets a shadow map).
    bool shadow = false;
    int shadow_splits = 4;           // 2 or 4
    glm::vec3 split_positions{0.1f, 0.2f, 0.5f}; // fractions of max_distance: 2 splits use .x
    float max_distance = 100.0f;
    float bias = 0.05f;              // along the light, in shadow-map texels of the split
    float normal_bias = 1.0f;        // along the surface normal, in texels of the split
    bool blend_splits = false;
    glm::vec4 shadow_color{0.0f, 0.0f, 0.0f, 1.0f}; // light that still arrives in shadow
    // Omni and spot.
    float range = 5.0f;
    float attenuation = 1.0f;        // falloff exponent over the range
    float spot_angle_deg = 45.0f;    // half angle of the cone
    float spot_attenuation = 1.0f;   // falloff exponent across the cone
    uint32_t cull_mask = 0xffffffffu;
};

enum class Tonemap { Clamp, Filmic };

struct EnvData {
    glm::vec4 background{0.0f, 0.0f, 0.0f, 1.0f};
    glm::vec3 ambient_color{0.0f};
    float ambient_energy = 1.0f;
    Tonemap tonemap = Tonemap::Clamp; // Clamp shows unshaded colours exactly as authored
    bool glow = false;
    float glow_intensity = 0.8f;      // how much of the blurred glow is added
    float glow_strength = 1.0f;       // widens the blur
    float glow_bloom = 0.0f;          // share of the whole image that glows, not only bright parts
    float glow_hdr_threshold = 1.0f;  // linear brightness above which pixels glow
};

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 dir{0.0f, 0.0f, -1.0f};
};

struct CameraData {
    glm::mat4 world{1.0f};           // looks along its local -z, y up
    float fov_y_deg = 70.0f;
    float near_z = 0.05f;
    float far_z = 4000.0f;
    uint32_t cull_mask = 0xffffffffu;

    glm::mat4 view() const;
    glm::mat4 projection(const glm::vec2& viewport) const;
    glm::vec3 position() const { return glm::vec3(world[3]); }
    // Screen points have y down, (0,0) at the top-left corner, in pixels of `viewport`.
    glm::vec2 project(const glm::vec3& world_point, const glm::vec2& viewport) const;
    bool is_behind(const glm::vec3& world_point) const;
    Ray ray(const glm::vec2& screen_point, const glm::vec2& viewport) const;
};

// One particle system to draw this frame (see render/particles.h).
struct ParticleDraw {
    const ParticleSystem* system = nullptr;
    uint32_t layers = 1;
};

struct RenderScene {
    std::vector<DrawItem> items;
    std::vector<LightData> lights;
    EnvData env;
    std::vector<ParticleDraw*> particles;
    float time = 0.0f;               // seconds, TIME in surface programs
    bool shadows = true;             // false: no light casts a shadow this frame
    // Draw every shadow split afresh this frame (a capture: the picture may not depend on
    // which frames before it were drawn). Else the two far splits of four take turns, and a
    // split whose box and casters are as when its tile was drawn (the casters to within half
    // a texel of where they stood) keeps the tile.
    bool fresh_shadows = false;
};

} // namespace plat
