/*
 * Fits a curved front plate to the body: plate_from_surface collects skin vertices around the
 * chest, keeps the front half, averages them near each grid point and joins the grid into quads.
 * Sampling runs in the body's vertex frame, where the front lies toward smaller y; _surf_to_bone
 * then carries the averaged points into the skeleton frame. _sort_pairs runs twice per grid point,
 * first by distance to pick neighbours, then by y to favour the foremost. An empty result tells
 * the caller that no plate was fitted.
 */
#include "armour/surface_plate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include "armour/body_frame.h"
#include "armour/lines.h"
#include "platform/skeleton.h"

namespace game::Art {

using namespace plat;

namespace {

constexpr int kRows = 4, kCols = 5;
constexpr size_t kMinSlab = 40;
constexpr size_t kNearest = 8;

vec3 unit_or(const vec3& v, const vec3& fallback) {
    const float l = glm::length(v);
    return l > 1e-12f && std::isfinite(l) ? v / l : fallback;
}

} // namespace

// A quarter turn about z followed by a shift. Directions need the same turn without off, as
// plate_from_surface does for its normals.
vec3 _surf_to_bone(const vec3& v, const vec3& off) { return vec3(-v.y + off.x, v.x + off.y, v.z + off.z); }

void _sort_pairs(std::vector<SurfaceCandidate>& list, bool by_y) {
    auto key = [by_y](const SurfaceCandidate& c) { return by_y ? c.pos.y : c.d2; };
    for (size_t i = 1; i < list.size(); ++i) {
        SurfaceCandidate cur = list[i];
        size_t j = i;
        while (j > 0 && key(list[j - 1]) > key(cur)) {
            list[j] = list[j - 1];
            --j;
        }
        list[j] = cur;
    }
}

std::vector<VestQuad> plate_from_surface(const Skeleton3D* skel, const MeshInstance3D* body_mi, const mat4& cpose,
                                         const vec3& cwp_v, float hw, float z_top, float z_bot) {
    if (!body_mi || !body_mi->mesh) return {};
    const vec3 cp(cpose[3]);
    // Chosen so that _surf_to_bone(cwp_v, off) gives cp: the vertex-frame chest position lands
    // exactly on the chest bone's origin.
    const vec3 off(cp.x + cwp_v.y, cp.y - cwp_v.x, cp.z - cwp_v.z);

    struct Sample { vec3 pos, normal; };
    std::vector<Sample> slab;
    each_spine_vertex(skel, body_mi, [&](const Surface& s, size_t v) {
        if (s.normals.size() < s.positions.size()) return;
        const vec3& p = s.positions[v];
        if (p.z >= z_bot - 0.02f && p.z <= z_top + 0.02f && std::fabs(p.x - cwp_v.x) <= hw + 0.06f)
            slab.push_back({p, s.normals[v]});
    });
    print_line("PLATESURF slab=" + str(int(slab.size())) + " hw=" + s3(hw) + " z=" + s3(z_bot) + ".." + s3(z_top));
    if (slab.size() < kMinSlab) {
        print_line("PLATESURF too few vertices, falling back");
        return {};
    }

    std::vector<float> ys;
    for (const Sample& s : slab) ys.push_back(s.pos.y);
    std::sort(ys.begin(), ys.end());
    const float median = ys[ys.size() / 2];
    // The median vertex passes its own test and the slab holds at least kMinSlab vertices, so
    // front is never empty and front.front() below is valid.
    std::vector<Sample> front;
    for (const Sample& s : slab)
        if (s.pos.y <= median + 0.01f) front.push_back(s);
    float xmin = front.front().pos.x, xmax = xmin;
    for (const Sample& s : front) {
        xmin = std::min(xmin, s.pos.x);
        xmax = std::max(xmax, s.pos.x);
    }
    // Narrows the grid to the vertices found: with hw 0.19 and x from -0.15 to 0.17, hw_eff is
    // 0.95 * 0.32 / 2 = 0.152 around centre 0.01.
    const float hw_eff = std::min(hw, 0.95f * (xmax - xmin) * 0.5f), centre = (xmin + xmax) * 0.5f;
    print_line("PLATESURF front_slab=" + str(int(front.size())) + " y_med=" + s3(median) + " x=" + s3(xmin) + ".." +
               s3(xmax) + " hw_eff=" + s3(hw_eff));

    std::array<std::array<vec3, kCols>, kRows> p{}, n{};
    std::vector<SurfaceCandidate> cand;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) {
            const float gx = centre - hw_eff + 2.0f * hw_eff * float(c) / float(kCols - 1);
            const float gz = z_bot + (z_top - z_bot) * float(r) / float(kRows - 1);
            auto gather = [&](float limit) {
                for (const Sample& s : front) {
                    const float d2 = (s.pos.x - gx) * (s.pos.x - gx) + (s.pos.z - gz) * (s.pos.z - gz);
                    if (d2 < limit) cand.push_back({d2, s.pos, s.normal});
                }
            };
            cand.clear();
            // The limit is a squared distance: 0.01 reaches 10 cm, the second try's 0.03 about 17
            // cm.
            gather(0.01f);
            if (cand.size() < 3) gather(0.03f);   // the near ones then count twice
            if (cand.empty()) {
                p[size_t(r)][size_t(c)] = vec3(0.0f);
                n[size_t(r)][size_t(c)] = vec3(0, -1, 0);
                continue;
            }
            _sort_pairs(cand, false);
            if (cand.size() > kNearest) cand.resize(kNearest);
            _sort_pairs(cand, true);
            // After the sort by y this keeps the foremost 60 percent, but at least three if there
            // are that many: 8 candidates give ceil(4.8) = 5, 4 give 3, a lone one gives 1.
            const size_t take = std::min(cand.size(), std::max<size_t>(3, size_t(std::ceil(0.6 * double(cand.size())))));
            vec3 pos(0.0f), nrm(0.0f);
            float wsum = 0.0f;
            for (size_t k = 0; k < take; ++k) {
                // The added 0.0001 caps the weight at 10000 for a vertex right on the grid point;
                // one 3 cm away gets 1000.
                const float w = 1.0f / (cand[k].d2 + 0.0001f);
                pos += cand[k].pos * w;
                nrm += cand[k].normal * w;
                wsum += w;
            }
            pos /= wsum;
            nrm = unit_or(nrm, vec3(0, -1, 0));
            p[size_t(r)][size_t(c)] = _surf_to_bone(pos + 0.008f * nrm, off);
            n[size_t(r)][size_t(c)] = unit_or(vec3(-nrm.y, nrm.x, nrm.z), vec3(1, 0, 0));
        }

