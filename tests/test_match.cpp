// Whole matches in a headless scene: the fresh build, the cached map, the sound pool, a
// freed bot, and every way of ending, each paying exactly once.
#include <gtest/gtest.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include "battle/bot.h"
#include "battle/hud.h"
#include "battle/match.h"
#include "battle/minimap.h"
#include "battle/player.h"
#include "platform/os.h"
#include "platform/random.h"
#include "platform/scene_tree.h"
#include "shell/game.h"
#include "shell/profile.h"
#include "shell/ui.h"

using namespace game;
using plat::vec3;

namespace {

constexpr double STEP = 1.0 / 60.0;

struct MatchScene : ::testing::Test {
    std::unique_ptr<plat::SceneTree> tree;
    Game* g = nullptr;
    std::string save;
    int exits = 0, exits_again = 0;

    void SetUp() override {
        plat::set_cmdline_args({});
        save = ::testing::TempDir() + "match_profile_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json";
        std::filesystem::remove(save);
        tree = std::make_unique<plat::SceneTree>();
        auto game = std::make_unique<Game>();
        game->SAVE_PATH = save;
        g = tree->root()->add_child(std::move(game));
        g->selected_map = 0;
    }
    void TearDown() override { tree.reset(); }

    Match* match(const std::string& demo = "") {
        auto m = std::make_unique<Match>();
        m->demo_mode = demo;
        Match* raw = tree->root()->add_child(std::move(m));
        raw->exit_to_lobby.connect([this](bool again) { ++exits; exits_again += again ? 1 : 0; }, raw);
        return raw;
    }
    void steps(int n) { for (int i = 0; i < n; ++i) tree->iteration(STEP); }
    PlayerProfile saved() const {
        PlayerProfile p;
        load_profile_file(save, p);
        return p;
    }
    // A landed player on the ground, out of the zone's and the bots' way.
    static void settle(Match* m) {
        m->player->land();
        for (Bot* b : m->live_bots()) b->set_physics_process(false);
    }
};

} // namespace

TEST_F(MatchScene, AFreshMatch) {
    Match* m = match();
    steps(1);
    ASSERT_TRUE(m->world);
    EXPECT_EQ(m->world->name(), "MatchWorld");
    EXPECT_EQ(m->zone_radius, 160.0f);
    EXPECT_EQ(m->zone_mesh->scale(), vec3(160, 1, 160));
    EXPECT_FALSE(m->zone_mesh->cast_shadow);
    ASSERT_TRUE(m->player);
    EXPECT_TRUE(m->player->drop_phase);
    EXPECT_NEAR(m->player->global_position().y, 74.0f, 0.5f);
    EXPECT_EQ(m->bots.size(), 7u);
    EXPECT_EQ(m->alive_bots, 7);
    EXPECT_EQ(m->live_bots().size(), 7u);
    ASSERT_TRUE(m->hud && m->hud_layer && m->overlay);
    EXPECT_EQ(m->hud_layer->layer, 5);
    EXPECT_EQ(m->hud->left_text(), "8");
    EXPECT_EQ(m->player->world.get(), static_cast<ActorWorld*>(m));
    for (Bot* b : m->live_bots()) EXPECT_EQ(b->world.get(), static_cast<ActorWorld*>(m));
    EXPECT_FALSE(m->city_rects.empty());
}

