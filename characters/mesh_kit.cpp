// The eight mesh kinds a procedural human is made of.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include "characters/character.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/primitives.h"

namespace game {

using namespace plat;

namespace {

// Turns sizes, colours and positions into mesh nodes for the body builders. Each builder makes its
// geometry, either from a stock primitive or from its own quads or rings, takes a material and
// passes both to hang, which attaches the node to the parent. Materials come from _mat, which
// shares them through a cache, or from own_mat, which makes a fresh two-sided one. The returned
// node lets the caller add a scale or a name.
int to_byte(float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Takes over the mesh and material references and sets the position alone; scale and rotation are
// left to the caller.
MeshInstance3D* hang(Node3D* parent, MeshRef mesh, MaterialRef mat, const vec3& pos) {
    auto* mi = parent->add<MeshInstance3D>();
    mi->mesh = std::move(mesh);
    mi->material_override = std::move(mat);
    mi->set_position(pos);
    return mi;
}

// Flat-shaded quad (a, b, c, d) counter-clockwise seen from outside.
void quad(MeshBuilder& mb, const vec3& a, const vec3& b, const vec3& c, const vec3& d) {
    // The normal comes from the two edges at a, so it fits the whole quad as long as its corners
    // lie in one plane. When those edges are parallel or have no length, the up vector replaces a
    // division by zero.
    vec3 n = glm::cross(b - a, d - a);
    float l = glm::length(n);
    mb.set_normal(l > 1e-12f ? n / l : vec3(0, 1, 0));
    // The corners are written out six times, as abc and acd, so no vertex is shared and each face
    // keeps its own flat normal.
    for (const vec3& p : {a, b, c, a, c, d}) mb.add_vertex(p);
}

} // namespace

// Returns one shared material per colour, roughness and metal value. Editing it would change all
// meshes that hold it, so duplicate it first, as two_sided_boot does. Alpha is ignored and set to
// 1.
StandardMaterialRef Character::_mat(const vec4& col, float rough, float metal) {
    char key[64];
    // White with roughness 0.1 and metal 0 gives the key ffffff_0.1_0. Colours that round to the
    // same bytes share an entry, and the first one's exact albedo is what they get. The longest
    // possible key is far below 64 characters.
    std::snprintf(key, sizeof key, "%02x%02x%02x_%.4g_%.4g", to_byte(col.r), to_byte(col.g), to_byte(col.b), rough, metal);
    auto it = mats.find(key);
    if (it != mats.end()) return it->second;
    auto m = std::make_shared<StandardMaterial>();
    m->albedo = vec4(col.r, col.g, col.b, 1.0f);
    m->roughness = rough;
    m->specular = 0.0f;
    m->metallic = metal;
    m->name = key;
    mats.emplace(key, m);
    return m;
}

// Makes a new material on each call and leaves the cache alone, so it can be edited without
// touching another mesh. Being two-sided, it also draws the inner faces seen through an open base.
StandardMaterialRef Character::own_mat(const vec4& col, float rough) {
    auto m = std::make_shared<StandardMaterial>();
    m->albedo = vec4(col.r, col.g, col.b, 1.0f);
    m->roughness = rough;
    m->specular = 0.0f;
    m->two_sided = true;
    return m;
}

MeshInstance3D* Character::_cyl(Node3D* parent, float top, float bot, float h, int sides, const vec4& col,
                                const vec3& pos, float rough) {
    return hang(parent, cylinder_mesh(top, bot, h, sides, 1, true), _mat(col, rough), pos);
}

// h is the full height along y and r the radius across, so h = 2r is a ball before scl stretches
// it. The mesh has the same few segments at any size.
MeshInstance3D* Character::_sph(Node3D* parent, float r, float h, const vec4& col, const vec3& pos, const vec3& scl,
                                float rough) {
    auto* mi = hang(parent, sphere_mesh(r, h, 12, 6), _mat(col, rough), pos);
    mi->set_scale(scl);
    return mi;
}

MeshInstance3D* Character::_box(Node3D* parent, const vec3& size, const vec4& col, const vec3& pos, float rough) {
    return hang(parent, box_mesh(size), _mat(col, rough), pos);
}

// The origin is the centre of the base and the body rises to h, so pos places the bottom, not the
// middle. The base is left open.
MeshInstance3D* Character::_frustum(Node3D* parent, float w0, float d0, float w1, float d1, float h, const vec4& col,
                                    const vec3& pos, float rough) {
    MeshBuilder mb;
    float bx = w0 * 0.5f, bz = d0 * 0.5f, tx = w1 * 0.5f, tz = d1 * 0.5f;
    // Corners go round from front left through front right and back right to back left; the quad
    // calls below rely on this order to face outward.
    vec3 b0(-bx, 0, bz), b1(bx, 0, bz), b2(bx, 0, -bz), b3(-bx, 0, -bz);
    vec3 t0(-tx, h, tz), t1(tx, h, tz), t2(tx, h, -tz), t3(-tx, h, -tz);
    quad(mb, b0, b1, t1, t0);  // +z
    quad(mb, b1, b2, t2, t1);  // +x
    quad(mb, b2, b3, t3, t2);  // -z
    quad(mb, b3, b0, t0, t3);  // -x
    quad(mb, t0, t1, t2, t3);  // top
    return hang(parent, mb.commit(), _mat(col, rough), pos);
}

// Has the shape and origin of _frustum, but closes the bottom and takes a two-sided material of
// its own.
MeshInstance3D* Character::_taper(Node3D* parent, float wb, float db, float wt, float dt, float h, const vec4& col,
                                  const vec3& pos, float rough) {
    MeshBuilder mb;
    float bx = wb * 0.5f, bz = db * 0.5f, tx = wt * 0.5f, tz = dt * 0.5f;
    vec3 b0(-bx, 0, bz), b1(bx, 0, bz), b2(bx, 0, -bz), b3(-bx, 0, -bz);
    vec3 t0(-tx, h, tz), t1(tx, h, tz), t2(tx, h, -tz), t3(-tx, h, -tz);
    quad(mb, b0, b1, t1, t0);
    quad(mb, b1, b2, t2, t1);
    quad(mb, b2, b3, t3, t2);
    quad(mb, b3, b0, t0, t3);
    quad(mb, t0, t1, t2, t3);
    quad(mb, b3, b2, b1, b0);  // bottom
    return hang(parent, mb.commit(), own_mat(col, rough), pos);
}

// Width and height change along z: wb and hb apply at the back end z0, wf and hf at the front end
// z1, which must be the larger. The base lies at y = 0 and has no face.
MeshInstance3D* Character::_wedge_z(Node3D* parent, float wb, float wf, float z0, float z1, float hb, float hf,
                                    const vec4& col, const vec3& pos, float rough) {
    MeshBuilder mb;
    float b = wb * 0.5f, f = wf * 0.5f;
    vec3 bl(-b, 0, z0), br(b, 0, z0), fl(-f, 0, z1), fr(f, 0, z1);
    vec3 tbl(-b, hb, z0), tbr(b, hb, z0), tfl(-f, hf, z1), tfr(f, hf, z1);
    quad(mb, tfl, tfr, tbr, tbl);  // top
    quad(mb, br, bl, tbl, tbr);    // back (-z)
    quad(mb, fl, fr, tfr, tfl);    // front (+z)
    quad(mb, fr, br, tbr, tfr);    // +x side
    quad(mb, bl, fl, tfl, tbl);    // -x side
    return hang(parent, mb.commit(), own_mat(col, rough), pos);
}

namespace {

// Rings of n points, sides and two cone caps; wound counter-clockwise seen from outside.
MeshRef loft(const std::vector<vec3>& centres, const std::vector<vec2>& radii, int n, const vec3& lo_cap,
             const vec3& hi_cap) {
    // Needs at least one ring, ordered from low to high y: reversed rings would turn the faces
    // inside out. Twelve rings of 24 points give 290 vertices and 576 triangles, caps included.
    Surface s;
    size_t rings = centres.size();
    s.positions.reserve(rings * size_t(n) + 2);
    for (size_t k = 0; k < rings; ++k)
        for (int i = 0; i < n; ++i) {
            float a = 2.0f * PI * float(i) / float(n);
            s.positions.push_back(centres[k] + vec3(radii[k].x * std::cos(a), 0, radii[k].y * std::sin(a)));
        }
    uint32_t lo = uint32_t(s.positions.size());
    s.positions.push_back(lo_cap);
    uint32_t hi = lo + 1;
    s.positions.push_back(hi_cap);
    auto P = [n](size_t k, int i) { return uint32_t(k * size_t(n) + size_t(i)); };
    for (size_t k = 0; k + 1 < rings; ++k)
        for (int i = 0; i < n; ++i) {
            // The modulo joins the last point of a ring to its first without a duplicate vertex,
            // so no seam shows in the shading.
            int j = (i + 1) % n;
            s.indices.insert(s.indices.end(), {P(k, i), P(k + 1, j), P(k, j)});
            s.indices.insert(s.indices.end(), {P(k, i), P(k + 1, i), P(k + 1, j)});
        }
    for (int i = 0; i < n; ++i) {
        int j = (i + 1) % n;
        s.indices.insert(s.indices.end(), {lo, P(0, i), P(0, j)});
        s.indices.insert(s.indices.end(), {hi, P(rings - 1, j), P(rings - 1, i)});
    }
    // Smooth, area-weighted normals.
    s.normals.assign(s.positions.size(), vec3(0));
    // The cross product is left unnormalised, so its length, twice the triangle's area, is the
    // weight. Caps share the end rings' vertices, which rounds the shading over those edges.
    for (size_t t = 0; t + 2 < s.indices.size(); t += 3) {
        uint32_t a = s.indices[t], b = s.indices[t + 1], c = s.indices[t + 2];
        vec3 fn = glm::cross(s.positions[b] - s.positions[a], s.positions[c] - s.positions[a]);
        s.normals[a] += fn; s.normals[b] += fn; s.normals[c] += fn;
    }
    for (auto& nn : s.normals) {
        float l = glm::length(nn);
        nn = l > 1e-12f ? nn / l : vec3(0, 1, 0);
    }
    return mesh_from_surface(std::move(s));
}

} // namespace

MeshInstance3D* Character::_loft_body(Node3D* parent, const std::vector<LoftRing>& rings, const vec4& col, float rough,
                                      float cap_lo) {
    // The empty case must stop here: loft computes rings - 1 in an unsigned type, which would wrap
    // round to a huge index.
    if (rings.empty()) return nullptr;
    std::vector<vec3> c;
    std::vector<vec2> r;
    c.reserve(rings.size()); r.reserve(rings.size());
    for (const auto& g : rings) { c.emplace_back(0, g.y, g.cz); r.emplace_back(g.rx, g.rz); }
    // The lower cap bulges out by cap_lo, while the upper one is dished 0.012 into the body: a
    // torso ending at 0.545 has its cap point at 0.533. Both points sit at z 0, whatever the end
    // ring's cz.
    MeshRef m = loft(c, r, 24, vec3(0, rings.front().y - cap_lo, 0), vec3(0, rings.back().y - 0.012f, 0));
    return hang(parent, std::move(m), own_mat(col, rough), vec3(0));
}

MeshInstance3D* Character::_loft_nose(Node3D* parent, const std::vector<NoseRing>& rings, const vec4& col, float rough) {
    if (rings.empty()) return nullptr;
    std::vector<vec3> c;
    std::vector<vec2> r;
    for (const auto& g : rings) { c.emplace_back(0, g.y, g.cz); r.emplace_back(g.rx, g.rz); }
    // Here both caps point outward and take the z of their end ring, because the nose lies well in
    // front of the pivot's axis.
    MeshRef m = loft(c, r, 16, vec3(0, rings.front().y - 0.0035f, rings.front().cz),
                     vec3(0, rings.back().y + 0.004f, rings.back().cz));
    return hang(parent, std::move(m), own_mat(col, rough), vec3(0));
}

// Draws a black disc whose alpha fades from 1 in the middle to 0 at the rim along a smoothstep
// curve. With px 9 the centre is 4, and a pixel one step away has d 0.25, so a goes from 0.75 to
// about 0.84.
ImageRef Character::_soft_disc(int px) {
    px = std::clamp(px, 1, 4096);
    auto img = std::make_shared<Image>(px, px, 4);
    float c = float(px - 1) * 0.5f;
    for (int y = 0; y < px; ++y)
        for (int x = 0; x < px; ++x) {
            // A one-pixel image has c = 0; the test avoids dividing by it and leaves that pixel
            // opaque. In larger ones the corners lie beyond d = 1 and clamp to clear.
            float d = c > 0 ? std::hypot(float(x) - c, float(y) - c) / c : 0.0f;
            float a = std::clamp(1.0f - d, 0.0f, 1.0f);
            a = a * a * (3.0f - 2.0f * a);
            img->set_pixel(x, y, vec4(0, 0, 0, a));
        }
    return img;
}

} // namespace game
