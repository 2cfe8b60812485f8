// Clip baking on a small leg skeleton and a clip stood up the way our clip files are.
#include <gtest/gtest.h>

#include <cmath>
#include "characters/clip_poser.h"
#include "platform/animation.h"
#include "platform/node3d.h"
#include "platform/skeleton.h"

using namespace plat;
using game::ClipPoser;

namespace {

struct BoneDef { const char* name; int parent; vec3 t; };
const BoneDef kBones[] = {
    {"Bip01 Pelvis", -1, {0, 0, 1.0f}},        {"Bip01 L Thigh", 0, {0, 0.1f, -0.05f}},
    {"Bip01 L Calf", 1, {0, 0, -0.45f}},       {"Bip01 L Foot", 2, {0, 0, -0.45f}},
    {"Bip01 R Thigh", 0, {0, -0.1f, -0.05f}},  {"Bip01 R Calf", 4, {0, 0, -0.45f}},
    {"Bip01 R Foot", 5, {0, 0, -0.45f}},
};

mat4 tr(const vec3& t) { return glm::translate(mat4(1.0f), t); }

std::unique_ptr<Skeleton3D> make_skeleton() {
    auto sk = std::make_unique<Skeleton3D>();
    for (const BoneDef& b : kBones) sk->add_bone(b.name, b.parent, tr(b.t));
    return sk;
}

const quat kThighTurn = glm::angleAxis(glm::radians(30.0f), vec3(0, 1, 0));

// Clip scene: root -> "Armature" (skeleton frame to y-up) -> bone nodes; the pelvis drifts
// linearly plus a bob, the left thigh holds a 30 degree turn about skeleton y.
struct Clip {
    std::unique_ptr<Node3D> root;
    AnimationPlayer* player = nullptr;
};

Clip make_clip(const std::string& pelvis_name = "Bip01 Pelvis", bool bob = false) {
    Clip c;
    c.root = std::make_unique<Node3D>("Clip");
    auto* arm = c.root->add<Node3D>("Armature");
    arm->set_rotation_degrees(euler_deg_from_basis(glm::mat3_cast(glm::inverse(ClipPoser().R_QUAT))));
    std::vector<Node3D*> nodes;
    for (const BoneDef& b : kBones) {
        Node3D* parent = b.parent < 0 ? arm : nodes[size_t(b.parent)];
        auto* n = parent->add<Node3D>(b.parent < 0 ? pelvis_name : std::string(b.name));
        n->set_position(b.t);
        nodes.push_back(n);
    }
    Animation a;
    a.name = "walk";
    a.length = 1.0f;
    AnimTrack pel;
    pel.node_path = "Armature/" + pelvis_name;
    for (int k = 0; k <= 8; ++k) {
        const float t = float(k) / 8.0f;
        pel.translation.times.push_back(t);
        vec3 p = vec3(0.3f * t, 0.05f, 1.0f);
        if (bob) p.z += 0.02f * std::sin(float(2.0 * M_PI) * t);
        pel.translation.values.push_back(p);
    }
    a.tracks.push_back(pel);
    AnimTrack th;
    th.node_path = "Armature/" + pelvis_name + "/Bip01 L Thigh";
    th.rotation.times = {0.0f, 1.0f};
    th.rotation.values = {kThighTurn, kThighTurn};
    a.tracks.push_back(th);
    c.player = c.root->add<AnimationPlayer>("AnimationPlayer");
    c.player->add_animation(a);
    return c;
}

float qangle_deg(const quat& a, const quat& b) {
    return glm::degrees(2.0f * std::acos(std::min(1.0f, std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))))));
}

