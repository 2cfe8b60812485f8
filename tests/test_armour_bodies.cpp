// Armour on the generated hero bodies: every body measured and dressed without a failure, the
// armour staying on the chest through an elbow bend and a walk, the mirrored shoulder piece on
// the right shoulder, the pose-inverse fallback where the body's own skin would draw it, and
// bad bodies that build nothing.
#include <gtest/gtest.h>
#include <cmath>
#include <set>
#include "armour/armour_set.h"
#include "armour/chest_measure.h"
#include "armour/colours.h"
#include "armour/surface_plate.h"
#include "armour/vest.h"
#include "characters/clip_poser.h"
#include "platform/animation.h"
#include "platform/image.h"
#include "platform/texture.h"
#include "tests/armour_fixtures.h"

using namespace plat;
using namespace game;
using namespace armour_test;

namespace {

// The cast gives null for a mesh with no skinned instance behind it, and the callers use the
// result unchecked, so they need a skinned body.
SkinnedMeshInstance3D* body_mesh(const LoadedBody& b) { return dynamic_cast<SkinnedMeshInstance3D*>(b.parts.mesh); }

// Body vertices that only the torso bones move (no arm, leg or head weight), drawn.
std::vector<vec3> torso_points(const LoadedBody& b) {
    SkinnedMeshInstance3D* m = body_mesh(b);
    // The palette is brought up to the current pose first, so the points match the pose last set
    // on the skeleton.
    m->refresh_palette();
    std::set<int> torso;
    for (const char* n : {"Bip01 Pelvis", "Bip01 Spine", "Bip01 Spine1", "Bip01 Spine2", "Bip01 Neck", "Bip01 L Clavicle",
                          "Bip01 R Clavicle"})
        torso.insert(b.parts.skeleton->find_bone(n));
    std::vector<vec3> out;
    const Surface& s = m->mesh->surfaces[0];
    for (size_t v = 0; v < s.positions.size(); ++v) {
        // A vertex is dropped as soon as one positive weight belongs to a bone outside the set.
        // Slots hold indices into the skin's list, so they go through bone_of_slot before the
        // compare. Slots of zero weight are ignored, whatever bone they name.
        bool only = true;
        for (int k = 0; k < 4; ++k)
            if (s.weights[v][k] > 0 && !torso.count(m->skin->bone_of_slot[size_t(s.bones[v][k])])) only = false;
        if (only) out.push_back(skinned_world(*m, s.positions[v], s.bones[v], s.weights[v]));
    }
    return out;
}

// Distance from each of every `step`-th armour point to the nearest body point.
std::vector<float> gaps(const std::vector<vec3>& armour, const std::vector<vec3>& body, size_t step = 3) {
    std::vector<float> out;
    // The search is brute force, armour points times body points, and the step keeps it short. The
    // results follow the armour's vertex order, so two calls on the same piece can be compared
    // entry by entry.
    for (size_t i = 0; i < armour.size(); i += step) {
        float best = 1e9f;
        for (const vec3& p : body) best = std::min(best, glm::distance(armour[i], p));
        out.push_back(best);
    }
    return out;
}

// Largest change between two gap lists taken from the same piece. {0.02, 0.03} against {0.021,
// 0.026} gives 0.004. Only the shared length is compared, and an empty list gives 0.
float worst_change(const std::vector<float>& a, const std::vector<float>& b) {
    float w = 0.0f;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) w = std::max(w, std::fabs(a[i] - b[i]));
    return w;
}

// A loaded body with its armour on. The pieces are plain pointers to nodes hung in the body's
// scene, so they are of use only while body is alive.
struct Dressed {
    LoadedBody body;
    Art::ArmourSet set;
    SkinnedMeshInstance3D* vest = nullptr;
    // The four layers, then the carrier.
    std::vector<SkinnedMeshInstance3D*> pieces() const {
        std::vector<SkinnedMeshInstance3D*> p = {set.whole, set.band, set.shoulders[0], set.shoulders[1], vest};
        p.erase(std::remove(p.begin(), p.end(), nullptr), p.end());
        return p;
    }
};

