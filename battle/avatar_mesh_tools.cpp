/*
 * Free functions that work on mesh data passed in and keep no state between calls. Malformed
 * input, such as mismatched arrays or bad indices, is mostly skipped or answered with an empty
 * result.
 */
#include "battle/avatar_mesh_tools.h"

#include <algorithm>
#include <cmath>

namespace game {

using namespace plat;

std::vector<std::optional<vec3>> skinned_positions(const Surface& s, const std::vector<mat4>& slot_skin) {
    std::vector<std::optional<vec3>> out(s.positions.size());
    if (s.bones.size() != s.positions.size() || s.weights.size() != s.positions.size()) return out;
    for (size_t v = 0; v < s.positions.size(); ++v) {
        vec3 sum(0.0f);
        float wsum = 0.0f;
        for (int k = 0; k < 4; ++k) {
            const float w = s.weights[v][k];
            const int slot = s.bones[v][k];
            // Skipped slots add nothing to wsum either, so the division below rescales the
            // remaining weights to a full share.
            if (!(w > 0.0f) || slot < 0 || slot >= int(slot_skin.size())) continue;
            sum += vec3(slot_skin[size_t(slot)] * vec4(s.positions[v], 1.0f)) * w;
            wsum += w;
        }
        if (wsum > 0.001f) out[v] = sum / wsum;
    }
    return out;
}

std::vector<float> height_percentiles(std::vector<float> heights) {
    if (heights.empty()) return {};
    std::sort(heights.begin(), heights.end());
    std::vector<float> out;
    // Integer division rounds the index down: with 10 heights, p 95 gives 9 * 95 / 100 = 8, the
    // second highest.
    for (int p : {1, 2, 5, 50, 95, 98, 99}) out.push_back(heights[(heights.size() - 1) * size_t(p) / 100]);
    return out;
}

int uf_find(std::vector<int>& parents, int i) {
    if (i < 0 || i >= int(parents.size())) return i;
    int root = i;
    // The guard ends the walk even if the parent list contains a loop.
    for (size_t guard = 0; parents[size_t(root)] != root && guard < parents.size(); ++guard) root = parents[size_t(root)];
    // With parents {0, 0, 1, 2}, finding 3 repoints entries 3 and 2, leaving {0, 0, 0, 0}.
    for (int at = i; parents[size_t(at)] != root;) {
        const int next = parents[size_t(at)];
        parents[size_t(at)] = root;
        at = next;
    }
    return root;
}

void uf_union(std::vector<int>& parents, int a, int b) {
    const int ra = uf_find(parents, a), rb = uf_find(parents, b);
    // uf_find returns an out-of-range index unchanged, so ra is checked before it is used to
    // write.
    if (ra == rb || ra < 0 || ra >= int(parents.size())) return;
    parents[size_t(ra)] = rb;
}

HeadSplit split_by_darkness(const Surface& s, const Image& img, float dark) {
    HeadSplit out;
    const int w = img.width(), h = img.height();
    if (w <= 0 || h <= 0 || s.uvs.size() != s.positions.size()) return out;
    // An incomplete triple at the end of the index list is ignored.
    for (size_t i = 0; i + 2 < s.indices.size(); i += 3) {
        const uint32_t a = s.indices[i], b = s.indices[i + 1], c = s.indices[i + 2];
        if (a >= s.uvs.size() || b >= s.uvs.size() || c >= s.uvs.size()) continue;
        const vec2 uv = (s.uvs[a] + s.uvs[b] + s.uvs[c]) / 3.0f;
        // A coordinate of exactly 1.0 would land one pixel past the edge: width 256 gives 256,
        // clamped to 255.
        const int px = std::clamp(int(uv.x * float(w)), 0, w - 1), py = std::clamp(int(uv.y * float(h)), 0, h - 1);
        const vec4 col = img.get_pixel(px, py);
        auto& side = std::max({col.r, col.g, col.b}) < dark ? out.hair : out.skin;
        side.insert(side.end(), {a, b, c});
    }
    return out;
}

} // namespace game
