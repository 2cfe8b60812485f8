// The player in a small scene (a floor, a few boxes, no match): its build, cameras, shots,
// knife, damage, death, drop, emotes, and the slope table for its body's floor contact.
#include <gtest/gtest.h>
#include <cmath>
#include <memory>
#include <string>
#include <vector>
#include <glm/gtc/matrix_transform.hpp>
#include "art/island.h"
#include "battle/player.h"
#include "characters/character.h"
#include "platform/assets.h"
#include "platform/os.h"
#include "platform/physics_nodes.h"
#include "platform/scene_tree.h"
#include "platform/ui/widgets.h"
#include "shell/game.h"
#include "tests/floor_scene.h"

using namespace game;
using namespace plat;

namespace {

// Builds a real Player in a small scene tree and checks what the rules do once nodes, physics and
// cameras are attached. The fixture opens a floor scene, spawn adds the player and keeps the text
// its build prints, and tests then advance time either through the whole tree or by calling the
// player's physics step alone. Targets record the damage that reaches them, and FakeMatch records
// the sounds and tracers the player asks for. The tree owns the nodes, so the raw pointers held by
// tests are good only until a queued free is carried out or the tree is reset.
constexpr float DT = 1.0f / 60.0f;
// The body's bottom is 0.9911 - 1.7 / 2 = 0.1411 m above the player's origin, so on a floor at 0
// the origin rests at -0.1411. Heights for spawning and standing must include this offset.
const float STAND_Y = -(Player::BODY_CENTRE_Y - Player::BODY_HEIGHT * 0.5f);   // origin on a floor at 0

// Something that can be hit, standing in the world as a box.
class Target : public StaticBody3D, public Hittable {
public:
    // The box is centred on the node and half holds half-extents, so vec3(2, 2, 0.2) makes a plate
    // 4 m wide and high and 0.4 m thick.
    explicit Target(vec3 half) : StaticBody3D("Target") { boxes.push_back({mat4(1.0f), half}); }
    float taken = 0.0f;
    int hits = 0;
    // Kept for comparing identity only; these pointers do not keep the attacker alive.
    std::vector<Object*> froms;
    void take_damage(float amount, Ref<Object> from) override {
        taken += amount;
        ++hits;
        froms.push_back(from.get());
    }
};

// What a match would answer.
class FakeMatch : public Node3D, public ActorWorld {
public:
    FakeMatch() : Node3D("FakeMatch") {}
    std::vector<std::pair<std::string, float>> sounds;
    int tracers = 0;
    void play_sfx(const std::string& name, float db) override { sounds.push_back({name, db}); }
    void tracer(const vec3&, const vec3&) override { ++tracers; }
};

// p does not own the player. A test that spawns again overwrites it, so the earlier player must be
// queued for freeing first if it should not stay in the scene.
struct PlayerScene : ::testing::Test, FloorScene {
    Player* p = nullptr;
    std::string build_log;

    void SetUp() override { open(60.0f); }
    // Frees the nodes while the fixture's other members still exist.
    void TearDown() override { tree.reset(); }

    // setup and the position come before add_child because the build runs while the node is being
    // added, which is also why the capture of stdout encloses just that call.
    Player* spawn(int hero_index = 0, int cam_mode = 0, vec3 at = vec3(0, STAND_Y, 0)) {
        auto pl = std::make_unique<Player>();
        pl->setup(hero_at(g->heroes, hero_index), cam_mode, 1.0f);
        pl->set_position(at);
        testing::internal::CaptureStdout();
        p = world->add_child(std::move(pl));
        build_log = testing::internal::GetCapturedStdout();
        return p;
    }
    Target* target(vec3 at, vec3 half) {
        auto t = std::make_unique<Target>(half);
        t->set_position(at);
        return world->add_child(std::move(t));
    }
    // Runs the whole tree, including the carrying out of queued frees. step() below moves the
    // player alone, so tests that count shots or timers use it, and tests that free nodes need
    // this one.
    void steps(int n) { for (int i = 0; i < n; ++i) tree->iteration(DT); }
    // Exactly one physics step per call.
    void step() { p->_physics_process(DT); }
};

} // namespace

