// Map builders and the map kit: seeded determinism, record shape, footprints and props.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <regex>
#include <string>
#include "art/maps.h"

using namespace game;

namespace {

// One mesh child reduced to its name and vertex count, so two builds can be compared without
// walking their geometry.
struct MeshCount { std::string name; size_t vertices; };

// Looks at direct children only and keeps their order, which the tests rely on when they compare
// lists by index. An instance without a mesh is listed with 0 vertices, and only surface 0 is
// counted.
std::vector<MeshCount> mesh_counts(plat::Object* o) {
    std::vector<MeshCount> out;
    for (int i = 0; i < o->child_count(); ++i)
        if (auto* mi = dynamic_cast<plat::MeshInstance3D*>(o->child(i)))
            out.push_back({mi->name(), mi->mesh ? mi->mesh->surfaces.at(0).vertex_count() : 0});
    return out;
}

// An empty name matches every static body among the direct children; otherwise the name must match
// exactly.
int count_bodies(plat::Object* o, const std::string& name = "") {
    int n = 0;
    for (int i = 0; i < o->child_count(); ++i)
        if (dynamic_cast<plat::StaticBody3D*>(o->child(i)) && (name.empty() || o->child(i)->name() == name)) ++n;
    return n;
}

// Footprints lie flat on the ground, so the rectangle's y axis holds world z and the height of the
// point is ignored.
bool inside(const PropRect& r, const glm::vec3& p) { return r.rect.has_point({p.x, p.z}); }

// 0 builds the city and any other value the desert. GoogleTest allows one stdout capture at a
// time, so this must not be called while a test holds its own capture.
MapRecord build(int which) {
    testing::internal::CaptureStdout(); // the desert prints its palms
    MapRecord r = which == 0 ? Art::build_city() : Art::build_desert();
    testing::internal::GetCapturedStdout();
    return r;
}

} // namespace

// The parameter is the map number handed to build().
class MapBuild : public testing::TestWithParam<int> {};

TEST_P(MapBuild, SameSeedGivesSameMap) {
    MapRecord a = build(GetParam()), b = build(GetParam());
    ASSERT_TRUE(a.node && b.node);
    // Sizes are asserted, not just expected, because the loop indexes both lists with the same i.
    ASSERT_EQ(a.rects.size(), b.rects.size());
    for (size_t i = 0; i < a.rects.size(); ++i) {
        EXPECT_EQ(a.rects[i].rect, b.rects[i].rect) << i;
        EXPECT_EQ(a.rects[i].top, b.rects[i].top) << i;
    }
    EXPECT_EQ(a.spawns, b.spawns);
    auto ma = mesh_counts(a.node.get()), mb = mesh_counts(b.node.get());
    ASSERT_EQ(ma.size(), mb.size());
    for (size_t i = 0; i < ma.size(); ++i) {
        EXPECT_EQ(ma[i].name, mb[i].name);
        EXPECT_EQ(ma[i].vertices, mb[i].vertices) << ma[i].name;
        // Two empty meshes would pass the equality above, so emptiness is ruled out separately.
        EXPECT_GT(ma[i].vertices, 0u) << ma[i].name;
    }
    // The total also covers children that mesh_counts skips, such as the static bodies.
    EXPECT_EQ(a.node->child_count(), b.node->child_count());
}

TEST_P(MapBuild, RecordShape) {
    MapRecord m = build(GetParam());
    EXPECT_EQ(m.node->name(), GetParam() == 0 ? "City" : "Desert");
    // The map comes back without a parent, with root and node naming the same object.
    EXPECT_EQ(m.node->parent(), nullptr);
    EXPECT_EQ(m.root.get(), m.node.get());
    EXPECT_EQ(m.center, glm::vec3(0.0f));
    EXPECT_FLOAT_EQ(m.radius, GetParam() == 0 ? 155.0f : 150.0f);
    ASSERT_EQ(m.spawns.size(), 28u);
    for (const auto& s : m.spawns) {
        EXPECT_FLOAT_EQ(s.y, 0.1f);
        EXPECT_LT(std::fabs(s.x), 150.0f);
        EXPECT_LT(std::fabs(s.z), 150.0f);
    }
    // A handful of merged meshes, never one object per prop.
    EXPECT_LE(mesh_counts(m.node.get()).size(), 4u);
    EXPECT_EQ(count_bodies(m.node.get(), "Ground"), 1);
}

