// The staging kit's bone turn, as the armour line-up lowers the arms: afterwards the bone
// points at its target from where it stood, whatever the bones' rest frames.
#include <gtest/gtest.h>
#include "diagnostics/stage.h"
#include "tests/armour_fixtures.h"

using namespace plat;
using namespace armour_test;

// Checks two game::stage helpers against tables of cases. The first test turns a bone and judges
// the result through bone positions: origin and old direction are read, the turn is made, then
// both are read again. The second passes has_surface an instance with two surfaces and one without
// a mesh, and checks both the return value and the printed text. Skeletons are shared between
// cases: two rows act on the police body and two on the twisted one, so a turn stays in place for
// the row after it.
TEST(CaptureStage, TurnBoneTowardLeavesTheBoneOnItsTarget) {
    LoadedBody police = load_body("Police_Male_04");
    ASSERT_TRUE(police.parts.skeleton) << "no body file";
    auto twisted = make_skeleton("", 30.0f);
    struct Case {
        const char* name;
        Skeleton3D* sk;
        const char* bone;
        const char* toward;
        vec3 target;
    };
    const Case cases[] = {
        {"left arm lowered", police.parts.skeleton, "Bip01 L UpperArm", "Bip01 L Forearm", glm::normalize(vec3(0, 0.3f, -0.94f))},
        {"right arm lowered", police.parts.skeleton, "Bip01 R UpperArm", "Bip01 R Forearm", glm::normalize(vec3(0, -0.3f, -0.94f))},
        {"clavicle of turned rests", twisted.get(), "Bip01 L Clavicle", "Bip01 L UpperArm", glm::normalize(vec3(0.2f, 0.5f, 0.8f))},
        {"already there", twisted.get(), "Bip01 Spine1", "Bip01 Spine2", vec3(0, 0, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int b = c.sk->find_bone(c.bone), t = c.sk->find_bone(c.toward);
        ASSERT_GE(b, 0);
        ASSERT_GE(t, 0);
        const vec3 origin = game::stage::bone_pos(c.sk, b);
        const vec3 before = glm::normalize(game::stage::bone_pos(c.sk, t) - origin);
        // The call returns the direction held before the turn, so it is compared with `before`,
        // which has to be read ahead of this line.
        const vec3 was = game::stage::turn_bone_toward(c.sk, b, t, c.target);
        EXPECT_NEAR(glm::distance(was, before), 0.0f, 1e-5f);
        EXPECT_NEAR(glm::distance(game::stage::bone_pos(c.sk, b), origin), 0.0f, 1e-5f);
        const vec3 now = glm::normalize(game::stage::bone_pos(c.sk, t) - origin);
        EXPECT_NEAR(glm::distance(now, c.target), 0.0f, 1e-4f);
    }
}

// A study asking for a surface the body lacks gets a "missing" line, never a read past the end.
TEST(CaptureStage, SurfaceABodyLacksIsReportedMissing) {
    MeshInstance3D none("none");
    MeshInstance3D two("two");
    two.mesh = std::make_shared<Mesh>();
    two.mesh->surfaces.resize(2);
    struct Case {
        const char* name;
        const MeshInstance3D* mi;
        int surface;
        bool found;
        const char* line;
    };
    const Case cases[] = {
        {"first of two", &two, 0, true, ""},
        {"last of two", &two, 1, true, ""},
        {"one past the end", &two, 2, false, "BIND missing surface 2 of 2\n"},
        {"negative", &two, -1, false, "BIND missing surface -1 of 2\n"},
        {"no mesh", &none, 0, false, "BIND missing surface 0 of 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Capture must start ahead of the call. Reading it back ends it, so one row's text cannot
        // leak into the next, and a found surface must print nothing.
        testing::internal::CaptureStdout();
        const bool found = game::stage::has_surface(c.mi, c.surface, "BIND");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
        EXPECT_EQ(found, c.found);
    }
}
