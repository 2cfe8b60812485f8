// The art kit: primitives, blob shadows, outlines, faces, sky, figure and weapons.
#include <gtest/gtest.h>
#include <cmath>
#include "art/art.h"
#include "platform/math.h"

using namespace game;
using glm::vec2;
using glm::vec3;
using glm::vec4;

namespace {

// Only the emblem shape and the gear level vary between the tests; the colours are fixed, so
// differences in part counts come from those two arguments.
HeroRow test_row(const std::string& shape = "square", int gear = 1) {
    HeroRow h;
    h.id = "t";
    h.suit = {0.3f, 0.4f, 0.5f, 1.0f};
    h.suit2 = {0.6f, 0.5f, 0.4f, 1.0f};
    h.accent = {1.0f, 0.7f, 0.2f, 1.0f};
    h.skin = {0.8f, 0.6f, 0.5f, 1.0f};
    h.gear = gear;
    h.shape = shape;
    return h;
}

// Searches below root at any depth. A missing name, or a node of another type, comes back as null
// through the dynamic_cast, so callers that dereference the result at once rely on the part being
// there.
plat::Node3D* node(plat::Node3D* root, const char* nm) { return dynamic_cast<plat::Node3D*>(root->find_child(nm, true)); }

// Counts direct children only. Meshes nested deeper, such as those under the torso's Emblem node,
// do not enter the torso's own count.
size_t mesh_children(plat::Object* n) {
    size_t k = 0;
    for (int i = 0; i < n->child_count(); ++i)
        if (dynamic_cast<plat::MeshInstance3D*>(n->child(i))) ++k;
    return k;
}

// Adds up n itself and everything under it. An instance without a mesh counts as zero, and a mesh
// used by two instances counts twice.
size_t count_tris(plat::Object* n) {
    size_t t = 0;
    if (auto* mi = dynamic_cast<plat::MeshInstance3D*>(n))
        if (mi->mesh) t += mi->mesh->triangle_count();
    for (int i = 0; i < n->child_count(); ++i) t += count_tris(n->child(i));
    return t;
}

// World-space centre of a part's mesh child i.
vec3 child_world(plat::Node3D* p, size_t i) { return dynamic_cast<plat::Node3D*>(p->child(i))->global_position(); }

} // namespace

TEST(ArtKit, MaterialsCarryTheirValues) {
    auto m = Art::mat({0.2f, 0.3f, 0.4f, 1.0f});
    EXPECT_FLOAT_EQ(m->roughness, 0.82f);
    EXPECT_FLOAT_EQ(m->metallic, 0.08f);
    EXPECT_FALSE(m->emission_enabled);
    auto g = Art::glow({1.0f, 0.5f, 0.0f, 1.0f}, 1.9f);
    EXPECT_TRUE(g->emission_enabled);
    EXPECT_FLOAT_EQ(g->emission_energy, 1.9f);
    EXPECT_FLOAT_EQ(g->roughness, 0.3f);
    EXPECT_EQ(g->emission, vec3(1.0f, 0.5f, 0.0f));
    // Compares the pointers, not the values: both temporaries live until the comparison is done,
    // so equal addresses could only mean one shared material. Callers may therefore change a
    // material without recolouring other parts.
    EXPECT_NE(Art::mat(vec4(1.0f)), Art::mat(vec4(1.0f)));  // never shared
}

TEST(ArtKit, AddMeshNamesPlacesAndStandsCapsulesUp) {
    plat::Node3D root("R");
    auto* a = Art::add_mesh(&root, Art::box_mesh(1, 2, 3), Art::mat(vec4(1.0f)), {1, 2, 3}, {2, 2, 2}, {10, 0, 0});
    EXPECT_EQ(a->rotation_degrees(), vec3(10, 0, 0));
    EXPECT_EQ(a->scale(), vec3(2.0f));
    EXPECT_TRUE(a->cast_shadow);
    // The new mesh goes in as the last child. Tests further down that pick parts by child index
    // depend on this build order.
    EXPECT_EQ(root.child(root.child_count() - 1), a);
    auto* c = Art::add_mesh(&root, Art::capsule(0.1f, 0.4f), nullptr, vec3(0.0f), vec3(1.0f), {5, 0, 0}, "Cap");
    EXPECT_EQ(c->name(), "Cap");
    // For a capsule add_mesh turns the requested rotation by -90 degrees about x, so 5 becomes 5 -
    // 90 = -85. The box above keeps its 10 degrees as given.
    EXPECT_EQ(c->rotation_degrees(), vec3(-85, 0, 0));
    // Upright: the capsule's full length (mid + 2r) now runs along y.
    const plat::Aabb up = c->mesh->aabb().transformed(plat::compose(vec3(0.0f), {-90, 0, 0}, vec3(1.0f)));
    EXPECT_NEAR(up.size.y, 0.6f, 1e-3f);
    EXPECT_NEAR(up.size.x, 0.2f, 1e-3f);
}

