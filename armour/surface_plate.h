#pragma once
// A front plate fitted to the body itself: the front of the torso sampled on a grid of 4 rows
// by 5 columns, lifted 8 mm off the skin, with thin strips along its outline. Its quads carry
// no bone; quad_mesh (armour/vest.h) with the chest bone as fallback makes it follow the chest.
#include <vector>
#include <glm/glm.hpp>
#include "armour/vest.h"

namespace plat {
class MeshInstance3D;
class Skeleton3D;
}

namespace game::Art {

inline constexpr int PLATE_QUADS = 26;

// A sorting record: squared distance in the x-z plane, vertex-frame position and normal.
struct SurfaceCandidate {
    float d2 = 0.0f;
    glm::vec3 pos{0.0f};
    glm::vec3 normal{0.0f};
};

// The vertex-frame point v in the skeleton frame: (-v.y + off.x, v.x + off.y, v.z + off.z).
glm::vec3 _surf_to_bone(const glm::vec3& v, const glm::vec3& off);
// Stable insertion sort, ascending, by squared distance or (by_y) by the position's y.
void _sort_pairs(std::vector<SurfaceCandidate>& list, bool by_y);

// The plate as 26 skeleton-frame quads with bone -1, or empty without a body mesh or with
// fewer than 40 slab vertices. cpose is the chest bone's global pose, cwp_v its vertex-frame
// position, hw the half-width, z_top and z_bot the plate's vertex-frame heights. Prints
// "PLATESURF" lines.
std::vector<VestQuad> plate_from_surface(const plat::Skeleton3D* skel, const plat::MeshInstance3D* body_mi,
                                         const glm::mat4& cpose, const glm::vec3& cwp_v, float hw, float z_top,
                                         float z_bot);

} // namespace game::Art
