/*
 * Builds perpendicular axes from a forward direction, which must not be zero-length, by cross
 * products, then scales them and puts the origin in the last column.
 */
#include "battle/rifle_frame.h"

namespace game {

using namespace plat;

mat4 rifle_frame(const vec3& forward, const vec3& origin, float scale) {
    const vec3 z = -glm::normalize(forward);
    vec3 x = glm::cross(vec3(0, 1, 0), z);
    x = glm::length(x) < 0.01f ? vec3(1, 0, 0) : glm::normalize(x);   // straight up or down: any level x
    const vec3 y = glm::normalize(glm::cross(z, x));
    mat4 m(1.0f);
    m[0] = vec4(x * scale, 0.0f);
    m[1] = vec4(y * scale, 0.0f);
    m[2] = vec4(z * scale, 0.0f);
    m[3] = vec4(origin, 1.0f);
    return m;
}

} // namespace game
