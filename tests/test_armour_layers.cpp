// Armour built on small synthetic torsos: the layer cut from the surface (cutting, windows,
// snapping, rim strips, its skin), the mirrored piece, the box-built carrier and the
// surface-fitted plate, and how each is drawn as the bones move.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <optional>
#include "armour/armour_set.h"
#include "armour/surface_plate.h"
#include "armour/vest.h"
#include "armour/vest_body.h"
#include "tests/armour_fixtures.h"

using namespace plat;
using namespace game;
using namespace armour_test;

namespace {

Art::ClipVertex cv(vec3 p, int bone = 1, vec2 uv = vec2(0.0f)) {
    Art::ClipVertex v;
    v.pos = p;
    v.normal = vec3(0, -1, 0);
    v.uv = uv;
    v.bones = glm::ivec4(bone, 0, 0, 0);
    v.weights = vec4(1, 0, 0, 0);
    return v;
}

// A flat front panel (normals toward -y) of cols x rows quads from (x0, z0) to (x1, z1) at y.
void add_panel(Surface& s, const Skeleton3D& sk, float x0, float x1, float z0, float z1, int cols, int rows, float y,
               vec3 n = vec3(0, -1, 0), const char* bone = "Bip01 Spine2") {
    const uint32_t base = uint32_t(s.positions.size());
    const int b = sk.find_bone(bone);
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= cols; ++c) {
            s.positions.push_back({x0 + (x1 - x0) * float(c) / float(cols), y, z0 + (z1 - z0) * float(r) / float(rows)});
            s.normals.push_back(n);
            s.uvs.push_back({0.5f, 0.5f});
            s.bones.push_back(glm::ivec4(b, 0, 0, 0));
            s.weights.push_back(vec4(1, 0, 0, 0));
        }
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const uint32_t a = base + uint32_t(r * (cols + 1) + c), d = a + uint32_t(cols + 1);
            s.indices.insert(s.indices.end(), {a, d, a + 1, a + 1, d, d + 1});
        }
}

void add_tri(Surface& s, vec3 a, vec3 b, vec3 c, vec3 n = vec3(0, -1, 0), int bone = 3) {
    const uint32_t base = uint32_t(s.positions.size());
    for (const vec3& p : {a, b, c}) {
        s.positions.push_back(p);
        s.normals.push_back(n);
        s.uvs.push_back({0, 0});
        s.bones.push_back(glm::ivec4(bone, 0, 0, 0));
        s.weights.push_back(vec4(1, 0, 0, 0));
    }
    s.indices.insert(s.indices.end(), {base, base + 1, base + 2});
}

// 72 triangles inside the default band, plus one across the top plane (0.05 wide at its
// foot), one above the band, one reaching out of the lateral window and one facing back.
Body panel_body() {
    auto sk = make_skeleton();
    Surface s;
    add_panel(s, *sk, -0.12f, 0.12f, 1.0f, 1.3f, 6, 6, -0.12f);
    add_tri(s, {0, -0.12f, 1.30f}, {0.05f, -0.12f, 1.30f}, {0.0f, -0.12f, 1.45f});
    add_tri(s, {0, -0.12f, 1.40f}, {0.05f, -0.12f, 1.40f}, {0.0f, -0.12f, 1.50f});
    add_tri(s, {0.1f, -0.12f, 1.1f}, {0.2f, -0.12f, 1.1f}, {0.1f, -0.12f, 1.2f});
    add_tri(s, {0, 0.12f, 1.1f}, {0.05f, 0.12f, 1.1f}, {0.0f, 0.12f, 1.2f}, {0, 1, 0});
    return make_body({s});
}

std::unique_ptr<SkinnedMeshInstance3D> cut(const Body& b, const Art::VestBodyCut& c, std::string* out = nullptr,
                                           vec4 col = vec4(0.03f, 0.025f, 0.02f, 1)) {
    std::unique_ptr<SkinnedMeshInstance3D> layer;
    const std::string text = printed([&] { layer = Art::build_vest_body(b.sk, b.mi, col, c); });
    if (out) *out = text;
    return layer;
}

} // namespace

