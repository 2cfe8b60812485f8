/*
 * Camera maths between world space and viewport pixels: project() runs a point through view() and
 * projection(), while ray() goes the other way from the same clamped field of view without
 * inverting a matrix.
 */
#include "platform/render/render_scene.h"
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace plat {

glm::mat4 CameraData::view() const { return glm::inverse(world); }

glm::mat4 CameraData::projection(const glm::vec2& viewport) const {
    float aspect = viewport.y > 0.0f ? viewport.x / viewport.y : 1.0f;
    // Negated so that a NaN aspect also falls back to 1.
    if (!(aspect > 0.0f) || !std::isfinite(aspect)) aspect = 1.0f;
    float fov = glm::radians(glm::clamp(fov_y_deg, 1.0f, 179.0f));
    float n = near_z > 1e-4f ? near_z : 1e-4f;
    // Keeps far beyond near, or the depth terms would divide by zero: near 0.05 with far 0.05
    // gives about 1.05.
    float f = far_z > n * 1.001f ? far_z : n * 1.001f + 1.0f;
    return glm::perspective(fov, aspect, n, f);
}

glm::vec2 CameraData::project(const glm::vec3& p, const glm::vec2& viewport) const {
    glm::vec4 c = projection(viewport) * view() * glm::vec4(p, 1.0f);
    // Points behind the eye mirror through it; keep w positive so they land off-screen.
    float w = std::fabs(c.w) > 1e-6f ? std::fabs(c.w) : 1e-6f;
    glm::vec2 ndc(c.x / w, c.y / w);
    return glm::vec2((ndc.x * 0.5f + 0.5f) * viewport.x, (0.5f - ndc.y * 0.5f) * viewport.y);
}

// Only the sign counts, so camera scale is harmless; a point level with the eye is not behind.
bool CameraData::is_behind(const glm::vec3& p) const {
    glm::vec3 fwd = -glm::vec3(world[2]);
    return glm::dot(p - position(), fwd) < 0.0f;
}

Ray CameraData::ray(const glm::vec2& s, const glm::vec2& viewport) const {
    glm::vec2 vp(viewport.x > 0 ? viewport.x : 1.0f, viewport.y > 0 ? viewport.y : 1.0f);
    glm::vec2 ndc(s.x / vp.x * 2.0f - 1.0f, 1.0f - s.y / vp.y * 2.0f);
    float aspect = vp.x / vp.y;
    float t = std::tan(glm::radians(glm::clamp(fov_y_deg, 1.0f, 179.0f)) * 0.5f);
    // A point on the plane one unit ahead: at 90 degrees t is 1, so the top edge's middle gives
    // (0, 1, -1).
    glm::vec3 local(ndc.x * t * aspect, ndc.y * t, -1.0f);
    Ray r;
    r.origin = position();
    r.dir = glm::normalize(glm::mat3(world) * local);
    return r;
}

} // namespace plat
