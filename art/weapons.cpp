// Rifle, first-person hands and knife. All point along -z: muzzle and blade tip at -z.
#include "art/art.h"
#include "platform/math.h"
#include "platform/mesh_batch.h"

namespace game::Art {

namespace {
using glm::vec3;
using glm::vec4;
// Builds the held weapons as small trees of boxes and cylinders under a single root node. Each
// builder makes its root, keeps a plain pointer to it while hanging parts on it with add_mesh,
// then hands the owning pointer to the caller. Sizes and offsets are written in the root's own
// space, so a part moved by itself can open a gap or sink into its neighbour. Colours come partly
// from the caller (tint, hero skin and suit, accent) and partly from fixed values.
const vec3 kOne(1.0f);
const vec3 kAlongZ(90.0f, 0.0f, 0.0f);  // cylinders are built along y; lay them along z
}

// Only the body and dark materials follow tint, so a differently tinted rifle keeps its furniture,
// steel, rail and strip colours.
std::unique_ptr<plat::Node3D> build_gun(const vec4& tint, const vec4& /*accent: no rifle part takes it*/) {
    auto root = std::make_unique<plat::Node3D>("Gun");
    plat::Node3D* g = root.get();
    // Nineteen small parts: a few draws merged; boxes this small have nothing to coarsen.
    g->mesh_batch = std::make_shared<plat::MeshBatch>(false);
    auto body = mat(tint, 0.58f, 0.25f);
    auto dark = mat(plat::darkened(tint, 0.3f), 0.68f, 0.18f);
    auto furn = mat({0.2f, 0.17f, 0.14f, 1.0f}, 0.86f, 0.04f);
    auto steel = mat({0.3f, 0.31f, 0.33f, 1.0f}, 0.42f, 0.55f);
    auto rail = mat({0.6f, 0.62f, 0.66f, 1.0f}, 0.34f, 0.6f);
    auto strip = mat({0.235f, 0.225f, 0.175f, 1.0f}, 0.92f, 0.0f);

    add_mesh(g, box_mesh(0.048f, 0.07f, 0.21f), body, {0, 0.004f, -0.045f});
    add_mesh(g, box_mesh(0.04f, 0.012f, 0.2f), dark, {0, 0.045f, -0.05f});
    add_mesh(g, box_mesh(0.008f, 0.006f, 0.205f), rail, {0, 0.053f, -0.05f});
    add_mesh(g, box_mesh(0.042f, 0.048f, 0.26f), furn, {0, 0.012f, -0.215f});
    add_mesh(g, box_mesh(0.036f, 0.01f, 0.24f), dark, {0, 0.038f, -0.215f});
    // The barrel is 0.4 long and centred at z -0.52, so it runs from -0.32 to -0.72. Its rear end
    // lies inside the furniture block above, which reaches -0.345, and no gap shows.
    add_mesh(g, cylinder(0.0095f, 0.0095f, 0.4f), steel, {0, 0.016f, -0.52f}, kOne, kAlongZ);
    add_mesh(g, box_mesh(0.028f, 0.034f, 0.036f), dark, {0, 0.02f, -0.38f});
    add_mesh(g, box_mesh(0.006f, 0.03f, 0.006f), steel, {0, 0.048f, -0.385f});
    // Spans z -0.7425 to -0.7075, overlapping the barrel's end at -0.72 and forming the rifle's
    // foremost point.
    add_mesh(g, cylinder(0.0125f, 0.0125f, 0.035f), dark, {0, 0.016f, -0.725f}, kOne, kAlongZ);
    add_mesh(g, box_mesh(0.042f, 0.056f, 0.1f), furn, {0, 0, 0.105f});
    add_mesh(g, box_mesh(0.036f, 0.078f, 0.1f), furn, {0, -0.006f, 0.168f}, kOne, {-4.0f, 0, 0});
    add_mesh(g, box_mesh(0.04f, 0.092f, 0.018f), dark, {0, -0.008f, 0.235f});
    add_mesh(g, box_mesh(0.034f, 0.085f, 0.042f), furn, {0, -0.058f, 0.052f}, kOne, {30.0f, 0, 0});
    add_mesh(g, box_mesh(0.038f, 0.15f, 0.058f), body, {0, -0.09f, -0.09f}, kOne, {20.0f, 0, 0});
    add_mesh(g, box_mesh(0.03f, 0.008f, 0.07f), dark, {0, -0.052f, -0.02f});
    add_mesh(g, box_mesh(0.034f, 0.01f, 0.03f), dark, {0, 0.055f, -0.01f});
    // This post and the next mirror each other at x 0.013 and -0.013. Their outer faces at 0.0155
    // stay within the base's half width of 0.017; move both together.
    add_mesh(g, box_mesh(0.005f, 0.016f, 0.005f), steel, {0.013f, 0.066f, -0.01f});
    add_mesh(g, box_mesh(0.005f, 0.016f, 0.005f), steel, {-0.013f, 0.066f, -0.01f});
    // Sits just proud of the receiver's right face so the two never fight for depth.
    add_mesh(g, box_mesh(0.012f, 0.01f, 0.14f), strip, {0.026f, -0.004f, -0.075f});
    return root;
}

// The offsets agree with build_gun's: the first hand sits at z 0.052 like the tilted grip block,
// the second at z -0.27 under the front furniture. Moving those rifle parts means moving these
// too.
std::unique_ptr<plat::Node3D> build_fp_hands(const HeroRow& h) {
    auto root = std::make_unique<plat::Node3D>("FPHands");
    plat::Node3D* r = root.get();
    auto skin = mat(h.skin, 0.9f, 0.0f);
    auto sleeve = mat(h.suit, 0.85f, 0.05f);
    auto cuff = mat(plat::lightened(h.suit, 0.18f), 0.75f, 0.18f);
    add_mesh(r, box_mesh(0.082f, 0.082f, 0.082f), skin, {0.012f, -0.078f, 0.052f});
    add_mesh(r, box_mesh(0.028f, 0.036f, 0.052f), skin, {-0.034f, -0.058f, 0.03f}, kOne, {0, 0, 12.0f});
    add_mesh(r, box_mesh(0.022f, 0.03f, 0.04f), skin, {0.028f, -0.06f, 0.02f});
    add_mesh(r, box_mesh(0.06f, 0.06f, 0.2f), sleeve, {0.034f, -0.15f, 0.19f}, kOne, {-26.0f, 0, 8.0f});
    add_mesh(r, box_mesh(0.064f, 0.064f, 0.03f), cuff, {0.014f, -0.128f, 0.1f}, kOne, {-30.0f, 0, 6.0f});
    // From here on comes the second arm, the one reaching forward; the parts above make up the
    // first.
    add_mesh(r, box_mesh(0.062f, 0.058f, 0.095f), skin, {-0.004f, -0.014f, -0.27f});
    add_mesh(r, box_mesh(0.028f, 0.042f, 0.07f), skin, {0.03f, -0.03f, -0.265f}, kOne, {0, 0, -14.0f});
    add_mesh(r, box_mesh(0.052f, 0.052f, 0.24f), sleeve, {-0.02f, -0.1f, -0.16f}, kOne, {-40.0f, 0, -10.0f});
    return root;
}

std::unique_ptr<plat::Node3D> build_knife(const vec4& accent, const HeroRow* h) {
    auto root = std::make_unique<plat::Node3D>("Knife");
    plat::Node3D* k = root.get();
    // The blade spans z -0.33 to -0.03 and the handle -0.035 to 0.095, so they overlap slightly
    // under the guard.
    add_mesh(k, box_mesh(0.035f, 0.055f, 0.3f), mat({0.78f, 0.8f, 0.84f, 1.0f}, 0.34f, 0.15f), {0, 0, -0.18f});
    add_mesh(k, box_mesh(0.03f, 0.05f, 0.13f), mat({0.1f, 0.1f, 0.11f, 1.0f}, 0.7f, 0.2f), {0, 0, 0.03f});
    add_mesh(k, box_mesh(0.05f, 0.03f, 0.045f), mat({0.28f, 0.28f, 0.3f, 1.0f}, 0.4f, 0.85f), {0, 0, -0.055f});
    // Narrower than the blade but higher: its top is at y 0.043 against the blade's 0.0275, so it
    // shows as a ridge.
    add_mesh(k, box_mesh(0.012f, 0.022f, 0.18f), glow(accent, 1.1f), {0, 0.032f, -0.16f});
    // A null h gives the bare knife, with no hand or sleeve.
    if (h) {
        add_mesh(k, box_mesh(0.072f, 0.082f, 0.1f), mat(h->skin, 0.9f, 0.0f), {0, -0.004f, 0.045f});
        add_mesh(k, box_mesh(0.066f, 0.066f, 0.2f), mat(h->suit, 0.85f, 0.05f), {0.008f, -0.04f, 0.17f}, kOne,
                 {-20.0f, 0, 0});
    }
    return root;
}

} // namespace game::Art
