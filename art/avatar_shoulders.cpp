// Shoulder slimming of an avatar body mesh: the outer half of the mesh round each shoulder is
// drawn in toward the arm's axis, most at the joint and fading out with the distance from it.
#include <algorithm>
#include <cmath>
#include "art/art.h"
#include "platform/node3d.h"
#include "platform/strfmt.h"

namespace game::Art {

using namespace plat;

// Splits the vertex's offset from the shoulder into a part along the arm and a part q across it,
// then shortens only q, so the vertex slides straight toward the axis and keeps its place along
// the arm. Each early return hands back v with moved false.
SlimMove slim_point(const glm::vec3& v, const ArmAxis& arm, const glm::vec3& outward, float want, float falloff) {
    SlimMove out;
    out.p = v;
    const glm::vec3 d = arm.elbow - arm.shoulder;
    if (glm::length(d) < 1e-9f) return out;
    const glm::vec3 x = glm::normalize(d), r = v - arm.shoulder;
    const float dist = glm::length(r);
    // A falloff of 0 lets only dist 0 past this test; rho is then 0 as well, so the function
    // returns before dividing by falloff.
    if (dist > falloff) return out;
    const float along = glm::dot(r, x);
    const glm::vec3 q = r - x * along;
    const float rho = glm::length(q);
    if (rho <= want || rho < 0.0001f || glm::dot(q, outward) <= 0.0f) return out;
    // With want 0.05, falloff 0.2, dist 0.1 and rho 0.09 the weight is 0.25, so rho2 = 0.09 - 0.04
    // * 0.25 = 0.08.
    const float weight = (1.0f - dist / falloff) * (1.0f - dist / falloff);
    const float rho2 = rho - (rho - want) * weight;
    out.p = arm.shoulder + x * along + q * (rho2 / rho);
    out.moved = true;
    out.before = rho;
    out.after = rho2;
    return out;
}

std::vector<float> slim_shoulders(MeshInstance3D* mi, const ArmAxis& right, const ArmAxis& left, float deltoid_radius,
                                  float standoff_mm, float falloff_radius) {
    if (!mi || !mi->mesh) return {};
    const float want = deltoid_radius + standoff_mm / 1000.0f;
    const glm::vec3 across = right.shoulder - left.shoulder;
    const glm::vec3 out_r = glm::length(across) > 1e-9f ? glm::normalize(across) : glm::vec3(-1, 0, 0);
    // The edits go into a copy, so other holders of the old mesh keep its shape.
    auto mesh = std::make_shared<Mesh>(*mi->mesh);
    int moved = 0;
    float max_before = 0.0f, max_after = 0.0f;
    for (Surface& s : mesh->surfaces) {
        // The arms run one after the other: a vertex that qualifies under both is moved twice, the
        // second time from its new place, and counts twice in moved.
        for (const auto& [arm, outward] : {std::pair{right, out_r}, std::pair{left, -out_r}})
            for (glm::vec3& p : s.positions) {
                const SlimMove m = slim_point(p, arm, outward, want, falloff_radius);
                if (!m.moved) continue;
                p = m.p;
                ++moved;
                max_before = std::max(max_before, m.before);
                max_after = std::max(max_after, m.after);
            }
    }
    mesh->mark_dirty();
    mi->mesh = mesh;
    print_line("SHOULDERS moved=" + str(moved) + " deltoid_radius=" + str(deltoid_radius) + " target_standoff_mm=" +
               str(standoff_mm) + " falloff_radius_m=" + str(falloff_radius) + " max_before=" + str(max_before) +
               " max_after=" + str(max_after));
    return {float(moved), max_before, max_after};
}

} // namespace game::Art
