// Binary glTF loading, skeletons, skins and animation players.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include "platform/animation.h"
#include "platform/gltf_loader.h"
#include "platform/skeleton.h"
#include "tests/fuzz/glb_fixture.h"

using namespace plat;
using glbfix::json;

namespace {

// The fixed path matters: the root takes its name "strip" from it, and the loaded mesh keeps it as
// its path.
std::unique_ptr<Node3D> load(const std::vector<uint8_t>& b, std::string* out = nullptr) {
    return load_glb_bytes(b.data(), b.size(), "mem/strip.glb", out);
}

// Builds a file whose JSON is altered while its binary data stays that of the strip. The strip is
// passed by value, so an edit never leaks into another case.
std::vector<uint8_t> with_json(std::function<void(json&)> edit, glbfix::Strip s = glbfix::skinned_strip()) {
    edit(s.doc);
    json d = s.doc;
    // An edit that sets its own buffers, as external_buffer does, keeps them. Otherwise the length
    // is filled in from the data, so that the edited field stays the only thing wrong.
    if (!d.contains("buffers")) d["buffers"] = json::array({{{"byteLength", s.bin.data.size()}}});
    return glbfix::pack(d.dump(), s.bin.data);
}

// Searches depth first, starting with the object itself, and returns null when the whole subtree
// holds no T.
template <class T> T* first_of(Object* o) {
    if (auto* t = dynamic_cast<T*>(o)) return t;
    for (int i = 0; i < o->child_count(); ++i)
        if (T* t = first_of<T>(o->child(i))) return t;
    return nullptr;
}

// Does on the CPU what skinning does to one vertex: blends four palette matrices by weight and
// applies the sum to the unposed position. It reads the palette as it stands, so update_skins must
// run after a pose change.
vec3 skin_cpu(const SkinnedMeshInstance3D& mi, size_t v) {
    const Surface& s = mi.mesh->surfaces[0];
    mat4 m(0.0f);
    for (int k = 0; k < 4; ++k) m += mi.palette[size_t(s.bones[v][k])] * s.weights[v][k];
    return vec3(m * vec4(s.positions[v], 1.0f));
}

// Measures the distance over all three axes together. A NaN in either vector makes the comparison
// false, so a broken transform cannot pass.
bool near(const vec3& a, const vec3& b, float eps = 1e-4f) { return glm::length(a - b) < eps; }

} // namespace

TEST(Gltf, SkinnedStripLoadsBonesSkinMaterialsAndAnimation) {
    auto root = load(glbfix::skinned_strip().glb());
    ASSERT_TRUE(root);
    EXPECT_EQ(root->name(), "strip");
    auto* sk = root->find<Skeleton3D>("Skeleton3D", false);
    ASSERT_TRUE(sk);
    ASSERT_EQ(sk->get_bone_count(), 2);
    EXPECT_EQ(sk->find_bone("Root"), 0);
    EXPECT_EQ(sk->find_bone("Tip"), 1);
    EXPECT_EQ(sk->find_bone("Nope"), -1);
    EXPECT_EQ(sk->get_bone_parent(0), -1);
    EXPECT_EQ(sk->get_bone_parent(1), 0);
    // Column 3 of a glm matrix is its translation. With Root at the origin, Tip's rest offset and
    // its global position are the same point.
    EXPECT_TRUE(near(vec3(sk->get_bone_rest(1)[3]), {0, 1, 0}));
    EXPECT_TRUE(near(vec3(sk->get_bone_global_pose(1)[3]), {0, 1, 0}));

    auto* mi = first_of<SkinnedMeshInstance3D>(root.get());
    ASSERT_TRUE(mi);
    EXPECT_EQ(mi->parent(), sk);
    EXPECT_EQ(mi->skeleton.get(), sk);
    ASSERT_TRUE(mi->skin);
    EXPECT_EQ(mi->skin->bind_name, (std::vector<std::string>{"Root", "Tip"}));
    EXPECT_EQ(mi->mesh->path, "mem/strip.glb");
    auto mat = std::dynamic_pointer_cast<StandardMaterial>(mi->mesh->surface_material(0));
    ASSERT_TRUE(mat);
    EXPECT_EQ(mat->name, "m001_body");
    // The sRGB curve gives 1.055 * 0.8^(1/2.4) - 0.055, about 0.906.
    EXPECT_NEAR(mat->albedo.r, 0.906f, 0.01f);  // linear 0.8 shown as display colour
    // Compares addresses: the instance must point at its own palette, not at a copy that pose
    // updates would miss. It holds one matrix for each of the two joints.
    ASSERT_EQ(mi->bone_palette, &mi->palette);
    EXPECT_EQ(mi->palette.size(), 2u);

    auto* ap = root->find<AnimationPlayer>("AnimationPlayer", false);
    ASSERT_TRUE(ap);
    EXPECT_EQ(ap->get_animation_list(), std::vector<std::string>{"bend"});
    EXPECT_FLOAT_EQ(ap->length("bend"), 1.0f);
}

