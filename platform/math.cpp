/*
 * Converts between Euler angles, bases, quaternions and whole transforms, and holds a few vector
 * and rectangle helpers. The functions keep no state; compose and look_at_transform build their
 * matrices on the basis functions here. Degenerate input such as a zero direction or axis mostly
 * gets a fixed fallback instead of a division by zero.
 */
#include "platform/math.h"
#include <algorithm>

namespace plat {

mat3 basis_from_euler_deg(const vec3& deg) {
    float x = deg2rad(deg.x), y = deg2rad(deg.y), z = deg2rad(deg.z);
    float cx = std::cos(x), sx = std::sin(x), cy = std::cos(y), sy = std::sin(y), cz = std::cos(z), sz = std::sin(z);
    // glm is column-major: m[col][row].
    mat3 rx(1, 0, 0, 0, cx, sx, 0, -sx, cx);
    mat3 ry(cy, 0, -sy, 0, 1, 0, sy, 0, cy);
    mat3 rz(cz, sz, 0, -sz, cz, 0, 0, 0, 1);
    return ry * rx * rz;
}

vec3 euler_deg_from_basis(const mat3& m) {
    // R(i,j) = m[j][i]
    float m12 = m[2][1];
    float x, y, z;
    // This element is -sin(x). Within about 0.26 degrees of vertical the other branch takes over,
    // which also keeps asin inside its domain when rounding pushes the value past 1.
    if (m12 < 0.99999f && m12 > -0.99999f) {
        x = std::asin(-m12);
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: pitch straight up or down; fold z into y.
        x = m12 <= -0.99999f ? PI * 0.5f : -PI * 0.5f;
        // Only y - z (looking up) or y + z (looking down) can be recovered here: angles (90, 30,
        // 10) come back as (90, 20, 0), the same rotation.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return vec3(rad2deg(x), rad2deg(y), rad2deg(z));
}

mat4 compose(const vec3& pos, const vec3& rot_deg, const vec3& scl) {
    mat3 r = basis_from_euler_deg(rot_deg);
    mat4 m(1.0f);
    // Scaling the columns applies scale along the object's own axes, before rotation and
    // translation.
    m[0] = vec4(r[0] * scl.x, 0);
    m[1] = vec4(r[1] * scl.y, 0);
    m[2] = vec4(r[2] * scl.z, 0);
    m[3] = vec4(pos, 1);
    return m;
}

mat3 looking_at(const vec3& dir_in, const vec3& up_in) {
    vec3 dir = glm::length(dir_in) > 1e-8f ? glm::normalize(dir_in) : vec3(0, 0, -1);
    vec3 up = up_in;
    // An up almost parallel to dir would make the cross product below vanish, so another axis
    // replaces it.
    if (std::abs(glm::dot(glm::normalize(up), dir)) > 0.9999f) up = std::abs(dir.y) < 0.9f ? vec3(0, 1, 0) : vec3(0, 0, 1);
    vec3 z = -dir;
    vec3 x = glm::normalize(glm::cross(up, z));
    vec3 y = glm::cross(z, x);
    return mat3(x, y, z);
}

// Places an object at eye; this is its world transform, not the inverse that a view matrix would
// be.
mat4 look_at_transform(const vec3& eye, const vec3& target, const vec3& up) {
    mat3 b = looking_at(target - eye, up);
    mat4 m(b);
    m[3] = vec4(eye, 1);
    return m;
}

void decompose(const mat4& m, vec3& pos, mat3& rot, vec3& scl) {
    pos = vec3(m[3]);
    vec3 c0 = vec3(m[0]), c1 = vec3(m[1]), c2 = vec3(m[2]);
    scl = vec3(glm::length(c0), glm::length(c1), glm::length(c2));
    // The sign goes to x whichever axis was mirrored, so rot stays a proper rotation: scale (1,
    // -1, 1) comes back as (-1, 1, 1) with a half turn about z.
    if (glm::dot(glm::cross(c0, c1), c2) < 0) scl.x = -scl.x; // mirrored
    rot = mat3(scl.x != 0 ? c0 / scl.x : vec3(1, 0, 0), scl.y != 0 ? c1 / scl.y : vec3(0, 1, 0),
               scl.z != 0 ? c2 / scl.z : vec3(0, 0, 1));
}

quat rotation_of(const mat4& m) {
    mat3 b(m);
    for (int c = 0; c < 3; ++c) {
        const float l = glm::length(b[c]);
        if (l > 1e-8f) b[c] /= l;
    }
    return glm::normalize(glm::quat_cast(b));
}

quat axis_angle(const vec3& axis, float radians) {
    float l = glm::length(axis);
    if (l < 1e-12f) return quat(1, 0, 0, 0);
    return glm::angleAxis(radians, axis / l);
}

float angle_between(const vec3& a, const vec3& b) {
    float la = glm::length(a), lb = glm::length(b);
    if (la < 1e-12f || lb < 1e-12f) return 0.0f;
    // atan2 needs no normalised input and stays accurate near 0 and PI, where acos loses
    // precision.
    return std::atan2(glm::length(glm::cross(a, b)), glm::dot(a, b));
}

Rect2 Rect2::intersection(const Rect2& o) const {
    vec2 a = glm::max(position, o.position);
    vec2 b = glm::min(end(), o.end());
    Rect2 r;
    r.position = a;
    // Rectangles that don't overlap get size 0 on the separated axis: spans 0..10 and 15..20 give
    // position 15, size 0.
    r.size = glm::max(b - a, vec2(0));
    return r;
}

} // namespace plat