TEST_P(MapBuild, RectsAreSane) {
    MapRecord m = build(GetParam());
    ASSERT_FALSE(m.rects.empty());
    for (const PropRect& r : m.rects) {
        EXPECT_GT(r.rect.size.x, 0.0f);
        // size.y is the footprint's extent along world z; the height of the prop is in top.
        EXPECT_GT(r.rect.size.y, 0.0f);
        EXPECT_GT(r.top, 0.0f);
        EXPECT_LE(r.top, 43.0f);
        EXPECT_TRUE(std::isfinite(r.rect.position.x) && std::isfinite(r.rect.position.y));
        EXPECT_LT(std::fabs(r.rect.center().x), 200.0f);
        EXPECT_LT(std::fabs(r.rect.center().y), 200.0f);
    }
}

TEST_P(MapBuild, SpawnsAreNotInsideFootprints) {
    MapRecord m = build(GetParam());
    // Tests each spawn against each footprint. Height is left out, so a spawn above or below a
    // prop would fail as well.
    for (size_t i = 0; i < m.spawns.size(); ++i)
        for (const PropRect& r : m.rects) EXPECT_FALSE(inside(r, m.spawns[i])) << "spawn " << i;
}

// 0 is the city and 1 the desert; the name and radius choices in RecordShape depend on this
// numbering.
INSTANTIATE_TEST_SUITE_P(CityAndDesert, MapBuild, testing::Values(0, 1));

TEST(City, BlocksLandmarksAndWarehouses) {
    MapRecord m = build(0);
    // One footprint per building, then the four warehouses.
    ASSERT_GE(m.rects.size(), 24u + 4u);
    // The four warehouses must stay last in rects for this split to hold. The size was asserted
    // first because this unsigned subtraction would wrap on a shorter list.
    const size_t nb = m.rects.size() - 4;
    // Each building footprint is matched by one body named "Bldg"; the warehouses are not counted
    // under that name.
    EXPECT_EQ(count_bodies(m.node.get(), "Bldg"), int(nb));
    for (size_t i = nb; i < m.rects.size(); ++i) {
        EXPECT_FLOAT_EQ(m.rects[i].top, 10.0f);
        EXPECT_FLOAT_EQ(m.rects[i].rect.position.x, -133.0f);
    }
    int landmark_a = 0, landmark_b = 0;
    for (size_t i = 0; i < nb; ++i) {
        // A Rect2 centre, so c.y is world z.
        const auto c = m.rects[i].rect.center();
        // Block centre nearest to the footprint centre.
        const float bx = 58.0f * std::round((c.x - 29.0f) / 58.0f) + 29.0f;
        // Block centres lie 58 m apart, offset by 29. A centre at -80 gives round(-109 / 58) = -2,
        // and 58 * -2 + 29 = -87. These whole numbers are exact in a float, which is why the
        // comparisons below can use ==.
        const float bz = 58.0f * std::round((c.y - 29.0f) / 58.0f) + 29.0f;
        EXPECT_FALSE(bx == 29.0f && bz == 29.0f) << "the block at (29, 29) stays empty";
        // -145 is step -3 of the grid (58 * -3 + 29), and no building may snap to that column or
        // row.
        EXPECT_NE(bx, -145.0f);
        EXPECT_NE(bz, -145.0f);
        // Every building that snaps to this block has to have the landmark's measurements, not
        // just one of them.
        if (bx == -87.0f && bz == 145.0f) {
            ++landmark_a;
            EXPECT_FLOAT_EQ(m.rects[i].rect.size.x, 26.0f);
            EXPECT_FLOAT_EQ(m.rects[i].top, 17.0f);
        }
        if (bx == 145.0f && bz == -87.0f) {
            ++landmark_b;
            EXPECT_FLOAT_EQ(m.rects[i].rect.size.y, 22.0f);
            EXPECT_FLOAT_EQ(m.rects[i].top, 13.0f);
        }
    }
    // The landmark checks sit inside ifs and would pass unnoticed if no building reached those
    // blocks, so at least one hit is required for each.
    EXPECT_GE(landmark_a, 1);
    EXPECT_GE(landmark_b, 1);
    auto counts = mesh_counts(m.node.get());
    // Names are checked by position, so the order in which the city adds its mesh children matters
    // here.
    ASSERT_EQ(counts.size(), 4u);
    EXPECT_EQ(counts[0].name, "CityMesh");
    EXPECT_EQ(counts[1].name, "CityGround");
    EXPECT_EQ(counts[2].name, "CityFoliage");
    EXPECT_EQ(counts[3].name, "WindowMesh");
}

