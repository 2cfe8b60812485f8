#pragma once
// An armour layer cut out of the body's own surface: the band between two heights inside a
// lateral window, cut exactly at the window's planes, pushed a few millimetres out along the
// normals, with a narrow bright strip along its outline. It keeps the body's bone slots and
// weights and shares the body's skin, so it bends exactly like the skin under it.
#include <memory>
#include <optional>
#include <vector>
#include <glm/glm.hpp>

namespace plat {
class MeshInstance3D;
class Skeleton3D;
class SkinnedMeshInstance3D;
}

namespace game::Art {

// One vertex of a polygon being cut (vertex frame).
struct ClipVertex {
    glm::vec3 pos{0.0f};
    glm::vec3 normal{0.0f, 0.0f, 1.0f};
    glm::vec2 uv{0.0f};
    glm::ivec4 bones{0};
    glm::vec4 weights{0.0f};
};

// The part of the polygon on the kept side of the plane where the coordinate along axis
// (0 x, 1 y, 2 z) equals plane_z; keep_below keeps the smaller side. A polygon of fewer
// than 3 vertices comes back unchanged; the result may hold fewer than 3.
std::vector<ClipVertex> _clip_poly(const std::vector<ClipVertex>& poly, float plane_z, bool keep_below, int axis = 2);

// Where the layer is cut. Heights are vertex-frame z; none keeps what the bones give.
struct VestBodyCut {
    std::optional<float> zb_over;   // bottom height
    std::optional<float> zt_over;   // top height
    std::optional<float> hw_over;   // half-width of the lateral window (0.15 m)
    float xmin = 0.0f;              // above 0: one-sided window from chest x + xmin to chest x + half-width
    float normmax = 0.1f;           // a vertex takes part when its normal's y is below this (above 1: all)
    float push = 0.008f;            // outward offset along the normal, metres
};

// The layer in colour col, or null: without a body mesh or either spine bone (no line), or
// with fewer than 20 kept triangles ("VESTBODY FAIL too few triangles"). Prints "VESTBODY"
// lines; "rim_edges=" counts the outline edges that carry a strip. The caller adds it beside
// the skeleton (attach_beside).
std::unique_ptr<plat::SkinnedMeshInstance3D> build_vest_body(const plat::Skeleton3D* skel,
                                                             const plat::MeshInstance3D* body_mi,
                                                             const glm::vec4& col, const VestBodyCut& cut = {});

// The rim colour of a layer colour: min(1, 3.2 c + 0.015) per channel.
glm::vec4 rim_colour(const glm::vec4& col);

// Mirrors a layer across the body's midline (the chest bone's vertex-frame x) in its own
// vertex arrays and hands every left bone's weight to its right twin and back, so the copy
// sits on the other side and follows that side's bones. A skinned mesh draws where its
// skin puts it, whatever its own transform, so a scale of -1 on the object would not move it.
void mirror_layer(plat::SkinnedMeshInstance3D* layer, const plat::Skeleton3D* skel, const plat::MeshInstance3D* body_mi);

// Adds a skinned piece beside the skeleton (a child of the skeleton's parent, or of the
// skeleton itself when it has none) and binds it to the skeleton with its own skin.
plat::SkinnedMeshInstance3D* attach_beside(plat::Skeleton3D* skel, std::unique_ptr<plat::SkinnedMeshInstance3D> piece);

} // namespace game::Art
