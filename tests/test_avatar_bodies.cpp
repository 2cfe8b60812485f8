// The generated avatar bodies, loaded with our own loader: names, skeleton and clean bends.
#include <gtest/gtest.h>
#include <cmath>
#include <set>
#include "platform/assets.h"
#include "platform/gltf_loader.h"
#include "platform/skeleton.h"
#include "shell/game.h"
#include "shell/heroes.h"

using namespace plat;

namespace {
// Walks the tree depth first, testing the start node itself before its children. The pointers are
// borrowed from the tree, so they hold only while the scene that owns the nodes is alive.
template <class T> void collect(Object* o, std::vector<T*>& out) {
    if (auto* t = dynamic_cast<T*>(o)) out.push_back(t);
    for (int i = 0; i < o->child_count(); ++i) collect(o->child(i), out);
}

// Hands the lookup an existence test on the assets; the tests below take an empty result to mean
// that no body file was found.
std::string body_path(const std::string& name) {
    return game::rb_path(name, [](const std::string& rel) { return asset_exists(rel); });
}

// Skinned positions of every vertex of every body surface under the current pose.
std::vector<vec3> skinned(const std::vector<SkinnedMeshInstance3D*>& meshes) {
    // The output runs mesh by mesh, surface by surface, vertex by vertex. The elbow test walks the
    // meshes in the same order to pair each entry with its vertex.
    std::vector<vec3> out;
    for (auto* m : meshes) {
        m->refresh_palette();
        for (const Surface& s : m->mesh->surfaces) {
            for (size_t v = 0; v < s.positions.size(); ++v) {
                // The 1 in the fourth component lets the matrices' translation act. The sum is not
                // divided by the total weight, so weights have to add up to 1 for a vertex to land
                // in its place.
                vec4 p(s.positions[v], 1), acc(0);
                for (int k = 0; k < 4; ++k) {
                    float w = s.weights.empty() ? 0.0f : s.weights[v][k];
                    if (w <= 0) continue;
                    int slot = s.bones[v][k];
                    // The cast turns a negative slot into a huge number, so this one comparison
                    // catches both ends. The failure is recorded and the loop goes on with the
                    // next influence.
                    if (size_t(slot) >= m->palette.size()) { ADD_FAILURE() << "slot out of range"; continue; }
                    acc += w * (m->palette[size_t(slot)] * p);
                }
                out.push_back(vec3(acc));
            }
        }
    }
    return out;
}
}

TEST(AvatarBodies, EveryHeroBodyLoadsWithTheBipedSkeleton) {
    const char* bones[] = {"Bip01 Pelvis", "Bip01 Spine", "Bip01 Spine1", "Bip01 Spine2", "Bip01 Neck",
                           "Bip01 Head", "Bip01 L Clavicle", "Bip01 R UpperArm", "Bip01 L Forearm",
                           "Bip01 R Hand", "Bip01 L Thigh", "Bip01 R Calf", "Bip01 L Foot",
                           "Bip01 R Finger0", "Bip01 L Finger4", "Bip01 L Finger42"};
    for (const auto& row : game::make_hero_table()) {
        std::string rel = body_path(row.rb);
        ASSERT_FALSE(rel.empty()) << row.rb << " has no body file";
        std::string err;
        auto scene = load_glb_scene(game_path(rel), &err);
        ASSERT_NE(scene, nullptr) << err;
        std::vector<Skeleton3D*> sk;
        collect(scene.get(), sk);
        ASSERT_EQ(sk.size(), 1u) << row.rb;
        for (const char* b : bones) EXPECT_GE(sk[0]->find_bone(b), 0) << row.rb << " lacks " << b;
        EXPECT_EQ(sk[0]->get_bone_parent(sk[0]->find_bone("Bip01 Spine")), sk[0]->find_bone("Bip01 Pelvis"));
        EXPECT_EQ(sk[0]->get_bone_parent(sk[0]->find_bone("Bip01 Spine1")), sk[0]->find_bone("Bip01 Spine"));
        std::vector<SkinnedMeshInstance3D*> meshes;
        collect(scene.get(), meshes);
        ASSERT_FALSE(meshes.empty());
        // Keeps the material name from its last underscore on: "a_b_head" gives "_head". A name
        // without an underscore would make substr throw.
        std::set<std::string> suffixes;
        for (auto* m : meshes)
            for (auto& s : m->mesh->surfaces)
                if (s.material) suffixes.insert(s.material->name.substr(s.material->name.rfind('_')));
        EXPECT_TRUE(suffixes.count("_body") && suffixes.count("_head")) << row.rb;
    }
}

TEST(AvatarBodies, ElbowBendMovesNoTorsoVertex) {
    std::string rel = body_path("Male_Adult_20");
    ASSERT_FALSE(rel.empty());
    auto scene = load_glb_scene(game_path(rel));
    ASSERT_NE(scene, nullptr);
    std::vector<Skeleton3D*> sk;
    collect(scene.get(), sk);
    ASSERT_EQ(sk.size(), 1u);
    Skeleton3D* s = sk[0];
    std::vector<SkinnedMeshInstance3D*> meshes;
    collect(scene.get(), meshes);
    ASSERT_FALSE(meshes.empty());
    // These are skeleton bone indices, while vertices store skin slots; bone_of_slot translates
    // between them below.
    std::set<int> torso_bones;
    for (const char* b : {"Bip01 Pelvis", "Bip01 Spine", "Bip01 Spine1", "Bip01 Spine2"}) torso_bones.insert(s->find_bone(b));

    // Must be taken before the elbow is turned, as the comparison needs both poses.
    std::vector<vec3> rest = skinned(meshes);
    int elbow = s->find_bone("Bip01 L Forearm");
    ASSERT_GE(elbow, 0);
    s->set_bone_pose_rotation(elbow, axis_angle(vec3(0, 0, 1), deg2rad(90)));
    std::vector<vec3> bent = skinned(meshes);
    ASSERT_EQ(rest.size(), bent.size());

    // v counts on through all meshes while i restarts at each surface: after a first surface of
    // 500 vertices, i = 0 goes with v = 500.
    size_t v = 0, torso = 0, moved = 0;
    for (auto* m : meshes) {
        for (const Surface& surf : m->mesh->surfaces) {
            for (size_t i = 0; i < surf.positions.size(); ++i, ++v) {
                // One positive weight outside the torso set clears this: 0.9 on Bip01 Spine2 and
                // 0.1 on a clavicle leaves the vertex unchecked.
                bool only_torso = true;
                for (int k = 0; k < 4; ++k) {
                    if (surf.weights.empty() || surf.weights[i][k] <= 0) continue;
                    int bone = m->skin->bone_of_slot[size_t(surf.bones[i][k])];
                    if (!torso_bones.count(bone)) only_torso = false;
                }
                float d = glm::length(bent[v] - rest[v]);
                if (d > 1e-4f) ++moved;
                if (only_torso) {
                    ++torso;
                    EXPECT_LT(d, 1e-5f) << "torso vertex " << i << " moved";
                }
            }
        }
    }
    // Without a minimum count the test would pass even if no vertex had qualified for the check in
    // the loop.
    EXPECT_GT(torso, 100u);
    EXPECT_GT(moved, 100u);   // the forearm and hand did bend
}