TEST(ClipPoser, BakeGivesSamplesPlusOneFramesAndDetrendedRoots) {
    auto sk = make_skeleton();
    Clip c = make_clip();
    ClipPoser cp;
    game::BakedClip b = cp.bake(c.player, sk.get(), 20);
    ASSERT_EQ(b.poses.size(), 21u);
    ASSERT_EQ(b.roots.size(), 21u);
    EXPECT_FLOAT_EQ(b.length, 1.0f);
    // A constant offset and a linear drift leave nothing behind.
    for (const vec3& r : b.roots) EXPECT_LT(glm::length(r), 1e-4f);
    const int th = sk->find_bone("Bip01 L Thigh");
    EXPECT_LT(qangle_deg(b.poses[10][size_t(th)], kThighTurn), 0.05f);
    EXPECT_LT(qangle_deg(b.poses[10][size_t(sk->find_bone("Bip01 R Thigh"))], quat(1, 0, 0, 0)), 0.05f);
    EXPECT_FALSE(c.player->is_playing());
}

TEST(ClipPoser, BobSurvivesDetrendWithZeroMean) {
    auto sk = make_skeleton();
    Clip c = make_clip("Bip01 Pelvis", true);
    game::BakedClip b = ClipPoser().bake(c.player, sk.get(), 8);
    vec3 mean(0.0f);
    for (const vec3& r : b.roots) mean += r;
    EXPECT_LT(glm::length(mean / float(b.roots.size())), 1e-4f);
    EXPECT_GT(ClipPoser::_maxlen(b.roots), 0.005f);
    EXPECT_LT(ClipPoser::_maxlen(b.roots), 0.03f);
    for (const vec3& r : b.roots) EXPECT_LT(std::fabs(r.x) + std::fabs(r.y), 1e-4f);   // the bob stays vertical
}

TEST(ClipPoser, ClipWithoutPelvisGivesZeroRoots) {
    auto sk = make_skeleton();
    Clip c = make_clip("Hips");
    game::BakedClip b = ClipPoser().bake(c.player, sk.get(), 4);
    ASSERT_EQ(b.poses.size(), 5u);
    const int th = sk->find_bone("Bip01 L Thigh");
    EXPECT_LT(qangle_deg(b.poses[2][size_t(th)], kThighTurn), 0.05f);
    EXPECT_LT(qangle_deg(b.poses[2][0], quat(1, 0, 0, 0)), 0.05f);   // the unmatched pelvis keeps its rest
    for (const vec3& r : b.roots) EXPECT_EQ(r, vec3(0.0f));
}

TEST(ClipPoser, ApplyTakesEffectAtOnce) {
    auto sk = make_skeleton();
    Clip c = make_clip();
    ClipPoser cp;
    game::BakedClip b = cp.bake(c.player, sk.get(), 4);
    const auto origins = ClipPoser::rest_origins(*sk);
    const int th = sk->find_bone("Bip01 L Thigh"), ft = sk->find_bone("Bip01 L Foot");
    const vec3 hip(sk->get_bone_global_pose(th)[3]);
    cp.apply(sk.get(), b.poses[2], origins);
    const vec3 foot(sk->get_bone_global_pose(ft)[3]);
    const vec3 want = hip + kThighTurn * vec3(0, 0, -0.9f);
    EXPECT_LT(glm::distance(foot, want), 1e-4f);
    // Bone lengths stay the body's own.
    EXPECT_NEAR(glm::distance(hip, foot), 0.9f, 1e-4f);
}

TEST(ClipPoser, RootOffsetIsClamped) {
    auto sk = make_skeleton();
    ClipPoser cp;
    std::vector<quat> ident(sk->get_bone_count(), quat(1, 0, 0, 0));
    cp.apply(sk.get(), ident, ClipPoser::rest_origins(*sk), vec3(0.2f, 0, 0));
    EXPECT_LT(glm::distance(vec3(sk->get_bone_global_pose(0)[3]), vec3(0.12f, 0, 1.0f)), 1e-5f);
}

TEST(ClipPoser, FootDropAddsRestOriginsDownTheChain) {
    auto sk = make_skeleton();
    ClipPoser cp;
    std::vector<quat> ident(sk->get_bone_count(), quat(1, 0, 0, 0));
    EXPECT_NEAR(cp.foot_drop(sk.get(), ident, {}), 0.05f, 1e-5f);
    std::vector<quat> bent = ident;
    bent[size_t(sk->find_bone("Bip01 R Foot"))] = glm::angleAxis(glm::radians(60.0f), vec3(1, 0, 0));
    EXPECT_NEAR(cp.foot_drop(sk.get(), bent, {}), 0.05f, 1e-5f);   // the left foot is lower now
    Skeleton3D none;
    none.add_bone("Bip01 Pelvis");
    EXPECT_FLOAT_EQ(cp.foot_drop(&none, {quat(1, 0, 0, 0)}, {}), 1.0e9f);
}

