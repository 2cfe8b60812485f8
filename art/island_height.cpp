// The island's ground: the analytic formula, the sampled collision grid and the queries on both.
#include <algorithm>
#include <cmath>
#include <thread>
#include "art/island.h"
#include "platform/physics/physics_world.h"

namespace game::Art {
namespace {

// Derives the ground from one closed height formula in double precision, then samples it once into
// a square grid. Game queries read the grid's surface and fall back to the formula when the grid
// is unusable. Slope, normals and coast radius come straight from the formula, so they need no
// stored data. The polar queries rebuild heights from rings and segments instead, and the quad
// helpers append to the caller's mesh builder. The sampled grid is the only lasting state, filled
// on first use and constant afterwards.
constexpr double kPi = 3.14159265358979323846;
constexpr double kTau = 2.0 * kPi;

double lerpd(double p, double q, double t) { return p + (q - p) * t; }

// Signed difference wrapped to [-pi, pi). fmod keeps the sign of its input, so a negative
// remainder gets one more turn: 0.1 against 6.2 gives about 0.18, not -6.1.
double ang_d(double a, double b) {
    double x = std::fmod(a - b + kPi, kTau);
    if (x < 0.0) x += kTau;
    return x - kPi;
}

// Gaussian bump over the wrapped angle: 1 at c, about 0.37 at w to either side. The wrapping lets
// centres above pi, such as 4.55, match the negative angles atan2 returns.
double bell(double a, double c, double w) {
    double d = ang_d(a, c) / w;
    return std::exp(-d * d);
}

// The sines use whole multiples of the angle, so the outline closes after a full turn. Even with
// every dip at its deepest the radius stays above 22, so dividing by it is sound.
double coast_r(double a) {
    if (!std::isfinite(a)) a = 0.0;
    return 94.0 + 13.0 * std::sin(3.0 * a + 1.15) + 8.0 * std::sin(7.0 * a + 0.42) + 4.5 * std::sin(11.0 * a + 2.3) -
           20.0 * bell(a, 1.9, 0.3) - 15.0 * bell(a, 4.55, 0.26) - 11.0 * bell(a, 5.75, 0.22) +
           26.0 * bell(a, 0.55, 0.2);
}

double island_h(double x, double z) {
    if (!std::isfinite(x) || !std::isfinite(z)) return -1.15;
    double r = std::sqrt(x * x + z * z);
    double a = std::atan2(z, x);
    double cr = coast_r(a);
    // The sea floor starts at 0.1 on the coast and reaches its -1.15 limit about 2.3 units out.
    if (r > cr) return std::max(0.1 - 0.55 * (r - cr), -1.15);
    double h = 0.9 + 1.5 * std::sin(0.052 * x) * std::cos(0.061 * z) +
               0.8 * std::sin(0.11 * x + 1.7) * std::sin(0.088 * z + 0.4) +
               0.35 * std::sin(0.21 * x + 2.6) * std::cos(0.19 * z + 1.1);
    for (const auto& hl : ISL_HILLS) {
        double dx = x - hl.x, dz = z - hl.z;
        h += hl.h * std::exp(-2.1 * (dx * dx + dz * dz) / (double(hl.r) * hl.r));
    }
    // A ridge around angle -1.62 that climbs from 30 to 4 units inside the coast; the coastal
    // blend below pulls its outer side down again.
    double n = bell(a, -1.62, 0.46);
    h += 10.0 * n * glm::smoothstep(cr - 30.0, cr - 4.0, r);
    double w = 1.3 * std::sin(0.068 * x + 0.6) * std::cos(0.059 * z - 0.9) +
               0.7 * std::sin(0.121 * x - 1.4) * std::cos(0.109 * z + 2.2) +
               0.32 * std::sin(0.235 * x + 0.9) * std::sin(0.205 * z - 0.3);
    // Inside radius 64 the hills and ridge are blended out entirely and only the gentle w waves
    // remain; full relief returns at 92. A hill centred at (-60.4, 2.5) therefore shows only on
    // its outer flank.
    h = lerpd(0.16, h, glm::smoothstep(64.0, 92.0, r)) + w * glm::smoothstep(7.0, 26.0, r);
    // The last 12 units ease down to 0.12, so inland relief never ends in a cliff at the shore.
    h = lerpd(0.12, h, glm::smoothstep(0.0, 1.0, std::clamp((cr - r) / 12.0, 0.0, 1.0)));
    return std::max(h, 0.02);
}

} // namespace

float _ang_d(float a, float b) {
    // In float throughout, so that the float value of pi gives exactly -pi and 0 at the seam.
    const float pi = 3.14159265358979f, tau = 2.0f * pi;
    float x = std::fmod(a - b + pi, tau);
    if (x < 0.0f) x += tau;
    return x - pi;
}
float _coast_r(float a) { return float(coast_r(a)); }
float _island_h(float x, float z) { return float(island_h(x, z)); }

float ground_h(const TerrainGrid& g, float x, float z) {
    const int hw = g.hw;
    // A height list that is not exactly hw by hw also takes the formula, which keeps the lookup
    // below inside the array.
    if (hw < 2 || g.hd.size() != size_t(hw) * size_t(hw)) return _island_h(x, z);
    // NaN has no side to be held on: read it as the centre.
    if (std::isnan(x)) x = 0.0f;
    if (std::isnan(z)) z = 0.0f;
    return plat::heightfield_surface_height(g.hd, hw, hw, x + float(g.half), z + float(g.half));
}

// Central difference over 1.1 units each way, returned as rise over run: 1.0 is a 45 degree slope.
float _isl_slope(float x, float z) {
    const double e = 1.1;
    double dx = island_h(x + e, z) - island_h(x - e, z);
    double dz = island_h(x, z + e) - island_h(x, z - e);
    return float(std::sqrt(dx * dx + dz * dz) / (2.0 * e));
}

// The up component is 1 before normalizing, so the length can't be zero.
glm::vec3 _isl_normal(float x, float z) {
    const double e = 0.8;
    double dx = island_h(x + e, z) - island_h(x - e, z);
    double dz = island_h(x, z + e) - island_h(x, z - e);
    glm::dvec3 n(-dx / (2.0 * e), 1.0, -dz / (2.0 * e));
    return glm::vec3(glm::normalize(n));
}

// Barycentric height over the xz plane. Callers must check for -999, returned for a degenerate
// triangle or a point outside; the small tolerance keeps points on a shared edge from missing both
// triangles.
float _tri_h(float x, float z, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
    double D = (double(b.z) - c.z) * (double(a.x) - c.x) + (double(c.x) - b.x) * (double(a.z) - c.z);
    if (std::fabs(D) < 1e-6 || !std::isfinite(D)) return -999.0f;
    double u = ((double(b.z) - c.z) * (double(x) - c.x) + (double(c.x) - b.x) * (double(z) - c.z)) / D;
    double v = ((double(c.z) - a.z) * (double(x) - c.x) + (double(a.x) - c.x) * (double(z) - c.z)) / D;
    double w = 1.0 - u - v;
    if (!(u >= -0.0001 && v >= -0.0001 && w >= -0.0001)) return -999.0f;
    return float(u * a.y + v * b.y + w * c.y);
}

IslandRingSet island_rings() {
    IslandRingSet rs;
    double s = 0.0;
    while (s < 0.98) {
        rs.us.push_back(float(s));
        s += 0.022;
    }
    // The loop stops after 0.968, so these two close the list at 47 ascending fractions.
    rs.us.push_back(0.98f);
    rs.us.push_back(1.0f);
    rs.crs.reserve(SEG_TERRAIN);
    for (int i = 0; i < SEG_TERRAIN; ++i) rs.crs.push_back(float(coast_r(kTau * i / SEG_TERRAIN)));
    rs.seg = SEG_TERRAIN;
    return rs;
}

float _polar_h(float x, float z, const std::vector<float>& us, const std::vector<float>& crs, int seg) {
    double r = std::sqrt(double(x) * x + double(z) * z);
    if (r < 0.001 || seg <= 0 || crs.size() < size_t(seg) || us.size() < 2 || !std::isfinite(r))
        return _island_h(x, z);
    double a = std::atan2(double(z), double(x));
    if (a < 0.0) a += kTau;
    double fa = a * seg / kTau;
    // Rounding can bring fa up to seg itself; the modulo wraps that to segment 0.
    int i0 = int(std::floor(fa)) % seg;
    double t = std::clamp(fa - std::floor(fa), 0.0, 1.0);
    int i1 = (i0 + 1) % seg;
    double cr0 = crs[i0], cr1 = crs[i1];
    // Capped just below 1, so points beyond the coast read the rim height.
    double u = std::clamp(r / (cr0 + (cr1 - cr0) * t), 0.0, 0.99999);
    int last = int(us.size()) - 2;
    int ui = 0;
    while (ui < last && us[ui + 1] < u) ++ui;
    double s = (u - us[ui]) / std::max(double(us[ui + 1]) - us[ui], 1e-6);
    auto corner = [&](int seg_i, int ring) {
        double ang = kTau * (seg_i % seg) / seg;
        double rr = crs[seg_i % seg] * us[ring];
        return island_h(std::cos(ang) * rr, std::sin(ang) * rr);
    };
    double y00 = corner(i0, ui), y10 = corner(i0 + 1, ui), y11 = corner(i0 + 1, ui + 1), y01 = corner(i0, ui + 1);
    // The cell is cut from y00 to y11 and the weights sum to 1: t = 0.25, s = 0.75 gives 0.25,
    // 0.25 and 0.5.
    if (t <= s) return float(y00 * (1.0 - s) + y11 * t + y01 * (s - t));
    return float(y00 * (1.0 - t) + y10 * (t - s) + y11 * s);
}

namespace {
glm::vec3 face_normal(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d) {
    // A pole quad has two corners in one: fall back to its other triangle, then to up,
    // so no vertex ever carries a NaN.
    const glm::vec3 cand[3] = {glm::cross(b - a, d - a), glm::cross(c - a, d - a), glm::cross(b - a, c - a)};
    for (const auto& n : cand) {
        float l = glm::length(n);
        if (l > 1e-10f && std::isfinite(l)) return n / l;
    }
    return glm::vec3(0.0f, 1.0f, 0.0f);
}
} // namespace

void vquad(plat::MeshBuilder& st, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
           const glm::vec4& ca, const glm::vec4& cb, const glm::vec4& cc, const glm::vec4& cd) {
    st.set_normal(face_normal(a, b, c, d));
    const glm::vec3 p[6] = {a, b, c, a, c, d};
    const glm::vec4 k[6] = {ca, cb, cc, ca, cc, cd};
    for (int i = 0; i < 6; ++i) {
        st.set_color(k[i]);
        st.add_vertex(p[i]);
    }
}

void vquad_indexed(plat::MeshBuilder& st, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                   const glm::vec3& d, const glm::vec4& ca, const glm::vec4& cb, const glm::vec4& cc,
                   const glm::vec4& cd) {
    // Taken before the corners are added, so the indices count from this quad's first vertex.
    const uint32_t base = uint32_t(st.vertex_count());
    st.set_normal(face_normal(a, b, c, d));
    const glm::vec3 p[4] = {a, b, c, d};
    const glm::vec4 k[4] = {ca, cb, cc, cd};
    for (int i = 0; i < 4; ++i) {
        st.set_color(k[i]);
        st.add_vertex(p[i]);
    }
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) st.add_index(base + i);
}

