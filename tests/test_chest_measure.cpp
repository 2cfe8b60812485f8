// Chest measures on small synthetic torsos: the slab choice and its fallbacks, the outlier
// trimming, the failure value, the depth, the listings and the shortest-arc rotation.
#include <gtest/gtest.h>
#include <cmath>
#include "armour/chest_measure.h"
#include "tests/armour_fixtures.h"

using namespace plat;
using namespace game;
using namespace armour_test;

namespace {

// n candidates at height z spread evenly over x in [x0, x1].
void spread(std::vector<vec2>& out, int n, float x0, float x1, float z) {
    for (int i = 0; i < n; ++i) out.push_back({n == 1 ? x0 : x0 + (x1 - x0) * float(i) / float(n - 1), z});
}

struct WidthCase {
    const char* name;
    std::vector<vec2> cand;
    float chest_h;
    const char* mode;
    int kept;
    std::optional<float> width;   // none: the failure
    float cut_lo, cut_hi;
};

std::vector<WidthCase> width_cases() {
    std::vector<WidthCase> cs;
    {
        WidthCase c{"slab6 used first", {}, 1.2f, "slab6", 21, 0.36f, 0, 0};
        spread(c.cand, 21, -0.2f, 0.2f, 1.2f);
        spread(c.cand, 10, -0.5f, 0.5f, 1.0f);   // far below the chest: not in any slab
        cs.push_back(c);
    }
    {
        WidthCase c{"slab6 short, slab10 used", {}, 1.2f, "slab10", 20, 0.4f, 0, 0};
        spread(c.cand, 10, -0.2f, 0.2f, 1.2f);
        spread(c.cand, 10, -0.2f, 0.2f, 1.28f);
        cs.push_back(c);
    }
    {
        WidthCase c{"slab10 short, slab14 used", {}, 1.2f, "slab14", 17, 0.0f, 0, 0};
        spread(c.cand, 5, 0.0f, 0.0f, 1.2f);
        spread(c.cand, 6, 0.0f, 0.0f, 1.12f);
        spread(c.cand, 6, 0.0f, 0.0f, 1.33f);
        cs.push_back(c);
    }
    {
        WidthCase c{"no slab reaches 16: all candidates", {}, 1.2f, "FULL-FALLBACK", 25, 0.2f, 0, 0};
        spread(c.cand, 15, -0.1f, 0.1f, 1.2f);
        spread(c.cand, 10, -0.1f, 0.1f, 0.9f);
        cs.push_back(c);
    }
    {
        WidthCase c{"chest at or below 0.3 m", {}, 0.3f, "FULL-FALLBACK", 21, 0.36f, 0, 0};
        spread(c.cand, 21, -0.2f, 0.2f, 0.3f);
        cs.push_back(c);
    }
    {
        WidthCase c{"no chest bone", {}, -1.0f, "FULL-FALLBACK", 21, 0.36f, 0, 0};
        spread(c.cand, 21, -0.2f, 0.2f, 1.2f);
        cs.push_back(c);
    }
    {
        // 40 chest entries and a lone run of 3 arm vertices 0.35 m below them.
        WidthCase c{"low outlier run trimmed", {}, 1.2f, "slab6", 41, 0.27f, 0.35f, 0};
        spread(c.cand, 41, -0.15f, 0.15f, 1.2f);
        spread(c.cand, 3, -0.5f, -0.5f, 1.2f);
        cs.push_back(c);
    }
    {
        WidthCase c{"high outlier run trimmed", {}, 1.2f, "slab6", 41, 0.27f, 0, 0.35f};
        spread(c.cand, 41, -0.15f, 0.15f, 1.2f);
        spread(c.cand, 3, 0.5f, 0.5f, 1.2f);
        cs.push_back(c);
    }
    {
        // 8 of 48 is more than 12 %: a cluster that large is part of the chest.
        WidthCase c{"large cluster stays", {}, 1.2f, "slab6", 48, 0.6346f, 0, 0};
        spread(c.cand, 40, -0.15f, 0.15f, 1.2f);
        spread(c.cand, 8, -0.5f, -0.5f, 1.2f);
        cs.push_back(c);
    }
    {
        WidthCase c{"too few vertices", {}, 1.2f, "FULL-FALLBACK", 7, std::nullopt, 0, 0};
        spread(c.cand, 7, -0.2f, 0.2f, 1.2f);
        cs.push_back(c);
    }
    {
        // The trimming never takes more than it leaves: nine found, one lone entry dropped.
        WidthCase c{"nine with a lone low entry keep eight", {}, 1.2f, "FULL-FALLBACK", 8, 0.2f, 0.3f, 0};
        spread(c.cand, 8, -0.1f, 0.1f, 1.2f);
        c.cand.push_back({-0.4f, 1.2f});
        cs.push_back(c);
    }
    return cs;
}

} // namespace

