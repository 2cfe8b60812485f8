// Palms, olive and fig trees from folded fronds and low-poly spheres.
#include <algorithm>
#include <cmath>
#include "art/island.h"
#include "platform/math.h"

namespace game::Art {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTau = 2.0f * kPi;

using plat::rgb;
// Changes brightness and leaves alpha alone.
glm::vec4 scaled(const glm::vec4& c, float k) { return glm::vec4(glm::vec3(c) * k, c.a); }

const glm::vec4 TRUNK_BASE = rgb(0.34f, 0.27f, 0.19f);
const glm::vec4 TRUNK_TOP = rgb(0.46f, 0.37f, 0.26f);
const glm::vec4 LEAF_IN = rgb(0.075f, 0.15f, 0.07f);
const glm::vec4 LEAF_OUT = rgb(0.12f, 0.22f, 0.1f);
const glm::vec4 DEAD_IN = rgb(0.14f, 0.11f, 0.07f);
const glm::vec4 DEAD_OUT = rgb(0.19f, 0.15f, 0.09f);
const glm::vec4 OLIVE_BARK1 = rgb(0.3f, 0.26f, 0.2f);
const glm::vec4 OLIVE_BARK2 = rgb(0.38f, 0.33f, 0.26f);
const glm::vec4 OLIVE_LEAF_A = rgb(0.4f, 0.47f, 0.33f);
const glm::vec4 OLIVE_LEAF_B = rgb(0.5f, 0.57f, 0.42f);
const glm::vec4 FIG_BARK = rgb(0.44f, 0.4f, 0.34f);
const glm::vec4 FIG_LEAF_A = rgb(0.13f, 0.26f, 0.11f);
const glm::vec4 FIG_LEAF_B = rgb(0.2f, 0.35f, 0.16f);

glm::vec4 mixc(const glm::vec4& a, const glm::vec4& b, float t) { return a + (b - a) * t; }

} // namespace

// Distance out grows evenly with t while a sine arch lifts the middle and droop * t * t pulls the
// tip down. With length 4.4 and droop 1.3, the middle is 2.2 out and 0.225 above top, and the tip
// is 1.3 below it. dir must be a level unit vector for length to be the reach.
glm::vec3 _frond_pt(const glm::vec3& top, const glm::vec3& dir, float length, float droop, float t) {
    return top + dir * (length * t) + glm::vec3(0.0f, 0.55f * std::sin(kPi * t) - droop * t * t, 0.0f);
}

// Half width along the frond: 0.1 at the base, about 0.56 just past the middle and 0.21 at the tip
// before frond() tapers it.
float _frond_w(float t) { return 0.1f + 0.46f * std::sin(0.92f * kPi * std::clamp(t, 0.0f, 1.0f)); }

// Narrows odd cuts for a jagged edge. It depends on the cut, not the segment, so the two segments
// meeting there get the same width and no crack opens.
float _frond_notch(int boundary) { return (boundary % 2 != 0) ? 0.78f : 1.0f; }

