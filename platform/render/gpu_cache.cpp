/*
 * Turns meshes into GL vertex and index buffers and keeps them by mesh id until they go unused for
 * a while. An upload filters the indices, moves triangles of closed solids to the front, may cut a
 * surface into grid pieces, and then fills the buffers. Pieces are index ranges inside their
 * surface's buffers, so the triangle order must be final before the index buffer is written. get()
 * uploads when needed and stamps the frame, and collect() frees entries by that stamp.
 */
#include "platform/render/gpu_cache.h"
#include "platform/render/mesh_topology.h"
#include <epoxy/gl.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include "platform/gl_context.h"

namespace plat {

namespace {

// Vertex layout as the GPU reads it, 36 bytes; the attrib calls in upload() must match these types
// and component counts.
struct PlainVertex {
    float pos[3];
    float normal[3];
    uint8_t color[4];
    float uv[2];
};

// The plain vertex must stay the first member: upload() passes offsets taken within PlainVertex
// for skinned buffers too.
struct SkinVertex {
    PlainVertex v;
    uint8_t bones[4];
    float weights[4];
};

// Rounds to nearest, so 0.5 becomes 128. NaN and both infinities give 0, since converting NaN to
// an integer is undefined.
uint8_t unorm8(float f) {
    if (!std::isfinite(f)) return 0;
    return uint8_t(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f);
}

float fin(float f) { return std::isfinite(f) ? f : 0.0f; }

void fill_plain(const Surface& s, size_t i, PlainVertex& v) {
    const glm::vec3& p = s.positions[i];
    v.pos[0] = fin(p.x); v.pos[1] = fin(p.y); v.pos[2] = fin(p.z);
    glm::vec3 n(0.0f, 1.0f, 0.0f);
    // Normals, colours and UVs count only when there is one per vertex; otherwise the vertex gets
    // an up normal, white and UV zero. A normal too short to normalise also becomes up.
    if (s.normals.size() == s.positions.size()) {
        n = s.normals[i];
        float l = glm::length(n);
        n = (std::isfinite(l) && l > 1e-8f) ? n / l : glm::vec3(0.0f, 1.0f, 0.0f);
    }
    v.normal[0] = n.x; v.normal[1] = n.y; v.normal[2] = n.z;
    glm::vec4 c(1.0f);
    if (s.colors.size() == s.positions.size()) c = s.colors[i];
    v.color[0] = unorm8(c.r); v.color[1] = unorm8(c.g); v.color[2] = unorm8(c.b); v.color[3] = unorm8(c.a);
    glm::vec2 uv(0.0f);
    if (s.uvs.size() == s.positions.size()) uv = s.uvs[i];
    v.uv[0] = fin(uv.x); v.uv[1] = fin(uv.y);
}

// Records the buffer bound to GL_ARRAY_BUFFER at this moment into the bound vertex array, so both
// must be bound before the call; off is a byte offset into that buffer.
void attrib(unsigned loc, int n, GLenum type, bool norm, size_t stride, size_t off) {
    glEnableVertexAttribArray(loc);
    glVertexAttribPointer(loc, n, type, norm ? GL_TRUE : GL_FALSE, GLsizei(stride), reinterpret_cast<const void*>(off));
}

// Triangles of big surfaces are regrouped by a grid over the two widest axes.
constexpr size_t kChunkTriangles = 4000;  // surfaces above this get cut
// Small pieces: eye-level views along a street and each shadow split then skip more of a
// map-wide mesh, for a few more draws.
constexpr double kChunkTarget = 1000.0;    // about this many triangles per piece
constexpr int kMaxPieceCells = 32;         // cells along an axis for Mesh::piece_size

Aabb box_of(const glm::vec3& lo, const glm::vec3& hi) { return Aabb{lo, hi - lo}; }

ChunkGrid grid_for(const Surface& s, const std::vector<uint32_t>& idx, float piece_size) {
    ChunkGrid gr;
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    // Goes over the indices rather than the vertices, so a vertex that no triangle uses can't
    // stretch the grid.
    for (uint32_t i : idx) { lo = glm::min(lo, s.positions[i]); hi = glm::max(hi, s.positions[i]); }
    gr.lo = lo;
    gr.ext = hi - lo;
    const glm::vec3& ext = gr.ext;
    // The two widest axes.
    if (ext.y > ext.x && ext.y > ext.z) { gr.a0 = 1; gr.a1 = ext.x > ext.z ? 0 : 2; }
    else if (ext.y > std::min(ext.x, ext.z)) { gr.a0 = ext.x > ext.z ? 0 : 2; gr.a1 = 1; }
    // Both axes get the same number of cells, so cells take the proportions of the surface. With
    // piece_size 15 and a longer side of 100 that is ceil(6.67) = 7 per axis. Without a piece
    // size, 16000 triangles give sqrt(16) = 4 per axis, or 16 cells of about 1000 triangles each
    // if evenly spread.
    if (piece_size > 0.0f)
        gr.n = std::clamp(int(std::ceil(std::max(ext[gr.a0], ext[gr.a1]) / piece_size)), 2, kMaxPieceCells);
    else
        gr.n = std::clamp(int(std::lround(std::sqrt(double(idx.size() / 3) / kChunkTarget))), 2, 12);
    return gr;
}

// Moves the triangles of closed solids to the front, each part in its own order; returns how
// many there are.
size_t closed_solids_first(const Surface& s, std::vector<uint32_t>& idx) {
    const std::vector<uint8_t> closed = closed_solid_triangles(s.positions, idx);
    const size_t n = size_t(std::count(closed.begin(), closed.end(), uint8_t(1)));
    // With nothing closed the index order is left as it was.
    if (n == 0) return 0;
    std::vector<uint32_t> sorted;
    sorted.reserve(idx.size());
    for (uint8_t want : {uint8_t(1), uint8_t(0)})
        for (size_t t = 0; t < closed.size(); ++t)
            if (closed[t] == want) sorted.insert(sorted.end(), idx.begin() + long(t * 3), idx.begin() + long(t * 3 + 3));
    idx.swap(sorted);
    return n;
}

// The same for rigid parts in one surface: each bone's triangles are one part, looked at on
// its own as if it were uploaded alone; all parts' closed triangles go first, in part order.
size_t closed_parts_first(const Surface& s, std::vector<uint32_t>& idx) {
    const size_t tris = idx.size() / 3;
    std::vector<uint8_t> closed(tris, 0);
    std::vector<glm::vec3> pos;
    std::vector<uint32_t> local, tri_of;
    // Maps a surface vertex to its index within the current part; ~0u means the part hasn't used
    // it yet.
    std::vector<uint32_t> remap(s.positions.size(), ~0u);
    for (size_t t0 = 0; t0 < tris;) {
        // A part is a run of consecutive triangles whose first corner has the same first bone. A
        // bone that turns up again later starts a new part: bones 0 0 1 0 make three parts.
        const int bone = s.bones[idx[t0 * 3]].x;
        size_t t1 = t0;
        pos.clear(); local.clear(); tri_of.clear();
        for (; t1 < tris && s.bones[idx[t1 * 3]].x == bone; ++t1) {
            for (int k = 0; k < 3; ++k) {
                const uint32_t v = idx[t1 * 3 + size_t(k)];
                if (remap[v] == ~0u) { remap[v] = uint32_t(pos.size()); pos.push_back(s.positions[v]); }
                local.push_back(remap[v]);
            }
            tri_of.push_back(uint32_t(t1));
        }
        const std::vector<uint8_t> c = closed_solid_triangles(pos, local);
        // c follows the part's own triangle order, and tri_of leads back to the surface's.
        for (size_t k = 0; k < c.size(); ++k) closed[tri_of[k]] = c[k];
        // Resets just the entries this part touched, which is cheaper than refilling the table for
        // each part. Without it, a vertex shared with a later part would keep an index into the
        // wrong position list.
        for (size_t k = t0; k < t1; ++k)
            for (int j = 0; j < 3; ++j) remap[idx[k * 3 + size_t(j)]] = ~0u;
        t0 = t1;
    }
    const size_t n = size_t(std::count(closed.begin(), closed.end(), uint8_t(1)));
    if (n == 0) return 0;
    std::vector<uint32_t> sorted;
    sorted.reserve(idx.size());
    for (uint8_t want : {uint8_t(1), uint8_t(0)})
        for (size_t t = 0; t < tris; ++t)
            if (closed[t] == want) sorted.insert(sorted.end(), idx.begin() + long(t * 3), idx.begin() + long(t * 3 + 3));
    idx.swap(sorted);
    return n;
}

// `overlap`: a triangle goes into every cell its box touches (a stand-in then covers the
// whole of each cell it replaces, with no gap along the edge of a cell drawn as the original).
// `closed_tris`: the leading triangles that belong to closed solids; each piece lists them
// first too. `whole`: each connected part goes into the cell of its box's centre, overlap or not.
void chunk_indices(const Surface& s, std::vector<uint32_t>& idx, GpuSurface& g, const ChunkGrid& gr, bool overlap,
                   size_t closed_tris, bool whole) {
    const size_t tris = idx.size() / 3;
    const int n = gr.n;
    std::vector<int> part_cell;
    if (whole) {
        // Each part's box (ids are below the vertex count), then the cell of its centre.
        const std::vector<uint32_t> part = connected_pieces(s.positions, idx);
        struct Box { glm::vec3 lo{std::numeric_limits<float>::max()}, hi{-std::numeric_limits<float>::max()}; };
        // Indexed by part id, so it is sized by the upper bound of the ids. Entries start inverted
        // so that the first corner sets both ends.
        std::vector<Box> box(s.positions.size());
        for (size_t t = 0; t < tris; ++t)
            for (size_t k = 0; k < 3 && part[t] < box.size(); ++k) {
                Box& b = box[part[t]];
                b.lo = glm::min(b.lo, s.positions[idx[t * 3 + k]]);
                b.hi = glm::max(b.hi, s.positions[idx[t * 3 + k]]);
            }
        // A triangle left at -1, its part id being outside the table, is placed below by its own
        // corners.
        part_cell.assign(tris, -1);
        for (size_t t = 0; t < tris; ++t)
            if (part[t] < box.size()) part_cell[t] = gr.cell_of((box[part[t]].lo + box[part[t]].hi) * 0.5f);
    }
    std::vector<std::vector<uint32_t>> bins(size_t(n * n));
    // Counted in indices, not triangles, like the first and count of a piece.
    std::vector<int> bin_closed(bins.size(), 0);
    // Triangles are taken in index order, closed ones first, so each bin also begins with its
    // closed triangles and one count is enough to mark them.
    for (size_t t = 0; t < tris; ++t) {
        const glm::vec3 &p0 = s.positions[idx[t * 3]], &p1 = s.positions[idx[t * 3 + 1]], &p2 = s.positions[idx[t * 3 + 2]];
        auto put = [&](int cell) {
            auto& b = bins[size_t(cell)];
            b.insert(b.end(), idx.begin() + long(t * 3), idx.begin() + long(t * 3 + 3));
            if (t < closed_tris) bin_closed[size_t(cell)] += 3;
        };
        if (!part_cell.empty() && part_cell[t] >= 0) { put(part_cell[t]); continue; }
        if (!overlap) { put(gr.cell_of((p0 + p1 + p2) / 3.0f)); continue; }
        // Cell numbers are row * n + column, so division and remainder give back the ranges. With
        // n = 4, lo = 6 and hi = 11 span rows 1 to 2 and columns 2 to 3, and the triangle goes
        // into cells 6, 7, 10 and 11.
        const int lo = gr.cell_of(glm::min(p0, glm::min(p1, p2))), hi = gr.cell_of(glm::max(p0, glm::max(p1, p2)));
        for (int i = lo / n; i <= hi / n; ++i)
            for (int j = lo % n; j <= hi % n; ++j) put(i * n + j);
    }
    // The bins hold copies, so the list can be rebuilt cell by cell. With overlap it may come out
    // longer than before.
    idx.clear();
    g.grid = gr;
    // -1 stays for cells without triangles, which get no piece.
    g.cell_chunk.assign(bins.size(), -1);
    for (size_t k = 0; k < bins.size(); ++k) {
        auto& b = bins[k];
        if (b.empty()) continue;
        GpuSurface c;
        c.cell = int(k);
        g.cell_chunk[k] = int(g.chunks.size());
        c.first = int(idx.size());
        c.count = int(b.size());
        c.closed = bin_closed[k];
        glm::vec3 clo(std::numeric_limits<float>::max()), chi(-std::numeric_limits<float>::max());
        for (uint32_t i : b) { clo = glm::min(clo, s.positions[i]); chi = glm::max(chi, s.positions[i]); }
        c.bounds = box_of(clo, chi);
        idx.insert(idx.end(), b.begin(), b.end());
        g.chunks.push_back(c);
    }
}

} // namespace

int ChunkGrid::cell_of(const glm::vec3& p) const {
    auto cell = [&](int axis) {
        float e = ext[axis];
        // A flat axis has a single cell, which also avoids dividing by zero. Otherwise, with
        // extent 10 and n = 4, 2.5 above the low edge lands in cell 1, while the far edge computes
        // 4 and is clamped to 3. The clamp also puts points outside a grid borrowed from another
        // mesh into its border cells.
        if (!(e > 0.0f)) return 0;
        return std::clamp(int((p[axis] - lo[axis]) / e * float(n)), 0, n - 1);
    };
    return cell(a0) * n + cell(a1);
}

GpuCache::~GpuCache() { clear(); }

void GpuCache::release(GpuMesh& m) {
    // Without GL no delete call can be made, so just the records are dropped.
    if (!gl_available()) { m.surfaces.clear(); return; }
    // Pieces carry copies of their surface's buffer names, so the loop leaves them alone; deleting
    // through them would free the same names again.
    for (auto& s : m.surfaces) {
        if (s.vao) glDeleteVertexArrays(1, &s.vao);
        if (s.vbo) glDeleteBuffers(1, &s.vbo);
        if (s.ibo) glDeleteBuffers(1, &s.ibo);
    }
    m.surfaces.clear();
}

void GpuCache::clear() {
    for (auto& [id, m] : map_) release(m);
    map_.clear();
}

void GpuCache::collect(uint64_t frame, uint64_t keep) {
    for (auto it = map_.begin(); it != map_.end();) {
        // Adding keep to the stamp avoids the unsigned wrap that frame - keep would have in early
        // frames. An entry last used in frame 10 with keep 60 goes at frame 71.
        if (frame > it->second.last_used + keep) { release(it->second); it = map_.erase(it); }
        else ++it;
    }
}

void GpuCache::upload(const Mesh& mesh, GpuMesh& out, const GpuMesh* grid_from) {
    // Frees the old buffers and empties the surface list, which the loop below appends to.
    release(out);
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    bool any = false;
    for (size_t si = 0; si < mesh.surfaces.size(); ++si) {
        const Surface& s = mesh.surfaces[si];
        // Surfaces are paired by index. A partner that was cut lends its grid, so cell numbers
        // mean the same region in both meshes.
        const ChunkGrid* shared =
            grid_from && si < grid_from->surfaces.size() && grid_from->surfaces[si].grid.n > 0 ? &grid_from->surfaces[si].grid : nullptr;
        GpuSurface g;
        const size_t nv = s.positions.size();
        g.vertex_count = int(nv);
        glm::vec3 slo(std::numeric_limits<float>::max()), shi(-std::numeric_limits<float>::max());
        for (const auto& p : s.positions) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) continue;
            slo = glm::min(slo, p); shi = glm::max(shi, p);
        }
        // Still inverted when no position was finite; such a surface adds nothing to the mesh
        // bounds.
        if (slo.x <= shi.x) {
            g.bounds = box_of(slo, shi);
            lo = glm::min(lo, slo); hi = glm::max(hi, shi); any = true;
        }
        // Bones and weights must both be given per vertex; otherwise the surface is uploaded as a
        // plain one.
        g.skinned = s.bones.size() == nv && s.weights.size() == nv && nv > 0;
        g.rigid = g.skinned && s.rigid;

