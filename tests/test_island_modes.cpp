// The island checks' own parts, headless: a probe that meets nothing prints its miss value,
// the palm close-up without foliage says so and ends, the crown of a palm, and the match's
// water limit that turns a player wading out back.
#include <gtest/gtest.h>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include "art/art.h"
#include "battle/bot.h"
#include "battle/match.h"
#include "battle/player.h"
#include "diagnostics/island_stage.h"
#include "diagnostics/modes.h"
#include "diagnostics/run_context.h"
#include "bare_root.h"
#include "platform/os.h"
#include "platform/render/mesh_builder.h"
#include "platform/scene_tree.h"
#include "shell/game.h"

using namespace game;
using plat::vec3;

namespace {


struct IslandScene : ::testing::Test {
    std::unique_ptr<plat::SceneTree> tree;
    Game* g = nullptr;
    void SetUp() override {
        plat::set_cmdline_args({});
        tree = std::make_unique<plat::SceneTree>();
        tree->set_fixed_clock(true);
        auto game = std::make_unique<Game>();
        game->SAVE_PATH = ::testing::TempDir() + "island_modes_profile.json";
        std::filesystem::remove(game->SAVE_PATH);
        g = tree->root()->add_child(std::move(game));
    }
    void TearDown() override { tree.reset(); }
    void frames(int n) { for (int i = 0; i < n; ++i) tree->fixed_frame(false); }
};

plat::Task run_marked(plat::Task (*mode)(RunContext&), RunContext& ctx, bool& done) {
    co_await mode(ctx);
    done = true;
}

} // namespace

TEST(IslandStage, ARayThatMeetsNothingIsNone) {
    plat::SceneTree tree;   // an empty world
    EXPECT_FALSE(stage::ray_down(0, 0, 60, -20));
    EXPECT_FALSE(stage::ray_down_y(3, 4, 1, -1, stage::ALL_LAYERS));
    EXPECT_FALSE(stage::surf(0, 0, 0));
    EXPECT_EQ(stage::or_miss(stage::surf(0, 0, 0)), -999.0f);
    EXPECT_EQ(stage::or_miss(1.25f), 1.25f);
}

TEST(IslandStage, PalmCrownOfTheFoliage) {
    EXPECT_FALSE(stage::palm_crown(nullptr));
    plat::MeshInstance3D empty("Foliage");
    EXPECT_FALSE(stage::palm_crown(&empty));
    plat::MeshInstance3D fol("Foliage");
    plat::Surface s;
    // Two fronds of one palm round (10, 5), and one of another palm 30 m off.
    s.positions = {{10.5f, 4.0f, 5.0f}, {9.0f, 3.0f, 5.5f}, {11.0f, 6.5f, 4.0f}, {40.0f, 2.0f, 5.0f}, {9.5f, 7.0f, 6.0f}};
    fol.mesh = plat::mesh_from_surface(s);
    const auto c = stage::palm_crown(&fol);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->seed, vec3(40.0f, 2.0f, 5.0f));   // the first lowest vertex
    EXPECT_EQ(c->verts, 1);
    EXPECT_EQ(c->crown, vec3(40.0f, 2.0f, 5.0f));
    s.positions[3] = {40.0f, 8.0f, 5.0f};
    fol.mesh = plat::mesh_from_surface(s);
    const auto d = stage::palm_crown(&fol);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->seed, vec3(9.0f, 3.0f, 5.5f));
    EXPECT_EQ(d->verts, 4);
    EXPECT_NEAR(d->crown.x, 10.0f, 1e-5f);
    EXPECT_NEAR(d->crown.z, 5.125f, 1e-5f);
    EXPECT_EQ(d->crown.y, 7.0f);
}

TEST_F(IslandScene, ACollisionProbeThatMeetsNothingPrintsItsMissValue) {
    auto* p = tree->root()->add<Player>();
    p->set_collision_layer(0);   // nothing below and the player itself unseen
    p->set_global_position(vec3(0, 5, 0));
    testing::internal::CaptureStdout();
    stage::collider_probe(*p, {"Hero"});
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("PROBE py=5.0 collider=-999.0 "), std::string::npos) << out;
    EXPECT_NE(out.find(" dy_collider=1004.0 "), std::string::npos) << out;
    EXPECT_NE(out.find("SHAPE Collision y=0.9911 h=1.7 r=0.34\n"), std::string::npos) << out;
}

TEST_F(IslandScene, PalmCloseUpWithoutFoliageSaysSoAndEnds) {
    auto* root = tree->root()->add<BareRoot>();
    RunContext ctx(*root, "palmclose");
    bool done = false;
    tree->start(run_marked(modes::palmclose, ctx, done), root);
    frames(30);                                      // the island is built by now
    plat::Object* fol = tree->root()->find_child("Foliage", true);
    ASSERT_NE(fol, nullptr);
    fol->queue_free();
    testing::internal::CaptureStdout();
    for (int i = 0; i < 400 && !done; ++i) frames(1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(done);
    EXPECT_NE(out.find("PALM2 FAIL no foliage\n"), std::string::npos) << out.substr(0, 400);
    EXPECT_EQ(out.find("PALM2 seed="), std::string::npos);
}

// The match's water rule: wading out, the player is turned back within a push of where the
// sea floor falls below its limit, and never sinks below the floor of the sea.
TEST_F(IslandScene, WadingOutTurnsBackAtTheWaterLimit) {
    g->selected_map = 2;
    auto m = std::make_unique<Match>();
    m->demo_mode = "strip";
    Match* match = tree->root()->add_child(std::move(m));
    frames(2);
    Player* p = match->player.get();
    ASSERT_NE(p, nullptr);
    for (Bot* b : match->live_bots()) b->set_physics_process(false);
    float limit = 0.0f;   // the first x at z -30 where the sea floor falls below -1.1
    for (float x = 40.0f; x < 160.0f; x += 0.05f)
        if (Art::_island_h(x, -30.0f) <= -1.1f) {
            limit = x;
            break;
        }
    ASSERT_GT(limit, 40.0f);
    stage::place(*p, vec3(limit - 8.0f, Art::_island_h(limit - 8.0f, -30.0f) + 0.2f, -30.0f), 90.0f, true);
    p->speed_mul = 3.0f;
    float farthest = 0.0f, lowest = 10.0f;
    for (int i = 0; i < 600; ++i) {
        p->move_input = plat::vec2(0.0f, 1.0f);
        p->stamina = 100.0f;
        frames(1);
        farthest = std::max(farthest, p->global_position().x);
        lowest = std::min(lowest, p->global_position().y);
    }
    EXPECT_GT(farthest, limit - 0.5f);          // it did wade out
    EXPECT_LT(farthest, limit + 0.6f);          // and was turned back there
    EXPECT_GE(lowest, -0.55f);
    EXPECT_GT(Art::_island_h(p->last_dry.x, p->last_dry.z), -1.1f);
}