// Appends 12 segments from base to tip, each with two flat blade halves and two upright fin
// halves, which makes 288 vertices a frond. frond_strips() finds corners by this exact count and
// order, so a change here must be made there too.
void frond(plat::MeshBuilder& st, const glm::vec3& top, float ang, float length, float droop,
           const glm::vec4& col_a, const glm::vec4& col_b) {
    const glm::vec3 dir(std::cos(ang), 0.0f, std::sin(ang));
    const glm::vec3 side(-dir.z, 0.0f, dir.x);
    // The order of the cross product matters: for dir +x, side is +z and side x dir is +y.
    // Swapped, the fin and its lift would disagree.
    const glm::vec3 up = glm::cross(side, dir);
    // Full width up to t = 0.72, then a smooth narrowing to 0.3 at the tip.
    auto taper = [](float t) { return 1.0f + (0.3f - 1.0f) * glm::smoothstep(0.72f, 1.0f, t); };
    for (int i = 0; i < 12; ++i) {
        float t0 = i / 12.0f, t1 = (i + 1) / 12.0f;
        glm::vec3 q0 = _frond_pt(top, dir, length, droop, t0), q1 = _frond_pt(top, dir, length, droop, t1);
        float w0 = _frond_w(t0) * _frond_notch(i) * taper(t0);
        float w1 = _frond_w(t1) * _frond_notch(i + 1) * taper(t1);
        // Raises the outer edges above the midrib, 0.38 at the base down to 0.08 at the tip, so
        // the flat blade folds into a shallow V.
        float f0 = 0.08f + 0.3f * (1.0f - t0), f1 = 0.08f + 0.3f * (1.0f - t1);
        glm::vec4 c0 = mixc(col_a, col_b, t0), c1 = mixc(col_a, col_b, t1);
        // Uses the segment number, so both ends of a segment share one brightness and neighbouring
        // segments differ by a few percent.
        float ripple = 1.0f + 0.07f * std::sin(2.1f * i);
        for (int blade = 0; blade < 2; ++blade) {
            const bool fin = blade == 1;
            glm::vec3 d = fin ? up : side;
            float k = fin ? 0.62f : 1.0f;
            float sh = (fin ? 0.78f : 1.0f) * ripple;
            glm::vec3 l0(0.0f, f0, 0.0f), l1(0.0f, f1, 0.0f);
            glm::vec3 e0p = q0 + d * (w0 * k) + l0, e1p = q1 + d * (w1 * k) + l1;
            glm::vec3 e0m = q0 - d * (w0 * k) + l0, e1m = q1 - d * (w1 * k) + l1;
            glm::vec4 s0 = scaled(c0, sh), s1 = scaled(c1, sh);
            // This half goes out along the start edge and back along the end edge; the other half
            // goes the opposite way round. That keeps both halves facing the same side, and
            // frond_strips() relies on the difference.
            vquad(st, q0, e0p, e1p, q1, s0, plat::lightened(s0, 0.12f), plat::lightened(s1, 0.12f), s1);
            // The fin's two halves share one upright plane; stand the second off it by a few mm.
            glm::vec3 off = fin ? side * 0.004f : glm::vec3(0.0f);
            vquad(st, q0 + off, q1 + off, e1m + off, e0m + off, s0, s1, plat::lightened(s1, 0.05f),
                  plat::lightened(s0, 0.05f));
        }
    }
}

namespace {

// Walks the fronds that frond() appended to `fs` (before index()) in `strips` strips each
// instead of 12 segments: every quad of a strip spans the segments between two cuts, with
// the corners (and colours) of its first and last segment. False for other layouts.
// fn(quad 0..3, a, b, c, d, corner colours) per merged quad; quads 0, 1 are the blade halves,
// 2, 3 the fin halves, as frond() lays them.
// frond() appends 12 segments of 4 quads (blade +, blade -, fin +, fin -), 6 corners each.
constexpr int kQuad = 6, kSeg = 4 * kQuad, kFrond = 12 * kSeg;

// strips must lie in 1 to 12: above 12 a strip could end before it begins. The callers here pass 2
// or check the range first.
template <class Fn>
bool frond_strips(const plat::MeshBuilder& fs, int strips, Fn&& fn) {
    const auto& p = fs.surface().positions;
    const auto& col = fs.surface().colors;
    // Tested before the first fn call, so a false return means nothing was emitted. It checks
    // sizes, not shapes, so the caller must pass a builder that holds nothing but fronds.
    if (p.empty() || !fs.surface().indices.empty() || p.size() % kFrond != 0 || col.size() != p.size()) return false;
    // Corner c (a, b, c, d) of quad q in segment i of the frond starting at f.
    auto at = [&](size_t f, int i, int q, int c) {
        // A quad is stored as the triangles a, b, c and a, c, d, so d is found at slot 5.
        static constexpr int slot[4] = {0, 1, 2, 5};
        return f + size_t(i * kSeg + q * kQuad + slot[c]);
    };
    for (size_t f = 0; f < p.size(); f += kFrond) {
        for (int s = 0; s < strips; ++s) {
            // Integer cuts leave no gap, since each strip starts right after the last one ends.
            // Three strips cover segments 0-3, 4-7 and 8-11; five strips come out 2, 2, 3, 2 and 3
            // long.
            const int i0 = 12 * s / strips, i1 = 12 * (s + 1) / strips - 1;
            for (int q = 0; q < 4; ++q) {
                // The + halves run (q0, e0, e1, q1): corners a, b at the start. The - halves run
                // (q0, q1, e1, e0): corners a, d at the start.
                const bool plus = q % 2 == 0;
                // Example with 6 strips, s = 0, q = 1: a and d come from segment 0, b and c from
                // segment 1, so the merged quad spans both.
                const size_t a = at(f, i0, q, 0), b = at(f, plus ? i0 : i1, q, 1), c = at(f, i1, q, 2),
                             d = at(f, plus ? i1 : i0, q, 3);
                fn(q, p[a], p[b], p[c], p[d], col[a], col[b], col[c], col[d]);
            }
        }
    }
    return true;
}

} // namespace

