// The player's avatar body in a small scene: clip playback with planted feet, the finger
// fitting, the rifle between its carry and its aim with both hands on it, the aim turns, the
// arm overrides' release and the aim-arm calibration.
#include <gtest/gtest.h>
#include <cmath>
#include <memory>
#include <string>
#include <glm/gtc/matrix_transform.hpp>
#include "battle/player.h"
#include "battle/skeleton_tools.h"
#include "platform/assets.h"
#include "platform/os.h"
#include "platform/physics_nodes.h"
#include "platform/scene_tree.h"
#include "platform/skeleton.h"
#include "shell/game.h"
#include "tests/floor_scene.h"

using namespace game;
using namespace plat;

namespace {

constexpr float DT = 1.0f / 60.0f;
const float STAND_Y = -(Player::BODY_CENTRE_Y - Player::BODY_HEIGHT * 0.5f);   // origin on a floor at 0

struct AvatarScene : ::testing::Test, FloorScene {
    Player* p = nullptr;
    std::string log;

    void SetUp() override { open(300.0f); }
    void TearDown() override {
        set_cmdline_args({});
        tree.reset();
    }

    // The hero's player standing on the floor; false when its body file is missing.
    bool spawn(int hero = 0) {
        if (!asset_exists(g->rb_path(g->heroes[size_t(hero)].rb))) return false;
        auto pl = std::make_unique<Player>();
        pl->setup(hero_at(g->heroes, hero), 0, 1.0f);
        pl->set_position(vec3(0, STAND_Y, 0));
        testing::internal::CaptureStdout();
        p = world->add_child(std::move(pl));
        log = testing::internal::GetCapturedStdout();
        return p->skel.get() != nullptr;
    }
    std::string steps(int n) {
        testing::internal::CaptureStdout();
        for (int i = 0; i < n; ++i) tree->iteration(DT);
        return testing::internal::GetCapturedStdout();
    }
    template <class F> std::string quiet(F&& f) {
        testing::internal::CaptureStdout();
        f();
        return testing::internal::GetCapturedStdout();
    }
    Skeleton3D& sk() { return *p->skel.get(); }
    const AvatarBones& b() { return p->bones; }
    vec3 at(int bone) { return sk().bone_world_position(bone); }
    vec3 in_fig(const vec3& w) { return vec3(glm::inverse(p->model->global_transform()) * vec4(w, 1.0f)); }
    // Where the forearm ends: the hand's rest offset carried by the forearm as it stands.
    vec3 forearm_end(int k) {
        const mat4 fore = sk().get_bone_global_pose(b().fore[k]);
        return vec3(sk().global_transform() * fore * vec4(vec3(sk().get_bone_rest(b().hand[k])[3]), 1.0f));
    }
    // The mean speed at which the feet slide while they are down, over a run of steps at the
    // body's speed: each contact (a foot within 1.5 cm of its lowest, its first and last step
    // left out, where it lands and lifts) counts the drift of a straight line fitted through
    // it: the clip's frames are shown unblended, so a planted foot jitters about its place.
    float planted_slide(int n) {
        float low[2] = {1e9f, 1e9f};
        std::vector<vec3> feet[2];
        quiet([&] {
            for (int i = 0; i < n; ++i) {
                tree->iteration(DT);
                for (int k = 0; k < 2; ++k) {
                    feet[k].push_back(at(k ? b().foot_r : b().foot_l));
                    low[k] = std::min(low[k], feet[k].back().y);
                }
            }
        });
        double slide = 0.0, time = 0.0;
        for (int k = 0; k < 2; ++k)
            for (size_t i = 0; i < feet[k].size();) {
                if (feet[k][i].y > low[k] + 0.015f) { ++i; continue; }
                size_t j = i;
                while (j + 1 < feet[k].size() && feet[k][j + 1].y <= low[k] + 0.015f) ++j;
                if (j >= i + 6) {   // a contact of a few steps
                    const size_t a = i + 1, e = j - 1, n = e - a + 1;
                    vec2 mean(0.0f);
                    for (size_t q = a; q <= e; ++q) mean += vec2(feet[k][q].x, feet[k][q].z) / float(n);
                    vec2 num(0.0f);
                    float den = 0.0f;
                    const float mid = float(n - 1) * 0.5f;
                    for (size_t q = a; q <= e; ++q) {
                        num += (vec2(feet[k][q].x, feet[k][q].z) - mean) * (float(q - a) - mid);
                        den += (float(q - a) - mid) * (float(q - a) - mid);
                    }
                    slide += double(glm::length(num / den) / DT) * double(n);
                    time += double(n);
                }
                i = j + 1;
            }
        return time > 0.0 ? float(slide / time) : -1.0f;
    }
};

float angle_deg(const vec3& a, const vec3& b) { return glm::degrees(angle_between(a, b)); }

} // namespace