// Loads a body and builds both the layered armour and the carrier on it.
Dressed dress(const std::string& name) {
    Dressed d;
    d.body = load_body(name);
    // A body that did not load comes back with no pieces, so each test asserts on the pieces it
    // needs before it uses them.
    if (!d.body.root || !d.body.parts.skeleton || !d.body.parts.mesh) return d;
    Skeleton3D* sk = d.body.parts.skeleton;
    // Running inside printed keeps the builders' log lines out of the test output. A body with no
    // table row is coloured from the fallback chest, and an unmeasured width is passed on as -1.
    printed([&] {
        const std::optional<float> w = Art::chest_width(sk, d.body.parts.mesh);
        const vec4 chest = Art::table_chest(name).value_or(Art::FALLBACK_CHEST);
        d.set = Art::build_armour_set(sk, d.body.parts.mesh, chest);
        d.vest = Art::attach_beside(sk, Art::build_vest(sk, Art::carrier_colour(chest), w.value_or(-1.0f), d.body.parts.mesh));
    });
    return d;
}

} // namespace

TEST(ArmourOnHeroBodies, EveryHeroBodyIsMeasuredAndDressedWithoutAFailure) {
    for (const HeroRow& h : make_hero_table()) {
        SCOPED_TRACE(h.rb);
        LoadedBody b = load_body(h.rb);
        ASSERT_TRUE(b.root) << "no body file";
        Skeleton3D* sk = b.parts.skeleton;
        MeshInstance3D* mi = b.parts.mesh;
        ASSERT_TRUE(sk && mi);
        // The results live outside the lambda so that the checks can run after the output is
        // captured. An ASSERT inside it would leave only the lambda and let the test go on.
        std::optional<float> w;
        Art::ChestDepth depth;
        vec4 col;
        std::unique_ptr<SkinnedMeshInstance3D> vest;
        Art::ArmourSet set;
        std::vector<Art::VestQuad> plate;
        const std::string out = printed([&] {
            w = Art::chest_width(sk, mi);
            depth = Art::chest_depth(sk, mi);
            col = Art::chest_colour(sk, mi);
            vest = Art::build_vest(sk, Art::carrier_colour(*Art::table_chest(h.rb)), w.value_or(-1.0f), mi);
            set = Art::build_armour_set(sk, mi, *Art::table_chest(h.rb));
            const Art::BodyFrame f = Art::body_frame(sk, mi);
            const vec3 c = *Art::bone_vertex_position(sk, f, Art::CHEST_BONE);
            // The band for the plate runs from 0.1 below the chest position to 0.12 above it,
            // along z, which is up in skeleton space. The world height checked further down is
            // along y.
            plate = Art::plate_from_surface(sk, mi, sk->get_bone_global_pose(sk->find_bone(Art::CHEST_BONE)), c, 0.15f,
                                            c.z + 0.12f, c.z - 0.1f);
        });
        EXPECT_EQ(out.find("FAIL"), std::string::npos) << out;
        // Searched for separately, because the line for a colour fallback says "falling back"
        // without the word FAIL.
        EXPECT_EQ(out.find("falling back"), std::string::npos) << out;
        ASSERT_TRUE(w.has_value());
        EXPECT_GT(*w, 0.2f);
        EXPECT_LT(*w, 0.5f);
        // A width alone does not prove a normal measurement, since the FULL-FALLBACK mode also
        // returns one. The mode in the log line settles it.
        EXPECT_NE(out.find("CHESTW mode=slab6 "), std::string::npos);
        EXPECT_TRUE(depth.measured);
        EXPECT_GT(depth.front, 0.08f);
        EXPECT_GT(depth.back, 0.06f);
        EXPECT_NE(vec3(col), vec3(Art::FALLBACK_CHEST));
        ASSERT_NE(vest, nullptr);
        // The exact count guards the vertex layout too: the mid-walk plate test picks vertices of
        // this mesh by index.
        EXPECT_EQ(vest->mesh->surfaces[0].positions.size(), 196u);
        EXPECT_EQ(set.built(), 4);
        EXPECT_EQ(plate.size(), 26u);
        // The chest height is the chest bone's world height for a body stood at the origin.
        EXPECT_NEAR(Art::chest_height(sk, mi), sk->bone_world_position(sk->find_bone(Art::CHEST_BONE)).y, 1e-5f);
        EXPECT_NE(out.find("VESTBODY skin=body"), std::string::npos);
    }
}