TEST(ArtKit, PrimitiveSizes) {
    EXPECT_NEAR(Art::box_mesh(1, 2, 3)->aabb().size.z, 3.0f, 1e-5f);
    const plat::Aabb s = Art::sphere(0.5f)->aabb();
    EXPECT_NEAR(s.size.y, 1.0f, 1e-4f);
    const plat::Aabb c = Art::cylinder(0.1f, 0.3f, 2.0f)->aabb();
    EXPECT_NEAR(c.size.y, 2.0f, 1e-4f);
    // The wider of the two radii sets the width: 2 x 0.3 = 0.6.
    EXPECT_NEAR(c.size.x, 0.6f, 1e-3f);
}

TEST(ArtKit, OpenCylinderIsAWallOnly) {
    auto m = Art::open_cylinder();
    ASSERT_EQ(m->surfaces.size(), 1u);
    EXPECT_EQ(m->triangle_count(), 96u);
    // 96 x 3 = 288: no two triangles share a vertex, which lets the loop below take the vertices
    // three at a time.
    EXPECT_EQ(m->surfaces[0].positions.size(), 288u);
    EXPECT_TRUE(m->surfaces[0].colors.empty());
    const plat::Aabb b = m->aabb();
    EXPECT_NEAR(b.position.y, -0.5f, 1e-5f);
    EXPECT_NEAR(b.size.y, 1.0f, 1e-5f);
    // Every vertex on the wall, every normal horizontal, front faces outward.
    const auto& s = m->surfaces[0];
    for (size_t i = 0; i < s.positions.size(); i += 3) {
        // The cross product of two edges gives the side the winding faces. A positive dot product
        // with the stored normal means that culling and lighting agree on which side is the front.
        const vec3 n = glm::cross(s.positions[i + 1] - s.positions[i], s.positions[i + 2] - s.positions[i]);
        EXPECT_GT(glm::dot(n, s.normals[i]), 0.0f);
        EXPECT_NEAR(glm::length(vec2(s.positions[i].x, s.positions[i].z)), 1.0f, 1e-5f);
        EXPECT_NEAR(s.normals[i].y, 0.0f, 1e-6f);
    }
    // With 2 as the last argument the result is still a mesh that can be dereferenced, but it
    // holds no triangles.
    EXPECT_EQ(Art::open_cylinder(1.0f, 70.0f, 2)->triangle_count(), 0u);
}

TEST(ArtKit, SoftShadowBands) {
    auto m = Art::soft_shadow_mesh();
    EXPECT_EQ(m->triangle_count(), 80u);
    const auto& s = m->surfaces[0];
    ASSERT_EQ(s.colors.size(), s.positions.size());
    for (size_t i = 0; i < s.positions.size(); ++i) {
        const float r = glm::length(vec2(s.positions[i].x, s.positions[i].z));
        const float a = s.colors[i].a;
        // The radius decides which alpha is expected: 0.42 at the centre, 0.40 on the middle ring
        // at 0.55 x 0.62 = 0.341, and zero at the rim. The last branch checks the radius as well,
        // so a vertex on some other ring fails instead of slipping through.
        if (r < 1e-6f) EXPECT_FLOAT_EQ(a, 0.42f);
        else if (std::abs(r - 0.55f * 0.62f) < 1e-5f) EXPECT_FLOAT_EQ(a, 0.40f);
        else { EXPECT_NEAR(r, 0.62f, 1e-5f); EXPECT_FLOAT_EQ(a, 0.0f); }
        EXPECT_EQ(vec3(s.colors[i]), Art::SHADOW_RGB);
        EXPECT_EQ(s.normals[i], vec3(0, 1, 0));
        EXPECT_FLOAT_EQ(s.positions[i].y, 0.0f);
    }
    auto sm = Art::shadow_material();
    EXPECT_TRUE(sm->unshaded);
    EXPECT_TRUE(sm->two_sided);
    // The disc blends over the ground, so it must not write depth: its faded rim would otherwise
    // hide things drawn later behind it.
    EXPECT_FALSE(sm->depth_write);
    EXPECT_EQ(sm->blend, plat::BlendMode::Alpha);
}