TEST(Gltf, SeekPosesBonesAtOnceAsPoseOnTopOfRest) {
    auto root = load(glbfix::skinned_strip().glb());
    ASSERT_TRUE(root);
    auto* sk = root->find<Skeleton3D>("Skeleton3D", false);
    auto* ap = root->find<AnimationPlayer>("AnimationPlayer", false);
    ap->play("bend");
    // The bones are read straight after this call, with no _process in between, so seek itself has
    // to apply the sampled pose.
    ap->seek(0.5f);
    // Tip at half way: 45 degrees about z, still at its rest offset; Root's step key not reached.
    mat4 g = sk->get_bone_global_pose(1);
    EXPECT_TRUE(near(vec3(g[3]), {0, 1, 0}));
    // Column 1 is the bone's y axis. Turned 45 degrees about z it points along (-sin 45, cos 45,
    // 0), the direction of (-1, 1, 0).
    EXPECT_TRUE(near(glm::normalize(vec3(g[1])), glm::normalize(vec3(-1, 1, 0))));
    EXPECT_TRUE(near(vec3(sk->get_bone_pose(1)[3]), {0, 0, 0}));  // pose excludes the rest
    ap->seek(1.0f);
    g = sk->get_bone_global_pose(1);
    EXPECT_TRUE(near(vec3(g[1]), {-1, 0, 0}));
    // At one second Root's step key takes effect and lifts it by 0.25. Tip inherits that on top of
    // its rest offset of 1, which gives the 1.25 below.
    EXPECT_TRUE(near(vec3(sk->get_bone_global_pose(0)[3]), {0, 0.25f, 0}));
    EXPECT_TRUE(near(vec3(g[3]), {0, 1.25f, 0}));
}

TEST(Gltf, NinetyDegreeBendMovesOnlyTheVerticesOfThatBone) {
    auto root = load(glbfix::skinned_strip().glb());
    ASSERT_TRUE(root);
    auto* sk = root->find<Skeleton3D>("Skeleton3D", false);
    auto* mi = first_of<SkinnedMeshInstance3D>(root.get());
    const Surface& s = mi->mesh->surfaces[0];
    sk->set_bone_pose_rotation(1, glm::angleAxis(PI / 2, vec3(0, 0, 1)));
    // Refreshes the palette from the new pose; skin_cpu would otherwise still blend the old
    // matrices.
    sk->update_skins();
    for (size_t v = 0; v < s.positions.size(); ++v) {
        vec3 p = s.positions[v], q = skin_cpu(*mi, v);
        // Vertices up to y = 1 belong to Root and stay put. Those above turn a quarter circle
        // about Tip's origin at (0, 1, 0): the offset (x, y - 1) becomes (-(y - 1), x), so (x, 2,
        // 0) lands on (-1, 1 + x, 0).
        if (p.y <= 1.0f) EXPECT_TRUE(near(p, q)) << v;
        else EXPECT_TRUE(near(q, vec3(-(p.y - 1.0f), 1.0f + p.x, 0.0f))) << v;
    }
}

