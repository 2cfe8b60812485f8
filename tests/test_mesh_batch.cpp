// A figure of many rigid meshes drawn merged: what goes into the merged draws, what stays
// alone, when they are rebuilt, and a procedural human that looks the same either way.
#include <gtest/gtest.h>
#include <cstdlib>
#include "art/art.h"
#include "characters/character.h"
#include "platform/app.h"
#include "platform/mesh_batch.h"
#include "platform/node3d.h"
#include "platform/render/primitives.h"
#include "tests/headless_app.h"

using namespace plat;

namespace {

std::shared_ptr<StandardMaterial> colour(vec4 c, float rough = 0.8f) {
    auto m = std::make_shared<StandardMaterial>();
    m->albedo = c;
    m->roughness = rough;
    m->specular = 0.0f;
    return m;
}

// A figure: a batch at its top, parts on two pivots.
struct Figure {
    Node3D top{"Figure"};
    Node3D* arm = nullptr;
    std::vector<MeshInstance3D*> parts;
    Figure() {
        top.mesh_batch = std::make_shared<MeshBatch>();
        for (int i = 0; i < 4; ++i) {
            if (i == 2) arm = top.add<Node3D>("arm");  // parts in tree order: two on top, two on the arm
            Node3D* at = i < 2 ? &top : arm;
            auto* p = at->add<MeshInstance3D>("part");
            p->mesh = box_mesh(vec3(0.2f + 0.1f * float(i)));
            p->material_override = colour(vec4(0.2f * float(i), 0.5f, 0.3f, 1), 0.5f + 0.1f * float(i));
            p->set_position(vec3(0, 0.3f * float(i), 0));
            parts.push_back(p);
        }
    }
    RenderScene collect() {
        RenderScene s;
        collect_render_scene(&top, s);
        return s;
    }
};

} // namespace

TEST(MeshBatch, PartsDifferingOnlyInColourShareOneDrawFollowingTheirNodes) {
    if (!MeshBatch::enabled()) GTEST_SKIP() << "PLAT_MESH_BATCH=0";
    Figure f;
    RenderScene s = f.collect();
    ASSERT_EQ(s.items.size(), 1u);
    const DrawItem& d = s.items[0];
    ASSERT_EQ(d.bone_count, 4);
    ASSERT_TRUE(d.bone_albedo);
    ASSERT_TRUE(d.mesh && d.mesh->surfaces.size() == 1);
    EXPECT_TRUE(d.mesh->surfaces[0].rigid);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("part " + std::to_string(i));
        EXPECT_EQ(d.bone_matrices[i], f.parts[size_t(i)]->global_transform());
        EXPECT_EQ(d.bone_albedo[i], std::static_pointer_cast<StandardMaterial>(f.parts[size_t(i)]->material_override)->albedo);
    }
    // A pose moves a pivot and a colour changes in place: the same merged mesh, new matrices.
    f.arm->set_rotation_degrees(vec3(40, 0, 0));
    std::static_pointer_cast<StandardMaterial>(f.parts[3]->material_override)->albedo = vec4(1, 0, 0, 1);
    RenderScene s2 = f.collect();
    ASSERT_EQ(s2.items.size(), 1u);
    EXPECT_EQ(s2.items[0].mesh, d.mesh);
    EXPECT_EQ(f.top.mesh_batch->rebuilds(), 1);
    EXPECT_EQ(s2.items[0].bone_matrices[3], f.parts[3]->global_transform());
    EXPECT_EQ(s2.items[0].bone_albedo[3], vec4(1, 0, 0, 1));
}

