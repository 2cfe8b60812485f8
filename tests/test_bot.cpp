// Bots in a headless scene: the set-up, a fight to the fall, weak handles to freed
// opponents and matches, and the start raised onto the island's ground.
#include <gtest/gtest.h>
#include <cmath>
#include <memory>
#include <string>
#include <vector>
#include "art/island.h"
#include "battle/bot.h"
#include "battle/player.h"
#include "characters/anim_rig.h"
#include "characters/character.h"
#include "platform/os.h"
#include "platform/physics_nodes.h"
#include "platform/random.h"
#include "platform/scene_tree.h"
#include "shell/game.h"

using namespace game;
using plat::vec3;

namespace {

constexpr double STEP = 1.0 / 60.0;

// Stands in for the match: counts what the bots ask of it.
struct FakeMatch : plat::Node3D, ActorWorld {
    int sfx = 0, tracers = 0;
    std::string last_sfx;
    float last_db = 0;
    void play_sfx(const std::string& name, float db) override { ++sfx; last_sfx = name; last_db = db; }
    void tracer(const vec3&, const vec3&) override { ++tracers; }
};

struct BotScene : ::testing::Test {
    std::unique_ptr<plat::SceneTree> tree;
    Game* g = nullptr;
    FakeMatch* match = nullptr;

    void SetUp() override {
        plat::set_cmdline_args({});
        tree = std::make_unique<plat::SceneTree>();
        g = tree->root()->add_child(std::make_unique<Game>());
        g->selected_map = 0;
        plat::global_rng().set_seed(20240611);
        match = tree->root()->add<FakeMatch>();
    }
    void TearDown() override { tree.reset(); }

    void floor(float half = 60.0f) {
        auto body = std::make_unique<plat::StaticBody3D>("Floor");
        body->boxes.push_back({glm::translate(glm::mat4(1.0f), vec3(0, -0.5f, 0)), vec3(half, 0.5f, half)});
        match->add_child(std::move(body));
    }
    void wall(const vec3& centre, const vec3& half) {
        auto body = std::make_unique<plat::StaticBody3D>("Wall");
        body->boxes.push_back({glm::translate(glm::mat4(1.0f), centre), half});
        match->add_child(std::move(body));
    }
    Bot* bot(const vec3& at, int hero = 0, ActorWorld* world = nullptr) {
        auto b = std::make_unique<Bot>();
        b->setup(hero_at(g->heroes, hero), nullptr);
        b->world = world ? dynamic_cast<plat::Object*>(world) : static_cast<plat::Object*>(match);
        Bot* raw = match->add_child(std::move(b));
        raw->place(at);
        return raw;
    }
    void steps(int n) { for (int i = 0; i < n; ++i) tree->iteration(STEP); }
};

} // namespace

TEST_F(BotScene, SetUpBuildsTheVisibleBodyAndJoinsTheGroup) {
    Bot* b = bot(vec3(0, 0, 0), 3);
    ASSERT_TRUE(b->model && b->ch && b->rig && b->gun && b->shadow && b->muzzle_light);
    EXPECT_EQ(b->hp, float(hero_at(g->heroes, 3).hp));
    EXPECT_GE(b->skill, 0.75f);
    EXPECT_LE(b->skill, 1.25f);
    EXPECT_TRUE(b->is_in_group("bots"));
    EXPECT_EQ(tree->get_nodes_in_group("bots"), (std::vector<plat::Object*>{b}));
    EXPECT_FLOAT_EQ(b->model->position().y, Bot::FIGURE_Y);
    EXPECT_EQ(b->ch->parent(), b->model.get());
    EXPECT_NEAR(b->ch->position().y, 0.1925f, 1e-6f);
    EXPECT_NEAR(std::fabs(b->ch->rotation_degrees().y), 180.0f, 1e-4f);
    EXPECT_EQ(b->ch->app.gender, 0);
    EXPECT_EQ(b->ch->app.height, 1);
    // Only the human, the rifle and the blob shadow show; nothing of the figure casts shadows
    // but the rifle.
    for (plat::Object* c : b->model->children()) {
        auto* n = dynamic_cast<plat::Node3D*>(c);
        ASSERT_NE(n, nullptr);
        bool shown = n == b->ch.get() || n == b->gun.get() || n == b->shadow.get();
        EXPECT_EQ(n->visible, shown) << n->name();
    }
    EXPECT_FALSE(b->ch->shadow->visible);
    int casting = 0;
    std::vector<plat::Object*> todo{b->model.get()};
    while (!todo.empty()) {
        plat::Object* o = todo.back();
        todo.pop_back();
        if (auto* mi = dynamic_cast<plat::MeshInstance3D*>(o); mi && mi->cast_shadow) {
            EXPECT_TRUE(b->gun->is_ancestor_of(mi)) << mi->name();
            ++casting;
        }
        for (plat::Object* c : o->children()) todo.push_back(c);
    }
    EXPECT_GT(casting, 0);
    // The rifle's barrel (its -z) points along (0.45, 0.8, 0.35), at 0.85 of its size.
    glm::mat3 gb(b->gun->transform());
    vec3 barrel = -gb[2] / glm::length(gb[2]);
    EXPECT_NEAR(glm::dot(barrel, glm::normalize(vec3(0.45f, 0.8f, 0.35f))), 1.0f, 1e-5f);
    EXPECT_NEAR(glm::length(gb[0]), 0.85f, 1e-5f);
    EXPECT_NEAR(b->muzzle_light->light.range, 7.0f, 1e-6f);
    EXPECT_FLOAT_EQ(b->muzzle_light->light.energy, 0.0f);
    // The capsule stands the figure's soles on the floor: its foot 0.1475 m above the origin.
    EXPECT_NEAR(b->bottom_offset(), 0.1475f, 1e-6f);
}