TEST(ClipPoser, MirrorLeftTurnsLeftBonesHalfAboutZ) {
    auto sk = make_skeleton();
    Clip c = make_clip();
    ClipPoser cp;
    cp.mirror_left = true;
    game::BakedClip b = cp.bake(c.player, sk.get(), 2);
    const quat half = glm::angleAxis(float(M_PI), vec3(0, 0, 1));
    EXPECT_LT(qangle_deg(b.poses[1][size_t(sk->find_bone("Bip01 L Thigh"))], half * kThighTurn), 0.05f);
    EXPECT_LT(qangle_deg(b.poses[1][size_t(sk->find_bone("Bip01 L Calf"))], half * kThighTurn), 0.05f);
    EXPECT_LT(qangle_deg(b.poses[1][size_t(sk->find_bone("Bip01 R Calf"))], quat(1, 0, 0, 0)), 0.05f);
}

TEST(ClipPoser, KneeLimitScalesCalfAngle) {
    auto sk = make_skeleton();
    ClipPoser cp;
    cp.knee_limit = 0.65f;
    std::vector<quat> f(sk->get_bone_count(), quat(1, 0, 0, 0));
    const int calf = sk->find_bone("Bip01 L Calf");
    f[size_t(calf)] = glm::angleAxis(glm::radians(60.0f), vec3(0, 1, 0));
    cp.apply(sk.get(), f, ClipPoser::rest_origins(*sk));
    EXPECT_NEAR(qangle_deg(sk->get_bone_pose_rotation(calf), quat(1, 0, 0, 0)), 39.0f, 0.05f);
}

TEST(ClipPoser, SmallOperations) {
    EXPECT_TRUE(ClipPoser::_is_facial("Bip01 LEye"));
    EXPECT_TRUE(ClipPoser::_is_facial("Bip01 L Forearm"));
    EXPECT_FALSE(ClipPoser::_is_facial("Bip01 L Hand"));
    const quat h = ClipPoser::_qbetween(vec3(1, 0, 0), vec3(-1, 0, 0));
    EXPECT_NEAR(std::fabs(h.w), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::dot(vec3(h.x, h.y, h.z), vec3(1, 0, 0)), 0.0f, 1e-5f);
    EXPECT_LT(glm::distance(ClipPoser::_qbetween(vec3(0, 0, 2), vec3(0, 3, 0)) * vec3(0, 0, 1), vec3(0, 1, 0)), 1e-5f);
    const quat q = glm::angleAxis(0.7f, glm::normalize(vec3(1, 2, 3)));
    const mat3 a = ClipPoser::_bq(q), b = glm::mat3_cast(q);
    for (int i = 0; i < 3; ++i) EXPECT_LT(glm::distance(a[i], b[i]), 1e-6f);
    EXPECT_FLOAT_EQ(ClipPoser::_maxlen({}), 0.0f);
    // The default axis change carries x to y, y to z and z to x.
    EXPECT_LT(glm::distance(ClipPoser().R_QUAT * vec3(1, 0, 0), vec3(0, 1, 0)), 1e-5f);
    EXPECT_LT(glm::distance(ClipPoser().R_QUAT * vec3(0, 0, 1), vec3(1, 0, 0)), 1e-5f);
}

TEST(ClipPoser, MissingInputsGiveEmptyClip) {
    auto sk = make_skeleton();
    EXPECT_TRUE(ClipPoser().bake(nullptr, sk.get(), 20).poses.empty());
    Clip c = make_clip();
    EXPECT_TRUE(ClipPoser().bake(c.player, nullptr, 20).poses.empty());
    EXPECT_EQ(ClipPoser().bake(c.player, sk.get(), 0).poses.size(), 2u);   // at least one interval
}

} // namespace