TEST(City, NoSolidPropNearASpawn) {
    MapRecord m = build(0);
    int props = 0;
    for (int i = 0; i < m.node->child_count(); ++i) {
        auto* b = dynamic_cast<plat::StaticBody3D*>(m.node->child(i));
        // The cast gives null for mesh children, and the name leaves out the ground and building
        // bodies.
        if (!b || b->name() != "Prop") continue;
        ++props;
        // The distance is horizontal and measured to the centre of the body, not to its nearest
        // edge.
        for (const auto& s : m.spawns)
            EXPECT_GE(std::hypot(b->position().x - s.x, b->position().z - s.z), 7.0f);
    }
    // Without a lower bound, a city with no props would pass the distance check by never running
    // it.
    EXPECT_GT(props, 0);
    EXPECT_LE(props, 40 + 14);
}

TEST(MapKit, LayersTopDownKeepsEachLayersOrder) {
    // Three quads: the ground, a road over it, a marking over the road, built bottom up.
    plat::MeshBuilder b;
    Art::vplane(b, -10, -10, 10, 10, 0.0f, {0.1f, 0.1f, 0.1f, 1});
    Art::vplane(b, -2, -10, 2, 10, 0.02f, {0.2f, 0.2f, 0.2f, 1});
    Art::vplane(b, -0.2f, -1, 0.2f, 1, 0.045f, {0.6f, 0.6f, 0.3f, 1});
    // Indexing first makes this half cover a surface that already has indices; the loose surface
    // further down covers one that has none.
    b.index();
    plat::MeshRef m = b.commit();
    plat::Surface& s = m->surfaces.at(0);
    const std::vector<glm::vec3> before = m->faces();
    Art::layers_top_down(s);
    // The surface was reordered in place through a reference, so the mesh is told of the change
    // before faces() is read again.
    m->mark_dirty();
    const std::vector<glm::vec3> after = m->faces();
    ASSERT_EQ(after.size(), before.size());
    // The marking's two triangles, then the road's, then the ground's, each as it was built.
    const size_t from[] = {4, 5, 2, 3, 0, 1};
    // Triangle t of the result must be triangle from[t] of the original. For t = 0 that means
    // vertices 0 to 2 equal the old vertices 12 to 14.
    for (size_t t = 0; t < 6; ++t)
        for (size_t k = 0; k < 3; ++k) EXPECT_EQ(after[3 * t + k], before[3 * from[t] + k]) << "triangle " << t;

    plat::Surface loose;   // a plain triangle list gets indices in that order
    // The first triangle lies at y = 0 and the second at y = 1, so the second one's indices 3, 4,
    // 5 come first.
    loose.positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 1, 0}, {0, 1, 1}};
    Art::layers_top_down(loose);
    EXPECT_EQ(loose.indices, (std::vector<uint32_t>{3, 4, 5, 0, 1, 2}));
}

TEST(City, OtherSeedOtherCity) {
    MapRecord a = Art::build_city(21), b = Art::build_city(22);
    EXPECT_NE(a.spawns, b.spawns);
}

