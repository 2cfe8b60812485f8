// Island ground, map, sea coverage, vegetation and props.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <tuple>
#include <glm/gtc/epsilon.hpp>
#include "art/island.h"
#include "platform/os.h"
#include "platform/physics_nodes.h"
#include "platform/scene_tree.h"
#include "platform/physics/physics_world.h"
#include "shell/game.h"

using namespace game;
using namespace game::Art;

namespace {

constexpr float kPiF = 3.14159265358979f;
// A ray cast down through 120 m lands on a triangle to within its float rounding (a few
// units in the last place of heights up to 16 m).
constexpr float kRayTolerance = 2e-5f;

struct IslandWorld : ::testing::Test {
    std::unique_ptr<plat::SceneTree> tree;
    Game* g = nullptr;
    void SetUp() override {
        plat::set_cmdline_args({});
        tree = std::make_unique<plat::SceneTree>();
        g = tree->root()->add_child(std::make_unique<Game>());
    }
    void TearDown() override { tree.reset(); }

    const plat::MeshInstance3D* mesh_of(const MapRecord& r, const char* name) {
        return dynamic_cast<const plat::MeshInstance3D*>(r.node->find_child(name, false));
    }
};

// Height of the first surface (the terrain) of a mesh above (x, z), or -999.
float drawn_terrain_h(const plat::Mesh& m, float x, float z) {
    const plat::Surface& s = m.surfaces.at(0);
    for (size_t i = 0; i + 2 < s.indices.size(); i += 3) {
        const glm::vec3& a = s.positions[s.indices[i]];
        const glm::vec3& b = s.positions[s.indices[i + 1]];
        const glm::vec3& c = s.positions[s.indices[i + 2]];
        if (x < std::min({a.x, b.x, c.x}) - 0.01f || x > std::max({a.x, b.x, c.x}) + 0.01f) continue;
        if (z < std::min({a.z, b.z, c.z}) - 0.01f || z > std::max({a.z, b.z, c.z}) + 0.01f) continue;
        float h = _tri_h(x, z, a, b, c);
        if (h > -900.0f) return h;
    }
    return -999.0f;
}
float drawn_terrain_h(const plat::MeshInstance3D* mi, float x, float z) { return drawn_terrain_h(*mi->mesh, x, z); }

std::vector<plat::Object*> prop_bodies(plat::Object* root) {
    std::vector<plat::Object*> out;
    for (int i = 0; i < root->child_count(); ++i) {
        plat::Object* c = root->child(i);
        if (dynamic_cast<plat::StaticBody3D*>(c) && c->name() != "TerrainBody") out.push_back(c);
    }
    return out;
}

} // namespace

TEST(IslandHeight, AnalyticEdgeCases) {
    EXPECT_NEAR(_island_h(0, 0), 0.16f, 1e-5f);
    for (float a : {0.3f, 1.9f, 3.0f, 4.55f, 5.5f}) {
        float cr = _coast_r(a);
        auto at = [&](float r) { return _island_h(std::cos(a) * r, std::sin(a) * r); };
        EXPECT_NEAR(at(cr + 3.0f), -1.15f, 1e-4f);
        EXPECT_NEAR(at(cr + 1.0f), -0.45f, 1e-3f);
        EXPECT_NEAR(at(cr * 0.99999f), 0.12f, 2e-3f);
        for (float r = 0; r < cr; r += 3.7f) EXPECT_GE(at(r), 0.02f - 1e-6f);
    }
    EXPECT_NEAR(_coast_r(0.55f), 121.1f, 0.2f);
    EXPECT_NEAR(_ang_d(0, kPiF), -kPiF, 1e-5f);
    EXPECT_NEAR(_ang_d(kPiF, -kPiF), 0.0f, 1e-5f);
    IslandRingSet rs = island_rings();
    ASSERT_EQ(rs.us.size(), 47u);
    EXPECT_EQ(rs.crs.size(), 96u);
    EXPECT_EQ(rs.seg, 96);
    EXPECT_NEAR(rs.us[44], 0.968f, 1e-5f);
    EXPECT_FLOAT_EQ(rs.us[45], 0.98f);
    EXPECT_FLOAT_EQ(rs.us[46], 1.0f);
    EXPECT_FLOAT_EQ(_tri_h(0.5f, 0, {0, 1, 0}, {1, 2, 0}, {2, 3, 0}), -999.0f);  // colinear in plan
    glm::vec3 a(0, 1, 0), b(2, 3, 0), c(0, 5, 2), d(2, 0, 2);
    EXPECT_NEAR(_tri_h(1, 1, a, b, c), _tri_h(1, 1, b, d, c), 1e-5f);           // shared edge
}

