#pragma once
// Builds triangle-list surfaces one vertex at a time. The colour, normal, uv, bones and
// weights set before add_vertex() apply to that vertex and every later one until changed.
// An attribute never set stays absent from the surface; one first set after some vertices
// exist gets defaults for those (white, (0,1,0), (0,0), 0, 0).
#include <cstdint>
#include <vector>
#include <glm/glm.hpp>
#include "platform/render/mesh.h"

namespace plat {

class MeshBuilder {
public:
    void begin();                    // drops everything, including the material
    void reserve(size_t vertices, size_t indices = 0);

    void set_color(const glm::vec4& c);
    void set_normal(const glm::vec3& n);
    void set_uv(const glm::vec2& uv);
    void set_bones(const glm::ivec4& b);
    void set_weights(const glm::vec4& w);
    void add_vertex(const glm::vec3& p);
    void add_index(uint32_t i);      // any index makes the surface indexed

    // Merges vertices whose attributes are all bit-identical and turns the list into an
    // indexed one. Faces stay as they were; triangles with stray indices are dropped.
    void index();
    // Flat per-face normals for a plain list, area-weighted smooth ones when indexed.
    // Degenerate faces and vertices whose normals cancel get (0,1,0), also when flipping.
    void generate_normals(bool flip = false);
    void set_material(MaterialRef m) { material_ = std::move(m); }

    // Appends the surface to `into` (a new mesh when null) and returns that mesh.
    // The builder is left empty, as after begin().
    MeshRef commit(MeshRef into = nullptr);

    size_t vertex_count() const { return s_.positions.size(); }
    size_t index_count() const { return s_.indices.size(); }
    const Surface& surface() const { return s_; }   // what has been added so far

private:
    Surface s_;
    MaterialRef material_;
    glm::vec4 color_{1.0f};
    glm::vec3 normal_{0.0f, 1.0f, 0.0f};
    glm::vec2 uv_{0.0f};
    glm::ivec4 bones_{0};
    glm::vec4 weights_{0.0f};
    bool has_color_ = false, has_normal_ = false, has_uv_ = false, has_bones_ = false, has_weights_ = false;
};

// Makes a surface straight from arrays. Optional arrays whose length differs from the
// position count are dropped; triangles with out-of-range indices are dropped, and a
// trailing partial triangle is cut off. An indexed surface left with no valid triangle
// loses its vertices too, so it draws nothing.
Surface from_arrays(std::vector<glm::vec3> positions,
                    std::vector<glm::vec3> normals = {},
                    std::vector<glm::vec4> colors = {},
                    std::vector<glm::vec2> uvs = {},
                    std::vector<uint32_t> indices = {},
                    std::vector<glm::ivec4> bones = {},
                    std::vector<glm::vec4> weights = {},
                    MaterialRef material = nullptr);

// The same clean-up that from_arrays applies, for surfaces filled by hand.
void sanitize_surface(Surface& s);

// A one-surface mesh around `s`.
MeshRef mesh_from_surface(Surface s);

} // namespace plat