TEST(Desert, HousesClearOfLandingAndPalmsOffThePool) {
    // Captured here instead of through build(), which throws the printed text away.
    testing::internal::CaptureStdout();
    MapRecord m = Art::build_desert();
    const std::string out = testing::internal::GetCapturedStdout();
    // Rects in build order: 18 dunes, the rocks, the houses, the minaret last.
    ASSERT_GT(m.rects.size(), 19u);
    EXPECT_FLOAT_EQ(m.rects.back().top, 19.0f);
    // A 4.2 m square centred on the origin, from -2.1 to 2.1 on both axes.
    EXPECT_EQ(m.rects.back().rect, (plat::Rect2{{-2.1f, -2.1f}, {4.2f, 4.2f}}));
    // The groups are the palm's number, x and z. Only plain decimals match, so a value printed
    // with an exponent would be missed.
    std::regex line(R"(OASISPALM k=(\d+) x=(-?[0-9.]+) z=(-?[0-9.]+))");
    int palms = 0;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it) {
        // Palms must be printed in order, numbered from 0 without gaps.
        EXPECT_EQ(std::stoi((*it)[1]), palms);
        const float x = std::stof((*it)[2]), z = std::stof((*it)[3]);
        // A palm is on the pool only when all three conditions hold: one at (0, 50) fails, while
        // (0, 60) and (25, 50) pass.
        EXPECT_FALSE(std::fabs(x) < 19.0f && z > 34.0f && z < 58.0f) << "palm " << palms << " on the pool";
        ++palms;
    }
    // Also catches a changed print format, where the loop would match nothing and check nothing.
    EXPECT_EQ(palms, 12);
    for (size_t i = 0; i < m.spawns.size(); ++i) {
        const float r = std::hypot(m.spawns[i].x, m.spawns[i].z);
        EXPECT_GE(r, 18.0f);
        EXPECT_LE(r, 58.0f);
        const float a = std::atan2(m.spawns[i].z, m.spawns[i].x);
        // Spawn i stands i / 28 of a turn round the origin. The remainder brings that angle into
        // the range atan2 returns: i = 21 is 4.712, which becomes -1.571.
        const float want = std::remainder(6.2831853f * float(i) / 28.0f, 6.2831853f);
        // Spawn 14 lies at half a turn, where atan2 may give either pi or -pi. Wrapping the
        // difference makes both count as equal.
        EXPECT_NEAR(std::remainder(a - want, 6.2831853f), 0.0f, 1e-4f);
    }
    int houses = 0;
    for (int i = 0; i < m.node->child_count(); ++i) {
        auto* b = dynamic_cast<plat::StaticBody3D*>(m.node->child(i));
        if (!b || b->name() != "House") continue;
        ++houses;
        // Uses the kit's own predicate, whose limits are pinned down in the ClearOfLanding test.
        EXPECT_TRUE(Art::_clear_of_landing(b->position()));
    }
    EXPECT_GT(houses, 0);
    EXPECT_LE(houses, 14);
}