TEST(IslandHeight, BadCoordinatesAreSafe) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    TerrainGrid grid{island_grid_heights(), ISL_GRID_HALF, ISL_GRID_W};
    const float pts[][2] = {{nan, 0}, {0, nan}, {inf, -inf}, {-inf, inf}, {1e30f, 5}, {-3e9f, -3e9f}, {300, 0}};
    for (auto& p : pts) {
        EXPECT_TRUE(std::isfinite(_island_h(p[0], p[1])));
        EXPECT_TRUE(std::isfinite(ground_h(grid, p[0], p[1])));
        EXPECT_TRUE(std::isfinite(ground_h(TerrainGrid{}, p[0], p[1])));
        EXPECT_TRUE(std::isfinite(_isl_slope(p[0], p[1])));
        glm::vec3 n = _isl_normal(p[0], p[1]);
        EXPECT_TRUE(std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z));
    }
    // Beyond the edge the border sample is held.
    EXPECT_NEAR(ground_h(grid, 300, 0), grid.hd[256 * 513 + 512], 1e-5f);
    EXPECT_NEAR(ground_h(grid, -1e30f, 1e30f), grid.hd[512 * 513 + 0], 1e-5f);
    // NaN reads as the centre.
    EXPECT_FLOAT_EQ(ground_h(grid, nan, nan), ground_h(grid, 0, 0));
    // A broken grid falls back to the formula instead of reading past its end.
    TerrainGrid bad{std::vector<float>(10, 5.0f), 256, 513};
    EXPECT_FLOAT_EQ(ground_h(bad, 10, 10), _island_h(10, 10));
}

TEST(IslandHeight, GroundIsAnalyticWithoutAGrid) {
    for (float x : {-80.0f, 0.0f, 33.3f, 90.0f})
        for (float z : {-60.0f, 0.5f, 70.0f}) EXPECT_FLOAT_EQ(ground_h(TerrainGrid{}, x, z), _island_h(x, z));
}

// The ground the game stands on is the formula's: its samples exactly, and between them
// within a centimetre over nine tenths of the ground one can stand on (slopes under 45
// degrees). A 1 m cell bends off the formula only where the formula itself bends sharply:
// the cliff's crest, the rims of the plain's 0.02 m floor and the last metres before the
// water, by under 10 cm.
TEST(IslandHeight, GridFollowsTheFormula) {
    const TerrainGrid grid{island_grid_heights(), ISL_GRID_HALF, ISL_GRID_W};
    std::vector<float> gaps;
    for (float x = -130.0f; x <= 130.0f; x += 0.37f)
        for (float z = -130.0f; z <= 130.0f; z += 0.41f) {
            if (std::hypot(x, z) > _coast_r(std::atan2(z, x)) - 1.5f || _isl_slope(x, z) >= 1.0f) continue;
            gaps.push_back(std::abs(ground_h(grid, x, z) - _island_h(x, z)));
        }
    ASSERT_FALSE(gaps.empty());
    std::sort(gaps.begin(), gaps.end());
    EXPECT_LT(gaps[gaps.size() / 2], 0.002f);
    EXPECT_LT(gaps[gaps.size() * 9 / 10], 0.01f);
    EXPECT_LT(gaps.back(), 0.1f);
    for (int x = -120; x <= 120; x += 7)
        for (int z = -120; z <= 120; z += 11) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(z));
            EXPECT_FLOAT_EQ(grid.hd[size_t(z + ISL_GRID_HALF) * ISL_GRID_W + size_t(x + ISL_GRID_HALF)],
                            _island_h(float(x), float(z)));
        }
}