TEST_F(MatchScene, TwoMatchesOnOneMapPlaceTheBotsAlike) {
    Match* a = match();
    std::vector<vec3> first;
    for (Bot* b : a->live_bots()) first.push_back(b->global_position());
    a->queue_free();
    steps(1);
    Match* b = match();
    ASSERT_EQ(b->live_bots().size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(b->live_bots()[i]->global_position(), first[i]) << i;
}

TEST_F(MatchScene, AnotherMatchTakesOverTheMapAndOneAfterTheLobbyRebuildsIt) {
    Match* a = match();
    EXPECT_FALSE(a->map_reused);
    auto* rec = g->meta_as<std::shared_ptr<MapRecord>>("mapdata_0");
    ASSERT_TRUE(rec && *rec && (*rec)->root);
    EXPECT_EQ((*rec)->root->parent(), a->world);
    plat::Node3D* map_node = (*rec)->root.get();
    // "again": the new match is made while the old one is still there.
    a->queue_free();
    Match* b = match();
    EXPECT_TRUE(b->map_reused);
    steps(1);
    // The map survived the old match and now lives in the new world.
    ASSERT_TRUE((*rec)->root);
    EXPECT_EQ((*rec)->root.get(), map_node);
    EXPECT_EQ((*rec)->root->parent(), b->world);
    // Through the lobby: the match is gone before the next one is made.
    b->queue_free();
    steps(1);
    EXPECT_FALSE((*rec)->root);
    Match* c = match();
    EXPECT_FALSE(c->map_reused);
    auto* rec2 = g->meta_as<std::shared_ptr<MapRecord>>("mapdata_0");
    ASSERT_TRUE(rec2 && *rec2 && (*rec2)->root);
    EXPECT_EQ((*rec2)->root->parent(), c->world);
}

// The city's paving is drawn top down once the player stands on the ground (hidden layers are
// not shaded), bottom up while it drops (from high up, layers a few centimetres apart tie in
// depth), and a match that takes the map over starts bottom up again. What counts is the
// eye's height: the player's camera, or another one looking from the sky.
TEST_F(MatchScene, ThePavingGoesTopDownOnceThePlayerHasLanded) {
    Match* a = match();
    steps(1);
    ASSERT_TRUE(a->paving);
    plat::MeshInstance3D* paved = a->paving.get();
    ASSERT_TRUE(paved->mesh && !paved->mesh->surfaces.empty());
    const std::vector<uint32_t> built = paved->mesh->surfaces[0].indices;
    auto first_height = [&] {
        const plat::Surface& s = paved->mesh->surfaces[0];
        return (s.positions[s.indices[0]].y + s.positions[s.indices[1]].y + s.positions[s.indices[2]].y) / 3.0f;
    };
    float highest = -1e9f;
    for (size_t t = 0; t + 2 < built.size(); t += 3) {
        const plat::Surface& s = paved->mesh->surfaces[0];
        highest = std::max(highest, (s.positions[built[t]].y + s.positions[built[t + 1]].y + s.positions[built[t + 2]].y) / 3.0f);
    }
    EXPECT_TRUE(a->player->drop_phase);
    EXPECT_EQ(paved->mesh->surfaces[0].indices, built);
    settle(a);
    steps(1);
    EXPECT_FALSE(a->paving_top_down);  // landed, but still high up
    a->player->set_global_position(vec3(0, 1, 0));
    steps(1);
    EXPECT_TRUE(a->paving_top_down);
    EXPECT_FLOAT_EQ(first_height(), highest);
    EXPECT_EQ(paved->mesh->surfaces[0].indices.size(), built.size());
    // "again": the next match takes the map over while its player is still in the sky.
    a->queue_free();
    Match* b = match();
    steps(1);
    ASSERT_TRUE(b->map_reused);
    ASSERT_EQ(b->paving.get(), paved);
    EXPECT_EQ(paved->mesh->surfaces[0].indices, built);
}

// The desert's sand layers are their own mesh and go top down the same way.
TEST_F(MatchScene, TheDesertsSandLayersGoTopDownOnceThePlayerHasLanded) {
    g->selected_map = 1;
    Match* m = match();
    steps(1);
    ASSERT_TRUE(m->paving);
    EXPECT_EQ(m->paving->name(), "DesertGround");
    EXPECT_FALSE(m->paving->cast_shadow);
    EXPECT_FALSE(m->paving_top_down);
    settle(m);
    m->player->set_global_position(vec3(0, 1, 20));
    steps(1);
    EXPECT_TRUE(m->paving_top_down);
    // A view from high above over the landed player: bottom up again.
    auto* top = m->add<plat::Camera3D>("TopCam");
    top->set_position(vec3(0, 210, 165));
    top->make_current();
    steps(1);
    EXPECT_FALSE(m->paving_top_down);
}

TEST_F(MatchScene, NinePlaySfxCallsWrapToTheFirstPlayer) {
    Match* m = match();
    const int before = m->sfx_next;
    for (int i = 0; i < 9; ++i) m->play_sfx("no_such_sound");
    EXPECT_EQ(m->sfx_next - before, 9);
    EXPECT_EQ(sfx_player(m->sfx_next - 1), sfx_player(before));
}

TEST_F(MatchScene, TheZoneHurtsOnlyTheLandedPlayerAfter25s) {
    Match* m = match();
    settle(m);
    m->player->set_global_position(vec3(0, 0.2f, 0));
    m->player->hp = 1000.0f;
    m->player->set_physics_process(false);
    const float hp0 = m->player->hp;
    for (int i = 0; i < 60 * 24; ++i) m->_zone_tick(float(STEP));
    EXPECT_EQ(m->player->hp, hp0);
    EXPECT_EQ(m->zone_radius, 160.0f);
    // Outside: 9 a second before armour.
    m->zone_shrink_t = 30.0f;
    m->player->set_global_position(vec3(170, 0.2f, 0));
    for (int i = 0; i < 60; ++i) m->_zone_tick(float(STEP));
    EXPECT_NEAR(hp0 - m->player->hp, armour_reduced(9.0f, m->player->armor), 0.05f);
    EXPECT_NEAR(m->zone_radius, 160.0f - 1.1f, 0.01f);   // shrinking from where it stood
    EXPECT_EQ(m->zone_mesh->scale().x, m->zone_radius);
    EXPECT_TRUE(m->hud->zone_warning_visible());
    // Bots are never hurt by it.
    for (Bot* b : m->live_bots()) EXPECT_EQ(b->hp, b->last_hp);
}

TEST_F(MatchScene, AFreedBotLeavesAnEmptyEntryAndNothingDangles) {
    Match* m = match();
    steps(2);
    Bot* b = m->live_bots()[0];
    b->queue_free();
    steps(2);
    EXPECT_FALSE(m->bots[0]);
    EXPECT_EQ(m->live_bots().size(), 6u);
    m->_move_bot_to(0, vec3(1, 0.2f, 1));   // an empty entry moves nothing
    steps(30);                              // HUD, minimap and the other bots go on
    EXPECT_EQ(m->hud->minimap->bots.size(), 6u);
}

TEST_F(MatchScene, ClearingTheBotsGoesThroughTheMatch) {
    Match* m = match("city");
    steps(2);
    std::vector<plat::Ref<Bot>> held(m->bots.begin(), m->bots.end());
    m->clear_bots();
    EXPECT_TRUE(m->bots.empty());
    EXPECT_TRUE(m->live_bots().empty());
    EXPECT_EQ(m->alive_bots, 0);
    EXPECT_EQ(m->hud->left_text(), "1");
    EXPECT_TRUE(m->hud->minimap->bots.empty());
    EXPECT_TRUE(tree->get_nodes_in_group("bots").empty());   // gone from the group at once
    steps(30);                                                 // HUD, minimap and player go on
    for (const plat::Ref<Bot>& b : held) EXPECT_FALSE(b);     // freed at the end of that frame
    EXPECT_TRUE(m->hud->minimap->bots.empty());
    EXPECT_EQ(m->hud->left_text(), "1");
    EXPECT_EQ(m->kills, 0);
    EXPECT_FALSE(m->over);
}

TEST_F(MatchScene, VictoryPaysOnceWhateverFollows) {
    Match* m = match("victory");
    steps(100);   // past 1.5 s: every bot falls to the player
    ASSERT_TRUE(m->over);
    EXPECT_EQ(m->kills, 7);
    EXPECT_EQ(g->last_result.win, true);
    EXPECT_EQ(g->last_result.kills, 7);
    EXPECT_EQ(g->last_result.coins, 435);
    const PlayerProfile once = saved();
    EXPECT_EQ(once.matches, 1);
    EXPECT_EQ(once.wins, 1);
    EXPECT_EQ(once.coins, PlayerProfile().coins + 435);
    // A death after the win, leaving, the pause button and both result buttons twice.
    m->player->take_damage(5000, plat::Ref<plat::Object>());
    m->_on_player_died();
    m->_finish(false);
    m->_leave_match();
    m->_open_pause();
    m->_on_again();
    m->_on_again();
    m->_on_lobby();
    steps(5);
    const PlayerProfile after = saved();
    EXPECT_EQ(after.matches, 1);
    EXPECT_EQ(after.coins, once.coins);
    EXPECT_EQ(after.xp, once.xp);
    EXPECT_EQ(after.mission_progress, once.mission_progress);
    EXPECT_TRUE(g->last_result.win);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(exits_again, 1);
    // The result screen is the only panel: the pause card did not open.
    EXPECT_EQ(m->overlay->child_count(), 1);
}

TEST_F(MatchScene, DefeatPaysOnceAndTheLastBotFallingBehindTheResultCountsNothing) {
    Match* m = match("defeat");
    steps(100);
    ASSERT_TRUE(m->over);
    EXPECT_FALSE(g->last_result.win);
    EXPECT_EQ(g->last_result.coins, 40);
    EXPECT_FALSE(m->hud->visible);
    const PlayerProfile once = saved();
    EXPECT_EQ(once.matches, 1);
    EXPECT_EQ(once.wins, 0);
    // Behind the result screen the player's last shots down every bot.
    for (Bot* b : m->live_bots()) b->take_damage(500, plat::Ref<plat::Object>(m->player.get()));
    steps(2);
    EXPECT_EQ(m->alive_bots, 0);
    const PlayerProfile after = saved();
    EXPECT_EQ(after.matches, 1);
    EXPECT_EQ(after.wins, 0);
    EXPECT_EQ(after.coins, once.coins);
    EXPECT_FALSE(g->last_result.win);
    EXPECT_EQ(g->last_result.coins, 40);
}

TEST_F(MatchScene, LeavingThroughThePauseCardCountsOnceAndEndsTheMatch) {
    Match* m = match();
    steps(2);
    settle(m);
    m->kills = 3;
    const MatchResult before = g->last_result;
    m->_open_pause();
    EXPECT_EQ(m->overlay->child_count(), 1);
    m->_confirm_leave();
    EXPECT_EQ(m->overlay->child_count(), 2);
    const int saves0 = g->saves_done;
    m->_leave_match();
    EXPECT_TRUE(m->over);
    EXPECT_EQ(g->saves_done, saves0 + 1);
    // A fall in the same frame and a second "yes" count nothing more.
    m->player->take_damage(5000, plat::Ref<plat::Object>());
    m->_leave_match();
    steps(2);
    const PlayerProfile p = saved();
    EXPECT_EQ(p.matches, 1);
    EXPECT_EQ(p.mission_progress[1], PlayerProfile().mission_progress[1] + 1);
    EXPECT_EQ(p.mission_progress[4], PlayerProfile().mission_progress[4]);
    EXPECT_EQ(p.coins, PlayerProfile().coins);
    EXPECT_EQ(p.wins, 0);
    EXPECT_EQ(g->last_result.coins, before.coins);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(exits_again, 0);
}

TEST_F(MatchScene, PauseCardNoAndBack) {
    Match* m = match();
    steps(2);
    m->_open_pause();
    m->_confirm_leave();
    DialogLayer* d = dynamic_cast<DialogLayer*>(m->overlay->child(1));
    ASSERT_NE(d, nullptr);
    d->no()->pressed.emit();
    steps(1);
    EXPECT_EQ(m->overlay->child_count(), 1);   // the card shows again
    m->_close_pause();
    steps(1);
    EXPECT_EQ(m->overlay->child_count(), 0);
    EXPECT_FALSE(m->over);
    EXPECT_EQ(exits, 0);
}

TEST_F(MatchScene, ThePlayerCanStillFallWhileThePauseCardIsUp) {
    Match* m = match();
    steps(2);
    settle(m);
    m->_open_pause();
    m->player->take_damage(5000, plat::Ref<plat::Object>());
    EXPECT_TRUE(m->over);
    EXPECT_FALSE(g->last_result.win);
    EXPECT_EQ(m->overlay->child_count(), 2);   // the result screen above the card
    EXPECT_EQ(saved().matches, 1);
}

TEST_F(MatchScene, DemoCityStandsThePlayerAndFiresBriefly) {
    Match* m = match("city");
    steps(1);
    EXPECT_FALSE(m->player->drop_phase);
    EXPECT_FALSE(m->player->parachute);
    int firing_frames = 0;
    for (int i = 0; i < 120; ++i) {
        steps(1);
        firing_frames += m->player->firing ? 1 : 0;
    }
    EXPECT_NEAR(firing_frames, 18, 2);   // 1.2 s < t < 1.5 s
    EXPECT_NEAR(m->player->global_position().x, 6.0f, 0.3f);
    EXPECT_NEAR(m->player->global_position().z, 26.0f, 0.3f);
}

TEST_F(MatchScene, DemoStripKeepsTheStagingButStopsTheScript) {
    Match* m = match("city");
    steps(1);
    m->demo_mode = "strip";
    int firing_frames = 0;
    for (int i = 0; i < 120; ++i) {
        steps(1);
        firing_frames += m->player->firing ? 1 : 0;
    }
    EXPECT_EQ(firing_frames, 0);
    EXPECT_NEAR(m->player->global_position().x, 6.0f, 0.3f);
}

TEST_F(MatchScene, QualityProbeAt44FramesASecond) {
    Match* m = match();
    testing::internal::CaptureStdout();
    m->_apply_quality(44.0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("QUALITY fps=44.0 atlas=1024 splits=2"), std::string::npos) << out;
    int lights = 0;
    std::function<void(plat::Object*)> visit = [&](plat::Object* o) {
        if (auto* l = dynamic_cast<plat::DirectionalLight3D*>(o)) {
            ++lights;
            EXPECT_EQ(l->light.shadow_splits, 2);
            EXPECT_EQ(l->light.max_distance, 42.0f);
        }
        for (plat::Object* c : o->children()) visit(c);
    };
    visit(m->world);
    EXPECT_GE(lights, 1);
}
