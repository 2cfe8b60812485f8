// Chest, armour and carrier colours: what the two derivations make of eight chests, the
// table of the hero bodies' sampled chests, the bounds, and sampling a colour picture.
#include <gtest/gtest.h>
#include <cmath>
#include "armour/colours.h"
#include "platform/image.h"
#include "platform/texture.h"
#include "tests/armour_fixtures.h"

using namespace plat;
using namespace game;
using namespace armour_test;

namespace {

// The default tolerance covers expected values rounded to three decimals, which may be off by
// 0.0005. Alpha is not compared.
void expect_rgb(const vec4& got, const vec3& want, float tol = 0.0006f) {
    EXPECT_NEAR(got.r, want.r, tol);
    EXPECT_NEAR(got.g, want.g, tol);
    EXPECT_NEAR(got.b, want.b, tol);
}

// Eight chest colours with what the two derivations make of each (to 0.001).
struct Row { const char* name; vec3 chest; float lum; vec3 carrier; vec3 armour; };
// The three darkest chests share one lighter carrier, while the others get a carrier 0.34 darker
// than themselves in luminance. SeparationFromTheChestAndItsBounds walks these rows by index, so a
// new or moved row needs its separation changed there as well.
const Row kRows[] = {
    {"vanto", {0.76f, 0.7f, 0.65f}, 0.709f, {0.352f, 0.371f, 0.398f}, {0.027f, 0.025f, 0.023f}},
    {"saqr", {0.664f, 0.612f, 0.578f}, 0.621f, {0.268f, 0.282f, 0.302f}, {0.027f, 0.025f, 0.023f}},
    {"shabah", {0.476f, 0.354f, 0.301f}, 0.376f, {0.515f, 0.543f, 0.582f}, {0.032f, 0.024f, 0.020f}},
    {"nimr", {0.338f, 0.28f, 0.25f}, 0.290f, {0.515f, 0.543f, 0.582f}, {0.029f, 0.024f, 0.022f}},
    {"layla", {0.781f, 0.527f, 0.596f}, 0.586f, {0.235f, 0.247f, 0.265f}, {0.033f, 0.022f, 0.025f}},
    {"barq", {0.388f, 0.336f, 0.285f}, 0.343f, {0.515f, 0.543f, 0.582f}, {0.028f, 0.024f, 0.021f}},
    {"haris", {0.546f, 0.449f, 0.295f}, 0.459f, {0.113f, 0.119f, 0.128f}, {0.030f, 0.024f, 0.016f}},
    {"malik", {0.545f, 0.671f, 0.538f}, 0.635f, {0.281f, 0.296f, 0.317f}, {0.021f, 0.026f, 0.021f}},
};

vec4 rgba(const vec3& c) { return vec4(c, 1.0f); }

} // namespace

TEST(CarrierColours, DerivedColoursOfEightChests) {
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.name);
        const vec4 chest = rgba(r.chest);
        EXPECT_NEAR(Art::_lum(chest), r.lum, 0.0006f);
        expect_rgb(Art::carrier_grey(chest), r.carrier);
        // The tint scales the chest to the target luminance: vanto's red 0.76 at luminance 0.709
        // becomes 0.76 * 0.025 / 0.709 = 0.027.
        const vec4 a = Art::armour_tint(chest);
        expect_rgb(a, r.armour);
        // No channel meets a bound: the chest's hue at luminance 0.025.
        EXPECT_NEAR(Art::_lum(a), 0.025f, 1e-5f);
    }
}

// The table holds what chest_colour samples from each generated hero body, in hero order, and
// every carrier made from it stands well apart from that chest.
TEST(CarrierColours, TableHoldsEachHeroBodysSampledChest) {
    const std::vector<HeroRow> heroes = make_hero_table();
    // The loop uses one index for both lists, so a difference in length has to stop the test here.
    ASSERT_EQ(CarrierColours::TABLE.size(), heroes.size());
    for (size_t i = 0; i < heroes.size(); ++i) {
        const CarrierRow& row = CarrierColours::TABLE[i];
        SCOPED_TRACE(row.body);
        EXPECT_EQ(heroes[i].rb, row.body);
        EXPECT_EQ(heroes[i].id, row.hero);
        LoadedBody b = load_body(row.body);
        ASSERT_TRUE(b.parts.skeleton && b.parts.mesh) << "no body file";
        vec4 sampled;
        printed([&] { sampled = Art::chest_colour(b.parts.skeleton, b.parts.mesh); });
        // Sampling the body again ties the table to the body files: if a generated body changes
        // its chest colour by more than 0.01 in a channel, its row must be updated.
        expect_rgb(row.chest, vec3(sampled), 0.01f);
        // This holds for the table's chests but not for every colour: a chest at luminance 0.376
        // gets a carrier only 0.164 away.
        EXPECT_GT(std::fabs(Art::_lum(Art::carrier_grey(row.chest)) - Art::_lum(row.chest)), 0.2f);
        EXPECT_LT(Art::_lum(Art::armour_tint(row.chest)), Art::_lum(row.chest) - 0.1f);
    }
}