TEST_F(AvatarScene, ClipStateAndRateFollowTheSpeed) {
    if (!spawn()) GTEST_SKIP() << "no avatar body";
    auto play = [&](float dt) { quiet([&] { p->_clip_anim(dt); }); };
    struct Row { float speed; const char* state; float rate; };
    const Row rows[] = {{0.3f, "idle", 1.0f}, {0.35f, "idle", 1.0f}, {0.4f, "walk", 0.35f}, {1.5f, "walk", 1.5f / 1.8075f},
                        {4.6f, "walk", 2.2f}, {4.7f, "run", 2.2f}, {5.5f, "run", 2.2f}};
    for (const Row& r : rows) {
        SCOPED_TRACE("speed " + std::to_string(r.speed));
        p->vel = vec3(r.speed, 0, 0);
        play(0.01f);
        EXPECT_EQ(p->panim_name, r.state);
        const float t0 = p->panim_t;
        play(0.01f);
        EXPECT_NEAR((p->panim_t - t0) / 0.01f, r.rate, 1e-3f);
    }
    p->force_rate = 0.6f;
    const float t0 = p->panim_t;
    play(0.01f);
    EXPECT_NEAR(p->panim_t - t0, 0.006f, 1e-6f);
    // A new state starts its clip from the first frame.
    p->force_rate = -1.0f;
    p->vel = vec3(0.5f, 0, 0);
    play(0.01f);
    EXPECT_EQ(p->panim_name, "walk");
    EXPECT_NEAR(p->panim_t, 0.01f * 0.35f, 1e-6f);   // 0.5 / 1.8075 is below the least rate
}

TEST_F(AvatarScene, FeetStayPlantedAtWalkAndSprint) {
    if (!spawn()) GTEST_SKIP() << "no avatar body";
    ASSERT_FLOAT_EQ(p->speed_mul, 1.0f);
    steps(10);
    struct Row { const char* name; bool sprint; float speed; };
    for (const Row& r : {Row{"walk", false, 1.5f}, Row{"sprint", true, 5.5f}}) {
        SCOPED_TRACE(r.name);
        p->move_input = vec2(0, -1);
        p->sprint = r.sprint;
        p->stamina = 100.0f;
        steps(40);   // up to speed
        const float slide = planted_slide(90);
        EXPECT_NEAR(glm::length(vec2(p->vel.x, p->vel.z)), r.speed, 0.05f);
        ASSERT_GE(slide, 0.0f) << "no foot came down";
        // A planted foot keeps its place: it slides at under a tenth of the body's speed.
        EXPECT_LT(slide, 0.1f * r.speed) << slide;
    }
}

TEST_F(AvatarScene, FeetStandOnTheColliderBottom) {
    if (!spawn()) GTEST_SKIP() << "no avatar body";
    steps(40);
    ASSERT_TRUE(p->on_floor);
    const float floor_y = p->global_position().y + p->bottom_offset();
    EXPECT_NEAR(floor_y, 0.0f, 0.01f);
    // The lower ankle stands the sole's height above the floor the collider touches (a body
    // grounded on the origin would stand 0.141 m lower, its feet in the floor).
    const float low = std::min(at(b().foot_l).y, at(b().foot_r).y);
    EXPECT_NEAR(low - floor_y, p->sole_const, 0.005f);
}

TEST_F(AvatarScene, FingersCloseAtTheFittedScale) {
    if (!spawn()) GTEST_SKIP() << "no avatar body";
    const std::string out = steps(2);
    EXPECT_TRUE(p->_finger_solved);
    EXPECT_EQ(p->_finger_axes.size(), 30u);   // three bones of five fingers, both hands
    EXPECT_NE(out.find("CURLSOLVED scale="), std::string::npos) << out;
    EXPECT_NE(out.find("THUMBSOLVE L total_deg="), std::string::npos);
    EXPECT_NE(out.find("HANDCLOUD L NO_CLOUD"), std::string::npos);   // these hands do not lie in the fixed frame
    // Laid over every later frame: the finger bones hold the fitted turn.
    steps(5);
    for (const auto& [bone, q] : p->_finger_axes) {
        const quat pose = sk().get_bone_pose_rotation(bone);
        EXPECT_GT(std::fabs(glm::dot(pose, q)), 0.9999f) << sk().get_bone_name(bone);
    }
    // Curled toward the palm: the index tip ends nearer the wrist than it started.
    const int tip = sk().find_bone("Bip01 R Finger12"), hand = b().hand[1];
    const float rest = glm::distance(vec3(bone_global_rest(sk(), tip)[3]), vec3(bone_global_rest(sk(), hand)[3]));
    EXPECT_LT(glm::distance(vec3(p->_bg_full(tip)[3]), vec3(p->_bg_full(hand)[3])), rest - 0.02f);
}