TEST(Skeleton, OverridesLeadChildrenAndAttachmentsFollowAtOnce) {
    Skeleton3D sk;
    int a = sk.add_bone("A");
    int b = sk.add_bone("B", a, glm::translate(mat4(1), {0, 1, 0}));
    // Bone 7 does not exist, so the bone is refused with -1 instead of being added with a dangling
    // parent.
    EXPECT_EQ(sk.add_bone("Bad", 7), -1);
    auto* at = sk.add<BoneAttachment3D>("Hold", "B");
    // Registering lets later pose changes move the attachment by themselves; the follow call after
    // it only sets the first position.
    sk.register_attachment(at);
    at->follow();
    EXPECT_TRUE(near(at->position(), {0, 1, 0}));

    // The override replaces A's global pose and B is composed on top of it: (2, 0, 0) plus the
    // rest offset (0, 1, 0) gives (2, 1, 0). The no_override getter still reports the pose without
    // it.
    sk.set_bone_global_pose_override(a, glm::translate(mat4(1), {2, 0, 0}), true);
    EXPECT_TRUE(near(vec3(sk.get_bone_global_pose(b)[3]), {2, 1, 0}));
    EXPECT_TRUE(near(vec3(sk.get_bone_global_pose_no_override(b)[3]), {0, 1, 0}));
    EXPECT_TRUE(near(at->position(), {2, 1, 0}));
    sk._process(0.016);  // persistent: survives the frame
    EXPECT_TRUE(near(vec3(sk.get_bone_global_pose(b)[3]), {2, 1, 0}));
    sk.clear_bones_global_pose_override();
    EXPECT_TRUE(near(at->position(), {0, 1, 0}));

    // The last argument decides the lifetime: true keeps the override until it is cleared, false
    // lets the next _process drop it.
    sk.set_bone_global_pose_override(a, glm::translate(mat4(1), {0, 0, 3}), false);
    sk._process(0.016);  // one frame only
    EXPECT_TRUE(near(vec3(sk.get_bone_global_pose(b)[3]), {0, 1, 0}));

    // A rotation-only pose turns a child about the parent's origin at its rest distance.
    sk.set_bone_pose_rotation(a, glm::angleAxis(PI / 6, vec3(0, 0, 1)));
    vec3 e = vec3(sk.get_bone_global_pose(b)[3]);
    EXPECT_NEAR(glm::length(e), 1.0f, 1e-5f);
    // B sits at distance 1 from A, so a turn of 30 degrees moves it along a chord of 2 * sin(15
    // degrees), about 0.518.
    EXPECT_NEAR(glm::length(e - vec3(0, 1, 0)), 2 * std::sin(PI / 12), 1e-5f);
    EXPECT_TRUE(near(at->position(), e));
    // Bad indices are harmless.
    sk.set_bone_pose(99, mat4(2));
    // Reading a bone out of range yields the identity matrix, or an empty name, so callers need no
    // check of their own.
    EXPECT_EQ(sk.get_bone_global_pose(-1), mat4(1));
    EXPECT_EQ(sk.get_bone_name(5), "");
}

TEST(Skeleton, AttachmentsFollowABatchOfPosesOnceItCloses) {
    Skeleton3D sk;
    int a = sk.add_bone("A");
    sk.add_bone("B", a, glm::translate(mat4(1), {0, 1, 0}));
    auto* at = sk.add<BoneAttachment3D>("Hold", "B");
    sk.register_attachment(at);
    at->follow();
    {
        Skeleton3D::Batch outer(sk);
        sk.set_bone_pose(a, glm::translate(mat4(1), {1, 0, 0}));
        {
            // Batches nest. When this one ends at its closing brace the outer one is still open,
            // so the attachment must not move yet.
            Skeleton3D::Batch inner(sk);
            sk.set_bone_pose(a, glm::translate(mat4(1), {2, 0, 0}));
        }
        EXPECT_TRUE(near(at->position(), {0, 1, 0}));   // held back until the last batch closes
        EXPECT_TRUE(near(vec3(sk.get_bone_global_pose(1)[3]), {2, 1, 0}));   // the bones themselves do not wait
    }
    EXPECT_TRUE(near(at->position(), {2, 1, 0}));
    sk.set_bone_pose(a, mat4(1));   // outside a batch: at once again
    EXPECT_TRUE(near(at->position(), {0, 1, 0}));
}