TEST(CarrierColours, TheTableNamesEveryHeroBody) {
    for (const HeroRow& h : make_hero_table()) EXPECT_TRUE(Art::table_chest(h.rb).has_value()) << h.rb;
    // A name without a row gives no value instead of a default colour, so the caller picks its own
    // fallback, as dress does with FALLBACK_CHEST.
    EXPECT_FALSE(Art::table_chest("Business_Male_02").has_value());
    EXPECT_FALSE(Art::table_chest("").has_value());
}

// The choice between darker and lighter turns between 0.41 and 0.42. At 0.42 there is room to go
// down by 0.34 to 0.08. At 0.41 that would end at 0.07, so the carrier goes lighter and stops at
// 0.54, only 0.13 away. White goes down by the same 0.34 to 0.66.
TEST(CarrierColour, SeparationFromTheChestAndItsBounds) {
    struct Case { const char* name; vec4 chest; float carrier_l; };
    const Case cases[] = {
        {"0.41 gets the cap", {0.41f, 0.41f, 0.41f, 1}, 0.54f},
        {"0.42 drops to the floor", {0.42f, 0.42f, 0.42f, 1}, 0.08f},
        {"black gets 0.3", {0, 0, 0, 1}, 0.3f},
        {"white drops", {1, 1, 1, 1}, 0.66f},
        {"fallback chest", Art::FALLBACK_CHEST, 0.5193f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(Art::_lum(Art::carrier_grey(c.chest)), c.carrier_l, 0.0006f);
    }
    // Two of the eight chests above meet the cap; one is 0.25 apart; the rest 0.34.
    const float seps[] = {0.34f, 0.34f, 0.164f, 0.250f, 0.34f, 0.197f, 0.34f, 0.34f};
    // The separations run in the order of kRows. At the 0.54 cap, shabah gets 0.54 - 0.376 = 0.164
    // and barq 0.54 - 0.343 = 0.197; nimr at 0.290 ends 0.25 away.
    for (size_t i = 0; i < std::size(kRows); ++i) {
        SCOPED_TRACE(kRows[i].name);
        const vec4 chest = rgba(kRows[i].chest);
        EXPECT_NEAR(std::fabs(Art::_lum(Art::carrier_grey(chest)) - Art::_lum(chest)), seps[i], 0.0006f);
    }
    expect_rgb(Art::carrier_grey(Art::FALLBACK_CHEST), {0.496f, 0.522f, 0.560f});
    const std::string out = printed([] { Art::carrier_colour({0.29f, 0.29f, 0.29f, 1}); });
    // rfind with position 0 matches only at the very start, so this tests the beginning of the
    // line and leaves the rest of the colour open.
    EXPECT_EQ(out.rfind("CARRIER chest_l=0.29 carrier_l=0.54 sep=0.25 col=(0.515", 0), 0u) << out;
}

TEST(ArmourColour, NearBlackOfTheChestHue) {
    expect_rgb(Art::armour_tint({0.29f, 0.29f, 0.29f, 1}), {0.025f, 0.025f, 0.025f}, 1e-5f);
    // Black has no luminance to scale up, so each channel ends on the lower bound.
    expect_rgb(Art::armour_tint({0, 0, 0, 1}), {0.004f, 0.004f, 0.004f}, 1e-6f);
    expect_rgb(Art::armour_tint(Art::FALLBACK_CHEST), {0.024f, 0.025f, 0.027f});
    // A dark chest is halved, and every channel stays within 0.004 .. 0.06.
    expect_rgb(Art::armour_tint({0.04f, 0.02f, 0.0f, 1}), {0.02f, 0.01f, 0.004f}, 1e-6f);
    // Pure red has a luminance of about 0.213, so reaching 0.025 would take a red of about 0.118.
    // The upper bound stops it at 0.06, and the two empty channels are raised to 0.004.
    expect_rgb(Art::armour_tint({1.0f, 0.0f, 0.0f, 1}), {0.06f, 0.004f, 0.004f}, 1e-6f);
    const std::string out = printed([] { Art::armour_colour({0.29f, 0.29f, 0.29f, 1}); });
    EXPECT_EQ(out.rfind("ARMOUR chest_l=0.29 col=(", 0), 0u) << out;
    EXPECT_NE(out.find(" lum=0.025\n"), std::string::npos) << out;
}

TEST(ImageAllBlack, NinePixelTest) {
    // A missing picture, or one a single pixel wide, counts as black.
    EXPECT_TRUE(Art::_image_all_black(nullptr));
    Image tiny(1, 8, 3);
    EXPECT_TRUE(Art::_image_all_black(&tiny));
    Image img(8, 8, 3);
    EXPECT_TRUE(Art::_image_all_black(&img));
    // Colour outside the nine tested pixels goes unseen, so the answer is a quick probe and not a
    // full scan. At a tested pixel, 0.03 in a single channel is enough to turn it.
    img.set_pixel(1, 1, {0.5f, 0, 0, 1});   // not one of the nine
    EXPECT_TRUE(Art::_image_all_black(&img));
    img.set_pixel(4, 6, {0, 0, 0.03f, 1});
    EXPECT_FALSE(Art::_image_all_black(&img));
}

namespace {

// A body whose one surface is textured with a picture of two halves: red on the left
// (u < 0.5), blue on the right.
Body textured_body(std::vector<V> vs, const std::vector<vec2>& uvs, bool texture = true) {
    auto sk = make_skeleton();
    Surface s = points_surface(*sk, vs);
    // One coordinate pair for each vertex, in the order of vs.
    s.uvs = uvs;
    auto m = std::make_shared<StandardMaterial>();
    m->name = "body";
    // Without the picture the material is still set, which gives the "no albedo_texture" line; a
    // missing material is reported differently.
    if (texture) {
        auto img = std::make_shared<Image>(8, 4, 3);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) img->set_pixel(x, y, x < 4 ? vec4(1, 0, 0, 1) : vec4(0, 0, 1, 1));
        m->albedo_texture = Texture::from_image(img);
    }
    s.material = m;
    return make_body({s});
}

} // namespace

