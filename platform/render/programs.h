#pragma once
// Shader program assembly and caching for the renderer (internal).
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>
#include "platform/render/material.h"

namespace plat::detail {

enum Feature : uint32_t {
    kFeatSkinned     = 1u << 0,
    kFeatTexture     = 1u << 1,  // standard albedo texture
    kFeatTexRaw      = 1u << 2,  // that texture is not sRGB-decoded by GL
    kFeatVColor      = 1u << 3,
    kFeatUnshaded    = 1u << 4,
    kFeatScissor     = 1u << 5,
    kFeatShadows     = 1u << 6,  // receives the sun's shadow
    kFeatSplits4     = 1u << 7,
    kFeatBlendSplits = 1u << 8,
    kFeatTwoSided    = 1u << 9,
    kFeatSky         = 1u << 10,
    kFeatDepth       = 1u << 11, // shadow-map pass
    kFeatDepthSurf   = 1u << 12, // depth pass runs the custom surface (it may discard)
    kFeatEmission    = 1u << 13,
    kFeatAlpha       = 1u << 14, // blended: writes its alpha
    kFeatLocal       = 1u << 15, // lights besides the sun reach the draw
    kFeatNoSpec      = 1u << 16, // standard material with no highlight at all
    kFeatRigid       = 1u << 17, // one bone of full weight per vertex (Surface::rigid)
    kFeatBoneAlbedo  = 1u << 18, // rigid: the albedo comes with the vertex's bone
    kFeatLightCurves = 1u << 19, // a local light here falls off along a curve (exponent not 1)
    kFeatBoneMat     = 1u << 20, // rigid, with bone albedo: roughness, metallic, specular too
};

constexpr int kMaxLights = 8;
constexpr int kMaxBones = 128;

struct Program {
    unsigned id = 0;
    bool ok = false;
    bool custom = false;
    std::string label;
    // Common uniform locations (-1 when absent).
    int u_sun = -1, u_nlights = -1, u_light_idx = -1, u_albedo = -1, u_mat = -1, u_emission = -1;
    int u_uv_scale = -1, u_bones = -1, u_bone_albedo = -1, u_bone_mat = -1, u_depth_vp = -1, u_quad = -1;
    int u_texel = -1, u_thr_bloom = -1, u_post = -1;  // post passes
    // Active uniforms by name: location and, for samplers, the fixed texture unit.
    struct Uniform { int location; int unit; unsigned type; };
    std::unordered_map<std::string, Uniform> uniforms;
    // Per-frame dedup of state already set on this program.
    uint64_t mat_frame = ~0ull;
    const void* last_material = nullptr;
    uint64_t light_frame = ~0ull;
    uint32_t last_light_sig = ~0u;
    uint64_t vp_token = ~0ull;
};

enum class PostKind { Bright, Blur, Composite, Particles, ParticlesTex, ParticlesTexRaw };

class ProgramCache {
public:
    ~ProgramCache();
    Program* standard(uint32_t features);
    // The values a material gives the source's switches, in their order; NaN where it gives
    // none (that switch stays a uniform).
    struct Switches {
        static constexpr int kMax = 4;
        float v[kMax];
        Switches();
        bool operator==(const Switches& o) const;
    };
    // nullptr when the program failed to compile (already reported once).
    Program* custom(const ShaderProgramSource& src, uint32_t features, const Switches& sw = Switches());
    Program* post(PostKind kind);
    // Final pass, compiled per switch: uniform branches still cost their full body here.
    Program* composite(bool glow, bool filmic, bool keep_alpha);
    void clear();

private:
    Program* custom_uncached(const ShaderProgramSource& src, uint32_t features, const Switches& sw);
    Program* build(const std::string& key, const std::string& vs, const std::string& fs, const std::string& label, bool custom);
    std::unordered_map<std::string, std::unique_ptr<Program>> map_;
    // Fast lookups in front of map_ (which is keyed by full source identity).
    std::unordered_map<uint32_t, Program*> standard_;
    struct CustomKey {
        const ShaderProgramSource* src; size_t code_size, vertex_size; bool custom_light; uint32_t features;
        Switches sw;
        bool operator==(const CustomKey& o) const {
            return src == o.src && code_size == o.code_size && vertex_size == o.vertex_size &&
                   custom_light == o.custom_light && features == o.features && sw == o.sw;
        }
    };
    struct CustomKeyHash {
        size_t operator()(const CustomKey& k) const {
            return std::hash<const void*>{}(k.src) ^ (k.code_size * 0x9e3779b97f4a7c15ull) ^ (size_t(k.features) << 7) ^ k.vertex_size;
        }
    };
    std::unordered_map<CustomKey, Program*, CustomKeyHash> custom_;
    std::unordered_map<const ShaderProgramSource*, std::vector<Switches>> switch_sets_;  // values compiled, per source
};

// Frame uniform block, std140 (binding 0).
constexpr unsigned kFrameBinding = 0;
constexpr int kUnitAlbedo = 0;
constexpr int kUnitShadow = 1;
constexpr int kUnitScene = 2;
constexpr int kUnitGlow = 3;
constexpr int kUnitFirstParam = 4;

} // namespace plat::detail
