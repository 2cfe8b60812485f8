// The stylised hero figure: about a hundred primitives under "Hero", facing -z.
//
// Rotation signs: our nodes compose standard right-handed Euler turns (z, then x, then y).
// The arm and part tilts below are chosen for that: +x on a hanging arm swings the hand
// forward (-z), and a relaxed arm tilts its hand outward, away from the hips.
#include <algorithm>
#include <cmath>
#include "art/art.h"
#include "platform/math.h"

namespace game::Art {

namespace {
using glm::vec3;
using glm::vec4;
using plat::darkened;
const vec3 kOne(1.0f);

// Relaxed and armed arm rotations (degrees); "base_rot" stores whichever the build ends on.
const vec3 kArmLRest(0.0f, 0.0f, -11.0f), kArmRRest(0.0f, 0.0f, 11.0f);
// Positive x lifts both hands forward; +26 about z carries the left hand across the chest towards
// the right arm, which holds the gun, while +6 leaves the right hand slightly outward.
const vec3 kArmLArmed(64.0f, 0.0f, 26.0f), kArmRArmed(72.0f, 0.0f, 6.0f);
// The gun hangs from the right arm, so its -72 pitch undoes the arm's +72 and keeps it level,
// apart from the arm's 6-degree z tilt. Change the two together.
const vec3 kGunPos(0.0f, -0.493f, 0.027f), kGunRot(-72.0f, 0.0f, 0.0f);

struct Palette {
    plat::MaterialRef suit, trim, gear, skin, skin_shade, brow, pupil, eye_white, boot, sole, toe, buckle, visor,
        emblem, back_panel;
};

Palette make_palette(const HeroRow& h) {
    Palette p;
    p.suit = mat(h.suit, 0.95f, 0.0f);
    // Blue is cut more than red, which warms the trim: a grey of 0.5 becomes 0.30, 0.28, 0.24.
    p.trim = mat(vec4(h.suit2.r * 0.6f, h.suit2.g * 0.56f, h.suit2.b * 0.48f, h.suit2.a), 0.93f, 0.0f);
    p.gear = mat(darkened(h.suit, 0.42f), 0.9f, 0.05f);
    p.skin = mat(h.skin, 0.9f, 0.0f);
    p.skin_shade = mat(darkened(h.skin, 0.34f), 0.92f, 0.0f);
    p.brow = mat(darkened(h.skin, 0.22f), 0.9f, 0.0f);
    p.pupil = mat({0.055f, 0.05f, 0.06f, 1.0f}, 0.85f, 0.0f);
    p.eye_white = mat({0.86f, 0.85f, 0.8f, 1.0f}, 0.55f, 0.0f);
    p.boot = mat({0.11f, 0.11f, 0.13f, 1.0f}, 0.75f, 0.08f);
    p.sole = mat({0.055f, 0.055f, 0.065f, 1.0f}, 0.92f, 0.0f);
    p.toe = mat({0.21f, 0.21f, 0.24f, 1.0f}, 0.7f, 0.08f);
    p.buckle = mat({0.28f, 0.29f, 0.31f, 1.0f}, 0.3f, 0.85f);
    p.visor = glow(h.accent, 1.9f);
    p.emblem = glow(h.accent, 1.35f);
    p.back_panel = mat(darkened(h.suit2, 0.35f), 0.88f, 0.0f);
    return p;
}

// The parent owns the node and the returned pointer only borrows it. Children are placed relative
// to the pivot, so turning it swings them about that joint, and its scale applies to them too.
plat::Node3D* pivot(plat::Node3D* parent, const std::string& name, const vec3& pos, const vec3& rot = vec3(0.0f),
                    const vec3& scl = kOne) {
    auto* n = parent->add<plat::Node3D>(name);
    n->set_position(pos);
    n->set_rotation_degrees(rot);
    n->set_scale(scl);
    return n;
}

void box(plat::Node3D* p, float sx, float sy, float sz, const plat::MaterialRef& m, const vec3& at,
         const vec3& rot = vec3(0.0f)) {
    add_mesh(p, box_mesh(sx, sy, sz), m, at, kOne, rot);
}

void torso_parts(plat::Node3D* t, const Palette& p) {
    box(t, 0.415f, 0.44f, 0.265f, p.suit, {0, 0.07f, 0});            // chest
    box(t, 0.33f, 0.17f, 0.238f, p.suit, {0, -0.215f, 0});           // abdomen
    box(t, 0.362f, 0.15f, 0.262f, p.gear, {0, -0.345f, 0});          // hip band
    box(t, 0.46f, 0.07f, 0.3f, p.gear, {0, -0.14f, 0});              // belt
    box(t, 0.23f, 0.07f, 0.24f, p.gear, {0, 0.25f, 0.005f});         // shoulder yoke
    for (float s : {-1.0f, 1.0f})                                     // slopes fall away outward
        box(t, 0.15f, 0.062f, 0.238f, p.gear, {s * 0.17f, 0.212f, 0.005f}, {0, 0, -s * 20.0f});
    box(t, 0.468f, 0.085f, 0.2f, p.gear, {0, 0.285f, 0.1f});         // harness
    box(t, 0.34f, 0.4f, 0.16f, p.gear, {0, 0.02f, 0.22f});           // backpack
    box(t, 0.19f, 0.34f, 0.045f, p.gear, {-0.115f, -0.02f, 0.235f}, {0, 0, 3.0f});
    box(t, 0.19f, 0.34f, 0.045f, p.gear, {0.115f, -0.02f, 0.235f}, {0, 0, -3.0f});
    for (float s : {-1.0f, 1.0f}) box(t, 0.078f, 0.105f, 0.055f, p.trim, {s * 0.145f, -0.095f, -0.175f});
    box(t, 0.062f, 0.05f, 0.03f, p.buckle, {0, -0.14f, -0.165f});
}

void torso_trims(plat::Node3D* t, const Palette& p) {
    box(t, 0.05f, 0.3f, 0.012f, p.gear, {0, 0.03f, -0.138f});        // front strip
    box(t, 0.07f, 0.05f, 0.012f, p.trim, {-0.115f, 0.16f, -0.139f}); // patch, left breast
    // The collar tabs by the neck carry names: the neck study hides them.
    for (float s : {-1.0f, 1.0f})
        add_mesh(t, box_mesh(0.06f, 0.04f, 0.02f), p.trim, {s * 0.075f, 0.29f, -0.128f}, kOne, vec3(0.0f),
                 s < 0 ? "CollarTabL" : "CollarTabR");
    add_mesh(t, cylinder(0.045f, 0.045f, 0.3f), p.gear, {0, 0.255f, 0.225f}, kOne, {0, 0, 90.0f}); // bedroll
    box(t, 0.22f, 0.09f, 0.1f, p.gear, {0, -0.225f, 0.2f});          // pouch below the pack
    box(t, 0.04f, 0.34f, 0.012f, p.gear, {0, 0.02f, 0.306f});        // spine strip
}

void head_parts(plat::Node3D* hd, const Palette& p) {
    add_mesh(hd, sphere(0.125f), p.skin, {0, 0, 0}, {1.0f, 1.06f, 1.02f});
    // Squashed to 0.6 and raised, this shell spans y 0.019 to 0.197, so it covers the crown, which
    // tops out at 0.1325, and leaves the face free.
    add_mesh(hd, sphere(0.148f), p.gear, {0, 0.108f, 0.004f}, {1.02f, 0.6f, 1.04f});
    add_mesh(hd, cylinder(0.152f, 0.156f, 0.026f), p.suit, {0, 0.028f, 0.004f});
    box(hd, 0.215f, 0.028f, 0.072f, p.gear, {0, 0.04f, -0.138f}, {-8.0f, 0, 0});
    box(hd, 0.18f, 0.012f, 0.008f, p.visor, {0, 0.056f, -0.15f});
    box(hd, 0.118f, 0.066f, 0.104f, p.skin, {0, -0.1f, -0.026f});
    // Ear cups and pads, chin strap.
    for (float s : {-1.0f, 1.0f}) {
        box(hd, 0.03f, 0.07f, 0.08f, p.suit, {s * 0.15f, 0.015f, 0.004f});
        box(hd, 0.012f, 0.05f, 0.06f, p.gear, {s * 0.169f, 0.015f, 0.004f});
        box(hd, 0.012f, 0.085f, 0.014f, p.gear, {s * 0.112f, -0.05f, -0.03f});
    }
    // Face, on the face plane in front of the skull.
    box(hd, 0.13f, 0.016f, 0.016f, p.brow, {0, 0.012f, -0.122f});
    for (float s : {-1.0f, 1.0f}) {
        // The skull curves back to about z = -0.12 here, so the white, with its front at -0.125,
        // just shows; the pupil's front at -0.13 then stands clear of the white.
        box(hd, 0.036f, 0.02f, 0.01f, p.eye_white, {s * 0.042f, -0.012f, -0.12f});
        box(hd, 0.015f, 0.015f, 0.006f, p.pupil, {s * 0.042f, -0.012f, -0.127f});
    }
    box(hd, 0.026f, 0.042f, 0.03f, p.skin_shade, {0, -0.04f, -0.121f});   // nose
    box(hd, 0.05f, 0.008f, 0.012f, p.brow, {0, -0.078f, -0.12f});         // mouth line
    box(hd, 0.04f, 0.01f, 0.014f, p.skin, {0, -0.089f, -0.118f});         // lower lip
    add_mesh(hd, cylinder(0.07f, 0.08f, 0.06f), p.skin_shade, {0, -0.15f, 0.0f}); // lower neck
}

// The origin is the shoulder and the hand hangs at negative y, so rotating the pivot swings the
// whole arm.
void arm_parts(plat::Node3D* a, const Palette& p, float side) {
    // side: -1 left arm, +1 right arm; the inner side of the arm is -side in x.
    add_mesh(a, capsule(0.068f, 0.44f), p.suit, {0, -0.23f, 0});
    add_mesh(a, capsule(0.082f, 0.19f), p.suit, {0, -0.01f, 0}, {1.05f, 1.0f, 1.02f});
    add_mesh(a, capsule(0.066f, 0.215f), p.suit, {0, -0.395f, 0});
    box(a, 0.105f, 0.085f, 0.105f, p.gear, {0, -0.295f, 0});
    box(a, 0.095f, 0.13f, 0.1f, p.gear, {0, -0.42f, 0});
    box(a, 0.1f, 0.128f, 0.09f, p.skin, {0, -0.56f, -0.012f});
    box(a, 0.092f, 0.034f, 0.078f, p.skin_shade, {0, -0.63f, -0.02f});
    box(a, 0.078f, 0.03f, 0.078f, p.suit, {0, -0.494f, -0.004f});        // wrist
    box(a, 0.104f, 0.02f, 0.106f, p.gear, {0, -0.478f, 0});               // cuff
    // For the left arm -side is +1, which puts the thumb at x = 0.058, towards the body.
    box(a, 0.028f, 0.066f, 0.034f, p.skin, {-side * 0.058f, -0.55f, -0.03f}, {0, 0, side * 18.0f}); // thumb
}

void leg_parts(plat::Node3D* l, const Palette& p) {
    add_mesh(l, capsule(0.098f, 0.2f), p.suit, {0, -0.235f, 0});
    add_mesh(l, capsule(0.08f, 0.1f), p.suit, {0, -0.33f, 0});
    add_mesh(l, capsule(0.088f, 0.13f), p.suit, {0, -0.41f, 0});
    add_mesh(l, capsule(0.06f, 0.1f), p.suit, {0, -0.49f, 0});
    box(l, 0.182f, 0.048f, 0.182f, p.gear, {0, -0.3f, 0});
    box(l, 0.176f, 0.072f, 0.176f, p.gear, {0, -0.468f, 0.004f});
    box(l, 0.2f, 0.15f, 0.3f, p.boot, {0, -0.615f, -0.05f});
    add_mesh(l, sphere(0.1f), p.boot, {0, -0.63f, -0.185f}, {1.0f, 0.78f, 1.15f});
    box(l, 0.225f, 0.085f, 0.245f, p.boot, {0, -0.505f, -0.03f});
    box(l, 0.213f, 0.05f, 0.355f, p.sole, {0, -0.6875f, -0.07f});
    box(l, 0.205f, 0.045f, 0.115f, p.sole, {0, -0.665f, 0.075f});
    box(l, 0.21f, 0.09f, 0.1f, p.toe, {0, -0.655f, -0.235f});
    box(l, 0.215f, 0.028f, 0.35f, p.toe, {0, -0.545f, -0.06f});
    box(l, 0.2f, 0.03f, 0.21f, p.boot, {0, -0.445f, 0.0f});               // boot collar
}

// An unknown shape name adds nothing and leaves the emblem pivot empty.
void emblem_shape(plat::Node3D* e, const std::string& shape, const plat::MaterialRef& m) {
    constexpr float th = 0.03f;
    if (shape == "triangle") {
        add_mesh(e, flat_shape(shape_pts(0.1f, 3), th), m, vec3(0.0f));
    } else if (shape == "square") {
        // Square and diamond are the same four-point outline; the angle of 45 or 90 degrees
        // decides whether a side or a corner points up.
        add_mesh(e, flat_shape(shape_pts(0.08f, 4, 45.0f), th), m, vec3(0.0f));
    } else if (shape == "diamond") {
        add_mesh(e, flat_shape(shape_pts(0.094f, 4, 90.0f), th), m, vec3(0.0f));
    } else if (shape == "star") {
        add_mesh(e, flat_shape(star_pts(0.1f, 5), th), m, vec3(0.0f));
    } else if (shape == "cross") {
        box(e, 0.054f, 0.18f, th, m, vec3(0.0f));
        box(e, 0.18f, 0.054f, th, m, vec3(0.0f));
    } else if (shape == "chevron") {
        // The bars lean inwards so that their tops meet at the middle: 0.0775 * sin 38 degrees
        // moves each top by 0.048, just past the 0.043 offset.
        box(e, 0.05f, 0.155f, th, m, {-0.043f, 0.012f, 0}, {0, 0, -38.0f});
        box(e, 0.05f, 0.155f, th, m, {0.043f, 0.012f, 0}, {0, 0, 38.0f});
    } else if (shape == "bar") {
        box(e, 0.21f, 0.052f, th, m, vec3(0.0f));
    } else if (shape == "ring") {
        // Eight plates of 45 degrees make the ring, the first from 90 to 135. Each ends at the
        // angle where the next begins, and the last closes at 450, which is 90 again.
        for (int i = 0; i < 8; ++i) {
            const float a0 = plat::deg2rad(90.0f + 45.0f * float(i)), a1 = plat::deg2rad(90.0f + 45.0f * float(i + 1));
            auto at = [](float r, float a) { return glm::vec2(r * std::cos(a), r * std::sin(a)); };
            add_mesh(e, flat_shape({at(0.1f, a0), at(0.1f, a1), at(0.056f, a1), at(0.056f, a0)}, th), m, vec3(0.0f));
        }
    }
}

// The cast gives null for a node of another type as well as for a null search result, so callers
// test what they get.
plat::Node3D* part(plat::Node3D* root, const char* name) {
    return dynamic_cast<plat::Node3D*>(root->find_child(name, true));
}

} // namespace

// The caller owns the returned tree. The pivot names are what pose_hero looks up, so renaming one
// silently stops that part moving. Head, arms and legs hang from the root, not the torso, and so
// keep still when the torso twists or breathes.
std::unique_ptr<plat::Node3D> build_hero(const HeroRow& h, bool armed, bool gold_rifle) {
    auto hero = std::make_unique<plat::Node3D>("Hero");
    plat::Node3D* r = hero.get();
    const Palette p = make_palette(h);

    // The height 1.3 is repeated in pose_hero, which writes it back on each call; change both.
    // Trims, gear and emblem are children too and take the same scale.
    plat::Node3D* torso = pivot(r, "Torso", {0, 1.3f, 0}, vec3(0.0f), {0.66f, 1.0f, 0.9f});
    torso_parts(torso, p);

    add_mesh(r, cylinder(0.062f, 0.07f, 0.085f), p.skin_shade, {0, 1.678f, 0});
    add_mesh(r, cylinder(0.086f, 0.094f, 0.052f), p.gear, {0, 1.648f, 0});
    add_mesh(r, cylinder(0.088f, 0.088f, 0.01f), p.trim, {0, 1.622f, 0});

    plat::Node3D* head = pivot(r, "Head", {0, 1.762f, 0}, vec3(0.0f), vec3(0.7f));
    head_parts(head, p);

    plat::Node3D* arm_l = pivot(r, "ArmL", {-0.16f, 1.5f, 0}, kArmLRest);
    arm_parts(arm_l, p, -1.0f);
    plat::Node3D* arm_r = pivot(r, "ArmR", {0.16f, 1.5f, 0}, kArmRRest);
    arm_parts(arm_r, p, 1.0f);

    plat::Node3D* leg_l = pivot(r, "LegL", {-0.125f, 0.95f, 0});
    leg_parts(leg_l, p);
    plat::Node3D* leg_r = pivot(r, "LegR", {0.125f, 0.95f, 0});
    leg_parts(leg_r, p);

    torso_trims(torso, p);
    // Gear levels add up: level 3 has all three extras, level 0 none.
    if (h.gear >= 1) box(torso, 0.4f, 0.09f, 0.28f, p.gear, {0, 0.26f, -0.01f});

    plat::Node3D* emblem = pivot(torso, "Emblem", {0, 0.235f, 0.336f});
    emblem_shape(emblem, h.shape, p.emblem);

    if (h.gear >= 2) box(torso, 0.02f, 0.36f, 0.048f, p.trim, {0.17f, 0, -0.15f});
    if (h.gear >= 3) box(torso, 0.5f, 0.76f, 0.03f, p.back_panel, {0, -0.12f, 0.29f}, {-5.0f, 0, 0});

    if (armed) {
        const vec4 tint = gold_rifle ? vec4(0.76f, 0.62f, 0.24f, 1.0f) : darkened(h.suit, 0.6f);
        auto gun = build_gun(tint, h.accent);
        gun->set_name("Gun");
        gun->set_position(kGunPos);
        gun->set_rotation_degrees(kGunRot);
        // Ownership passes to the arm here, so name and placement are set first, while gun still
        // holds the node.
        arm_r->add_child(std::move(gun));
        arm_r->set_rotation_degrees(kArmRArmed);
        arm_l->set_rotation_degrees(kArmLArmed);
    }
    // Stored after the armed branch, so it holds the pose in force. pose_hero adds its swing to
    // this and not to the last frame's angle, which would drift.
    arm_l->set_meta("base_rot", arm_l->rotation_degrees());
    arm_r->set_meta("base_rot", arm_r->rotation_degrees());
    return hero;
}

// What is written depends on t and speed, not on earlier calls, so frames may be skipped or
// repeated; a part that is not found is left out.
void pose_hero(plat::Node3D* root, float t, float speed) {
    if (!root) return;
    // Full stride from speed 5.5 up; 2.75 gives half, and zero or less gives none.
    const float amp = std::clamp(speed / 5.5f, 0.0f, 1.0f);
    const float s = std::sin(8.5f * t);
    const float breath = 0.01f * std::sin(1.8f * t);
    if (auto* torso = part(root, "Torso")) {
        vec3 p = torso->position();
        // Breathing fades out as the stride grows: at rest the torso moves between 1.29 and 1.31,
        // at full speed it stays at 1.3.
        p.y = 1.3f + breath * (1.0f - amp);
        torso->set_position(p);
        vec3 rr = torso->rotation_degrees();
        rr.y = 3.5f * s * amp;
        torso->set_rotation_degrees(rr);
    }
    // Legs overwrite x directly, since their rest angle is zero; the opposite signs below put one
    // forward while the other goes back.
    auto swing_leg = [&](const char* nm, float deg) {
        if (auto* l = part(root, nm)) {
            vec3 rr = l->rotation_degrees();
            rr.x = deg;
            l->set_rotation_degrees(rr);
        }
    };
    swing_leg("LegL", 34.0f * s * amp);
    swing_leg("LegR", -34.0f * s * amp);
    auto swing_arm = [&](const char* nm, float deg) {
        if (auto* a = part(root, nm)) {
            const vec3* base = a->meta_as<vec3>("base_rot");
            a->set_rotation_degrees((base ? *base : vec3(0.0f)) + vec3(deg, 0.0f, 0.0f));
        }
    };
    // Each arm swings against the leg on its side, and the right by at most 4 degrees, so a held
    // gun tilts little.
    swing_arm("ArmL", -7.0f * s * amp);
    swing_arm("ArmR", 4.0f * s * amp);
}

} // namespace game::Art