TEST(ClipPoly, CutsExactlyAtThePlaneAndKeepsTheFirstVertexBones) {
    const std::vector<Art::ClipVertex> tri = {cv({0, 0, 0}, 1, {0, 0}), cv({1, 0, 0}, 2, {1, 0}), cv({0, 0, 2}, 3, {0, 1})};
    const auto below = Art::_clip_poly(tri, 1.0f, true);
    ASSERT_EQ(below.size(), 4u);
    int on_plane = 0;
    for (const auto& v : below) {
        EXPECT_LE(v.pos.z, 1.0f);
        if (v.pos.z == 1.0f) ++on_plane;
        EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-6f);
    }
    EXPECT_EQ(on_plane, 2);
    // The edge from (1, 0, 0) to (0, 0, 2) is cut halfway: bones of its first vertex, uv halfway.
    EXPECT_NEAR(below[2].pos.x, 0.5f, 1e-6f);
    EXPECT_EQ(below[2].bones.x, 2);
    EXPECT_NEAR(below[2].uv.x, 0.5f, 1e-6f);
    EXPECT_NEAR(below[2].uv.y, 0.5f, 1e-6f);
    const auto above = Art::_clip_poly(tri, 1.0f, false);
    ASSERT_EQ(above.size(), 3u);
    for (const auto& v : above) EXPECT_GE(v.pos.z, 1.0f);
    // Along x, and wholly outside, and too short to cut.
    const auto left = Art::_clip_poly(tri, 0.25f, true, 0);
    for (const auto& v : left) EXPECT_LE(v.pos.x, 0.25f);
    EXPECT_EQ(left.size(), 4u);
    EXPECT_TRUE(Art::_clip_poly(tri, -1.0f, true).empty());
    EXPECT_EQ(Art::_clip_poly({tri[0], tri[1]}, 0.5f, true, 0).size(), 2u);
}

TEST(VestBody, KeepsTheBandAndTheWindowAndDropsWhatLiesOutside) {
    Body b = panel_body();
    std::string out;
    auto layer = cut(b, {}, &out);
    ASSERT_NE(layer, nullptr) << out;
    // Default band: clavicle (1.38) less 0.012 at the top, Spine1 (1.05) less 0.1 at the bottom.
    EXPECT_NE(out.find("VESTBODY z=0.95..1.368 hw=0.15\n"), std::string::npos) << out;
    // The 72 panel triangles and the two pieces of the cut one; above, outside and back are dropped.
    EXPECT_NE(out.find("VESTBODY tris=74/76\n"), std::string::npos) << out;
    EXPECT_NE(out.find("VESTBODY skin=pose-inverse\n"), std::string::npos) << out;
    const Surface& s = layer->mesh->surfaces[0];
    for (const vec3& p : s.positions) {
        EXPECT_LE(p.z, 1.368f);
        EXPECT_GE(p.z, 0.95f);
        EXPECT_LE(std::fabs(p.x), 0.15f);
        EXPECT_NEAR(p.y, -0.128f, 1e-6f);   // pushed 8 mm out along the normal
    }
    // The cut triangle ends on the top plane.
    EXPECT_EQ(std::count_if(s.positions.begin(), s.positions.end(), [](const vec3& p) { return p.z == 1.368f; }), 2);

    Art::VestBodyCut all;
    all.normmax = 2.0f;
    cut(b, all, &out);
    EXPECT_NE(out.find("VESTBODY tris=75/76\n"), std::string::npos) << out;
}

TEST(VestBody, OneSidedWindowBesideTheChestBone) {
    auto sk = make_skeleton();
    Surface s;
    add_panel(s, *sk, -0.12f, 0.12f, 1.15f, 1.45f, 24, 6, -0.12f);
    Body b = make_body({s});
    Art::VestBodyCut c;
    c.xmin = 0.036f;
    c.hw_over = 0.072f;
    c.zb_over = 1.12f;
    c.zt_over = 1.545f;
    auto layer = cut(b, c);
    ASSERT_NE(layer, nullptr);
    for (const vec3& p : layer->mesh->surfaces[0].positions) {
        EXPECT_GE(p.x, 0.036f - 1e-6f);
        EXPECT_LE(p.x, 0.072f + 1e-6f);
    }
}