namespace {

// Layer vertices that are body vertices pushed out along their normal (neither cut nor
// snapped), each with the body vertex it came from.
std::vector<std::pair<size_t, size_t>> sources(const SkinnedMeshInstance3D& layer, const Surface& body, float push) {
    std::vector<std::pair<size_t, size_t>> out;
    const Surface& s = layer.mesh->surfaces[0];
    for (size_t i = 0; i < s.positions.size(); ++i) {
        // Undoes the push to find the skin point: with a push of 0.01, a layer vertex at x = 0.16
        // with its normal along +x came from x = 0.15. Cut or snapped vertices match nothing and
        // drop out. Where body vertices share a position, the first one is taken.
        const vec3 src = s.positions[i] - s.normals[i] * push;
        for (size_t v = 0; v < body.positions.size(); ++v)
            if (glm::distance(body.positions[v], src) < 1e-5f) {
                out.push_back({i, v});
                break;
            }
    }
    return out;
}

// How far each layer vertex is drawn from the body vertex it came from.
std::vector<float> offsets(SkinnedMeshInstance3D& layer, SkinnedMeshInstance3D& body,
                           const std::vector<std::pair<size_t, size_t>>& pairs) {
    // Both palettes are refreshed, because a stale one would draw its mesh in an older pose and
    // show up as a false gap.
    layer.refresh_palette();
    body.refresh_palette();
    const Surface& s = layer.mesh->surfaces[0];
    const Surface& b = body.mesh->surfaces[0];
    std::vector<float> out;
    // Each point is skinned with its own mesh's bones and weights, so a layer weighted differently
    // from the skin under it would drift away once a joint moves.
    for (const auto& [i, v] : pairs)
        out.push_back(glm::distance(skinned_world(layer, s.positions[i], s.bones[i], s.weights[i]),
                                    skinned_world(body, b.positions[v], b.bones[v], b.weights[v])));
    return out;
}

} // namespace

TEST(ArmourOnHeroBodies, StaysOnTheChestThroughAnElbowBendAndAWalk) {
    Dressed d = dress("Police_Male_04");
    ASSERT_EQ(d.set.built(), 4);
    ASSERT_NE(d.vest, nullptr);
    Skeleton3D* sk = d.body.parts.skeleton;
    SkinnedMeshInstance3D* body = body_mesh(d.body);
    // The specs are matched to the layers by index, so the list below must keep the order whole,
    // band, shoulder. The mirrored shoulder is left out here and has a test of its own.
    const auto specs = Art::armour_layer_specs(sk, body);
    const std::vector<SkinnedMeshInstance3D*> layers = {d.set.whole, d.set.band, d.set.shoulders[0]};
    std::vector<std::vector<std::pair<size_t, size_t>>> pairs;
    for (size_t i = 0; i < layers.size(); ++i) {
        pairs.push_back(sources(*layers[i], body->mesh->surfaces[0], specs[i].cut.push));
        // With no pairs the distance check would pass without measuring a thing, so a fair number
        // must be found first.
        EXPECT_GT(pairs.back().size(), 20u) << specs[i].name;
    }
    // Every layer vertex stays its push away from the skin under it; the rigid carrier keeps
    // its gap to the torso within a few millimetres.
    auto check = [&] {
        for (size_t i = 0; i < layers.size(); ++i) {
            float worst = 0.0f;
            for (float o : offsets(*layers[i], *body, pairs[i])) worst = std::max(worst, std::fabs(o - specs[i].cut.push));
            EXPECT_LT(worst, 0.001f) << specs[i].name;
        }
        // The carrier's gaps differ from point to point, so they are returned instead of bounded,
        // and the caller compares them with the gaps at rest.
        return gaps(skinned_surface(*d.vest), torso_points(d.body));
    };
    // Taken before any pose is set, as this is the baseline for every later compare.
    const std::vector<float> rest = check();

    // Elbow bent a quarter turn.
    const int elbow = sk->find_bone("Bip01 L Forearm");
    // The forearm moves no torso bone, and torso_points leaves out vertices with arm weight, so
    // the carrier's gaps should hardly change. The call to check also tests the layers again in
    // the bent pose.
    sk->set_bone_pose_rotation(elbow, glm::angleAxis(glm::radians(90.0f), vec3(0, 0, 1)));
    EXPECT_LT(worst_change(rest, check()), 1e-4f);
    // The bend is undone before the clip is baked and the chest's rest position is read.
    sk->reset_bone_poses();

    // A few frames of the walk clip, as the player's avatar plays it.
    auto clip = load_glb_scene(game_path("assets/anim/m_walk_neutral.glb"));
    ASSERT_NE(clip, nullptr);
    AnimationPlayer* player = clip->find<AnimationPlayer>("AnimationPlayer");
    ASSERT_NE(player, nullptr);
    ClipPoser cp;
    cp.knee_limit = 0.65f;
    BakedClip baked;
    printed([&] { baked = cp.bake(player, sk, 20); });
    ASSERT_GT(baked.poses.size(), 10u);
    const std::vector<vec3> origins = ClipPoser::rest_origins(*sk);
    const vec3 chest_rest = sk->bone_world_position(sk->find_bone(Art::CHEST_BONE));
    float chest_moved = 0.0f;
    for (size_t f : {size_t(3), size_t(8), size_t(13)}) {
        SCOPED_TRACE("walk frame " + std::to_string(f));
        cp.apply(sk, baked.poses[f], origins, baked.roots[f]);
        chest_moved = std::max(chest_moved, glm::distance(chest_rest, sk->bone_world_position(sk->find_bone(Art::CHEST_BONE))));
        // The layers follow the skin vertex by vertex and still have to hold 1 mm inside check. A
        // rigid carrier cannot follow a bending torso that closely, so it is allowed 12 mm.
        EXPECT_LT(worst_change(rest, check()), 0.012f) << "carrier";
    }
    EXPECT_GT(chest_moved, 0.005f);   // the walk did move the chest
}

