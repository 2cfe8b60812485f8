// Headless on the fixed clock a frame nobody looks at is simulated but not drawn; what is
// captured is the same picture as when every frame is drawn.
#include <gtest/gtest.h>
#include <cstdlib>
#include <memory>
#include "platform/app.h"
#include "platform/node3d.h"
#include "platform/render/primitives.h"

using namespace plat;

namespace {

// A box that turns with game time, so a stale picture would show.
struct Scene {
    std::unique_ptr<App> app;
    bool open(bool draw_every_frame, const char* draw_all_env) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        unsetenv("ZIVRA_WALL_CLOCK");
        if (draw_all_env) setenv("ZIVRA_DRAW_ALL", draw_all_env, 1);
        else unsetenv("ZIVRA_DRAW_ALL");
        app = std::make_unique<App>();
        AppConfig cfg;
        cfg.audio = false;
        cfg.draw_every_frame = draw_every_frame;
        const bool ok = app->init(cfg);
        unsetenv("ZIVRA_DRAW_ALL");
        if (!ok) return false;
        Node3D* root = app->tree().root()->add<Node3D>("World");
        root->add<WorldEnvironment>()->env.ambient_energy = 1;
        root->add<DirectionalLight3D>()->set_rotation_degrees(vec3(-40, 30, 0));
        auto mat = std::make_shared<StandardMaterial>();
        mat->albedo = vec4(0.9f, 0.3f, 0.1f, 1);
        box = root->add<MeshInstance3D>("Box");
        box->mesh = box_mesh(vec3(1));
        box->material_override = mat;
        auto* cam = root->add<Camera3D>();
        cam->look_at_from_position(vec3(0, 1.5f, 3), vec3(0));
        cam->make_current();
        return true;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            box->set_rotation_degrees(vec3(0, float(app->tree().game_time()) * 90.0f, 0));
            app->step();
        }
    }
    ImageRef capture() {
        app->request_capture();
        frames(1);
        return app->last_capture();
    }
    MeshInstance3D* box = nullptr;
};

} // namespace

TEST(DrawSkip, WhoDrawsEveryFrame) {
    const struct { const char* name; bool config; const char* env; bool skips; } rows[] = {
        {"default", false, nullptr, true},
        {"config", true, nullptr, false},
        {"env", false, "1", false},
        {"env_off", false, "0", true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Scene s;
        if (!s.open(r.config, r.env)) GTEST_SKIP() << "no GL context";
        ASSERT_TRUE(s.app->fixed_clock());
        s.frames(10);
        EXPECT_EQ(s.app->frames_skipped(), r.skips ? 10u : 0u);
        ASSERT_NE(s.capture(), nullptr);             // a capture is always drawn
        EXPECT_EQ(s.app->frames_skipped(), r.skips ? 10u : 0u);
    }
}

TEST(DrawSkip, OffscreenViewReadBackIsDrawnAndOneOnlyShownIsNot) {
    Scene s;
    if (!s.open(false, nullptr)) GTEST_SKIP() << "no GL context";
    auto* vp = s.app->tree().root()->add<Viewport3D>("Portrait");
    vp->size = {64, 64};
    vp->want_readback = true;
    s.frames(3);
    EXPECT_EQ(s.app->frames_skipped(), 0u);
    vp->update = false;
    s.frames(3);
    EXPECT_EQ(s.app->frames_skipped(), 3u);
    // Shown only, its picture is drawn in the next drawn frame: a skipped one needs none.
    vp->update = true;
    vp->want_readback = false;
    s.frames(3);
    EXPECT_EQ(s.app->frames_skipped(), 6u);
}

TEST(DrawSkip, CaptureMatchesEveryFrameDrawn) {
    ImageRef pics[2];
    for (int all = 0; all < 2; ++all) {
        Scene s;
        if (!s.open(all == 1, nullptr)) GTEST_SKIP() << "no GL context";
        s.frames(37);
        pics[all] = s.capture();
        ASSERT_NE(pics[all], nullptr);
    }
    ASSERT_EQ(pics[0]->width(), pics[1]->width());
    ASSERT_EQ(pics[0]->height(), pics[1]->height());
    int differ = 0;
    for (int y = 0; y < pics[0]->height(); ++y)
        for (int x = 0; x < pics[0]->width(); ++x)
            if (pics[0]->get_pixel(x, y) != pics[1]->get_pixel(x, y)) ++differ;
    EXPECT_EQ(differ, 0);
    const vec4 centre = pics[0]->get_pixel(pics[0]->width() / 2, pics[0]->height() / 2);
    EXPECT_GT(centre.r, 0.3f);   // the box is there
}