TEST(ArtKit, ShadowDiscFollowsTheIslandGround) {
    plat::MeshBuilder st;
    st.begin();
    Art::shadow_disc(st, {10.0f, 55.0f, -4.0f}, 2.0f, 1.0f, 0.3f, 8, 0.07f);
    auto m = st.commit();
    const auto& s = m->surfaces[0];
    // 5 bands x 8 sides x 6 vertices (two triangles per quad) = 240.
    EXPECT_EQ(s.positions.size(), size_t(5 * 8 * 6));
    for (size_t i = 0; i < s.positions.size(); ++i) {
        const vec3& p = s.positions[i];
        // The ground height is taken at each vertex's own x and z, not once at the centre, so the
        // disc bends with a slope and stays 0.07 above it throughout.
        EXPECT_NEAR(p.y, Art::_island_h(p.x, p.z) + 0.07f, 1e-4f);
        EXPECT_LE(s.colors[i].a, 0.3f + 1e-6f);
    }
    EXPECT_FLOAT_EQ(s.colors[0].a, 0.3f);  // the centre
}

TEST(ArtKit, NoShadowClearsTheWholeTree) {
    plat::Node3D root("R");
    auto* a = Art::add_mesh(&root, Art::box_mesh(1, 1, 1), nullptr, vec3(0.0f));
    auto* b = Art::add_mesh(a, Art::box_mesh(1, 1, 1), nullptr, vec3(0.0f));
    auto* mid = root.add<plat::Node3D>("Mid");
    auto* c = Art::add_mesh(mid, Art::box_mesh(1, 1, 1), nullptr, vec3(0.0f));
    // The tree has a mesh under a mesh and a mesh under a plain node, so the walk has to continue
    // through both kinds to reach b and c.
    Art::no_shadow(&root);
    EXPECT_FALSE(a->cast_shadow);
    EXPECT_FALSE(b->cast_shadow);
    EXPECT_FALSE(c->cast_shadow);
    // A null root is accepted and does nothing.
    Art::no_shadow(nullptr);
}

TEST(ArtKit, FlatShapes) {
    // Fewer than three points enclose no area. The result is an empty mesh rather than null, so
    // callers can use it without a check.
    EXPECT_EQ(Art::flat_shape({}, 0.03f)->triangle_count(), 0u);
    EXPECT_EQ(Art::flat_shape({{0, 0}, {1, 0}}, 0.03f)->triangle_count(), 0u);
    auto tri = Art::flat_shape(Art::shape_pts(0.1f, 3), 0.03f);
    // One triangle for the front and one for the back; there are no side walls, although the two
    // faces lie 0.03 apart.
    ASSERT_EQ(tri->triangle_count(), 2u);
    const auto f = tri->faces();
    EXPECT_GT(glm::cross(f[1] - f[0], f[2] - f[0]).z, 0.0f);   // front faces +z
    EXPECT_LT(glm::cross(f[4] - f[3], f[5] - f[3]).z, 0.0f);   // back faces -z
    EXPECT_NEAR(tri->aabb().size.z, 0.03f, 1e-6f);
    // A five-pointed star has 10 outline points, which triangulate into 10 - 2 = 8 triangles per
    // face, so 16 for both.
    EXPECT_EQ(Art::flat_shape(Art::star_pts(0.1f, 5), 0.03f)->triangle_count(), 16u);
}

