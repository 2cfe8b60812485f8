#pragma once
// Which triangles of a list hang together, and which of those pieces are closed solids. Seen
// from outside, a closed solid shows only its front faces, so its back faces can be skipped even
// where the material draws both sides: the picture is the same, and a software rasteriser is
// spared half of the solid's triangles.
#include <cstdint>
#include <vector>
#include <glm/vec3.hpp>

namespace plat {

// For each triangle of `idx` (triples into `pos`; the caller has checked the range), the id of
// the piece it belongs to: triangles are joined where they share a corner position (not only an
// index). Ids are arbitrary but below pos.size(); a triangle with a non-finite corner gets
// 0xffffffff. `welded`, when given, receives each vertex's position id.
std::vector<uint32_t> connected_pieces(const std::vector<glm::vec3>& pos, const std::vector<uint32_t>& idx,
                                       std::vector<uint32_t>* welded = nullptr);

// Pieces larger than this are not looked at: the solids worth finding (boxes, posts, rocks) are
// small, and a terrain is one huge open piece.
constexpr size_t kMaxSolidTriangles = 256;

// One flag per triangle of `idx` (triples into `pos`; the caller has checked the range): 1 where
// the triangle belongs to a closed solid. A piece is the set of triangles joined by shared corner
// positions; it is closed when each of its edges is met by exactly one other of its triangles,
// running the other way, and its faces turn outward (counter-clockwise seen from outside, a
// positive volume). Triangles with two corners at one place draw nothing and are left out of
// that count (a sphere's poles), but marked with their piece. Open sheets, inside-out pieces and
// edges shared by more than two triangles leave their piece unmarked.
std::vector<uint8_t> closed_solid_triangles(const std::vector<glm::vec3>& pos, const std::vector<uint32_t>& idx);

} // namespace plat