TEST(ChestWidth, SlabChoiceTrimmingAndFailureTable) {
    for (const WidthCase& c : width_cases()) {
        SCOPED_TRACE(c.name);
        const Art::ChestWidth w = Art::measure_chest_width(c.cand, c.chest_h);
        EXPECT_EQ(w.mode, c.mode);
        EXPECT_EQ(w.kept, c.kept);
        EXPECT_EQ(w.spine_verts, int(c.cand.size()));
        ASSERT_EQ(w.width.has_value(), c.width.has_value());
        if (c.width) {
            EXPECT_NEAR(*w.width, *c.width, 1e-4f);
        }
        EXPECT_NEAR(w.cut_lo, c.cut_lo, 1e-4f);
        EXPECT_NEAR(w.cut_hi, c.cut_hi, 1e-4f);
        if (!c.width) {
            EXPECT_EQ(Art::chest_width_line(w), "CHESTW FAIL no spine-weighted vertices");
        }
    }
}

TEST(ChestWidth, MeasuresSpineDominantVerticesOfTheMeshAndPrintsItsLine) {
    auto sk = make_skeleton();
    std::vector<V> vs;
    for (int i = 0; i < 20; ++i) vs.push_back({{-0.19f + 0.02f * float(i), -0.1f, 1.2f}});
    // The arms: not spine bones, even where they reach into the slab.
    for (int i = 0; i < 6; ++i) vs.push_back({{0.4f + 0.01f * float(i), 0, 1.2f}, {0, -1, 0}, "Bip01 L UpperArm"});
    // Half on a spine bone, half on the clavicle: the earlier slot wins a tie.
    vs.push_back({{0.3f, 0, 1.2f}, {0, -1, 0}, "Bip01 Spine2", "Bip01 L Clavicle", 0.5f});
    Body b = make_body({points_surface(*sk, vs)});
    std::optional<float> w;
    const std::string out = printed([&] { w = Art::chest_width(b.sk, b.mi); });
    ASSERT_TRUE(w.has_value());
    // 21 vertices from -0.19 to 0.3 (0.11 past the rest is no outlier): p5 is index 1, p95 index 19.
    EXPECT_NEAR(*w, 0.19f - (-0.17f), 1e-4f);
    EXPECT_EQ(out, "CHESTW mode=slab6 n=21 of=21 chest_h=1.2 width=0.36 full_body=0.49 p5=-0.17 p95=0.19 cut_lo=0.0 "
                   "cut_hi=0.0\n");
}

TEST(ChestWidth, WithoutAMeshIsNoneWithoutALine) {
    auto sk = make_skeleton();
    MeshInstance3D empty("Empty");
    std::optional<float> a, c;
    const std::string out = printed([&] {
        a = Art::chest_width(sk.get(), nullptr);
        c = Art::chest_width(sk.get(), &empty);
    });
    EXPECT_FALSE(a.has_value());
    EXPECT_FALSE(c.has_value());
    EXPECT_EQ(out, "");
}

TEST(SpineDominance, WeightsOutOfRangeAndSlotsPastTheSkeletonDisqualify) {
    auto sk = make_skeleton();
    Surface s = points_surface(*sk, {{{0, 0, 1.2f}}, {{0, 0, 1.2f}}, {{0, 0, 1.2f}}, {{0, 0, 1.2f}}, {{0, 0, 1.2f}},
                                     {{0, 0, 1.2f}}});
    s.weights[1] = vec4(NAN, 0, 0, 0);
    s.weights[2] = vec4(1.5f, 0, 0, 0);
    s.weights[3] = vec4(1.2f, -0.2f, 0, 0);
    s.bones[4] = glm::ivec4(sk->get_bone_count() + 3, 0, 0, 0);
    s.positions[5] = vec3(INFINITY, 0, 1.2f);
    MeshInstance3D mi("M");
    const Art::BoneSlots slots(sk.get(), &mi);
    const bool expect[6] = {true, false, false, false, false, false};
    for (size_t v = 0; v < 6; ++v) {
        SCOPED_TRACE("vertex " + std::to_string(v));
        EXPECT_EQ(Art::spine_dominant(slots, s, v), expect[v]);
    }
    Surface no_weights = s;
    no_weights.weights.clear();
    EXPECT_FALSE(Art::has_skin_arrays(no_weights));
}

TEST(ChestDepth, FrontAndBackPercentilesAroundTheChestBone) {
    auto sk = make_skeleton();
    // The chest bone stands at vertex-frame y 0.01 (skeleton x -0.01).
    std::vector<V> vs;
    for (int i = 0; i < 20; ++i) vs.push_back({{0.01f * float(i), -0.13f, 1.2f}});   // front
    for (int i = 0; i < 20; ++i) vs.push_back({{0.01f * float(i), 0.11f, 1.25f}});   // back
    for (int i = 0; i < 5; ++i) vs.push_back({{0, -0.5f, 1.5f}});                    // above the band
    Body b = make_body({points_surface(*sk, vs)});
    Art::ChestDepth d;
    const std::string out = printed([&] { d = Art::chest_depth(b.sk, b.mi); });
    EXPECT_TRUE(d.measured);
    EXPECT_NEAR(d.front, 0.14f, 1e-5f);
    EXPECT_NEAR(d.back, 0.10f, 1e-5f);
    EXPECT_NE(out.find("bone_vertex=(0.0, 0.01, 1.2)"), std::string::npos) << out;
    EXPECT_NE(out.find("CHESTD n=40 front=0.14 back=0.1 depth=0.24\n"), std::string::npos) << out;
}