TEST(MapKit, ClearOfLanding) {
    // A point has to keep its distance from both (0, 48) and (0, 20). (20, 0) is clear because it
    // is 52 m from the first and about 28.3 m from the second. A position that is not a number
    // counts as not clear.
    struct Case { glm::vec3 p; bool clear; };
    const Case cases[] = {
        {{0, 0, 74}, true},   // exactly 26 m from (0, 48)
        {{0, 0, 30}, false},  // 18 m from (0, 48)
        {{0, 0, 8}, false},   // 12 m from (0, 20)
        {{20, 0, 0}, true},
        {{0, 50, 48}, false}, // height plays no part
        {{NAN, 0, 0}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(Art::_clear_of_landing(c.p), c.clear) << c.p.x << "," << c.p.z;
}

TEST(MapKit, WindowRowsAndColumns) {
    // Columns are counted per wall, separately for walls running along x and along z. A 3.1 m high
    // box gets no row, and a 2 m wide wall gets no column.
    struct Case { glm::vec3 size; int rows; int cols_x; int cols_z; };
    const Case cases[] = {
        {{11, 9, 11}, 1, 4, 4},
        {{11, 43, 11}, 12, 4, 4},
        {{11, 3.1f, 11}, 0, 4, 4},
        {{2.0f, 9, 11}, 1, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size.x) + "x" + std::to_string(c.size.y));
        plat::MeshBuilder st;
        // A new generator for each case keeps the cases independent of their order.
        plat::Rng rng(1);
        const int n = Art::windows(st, {0, 0, 0}, c.size, rng, {0.05f, 0.06f, 0.08f, 1});
        // Each column count applies to two opposite walls: the 11 x 9 x 11 box gives 1 * 2 * (4 +
        // 4) = 16 windows.
        EXPECT_EQ(n, c.rows * 2 * (c.cols_x + c.cols_z)) << c.size.x << "x" << c.size.y;
        // A window is one quad of two triangles with unshared corners, so six vertices.
        EXPECT_EQ(st.vertex_count(), size_t(n) * 6);
    }
    // The top row of a 43 m building starts at 36.3 m.
    plat::MeshBuilder st;
    plat::Rng rng(1);
    Art::windows(st, {0, 0, 0}, {11, 43, 11}, rng, {0, 0, 0, 1});
    auto mesh = st.commit();
    // A window is 1.35 m high, so the highest vertex lies at 37.65 m, well below the roof.
    EXPECT_NEAR(mesh->aabb().end().y, 36.3f + 1.35f, 1e-3f);
}

TEST(MapKit, QuarterTurnedCar) {
    plat::MeshBuilder st;
    // The angle is a quarter turn in radians, which puts the car's length along z and its width
    // along x.
    Art::car(st, {10, 0, 5}, 1.5707963f, {0.5f, 0.5f, 0.5f, 1});
    auto m = st.commit();
    const auto b = m->aabb();
    // Lengthwise the belt-line strip reaches furthest (4.2); across, the tyres (2 x 1.09).
    EXPECT_NEAR(b.size.z, 4.2f, 1e-3f);
    EXPECT_NEAR(b.size.x, 2.18f, 1e-3f);
    // Turning must happen about the given position, so the box stays centred on x = 10.
    EXPECT_NEAR(b.position.x + b.size.x / 2, 10.0f, 1e-3f);
}

TEST(MapKit, TilesRepeatAndAreDeterministic) {
    auto g1 = Art::grass_tile(), g2 = Art::grass_tile();
    auto p1 = Art::paving_tile(), p2 = Art::paving_tile();
    ASSERT_TRUE(g1 && g2 && p1 && p2);
    // Asserted because the seam loop below reads columns up to 127.
    ASSERT_EQ(g1->width(), 128);
    EXPECT_EQ(0, std::memcmp(g1->image()->data(), g2->image()->data(), g1->image()->byte_size()));
    EXPECT_EQ(0, std::memcmp(p1->image()->data(), p2->image()->data(), p1->image()->byte_size()));
    EXPECT_TRUE(g1->repeat && g1->filter && g1->mipmaps);
    EXPECT_TRUE(p1->repeat && !p1->filter && !p1->mipmaps);
    // Seamless: the last column continues into the first about as smoothly as neighbours do.
    const auto& gi = *g1->image();
    // Sums green differences over all rows, once across the wrap from column 127 to 0 and once
    // between columns 64 and 65. The added 0.5 leaves room when the inner columns hardly differ.
    float seam = 0, inner = 0;
    for (int y = 0; y < 128; ++y) {
        seam += std::fabs(gi.get_pixel(127, y).g - gi.get_pixel(0, y).g);
        inner += std::fabs(gi.get_pixel(64, y).g - gi.get_pixel(65, y).g);
    }
    EXPECT_LT(seam, inner * 2.0f + 0.5f);
    // Paving joints: the first three rows and columns of every 32-pixel paver.
    const auto& pi = *p1->image();
    // Pavers start at 0, 32, 64 and 96, so 66 and 98 are the third joint line of their pavers. The
    // other coordinate, 10, lies outside a joint, so k alone decides the colour.
    for (int k : {0, 1, 2, 32, 66, 98}) {
        EXPECT_NEAR(pi.get_pixel(k, 10).r, 0.19f, 0.02f) << k;
        EXPECT_NEAR(pi.get_pixel(10, k).r, 0.19f, 0.02f) << k;
    }
    // The middle of a paver has to be clearly lighter than the joints.
    EXPECT_GT(pi.get_pixel(16, 16).r, 0.3f);
}

TEST(MapKit, PropBodyAndCrate) {
    plat::Node3D parent("P");
    auto* b = Art::prop_body(&parent, {1, 2, 3}, {2, 4, 6});
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->name(), "Prop");
    EXPECT_EQ(b->position(), glm::vec3(1, 2, 3));
    ASSERT_EQ(b->boxes.size(), 1u);
    // The size argument is the full extent, while the box stores halves: {2, 4, 6} becomes {1, 2,
    // 3}.
    EXPECT_EQ(b->boxes[0].half_extents, glm::vec3(1, 2, 3));
    // Without a parent no body is made and null comes back.
    EXPECT_EQ(Art::prop_body(nullptr, {}, {1, 1, 1}), nullptr);
    plat::MeshBuilder st;
    Art::crate(st, {0, 0, 0}, 1.0f, {0.4f, 0.3f, 0.2f, 1});
    EXPECT_EQ(st.vertex_count(), 72u);
}