TEST(Gltf, MotionClipKeepsPlainNodesAndSeeksThem) {
    auto b = glbfix::bare_clip().glb();
    auto root = load_glb_bytes(b.data(), b.size(), "mem/m_walk.glb");
    ASSERT_TRUE(root);
    // A clip without a skin gets no skeleton; its joints stay ordinary nodes and the player moves
    // those directly.
    EXPECT_FALSE(root->find<Skeleton3D>("Skeleton3D"));
    auto* pelvis = root->find<Node3D>("Bip01 Pelvis");
    auto* spine = root->find<Node3D>("Bip01 Spine");
    ASSERT_TRUE(pelvis && spine);
    EXPECT_EQ(spine->parent(), pelvis);
    auto* ap = root->find<AnimationPlayer>("AnimationPlayer");
    ASSERT_TRUE(ap);
    ap->play("walk");
    ap->seek(0.5f);
    // The pelvis rises evenly by 0.2 a second: 1.1 here at half a second, and 1.05 after the seek
    // back to a quarter.
    EXPECT_TRUE(near(pelvis->position(), {0, 1.1f, 0}));
    // Column 2 is the z axis, which a quarter turn about x carries onto -y.
    EXPECT_TRUE(near(vec3(spine->global_transform()[2]), {0, -1, 0}));  // 90 degrees about x
    ap->seek(0.25f);
    EXPECT_TRUE(near(pelvis->position(), {0, 1.05f, 0}));
    // Seeking does not stop the clip that play started, so a quarter second of frame time moves
    // 0.25 on to 0.5.
    ap->_process(0.25);  // playing advances
    EXPECT_NEAR(ap->position(), 0.5f, 1e-6f);
}

TEST(Animation, CubicSplineAndStepSampling) {
    Vec3Track t;
    t.interp = Interp::CubicSpline;
    t.times = {0, 1};
    t.values = {vec3(0), vec3(0), vec3(0), vec3(0), vec3(1), vec3(0)};  // in, value, out per key
    // With zero tangents the Hermite weight of the second key at 0.5 is 3 * 0.25 - 2 * 0.125 =
    // 0.5, so the result lies half way between 0 and 1.
    EXPECT_TRUE(near(sample_track(t, 0.5f, vec3(9)), vec3(0.5f)));
    // Past the last key the last value holds; nothing is extrapolated.
    EXPECT_TRUE(near(sample_track(t, 2.0f, vec3(9)), vec3(1)));
    t.interp = Interp::Step;
    t.values = {vec3(1), vec3(2)};
    EXPECT_TRUE(near(sample_track(t, 0.99f, vec3(9)), vec3(1)));
    t.values = {vec3(1)};  // broken track: fallback
    // Two key times but a single value: the sampler returns the caller's fallback, here 9, rather
    // than reading past the values.
    EXPECT_TRUE(near(sample_track(t, 0.5f, vec3(9)), vec3(9)));
}

// The name serves both as the label of a failed check and as part of the path that the printed
// line must contain.
struct BadCase {
    const char* name;
    std::function<std::vector<uint8_t>()> make;
};