TEST_F(PlayerScene, BuildsInFullWithoutAMatch) {
    spawn();
    EXPECT_NE(build_log.find("DIAG collider=cylinder r=0.34 h=1.7 at_y=0.9911 bottom_above_origin=0.1411"),
              std::string::npos) << build_log;
    EXPECT_NE(build_log.find("GUNASSERT ok length="), std::string::npos);
    EXPECT_NE(build_log.find("GUNSIZE metres="), std::string::npos);
    EXPECT_TRUE(p->is_in_group("player"));
    // No match has been assigned, so the build has to manage without one.
    EXPECT_FALSE(p->world);
    for (bool ok : {bool(p->model), bool(p->ch), bool(p->rig), bool(p->shadow), bool(p->pivot), bool(p->cam),
                    bool(p->gun_fp), bool(p->knife), bool(p->muzzle), bool(p->flash), bool(p->gun2),
                    bool(p->gun_flash), bool(p->uw_rect), bool(p->strap_f), bool(p->strap_b)})
        EXPECT_TRUE(ok);
    EXPECT_TRUE(p->cam->is_current());
    EXPECT_FLOAT_EQ(p->cam->fov, 68.0f);
    EXPECT_EQ(p->hp, float(g->heroes[0].hp));
    EXPECT_EQ(p->armor, g->heroes[0].armor);
    EXPECT_FALSE(p->gun_fp->visible);
    EXPECT_FALSE(p->knife->visible);
    EXPECT_TRUE(p->model->visible);
    EXPECT_EQ(p->cam->position(), Player::CAM_TP);
    EXPECT_FALSE(p->gun_flash->visible);
    // The underwater overlay exists from the start but is fully transparent.
    EXPECT_EQ(p->uw_rect->color.a, 0.0f);
    // The view models draw on their own layer, with their own light.
    auto* part = dynamic_cast<MeshInstance3D*>(p->gun_fp->child(0));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->layers, 2u);
    // These checks depend on the avatar's asset being present. When it is, the avatar replaces the
    // procedural human, which stays built but hidden, and the carried rifle hangs from the
    // avatar's hand socket and not from the model.
    if (asset_exists(g->rb_path(g->heroes[0].rb))) {
        ASSERT_TRUE(p->rbody);
        EXPECT_FALSE(p->ch->visible);
        EXPECT_TRUE(p->skel);
        EXPECT_NE(build_log.find("CLIPS body=" + g->heroes[0].rb), std::string::npos);
        EXPECT_TRUE(p->gun_socket);
        EXPECT_EQ(p->gun2->parent(), static_cast<Object*>(p->gun_socket.get()));
    }
}

TEST_F(PlayerScene, WithoutAnAvatarBodyTheHumanShows) {
    HeroRow h = g->heroes[0];
    h.rb = "";
    h.id = "";
    // Built by hand and not with spawn, which takes an unchanged row from g->heroes.
    auto pl = std::make_unique<Player>();
    pl->setup(h, 0, 1.0f);
    testing::internal::CaptureStdout();
    p = world->add_child(std::move(pl));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("RBODY missing body for ?"), std::string::npos);
    EXPECT_FALSE(p->rbody);
    EXPECT_TRUE(p->ch->visible);
    EXPECT_EQ(p->gun2->parent(), static_cast<Object*>(p->model.get()));
    // Starts from the defaults and overrides the listed keys, so a key missing from the list is
    // expected to keep its default.
    Appearance want = Character::defaults();
    for (auto [key, v] : {std::pair{"gender", 0}, {"face", 2}, {"hair", 1}, {"outfit", 2}, {"build", 2}, {"height", 1},
                          {"skin", 2}, {"color", 2}})
        want.set(key, v);
    EXPECT_EQ(p->ch->app, want);
    // This is the human's resting pose; the roll test below expects the tumble to return to it.
    EXPECT_EQ(p->ch->position(), vec3(0, 0.1925f, 0));
    EXPECT_EQ(p->ch->rotation_degrees(), vec3(0, 180, 0));
}

