#pragma once
// Pure operations on avatar-body mesh data for the player's mesh tools and the capture modes:
// skinning a surface by given matrices, height percentiles, grouping vertices (union-find)
// and splitting a head surface into skin and hair by its texture.
#include <cstdint>
#include <optional>
#include <vector>
#include "platform/image.h"
#include "platform/math.h"
#include "platform/render/mesh.h"

namespace game {

// Each vertex carried by the skinning matrices of its slots (slot_skin[slot]), weighted: the
// weighted mean over slots with a positive weight and a slot that has a matrix. None for a
// vertex without such weight (under 0.001 in all), and for every vertex of a surface that
// lacks slots or weights.
std::vector<std::optional<plat::vec3>> skinned_positions(const plat::Surface& s, const std::vector<plat::mat4>& slot_skin);

// The heights at the 1st, 2nd, 5th, 50th, 95th, 98th and 99th percentile of a list: the element
// at floor((n - 1) * p / 100) of it sorted. Empty for an empty list.
std::vector<float> height_percentiles(std::vector<float> heights);

// The root of i in a parent list (a root is its own parent); every entry on the way is then
// pointed straight at the root.
int uf_find(std::vector<int>& parents, int i);
// Joins the sets of a and b: the root of a is pointed at the root of b.
void uf_union(std::vector<int>& parents, int a, int b);

// The triangles of an indexed surface (as index triples) sorted into skin and hair by the
// brightest channel of the texture pixel under each triangle's mean texture coordinate:
// below `dark` it is hair.
struct HeadSplit {
    std::vector<uint32_t> skin, hair;
};
HeadSplit split_by_darkness(const plat::Surface& s, const plat::Image& img, float dark = 0.35f);

} // namespace game
