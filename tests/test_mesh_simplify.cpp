// Coarser copies by vertex clustering: how much they keep, that they stay where the original
// was, keep corners apart across bones and across a box's edges, and survive bad input.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <set>
#include "platform/render/mesh_simplify.h"
#include "platform/render/primitives.h"

using namespace plat;

namespace {

size_t tris(const Surface& s) { return s.face_corner_count() / 3; }

// Every corner of `s` lies within `tol` of a sphere of radius `r` round the origin.
float worst_sphere_error(const Surface& s, float r) {
    float worst = 0.0f;
    for (const glm::vec3& p : s.positions) worst = std::max(worst, std::fabs(glm::length(p) - r));
    return worst;
}

// Edges met by exactly one triangle: a closed surface has none, whatever it lost.
size_t open_edges(const Surface& s) {
    std::multiset<std::pair<glm::vec3, glm::vec3>, bool (*)(const std::pair<glm::vec3, glm::vec3>&,
                                                          const std::pair<glm::vec3, glm::vec3>&)>
        edges([](const auto& a, const auto& b) {
            auto key = [](const auto& e) {
                return std::make_tuple(e.first.x, e.first.y, e.first.z, e.second.x, e.second.y, e.second.z);
            };
            return key(a) < key(b);
        });
    auto less = [](const glm::vec3& a, const glm::vec3& b) {
        return std::make_tuple(a.x, a.y, a.z) < std::make_tuple(b.x, b.y, b.z);
    };
    for (size_t t = 0; t + 2 < s.indices.size(); t += 3)
        for (int i = 0; i < 3; ++i) {
            glm::vec3 a = s.positions[s.indices[t + size_t(i)]], b = s.positions[s.indices[t + size_t((i + 1) % 3)]];
            if (less(b, a)) std::swap(a, b);
            edges.insert({a, b});
        }
    size_t open = 0;
    for (auto it = edges.begin(); it != edges.end(); it = edges.upper_bound(*it)) open += edges.count(*it) == 1;
    return open;
}

} // namespace

TEST(ClusterSurface, CoarserCellsKeepFewerTrianglesCloseToTheSurfaceAndClosed) {
    const Surface sphere = sphere_mesh(0.5f, 1.0f, 48, 24)->surfaces[0];
    struct Case { float cell; size_t at_most; };
    const Case cases[] = {{0.001f, tris(sphere)}, {0.1f, tris(sphere) / 2}, {0.25f, tris(sphere) / 10}};
    size_t before = tris(sphere) + 1;
    for (const Case& c : cases) {
        SCOPED_TRACE("cell " + std::to_string(c.cell));
        const Surface out = cluster_surface(sphere, c.cell);
        EXPECT_GT(tris(out), 0u);
        EXPECT_LE(tris(out), c.at_most);
        EXPECT_LT(tris(out), before);
        before = tris(out);
        EXPECT_LE(worst_sphere_error(out, 0.5f), c.cell * 1.8f);
        EXPECT_EQ(open_edges(out), 0u);
        ASSERT_EQ(out.normals.size(), out.positions.size());
        for (size_t v = 0; v < out.positions.size(); ++v)  // normals still face out
            EXPECT_GT(glm::dot(out.normals[v], out.positions[v]), 0.0f);
    }
}

TEST(ClusterSurface, BoxKeepsItsFacesApartAndVanishesInsideOneCell) {
    const Surface box = box_mesh(glm::vec3(1.0f))->surfaces[0];
    const Surface fine = cluster_surface(box, 0.3f);
    EXPECT_EQ(tris(fine), tris(box));
    for (size_t t = 0; t + 2 < fine.indices.size(); t += 3) {  // each face keeps its own flat normal
        const glm::vec3 n = fine.normals[fine.indices[t]];
        EXPECT_NEAR(std::fabs(n.x) + std::fabs(n.y) + std::fabs(n.z), 1.0f, 1e-5f);
        EXPECT_EQ(n, fine.normals[fine.indices[t + 1]]);
        EXPECT_EQ(n, fine.normals[fine.indices[t + 2]]);
    }
    Surface off = box;  // wholly inside one cell of the grid
    for (glm::vec3& p : off.positions) p += glm::vec3(2.5f);
    EXPECT_EQ(tris(cluster_surface(off, 5.0f)), 0u);
}