// The view model depends on two things at once, the weapon and the camera mode. Third person hides
// both the rifle and the knife in front of the camera, and going back to first person must bring
// back the one that matches the current weapon.
TEST_F(PlayerScene, CameraModesAndViewModels) {
    spawn(0, 1);
    EXPECT_FALSE(p->model->visible);
    EXPECT_TRUE(p->gun_fp->visible);
    EXPECT_EQ(p->cam->position(), vec3(0.1f, 0.1f, -0.12f));
    for (int i = 0; i < 5; ++i) p->switch_weapon();      // to the knife
    EXPECT_EQ(p->weapon, 1);
    EXPECT_FALSE(p->gun_fp->visible);
    EXPECT_TRUE(p->knife->visible);
    p->toggle_cam();
    EXPECT_EQ(p->cam_mode, 0);
    EXPECT_FALSE(p->knife->visible);
    EXPECT_TRUE(p->model->visible);
    p->toggle_cam();
    EXPECT_TRUE(p->knife->visible);
}

TEST_F(PlayerScene, StandsOnTheFloorAndWalks) {
    // Spawned above the floor, so the first second covers the fall as well as the standing.
    spawn(0, 0, vec3(0, 1.0f, 0));
    steps(60);
    EXPECT_TRUE(p->on_floor);
    EXPECT_NEAR(p->position().y, STAND_Y, 0.01f);
    p->move_input = vec2(0, -1);
    steps(60);
    EXPECT_TRUE(p->on_floor);
    EXPECT_LT(p->position().z, -1.0f);
    EXPECT_NEAR(p->model->rotation_degrees().y, 0.0f, 1e-4f);
    // Past a full turn on purpose: model and camera pivot must take 400 as it is, not 40, because
    // yaw is not wrapped.
    p->yaw = 400.0f;
    steps(2);
    EXPECT_NEAR(p->model->rotation_degrees().y, 400.0f, 1e-3f);
    EXPECT_NEAR(p->pivot->rotation_degrees().y, 400.0f, 1e-3f);
}

// A hit of 6 at armour 0.24 takes 5.208 and leaves 94.792. The later 300 is reduced to 260.4,
// still more than what is left, and hp must stop at 0.
TEST_F(PlayerScene, DamageArmourAndDeath) {
    spawn();
    p->armor = 0.24f;
    p->hp = p->max_hp = 100.0f;
    std::vector<std::string> order;
    p->damaged.connect([&](float a) { order.push_back("damaged " + std::to_string(a)); });
    p->died.connect([&] { order.push_back("died"); });
    p->take_damage(6.0f, {});
    EXPECT_NEAR(p->hp, 100.0f - 5.208f, 1e-4f);
    EXPECT_GE(p->cam_shake, 1.4f);
    p->drop_phase = true;                 // hanging from the parachute: nothing happens
    p->take_damage(50.0f, {});
    EXPECT_NEAR(p->hp, 100.0f - 5.208f, 1e-4f);
    p->drop_phase = false;
    p->take_damage(300.0f, {});
    EXPECT_EQ(p->hp, 0.0f);
    EXPECT_FALSE(p->alive);
    // A second hit and a direct call to die() on a dead player must emit nothing, which leaves
    // three signals in all: two for damage, then one for the death. The fatal hit reports its
    // damage before the death.
    p->take_damage(10.0f, {});
    p->die();
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[1].rfind("damaged", 0), 0u);
    EXPECT_EQ(order[2], "died");
    EXPECT_NEAR(p->model->rotation_degrees().z, 82.0f, 1e-4f);
    EXPECT_NEAR(p->model->position().y, 0.35f, 1e-5f);
    EXPECT_EQ(p->cam->position(), vec3(0.4f, 2.2f, 4.2f));
    EXPECT_FALSE(p->firing);
    p->heal(20);
    EXPECT_EQ(p->hp, 20.0f);
}

TEST_F(PlayerScene, DeadBodyRestsOnTheGround) {
    spawn();
    steps(10);
    p->vel = vec3(5.5f, 0, 0);
    p->die();
    for (int i = 0; i < 300; ++i) {
        step();
        ASSERT_GT(p->vel.y, -1.0f) << "step " << i;
    }
    EXPECT_NEAR(p->position().y, STAND_Y, 0.02f);
    // 300 steps at 5.5 m/s would cover 27.5 m, so passing 20 shows that the floor does not brake a
    // dead body.
    EXPECT_GT(p->position().x, 20.0f);   // glided on
}