TEST(ArtKit, ShapePoints) {
    const auto sq = Art::shape_pts(0.08f, 4, 45.0f);
    ASSERT_EQ(sq.size(), 4u);
    // Four points turned by 45 degrees make a square with level edges: its side is 0.08 x sqrt(2)
    // = 0.1131, and the first two points share the same height.
    EXPECT_NEAR(sq[0].x - sq[1].x, 0.1131f, 1e-4f);
    EXPECT_NEAR(sq[0].y, sq[1].y, 1e-6f);
    const auto dia = Art::shape_pts(0.094f, 4);
    // Without a turn the first point is at the top and the others follow counter-clockwise, a
    // quarter turn apart.
    const vec2 want[4] = {{0, 0.094f}, {-0.094f, 0}, {0, -0.094f}, {0.094f, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(dia[i].x, want[i].x, 1e-6f);
        EXPECT_NEAR(dia[i].y, want[i].y, 1e-6f);
    }
    const auto st = Art::star_pts(0.1f, 5);
    ASSERT_EQ(st.size(), 10u);
    EXPECT_NEAR(st[0].y, 0.1f, 1e-6f);
    // Points alternate between the outer radius and an inner one of 0.45 times it: 0.1 x 0.45 =
    // 0.045.
    EXPECT_NEAR(glm::length(st[1]), 0.045f, 1e-6f);
    // A count of zero or less gives an empty list, which flat_shape in turn makes into an empty
    // mesh.
    EXPECT_TRUE(Art::shape_pts(1.0f, 0).empty());
    EXPECT_TRUE(Art::star_pts(1.0f, -2).empty());
}

TEST(ArtKit, VboxShadesItsFaces) {
    plat::MeshBuilder st;
    st.begin();
    Art::vbox(st, {0, 0, 0}, {2, 2, 2}, {0.5f, 0.5f, 0.5f, 1.0f});
    auto m = st.commit();
    const auto& s = m->surfaces[0];
    ASSERT_EQ(s.positions.size(), 36u);
    // The base colour 0.5 times a factor per face, in the order of the normals below: top 1.06,
    // bottom 0.65, +z 1.0, -z 0.88 and both x sides 0.94. Vertices come in runs of six per face,
    // so reordering the faces in vbox breaks this table.
    const float want[6] = {0.53f, 0.325f, 0.5f, 0.44f, 0.47f, 0.47f};
    const vec3 normals[6] = {{0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}};
    for (int f = 0; f < 6; ++f) {
        for (int k = 0; k < 6; ++k) {
            EXPECT_NEAR(s.colors[f * 6 + k].r, want[f], 1e-5f);
            EXPECT_EQ(s.normals[f * 6 + k], normals[f]);
        }
        const vec3* p = &s.positions[f * 6];
        EXPECT_GT(glm::dot(glm::cross(p[1] - p[0], p[2] - p[0]), normals[f]), 0.0f);  // outward
        EXPECT_NEAR(glm::dot(p[0], normals[f]), 1.0f, 1e-6f);
    }
}

TEST(ArtKit, ShadowStandInDropsItsRangeAndSharesCorners) {
    plat::MeshBuilder st;
    st.begin();
    Art::vbox(st, {0, 0, 0}, {2, 2, 2}, {0.5f, 0.5f, 0.5f, 1.0f});
    // The first box ends here, so the range from 0 to cut covers exactly its 36 vertices.
    const size_t cut = st.vertex_count();
    Art::vbox(st, {5, 0, 0}, {1, 1, 1}, {0.2f, 0.2f, 0.2f, 1.0f});
    auto m = Art::shadow_proxy_without(st, 0, cut);
    ASSERT_TRUE(m);
    // Only the second box, as its 8 corners: a shadow needs no colours or normals.
    const plat::Surface& s = m->surfaces[0];
    EXPECT_EQ(m->triangle_count(), 12u);
    EXPECT_EQ(s.positions.size(), 8u);
    // The second box is 1 wide around x = 5, so its corners lie 0.5 away from that. A corner left
    // over from the first box, at x = -1 or 1, would be 6 or 4 away.
    for (const auto& p : s.positions) EXPECT_NEAR(std::abs(p.x - 5.0f), 0.5f, 1e-6f);
    // Starting at vertex 1 would split the first triangle, so the call refuses with null instead
    // of returning a damaged mesh.
    EXPECT_EQ(Art::shadow_proxy_without(st, 1, cut), nullptr);  // not whole triangles
    st.index();
    // Once indexed, three consecutive vertices no longer form a triangle, so a vertex range cannot
    // be cut out and the answer is null again.
    EXPECT_EQ(Art::shadow_proxy_without(st, 0, cut), nullptr);  // only a plain list
}

TEST(ArtKit, VplaneAndWallSlabs) {
    plat::MeshBuilder st;
    st.begin();
    Art::vplane(st, 0, 0, 2, 3, 1.5f, {0.5f, 0.5f, 0.5f, 1.0f});
    auto pl = st.commit();
    const auto& s = pl->surfaces[0];
    ASSERT_EQ(s.positions.size(), 6u);
    EXPECT_EQ(s.positions[0], vec3(0, 1.5f, 3));
    EXPECT_EQ(s.positions[2], vec3(2, 1.5f, 0));
    EXPECT_FLOAT_EQ(s.colors[0].r, 0.5f);
    // Slabs thinner than 0.02 add nothing; from 0.02 on they are a full box of 36 vertices. The
    // middle case sits on the edge: in float, 1.02 - 1.0 comes out slightly under 0.02, so a plain
    // "less than 0.02f" test on the difference would drop it.
    struct Case { float w; size_t verts; } cases[] = {{0.019f, 0}, {0.02f, 36}, {0.5f, 36}};
    for (const Case& c : cases) {
        plat::MeshBuilder b;
        b.begin();
        Art::_wslab(b, 1.0f, 1.0f + c.w, 0.0f, 2.0f, 0.0f, 0.3f, vec4(1.0f));
        EXPECT_EQ(b.vertex_count(), c.verts) << c.w;
        plat::MeshBuilder h;
        h.begin();
        // The same widths again with the thin side in the second pair of coordinates: the limit
        // holds in both directions.
        Art::_wslab(h, 0.0f, 2.0f, 1.0f, 1.0f + c.w, 0.0f, 0.3f, vec4(1.0f));
        EXPECT_EQ(h.vertex_count(), c.verts) << c.w;
    }
    // A repeated corner: one real triangle and one empty one.
    plat::MeshBuilder q;
    q.begin();
    Art::quad(q, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0, 1}, vec4(1.0f));
    EXPECT_EQ(q.vertex_count(), 6u);
}