// Inside a cell the ground is the collision body's own triangle, not a bilinear blend: a
// cell with one raised corner shows the cut along the diagonal.
TEST(IslandHeight, GroundCutsEachCellAsTheCollisionDoes) {
    TerrainGrid g{std::vector<float>(size_t(ISL_GRID_W) * ISL_GRID_W, 0.0f), ISL_GRID_HALF, ISL_GRID_W};
    g.hd[size_t(ISL_GRID_HALF + 1) * ISL_GRID_W + size_t(ISL_GRID_HALF + 1)] = 1.0f;  // corner (1, 1) of cell (0, 0)
    struct Case { float x, z, want; } cases[] = {
        {0.5f, 0.5f, 0.0f},    // on the diagonal from (1, 0) to (0, 1): bilinear would give 0.25
        {0.75f, 0.75f, 0.5f},  // the far triangle rises to the raised corner
        {0.25f, 0.25f, 0.0f},  // the near triangle stays flat
        {1.0f, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.z));
        EXPECT_NEAR(ground_h(g, c.x, c.z), c.want, 1e-6f);
        EXPECT_NEAR(ground_h(g, c.x, c.z),
                    plat::heightfield_surface_height(g.hd, ISL_GRID_W, ISL_GRID_W, c.x + 256.0f, c.z + 256.0f), 0.0f);
    }
}

TEST_F(IslandWorld, GroundCollisionAndDrawnTerrainAgree) {
    MapRecord rec = build_island();
    const TerrainGrid& grid = rec.terrain;
    ASSERT_FALSE(grid.empty());
    EXPECT_EQ(grid.hw, 513);
    EXPECT_EQ(grid.hd.size(), 513u * 513u);
    plat::Node3D* root = tree->root()->add_child(std::move(rec.node));
    auto* mi = dynamic_cast<const plat::MeshInstance3D*>(root->find_child("IslandMesh", false));
    ASSERT_NE(mi, nullptr);
    auto* terrain = root->find_child("TerrainBody", false);
    ASSERT_NE(terrain, nullptr);
    const auto exclude = prop_bodies(root);

    struct Case { const char* what; float x, z; };
    std::vector<Case> cases = {{"centre", 0, 0}, {"plain", 20.3f, -31.7f}, {"plain off-grid", -12.45f, 7.81f}};
    for (float a : {0.2f, 1.3f, 2.5f, 3.6f, 4.55f, 5.9f}) {
        float cr = _coast_r(a);
        cases.push_back({"coast", std::cos(a) * (cr - 1.3f), std::sin(a) * (cr - 1.3f)});
        cases.push_back({"beach", std::cos(a) * (cr - 8.6f), std::sin(a) * (cr - 8.6f)});
        cases.push_back({"water", std::cos(a) * (cr + 6.2f), std::sin(a) * (cr + 6.2f)});
    }
    for (const auto& h : ISL_HILLS) {
        cases.push_back({"peak", h.x + 0.37f, h.z - 0.21f});
        cases.push_back({"slope", h.x + 0.4f * h.r + 0.13f, h.z + 0.27f});
    }
    cases.push_back({"cliff", 0.5f, -85.4f});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.x) + "," + std::to_string(c.z));
        float gh = ground_h(grid, c.x, c.z);
        auto hit = plat::intersect_ray({c.x, 60.0f, c.z}, {c.x, -60.0f, c.z}, 0x7fffffffu, exclude);
        ASSERT_TRUE(hit.hit);
        EXPECT_EQ(hit.collider, terrain);
        // The same triangles: only the ray's float rounding between them.
        EXPECT_NEAR(hit.position.y, gh, kRayTolerance);
        float drawn = drawn_terrain_h(mi, c.x, c.z);
        if (_island_h(c.x, c.z) > -0.5f) {  // the drawn terrain stops a little past the coast
            ASSERT_GT(drawn, -900.0f);
            EXPECT_NEAR(drawn, hit.position.y, 2e-3f);  // same triangles, same diagonal
        }
    }
    // At whole-metre samples the grid, the drawn mesh and the ray all give the sample itself.
    for (int x = -90; x <= 90; x += 15)
        for (int z = -70; z <= 70; z += 14) {
            float gh = ground_h(grid, float(x), float(z));
            if (gh < -0.5f) continue;  // open sea: no drawn terrain there
            EXPECT_FLOAT_EQ(gh, grid.hd[size_t(z + 256) * 513 + size_t(x + 256)]);
            EXPECT_NEAR(drawn_terrain_h(mi, float(x), float(z)), gh, 1e-4f);
        }
    EXPECT_NEAR(ground_h(grid, 0, 0), 0.16f, 1e-4f);
}