TEST(VestBody, EdgesNearTheCutPlanesSnapOntoThem) {
    Body b = panel_body();
    Art::VestBodyCut c;
    c.zb_over = 0.98f;
    c.zt_over = 1.32f;
    auto layer = cut(b, c);
    ASSERT_NE(layer, nullptr);
    for (const vec3& p : layer->mesh->surfaces[0].positions) {
        const bool on_plane = p.z == 0.98f || p.z == 1.32f;
        if (!on_plane) {
            EXPECT_TRUE(p.z > 0.98f + 0.03f && p.z < 1.32f - 0.03f) << p.z;
        }
    }
}

TEST(VestBody, RimStripAlongTheLayersOutlineInTheBrighterColour) {
    Body b = panel_body();
    std::string out;
    auto layer = cut(b, {}, &out);
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->mesh->surfaces.size(), 2u);
    const Surface& s = layer->mesh->surfaces[0];
    const Surface& rim = layer->mesh->surfaces[1];
    // The panel's triangles share their corners as the body's do (7 x 7), the cut piece has 4.
    EXPECT_EQ(s.positions.size(), 7u * 7u + 4u);
    // The strips run round the panel of 6 x 6 quads (24 edges) and the cut piece (4), not
    // along the 192 edges the panel's triangles share.
    EXPECT_EQ(rim.positions.size(), 28u * 4u);
    EXPECT_EQ(rim.indices.size(), 28u * 6u);
    EXPECT_NE(out.find("VESTBODY rim_edges=28 verts=53 tris=74\n"), std::string::npos) << out;
    for (size_t q = 0; q < rim.positions.size(); q += 4) {
        const vec3 mid = (rim.positions[q] + rim.positions[q + 1]) * 0.5f;
        const bool panel_rim = std::fabs(std::fabs(mid.x) - 0.12f) < 1e-4f || std::fabs(mid.z - 1.0f) < 1e-4f ||
                               std::fabs(mid.z - 1.3f) < 1e-4f;
        EXPECT_TRUE(panel_rim || mid.z > 1.3f) << "a strip inside the panel at " << mid.x << ", " << mid.z;
    }
    // Each strip quad goes 1 cm inward from its edge.
    EXPECT_NEAR(glm::distance(rim.positions[0], rim.positions[3]), 0.01f, 1e-5f);
    for (const vec2& uv : rim.uvs) EXPECT_EQ(uv, vec2(0.0f));
    auto* lm = static_cast<StandardMaterial*>(s.material.get());
    auto* rm = static_cast<StandardMaterial*>(rim.material.get());
    EXPECT_FLOAT_EQ(lm->roughness, 0.62f);
    EXPECT_FLOAT_EQ(lm->specular, 0.55f);
    EXPECT_TRUE(lm->two_sided && rm->two_sided);
    EXPECT_FLOAT_EQ(rm->roughness, 0.34f);
    EXPECT_FLOAT_EQ(rm->specular, 0.85f);
    EXPECT_NEAR(rm->albedo.r, 3.2f * 0.03f + 0.015f, 1e-6f);
    const vec4 black = Art::rim_colour({0, 0, 0, 1}), bright = Art::rim_colour({0.5f, 0.2f, 0.9f, 1});
    EXPECT_NEAR(glm::distance(vec3(black), vec3(0.015f)), 0.0f, 1e-6f);
    EXPECT_NEAR(glm::distance(vec3(bright), vec3(1.0f, 0.655f, 1.0f)), 0.0f, 1e-6f);
}

TEST(VestBody, TooFewTrianglesGiveNothing) {
    auto sk = make_skeleton();
    Surface s;
    add_panel(s, *sk, -0.1f, 0.1f, 1.0f, 1.1f, 3, 3, -0.12f);   // 18 triangles
    Body b = make_body({s});
    std::string out;
    EXPECT_EQ(cut(b, {}, &out), nullptr);
    EXPECT_NE(out.find("VESTBODY tris=18/18\nVESTBODY FAIL too few triangles\n"), std::string::npos) << out;
}