// The plate is described once in the chest bone's frame and treated as fixed there. In each walk
// frame the drawn torso points are brought into that same frame and must stay behind the plate's
// outer face.
TEST(ArmourOnHeroBodies, NoTorsoPokesThroughTheFrontPlateMidWalk) {
    Dressed d = dress("Police_Male_04");
    ASSERT_NE(d.vest, nullptr);
    Skeleton3D* sk = d.body.parts.skeleton;
    const int s2 = sk->find_bone(Art::CHEST_BONE);
    // The front plate's outer face at build time, in the chest bone's own frame.
    const mat4 bind_inv = glm::inverse(sk->get_bone_global_pose(s2));
    const Surface& vs = d.vest->mesh->surfaces[0];
    // The index depends on the order in which build_vest writes its vertices; a change there must
    // be carried over here and to the 64 vertices scanned below.
    const vec3 outer = vec3(bind_inv * vec4(vs.positions[16], 1));   // the front plate's top bevel, outer corner
    // In skeleton space x is forward, y sideways and z up. The zero fourth component turns the
    // axes into the bone's frame without moving them by its origin.
    const vec3 fwd = glm::normalize(vec3(bind_inv * vec4(1, 0, 0, 0)));
    const vec3 lat = glm::normalize(vec3(bind_inv * vec4(0, 1, 0, 0)));
    const vec3 up = glm::normalize(vec3(bind_inv * vec4(0, 0, 1, 0)));
    float lowest = 1e9f;
    for (size_t v = 0; v < 64; ++v) lowest = std::min(lowest, glm::dot(vec3(bind_inv * vec4(vs.positions[v], 1)), up));
    // The half width is pulled in by 0.05 from the corner, so a corner 0.15 out checks points up
    // to 0.10 to either side and leaves the plate's edges alone.
    const float plate_face = glm::dot(outer, fwd), half = std::fabs(glm::dot(outer, lat)) - 0.05f;

    auto clip = load_glb_scene(game_path("assets/anim/m_walk_neutral.glb"));
    ASSERT_NE(clip, nullptr);
    ClipPoser cp;
    cp.knee_limit = 0.65f;
    BakedClip baked;
    printed([&] { baked = cp.bake(clip->find<AnimationPlayer>("AnimationPlayer"), sk, 20); });
    ASSERT_GT(baked.poses.size(), 10u);
    const std::vector<vec3> origins = ClipPoser::rest_origins(*sk);
    for (size_t f : {size_t(0), size_t(5), size_t(10), size_t(15)}) {
        SCOPED_TRACE("walk frame " + std::to_string(f));
        cp.apply(sk, baked.poses[f], origins, baked.roots[f]);
        // The torso points are in world space, so the skeleton's own transform has to be undone as
        // well. The plate's vertices were in skeleton space and needed only the bone pose.
        const mat4 now_inv = glm::inverse(sk->global_transform() * sk->get_bone_global_pose(s2));
        int inside = 0;
        for (const vec3& w : torso_points(d.body)) {
            const vec3 q = vec3(now_inv * vec4(w, 1));
            // Keeps points within the plate's outline, 0.03 in from its top and bottom. Depth is
            // not part of the test, so points on the back may be kept too; they lie behind the
            // face and pass.
            if (std::fabs(glm::dot(q, lat)) > half || glm::dot(q, up) < lowest + 0.03f || glm::dot(q, up) > glm::dot(outer, up) - 0.03f)
                continue;
            ++inside;
            EXPECT_LT(glm::dot(q, fwd), plate_face) << "a torso point comes through the plate";
        }
        // Without enough points in the window the loop above would prove nothing.
        EXPECT_GT(inside, 50);
    }
}