TEST_F(IslandWorld, DistantTerrainStandInCoversTheTerrainOnItsSamples) {
    MapRecord rec = build_island();
    auto* mi = mesh_of(rec, "IslandMesh");
    ASSERT_TRUE(mi && mi->mesh->far_proxy);
    EXPECT_GT(mi->mesh->far_distance, 0.0f);
    const plat::Mesh& far = *mi->mesh->far_proxy;
    // The terrain's stand-in, then the props with coarse trunks.
    ASSERT_EQ(far.surfaces.size(), 2u);
    EXPECT_LT(far.surfaces[0].face_corner_count(), mi->mesh->surfaces[0].face_corner_count() / 3);
    EXPECT_LT(far.surfaces[1].face_corner_count(), mi->mesh->surfaces[1].face_corner_count() * 2 / 3);
    const auto& hd = rec.terrain.hd;
    for (const auto& p : far.surfaces[0].positions) {
        const int ix = int(p.x) + 256, iz = int(p.z) + 256;
        ASSERT_EQ(ix % 2, 0);
        ASSERT_EQ(iz % 2, 0);
        ASSERT_FLOAT_EQ(p.y, hd[size_t(iz) * 513 + size_t(ix)]);
    }
    // Wherever the terrain is drawn the stand-in is too: centimetres off on the whole, a few
    // tens of centimetres at most where the beach drops under the sea or a cliff breaks.
    double sum = 0.0, worst = 0.0;
    int n = 0;
    for (float x = -130.0f; x <= 130.0f; x += 3.7f)
        for (float z = -130.0f; z <= 130.0f; z += 4.1f) {
            float fine = drawn_terrain_h(mi, x, z);
            if (fine < -900.0f) continue;
            float coarse = drawn_terrain_h(far, x, z);
            ASSERT_GT(coarse, -900.0f) << x << "," << z;
            sum += std::abs(coarse - fine);
            worst = std::max(worst, double(std::abs(coarse - fine)));
            ++n;
        }
    ASSERT_GT(n, 1000);
    EXPECT_LT(sum / n, 0.03);
    EXPECT_LT(worst, 0.4);
}

// Sheets and stand-ins laid down triangle by triangle still share the corners where their
// triangles meet: a vertex stage then works each corner out once, not once per triangle.
TEST_F(IslandWorld, SheetsAndStandInsShareTheirCorners) {
    MapRecord rec = build_island();
    const auto* island = mesh_of(rec, "IslandMesh");
    const auto* blobs = mesh_of(rec, "GroundShadows");
    const auto* fronds = mesh_of(rec, "Foliage");
    const auto* sea = mesh_of(rec, "Sea");
    ASSERT_TRUE(island && blobs && fronds && sea);
    ASSERT_TRUE(island->mesh->shadow_proxy && island->mesh->far_proxy && blobs->mesh->far_proxy &&
                fronds->mesh->shadow_proxy);
    ASSERT_EQ(island->mesh->far_proxy->surfaces.size(), 2u);
    // Corners per triangle: a grid of cells shares nearly all of them; flat-shaded quads
    // keep four corners to two triangles; unshared would be three.
    struct Case { const char* what; const plat::Surface& s; double most; } cases[] = {
        {"sea", sea->mesh->surfaces[0], 0.7},
        {"blob shadows", blobs->mesh->surfaces[0], 0.7},
        {"far blob shadows", blobs->mesh->far_proxy->surfaces[0], 0.7},
        {"frond shadows", fronds->mesh->shadow_proxy->surfaces[0], 1.3},  // narrow strips
        {"solid shadows", island->mesh->shadow_proxy->surfaces[0], 0.8},
        {"far props", island->mesh->far_proxy->surfaces[1], 2.0},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.s.indices.empty()) << c.what;
        EXPECT_LE(double(c.s.positions.size()) / double(c.s.indices.size() / 3), c.most) << c.what;
    }
}