// Cuts each frond from 48 quads to 4 for the shadow pass. It needs fs as frond() left it, before
// index(), and returns null otherwise. Colours are ignored, as a shadow needs just the outline.
plat::MeshRef frond_shadow_proxy(const plat::MeshBuilder& fs) {
    plat::MeshBuilder sb;
    sb.begin();
    auto tri = [&](const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
        sb.add_vertex(a); sb.add_vertex(b); sb.add_vertex(c);
    };
    bool ok = frond_strips(fs, 2, [&](int q, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                                      const glm::vec3& d, const glm::vec4&, const glm::vec4&, const glm::vec4&,
                                      const glm::vec4&) {
        if (q >= 2) return;  // the upright fin casts next to nothing
        tri(a, b, c); tri(a, c, d);
    });
    if (!ok) return nullptr;
    auto m = std::make_shared<plat::StandardMaterial>();
    // Fronds are open sheets, so they must cast whichever side faces the light.
    m->two_sided = true;
    sb.set_material(m);
    sb.index();
    auto mesh = sb.commit();
    mesh->name = "FrondShadow";
    return mesh;
}

// Builds one reduced frond mesh that keeps the corner colours. Null means strips was out of range
// or fs was not a raw frond list.
plat::MeshRef frond_far_proxy(const plat::MeshBuilder& fs, int strips, bool fins) {
    if (strips < 1 || strips > 12) return nullptr;
    plat::MeshBuilder fb;
    fb.begin();
    fb.set_color(glm::vec4(1.0f));
    fb.set_normal(glm::vec3(0.0f, 1.0f, 0.0f));
    // A size hint: a palm's 18 fronds at 6 strips with fins give 432 quads, so 1728 vertices and
    // 2592 indices. It is worked out before the layout is checked, so a wrong list merely gives a
    // wrong hint.
    const size_t quads = fs.vertex_count() / kFrond * size_t(strips) * (fins ? 4 : 2);
    fb.reserve(quads * 4, quads * 6);
    bool ok = frond_strips(fs, strips, [&](int q, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                                           const glm::vec3& d, const glm::vec4& ca, const glm::vec4& cb,
                                           const glm::vec4& cc, const glm::vec4& cd) {
        if (q >= 2 && !fins) return;
        vquad_indexed(fb, a, b, c, d, ca, cb, cc, cd);
    });
    if (!ok) return nullptr;
    auto mesh = fb.commit();
    mesh->name = "FrondFar";
    return mesh;
}