TEST(ClusterSurface, CornersOnDifferentBonesStayApartAndCellsFollowTheBoneScale) {
    // Two copies of one sphere, one per bone, at the same place.
    Surface two = sphere_mesh(0.5f, 1.0f, 64, 32)->surfaces[0];
    const size_t nv = two.positions.size(), ni = two.indices.size();
    two.rigid = true;
    two.positions.insert(two.positions.end(), two.positions.begin(), two.positions.end());
    two.normals.insert(two.normals.end(), two.normals.begin(), two.normals.end());
    two.uvs.clear();
    for (size_t i = 0; i < ni; ++i) two.indices.push_back(two.indices[i] + uint32_t(nv));
    two.bones.assign(nv, glm::ivec4(0, 0, 0, 0));
    two.bones.insert(two.bones.end(), nv, glm::ivec4(1, 0, 0, 0));
    two.weights.assign(2 * nv, glm::vec4(1, 0, 0, 0));

    const Surface same = cluster_surface(two, 0.1f, {1.0f, 1.0f});
    EXPECT_TRUE(same.rigid);
    ASSERT_EQ(same.bones.size(), same.positions.size());
    ASSERT_EQ(same.weights.size(), same.positions.size());
    size_t on[2] = {0, 0};
    for (size_t t = 0; t + 2 < same.indices.size(); t += 3) {
        const int b = same.bones[same.indices[t]].x;
        EXPECT_EQ(b, same.bones[same.indices[t + 1]].x);  // no triangle joins the two bones
        EXPECT_EQ(b, same.bones[same.indices[t + 2]].x);
        ++on[b];
    }
    EXPECT_EQ(on[0], on[1]);

    // Bone 1 is drawn twice as large: its cell, in its own space, is half as wide.
    const Surface scaled = cluster_surface(two, 0.1f, {1.0f, 2.0f});
    size_t on1 = 0;
    for (size_t t = 0; t + 2 < scaled.indices.size(); t += 3) on1 += scaled.bones[scaled.indices[t]].x == 1;
    EXPECT_GT(on1, on[1] * 2);
}

TEST(ClusterSurface, BadInputIsSkippedOrReturnedAsItWas) {
    const Surface box = box_mesh(glm::vec3(1.0f))->surfaces[0];
    for (float cell : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        EXPECT_EQ(cluster_surface(box, cell).indices, box.indices) << cell;

    Surface bad = box;
    bad.positions[0] = glm::vec3(std::numeric_limits<float>::quiet_NaN());
    bad.indices.insert(bad.indices.end(), {0, 1, 9999});          // out of range
    bad.normals.pop_back();                                       // one short: normals not used
    bad.bones.assign(bad.positions.size(), glm::ivec4(-3, 0, 0, 0));  // a bone with no scale given
    const Surface out = cluster_surface(bad, 0.3f, {2.0f});
    EXPECT_TRUE(out.normals.empty());
    EXPECT_EQ(tris(out), tris(box) - 2);  // the two triangles on the bad corner, and the bad one, go
    for (uint32_t i : out.indices) EXPECT_LT(i, out.positions.size());

    Surface unindexed;  // a plain triangle list
    unindexed.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    EXPECT_EQ(tris(cluster_surface(unindexed, 0.1f)), 1u);  // the same triangle twice is kept once
}

TEST(MatrixScale, IsTheCubeRootOfTheVolumeChange) {
    EXPECT_FLOAT_EQ(matrix_scale(glm::mat4(1.0f)), 1.0f);
    EXPECT_NEAR(matrix_scale(glm::mat4(glm::mat3(2.0f))), 2.0f, 1e-5f);
    glm::mat4 mirrored(1.0f);
    mirrored[0][0] = -8.0f;
    EXPECT_NEAR(matrix_scale(mirrored), 2.0f, 1e-5f);
    EXPECT_FLOAT_EQ(matrix_scale(glm::mat4(0.0f)), 1.0f);
}
