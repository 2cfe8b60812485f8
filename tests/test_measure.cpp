// Measuring helpers of the capture modes.
#include <gtest/gtest.h>
#include "platform/math.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/primitives.h"
#include "diagnostics/measure.h"
#include "battle/player.h"
#include "platform/skeleton.h"

using game::Measure;
using glm::vec3;

namespace {
// The unit cube reaches half a unit to each side of pos, so an unrotated box has its lowest corner
// at pos.y - 0.5. The object is returned so that a test can hang further nodes below it or turn
// it.
plat::MeshInstance3D* add_box(plat::Object* parent, const std::string& nm, const vec3& pos) {
    auto* mi = parent->add<plat::MeshInstance3D>(nm);
    mi->mesh = plat::box_mesh(vec3(1.0f));
    mi->set_position(pos);
    return mi;
}
} // namespace

TEST(Measure, QuaternionToMatrix) {
    EXPECT_EQ(Measure::_bq(plat::quat(1, 0, 0, 0)), plat::mat3(1.0f));  // glm: (w, x, y, z)
    const plat::quat q = glm::angleAxis(0.7f, glm::normalize(vec3(0.3f, 1.0f, -0.2f)));
    const plat::mat3 a = Measure::_bq(q), b = glm::mat3_cast(q);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) EXPECT_NEAR(a[c][r], b[c][r], 1e-5f);
    // Not normalised: a doubled quaternion is no rotation any more.
    EXPECT_NEAR(Measure::_bq(plat::quat(2, 0, 0, 0))[0][0], 1.0f, 1e-6f);
    // With x = 2 the entry is 1 - 2(x² + z²) = 1 - 8 = -7; normalising first would give -1. The
    // w-only case above stays at 1 because w has no part in this form of the diagonal.
    EXPECT_NEAR(Measure::_bq(plat::quat(0, 2, 0, 0))[1][1], -7.0f, 1e-6f);
}

TEST(Measure, TrianglesAndMeshLists) {
    plat::Node3D root("R");
    EXPECT_EQ(Measure::_count_tris(&root), 0);
    auto* a = add_box(&root, "A", vec3(0.0f));
    EXPECT_EQ(Measure::_count_tris(&root), 12);
    add_box(a, "Inner", vec3(0.0f));
    root.add<plat::MeshInstance3D>("Empty");
    EXPECT_EQ(Measure::_count_tris(&root), 24);
    // Three mesh objects hang below the root by now, one of them without a mesh. _collect_meshes
    // returns all three, this list only two, so the two calls can't be swapped.
    EXPECT_EQ(Measure::_mesh_instances(&root).size(), 2u);
    std::vector<plat::MeshInstance3D*> all;
    Measure::_collect_meshes(&root, all);
    EXPECT_EQ(all.size(), 3u);
    EXPECT_EQ(Measure::_count_tris(nullptr), 0);
}

TEST(Measure, LowestWorld) {
    plat::Node3D root("R");
    // 9999 is the answer when there is no mesh to measure, for an empty tree as for a null root,
    // so callers must not take it as a height.
    EXPECT_FLOAT_EQ(Measure::_lowest_world(&root), 9999.0f);
    EXPECT_FLOAT_EQ(Measure::_lowest_world(nullptr), 9999.0f);
    auto* g = root.add<plat::Node3D>("G");
    g->set_position({0, 2, 0});
    auto* a = add_box(g, "A", {0, 1, 0});                // lowest at 2 + 1 - 0.5
    add_box(a, "Deep", {0, -10, 0});                     // inside a mesh object: not walked
    auto* b = add_box(&root, "B", {0, 5, 0});
    b->set_rotation_degrees({45, 0, 0});                 // corners reach 5 - 0.707
    std::vector<Measure::LowRow> rows;
    Measure::_collect_low(&root, rows);
    ASSERT_EQ(rows.size(), 2u);
    // Paths start below the root and leave its name out. The rows come in tree order, not sorted
    // by height.
    EXPECT_EQ(rows[0].first, "/G/A");
    EXPECT_NEAR(rows[0].second, 2.5f, 1e-5f);
    EXPECT_EQ(rows[1].first, "/B");
    EXPECT_NEAR(rows[1].second, 5.0f - 0.70710678f, 1e-4f);
    // Deep would sit at 2 + 1 - 10 - 0.5 = -7.5 and win if the walk went on below a mesh object.
    EXPECT_NEAR(Measure::_lowest_world(&root), 2.5f, 1e-5f);
    // The order is by height, lowest first: 2.5 comes before 4.293. Ordering by path would put
    // "/B" first.
    EXPECT_TRUE(Measure::_by_low(rows[0], rows[1]));
    EXPECT_FALSE(Measure::_by_low(rows[1], rows[0]));
    rows.clear();
    Measure::_collect_low(nullptr, rows);
    EXPECT_TRUE(rows.empty());
}