TEST_F(AvatarScene, ArmOverridesEndBeforeTheNextClipFrame) {
    if (!spawn()) GTEST_SKIP() << "no avatar body";
    steps(5);
    quiet([&] { p->_gun_pose(1.0f); });
    for (int k = 0; k < 2; ++k) EXPECT_TRUE(sk().has_bone_global_pose_override(b().hand[k]));
    const vec3 aimed = at(b().hand[1]);
    quiet([&] { p->_clip_anim(DT); });
    for (int k = 0; k < 2; ++k)
        for (int bone : {b().upper[k], b().fore[k], b().hand[k]}) EXPECT_FALSE(sk().has_bone_global_pose_override(bone));
    // The hand follows the clip again, wherever the solve had put it.
    EXPECT_GT(glm::distance(at(b().hand[1]), aimed), 0.05f);
    EXPECT_LT(glm::distance(vec3(sk().get_bone_global_pose(b().hand[1])[3]),
                            vec3(sk().get_bone_global_pose_no_override(b().hand[1])[3])), 1e-6f);
}

TEST_F(AvatarScene, BothHandsOnTheRifleAtTheCalibrationPitches) {
    for (int hero = 0; hero < int(g->heroes.size()); ++hero) {
        SCOPED_TRACE("hero " + g->heroes[size_t(hero)].id);
        if (p) p->queue_free();
        if (!spawn(hero)) GTEST_SKIP() << "no avatar body";
        const std::string out = steps(4);
        // The procedural arms are calibrated and checked: no refusal, three sets.
        EXPECT_EQ(p->aim_refusals, 0) << out;
        EXPECT_EQ(p->aim_sets.size(), 3u) << out;
        EXPECT_NE(out.find("AIMSET ok "), std::string::npos) << out;
        for (float pitch : {-40.0f, 0.0f, 40.0f}) {
            SCOPED_TRACE("pitch " + std::to_string(pitch));
            p->pitch = pitch;
            quiet([&] {
                p->_clip_anim(DT);
                p->_gun_pose(1.0f);
            });
            const mat4 fig = p->model->global_transform();
            const vec3 grip(fig * vec4(p->gun_grip_m, 1.0f)), support(fig * vec4(p->gun_support_m, 1.0f));
            const vec3 hand_guard(fig * vec4(p->gun_handguard_m, 1.0f));
            EXPECT_LT(glm::distance(at(b().hand[1]), grip), 0.01f);
            EXPECT_LT(glm::distance(at(b().hand[0]), support), 0.01f);
            // The support hand lies on the rifle, between the grip and the hand guard.
            const vec3 along = hand_guard - grip;
            const float s = glm::dot(at(b().hand[0]) - grip, along) / glm::dot(along, along);
            EXPECT_GT(s, 0.0f);
            EXPECT_LT(s, 1.0f);
            EXPECT_LT(glm::length(at(b().hand[0]) - grip - along * s), 0.06f);
            // The arms reach: each forearm ends at its hand, not short of it.
            EXPECT_LT(glm::distance(forearm_end(1), grip), 0.03f);
            EXPECT_LT(glm::distance(forearm_end(0), support), 0.03f);
            // The rifle lies along the aim.
            const vec3 fwd = glm::normalize(-vec3(glm::inverse(fig) * p->gun2->global_transform()[2]));
            EXPECT_LT(angle_deg(fwd, vec3(0, std::sin(glm::radians(pitch)), -std::cos(glm::radians(pitch)))), 0.01f);
        }
    }
}

