// Mesh tools for avatar bodies as pure data: skinning by given matrices, height percentiles,
// union-find, the head split by texture and the shoulder slimming rule.
#include <gtest/gtest.h>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include "art/art.h"
#include "battle/avatar_mesh_tools.h"
#include "platform/image.h"

using namespace game;
using namespace plat;

TEST(AvatarMeshTools, SkinnedPositionsAreTheWeightedMeanOfTheirSlots) {
    Surface s;
    s.positions = {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {5, 5, 5}};
    s.bones = {{0, 0, 0, 0}, {0, 1, 0, 0}, {1, 7, 0, 0}, {0, 1, 0, 0}};
    s.weights = {{1, 0, 0, 0}, {0.5f, 0.5f, 0, 0}, {0.25f, 0.75f, 0, 0}, {0, 0, 0, 0}};
    const std::vector<mat4> skin = {mat4(1.0f), glm::translate(mat4(1.0f), vec3(0, 0, 2))};
    const auto out = skinned_positions(s, skin);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(*out[0], vec3(0, 0, 0));
    EXPECT_EQ(*out[1], vec3(1, 0, 1));      // half moved
    EXPECT_EQ(*out[2], vec3(0, 2, 2));      // slot 7 has no matrix: left out of the mean
    EXPECT_FALSE(out[3].has_value());       // no weight
    // All bones at rest (identity skinning): every weighted vertex stays where it is.
    const auto rest = skinned_positions(s, {mat4(1.0f), mat4(1.0f)});
    for (size_t v = 0; v < 3; ++v) EXPECT_EQ(*rest[v], s.positions[v]);
    Surface bare;
    bare.positions = {{1, 2, 3}};
    EXPECT_FALSE(skinned_positions(bare, skin)[0].has_value());
}

TEST(AvatarMeshTools, HeightPercentiles) {
    std::vector<float> h;
    for (int i = 100; i >= 0; --i) h.push_back(float(i));
    const std::vector<float> p = height_percentiles(h);
    EXPECT_EQ(p, (std::vector<float>{1, 2, 5, 50, 95, 98, 99}));
    EXPECT_TRUE(height_percentiles({}).empty());
    EXPECT_EQ(height_percentiles({3.0f}), std::vector<float>(7, 3.0f));
}

TEST(AvatarMeshTools, UnionFindJoinsAndCompresses) {
    std::vector<int> parents = {0, 1, 2, 3, 4};
    uf_union(parents, 1, 2);
    uf_union(parents, 2, 3);
    EXPECT_EQ(uf_find(parents, 1), uf_find(parents, 3));
    EXPECT_EQ(uf_find(parents, 2), uf_find(parents, 3));
    EXPECT_EQ(parents[1], uf_find(parents, 1));   // the path from 1 points at the root now
    EXPECT_NE(uf_find(parents, 0), uf_find(parents, 1));
    EXPECT_EQ(uf_find(parents, 4), 4);
    // Two triangles that share no index fall into two sets even where they touch in space.
    std::vector<int> tris = {0, 1, 2, 3, 4, 5};
    std::vector<int> p2 = {0, 1, 2, 3, 4, 5};
    for (size_t t = 0; t < tris.size(); t += 3) {
        uf_union(p2, tris[t], tris[t + 1]);
        uf_union(p2, tris[t], tris[t + 2]);
    }
    EXPECT_NE(uf_find(p2, 0), uf_find(p2, 3));
}

TEST(AvatarMeshTools, HeadSplitByTheTextureUnderEachTriangle) {
    Surface s;
    s.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    s.uvs = {{0.1f, 0.1f}, {0.2f, 0.1f}, {0.1f, 0.2f}, {0.9f, 0.9f}};
    s.indices = {0, 1, 2, 1, 3, 2};
    Image img(4, 4, 3);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) img.set_pixel(x, y, x < 1 && y < 1 ? vec4(0.1f, 0.2f, 0.3f, 1) : vec4(0.8f, 0.6f, 0.5f, 1));
    const HeadSplit split = split_by_darkness(s, img);
    EXPECT_EQ(split.hair, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(split.skin, (std::vector<uint32_t>{1, 3, 2}));
    // A texture dark everywhere leaves one side empty.
    Image dark(2, 2, 3);
    const HeadSplit all = split_by_darkness(s, dark);
    EXPECT_TRUE(all.skin.empty());
    EXPECT_EQ(all.hair.size(), 6u);
}

TEST(AvatarMeshTools, ShoulderSlimmingPullsOnlyTheOuterHalfNearTheJoint) {
    const Art::ArmAxis arm{{0, 0, 0}, {1, 0, 0}};   // along +x from the origin
    const vec3 out(0, 1, 0);
    const float want = 0.075f + 18.0f / 1000.0f, falloff = 0.4f;
    struct Row { const char* name; vec3 v; bool moved; float after; };
    const Row rows[] = {
        // 0.2 m from the shoulder, 0.12 m off the axis: weight (1 - 0.5)^2, 0.12 - 0.027 * 0.25.
        {"outer, half way", {0.16f, 0.12f, 0.0f}, true, 0.11325f},
        {"inner side", {0.16f, -0.12f, 0.0f}, false, 0.12f},
        {"beyond the falloff", {0.49f, 0.1f, 0.0f}, false, 0.1f},
        {"already slim", {0.05f, 0.08f, 0.0f}, false, 0.08f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const Art::SlimMove m = Art::slim_point(r.v, arm, out, want, falloff);
        EXPECT_EQ(m.moved, r.moved);
        const float rho = glm::length(vec3(0, m.p.y, m.p.z));
        EXPECT_NEAR(rho, r.after, 1e-5f);
        EXPECT_NEAR(m.p.x, r.v.x, 1e-6f);   // the part along the arm stays
    }
}
