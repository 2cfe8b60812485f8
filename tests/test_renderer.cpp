// 3D renderer: pixels read back from an offscreen context, plus the pure helpers
// (camera projection, particle simulation). GL tests skip when no context can be made.
#include <gtest/gtest.h>
#include <SDL.h>
#include <epoxy/gl.h>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include "platform/gl_context.h"
#include "platform/render/gpu_cache.h"
#include "platform/render/particles.h"
#include "platform/render/primitives.h"
#include "platform/render/renderer.h"

using namespace plat;

namespace {

// Meshes built by hand so these tests only depend on the renderer.
MeshRef make_box(glm::vec3 size) {
    auto m = std::make_shared<Mesh>();
    Surface s;
    glm::vec3 h = size * 0.5f;
    const glm::vec3 n[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const auto& f : n) {
        glm::vec3 u = std::fabs(f.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        glm::vec3 v = glm::cross(f, u);
        uint32_t b = uint32_t(s.positions.size());
        glm::vec3 c[4] = {f - u - v, f + u - v, f + u + v, f - u + v};
        for (auto& p : c) { s.positions.push_back(p * h); s.normals.push_back(f); s.uvs.push_back({0, 0}); }
        // Counter-clockwise seen from outside.
        glm::vec3 e1 = c[1] - c[0], e2 = c[2] - c[0];
        bool ccw = glm::dot(glm::cross(e1, e2), f) > 0;
        if (ccw) s.indices.insert(s.indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
        else s.indices.insert(s.indices.end(), {b, b + 2, b + 1, b, b + 3, b + 2});
    }
    m->surfaces.push_back(std::move(s));
    m->mark_dirty();
    return m;
}

MeshRef make_plane(float size) {
    auto m = std::make_shared<Mesh>();
    Surface s;
    float h = size * 0.5f;
    s.positions = {{-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h}};
    s.normals.assign(4, glm::vec3(0, 1, 0));
    s.uvs = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    s.indices = {0, 1, 2, 0, 2, 3};
    m->surfaces.push_back(std::move(s));
    m->mark_dirty();
    return m;
}

glm::mat4 look_dir(glm::vec3 d) {
    glm::vec3 up = std::fabs(d.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    return glm::inverse(glm::lookAt(glm::vec3(0), glm::normalize(d), up));
}

float luma(const glm::vec4& c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }

constexpr int W = 320, H = 240;

struct RenderEnv {
    SDL_Window* win = nullptr;
    SDL_GLContext ctx = nullptr;
    bool ok = false;
    Renderer* renderer = nullptr;
    RenderTarget* target = nullptr;

    static RenderEnv& get() {
        static RenderEnv env;  // one context for the whole run; the renderer caches live in it
        return env;
    }
    RenderEnv() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        win = SDL_CreateWindow("renderer test", 0, 0, W, H, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!win) return;
        ctx = SDL_GL_CreateContext(win);
        if (!ctx) return;
        SDL_GL_MakeCurrent(win, ctx);
        if (epoxy_gl_version() < 33) return;
        bool was = gl_available();
        set_gl_available(true);
        renderer = new Renderer();  // deliberately leaked: no GL calls during static teardown
        target = new RenderTarget();
        ok = renderer->init() && target->create(W, H);
        set_gl_available(was);
    }
};

class RendererGl : public testing::Test {
protected:
    void SetUp() override {
        RenderEnv& env = RenderEnv::get();
        if (!env.ok) GTEST_SKIP() << "no GL 3.3 context";
        SDL_GL_MakeCurrent(env.win, env.ctx);
        was_gl_ = gl_available();
        set_gl_available(true);
        while (glGetError() != GL_NO_ERROR) {}
        cam.world = glm::inverse(glm::lookAt(glm::vec3(0, 12, 6), glm::vec3(0, 0, 0), glm::vec3(0, 1, 0)));
        cam.fov_y_deg = 60;
        cam.near_z = 0.1f;
        cam.far_z = 200;
        scene.env.background = {0.2f, 0.4f, 0.6f, 1};
        scene.env.ambient_color = {0.3f, 0.3f, 0.3f};
        scene.env.ambient_energy = 1.0f;
    }
    void TearDown() override {
        if (RenderEnv::get().ok) set_gl_available(was_gl_);
    }
    ImageRef draw(bool transparent = false) {
        RenderEnv& env = RenderEnv::get();
        env.renderer->render(scene, cam, W, H, env.target->fbo(), transparent);
        return env.target->read_back();
    }
    glm::vec4 at(const ImageRef& img, glm::vec3 world) {
        glm::vec2 p = cam.project(world, {float(W), float(H)});
        return img->get_pixel(int(p.x), int(p.y));
    }
    void add_sun(glm::vec3 dir, bool shadow) {
        LightData l;
        l.type = LightData::Directional;
        l.world = look_dir(dir);
        l.energy = 1.0f;
        l.shadow = shadow;
        l.shadow_splits = 2;
        l.split_positions = {0.5f, 0, 0};
        l.max_distance = 60.0f;
        l.shadow_color = {0, 0, 0, 1};
        scene.lights.push_back(l);
    }
    static std::shared_ptr<StandardMaterial> grey(float v) {
        auto m = std::make_shared<StandardMaterial>();
        m->albedo = {v, v, v, 1};
        return m;
    }
    DrawItem item(Mesh* m, Material* mat, glm::mat4 world) {
        DrawItem d;
        d.mesh = m; d.override = mat; d.world = world;
        return d;
    }
    // A grey ground with a 3 m tower at its centre; the meshes stay with the fixture.
    void add_ground_and_tower() {
        tower_ground_ = make_plane(12.0f);
        tower_ = make_box({1, 3, 1});
        tower_grey_ = grey(0.8f);
        scene.items.push_back(item(tower_ground_.get(), tower_grey_.get(), glm::mat4(1)));
        scene.items.push_back(item(tower_.get(), tower_grey_.get(), glm::translate(glm::mat4(1), {0, 1.5f, 0})));
    }
    // A grey plane with a row of 4 m towers standing at z = z0, z0 - step, ... down to z1,
    // each at x = slant z + dx, under a low sun from behind the left shoulder; the meshes stay
    // with the fixture. The towers are items 1 on.
    void add_tower_row(float plane_size, float z0, float z1, float step, float slant, float dx) {
        row_plane_ = make_plane(plane_size);
        row_tower_ = make_box({1, 4, 1});
        row_grey_ = grey(0.8f);
        scene.items.push_back(item(row_plane_.get(), row_grey_.get(), glm::mat4(1)));
        for (float z = z0; z > z1; z -= step)
            scene.items.push_back(item(row_tower_.get(), row_grey_.get(), glm::translate(glm::mat4(1), {z * slant + dx, 2.0f, z})));
        add_sun({0.5f, -0.6f, 0.3f}, true);
    }
    static int differing_pixels(const ImageRef& a, const ImageRef& b) {
        int n = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) n += a->get_pixel(x, y) != b->get_pixel(x, y);
        return n;
    }
    ShaderMaterialRef custom(const std::string& code) {
        auto src = std::make_shared<ShaderProgramSource>();
        src->name = "test";
        src->code = code;
        auto m = std::make_shared<ShaderMaterial>();
        m->shader = src;
        m->unshaded = true;
        return m;
    }

    CameraData cam;
    RenderScene scene;
    bool was_gl_ = false;
    MeshRef tower_ground_, tower_, row_plane_, row_tower_;
    std::shared_ptr<StandardMaterial> tower_grey_, row_grey_;
};

TEST_F(RendererGl, ShadowIsDarkerThanLitGroundAndBackgroundShowsElsewhere) {
    auto plane = make_plane(12.0f);
    auto box = make_box({1, 3, 1});
    auto ground = grey(0.8f), mid = grey(0.5f);
    scene.items.push_back(item(plane.get(), ground.get(), glm::mat4(1)));
    scene.items.push_back(item(box.get(), mid.get(), glm::translate(glm::mat4(1), {0, 1.5f, 0})));
    add_sun({1, -1, 0}, true);  // shadow falls toward +x, from x = 0.5 to about 3.5
    auto img = draw();
    ASSERT_TRUE(img);
    float shadowed = luma(at(img, {2.0f, 0, 0.0f}));
    float lit = luma(at(img, {-3.0f, 0, 0.0f}));
    float lit_far_side = luma(at(img, {2.0f, 0, 2.5f}));
    EXPECT_LT(shadowed + 0.15f, lit);
    EXPECT_LT(shadowed + 0.15f, lit_far_side);
    // Outside the plane, straight up at the top of the view: background as authored.
    glm::vec4 bg = img->get_pixel(W / 2, 2);
    EXPECT_NEAR(bg.r, 0.2f, 0.02f);
    EXPECT_NEAR(bg.g, 0.4f, 0.02f);
    EXPECT_NEAR(bg.b, 0.6f, 0.02f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(RendererGl, ShadowSplitsTakeOnlyCastersThatShadeWhatIsSeen) {
    // A view down a plane, the sun from -x. A tower off to the left is out of view but throws
    // its shadow into it; a tower behind the camera shades nothing that is seen.
    auto plane = make_plane(80.0f);
    auto tower = make_box({1, 12, 1});
    auto ground = grey(0.8f);
    scene.items.push_back(item(plane.get(), ground.get(), glm::mat4(1)));
    cam.world = glm::inverse(glm::lookAt(glm::vec3(0, 2, 0), glm::vec3(0, 0.5f, -10), glm::vec3(0, 1, 0)));
    cam.fov_y_deg = 75;  // wide enough that the far split's square reaches well behind the camera
    add_sun({1, -1, 0}, true);
    scene.fresh_shadows = true;  // every split drawn each time, so their triangles can be counted
    draw();
    const int64_t ground_only = RenderEnv::get().renderer->stats().primitives;

    scene.items.push_back(item(tower.get(), ground.get(), glm::translate(glm::mat4(1), {-14, 6, -8})));
    auto img = draw();
    EXPECT_GT(RenderEnv::get().renderer->stats().primitives, ground_only);  // drawn, into a split only
    EXPECT_EQ(RenderEnv::get().renderer->stats().items_drawn, 1);
    EXPECT_LT(luma(at(img, {-4, 0, -8})) + 0.15f, luma(at(img, {4, 0, -8})));

    scene.items.back().world = glm::translate(glm::mat4(1), {0, 6, 6});
    img = draw();
    EXPECT_EQ(RenderEnv::get().renderer->stats().primitives, ground_only);
    EXPECT_NEAR(luma(at(img, {-4, 0, -8})), luma(at(img, {4, 0, -8})), 0.04f);

    // Off to the right, inside the split's square, its shadow falls farther right, away from
    // everything seen.
    scene.items.back().world = glm::translate(glm::mat4(1), {14, 6, -8});
    img = draw();
    EXPECT_EQ(RenderEnv::get().renderer->stats().primitives, ground_only);
    EXPECT_NEAR(luma(at(img, {-4, 0, -8})), luma(at(img, {4, 0, -8})), 0.04f);
}

TEST_F(RendererGl, ACasterGoesOnlyIntoTheSplitsItsShadowCanReach) {
    // The sun shines toward the eye at 45 degrees; the near split ends 15 m out. A shadow
    // cannot fall below the ground, so a 1 m box 20 m out shades nothing nearer than 19 m and
    // goes into the far split alone; a 30 m tower there reaches back past the eye.
    auto plane = make_plane(200.0f);
    auto ground = grey(0.8f);
    scene.items.push_back(item(plane.get(), ground.get(), glm::mat4(1)));
    // The near split's slice reaches under the ground, where the box's rays would pass were
    // there no ground.
    cam.world = glm::inverse(glm::lookAt(glm::vec3(0, 2, 0), glm::vec3(0, 0, -12), glm::vec3(0, 1, 0)));
    add_sun({0, -1, 1}, true);
    scene.lights.back().split_positions = {0.25f, 0, 0};
    scene.fresh_shadows = true;
    auto& r = *RenderEnv::get().renderer;
    draw();
    const int64_t ground_only = r.stats().primitives;
    struct Case { const char* what; glm::vec3 size; int passes; };
    for (const Case c : {Case{"a 1 m box", {1, 1, 1}, 2}, Case{"a 30 m tower", {1, 30, 1}, 3}}) {
        SCOPED_TRACE(c.what);
        MeshRef box = make_box(c.size);
        scene.items.resize(1);
        scene.items.push_back(item(box.get(), ground.get(), glm::translate(glm::mat4(1), {0, c.size.y * 0.5f, -20})));
        const ImageRef img = draw();
        EXPECT_EQ(r.stats().primitives - ground_only, 12 * c.passes);  // the view and the splits it shades
        const float shade = luma(at(img, {0, 0, -10})), lit = luma(at(img, {3, 0, -10}));
        if (c.passes == 3) EXPECT_LT(shade + 0.15f, lit);
        else EXPECT_NEAR(shade, lit, 0.04f);
    }
}

TEST_F(RendererGl, ReceiverReachingPastTheShadowsKeepsThemWhereTheyReach) {
    // A strip of ground from 4 m to 60 m in front of the camera, shadows out to 20 m: its far
    // part lies beyond them, its near part is shadowed by a tower. A receiver wholly beyond
    // them is drawn without them, and looks the same as with.
    auto strip = make_plane(1.0f);
    auto tower = make_box({1, 6, 1});
    auto ground = grey(0.8f);
    cam.world = glm::inverse(glm::lookAt(glm::vec3(0, 3, 0), glm::vec3(0, 0, -12), glm::vec3(0, 1, 0)));
    scene.items.push_back(item(strip.get(), ground.get(),
                               glm::scale(glm::translate(glm::mat4(1), {0, 0, -32}), glm::vec3(12, 1, 56))));
    scene.items.push_back(item(tower.get(), ground.get(), glm::translate(glm::mat4(1), {-2, 3, -9})));
    add_sun({1, -1, 0}, true);
    scene.lights.back().max_distance = 20.0f;
    auto img = draw();
    EXPECT_LT(luma(at(img, {1.5f, 0, -9})) + 0.15f, luma(at(img, {-4.5f, 0, -9})));
    const float far_lit = luma(at(img, {1.5f, 0, -40}));

    scene.items[0].world = glm::scale(glm::translate(glm::mat4(1), {0, 0, -42}), glm::vec3(12, 1, 36));  // 24 to 60 m
    img = draw();
    EXPECT_NEAR(luma(at(img, {1.5f, 0, -40})), far_lit, 0.01f);
}

TEST_F(RendererGl, ShadowsOffLeavesGroundEvenlyLit) {
    add_ground_and_tower();
    add_sun({1, -1, 0}, false);
    auto img = draw();
    ASSERT_TRUE(img);
    EXPECT_NEAR(luma(at(img, {2.0f, 0, 0})), luma(at(img, {-3.0f, 0, 0})), 0.04f);
}

// A frame drawn without shadows (the lowest graphics quality, small second views) leaves a
// shadowed sun casting none.
TEST_F(RendererGl, SceneWithoutShadowsCastsNoneFromAShadowedSun) {
    add_ground_and_tower();
    add_sun({1, -1, 0}, true);
    scene.shadows = false;
    auto img = draw();
    ASSERT_TRUE(img);
    EXPECT_NEAR(luma(at(img, {2.0f, 0, 0})), luma(at(img, {-3.0f, 0, 0})), 0.04f);
    scene.shadows = true;
    auto shaded = draw();
    ASSERT_TRUE(shaded);
    EXPECT_LT(luma(at(shaded, {2.0f, 0, 0})) + 0.15f, luma(at(shaded, {-3.0f, 0, 0})));
}

TEST_F(RendererGl, TwoSidedClosedSolidsSkipTheirBackFacesSeenFromOutsideOnly) {
    // One surface: a box (closed) and a quad beside it (open). Its closed part is found on upload.
    auto mesh = make_box({2, 2, 2});
    Surface& s = mesh->surfaces[0];
    const uint32_t b = uint32_t(s.positions.size());
    for (glm::vec3 p : {glm::vec3(3, 0, -1), glm::vec3(3, 0, 1), glm::vec3(5, 0, 1), glm::vec3(5, 0, -1)}) {
        s.positions.push_back(p); s.normals.push_back({0, 1, 0}); s.uvs.push_back({0, 0});
    }
    s.indices.insert(s.indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    mesh->mark_dirty();
    GpuCache cache;
    const GpuMesh* g = cache.get(*mesh, 1);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->surfaces[0].closed, 36);
    EXPECT_EQ(g->surfaces[0].count, 42);

    // From outside it looks as it does single-sided; the two-sided draw is split in two.
    auto one = grey(0.7f), two = grey(0.7f);
    two->two_sided = true;
    add_sun({0.3f, -1, -0.5f}, true);
    scene.items.push_back(item(mesh.get(), one.get(), glm::mat4(1)));
    auto img_one = draw();
    const int64_t calls_one = RenderEnv::get().renderer->stats().draw_calls;
    scene.items[0].override = two.get();
    auto img_two = draw();
    // The near shadow split and the view (the far split's slice lies beyond its shadow's reach).
    EXPECT_EQ(RenderEnv::get().renderer->stats().draw_calls, calls_one + 2);
    for (glm::vec3 p : {glm::vec3(0, 1, 0), glm::vec3(0, 0, 1), glm::vec3(-0.5f, 0.5f, 1)})
        EXPECT_NEAR(luma(at(img_two, p)), luma(at(img_one, p)), 0.02f);

    // From inside, the box's inner faces show, not what lies beyond them.
    auto red = std::make_shared<StandardMaterial>();
    red->unshaded = true;
    red->two_sided = true;
    red->albedo = {1, 0, 0, 1};
    scene.items[0].override = red.get();
    cam.world = glm::inverse(glm::lookAt(glm::vec3(0, 0, 0), glm::vec3(0, -0.3f, -1), glm::vec3(0, 1, 0)));
    auto inside = draw();
    EXPECT_GT(inside->get_pixel(W / 2, H / 2).r, 0.95f);
    EXPECT_GT(inside->get_pixel(5, 5).r, 0.95f);
}

TEST_F(RendererGl, HeightFieldSkipsItsBackFacesWhereverTheEyeIs) {
    // A ridge 8 m square, rising to 2 m along x = 0, its cells facing up as terrain does.
    auto ridge = [](bool height_field) {
        auto m = std::make_shared<Mesh>();
        Surface s;
        for (int iz = 0; iz <= 8; ++iz)
            for (int ix = 0; ix <= 8; ++ix) {
                s.positions.push_back({float(ix - 4), 2.0f - 0.5f * std::fabs(float(ix - 4)), float(iz - 4)});
                s.normals.push_back({0, 1, 0});
                s.uvs.push_back({0, 0});
            }
        for (uint32_t iz = 0; iz < 8; ++iz)
            for (uint32_t ix = 0; ix < 8; ++ix) {
                const uint32_t v00 = iz * 9 + ix, v10 = v00 + 1, v01 = v00 + 9, v11 = v01 + 1;
                s.indices.insert(s.indices.end(), {v00, v01, v10, v10, v01, v11});
            }
        s.height_field = height_field;
        m->surfaces.push_back(std::move(s));
        m->mark_dirty();
        return m;
    };
    auto field = ridge(true), plain = ridge(false);
    GpuCache cache;
    const GpuMesh* g = cache.get(*field, 1);
    ASSERT_TRUE(g);
    EXPECT_TRUE(g->surfaces[0].height_field);
    EXPECT_EQ(g->surfaces[0].closed, g->surfaces[0].count);

    // Front faces blue, back faces red: from above they look as the unmarked twin does, with
    // the eye inside the field's box, below the ridge's top.
    auto m = custom("void surface(inout SurfaceIn s, inout SurfaceOut o) {\n"
                    "    o.albedo = s.front_facing ? vec3(0.0, 0.0, 1.0) : vec3(1.0, 0.0, 0.0);\n"
                    "}\n");
    m->two_sided = true;
    cam.world = glm::inverse(glm::lookAt(glm::vec3(-3.5f, 1.4f, 3.5f), glm::vec3(2, 0.5f, -2), glm::vec3(0, 1, 0)));
    scene.items.push_back(item(plain.get(), m.get(), glm::mat4(1)));
    auto img_plain = draw();
    scene.items[0].mesh = field.get();
    auto img_field = draw();
    ASSERT_TRUE(img_plain && img_field);
    int blue = 0, differ = 0;
    for (int y = 0; y < H; y += 4)
        for (int x = 0; x < W; x += 4) {
            const glm::vec4 a = img_plain->get_pixel(x, y), b = img_field->get_pixel(x, y);
            blue += b.b > 0.9f && b.r < 0.1f;
            differ += glm::length(glm::vec3(a - b)) > 0.02f;
        }
    EXPECT_GT(blue, 500);
    EXPECT_EQ(differ, 0);

    // From just under it, still inside its box, the unmarked twin shows its red underside; the
    // height field shows nothing there.
    cam.world = glm::inverse(glm::lookAt(glm::vec3(-3.0f, 0.3f, 0), glm::vec3(-1.5f, 3, 0), glm::vec3(0, 0, -1)));
    auto below_field = draw();
    scene.items[0].mesh = plain.get();
    auto below_plain = draw();
    EXPECT_GT(below_plain->get_pixel(W / 2, H / 2).r, 0.9f);
    const glm::vec4 sky = below_field->get_pixel(W / 2, H / 2);
    EXPECT_NEAR(sky.b, scene.env.background.b, 0.05f);
    EXPECT_LT(sky.r, 0.5f);
}

TEST_F(RendererGl, ClosedSolidWithHolesKeepsItsBackFaces) {
    // Stripes of the box's front faces are discarded: through them its red inner faces show.
    auto box = make_box({2, 2, 2});
    auto m = custom(
        "void surface(inout SurfaceIn s, inout SurfaceOut o) {\n"
        "    if (s.front_facing && fract(s.world_pos.x * 2.0) < 0.5) discard;\n"
        "    o.albedo = s.front_facing ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);\n"
        "}\n");
    m->two_sided = true;
    scene.items.push_back(item(box.get(), m.get(), glm::mat4(1)));
    auto img = draw();
    const glm::vec4 hole = at(img, {0.1f, 1.0f, 0.0f}), solid = at(img, {0.35f, 1.0f, 0.0f});
    EXPECT_GT(hole.r, 0.9f);
    EXPECT_LT(hole.g, 0.1f);
    EXPECT_GT(solid.g, 0.9f);
}

TEST_F(RendererGl, MirroredTwoSidedMeshIsLitLikeItsTwin) {
    // Two instances of one two-sided plane under the sun, one mirrored: both face the sun.
    auto plane = make_plane(2.0f);
    auto m = grey(0.7f);
    m->two_sided = true;
    add_sun({0, -1, 0}, false);
    scene.items.push_back(item(plane.get(), m.get(), glm::translate(glm::mat4(1), {-2, 0, 0})));
    scene.items.push_back(item(plane.get(), m.get(), glm::scale(glm::translate(glm::mat4(1), {2, 0, 0}), {-1, 1, 1})));
    auto img = draw();
    const float a = luma(at(img, {-2, 0, 0})), b = luma(at(img, {2, 0, 0}));
    EXPECT_GT(a, 0.4f);
    EXPECT_NEAR(a, b, 0.02f);
}

TEST_F(RendererGl, AuthoredColourShowsUnchangedWhenUnshaded) {
    auto plane = make_plane(40.0f);
    auto m = std::make_shared<StandardMaterial>();
    m->albedo = {0.25f, 0.5f, 0.75f, 1};
    m->unshaded = true;
    scene.items.push_back(item(plane.get(), m.get(), glm::mat4(1)));
    auto img = draw();
    glm::vec4 c = at(img, {0, 0, 0});
    EXPECT_NEAR(c.r, 0.25f, 0.02f);
    EXPECT_NEAR(c.g, 0.5f, 0.02f);
    EXPECT_NEAR(c.b, 0.75f, 0.02f);
}

TEST_F(RendererGl, UndeclaredCustomParamIsIgnored) {
    auto plane = make_plane(40.0f);
    auto m = custom("uniform vec3 tint = vec3(0.0);\n"
                    "void surface(inout SurfaceIn s, inout SurfaceOut o) { o.albedo = tint; }\n");
    m->set_param("tint", glm::vec3(1.0f, 0.0f, 0.0f));
    m->set_param("not_in_program", glm::vec3(0.0f, 1.0f, 0.0f));
    m->set_param("also_missing", TextureRef{});
    scene.items.push_back(item(plane.get(), m.get(), glm::mat4(1)));
    auto img = draw();
    glm::vec4 c = at(img, {0, 0, 0});
    EXPECT_GT(c.r, 0.95f);
    EXPECT_LT(c.g, 0.05f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(RendererGl, SwitchParamsPickTheirModeAndFollowLaterChanges) {
    // Two materials of one source: one gives the switch a value (a variant with it as a
    // constant), one leaves it to its uniform default; a later change picks another variant.
    auto plane = make_plane(12.0f);
    auto set = custom("uniform float mode = 0.0;\n"
                      "uniform vec3 tint = vec3(0.0, 0.0, 1.0);\n"
                      "void surface(inout SurfaceIn s, inout SurfaceOut o) {\n"
                      "    if (mode > 0.5) o.albedo = vec3(0.0, 1.0, 0.0); else o.albedo = tint;\n"
                      "}\n");
    set->shader->switches = {"mode"};
    set->set_param("mode", 1.0f);
    auto unset = std::make_shared<ShaderMaterial>(*set);
    unset->params.clear();
    unset->set_param("tint", glm::vec3(1.0f, 0.0f, 0.0f));
    scene.items.push_back(item(plane.get(), set.get(), glm::translate(glm::mat4(1), {-6, 0, 0})));
    scene.items.push_back(item(plane.get(), unset.get(), glm::translate(glm::mat4(1), {6, 0, 0})));
    auto img = draw();
    EXPECT_GT(at(img, {-3, 0, 0}).g, 0.95f);
    EXPECT_GT(at(img, {3, 0, 0}).r, 0.95f);  // mode at its default, tint as set

    set->set_param("mode", 0.0f);
    set->set_param("tint", glm::vec3(1.0f, 1.0f, 0.0f));  // still a uniform in the other mode
    unset->set_param("mode", true);
    img = draw();
    glm::vec4 left = at(img, {-3, 0, 0}), right = at(img, {3, 0, 0});
    EXPECT_GT(left.r, 0.95f);
    EXPECT_GT(left.g, 0.95f);
    EXPECT_LT(right.r, 0.05f);
    EXPECT_GT(right.g, 0.95f);

    // A switch fed new values frame after frame stops compiling variants and still draws right.
    for (int i = 0; i < 10; ++i) {
        set->set_param("mode", 2.0f + float(i));
        img = draw();
        ASSERT_GT(at(img, {-3, 0, 0}).g, 0.95f) << "value " << 2 + i;
    }

    // Only a constant may size an array: this compiles because the value is set.
    auto sized = custom("uniform float n = 1.0;\n"
                        "void surface(inout SurfaceIn s, inout SurfaceOut o) {\n"
                        "    float k[int(n)];\n"
                        "    for (int i = 0; i < k.length(); ++i) k[i] = 0.5 * float(i);\n"
                        "    o.albedo = vec3(k[int(n) - 1], 1.0, 0.0);\n"
                        "}\n");
    sized->shader->switches = {"n"};
    sized->set_param("n", 3.0f);
    scene.items.clear();
    scene.items.push_back(item(plane.get(), sized.get(), glm::mat4(1)));
    img = draw();
    glm::vec4 c = at(img, {0, 0, 0});
    EXPECT_NEAR(c.r, 1.0f, 0.02f);
    EXPECT_NEAR(c.g, 1.0f, 0.02f);  // the fallback for a program that fails to build has none
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(RendererGl, CustomProgramReadsVertexColourWorldPositionAndDiscards) {
    auto plane = make_plane(12.0f);
    plane->surfaces[0].colors.assign(4, glm::vec4(0.0f, 0.6f, 0.0f, 1.0f));
    plane->mark_dirty();
    // Left half (x < 0) discarded: the background shows through.
    auto m = custom("void surface(inout SurfaceIn s, inout SurfaceOut o) {\n"
                    "    if (s.world_pos.x < 0.0) discard;\n"
                    "    o.albedo = s.color.rgb;\n"
                    "}\n");
    scene.items.push_back(item(plane.get(), m.get(), glm::mat4(1)));
    auto img = draw();
    glm::vec4 kept = at(img, {2, 0, 0});
    glm::vec4 cut = at(img, {-2, 0, 0});
    EXPECT_NEAR(kept.g, 0.6f, 0.02f);
    EXPECT_LT(kept.r, 0.02f);
    EXPECT_NEAR(cut.b, 0.6f, 0.02f);  // background
}

TEST_F(RendererGl, EachDrawSamplesItsOwnTextureWhateverWasDrawnBetween) {
    // Two programs whose texture params share a unit, drawn front to back as A (red),
    // B (green), then A's material again on another mesh: that last draw must see red.
    auto solid = [](glm::vec4 c) {
        auto img = std::make_shared<Image>(2, 2, 4);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) img->set_pixel(x, y, c);
        return Texture::from_image(img);
    };
    auto textured = [&](const char* name, TextureRef tex) {
        auto m = custom("uniform sampler2D tex;\n"
                        "void surface(inout SurfaceIn s, inout SurfaceOut o) { o.albedo = texture(tex, vec2(0.5)).rgb; }\n");
        m->shader->name = name;
        m->shader->code += std::string("// ") + name + "\n";  // two programs, not one
        m->set_param("tex", tex);
        return m;
    };
    auto red = textured("red", solid({1, 0, 0, 1})), green = textured("green", solid({0, 1, 0, 1}));
    auto near_quad = make_plane(2.0f), mid_quad = make_plane(2.0f), far_quad = make_plane(2.0f);
    cam.world = glm::inverse(glm::lookAt(glm::vec3(0, 10, 0), glm::vec3(0, 0, 0), glm::vec3(0, 0, -1)));
    scene.items.push_back(item(near_quad.get(), red.get(), glm::translate(glm::mat4(1), {-3, 3, 0})));
    scene.items.push_back(item(mid_quad.get(), green.get(), glm::translate(glm::mat4(1), {0, 2, 0})));
    scene.items.push_back(item(far_quad.get(), red.get(), glm::translate(glm::mat4(1), {3, 0, 0})));
    auto img = draw();
    glm::vec4 a = at(img, {-3, 3, 0}), b = at(img, {0, 2, 0}), c = at(img, {3, 0, 0});
    EXPECT_GT(a.r, 0.9f);
    EXPECT_GT(b.g, 0.9f);
    EXPECT_GT(c.r, 0.9f) << "the far quad took the texture of the draw before it";
    EXPECT_LT(c.g, 0.1f);
}

TEST_F(RendererGl, SplitFrameShowsEachPictureOneFrameLate) {
    RenderEnv& env = RenderEnv::get();
    Renderer& r = *env.renderer;
    auto plane = make_plane(40.0f);
    auto flat = [](glm::vec3 c) {
        auto m = std::make_shared<StandardMaterial>();
        m->albedo = glm::vec4(c, 1);
        m->unshaded = true;
        return m;
    };
    auto red = flat({1, 0, 0}), green = flat({0, 1, 0}), blue = flat({0, 0, 1});
    auto scene_of = [&](Material* m) {
        RenderScene sc = scene;
        sc.items.push_back(item(plane.get(), m, glm::mat4(1)));
        return sc;
    };
    auto window_centre = [&] {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return read_framebuffer(W, H)->get_pixel(W / 2, H / 2);
    };
    RenderScene a = scene_of(red.get()), b = scene_of(green.get()), other = scene_of(blue.get());

    r.drop_kept();
    ASSERT_TRUE(r.prepare(a, cam, W, H));
    EXPECT_FALSE(r.show_kept(W, H, 0)) << "nothing is kept before the first frame";
    r.draw_prepared();
    ASSERT_TRUE(r.show_kept(W, H, 0));  // shown at once, as a first frame must be
    EXPECT_GT(window_centre().r, 0.9f);

    // Frame 2 prepares green but shows the red kept from frame 1. An off-screen render of the
    // same size in between must not touch the kept picture.
    ASSERT_TRUE(r.prepare(a, cam, W, H));
    r.draw_prepared();
    r.render(other, cam, W, H, env.target->fbo(), false);
    ASSERT_TRUE(r.prepare(b, cam, W, H));
    ASSERT_TRUE(r.show_kept(W, H, 0));
    glm::vec4 c = window_centre();
    EXPECT_GT(c.r, 0.9f);
    EXPECT_LT(c.b, 0.1f);
    r.draw_prepared();
    ASSERT_TRUE(r.prepare(b, cam, W, H));
    ASSERT_TRUE(r.show_kept(W, H, 0));
    EXPECT_GT(window_centre().g, 0.9f);
    r.draw_prepared();

    // A picture is shown once, only at its own size, and a full render into the window drops it.
    EXPECT_FALSE(r.show_kept(W / 2, H / 2, 0));
    EXPECT_TRUE(r.show_kept(W, H, 0));
    EXPECT_FALSE(r.show_kept(W, H, 0));
    ASSERT_TRUE(r.prepare(a, cam, W, H));
    r.draw_prepared();
    r.render(b, cam, W, H, 0, false);
    EXPECT_FALSE(r.show_kept(W, H, 0));
    r.draw_prepared();  // nothing prepared any more: does nothing
    EXPECT_FALSE(r.show_kept(W, H, 0));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(RendererGl, BrokenProgramFallsBackWithoutCrashing) {
    auto plane = make_plane(40.0f);
    auto m = custom("void surface(inout SurfaceIn s, inout SurfaceOut o) { o.albedo = no_such_thing; }\n");
    scene.items.push_back(item(plane.get(), m.get(), glm::mat4(1)));
    testing::internal::CaptureStderr();
    auto img = draw();
    auto img2 = draw();  // cached failure: no second report
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(img && img2);
    glm::vec4 c = at(img2, {0, 0, 0});
    EXPECT_GT(c.r, 0.9f);
    EXPECT_LT(c.g, 0.1f);
    EXPECT_GT(c.b, 0.9f);
    EXPECT_NE(err.find("[render] shader 'test'"), std::string::npos);
    EXPECT_EQ(err.find("[render]"), err.rfind("[render]"));
}

TEST_F(RendererGl, TransparentBackgroundHasZeroAlpha) {
    auto box = make_box({2, 2, 2});
    auto m = std::make_shared<StandardMaterial>();
    scene.items.push_back(item(box.get(), m.get(), glm::mat4(1)));
    auto img = draw(true);
    EXPECT_LT(img->get_pixel(2, 2).a, 0.01f);
    EXPECT_GT(at(img, {0, 1, 0}).a, 0.99f);
}

TEST_F(RendererGl, RepeatedMeshesAreInstancedAndOffscreenOnesCulled) {
    auto box = make_box({0.5f, 0.5f, 0.5f});
    auto m = std::make_shared<StandardMaterial>();
    for (int i = 0; i < 60; ++i)
        scene.items.push_back(item(box.get(), m.get(), glm::translate(glm::mat4(1), {float(i % 10) - 5, 0.25f, float(i / 10) - 3})));
    scene.items.push_back(item(box.get(), m.get(), glm::translate(glm::mat4(1), {0, 0, 100})));  // behind the camera
    draw();
    FrameStats st = RenderEnv::get().renderer->stats();
    EXPECT_EQ(st.items_drawn, 60);
    EXPECT_EQ(st.items_culled, 1);
    EXPECT_LE(st.draw_calls, 4);  // one instanced draw plus the final pass
    EXPECT_EQ(st.primitives, 60 * 12);
}

TEST_F(RendererGl, SkyLeavesNoPixelOfTheFrameBefore) {
    // A red wall fills one frame; in the next it is gone, and no red may remain. A closed dome
    // writes every pixel; under a box open at the bottom the background shows there, and so
    // it does inside a closed dome whose one-sided material turns its inner faces away.
    auto closed = sphere_mesh(500, 1000, 16, 8);
    auto open = make_box({1000, 1000, 1000});
    Surface& os = open->surfaces[0];
    for (size_t t = 0; t < os.indices.size();) {
        if (os.positions[os.indices[t]].y < 0 && os.positions[os.indices[t + 1]].y < 0 && os.positions[os.indices[t + 2]].y < 0)
            os.indices.erase(os.indices.begin() + long(t), os.indices.begin() + long(t + 3));
        else
            t += 3;
    }
    open->mark_dirty();
    auto sky_mat = custom("void surface(inout SurfaceIn s, inout SurfaceOut o) { o.albedo = vec3(1.0, 1.0, 0.0); }\n");
    sky_mat->two_sided = true;
    auto wall = make_plane(50.0f);
    auto red = std::make_shared<StandardMaterial>();
    red->unshaded = true;
    red->two_sided = true;
    red->albedo = {1, 0, 0, 1};
    auto one_sided = std::make_shared<StandardMaterial>();
    one_sided->unshaded = true;
    one_sided->albedo = {0, 1, 0, 1};
    cam.world = glm::inverse(glm::lookAt(glm::vec3(0, 2, 0), glm::vec3(0, -3, -4), glm::vec3(0, 1, 0)));
    struct Case { const char* name; Mesh* dome; Material* mat; bool covers; };
    const Case cases[] = {{"closed dome", closed.get(), sky_mat.get(), true},
                          {"open box", open.get(), sky_mat.get(), false},
                          {"closed dome, one-sided", closed.get(), one_sided.get(), false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        scene.items.clear();
        DrawItem d = item(k.dome, k.mat, glm::mat4(1));
        d.sky = true;
        d.follow_camera = true;
        d.cast_shadow = false;
        scene.items.push_back(d);
        scene.items.push_back(item(wall.get(), red.get(), glm::rotate(glm::translate(glm::mat4(1), {0, 0, -1}), glm::radians(90.0f), {1, 0, 0})));
        auto before = draw();
        ASSERT_GT(before->get_pixel(W / 2, H / 2).r, 0.95f);
        ASSERT_LT(before->get_pixel(W / 2, H / 2).g, 0.05f);
        scene.items.pop_back();
        auto img = draw();
        int stale = 0;
        for (int y = 0; y < H; y += 2)
            for (int x = 0; x < W; x += 2) {
                const glm::vec4 c = img->get_pixel(x, y);
                stale += c.r > 0.5f && c.g < 0.5f;
            }
        EXPECT_EQ(stale, 0);
        const glm::vec4 low = img->get_pixel(W / 2, H - 2);
        if (k.covers) {
            EXPECT_GT(low.g, 0.95f);
        } else {
            EXPECT_NEAR(low.b, scene.env.background.b, 0.05f);
        }
    }
}

TEST_F(RendererGl, SkyItemFillsBehindEverythingBeyondFarPlane) {
    auto sky = make_box({2000, 2000, 2000});
    auto m = custom("void surface(inout SurfaceIn s, inout SurfaceOut o) { o.albedo = vec3(1.0, 1.0, 0.0); }\n");
    m->two_sided = true;
    DrawItem d = item(sky.get(), m.get(), glm::mat4(1));
    d.sky = true;
    d.follow_camera = true;
    d.cast_shadow = false;
    scene.items.push_back(d);
    auto plane = make_plane(4.0f);
    auto g = std::make_shared<StandardMaterial>();
    g->unshaded = true;
    g->albedo = {0, 0, 1, 1};
    scene.items.push_back(item(plane.get(), g.get(), glm::mat4(1)));
    auto img = draw();
    glm::vec4 top = img->get_pixel(W / 2, 2);
    EXPECT_GT(top.r, 0.95f);  // the dome is far past far_z = 200 yet drawn
    EXPECT_GT(top.g, 0.95f);
    glm::vec4 mid = at(img, {0, 0, 0});
    EXPECT_GT(mid.b, 0.95f);  // the plane in front of it wins
    EXPECT_LT(mid.r, 0.05f);
}

TEST_F(RendererGl, BadInputIsSafe) {
    auto empty = std::make_shared<Mesh>();
    Surface bad;
    bad.positions = {{0, 0, 0}, {1, 0, 0}};
    bad.indices = {0, 1, 7};  // points past the vertex array
    empty->surfaces.push_back(bad);
    empty->mark_dirty();
    scene.items.push_back(item(empty.get(), nullptr, glm::mat4(1)));
    scene.items.push_back(item(nullptr, nullptr, glm::mat4(1)));
    glm::mat4 nan(1.0f);
    nan[3][0] = std::nanf("");
    auto box = make_box({1, 1, 1});
    scene.items.push_back(item(box.get(), nullptr, nan));
    scene.particles.push_back(nullptr);
    auto img = draw();
    EXPECT_TRUE(img);
    RenderEnv::get().renderer->render(scene, cam, 0, -5, RenderEnv::get().target->fbo());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(RendererGl, SkinnedVerticesFollowTheirBone) {
    auto plane = make_plane(2.0f);
    Surface& s = plane->surfaces[0];
    s.bones.assign(4, glm::ivec4(1, 0, 0, 0));
    s.weights.assign(4, glm::vec4(1, 0, 0, 0));
    plane->mark_dirty();
    auto m = std::make_shared<StandardMaterial>();
    m->unshaded = true;
    m->albedo = {1, 1, 1, 1};
    glm::mat4 bones[2] = {glm::mat4(1), glm::translate(glm::mat4(1), {3, 0, 0})};
    DrawItem d = item(plane.get(), m.get(), glm::mat4(1));
    d.bone_matrices = bones;
    d.bone_count = 2;
    scene.items.push_back(d);
    auto img = draw();
    EXPECT_GT(luma(at(img, {3, 0, 0})), 0.9f);
    EXPECT_LT(luma(at(img, {0, 0, 0})), 0.5f);  // background where the rest pose was
}

TEST_F(RendererGl, TextureFirstUploadedMidFrameLeavesTheShadowMapBound) {
    // The textured box is nearest the eye, so it is drawn first, and casts no shadow, so the
    // shadow maps never bind its texture: it is first uploaded in the middle of the view's pass.
    // The ground drawn after it must still find the shadow map, as in the next frame.
    auto plane = make_plane(12.0f);
    auto box = make_box({1, 3, 1}), near_box = make_box({0.4f, 0.4f, 0.4f});
    auto ground = grey(0.8f), mid = grey(0.5f);
    auto tex_img = std::make_shared<Image>(4, 4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) tex_img->set_pixel(x, y, glm::vec4(1, 0.5f, 0.2f, 1));
    auto textured = std::make_shared<StandardMaterial>();
    textured->albedo_texture = Texture::from_image(tex_img);
    scene.items.push_back(item(plane.get(), ground.get(), glm::mat4(1)));
    scene.items.push_back(item(box.get(), mid.get(), glm::translate(glm::mat4(1), {0, 1.5f, 0})));
    DrawItem near = item(near_box.get(), textured.get(), glm::translate(glm::mat4(1), {-3.0f, 6.0f, 3.0f}));
    near.cast_shadow = false;
    scene.items.push_back(near);
    add_sun({1, -1, 0}, true);
    auto first = draw();
    auto second = draw();
    ASSERT_TRUE(first && second);
    for (glm::vec3 p : {glm::vec3(2.0f, 0, 0), glm::vec3(-3.0f, 0, 0), glm::vec3(2.0f, 0, 2.5f)}) {
        SCOPED_TRACE("ground at x=" + std::to_string(p.x) + " z=" + std::to_string(p.z));
        EXPECT_EQ(at(first, p), at(second, p));
    }
    EXPECT_LT(luma(at(first, {2.0f, 0, 0})) + 0.15f, luma(at(first, {-3.0f, 0, 0})));  // the shadow is there
}

TEST_F(RendererGl, RigidPartsDrawnAsOneShowExactlyAsDrawnAlone) {
    // Three parts, each with its own matrix (one scaled unevenly, one turned), colour and, in
    // the second round, highlight, under the sun's shadows: drawn one by one, then as one rigid
    // surface whose bones are their matrices with their colours and highlights beside them.
    // Every pixel agrees.
    auto plane = make_plane(12.0f);
    auto ground = grey(0.8f);
    MeshRef parts[3] = {make_box({1, 1, 1}), make_box({0.5f, 2, 0.5f}), make_box({1.5f, 0.3f, 0.8f})};
    const glm::mat4 where[3] = {
        glm::translate(glm::mat4(1), {-2, 0.5f, 0}),
        glm::rotate(glm::translate(glm::mat4(1), {0, 1, 1}), 0.7f, glm::vec3(0.3f, 1, 0.2f)),
        glm::scale(glm::translate(glm::mat4(1), {2, 1.2f, -1}), {1.3f, 0.6f, 1.0f})};
    const glm::vec4 colour[3] = {{0.9f, 0.2f, 0.1f, 1}, {0.2f, 0.7f, 0.3f, 1}, {0.3f, 0.4f, 0.95f, 1}};
    const glm::vec4 highlight[3] = {{0.3f, 0.0f, 0.5f, 0}, {0.6f, 0.8f, 0.3f, 0}, {0.45f, 0.3f, 0.9f, 0}};
    add_sun({1, -1, 0.4f}, true);
    for (const bool shiny : {false, true}) {
        SCOPED_TRACE(shiny ? "each part with its own highlight" : "matte parts");
        std::shared_ptr<StandardMaterial> mats[3];
        scene.items = {item(plane.get(), ground.get(), glm::mat4(1))};
        for (int i = 0; i < 3; ++i) {
            mats[i] = grey(1.0f);
            mats[i]->albedo = colour[i];
            mats[i]->specular = 0.0f;
            if (shiny) {
                mats[i]->roughness = highlight[i].x;
                mats[i]->metallic = highlight[i].y;
                mats[i]->specular = highlight[i].z;
            }
            scene.items.push_back(item(parts[i].get(), mats[i].get(), where[i]));
        }
        auto alone = draw();
        auto merged = std::make_shared<Mesh>();
        merged->surfaces.emplace_back();
        Surface& m = merged->surfaces[0];
        m.rigid = true;
        for (int i = 0; i < 3; ++i) {
            const Surface& src = parts[i]->surfaces[0];
            const uint32_t base = uint32_t(m.positions.size());
            m.positions.insert(m.positions.end(), src.positions.begin(), src.positions.end());
            m.normals.insert(m.normals.end(), src.normals.begin(), src.normals.end());
            m.bones.insert(m.bones.end(), src.positions.size(), glm::ivec4(i, 0, 0, 0));
            m.weights.insert(m.weights.end(), src.positions.size(), glm::vec4(1, 0, 0, 0));
            if (src.indices.empty())
                for (uint32_t v = 0; v < src.positions.size(); ++v) m.indices.push_back(base + v);
            else
                for (uint32_t v : src.indices) m.indices.push_back(base + v);
        }
        auto mat = grey(1.0f);
        mat->specular = shiny ? 0.7f : 0.0f;  // the merged draw's own values are not the parts'
        mat->roughness = shiny ? 0.2f : 1.0f;
        scene.items.resize(1);
        DrawItem d = item(merged.get(), mat.get(), glm::mat4(1));
        d.bone_matrices = where;
        d.bone_count = 3;
        d.bone_albedo = colour;
        if (shiny) d.bone_material = highlight;
        d.cast_shadow = true;
        scene.items.push_back(d);
        auto together = draw();
        ASSERT_TRUE(alone && together);
        int differ = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) differ += alone->get_pixel(x, y) != together->get_pixel(x, y);
        EXPECT_EQ(differ, 0);
        EXPECT_GT(at(together, {-2, 1.0f, 0.5f}).r, at(together, {-2, 1.0f, 0.5f}).g);  // the red part is red
    }
}

TEST_F(RendererGl, LocalLightsReachOnlyTheirRangeAndLayers) {
    scene.env.ambient_energy = 0.0f;
    auto plane = make_plane(20.0f);
    auto m = std::make_shared<StandardMaterial>();
    m->albedo = {1, 1, 1, 1};
    scene.items.push_back(item(plane.get(), m.get(), glm::mat4(1)));
    DrawItem other = item(plane.get(), m.get(), glm::translate(glm::mat4(1), {0, 0.01f, 0}) * glm::scale(glm::mat4(1), {0.1f, 1, 0.1f}));
    other.layers = 2;  // a small patch on a layer the light ignores
    scene.items.push_back(other);
    LightData l;
    l.type = LightData::Omni;
    l.world = glm::translate(glm::mat4(1), {2, 1, 0});
    l.energy = 2.0f;
    l.range = 3.0f;
    l.cull_mask = 1;
    scene.lights.push_back(l);
    auto img = draw();
    EXPECT_GT(luma(at(img, {2, 0, 0})), 0.3f);
    EXPECT_LT(luma(at(img, {-4, 0, 0})), 0.01f);   // out of range
    EXPECT_LT(luma(at(img, {0, 0, 0})), 0.05f);    // patch on layer 2: unlit
    EXPECT_GT(luma(at(img, {1.4f, 0, 0})), 0.1f);  // same distance on layer 1: lit
}

TEST_F(RendererGl, SmoothSurfaceShowsTheSunsHighlightRoughOneStaysMatte) {
    scene.env.ambient_energy = 0.0f;
    auto plane = make_plane(20.0f);
    // The sun mirrored about the ground straight into the camera at the origin.
    add_sun({0, -12, 6}, false);
    struct Case { float roughness, metallic; } cases[] = {{0.3f, 0.0f}, {1.0f, 0.0f}, {0.97f, 0.0f}};
    float got[3];
    for (int i = 0; i < 3; ++i) {
        auto m = std::make_shared<StandardMaterial>();
        m->albedo = {0.5f, 0.5f, 0.5f, 1};
        m->roughness = cases[i].roughness;
        m->metallic = cases[i].metallic;
        scene.items = {item(plane.get(), m.get(), glm::mat4(1))};
        got[i] = luma(at(draw(), {0, 0, 0}));
    }
    EXPECT_GT(got[0], got[1] + 0.1f);
    EXPECT_NEAR(got[1], got[2], 0.02f);  // both too rough for a lobe: plain diffuse
    EXPECT_GT(got[1], 0.1f);
}

TEST_F(RendererGl, LocalLightAddsToTheSunOnTheSameDraw) {
    scene.env.ambient_energy = 0.0f;
    auto plane = make_plane(20.0f);
    auto m = std::make_shared<StandardMaterial>();
    m->albedo = {0.5f, 0.5f, 0.5f, 1};
    scene.items.push_back(item(plane.get(), m.get(), glm::mat4(1)));
    add_sun({0.3f, -1, 0.2f}, true);
    scene.lights.back().energy = 0.5f;
    float sun_only = luma(at(draw(), {2, 0, 0}));
    LightData l;
    l.type = LightData::Omni;
    l.world = glm::translate(glm::mat4(1), {2, 1, 0});
    l.energy = 2.0f;
    l.range = 3.0f;
    scene.lights.push_back(l);
    auto img = draw();
    EXPECT_GT(sun_only, 0.05f);
    EXPECT_GT(luma(at(img, {2, 0, 0})), sun_only + 0.1f);
    EXPECT_NEAR(luma(at(img, {-6, 0, 0})), sun_only, 0.03f);  // out of its range: the sun alone
}

// Straight falloffs take a fast path; a light that asks for a curve, over its range or across
// its cone, still gets it, also when a straight one reaches the same draw first.
TEST_F(RendererGl, LocalLightsFallOffAlongTheirExponents) {
    scene.env.ambient_energy = 0.0f;
    auto plane = make_plane(20.0f);
    auto m = std::make_shared<StandardMaterial>();
    m->albedo = {1, 1, 1, 1};
    m->roughness = 1.0f;
    scene.items.push_back(item(plane.get(), m.get(), glm::mat4(1)));
    struct Case { LightData::Type type; float range_exp, cone_exp; bool straight_one_too; };
    auto lit = [&](const Case& c) {
        scene.lights.clear();
        if (c.straight_one_too) {  // reaches the plane, not the point looked at
            LightData far;
            far.type = LightData::Omni;
            far.world = glm::translate(glm::mat4(1), {-8, 1, 0});
            far.energy = 2.0f;
            far.range = 3.0f;
            scene.lights.push_back(far);
        }
        LightData l;
        l.type = c.type;
        // Straight down; (1.5, 0, 0) is 0.375 of the range in and 0.6 of the cone's width inside.
        l.world = glm::rotate(glm::translate(glm::mat4(1), {0, 2, 0}), -glm::half_pi<float>(), glm::vec3(1, 0, 0));
        l.energy = 2.0f;
        l.range = 4.0f;
        l.spot_angle_deg = 60.0f;
        l.attenuation = c.range_exp;
        l.spot_attenuation = c.cone_exp;
        scene.lights.push_back(l);
        return luma(at(draw(), {1.5f, 0, 0}));
    };
    const float omni = lit({LightData::Omni, 1, 1, false}), spot = lit({LightData::Spot, 1, 1, false});
    EXPECT_GT(omni, 0.05f);
    EXPECT_GT(spot, 0.05f);
    EXPECT_LT(lit({LightData::Omni, 2, 1, false}), 0.75f * omni);
    EXPECT_GT(lit({LightData::Omni, 0.5f, 1, false}), 1.1f * omni);
    EXPECT_LT(lit({LightData::Spot, 1, 2, false}), 0.85f * spot);
    EXPECT_NEAR(lit({LightData::Omni, 1, 2, false}), omni, 0.002f);  // the cone's curve is a spot's alone
    EXPECT_NEAR(lit({LightData::Omni, 2, 1, true}), lit({LightData::Omni, 2, 1, false}), 0.002f);
    EXPECT_NEAR(lit({LightData::Omni, 1, 1, true}), omni, 0.002f);
}

TEST_F(RendererGl, GlowSpillsAroundBrightEmission) {
    auto box = make_box({1, 1, 1});
    auto m = std::make_shared<StandardMaterial>();
    m->albedo = {0, 0, 0, 1};
    m->emission_enabled = true;
    m->emission = {1, 0.5f, 0.2f};
    m->emission_energy = 4.0f;
    scene.items.push_back(item(box.get(), m.get(), glm::mat4(1)));
    scene.env.background = {0, 0, 0, 1};
    auto plain = draw();
    scene.env.glow = true;
    scene.env.glow_intensity = 0.8f;
    scene.env.glow_hdr_threshold = 1.0f;
    auto glowing = draw();
    glm::vec3 beside(1.3f, 0.5f, 0);
    EXPECT_LT(luma(at(plain, beside)), 0.01f);
    EXPECT_GT(luma(at(glowing, beside)), 0.03f);
}

// A flat n x n grid of quads, `size` metres across, centred on the origin.
MeshRef grid_mesh(int n, float size) {
    auto grid = std::make_shared<Mesh>();
    Surface s;
    const float step = size / float(n);
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x) {
            s.positions.push_back({float(x) * step - size / 2, 0.0f, float(z) * step - size / 2});
            s.normals.push_back({0, 1, 0});
        }
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            uint32_t a = uint32_t(z * (n + 1) + x), b = a + 1, c = a + uint32_t(n + 1), d = c + 1;
            s.indices.insert(s.indices.end(), {a, c, d, a, d, b});
        }
    grid->surfaces.push_back(std::move(s));
    grid->mark_dirty();
    return grid;
}

TEST_F(RendererGl, LargeMeshesAreCulledPieceByPiece) {
    // 200 x 200 m grid of 1 m quads (80 000 triangles) seen from low down at one corner.
    auto grid = grid_mesh(200, 200.0f);
    auto m = std::make_shared<StandardMaterial>();
    m->unshaded = true;
    m->albedo = {0, 1, 0, 1};
    scene.items.push_back(item(grid.get(), m.get(), glm::mat4(1)));
    cam.world = glm::inverse(glm::lookAt(glm::vec3(-95, 3, -95), glm::vec3(-85, 0, -85), glm::vec3(0, 1, 0)));
    cam.far_z = 30.0f;  // the view reaches only the pieces near the corner
    auto img = draw();
    FrameStats st = RenderEnv::get().renderer->stats();
    EXPECT_GT(st.primitives, 0);
    EXPECT_LT(st.primitives, 80000 / 2);
    EXPECT_GT(img->get_pixel(W / 2, H - 5).g, 0.95f);  // still drawn where seen
    EXPECT_GT(img->get_pixel(5, H - 5).g, 0.95f);
}

TEST_F(RendererGl, PieceSizeSetsTheGridOfPieces) {
    // 20 000 triangles over 200 m: about 1000 triangles a piece by default (4 x 4), or cells
    // about 25 m wide when asked (8 x 8); the whole grid seen from above either way.
    auto m = std::make_shared<StandardMaterial>();
    m->unshaded = true;
    cam.world = glm::inverse(glm::lookAt(glm::vec3(0, 400, 0.01f), glm::vec3(0), glm::vec3(0, 1, 0)));
    cam.far_z = 1000.0f;
    struct Case { float piece_size; int64_t pieces; } cases[] = {{0.0f, 16}, {25.0f, 64}, {1.0f, 32 * 32}};
    for (const Case& c : cases) {
        auto grid = grid_mesh(100, 200.0f);
        grid->piece_size = c.piece_size;
        scene.items.clear();
        scene.items.push_back(item(grid.get(), m.get(), glm::mat4(1)));
        draw();
        FrameStats st = RenderEnv::get().renderer->stats();
        EXPECT_EQ(st.primitives, 20000) << c.piece_size;
        EXPECT_EQ(st.draw_calls - 1, c.pieces) << c.piece_size;  // and the final pass
    }
}

TEST_F(RendererGl, FarStandInTakesOverOnlyTheDistantPieces) {
    auto fine = grid_mesh(200, 200.0f);   // 80 000 triangles, cut into pieces
    auto coarse = grid_mesh(20, 200.0f);  // the same ground in 800
    auto red = std::make_shared<StandardMaterial>(), green = std::make_shared<StandardMaterial>();
    red->unshaded = green->unshaded = true;
    red->albedo = {1, 0, 0, 1};
    green->albedo = {0, 1, 0, 1};
    fine->surfaces[0].material = red;
    coarse->surfaces[0].material = green;
    fine->far_proxy = coarse;
    DrawItem d;
    d.mesh = fine.get();
    d.world = glm::mat4(1);
    scene.items.push_back(d);
    cam.world = glm::inverse(glm::lookAt(glm::vec3(-95, 3, -95), glm::vec3(-85, 0, -85), glm::vec3(0, 1, 0)));
    const glm::vec3 near_pt{-90, 0, -90}, far_pt{-40, 0, -40};

    struct Case { float far_distance; bool near_fine, far_fine; } cases[] = {
        {0.0f, true, true},      // no distance: the mesh itself everywhere
        {30.0f, true, false},    // its distant pieces come from the stand-in
        {1000.0f, true, true},   // nothing that far
    };
    int64_t prims[3];
    for (int i = 0; i < 3; ++i) {
        fine->far_distance = cases[i].far_distance;
        auto img = draw();
        prims[i] = RenderEnv::get().renderer->stats().primitives;
        glm::vec4 n = at(img, near_pt), f = at(img, far_pt);
        EXPECT_GT(cases[i].near_fine ? n.r : n.g, 0.95f) << i;
        EXPECT_GT(cases[i].far_fine ? f.r : f.g, 0.95f) << i;
        // The coarse quads straddle the pieces' edges: still no gap where the two meet.
        int gaps = 0;
        for (float d = 8.0f; d < 120.0f; d += 0.5f)
            for (float side = -12.0f; side <= 12.0f; side += 1.5f) {
                glm::vec3 p{-95 + (d + side) * 0.7071f, 0, -95 + (d - side) * 0.7071f};
                glm::vec2 px = cam.project(p, {float(W), float(H)});
                if (px.x < 0 || px.y < 0 || px.x >= W || px.y >= H) continue;
                gaps += img->get_pixel(int(px.x), int(px.y)).b > 0.3f;
            }
        EXPECT_EQ(gaps, 0) << i;
    }
    EXPECT_LT(prims[1], prims[0] / 2);
    EXPECT_EQ(prims[2], prims[0]);
}

TEST_F(RendererGl, BlendedStandInDrawsEachPartAtOneLevelOnly) {
    // Half-clear white tiles over black, 3 m wide on a 4 m grid: 2 x 2 quads each, or one quad
    // each in the stand-in. Where near pieces meet far ones, no tile gets both layers.
    auto tiles = [](int split) {
        auto m = std::make_shared<Mesh>();
        Surface s;
        for (int i = 0; i < 50; ++i)
            for (int j = 0; j < 50; ++j) {
                const float x0 = -100.0f + 4.0f * float(i) + 0.5f, z0 = -100.0f + 4.0f * float(j) + 0.5f, q = 3.0f / float(split);
                for (int a = 0; a < split; ++a)
                    for (int b = 0; b < split; ++b) {
                        const uint32_t k = uint32_t(s.positions.size());
                        const float x = x0 + q * float(a), z = z0 + q * float(b);
                        s.positions.insert(s.positions.end(), {{x, 0, z}, {x, 0, z + q}, {x + q, 0, z + q}, {x + q, 0, z}});
                        s.indices.insert(s.indices.end(), {k, k + 1, k + 2, k, k + 2, k + 3});
                    }
            }
        s.normals.assign(s.positions.size(), glm::vec3(0, 1, 0));
        m->surfaces.push_back(std::move(s));
        m->piece_size = 16.0f;
        m->whole_parts = true;
        m->mark_dirty();
        return m;
    };
    auto fine = tiles(2), coarse = tiles(1);
    auto half = std::make_shared<StandardMaterial>();
    half->unshaded = true;
    half->albedo = {1, 1, 1, 0.5f};
    half->blend = BlendMode::Alpha;
    half->depth_write = false;
    fine->far_proxy = coarse;
    fine->far_distance = 30.0f;
    scene.env.background = {0, 0, 0, 1};
    scene.items.push_back(item(fine.get(), half.get(), glm::mat4(1)));
    cam.world = glm::inverse(glm::lookAt(glm::vec3(-95, 3, -95), glm::vec3(-85, 0, -85), glm::vec3(0, 1, 0)));
    auto img = draw();
    EXPECT_LT(RenderEnv::get().renderer->stats().primitives, 20000 / 2);  // the stand-in took over
    const float one = at(img, {-90, 0, -90}).r;  // tile centres
    EXPECT_GT(one, 0.3f);
    EXPECT_NEAR(at(img, {-42, 0, -42}).r, one, 0.02f);
    int doubled = 0, covered = 0;
    for (float d = 8.0f; d < 120.0f; d += 0.25f)
        for (float side = -12.0f; side <= 12.0f; side += 0.75f) {
            glm::vec3 p{-95 + (d + side) * 0.7071f, 0, -95 + (d - side) * 0.7071f};
            glm::vec2 px = cam.project(p, {float(W), float(H)});
            if (px.x < 0 || px.y < 0 || px.x >= W || px.y >= H) continue;
            const float r = img->get_pixel(int(px.x), int(px.y)).r;
            doubled += r > one + 0.05f;
            covered += r > 0.3f;
        }
    EXPECT_GT(covered, 100);
    EXPECT_EQ(doubled, 0);
}

TEST_F(RendererGl, StandInsChainByDistance) {
    auto fine = grid_mesh(200, 200.0f), mid = grid_mesh(40, 200.0f), coarse = grid_mesh(10, 200.0f);
    const glm::vec4 colours[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}};
    MeshRef meshes[3] = {fine, mid, coarse};
    for (int i = 0; i < 3; ++i) {
        auto m = std::make_shared<StandardMaterial>();
        m->unshaded = true;
        m->albedo = colours[i];
        meshes[i]->surfaces[0].material = m;
    }
    fine->far_proxy = mid;
    fine->far_distance = 25.0f;
    mid->far_proxy = coarse;
    mid->far_distance = 70.0f;
    DrawItem d;
    d.mesh = fine.get();
    d.world = glm::mat4(1);
    scene.items.push_back(d);
    cam.world = glm::inverse(glm::lookAt(glm::vec3(-95, 3, -95), glm::vec3(-85, 0, -85), glm::vec3(0, 1, 0)));
    auto img = draw();
    const int64_t both = RenderEnv::get().renderer->stats().primitives;
    // Near, middle and far ground each come from their own level.
    glm::vec4 n = at(img, {-90, 0, -90}), m = at(img, {-55, 0, -55}), f = at(img, {0, 0, 0});
    EXPECT_TRUE(n.r > 0.95f && n.g < 0.05f) << n.r << " " << n.g;
    EXPECT_TRUE(m.g > 0.95f && m.r < 0.05f) << m.r << " " << m.g;
    EXPECT_TRUE(f.r > 0.95f && f.g > 0.95f) << f.r << " " << f.g;
    // A level that does not reach farther than the one before ends the chain there.
    mid->far_distance = 10.0f;
    img = draw();
    f = at(img, {0, 0, 0});
    EXPECT_TRUE(f.g > 0.95f && f.r < 0.05f) << f.r << " " << f.g;
    EXPECT_GT(RenderEnv::get().renderer->stats().primitives, both);
}

TEST_F(RendererGl, SkinnedStandInsTakeOverTheWholeMeshByDistance) {
    // One box on bone 1, moved 3 m along x; each level has a colour and a triangle count of its own.
    MeshRef fine = make_box({2, 2, 2}), mid = make_plane(2.0f), coarse = make_plane(2.0f);
    coarse->surfaces[0].indices.resize(3);
    const glm::vec4 colours[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}};
    MeshRef levels[3] = {fine, mid, coarse};
    for (int i = 0; i < 3; ++i) {
        Surface& s = levels[i]->surfaces[0];
        s.bones.assign(s.positions.size(), glm::ivec4(1, 0, 0, 0));
        s.weights.assign(s.positions.size(), glm::vec4(1, 0, 0, 0));
        auto m = std::make_shared<StandardMaterial>();
        m->unshaded = true;
        m->albedo = colours[i];
        s.material = m;
        levels[i]->mark_dirty();
    }
    fine->far_proxy = mid;
    fine->far_distance = 20.0f;
    mid->far_proxy = coarse;
    mid->far_distance = 50.0f;
    const glm::mat4 bones[2] = {glm::mat4(1), glm::translate(glm::mat4(1), {3, 0, 0})};
    DrawItem d;
    d.mesh = fine.get();
    d.world = glm::mat4(1);
    d.bone_matrices = bones;
    d.bone_count = 2;
    scene.items.push_back(d);
    struct Case { float height; int level; };
    for (const Case c : {Case{10.0f, 0}, Case{24.0f, 1}, Case{56.0f, 2}}) {
        SCOPED_TRACE("eye at " + std::to_string(c.height) + " m");
        cam.world = glm::inverse(glm::lookAt(glm::vec3(3, c.height, 0.5f), glm::vec3(3, 0, 0), glm::vec3(0, 1, 0)));
        auto img = draw();
        EXPECT_EQ(at(img, {2.7f, c.level == 0 ? 1.0f : 0.0f, 0.3f}), colours[c.level]);  // inside the one triangle too
        EXPECT_EQ(RenderEnv::get().renderer->stats().primitives, int64_t(levels[c.level]->triangle_count()));
    }
    // An eye inside the bones' box is near, not "nowhere": the whole mesh is drawn.
    cam.world = glm::inverse(glm::lookAt(glm::vec3(1.5f, 0.5f, 0), glm::vec3(3, 0.5f, 0), glm::vec3(0, 1, 0)));
    draw();
    EXPECT_EQ(RenderEnv::get().renderer->stats().primitives, int64_t(fine->triangle_count()));
}

TEST_F(RendererGl, FarShadowSplitsTakeTurnsAndLookAsIfDrawnAfresh) {
    // Towers out to 50 m under a low sun, four splits: the far two are drawn every other frame.
    add_tower_row(300.0f, -6.0f, -56.0f, 5.0f, 0.3f, 0.0f);
    LightData& sun = scene.lights.back();
    sun.shadow_splits = 4;
    sun.split_positions = {0.1f, 0.25f, 0.5f};
    sun.max_distance = 60.0f;
    auto look = [&](float yaw) {
        const glm::vec3 eye(0, 3, 2);
        cam.world = glm::inverse(glm::lookAt(eye, eye + glm::vec3(std::sin(yaw), -0.15f, -std::cos(yaw)), glm::vec3(0, 1, 0)));
    };
    auto frame = [&](bool fresh) {
        scene.fresh_shadows = fresh;
        auto img = draw();
        return std::make_pair(img, RenderEnv::get().renderer->stats().draw_calls);
    };
    auto same = differing_pixels;
    look(0.0f);
    const auto [fresh, all_calls] = frame(true);
    const auto [next, turn_calls] = frame(false);
    EXPECT_LT(turn_calls, all_calls);  // one far split kept
    EXPECT_EQ(same(fresh, next), 0);
    const auto [after, other_calls] = frame(false);
    EXPECT_LT(other_calls, all_calls);
    EXPECT_EQ(same(fresh, after), 0);
    // A quarter turn leaves the kept splits behind: both are drawn, as a fresh frame would.
    look(1.6f);
    const auto [turned, turned_calls] = frame(false);
    EXPECT_EQ(turned_calls, frame(true).second);
    EXPECT_EQ(same(turned, frame(true).first), 0);
    // A view without shadows drawn in between leaves the atlas alone: a far split is kept.
    RenderTarget other;
    ASSERT_TRUE(other.create(64, 64));
    scene.shadows = false;
    RenderEnv::get().renderer->render(scene, cam, 64, 64, other.fbo(), false);
    scene.shadows = true;
    EXPECT_LT(frame(false).second, turned_calls);
    // One with shadows has filled the atlas: nothing is kept.
    RenderEnv::get().renderer->render(scene, cam, 64, 64, other.fbo(), false);
    EXPECT_EQ(frame(false).second, turned_calls);
}

TEST_F(RendererGl, AroundTheEyeAGroundGoesLastAndAnythingElseFirst) {
    // Two copies of one floor that tie in depth everywhere, so the one drawn last shows. One
    // has a speck high up, so that its box holds the eye; the other's box lies below the eye.
    // A ground (a height field) around the eye goes after everything; any other box around
    // the eye goes first, before what lies wholly apart from it.
    auto floor = [](bool speck, bool ground) {
        MeshRef m = make_plane(40.0f);
        Surface& s = m->surfaces[0];
        if (speck) {
            const uint32_t b = uint32_t(s.positions.size());
            s.positions.insert(s.positions.end(), {{0, 5, -1}, {0.01f, 5, -1}, {0, 5.01f, -1}});
            s.normals.insert(s.normals.end(), 3, glm::vec3(0, 0, 1));
            s.uvs.insert(s.uvs.end(), 3, glm::vec2(0));
            s.indices.insert(s.indices.end(), {b, b + 1, b + 2});
        }
        s.height_field = ground;
        m->mark_dirty();
        return m;
    };
    auto flat = [](glm::vec4 c) {
        auto m = std::make_shared<StandardMaterial>();
        m->unshaded = true;
        m->albedo = c;
        return m;
    };
    const glm::vec4 red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    auto red_m = flat(red), blue_m = flat(blue);
    cam.world = glm::inverse(glm::lookAt(glm::vec3(0, 2, 0), glm::vec3(0, 0, -6), glm::vec3(0, 1, 0)));
    MeshRef below = floor(false, false);
    for (const bool ground : {true, false}) {
        SCOPED_TRACE(ground ? "the floor around the eye is a ground" : "the floor around the eye is not a ground");
        MeshRef around = floor(true, ground);
        scene.items.clear();
        scene.items.push_back(item(below.get(), blue_m.get(), glm::mat4(1)));
        scene.items.push_back(item(around.get(), red_m.get(), glm::mat4(1)));
        const ImageRef img = draw();
        for (const float z : {-2.5f, -6.0f, -15.0f}) EXPECT_EQ(at(img, {0.3f, 0, z}), ground ? red : blue) << z;
    }
}

TEST_F(RendererGl, ShadowTilesWithNothingChangedAreKeptAndLookAsIfDrawnAfresh) {
    // A row of towers, near and far, under a still eye, two splits.
    add_tower_row(120.0f, -4.0f, -30.0f, 4.0f, 0.25f, -2.0f);
    scene.lights.back().shadow_splits = 2;
    scene.lights.back().max_distance = 40.0f;
    auto look = [&](float dx) {
        const glm::vec3 eye(dx, 3, 3);
        cam.world = glm::inverse(glm::lookAt(eye, eye + glm::vec3(0, -0.25f, -1), glm::vec3(0, 1, 0)));
    };
    auto& r = *RenderEnv::get().renderer;
    struct Step { const char* what; float eye_dx; int move; glm::vec3 to; int tiles; };
    // The eye drifting by less than a texel keeps the splits' boxes; the nearest tower moved
    // redraws the near split alone.
    const Step steps[] = {{"still eye", 0.0f, -1, {}, 0},
                          {"eye drifts a millimetre", 0.001f, -1, {}, 0},
                          {"the nearest tower moves", 0.001f, 1, {1.5f, 2.0f, -4.0f}, 1}};
    look(0.0f);
    scene.fresh_shadows = false;
    draw();
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        look(st.eye_dx);
        if (st.move >= 0) scene.items[size_t(st.move)].world = glm::translate(glm::mat4(1), st.to);
        scene.fresh_shadows = false;
        const ImageRef kept = draw();
        EXPECT_EQ(r.stats().shadow_tiles, st.tiles);
        scene.fresh_shadows = true;
        const ImageRef fresh = draw();
        EXPECT_EQ(r.stats().shadow_tiles, 2);
        EXPECT_EQ(differing_pixels(kept, fresh), 0);
        scene.fresh_shadows = false;
        draw();  // the fresh frame filled the atlas again: this one settles
    }
    // A box on a bone: the bone moving alone, the item standing where it was, redraws its split.
    MeshRef boned = make_box({1, 2, 1});
    Surface& bs = boned->surfaces[0];
    bs.bones.assign(bs.positions.size(), glm::ivec4(1, 0, 0, 0));
    bs.weights.assign(bs.positions.size(), glm::vec4(1, 0, 0, 0));
    boned->mark_dirty();
    glm::mat4 bones[2] = {glm::mat4(1), glm::translate(glm::mat4(1), {0.5f, 1.0f, -5.0f})};
    DrawItem d = item(boned.get(), row_grey_.get(), glm::mat4(1));
    d.bone_matrices = bones;
    d.bone_count = 2;
    scene.items.push_back(d);
    scene.fresh_shadows = false;
    draw();
    draw();
    EXPECT_EQ(r.stats().shadow_tiles, 0);
    bones[1] = glm::translate(glm::mat4(1), {1.5f, 1.0f, -5.0f});
    const ImageRef kept = draw();
    EXPECT_GE(r.stats().shadow_tiles, 1);
    scene.fresh_shadows = true;
    EXPECT_EQ(differing_pixels(kept, draw()), 0);
}

TEST_F(RendererGl, ShadowTilesOutlastMovesOfLessThanHalfATexel) {
    // The row of towers, and a box on a bone standing among them, under a still eye.
    add_tower_row(120.0f, -4.0f, -30.0f, 4.0f, 0.25f, -2.0f);
    scene.lights.back().shadow_splits = 2;
    scene.lights.back().max_distance = 40.0f;
    const glm::vec3 eye(0, 3, 3);
    cam.world = glm::inverse(glm::lookAt(eye, eye + glm::vec3(0, -0.25f, -1), glm::vec3(0, 1, 0)));
    MeshRef boned = make_box({1, 2, 1});
    Surface& bs = boned->surfaces[0];
    bs.bones.assign(bs.positions.size(), glm::ivec4(1, 0, 0, 0));
    bs.weights.assign(bs.positions.size(), glm::vec4(1, 0, 0, 0));
    boned->mark_dirty();
    const glm::vec3 spot(0.5f, 1.0f, -5.0f);
    glm::mat4 bones[2] = {glm::mat4(1), glm::translate(glm::mat4(1), spot)};
    DrawItem d = item(boned.get(), row_grey_.get(), glm::mat4(1));
    d.bone_matrices = bones;
    d.bone_count = 2;
    scene.items.push_back(d);
    auto& r = *RenderEnv::get().renderer;
    scene.fresh_shadows = false;
    draw();
    draw();
    ASSERT_EQ(r.stats().shadow_tiles, 0);
    // A tenth of a millimetre, the nearest tower or the bone: the tiles stay, and the picture
    // is the one a fresh drawing gives but for a few pixels along the shadows' edges.
    scene.items[1].world = glm::translate(scene.items[1].world, {0.0001f, 0, 0});
    bones[1] = glm::translate(glm::mat4(1), spot + glm::vec3(0.0001f, 0, 0));
    const ImageRef kept = draw();
    EXPECT_EQ(r.stats().shadow_tiles, 0);
    scene.fresh_shadows = true;
    EXPECT_LE(differing_pixels(kept, draw()), W * H / 1000);
    scene.fresh_shadows = false;
    draw();
    // Creeping a millimetre a frame, the bone is drawn again before it has gone ten
    // centimetres from where its tile last showed it, and the tile then stays again.
    int redrawn_at = -1;
    for (int i = 1; i <= 100 && redrawn_at < 0; ++i) {
        bones[1] = glm::translate(glm::mat4(1), spot + glm::vec3(0.001f * float(i), 0, 0));
        draw();
        if (r.stats().shadow_tiles > 0) redrawn_at = i;
    }
    EXPECT_GT(redrawn_at, 1);
    ASSERT_GT(redrawn_at, 0);
    bones[1] = glm::translate(glm::mat4(1), spot + glm::vec3(0.001f * float(redrawn_at + 1), 0, 0));
    draw();
    EXPECT_EQ(r.stats().shadow_tiles, 0);
    // Turned in place by 20 degrees, the box's corners move by centimetres: drawn again.
    bones[1] = glm::rotate(bones[1], glm::radians(20.0f), glm::vec3(0, 1, 0));
    draw();
    EXPECT_GE(r.stats().shadow_tiles, 1);
}

// ---------------------------------------------------------------- pure helpers

TEST(CameraData, ProjectAndRayAgree) {
    CameraData cam;
    cam.world = glm::inverse(glm::lookAt(glm::vec3(1, 2, 5), glm::vec3(0, 0, 0), glm::vec3(0, 1, 0)));
    cam.fov_y_deg = 70;
    glm::vec2 vp(1280, 720);
    const glm::vec3 pts[] = {{0, 0, 0}, {1, 1, -2}, {-3, 0.5f, 1}};
    for (const auto& p : pts) {
        glm::vec2 s = cam.project(p, vp);
        Ray r = cam.ray(s, vp);
        glm::vec3 to = glm::normalize(p - r.origin);
        EXPECT_GT(glm::dot(to, r.dir), 0.99999f);
    }
    // Centre of the screen looks straight ahead; screen y grows downward.
    Ray c = cam.ray(vp * 0.5f, vp);
    EXPECT_GT(glm::dot(c.dir, glm::normalize(-cam.position())), 0.9999f);
    EXPECT_LT(cam.project({0, 3, 0}, vp).y, cam.project({0, -3, 0}, vp).y);
}

ParticleEmitterParams ember_params() {
    ParticleEmitterParams p;
    p.amount = 40;
    p.lifetime = 4.5f;
    p.preprocess = 3.0f;
    p.randomness = 0.9f;
    p.box_extents = {30, 4, 10};
    p.direction = {0.1f, 1, 0};
    p.spread_deg = 40;
    p.gravity = {0.2f, 0.35f, 0};
    p.initial_velocity = 1.2f;
    p.velocity_random = 1.0f;
    p.scale = 0.35f;
    p.scale_random = 0.6f;
    p.color_ramp = {{0.0f, {1, 0.65f, 0.25f, 0}}, {0.2f, {1, 0.72f, 0.32f, 0.9f}}, {1.0f, {1, 0.45f, 0.15f, 0}}};
    p.seed = 7;
    return p;
}

TEST(Particles, SameSeedSameStateWhateverTheFrameSteps) {
    glm::mat4 world = glm::translate(glm::mat4(1), {0, 1, -10});
    ParticleSystem a(ember_params()), b(ember_params());
    a.update(0.0f, world);
    for (int i = 0; i < 60; ++i) a.update(1.0f / 60.0f, world);
    b.update(0.0f, world);
    for (int i = 0; i < 4; ++i) b.update(0.25f, world);
    ASSERT_EQ(a.particles().size(), b.particles().size());
    ASSERT_FALSE(a.particles().empty());
    for (size_t i = 0; i < a.particles().size(); ++i)
        EXPECT_LT(glm::distance(a.particles()[i].position, b.particles()[i].position), 1e-3f);
}

TEST(Particles, PreprocessSpreadsParticlesOverTheBoxAtOnce) {
    ParticleSystem ps(ember_params());
    glm::mat4 world = glm::translate(glm::mat4(1), {0, 1, -10});
    ps.update(0.0f, world);
    EXPECT_GT(ps.particles().size(), 20u);
    const Aabb& b = ps.bounds();
    EXPECT_GT(b.size.x, 30.0f);  // spread over most of the 60 m box
    for (const auto& p : ps.particles()) {
        EXPECT_GE(p.position.x, -31.0f);
        EXPECT_LE(p.position.x, 31.0f);
    }
}

TEST(Particles, RampFadesInAndOutAndMultipliesBase) {
    ParticleEmitterParams p = ember_params();
    p.base_color = {0.5f, 1, 1, 1};
    ParticleSystem ps(p);
    struct Case { float t; glm::vec4 want; };
    const Case cases[] = {
        {0.0f, {0.5f, 0.65f, 0.25f, 0.0f}},
        {0.2f, {0.5f, 0.72f, 0.32f, 0.9f}},
        {0.6f, {0.5f, 0.585f, 0.235f, 0.45f}},
        {1.0f, {0.5f, 0.45f, 0.15f, 0.0f}},
    };
    for (const auto& c : cases) {
        glm::vec4 got = ps.color_at(c.t);
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[k], c.want[k], 1e-4f) << "t=" << c.t << " k=" << k;
    }
}

// Uploads go in pieces: every byte lands, the last short piece too, and a smaller upload
// into larger storage keeps the storage's size.
TEST_F(RendererGl, AStreamedBufferHoldsEveryByteUploaded) {
    unsigned buf = 0;
    glGenBuffers(1, &buf);
    glBindBuffer(GL_ARRAY_BUFFER, buf);
    for (size_t bytes : {size_t(3), size_t(4096), size_t(4097), size_t(3 * 4096 + 123)}) {
        std::vector<unsigned char> data(bytes);
        for (size_t i = 0; i < bytes; ++i) data[i] = (unsigned char)(i * 7 + bytes);
        stream_buffer(GL_ARRAY_BUFFER, 20000, data.data(), bytes);
        GLint64 size = 0;
        glGetBufferParameteri64v(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
        EXPECT_EQ(size, 20000) << bytes;
        std::vector<unsigned char> back(bytes);
        glGetBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), back.data());
        EXPECT_EQ(back, data) << bytes;
    }
    std::vector<unsigned char> big(30000, 9);
    stream_buffer(GL_ARRAY_BUFFER, 20000, big.data(), big.size());  // more than the storage asked for
    std::vector<unsigned char> back(big.size());
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(big.size()), back.data());
    EXPECT_EQ(back, big);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteBuffers(1, &buf);
}

TEST(Particles, StoppingEmissionLetsTheLastOnesDie) {
    ParticleSystem ps(ember_params());
    glm::mat4 world(1.0f);
    ps.update(0.0f, world);
    ps.params.emitting = false;
    for (int i = 0; i < 50; ++i) ps.update(0.1f, world);
    EXPECT_TRUE(ps.particles().empty());
}

TEST(Particles, BadParamsAreSafe) {
    ParticleEmitterParams p;
    p.amount = -5;
    p.lifetime = std::nanf("");
    p.direction = {0, 0, 0};
    ParticleSystem ps(p);
    ps.update(std::nanf(""), glm::mat4(1));
    ps.update(-1.0f, glm::mat4(1));
    EXPECT_TRUE(ps.particles().empty());
}

} // namespace