        // Indices: drop triangles that point past the vertex array.
        std::vector<uint32_t> idx;
        if (!s.indices.empty()) {
            idx.reserve(s.indices.size());
            // An incomplete triangle at the end is ignored: 8 indices give two triangles.
            for (size_t i = 0; i + 2 < s.indices.size(); i += 3) {
                uint32_t a = s.indices[i], b = s.indices[i + 1], c = s.indices[i + 2];
                if (a >= nv || b >= nv || c >= nv) continue;
                idx.push_back(a); idx.push_back(b); idx.push_back(c);
            }
            g.indexed = true;
        } else if ((nv / 3 > kChunkTriangles || shared) && !g.skinned) {
            // Cutting works by regrouping indices, so an unindexed surface that may be cut gets
            // the sequence 0, 1, 2 and so on, without leftover vertices.
            idx.resize(nv / 3 * 3);
            for (size_t i = 0; i < idx.size(); ++i) idx[i] = uint32_t(i);
            g.indexed = true;
        }
        // Rigid surfaces are examined bone by bone and other skinned ones not at all. A height
        // field counts as closed throughout, without a search.
        const size_t closed_tris = g.indexed && g.rigid ? closed_parts_first(s, idx)
                                   : g.indexed && !g.skinned ? (s.height_field ? idx.size() / 3 : closed_solids_first(s, idx))
                                                             : 0;
        // Skinned surfaces stay in one piece: a piece's box is taken from the stored positions and
        // would no longer fit once bones move the vertices.
        if (g.indexed && (idx.size() / 3 > kChunkTriangles || shared) && !g.skinned && any) {
            bool finite = true;
            // NaN and infinity survive the addition, so one test covers all three coordinates. A
            // surface with such a vertex isn't cut, as cell_of would have to turn the value into
            // an int.
            for (const auto& p : s.positions) finite = finite && std::isfinite(p.x + p.y + p.z);
            if (finite)
                chunk_indices(s, idx, g, shared ? *shared : grid_for(s, idx, mesh.piece_size), shared != nullptr,
                              closed_tris, mesh.whole_parts);
        }
        if (g.chunks.empty()) g.closed = 3 * int(closed_tris);  // else each piece counts its own
        g.height_field = s.height_field;
        for (GpuSurface& c : g.chunks) c.height_field = s.height_field;
        // Taken after cutting, because overlap can add indices.
        g.count = g.indexed ? int(idx.size()) : int(nv / 3 * 3);
        // An empty surface still gets an entry, so positions match those in the mesh. Skipping it
        // would also make get() see a different surface count and upload again on every call.
        if (nv == 0 || g.count == 0) { g.count = 0; out.surfaces.push_back(g); continue; }

