#include "platform/render/mesh_topology.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <glm/glm.hpp>

namespace plat {

namespace {

constexpr uint32_t kNone = 0xffffffffu;

uint32_t find_root(std::vector<uint32_t>& parent, uint32_t a) {
    while (parent[a] != a) {
        parent[a] = parent[parent[a]];
        a = parent[a];
    }
    return a;
}

// Corners at one position share an id (a box's faces have their own corners, with their own
// normals). Non-finite corners get none. An open-addressed table: this runs on every upload.
std::vector<uint32_t> weld(const std::vector<glm::vec3>& pos, uint32_t& count) {
    auto bits = [](float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return u == 0x80000000u ? 0u : u;  // -0 and +0 are one place
    };
    size_t cap = 16;
    while (cap < pos.size() * 2) cap <<= 1;
    std::vector<uint32_t> slot(cap, kNone);  // a vertex holding that place
    std::vector<uint32_t> id(pos.size(), kNone);
    count = 0;
    for (uint32_t i = 0; i < pos.size(); ++i) {
        const glm::vec3& p = pos[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) continue;
        const uint32_t x = bits(p.x), y = bits(p.y), z = bits(p.z);
        uint64_t h = (uint64_t(x) * 0x9e3779b97f4a7c15ull) ^ (uint64_t(y) * 0xc2b2ae3d27d4eb4full) ^ (uint64_t(z) * 0x165667b19e3779f9ull);
        h ^= h >> 29;
        for (size_t k = size_t(h) & (cap - 1);; k = (k + 1) & (cap - 1)) {
            const uint32_t o = slot[k];
            if (o == kNone) { slot[k] = i; id[i] = count++; break; }
            if (bits(pos[o].x) == x && bits(pos[o].y) == y && bits(pos[o].z) == z) { id[i] = id[o]; break; }
        }
    }
    return id;
}

bool piece_is_closed(const std::vector<glm::vec3>& pos, const std::vector<uint32_t>& idx,
                     const std::vector<uint32_t>& wid, const uint32_t* tris, size_t n, std::vector<uint64_t>& edges) {
    edges.clear();
    glm::dvec3 lo(pos[idx[size_t(tris[0]) * 3]]), hi = lo;
    for (size_t k = 0; k < n; ++k) {
        const size_t t = tris[k];
        const uint32_t w[3] = {wid[idx[t * 3]], wid[idx[t * 3 + 1]], wid[idx[t * 3 + 2]]};
        if (w[0] == w[1] || w[1] == w[2] || w[0] == w[2]) continue;  // draws nothing: no edges
        for (int e = 0; e < 3; ++e) {
            edges.push_back(uint64_t(w[e]) << 32 | w[(e + 1) % 3]);
            lo = glm::min(lo, glm::dvec3(pos[idx[t * 3 + size_t(e)]]));
            hi = glm::max(hi, glm::dvec3(pos[idx[t * 3 + size_t(e)]]));
        }
    }
    std::sort(edges.begin(), edges.end());
    for (size_t k = 0; k < edges.size(); ++k) {
        if (k > 0 && edges[k] == edges[k - 1]) return false;  // two triangles running one way
        const uint64_t rev = (edges[k] << 32) | (edges[k] >> 32);
        if (!std::binary_search(edges.begin(), edges.end(), rev)) return false;  // an open edge
    }
    // Outward faces enclose a positive volume; measured about the centre, in doubles.
    const glm::dvec3 c = (lo + hi) * 0.5;
    double vol = 0.0;
    for (size_t k = 0; k < n; ++k) {
        const size_t t = tris[k];
        if (wid[idx[t * 3]] == wid[idx[t * 3 + 1]] || wid[idx[t * 3 + 1]] == wid[idx[t * 3 + 2]] ||
            wid[idx[t * 3]] == wid[idx[t * 3 + 2]])
            continue;
        const glm::dvec3 a = glm::dvec3(pos[idx[t * 3]]) - c, b = glm::dvec3(pos[idx[t * 3 + 1]]) - c,
                         d = glm::dvec3(pos[idx[t * 3 + 2]]) - c;
        vol += glm::dot(a, glm::cross(b, d));
    }
    const glm::dvec3 ext = hi - lo;
    const double size = std::max(ext.x, std::max(ext.y, ext.z));
    return vol > 1e-9 * size * size * size;
}

} // namespace

std::vector<uint32_t> connected_pieces(const std::vector<glm::vec3>& pos, const std::vector<uint32_t>& idx,
                                       std::vector<uint32_t>* welded) {
    const size_t tris = idx.size() / 3;
    uint32_t nw = 0;
    std::vector<uint32_t> wid = weld(pos, nw);
    // Corners joined through the triangles that share them.
    std::vector<uint32_t> parent(nw);
    std::iota(parent.begin(), parent.end(), 0u);
    for (size_t t = 0; t < tris; ++t) {
        const uint32_t a = wid[idx[t * 3]], b = wid[idx[t * 3 + 1]], c = wid[idx[t * 3 + 2]];
        if (a == kNone || b == kNone || c == kNone) continue;
        for (uint32_t o : {b, c}) {
            const uint32_t ra = find_root(parent, a), ro = find_root(parent, o);
            if (ra != ro) parent[ro] = ra;
        }
    }
    std::vector<uint32_t> piece(tris, kNone);
    for (size_t t = 0; t < tris; ++t) {
        const uint32_t a = wid[idx[t * 3]], b = wid[idx[t * 3 + 1]], c = wid[idx[t * 3 + 2]];
        if (a != kNone && b != kNone && c != kNone) piece[t] = find_root(parent, a);
    }
    if (welded) *welded = std::move(wid);
    return piece;
}

std::vector<uint8_t> closed_solid_triangles(const std::vector<glm::vec3>& pos, const std::vector<uint32_t>& idx) {
    const size_t tris = idx.size() / 3;
    std::vector<uint8_t> mark(tris, 0);
    if (tris < 4) return mark;
    std::vector<uint32_t> wid;
    const std::vector<uint32_t> root = connected_pieces(pos, idx, &wid);
    // Per piece: its drawn triangles and its corners (ids are welded corner ids, below the
    // vertex count). A triangle with a non-finite corner spoils the pieces it touches.
    const size_t nw = pos.size();
    std::vector<uint32_t> size(nw, 0), corners(nw, 0), piece_of(nw, kNone);
    for (size_t t = 0; t < tris; ++t) {
        if (root[t] == kNone) continue;
        const uint32_t w[3] = {wid[idx[t * 3]], wid[idx[t * 3 + 1]], wid[idx[t * 3 + 2]]};
        if (w[0] != w[1] && w[1] != w[2] && w[0] != w[2]) ++size[root[t]];  // degenerate ones aside
        for (uint32_t x : w)
            if (piece_of[x] == kNone) { piece_of[x] = root[t]; ++corners[root[t]]; }
    }
    std::vector<uint8_t> spoiled(nw, 0);
    for (size_t t = 0; t < tris; ++t)
        if (root[t] == kNone)
            for (int k = 0; k < 3; ++k) {
                const uint32_t x = wid[idx[t * 3 + size_t(k)]];
                if (x != kNone && piece_of[x] != kNone) spoiled[piece_of[x]] = 1;
            }
    // A closed piece has an even number of triangles and, by Euler's formula, no more than
    // half as many corners plus two; open sheets and strips have more, and are passed over.
    auto may_close = [&](uint32_t r) {
        const uint32_t n = size[r];
        return !spoiled[r] && n >= 4 && n <= kMaxSolidTriangles && n % 2 == 0 && corners[r] <= n / 2 + 2;
    };
    // The small pieces' triangles, grouped by piece.
    std::vector<uint32_t> small;
    for (size_t t = 0; t < tris; ++t)
        if (root[t] != kNone && may_close(root[t])) small.push_back(uint32_t(t));
    std::stable_sort(small.begin(), small.end(), [&](uint32_t a, uint32_t b) { return root[a] < root[b]; });
    std::vector<uint64_t> edges;
    for (size_t k = 0; k < small.size();) {
        size_t e = k;
        while (e < small.size() && root[small[e]] == root[small[k]]) ++e;
        if (piece_is_closed(pos, idx, wid, &small[k], e - k, edges))
            for (size_t j = k; j < e; ++j) mark[small[j]] = 1;
        k = e;
    }
    return mark;
}

} // namespace plat