// The expected values are worked out by hand from the blend steps, so a changed band or exponent
// in sky_color has to be changed here too. Colours are not clamped to 1: looking straight at the
// sun must give a red above 1.3.
TEST(ArtKit, SkyColours) {
    const vec3 sun(-0.45f, 0.22f, -0.86f), top(0.035f, 0.075f, 0.17f), mid(0.27f, 0.35f, 0.53f),
        hor(0.78f, 0.42f, 0.24f), sc(1.0f, 0.72f, 0.4f);
    // On the horizon: nearly the horizon colour, a little darkened by the ground band.
    const vec3 h = Art::sky_color({1, 0, 0}, sun, top, mid, hor, sc);
    // Smoothstep by hand: t = (0 + 0.03) / 0.33 = 0.0909, which gives about 0.023, so only a trace
    // of the middle colour is mixed in. The rounded t is one reason for the wider tolerance below.
    const float s1 = 0.0909f * 0.0909f * (3 - 2 * 0.0909f);       // S(-0.03, 0.30, 0)
    // Here t = 0.87 gives about 0.95, leaving roughly 5 percent of the ground colour at the
    // horizon.
    const float t2 = 0.1f / 0.115f, s2 = t2 * t2 * (3 - 2 * t2);   // S(-0.10, 0.015, 0)
    const vec3 base = glm::mix(hor, mid, s1);
    const vec3 sun_add = vec3(0.0f);  // (1,0,0) is on the far side of the sun
    const vec3 want = glm::mix(vec3(0.09f, 0.085f, 0.10f), base + sun_add, s2);
    EXPECT_NEAR(h.r, want.r, 2e-3f);
    EXPECT_NEAR(h.g, want.g, 2e-3f);
    // Straight up: the top colour plus the sun's halo.
    const vec3 up = Art::sky_color({0, 1, 0}, sun, top, mid, hor, sc);
    // The cosine between straight up and the sun, about 0.22. Raised to the powers 60 and 6 it is
    // tiny, so the top colour dominates here.
    const float sd = glm::normalize(sun).y;
    EXPECT_NEAR(up.b, top.b + sc.b * (0.9f * std::pow(sd, 60.0f) + 0.14f * std::pow(sd, 6.0f)), 1e-4f);
    // Deep below: ground only.
    EXPECT_NEAR(Art::sky_color({0, -1, 0}, sun, top, mid, hor, sc).r, 0.09f, 1e-6f);
    // The disc sits at the sun direction itself.
    EXPECT_GT(Art::sky_color(sun, sun, top, mid, hor, sc).r, 1.3f);
}

TEST(ArtKit, SkySunEnvironment) {
    auto sky = Art::make_sky();
    EXPECT_EQ(sky->name(), "SkyDome");
    // The negative x scale mirrors the dome, which also reverses its winding; the two-sided
    // material checked below is drawn either way.
    EXPECT_EQ(sky->scale(), vec3(-1, 1, 1));
    EXPECT_FALSE(sky->cast_shadow);
    EXPECT_TRUE(sky->sky);
    EXPECT_TRUE(sky->follow_camera);
    EXPECT_NEAR(sky->mesh->aabb().size.y, 1240.0f, 0.5f);
    auto sm = std::dynamic_pointer_cast<plat::ShaderMaterial>(sky->material_override);
    ASSERT_TRUE(sm);
    EXPECT_TRUE(sm->unshaded && sm->two_sided && !sm->depth_write);
    // The shader looks its colours up by these names, so a renamed parameter shows up here.
    for (const char* k : {"top_color", "mid_color", "horizon_color", "sun_color", "sun_dir"}) EXPECT_TRUE(sm->get_param(k)) << k;

    auto sun = Art::make_sun();
    EXPECT_EQ(sun->name(), "Sun");
    EXPECT_EQ(sun->rotation_degrees(), vec3(-34, 148, 0));
    EXPECT_TRUE(sun->light.shadow);
    EXPECT_EQ(sun->light.shadow_splits, 4);
    EXPECT_FLOAT_EQ(sun->light.max_distance, 35.0f);
    EXPECT_FLOAT_EQ(sun->light.normal_bias, 1.8f);
    EXPECT_TRUE(sun->light.blend_splits);
    EXPECT_FLOAT_EQ(sun->light.energy, 1.35f);

    auto e1 = Art::make_env(true), e0 = Art::make_env(false);
    EXPECT_EQ(e1->name(), "WorldEnv");
    // The flag passed to make_env changes neither the background nor the glow switch.
    EXPECT_EQ(e1->env.background, e0->env.background);
    EXPECT_EQ(e1->env.glow, e0->env.glow);
    EXPECT_FLOAT_EQ(e1->env.glow_intensity, 0.32f);
    EXPECT_FLOAT_EQ(e1->env.ambient_energy, 0.88f);
}

