// An off-screen world drawn into a texture, read back, and shown live in the UI.
#include <gtest/gtest.h>
#include <cstdlib>
#include "platform/app.h"
#include "platform/node3d.h"
#include "platform/render/primitives.h"
#include "platform/ui/widgets.h"

using namespace plat;

namespace {
// A headless window with a black clear colour.
bool headless(App& app) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    AppConfig cfg;
    cfg.audio = false;
    if (!app.init(cfg)) return false;
    app.set_clear_color(vec4(0, 0, 0, 1));
    return true;
}
} // namespace

TEST(OffscreenViewport, OwnWorldReadBackAndLiveImage) {
    App app;
    if (!headless(app)) GTEST_SKIP() << "no GL context";
    auto* vp = app.tree().root()->add<Viewport3D>("Portrait");
    vp->size = {256, 256};
    vp->want_readback = true;
    auto* env = vp->add<WorldEnvironment>();
    env->env.ambient_color = vec3(1);
    env->env.ambient_energy = 1;
    auto* sun = vp->add<DirectionalLight3D>();
    sun->set_rotation_degrees(vec3(-40, 30, 0));
    auto mat = std::make_shared<StandardMaterial>();
    mat->albedo = vec4(1, 0.2f, 0.1f, 1);
    auto* box = vp->add<MeshInstance3D>("Box");
    box->mesh = box_mesh(vec3(1));
    box->material_override = mat;
    auto* cam = vp->add<Camera3D>();
    cam->look_at_from_position(vec3(0, -0.9f, 3), vec3(0, -0.9f, 0)); // box in the upper half
    cam->make_current();
    EXPECT_TRUE(cam->is_current());
    EXPECT_EQ(main_camera(), nullptr);      // the main view has no camera of its own

    auto* layer = app.tree().root()->add<CanvasLayer>(1);
    auto* view = layer->add<TextureRect>();
    view->viewport = Ref<Viewport3D>(vp);
    view->set_anchors(0, 0, 0, 0);
    view->set_offsets(0, 0, 256, 256);

    app.step();
    app.request_capture();
    app.step();
    ASSERT_NE(vp->last_image, nullptr);
    EXPECT_EQ(vp->last_image->width(), 256);
    vec4 centre = vp->last_image->get_pixel(128, 80);
    EXPECT_LT(vp->last_image->get_pixel(128, 230).a, 0.05f);  // upright: nothing low down
    vec4 corner = vp->last_image->get_pixel(2, 2);
    EXPECT_GT(centre.r, 0.3f);              // the box
    EXPECT_LT(corner.a, 0.05f);             // transparent background
    ImageRef screen = app.last_capture();
    ASSERT_NE(screen, nullptr);
    EXPECT_GT(screen->get_pixel(128, 80).r, 0.3f);    // shown live and upright in the UI...
    EXPECT_LT(screen->get_pixel(128, 230).r, 0.05f);
    EXPECT_LT(screen->get_pixel(600, 400).r, 0.05f);  // ...and nowhere in the main view
}

// A second view of a world that the main view shows too (the lobby's live portrait): the
// viewport draws that world through a camera standing in it, the main camera stays in charge.
TEST(OffscreenViewport, ShowsAnotherWorldThroughItsCamera) {
    App app;
    if (!headless(app)) GTEST_SKIP() << "no GL context";
    auto* world = app.tree().root()->add<Node3D>("World");
    auto* env = world->add<WorldEnvironment>();
    env->env.ambient_color = vec3(1);
    env->env.ambient_energy = 1;
    auto mat = std::make_shared<StandardMaterial>();
    mat->albedo = vec4(0.1f, 0.9f, 0.2f, 1);
    auto* box = world->add<MeshInstance3D>("Box");
    box->mesh = box_mesh(vec3(1));
    box->material_override = mat;
    auto* main_cam = world->add<Camera3D>("MainCam");
    main_cam->look_at_from_position(vec3(0, 0, 30), vec3(0, 0, 0));   // the box small, in the middle
    main_cam->make_current();
    auto* close_cam = world->add<Camera3D>("CloseCam");
    close_cam->look_at_from_position(vec3(0, 0, 0.9f), vec3(0, 0, 0));  // the box fills the view

    auto* vp = app.tree().root()->add<Viewport3D>("Portrait");
    vp->size = {64, 64};
    vp->want_readback = true;
    vp->world = Ref<Object>(world);
    vp->camera = Ref<Camera3D>(close_cam);

    app.request_capture();
    app.step();
    ASSERT_NE(vp->last_image, nullptr);
    EXPECT_GT(vp->last_image->get_pixel(4, 32).g, 0.5f);   // near the edge: still the box
    EXPECT_GT(vp->last_image->get_pixel(4, 32).a, 0.95f);
    EXPECT_EQ(main_camera(), main_cam);
    ImageRef screen = app.last_capture();
    ASSERT_NE(screen, nullptr);
    EXPECT_GT(screen->get_pixel(640, 360).g, 0.5f);        // the main view shows it small
    EXPECT_LT(screen->get_pixel(400, 360).g, 0.05f);

    // That world going (its camera with it) leaves the viewport idle, not dangling.
    world->queue_free();
    app.step();
    app.step();
    EXPECT_FALSE(vp->world);
}