    std::vector<VestQuad> q;
    auto add = [&](vec3 a, vec3 b, vec3 c, vec3 d, vec3 nn) { q.push_back({{a, b, c, d}, nn, -1}); };
    // These 12 face quads, the 6 side strips and the 8 bottom and top strips add up to
    // PLATE_QUADS, so a change to kRows or kCols changes that count too.
    for (int r = 0; r + 1 < kRows; ++r)
        for (int c = 0; c + 1 < kCols; ++c) {
            const vec3 sum = n[r][c] + n[r][c + 1] + n[r + 1][c + 1] + n[r + 1][c];
            add(p[r][c], p[r][c + 1], p[r + 1][c + 1], p[r + 1][c], unit_or(sum, n[r][c]));
        }
    // Strip depth. It exceeds the 8 mm lift, so a strip's inner edge ends 2 mm beneath the
    // averaged surface.
    constexpr float d = 0.01f;
    for (int r = 0; r + 1 < kRows; ++r) {
        add(p[r][0], p[r + 1][0], p[r + 1][0] - d * n[r + 1][0], p[r][0] - d * n[r][0], -n[r][0]);
        const int e = kCols - 1;
        add(p[r][e] - d * n[r][e], p[r + 1][e] - d * n[r + 1][e], p[r + 1][e], p[r][e], -n[r][e]);
    }
    for (int c = 0; c + 1 < kCols; ++c) {
        add(p[0][c], p[0][c] - d * n[0][c], p[0][c + 1] - d * n[0][c + 1], p[0][c + 1], n[0][c]);
        const int t = kRows - 1;
        add(p[t][c + 1], p[t][c + 1] - d * n[t][c + 1], p[t][c] - d * n[t][c], p[t][c], n[t][c]);
    }
    print_line("PLATESURF quads=" + str(int(q.size())));
    for (int r = 0; r < kRows; ++r) {
        std::string line = "PLATESURF row" + str(r) + " ";
        for (int c = 0; c < kCols; ++c) line += str(p[size_t(r)][size_t(c)]) + " ";
        print_line(line);
    }
    return q;
}

} // namespace game::Art
