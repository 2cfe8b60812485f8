// The one surface program of every map's vertex-colour meshes: matte vertex colours, haze
// with distance, optional paving or grass detail from a tile, optional level-ground normal.
#include "art/maps.h"

#include "platform/assets.h"

namespace game::Art {

namespace {

// Carries the up direction to the fragment code in custom, where it replaces the normal when
// flat_n is on. It is normalised because the model matrix may scale.
const char* kGroundVertex = R"(
void vertex(inout VertexIn v) {
    // The mesh's up direction in world space, for terrain lit as level ground.
    v.custom = vec4(normalize(mat3(v.model) * vec3(0.0, 1.0, 0.0)), 0.0);
}
)";

const char* kGroundFragment = R"(
#define DIFFUSE_BURLEY
uniform vec3 haze_color = vec3(0.45, 0.36, 0.34);
uniform float haze_start = 60.0;
uniform float haze_end = 220.0;
uniform sampler2D gtex;
uniform float tex_mix = 0.0;
uniform float tex_mode = 0.0;
uniform float flat_n = 0.0;

float g_step(float a, float b, float x) {
    float t = clamp((x - a) / (b - a), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}
float g_lum(vec3 t) { return 0.35 * t.r + 0.50 * t.g + 0.15 * t.b; }
vec3 g_grey(vec3 x) { return vec3(0.33 * (x.r + x.g + x.b)); }

void surface(inout SurfaceIn s, inout SurfaceOut o) {
    vec3 C = s.color.rgb;
    vec2 g = s.world_pos.xz;
    float d = s.dist;
    float h = g_step(haze_start, haze_end, d);
    vec3 base = C;
    if (tex_mix > 0.01) {
        if (tex_mode > 0.5) {
            float L = g_lum(texture(gtex, g * 0.42).rgb);
            float n = 1.0 - g_step(45.0, 180.0, d);
            vec3 near_c = C * (0.55 + 1.35 * L);
            vec3 far_c = C * (0.55 + 1.35 * 0.345);
            base = mix(far_c, near_c, n);
        } else {
            float q = clamp((g_lum(texture(gtex, g * 0.31).rgb) - 0.345) / 0.044, -2.0, 2.0);
            vec3 G = C * (1.0 + 0.14 * q);
            G = mix(g_grey(G), G, 0.88) * 0.95;
            float n = 1.0 - g_step(25.0, 140.0, d);
            float vb = clamp((g_lum(texture(gtex, g * 0.045).rgb) - 0.345) / 0.044, -1.0, 1.0);
            float vm = clamp((g_lum(texture(gtex, g * 0.13).rgb) - 0.345) / 0.044, -1.0, 1.0);
            vec3 W = vec3(0.40, 0.35, 0.19);
            G = mix(G, W, clamp(-vb, 0.0, 1.0) * 0.30);
            G = mix(G, 1.25 * W, clamp(-vm, 0.0, 1.0) * 0.16);
            float var = 1.0 + 0.22 * vb + 0.10 * vm;
            G *= var;
            G = mix(g_grey(G), G, 0.86) * 0.84;
            vec3 F = mix(g_grey(C), C, 0.86) * 0.84 * var;
            base = mix(F, G, n);
        }
    }
    o.albedo = mix(base, haze_color, h);
    o.roughness = 0.97;
    o.metallic = 0.0;
    if (flat_n > 0.5) o.normal = normalize(s.custom.xyz);
}
)";

plat::ShaderSourceRef ground_source() {
    // One source object for every map material, so the program is compiled once.
    static plat::ShaderSourceRef src = [] {
        auto s = std::make_shared<plat::ShaderProgramSource>();
        s->name = "map_ground";
        s->code = kGroundFragment;
        s->vertex_code = kGroundVertex;
        // These names are plain text and must stay spelled as the uniforms in kGroundFragment that
        // choose its branches.
        s->switches = {"tex_mix", "tex_mode", "flat_n"};
        return s;
    }();
    return src;
}

} // namespace

std::shared_ptr<plat::ShaderMaterial> map_material(const glm::vec4& haze, float start, float end,
                                                   const std::string& ground_tex, plat::TextureRef tex_override,
                                                   int mode) {
    auto m = std::make_shared<plat::ShaderMaterial>();
    m->name = "map_material";
    m->shader = ground_source();
    m->two_sided = true;
    plat::TextureRef tile = tex_override;
    // An override wins over the path; an empty path or an absent asset leaves no tile instead of
    // failing.
    if (!tile && !ground_tex.empty() && plat::asset_exists(ground_tex)) tile = plat::load_texture(ground_tex, true, true, true);
    m->set_param("haze_color", glm::vec3(haze));
    m->set_param("haze_start", start);
    m->set_param("haze_end", end);
    if (tile) m->set_param("gtex", tile);
    // Zero without a tile keeps the shader from sampling gtex, which is then not set here, and
    // leaves the plain vertex colours.
    m->set_param("tex_mix", tile ? 1.0f : 0.0f);
    m->set_param("tex_mode", float(mode));
    // Lighting starts on the mesh's own normals; a value above 0.5 switches to the up direction.
    m->set_param("flat_n", 0.0f);
    return m;
}

} // namespace game::Art