TEST(ArmourOnHeroBodies, MirroredShoulderPieceLandsOnTheRightShoulder) {
    Dressed d = dress("Police_Male_04");
    ASSERT_NE(d.set.shoulders[0], nullptr);
    ASSERT_NE(d.set.shoulders[1], nullptr);
    Skeleton3D* sk = d.body.parts.skeleton;
    const vec3 chest = sk->bone_world_position(sk->find_bone(Art::CHEST_BONE));
    const vec3 to_right = sk->bone_world_position(sk->find_bone("Bip01 R UpperArm")) -
                          sk->bone_world_position(sk->find_bone("Bip01 L UpperArm"));
    // The mean of each piece is measured from the chest along the line from left to right
    // shoulder, so left comes out negative and right positive. Taking the axis from the bones
    // avoids relying on a fixed world axis.
    const float left = glm::dot(mean_of(skinned_surface(*d.set.shoulders[0])) - chest, glm::normalize(to_right));
    const float right = glm::dot(mean_of(skinned_surface(*d.set.shoulders[1])) - chest, glm::normalize(to_right));
    EXPECT_LT(left, -0.03f);
    EXPECT_GT(right, 0.03f);
    EXPECT_NEAR(left, -right, 0.005f);   // the body is symmetric
}

TEST(ArmourOnHeroBodies, PoseInverseFallbackDrawsWhereTheBodysOwnSkinWould) {
    LoadedBody b = load_body("Male_Adult_20");
    ASSERT_TRUE(b.parts.skeleton && b.parts.mesh);
    Skeleton3D* sk = b.parts.skeleton;
    // The same mesh once more, with its skin left out.
    auto* bare = sk->add<MeshInstance3D>("Bare");
    // Sharing the mesh keeps vertices and weights the same, so the missing skin is the only
    // difference between the two builds.
    bare->mesh = b.parts.mesh->mesh;
    std::unique_ptr<SkinnedMeshInstance3D> own, fallback;
    const std::string out = printed([&] {
        own = Art::build_vest_body(sk, b.parts.mesh, vec4(0.03f, 0.03f, 0.03f, 1));
        fallback = Art::build_vest_body(sk, bare, vec4(0.03f, 0.03f, 0.03f, 1));
    });
    ASSERT_TRUE(own && fallback);
    EXPECT_NE(out.find("VESTBODY skin=body"), std::string::npos);
    EXPECT_NE(out.find("VESTBODY skin=pose-inverse"), std::string::npos);
    auto* a = Art::attach_beside(sk, std::move(own));
    auto* f = Art::attach_beside(sk, std::move(fallback));
    const std::vector<vec3> da = skinned_surface(*a), df = skinned_surface(*f);
    // The points are compared index by index, which needs both layers to have the same vertices in
    // the same order.
    ASSERT_EQ(da.size(), df.size());
    float worst = 0.0f;
    for (size_t i = 0; i < da.size(); ++i) worst = std::max(worst, glm::distance(da[i], df[i]));
    EXPECT_LT(worst, 1e-4f);
}