TEST(MeshBatch, WhatTheMergeCannotShowAsItselfIsDrawnAlone) {
    if (!MeshBatch::enabled()) GTEST_SKIP() << "PLAT_MESH_BATCH=0";
    struct Row { const char* what; std::function<void(MeshInstance3D&)> make; };
    const Row rows[] = {
        {"textured", [](MeshInstance3D& p) {
             auto m = colour(vec4(1));
             m->albedo_texture = Texture::from_image(std::make_shared<Image>(2, 2, 4));
             p.material_override = m;
         }},
        {"blended", [](MeshInstance3D& p) {
             auto m = colour(vec4(1, 1, 1, 0.5f));
             m->blend = BlendMode::Alpha;
             p.material_override = m;
         }},
        {"mirrored", [](MeshInstance3D& p) { p.set_scale(vec3(-1, 1, 1)); }},
        {"custom program", [](MeshInstance3D& p) { p.material_override = std::make_shared<ShaderMaterial>(); }},
        {"skinned", [](MeshInstance3D& p) {
             static const std::vector<mat4> palette(2, mat4(1.0f));
             p.bone_palette = &palette;
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Figure f;
        r.make(*f.parts[1]);
        RenderScene s = f.collect();
        ASSERT_EQ(s.items.size(), 2u);
        int merged = 0, alone = 0;
        for (const DrawItem& d : s.items) {
            if (d.mesh == f.parts[1]->mesh.get()) ++alone;
            else if (d.bone_albedo && d.bone_count == 3) ++merged;
        }
        EXPECT_EQ(alone, 1);
        EXPECT_EQ(merged, 1);
    }
}

TEST(MeshBatch, ShowingHidingAndNewMeshesRebuildAndKindsSplit) {
    if (!MeshBatch::enabled()) GTEST_SKIP() << "PLAT_MESH_BATCH=0";
    Figure f;
    f.collect();
    f.parts[2]->visible = false;
    RenderScene s = f.collect();
    EXPECT_EQ(f.top.mesh_batch->rebuilds(), 2);
    ASSERT_EQ(s.items.size(), 1u);
    EXPECT_EQ(s.items[0].bone_count, 3);
    f.parts[2]->visible = true;
    f.parts[0]->mesh = sphere_mesh(0.2f, 0.4f, 8, 4);
    s = f.collect();
    EXPECT_EQ(f.top.mesh_batch->rebuilds(), 3);
    EXPECT_EQ(s.items[0].bone_count, 4);
    // Two-sided parts and parts that cast no shadow draw apart from the rest.
    std::static_pointer_cast<StandardMaterial>(f.parts[1]->material_override)->two_sided = true;
    f.parts[2]->cast_shadow = false;
    s = f.collect();
    EXPECT_EQ(f.top.mesh_batch->rebuilds(), 4);
    ASSERT_EQ(s.items.size(), 3u);
    int shadowless = 0;
    for (const DrawItem& d : s.items) shadowless += d.cast_shadow ? 0 : 1;
    EXPECT_EQ(shadowless, 1);
    // Parts of one kind past the bones one draw can hold go on in another draw.
    Figure big;
    for (int i = 0; i < 140; ++i) {
        auto* p = big.top.add<MeshInstance3D>("extra");
        p->mesh = box_mesh(vec3(0.1f));
        p->material_override = colour(vec4(0.5f));
    }
    s = big.collect();
    int bones = 0;
    for (const DrawItem& d : s.items) {
        EXPECT_LE(d.bone_count, 128);
        bones += d.bone_count;
    }
    EXPECT_EQ(bones, 144);
    EXPECT_EQ(s.items.size(), 2u);
}

// The procedural human, merged and one part at a time, in the same light: the same picture
// but for depth ties.
TEST(MeshBatch, ProceduralHumanLooksTheSameMerged) {
    if (!MeshBatch::enabled()) GTEST_SKIP() << "PLAT_MESH_BATCH=0";
    auto app = headless_app(480, 480);
    if (!app) GTEST_SKIP() << "no GL context";
    Object* root = app->tree().root();
    auto* world = root->add<Node3D>("World");
    world->add_child(game::Art::make_env());
    world->add_child(game::Art::make_sun());
    auto* ground = world->add<MeshInstance3D>("Ground");
    ground->mesh = box_mesh(vec3(6, 0.1f, 6));
    ground->material_override = colour(vec4(0.6f, 0.6f, 0.55f, 1));
    ground->set_position(vec3(0, -0.05f, 0));
    auto* human = world->add<game::Character>();
    game::Appearance a = game::Character::defaults();
    a.outfit = 2;
    human->setup(a);
    human->set_weapon("sword");
    human->arm_r->set_rotation_degrees(vec3(-50, 0, 20));
    auto* cam = world->add<Camera3D>();
    cam->look_at_from_position(vec3(0.6f, 1.4f, 2.2f), vec3(0, 1.0f, 0));
    cam->make_current();
    app->step();
    auto shot = [&] {
        app->request_capture();
        app->step();
        return app->last_capture();
    };
    ImageRef merged = shot();
    ASSERT_TRUE(human->root->mesh_batch);
    EXPECT_LE(human->root->mesh_batch->merged_draws(), 4);
    EXPECT_GT(human->root->mesh_batch->merged_parts(), 100);
    human->root->mesh_batch.reset();
    ImageRef alone = shot();
    ASSERT_TRUE(merged && alone);
    // Where two parts' faces touch at one depth, the one drawn later wins: merged, parts keep
    // their tree order instead of the frame's nearest-first order, so such a pixel may show the
    // other part (one pixel of this picture, which a step of the camera can change either way).
    int differ = 0;
    for (int y = 0; y < merged->height(); ++y)
        for (int x = 0; x < merged->width(); ++x) differ += merged->get_pixel(x, y) != alone->get_pixel(x, y);
    EXPECT_LE(differ, 4);
}

// Beyond 12 m the merged figure is drawn from its coarser copy: far fewer triangles, the same
// bones, and next to the same picture as every part drawn alone at full detail.
TEST(MeshBatch, DistantHumanDrawsACoarserCopyThatLooksAlike) {
    if (!MeshBatch::enabled()) GTEST_SKIP() << "PLAT_MESH_BATCH=0";
    auto app = headless_app(480, 480);
    if (!app) GTEST_SKIP() << "no GL context";
    auto* world = app->tree().root()->add<Node3D>("World");
    world->add_child(game::Art::make_env());
    world->add_child(game::Art::make_sun());
    auto* human = world->add<game::Character>();
    human->setup(game::Character::defaults());
    auto* cam = world->add<Camera3D>();
    cam->fov = 8.0f;  // as through a scope: 15 m away, the figure fills the picture
    cam->look_at_from_position(vec3(3.0f, 2.0f, 15.0f), vec3(0, 0.95f, 0));
    cam->make_current();
    auto shot = [&] {
        app->request_capture();
        app->step();
        return std::make_pair(app->last_capture(), app->tree().stats.primitives);
    };
    shot();
    const auto [merged, merged_tris] = shot();
    ASSERT_TRUE(human->root->mesh_batch);
    human->root->mesh_batch.reset();
    const auto [alone, alone_tris] = shot();
    ASSERT_TRUE(merged && alone);
    EXPECT_LT(merged_tris * 3, alone_tris);
    int figure = 0, differ = 0;
    const vec4 sky = alone->get_pixel(0, 0);
    for (int y = 0; y < alone->height(); ++y)
        for (int x = 0; x < alone->width(); ++x) {
            const vec4 a = alone->get_pixel(x, y), b = merged->get_pixel(x, y);
            figure += glm::any(glm::greaterThan(glm::abs(a - sky), vec4(0.02f)));
            differ += glm::any(glm::greaterThan(glm::abs(a - b), vec4(0.12f)));
        }
    EXPECT_GT(figure, 480 * 480 / 10);
    EXPECT_LT(differ, figure / 10) << "of " << figure << " figure pixels";
}

// The rifle's small boxes draw merged in a few calls, and keep their shape at any distance:
// there is nothing in them to coarsen.
TEST(MeshBatch, RifleDrawsMergedWithoutCoarserCopies) {
    if (!MeshBatch::enabled()) GTEST_SKIP() << "PLAT_MESH_BATCH=0";
    std::unique_ptr<Node3D> gun = game::Art::build_gun();
    ASSERT_TRUE(gun->mesh_batch);
    RenderScene s;
    collect_render_scene(gun.get(), s);
    EXPECT_EQ(gun->mesh_batch->merged_parts(), 19);
    EXPECT_EQ(s.items.size(), 1u);  // six materials, one draw: their highlights go with the bones
    for (const DrawItem& d : s.items) {
        ASSERT_TRUE(d.mesh);
        EXPECT_FALSE(d.mesh->far_proxy);
    }
}