TEST(Measure, CollectStopsBelowDepthEight) {
    plat::Node3D root("D0");
    plat::Object* p = &root;
    // The chain runs to depth 11, three levels past the limit, so a missing cut-off would show in
    // the count.
    for (int d = 1; d <= 11; ++d) p = p->add<plat::Node3D>("D" + std::to_string(d));
    add_box(root.child(0), "M", vec3(0.0f));
    Measure::NodeCensus c;
    Measure::_collect(&root, c, 0);
    EXPECT_EQ(c.classes.size(), 10u);  // depths 0..8, plus the mesh at depth 2
    ASSERT_TRUE(c.mesh);
    EXPECT_EQ(c.mesh->name(), "M");
    EXPECT_EQ(c.skel, nullptr);
    Measure::NodeCensus d;
    // Starting at depth 8 still records the node itself, but its children would be at 9 and are
    // left out.
    Measure::_collect(&root, d, 8);
    EXPECT_EQ(d.classes.size(), 1u);
}

TEST(Measure, DrawnHeightOnAFixtureIsland) {
    plat::Node3D m("Scene");
    EXPECT_FLOAT_EQ(Measure::_drawn_h(&m, 0, 0), -999.0f);
    EXPECT_FLOAT_EQ(Measure::_drawn_h(nullptr, 0, 0), -999.0f);
    auto* isl = m.add<plat::MeshInstance3D>("IslandMesh");
    // Two triangles over the unit square, y = x + 2z; a flat one with a stray height behind.
    plat::Surface s;
    // The flat triangle at y = 50 covers the same half of the square (z >= x) as the first one.
    // The point (0.25, 0.5) lies under both and must give 0.25 + 2 * 0.5 = 1.25, so neither the
    // highest nor the last hit may win.
    s.positions = {{0, 0, 0}, {0, 2, 1}, {1, 3, 1}, {0, 0, 0}, {1, 3, 1}, {1, 1, 0},
                   {0, 0, 0}, {1, 0, 0}, {2, 0, 0},  // degenerate in x-z: skipped
                   {0, 50, 0}, {0, 50, 1}, {1, 50, 1}};
    isl->mesh = plat::mesh_from_surface(s);
    struct Case { float x, z, want; } cases[] = {{0.25f, 0.5f, 1.25f}, {0.75f, 0.25f, 1.25f}, {0.5f, 0.5f, 1.5f},
                                                 {1.0f, 1.0f, 3.0f}, {5.0f, 5.0f, -999.0f}};
    // Points on the shared diagonal and on the outer corner (1, 1) count as inside. A point over
    // no triangle gives -999, the same value as a missing island.
    for (const Case& c : cases) EXPECT_NEAR(Measure::_drawn_h(&m, c.x, c.z), c.want, 1e-4f) << c.x << "," << c.z;
}

TEST(Measure, DrawnHeightReadsSharedCornersThroughTheIndices) {
    // The island's terrain shares its corners: the same square as four corners and six indices.
    plat::Node3D m("Scene");
    auto* isl = m.add<plat::MeshInstance3D>("IslandMesh");
    plat::Surface s;
    s.positions = {{0, 0, 0}, {0, 2, 1}, {1, 3, 1}, {1, 1, 0}};
    // Taking the four positions in threes without the indices would see only the first triangle,
    // and (0.75, 0.25) would find no ground.
    s.indices = {0, 1, 2, 0, 2, 3};
    isl->mesh = plat::mesh_from_surface(s);
    struct Case { float x, z, want; } cases[] = {{0.25f, 0.5f, 1.25f}, {0.75f, 0.25f, 1.25f}, {1.0f, 1.0f, 3.0f},
                                                 {1.5f, 0.5f, -999.0f}};
    for (const Case& c : cases) EXPECT_NEAR(Measure::_drawn_h(&m, c.x, c.z), c.want, 1e-4f) << c.x << "," << c.z;
}

#include "art/art.h"
#include "platform/skeleton.h"