TEST_F(BotScene, StandsOnTheFloorLikeThePlayer) {
    floor();
    Bot* b = bot(vec3(3, 0.2f, 4));
    steps(90);
    EXPECT_TRUE(b->on_floor);
    // Soles on the floor: the origin lies 0.1475 m below it, the blob shadow 0.165 m above.
    EXPECT_NEAR(b->global_position().y, -Bot::FOOT_Y, 0.01f);
    EXPECT_NEAR(b->shadow->global_position().y - b->global_position().y, 0.165f, 1e-4f);
}

TEST_F(BotScene, TwoBotsFightUntilOneFalls) {
    floor();
    Bot* a = bot(vec3(-4, 0, 0), 0);
    Bot* b = bot(vec3(4, 0, 0), 1);
    plat::Ref<Bot> ra(a), rb(b);
    int deaths = 0;
    Bot* fallen = nullptr;
    plat::Ref<plat::Object> killer;
    for (Bot* x : {a, b})
        x->died.connect([&](Bot* who, plat::Ref<plat::Object> from) { ++deaths; fallen = who; killer = from; });

    bool saw_each_other = false;
    int frames = 0;
    while (deaths == 0 && frames < 60 * 400) {
        tree->iteration(STEP);
        ++frames;
        if (a->target.get() == b && b->target.get() == a) saw_each_other = true;
    }
    ASSERT_EQ(deaths, 1) << "nobody fell in 400 s";
    EXPECT_TRUE(saw_each_other);
    Bot* survivor = fallen == a ? b : a;
    EXPECT_EQ(killer.get(), survivor);
    EXPECT_FALSE(fallen->alive);
    EXPECT_LE(fallen->hp, 0.0f);
    EXPECT_FALSE(fallen->is_in_group("bots"));
    EXPECT_EQ(tree->get_nodes_in_group("bots"), (std::vector<plat::Object*>{survivor}));
    // Nothing hits a fallen bot any more.
    const vec3 fo = fallen->global_position();
    plat::SceneRayHit through = plat::intersect_ray(fo + vec3(-3, 1, 0), fo + vec3(3, 1, 0));
    EXPECT_TRUE(!through.hit || through.collider != fallen);
    EXPECT_NEAR(fallen->model->rotation_degrees().z, 84.0f, 1e-4f);
    EXPECT_NEAR(fallen->model->position().y, 0.3f, 1e-6f);
    EXPECT_GT(match->tracers, 0);
    EXPECT_GT(match->sfx, 0);
    EXPECT_EQ(match->last_sfx, "hit");
    EXPECT_FLOAT_EQ(match->last_db, -20.0f);

    // Hits on the fallen bot do nothing, and it sends nothing again.
    float hp = fallen->hp;
    fallen->take_damage(50.0f, plat::Ref<plat::Object>(survivor));
    EXPECT_FLOAT_EQ(fallen->hp, hp);

    // The survivor drops its fallen target at once and stops fighting.
    steps(1);
    EXPECT_FALSE(survivor->target);

    // Freed 2.6 s after the fall, not before.
    steps(150);
    EXPECT_TRUE(fallen == a ? bool(ra) : bool(rb));
    steps(12);
    EXPECT_FALSE(fallen == a ? bool(ra) : bool(rb));
    EXPECT_FALSE(survivor->target);
    EXPECT_EQ(deaths, 1);
    steps(60);
    EXPECT_TRUE(survivor->alive);
}