TEST_F(IslandWorld, SameSeedSameIsland) {
    MapRecord a = build_island();
    MapRecord b = build_island();
    ASSERT_EQ(a.rects.size(), b.rects.size());
    for (size_t i = 0; i < a.rects.size(); ++i) {
        EXPECT_EQ(a.rects[i].rect.position, b.rects[i].rect.position);
        EXPECT_EQ(a.rects[i].rect.size, b.rects[i].rect.size);
        EXPECT_EQ(a.rects[i].top, b.rects[i].top);
    }
    ASSERT_EQ(a.spawns.size(), 28u);
    EXPECT_EQ(a.spawns, b.spawns);
    EXPECT_EQ(a.terrain.hd, b.terrain.hd);
    for (const char* n : {"IslandMesh", "Foliage", "GroundShadows", "Sea"}) {
        auto* ma = mesh_of(a, n);
        auto* mb = mesh_of(b, n);
        ASSERT_TRUE(ma && mb) << n;
        EXPECT_GT(ma->mesh->triangle_count(), 0u) << n;
        EXPECT_EQ(ma->mesh->triangle_count(), mb->mesh->triangle_count()) << n;
    }
    EXPECT_EQ(a.node->child_count(), b.node->child_count());
    EXPECT_EQ(a.radius, 150.0f);
    // Seven hills (row 3 is in the landing zone), 30 boulders, the huts, the lighthouse.
    EXPECT_GE(a.rects.size(), 7u + 30u + 1u + 1u);
}

TEST_F(IslandWorld, SpawnsStandOnDryLand) {
    MapRecord rec = build_island();
    ASSERT_EQ(rec.spawns.size(), 28u);
    for (const glm::vec3& s : rec.spawns) {
        float r = std::hypot(s.x, s.z);
        EXPECT_GE(r, 16.0f - 1e-3f);
        EXPECT_LE(r, 56.0f + 1e-3f);
        EXPECT_LT(r, _coast_r(std::atan2(s.z, s.x)) - 10.0f);
        EXPECT_NEAR(s.y, ground_h(rec.terrain, s.x, s.z) + 0.2f, 1e-4f);
        EXPECT_GT(s.y, 0.2f);
    }
}

TEST_F(IslandWorld, NoUncoveredWater) {
    MapRecord rec = build_island();
    auto* sea = mesh_of(rec, "Sea");
    auto* mi = mesh_of(rec, "IslandMesh");
    ASSERT_TRUE(sea && mi);
    const float cell = 2.0f * 620.0f / 52.0f;
    std::set<std::pair<int, int>> sea_cells;
    auto faces = sea->mesh->faces();
    for (size_t i = 0; i + 2 < faces.size(); i += 3) {
        glm::vec3 c = (faces[i] + faces[i + 1] + faces[i + 2]) / 3.0f;
        sea_cells.insert({int(std::floor((c.x + 620.0f) / cell)), int(std::floor((c.z + 620.0f) / cell))});
    }
    std::set<std::pair<int, int>> land_cells;
    const plat::Surface& t = mi->mesh->surfaces.at(0);
    for (size_t i = 0; i + 2 < t.indices.size(); i += 3) {
        const glm::vec3& a = t.positions[t.indices[i]];
        const glm::vec3& b = t.positions[t.indices[i + 1]];
        const glm::vec3& c = t.positions[t.indices[i + 2]];
        land_cells.insert({int(std::floor(std::min({a.x, b.x, c.x}))), int(std::floor(std::min({a.z, b.z, c.z})))});
    }
    const auto& hd = rec.terrain.hd;
    auto uncovered = [&](float x, float z) {
        if (sea_cells.count({int(std::floor((x + 620.0f) / cell)), int(std::floor((z + 620.0f) / cell))})) return false;
        if (!land_cells.count({int(std::floor(x)), int(std::floor(z))})) return true;
        return plat::heightfield_surface_height(hd, 513, 513, x + 256.0f, z + 256.0f) < -0.06f;
    };
    int bad_fault_zone = 0, bad_anywhere = 0;
    for (float x = 72.0f; x <= 95.0f; x += 0.5f)
        for (float z = -24.0f; z <= 0.0f; z += 0.5f) bad_fault_zone += uncovered(x, z);
    for (float x = -150.0f; x <= 150.0f; x += 1.0f)
        for (float z = -150.0f; z <= 150.0f; z += 1.0f) bad_anywhere += uncovered(x + 0.31f, z + 0.47f);
    EXPECT_EQ(bad_fault_zone, 0);
    EXPECT_EQ(bad_anywhere, 0);
}