TEST(Gltf, BadFilesGiveAClearLineAndNoObject) {
    auto ok = glbfix::skinned_strip().glb();
    // Takes the file by value, so patching it leaves the good one intact for the other cases. The
    // offsets used below follow the GLB layout: version at byte 4, JSON chunk length at 12 to 15,
    // JSON text from 20. Setting byte 14 therefore claims a chunk of over eight million bytes.
    auto bytes = [](std::vector<uint8_t> b, std::function<void(std::vector<uint8_t>&)> f) { f(b); return b; };
    std::vector<BadCase> cases = {
        {"empty", [] { return std::vector<uint8_t>{}; }},
        {"truncated", [&] { return std::vector<uint8_t>(ok.begin(), ok.begin() + long(ok.size() / 2)); }},
        {"truncated_header", [&] { return std::vector<uint8_t>(ok.begin(), ok.begin() + 10); }},
        {"bad_magic", [&] { return bytes(ok, [](auto& b) { b[0] = 'x'; }); }},
        {"version1", [&] { return bytes(ok, [](auto& b) { b[4] = 1; }); }},
        {"json_len_past_end", [&] { return bytes(ok, [](auto& b) { b[14] = 0x7f; }); }},
        {"malformed_json", [&] { return bytes(ok, [](auto& b) { b[20] = '['; }); }},
        {"no_bin_chunk", [] { return glbfix::pack(glbfix::skinned_strip().doc.dump(), {}); }},
        {"missing_buffer", [] { return with_json([](json& d) { d["bufferViews"][0]["buffer"] = 3; }); }},
        {"external_buffer", [] { return with_json([](json& d) { d["buffers"] = json::array({{{"byteLength", 400}, {"uri", "gone.bin"}}}); }); }},
        {"view_past_buffer", [] { return with_json([](json& d) { d["bufferViews"][0]["byteLength"] = 100000; }); }},
        {"accessor_past_view", [] { return with_json([](json& d) { d["accessors"][0]["count"] = 1000; }); }},
        {"accessor_offset", [] { return with_json([](json& d) { d["accessors"][3]["byteOffset"] = 4000000000u; }); }},
        {"accessor_index", [] { return with_json([](json& d) { d["meshes"][0]["primitives"][0]["indices"] = 40; }); }},
        {"node_mesh", [] { return with_json([](json& d) { d["nodes"][0]["mesh"] = 5; }); }},
        {"node_skin", [] { return with_json([](json& d) { d["nodes"][0]["skin"] = 5; }); }},
        {"node_child", [] { return with_json([](json& d) { d["nodes"][1]["children"] = {9}; }); }},
        {"scene_node", [] { return with_json([](json& d) { d["scenes"][0]["nodes"] = {0, 12}; }); }},
        {"skin_joint", [] { return with_json([](json& d) { d["skins"][0]["joints"] = {1, 7}; }); }},
        {"vertex_joint", [] { return with_json([](json& d) { d["skins"][0]["joints"] = {1}; d["accessors"][4]["count"] = 1; }); }},
        {"sampler_index", [] { return with_json([](json& d) { d["animations"][0]["channels"][0]["sampler"] = 4; }); }},
        {"channel_node", [] { return with_json([](json& d) { d["animations"][0]["channels"][0]["target"]["node"] = 8; }); }},
        {"sampler_accessor", [] { return with_json([](json& d) { d["animations"][0]["samplers"][0]["output"] = 30; }); }},
        {"loop", [] { return with_json([](json& d) { d["nodes"][2]["children"] = {1}; d["scenes"][0]["nodes"] = {0}; }); }},
        {"self_child", [] { return with_json([](json& d) { d["nodes"][2]["children"] = {2}; }); }},
        {"two_parents", [] { return with_json([](json& d) { d["nodes"][0]["children"] = {2}; }); }},
        {"nan_translation", [] {
             auto s = glbfix::skinned_strip();
             s.doc["buffers"] = json::array({{{"byteLength", s.bin.data.size()}}});
             std::string j = s.doc.dump();
             // 1e999 is beyond the range of a double, so it is put in as text after dumping. Both
             // strings replaced and found must match the dump's exact spelling, 13 characters
             // long.
             j.replace(j.find("[0.0,1.0,0.0]"), 13, "[0.0,1e999,0.0]");
             return glbfix::pack(j, s.bin.data);
         }},
        {"nan_position", [] {
             auto s = glbfix::skinned_strip();
             float nan = std::nanf("");
             std::memcpy(s.bin.data.data() + 4, &nan, 4);
             return s.glb();
         }},
        {"vertex_index", [] {
             auto s = glbfix::skinned_strip();
             // The offset is looked up in the document, so the patch still hits its target if the
             // strip's layout shifts.
             size_t off = s.doc["bufferViews"][3]["byteOffset"];
             s.bin.data[off] = 99;
             return s.glb();
         }},
        {"key_times_backwards", [] {
             auto s = glbfix::skinned_strip();
             size_t off = s.doc["bufferViews"][5]["byteOffset"];
             // The clip is one second long, so a first key at 5 seconds comes after its successors
             // and the times no longer ascend.
             float t = 5.0f;
             std::memcpy(s.bin.data.data() + off, &t, 4);
             return s.glb();
         }},
        {"deep_json", [] {
             auto s = glbfix::skinned_strip();
             s.doc["buffers"] = json::array({{{"byteLength", s.bin.data.size()}}});
             std::string j = s.doc.dump();
             // Goes in just before the closing brace, so the text remains well-formed JSON; only
             // its 5000 levels of nesting are out of the ordinary.
             j.insert(j.size() - 1, ",\"extras\":" + std::string(5000, '[') + std::string(5000, ']'));
             return glbfix::pack(j, s.bin.data);
         }},
    };
    for (const auto& c : cases) {
        auto b = c.make();
        std::string why;
        testing::internal::CaptureStdout();
        auto root = load_glb_bytes(b.data(), b.size(), std::string("bad/") + c.name + ".glb", &why);
        std::string out = testing::internal::GetCapturedStdout();
        // A refusal has to show in three places: no object, a printed line naming the path, and a
        // reason handed back to the caller.
        EXPECT_FALSE(root) << c.name;
        EXPECT_NE(out.find(std::string("GLTF FAIL path=bad/") + c.name + ".glb reason="), std::string::npos) << c.name << ": " << out;
        EXPECT_FALSE(why.empty()) << c.name;
    }
}