TEST_F(PlayerScene, ShotsHitWhatTheCameraAimsAt) {
    spawn(0, 1);
    auto* m = tree->root()->add_child(std::make_unique<FakeMatch>());
    p->world = m;
    steps(5);
    p->pitch = 0.0f;
    // A step must pass after the pitch is set so that the camera has turned before its position is
    // read for placing the target.
    steps(1);
    const vec3 eye = p->cam->global_position();
    Target* t = target(vec3(eye.x, eye.y, eye.z - 6.0f), vec3(2, 2, 0.2f));
    p->firing = true;
    // The trigger is down for exactly one step, which gives one shot.
    step();
    p->firing = false;
    EXPECT_EQ(p->shots, 1);
    EXPECT_EQ(p->hits, 1);
    EXPECT_FLOAT_EQ(t->taken, 22.0f);
    ASSERT_EQ(t->froms.size(), 1u);
    EXPECT_EQ(t->froms[0], p);
    EXPECT_EQ(p->ammo, 29);
    // The magazine and its pool slot must fall together, or the next weapon switch would bring
    // back the wrong count.
    EXPECT_EQ(p->ammo_pool[0], 29);
    EXPECT_EQ(m->tracers, 1);
    ASSERT_EQ(m->sounds.size(), 1u);
    EXPECT_EQ(m->sounds[0].first, "gunshot");
    EXPECT_EQ(m->sounds[0].second, -6.0f);
    EXPECT_TRUE(p->gun_flash->visible);

    // The shotgun: six pellets, each a hit of 13.
    p->switch_weapon();
    p->switch_weapon();
    // One second without firing lets the cool-down and the kick run down before the shotgun is
    // tried.
    steps(60);
    // Clears the rifle's 22 so that the sum is the shotgun's alone: 6 * 13 = 78. The plate is 4 m
    // across so that the spread pellets all land on it.
    t->taken = 0;
    p->firing = true;
    step();
    p->firing = false;
    EXPECT_FLOAT_EQ(t->taken, 6 * 13.0f);
    EXPECT_EQ(m->tracers, 1 + 6);
}

TEST_F(PlayerScene, KnifeReachesFromTheCamera) {
    spawn(0, 0);
    auto* m = tree->root()->add_child(std::make_unique<FakeMatch>());
    p->world = m;
    for (int i = 0; i < 5; ++i) p->switch_weapon();
    p->pitch = 0.0f;
    steps(3);
    // Just in front of the player: out of reach of a camera standing 9 m behind.
    Target* near_body = target(vec3(0, 1.2f, -1.2f), vec3(0.4f, 0.8f, 0.2f));
    p->firing = true;
    step();
    p->firing = false;
    EXPECT_EQ(near_body->hits, 0);
    // The strike has its sound even though it reached nothing.
    ASSERT_FALSE(m->sounds.empty());
    EXPECT_EQ(m->sounds.back().first, "hit");
    EXPECT_EQ(m->sounds.back().second, -4.0f);
    // In first person the strike starts at the head.
    p->toggle_cam();
    // 40 steps are about 0.67 s, longer than the knife's half second between strikes, so the next
    // press is not swallowed by the cool-down.
    steps(40);
    p->firing = true;
    step();
    p->firing = false;
    EXPECT_EQ(near_body->hits, 1);
    EXPECT_FLOAT_EQ(near_body->taken, 68.0f);
}

TEST_F(PlayerScene, HeldFireEmptiesTheMagazineThenReloadsOnce) {
    spawn(0, 1);
    // Both copies of the count are set, so that the magazine and the pool agree from the first
    // shot.
    p->ammo = p->ammo_pool[0] = 3;
    p->pitch = 0.0f;
    p->firing = true;
    int reload_steps = 0;
    // The loop is shorter than the 90 steps of a rifle reload, so the reload cannot end inside it
    // and the shot count stays at 3 with the trigger held.
    for (int i = 0; i < 40; ++i) {
        step();
        if (p->reload_t > 0) ++reload_steps;
    }
    EXPECT_EQ(p->shots, 3);
    EXPECT_GT(reload_steps, 0);
    p->firing = false;
    // With the reload begun inside the first 40 steps, 120 more are enough to finish it.
    for (int i = 0; i < 120; ++i) step();
    EXPECT_EQ(p->ammo, 30);
    EXPECT_EQ(p->reload_t, 0.0f);
    p->ammo = p->ammo_pool[0] = 10;      // spent rounds stay spent: no refill without a reload
    for (int i = 0; i < 200; ++i) step();
    EXPECT_EQ(p->ammo, 10);
}