TEST_F(IslandWorld, HillsCollideOnlyThroughTheGround) {
    MapRecord rec = build_island();
    for (const auto& h : ISL_HILLS) {
        for (int i = 0; i < rec.node->child_count(); ++i) {
            auto* b = dynamic_cast<plat::StaticBody3D*>(rec.node->child(i));
            if (!b) continue;
            for (const auto& bx : b->boxes) EXPECT_GT(std::fabs(bx.half_extents.x - 0.45f * h.r), 0.01f);
        }
    }
    // Row 3 sits in the landing zone: no footprint.
    for (const auto& r : rec.rects) EXPECT_FALSE(r.rect.has_point({12.6f, 56.3f}) && r.top == 4.4f);
}

TEST_F(IslandWorld, LayersValueReachesTheGroundMaterialAndItsLine) {
    testing::internal::CaptureStdout();
    MapRecord rec = build_island(44, 2.5f);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("GROUNDLAYERS 2.5\n"), std::string::npos) << out.substr(0, 200);
    auto* mi = mesh_of(rec, "IslandMesh");
    ASSERT_TRUE(mi);
    auto sm = std::dynamic_pointer_cast<plat::ShaderMaterial>(mi->material_override);
    ASSERT_TRUE(sm);
    const plat::ShaderParam* layers = sm->get_param("layers");
    ASSERT_TRUE(layers && std::holds_alternative<float>(*layers));
    EXPECT_FLOAT_EQ(std::get<float>(*layers), 2.5f);
}

TEST(IslandVegetation, PalmTakesFixedDrawsAndNormalsAreDefined) {
    for (float hgt : {5.5f, 9.5f}) {
        plat::Rng a(99), b(99);
        plat::MeshBuilder st, fs;
        st.begin();
        fs.begin();
        palm2(st, fs, {0, 0, 0}, hgt, a);
        for (int i = 0; i < 82; ++i) b.randf();
        EXPECT_EQ(a.next_u64(), b.next_u64());
        EXPECT_EQ(fs.vertex_count(), 18u * 48u * 6u);
        EXPECT_EQ(st.vertex_count(), (72u + 50u) * 6u);
        auto m = st.commit();
        const auto& s = m->surfaces[0];
        // Trunk faces point away from the trunk's axis (outward winding).
        for (size_t i = 0; i < 72 * 6; i += 6) {
            glm::vec3 n = glm::cross(s.positions[i + 1] - s.positions[i], s.positions[i + 2] - s.positions[i]);
            glm::vec3 c = (s.positions[i] + s.positions[i + 2]) * 0.5f;
            EXPECT_TRUE(std::isfinite(s.normals[i].x) && std::isfinite(s.normals[i].y));
            if (i < 8 * 6) {
                EXPECT_GT(glm::dot(glm::vec2(n.x, n.z), glm::vec2(c.x, c.z)), 0.0f);
            }
        }
        for (const auto& n : s.normals) EXPECT_NEAR(glm::length(n), 1.0f, 1e-3f);
    }
}

TEST(IslandVegetation, FrondStandInsKeepTheFrondsOutline) {
    plat::Rng rng(7);
    plat::MeshBuilder st, fs;
    st.begin();
    fs.begin();
    palm2(st, fs, {3, 0, -2}, 7.0f, rng);
    auto shadow = frond_shadow_proxy(fs), far = frond_far_proxy(fs);
    ASSERT_TRUE(shadow && far);
    // 18 fronds: 2 strips of the two blade halves (shadow), or 4 of blade and fin (far).
    EXPECT_EQ(shadow->triangle_count(), 18u * 2u * 2u * 2u);
    EXPECT_EQ(far->triangle_count(), 18u * 4u * 4u * 2u);
    EXPECT_EQ(frond_far_proxy(fs, 3, false)->triangle_count(), 18u * 3u * 2u * 2u);
    // The chain of stand-ins: ever fewer triangles, each taking over farther than the last.
    size_t levels = 0, tris = fs.vertex_count() / 3;
    float from = kFrondFarDistance;
    for (plat::MeshRef m = frond_stand_ins(fs); m; m = m->far_proxy, ++levels) {
        EXPECT_LT(m->triangle_count(), tris) << levels;
        tris = m->triangle_count();
        if (m->far_proxy) {
            EXPECT_GT(m->far_distance, from) << levels;
        }
        from = m->far_distance;
    }
    EXPECT_EQ(levels, 3u);
    EXPECT_EQ(frond_far_proxy(fs, 0), nullptr);
    // Its corners are the fronds' own, tips included: the same box (a blade's widest point may
    // fall inside a strip, a few cm in), the same colours.
    auto fine = fs.surface();
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const auto& p : fine.positions) { lo = glm::min(lo, p); hi = glm::max(hi, p); }
    plat::Aabb box = far->aabb();
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(box.position[k], lo[k], 0.08f);
        EXPECT_NEAR(box.position[k] + box.size[k], hi[k], 0.08f);
    }
    for (const auto& c : far->surfaces[0].colors) {
        bool found = false;
        for (const auto& f : fine.colors) found = found || glm::all(glm::epsilonEqual(c, f, 1e-6f));
        ASSERT_TRUE(found);
    }
    // Anything but a fronds-only list built by frond() has no stand-in.
    plat::MeshBuilder other;
    other.begin();
    EXPECT_EQ(frond_far_proxy(other), nullptr);
    EXPECT_EQ(frond_far_proxy(st), nullptr);
    fs.index();
    EXPECT_EQ(frond_far_proxy(fs), nullptr);
    EXPECT_EQ(frond_shadow_proxy(fs), nullptr);
    EXPECT_EQ(frond_stand_ins(fs), nullptr);
}