TEST_F(AvatarScene, AfterTheCalibrationTheRifleIsBackOnTheBack) {
    if (!spawn()) GTEST_SKIP() << "no avatar body";
    // Dropping: the step ends before its rifle pose, so only the calibration's own restore
    // can put the rifle back.
    p->start_drop(vec3(0, 60, 0));
    const std::string out = steps(3);
    ASSERT_NE(out.find("AIMSET ok "), std::string::npos) << out;
    EXPECT_TRUE(p->drop_phase);
    EXPECT_TRUE(p->gun_frozen);
    EXPECT_TRUE(p->strap_f->visible && p->strap_b->visible);
    const mat4 in_fig = glm::inverse(p->model->global_transform()) * p->gun2->global_transform();
    const vec3 fwd = glm::normalize(-vec3(in_fig[2]));
    EXPECT_LT(angle_deg(fwd, glm::normalize(vec3(0.45f, 0.8f, 0.35f))), 3.0f);
    EXPECT_LT(glm::distance(vec3(in_fig[3]), vec3(0.0f, 1.15f, 0.2f)), 0.05f);
    for (int k = 0; k < 2; ++k) EXPECT_FALSE(sk().has_bone_global_pose_override(b().hand[k]));
    // The procedural torso and head are back too.
    EXPECT_NE(p->ch->torso->rotation_degrees(), vec3(3, 20, 0));
}

TEST_F(AvatarScene, ChestNeckAndHeadTurnByTheirOwnShareOfThePitch) {
    if (!spawn()) GTEST_SKIP() << "no avatar body";
    steps(5);
    for (float pitch : {40.0f, -40.0f}) {
        SCOPED_TRACE("pitch " + std::to_string(pitch));
        p->pitch = pitch;
        const std::string out = quiet([&] {
            p->_aim_probe_n = 0;
            p->_clip_anim(DT);
            p->_gun_pose(1.0f);
        });
        EXPECT_NE(out.find("SIGHTLINE pitch="), std::string::npos);
        EXPECT_NE(out.find("NECK pitch="), std::string::npos);
        EXPECT_NE(out.find("EYELINE pitch="), std::string::npos);
        // The facing of each bone, as the skeleton's forward (x) turned by the bone's turn.
        auto pitch_of = [&](int bone) {
            const vec3 f = present_turn(sk(), bone) * vec3(1, 0, 0);
            return glm::degrees(std::asin(std::clamp(f.z, -1.0f, 1.0f)));
        };
        EXPECT_NEAR(pitch_of(b().spine1), pitch, 1.0f);
        EXPECT_NEAR(pitch_of(b().neck), 1.15f * pitch, 1.5f);
        EXPECT_NEAR(pitch_of(b().head), pitch, 1.0f);   // not three times the pitch
        // The twist turns the body toward its right (the skeleton's -y), about the vertical.
        const vec3 f = present_turn(sk(), b().head) * vec3(1, 0, 0);
        EXPECT_NEAR(f.y, -std::cos(glm::radians(pitch)) * std::sin(glm::radians(Player::AIM_TWIST_DEG)), 0.01f);
    }
}

TEST_F(AvatarScene, HandGuardDistanceFromTheCommandLine) {
    set_cmdline_args({"game", "--hgfwd=0.3"});
    if (!spawn()) GTEST_SKIP() << "no avatar body";
    const std::string out = steps(3);
    EXPECT_FLOAT_EQ(p->HG_FWD, 0.3f);
    EXPECT_NE(out.find("HG_FWD override 0.3\n"), std::string::npos) << out;
}


TEST_F(AvatarScene, CalibrationRetriesOnlyWhileATryCanMoveTheHandGuard) {
    // A hand guard a metre along the rifle lies beyond the left arm at every try: the rifle's
    // pose does not follow the right hand, so the second try finds it where the first did and
    // the search ends there instead of running its eight tries.
    set_cmdline_args({"game", "--hgfwd=1.0"});
    if (!spawn()) GTEST_SKIP() << "no avatar body";
    const std::string out = steps(3);
    size_t tries = 0;
    for (size_t at = out.find("AIMHAND found="); at != std::string::npos; at = out.find("AIMHAND found=", at + 1)) ++tries;
    EXPECT_EQ(tries, 2u) << out;
    EXPECT_NE(out.find("REACH l=[0.3, 0.3] max_l=0.588 d_l="), std::string::npos) << out;
    EXPECT_NE(out.find(" off=(0.04, -0.16, -0.365)\n"), std::string::npos) << out;
    // The left hand cannot reach it: the calibration ends with the rows it has (none).
    EXPECT_NE(out.find("SOLVE down r_err="), std::string::npos);
    EXPECT_NE(out.find(" l={unreachable:true, err:"), std::string::npos) << out;
    EXPECT_TRUE(p->aim_sets.empty());
}
