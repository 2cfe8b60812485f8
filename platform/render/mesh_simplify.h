#pragma once
// Coarser copies of a surface for the distance and for shadow maps, by vertex clustering: the
// corners falling in one grid cell become one, and triangles left with two corners in one cell
// are dropped. A figure forty metres away is a few dozen pixels tall; its ten thousand
// triangles cost a software rasteriser's single setup thread as much as the whole city.
#include <vector>
#include "platform/render/mesh.h"

namespace plat {

// A copy of `s` with its corners merged on a grid of `cell` metres. Each vertex keeps its bone
// (bones[i].x): corners on different bones never merge, and `bone_scale[b]` (the bone's world
// scale, 1 when absent) sizes the cell in that bone's own space, so the grid is `cell` wide in
// the world. A merged corner sits at the mean of its cell's corners whatever its normal, so the
// copy has no cracks; corners whose normals face apart (a box's edge) keep a normal each. The
// copy keeps the material, flags and, per merged corner, one original corner's colour, uv,
// bones and weights; a copy left without triangles is empty. A `cell` that is not positive
// returns the surface unchanged.
Surface cluster_surface(const Surface& s, float cell, const std::vector<float>& bone_scale = {});

// The world scale of a matrix (the cube root of its volume change), for `bone_scale`.
float matrix_scale(const glm::mat4& m);

} // namespace plat
