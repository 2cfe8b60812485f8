/*
 * Measures the chest from the body's spine-dominant vertices and prints the results as tagged
 * lines. Width and depth both gather vertices near the chest bone's height, sort one coordinate
 * and take percentiles near the ends, so a few stray vertices do not set the result. Width also
 * cuts off detached runs first and can fall back to the whole spine, while depth falls back to
 * fixed defaults. chest_stats and pad_profile only print, and q_between is independent of the
 * rest.
 */
#include "armour/chest_measure.h"

#include <algorithm>
#include <cmath>
#include <map>
#include "armour/body_frame.h"
#include "armour/lines.h"
#include "art/art.h"
#include "platform/node3d.h"
#include "platform/skeleton.h"

namespace game::Art {

using namespace plat;

namespace {

constexpr float kOutlierGap = 0.12f;     // a run this far from the rest is not chest
constexpr float kOutlierShare = 0.12f;   // ... when it is at most this share of the slab
constexpr int kMinSlab = 16;
constexpr int kMinKept = 8;

// Drops a lone run of low entries (the arms of a body that hang close to the chest).
float trim_low(std::vector<float>& xs) {
    const int n = int(xs.size());
    // The entries must be sorted ascending. Only the lowest quarter is searched, and only its
    // widest gap is tested. For n = 40, l is 10, so gaps 1 to 9 are compared, and at most 4
    // entries can go because 0.12 * 40 is 4.8.
    const int l = n / 4;
    int at = -1;
    float gap = 0.0f;
    for (int i = 1; i <= l - 1; ++i) {
        const float g = xs[size_t(i)] - xs[size_t(i - 1)];
        if (at < 0 || g > gap) { gap = g; at = i; }
    }
    // Zero means nothing was removed; otherwise the width of the gap is returned and becomes
    // cut_lo.
    if (at < 0 || gap <= kOutlierGap || float(at) > kOutlierShare * float(n)) return 0.0f;
    xs.erase(xs.begin(), xs.begin() + at);
    return gap;
}

// The same test from the upper end: `at` is the first entry of the high run, so k - at entries are
// dropped. The share is taken of what trim_low has left, not of the original slab.
float trim_high(std::vector<float>& xs) {
    const int k = int(xs.size());
    const int l = k / 4;
    int at = -1;
    float gap = 0.0f;
    for (int i = k - 1; i >= k - l + 1; --i) {
        const float g = xs[size_t(i)] - xs[size_t(i - 1)];
        if (at < 0 || g > gap) { gap = g; at = i; }
    }
    if (at < 0 || gap <= kOutlierGap || float(k - at) > kOutlierShare * float(k)) return 0.0f;
    xs.erase(xs.begin() + at, xs.end());
    return gap;
}

} // namespace

ChestWidth measure_chest_width(const std::vector<vec2>& candidates, float chest_h) {
    ChestWidth out;
    out.chest_h = chest_h;
    out.spine_verts = int(candidates.size());
    std::vector<float> slab;
    out.mode = "FULL-FALLBACK";
    // Unknown chest heights arrive as -1 and fail this test, which leads to the fallback over all
    // candidates.
    if (chest_h > 0.3f) {
        // Taller slabs are tried only while the shorter ones hold too few entries. With 10
        // candidates within 0.06 and 25 within 0.1, the mode becomes "slab10".
        for (float half : {0.06f, 0.1f, 0.14f}) {
            slab.clear();
            for (const vec2& c : candidates)
                if (std::fabs(c.y - chest_h) <= half) slab.push_back(c.x);
            if (int(slab.size()) >= kMinSlab) {
                out.mode = "slab" + std::to_string(int(std::lround(half * 100.0f)));
                break;
            }
        }
    }
    if (out.mode == "FULL-FALLBACK") {
        // The tallest slab may have left some entries here, and they would be counted twice
        // without this.
        slab.clear();
        for (const vec2& c : candidates) slab.push_back(c.x);
    }
    // Both trims compare neighbours, so they need this order.
    std::sort(slab.begin(), slab.end());
    out.cut_lo = trim_low(slab);
    out.cut_hi = trim_high(slab);
    out.kept = int(slab.size());
    if (!candidates.empty()) {
        auto [lo, hi] = std::minmax_element(candidates.begin(), candidates.end(),
                                            [](const vec2& a, const vec2& b) { return a.x < b.x; });
        out.full_body = hi->x - lo->x;
    }
    // Too few entries leave width empty, and p5 and p95 stay at 0, so callers must test width
    // before using them.
    if (out.kept < kMinKept) return out;
    out.p5 = _pct(slab, 0.05f);
    out.p95 = _pct(slab, 0.95f);
    out.width = out.p95 - out.p5;
    return out;
}

std::string chest_width_line(const ChestWidth& w) {
    if (!w.width) return "CHESTW FAIL no spine-weighted vertices";
    return "CHESTW mode=" + w.mode + " n=" + str(w.kept) + " of=" + str(w.spine_verts) + " chest_h=" + s3(w.chest_h) +
           " width=" + s3(*w.width) + " full_body=" + s3(w.full_body) + " p5=" + s3(w.p5) + " p95=" + s3(w.p95) +
           " cut_lo=" + s3(w.cut_lo) + " cut_hi=" + s3(w.cut_hi);
}

std::optional<float> chest_width(const Skeleton3D* skel, const MeshInstance3D* mi) {
    if (!mi || !mi->mesh) return std::nullopt;
    std::vector<vec2> cand;
    // Each candidate's second component is the vertex height z, which measure_chest_width reads as
    // c.y.
    each_spine_vertex(skel, mi, [&](const Surface& s, size_t v) { cand.push_back({s.positions[v].x, s.positions[v].z}); });
    const ChestWidth w = measure_chest_width(cand, chest_height(skel, mi));
    print_line(chest_width_line(w));
    return w.width;
}

ChestDepth chest_depth(const Skeleton3D* skel, const MeshInstance3D* mi) {
    ChestDepth out;
    if (!mi || !mi->mesh) return out;
    const int cb = skel ? skel->find_bone(CHEST_BONE) : -1;
    if (cb < 0) return out;
    const BodyFrame frame = body_frame(skel, mi);
    const vec3 b = frame.to_vertex(vec3(skel->get_bone_global_pose(cb)[3]));
    const mat4& mx = mi->global_transform();
    auto at = [&](const vec3& p) { return vec3(mx * vec4(p, 1.0f)); };
    print_line("CHESTD axes meshX0=" + str(at({0, 0, 0})) + " meshZ1=" + str(at({0, 0, 1})) + " meshY1=" +
               str(at({0, 1, 0})) + " bone_vertex=" + str(b));
    std::vector<float> d;
    each_spine_vertex(skel, mi, [&](const Surface& s, size_t v) {
        // The front has the smaller y, so the difference is positive in front of the bone and
        // negative behind it. A bone at y 0.02 and a vertex at -0.12 give 0.14.
        if (std::fabs(s.positions[v].z - b.z) <= 0.09f) d.push_back(b.y - s.positions[v].y);
    });
    if (d.size() < 16) {
        print_line("CHESTD FAIL n=" + str(int(d.size())) + " mi=" + mi->name() + " chest_world=" +
                   str(skel->bone_world_position(cb)) + " mxf_origin=" + str(mi->global_position()));
        return out;
    }
    std::sort(d.begin(), d.end());
    // Here back is a signed distance, normally negative; its sign is turned when stored so that
    // both depths count outward from the bone.
    const float front = _pct(d, 0.97f), back = _pct(d, 0.03f);
    print_line("CHESTD n=" + str(int(d.size())) + " front=" + s3(front) + " back=" + s3(-back) + " depth=" +
               s3(front - back));
    out.front = front;
    out.back = -back;
    out.measured = true;
    return out;
}

void chest_stats(const std::string& tag, const Skeleton3D* skel, const MeshInstance3D* mi) {
    if (!mi || !mi->mesh) {
        print_line("CHESTT " + tag + " no mesh");
        return;
    }
    std::map<int, std::vector<float>> bands;
    int count = 0;
    each_spine_vertex(skel, mi, [&](const Surface& s, size_t v) {
        // Rounding down keeps heights below zero in their own band: 1.068 goes to band 10 (100
        // cm), and -0.05 to band -1 rather than 0.
        bands[int(std::floor(s.positions[v].z / 0.1f))].push_back(s.positions[v].x);
        ++count;
    });
    if (count < 8) {
        print_line("CHESTT " + tag + " too few spine verts " + str(count));
        return;
    }
    print_line("CHESTT " + tag + " chest_h=" + s3(chest_height(skel, mi)) + " spine_verts=" + str(count));
    for (auto& [band, xs] : bands) {
        std::sort(xs.begin(), xs.end());
        print_line("CHESTT " + tag + " h=" + str(band * 10) + "cm n=" + str(int(xs.size())) + " x=" + s3(xs.front()) +
                   ".." + s3(xs.back()) + " trim5=" + s3(_pct(xs, 0.95f) - _pct(xs, 0.05f)));
    }
}

void pad_profile(const MeshInstance3D* mi, float zlo, float zhi) {
    if (!mi || !mi->mesh) return;
    std::map<int, vec2> bins;   // per bin: smallest and largest y
    for (const Surface& s : mi->mesh->surfaces)
        for (const vec3& p : s.positions) {
            // Written as a negated range so that a NaN height, which fails both comparisons, is
            // skipped too.
            if (!(p.z >= zlo && p.z <= zhi) || !std::isfinite(p.x) || !std::isfinite(p.y)) continue;
            // Using |x| folds the left and right sides into one bin. Bins are centred on multiples
            // of 0.02, so x = -0.051 falls in bin 3, printed as 0.06. The starting pair is
            // inverted so the first vertex replaces both ends.
            auto [it, fresh] = bins.try_emplace(int(std::lround(std::fabs(p.x) / 0.02f)), vec2(999.0f, -999.0f));
            it->second.x = std::min(it->second.x, p.y);
            it->second.y = std::max(it->second.y, p.y);
        }
    for (const auto& [bin, y] : bins)
        print_line("PADPROF x=" + s2(bin * 0.02) + " ymin=" + str(y.x) + " ymax=" + str(y.y) + " depth=" + s3(y.y - y.x));
}

quat q_between(const vec3& from, const vec3& to) {
    const float la = glm::length(from), lb = glm::length(to);
    // A zero or NaN length has no direction, so the result is no rotation.
    if (!(la > 0.0f) || !(lb > 0.0f)) return quat(1, 0, 0, 0);
    const vec3 a = from / la, b = to / lb;
    const float d = glm::dot(a, b);
    // Nearly parallel directions, within about 0.8 degrees, have a cross product too short to give
    // a reliable axis.
    if (d > 0.9999f) return quat(1, 0, 0, 0);
    if (d < -0.9999f) {
        // Opposite directions leave the axis open, so any perpendicular one will do. Crossing with
        // z fails when a itself lies along z, and x then takes its place.
        vec3 axis = glm::cross(a, vec3(0, 0, 1));
        if (glm::length(axis) < 0.001f) axis = glm::cross(a, vec3(1, 0, 0));
        return glm::angleAxis(PI, glm::normalize(axis));
    }
    return glm::angleAxis(std::acos(std::clamp(d, -1.0f, 1.0f)), glm::normalize(glm::cross(a, b)));
}

} // namespace game::Art
