// Procedural human: record, pivot tree, mesh kit, poses, arm solver and pose state machine.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include "characters/anim_rig.h"
#include "characters/character.h"

using namespace game;
using plat::vec3;
using plat::vec4;
using plat::Node3D;

namespace {

// Exercises the procedural human from its record of choices to its moving poses. make() turns an
// Appearance into a built Character, and the tests read pivots, meshes and angles straight from
// its public members. Many positions are compared in global space, so they cover the whole chain
// of pivots above a hand or foot. The solver tests aim from the shoulder pivot and measure where
// the hand ends up. The AnimRig tests attach a rig with setup, choose a state, then step it with
// update, which advances its clocks and writes the character's pivots.
std::unique_ptr<Character> make(const Appearance& a = Character::defaults()) {
    auto c = std::make_unique<Character>();
    c->setup(a);
    return c;
}

// The tolerance is absolute and per component, so the same 1e-4 serves positions and angles in
// degrees.
void expect_vec(const vec3& got, const vec3& want, float tol = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

// Alpha is left out of the comparison: a difference there does not fail the test.
void expect_col(const vec4& got, const vec4& want) {
    EXPECT_FLOAT_EQ(got.r, want.r);
    EXPECT_FLOAT_EQ(got.g, want.g);
    EXPECT_FLOAT_EQ(got.b, want.b);
}

} // namespace

TEST(Character, DefaultsHoldTheDefaultColumn) {
    Appearance a = Character::defaults();
    EXPECT_EQ(a.gender, 0); EXPECT_EQ(a.face, 0); EXPECT_EQ(a.eyes, 0); EXPECT_EQ(a.hair, 0);
    EXPECT_EQ(a.color, 0); EXPECT_EQ(a.height, 1); EXPECT_EQ(a.build, 1); EXPECT_EQ(a.walk, 0);
    EXPECT_EQ(a.outfit, 1); EXPECT_EQ(a.skin, 1);
    EXPECT_EQ(Appearance::from_map({}), a);
    // Values are cut to whole numbers, not rounded: 3.9 gives hair 3. The unknown key is dropped
    // without disturbing the other fields, so skin keeps its default of 1.
    Appearance b = Appearance::from_map({{"hair", 3.9}, {"bogus", 5}});
    EXPECT_EQ(b.hair, 3);
    EXPECT_EQ(b.skin, 1);
    EXPECT_FALSE(b.set("nope", 1));
    EXPECT_EQ(b.get("nope"), -1);
}

TEST(Character, EmptyBeforeSetup) {
    Character c;
    EXPECT_FALSE(c.root);
    // With no body built these calls must do nothing. The idle clock shows it: 0.1 s is passed in,
    // yet t_idle is still 0 below.
    c.animate(0.1f, 0, true);
    c.jump_pose();
    c.set_hand_curl(1);
    EXPECT_EQ(c.t_idle, 0.0f);
    EXPECT_TRUE(c.arm_reach("r").empty());
    EXPECT_TRUE(c.solve_hand("r", vec3(0, 1, 0)).empty());
    EXPECT_TRUE(c.solve_hand_numeric("l", vec3(0, 1, 0)).empty());
    EXPECT_EQ(Character::hand_of(nullptr), nullptr);
}

TEST(Character, PivotTreeNamesAndParents) {
    auto c = make();
    ASSERT_TRUE(c->root);
    EXPECT_EQ(c->root->name(), "Body");
    EXPECT_EQ(c->root->parent(), c.get());
    EXPECT_EQ(c->shadow->parent(), c.get());
    struct Row { Node3D* pivot; Node3D* parent; };
    const Row rows[] = {
        {c->leg_l.get(), c->root.get()},   {c->leg_r.get(), c->root.get()},
        {c->shin_l.get(), c->leg_l.get()}, {c->shin_r.get(), c->leg_r.get()},
        {c->foot_l.get(), c->shin_l.get()}, {c->foot_r.get(), c->shin_r.get()},
        {c->torso.get(), c->root.get()},
        // the upper arms and the head hang from root, not from torso
        {c->arm_l.get(), c->root.get()},   {c->arm_r.get(), c->root.get()},
        {c->head_pivot.get(), c->root.get()},
        {c->fore_l.get(), c->arm_l.get()}, {c->fore_r.get(), c->arm_r.get()},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const auto& r = rows[i];
        SCOPED_TRACE("row " + std::to_string(i));
        ASSERT_NE(r.pivot, nullptr);
        EXPECT_EQ(r.pivot->parent(), r.parent) << r.pivot->name();
    }
    // The hand is looked up from its forearm, and the two hands mirror each other in yaw. The null
    // check must come first because both pointers are dereferenced next.
    Node3D* hl = Character::hand_of(c->fore_l.get());
    Node3D* hr = Character::hand_of(c->fore_r.get());
    ASSERT_TRUE(hl && hr);
    EXPECT_FLOAT_EQ(hl->rotation_degrees().y, -55.0f);
    EXPECT_FLOAT_EQ(hr->rotation_degrees().y, 55.0f);
    // Index 0 is the left hand and 1 the right. The fing_b joint hangs from the fing_a joint of
    // the same index, so curling the inner joint carries the outer one along.
    ASSERT_EQ(c->fing_a.size(), 2u);
    ASSERT_EQ(c->fing_b.size(), 2u);
    EXPECT_EQ(c->fing_a[0]->parent(), hl);
    EXPECT_EQ(c->fing_b[1]->parent(), c->fing_a[1].get());
    EXPECT_FLOAT_EQ(c->fing_a[0]->rotation_degrees().x, -14.0f);
    EXPECT_FLOAT_EQ(c->fing_b[0]->rotation_degrees().x, -22.0f);
    EXPECT_NE(c->find_child("calf"), nullptr);
    EXPECT_NE(c->find_child("skull"), nullptr);
    EXPECT_NE(c->find_child("jaw"), nullptr);
}

TEST(Character, DefaultMaleMeasuresAndRestPositions) {
    auto c = make();
    EXPECT_NEAR(c->vb, 0.959f, 1e-6f);
    // The lengths scale with vb: the hip is 0.94 * 0.959 = 0.9015 and the torso 0.52 * 0.959 =
    // 0.4987. The knee below sits at 0.5 * 0.959 = 0.4795.
    EXPECT_NEAR(c->hip_y, 0.9015f, 1e-4f);
    EXPECT_NEAR(c->torso_h, 0.4987f, 1e-4f);
    EXPECT_NEAR(c->shoulder_y, 1.4177f, 1e-4f);
    expect_vec(c->leg_l->global_position(), vec3(-0.1f, 0.9015f, 0));
    expect_vec(c->shin_r->global_position(), vec3(0.1f, 0.4795f, 0));
    EXPECT_NEAR(c->foot_l->global_position().y, 0.1f, 1e-4f);
    expect_vec(c->arm_l->global_position(), vec3(-0.18f, 1.4127f, 0));
    expect_vec(c->arm_r->global_position(), vec3(0.18f, 1.4127f, 0));
    // The rest arm hangs straight down, so heights drop by one segment at a time: 1.4127 - 0.3 =
    // 1.1127 at the elbow, then 0.8127 at the hand. Those two 0.3 lengths are what arm_reach
    // reports.
    EXPECT_NEAR(c->fore_r->global_position().y, 1.1127f, 1e-4f);
    EXPECT_NEAR(Character::hand_of(c->fore_r.get())->global_position().y, 0.8127f, 1e-4f);
    EXPECT_NEAR(c->head_pivot->global_position().y, 1.4897f, 1e-4f);
    EXPECT_FLOAT_EQ(c->head_pivot->scale().x, 0.808f);
    EXPECT_EQ(c->arm_reach("r"), (std::vector<float>{0.3f, 0.3f}));
}

TEST(Character, MeasuresByGenderAndHeight) {
    // A negative shoulder_y or head_y means that the row does not check that measure. The rows
    // also show how height scales vb: 0.959 * 1.06 = 1.01654 for height 2, and a factor of 0.94
    // for height 0.
    struct Case { int gender, height; float vb, hip_y, shoulder_y, head_y; };
    const Case cases[] = {
        {1, 1, 0.879f, 0.8263f, 1.2851f, 1.3681f},
        {0, 2, 1.01654f, 0.9555f, 1.5051f, 1.5771f},
        {1, 0, 0.879f * 0.94f, 0.94f * 0.879f * 0.94f, -1, -1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE("gender " + std::to_string(k.gender) + " height " + std::to_string(k.height));
        Appearance a;
        a.gender = k.gender;
        a.height = k.height;
        auto c = make(a);
        EXPECT_NEAR(c->vb, k.vb, 1e-4f);
        EXPECT_NEAR(c->hip_y, k.hip_y, 1e-3f);
        if (k.shoulder_y > 0) { EXPECT_NEAR(c->shoulder_y, k.shoulder_y, 1e-3f); }
        if (k.head_y > 0) { EXPECT_NEAR(c->head_pivot->global_position().y, k.head_y, 1e-3f); }
        // Ankle height and forearm length do not follow the body scale; they stay at 0.1 and 0.3
        // in all three rows.
        EXPECT_NEAR(c->foot_l->global_position().y, 0.1f, 1e-4f);
        EXPECT_NEAR(glm::length(c->fore_l->position()), 0.3f, 1e-6f);
    }
    Appearance f;
    f.gender = 1;
    auto c = make(f);
    EXPECT_NEAR(c->arm_r->position().x, 0.1472f, 1e-4f);
    EXPECT_FLOAT_EQ(Character::hand_of(c->fore_l.get())->scale().x, 0.9f);
}

TEST(Character, ModuloFieldsPickTableRows) {
    Appearance a;
    // Values past the end of a table wrap round: hair 11 lands on row 5 (11 - 6), eyes 7 on row 2
    // (7 - 5), and colour 9 on row 1.
    a.hair = 11; a.eyes = 7; a.color = 9;
    auto c = make(a);
    expect_col(c->hair_c, Character::HAIR[5]);
    expect_col(c->iris_c, Character::EYE_COL[2]);
    expect_col(c->cloth_c, Character::CLOTH[1]);
    Appearance z;
    // Outfit 0 has bare arms, so the sleeves take the skin colour, while the trousers still get a
    // colour of their own.
    z.outfit = 0;
    auto bare = make(z);
    expect_col(bare->sleeve_c, bare->skin_c);
    expect_col(bare->trouser_c, plat::rgb(0.1f, 0.13f, 0.26f));
}

TEST(Character, RebuildReplacesTheBody) {
    auto c = make();
    Appearance b;
    b.gender = 1; b.outfit = 2;
    // Both clocks are set off zero to tell them apart after the rebuild: setup restarts phase but
    // lets t_idle run on.
    c->t_idle = 3.0f;
    c->phase = 2.0f;
    c->setup(b);
    EXPECT_EQ(c->app, b);
    EXPECT_EQ(c->fing_a.size(), 2u);
    EXPECT_EQ(c->phase, 0.0f);
    EXPECT_EQ(c->t_idle, 3.0f);
    // Without a running tree the old parts go at once: one root, one shadow.
    EXPECT_EQ(c->child_count(), 2);
}

TEST(Character, MaterialCacheAndLofts) {
    Character c;
    Node3D p;
    // Two boxes of one colour share a material although their sizes differ, so changing that
    // material would change both. Lofts get a material each, even with equal rings and colour.
    auto* a = c._box(&p, vec3(0.1f), plat::rgb(0.2f, 0.3f, 0.4f), vec3(0));
    auto* b = c._box(&p, vec3(0.2f), plat::rgb(0.2f, 0.3f, 0.4f), vec3(1));
    EXPECT_EQ(a->material_override, b->material_override);
    std::vector<LoftRing> rings = {{0, 0.1f, 0.1f, 0.02f}, {0.1f, 0.12f, 0.1f, 0.0f}, {0.2f, 0.1f, 0.08f, -0.01f}};
    auto* l1 = c._loft_body(&p, rings, plat::rgb(0.2f, 0.3f, 0.4f));
    auto* l2 = c._loft_body(&p, rings, plat::rgb(0.2f, 0.3f, 0.4f));
    EXPECT_NE(l1->material_override, l2->material_override);
    const auto& s = l1->mesh->surfaces[0];
    // Three rings of 24 points make 72 vertices, and the two cap centres follow at indices 72 and
    // 73, 74 in all. The two bands between the rings have 48 triangles each and the caps 48
    // together, which gives 144.
    EXPECT_EQ(s.positions.size(), 24u * 3u + 2u);
    EXPECT_EQ(l1->mesh->triangle_count(), 48u * 2u + 48u);
    // Caps sit on the axis whatever the ring offsets.
    EXPECT_FLOAT_EQ(s.positions[72].z, 0.0f);
    // The first cap centre lies 0.01 below its ring at height 0. The other lies at 0.188, which is
    // 0.012 below its ring at 0.2.
    EXPECT_FLOAT_EQ(s.positions[72].y, -0.01f);
    EXPECT_FLOAT_EQ(s.positions[73].y, 0.2f - 0.012f);
    // Soft disc: bright centre, clear corners.
    auto disc = Character::_soft_disc(64);
    EXPECT_NEAR(disc->get_pixel(31, 31).a, 0.9985f, 0.003f);
    EXPECT_EQ(disc->get_pixel(0, 0).a, 0.0f);
}

TEST(Character, BuildIsDeterministic) {
    auto a = make(), b = make();
    std::vector<Node3D*> sa, sb;
    // Lists the tree parent first, in child order, so equal indices in the two lists mean the same
    // place in both trees. It is a std::function because the lambda calls itself by name.
    std::function<void(Node3D*, std::vector<Node3D*>&)> walk = [&](Node3D* n, std::vector<Node3D*>& out) {
        out.push_back(n);
        for (auto* ch : n->children())
            if (auto* m = dynamic_cast<Node3D*>(ch)) walk(m, out);
    };
    walk(a.get(), sa);
    walk(b.get(), sb);
    // The sizes must match before the loop indexes both lists by one counter. The lower bound then
    // keeps two nearly empty trees from passing as equal.
    ASSERT_EQ(sa.size(), sb.size());
    EXPECT_GT(sa.size(), 140u);
    for (size_t i = 0; i < sa.size(); ++i) {
        EXPECT_EQ(sa[i]->name(), sb[i]->name());
        // Transforms are compared exactly, with no tolerance, so the build must repeat the same
        // arithmetic in both runs.
        EXPECT_EQ(sa[i]->global_transform(), sb[i]->global_transform());
    }
}

TEST(Character, HandCurlAndJumpPose) {
    auto c = make();
    c->set_hand_curl(0);
    EXPECT_FLOAT_EQ(c->fing_a[0]->rotation_degrees().x, -15.0f);
    EXPECT_FLOAT_EQ(c->fing_b[0]->rotation_degrees().x, -20.0f);
    EXPECT_FLOAT_EQ(c->fing_b[1]->rotation_degrees().x, -25.0f);
    // A full curl adds -24 degrees to the inner joint (-15 to -39) and -30 to the outer ones (-20
    // to -50 and -25 to -55). The 5 degree difference between the two outer joints is kept.
    c->set_hand_curl(1);
    EXPECT_FLOAT_EQ(c->fing_a[1]->rotation_degrees().x, -39.0f);
    EXPECT_FLOAT_EQ(c->fing_b[0]->rotation_degrees().x, -50.0f);
    EXPECT_FLOAT_EQ(c->fing_b[1]->rotation_degrees().x, -55.0f);

    // The root is moved and a forearm bent beforehand to show what jump_pose owns: it puts the
    // root back at zero but leaves the forearm at -33.
    c->root->set_position(vec3(1, 2, 3));
    c->fore_l->set_rotation_degrees(vec3(-33, 0, 0));
    c->jump_pose();
    expect_vec(c->leg_l->rotation_degrees(), vec3(-28, 0, 0));
    expect_vec(c->leg_r->rotation_degrees(), vec3(18, 0, 0));
    expect_vec(c->shin_l->rotation_degrees(), vec3(52, 0, 0));
    expect_vec(c->shin_r->rotation_degrees(), vec3(10, 0, 0));
    expect_vec(c->arm_l->rotation_degrees(), vec3(-52, 0, -16));
    expect_vec(c->arm_r->rotation_degrees(), vec3(-52, 0, 16));
    expect_vec(c->torso->rotation_degrees(), vec3(6, 0, 0));
    expect_vec(c->root->position(), vec3(0));
    expect_vec(c->fore_l->rotation_degrees(), vec3(-33, 0, 0));
    // The tucked _l leg is forward (+z): its knee ends ahead of the hip.
    EXPECT_GT(c->shin_l->global_position().z, 0.1f);
}

TEST(Character, IdleResetsRootYaw) {
    auto c = make();
    c->root->set_rotation_degrees(vec3(0, 40, 0));
    // At t = 0.5 the breathing term is 1.4 * sin(0.8), about 1.004, so the root rises by roughly
    // 0.004. Hence the tighter tolerance of 1e-6 on that check.
    c->animate(0.5f, 0.15f, true);  // exactly 0.15 is still idle
    expect_vec(c->root->rotation_degrees(), vec3(0));
    float br = 1.4f * std::sin(1.6f * 0.5f);
    expect_vec(c->root->position(), vec3(0, 0.004f * br, 0), 1e-6f);
    expect_vec(c->fore_r->rotation_degrees(), vec3(-14, 0, 0));
}

TEST(HandSolver, TableOfTargets) {
    // For an unsolved row, err is the distance measured from the shell that was missed: 0.7 - 0.6
    // = 0.1 beyond the reach, and 0.5998 - 0.6 = -0.0002 inside the margin. Near the shoulder the
    // segment difference is 0, so 0.0004 is reported as it is.
    struct Case { const char* side; vec3 offset; bool solved; float err; };
    // Scales the diagonal (1, -1, 1) to unit length, so that 0.5998 * s per axis gives an offset
    // exactly 0.5998 long.
    const float s = 1.0f / std::sqrt(3.0f);
    const Case cases[] = {
        {"r", vec3(0.1f, 0, 0), true, 0},   {"r", vec3(-0.1f, 0, 0), true, 0}, {"r", vec3(0, 0.1f, 0), true, 0},
        {"r", vec3(0, -0.1f, 0), true, 0},  {"r", vec3(0, 0, 0.1f), true, 0},  {"r", vec3(0, 0, -0.1f), true, 0},
        {"l", vec3(0.1f, 0, 0), true, 0},   {"l", vec3(-0.1f, 0, 0), true, 0}, {"l", vec3(0, 0.1f, 0), true, 0},
        {"l", vec3(0, -0.1f, 0), true, 0},  {"l", vec3(0, 0, 0.1f), true, 0},  {"l", vec3(0, 0, -0.1f), true, 0},
        {"r", vec3(0.2f, -0.3f, 0.25f), true, 0},
        {"l", vec3(0, -0.45f, 0.2f), true, 0},
        // just inside and just outside the outer shell (sum - 0.0005)
        {"r", vec3(0, 0, 0.5990f), true, 0},
        {"r", vec3(0, 0, 0.5998f), false, -0.0002f},
        {"l", vec3(0.5998f * s, -0.5998f * s, 0.5998f * s), false, -0.0002f},
        {"r", vec3(0, -0.7f, 0), false, 0.1f},
        // just outside and just inside the inner shell (difference + 0.0005)
        {"r", vec3(0.0004f, 0, 0), false, 0.0004f},
        {"l", vec3(0, 0, 0.0008f), true, 0},
        {"r", vec3(0), false, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.side) + " " + std::to_string(k.offset.x) + "," + std::to_string(k.offset.y) + "," +
                     std::to_string(k.offset.z));
        auto c = make();
        Node3D* arm = k.side[0] == 'r' ? c->arm_r.get() : c->arm_l.get();
        Node3D* fore = k.side[0] == 'r' ? c->fore_r.get() : c->fore_l.get();
        // The angles are kept from before the solve because a refused target must leave the arm as
        // it was, compared exactly below.
        vec3 before_a = arm->rotation_degrees(), before_f = fore->rotation_degrees();
        vec3 target = arm->global_position() + k.offset;
        HandSolve h = c->solve_hand(k.side, target);
        ASSERT_FALSE(h.empty());
        EXPECT_EQ(h.solved(), k.solved) << k.side << " " << k.offset.x << "," << k.offset.y << "," << k.offset.z;
        if (k.solved) {
            EXPECT_LT(h.err, 1e-4f);
            // The reported error is checked against the hand's real position in the tree, so the
            // solver must have written its angles to the pivots and not just returned them.
            EXPECT_NEAR(glm::length(Character::hand_of(fore)->global_position() - target), h.err, 1e-6f);
            EXPECT_FLOAT_EQ(h.ax, arm->rotation_degrees().x);
            EXPECT_FLOAT_EQ(h.fx, fore->rotation_degrees().x);
        } else {
            EXPECT_TRUE(h.unreachable);
            // The error is signed, and the tolerance is a tenth of the smallest margin in the
            // table (0.0002), so a wrong sign is caught.
            EXPECT_NEAR(h.err, k.err, 2e-5f);
            EXPECT_EQ(arm->rotation_degrees(), before_a);
            EXPECT_EQ(fore->rotation_degrees(), before_f);
        }
    }
}

TEST(HandSolver, ElbowBendsOutAndDownAndResolveIsStable) {
    auto c = make();
    vec3 sh = c->arm_r->global_position();
    // The target is about 0.364 from the shoulder, well short of the 0.6 reach, so a straight arm
    // cannot meet it.
    vec3 target = sh + vec3(0, -0.1f, 0.35f);  // hand forward, elbow must bend
    HandSolve a = c->solve_hand("r", target);
    ASSERT_TRUE(a.solved());
    vec3 elbow = c->fore_r->global_position();
    EXPECT_LT(elbow.y, sh.y);  // the elbow hangs below the shoulder
    // The second solve starts from the pose the first one left. Near-equal angles mean that the
    // result does not depend on the current pose and will not creep when solved again and again.
    HandSolve b = c->solve_hand("r", target);
    ASSERT_TRUE(b.solved());
    EXPECT_NEAR(a.ax, b.ax, 1e-3f);
    EXPECT_NEAR(a.az, b.az, 1e-3f);
    EXPECT_NEAR(a.fx, b.fx, 1e-3f);
    // Sides: anything but "r" picks the left arm.
    for (const char* side : {"l", "L", ""}) {
        // Each side string gets a new character, so a pose solved for the one before cannot help
        // this one.
        auto d = make();
        vec3 t = d->arm_l->global_position() + vec3(0, -0.2f, 0.2f);
        ASSERT_TRUE(d->solve_hand(side, t).solved());
        EXPECT_LT(glm::length(Character::hand_of(d->fore_l.get())->global_position() - t), 1e-4f);
    }
}

TEST(HandSolver, NumericSearchKeepsAGoodSeed) {
    auto c = make();
    Node3D* hand = Character::hand_of(c->fore_r.get());
    c->arm_r->set_rotation_degrees(vec3(-30, 0, 10));
    c->fore_r->set_rotation_degrees(vec3(-40, 0, 0));
    // The target is read after both joints are posed, so that pose reaches it already. The seed
    // holds the same angles in the order arm x, arm z, forearm x, and the search must return it
    // without drifting.
    vec3 target = hand->global_position();
    HandSolve h = c->solve_hand_numeric("r", target, vec3(-30, 10, -40));
    ASSERT_TRUE(h.solved());
    EXPECT_FLOAT_EQ(h.ax, -30.0f);
    EXPECT_FLOAT_EQ(h.az, 10.0f);
    EXPECT_FLOAT_EQ(h.fx, -40.0f);
    EXPECT_LT(h.err, 1e-5f);
}

TEST(AnimRig, SetStateAndUpdateBeforeSetup) {
    AnimRig rig;
    // Without a character the update must return before it touches either clock.
    rig.update(0.1f, 1.0f);
    EXPECT_EQ(rig.gait_phase, 0.0f);
    EXPECT_EQ(rig.t_state, 0.0f);
    auto c = make();
    rig.setup(c.get());
    EXPECT_EQ(rig.state, "idle");
    rig.set_state("attack");
    rig.update(0.1f, 0);
    rig.set_state("attack");  // same state: the envelope runs on
    rig.update(0.1f, 0);
    EXPECT_NEAR(rig.t_state, 0.2f, 1e-6f);
    rig.set_state("hit");
    EXPECT_EQ(rig.t_state, 0.0f);
    EXPECT_EQ(rig.state, "hit");
    // A negative t_state delays the envelope. Adding 0.016 to -0.166 gives -0.15, still below
    // zero, so the hit has not yet pushed the root back in z.
    rig.t_state = -0.166f;  // held back: pure idle pose
    rig.update(0.016f, 0);
    EXPECT_LT(rig.t_state, 0.0f);
    EXPECT_FLOAT_EQ(c->root->position().z, 0.0f);
}

TEST(AnimRig, GaitPhaseAdvancesByCadence) {
    struct Case { const char* state; float cadence; };
    for (const Case& k : {Case{"walk", 2.2f}, Case{"run", 3.0f}, Case{"idle", 0.0f}, Case{"attack", 0.0f}}) {
        auto c = make();
        AnimRig rig;
        rig.setup(c.get());
        rig.set_state(k.state);
        for (int i = 0; i < 10; ++i) rig.update(0.02f, 1.5f);
        // Ten steps of 0.02 s make 0.2 s, so walking gives pi * 2.2 * 0.2, about 1.38 rad. A full
        // cycle of 2 pi therefore takes 2 / cadence seconds. Idle and attack leave the phase at 0.
        EXPECT_NEAR(rig.gait_phase, plat::PI * k.cadence * 0.2f, 1e-4f) << k.state;
    }
}

TEST(AnimRig, StanceSweepMatchesTheBodyTravel) {
    // stance: the share of a cycle the foot is down (walking, running); clamped: the sweep
    // stops at its bounds, so it no longer follows the body.
    struct Case { float speed, cadence, stance, m, swing; bool clamped; };
    // m is speed * stance / (cadence * leg), with the leg at 0.84: 1.45 * 0.62 / (2.2 * 0.84) =
    // 0.4865, and its arcsine is the swing of 29.11 degrees. Speed 20 would give 3.33 and is held
    // at 0.72; speed 0 is lifted to 0.06.
    const Case cases[] = {{1.45f, 2.2f, 0.62f, 0.4865f, 29.11f, false}, {4.1f, 3.0f, 0.42f, 0.6833f, 43.10f, false},
                          {0.0f, 2.2f, 0.62f, 0.06f, 3.44f, true}, {20.0f, 3.0f, 0.42f, 0.72f, 46.05f, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE("speed " + std::to_string(k.speed) + " cadence " + std::to_string(k.cadence));
        auto c = make();
        AnimRig rig;
        rig.setup(c.get());
        rig.gait_phase = 0.0f;  // _l leg at heel strike after a zero step
        // The time step is zero so that the phase set by hand is the one evaluated.
        const JointPose strike = rig.leg_cycle(k.cadence, 0.0f, k.speed);
        EXPECT_NEAR(strike[AnimRig::LEG_L_J].x, -k.swing, 0.01f);  // thigh_sign -1: forward is negative
        // The three x angles of a leg add up to the foot roll.
        EXPECT_NEAR(strike[AnimRig::LEG_L_J].x + strike[AnimRig::SHIN_L].x + strike[AnimRig::FOOT_L].x, 7.0f, 1e-4f);
        // Toe-off, just before the stance ends: the thigh has swept to the other side.
        rig.gait_phase = 2.0f * plat::PI * (k.stance - 1e-5f);
        const JointPose off = rig.leg_cycle(k.cadence, 0.0f, k.speed);
        // The sine turns a thigh angle into a share of the leg length, and the minus sign makes
        // forward positive.
        const float front = std::sin(glm::radians(-strike[AnimRig::LEG_L_J].x));
        const float back = std::sin(glm::radians(-off[AnimRig::LEG_L_J].x));
        EXPECT_NEAR(front, k.m, 1e-4f);   // the sweep's half, as a share of the leg
        EXPECT_NEAR(back, -k.m, 1e-3f);
        // Under the hip the ankle sweeps what the body travels while the foot is down.
        const float sweep = AnimRig::LEG_L * (front - back);
        // Stance lasts 2 * stance / cadence seconds. Walking, that is 0.564 s, and at 1.45 the
        // body covers 0.817, the same as the sweep 0.84 * 2 * 0.4865.
        const float travel = k.speed * 2.0f * k.stance / k.cadence;
        if (!k.clamped) EXPECT_NEAR(sweep, travel, 0.002f * travel);
        else EXPECT_GT(std::fabs(sweep - travel), 0.05f);
    }
}

namespace {

// Carries the body forward at `speed` and returns the largest horizontal slide of the
// planted ankle over each stance of the _l leg in two full cycles.
float planted_slide(const char* state, float speed, float cadence) {
    auto c = make();
    AnimRig rig;
    rig.setup(c.get());
    rig.set_state(state);
    const float dt = 1.0f / 480.0f;
    // This share must agree with the one the gait uses at this speed. If it differed, part of the
    // swing would be measured as a planted foot.
    const float f = speed < 2.4f ? 0.62f : 0.42f;
    float z = 0, worst = 0;
    bool in_stance = false;
    vec3 plant(0);
    // A cycle lasts 2 / cadence seconds. At cadence 2.2 two cycles are 1.82 s, or 872 steps after
    // the fraction is cut off.
    int steps = int(2.0f * 2.0f / cadence / dt);  // two full cycles
    for (int i = 0; i < steps; ++i) {
        z += speed * dt;
        // Body and pose are both moved on before the ankle is read, so the reading combines the
        // same instant of each.
        c->set_position(vec3(0, 0, z));
        rig.update(dt, speed);
        // The phase becomes a position within the cycle from 0 to 1, with the _l heel strike at 0,
        // so stance is the part below f.
        float t = rig.gait_phase / (2 * plat::PI);
        t -= std::floor(t);
        bool stance = t < f;
        vec3 ankle = c->foot_l->global_position();
        // skip the first and last few percent, where the foot rolls onto and off the ground
        bool core = stance && t > 0.04f * f && t < 0.96f * f;
        // The first core sample of a stance fixes the reference point. Leaving the core clears
        // in_stance, so the next stance is measured from its own plant and not from the one a
        // stride behind.
        if (core && !in_stance) plant = ankle;
        // Height is ignored; only movement along the ground counts as sliding.
        if (core) worst = std::max(worst, glm::length(vec3(ankle.x - plant.x, 0, ankle.z - plant.z)));
        in_stance = core;
    }
    return worst;
}

} // namespace

TEST(AnimRig, PlantedFootDoesNotSlide) {
    // The stance sweeps 2*f*L under the hip (0.82 m walking, 1.15 m running). The ankle keeps
    // its place to within the gap between the assumed leg (0.84) and the built one (0.80),
    // the 6 degree stance knee and the root's sway: under 7 % of the sweep.
    struct Case { const char* state; float speed, cadence; };
    for (const Case& k : {Case{"walk", 1.45f, 2.2f}, Case{"run", 4.1f, 3.0f}, Case{"walk", 0.9f, 2.2f}}) {
        float f = k.speed < 2.4f ? 0.62f : 0.42f;
        // For the walk at 1.45 the sweep is 0.817, which allows a slide of 0.057. For the run it
        // is 1.148, which allows 0.080.
        float sweep = 2 * f * k.speed / k.cadence;
        float slide = planted_slide(k.state, k.speed, k.cadence);
        EXPECT_LT(slide, 0.07f * sweep) << k.state << " at " << k.speed;
    }
    // Once the sweep clamp bites the foot must slide: the check above can fail.
    float fast = planted_slide("run", 9.0f, 3.0f);
    // At speed 9 the unclamped share would be 9 * 0.42 / (3 * 0.84) = 1.5, but it stops at 0.72.
    // The body travels 2.52 during a stance while the foot sweeps about 1.21.
    EXPECT_GT(fast, 0.3f);
}

TEST(AnimRig, AttackAndHitEnvelopes) {
    auto c = make();
    AnimRig rig;
    rig.setup(c.get());
    rig.set_state("attack");
    rig.update(0.4f, 0);  // mid strike
    EXPECT_LT(c->arm_r->rotation_degrees().x, -30.0f);
    // The bound is the inner finger joint at full curl, -39 degrees, so the fist must still be
    // short of fully closed here.
    EXPECT_GT(c->fing_a[0]->rotation_degrees().x, -15.0f - 24.0f * 1.0f);
    // This brings the state's clock to 0.9 s. The idle pose must appear although no other state
    // has been set.
    rig.update(0.5f, 0);  // envelope over: idle pose
    EXPECT_NEAR(c->leg_l->rotation_degrees().x, 0.0f, 1e-5f);
    rig.set_state("hit");
    rig.update(0.2f, 0);
    EXPECT_LT(c->root->position().z, -0.1f);  // knocked back (the body faces +z)
    EXPECT_LT(c->torso->rotation_degrees().x, -5.0f);
    rig.set_state("run");
    rig.update(0.016f, 4.0f);
    // The run has to bend the leg first; otherwise the zero after the switch to idle would prove
    // nothing.
    EXPECT_NE(c->leg_l->rotation_degrees().x, 0.0f);
    rig.set_state("idle");
    rig.update(0.016f, 0);
    EXPECT_FLOAT_EQ(c->leg_l->rotation_degrees().x, 0.0f);  // no cross-fade
    EXPECT_FLOAT_EQ(c->root->rotation_degrees().y, 0.0f);
}

TEST(Character, BeardAndHairRules) {
    // Finds a head part by the size of its mesh bounds. The size passed in must use the built
    // character's own jaw_w, because the beard is as wide as the jaw makes it.
    auto has_box = [](Character& c, const vec3& size) {
        for (auto* o : c.head_pivot->children())
            if (auto* m = dynamic_cast<plat::MeshInstance3D*>(o))
                if (m->mesh && glm::length(m->mesh->aabb().size - size) < 1e-4f) return true;
        return false;
    };
    struct Case { int gender, face, hair; bool beard; };
    // Faces 3 and 4 carry a beard on gender 0 and face 2 does not. The last row repeats face 3
    // with gender 1, where no beard may appear.
    const Case cases[] = {{0, 3, 4, true}, {0, 4, 0, true}, {0, 2, 0, false}, {1, 3, 0, false}};
    for (const auto& k : cases) {
        Appearance a;
        a.gender = k.gender; a.face = k.face; a.hair = k.hair;
        auto c = make(a);
        EXPECT_EQ(has_box(*c, vec3(0.15f * c->jaw_w, 0.058f, 0.07f)), k.beard) << k.gender << " " << k.face;
    }
    Appearance bald;
    bald.hair = 5;
    bald.gender = 1;
    Appearance styled = bald;
    styled.hair = 1;
    auto b = make(bald), s = make(styled);
    // style 1 adds one cap and the female back piece
    EXPECT_EQ(s->head_pivot->child_count(), b->head_pivot->child_count() + 2);
}

TEST(Character, WeaponHolderComesAfterTheHand) {
    auto c = make();
    // The hand is fetched before the weapon is attached. The holder becomes another child of the
    // same forearm, and hand_of must go on returning the hand and not the holder.
    Node3D* hand = Character::hand_of(c->fore_r.get());
    c->set_weapon("sword");
    ASSERT_TRUE(c->weapon_node);
    EXPECT_EQ(c->weapon_node->parent(), c->fore_r.get());
    EXPECT_EQ(Character::hand_of(c->fore_r.get()), hand);
    EXPECT_EQ(c->weapon_node->child_count(), 5);
    c->set_weapon("");
    EXPECT_FALSE(c->weapon_node);
    EXPECT_EQ(c->weapon_kind, "");
}

TEST(Character, BootDumpNamesEachPartsMeshKind) {
    auto c = make();
    testing::internal::CaptureStdout();
    c->dump_boot();
    const std::string out = testing::internal::GetCapturedStdout();
    std::vector<std::string> want;
    for (plat::Object* o : c->shin_l->children())
        if (auto* m = dynamic_cast<plat::MeshInstance3D*>(o)) want.push_back("BOOTPART " + m->mesh->kind + " surfs=");
    // An empty list would let the loop below pass without checking a line.
    ASSERT_FALSE(want.empty());
    size_t at = 0;
    for (const std::string& w : want) {   // one line per part, in order
        at = out.find(w, at);
        ASSERT_NE(at, std::string::npos) << w << "\n" << out;
        // Stepping past the start of the match makes two parts of the same kind need two separate
        // lines; without it both would find the same one.
        ++at;
    }
    // The dump must print the kind stored in the mesh, such as CylinderMesh, and not the class of
    // the node that holds it.
    EXPECT_EQ(out.find("BOOTPART MeshInstance3D"), std::string::npos) << out;
    EXPECT_NE(out.find("BOOTPART CylinderMesh surfs=1"), std::string::npos) << out;
    EXPECT_NE(out.find("BOOTPART BoxMesh surfs=1"), std::string::npos) << out;
}