TEST(VestBody, PoseInverseSkinDrawsTheLayerInTheBodysFrame) {
    // The panel faces the front; the body stands turned half a turn like every caller stands it.
    Body b = panel_body();
    b.root->set_rotation_degrees({0, 180, 0});
    auto* layer = Art::attach_beside(b.sk, cut(b, {}));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->parent(), b.root.get());
    const std::vector<vec3> drawn = skinned_surface(*layer);
    const Surface& s = layer->mesh->surfaces[0];
    const Art::BodyFrame f = Art::quarter_turn_frame();
    for (size_t v = 0; v < s.positions.size(); ++v)
        ASSERT_NEAR(glm::distance(drawn[v], b.sk->to_global(f.to_skeleton(s.positions[v]))), 0.0f, 1e-5f);
    // In front of the chest: along the skeleton's forward axis, not off to one side.
    const vec3 chest = b.sk->bone_world_position(b.sk->find_bone("Bip01 Spine2"));
    const vec3 fwd = glm::normalize(vec3(b.sk->global_transform()[0]));
    const vec3 left = glm::normalize(vec3(b.sk->global_transform()[1]));
    const vec3 off = mean_of(drawn) - chest;
    EXPECT_GT(glm::dot(off, fwd), 0.1f);
    EXPECT_LT(std::fabs(glm::dot(off, left)), 0.02f);
}

// A plain body whose chest bone and clavicle stand at the given heights (no skin: the vertex
// frame's heights are the skeleton's).
Body body_with_bones(float chest_z, std::optional<float> clavicle_z) {
    auto sk = std::make_unique<Skeleton3D>("Skeleton3D");
    const int pelvis = sk->add_bone("Bip01 Pelvis", -1, glm::translate(mat4(1.0f), vec3(0, 0, 0.95f)));
    const int s1 = sk->add_bone("Bip01 Spine1", pelvis, glm::translate(mat4(1.0f), vec3(0, 0, 0.05f)));
    const int s2 = sk->add_bone("Bip01 Spine2", s1, glm::translate(mat4(1.0f), vec3(0, 0, chest_z - 1.0f)));
    if (clavicle_z) sk->add_bone("Bip01 L Clavicle", s2, glm::translate(mat4(1.0f), vec3(0, 0.02f, *clavicle_z - chest_z)));
    Body b;
    b.root = std::make_unique<Node3D>("Body");
    b.sk = b.root->add_child(std::move(sk));
    b.mi = b.sk->add<MeshInstance3D>("BodyMesh");
    b.mi->mesh = std::make_shared<Mesh>();
    return b;
}

