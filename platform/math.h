#pragma once
// 3D math on glm, with the conventions of this game written down once:
//  - right-handed, y up; cameras, lights and actors look along their local -z;
//  - Euler rotations are degrees, composed R = Ry * Rx * Rz (z first, then x, then y),
//    so a yaw of y degrees faces (-sin y, 0, -cos y);
//  - colours are RGBA fractions 0..1.
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace plat {

using glm::vec2; using glm::vec3; using glm::vec4; using glm::mat3; using glm::mat4; using glm::quat;

constexpr float PI = 3.14159265358979323846f;
inline float deg2rad(float d) { return d * PI / 180.0f; }
inline float rad2deg(float r) { return r * 180.0f / PI; }

mat3 basis_from_euler_deg(const vec3& deg);
vec3 euler_deg_from_basis(const mat3& b);          // inverse of the above for pure rotations
mat4 compose(const vec3& pos, const vec3& rot_deg, const vec3& scl);
// Orthonormal basis whose -z points from eye to target (up picks the roll).
mat3 looking_at(const vec3& dir, const vec3& up = vec3(0, 1, 0));
mat4 look_at_transform(const vec3& eye, const vec3& target, const vec3& up = vec3(0, 1, 0));
// Splits an affine transform without shear into position, rotation basis and scale.
void decompose(const mat4& m, vec3& pos, mat3& rot, vec3& scl);
quat axis_angle(const vec3& axis, float radians);
// The rotation of a transform, its scale taken out of each axis.
quat rotation_of(const mat4& m);
float angle_between(const vec3& a, const vec3& b);

inline vec4 lightened(const vec4& c, float k) { return vec4(c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, c.a); }
inline vec4 darkened(const vec4& c, float k) { return vec4(c.r * (1 - k), c.g * (1 - k), c.b * (1 - k), c.a); }
inline vec4 rgb(float r, float g, float b, float a = 1.0f) { return vec4(r, g, b, a); }

struct Rect2 {
    vec2 position{0.0f};
    vec2 size{0.0f};
    vec2 end() const { return position + size; }
    vec2 center() const { return position + size * 0.5f; }
    bool has_point(const vec2& p) const {
        return p.x >= position.x && p.y >= position.y && p.x < position.x + size.x && p.y < position.y + size.y;
    }
    Rect2 intersection(const Rect2& o) const;
    bool operator==(const Rect2& o) const { return position == o.position && size == o.size; }
};

} // namespace plat