TEST_F(PlayerScene, FreedMatchLeavesNoDanglingReference) {
    spawn(0, 1);
    auto* m = tree->root()->add_child(std::make_unique<FakeMatch>());
    p->world = m;
    EXPECT_TRUE(p->world);
    // Queuing alone frees nothing; the tree's next iteration does. After that p->world must read
    // as empty by itself, without anyone clearing it.
    m->queue_free();
    steps(1);
    EXPECT_FALSE(p->world);
    p->firing = true;
    step();                              // shoots and plays nothing
    EXPECT_EQ(p->shots, 1);
}

TEST_F(PlayerScene, DropHangsTheCanopyAndLands) {
    spawn();
    p->start_drop(vec3(0, 6, 0));
    ASSERT_TRUE(p->parachute);
    EXPECT_TRUE(p->drop_phase);
    // During the drop the player refuses an emote, a roll and damage; the checks below expect all
    // three to have left no trace.
    p->play_emote(0);
    p->do_roll();
    p->take_damage(50, {});
    EXPECT_EQ(p->emote, -1);
    EXPECT_EQ(p->roll_t, 0.0f);
    EXPECT_EQ(p->hp, p->max_hp);
    p->firing = true;
    // Half a second of held trigger while still in the air: no shot may come out.
    steps(30);
    EXPECT_EQ(p->shots, 0);
    p->firing = false;
    steps(600);
    EXPECT_FALSE(p->drop_phase);
    EXPECT_FALSE(p->parachute);
    EXPECT_TRUE(p->on_floor);
}

TEST_F(PlayerScene, EmoteHidesTheFigureRifleUntilItEnds) {
    spawn();
    steps(5);
    Node3D* gun = dynamic_cast<Node3D*>(p->model->get_node("ArmR/Gun"));
    ASSERT_NE(gun, nullptr);
    p->play_emote(0);
    step();
    // The rifle is hidden by the step, not by play_emote, so one step has to run before this
    // check.
    EXPECT_FALSE(gun->visible);
    EXPECT_EQ(p->emote, 0);
    // 200 steps are about 3.3 s, enough for this emote to run out; -1 means that no emote is
    // playing.
    for (int i = 0; i < 200; ++i) step();
    EXPECT_EQ(p->emote, -1);
    EXPECT_TRUE(gun->visible);
    p->play_emote(2);                    // walking off ends it early
    p->move_input = vec2(0, -1);
    for (int i = 0; i < 30; ++i) step();
    EXPECT_EQ(p->emote, -1);
}

TEST_F(PlayerScene, ThirdPersonCameraPullsInFrontOfAWall) {
    spawn();
    p->pitch = 0.0f;
    steps(3);
    const float full = glm::length(Player::CAM_TP);
    EXPECT_NEAR(glm::length(p->cam->position()), full, 1e-4f);
    // A wall 3 m behind the player, across the camera's line.
    target(vec3(0, 1.5f, 3.0f), vec3(6, 3, 0.2f));
    step();
    // The near face of the wall is at z = 3 - 0.2 = 2.8, so the camera must come in to less than
    // 3.2 m within a single step, yet stay at least 0.6 m from the pivot.
    const float d = glm::length(p->cam->position());
    EXPECT_LT(d, 3.2f);
    EXPECT_GE(d, 0.6f);
}