// Every mutated file gives one of two clear outcomes: an object and no failure line, or no
// object and exactly one failure line that carries the reason.
TEST(Gltf, MutatedFilesGiveAnObjectOrOneFailureLine) {
    int loaded = 0, refused = 0;
    const char* bases[] = {"skinned strip", "bare clip"};
    int b = 0;
    for (auto base : {glbfix::skinned_strip().glb(), glbfix::bare_clip().glb()}) {
        const auto muts = glbfix::mutations(base, 400, 12345);
        for (size_t i = 0; i < muts.size(); ++i) {
            SCOPED_TRACE(std::string(bases[b]) + " mutation " + std::to_string(i));
            std::string why;
            testing::internal::CaptureStdout();
            auto root = load_glb_bytes(muts[i].data(), muts[i].size(), "mut.glb", &why);
            // Ends the capture before the checks, because the ASSERT below returns from the test
            // and would leave stdout captured.
            const std::string out = testing::internal::GetCapturedStdout();
            if (root) {
                ++loaded;
                EXPECT_EQ(out.find("GLTF FAIL"), std::string::npos) << out;
                EXPECT_TRUE(why.empty()) << why;
            } else {
                ++refused;
                ASSERT_FALSE(why.empty());
                // Compares the whole output, so a second failure line or a stray print also fails.
                // A loaded file, by contrast, may print other lines.
                EXPECT_EQ(out, "GLTF FAIL path=mut.glb reason=" + why + "\n");
            }
        }
        ++b;
    }
    // The mutations reach both outcomes.
    EXPECT_GT(refused, 100);
    // A loader that refused everything would pass the loop above, so at least one mutation has to
    // load.
    EXPECT_GT(loaded, 0);
}

TEST(Gltf, FileAndCachedLoadsGiveIndependentTrees) {
    std::string p = testing::TempDir() + "gltf_strip_test.glb";
    auto b = glbfix::skinned_strip().glb();
    FILE* f = std::fopen(p.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
    auto a = load_glb_scene(p);
    ASSERT_TRUE(a);
    EXPECT_EQ(*a->meta_as<std::string>("scene_file_path"), p);
    auto c1 = load_glb_cached(p), c2 = load_glb_cached(p);
    ASSERT_TRUE(c1 && c2);
    auto* s1 = c1->find<Skeleton3D>("Skeleton3D");
    auto* s2 = c2->find<Skeleton3D>("Skeleton3D");
    // Posing the first copy must leave the second at its identity pose: nodes belong to each tree,
    // while the mesh checked below is one object shared by both.
    s1->set_bone_pose_rotation(1, glm::angleAxis(1.0f, vec3(1, 0, 0)));
    EXPECT_EQ(s2->get_bone_pose(1), mat4(1));
    EXPECT_EQ(first_of<MeshInstance3D>(c1.get())->mesh, first_of<MeshInstance3D>(c2.get())->mesh);  // shared data
    // The file has to be gone before the next load, which must go to disk and fail.
    std::remove(p.c_str());
    testing::internal::CaptureStdout();
    EXPECT_FALSE(load_glb_scene(p));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("GLTF FAIL"), std::string::npos);
    // The cache outlives the test, so the entry for the deleted file is dropped here.
    clear_glb_cache();
}
