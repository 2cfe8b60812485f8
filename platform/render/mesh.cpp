/*
 * Bounds, identity and triangle queries for CPU-side meshes. Each mesh draws a unique id from a
 * shared atomic counter when constructed, while its bounding box is computed on demand and kept
 * until mark_dirty() invalidates it. Counting and extraction walk the surfaces in order and accept
 * both indexed surfaces and plain triangle lists.
 */
#include "platform/render/mesh.h"

#include <atomic>
#include <limits>

namespace plat {

namespace {
// Ids are never reused, so caches keyed by id cannot mistake a new mesh for a dead one.
std::atomic<uint64_t> g_next_mesh_id{1};
} // namespace

Aabb Aabb::merged(const Aabb& o) const {
    // Empty means no extent on any axis, so a flat 2 x 0 x 2 box still counts. Skipping empty ones
    // keeps a default box at the origin from stretching the union.
    if (o.empty()) return *this;
    if (empty()) return o;
    glm::vec3 lo = glm::min(position, o.position);
    glm::vec3 hi = glm::max(end(), o.end());
    return Aabb{lo, hi - lo};
}

Aabb Aabb::transformed(const glm::mat4& m) const {
    glm::vec3 lo(std::numeric_limits<float>::max());
    glm::vec3 hi(-std::numeric_limits<float>::max());
    for (int i = 0; i < 8; ++i) {
        // The bits of i pick the corner: i = 5 (binary 101) gives (size.x, 0, size.z).
        glm::vec3 c(i & 1 ? size.x : 0.0f, i & 2 ? size.y : 0.0f, i & 4 ? size.z : 0.0f);
        glm::vec3 p = glm::vec3(m * glm::vec4(position + c, 1.0f));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return Aabb{lo, hi - lo};
}

Mesh::Mesh() : id_(g_next_mesh_id.fetch_add(1, std::memory_order_relaxed)) {}

// The copy gets its own id, so a cache keyed by id keeps it apart from the source.
Mesh::Mesh(const Mesh& o)
    : surfaces(o.surfaces), name(o.name), path(o.path), kind(o.kind), shadow_proxy(o.shadow_proxy),
      far_proxy(o.far_proxy), far_distance(o.far_distance), piece_size(o.piece_size),
      id_(g_next_mesh_id.fetch_add(1, std::memory_order_relaxed)) {}

Aabb Mesh::aabb() const {
    // Editing positions without mark_dirty() keeps returning the old box.
    if (aabb_valid_) return aabb_;
    glm::vec3 lo(std::numeric_limits<float>::max());
    glm::vec3 hi(-std::numeric_limits<float>::max());
    bool any = false;
    for (const Surface& s : surfaces) {
        for (const glm::vec3& p : s.positions) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
            any = true;
        }
    }
    aabb_ = any ? Aabb{lo, hi - lo} : Aabb{};
    aabb_valid_ = true;
    return aabb_;
}

size_t Mesh::triangle_count() const {
    size_t n = 0;
    for (const Surface& s : surfaces) n += s.face_corner_count() / 3;
    return n;
}

std::vector<glm::vec3> Mesh::faces() const {
    std::vector<glm::vec3> out;
    // The count includes triangles skipped below for stray indices, so this reserves an upper
    // bound.
    out.reserve(triangle_count() * 3);
    for (const Surface& s : surfaces) {
        const size_t nv = s.positions.size();
        if (s.indices.empty()) {
            out.insert(out.end(), s.positions.begin(), s.positions.begin() + (nv / 3) * 3);
            continue;
        }
        const size_t ni = (s.indices.size() / 3) * 3;
        for (size_t i = 0; i < ni; i += 3) {
            uint32_t a = s.indices[i], b = s.indices[i + 1], c = s.indices[i + 2];
            // A stray index drops its triangle rather than reading past the array.
            if (a >= nv || b >= nv || c >= nv) continue;
            out.push_back(s.positions[a]);
            out.push_back(s.positions[b]);
            out.push_back(s.positions[c]);
        }
    }
    return out;
}

} // namespace plat
