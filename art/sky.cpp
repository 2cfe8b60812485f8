// Sky dome, sun and world environment.
#include <algorithm>
#include <cmath>
#include "art/art.h"

namespace game::Art {

namespace {

// CPU twin of sky_step in kSkyCode. It divides by e1 - e0, so the edges must differ; sstep(-0.03,
// 0.30, 0.135) has t = 0.5 and returns 0.5.
float sstep(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// The dome's colour is worked out per fragment from the direction in the dome's own frame,
// taken before the x mirror, so the dome reads the same whatever its size.
const char* kSkyCode = R"GLSL(
uniform vec3 top_color = vec3(0.035, 0.075, 0.17);
uniform vec3 mid_color = vec3(0.27, 0.35, 0.53);
uniform vec3 horizon_color = vec3(0.78, 0.42, 0.24);
uniform vec3 sun_color = vec3(1.0, 0.72, 0.4);
uniform vec3 sun_dir = vec3(-0.45, 0.22, -0.86);

float sky_step(float e0, float e1, float x) {
    float t = clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

void surface(inout SurfaceIn s, inout SurfaceOut o) {
    vec3 n = normalize(s.local_pos);
    float h = clamp(n.y, -1.0, 1.0);
    vec3 c = mix(horizon_color, mid_color, sky_step(-0.03, 0.30, h));
    c = mix(c, top_color, sky_step(0.22, 0.80, h));
    float sd = max(0.0, dot(n, normalize(sun_dir)));
    // sd^60 and sd^6 by squaring: a software rasteriser's pow is an exp and a log.
    float s2 = sd * sd, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8, s32 = s16 * s16;
    c += sun_color * 0.9 * (s32 * s16 * s8 * s4) + sun_color * 0.14 * (s4 * s2);
    c = mix(vec3(0.09, 0.085, 0.10), c, sky_step(-0.10, 0.015, h));
    o.albedo = c;
    o.specular = 0.0;
}
)GLSL";

} // namespace

// Repeats the maths of surface() in kSkyCode, so constants must change in both. Both directions
// are in the dome's own frame, before the x mirror set in make_sky.
glm::vec3 sky_color(const glm::vec3& dir, const glm::vec3& sun_dir, const glm::vec3& top, const glm::vec3& mid,
                    const glm::vec3& horizon, const glm::vec3& sun_col) {
    const float len = glm::length(dir);
    // A zero direction reads as straight up, which avoids a divide by zero and the NaN colour that
    // would follow.
    const glm::vec3 n = len > 0.0f ? dir / len : glm::vec3(0, 1, 0);
    const float h = std::clamp(n.y, -1.0f, 1.0f);
    glm::vec3 c = glm::mix(horizon, mid, sstep(-0.03f, 0.30f, h));
    c = glm::mix(c, top, sstep(0.22f, 0.80f, h));
    const float sl = glm::length(sun_dir);
    // A zero sun_dir leaves the sun out, and directions facing away from it clamp to 0.
    const float s = sl > 0.0f ? std::max(0.0f, glm::dot(n, sun_dir / sl)) : 0.0f;
    // The tight disc plus a wide glow. At s = 0.99 the terms are about 0.49 and 0.13 of sun_col;
    // the sum is not clamped and may pass 1.
    c += sun_col * 0.9f * std::pow(s, 60.0f) + sun_col * 0.14f * std::pow(s, 6.0f);
    // Applied last so the dark ground tone covers gradient and sun alike: fully dark at h = -0.10,
    // fully sky from 0.015 up.
    return glm::mix(glm::vec3(0.09f, 0.085f, 0.10f), c, sstep(-0.10f, 0.015f, h));
}

std::unique_ptr<plat::MeshInstance3D> make_sky(float radius, const glm::vec3& sun_dir, const glm::vec4& top,
                                               const glm::vec4& mid, const glm::vec4& horizon,
                                               const glm::vec4& sun_col) {
    static const plat::ShaderSourceRef src = [] {
        auto s = std::make_shared<plat::ShaderProgramSource>();
        s->name = "sky_dome";
        s->code = kSkyCode;
        return s;
    }();
    auto m = std::make_shared<plat::ShaderMaterial>();
    m->shader = src;
    m->name = "sky_dome";
    m->unshaded = true;
    // The dome is seen from inside and its mirrored scale flips the winding, so neither face may
    // be culled.
    m->two_sided = true;
    // Without depth writes the dome cannot hide geometry that lies beyond its radius.
    m->depth_write = false;
    m->receive_shadows = false;
    m->set_param("top_color", glm::vec3(top));
    m->set_param("mid_color", glm::vec3(mid));
    m->set_param("horizon_color", glm::vec3(horizon));
    m->set_param("sun_color", glm::vec3(sun_col));
    m->set_param("sun_dir", sun_dir);

    auto sky = std::make_unique<plat::MeshInstance3D>("SkyDome");
    sky->mesh = sphere(radius);
    sky->material_override = m;
    // The shader reads the position before this mirror, so a sun_dir with x = -0.45 shows its sun
    // on the world's +x side.
    sky->set_scale({-1.0f, 1.0f, 1.0f});
    sky->cast_shadow = false;
    // Drawn behind everything at the far plane and carried along with the camera, so no
    // far plane or map edge ever clips it.
    sky->sky = true;
    sky->follow_camera = true;
    return sky;
}

std::unique_ptr<plat::DirectionalLight3D> make_sun(const glm::vec3& rot_deg, float energy) {
    auto sun = std::make_unique<plat::DirectionalLight3D>("Sun");
    sun->set_rotation_degrees(rot_deg);
    plat::LightData& l = sun->light;
    l.color = {1.0f, 0.86f, 0.68f};
    l.energy = energy;
    l.specular = 0.35f;
    l.shadow = true;
    l.shadow_color = {0.26f, 0.29f, 0.38f, 1.0f};
    l.bias = 0.05f;
    l.normal_bias = 1.8f;
    // Four splits need three cuts between them, so change this count and split_positions together.
    l.shadow_splits = 4;
    l.split_positions = {0.25f, 0.5f, 0.75f};
    l.max_distance = 35.0f;
    l.blend_splits = true;
    return sun;
}

std::unique_ptr<plat::WorldEnvironment> make_env(bool /*fog: always off*/, const glm::vec4& amb, float amb_energy) {
    auto env = std::make_unique<plat::WorldEnvironment>("WorldEnv");
    plat::EnvData& e = env->env;
    e.background = {0.06f, 0.07f, 0.11f, 1.0f};
    e.ambient_color = glm::vec3(amb);
    e.ambient_energy = amb_energy;
    e.glow = true;
    e.glow_intensity = 0.32f;
    e.glow_strength = 0.9f;
    e.glow_bloom = 0.12f;
    // Above 1, so ordinary lit surfaces stay out of the glow. The sun's centre adds 1.04 times its
    // colour to the sky and can pass it.
    e.glow_hdr_threshold = 1.15f;
    return env;
}

} // namespace game::Art
