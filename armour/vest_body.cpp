#include "armour/vest_body.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include "armour/body_frame.h"
#include "armour/lines.h"
#include "platform/skeleton.h"

namespace game::Art {

using namespace plat;

namespace {

constexpr float kSnap = 0.03f;      // layer edges this near a cut plane end on it
constexpr float kRimDepth = 0.01f;
constexpr int kMinKept = 20;

bool finite3(const vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

ClipVertex lerp_cut(const ClipVertex& a, const ClipVertex& b, float t, int axis, float plane) {
    ClipVertex o;
    o.pos = a.pos + (b.pos - a.pos) * t;
    o.pos[axis] = plane;
    const vec3 n = a.normal + (b.normal - a.normal) * t;
    const float l = glm::length(n);
    o.normal = l > 1e-12f ? n / l : a.normal;
    o.uv = a.uv + (b.uv - a.uv) * t;
    o.bones = a.bones;
    o.weights = a.weights;
    return o;
}

// One Sutherland-Hodgman step: writes at most 2n vertices to out and returns their count.
int clip_step(const ClipVertex* in, int n, ClipVertex* out, float plane, bool keep_below, int axis) {
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const ClipVertex& a = in[i];
        const ClipVertex& b = in[(i + 1) % n];
        const float da = a.pos[axis], db = b.pos[axis];
        const bool ia = keep_below ? da <= plane : da >= plane, ib = keep_below ? db <= plane : db >= plane;
        if (ia) out[m++] = a;
        if (ia != ib && std::fabs(db - da) >= 1e-6f) out[m++] = lerp_cut(a, b, (plane - da) / (db - da), axis, plane);
    }
    return m;
}

struct Window {
    float top, bottom, lo_x, hi_x;
};

// A triangle cut by the four planes of the band and the window has at most seven corners.
struct Piece {
    std::array<ClipVertex, 8> v;
    int n = 0;
};

// Cuts one triangle to the band and the lateral window.
void cut_to_window(Piece& p, const Window& w) {
    auto inside = [&](const ClipVertex& c) {
        return c.pos.z <= w.top && c.pos.z >= w.bottom && c.pos.x <= w.hi_x && c.pos.x >= w.lo_x;
    };
    if (inside(p.v[0]) && inside(p.v[1]) && inside(p.v[2])) return;   // most triangles: nothing to cut
    std::array<ClipVertex, 8> tmp;
    p.n = clip_step(p.v.data(), p.n, tmp.data(), w.top, true, 2);
    if (p.n >= 3) p.n = clip_step(tmp.data(), p.n, p.v.data(), w.bottom, false, 2);
    else return;
    if (p.n >= 3) p.n = clip_step(p.v.data(), p.n, tmp.data(), w.hi_x, true, 0);
    else return;
    if (p.n >= 3) p.n = clip_step(tmp.data(), p.n, p.v.data(), w.lo_x, false, 0);
}

std::shared_ptr<StandardMaterial> layer_material(const vec4& col, float rough, float spec) {
    auto m = std::make_shared<StandardMaterial>();
    m->albedo = col;
    m->roughness = rough;
    m->metallic = 0.0f;
    m->specular = spec;
    m->two_sided = true;
    return m;
}

// The bone named like `name` on the other side ("Bip01 L Clavicle" <-> "Bip01 R Clavicle"),
// or the bone itself when it has no side.
int twin_bone(const Skeleton3D& skel, int bone) {
    std::string n = skel.get_bone_name(bone);
    const size_t l = n.find(" L "), r = n.find(" R ");
    if (l != std::string::npos) n[l + 1] = 'R';
    else if (r != std::string::npos) n[r + 1] = 'L';
    else return bone;
    const int t = skel.find_bone(n);
    return t >= 0 ? t : bone;
}

// A layer vertex exactly as copied from the body: the corners that neighbouring triangles share
// are one vertex of the layer, as they are of the body.
struct VertexKey {
    std::array<uint32_t, 16> bits{};
    explicit VertexKey(const ClipVertex& v) {
        const float f[12] = {v.pos.x, v.pos.y, v.pos.z, v.normal.x, v.normal.y, v.normal.z,
                             v.uv.x, v.uv.y, v.weights.x, v.weights.y, v.weights.z, v.weights.w};
        std::memcpy(bits.data(), f, sizeof f);
        for (int q = 0; q < 4; ++q) bits[size_t(12 + q)] = uint32_t(v.bones[q]);
    }
    bool operator==(const VertexKey& o) const { return bits == o.bits; }
};
struct VertexKeyHash {
    size_t operator()(const VertexKey& k) const {
        uint64_t h = 1469598103934665603ull;
        for (uint32_t b : k.bits) h = (h ^ b) * 1099511628211ull;
        return size_t(h);
    }
};

// A corner's place to a hundredth of a millimetre: two polygons cut from neighbouring
// triangles meet at the same place, whichever way each cut its shared edge.
using Corner = std::array<int64_t, 3>;
Corner corner_of(const vec3& p) {
    return {std::llround(double(p.x) * 1e5), std::llround(double(p.y) * 1e5), std::llround(double(p.z) * 1e5)};
}
struct EdgeHash {
    size_t operator()(const std::pair<Corner, Corner>& e) const {
        uint64_t h = 1469598103934665603ull;
        for (const Corner* c : {&e.first, &e.second})
            for (int64_t v : *c) h = (h ^ uint64_t(v)) * 1099511628211ull;
        return size_t(h);
    }
};

// The layer's outline: every polygon edge that no other polygon of the layer shares (by the
// places of its two corners, as two polygons cut along one edge may place a cut corner a hair
// apart), as (lower, higher) vertex index in the order first met. Only these get a rim strip;
// an edge between two polygons lies inside the layer, where a strip would only be drawn over.
std::vector<std::pair<uint32_t, uint32_t>> outline_edges(const std::vector<uint32_t>& corners,
                                                         const std::vector<std::pair<uint32_t, uint32_t>>& polys,
                                                         const std::vector<vec3>& pos) {
    std::vector<std::pair<uint32_t, uint32_t>> edges;
    auto edge = [](uint32_t a, uint32_t b) { return std::make_pair(std::min(a, b), std::max(a, b)); };
    for (const auto& [first, count] : polys) {
        for (uint32_t k = 0; k + 1 < count; ++k) edges.push_back(edge(corners[first + k], corners[first + k + 1]));
        edges.push_back(edge(corners[first], corners[first + count - 1]));
    }
    auto key = [&](const std::pair<uint32_t, uint32_t>& e) {
        Corner a = corner_of(pos[e.first]), b = corner_of(pos[e.second]);
        if (b < a) std::swap(a, b);
        return std::make_pair(a, b);
    };
    std::unordered_map<std::pair<Corner, Corner>, int, EdgeHash> uses;
    uses.reserve(edges.size());
    for (const auto& e : edges) ++uses[key(e)];
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (const auto& e : edges)
        if (uses[key(e)] == 1) out.push_back(e);
    return out;
}

} // namespace

std::vector<ClipVertex> _clip_poly(const std::vector<ClipVertex>& poly, float plane_z, bool keep_below, int axis) {
    if (poly.size() < 3) return poly;
    std::vector<ClipVertex> out(poly.size() * 2);
    out.resize(size_t(clip_step(poly.data(), int(poly.size()), out.data(), plane_z, keep_below, std::clamp(axis, 0, 2))));
    return out;
}

vec4 rim_colour(const vec4& col) {
    return vec4(std::min(1.0f, 3.2f * col.r + 0.015f), std::min(1.0f, 3.2f * col.g + 0.015f),
                std::min(1.0f, 3.2f * col.b + 0.015f), col.a);
}

std::unique_ptr<SkinnedMeshInstance3D> build_vest_body(const Skeleton3D* skel, const MeshInstance3D* body_mi,
                                                       const vec4& col, const VestBodyCut& cut) {
    if (!body_mi || !body_mi->mesh || !skel) return nullptr;
    const int b2 = skel->find_bone(CHEST_BONE), b1 = skel->find_bone(MID_BONE);
    if (b2 < 0 || b1 < 0) return nullptr;
    const BodyFrame frame = body_frame(skel, body_mi);
    const vec3 c = *bone_vertex_position(skel, frame, CHEST_BONE);
    const vec3 mid = *bone_vertex_position(skel, frame, MID_BONE);
    float top = c.z + 0.16f, bottom = mid.z - 0.1f;
    if (auto clav = bone_vertex_position(skel, frame, CLAVICLE_BONE); clav && clav->z > c.z) top = clav->z - 0.012f;
    if (cut.zb_over) bottom = *cut.zb_over;
    if (cut.zt_over) top = *cut.zt_over;
    const float hw = cut.hw_over && *cut.hw_over > 0.0f ? *cut.hw_over : 0.15f;
    print_line("VESTBODY z=" + s3(bottom) + ".." + s3(top) + " hw=" + str(hw));

    Window win{top, bottom, c.x - hw, c.x + hw};
    if (cut.xmin > 0.0f) win.lo_x = c.x + cut.xmin;
    const BoneSlots slots(skel, body_mi);

    Surface layer;
    std::vector<uint32_t> corners;                      // every polygon's layer vertices, polygon after polygon
    std::vector<std::pair<uint32_t, uint32_t>> polys;   // first corner, count
    std::vector<vec3> cut_pos;                          // each layer vertex before the push
    std::unordered_map<VertexKey, uint32_t, VertexKeyHash> shared;
    size_t total = 0, kept = 0;
    std::vector<char> eligible;
    Piece piece;
    for (const Surface& s : body_mi->mesh->surfaces) {
        const size_t n = s.positions.size();
        if (s.normals.size() < n || !has_skin_arrays(s) || s.indices.size() < 3) continue;
        eligible.assign(n, 0);
        for (size_t v = 0; v < n; ++v)
            eligible[v] = std::fabs(s.positions[v].x - c.x) <= hw && s.normals[v].y < cut.normmax &&
                          finite3(s.normals[v]) && sound_vertex(slots, s, v);
        const bool has_uv = s.uvs.size() >= n;
        for (size_t t = 0; t + 2 < s.indices.size(); t += 3) {
            ++total;
            const uint32_t i0 = s.indices[t], i1 = s.indices[t + 1], i2 = s.indices[t + 2];
            if (i0 >= n || i1 >= n || i2 >= n || !eligible[i0] || !eligible[i1] || !eligible[i2]) continue;
            const uint32_t ids[3] = {i0, i1, i2};
            for (int k = 0; k < 3; ++k) {
                const uint32_t i = ids[k];
                ClipVertex& cv = piece.v[size_t(k)];
                cv = ClipVertex{s.positions[i], s.normals[i], has_uv ? s.uvs[i] : vec2(0.0f), s.bones[i], s.weights[i]};
                // Slots without weight may hold anything; point them at slot 0 so none reads past the skin.
                for (int q = 0; q < 4; ++q)
                    if (cv.weights[q] <= 0.0f && slots.bone(cv.bones[q]) < 0) cv.bones[q] = 0;
            }
            piece.n = 3;
            cut_to_window(piece, win);
            if (piece.n < 3) continue;
            const uint32_t first = uint32_t(corners.size());
            for (int k = 0; k < piece.n; ++k) {
                const ClipVertex& v = piece.v[size_t(k)];
                auto [at, added] = shared.try_emplace(VertexKey(v), uint32_t(layer.positions.size()));
                corners.push_back(at->second);
                if (!added) continue;
                cut_pos.push_back(v.pos);
                layer.positions.push_back(v.pos + v.normal * cut.push);
                layer.normals.push_back(v.normal);
                layer.uvs.push_back(v.uv);
                layer.bones.push_back(v.bones);
                layer.weights.push_back(v.weights);
            }
            const uint32_t count = uint32_t(piece.n);
            for (uint32_t k = 1; k + 1 < count; ++k)
                layer.indices.insert(layer.indices.end(), {corners[first], corners[first + k], corners[first + k + 1]});
            kept += count - 2;
            polys.push_back({first, count});
        }
    }
    print_line("VESTBODY tris=" + str(int(kept)) + "/" + str(int(total)));
    if (kept < size_t(kMinKept)) {
        print_line("VESTBODY FAIL too few triangles");
        return nullptr;
    }

    const std::vector<std::pair<uint32_t, uint32_t>> rim = outline_edges(corners, polys, cut_pos);
    for (vec3& p : layer.positions) {
        if (p.z > top - kSnap) p.z = top;
        if (p.z < bottom + kSnap) p.z = bottom;
    }

    Surface strip;
    strip.positions.reserve(rim.size() * 4);
    for (const auto& [i, j] : rim) {
        const vec3 pi = layer.positions[i], pj = layer.positions[j], ni = layer.normals[i], nj = layer.normals[j];
        const vec3 sum = ni + nj;
        const vec3 n = glm::length(sum) > 1e-9f ? glm::normalize(sum) : ni;
        const uint32_t base = uint32_t(strip.positions.size());
        for (const vec3& p : {pi, pj, pj - kRimDepth * nj, pi - kRimDepth * ni}) {
            strip.positions.push_back(p);
            strip.normals.push_back(n);
            strip.uvs.push_back(vec2(0.0f));
            strip.bones.push_back(layer.bones[i]);
            strip.weights.push_back(layer.weights[i]);
        }
        strip.indices.insert(strip.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    print_line("VESTBODY rim_edges=" + str(int(rim.size())) + " verts=" + str(int(layer.positions.size())) +
               " tris=" + str(int(layer.indices.size() / 3)));

    const vec4 edge = rim_colour(col);
    layer.material = layer_material(col, 0.62f, 0.55f);
    layer.name = "armour";
    strip.material = layer_material(edge, 0.34f, 0.85f);
    strip.name = "rim";
    print_line("VESTBODY edge_col=" + str(edge) + " plate_col=" + str(col));

    auto out = std::make_unique<SkinnedMeshInstance3D>("VestBody");
    // A layer lies a centimetre or two off the skin, so the body's own shadow is its shadow;
    // drawing it into the shadow map again would only cost a second pass of its vertices.
    out->cast_shadow = false;
    out->mesh = std::make_shared<Mesh>();
    out->mesh->name = "VestBody";
    out->mesh->surfaces.push_back(std::move(layer));
    out->mesh->surfaces.push_back(std::move(strip));
    auto* body_smi = dynamic_cast<const SkinnedMeshInstance3D*>(body_mi);
    if (body_smi && body_smi->skin) {
        out->skin = body_smi->skin;
        print_line("VESTBODY skin=body");
    } else {
        // The copied vertices are in the body's vertex frame, not the skeleton's: bind them
        // through it, or the layer stands a quarter turn off the body.
        out->skin = pose_inverse_skin(*skel, frame.vertex_to_skeleton);
        print_line("VESTBODY skin=pose-inverse");
    }
    return out;
}

void mirror_layer(SkinnedMeshInstance3D* layer, const Skeleton3D* skel, const MeshInstance3D* body_mi) {
    if (!layer || !layer->mesh || !skel) return;
    auto c = bone_vertex_position(skel, body_frame(skel, body_mi), CHEST_BONE);
    const float mid_x = c ? c->x : 0.0f;
    // Slot of each slot's twin, through the layer's own skin (or bone indices without one).
    const int nslots = layer->skin ? layer->skin->slot_count() : skel->get_bone_count();
    std::vector<int> twin(size_t(std::max(nslots, 0)));
    for (int k = 0; k < nslots; ++k) {
        const int bone = layer->skin ? layer->skin->bone_of_slot[size_t(k)] : k;
        twin[size_t(k)] = k;
        if (bone < 0 || bone >= skel->get_bone_count()) continue;
        const int tb = twin_bone(*skel, bone);
        if (tb == bone) continue;
        if (!layer->skin) { twin[size_t(k)] = tb; continue; }
        const auto& bos = layer->skin->bone_of_slot;
        auto it = std::find(bos.begin(), bos.end(), tb);
        if (it != bos.end()) twin[size_t(k)] = int(it - bos.begin());
    }
    for (Surface& s : layer->mesh->surfaces) {
        for (vec3& p : s.positions) p.x = 2.0f * mid_x - p.x;
        for (vec3& n : s.normals) n.x = -n.x;
        for (glm::ivec4& b : s.bones)
            for (int q = 0; q < 4; ++q)
                if (b[q] >= 0 && b[q] < nslots) b[q] = twin[size_t(b[q])];
        // A mirror turns the winding inside out.
        for (size_t t = 0; t + 2 < s.indices.size(); t += 3) std::swap(s.indices[t + 1], s.indices[t + 2]);
    }
    layer->mesh->mark_dirty();
}

SkinnedMeshInstance3D* attach_beside(Skeleton3D* skel, std::unique_ptr<SkinnedMeshInstance3D> piece) {
    if (!skel || !piece) return nullptr;
    Object* parent = skel->parent() ? skel->parent() : skel;
    SkinRef skin = piece->skin;
    SkinnedMeshInstance3D* p = parent->add_child(std::move(piece));
    p->bind(skel, skin);
    return p;
}

} // namespace game::Art