// Returns the head of a chain linked through far_proxy. Quads per frond fall from 48 in the full
// mesh to 24, 12 and 4. If one level fails the result is null, so the caller gets a whole chain or
// none.
plat::MeshRef frond_stand_ins(const plat::MeshBuilder& fs) {
    struct Level { int strips; bool fins; float beyond; };
    // Each level takes over past the distance where the one before it loses detail a player
    // could see at 720 lines; the last one is a thin cross of blades. The first one's distance
    // is the foliage mesh's own far_distance, set by the caller.
    static constexpr Level kLevels[] = {{6, true, kFrondFarDistance}, {3, true, 45.0f}, {2, false, 90.0f}};
    plat::MeshRef first, prev;
    for (const Level& l : kLevels) {
        plat::MeshRef m = frond_far_proxy(fs, l.strips, l.fins);
        if (!m) return nullptr;
        // The distance is stored on the finer mesh, as the point where the next one takes over.
        if (prev) { prev->far_proxy = m; prev->far_distance = l.beyond; }
        else first = m;
        prev = m;
    }
    return first;
}

namespace {

// The solid list with each palm2 trunk cut to 3 rings and no knob; `shaded` keeps colours and
// normals (a coarse trunk quad takes its corners' colours and a flat normal).
plat::MeshRef coarse_trunks(const plat::MeshBuilder& st, const std::vector<size_t>& palm_starts, bool shaded,
                            const std::vector<VertexRange>& skip = {}) {
    // palm2() appends 9 x 8 trunk quads, then a 5 x 10 knob; 6 corners a quad.
    constexpr size_t kTrunk = 9 * 8 * 6, kPalm = kTrunk + 5 * 10 * 6;
    // Copies st from front to back, swapping each palm for a coarse trunk built from its own
    // vertices. palm_starts holds the vertex count of st just before each palm2() call.
    const plat::Surface& src = st.surface();
    const auto& p = src.positions;
    // Corners are found by fixed offsets, which hold just for an unindexed list.
    if (!src.indices.empty()) return nullptr;
    // If colours or normals do not match the positions, the result quietly falls back to positions
    // alone, so normals must exist before a shaded copy is asked for.
    shaded = shaded && src.colors.size() == p.size() && src.normals.size() == p.size();
    // Starts must be in ascending order, at least kPalm = 732 vertices apart, with a whole palm
    // after the last.
    for (size_t i = 0; i < palm_starts.size(); ++i)
        if (palm_starts[i] + kPalm > p.size() || (i > 0 && palm_starts[i] < palm_starts[i - 1] + kPalm)) return nullptr;
    // Quad (k, j) joins ring k - 1 to ring k: corners (ring k-1 j+1, ring k-1 j, ring k j, ring k j+1).
    auto ring = [&](size_t b, int k, int j) -> size_t {
        j %= 8;
        // Ring 0 appears just as the lower edge of the first row, at slot 1; higher rings are read
        // from the upper edge of the row below, at slot 2. Ring 3, j = 2 is b + 18 * 6 + 2 = b +
        // 110.
        return k == 0 ? b + size_t(j) * 6 + 1 : b + size_t((k - 1) * 8 + j) * 6 + 2;
    };
    std::vector<char> dropped(skip.empty() ? 0 : p.size(), 0);
    for (const VertexRange& r : skip)
        for (size_t v = r.first; v < r.second; ++v) dropped[v] = 1;  // ranges checked by the caller
    plat::MeshBuilder sb;
    sb.begin();
    auto put = [&](size_t v, const glm::vec3* n) {
        // Tested by source vertex. A coarse triangle takes corners from rings far apart in the
        // list, so a range should cover a palm whole or not touch it.
        if (!dropped.empty() && dropped[v]) return;
        if (shaded) { sb.set_color(src.colors[v]); sb.set_normal(n ? *n : src.normals[v]); }
        sb.add_vertex(p[v]);
    };
    size_t at = 0;
    auto copy_to = [&](size_t end) {
        for (; at < end; ++at) put(at, nullptr);
    };
    for (size_t b : palm_starts) {
        copy_to(b);
        // Keeps rings 0, 3, 6 and 9: 24 quads, or 144 vertices, in place of the palm's 732.
        for (int k = 0; k < 9; k += 3)
            for (int j = 0; j < 8; ++j) {
                const size_t a = ring(b, k, j + 1), c0 = ring(b, k, j), c1 = ring(b, k + 3, j), d = ring(b, k + 3, j + 1);
                // The corners go round as in palm2(), so this cross product points out of the
                // trunk.
                glm::vec3 n = glm::cross(p[c0] - p[a], p[c1] - p[a]);
                const float len = glm::length(n);
                // A collapsed quad gets an upward normal rather than a divide by zero.
                n = len > 1e-12f ? n / len : glm::vec3(0, 1, 0);
                for (size_t v : {a, c0, c1, a, c1, d}) put(v, &n);
            }
        // Skips the fine trunk and the knob, so copying resumes at whatever was built after this
        // palm.
        at = b + kPalm;
    }
    // Copies what follows the last palm, or the entire list when there are no palms.
    copy_to(p.size());
    sb.index();
    return sb.commit();
}

} // namespace