namespace {

// One broken body and what must come of it. The three flags with defaults say what is broken;
// width, layer and vest say which results must still exist. Rows are filled by position, so the
// member order matters.
struct BadCase {
    const char* name;
    std::string skip_bone;
    bool no_skeleton = false, no_picture = false, bad_weights = false;
    bool width, layer, vest;
    std::vector<std::string> lines;
};

Body textured_tube(const BadCase& c) {
    auto sk = make_skeleton(c.skip_bone);
    Surface s = tube_surface(*sk, 0.9f, 1.5f);
    // The even vertices' weights add up to 1 although each is out of range, so a check of the sum
    // alone would accept them. The odd ones carry a NaN.
    if (c.bad_weights)
        for (size_t v = 0; v < s.weights.size(); ++v) s.weights[v] = v % 2 ? vec4(NAN, 0, 0, 0) : vec4(1.5f, -0.5f, 0, 0);
    auto m = std::make_shared<StandardMaterial>();
    if (!c.no_picture) {
        // Every pixel has the same colour, so the sampled chest does not depend on the texture
        // coordinates.
        auto img = std::make_shared<Image>(4, 4, 3);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) img->set_pixel(x, y, {0.6f, 0.4f, 0.3f, 1});
        m->albedo_texture = Texture::from_image(img);
    }
    s.material = m;
    return make_body({s}, c.skip_bone);
}

} // namespace

TEST(ArmourOnBadBodies, FailureLinesAndNothingBuilt) {
    // Bone numbers in the expected lines come from the shortened skeleton: with either spine bone
    // left out, the other one sits at index 2. The last row shows that the vest is still built
    // when the width and the layer fail.
    const BadCase cases[] = {
        {"no skeleton", "", true, false, false, false, false, false,
         {"CHESTW FAIL no spine-weighted vertices", "CHESTCOL no chest samples", "VEST FAIL bones b1=-1 b2=-1"}},
        {"no Spine1", "Bip01 Spine1", false, false, false, true, false, false, {"VEST FAIL bones b1=-1 b2=2"}},
        {"no Spine2", "Bip01 Spine2", false, false, false, true, false, false,
         {"CHESTW mode=FULL-FALLBACK", "VEST FAIL bones b1=2 b2=-1"}},
        {"no colour picture", "", false, true, false, true, true, true,
         {"CHESTCOL surf 0 no albedo_texture", "CHESTCOL no chest samples, falling back to a fixed carrier colour"}},
        {"weights out of range", "", false, false, true, false, false, true,
         {"CHESTW FAIL no spine-weighted vertices", "CHESTCOL no chest samples", "CHESTD FAIL n=0",
          "VESTBODY FAIL too few triangles"}},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        Body b = textured_tube(c);
        // The tube is always built on a skeleton; this case only withholds it from the calls.
        Skeleton3D* sk = c.no_skeleton ? nullptr : b.sk;
        std::optional<float> w;
        vec4 col;
        std::unique_ptr<SkinnedMeshInstance3D> layer, vest;
        const std::string out = printed([&] {
            w = Art::chest_width(sk, b.mi);
            col = Art::chest_colour(sk, b.mi);
            layer = Art::build_vest_body(sk, b.mi, vec4(0.03f, 0.03f, 0.03f, 1), {});
            vest = Art::build_vest(sk, vec4(0.5f), w.value_or(-1.0f), b.mi);
        });
        EXPECT_EQ(w.has_value(), c.width);
        EXPECT_EQ(layer != nullptr, c.layer);
        EXPECT_EQ(vest != nullptr, c.vest);
        for (const std::string& l : c.lines) EXPECT_NE(out.find(l), std::string::npos) << l << "\nin:\n" << out;
        // Each of these faults leaves no usable chest sample, so the colour must be exactly the
        // fallback.
        if (c.no_picture || c.no_skeleton || c.bad_weights) {
            EXPECT_EQ(vec3(col), vec3(Art::FALLBACK_CHEST));
        }
        // Nothing half-built: a failed layer adds nothing beside the skeleton.
        if (sk) {
            // Only the layer is attached, so the child count shows its effect alone. It is moved
            // away here, which is why its null check comes earlier.
            const int before = b.root->child_count();
            Art::attach_beside(sk, std::move(layer));
            EXPECT_EQ(b.root->child_count() - before, c.layer ? 1 : 0);
        }
    }
}
