#pragma once
// Chest measures of a skinned avatar body: width, depth in front of and behind the chest
// bone, a per-band listing and a depth profile, and the shortest-arc rotation. Each reads
// the body's mesh arrays and bone poses, prints its tagged lines and never changes the body.
#include <optional>
#include <string>
#include <vector>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace plat {
class MeshInstance3D;
class Skeleton3D;
}

namespace game::Art {

inline constexpr float DEFAULT_FRONT_DEPTH = 0.145f;
inline constexpr float DEFAULT_BACK_DEPTH = 0.105f;

// What chest_width found; the "CHESTW" line shows each field.
struct ChestWidth {
    std::string mode;           // "slab6", "slab10", "slab14" or "FULL-FALLBACK"
    int kept = 0;               // slab entries left after trimming
    int spine_verts = 0;        // spine-dominant vertices of the whole mesh
    float chest_h = -1.0f;
    std::optional<float> width; // none when fewer than 8 entries are left
    float full_body = 0.0f;
    float p5 = 0.0f, p95 = 0.0f;
    float cut_lo = 0.0f, cut_hi = 0.0f;
};

// The width from the x of a list of (x, z) candidates, trimmed of lone outlier runs at
// either end. Pure; chest_width feeds it the body's spine-dominant vertices.
ChestWidth measure_chest_width(const std::vector<glm::vec2>& candidates, float chest_h);

// Chest width in metres; none (printed as -1) without a mesh or when fewer than 8 vertices
// are left. Prints one "CHESTW" line.
std::optional<float> chest_width(const plat::Skeleton3D* skel, const plat::MeshInstance3D* mi);
// The line chest_width prints for a measure.
std::string chest_width_line(const ChestWidth& w);

struct ChestDepth {
    float front = DEFAULT_FRONT_DEPTH;   // chest bone to the front surface
    float back = DEFAULT_BACK_DEPTH;     // chest bone to the back surface
    bool measured = false;               // false: the defaults
};
// Prints the "CHESTD" lines; the defaults without a mesh, without the chest bone (both
// without a line) or with fewer than 16 vertices near the chest height.
ChestDepth chest_depth(const plat::Skeleton3D* skel, const plat::MeshInstance3D* mi);

// The "CHESTT" listing of one mesh in 10 cm height bands; tag names the mesh in every line.
void chest_stats(const std::string& tag, const plat::Skeleton3D* skel, const plat::MeshInstance3D* mi);
// The "PADPROF" depth profile of the vertices whose z lies in [zlo, zhi], in 2 cm bins of |x|.
void pad_profile(const plat::MeshInstance3D* mi, float zlo, float zhi);

// The shortest-arc rotation that turns the direction `from` onto the direction `to`.
glm::quat q_between(const glm::vec3& from, const glm::vec3& to);

} // namespace game::Art