TEST(ChestDepth, DefaultsWithoutMeshOrWithTooFewVertices) {
    auto sk = make_skeleton();
    Art::ChestDepth none;
    std::string out = printed([&] { none = Art::chest_depth(sk.get(), nullptr); });
    EXPECT_EQ(out, "");
    EXPECT_FALSE(none.measured);
    EXPECT_FLOAT_EQ(none.front, 0.145f);
    EXPECT_FLOAT_EQ(none.back, 0.105f);

    std::vector<V> vs(15, V{{0, -0.12f, 1.2f}});
    Body b = make_body({points_surface(*sk, vs)});
    Art::ChestDepth few;
    out = printed([&] { few = Art::chest_depth(b.sk, b.mi); });
    EXPECT_FALSE(few.measured);
    EXPECT_FLOAT_EQ(few.front, 0.145f);
    EXPECT_NE(out.find("CHESTD FAIL n=15 mi=BodyMesh"), std::string::npos) << out;
}

TEST(ChestStats, BandsOfTenCentimetres) {
    auto sk = make_skeleton();
    std::vector<V> vs;
    for (int i = 0; i < 6; ++i) vs.push_back({{-0.1f + 0.04f * float(i), 0, 1.15f}});
    for (int i = 0; i < 4; ++i) vs.push_back({{-0.05f + 0.03f * float(i), 0, 1.25f}});
    Body b = make_body({points_surface(*sk, vs)});
    const std::string out = printed([&] { Art::chest_stats("Test/BodyMesh", b.sk, b.mi); });
    EXPECT_EQ(out,
              "CHESTT Test/BodyMesh chest_h=1.2 spine_verts=10\n"
              "CHESTT Test/BodyMesh h=110cm n=6 x=-0.1..0.1 trim5=0.2\n"
              "CHESTT Test/BodyMesh h=120cm n=4 x=-0.05..0.04 trim5=0.09\n");
    Body few = make_body({points_surface(*sk, std::vector<V>(5, V{{0, 0, 1.2f}}))});
    EXPECT_EQ(printed([&] { Art::chest_stats("T", few.sk, few.mi); }), "CHESTT T too few spine verts 5\n");
    EXPECT_EQ(printed([&] { Art::chest_stats("T", few.sk, nullptr); }), "CHESTT T no mesh\n");
}

TEST(PadProfile, BinsOfTwoCentimetresByDistanceFromTheMidline) {
    Surface s;
    s.positions = {{0.0f, -0.1f, 1.45f}, {0.005f, 0.08f, 1.42f}, {-0.021f, -0.12f, 1.41f}, {0.019f, 0.1f, 1.49f},
                   {0.3f, 0.0f, 1.6f}};
    MeshInstance3D mi("M");
    mi.mesh = std::make_shared<Mesh>();
    mi.mesh->surfaces.push_back(s);
    const std::string out = printed([&] { Art::pad_profile(&mi, 1.4f, 1.5f); });
    EXPECT_EQ(out,
              "PADPROF x=0.0 ymin=-0.1 ymax=0.08 depth=0.18\n"
              "PADPROF x=0.02 ymin=-0.12 ymax=0.1 depth=0.22\n");
}

TEST(QBetween, EqualOppositeAndRightAngleDirections) {
    struct Case { const char* name; vec3 from, to; quat expect; };
    const Case cases[] = {
        {"equal", {0, 0, 2}, {0, 0, 1}, quat(1, 0, 0, 0)},
        {"opposite along z: half turn about y", {0, 0, 1}, {0, 0, -3}, glm::angleAxis(PI, vec3(0, 1, 0))},
        {"opposite along x: half turn about x cross z", {1, 0, 0}, {-1, 0, 0}, glm::angleAxis(PI, vec3(0, -1, 0))},
        {"right angle x to y", {1, 0, 0}, {0, 2, 0}, glm::angleAxis(PI / 2, vec3(0, 0, 1))},
        {"right angle z to x", {0, 0, 1}, {1, 0, 0}, glm::angleAxis(PI / 2, vec3(0, 1, 0))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const quat q = Art::q_between(c.from, c.to);
        EXPECT_NEAR(std::fabs(glm::dot(q, c.expect)), 1.0f, 1e-5f);
        const vec3 turned = q * glm::normalize(c.from);
        EXPECT_NEAR(glm::distance(turned, glm::normalize(c.to)), 0.0f, 1e-5f);
    }
    // Any pair: the turned direction lands on the target.
    const vec3 a = glm::normalize(vec3(0.3f, -0.8f, 0.2f)), b = glm::normalize(vec3(-0.5f, 0.1f, 0.9f));
    EXPECT_NEAR(glm::distance(Art::q_between(a, b) * a, b), 0.0f, 1e-5f);
}
