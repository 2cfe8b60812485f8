#pragma once
// Materials: the standard lit kind with the usual switches, and custom shader programs
// whose named parameters the game sets at run time.
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>
#include <glm/glm.hpp>
#include "platform/texture.h"

namespace plat {

enum class BlendMode { Opaque, Alpha, Additive };

class Material {
public:
    virtual ~Material() = default;
    virtual bool is_standard() const { return false; }
    std::string name;

    // Switches shared by both kinds.
    BlendMode blend = BlendMode::Opaque;
    bool two_sided = false;
    bool depth_write = true;
    bool receive_shadows = true;
    bool unshaded = false;
    int render_priority = 0;
};

class StandardMaterial : public Material {
public:
    bool is_standard() const override { return true; }
    glm::vec4 albedo{1.0f};             // authored display (sRGB) RGBA; the renderer linearises
    TextureRef albedo_texture;          // sampled as sRGB colour
    bool vertex_color_as_albedo = false;
    float roughness = 1.0f;
    float metallic = 0.0f;
    float specular = 0.5f;
    glm::vec3 emission{0.0f};
    float emission_energy = 1.0f;
    bool emission_enabled = false;
    bool alpha_scissor = false;          // cut-out
    float alpha_scissor_threshold = 0.5f;
    glm::vec2 uv_scale{1.0f};

    std::shared_ptr<StandardMaterial> duplicate() const { return std::make_shared<StandardMaterial>(*this); }
};

using ShaderParam = std::variant<float, int, bool, glm::vec2, glm::vec3, glm::vec4, TextureRef>;

// A custom surface program. `code` is GLSL for the fragment stage, see render/shader_api.h
// for what a program may read and write. Parameters it does not declare are ignored.
class ShaderProgramSource {
public:
    std::string name;
    std::string code;            // fragment snippet
    std::string vertex_code;     // optional vertex snippet
    bool custom_light = false;   // program writes the final lit colour itself
    // Float parameters that pick a mode. The program is compiled once per value a material
    // gives them, with the parameter as a constant, so the code of the modes not taken is
    // left out: a software rasteriser runs both sides of every branch. The first four count.
    std::vector<std::string> switches;
};
using ShaderSourceRef = std::shared_ptr<ShaderProgramSource>;

class ShaderMaterial : public Material {
public:
    ShaderSourceRef shader;
    std::map<std::string, ShaderParam> params;
    void set_param(const std::string& k, ShaderParam v) { params[k] = std::move(v); }
    const ShaderParam* get_param(const std::string& k) const {
        auto it = params.find(k); return it == params.end() ? nullptr : &it->second;
    }
};

using MaterialRef = std::shared_ptr<Material>;
using StandardMaterialRef = std::shared_ptr<StandardMaterial>;
using ShaderMaterialRef = std::shared_ptr<ShaderMaterial>;

} // namespace plat