plat::MeshRef trunk_shadow_proxy(const plat::MeshBuilder& st, const std::vector<size_t>& palm_starts,
                                 const std::vector<VertexRange>& no_shadow) {
    // Ranges are half open and must begin and end on whole triangles; a cut inside one would shift
    // the grouping of every vertex after it. The bounds are tested here because coarse_trunks()
    // marks vertices without checking.
    for (const VertexRange& r : no_shadow)
        if (r.first > r.second || r.second > st.surface().positions.size() || r.first % 3 != 0 || r.second % 3 != 0)
            return nullptr;
    auto mesh = coarse_trunks(st, palm_starts, false, no_shadow);
    if (mesh) mesh->name = "SolidShadow";
    return mesh;
}

// The coarse mesh for distance, with colours and normals. It leaves nothing out but trunk detail
// and knobs, so other solids in st stay in full.
plat::MeshRef trunk_far_proxy(const plat::MeshBuilder& st, const std::vector<size_t>& palm_starts) {
    auto mesh = coarse_trunks(st, palm_starts, true);
    if (!mesh) return nullptr;
    mesh->name = "SolidFar";
    return mesh;
}

// Writes rings * seg quads. The pole rows keep their collapsed triangles, so the count stays at 6
// * rings * seg vertices; coarse_trunks() counts on that for the 5 by 10 knob.
void vsphere_low(plat::MeshBuilder& st, const glm::vec3& center, float r, const glm::vec4& col, int rings, int seg) {
    if (rings <= 0 || seg <= 0) return;
    // By ring and segment, so the seam and the poles meet exactly: the sphere is closed, and
    // the renderer may skip its back faces.
    auto v = [&](int i, int j) {
        // Poles are set directly because sin(kPi) is not exactly 0 in float and would leave a tiny
        // open ring.
        if (i == 0 || i == rings) return center + glm::vec3(0.0f, i == 0 ? r : -r, 0.0f);
        const float p = kPi * i / rings, a = kTau * (j % seg) / seg;
        return center + r * glm::vec3(std::sin(p) * std::cos(a), std::cos(p), std::sin(p) * std::sin(a));
    };
    // A slightly different tone on each corner gives the facets some variation without a texture.
    const glm::vec4 c1 = plat::lightened(col, 0.08f), c2 = plat::lightened(col, 0.04f), c3 = plat::darkened(col, 0.06f);
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < seg; ++j) vquad(st, v(i, j), v(i, j + 1), v(i + 1, j + 1), v(i + 1, j), col, c1, c2, c3);
}