TEST_F(PlayerScene, RollTumblesTheHumanAndEndsStanding) {
    HeroRow h = g->heroes[0];
    h.rb = "";
    p = world->add_child([&] { auto pl = std::make_unique<Player>(); pl->setup(h, 0, 1.0f);
                               pl->set_position(vec3(0, STAND_Y, 0)); return pl; }());
    steps(10);
    ASSERT_TRUE(p->on_floor);
    p->do_roll();
    EXPECT_GT(p->roll_t, 0.0f);
    const float z0 = p->position().z;
    for (int i = 0; i < 20; ++i) step();
    // At yaw 0 the facing is -z, so rolling forward lowers z.
    EXPECT_LT(p->position().z, z0 - 1.0f);      // rolled forward along the facing
    // Together with the 20 steps above this makes 50, about 0.83 s, which outlasts the roll.
    // Position and rotation are compared exactly, so the tumble has to write back the resting pose
    // and not merely come close.
    for (int i = 0; i < 30; ++i) step();
    EXPECT_EQ(p->roll_t, 0.0f);
    EXPECT_EQ(p->ch->position(), vec3(0, p->_ch_base_y, 0));
    EXPECT_EQ(p->ch->rotation_degrees(), vec3(0, 180, 0));
}

// Sprinting down slopes keeps floor contact at every step (the body's floor snap), for the
// player itself and, with the snap taken away, a bare body of the same shape loses it.
TEST_F(PlayerScene, SprintDownSlopesKeepsTheFloor) {
    struct BareWorld : MoveWorld {
        CharacterBody3D* body = nullptr;
        vec3 origin() const override { return body->global_position(); }
        void set_origin(const vec3& o) override { body->set_global_position(o); }
        SlideResult slide(const vec3& v, float dt, const SlideOptions& opt) override {
            body->velocity = v;
            body->floor_stop_on_slope = opt.stop_on_slope;
            // Ignores opt.snap, which is the one thing the bare body is meant to lack. The result
            // leaves the floor normal and contacts at their defaults.
            body->floor_snap_length = 0.0f;   // the hold of -1 m/s alone
            body->move_and_slide(dt);
            SlideResult r;
            r.origin = body->global_position();
            r.velocity = body->velocity;
            r.on_floor = body->is_on_floor();
            return r;
        }
        bool island() const override { return false; }
        float island_h(float, float) const override { return 0.0f; }
        bool is_terrain(const Object*) const override { return false; }
    };
    struct Row { float deg; bool snap; bool keeps; };
    // At 1.2 * 5.5 = 6.6 m/s, a 25 degree slope falls away at 6.6 * tan 25 = 3.1 m/s and an 18
    // degree one at 2.1 m/s. Both outrun a hold of 1 m/s, so the rows without snap must lose the
    // floor.
    const Row rows[] = {{8, true, true},    {12, true, true},   {18, true, true},
                        {25, true, true},   {25, false, false}, {18, false, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(int(r.deg)) + " degrees, snap " + (r.snap ? "on" : "off"));
        // The slope stands 400 m out and 50 m up, away from the scene's own floor.
        const vec3 c(400.0f, 50.0f, 0.0f);
        const float a = deg2rad(r.deg);
        auto slope = std::make_unique<StaticBody3D>("Slope");
        slope->boxes.push_back({glm::translate(mat4(1.0f), c) * glm::rotate(mat4(1.0f), -a, vec3(0, 0, 1)),
                                vec3(40, 0.5f, 4)});
        StaticBody3D* sb = world->add_child(std::move(slope));
        // Height of the upper face at x: the half thickness measured vertically is 0.5 / cos a,
        // and the face drops by tan a per metre towards +x. At 25 degrees and 25 m uphill this
        // gives 50 + 0.55 + 11.66 = 62.2.
        auto top_y = [&](float x) { return c.y + 0.5f / std::cos(a) - (x - c.x) * std::tan(a); };
        const float x0 = c.x - 25.0f;
        // The extra 0.3 m leaves room for the cylinder's uphill edge, which needs 0.34 * tan 25 =
        // 0.16 m on the steepest row.
        const vec3 start(x0, top_y(x0) + STAND_Y + 0.3f, 0);

        Player* pl = nullptr;
        std::unique_ptr<BareWorld> bare;
        MoveState own;
        MoveState* s = &own;
        if (r.snap) {
            pl = spawn(0, 0, start);
            // Player is itself a MoveState, so the same code below sets the input for both bodies
            // and reads on_floor from both.
            s = pl;
        } else {
            auto b = std::make_unique<CharacterBody3D>("Bare");
            b->shape = CharacterBody3D::Shape::Cylinder;
            b->center_height = Player::BODY_CENTRE_Y;
            b->set_position(start);
            bare = std::make_unique<BareWorld>();
            bare->body = world->add_child(std::move(b));
        }
        auto one_step = [&] {
            if (pl) pl->_physics_process(DT);
            else move_step(*s, DT, *bare);
        };
        s->speed_mul = 1.2f;                 // the fastest hero
        // Lets the body fall the last bit and settle before contact losses are counted.
        for (int i = 0; i < 40; ++i) one_step();
        ASSERT_TRUE(s->on_floor);
        s->yaw = -90.0f;                     // facing +x, down the slope
        s->move_input = vec2(0, -1);
        s->sprint = true;
        const float x_start = pl ? pl->position().x : bare->origin().x;
        int lost = 0;
        // 150 steps of sprint drain 2.5 * 24 = 60 stamina, so a full bar lasts and the speed stays
        // up for the whole run.
        for (int i = 0; i < 150; ++i) {
            one_step();
            if (!s->on_floor) ++lost;
        }
        const float x_end = pl ? pl->position().x : bare->origin().x;
        EXPECT_GT(x_end - x_start, 10.0f);
        if (r.keeps) EXPECT_EQ(lost, 0);
        else EXPECT_GT(lost, 0);
        // The next row builds its slope in the same place, so this one and its body have to be
        // gone first; the single iteration afterwards carries out the frees.
        sb->queue_free();
        if (pl) pl->queue_free();
        if (bare) bare->body->queue_free();
        steps(1);
    }
}