TEST(MapKit, MapMaterialParameters) {
    auto plain = Art::map_material();
    ASSERT_TRUE(plain && plain->shader);
    EXPECT_TRUE(plain->two_sided);
    EXPECT_EQ(std::get<float>(*plain->get_param("tex_mix")), 0.0f);
    // An unset parameter is reported as a null pointer, so the dereferences in this test need the
    // parameter to exist.
    EXPECT_EQ(plain->get_param("gtex"), nullptr);
    // A texture that cannot be loaded must leave the material untextured, with tex_mix at 0 as in
    // the plain one.
    auto missing = Art::map_material({1, 1, 1, 1}, 60, 220, "assets/tex/no_such_tile.png");
    EXPECT_EQ(std::get<float>(*missing->get_param("tex_mix")), 0.0f);
    // Here the tile is handed over directly. The colour becomes haze_color, 230 becomes haze_end
    // and the final 1 becomes tex_mode.
    auto paved = Art::map_material({0.46f, 0.33f, 0.31f, 1}, 65, 230, "", Art::paving_tile(), 1);
    EXPECT_EQ(std::get<float>(*paved->get_param("tex_mix")), 1.0f);
    EXPECT_EQ(std::get<float>(*paved->get_param("tex_mode")), 1.0f);
    EXPECT_EQ(std::get<glm::vec3>(*paved->get_param("haze_color")), glm::vec3(0.46f, 0.33f, 0.31f));
    EXPECT_EQ(std::get<float>(*paved->get_param("haze_end")), 230.0f);
}

TEST(SplashBackdrop, RuinsAndEmitters) {
    auto r1 = Art::build_ruins(11), r2 = Art::build_ruins(11), r5 = Art::build_ruins();
    EXPECT_EQ(r1->name(), "Ruins");
    auto c1 = mesh_counts(r1.get()), c2 = mesh_counts(r2.get());
    ASSERT_EQ(c1.size(), 1u);
    EXPECT_EQ(c1[0].vertices, c2[0].vertices);
    // The ruins carry no collision bodies at all.
    EXPECT_EQ(count_bodies(r1.get()), 0);
    auto* m1 = dynamic_cast<plat::MeshInstance3D*>(r1->child(0));
    auto* m5 = dynamic_cast<plat::MeshInstance3D*>(r5->child(0));
    // A vertex count could agree between seeds, so the overall extents are compared to show that
    // the default seed gives other ruins.
    EXPECT_NE(m1->mesh->aabb().size, m5->mesh->aabb().size);

    auto smoke = Art::make_smoke(30, 46);
    EXPECT_EQ(smoke->name(), "Smoke");
    EXPECT_EQ(smoke->position(), glm::vec3(0, 1, -14));
    EXPECT_EQ(smoke->system.params.amount, 30);
    EXPECT_FLOAT_EQ(smoke->system.params.box_extents.x, 46.0f);
    // Zero opacity at both ends of a particle's life lets smoke appear and vanish without a pop.
    EXPECT_FLOAT_EQ(smoke->system.color_at(0.0f).a, 0.0f);
    EXPECT_FLOAT_EQ(smoke->system.color_at(1.0f).a, 0.0f);
    smoke->advance(0.016f); // simulates ahead on the first step
    EXPECT_GT(smoke->mesh->surfaces.at(0).vertex_count(), 0u);
    // Each particle is drawn as a quad of six vertices, so a remainder would mean a partial one.
    EXPECT_EQ(smoke->mesh->surfaces.at(0).vertex_count() % 6, 0u);
    auto embers = Art::make_embers(50);
    EXPECT_EQ(embers->name(), "Embers");
    EXPECT_EQ(embers->position(), glm::vec3(0, 1, -10));
    EXPECT_FLOAT_EQ(embers->system.color_at(0.0f).a, 0.0f);
}