// The trunk and knob go to st, the 18 fronds to fs. st must grow by exactly 732 vertices per palm,
// the size coarse_trunks() assumes, so a change to the trunk's rings, sides or knob must be
// matched there.
void palm2(plat::MeshBuilder& st, plat::MeshBuilder& fs, const glm::vec3& pos, float hgt, plat::Rng& rng) {
    const float lam = U(rng, 0.0f, kTau);
    const float lean = U(rng, 1.2f, 2.8f);
    const glm::vec3 lv(std::cos(lam), 0.0f, std::sin(lam));
    // Lean grows with t squared, so the trunk leaves the ground upright: at half height it has
    // moved a quarter of the lean.
    auto centre = [&](float t) { return pos + lv * (lean * t * t) + glm::vec3(0.0f, hgt * t, 0.0f); };
    auto radius = [&](float t) {
        // Narrows from 0.24 to 0.13 with a small ripple, then flares over the last 16 percent of
        // the height to about 0.175 at the top.
        return (0.24f + (0.13f - 0.24f) * t) * (1.0f + 0.055f * std::sin(30.0f * t)) *
               (1.0f + 0.42f * glm::smoothstep(0.84f, 1.0f, t));
    };
    auto ring_pt = [&](int k, int j) {
        float t = k / 9.0f, az = kTau * j / 8.0f;
        return centre(t) + radius(t) * glm::vec3(std::cos(az), 0.0f, std::sin(az));
    };
    for (int k = 1; k <= 9; ++k) {
        glm::vec4 cl = mixc(TRUNK_BASE, TRUNK_TOP, (k - 1) / 9.0f), cu = mixc(TRUNK_BASE, TRUNK_TOP, k / 9.0f);
        for (int j = 0; j < 8; ++j) {
            // Outward winding, like every other closed mesh of ours.
            vquad(st, ring_pt(k - 1, j + 1), ring_pt(k - 1, j), ring_pt(k, j), ring_pt(k, j + 1), cl, cl, cu, cu);
        }
    }
    const glm::vec3 crown = centre(1.0f);
    // The trunk has no cap; this knob is wider than its top radius and closes the opening.
    vsphere_low(st, crown - glm::vec3(0.0f, 0.04f, 0.0f), 0.205f, plat::darkened(TRUNK_TOP, 0.1f), 5, 10);
    // One tint per palm, so its green fronds match each other while palms differ.
    const float tint = U(rng, 0.82f, 1.05f);
    const glm::vec4 leaf_in = scaled(LEAF_IN, tint), leaf_out = scaled(LEAF_OUT, tint);
    // Even fronds are long and shallow, odd ones short and steep. They stand about 0.571 radians
    // apart with at most 0.26 of jitter each way, so neighbours cannot swap places.
    for (int k = 0; k < 11; ++k) {
        float ang = kTau * k / 11.0f + U(rng, -0.26f, 0.26f);
        float len = (k % 2 == 0 ? 4.4f : 3.1f) * U(rng, 0.9f, 1.1f);
        float droop = (k % 2 == 0 ? 1.3f : 2.5f) * U(rng, 0.82f, 1.18f);
        glm::vec3 base = crown + glm::vec3(0.0f, U(rng, -0.05f, 0.3f), 0.0f);
        glm::vec4 ca = plat::lightened(leaf_in, U(rng, 0.0f, 0.12f));
        frond(fs, base, ang, len, droop, ca, leaf_out);
    }
    // Shorter, lighter fronds based higher up fill the middle of the crown.
    for (int k = 0; k < 5; ++k) {
        float ang = kTau * k / 5.0f + U(rng, -0.35f, 0.35f);
        glm::vec3 base = crown + glm::vec3(0.0f, U(rng, 0.12f, 0.42f), 0.0f);
        float len = U(rng, 1.5f, 2.4f);
        float droop = U(rng, 0.5f, 1.2f);
        frond(fs, base, ang, len, droop, plat::lightened(leaf_in, 0.16f), plat::lightened(leaf_out, 0.12f));
    }
    // Two dead fronds start 0.45 below the crown and drop 0.85 over a reach of 0.7 at most, so
    // they hang against the trunk.
    for (int k = 0; k < 2; ++k) {
        float ang = kTau * U(rng, 0.0f, 1.0f);
        float len = U(rng, 0.5f, 0.7f);
        frond(fs, crown - glm::vec3(0.0f, 0.45f, 0.0f), ang, len, 0.85f, DEAD_IN, DEAD_OUT);
    }
}

