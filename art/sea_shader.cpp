// The sea: a flat white sheet whose whole look is made per pixel here.
#include "art/island.h"

namespace game::Art {
namespace {

// Same coast curve as _coast_r, evaluated per fragment so foam and shelf follow the terrain's shore.
const char* kSeaCode = R"(
#define DIFFUSE_BURLEY
uniform vec3 shallow_col = vec3(0.26, 0.70, 0.68);
uniform vec3 deep_col = vec3(0.02, 0.11, 0.24);
uniform vec3 foam_col = vec3(0.93, 0.96, 0.96);
uniform vec3 haze_color = vec3(0.55, 0.68, 0.74);
uniform float haze_start = 110.0;
uniform float haze_end = 760.0;

float sea_ramp(float e0, float e1, float x) {
    float t = clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}
float sea_hash(vec2 q) {
    return fract(sin(q.x * 127.1 + q.y * 311.7) * 43758.5453);
}
float sea_noise(vec2 q) {
    vec2 i = floor(q);
    vec2 f = q - i;
    vec2 u = f * f * (3.0 - 2.0 * f);
    float a = sea_hash(i), b = sea_hash(i + vec2(1.0, 0.0));
    float c = sea_hash(i + vec2(0.0, 1.0)), d = sea_hash(i + vec2(1.0, 1.0));
    return mix(mix(a, b, u.x), mix(c, d, u.x), u.y);
}
float sea_angd(float a, float b) {
    float x = a - b + 3.14159265;
    x = x - 6.2831853 * floor(x / 6.2831853);
    return x - 3.14159265;
}
float sea_bell(float a, float c, float w) {
    float d = sea_angd(a, c) / w;
    return exp(-d * d);
}
float sea_coast(float a) {
    return 94.0 + 13.0 * sin(3.0 * a + 1.15) + 8.0 * sin(7.0 * a + 0.42) + 4.5 * sin(11.0 * a + 2.3)
         - 20.0 * sea_bell(a, 1.9, 0.3) - 15.0 * sea_bell(a, 4.55, 0.26) - 11.0 * sea_bell(a, 5.75, 0.22)
         + 26.0 * sea_bell(a, 0.55, 0.2);
}

void surface(inout SurfaceIn s, inout SurfaceOut o) {
    if (s.camera_pos.y < 0.02) discard;
    vec2 p = s.world_pos.xz;
    float T = s.time;
    float hz = sea_ramp(haze_start, haze_end, s.dist);
    float shore = length(p) - sea_coast(atan(p.y, p.x));

    float warp = 88.0 * (sea_noise(0.0125 * p) - 0.5) + 26.0 * (sea_noise(0.035 * p + vec2(31.7, 11.3)) - 0.5);
    float shelf = sea_ramp(0.0, 70.0, shore + warp);
    float fl = -0.20 - 2.6 * sea_noise(0.018 * p) - 0.9 * sea_noise(0.062 * p)
               - 2.1 * sea_noise(0.0055 * p + vec2(7.1, 3.9)) - 0.14 * shelf;
    float depth = clamp(-fl / 3.6, 0.0, 1.0);
    vec3 col = mix(shallow_col, deep_col, depth);

    // Foam: full out to band - 0.6, gone at band + 2.2 (a falling ramp, written out by hand).
    float band = 1.1 + 1.6 * sea_noise(0.07 * p + vec2(0.05 * T, 0.0));
    float tf = clamp((band + 2.2 - shore) / 2.8, 0.0, 1.0);
    float fall = tf * tf * (3.0 - 2.0 * tf);
    float foam = fall * sea_ramp(-2.0, 0.3, shore);
    col = mix(col, foam_col, 0.9 * clamp(foam, 0.0, 1.0));

    float c1 = sea_noise(0.55 * p + vec2(0.07 * T, 0.05 * T));
    float c2 = sea_noise(1.35 * p - vec2(0.11 * T, 0.08 * T));
    float chop = 0.65 * c1 + 0.35 * c2 - 0.5;
    col *= 1.0 + 0.16 * chop;

    vec3 nv = normalize(s.view_normal + 0.35 * vec3(c2 - 0.5, c1 - 0.5, 0.0));
    o.normal = normalize((INV_VIEW * vec4(nv, 0.0)).xyz);
    o.albedo = mix(col, haze_color, hz);
    o.roughness = 0.34;
    o.metallic = 0.0;
    o.specular = 0.30;
}
)";

} // namespace

// Each call returns a new material with its own parameter values, so tinting one sheet leaves the
// others alone, while the program source behind them is one shared object.
std::shared_ptr<plat::ShaderMaterial> water_material() {
    // Built on the first call and kept until the program ends. C++ initialises a static local
    // once, even if two threads arrive together.
    static const plat::ShaderSourceRef src = [] {
        auto s = std::make_shared<plat::ShaderProgramSource>();
        s->name = "sea";
        s->code = kSeaCode;
        return s;
    }();
    auto m = std::make_shared<plat::ShaderMaterial>();
    m->name = "sea";
    m->shader = src;
    // With both faces drawn, the sheet's winding does not matter. The shader itself drops the sea
    // once the camera sinks below y = 0.02.
    m->two_sided = true;
    // These six values repeat the uniform defaults in kSeaCode. A colour edited in the shader text
    // alone is still overridden from here, so keep the two in step.
    m->set_param("shallow_col", glm::vec3(0.26f, 0.70f, 0.68f));
    // Reached at depth 1. With each noise at 0.5 and shelf at 1, fl is -3.14, and 3.14 / 3.6 lands
    // about 0.87 of the way from shallow to deep.
    m->set_param("deep_col", glm::vec3(0.02f, 0.11f, 0.24f));
    // Mixed in at 0.9 at most, so some water colour shows through. With band = 1.9, foam is full
    // from shore 0.3 to 1.3, gone at 4.1 seaward and at -2 inland.
    m->set_param("foam_col", glm::vec3(0.93f, 0.96f, 0.96f));
    m->set_param("haze_color", glm::vec3(0.55f, 0.68f, 0.74f));
    // sea_ramp divides by haze_end - haze_start, so the two must differ. At distance 435, t is 0.5
    // and the albedo is half haze.
    m->set_param("haze_start", 110.0f);
    m->set_param("haze_end", 760.0f);
    return m;
}

} // namespace game::Art
