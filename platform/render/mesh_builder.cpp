/*
 * Builds triangle surfaces one vertex at a time, or from ready-made arrays, and wraps them in
 * meshes. Attribute setters hold a current value that each added vertex copies, and an attribute
 * takes up storage only once it has been set. Between adding vertices and commit(), index() can
 * merge identical vertices and generate_normals() can derive normals; their order decides whether
 * shading comes out smooth or faceted. Committed and array-built surfaces pass through the same
 * clean-up, which leaves whole triangles, in-range indices and attribute arrays that are either
 * empty or as long as the positions.
 */
#include "platform/render/mesh_builder.h"

#include <bit>
#include <cmath>
#include <limits>

namespace plat {

namespace {

constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
const glm::vec3 kFallbackNormal(0.0f, 1.0f, 0.0f);

// -0 and +0 must land in the same bucket and compare equal; adding +0 folds them.
inline uint32_t fbits(float f) { return std::bit_cast<uint32_t>(f + 0.0f); }
inline uint32_t ibits(int i) { return static_cast<uint32_t>(i); }

// Compares bit patterns with the same conversion the hash uses, so vertices that compare equal
// also hash equal. There is no tolerance: values differing in the last bit stay separate.
template <class V, class F>
inline bool same_vec(const V& a, const V& b, F bits) {
    for (int k = 0; k < V::length(); ++k)
        if (bits(a[k]) != bits(b[k])) return false;
    return true;
}

// Each word gets its own odd multiplier and the products are summed, so the work is
// independent multiplies rather than one long dependent chain.
struct HashSum {
    uint64_t h = 0;
    uint64_t k = 0x9e3779b97f4a7c15ull;
    // The multiplier starts odd and the step is even, so it stays odd. Adding 1 lets a zero word
    // contribute, and the changing multiplier makes (1, 0) and (0, 1) hash differently.
    void add(uint32_t w) { h += (uint64_t(w) + 1) * k; k += 0x632be59bd9b4e01aull; }
    template <class V, class F> void vec(const V& v, F bits) {
        for (int i = 0; i < V::length(); ++i) add(bits(v[i]));
    }
    uint32_t done() const {
        uint64_t x = h;
        // Folds high bits into low ones, since callers use the low bits of the result as a slot
        // number.
        x ^= x >> 31; x *= 0xbf58476d1ce4e5b9ull; x ^= x >> 29;
        return static_cast<uint32_t>(x >> 32);
    }
};

inline uint32_t vertex_hash(const Surface& s, size_t i) {
    HashSum hs;
    hs.vec(s.positions[i], fbits);
    if (!s.normals.empty()) hs.vec(s.normals[i], fbits);
    if (!s.colors.empty()) hs.vec(s.colors[i], fbits);
    if (!s.uvs.empty()) hs.vec(s.uvs[i], fbits);
    if (!s.bones.empty()) hs.vec(s.bones[i], ibits);
    if (!s.weights.empty()) hs.vec(s.weights[i], fbits);
    return hs.done();
}

// Both surfaces carry the same set of attributes.
bool same_vertex(const Surface& a, size_t i, const Surface& b, size_t j) {
    if (!same_vec(a.positions[i], b.positions[j], fbits)) return false;
    if (!a.normals.empty() && !same_vec(a.normals[i], b.normals[j], fbits)) return false;
    if (!a.colors.empty() && !same_vec(a.colors[i], b.colors[j], fbits)) return false;
    if (!a.uvs.empty() && !same_vec(a.uvs[i], b.uvs[j], fbits)) return false;
    if (!a.bones.empty() && !same_vec(a.bones[i], b.bones[j], ibits)) return false;
    if (!a.weights.empty() && !same_vec(a.weights[i], b.weights[j], fbits)) return false;
    return true;
}

void copy_vertex(const Surface& from, size_t i, Surface& to) {
    to.positions.push_back(from.positions[i]);
    if (!from.normals.empty()) to.normals.push_back(from.normals[i]);
    if (!from.colors.empty()) to.colors.push_back(from.colors[i]);
    if (!from.uvs.empty()) to.uvs.push_back(from.uvs[i]);
    if (!from.bones.empty()) to.bones.push_back(from.bones[i]);
    if (!from.weights.empty()) to.weights.push_back(from.weights[i]);
}

// Gives a unit vector, or straight up when there is no usable direction. The negated test also
// catches a NaN length, and the fallback is not flipped.
glm::vec3 unit_or_fallback(const glm::vec3& v, bool flip) {
    float len = glm::length(v);
    if (!(len > 0.0f) || !std::isfinite(len)) return kFallbackNormal;
    glm::vec3 n = v / len;
    if (!std::isfinite(n.x) || !std::isfinite(n.y) || !std::isfinite(n.z)) return kFallbackNormal;
    return flip ? -n : n;
}

template <class T>
void fit(std::vector<T>& a, size_t n) {
    // An array of the wrong length cannot be matched to vertices, so it is dropped whole; empty
    // already means the attribute is absent.
    if (!a.empty() && a.size() != n) a.clear();
}

// Gives vertices added before an attribute was first set a default value, so the array lines up
// with positions. It also takes over their capacity, so an earlier reserve() still helps.
template <class T>
void backfill(std::vector<T>& a, size_t n, size_t cap, const T& def) {
    a.reserve(cap);
    a.assign(n, def);
}

} // namespace

void MeshBuilder::begin() {
    s_ = Surface{};
    material_.reset();
    color_ = glm::vec4(1.0f);
    normal_ = kFallbackNormal;
    uv_ = glm::vec2(0.0f);
    bones_ = glm::ivec4(0);
    weights_ = glm::vec4(0.0f);
    has_color_ = has_normal_ = has_uv_ = has_bones_ = has_weights_ = false;
}

// Only attributes already in use are reserved here; one switched on later picks up the capacity in
// backfill().
void MeshBuilder::reserve(size_t vertices, size_t indices) {
    s_.positions.reserve(vertices);
    if (has_normal_) s_.normals.reserve(vertices);
    if (has_color_) s_.colors.reserve(vertices);
    if (has_uv_) s_.uvs.reserve(vertices);
    if (has_bones_) s_.bones.reserve(vertices);
    if (has_weights_) s_.weights.reserve(vertices);
    if (indices) s_.indices.reserve(indices);
}

// The first call turns the attribute on for the whole surface. With three vertices already added,
// those three become white and c applies from the fourth on. The other setters work the same way
// with their own defaults.
void MeshBuilder::set_color(const glm::vec4& c) {
    if (!has_color_) { backfill(s_.colors, s_.positions.size(), s_.positions.capacity(), glm::vec4(1.0f)); has_color_ = true; }
    color_ = c;
}

void MeshBuilder::set_normal(const glm::vec3& n) {
    if (!has_normal_) { backfill(s_.normals, s_.positions.size(), s_.positions.capacity(), kFallbackNormal); has_normal_ = true; }
    normal_ = n;
}

void MeshBuilder::set_uv(const glm::vec2& uv) {
    if (!has_uv_) { backfill(s_.uvs, s_.positions.size(), s_.positions.capacity(), glm::vec2(0.0f)); has_uv_ = true; }
    uv_ = uv;
}

void MeshBuilder::set_bones(const glm::ivec4& b) {
    if (!has_bones_) { backfill(s_.bones, s_.positions.size(), s_.positions.capacity(), glm::ivec4(0)); has_bones_ = true; }
    bones_ = b;
}

void MeshBuilder::set_weights(const glm::vec4& w) {
    if (!has_weights_) { backfill(s_.weights, s_.positions.size(), s_.positions.capacity(), glm::vec4(0.0f)); has_weights_ = true; }
    weights_ = w;
}

void MeshBuilder::add_vertex(const glm::vec3& p) {
    s_.positions.push_back(p);
    if (has_normal_) s_.normals.push_back(normal_);
    if (has_color_) s_.colors.push_back(color_);
    if (has_uv_) s_.uvs.push_back(uv_);
    if (has_bones_) s_.bones.push_back(bones_);
    if (has_weights_) s_.weights.push_back(weights_);
}

// Not range-checked here, so an index may be added before its vertex; index() and commit() drop
// triangles that still point past the end.
void MeshBuilder::add_index(uint32_t i) { s_.indices.push_back(i); }

// Merges vertices whose attributes all match and rewrites the surface as indexed, keeping triangle
// and corner order. Corners A B C A C D become four vertices with indices 0 1 2 0 2 3. Vertices
// that no kept triangle uses are left out. Run it before generate_normals() for smooth shading;
// run after, differing face normals keep corners apart.
void MeshBuilder::index() {
    const size_t nv = s_.positions.size();
    if (nv == 0) return;
    const bool had_indices = !s_.indices.empty();
    const size_t corners = had_indices ? (s_.indices.size() / 3) * 3 : (nv / 3) * 3;

    Surface out;
    out.positions.reserve(nv);
    if (!s_.normals.empty()) out.normals.reserve(nv);
    if (!s_.colors.empty()) out.colors.reserve(nv);
    if (!s_.uvs.empty()) out.uvs.reserve(nv);
    if (!s_.bones.empty()) out.bones.reserve(nv);
    if (!s_.weights.empty()) out.weights.reserve(nv);
    out.indices.reserve(corners);

    // Open addressing over the merged vertices. An entry holds a 32-bit hash next to the
    // vertex number, so probes rarely touch vertex data and growing needs no rehashing.
    // The table starts small and grows with the merged count, so it stays in cache.
    constexpr uint64_t kEmpty = ~0ull;
    size_t cap = 1024;
    std::vector<uint64_t> table(cap, kEmpty);
    // Indexed input may name a vertex many times: remember its answer. A plain list
    // names each vertex once and needs no such memory.
    std::vector<uint32_t> remap(had_indices ? nv : 0, kNone);
    auto remember = [&](uint32_t v, uint32_t id) {
        if (had_indices) remap[v] = id;
        return id;
    };

    // Doubles the table. The stored entries are already distinct, so each one only needs the first
    // free slot for its hash, with no vertex comparison.
    auto grow = [&]() {
        std::vector<uint64_t> bigger(cap * 2, kEmpty);
        const size_t m = cap * 2 - 1;
        for (uint64_t e : table) {
            if (e == kEmpty) continue;
            size_t slot = (e >> 32) & m;
            while (bigger[slot] != kEmpty) slot = (slot + 1) & m;
            bigger[slot] = e;
        }
        table.swap(bigger);
        cap *= 2;
    };

    // Shared corners of a grid or strip come close together; a small cache of recent
    // matches answers most of them without a cache miss into the big table.
    constexpr size_t kRecent = 1u << 15;
    std::vector<uint64_t> recent(kRecent, kEmpty);

    // Maps an input vertex to its merged number, trying the cheapest source first: the remembered
    // answer, the recent cache, then the table. Only when all miss is the vertex appended to out.
    auto merged = [&](uint32_t v) -> uint32_t {
        if (had_indices && remap[v] != kNone) return remap[v];
        const uint32_t h = vertex_hash(s_, v);
        uint64_t& r = recent[h & (kRecent - 1)];
        // Different vertices can share a hash, so a match is confirmed against the real
        // attributes.
        if (r != kEmpty && uint32_t(r >> 32) == h && same_vertex(s_, v, out, uint32_t(r)))
            return remember(v, uint32_t(r));
        const size_t mask = cap - 1;
        size_t slot = h & mask;
        // Linear probing ends because grow() keeps at least a quarter of the slots free.
        while (table[slot] != kEmpty) {
            uint64_t e = table[slot];
            if (uint32_t(e >> 32) == h && same_vertex(s_, v, out, uint32_t(e))) {
                r = e;
                return remember(v, uint32_t(e));
            }
            slot = (slot + 1) & mask;
        }
        const uint32_t id = static_cast<uint32_t>(out.positions.size());
        copy_vertex(s_, v, out);
        // An empty slot ended the probe, so the new entry goes there, and into the recent cache,
        // where it replaces whatever shared that place.
        table[slot] = r = (uint64_t(h) << 32) | id;
        // Grows above three quarters full: with 1024 slots, 768 vertices fit (3072 is not above
        // 3072) and the 769th triggers it. The slot number is stale afterwards, so nothing below
        // may use it.
        if ((size_t(id) + 1) * 4 > cap * 3) grow();
        return remember(v, id);
    };

    for (size_t c = 0; c < corners; c += 3) {
        uint32_t a, b, d;
        if (had_indices) {
            a = s_.indices[c]; b = s_.indices[c + 1]; d = s_.indices[c + 2];
            // Checked before any corner is merged, so a dropped triangle leaves no orphan vertices
            // behind.
            if (a >= nv || b >= nv || d >= nv) continue;
        } else {
            a = static_cast<uint32_t>(c); b = a + 1; d = a + 2;
        }
        out.indices.push_back(merged(a));
        out.indices.push_back(merged(b));
        out.indices.push_back(merged(d));
    }
    // The new surface starts with default settings, so the name is carried over by hand; the
    // material waits in material_ until commit().
    out.name = std::move(s_.name);
    s_ = std::move(out);
}

// Replaces any existing normals. A plain list gets one flat normal per triangle; an indexed
// surface gets shared normals averaged over the faces that meet at each vertex. flip negates the
// normals but leaves the winding alone.
void MeshBuilder::generate_normals(bool flip) {
    const size_t nv = s_.positions.size();
    if (nv == 0) return;
    const auto& P = s_.positions;
    std::vector<glm::vec3>& N = s_.normals;
    // Vertices outside any whole, valid triangle keep this fallback.
    N.assign(nv, kFallbackNormal);
    if (s_.indices.empty()) {
        const size_t corners = (nv / 3) * 3;
        for (size_t i = 0; i < corners; i += 3) {
            glm::vec3 n = unit_or_fallback(glm::cross(P[i + 1] - P[i], P[i + 2] - P[i]), flip);
            N[i] = N[i + 1] = N[i + 2] = n;
        }
    } else {
        std::vector<glm::vec3> acc(nv, glm::vec3(0.0f));
        const size_t corners = (s_.indices.size() / 3) * 3;
        for (size_t i = 0; i < corners; i += 3) {
            uint32_t a = s_.indices[i], b = s_.indices[i + 1], c = s_.indices[i + 2];
            if (a >= nv || b >= nv || c >= nv) continue;
            // Unnormalised cross product weights each face by its area.
            glm::vec3 f = glm::cross(P[b] - P[a], P[c] - P[a]);
            acc[a] += f; acc[b] += f; acc[c] += f;
        }
        // Faces that cancel out, or a vertex with no faces, sum to zero and end up with the
        // fallback.
        for (size_t v = 0; v < nv; ++v) N[v] = unit_or_fallback(acc[v], flip);
    }
    // Later vertices must now append a normal too, or the array would fall behind positions.
    has_normal_ = true;
}

// Appends the finished surface to the given mesh, or to a new one when it is null, then resets the
// builder for the next surface. One mesh can gather several surfaces by passing the result back
// in.
MeshRef MeshBuilder::commit(MeshRef into) {
    sanitize_surface(s_);
    s_.material = material_;
    MeshRef mesh = into ? std::move(into) : std::make_shared<Mesh>();
    mesh->surfaces.push_back(std::move(s_));
    // Moves the version on, so cached bounds and the GPU copy refresh when an existing mesh gains
    // a surface.
    mesh->mark_dirty();
    begin();
    return mesh;
}

// Lengths are matched first, so the trimming below works on arrays that agree with positions.
// Nothing is reported; bad parts simply disappear.
void sanitize_surface(Surface& s) {
    const size_t nv = s.positions.size();
    fit(s.normals, nv);
    fit(s.colors, nv);
    fit(s.uvs, nv);
    fit(s.bones, nv);
    fit(s.weights, nv);
    if (s.indices.empty()) {
        // A list of 8 vertices is cut to 6, dropping the incomplete last triangle.
        const size_t n3 = (nv / 3) * 3;
        if (n3 != nv) {
            s.positions.resize(n3);
            if (!s.normals.empty()) s.normals.resize(n3);
            if (!s.colors.empty()) s.colors.resize(n3);
            if (!s.uvs.empty()) s.uvs.resize(n3);
            if (!s.bones.empty()) s.bones.resize(n3);
            if (!s.weights.empty()) s.weights.resize(n3);
        }
        return;
    }
    const size_t ni = (s.indices.size() / 3) * 3;
    size_t w = 0;
    for (size_t i = 0; i < ni; i += 3) {
        uint32_t a = s.indices[i], b = s.indices[i + 1], c = s.indices[i + 2];
        if (a >= nv || b >= nv || c >= nv) continue;
        // Compacts in place: w never passes i, and the three indices were read beforehand, so no
        // unread index is overwritten.
        s.indices[w++] = a; s.indices[w++] = b; s.indices[w++] = c;
    }
    s.indices.resize(w);
    // No indices would read as a plain list; with nothing left to draw, keep nothing.
    if (w == 0) {
        s.positions.clear(); s.normals.clear(); s.colors.clear();
        s.uvs.clear(); s.bones.clear(); s.weights.clear();
    }
}

// Takes the arrays by value, so callers can move them in without copying. An attribute of the
// wrong length is silently left out of the result.
Surface from_arrays(std::vector<glm::vec3> positions, std::vector<glm::vec3> normals,
                    std::vector<glm::vec4> colors, std::vector<glm::vec2> uvs,
                    std::vector<uint32_t> indices, std::vector<glm::ivec4> bones,
                    std::vector<glm::vec4> weights, MaterialRef material) {
    Surface s;
    s.positions = std::move(positions);
    s.normals = std::move(normals);
    s.colors = std::move(colors);
    s.uvs = std::move(uvs);
    s.indices = std::move(indices);
    s.bones = std::move(bones);
    s.weights = std::move(weights);
    s.material = std::move(material);
    sanitize_surface(s);
    return s;
}

// The surface goes in as given, without clean-up; from_arrays() returns one that has already had
// it.
MeshRef mesh_from_surface(Surface s) {
    auto mesh = std::make_shared<Mesh>();
    mesh->surfaces.push_back(std::move(s));
    mesh->mark_dirty();
    return mesh;
}

} // namespace plat