TEST(ChestColour, MeanOfThePictureAtTheChestVertices) {
    // Two on red, one on blue (1.75 wraps to 0.75), one far below the chest, one on an arm.
    const std::vector<V> vs = {{{0, -0.1f, 1.2f}}, {{0.02f, -0.1f, 1.25f}}, {{0.04f, -0.1f, 1.15f}},
                               {{0, -0.1f, 0.9f}}, {{0.3f, 0, 1.2f}, {0, -1, 0}, "Bip01 L UpperArm"}};
    // The low vertex and the arm vertex both point at blue, so counting either by mistake would
    // show: one more blue sample would turn the mean into (0.5, 0, 0.5).
    Body b = textured_body(vs, {{0.1f, 0.5f}, {1.25f, 0.5f}, {1.75f, 0.5f}, {0.9f, 0.5f}, {0.9f, 0.5f}});
    vec4 c;
    const std::string out = printed([&] { c = Art::chest_colour(b.sk, b.mi); });
    expect_rgb(c, {2.0f / 3.0f, 0.0f, 1.0f / 3.0f}, 1e-5f);
    EXPECT_NE(out.find("CHESTCOL surf 0 img=8x4 fmt=RGB8 comp=false"), std::string::npos) << out;
    // The coordinate 1.25 wraps to 0.25, and on the 8x4 picture that is pixel 0.25 * 8 = 2, 0.5 *
    // 4 = 2, in the red half. The centre pixel lies in the blue half.
    EXPECT_NE(out.find("CHESTCOL sample uv=(0.25, 0.5) px=2,2 col=(1.0, 0.0, 0.0, 1.0) centre=(0.0, 0.0, 1.0, 1.0)"),
              std::string::npos) << out;
    EXPECT_NE(out.find("CHESTCOL n=3 chest="), std::string::npos) << out;
}

TEST(ChestColour, FallbackWithoutAPictureOrAnySample) {
    const std::vector<V> vs = {{{0, -0.1f, 1.2f}}};
    Body plain = textured_body(vs, {{0.1f, 0.5f}}, false);
    vec4 c;
    std::string out = printed([&] { c = Art::chest_colour(plain.sk, plain.mi); });
    expect_rgb(c, vec3(Art::FALLBACK_CHEST), 0.0f);
    // The whole output is compared, so an extra line would fail as well.
    EXPECT_EQ(out, "CHESTCOL surf 0 no albedo_texture\n"
                   "CHESTCOL no chest samples, falling back to a fixed carrier colour\n");

    // This body has its picture, but its only vertex is too low to count as chest, so the fallback
    // comes from the lack of samples.
    Body far = textured_body({{{0, -0.1f, 0.6f}}}, {{0.1f, 0.5f}});
    out = printed([&] { c = Art::chest_colour(far.sk, far.mi); });
    expect_rgb(c, vec3(Art::FALLBACK_CHEST), 0.0f);
    EXPECT_NE(out.find("no chest samples"), std::string::npos);

    far.mi->mesh->surfaces[0].material = nullptr;
    out = printed([&] { c = Art::chest_colour(far.sk, far.mi); });
    EXPECT_EQ(out.rfind("CHESTCOL surf 0 mat=null class=null\n", 0), 0u) << out;
    // With no mesh the call prints nothing and still returns the fallback colour.
    EXPECT_EQ(printed([&] { c = Art::chest_colour(far.sk, nullptr); }), "");
    expect_rgb(c, vec3(Art::FALLBACK_CHEST), 0.0f);
}
