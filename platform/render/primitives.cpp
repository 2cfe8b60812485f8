#include "platform/render/primitives.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include <glm/gtc/constants.hpp>

namespace plat {

namespace {

float nonneg(float f) { return std::isfinite(f) && f > 0.0f ? f : 0.0f; }
int clampi(int v, int lo, int hi) { return std::clamp(v, lo, hi); }

struct Writer {
    Surface s;
    uint32_t vertex(const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv) {
        s.positions.push_back(p);
        s.normals.push_back(n);
        s.uvs.push_back(uv);
        return static_cast<uint32_t>(s.positions.size() - 1);
    }
    void tri(uint32_t a, uint32_t b, uint32_t c) {
        s.indices.push_back(a); s.indices.push_back(b); s.indices.push_back(c);
    }
    void reserve(size_t v, size_t i) {
        s.positions.reserve(v); s.normals.reserve(v); s.uvs.reserve(v); s.indices.reserve(i);
    }
    MeshRef finish(const char* kind) {
        auto m = std::make_shared<Mesh>();
        m->kind = kind;
        m->surfaces.push_back(std::move(s));
        m->mark_dirty();
        return m;
    }
};

// One row of a surface of revolution about y: radius, height, outward profile normal
// (along the radius and along y) and the v coordinate.
struct Row { float r, y, nr, ny, v; };

// Rows run so that the outward normal is the profile tangent turned by +90 degrees in
// (r, y): down the sides, outward over a top cap, inward under a bottom cap. That order
// together with theta turning from +x towards -z gives counter-clockwise faces outside.
// Consecutive rows are joined; a row of radius 0 becomes the tip of a fan, and a band of
// two coinciding rows is skipped since it has no area.
void lathe(Writer& w, const std::vector<Row>& rows, int seg, bool planar_uv, float uv_r) {
    const uint32_t base = static_cast<uint32_t>(w.s.positions.size());
    const uint32_t cols = static_cast<uint32_t>(seg) + 1;
    for (const Row& row : rows) {
        glm::vec2 pn(row.nr, row.ny);
        float len = glm::length(pn);
        pn = (len > 0.0f && std::isfinite(len)) ? pn / len : glm::vec2(0.0f, 1.0f);
        for (int j = 0; j <= seg; ++j) {
            // A tip vertex per column, textured at the middle of its fan triangle.
            float u = (row.r == 0.0f && j < seg) ? (j + 0.5f) / seg : float(j) / seg;
            float t = glm::two_pi<float>() * float(j) / seg;
            float c = std::cos(t), s = -std::sin(t);
            if (j == seg) { c = 1.0f; s = 0.0f; } // close the seam exactly
            glm::vec3 p(row.r * c, row.y, row.r * s);
            glm::vec3 n(pn.x * c, pn.y, pn.x * s);
            glm::vec2 uv = planar_uv && uv_r > 0.0f
                ? glm::vec2(0.5f + 0.5f * p.x / uv_r, 0.5f + 0.5f * p.z / uv_r)
                : glm::vec2(u, row.v);
            w.vertex(p, n, uv);
        }
    }
    for (size_t i = 0; i + 1 < rows.size(); ++i) {
        const Row& r0 = rows[i];
        const Row& r1 = rows[i + 1];
        if (r0.r == 0.0f && r1.r == 0.0f) continue;
        if (r0.r == r1.r && r0.y == r1.y) continue;
        for (uint32_t j = 0; j < static_cast<uint32_t>(seg); ++j) {
            uint32_t a = base + uint32_t(i) * cols + j;
            uint32_t b = a + cols, c = b + 1, d = a + 1;
            if (r0.r != 0.0f && r1.r != 0.0f) { w.tri(a, b, c); w.tri(a, c, d); }
            else if (r0.r == 0.0f) w.tri(a, b, c);
            else w.tri(a, c, d);
        }
    }
}

} // namespace

MeshRef box_mesh(const glm::vec3& size) {
    const glm::vec3 h(nonneg(size.x) * 0.5f, nonneg(size.y) * 0.5f, nonneg(size.z) * 0.5f);
    // Per face: outward normal n and in-plane axes with u x v = n.
    struct Face { glm::vec3 n, u, v; };
    static const Face faces[6] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    static const glm::vec2 corner[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    Writer w;
    w.reserve(24, 36);
    for (const Face& f : faces) {
        uint32_t first = 0;
        for (int k = 0; k < 4; ++k) {
            glm::vec3 p = (f.n + f.u * corner[k].x + f.v * corner[k].y) * h;
            glm::vec2 uv(0.5f + 0.5f * corner[k].x, 0.5f - 0.5f * corner[k].y);
            uint32_t id = w.vertex(p, f.n, uv);
            if (k == 0) first = id;
        }
        w.tri(first, first + 1, first + 2);
        w.tri(first, first + 2, first + 3);
    }
    return w.finish("BoxMesh");
}

MeshRef sphere_mesh(float radius, float height, int radial_segments, int rings) {
    const float R = nonneg(radius), hh = nonneg(height) * 0.5f;
    const int seg = clampi(radial_segments, 3, 1024);
    rings = clampi(rings, 2, 1024);
    std::vector<Row> rows;
    rows.reserve(rings + 1);
    for (int i = 0; i <= rings; ++i) {
        float phi = glm::pi<float>() * float(i) / rings;
        float dr = std::sin(phi), dy = std::cos(phi);
        if (i == 0) { dr = 0.0f; dy = 1.0f; }
        if (i == rings) { dr = 0.0f; dy = -1.0f; }
        // Ellipsoid normal; a flattened one falls back to the direction itself.
        float nr = dr * hh, ny = dy * R;
        if (nr == 0.0f && ny == 0.0f) { nr = dr; ny = dy; }
        rows.push_back({R * dr, hh * dy, nr, ny, float(i) / rings});
    }
    Writer w;
    w.reserve(size_t(rings + 1) * (seg + 1), size_t(rings) * seg * 6);
    lathe(w, rows, seg, false, 0.0f);
    return w.finish("SphereMesh");
}

MeshRef cylinder_mesh(float top_r, float bottom_r, float height, int radial_segments, int rings, bool caps) {
    const float rt = nonneg(top_r), rb = nonneg(bottom_r), h = nonneg(height), hh = h * 0.5f;
    const int seg = clampi(radial_segments, 3, 1024);
    rings = clampi(rings, 1, 1024);
    Writer w;
    w.reserve(size_t(rings + 5) * (seg + 1), size_t(rings + 2) * seg * 6);
    if (caps && rt > 0.0f) lathe(w, {{0.0f, hh, 0, 1, 0}, {rt, hh, 0, 1, 0}}, seg, true, rt);
    std::vector<Row> side;
    side.reserve(rings + 1);
    for (int i = 0; i <= rings; ++i) {
        float t = float(i) / rings;
        // Slant normal of the frustum; with no height and equal radii it is horizontal.
        float nr = h, ny = rb - rt;
        if (nr == 0.0f && ny == 0.0f) nr = 1.0f;
        side.push_back({rt + (rb - rt) * t, hh - h * t, nr, ny, t});
    }
    lathe(w, side, seg, false, 0.0f);
    if (caps && rb > 0.0f) lathe(w, {{rb, -hh, 0, -1, 0}, {0.0f, -hh, 0, -1, 0}}, seg, true, rb);
    return w.finish("CylinderMesh");
}

MeshRef capsule_mesh(float radius, float mid_height, int radial_segments, int rings) {
    const float R = nonneg(radius), hm = nonneg(mid_height) * 0.5f;
    const int seg = clampi(radial_segments, 3, 1024);
    rings = clampi(rings, 1, 1024);
    const float total = 2.0f * (R + hm);
    auto v_of = [&](float y) { return total > 0.0f ? (R + hm - y) / total : 0.0f; };
    std::vector<Row> rows;
    rows.reserve(2 * rings + 2);
    // Built along y like a sphere split at its equator, then turned onto z.
    for (int i = 0; i <= rings; ++i) {
        float phi = glm::half_pi<float>() * float(i) / rings;
        float dr = i == 0 ? 0.0f : (i == rings ? 1.0f : std::sin(phi));
        float dy = i == 0 ? 1.0f : (i == rings ? 0.0f : std::cos(phi));
        float y = hm + R * dy;
        rows.push_back({R * dr, y, dr, dy, v_of(y)});
    }
    for (int i = hm > 0.0f ? 0 : 1; i <= rings; ++i) {
        float phi = glm::half_pi<float>() * float(i) / rings;
        float dr = i == 0 ? 1.0f : (i == rings ? 0.0f : std::cos(phi));
        float dy = i == 0 ? 0.0f : (i == rings ? -1.0f : -std::sin(phi));
        float y = -hm + R * dy;
        rows.push_back({R * dr, y, dr, dy, v_of(y)});
    }
    Writer w;
    w.reserve(rows.size() * (seg + 1), rows.size() * seg * 6);
    lathe(w, rows, seg, false, 0.0f);
    // A quarter turn about x takes +y to +z; a proper rotation keeps the winding.
    for (glm::vec3& p : w.s.positions) p = glm::vec3(p.x, -p.z, p.y);
    for (glm::vec3& n : w.s.normals) n = glm::vec3(n.x, -n.z, n.y);
    return w.finish("CapsuleMesh");
}

MeshRef plane_mesh(const glm::vec2& size, int subdiv_x, int subdiv_z) {
    const float sx = nonneg(size.x), sz = nonneg(size.y);
    const int nx = clampi(subdiv_x, 0, 2048) + 1, nz = clampi(subdiv_z, 0, 2048) + 1;
    Writer w;
    w.reserve(size_t(nx + 1) * (nz + 1), size_t(nx) * nz * 6);
    for (int i = 0; i <= nx; ++i)
        for (int k = 0; k <= nz; ++k) {
            float u = float(i) / nx, v = float(k) / nz;
            w.vertex({-0.5f * sx + sx * u, 0.0f, -0.5f * sz + sz * v}, {0, 1, 0}, {u, v});
        }
    const uint32_t col = uint32_t(nz) + 1;
    for (uint32_t i = 0; i < uint32_t(nx); ++i)
        for (uint32_t k = 0; k < uint32_t(nz); ++k) {
            // a, b step along +z, d along +x: (b - a) x (d - a) is +y.
            uint32_t a = i * col + k, b = a + 1, c = b + col, d = a + col;
            w.tri(a, b, c);
            w.tri(a, c, d);
        }
    return w.finish("PlaneMesh");
}

MeshRef quad_mesh(const glm::vec2& size) {
    const float hx = nonneg(size.x) * 0.5f, hy = nonneg(size.y) * 0.5f;
    Writer w;
    w.reserve(4, 6);
    const glm::vec3 n(0, 0, 1);
    w.vertex({-hx, -hy, 0}, n, {0, 1});
    w.vertex({hx, -hy, 0}, n, {1, 1});
    w.vertex({hx, hy, 0}, n, {1, 0});
    w.vertex({-hx, hy, 0}, n, {0, 0});
    w.tri(0, 1, 2);
    w.tri(0, 2, 3);
    return w.finish("QuadMesh");
}

} // namespace plat