TEST_F(BotScene, ABotFreedBySomeoneElseLeavesNoDanglingTarget) {
    floor();
    Bot* a = bot(vec3(0, 0, 0), 0);
    Bot* b = bot(vec3(0, 0, -30), 1);
    int deaths = 0;
    a->died.connect([&](Bot*, plat::Ref<plat::Object>) { ++deaths; });
    b->died.connect([&](Bot*, plat::Ref<plat::Object>) { ++deaths; });
    steps(5);
    ASSERT_EQ(a->target.get(), b);
    b->queue_free();   // a capture mode clears the stage
    steps(1);
    EXPECT_FALSE(a->target);
    EXPECT_TRUE(tree->get_nodes_in_group("bots") == std::vector<plat::Object*>{a});
    steps(120);
    EXPECT_TRUE(a->alive);
    EXPECT_FALSE(a->target);
    EXPECT_EQ(deaths, 0);
}

TEST_F(BotScene, AnOpponentBehindAWallIsNotFought) {
    floor();
    wall(vec3(0, 2, -10), vec3(6, 2, 0.3f));
    Bot* a = bot(vec3(0, 0, 0), 0);
    Bot* b = bot(vec3(0, 0, -20), 1);
    steps(3);
    EXPECT_FALSE(a->target);
    EXPECT_FALSE(b->target);
    EXPECT_FALSE(a->_los_to(b));
    b->place(vec3(24, 0, -20));
    steps(3);
    EXPECT_EQ(a->target.get(), b);
}

TEST_F(BotScene, FreedPlayerAndMatchAreNeverTouched) {
    floor();
    auto* other = tree->root()->add<FakeMatch>();
    auto* p = match->add<Player>();
    p->set_position(vec3(0, 0, -6));
    Bot* a = bot(vec3(0, 0, 0), 0, other);
    a->setup(a->hero, p);
    Bot* b = bot(vec3(0, 0, -8), 1, other);
    (void)b;
    steps(120);
    EXPECT_GT(other->tracers, 0);
    p->queue_free();
    other->queue_free();
    steps(1);
    EXPECT_FALSE(a->player);
    EXPECT_FALSE(a->world);
    steps(240);   // fights on with nobody to tell
    EXPECT_FALSE(a->world);
    EXPECT_TRUE(!b->alive || a->target.get() == b);
}

TEST_F(BotScene, AStartBelowTheIslandGroundIsRaisedOntoIt) {
    g->selected_map = 2;
    auto ground = [&](float x, float z) { return Art::ground_h(g->terrain_grid, x, z); };
    // The top of the highest hill, where the ground lies well above 0.25 m.
    float x = 0, z = 0;
    for (const Art::IslandHill& h : Art::ISL_HILLS)
        if (ground(h.x, h.z) > ground(x, z)) { x = h.x; z = h.z; }
    const float gh = ground(x, z);
    ASSERT_GT(gh, 0.25f + Bot::FOOT_Y + 0.5f);
    // The ground as the island's collision does it, around the point.
    auto body = std::make_unique<plat::StaticBody3D>("TerrainBody");
    body->set_position(vec3(x, 0, z));
    body->height.width = body->height.depth = 21;
    for (int j = 0; j < 21; ++j)
        for (int i = 0; i < 21; ++i) body->height.heights.push_back(ground(x + float(i - 10), z + float(j - 10)));
    match->add_child(std::move(body));

    Bot* b = bot(vec3(x, 0.25f, z));
    EXPECT_NEAR(b->global_position().y, gh - Bot::FOOT_Y, 1e-5f);
    steps(90);
    EXPECT_TRUE(b->on_floor);
    const vec3 o = b->global_position();
    EXPECT_NEAR(o.y, ground(o.x, o.z) - Bot::FOOT_Y, 0.08f);
    // The blob shadow lies 5 mm above the ground under the bot.
    EXPECT_NEAR(b->shadow->global_position().y, ground(o.x, o.z) + 0.005f, 0.01f);

    // Moved below the ground from outside (set straight on the node): raised at its next step.
    b->set_global_position(vec3(x + 2, 0.25f, z + 1));
    steps(1);
    EXPECT_GE(b->global_position().y, ground(x + 2, z + 1) - Bot::FOOT_Y - 0.05f);

    // Off the island the start height is kept.
    g->selected_map = 0;
    b->place(vec3(x, 0.25f, z));
    EXPECT_FLOAT_EQ(b->global_position().y, 0.25f);
}