// Trunk, branches and leaves are all overlapping spheres. For hgt 5 the trunk centres stand at
// 0.51, 1.05 and 1.56 with radii 0.375, 0.31 and 0.25, so before lean each one reaches into the
// next.
void olive_tree(plat::MeshBuilder& st, const glm::vec3& pos, float hgt, plat::Rng& rng) {
    const float T = 0.34f * hgt;
    // Drawn in separate statements because the order of constructor arguments is unspecified, and
    // a swap would change the tree a seed gives.
    float lx = U(rng, -0.28f, 0.28f);
    float lz = U(rng, -0.28f, 0.28f);
    const glm::vec3 lean(lx, 0.0f, lz);
    vsphere_low(st, pos + glm::vec3(0.0f, 0.3f * T, 0.0f) + 0.1f * lean, 0.075f * hgt, OLIVE_BARK1, 5, 9);
    vsphere_low(st, pos + glm::vec3(0.0f, 0.62f * T, 0.0f) + 0.55f * lean, 0.062f * hgt, OLIVE_BARK2, 5, 9);
    vsphere_low(st, pos + glm::vec3(0.0f, 0.92f * T, 0.0f) + lean, 0.05f * hgt, OLIVE_BARK1, 5, 9);
    const glm::vec3 top = pos + glm::vec3(0.0f, T, 0.0f) + lean;
    for (int k = 0; k < 3; ++k) {
        float a = kTau * k / 3.0f + U(rng, -0.4f, 0.4f);
        float reach = hgt * U(rng, 0.16f, 0.24f);
        float up = hgt * U(rng, 0.06f, 0.12f);
        glm::vec3 end = top + glm::vec3(std::cos(a) * reach, up, std::sin(a) * reach);
        // One sphere midway stands for the whole branch; its ends are left to the trunk and the
        // leaves.
        vsphere_low(st, (top + end) * 0.5f, 0.035f * hgt, OLIVE_BARK2, 4, 7);
    }
    for (int k = 0; k < 7; ++k) {
        float a = kTau * k / 7.0f + U(rng, -0.5f, 0.5f);
        float dist = hgt * U(rng, 0.1f, 0.26f);
        float y = hgt * U(rng, 0.52f, 0.8f);
        float rad = hgt * U(rng, 0.15f, 0.23f);
        glm::vec4 col = mixc(OLIVE_LEAF_A, OLIVE_LEAF_B, U(rng, 0.0f, 1.0f));
        // Spread sideways from the leaning trunk top, but height is measured from the ground, so
        // the crown stays between 0.52 and 0.8 of hgt at its centres.
        glm::vec3 c(top.x + std::cos(a) * dist, pos.y + y, top.z + std::sin(a) * dist);
        vsphere_low(st, c, rad, col, 4, 8);
    }
    // Fills the hollow in the ring of clumps, reaching 0.34 + 0.24 + 0.17 = 0.75 of hgt.
    vsphere_low(st, top + glm::vec3(0.0f, 0.24f * hgt, 0.0f), 0.17f * hgt, OLIVE_LEAF_B, 4, 8);
}