TEST(IslandVegetation, TrunkStandInsAreCoarseAndDropThinDetail) {
    plat::Rng rng(3);
    plat::MeshBuilder st, fs;
    st.begin();
    fs.begin();
    vbox(st, {0, 1, 0}, {2, 2, 2}, {0.5f, 0.5f, 0.5f, 1});  // a box before the palm: kept as it is
    const size_t box_end = st.vertex_count();
    const size_t palm = st.vertex_count();
    palm2(st, fs, {5, 0, 0}, 7.0f, rng);
    const size_t seam_from = st.vertex_count();
    vbox(st, {0, 3, 0}, {2, 0.05f, 0.1f}, {0.2f, 0.2f, 0.2f, 1});  // a seam strip
    const size_t seam_to = st.vertex_count(), tris = seam_to / 3;
    const size_t box_tris = box_end / 3, seam_tris = (seam_to - seam_from) / 3;
    // The trunk's 9 x 8 quads and 5 x 10 knob quads become 3 x 8 quads.
    const size_t coarse = tris - (72 + 50) * 2 + 24 * 2;

    auto shadow = trunk_shadow_proxy(st, {palm});
    auto far = trunk_far_proxy(st, {palm});
    ASSERT_TRUE(shadow && far);
    EXPECT_EQ(shadow->triangle_count(), coarse);
    EXPECT_EQ(far->triangle_count(), coarse);
    // The far one is drawn: every corner has a colour and a unit normal.
    const plat::Surface& fsurf = far->surfaces[0];
    ASSERT_EQ(fsurf.colors.size(), fsurf.positions.size());
    ASSERT_EQ(fsurf.normals.size(), fsurf.positions.size());
    for (const auto& n : fsurf.normals) ASSERT_NEAR(glm::length(n), 1.0f, 1e-3f);
    EXPECT_TRUE(shadow->surfaces[0].colors.empty());

    struct Case { std::vector<VertexRange> skip; bool ok; size_t tris; } cases[] = {
        {{{seam_from, seam_to}}, true, coarse - seam_tris},
        {{{0, box_end}, {seam_from, seam_to}}, true, coarse - seam_tris - box_tris},
        {{{seam_from + 1, seam_to}}, false, 0},      // not whole triangles
        {{{seam_from, seam_to + 3}}, false, 0},      // past the list
        {{{seam_to, seam_from}}, false, 0},          // backwards
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto m = trunk_shadow_proxy(st, {palm}, cases[i].skip);
        ASSERT_EQ(m != nullptr, cases[i].ok) << i;
        if (m) {
            EXPECT_EQ(m->triangle_count(), cases[i].tris) << i;
        }
    }
    // A palm start that does not fit leaves no stand-in.
    EXPECT_EQ(trunk_shadow_proxy(st, {seam_from}), nullptr);
    EXPECT_EQ(trunk_far_proxy(st, {seam_from}), nullptr);
}