TEST(ArmourSet, BandAndShoulderHeightsFollowTheBodysBones) {
    struct Case {
        const char* name;
        float chest;
        std::optional<float> clavicle;
        float band_lo, band_hi, shoulder_lo, shoulder_hi;
    };
    const Case cases[] = {
        {"the heights first set", 1.068f, 1.472f, 0.963f, 1.088f, 1.12f, 1.545f},
        {"a chest standing higher", 1.288f, 1.472f, 1.183f, 1.308f, 1.34f, 1.545f},
        {"a shorter body", 1.141f, 1.304f, 1.036f, 1.161f, 1.193f, 1.377f},
        {"no clavicle", 1.2f, std::nullopt, 1.095f, 1.22f, 1.252f, 1.433f},
        {"a clavicle under the chest", 1.2f, 1.1f, 1.095f, 1.22f, 1.252f, 1.433f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Body b = body_with_bones(c.chest, c.clavicle);
        const auto specs = Art::armour_layer_specs(b.sk, b.mi);
        EXPECT_FALSE(specs[0].cut.zb_over || specs[0].cut.zt_over);
        EXPECT_NEAR(*specs[1].cut.zb_over, c.band_lo, 1e-5f);
        EXPECT_NEAR(*specs[1].cut.zt_over, c.band_hi, 1e-5f);
        for (int k : {2, 3}) {
            EXPECT_NEAR(*specs[k].cut.zb_over, c.shoulder_lo, 1e-5f);
            EXPECT_NEAR(*specs[k].cut.zt_over, c.shoulder_hi, 1e-5f);
        }
        EXPECT_FLOAT_EQ(*specs[1].cut.hw_over, 0.175f);
        EXPECT_FLOAT_EQ(*specs[2].cut.hw_over, 0.072f);
        EXPECT_FLOAT_EQ(specs[2].cut.xmin, 0.036f);
        EXPECT_FLOAT_EQ(specs[2].cut.push, 0.016f);
        EXPECT_TRUE(specs[3].mirrored && !specs[2].mirrored);
    }
}

TEST(VestBody, MirroredPieceSitsOnTheOtherSideOnTheOtherSidesBones) {
    auto sk = make_skeleton();
    Surface s;
    add_panel(s, *sk, 0.0f, 0.12f, 1.15f, 1.45f, 12, 6, -0.12f, vec3(0, -1, 0), "Bip01 L Clavicle");
    Body b = make_body({s});
    const auto specs = Art::armour_layer_specs(b.sk, b.mi);
    SkinnedMeshInstance3D* left = nullptr;
    SkinnedMeshInstance3D* right = nullptr;
    printed([&] {
        left = Art::add_armour_layer(b.sk, b.mi, vec4(0.02f, 0.02f, 0.02f, 1), specs[2]);
        right = Art::add_armour_layer(b.sk, b.mi, vec4(0.02f, 0.02f, 0.02f, 1), specs[3]);
    });
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    const int rc = b.sk->find_bone("Bip01 R Clavicle");
    for (const vec3& p : left->mesh->surfaces[0].positions) EXPECT_GT(p.x, 0.0f);
    for (const vec3& p : right->mesh->surfaces[0].positions) EXPECT_LT(p.x, 0.0f);
    for (const glm::ivec4& bn : right->mesh->surfaces[0].bones) EXPECT_EQ(right->skin->bone_of_slot[size_t(bn.x)], rc);
    // Raising the right clavicle carries the mirrored piece and leaves the left one.
    const std::vector<vec3> l0 = skinned_surface(*left), r0 = skinned_surface(*right);
    b.sk->set_bone_pose_rotation(rc, glm::angleAxis(glm::radians(-25.0f), vec3(1, 0, 0)));
    const std::vector<vec3> l1 = skinned_surface(*left), r1 = skinned_surface(*right);
    EXPECT_LT(glm::distance(mean_of(l0), mean_of(l1)), 1e-5f);
    EXPECT_GT(glm::distance(mean_of(r0), mean_of(r1)), 0.02f);
}

namespace {

Art::VestLayout default_layout(const Skeleton3D& sk) {
    Art::VestLayout l;
    l.chest = vec3(sk.get_bone_global_pose(sk.find_bone("Bip01 Spine2"))[3]);
    l.top_hw = 0.19f;
    l.bot_hw = 0.19f * 0.86f;
    l.top = l.chest.z + 0.185f;
    l.bottom = l.chest.z - 0.105f;
    l.strap_h = l.chest.z + 0.16f;
    l.fy = l.chest.y + 0.145f + 0.025f;
    l.by = l.chest.y - 0.105f - 0.025f;
    return l;
}

} // namespace

TEST(Vest, DefaultsWithoutWidthOrBodyMesh) {
    auto sk = make_skeleton("Bip01 L Clavicle");
    std::unique_ptr<SkinnedMeshInstance3D> vest;
    const std::string out = printed([&] { vest = Art::build_vest(sk.get(), vec4(0.5f, 0.5f, 0.5f, 1)); });
    ASSERT_NE(vest, nullptr);
    EXPECT_NE(out.find("VESTW chest=0.0 plate_top=0.38 plate_bot=0.3268 frac=-1.0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("VESTTOP chest_z=1.2 clavicle_z=-1.0 top_z=1.385 old_top=1.385 height=0.29\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("VESTD front=0.145 back=0.105 fy=0.17 by=-0.13\n"), std::string::npos) << out;
    EXPECT_NE(out.find("VEST built quads=49 verts=196 chest=(-0.01, 0.0, 1.2) mid=(-0.01, 0.0, 1.05)\n"), std::string::npos)
        << out;
    EXPECT_EQ(out.find("CHESTD"), std::string::npos);
    // In the skeleton frame the front plate's outline stands 0.17 m ahead of the chest bone,
    // 0.38 m wide at the top and 0.3268 m at the bottom; the back plate's 0.13 m behind.
    const std::vector<Art::VestQuad> q = Art::vest_quads(default_layout(*sk), 3, 2);
    ASSERT_EQ(q.size(), size_t(Art::VEST_QUADS));
    const vec3 c(-0.01f, 0, 1.2f);
    const Art::VestQuad& top_bevel = q[4];   // front plate: faces 0-3, bevels 4-7
    EXPECT_NEAR(top_bevel.c[0].x - c.x, 0.17f, 1e-5f);
    EXPECT_NEAR(std::fabs(top_bevel.c[0].y - top_bevel.c[1].y), 0.38f, 1e-5f);
    EXPECT_NEAR(std::fabs(q[6].c[0].y - q[6].c[1].y), 0.3268f, 1e-5f);
    EXPECT_NEAR(q[16 + 4].c[0].x - c.x, -0.13f, 1e-5f);
    // The pouch, last five, on the +y side of the chest bone.
    for (size_t i = 44; i < 49; ++i)
        for (const vec3& p : q[i].c) EXPECT_GT(p.y, c.y);
}

TEST(Vest, WidthFromTheChestAndItsBounds) {
    auto sk = make_skeleton();
    struct Case { float cw; float top_hw; bool bound; };
    const Case cases[] = {{0.5f, 0.18f, false}, {0.8f, 0.26f, true}, {0.1f, 0.06f, true}, {0.02f, 0.19f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cw);
        std::unique_ptr<SkinnedMeshInstance3D> vest;
        const std::string out = printed([&] { vest = Art::build_vest(sk.get(), vec4(1), c.cw); });
        ASSERT_NE(vest, nullptr);
        EXPECT_EQ(out.find("VESTW WINDOW BOUND") != std::string::npos, c.bound) << out;
        // The front face's top bevel spans the plate's top width.
        const Surface& s = vest->mesh->surfaces[0];
        EXPECT_NEAR(std::fabs(s.positions[16].y - s.positions[17].y), 2.0f * c.top_hw, 1e-5f);
    }
}

TEST(Vest, ClavicleSetsThePlateTopAndTheStrapHeight) {
    auto sk = make_skeleton();
    std::unique_ptr<SkinnedMeshInstance3D> vest;
    const std::string out = printed([&] { vest = Art::build_vest(sk.get(), vec4(1), 0.4f); });
    ASSERT_NE(vest, nullptr);
    EXPECT_NE(out.find("VESTTOP chest_z=1.2 clavicle_z=1.38 top_z=1.36 old_top=1.385 height=0.265\n"), std::string::npos)
        << out;
    float highest = -1.0f;
    for (const vec3& p : vest->mesh->surfaces[0].positions) highest = std::max(highest, p.z);
    EXPECT_NEAR(highest, 1.40f, 1e-5f);   // the straps over the shoulders
}

TEST(Vest, FortyNineQuadsEachVertexOnOneBoneAtFullWeight) {
    auto sk = make_skeleton();
    std::unique_ptr<SkinnedMeshInstance3D> vest;
    printed([&] { vest = Art::build_vest(sk.get(), vec4(0.4f, 0.4f, 0.45f, 1), 0.36f); });
    ASSERT_NE(vest, nullptr);
    const Surface& s = vest->mesh->surfaces[0];
    ASSERT_EQ(s.positions.size(), 196u);
    EXPECT_EQ(s.indices.size(), 49u * 6u);
    const int s1 = sk->find_bone("Bip01 Spine1"), s2 = sk->find_bone("Bip01 Spine2");
    for (size_t v = 0; v < s.positions.size(); ++v) {
        EXPECT_EQ(s.weights[v], vec4(1, 0, 0, 0));
        EXPECT_EQ(s.bones[v].x, v / 4 >= 40 && v / 4 < 44 ? s1 : s2) << "quad " << v / 4;
        EXPECT_EQ(s.uvs[v], vec2(0.0f));
    }
    // Shades by the turned normal: tops 0.74, sides 0.84, faces 1.0.
    EXPECT_NEAR(s.colors[0].r, 1.05f, 1e-6f);        // front face
    EXPECT_NEAR(s.colors[35 * 4].g, 0.99f * 0.74f, 1e-6f);   // a strap's span, facing up
    auto* m = static_cast<StandardMaterial*>(s.material.get());
    EXPECT_TRUE(m->vertex_color_as_albedo && m->two_sided && m->albedo_texture);
    EXPECT_FLOAT_EQ(m->roughness, 0.88f);
}

TEST(Vest, MissingSpineBonesGiveNothing) {
    struct Case { const char* skip; const char* line; };
    const Case cases[] = {{"Bip01 Spine1", "VEST FAIL bones b1=-1 b2=2\n"}, {"Bip01 Spine2", "VEST FAIL bones b1=2 b2=-1\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skip);
        auto sk = make_skeleton(c.skip);
        std::unique_ptr<SkinnedMeshInstance3D> vest;
        EXPECT_EQ(printed([&] { vest = Art::build_vest(sk.get(), vec4(1), 0.4f); }), c.line);
        EXPECT_EQ(vest, nullptr);
    }
    EXPECT_EQ(printed([] { EXPECT_EQ(Art::build_vest(nullptr, vec4(1)), nullptr); }), "VEST FAIL bones b1=-1 b2=-1\n");
}

TEST(Vest, FollowsTheChestBoneWhateverTheBoneFrames) {
    // Rests turned 30 degrees about x: the carrier still stands where it was laid out and
    // turns with the chest bone.
    Body b = make_body({}, "", 30.0f);
    b.root->set_rotation_degrees({0, 180, 0});
    std::unique_ptr<SkinnedMeshInstance3D> built;
    printed([&] { built = Art::build_vest(b.sk, vec4(1), 0.4f); });
    ASSERT_NE(built, nullptr);
    auto* vest = Art::attach_beside(b.sk, std::move(built));
    const Surface& s = vest->mesh->surfaces[0];
    std::vector<vec3> d0 = skinned_surface(*vest);
    for (size_t v = 0; v < s.positions.size(); ++v) ASSERT_NEAR(glm::distance(d0[v], b.sk->to_global(s.positions[v])), 0, 1e-5f);
    const int s2 = b.sk->find_bone("Bip01 Spine2");
    const mat4 before = b.sk->get_bone_global_pose(s2);
    b.sk->set_bone_pose_rotation(s2, glm::angleAxis(glm::radians(20.0f), vec3(0, 0, 1)));
    const mat4 moved = b.sk->get_bone_global_pose(s2) * glm::inverse(before);
    std::vector<vec3> d1 = skinned_surface(*vest);
    for (size_t v = 0; v < 160; ++v)   // the plates, collars and straps follow the chest bone
        ASSERT_NEAR(glm::distance(d1[v], b.sk->to_global(vec3(moved * vec4(s.positions[v], 1)))), 0, 1e-5f);
}

TEST(SurfacePlate, FitsTheFrontOfATorsoTube) {
    auto sk = make_skeleton();
    Body b = make_body({tube_surface(*sk, 1.0f, 1.4f)});
    const int s2 = b.sk->find_bone("Bip01 Spine2");
    const mat4 cpose = b.sk->get_bone_global_pose(s2);
    const vec3 cwp(0.0f, 0.01f, 1.2f);
    std::vector<Art::VestQuad> q;
    const std::string out = printed([&] { q = Art::plate_from_surface(b.sk, b.mi, cpose, cwp, 0.12f, 1.3f, 1.1f); });
    ASSERT_EQ(q.size(), size_t(Art::PLATE_QUADS)) << out;
    for (const Art::VestQuad& v : q) EXPECT_EQ(v.bone, -1);
    EXPECT_NE(out.find("PLATESURF quads=26\n"), std::string::npos) << out;
    EXPECT_NE(out.find("PLATESURF row3 "), std::string::npos) << out;
    // The face corners lie ahead of the chest bone (skeleton +x), on the tube's front.
    for (int i = 0; i < 12; ++i)
        for (const vec3& p : q[size_t(i)].c) {
            EXPECT_GT(p.x - cpose[3].x, 0.06f);
            EXPECT_LT(p.x - cpose[3].x, 0.15f);
        }
    // A plate built from the quads follows the chest bone.
    auto mesh = Art::quad_mesh(*b.sk, q, vec4(0.3f), s2);
    EXPECT_EQ(mesh->mesh->surfaces[0].positions.size(), 104u);
    EXPECT_EQ(mesh->mesh->surfaces[0].bones[0].x, s2);
}

TEST(SurfacePlate, TooFewVerticesAndGridPointsWithNothingNear) {
    auto sk = make_skeleton();
    const mat4 cpose = sk->get_bone_global_pose(sk->find_bone("Bip01 Spine2"));
    const vec3 cwp(0.0f, 0.01f, 1.2f);
    Body few = make_body({points_surface(*sk, std::vector<V>(39, V{{0, -0.12f, 1.2f}}))});
    std::vector<Art::VestQuad> q;
    std::string out = printed([&] { q = Art::plate_from_surface(few.sk, few.mi, cpose, cwp, 0.15f, 1.3f, 1.1f); });
    EXPECT_TRUE(q.empty());
    EXPECT_NE(out.find("PLATESURF slab=39 hw=0.15 z=1.1..1.3\nPLATESURF too few vertices, falling back\n"),
              std::string::npos) << out;
    EXPECT_TRUE(Art::plate_from_surface(few.sk, nullptr, cpose, cwp, 0.15f, 1.3f, 1.1f).empty());
    // Two columns of vertices 0.4 m apart: the middle column finds nothing within reach.
    std::vector<V> vs;
    for (int i = 0; i < 24; ++i) {
        vs.push_back({{-0.2f, -0.12f, 1.1f + 0.2f * float(i % 12) / 11.0f}});
        vs.push_back({{0.2f, -0.12f, 1.1f + 0.2f * float(i % 12) / 11.0f}});
    }
    Body split = make_body({points_surface(*sk, vs)});
    out = printed([&] { q = Art::plate_from_surface(split.sk, split.mi, cpose, cwp, 0.15f, 1.3f, 1.1f); });
    ASSERT_EQ(q.size(), 26u) << out;
    // Face quad (r0, c1): its second corner is grid point (0, 2).
    EXPECT_EQ(q[1].c[1], vec3(0.0f));
    EXPECT_NE(out.find("PLATESURF row0 "), std::string::npos);
    EXPECT_NE(out.find(" (0.0, 0.0, 0.0) "), std::string::npos) << out;
}

TEST(SurfacePlate, SortHelpersAndTheFrameTurn) {
    EXPECT_NEAR(glm::distance(Art::_surf_to_bone({0.1f, -0.2f, 1.0f}, {1, 2, 3}), vec3(1.2f, 2.1f, 4.0f)), 0.0f, 1e-6f);
    std::vector<Art::SurfaceCandidate> l = {{0.3f, {0, 0.5f, 0}, {1, 0, 0}}, {0.1f, {0, 0.2f, 0}, {2, 0, 0}},
                                            {0.3f, {0, -0.1f, 0}, {3, 0, 0}}, {0.1f, {0, 0.2f, 0}, {4, 0, 0}}};
    Art::_sort_pairs(l, false);
    EXPECT_EQ(l[0].normal.x, 2);
    EXPECT_EQ(l[1].normal.x, 4);
    EXPECT_EQ(l[2].normal.x, 1);   // equal keys keep their order
    EXPECT_EQ(l[3].normal.x, 3);
    Art::_sort_pairs(l, true);
    EXPECT_EQ(l[0].normal.x, 3);
    EXPECT_EQ(l[1].normal.x, 2);
    EXPECT_EQ(l[2].normal.x, 4);
    EXPECT_EQ(l[3].normal.x, 1);
}
