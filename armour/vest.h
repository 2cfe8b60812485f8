#pragma once
// The box-built plate carrier: front and back plates with bevelled faces, two collar bands,
// two shoulder straps, a cummerbund and a pouch, laid out as flat quads around the chest
// bone, sized from the chest width and depth and skinned rigidly to the spine bones at the
// pose it was built in.
#include <array>
#include <memory>
#include <vector>
#include <glm/glm.hpp>

namespace plat {
class MeshInstance3D;
class Skeleton3D;
class SkinnedMeshInstance3D;
}

namespace game::Art {

// Four corners in order, one shared normal and the bone it follows (-1 for none). Drawn as
// (c0, c1, c2) and (c0, c2, c3); a quad whose last two corners coincide shows one triangle.
struct VestQuad {
    std::array<glm::vec3, 4> c{};
    glm::vec3 n{0.0f, 0.0f, 1.0f};
    int bone = -1;
};

inline constexpr int VEST_QUADS = 49;

// Plate sizes and heights the carrier is laid out with (build frame: the chest bone's
// position, x across the body toward its right, y forward, z up).
struct VestLayout {
    glm::vec3 chest{0.0f};        // chest bone, skeleton frame
    glm::vec3 mid{0.0f};          // "Bip01 Spine1", skeleton frame
    float top_hw = 0.19f, bot_hw = 0.19f * 0.86f;
    float front = 0.145f, back = 0.105f;
    float top = 0.0f, bottom = 0.0f;
    float strap_h = 0.0f;
    float fy = 0.0f, by = 0.0f;   // outer faces of the front and back plates
};

// The 49 quads in the skeleton frame. Pure: the layout holds everything the quads need.
std::vector<VestQuad> vest_quads(const VestLayout& l, int chest_bone, int mid_bone);

// The carrier in colour col, or null with the "VEST FAIL" line when the skeleton lacks
// "Bip01 Spine2" or "Bip01 Spine1". cw is the chest width (0.02 or less: none, the plates
// are 0.38 m wide); without body_mi the default depths apply. Prints the "VESTW",
// "VESTTOP", "VESTD", "VESTPOUCH" and "VEST built" lines (and chest_depth's).
std::unique_ptr<plat::SkinnedMeshInstance3D> build_vest(const plat::Skeleton3D* skel, const glm::vec4& col,
                                                        float cw = 0.0f, const plat::MeshInstance3D* body_mi = nullptr);

// A skinned mesh object of skeleton-frame quads: 4 vertices per quad, each following its
// quad's bone (or fallback_bone for -1) with full weight, shaded by its turned normal, in
// the carrier's woven material of colour col, bound at the skeleton's current pose.
std::unique_ptr<plat::SkinnedMeshInstance3D> quad_mesh(const plat::Skeleton3D& skel, const std::vector<VestQuad>& quads,
                                                       const glm::vec4& col, int fallback_bone);

} // namespace game::Art
