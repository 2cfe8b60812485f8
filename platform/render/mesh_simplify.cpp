/*
 * Vertices are sorted into grid cells by bone and scaled position, and each cell then splits into
 * one output vertex per normal direction found in it. The vertex pass only gathers sums, so
 * positions and normals are not final until the loop after it has divided them. The triangle pass
 * needs both maps filled by the vertex pass: vcell tells whether a triangle has collapsed, vcorner
 * gives the output indices. The result is indexed even when the input is a plain list.
 */
#include "platform/render/mesh_simplify.h"
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace plat {

namespace {

struct CellKey {
    int bone, x, y, z;
    bool operator==(const CellKey&) const = default;
};
struct CellHash {
    size_t operator()(const CellKey& k) const {
        uint64_t h = uint64_t(uint32_t(k.bone)) * 0x9e3779b97f4a7c15ull;
        h ^= (uint64_t(uint32_t(k.x)) + 0x7f4a7c15ull + (h << 6) + (h >> 2)) * 0xbf58476d1ce4e5b9ull;
        h ^= (uint64_t(uint32_t(k.y)) + 0x94d049bbull + (h << 6) + (h >> 2)) * 0x94d049bb133111ebull;
        h ^= (uint64_t(uint32_t(k.z)) + (h << 6) + (h >> 2));
        return size_t(h);
    }
};

// Which way a normal mostly faces: a box's faces fall apart, a smooth patch's corners mostly not.
int facing(const glm::vec3& n) {
    const glm::vec3 a = glm::abs(n);
    // Written as a negation so that a NaN normal lands in class 6 together with a zero one.
    if (!(a.x + a.y + a.z > 0.0f)) return 6;
    if (a.x >= a.y && a.x >= a.z) return n.x > 0 ? 0 : 1;
    if (a.y >= a.z) return n.y > 0 ? 2 : 3;
    return n.z > 0 ? 4 : 5;
}

struct Tri {
    uint32_t a, b, c;
    bool operator==(const Tri&) const = default;
};
struct TriHash {
    size_t operator()(const Tri& t) const {
        // The corner indices are merely borrowed as cell coordinates here; a collision costs time
        // only, since equality compares all three.
        return CellHash{}(CellKey{int(t.a), int(t.b), int(t.c), 0});
    }
};

// floor rather than truncation: -0.5 goes to cell -1, where a plain cast would join it with 0.5 in
// cell 0. The clamp keeps large values inside int.
int grid(float v) { return int(std::floor(std::clamp(v, -1e9f, 1e9f))); }

} // namespace

float matrix_scale(const glm::mat4& m) {
    // A uniform scale of 2 has determinant 8 and gives 2. The absolute value lets a mirrored
    // matrix count like its unmirrored twin, and a flattened one falls back to 1.
    const float d = std::fabs(glm::determinant(glm::mat3(m)));
    return std::isfinite(d) && d > 0.0f ? std::cbrt(d) : 1.0f;
}

Surface cluster_surface(const Surface& s, float cell, const std::vector<float>& bone_scale) {
    const size_t nv = s.positions.size();
    if (!(cell > 0.0f) || !std::isfinite(cell) || nv == 0) return s;
    // An attribute array whose length differs from the position count is treated as absent and
    // left out of the copy.
    const bool has_n = s.normals.size() == nv, has_c = s.colors.size() == nv, has_uv = s.uvs.size() == nv;
    const bool has_b = s.bones.size() == nv, has_w = s.weights.size() == nv;

    std::unordered_map<CellKey, uint32_t, CellHash> cells;
    std::vector<glm::vec3> cell_sum;
    std::vector<float> cell_count;
    // UINT32_MAX stays on vertices skipped for a non-finite position, and the triangle pass drops
    // whatever uses them.
    std::vector<uint32_t> vcell(nv, UINT32_MAX), vcorner(nv, UINT32_MAX);
    std::unordered_map<uint64_t, uint32_t> corners;
    std::vector<uint32_t> corner_cell;

    Surface out;
    out.material = s.material;
    out.name = s.name;
    out.cast_shadow = s.cast_shadow;
    out.height_field = s.height_field;
    out.rigid = s.rigid;
    for (size_t v = 0; v < nv; ++v) {
        const glm::vec3& p = s.positions[v];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) continue;
        const int bone = has_b ? s.bones[v].x : 0;
        float scale = bone >= 0 && size_t(bone) < bone_scale.size() ? bone_scale[size_t(bone)] : 1.0f;
        if (!(scale > 0.0f) || !std::isfinite(scale)) scale = 1.0f;
        // Positions are in the bone's space, so the cell shrinks as the bone's scale grows: cell
        // 0.5 with scale 2 multiplies by 4, a local width of 0.25 that spans 0.5 in the world.
        const glm::vec3 q = p * (scale / cell);
        const CellKey key{bone, grid(q.x), grid(q.y), grid(q.z)};
        auto [it, fresh] = cells.try_emplace(key, uint32_t(cell_sum.size()));
        if (fresh) {
            cell_sum.emplace_back(0.0f);
            cell_count.push_back(0.0f);
        }
        const uint32_t c = it->second;
        cell_sum[c] += p;
        cell_count[c] += 1.0f;
        vcell[v] = c;
        const int f = has_n ? facing(s.normals[v]) : 6;
        // Facings run from 0 to 6, so eight keys per cell never overlap: cell 3 with facing 5 is
        // 29, and cell 4 starts at 32.
        auto [ct, new_corner] = corners.try_emplace(uint64_t(c) * 8u + uint64_t(f), uint32_t(out.positions.size()));
        if (new_corner) {
            corner_cell.push_back(c);
            out.positions.push_back(p);
            if (has_n) out.normals.emplace_back(0.0f);
            if (has_c) out.colors.push_back(s.colors[v]);
            if (has_uv) out.uvs.push_back(s.uvs[v]);
            if (has_b) out.bones.push_back(s.bones[v]);
            if (has_w) out.weights.push_back(s.weights[v]);
        }
        vcorner[v] = ct->second;
        if (has_n) out.normals[ct->second] += s.normals[v];
    }
    for (size_t k = 0; k < out.positions.size(); ++k) {
        const uint32_t c = corner_cell[k];
        out.positions[k] = cell_sum[c] / cell_count[c];
        if (has_n) {
            const float len = glm::length(out.normals[k]);
            // Class 6 sums have zero or NaN length; both fail the comparison and get the upward
            // default.
            out.normals[k] = len > 1e-12f ? out.normals[k] / len : glm::vec3(0.0f, 1.0f, 0.0f);
        }
    }

    // A triangle is kept while its corners lie in three cells; one met twice (the same corners,
    // turned the same way) is kept once.
    std::unordered_set<Tri, TriHash> seen;
    const size_t corners_in = s.face_corner_count();
    for (size_t t = 0; t + 2 < corners_in; t += 3) {
        uint32_t v[3];
        bool ok = true;
        for (int i = 0; i < 3; ++i) {
            v[i] = s.indices.empty() ? uint32_t(t + size_t(i)) : s.indices[t + size_t(i)];
            // The range test must come first, as it guards the vcell lookup.
            ok = ok && v[i] < nv && vcell[v[i]] != UINT32_MAX;
        }
        if (!ok) continue;
        // Cells are compared, not output vertices: two corners of one cell with different facings
        // have different indices but the same position, so the triangle would have no area.
        if (vcell[v[0]] == vcell[v[1]] || vcell[v[1]] == vcell[v[2]] || vcell[v[0]] == vcell[v[2]]) continue;
        uint32_t k[3] = {vcorner[v[0]], vcorner[v[1]], vcorner[v[2]]};
        // Rotating the smallest index to the front keeps the winding: (7,2,5) and (5,7,2) both
        // become (2,5,7), while the reverse (7,5,2) becomes (2,7,5) and survives as a separate
        // back face.
        const int lo = k[0] < k[1] ? (k[0] < k[2] ? 0 : 2) : (k[1] < k[2] ? 1 : 2);
        if (!seen.insert(Tri{k[lo], k[(lo + 1) % 3], k[(lo + 2) % 3]}).second) continue;
        out.indices.insert(out.indices.end(), {k[0], k[1], k[2]});
    }
    // No indices would read as a plain triangle list of the corners left.
    if (out.indices.empty()) {
        out.positions.clear(); out.normals.clear(); out.colors.clear();
        out.uvs.clear(); out.bones.clear(); out.weights.clear();
    }
    return out;
}

} // namespace plat