TEST_F(PlayerScene, OwnedItemsTintTheFirstPersonRifleAndTheCanopy) {
    // Falls back to a colour of -1 in every channel, which matches no expected tint, so a missing
    // mesh or material fails the comparison and does not crash.
    auto albedo = [](Node3D* n) {
        auto* mi = dynamic_cast<MeshInstance3D*>(n->child(0));
        auto m = mi ? std::dynamic_pointer_cast<StandardMaterial>(mi->material_override) : nullptr;
        return m ? m->albedo : vec4(-1);
    };
    // Needs a parachute with its canopy in place, so it may be called only after start_drop.
    auto canopy = [](Player* pl) {
        auto* c = dynamic_cast<MeshInstance3D*>(pl->parachute->find_child("Canopy", false));
        return std::dynamic_pointer_cast<StandardMaterial>(c->material_override)->albedo;
    };
    spawn();
    EXPECT_EQ(albedo(p->gun_fp.get()), vec4(0.52f, 0.54f, 0.58f, 1.0f));
    p->start_drop(vec3(0, 20, 0));
    EXPECT_EQ(canopy(p), vec4(0.75f, 0.2f, 0.16f, 1.0f));
    p->queue_free();
    steps(1);
    // Set before the second spawn so that both the new player's build and its drop see the owned
    // items; the first player was already built without them.
    g->owned = {"skin_rifle", "chute_royal"};
    spawn();
    EXPECT_EQ(albedo(p->gun_fp.get()), vec4(0.8f, 0.66f, 0.26f, 1.0f));
    EXPECT_EQ(albedo(p->gun2.get()), vec4(0.16f, 0.17f, 0.19f, 1.0f));   // the carried rifle stays dark
    p->start_drop(vec3(0, 20, 0));
    EXPECT_EQ(canopy(p), vec4(0.18f, 0.32f, 0.78f, 1.0f));
}