TEST(Measure, PoseBoneGlobalAndRestGlobal) {
    plat::Skeleton3D sk("Sk");
    const int a = sk.add_bone("A", -1, plat::compose({0, 1, 0}, {0, 0, 0}, vec3(1.0f)));
    const int b = sk.add_bone("B", a, plat::compose({0, 0.5f, 0}, {0, 0, 30}, vec3(1.0f)));
    // A sits 1 up and is not turned, so B's rest height is 1 + 0.5. An index out of range or a
    // null skeleton gives the identity.
    EXPECT_NEAR(game::Art::rb_rest_global(&sk, b)[3].y, 1.5f, 1e-5f);
    EXPECT_EQ(game::Art::rb_rest_global(&sk, 7), plat::mat4(1.0f));
    EXPECT_EQ(game::Art::rb_rest_global(nullptr, 0), plat::mat4(1.0f));
    const plat::mat4 want = plat::compose({0.3f, 2.0f, -0.4f}, {10, 20, 30}, vec3(1.0f));
    // The target is in skeleton space although B hangs from A. Reading the global pose back shows
    // that whatever A contributes has been allowed for.
    Measure::_pose_bone_global(&sk, b, want);
    const plat::mat4 got = sk.get_bone_global_pose(b);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(got[c][r], want[c][r], 1e-5f);
    Measure::_pose_bone_global(&sk, -1, want);  // ignored
    Measure::_pose_bone_global(nullptr, 0, want);
}

TEST(Measure, HeroAzimuthHoldsTheCameraAroundTheBody) {
    struct Row { float deg; vec3 at; };
    // The offset at 0 degrees is turned about y, with the height kept at 1.44. At 90 degrees (x,
    // z) becomes (z, -x), so (-2.1, -2.6) turns into (-2.6, 2.1).
    const Row rows[] = {{0.0f, {-2.1f, 1.44f, -2.6f}}, {90.0f, {-2.6f, 1.44f, 2.1f}}, {240.0f, {3.30167f, 1.44f, -0.51865f}}};
    for (const Row& r : rows) {
        SCOPED_TRACE("deg " + std::to_string(r.deg));
        game::Player pl;
        testing::internal::CaptureStdout();
        Measure::_hero_azimuth(&pl, r.deg);
        // The capture is closed before the first ASSERT: a return with it still open would break
        // the next CaptureStdout.
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(pl.cam_hold_rel.has_value());
        const plat::mat4& m = *pl.cam_hold_rel;
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(m[3][k], r.at[k], 1e-4f);
        // It looks at (0, 1.02, 0) along its -z, with +y up.
        const vec3 fwd = -vec3(m[2]), want = glm::normalize(vec3(0, 1.02f, 0) - r.at);
        EXPECT_NEAR(glm::dot(fwd, want), 1.0f, 1e-5f);
        EXPECT_GT(m[1][1], 0.0f);
        // The horizontal distance sqrt(2.1² + 2.6²) = 3.342 is the same at each angle, as turning
        // about y doesn't change it.
        EXPECT_NE(out.find(" dist_h=3.342\n"), std::string::npos) << out;
        EXPECT_EQ(out.rfind("HEROAZ deg=", 0), 0u) << out;
    }
}

TEST(Measure, CharPixelHeightFromHeadToLowerFoot) {
    game::Player pl;
    EXPECT_EQ(Measure::_char_px_height(nullptr), 0.0f);
    EXPECT_EQ(Measure::_char_px_height(&pl), 0.0f);   // no skeleton, no camera
    auto* sk = pl.add<plat::Skeleton3D>("Skel");
    auto* cam = pl.add<plat::Camera3D>("Cam");
    cam->fov = 60.0f;
    cam->set_position(vec3(0, 1.8f, 4.0f));
    pl.pskel = sk;
    pl.cam = cam;
    EXPECT_EQ(Measure::_char_px_height(&pl), 0.0f);   // no bones
    auto at = [](const vec3& p) { plat::mat4 m(1.0f); m[3] = plat::vec4(p, 1); return m; };
    sk->add_bone("Bip01 Head", -1, at(vec3(0, 1.8f, 0)));
    sk->add_bone("Bip01 L Foot", -1, at(vec3(0.1f, 0.1f, 0)));
    // This foot is the lower one, so the body measures 1.8 - 0.05 = 1.75; the left foot would give
    // 1.70.
    sk->add_bone("Bip01 R Foot", -1, at(vec3(-0.1f, 0.05f, 0)));
    const float view_h = plat::main_view_size().y;
    // The head 4 m away: 1.75 m of body over the 2 tan(30) * 4 m the view holds there.
    EXPECT_NEAR(Measure::_char_px_height(&pl), 1.75f / (2.0f * 4.0f * std::tan(glm::radians(30.0f))) * view_h, 0.01f);
}
