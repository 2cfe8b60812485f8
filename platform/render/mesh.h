#pragma once
// Triangle meshes: one or more surfaces, each with its own vertex arrays and material.
// CPU arrays are the authority; the renderer uploads them lazily (see gpu_cache).
//
// Winding: right-handed, y-up world; front faces are counter-clockwise as seen from the
// side their normal points to (the GL default), so for a triangle (a, b, c) the normal is
// along (b - a) x (c - a). Every mesh we build follows this; closed ones face outward.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include <glm/glm.hpp>
#include "platform/render/material.h"

namespace plat {

struct Aabb {
    glm::vec3 position{0.0f};  // minimum corner
    glm::vec3 size{0.0f};      // full extent
    glm::vec3 end() const { return position + size; }
    bool empty() const { return size.x <= 0 && size.y <= 0 && size.z <= 0; }
    Aabb merged(const Aabb& o) const;
    Aabb transformed(const glm::mat4& m) const; // box around the 8 transformed corners
};

struct Surface {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;   // empty or same length as positions
    std::vector<glm::vec4> colors;    // empty or same length; authored display (sRGB) RGBA
    std::vector<glm::vec2> uvs;       // empty or same length
    std::vector<glm::ivec4> bones;    // empty or same length (skinning)
    std::vector<glm::vec4> weights;   // empty or same length
    std::vector<uint32_t> indices;    // empty: non-indexed triangle list
    MaterialRef material;             // may be null
    std::string name;
    bool cast_shadow = true;          // false: drawn in view only (terrain that shadows nothing)
    // A height field facing up, never seen from below: like a closed solid's, its back faces
    // are hidden behind its front faces from any eye above it, so they can be skipped.
    bool height_field = false;
    // Rigid parts in one surface: each vertex follows bones[i].x alone, with full weight, and
    // is drawn exactly as an unskinned mesh placed at that bone's matrix would be (weights are
    // not read). A figure of many small parts draws this way in one call (see MeshBatch).
    bool rigid = false;

    size_t vertex_count() const { return positions.size(); }
    size_t face_corner_count() const { return indices.empty() ? positions.size() : indices.size(); }
};

class Mesh {
public:
    std::vector<Surface> surfaces;
    std::string name;
    std::string path; // asset path when loaded from a file
    // What made it: "BoxMesh", "SphereMesh", "CylinderMesh", "CapsuleMesh", "PlaneMesh" and
    // "QuadMesh" for the primitives, "ArrayMesh" for a mesh assembled from arrays.
    std::string kind = "ArrayMesh";
    // A cheaper stand-in drawn into shadow maps instead of this mesh (same mesh space).
    std::shared_ptr<Mesh> shadow_proxy;
    // A coarser stand-in seen in place of the pieces of this mesh that lie farther than
    // far_distance from the camera (same mesh space and surfaces; 0 or null: always this mesh).
    // Its triangles stay in every piece they touch, so along the edge between a near piece and
    // a far one both show: a stand-in should follow the original's surface closely. A stand-in
    // may carry a coarser one of its own for a greater distance (four levels at most).
    std::shared_ptr<Mesh> far_proxy;
    float far_distance = 0.0f;
    // Set on a blended mesh and on its stand-ins alike: each connected part (a blob shadow) goes
    // whole into the piece holding the centre of its box, so a part is drawn at one level or
    // the other, never both over each other. The parts' boxes must agree from level to level.
    bool whole_parts = false;
    // Big surfaces are drawn in pieces on a grid; > 0 asks for cells about this many metres
    // wide (scattered props: culling and stand-ins per piece), else about 1000 triangles each.
    float piece_size = 0.0f;

    Aabb aabb() const;                   // recomputed when dirty
    size_t triangle_count() const;       // sum of face corners / 3
    // Every triangle as 3 consecutive positions (resolved through indices).
    std::vector<glm::vec3> faces() const;
    MaterialRef surface_material(size_t i) const { return i < surfaces.size() ? surfaces[i].material : nullptr; }

    // Call after editing arrays so the GPU copy and bounds refresh.
    void mark_dirty() { ++version_; aabb_valid_ = false; }
    uint64_t version() const { return version_; }
    uint64_t id() const { return id_; }

    Mesh();
    Mesh(const Mesh&);            // copies arrays, new identity
    Mesh& operator=(const Mesh&) = delete;

private:
    uint64_t version_ = 1;
    uint64_t id_;
    mutable bool aabb_valid_ = false;
    mutable Aabb aabb_;
};

using MeshRef = std::shared_ptr<Mesh>;

} // namespace plat
