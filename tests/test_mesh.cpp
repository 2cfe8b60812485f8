/*
 * Checks triangle meshes from their making to their reading. Shapes come from the primitive
 * functions, from MeshBuilder or from raw arrays, and are read back through the surfaces, faces(),
 * triangle_count() and aabb(). The builder is fed attributes, vertices and indices, may then
 * generate normals or merge equal vertices, and hands its data over in commit(), which empties it.
 * The helpers at the top check normals and winding for the primitives, while those further down
 * build positions and indices by hand for closed_solid_triangles(). No state passes from one test
 * to another.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/mesh_topology.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/primitives.h"

using namespace plat;

namespace {

bool finite3(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// An eps of 0 asks for exact values, which the callers use where a fallback or a copied coordinate
// must come through without rounding.
void expect_vec_near(const glm::vec3& a, const glm::vec3& b, float eps, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}

// An ASSERT in a void helper only leaves the helper, so the calling test goes on to its next
// check. A surface without normals passes here; expect_outward_ccw is what compares the counts.
void expect_unit_normals(const Mesh& m, const std::string& what) {
    for (const Surface& s : m.surfaces)
        for (const glm::vec3& n : s.normals) {
            ASSERT_TRUE(finite3(n)) << what;
            ASSERT_NEAR(glm::length(n), 1.0f, 1e-4f) << what;
        }
}

// Chooses the direction a face is held against. A flat sheet through the origin has centroids at
// right angles to its normal, so the convex check would give 0 there and a fixed axis is used
// instead.
enum class Shape { Convex, FacingY, FacingZ };

// Every triangle has area, is counter-clockwise seen from the side its vertex normals
// point to, and faces away from the centre (or along the plane's normal).
void expect_outward_ccw(const Mesh& m, Shape shape, const std::string& what) {
    ASSERT_EQ(m.surfaces.size(), 1u) << what;
    const Surface& s = m.surfaces[0];
    ASSERT_EQ(s.normals.size(), s.positions.size()) << what;
    ASSERT_EQ(s.uvs.size(), s.positions.size()) << what;
    ASSERT_EQ(s.indices.size() % 3, 0u) << what;
    for (size_t i = 0; i < s.indices.size(); i += 3) {
        uint32_t ia = s.indices[i], ib = s.indices[i + 1], ic = s.indices[i + 2];
        // The indices are checked before they are used, since the next lines read the positions
        // through them.
        ASSERT_LT(std::max({ia, ib, ic}), s.positions.size()) << what;
        glm::vec3 a = s.positions[ia], b = s.positions[ib], c = s.positions[ic];
        // The cross product points to the side from which a, b, c run counter-clockwise, and its
        // length is twice the area. One vector therefore serves for the area, the normals and the
        // facing.
        glm::vec3 f = glm::cross(b - a, c - a);
        ASSERT_GT(glm::length(f), 0.0f) << what << " triangle " << i / 3 << " has no area";
        for (uint32_t k : {ia, ib, ic})
            ASSERT_GT(glm::dot(f, s.normals[k]), 0.0f) << what << " triangle " << i / 3;
        // This works only for convex shapes around the origin: there the outward normal makes a
        // positive dot product with any point of its face. A shape moved off the origin could fail
        // it with correct winding.
        glm::vec3 centroid = (a + b + c) / 3.0f;
        switch (shape) {
        case Shape::Convex: ASSERT_GT(glm::dot(f, centroid), 0.0f) << what << " triangle " << i / 3; break;
        case Shape::FacingY: ASSERT_GT(f.y, 0.0f) << what; break;
        case Shape::FacingZ: ASSERT_GT(f.z, 0.0f) << what; break;
        }
    }
}

// One row of the primitive table. min and size are the expected bounds in the form Aabb holds
// them, a lowest corner and an extent, not two corners.
struct PrimCase {
    const char* name;
    std::function<MeshRef()> make;
    glm::vec3 min, size;
    size_t triangles;
    Shape shape;
};

} // namespace

TEST(Primitives, BoundsTrianglesAndWinding) {
    // The counts follow from the rings. A sphere of 16 segments and 8 rings has one triangle per
    // segment in each of the two pole rows and two in the six others: 16 + 16 + 6 * 32 = 224 = 2 *
    // 16 * 7. A cone's tip row likewise has one per segment. A capsule lies along z and adds its
    // radius at both ends, so radius 0.5 with a middle of 1 is 2 long. Two cuts across a plane
    // make three strips.
    const std::vector<PrimCase> cases = {
        {"box", [] { return box_mesh({1, 2, 3}); }, {-0.5f, -1, -1.5f}, {1, 2, 3}, 12, Shape::Convex},
        {"sphere", [] { return sphere_mesh(1, 2, 16, 8); }, {-1, -1, -1}, {2, 2, 2}, 2 * 16 * 7, Shape::Convex},
        {"sphere defaults", [] { return sphere_mesh(0.5f, 1); }, {-0.5f, -0.5f, -0.5f}, {1, 1, 1}, 2 * 64 * 31, Shape::Convex},
        {"ellipsoid", [] { return sphere_mesh(0.5f, 3, 16, 8); }, {-0.5f, -1.5f, -0.5f}, {1, 3, 1}, 2 * 16 * 7, Shape::Convex},
        {"cylinder", [] { return cylinder_mesh(0.5f, 0.5f, 2, 12, 1); }, {-0.5f, -1, -0.5f}, {1, 2, 1}, 24 + 24, Shape::Convex},
        {"cylinder defaults", [] { return cylinder_mesh(1, 1, 1); }, {-1, -0.5f, -1}, {2, 1, 2}, 64 * 4 * 2 + 128, Shape::Convex},
        {"frustum open", [] { return cylinder_mesh(0.3f, 0.6f, 1, 12, 3, false); }, {-0.6f, -0.5f, -0.6f}, {1.2f, 1, 1.2f}, 72, Shape::Convex},
        {"cone", [] { return cylinder_mesh(0, 0.5f, 1, 12, 1); }, {-0.5f, -0.5f, -0.5f}, {1, 1, 1}, 12 + 12, Shape::Convex},
        {"inverted cone", [] { return cylinder_mesh(0.5f, 0, 1, 12, 2); }, {-0.5f, -0.5f, -0.5f}, {1, 1, 1}, 12 + 24 + 12, Shape::Convex},
        {"capsule", [] { return capsule_mesh(0.5f, 1, 12, 4); }, {-0.5f, -0.5f, -1}, {1, 1, 2}, 2 * (12 + 3 * 24) + 24, Shape::Convex},
        {"capsule no middle", [] { return capsule_mesh(0.5f, 0, 12, 4); }, {-0.5f, -0.5f, -0.5f}, {1, 1, 1}, 2 * (12 + 3 * 24), Shape::Convex},
        {"capsule defaults", [] { return capsule_mesh(0.25f, 1.5f); }, {-0.25f, -0.25f, -1}, {0.5f, 0.5f, 2}, 2 * (64 + 7 * 128) + 128, Shape::Convex},
        {"plane", [] { return plane_mesh({2, 4}); }, {-1, 0, -2}, {2, 0, 4}, 2, Shape::FacingY},
        {"plane subdivided", [] { return plane_mesh({2, 4}, 2, 3); }, {-1, 0, -2}, {2, 0, 4}, 3 * 4 * 2, Shape::FacingY},
        {"quad", [] { return quad_mesh({2, 1}); }, {-1, -0.5f, 0}, {2, 1, 0}, 2, Shape::FacingZ},
    };
    for (const PrimCase& c : cases) {
        MeshRef m = c.make();
        ASSERT_TRUE(m) << c.name;
        EXPECT_EQ(m->triangle_count(), c.triangles) << c.name;
        // faces() writes out three positions per triangle whether or not corners are shared, so
        // its size depends on the triangle count alone.
        EXPECT_EQ(m->faces().size(), c.triangles * 3) << c.name;
        EXPECT_EQ(m->surface_material(0), nullptr) << c.name;
        Aabb box = m->aabb();
        expect_vec_near(box.position, c.min, 1e-5f, c.name);
        expect_vec_near(box.size, c.size, 1e-5f, c.name);
        expect_unit_normals(*m, c.name);
        expect_outward_ccw(*m, c.shape, c.name);
    }
}

TEST(Primitives, PolesAndTipsHaveAxisNormals) {
    MeshRef s = sphere_mesh(1, 2, 8, 4);
    MeshRef cone = cylinder_mesh(0, 1, 1, 8, 1, false);
    int poles = 0;
    for (size_t i = 0; i < s->surfaces[0].positions.size(); ++i) {
        const glm::vec3& p = s->surfaces[0].positions[i];
        if (std::abs(std::abs(p.y) - 1.0f) < 1e-6f) {
            ++poles;
            // p.y is +1 or -1 here, so the same expression asks for an up normal at the top and a
            // down normal at the bottom.
            expect_vec_near(s->surfaces[0].normals[i], {0, p.y, 0}, 1e-6f, "sphere pole");
        }
    }
    // Without this count the loop would pass even if no vertex lay on a pole.
    EXPECT_GT(poles, 0);
    // The tip keeps the slope of the side: the y part of a cone's normal is radius / sqrt(radius²
    // + height²), here 1 / sqrt(2) = 0.7071. The tip is at y = 0.5, hence the threshold of 0.49
    // below.
    const float slant = 1.0f / std::sqrt(2.0f); // height 1, radius 1
    for (size_t i = 0; i < cone->surfaces[0].positions.size(); ++i) {
        const glm::vec3& p = cone->surfaces[0].positions[i];
        if (p.y > 0.49f) {
            EXPECT_NEAR(cone->surfaces[0].normals[i].y, slant, 1e-5f) << "cone tip";
        }
    }
}

// Zero sizes can turn the division behind a normal into 0 / 0, and NaN, negative sizes or counts
// below the minimum could spread into positions. Whatever goes in, a mesh with a first surface,
// unit normals and finite bounds must come out.
TEST(Primitives, DegenerateInputsNeverGiveNaN) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<std::pair<const char*, MeshRef>> meshes = {
        {"flat sphere", sphere_mesh(1, 0, 8, 4)},
        {"needle sphere", sphere_mesh(0, 2, 8, 4)},
        {"point sphere", sphere_mesh(0, 0, 8, 4)},
        {"nan sphere", sphere_mesh(nan, 1, 8, 4)},
        {"line cylinder", cylinder_mesh(0, 0, 1, 8, 2)},
        {"flat cylinder", cylinder_mesh(1, 1, 0, 8, 2)},
        {"flat cone", cylinder_mesh(0, 1, 0, 8, 2)},
        {"point capsule", capsule_mesh(0, 0, 8, 2)},
        {"line capsule", capsule_mesh(0, 2, 8, 2)},
        {"bad counts", sphere_mesh(1, 2, -5, 0)},
        {"bad cylinder counts", cylinder_mesh(1, 1, 1, 0, -3)},
        {"empty box", box_mesh({0, 0, 0})},
        {"bad box", box_mesh({-1, nan, 1})},
        {"empty plane", plane_mesh({0, 0}, -2, -2)},
        {"empty quad", quad_mesh({0, 0})},
    };
    for (const auto& [name, m] : meshes) {
        ASSERT_TRUE(m) << name;
        expect_unit_normals(*m, name);
        for (const glm::vec3& p : m->surfaces[0].positions) ASSERT_TRUE(finite3(p)) << name;
        Aabb b = m->aabb();
        EXPECT_TRUE(finite3(b.position) && finite3(b.size)) << name;
    }
    // Clamped counts still give a closed, outward sphere.
    expect_outward_ccw(*sphere_mesh(1, 2, -5, 0), Shape::Convex, "bad counts");
}

TEST(MeshBuilder, GenerateNormalsOnFlatQuad) {
    // Corners counter-clockwise seen from above, as quads are fed: (a,b,c), (a,c,d).
    const glm::vec3 a(0, 0, 0), b(0, 0, 1), c(1, 0, 1), d(1, 0, 0);
    // Feeding the quad both ways covers shared and separate corners: four normals with indices,
    // six without. The edges (0, 0, 1) and (1, 0, 1) have the cross product (0, 1, 0), so the
    // unflipped normal is +y.
    for (bool indexed : {false, true})
        for (bool flip : {false, true}) {
            MeshBuilder mb;
            mb.begin();
            if (indexed) {
                for (auto p : {a, b, c, d}) mb.add_vertex(p);
                for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) mb.add_index(i);
            } else {
                for (auto p : {a, b, c, a, c, d}) mb.add_vertex(p);
            }
            mb.generate_normals(flip);
            MeshRef m = mb.commit();
            const auto& ns = m->surfaces[0].normals;
            ASSERT_EQ(ns.size(), indexed ? 4u : 6u);
            for (const glm::vec3& n : ns) expect_vec_near(n, {0, flip ? -1.0f : 1.0f, 0}, 1e-6f, "flat quad");
        }
}

TEST(MeshBuilder, DegenerateFacesGetUpNormal) {
    // A quad with a repeated corner: one real triangle facing +x, one empty one.
    const glm::vec3 a(0, 0, 0), b(0, 0, -1), c(0, 1, -1);
    MeshBuilder mb;
    mb.begin();
    // The first triangle has edges (0, 0, -1) and (0, 1, -1), whose cross product is (1, 0, 0).
    // The second repeats c and has a cross product of zero, so there is no direction to normalise.
    for (auto p : {a, b, c, a, c, c}) mb.add_vertex(p);
    mb.generate_normals();
    MeshRef m = mb.commit();
    const auto& ns = m->surfaces[0].normals;
    ASSERT_EQ(ns.size(), 6u);
    for (int i = 0; i < 3; ++i) expect_vec_near(ns[i], {1, 0, 0}, 1e-6f, "real face");
    // The tolerance is 0 because the fallback is a fixed +y and not the result of a division.
    for (int i = 3; i < 6; ++i) expect_vec_near(ns[i], {0, 1, 0}, 0, "empty face");

    // Indexed: a vertex used only by collinear faces, and two faces that cancel out.
    mb.begin();
    for (auto p : {glm::vec3(0, 0, 0), glm::vec3(1, 0, 0), glm::vec3(2, 0, 0), glm::vec3(0, 0, 1)}) mb.add_vertex(p);
    // Vertex 2 belongs only to (0, 1, 2), which lies on the x axis. The other two faces use the
    // same corners in opposite order, so their normals +y and -y add up to zero at vertex 3.
    for (uint32_t i : {0u, 1u, 2u, 0u, 3u, 1u, 0u, 1u, 3u}) mb.add_index(i);
    // Flipping is on, yet the vertices without a direction must still get +y: the fallback is not
    // turned over.
    mb.generate_normals(true);
    m = mb.commit();
    for (const glm::vec3& n : m->surfaces[0].normals) {
        ASSERT_TRUE(finite3(n));
        EXPECT_NEAR(glm::length(n), 1.0f, 1e-6f);
    }
    expect_vec_near(m->surfaces[0].normals[2], {0, 1, 0}, 0, "collinear only");
    expect_vec_near(m->surfaces[0].normals[3], {0, 1, 0}, 0, "cancelled");

    // Tiny but real faces keep their true direction.
    mb.begin();
    // Edges of 1e-20 give a cross product of about 1e-40, and the square of that is 0 in a float.
    // Dividing by a length found that way would not give a finite normal.
    for (auto p : {glm::vec3(0), glm::vec3(0, 0, 1e-20f), glm::vec3(1e-20f, 0, 0)}) mb.add_vertex(p);
    mb.generate_normals();
    m = mb.commit();
    for (const glm::vec3& n : m->surfaces[0].normals) ASSERT_TRUE(finite3(n));
}

TEST(MeshBuilder, IndexMergesAndPreservesFaces) {
    // A 40 x 40 grid fed as a plain list of quads, colour by column; big enough that the
    // merge table has to grow.
    const int n = 40;
    MeshBuilder mb;
    mb.begin();
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k) {
            auto P = [](int x, int z) { return glm::vec3(float(x), 0.0f, float(z)); };
            glm::vec3 a = P(i, k), b = P(i, k + 1), c = P(i + 1, k + 1), d = P(i + 1, k);
            for (auto p : {a, b, c, a, c, d}) {
                // The colour depends on the position alone, so the copies of a grid corner from
                // neighbouring quads agree in every attribute and can merge. The attributes are
                // set first because add_vertex() takes the current ones.
                mb.set_color({p.x / n, 0.5f, 0.25f, 1.0f});
                mb.set_uv({p.x, p.z});
                mb.set_normal({0, 1, 0});
                mb.add_vertex(p);
            }
        }
    // commit() empties the builder, so the unmerged faces are taken from a copy and mb keeps its
    // vertices for index().
    MeshBuilder plain = mb;
    const auto before = plain.commit()->faces();
    mb.index();
    // 40 * 40 quads feed 9600 vertices, of which 41 * 41 = 1681 differ. The index count stays at
    // 9600, one for each vertex fed.
    EXPECT_EQ(mb.vertex_count(), size_t((n + 1) * (n + 1)));
    EXPECT_EQ(mb.index_count(), size_t(n * n * 6));
    MeshRef m = mb.commit();
    // Merging may change how corners are stored, but not the triangles, their order or the order
    // of their corners.
    EXPECT_EQ(m->faces(), before);
    const Surface& s = m->surfaces[0];
    EXPECT_EQ(s.colors.size(), s.positions.size());
    EXPECT_EQ(s.uvs.size(), s.positions.size());
    EXPECT_EQ(s.normals.size(), s.positions.size());

    // Seams stay: same position, different uv.
    mb.begin();
    for (float u : {0.0f, 0.0f, 1.0f}) { mb.set_uv({u, 0}); mb.add_vertex({0, 0, 0}); }
    mb.index();
    // The two vertices with u = 0 become one and the one with u = 1 stays apart. All three indices
    // remain.
    EXPECT_EQ(mb.vertex_count(), 2u);
    EXPECT_EQ(mb.index_count(), 3u);

    // Negative zero is the same vertex.
    mb.begin();
    // 0.0 and -0.0 compare equal but differ in their bits, so a merge that compared or hashed raw
    // bytes would keep them apart.
    for (auto p : {glm::vec3(0, 0, 0), glm::vec3(-0.0f, 0, 0), glm::vec3(1, 0, 0)}) mb.add_vertex(p);
    mb.index();
    EXPECT_EQ(mb.vertex_count(), 2u);
}

TEST(MeshBuilder, IndexOnIndexedInputAndStrayIndices) {
    MeshBuilder mb;
    mb.begin();
    for (auto p : {glm::vec3(0, 0, 0), glm::vec3(0, 0, 1), glm::vec3(1, 0, 1), glm::vec3(0, 0, 1)}) mb.add_vertex(p);
    for (uint32_t i : {0u, 1u, 2u, 0u, 3u, 2u, 0u, 9u, 2u, 1u}) mb.add_index(i); // stray 9, partial tail
    mb.index();
    // Vertex 3 repeats vertex 1, which leaves three distinct ones.
    EXPECT_EQ(mb.vertex_count(), 3u);
    MeshRef m = mb.commit();
    // The ten indices hold (0, 1, 2), (0, 3, 2), (0, 9, 2) and a single 1. A triangle with an
    // index out of range is dropped whole, and so is the tail.
    EXPECT_EQ(m->triangle_count(), 2u);
    EXPECT_EQ(m->faces().size(), 6u);

    // A surface whose only triangle is bad draws nothing rather than becoming a plain list.
    mb.begin();
    for (int i = 0; i < 3; ++i) mb.add_vertex({float(i), 0, 0});
    // Only vertices 0 to 2 exist, so 7 spoils the one triangle. With its indices gone the surface
    // must not fall back to drawing the three vertices in order.
    for (uint32_t i : {0u, 1u, 7u}) mb.add_index(i);
    m = mb.commit();
    EXPECT_EQ(m->triangle_count(), 0u);
    EXPECT_TRUE(m->faces().empty());
}

TEST(MeshBuilder, AttributesBackfillAndCommitAppends) {
    MeshBuilder mb;
    mb.begin();
    // This vertex goes in before any colour, bones or weights are set. Once they are, the arrays
    // must be filled up to match: white for the colour and zeros for the bones.
    mb.add_vertex({0, 0, 0});
    mb.set_color({1, 0, 0, 1});
    mb.set_bones({1, 2, 3, 4});
    mb.set_weights({0.5f, 0.5f, 0, 0});
    mb.add_vertex({1, 0, 0});
    mb.add_vertex({0, 1, 0});
    auto mat = std::make_shared<StandardMaterial>();
    mb.set_material(mat);
    MeshRef m = mb.commit();
    const Surface& s = m->surfaces[0];
    ASSERT_EQ(s.colors.size(), 3u);
    EXPECT_EQ(s.colors[0], glm::vec4(1.0f));
    // A value once set holds for the vertices after it, so vertex 2 has the colour given before
    // vertex 1. Attributes that were not set leave their arrays empty.
    EXPECT_EQ(s.colors[2], glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(s.bones[0], glm::ivec4(0));
    EXPECT_EQ(s.bones[1], glm::ivec4(1, 2, 3, 4));
    EXPECT_EQ(s.weights[2], glm::vec4(0.5f, 0.5f, 0, 0));
    EXPECT_TRUE(s.uvs.empty());
    EXPECT_TRUE(s.normals.empty());
    EXPECT_EQ(m->surface_material(0), mat);
    EXPECT_EQ(mb.vertex_count(), 0u);

    uint64_t v = m->version();
    mb.add_vertex({0, 0, 5});
    mb.add_vertex({1, 0, 5});
    mb.add_vertex({0, 1, 5});
    mb.add_vertex({9, 9, 9}); // partial triangle is cut off
    // Given a mesh, commit() adds a surface to it and returns the same mesh rather than a new one.
    MeshRef same = mb.commit(m);
    EXPECT_EQ(same, m);
    ASSERT_EQ(m->surfaces.size(), 2u);
    EXPECT_EQ(m->surfaces[1].positions.size(), 3u);
    // The material went out with the first commit and doesn't carry over to this surface. Asking
    // for a surface that doesn't exist also gives null.
    EXPECT_EQ(m->surface_material(1), nullptr);
    EXPECT_EQ(m->surface_material(7), nullptr);
    // Appending changes the mesh in place, so its version must rise for the change to be noticed
    // under the same pointer.
    EXPECT_GT(m->version(), v);
    EXPECT_EQ(m->triangle_count(), 2u);
    // The surfaces lie at z = 0 and z = 5. The extra vertex at 9 would stretch the bounds to 9 if
    // it had not been cut off.
    EXPECT_FLOAT_EQ(m->aabb().size.z, 5.0f);
}

TEST(MeshArrays, FromArraysKeepsSkinningAndDropsBadData) {
    Surface s = from_arrays({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
                            {{0, 0, 1}, {0, 0, 1}},                       // wrong length: dropped
                            {}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}},
                            {0, 1, 2, 2, 1, 3, 0, 4, 1},                  // last triangle stray
                            {{0, 1, 2, 3}, {1, 0, 0, 0}, {2, 0, 0, 0}, {3, 2, 1, 0}},
                            {{0.25f, 0.25f, 0.25f, 0.25f}, {1, 0, 0, 0}, {1, 0, 0, 0}, {0.7f, 0.3f, 0, 0}});
    EXPECT_TRUE(s.normals.empty());
    EXPECT_EQ(s.uvs.size(), 4u);
    // Nine indices go in and six stay: with four vertices, the 4 in (0, 4, 1) is out of range and
    // takes the whole triangle with it.
    EXPECT_EQ(s.indices.size(), 6u);
    ASSERT_EQ(s.bones.size(), 4u);
    EXPECT_EQ(s.bones[3], glm::ivec4(3, 2, 1, 0));
    EXPECT_EQ(s.weights[0], glm::vec4(0.25f));
    // The surface is moved from here, so the checks on s have to come before this line.
    MeshRef m = mesh_from_surface(std::move(s));
    EXPECT_EQ(m->triangle_count(), 2u);
    expect_vec_near(m->aabb().size, {1, 1, 0}, 0, "quad bounds");

    // Arrays edited by hand after the fact: faces() still never reads out of range.
    m->surfaces[0].indices.push_back(0);
    m->surfaces[0].indices.push_back(1);
    m->surfaces[0].indices.push_back(100);
    // Three triangles are listed now, but the one that names vertex 100 is left out whole: 2 * 3 =
    // 6 positions.
    EXPECT_EQ(m->faces().size(), 6u);
}

TEST(MeshBasics, AabbMergeAndTransform) {
    Aabb a{{0, 0, 0}, {1, 2, 3}};
    // A quarter turn about y takes (x, y, z) to (z, y, -x). x then runs from 0 to 3 and z from -1
    // to 0, so the lowest corner has to be found anew and not just turned.
    Aabb r = a.transformed(glm::rotate(glm::mat4(1.0f), glm::half_pi<float>(), glm::vec3(0, 1, 0)));
    expect_vec_near(r.position, {0, 0, -1}, 1e-5f, "rotated min");
    expect_vec_near(r.size, {3, 2, 1}, 1e-5f, "rotated size");

    Aabb cube{{-0.5f, -0.5f, -0.5f}, {1, 1, 1}};
    // The rotation applies first and the move second, so the box turns about its own centre. In
    // the other order the centre would swing away from (10, 0, 0).
    glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(10, 0, 0)) *
                  glm::rotate(glm::mat4(1.0f), glm::quarter_pi<float>(), glm::vec3(0, 0, 1));
    Aabb t = cube.transformed(m);
    const float s2 = std::sqrt(2.0f);
    expect_vec_near(t.size, {s2, s2, 1}, 1e-5f, "45 degree size");
    expect_vec_near(t.position + t.size * 0.5f, {10, 0, 0}, 1e-5f, "45 degree centre");

    Aabb b{{-1, 5, 0}, {1, 1, 1}};
    Aabb u = a.merged(b);
    expect_vec_near(u.position, {-1, 0, 0}, 0, "merged min");
    expect_vec_near(u.end(), {1, 6, 3}, 0, "merged max");
    // An empty box must add nothing from either side. Taken as a point at the origin, it would
    // pull the lowest y of b from 5 down to 0.
    Aabb e;
    expect_vec_near(a.merged(e).size, a.size, 0, "merge with empty");
    expect_vec_near(e.merged(b).position, b.position, 0, "empty merged");
}

TEST(MeshBasics, IdentityAndBounds) {
    MeshRef a = box_mesh({1, 1, 1});
    MeshRef b = box_mesh({1, 1, 1});
    EXPECT_NE(a->id(), b->id());
    a->name = "crate";
    Mesh c(*a);
    // A copy is a mesh of its own with a new id, though its name and geometry come along.
    EXPECT_NE(c.id(), a->id());
    EXPECT_NE(c.id(), b->id());
    EXPECT_EQ(c.name, "crate");
    EXPECT_EQ(c.faces(), a->faces());
    EXPECT_EQ(c.triangle_count(), 12u);

    // Bounds follow edits once the mesh is marked dirty.
    EXPECT_FLOAT_EQ(c.aabb().size.x, 1.0f);
    for (glm::vec3& p : c.surfaces[0].positions) p.x *= 4.0f;
    // The bounds were read before the edit, so a value kept from then would show up here. After
    // marking, the width is 1 * 4 = 4.
    c.mark_dirty();
    EXPECT_FLOAT_EQ(c.aabb().size.x, 4.0f);
    // The copy has its own surfaces, so stretching it leaves the source at its old width.
    EXPECT_FLOAT_EQ(a->aabb().size.x, 1.0f);

    Mesh empty;
    EXPECT_EQ(empty.triangle_count(), 0u);
    EXPECT_TRUE(empty.faces().empty());
    EXPECT_TRUE(empty.aabb().empty());
}

namespace {

// A box as the art kit builds one: each face with its own four corners, counter-clockwise
// seen from outside. `flip` turns every face inside out; `skip` leaves one face out.
void add_box(std::vector<glm::vec3>& pos, std::vector<uint32_t>& idx, glm::vec3 c, glm::vec3 h, bool flip = false,
             int skip = -1) {
    const glm::vec3 n[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int f = 0; f < 6; ++f) {
        if (f == skip) continue;
        // u has to be at right angles to the face normal, so the top and bottom faces take x and
        // the others y. v then completes the pair.
        glm::vec3 u = std::fabs(n[f].y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        glm::vec3 v = glm::cross(n[f], u);
        // The index of the face's first corner is taken before its four corners are pushed.
        const uint32_t b = uint32_t(pos.size());
        const glm::vec3 q[4] = {n[f] - u - v, n[f] + u - v, n[f] + u + v, n[f] - u + v};
        // The corners lie on a cube from -1 to 1 and are scaled by h per axis, so h is half the
        // size and not the full size.
        for (const glm::vec3& p : q) pos.push_back(c + p * h);
        // For these corners the cross product is 2u x (2u + 2v) = 4n, so the dot product is 4 and
        // the order already runs counter-clockwise from outside. A flip swaps the last two corners
        // of each triangle.
        const bool ccw = glm::dot(glm::cross(q[1] - q[0], q[2] - q[0]), n[f]) > 0.0f;
        if (ccw != flip) idx.insert(idx.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
        else idx.insert(idx.end(), {b, b + 2, b + 1, b, b + 3, b + 2});
    }
}

// A 2 x 2 sheet at height c.y, facing +y. It can't be closed: each of its four outer edges belongs
// to one triangle only.
void add_quad(std::vector<glm::vec3>& pos, std::vector<uint32_t>& idx, glm::vec3 c) {
    const uint32_t b = uint32_t(pos.size());
    for (glm::vec3 p : {glm::vec3(-1, 0, -1), glm::vec3(-1, 0, 1), glm::vec3(1, 0, 1), glm::vec3(1, 0, -1)}) pos.push_back(c + p);
    idx.insert(idx.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
}

} // namespace

// The flags come one per triangle, in input order. A connected piece is marked as a whole or not
// at all, and corners are matched by position, as the faces of a box share no indices.
TEST(ClosedSolids, OnlyWholeOutwardSolidsAreMarked) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::function<void(std::vector<glm::vec3>&, std::vector<uint32_t>&)> build;
        std::vector<std::pair<int, int>> runs;  // expected flags in order: (triangles, flag)
    };
    // The centre is captured by value because the builder runs later, in the loop below, when the
    // argument is gone.
    auto box = [](glm::vec3 c) { return [c](auto& p, auto& i) { add_box(p, i, c, glm::vec3(0.5f, 1.0f, 0.25f)); }; };
    const Case cases[] = {
        {"a box", box({0, 0, 0}), {{12, 1}}},
        {"a box far from the origin", box({500, -3, 7000}), {{12, 1}}},
        {"a box with a face missing", [](auto& p, auto& i) { add_box(p, i, {0, 0, 0}, glm::vec3(1), false, 2); }, {{10, 0}}},
        {"an inside-out box", [](auto& p, auto& i) { add_box(p, i, {0, 0, 0}, glm::vec3(1), true); }, {{12, 0}}},
        {"a box, an open quad, another box",
         [](auto& p, auto& i) {
             add_box(p, i, {0, 0, 0}, glm::vec3(1));
             add_quad(p, i, {5, 0, 0});
             // The three pieces share no corner: they span x from -1 to 1, 4 to 6 and -6 to -4.
             // The open quad must not cost either box its mark.
             add_box(p, i, {-5, 0, 0}, glm::vec3(1));
         },
         {{12, 1}, {2, 0}, {12, 1}}},
        {"two boxes sharing a face (its edges meet four triangles)",
         [](auto& p, auto& i) {
             add_box(p, i, {0, 0, 0}, glm::vec3(1));
             // Centres 2 apart with a half size of 1 make the boxes meet at y = 1, where their
             // corners coincide and join them into one piece of 24 triangles.
             add_box(p, i, {0, 2, 0}, glm::vec3(1));
         },
         {{24, 0}}},
        {"a box touching the quad at a corner only",
         [](auto& p, auto& i) {
             add_box(p, i, {0, 0, 0}, glm::vec3(1));
             // The quad's corner at (2 - 1, 1, 2 - 1) falls on the box corner (1, 1, 1). One
             // shared point is enough to join them, so the open quad takes the mark from the box
             // as well.
             add_quad(p, i, {2, 1, 2});
         },
         {{14, 0}}},
        {"a box with a corner not a number",
         [nan](auto& p, auto& i) {
             add_box(p, i, {0, 0, 0}, glm::vec3(1));
             p[3].x = nan;
         },
         {{12, 0}}},
        {"a box with a triangle of no area (it draws nothing either way)",
         [](auto& p, auto& i) {
             add_box(p, i, {0, 0, 0}, glm::vec3(1));
             // The triangle names corner 0 twice. It is joined to the box but must not upset the
             // count of triangles at its edges, and it gets the flag of its piece: 12 + 1 marked.
             i.insert(i.end(), {0, 0, 1});
         },
         {{13, 1}}},
        {"a box with one corner pulled apart from its twins",
         [](auto& p, auto& i) {
             add_box(p, i, {0, 0, 0}, glm::vec3(1));
             // The x moves from 1 to the next float above it, about 1.0000001. Corners must match
             // exactly, with no tolerance, so this tiny gap already opens the box.
             p[0].x = std::nextafter(p[0].x, 10.0f);
         },
         {{12, 0}}},
    };
    for (const Case& c : cases) {
        std::vector<glm::vec3> pos;
        std::vector<uint32_t> idx;
        c.build(pos, idx);
        const std::vector<uint8_t> got = closed_solid_triangles(pos, idx);
        ASSERT_EQ(got.size(), idx.size() / 3) << c.what;
        std::vector<uint8_t> want;
        // Each run is written out to one flag per triangle: {12, 1}, {2, 0}, {12, 1} becomes 26
        // flags.
        for (auto [n, flag] : c.runs) want.insert(want.end(), size_t(n), uint8_t(flag));
        EXPECT_EQ(got, want) << c.what;
    }
}

TEST(ClosedSolids, LargeOrBadInputIsLeftUnmarked) {
    // A closed sphere of more triangles than a prop has: not looked at.
    MeshRef sphere = sphere_mesh(1.0f, 2.0f, 32, 16);
    const Surface& s = sphere->surfaces[0];
    std::vector<uint32_t> idx = s.indices;
    if (idx.empty())
        for (uint32_t k = 0; k < s.positions.size(); ++k) idx.push_back(k);
    // Guards the premise of the test: the sphere has 2 * 32 * 15 = 960 triangles, and a limit
    // raised to that or above would make the check below meaningless.
    ASSERT_GT(idx.size() / 3, kMaxSolidTriangles);
    const std::vector<uint8_t> got = closed_solid_triangles(s.positions, idx);
    EXPECT_EQ(std::count(got.begin(), got.end(), uint8_t(1)), 0);
    EXPECT_TRUE(closed_solid_triangles({}, {}).empty());
    // A triangle of no area standing alone stays unmarked, unlike one that belongs to a closed
    // box. The expected vector holds one element, 0.
    EXPECT_EQ(closed_solid_triangles({{0, 0, 0}}, {0, 0, 0}), std::vector<uint8_t>(1, 0));
}

TEST(Mesh, PrimitivesNameTheirKind) {
    struct Row { const char* kind; plat::MeshRef mesh; };
    const Row rows[] = {
        {"BoxMesh", plat::box_mesh(glm::vec3(1.0f))},
        {"SphereMesh", plat::sphere_mesh(0.5f, 1.0f, 8, 4)},
        {"CylinderMesh", plat::cylinder_mesh(0.5f, 0.5f, 1.0f, 8, 1, true)},
        {"CapsuleMesh", plat::capsule_mesh(0.3f, 1.0f, 8, 4)},
        {"PlaneMesh", plat::plane_mesh(glm::vec2(2.0f), 0, 0)},
        {"QuadMesh", plat::quad_mesh(glm::vec2(1.0f))},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        EXPECT_EQ(r.mesh->kind, r.kind);
        EXPECT_EQ(plat::Mesh(*r.mesh).kind, r.kind);   // a copy keeps it
    }
    // A mesh that comes from no primitive function has this kind from the start.
    EXPECT_EQ(plat::Mesh().kind, "ArrayMesh");
}
