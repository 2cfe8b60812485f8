#pragma once
// GPU copies of meshes, keyed by Mesh::id() and refreshed when Mesh::version() moves.
// Entries that go unused for a while are freed, so dead meshes do not pin GPU memory.
#include <cstdint>
#include <unordered_map>
#include <vector>
#include "platform/render/mesh.h"

namespace plat {

// Attribute locations shared with the shader templates.
enum VertexAttrib : unsigned {
    kAttrPosition = 0, kAttrNormal = 1, kAttrColor = 2, kAttrUv = 3,
    kAttrBones = 4, kAttrWeights = 5,
    kAttrWorld0 = 8,  // per-instance world matrix, locations 8..11
};

// How a big surface was cut into pieces: cells of a grid over two axes of its bounds.
struct ChunkGrid {
    glm::vec3 lo{0.0f}, ext{0.0f};
    int a0 = 0, a1 = 2, n = 0;  // n == 0: not cut
    int cell_of(const glm::vec3& p) const;
};

struct GpuSurface {
    unsigned vao = 0, vbo = 0, ibo = 0;
    int first = 0;               // first index (or vertex) to draw
    int count = 0;               // vertices to draw (index count when indexed)
    int vertex_count = 0;
    // The first `closed` of those indices are closed solids' (or a height field's) triangles:
    // their back faces are never seen from outside, so they are skipped even under a
    // two-sided material.
    int closed = 0;
    bool height_field = false;   // those triangles are a height field's: back faces hidden from any eye above
    bool indexed = false;
    bool index16 = false;
    bool skinned = false;        // has bone indices and weights
    bool rigid = false;          // skinned, one bone of full weight per vertex (Surface::rigid)
    Aabb bounds;                 // mesh space
    // Large static surfaces are cut into spatial pieces (sharing these buffers) so culling
    // and shadow splits can skip the parts out of view. Empty for small or skinned ones.
    std::vector<GpuSurface> chunks;
    ChunkGrid grid;
    int cell = -1;                   // a piece's cell in its parent's grid
    std::vector<int> cell_chunk;     // index into chunks per cell, -1 where none
};

struct GpuMesh {
    uint64_t version = 0;
    uint64_t last_used = 0;
    std::vector<GpuSurface> surfaces; // one per Mesh::surfaces entry
    Aabb bounds;                      // mesh space, from the uploaded positions
};

class GpuCache {
public:
    ~GpuCache();
    // Uploads or refreshes as needed; nullptr without a GL context.
    // `grid_from`: cut each surface on the grid of the same surface of that mesh (a stand-in
    // whose pieces must line up with the mesh it replaces), whatever its size.
    const GpuMesh* get(const Mesh& mesh, uint64_t frame, const GpuMesh* grid_from = nullptr);
    // Frees entries unused for more than `keep_frames` frames.
    void collect(uint64_t frame, uint64_t keep_frames = 600);
    void clear();
    size_t size() const { return map_.size(); }

private:
    static void release(GpuMesh& m);
    static void upload(const Mesh& mesh, GpuMesh& out, const GpuMesh* grid_from);
    std::unordered_map<uint64_t, GpuMesh> map_;
};

} // namespace plat
