// The staging kit's bone turn, as the armour line-up lowers the arms: afterwards the bone
// points at its target from where it stood, whatever the bones' rest frames.
#include <gtest/gtest.h>
#include "diagnostics/stage.h"
#include "tests/armour_fixtures.h"

using namespace plat;
using namespace armour_test;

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
        const vec3 was = game::stage::turn_bone_toward(c.sk, b, t, c.target);
        EXPECT_NEAR(glm::distance(was, before), 0.0f, 1e-5f);
        EXPECT_NEAR(glm::distance(game::stage::bone_pos(c.sk, b), origin), 0.0f, 1e-5f);
        const vec3 now = glm::normalize(game::stage::bone_pos(c.sk, t) - origin);
        EXPECT_NEAR(glm::distance(now, c.target), 0.0f, 1e-4f);
    }
}