TEST(IslandVegetation, FrondAndSphereShapes) {
    glm::vec3 mid = _frond_pt({0, 0, 0}, {1, 0, 0}, 4.0f, 0.0f, 0.5f);
    EXPECT_NEAR(mid.y, 0.55f, 1e-5f);
    EXPECT_NEAR(_frond_pt({0, 0, 0}, {1, 0, 0}, 4.0f, 0.0f, 1.0f).y, 0.0f, 1e-5f);
    EXPECT_NEAR(_frond_w(1.0f), 0.1f + 0.46f * std::sin(0.92f * kPiF), 1e-5f);
    EXPECT_FLOAT_EQ(_frond_notch(1), 0.78f);
    EXPECT_FLOAT_EQ(_frond_notch(2), 1.0f);
    plat::MeshBuilder st;
    st.begin();
    vsphere_low(st, {0, 0, 0}, 1.0f, glm::vec4(0.5f, 0.5f, 0.5f, 1.0f), 3, 8);
    EXPECT_EQ(st.vertex_count(), 24u * 6u);
    auto m = st.commit();
    for (const auto& n : m->surfaces[0].normals) EXPECT_NEAR(glm::length(n), 1.0f, 1e-3f);
}

TEST(IslandVegetation, SpeciesMeshes) {
    EXPECT_EQ(species_mesh("pine", 5.0f, 7)->triangle_count(), 0u);
    auto o1 = species_mesh("olive", 5.0f, 7), o2 = species_mesh("olive", 5.0f, 7);
    auto f1 = species_mesh("fig", 4.2f, 7);
    EXPECT_GT(o1->triangle_count(), 0u);
    EXPECT_GT(f1->triangle_count(), 0u);
    EXPECT_EQ(o1->surfaces[0].positions, o2->surfaces[0].positions);
    plat::Aabb box = o1->aabb();
    EXPECT_NEAR(box.position.y, 0.34f * 5.0f * 0.3f - 0.075f * 5.0f, 0.05f);  // lowest trunk sphere
    EXPECT_LT(box.end().y, 5.0f * 1.1f);
}

TEST(IslandProps, BoulderIsItsSeedAndCapsFaceUp) {
    auto make = [](uint64_t seed) {
        plat::MeshBuilder st;
        st.begin();
        plat::Rng r(seed);
        boulder(st, 3, 4, 1.0f, 4.0f, 3.0f, 3.5f, glm::vec4(0.4f, 0.38f, 0.36f, 1.0f), r);
        return st.commit();
    };
    auto a = make(9003), b = make(9003), c = make(9004);
    EXPECT_EQ(a->surfaces[0].positions, b->surfaces[0].positions);
    EXPECT_NE(a->surfaces[0].positions, c->surfaces[0].positions);
    const auto& s = a->surfaces[0];
    ASSERT_EQ(s.positions.size(), 7u * 15u);  // per side two band quads and one cap triangle
    for (size_t side = 0; side < 7; ++side)
        for (size_t k = 12; k < 15; ++k) EXPECT_GT(s.normals[side * 15 + k].y, 0.0f);
    plat::Rng r1(5), r2(5);
    plat::MeshBuilder st;
    st.begin();
    boulder(st, 0, 0, 0, 3, 2, 3, glm::vec4(0.5f), r1);
    for (int i = 0; i < 65; ++i) r2.randf();
    EXPECT_EQ(r1.next_u64(), r2.next_u64());
}

TEST(IslandProps, HutTakesOneDrawAndSeamsStandProud) {
    plat::Rng r1(3), r2(3);
    plat::MeshBuilder st;
    st.begin();
    hut(st, 0, 0, 1.0f, 7.0f, 6.5f, 3.4f, glm::vec4(0.42f, 0.3f, 0.18f, 1.0f), glm::vec4(0.34f, 0.32f, 0.29f, 1.0f), r1);
    r2.randf();
    EXPECT_EQ(r1.next_u64(), r2.next_u64());
    auto m = st.commit();
    // Only the walls' own faces lie in the back wall's outer plane (z = -hd): one colour there,
    // so nothing can flicker against it.
    const auto& s = m->surfaces[0];
    std::set<std::tuple<float, float, float>> cols;
    for (size_t i = 0; i + 5 < s.positions.size(); i += 6) {
        bool all = true;
        for (int k = 0; k < 6; ++k) all = all && std::fabs(s.positions[i + k].z + 3.25f) < 1e-4f;
        if (all) cols.insert({s.colors[i].r, s.colors[i].g, s.colors[i].b});
    }
    EXPECT_EQ(cols.size(), 1u);
}