TEST_F(PlayerScene, StepTimersTable) {
    spawn();
    steps(5);
    {   // held fire opens the attack window about every 0.45 s: the rifle lifts four times in 2 s
        int openings = 0;
        float last = 0.0f;
        p->firing = true;
        for (int i = 0; i < 120; ++i) {
            step();
            // atk_t runs down between openings, so a rise of more than 0.1 from one step to the
            // next marks a new one. Over 2 s, openings at 0, 0.45, 0.9, 1.35 and 1.8 s make five,
            // or four if they come a little slower.
            if (p->atk_t > last + 0.1f) ++openings;
            last = p->atk_t;
        }
        p->firing = false;
        EXPECT_GE(openings, 4);
        EXPECT_LE(openings, 5);
    }
    // Two quiet seconds let the timers from the firing run out before the next block.
    for (int i = 0; i < 120; ++i) step();
    {   // the safe zone's small bites never start the hit reaction
        for (int i = 0; i < 60; ++i) {
            // 9 damage a second arrives as 0.15 a step. Each bite is judged by itself, so 60 of
            // them must not add up to a reaction, while the single hit of 5 starts one.
            p->take_damage(9.0f / 60.0f, {});
            step();
            ASSERT_EQ(p->hit_t, 0.0f) << "step " << i;
        }
        p->take_damage(5.0f, {});
        step();
        EXPECT_GT(p->hit_t, 0.8f);
    }
    {   // in first person the camera shake leaves the camera where it is
        p->toggle_cam();
        const vec3 at = p->cam->position();
        p->cam_shake = 1.0f;
        step();
        EXPECT_EQ(p->cam->position(), at);
    }
    {   // the fill light stays on the +z side whatever the yaw
        auto* fill = dynamic_cast<Node3D*>(p->find_child("FillLight", false));
        ASSERT_NE(fill, nullptr);
        // At yaw 180 a light that turned with the player would sit at -1.1 instead.
        p->yaw = 180.0f;
        step();
        EXPECT_NEAR(fill->global_position().z - p->global_position().z, 1.1f, 1e-4f);
    }
}

// On the island's ground, sloping 7 degrees across the body's heading: the cylinder stands on
// the uphill edge of its base, yet no corner of either of the procedural human's soles is
// under the ground, standing or walking, and its lower sole stands on it (walking, once a
// stride: the gait's own bounce lifts both feet for a moment even on level ground).
TEST_F(PlayerScene, FeetStandAndWalkOnASlope) {
    const int half = 20, w = 2 * half + 1;
    TerrainGrid grid;
    grid.half = half;
    grid.hw = w;
    for (int i = 0; i < w; ++i)
        for (int j = 0; j < w; ++j) grid.hd.push_back(1.0f + 0.0884f * float(i + j - 2 * half));   // the same either way round
    // The grid that ground_h reads and the heights of the collision body come from the same
    // numbers, so the drawn feet and the physics agree on the ground. Both must be in place before
    // spawn.
    g->terrain_grid = grid;
    g->selected_map = 2;
    auto body = std::make_unique<StaticBody3D>("TerrainBody");
    body->height.width = w;
    body->height.depth = w;
    body->height.heights = grid.hd;
    world->add_child(std::move(body));
    // The middle of the grid, where i + j = 40, is exactly 1 m high, so the body starts 0.1 m
    // above its standing height.
    spawn(0, 0, vec3(0.0f, 1.0f + STAND_Y + 0.1f, 0.0f));
    Character* c = p->ch.get();
    ASSERT_TRUE(c);
    // The lower sole's clearance; fails the frame where a sole corner is under the ground.
    auto lowest = [&](const char* when, int frame) {
        SCOPED_TRACE(std::string(when) + " frame " + std::to_string(frame));
        EXPECT_TRUE(p->on_floor);
        EXPECT_FALSE(p->_on_prop());
        float low = 1e9f;
        for (Node3D* foot : {c->foot_l.get(), c->foot_r.get()}) {
            // sink is the deepest corner of one foot and low the smallest gap over both feet. A
            // negative gap means a corner is under the ground; up to 5 mm of that is accepted.
            float sink = -1e9f;
            for (const vec3& corner : c->sole_corners()) {
                const vec3 q = foot->to_global(corner);
                const float gap = q.y - Art::ground_h(grid, q.x, q.z);
                sink = std::max(sink, -gap);
                low = std::min(low, gap);
            }
            EXPECT_LT(sink, 0.005f) << foot->name();
        }
        return low;
    };
    steps(60);
    // The check runs before steps(1), so the first frame looked at is the one the settling steps
    // ended on.
    for (int f = 0; f < 3; ++f, steps(1)) EXPECT_LT(lowest("standing", f), 0.005f);
    p->move_input = vec2(0.0f, -1.0f);
    // Gives the walk time to get into its stride before frames are measured.
    steps(40);
    float walk_low = 1e9f;
    // Keeps the smallest clearance over 40 frames, since one touch in that span is enough, while
    // the check for sunken corners still applies to each frame.
    for (int f = 0; f < 40; ++f, steps(1)) walk_low = std::min(walk_low, lowest("walking", f));
    EXPECT_LT(walk_low, 0.005f);
}