// Forks low, at 0.26 of hgt, into four branches that each carry their own clump of leaves.
void fig_tree(plat::MeshBuilder& st, const glm::vec3& pos, float hgt, plat::Rng& rng) {
    const float T = 0.26f * hgt;
    vsphere_low(st, pos + glm::vec3(0.0f, 0.5f * T, 0.0f), 0.07f * hgt, FIG_BARK, 5, 9);
    const glm::vec3 fork = pos + glm::vec3(0.0f, T, 0.0f);
    const float spread = 0.34f * hgt;
    for (int k = 0; k < 4; ++k) {
        float a = kTau * k / 4.0f + U(rng, -0.35f, 0.35f);
        float reach = spread * U(rng, 0.8f, 1.15f);
        float up = hgt * U(rng, 0.1f, 0.2f);
        glm::vec3 end = fork + glm::vec3(std::cos(a) * reach, up, std::sin(a) * reach);
        vsphere_low(st, (fork + end) * 0.5f, 0.038f * hgt, FIG_BARK, 4, 7);
        float rad = hgt * U(rng, 0.13f, 0.19f);
        glm::vec4 col = mixc(FIG_LEAF_A, FIG_LEAF_B, U(rng, 0.0f, 1.0f));
        vsphere_low(st, end, rad, col, 3, 8);
        // A darker lump shades the clump from below. It reaches 0.18 of hgt under the branch end,
        // so it shows beneath a clump of radius 0.13 and is hidden in one of 0.19.
        vsphere_low(st, end - glm::vec3(0.0f, 0.07f * hgt, 0.0f), 0.11f * hgt, FIG_LEAF_A, 3, 7);
    }
    vsphere_low(st, fork + glm::vec3(0.0f, 0.2f * hgt, 0.0f), 0.2f * hgt, FIG_LEAF_B, 4, 9);
}

// Builds one tree at the origin, ready to be placed many times; the same kind, height and seed
// give the same mesh.
plat::MeshRef species_mesh(const std::string& kind, float hgt, uint64_t seed_v) {
    plat::MeshBuilder st;
    st.begin();
    plat::Rng rng(seed_v);
    if (kind == "olive") olive_tree(st, glm::vec3(0.0f), hgt, rng);
    else if (kind == "fig") fig_tree(st, glm::vec3(0.0f), hgt, rng);
    // An unknown kind adds no vertices and yields an empty mesh rather than null, so callers can
    // use the result without a test.
    if (st.vertex_count() == 0) return std::make_shared<plat::Mesh>();
    st.generate_normals();
    // White, so the vertex colours come through unchanged.
    auto m = mat(glm::vec4(1.0f), 0.9f, 0.0f);
    m->vertex_color_as_albedo = true;
    st.set_material(m);
    auto mesh = st.commit();
    mesh->name = kind;
    return mesh;
}

// Materials share one program source but hold their own haze settings, as in water_material().
std::shared_ptr<plat::ShaderMaterial> foliage_material() {
    static const plat::ShaderSourceRef src = [] {
        auto s = std::make_shared<plat::ShaderProgramSource>();
        s->name = "foliage";
        // Puts the shader's own light() in use: plain diffuse at 0.55 strength with no highlight,
        // so leaves stay matt.
        s->custom_light = true;
        s->code = R"(
uniform vec3 haze_color = vec3(0.55, 0.68, 0.74);
uniform float haze_start = 60.0;
uniform float haze_end = 240.0;
void surface(inout SurfaceIn s, inout SurfaceOut o) {
    float t = clamp((s.dist - haze_start) / max(haze_end - haze_start, 1e-4), 0.0, 1.0);
    float hz = t * t * (3.0 - 2.0 * t);
    o.albedo = mix(s.color.rgb * vec3(0.86, 0.97, 0.92), haze_color, hz);
    o.roughness = 1.0;
    o.metallic = 0.0;
    o.specular = 0.0;
}
void light(in SurfaceIn s, in SurfaceOut o, in LightIn l, inout vec3 diffuse, inout vec3 specular) {
    diffuse += o.albedo * l.color * l.attenuation * clamp(dot(o.normal, l.direction), 0.0, 1.0) * 0.55;
}
)";
        return s;
    }();
    auto m = std::make_shared<plat::ShaderMaterial>();
    m->name = "foliage";
    m->shader = src;
    m->two_sided = true;
    // Same haze colour as the sea, so both fade to one tone, but over a nearer range: at distance
    // 150 a leaf is already half haze. These values repeat the shader's defaults and should change
    // with them.
    m->set_param("haze_color", glm::vec3(0.55f, 0.68f, 0.74f));
    m->set_param("haze_start", 60.0f);
    m->set_param("haze_end", 240.0f);
    return m;
}

} // namespace game::Art