        // The vertex array is bound first because it records the attribute setup and the index
        // buffer bound while it is active.
        glGenVertexArrays(1, &g.vao);
        glBindVertexArray(g.vao);
        glGenBuffers(1, &g.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        if (g.skinned) {
            std::vector<SkinVertex> vs(nv);
            for (size_t i = 0; i < nv; ++i) {
                fill_plain(s, i, vs[i].v);
                glm::vec4 w = s.weights[i];
                float sum = 0.0f;
                for (int k = 0; k < 4; ++k) {
                    int b = s.bones[i][k];
                    // Bone indices are stored in one byte, so anything above 255 is held at 255
                    // instead of wrapping to another bone.
                    vs[i].bones[k] = uint8_t(std::clamp(b, 0, 255));
                    vs[i].weights[k] = std::isfinite(w[k]) && w[k] > 0.0f ? w[k] : 0.0f;
                    sum += vs[i].weights[k];
                }
                // Unweighted vertices follow bone 0 instead of collapsing to the origin.
                if (sum < 1e-6f) { vs[i].weights[0] = 1.0f; sum = 1.0f; }
                // Makes the weights add up to 1 after bad ones were zeroed: 2, 1, 1, 0 becomes
                // 0.5, 0.25, 0.25, 0.
                for (int k = 0; k < 4; ++k) vs[i].weights[k] /= sum;
            }
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vs.size() * sizeof(SkinVertex)), vs.data(), GL_STATIC_DRAW);
            const size_t st = sizeof(SkinVertex);
            attrib(kAttrPosition, 3, GL_FLOAT, false, st, offsetof(PlainVertex, pos));
            attrib(kAttrNormal, 3, GL_FLOAT, false, st, offsetof(PlainVertex, normal));
            attrib(kAttrColor, 4, GL_UNSIGNED_BYTE, true, st, offsetof(PlainVertex, color));
            attrib(kAttrUv, 2, GL_FLOAT, false, st, offsetof(PlainVertex, uv));
            glEnableVertexAttribArray(kAttrBones);
            // The integer variant hands bone indices to the shader as integers;
            // glVertexAttribPointer would convert them to floats.
            glVertexAttribIPointer(kAttrBones, 4, GL_UNSIGNED_BYTE, GLsizei(st), reinterpret_cast<const void*>(offsetof(SkinVertex, bones)));
            attrib(kAttrWeights, 4, GL_FLOAT, false, st, offsetof(SkinVertex, weights));
        } else {
            std::vector<PlainVertex> vs(nv);
            for (size_t i = 0; i < nv; ++i) fill_plain(s, i, vs[i]);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vs.size() * sizeof(PlainVertex)), vs.data(), GL_STATIC_DRAW);
            const size_t st = sizeof(PlainVertex);
            attrib(kAttrPosition, 3, GL_FLOAT, false, st, offsetof(PlainVertex, pos));
            attrib(kAttrNormal, 3, GL_FLOAT, false, st, offsetof(PlainVertex, normal));
            attrib(kAttrColor, 4, GL_UNSIGNED_BYTE, true, st, offsetof(PlainVertex, color));
            attrib(kAttrUv, 2, GL_FLOAT, false, st, offsetof(PlainVertex, uv));
        }
        if (g.indexed) {
            glGenBuffers(1, &g.ibo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
            // Indices start at 0, so 65536 vertices reach at most 65535, which still fits 16 bits.
            if (nv <= 65536) {
                std::vector<uint16_t> i16(idx.begin(), idx.end());
                glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(i16.size() * 2), i16.data(), GL_STATIC_DRAW);
                g.index16 = true;
            } else {
                glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
            }
        }
        // Unbound so that later buffer or attribute calls elsewhere can't change this vertex
        // array.
        glBindVertexArray(0);
        // Each piece gets what a draw needs, so it can be drawn without its surface; this has to
        // happen before g is copied into the list.
        for (auto& c : g.chunks) {
            c.vao = g.vao; c.vbo = g.vbo; c.ibo = g.ibo;
            c.indexed = true; c.index16 = g.index16; c.vertex_count = g.vertex_count;
        }
        out.surfaces.push_back(g);
    }
    out.bounds = any ? Aabb{lo, hi - lo} : Aabb{};
    out.version = mesh.version();
}

const GpuMesh* GpuCache::get(const Mesh& mesh, uint64_t frame, const GpuMesh* grid_from) {
    if (!gl_available()) return nullptr;
    GpuMesh& m = map_[mesh.id()];
    // grid_from matters only when an upload takes place; passing a different grid for an unchanged
    // mesh leaves the existing pieces as they are.
    if (m.version != mesh.version() || m.surfaces.size() != mesh.surfaces.size()) upload(mesh, m, grid_from);
    // Stamped on every call, which keeps a mesh in use from being dropped by collect().
    m.last_used = frame;
    return &m;
}

} // namespace plat
