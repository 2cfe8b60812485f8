#pragma once
// Small synthetic torsos for the armour tests, the generated hero bodies, and skinning on the
// CPU so a test can see where a skinned vertex is drawn.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "armour/body_frame.h"
#include "platform/assets.h"
#include "platform/gltf_loader.h"
#include "platform/node3d.h"
#include "platform/skeleton.h"
#include "shell/heroes.h"

namespace armour_test {

using namespace plat;

// Bone positions of the small biped (skeleton frame: x forward, y left, z up).
struct BoneDef { const char* name; const char* parent; vec3 at; };
inline const BoneDef kBones[] = {
    {"Bip01 Pelvis", "", {0, 0, 0.9f}},
    {"Bip01 Spine", "Bip01 Pelvis", {0, 0, 0.95f}},
    {"Bip01 Spine1", "Bip01 Spine", {-0.01f, 0, 1.05f}},
    {"Bip01 Spine2", "Bip01 Spine1", {-0.01f, 0, 1.2f}},
    {"Bip01 Neck", "Bip01 Spine2", {-0.01f, 0, 1.42f}},
    {"Bip01 L Clavicle", "Bip01 Spine2", {0, 0.02f, 1.38f}},
    {"Bip01 R Clavicle", "Bip01 Spine2", {0, -0.02f, 1.38f}},
    {"Bip01 L UpperArm", "Bip01 L Clavicle", {0, 0.18f, 1.38f}},
    {"Bip01 R UpperArm", "Bip01 R Clavicle", {0, -0.18f, 1.38f}},
};

// A skeleton of the bones above, leaving out `skip`; `twist` turns every rest by that many
// degrees about x (rests that are not the identity), keeping the bone positions.
inline std::unique_ptr<Skeleton3D> make_skeleton(const std::string& skip = "", float twist = 0.0f) {
    auto sk = std::make_unique<Skeleton3D>("Skeleton3D");
    std::vector<std::string> names;
    std::vector<mat4> globals;
    const quat r = glm::angleAxis(glm::radians(twist), vec3(1, 0, 0));
    for (const BoneDef& b : kBones) {
        if (b.name == skip) continue;
        int parent = sk->find_bone(b.parent);
        mat4 global = glm::translate(mat4(1.0f), b.at) * glm::mat4_cast(r);
        mat4 rest = parent >= 0 ? glm::inverse(globals[size_t(parent)]) * global : global;
        sk->add_bone(b.name, parent, rest);
        globals.push_back(global);
    }
    return sk;
}

// One vertex of a synthetic body: vertex-frame position, normal and one or two bones.
struct V {
    vec3 p;
    vec3 n{0, -1, 0};
    std::string bone = "Bip01 Spine2";
    std::string bone2 = "";
    float w2 = 0.0f;
};

// A surface of loose vertices (no triangles) weighted by bone name through the skeleton.
inline Surface points_surface(const Skeleton3D& sk, const std::vector<V>& vs) {
    Surface s;
    for (const V& v : vs) {
        s.positions.push_back(v.p);
        s.normals.push_back(v.n);
        s.uvs.push_back(vec2(0.25f, 0.25f));
        const int b = sk.find_bone(v.bone), b2 = v.bone2.empty() ? 0 : sk.find_bone(v.bone2);
        s.bones.push_back(glm::ivec4(std::max(b, 0), std::max(b2, 0), 0, 0));
        s.weights.push_back(vec4(1.0f - v.w2, v.w2, 0, 0));
    }
    return s;
}

// A torso tube in the vertex frame around (cx, cy): rings every 2 cm from z0 to z1, `segs`
// vertices around, half-width a (x) and half-depth b (y), triangles facing outward, every
// vertex on Spine2 above 1.12 m and on Spine1 below.
inline Surface tube_surface(const Skeleton3D& sk, float z0, float z1, float a = 0.17f, float b = 0.12f, int segs = 48,
                            float cx = 0.0f, float cy = 0.0f) {
    Surface s;
    const int rings = int(std::lround((z1 - z0) / 0.02f)) + 1;
    const int s2 = sk.find_bone("Bip01 Spine2"), s1 = sk.find_bone("Bip01 Spine1");
    for (int r = 0; r < rings; ++r) {
        const float z = z0 + (z1 - z0) * float(r) / float(rings - 1);
        for (int k = 0; k < segs; ++k) {
            const float t = 2.0f * PI * float(k) / float(segs);
            s.positions.push_back({cx + a * std::cos(t), cy + b * std::sin(t), z});
            s.normals.push_back(glm::normalize(vec3(std::cos(t) / a, std::sin(t) / b, 0)));
            s.uvs.push_back({float(k) / float(segs), 1.0f - float(r) / float(rings - 1)});
            s.bones.push_back(glm::ivec4(std::max(z > 1.12f ? s2 : s1, 0), 0, 0, 0));
            s.weights.push_back(vec4(1, 0, 0, 0));
        }
    }
    for (int r = 0; r + 1 < rings; ++r)
        for (int k = 0; k < segs; ++k) {
            const uint32_t a0 = uint32_t(r * segs + k), a1 = uint32_t(r * segs + (k + 1) % segs);
            const uint32_t b0 = a0 + uint32_t(segs), b1 = a1 + uint32_t(segs);
            s.indices.insert(s.indices.end(), {a0, a1, b1, a0, b1, b0});
        }
    return s;
}

// A body root holding the skeleton and, under it, a plain mesh object (no skin) of surfaces.
struct Body {
    std::unique_ptr<Node3D> root;
    Skeleton3D* sk = nullptr;
    MeshInstance3D* mi = nullptr;
};
inline Body make_body(std::vector<Surface> surfaces, const std::string& skip_bone = "", float twist = 0.0f) {
    Body b;
    b.root = std::make_unique<Node3D>("Body");
    b.sk = b.root->add_child(make_skeleton(skip_bone, twist));
    b.mi = b.sk->add<MeshInstance3D>("BodyMesh");
    b.mi->mesh = std::make_shared<Mesh>();
    for (Surface& s : surfaces) b.mi->mesh->surfaces.push_back(std::move(s));
    return b;
}

// A generated hero body, turned half a turn as every caller stands it.
struct LoadedBody {
    std::unique_ptr<Node3D> root;
    game::Art::BodyParts parts;
};
inline LoadedBody load_body(const std::string& name) {
    LoadedBody b;
    const std::string rel = game::rb_path(name, [](const std::string& r) { return asset_exists(r); });
    if (rel.empty()) return b;
    b.root = load_glb_scene(game_path(rel));
    if (!b.root) return b;
    b.root->set_rotation_degrees({0, 180, 0});
    b.parts = game::Art::find_body_parts(b.root.get());
    return b;
}

// Where a skinned mesh draws one vertex (world space).
inline vec3 skinned_world(SkinnedMeshInstance3D& m, const vec3& p, const glm::ivec4& bones, const vec4& w) {
    vec4 acc(0.0f);
    float sum = 0.0f;
    for (int k = 0; k < 4; ++k) {
        if (w[k] <= 0.0f) continue;
        EXPECT_LT(size_t(bones[k]), m.palette.size()) << "slot out of the palette";
        if (size_t(bones[k]) >= m.palette.size()) continue;
        acc += w[k] * (m.palette[size_t(bones[k])] * vec4(p, 1.0f));
        sum += w[k];
    }
    if (sum <= 0.0f) acc = vec4(p, 1.0f);
    return vec3(m.global_transform() * vec4(vec3(acc), 1.0f));
}

// Every vertex of one surface, drawn.
inline std::vector<vec3> skinned_surface(SkinnedMeshInstance3D& m, size_t surface = 0) {
    m.refresh_palette();
    std::vector<vec3> out;
    const Surface& s = m.mesh->surfaces[surface];
    for (size_t v = 0; v < s.positions.size(); ++v) out.push_back(skinned_world(m, s.positions[v], s.bones[v], s.weights[v]));
    return out;
}

inline vec3 mean_of(const std::vector<vec3>& ps) {
    vec3 m(0.0f);
    for (const vec3& p : ps) m += p;
    return ps.empty() ? m : m / float(ps.size());
}

// Runs f with the standard output captured and returns what it printed.
template <class F> std::string printed(F&& f) {
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

} // namespace armour_test
