// Materials, primitives, blob shadows and emblem outlines of the art kit.
#include "art/art.h"

#include <cmath>
#include "platform/math.h"
#include "platform/render/primitives.h"

namespace game::Art {

namespace {
constexpr float kTau = 6.28318530717958647692f;
// Written by capsule() and read by is_capsule(). The mesh name is the only mark, so renaming such
// a mesh makes add_mesh stop tilting it.
constexpr const char* kCapsuleTag = "capsule";
}

std::shared_ptr<plat::StandardMaterial> mat(const glm::vec4& color, float rough, float metal) {
    auto m = std::make_shared<plat::StandardMaterial>();
    m->albedo = color;
    m->roughness = rough;
    m->metallic = metal;
    return m;
}

// The emission takes only the rgb of the colour; its alpha reaches the albedo alone, while energy
// is stored separately as the emission strength.
std::shared_ptr<plat::StandardMaterial> glow(const glm::vec4& color, float energy) {
    auto m = std::make_shared<plat::StandardMaterial>();
    m->albedo = color;
    m->roughness = 0.3f;
    m->metallic = 0.0f;
    m->emission_enabled = true;
    m->emission = glm::vec3(color);
    m->emission_energy = energy;
    return m;
}

bool is_capsule(const plat::MeshRef& mesh) { return mesh && mesh->name == kCapsuleTag; }

// Copies the positions outside the half-open range [from, to) into a new mesh. The range counts
// vertices, three in a row per triangle, so an indexed surface is refused, and both ends must be
// multiples of three to keep triangles whole: 6 to 12 drops the third and fourth triangle. A
// refused range gives null; an empty one (from equal to to) copies everything.
plat::MeshRef shadow_proxy_without(const plat::MeshBuilder& st, size_t from, size_t to) {
    const auto& p = st.surface().positions;
    if (!st.surface().indices.empty() || from > to || to > p.size() || from % 3 != 0 || to % 3 != 0) return nullptr;
    plat::MeshBuilder sb;
    sb.begin();
    for (size_t i = 0; i < p.size(); ++i)
        if (i < from || i >= to) sb.add_vertex(p[i]);
    sb.index();
    auto mesh = sb.commit();
    mesh->name = "ShadowStandIn";
    return mesh;
}

// The parent takes ownership and the returned pointer is only borrowed. Without a parent the new
// node dies on return and the caller gets null.
plat::MeshInstance3D* add_mesh(plat::Node3D* parent, plat::MeshRef mesh, plat::MaterialRef material,
                               const glm::vec3& pos, const glm::vec3& scl, const glm::vec3& rot_deg,
                               const std::string& nm) {
    auto mi = std::make_unique<plat::MeshInstance3D>();
    if (!nm.empty()) mi->set_name(nm);
    // Has to be asked before the next line moves the mesh away, since is_capsule answers false for
    // an empty reference.
    const bool cap = is_capsule(mesh);
    mi->mesh = std::move(mesh);
    mi->material_override = std::move(material);
    mi->set_position(pos);
    mi->set_scale(scl);
    // A sum of angles, not a composed turn: every caller passes zero for capsules anyway.
    mi->set_rotation_degrees(cap ? rot_deg + glm::vec3(-90.0f, 0.0f, 0.0f) : rot_deg);
    if (!parent) return nullptr;
    return parent->add_child(std::move(mi));
}

plat::MeshRef capsule(float radius, float mid) {
    auto m = plat::capsule_mesh(radius, mid, 12, 4);
    m->name = kCapsuleTag;
    return m;
}

// The second argument is the full height, so it has to be twice the radius for the ball to come
// out round.
plat::MeshRef sphere(float radius) { return plat::sphere_mesh(radius, 2.0f * radius, 16, 8); }

plat::MeshRef cylinder(float top_r, float bot_r, float h) { return plat::cylinder_mesh(top_r, bot_r, h, 12, 1, true); }

plat::MeshRef box_mesh(float sx, float sy, float sz) { return plat::box_mesh(glm::vec3(sx, sy, sz)); }

// Builds the side wall only, without caps, centred on the origin: height 2 runs from y = -1 to y =
// 1. Bad input yields a mesh with an empty surface, not null, so callers can use the result
// without a null test.
plat::MeshRef open_cylinder(float radius, float height, int seg) {
    plat::Surface s;
    if (seg < 3 || !std::isfinite(radius) || !std::isfinite(height)) return plat::mesh_from_surface(std::move(s));
    // Bounds the memory: at six vertices a side, 4096 sides make 24576 vertices.
    seg = std::min(seg, 4096);
    const float hh = height * 0.5f;
    s.positions.reserve(size_t(seg) * 6);
    for (int i = 0; i < seg; ++i) {
        const float a0 = kTau * float(i) / float(seg), a1 = kTau * float(i + 1) / float(seg);
        const glm::vec3 p0(radius * std::cos(a0), -hh, radius * std::sin(a0));
        const glm::vec3 p1(radius * std::cos(a1), -hh, radius * std::sin(a1));
        const glm::vec3 p2(radius * std::cos(a1), hh, radius * std::sin(a1));
        const glm::vec3 p3(radius * std::cos(a0), hh, radius * std::sin(a0));
        // The normal points along the middle angle of the side, so each side is shaded flat. With
        // four sides the first spans 0 to 90 degrees and gets the normal at 45, about (0.71, 0,
        // 0.71).
        const float m = 0.5f * (a0 + a1);
        const glm::vec3 n(std::cos(m), 0.0f, std::sin(m));
        // Wound so the front faces agree with the outward normals, like every other mesh.
        for (const glm::vec3& p : {p0, p2, p1, p0, p3, p2}) {
            s.positions.push_back(p);
            s.normals.push_back(n);
            s.uvs.emplace_back(0.0f);
        }
    }
    return plat::mesh_from_surface(std::move(s));
}

// A flat disc at y = 0 whose softness lies entirely in the vertex alpha, which shadow_material()
// reads back. As in open_cylinder, bad input gives an empty surface.
plat::MeshRef soft_shadow_mesh(float radius, int seg) {
    plat::Surface s;
    if (seg < 3 || !std::isfinite(radius)) return plat::mesh_from_surface(std::move(s));
    seg = std::min(seg, 4096);
    struct Band { float r0, a0, r1, a1; };
    // Each band holds an inner radius and alpha, then an outer radius and alpha. For radius 2 the
    // alpha falls slowly from 0.42 at the centre to 0.40 at 1.1, then fades to nothing at 2. The
    // two bands share the values at their seam, so no ring shows there.
    const Band bands[2] = {{0.0f, 0.42f, 0.55f * radius, 0.40f}, {0.55f * radius, 0.40f, radius, 0.0f}};
    // Appends to all four arrays at once, which keeps them the same length.
    auto put = [&](const glm::vec3& p, float a) {
        s.positions.push_back(p);
        s.normals.emplace_back(0.0f, 1.0f, 0.0f);
        s.colors.emplace_back(SHADOW_RGB, a);
        s.uvs.emplace_back(0.0f);
    };
    for (const Band& b : bands) {
        for (int i = 0; i < seg; ++i) {
            const float t0 = kTau * float(i) / float(seg), t1 = kTau * float(i + 1) / float(seg);
            const glm::vec3 p0(std::cos(t0) * b.r0, 0, std::sin(t0) * b.r0), p1(std::cos(t1) * b.r0, 0, std::sin(t1) * b.r0);
            const glm::vec3 q0(std::cos(t0) * b.r1, 0, std::sin(t0) * b.r1), q1(std::cos(t1) * b.r1, 0, std::sin(t1) * b.r1);
            put(p0, b.a0); put(q0, b.a1); put(q1, b.a1);
            // In the inner band p0 and p1 are both the centre, so this second triangle has no area
            // there; it only fills the outer ring.
            put(p0, b.a0); put(q1, b.a1); put(p1, b.a0);
        }
    }
    return plat::mesh_from_surface(std::move(s));
}

std::shared_ptr<plat::ShaderMaterial> shadow_material() {
    // Built once, on the first call, and then shared by every material returned here. The material
    // itself is new each time, so its settings can differ from one user to the next.
    static const plat::ShaderSourceRef src = [] {
        auto s = std::make_shared<plat::ShaderProgramSource>();
        s->name = "blob_shadow";
        s->code =
            "void surface(inout SurfaceIn s, inout SurfaceOut o) {\n"
            "    o.albedo = s.color.rgb;\n"
            "    o.alpha = clamp(s.color.a, 0.0, 1.0);\n"
            "    o.specular = 0.0;\n"
            "}\n";
        return s;
    }();
    auto m = std::make_shared<plat::ShaderMaterial>();
    m->shader = src;
    m->name = "blob_shadow";
    m->unshaded = true;
    // With both sides drawn the winding does not matter; soft_shadow_mesh winds its triangles the
    // opposite way to the top face of vbox.
    m->two_sided = true;
    // The disc is tested against depth but leaves no depth behind, so its faded rim cannot hide
    // things drawn after it.
    m->depth_write = false;
    m->blend = plat::BlendMode::Alpha;
    m->receive_shadows = false;
    return m;
}

// Walks the whole subtree, the node itself included. Nodes that are not meshes are still descended
// through, so meshes below plain group nodes are reached too.
void no_shadow(plat::Object* node) {
    if (!node) return;
    if (auto* mi = dynamic_cast<plat::MeshInstance3D*>(node)) mi->cast_shadow = false;
    for (int i = 0; i < node->child_count(); ++i) no_shadow(node->child(i));
}

// Makes a front and a back face, thick apart, with no side walls between them. Fewer than three
// points commit an empty builder.
plat::MeshRef flat_shape(const std::vector<glm::vec2>& points, float thick) {
    plat::MeshBuilder b;
    b.begin();
    const size_t n = points.size();
    if (n >= 3) {
        const float zf = thick * 0.5f, zb = -thick * 0.5f;
        auto v = [](const glm::vec2& p, float z) { return glm::vec3(p.x, p.y, z); };
        // A fan from the first point, so the rest of the outline must be visible from it; a convex
        // outline always qualifies. Five points give three triangles per face.
        for (size_t i = 1; i + 1 < n; ++i) {
            b.add_vertex(v(points[0], zf)); b.add_vertex(v(points[i], zf)); b.add_vertex(v(points[i + 1], zf));
        }
        for (size_t i = 1; i + 1 < n; ++i) {
            // The last two corners are swapped compared with the front, which turns this face the
            // other way.
            b.add_vertex(v(points[0], zb)); b.add_vertex(v(points[i + 1], zb)); b.add_vertex(v(points[i], zb));
        }
        b.generate_normals();
    }
    return b.commit();
}

// Points run counter-clockwise and the first is not repeated at the end: n = 4 with start 45 gives
// 45, 135, 225 and 315 degrees.
std::vector<glm::vec2> shape_pts(float r, int n, float start_deg) {
    std::vector<glm::vec2> out;
    if (n <= 0) return out;
    n = std::min(n, 4096);
    out.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const float a = plat::deg2rad(start_deg + 360.0f * float(i) / float(n));
        out.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    return out;
}

std::vector<glm::vec2> star_pts(float r, int n, float inner) {
    std::vector<glm::vec2> out;
    if (n <= 0) return out;
    n = std::min(n, 4096);
    out.reserve(size_t(2 * n));
    for (int i = 0; i < 2 * n; ++i) {
        // Tips and notches alternate, so a step is half the angle between tips and the first tip
        // points straight up. For n = 5 the tip at 90 degrees is followed by a notch at 126 and a
        // tip at 162.
        const float a = plat::deg2rad(90.0f + 180.0f * float(i) / float(n));
        const float rr = (i % 2 == 0) ? r : r * inner;
        out.emplace_back(rr * std::cos(a), rr * std::sin(a));
    }
    return out;
}

// ---- vertex-colour faces ----

void quad(plat::MeshBuilder& st, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
          const glm::vec3& n, const glm::vec4& col) {
    st.set_color(col);
    st.set_normal(n);
    // Two triangles, a-b-c and a-c-d, so the corners must go round the edge in order. The winding
    // is not checked against n; the caller has to make them agree. Repeating a corner collapses
    // one triangle, which palm() uses for its fronds.
    for (const glm::vec3& p : {a, b, c, a, c, d}) st.add_vertex(p);
}

// Shading is baked into the vertex colours: lighter on top, darkest underneath, with small steps
// between the walls. The size must be positive, as a negative extent would swap two faces and turn
// the winding inside out.
void vbox(plat::MeshBuilder& st, const glm::vec3& center, const glm::vec3& size, const glm::vec4& col) {
    const glm::vec3 h = size * 0.5f;
    const float x0 = center.x - h.x, x1 = center.x + h.x;
    const float y0 = center.y - h.y, y1 = center.y + h.y;
    const float z0 = center.z - h.z, z1 = center.z + h.z;
    quad(st, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}, {x0, y1, z0}, {0, 1, 0}, plat::lightened(col, 0.06f));
    quad(st, {x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}, {0, -1, 0}, plat::darkened(col, 0.35f));
    quad(st, {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, {0, 0, 1}, col);
    quad(st, {x1, y0, z0}, {x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {0, 0, -1}, plat::darkened(col, 0.12f));
    quad(st, {x1, y0, z1}, {x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {1, 0, 0}, plat::darkened(col, 0.06f));
    quad(st, {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}, {-1, 0, 0}, plat::darkened(col, 0.06f));
}

// Expects x0 < x1 and z0 < z1. Swapping one pair flips the winding while the normal still points
// up.
void vplane(plat::MeshBuilder& st, float x0, float z0, float x1, float z1, float y, const glm::vec4& col) {
    quad(st, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}, {x0, y, z0}, {0, 1, 0}, col);
}

void _wslab(plat::MeshBuilder& st, float x0, float x1, float y0, float y1, float zc, float th, const glm::vec4& col) {
    // A tiny tolerance so a 2 cm piece computed from sums of floats is not dropped.
    constexpr float kMin = 0.02f - 1e-6f;
    // Written as a negated comparison so that a NaN extent is dropped as well. A slab from x =
    // 1.00 to 1.01 is skipped; the thickness th is not tested.
    if (!(x1 - x0 >= kMin) || !(y1 - y0 >= kMin)) return;
    vbox(st, {(x0 + x1) * 0.5f, (y0 + y1) * 0.5f, zc}, {x1 - x0, y1 - y0, th}, col);
}

} // namespace game::Art