TEST(ArtKit, PercentileAndWeave) {
    std::vector<float> xs;
    for (int i = 0; i < 10; ++i) xs.push_back(float(i) * 10.0f);
    // The result is an element of the list, not a blend: 0.5 gives 50, not 45. Fractions outside 0
    // to 1 are held to the last or first element.
    struct Case { float p, want; } cases[] = {{0.95f, 90}, {0.05f, 0}, {0.5f, 50}, {1.5f, 90}, {-1.0f, 0}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(Art::_pct(xs, c.p), c.want) << c.p;
    EXPECT_FLOAT_EQ(Art::_pct({}, 0.5f), 0.0f);
    EXPECT_FLOAT_EQ(Art::_pct({7.0f}, 0.9f), 7.0f);
    // NaN must be caught before it becomes an index, since converting it to an integer is
    // undefined.
    EXPECT_FLOAT_EQ(Art::_pct(xs, std::nanf("")), 0.0f);

    auto t = Art::_weave_tex();
    ASSERT_TRUE(t && t->image());
    EXPECT_EQ(t->width(), 32);
    EXPECT_EQ(t->image()->channels(), 3);
    EXPECT_FALSE(t->filter || t->repeat || t->mipmaps);
    // The texel depends on x and y separately: from 0.89, moving to x = 2 takes off 0.05 and
    // moving to y = 2 adds 0.04. At (3, 3) both apply: 0.89 - 0.05 + 0.04 = 0.88. The tolerance
    // allows for half an 8-bit step.
    struct Px { int x, y; float v; } px[] = {{0, 0, 0.89f}, {2, 0, 0.84f}, {0, 2, 0.93f}, {3, 3, 0.88f}};
    for (const Px& p : px) EXPECT_NEAR(t->image()->get_pixel(p.x, p.y).r, p.v, 0.5f / 255.0f + 1e-4f);
    EXPECT_NE(Art::_weave_tex(), t);
}

TEST(ArtKit, WeaponsPointAlongMinusZ) {
    auto g1 = Art::build_gun({0.3f, 0.3f, 0.3f, 1}, {1, 0, 0, 1});
    auto g2 = Art::build_gun({0.3f, 0.3f, 0.3f, 1}, {0, 1, 0, 1});
    EXPECT_EQ(g1->name(), "Gun");
    ASSERT_EQ(g1->child_count(), g2->child_count());
    EXPECT_EQ(g1->child_count(), 19u);
    // The two guns differ only in the second colour, and part by part their albedo and position
    // must match: that colour does not show in any part's albedo.
    for (int i = 0; i < g1->child_count(); ++i) {
        auto* a = dynamic_cast<plat::MeshInstance3D*>(g1->child(i));
        auto* b = dynamic_cast<plat::MeshInstance3D*>(g2->child(i));
        auto ma = std::dynamic_pointer_cast<plat::StandardMaterial>(a->material_override);
        auto mb = std::dynamic_pointer_cast<plat::StandardMaterial>(b->material_override);
        EXPECT_EQ(ma->albedo, mb->albedo);
        EXPECT_EQ(a->position(), b->position());
    }
    // Muzzle device ends at z -0.7425, 0.016 above the root.
    auto* muzzle = dynamic_cast<plat::MeshInstance3D*>(g1->child(8));
    const plat::Aabb mb = muzzle->mesh->aabb().transformed(muzzle->transform());
    // The box's position is its lowest corner; with the barrel along -z, its z is the foremost
    // point.
    EXPECT_NEAR(mb.position.z, -0.7425f, 1e-4f);
    EXPECT_NEAR(mb.position.y + mb.size.y * 0.5f, 0.016f, 1e-4f);

    EXPECT_EQ(Art::build_knife({1, 0, 0, 1})->child_count(), 4u);
    const HeroRow h = test_row();
    // Passing a hero row adds two more parts to the four of the bare knife.
    EXPECT_EQ(Art::build_knife({1, 0, 0, 1}, &h)->child_count(), 6u);
    auto hands = Art::build_fp_hands(h);
    EXPECT_EQ(hands->name(), "FPHands");
    EXPECT_EQ(hands->child_count(), 8u);
}

TEST(HeroFigure, PartsAndPivots) {
    auto hero = Art::build_hero(test_row());
    EXPECT_EQ(hero->name(), "Hero");
    struct P { const char* nm; vec3 pos; } parts[] = {{"Torso", {0, 1.3f, 0}}, {"Head", {0, 1.762f, 0}},
                                                     {"ArmL", {-0.16f, 1.5f, 0}}, {"ArmR", {0.16f, 1.5f, 0}},
                                                     {"LegL", {-0.125f, 0.95f, 0}}, {"LegR", {0.125f, 0.95f, 0}}};
    for (const P& p : parts) {
        plat::Node3D* n = node(hero.get(), p.nm);
        ASSERT_TRUE(n) << p.nm;
        EXPECT_EQ(n->parent(), hero.get()) << p.nm;
        EXPECT_EQ(n->position(), p.pos) << p.nm;
    }
    EXPECT_EQ(node(hero.get(), "Head")->scale(), vec3(0.7f));
    EXPECT_EQ(node(hero.get(), "Torso")->scale(), vec3(0.66f, 1.0f, 0.9f));
    EXPECT_EQ(node(hero.get(), "Emblem")->parent()->name(), "Torso");
    ASSERT_TRUE(hero->get_node("ArmR/Gun"));
    // Soles at 0.2375, helmet top at 1.90.
    float lo = 1e9f, hi = -1e9f;
    std::vector<plat::Object*> stack{hero.get()};
    while (!stack.empty()) {
        plat::Object* o = stack.back();
        stack.pop_back();
        // Children are pushed before the skip below, so leaving out a node does not leave out what
        // hangs under it.
        for (int i = 0; i < o->child_count(); ++i) stack.push_back(o->child(i));
        auto* mi = dynamic_cast<plat::MeshInstance3D*>(o);
        // Arms and rifle are left out so that only legs, body and head set the height. The mesh
        // check comes first, so parent() is not read for the root, which has none.
        if (!mi || o->parent()->name() == "Gun" || o->parent()->name() == "ArmL" || o->parent()->name() == "ArmR") continue;
        const plat::Aabb b = mi->mesh->aabb().transformed(mi->global_transform());
        lo = std::min(lo, b.position.y);
        hi = std::max(hi, b.end().y);
    }
    EXPECT_NEAR(lo, 0.2375f, 1e-4f);
    EXPECT_NEAR(hi, 1.90f, 0.01f);
    const size_t tris = count_tris(hero.get());
    EXPECT_GT(tris, 1000u);
}

// The armed figure holds the rifle in front of its chest, both hands in front of the
// shoulders; relaxed arms hang beside the hips, not through them.
TEST(HeroFigure, ArmedPoseHoldsTheRifleInFront) {
    auto hero = Art::build_hero(test_row());
    plat::Node3D* arm_l = node(hero.get(), "ArmL");
    plat::Node3D* arm_r = node(hero.get(), "ArmR");
    auto* gun = dynamic_cast<plat::Node3D*>(hero->get_node("ArmR/Gun"));
    ASSERT_TRUE(gun);
    // Child 5 of each arm is its hand, by build order.
    const vec3 hand_l = child_world(arm_l, 5), hand_r = child_world(arm_r, 5);
    const vec3 gp = gun->global_position();
    EXPECT_LT(hand_l.z, -0.3f);
    EXPECT_LT(hand_r.z, -0.3f);
    EXPECT_LT(gp.z, -0.25f);                         // in front of the chest (chest front at -0.12)
    EXPECT_GT(gp.y, 1.1f);
    EXPECT_LT(gp.y, 1.5f);
    EXPECT_LT(std::abs(hand_l.x - gp.x), 0.2f);      // the left hand comes across to the rifle
    // A point just short of the muzzle's end at -0.7425, carried through the arm's and the gun's
    // rotation.
    const vec3 muzzle = gun->to_global({0, 0.016f, -0.74f});
    EXPECT_LT(muzzle.z, gp.z - 0.6f);                // barrel points forward
    // 0.12 over a length of 0.74 lets the barrel pitch by about 9 degrees.
    EXPECT_NEAR(muzzle.y, gp.y + 0.016f, 0.12f);
    // The builder stores the arm's rest rotation as metadata. pose_hero swings around it, so it
    // has to equal the rotation the arm was built with.
    const vec3* base = arm_r->meta_as<vec3>("base_rot");
    ASSERT_TRUE(base);
    EXPECT_EQ(*base, arm_r->rotation_degrees());

    auto bare = Art::build_hero(test_row(), false);
    EXPECT_FALSE(bare->get_node("ArmR/Gun"));
    plat::Node3D* bl = node(bare.get(), "ArmL");
    plat::Node3D* br = node(bare.get(), "ArmR");
    EXPECT_EQ(*bl->meta_as<vec3>("base_rot"), bl->rotation_degrees());
    const vec3 rl = child_world(bl, 5), rr = child_world(br, 5);
    // Hip pivots at x 0.125 with thighs 0.098 thick: the hands stay outside them.
    EXPECT_LT(rl.x, -0.125f - 0.098f);
    EXPECT_GT(rr.x, 0.125f + 0.098f);
    EXPECT_NEAR(rl.z, -0.012f, 0.01f);
}

TEST(HeroFigure, EmblemsAndGear) {
    // An unknown shape name, like an empty one, leaves the emblem without meshes, but the Emblem
    // node itself still exists.
    struct Case { const char* shape; size_t meshes; } cases[] = {
        {"triangle", 1}, {"square", 1}, {"diamond", 1}, {"star", 1}, {"cross", 2},
        {"chevron", 2},  {"bar", 1},    {"ring", 8},    {"blob", 0}, {"", 0}};
    for (const Case& c : cases) {
        auto hero = Art::build_hero(test_row(c.shape));
        EXPECT_EQ(mesh_children(node(hero.get(), "Emblem")), c.meshes) << c.shape;
    }
    auto torso_meshes = [](int gear) {
        auto hero = Art::build_hero(test_row("bar", gear));
        return mesh_children(node(hero.get(), "Torso"));
    };
    const size_t g1 = torso_meshes(1), g2 = torso_meshes(2), g3 = torso_meshes(3), g4 = torso_meshes(4);
    // Levels 1 to 3 each add one torso mesh to the level before; level 4 adds none here.
    EXPECT_EQ(g2, g1 + 1);
    EXPECT_EQ(g3, g2 + 1);
    EXPECT_EQ(g4, g3);
    EXPECT_EQ(torso_meshes(0), g1 - 1);
}

TEST(HeroFigure, PoseHeroSwingsAndBreathes) {
    auto hero = Art::build_hero(test_row());
    plat::Node3D* r = hero.get();
    const vec3 base_l = *node(r, "ArmL")->meta_as<vec3>("base_rot");
    const vec3 base_r = *node(r, "ArmR")->meta_as<vec3>("base_rot");
    const float t = 3.14159265f / (2.0f * 8.5f);   // sin(8.5 t) = 1
    // At the peak of the swing each arm moves against the leg on its own side: the left leg goes
    // to +34 and the left arm 7 back, the right leg to -34 and the right arm 4 forward.
    Art::pose_hero(r, t, 11.0f);
    EXPECT_NEAR(node(r, "LegL")->rotation_degrees().x, 34.0f, 1e-3f);
    EXPECT_NEAR(node(r, "LegR")->rotation_degrees().x, -34.0f, 1e-3f);
    EXPECT_NEAR(node(r, "ArmL")->rotation_degrees().x, base_l.x - 7.0f, 1e-3f);
    EXPECT_NEAR(node(r, "ArmR")->rotation_degrees().x, base_r.x + 4.0f, 1e-3f);
    EXPECT_NEAR(node(r, "Torso")->rotation_degrees().y, 3.5f, 1e-3f);
    EXPECT_FLOAT_EQ(node(r, "Torso")->position().y, 1.3f);  // no breathing at full speed
    // Spoils the arm's rotation first: pose_hero must set it from base_rot and not add to what it
    // finds, or errors would build up from frame to frame.
    node(r, "ArmL")->set_rotation_degrees({1, 2, 3});
    Art::pose_hero(r, 0.9f, 0.0f);
    EXPECT_EQ(node(r, "ArmL")->rotation_degrees(), base_l);
    // At t = 0.9 the swing's sine is far from zero, so an exact 0 shows that the speed scales the
    // swing.
    EXPECT_EQ(node(r, "LegL")->rotation_degrees().x, 0.0f);
    EXPECT_NEAR(node(r, "Torso")->position().y, 1.3f + 0.01f * std::sin(1.8f * 0.9f), 1e-6f);
    Art::pose_hero(nullptr, 0.0f, 0.0f);
    plat::Node3D empty("Empty");
    // A tree without any of the named parts must pass through without a crash, so each lookup has
    // to allow for null.
    Art::pose_hero(&empty, 1.0f, 3.0f);
}