void vquad_smooth(plat::MeshBuilder& st, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                  const glm::vec3& d, const glm::vec4& ca, const glm::vec4& cb, const glm::vec4& cc,
                  const glm::vec4& cd) {
    const glm::vec3 p[6] = {a, b, c, a, c, d};
    const glm::vec4 k[6] = {ca, cb, cc, ca, cc, cd};
    for (int i = 0; i < 6; ++i) {
        // Normals depend only on x and z, so neighbouring quads shade alike at shared corners.
        st.set_normal(_isl_normal(p[i].x, p[i].z));
        st.set_color(k[i]);
        st.add_vertex(p[i]);
    }
}

// fn runs concurrently and must write only its own row's data. Rows are dealt in turn: with 4
// threads, thread 1 takes 1, 5, 9 and so on.
void parallel_rows(int rows, const std::function<void(int)>& fn) {
    // hardware_concurrency may report 0, which becomes 1.
    const int n = std::clamp(int(std::thread::hardware_concurrency()), 1, 8);
    if (n <= 1 || rows < 64) {
        for (int r = 0; r < rows; ++r) fn(r);
        return;
    }
    std::vector<std::thread> pool;
    for (int t = 0; t < n; ++t)
        pool.emplace_back([&, t] {
            for (int r = t; r < rows; r += n) fn(r);
        });
    // The threads hold references to this call's locals, so they must finish before it returns.
    for (auto& th : pool) th.join();
}

const std::vector<float>& island_grid_heights() {
    // The ground does not depend on the seed, so every build after the first reuses it.
    // Each sample is the analytic height itself. The drawn terrain is cut from these samples
    // (not from the coarse ring mesh, whose 2-5 m cells left hills up to 27 cm off the
    // formula), so the formula, the grid, the collision and the drawn ground meet at every
    // sample and stay within a centimetre between them.
    static const std::vector<float> heights = [] {
        const int W = ISL_GRID_W, H = ISL_GRID_HALF;
        std::vector<float> hd(size_t(W) * W);
        parallel_rows(W, [&](int iz) {
            // Row-major with z outer: world (0, 0) is at 256 * 513 + 256.
            for (int ix = 0; ix < W; ++ix) hd[size_t(iz) * W + ix] = float(island_h(ix - H, iz - H));
        });
        return hd;
    }();
    return heights;
}

} // namespace game::Art
