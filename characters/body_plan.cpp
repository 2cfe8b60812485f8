// Colour tables, measures, the pivot tree's top and the build order.
#include <algorithm>
#include "characters/character.h"
#include "platform/mesh_batch.h"
#include "platform/render/primitives.h"
#include "platform/texture.h"
#include "platform/scene_tree.h"

namespace game {

using namespace plat;

// The row counts of these four tables are repeated as plain numbers in derive's wrap calls. Change
// both together, or an index can run past the end or miss new rows.
const std::array<vec4, 5> Character::SKIN = {
    rgb(0.577f, 0.466f, 0.363f), rgb(0.518f, 0.392f, 0.289f), rgb(0.422f, 0.303f, 0.215f),
    rgb(0.614f, 0.511f, 0.422f), rgb(0.355f, 0.252f, 0.178f)};
const std::array<vec4, 6> Character::HAIR = {
    rgb(0.09f, 0.07f, 0.06f), rgb(0.18f, 0.12f, 0.08f), rgb(0.3f, 0.2f, 0.12f),
    rgb(0.38f, 0.26f, 0.14f), rgb(0.72f, 0.66f, 0.58f), rgb(0.04f, 0.04f, 0.05f)};
const std::array<vec4, 5> Character::EYE_COL = {
    rgb(0.25f, 0.16f, 0.08f), rgb(0.15f, 0.1f, 0.06f), rgb(0.22f, 0.35f, 0.45f),
    rgb(0.3f, 0.45f, 0.25f), rgb(0.4f, 0.42f, 0.45f)};
const std::array<vec4, 8> Character::CLOTH = {
    rgb(0.09f, 0.22f, 0.18f), rgb(0.08f, 0.08f, 0.09f), rgb(0.55f, 0.44f, 0.3f), rgb(0.72f, 0.73f, 0.75f),
    rgb(0.36f, 0.12f, 0.12f), rgb(0.13f, 0.16f, 0.3f), rgb(0.8f, 0.66f, 0.3f), rgb(0.9f, 0.89f, 0.85f)};

namespace {

// Non-negative modulo so a stray negative value still picks a table row.
int wrap(int v, int n) { int r = v % n; return r < 0 ? r + n : r; }

// The first three values scale the head's width, height and jaw; gap is used directly as the eye
// gap, with no change for gender.
struct FaceRow { float w, h, jaw, gap; };
constexpr FaceRow FACES[5] = {
    {0.808f, 0.98f, 0.94f, 0.029f}, {0.86f, 1.0f, 1.0f, 0.03f}, {0.894f, 1.03f, 1.05f, 0.028f},
    {0.834f, 0.96f, 0.96f, 0.032f}, {0.877f, 1.01f, 1.01f, 0.03f}};
constexpr float HEIGHT_K[3] = {0.94f, 1.0f, 1.06f};
constexpr float WIDTH_K[3] = {0.88f, 1.0f, 1.16f};
constexpr float DEPTH_K[3] = {0.9f, 1.0f, 1.12f};

// The texture is built on the first call and then shared, so a change made to it would show under
// every character.
TextureRef soft_disc_texture() {
    // One disc serves every body.
    static TextureRef tex = [] {
        auto t = Texture::from_image(Character::_soft_disc(64), false, false, false);
        t->srgb = false;
        return t;
    }();
    return tex;
}

} // namespace

// The position and the rotation in degrees are relative to the parent, which gets the new node as
// a child.
Node3D* Character::pivot(Node3D* parent, const char* name, const vec3& pos, const vec3& rot) {
    auto* p = parent->add<Node3D>(name);
    p->set_position(pos);
    p->set_rotation_degrees(rot);
    return p;
}

// Turns the appearance into measures and colours. Shape choices are clamped while colours wrap
// around: height 6 uses the last row, 2, but skin 6 uses row 1. A gender other than 1 gets the
// male measures.
void Character::derive(const Appearance& a) {
    bool female = a.gender == 1;
    int h = std::clamp(a.height, 0, 2), b = std::clamp(a.build, 0, 2);
    vb = HEIGHT_K[h] * (female ? VB_F : VB_M);
    bw = WIDTH_K[b] * (female ? 0.92f : 1.0f);
    bd = DEPTH_K[b] * (female ? 0.95f : 1.0f);
    sh_x = female ? 0.16f : 0.18f;
    hip_k = female ? 1.12f : 1.0f;
    waist_k = female ? 0.86f : 1.0f;
    sh_k = female ? 0.9f : 1.0f;
    neck_extra = female ? 0.011f : 0.0f;
    hip_y = 0.94f * vb;
    torso_h = 0.52f * vb - neck_extra;
    // Needs hip_y and torso_h from the lines above. With vb = 1 and no neck_extra this is 0.94 +
    // 0.06 + 0.52 - 0.04 = 1.48; a neck_extra of 0.011 lowers the shoulders by as much.
    shoulder_y = hip_y + 0.06f * vb + torso_h - 0.04f;

    const FaceRow& f = FACES[std::clamp(a.face, 0, 4)];
    head_w = f.w * (female ? 0.95f : 1.0f);
    head_h = f.h * (female ? 0.97f : 1.0f);
    jaw_w = f.jaw * (female ? 0.86f : 1.0f);
    eye_gap = f.gap;

    skin_c = SKIN[size_t(wrap(a.skin, 5))];
    hair_c = HAIR[size_t(wrap(a.hair, 6))];
    iris_c = EYE_COL[size_t(wrap(a.eyes, 5))];
    cloth_c = CLOTH[size_t(wrap(a.color, 8))];
    trouser_c = a.outfit == 0 ? rgb(0.1f, 0.13f, 0.26f) : darkened(cloth_c, a.outfit == 2 ? 0.42f : 0.25f);
    sleeve_c = a.outfit == 0 ? skin_c : cloth_c;
    shoe_c = a.outfit == 2 ? rgb(0.1f, 0.07f, 0.05f) : rgb(0.155f, 0.105f, 0.065f);
    sole_c = rgb(0.215f, 0.185f, 0.155f);
    leather_c = rgb(0.44f, 0.36f, 0.21f);
}

// The blob hangs on the character and not on root, so it stays on the ground when the rig bobs or
// turns the body. It sits 0.02 above the character's origin to keep it from flickering against a
// floor at that height, and writes no depth so that it hides nothing drawn later.
void Character::build_shadow() {
    auto* s = add<MeshInstance3D>("shadow");
    s->mesh = plane_mesh(vec2(0.62f, 0.4f));
    auto m = std::make_shared<StandardMaterial>();
    m->albedo = vec4(1, 1, 1, 0.34f);
    m->albedo_texture = soft_disc_texture();
    m->unshaded = true;
    m->blend = BlendMode::Alpha;
    m->two_sided = true;
    m->depth_write = false;
    m->receive_shadows = false;
    s->material_override = m;
    s->cast_shadow = false;
    s->set_position(vec3(0, 0.02f, 0));
    shadow = s;
}

// Can be called again to replace the body. The stored pivots are cleared first because the old
// objects may live until the end of the frame, and a pivot left pointing at one would move the
// body that is going away. The measures must be derived before any part that uses them is placed.
void Character::setup(const Appearance& a) {
    // 1. forget the old body; its objects go at the end of the frame (at once when no tree runs).
    fing_a.clear();
    fing_b.clear();
    app = a;
    for (Object* c : children()) {
        if (tree() || SceneTree::current()) c->queue_free();
        else remove_child(c);
    }
    mats.clear();
    phase = 0.0f;
    weapon_node.reset();
    root.reset(); torso.reset(); head_pivot.reset();
    arm_l.reset(); arm_r.reset(); fore_l.reset(); fore_r.reset();
    leg_l.reset(); leg_r.reset(); shin_l.reset(); shin_r.reset(); foot_l.reset(); foot_r.reset();
    // 2-3. root and blob shadow
    root = pivot(this, "Body", vec3(0));
    // Over a hundred small parts: drawn merged, a few calls instead of one per part.
    root->mesh_batch = std::make_shared<MeshBatch>();
    build_shadow();
    // 4. colours and measures
    derive(app);
    // 5. legs, pelvis, torso
    build_leg(root.get(), -0.1f, true);
    build_leg(root.get(), 0.1f, false);
    build_pelvis();
    build_torso();
    // 6. arms
    arm_l = pivot(root.get(), "arm_l", vec3(-sh_x * bw, shoulder_y - 0.005f, 0));
    // The shoulders sit at equal distances from the centre line, scaled by build: for a male of
    // build 2 that is 0.18 * 1.16, about 0.21 to each side.
    arm_r = pivot(root.get(), "arm_r", vec3(sh_x * bw, shoulder_y - 0.005f, 0));
    build_arm(true);
    build_arm(false);
    // 7. neck, head, face, hair
    build_head();
    // 8. harness mantle
    if (app.outfit == 2) build_mantle();
}

} // namespace game
