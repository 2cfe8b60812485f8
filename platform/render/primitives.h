#pragma once
// Primitive meshes, centred on their own origin, indexed, with normals and uvs, one surface
// and no material. Box, plane and quad sizes are full extents. Negative or non-finite
// sizes count as 0, segment counts are clamped to sane ranges, and triangles that would
// have no area (pole and tip fans, flattened shapes) are left out.
#include <glm/glm.hpp>
#include "platform/render/mesh.h"

namespace plat {

MeshRef box_mesh(const glm::vec3& size);

// Ellipsoid of equatorial `radius` and total `height` along y. `rings` is the number of
// latitude bands; the pole bands are plain triangle fans.
MeshRef sphere_mesh(float radius, float height, int radial_segments = 64, int rings = 32);

// Axis y, from -height/2 to +height/2. A radius of 0 makes a cone (and drops that cap).
// `rings` is the number of bands along the side.
MeshRef cylinder_mesh(float top_r, float bottom_r, float height, int radial_segments = 64,
                      int rings = 4, bool caps = true);

// Axis z. `mid_height` is the straight middle part; the hemispherical ends add `radius`
// each. `rings` is the number of latitude bands per hemisphere.
MeshRef capsule_mesh(float radius, float mid_height, int radial_segments = 64, int rings = 8);

// In the x-z plane facing +y; subdivisions are extra cuts, so 0 gives one quad.
MeshRef plane_mesh(const glm::vec2& size, int subdiv_x = 0, int subdiv_z = 0);

// In the x-y plane facing +z.
MeshRef quad_mesh(const glm::vec2& size);

} // namespace plat
