/*
 * Pins the hero table row by row, then checks the lookups that start from it: index to hero, body
 * name to model path, and material name to colour texture. The tests share no state; each builds
 * its own table or calls the path functions directly. The body search receives its existence check
 * as a function, so it is tested without any asset on disk. Expected values are written out as
 * literals, so an intended change to a hero's numbers or place in the order has to be made here
 * too.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

#include "shell/heroes.h"

namespace {
// Fixes alpha at 1, so the comparisons below also require each colour in the table to be opaque.
glm::vec4 c(float r, float g, float b) { return {r, g, b, 1.0f}; }
}  // namespace

TEST(HeroTable, EightRowsAsDefined) {
    // The order of these rows counts as much as their values, because a hero is chosen and saved
    // by index: 3 has to stay nimr.
    struct Expect {
        const char *id, *en, *role, *role_en, *shape, *rb;
        glm::vec4 suit, suit2, accent, skin;
        int gear, hp;
        float speed, armor;
    } rows[] = {
        {"vanto", "VANTO", "role_leader", "LEADER", "square", "Male_Adult_20", c(0.16f, 0.16f, 0.175f),
         c(0.66f, 0.52f, 0.2f), c(1.0f, 0.82f, 0.35f), c(0.66f, 0.48f, 0.34f), 2, 100, 1.0f, 0.1f},
        {"saqr", "SAQR", "role_recon", "RECON", "triangle", "Male_Adult_15", c(0.24f, 0.26f, 0.2f),
         c(0.52f, 0.44f, 0.26f), c(0.62f, 1.0f, 0.28f), c(0.58f, 0.42f, 0.3f), 1, 95, 1.12f, 0.06f},
        {"shabah", "SHABAH", "role_stealth", "STEALTH", "diamond", "Female_Adult_07", c(0.13f, 0.12f, 0.17f),
         c(0.28f, 0.24f, 0.38f), c(0.72f, 0.55f, 1.0f), c(0.62f, 0.45f, 0.33f), 2, 90, 1.18f, 0.04f},
        {"nimr", "NIMR", "role_power", "POWER", "cross", "Police_Male_04", c(0.3f, 0.234f, 0.186f),
         c(0.66f, 0.36f, 0.12f), c(1.0f, 0.55f, 0.15f), c(0.54f, 0.38f, 0.26f), 3, 125, 0.9f, 0.18f},
        {"layla", "LAYLA", "role_agile", "AGILE", "ring", "Female_Adult_03", c(0.12f, 0.24f, 0.26f),
         c(0.36f, 0.72f, 0.7f), c(0.3f, 1.0f, 0.95f), c(0.72f, 0.55f, 0.42f), 1, 92, 1.2f, 0.05f},
        {"barq", "BARQ", "role_speed", "SPEED", "chevron", "Male_Adult_11", c(0.161f, 0.19f, 0.26f),
         c(0.2f, 0.42f, 0.78f), c(0.3f, 0.72f, 1.0f), c(0.6f, 0.44f, 0.32f), 2, 95, 1.26f, 0.05f},
        {"haris", "HARIS", "role_defense", "DEFENCE", "bar", "Fire_Male_04", c(0.17f, 0.2f, 0.19f),
         c(0.42f, 0.5f, 0.58f), c(0.3f, 1.0f, 0.52f), c(0.56f, 0.41f, 0.3f), 3, 130, 0.88f, 0.24f},
        {"malik", "MALIK", "role_legend", "LEGEND", "star", "Female_Adult_17", c(0.2f, 0.124f, 0.142f),
         c(0.62f, 0.2f, 0.24f), c(1.0f, 0.22f, 0.28f), c(0.64f, 0.47f, 0.34f), 4, 115, 1.06f, 0.15f},
    };
    const auto heroes = game::make_hero_table();
    // Stops the test on a wrong size, since the loop indexes eight rows in both tables.
    ASSERT_EQ(heroes.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
        const auto& h = heroes[i];
        const auto& e = rows[i];
        EXPECT_EQ(h.id, e.id);
        EXPECT_EQ(h.en, e.en);
        EXPECT_EQ(h.ar, std::string("hero_") + e.id);
        EXPECT_EQ(h.role, e.role);
        EXPECT_EQ(h.role_en, e.role_en);
        EXPECT_EQ(h.shape, e.shape);
        EXPECT_EQ(h.rb, e.rb);
        // Colours must match exactly, while speed and armor below are allowed a few units of float
        // rounding.
        EXPECT_EQ(h.suit, e.suit) << h.id;
        EXPECT_EQ(h.suit2, e.suit2) << h.id;
        EXPECT_EQ(h.accent, e.accent) << h.id;
        EXPECT_EQ(h.skin, e.skin) << h.id;
        EXPECT_EQ(h.gear, e.gear);
        EXPECT_EQ(h.hp, e.hp);
        EXPECT_FLOAT_EQ(h.speed, e.speed);
        EXPECT_FLOAT_EQ(h.armor, e.armor);
        EXPECT_GE(h.gear, 1);
        EXPECT_LE(h.gear, 4);
    }
}

TEST(HeroTable, IndexClamps) {
    auto heroes = game::make_hero_table();
    struct Case {
        int index;
        const char* id;
    } cases[] = {{-3, "vanto"}, {0, "vanto"}, {1, "saqr"}, {7, "malik"}, {8, "malik"}, {12, "malik"},
                 {INT_MIN, "vanto"}, {INT_MAX, "malik"}};
    // Below zero gives the first row and past the end the last: -3 becomes 0 and 12 becomes 7. The
    // two integer limits catch arithmetic that would overflow before clamping.
    for (const auto& k : cases) EXPECT_EQ(game::hero_at(heroes, k.index).id, k.id) << k.index;
    // Returns the row itself.
    EXPECT_EQ(&game::hero_at(heroes, 3), &heroes[3]);
    const auto& ch = heroes;
    // The const table is clamped the same way and also yields a reference into the vector, not a
    // copy.
    EXPECT_EQ(&game::hero_at(ch, 99), &heroes[7]);
    // An empty table has no row to clamp to, so the lookup answers with a row whose id is empty.
    std::vector<game::HeroRow> none;
    EXPECT_TRUE(game::hero_at(none, 2).id.empty());
}

TEST(BodyPath, SearchOrder) {
    std::vector<std::string> asked;
    // Makes an existence check that knows only the given paths and logs each question. Calling it
    // clears the log, so asked afterwards describes the latest search alone. The set is captured
    // by value because the parameter is gone by the time the check runs.
    auto only = [&](std::set<std::string> present) {
        asked.clear();
        return [&asked, present](const std::string& p) {
            asked.push_back(p);
            return present.count(p) > 0;
        };
    };
    const std::string a = "assets/rocketbox/Male_Adult_20.glb";
    const std::string b = "assets/rocketbox2/Male_Adult_20/Male_Adult_20.glb";
    const std::string c3 = "assets/rocketbox2/Male_Adult_20.glb";

    EXPECT_EQ(game::rb_path("Male_Adult_20", only({a, b, c3})), a);
    EXPECT_EQ(game::rb_path("Male_Adult_20", only({b, c3})), b);
    EXPECT_EQ(game::rb_path("Male_Adult_20", only({c3})), c3);
    // A gap in the middle changes nothing: the earliest path present wins.
    EXPECT_EQ(game::rb_path("Male_Adult_20", only({a, c3})), a);
    EXPECT_EQ(game::rb_path("Male_Adult_20", only({})), "");
    // Refers to the search just above, where nothing was present: each candidate is asked once, in
    // order, before giving up.
    EXPECT_EQ(asked, (std::vector<std::string>{a, b, c3}));

    EXPECT_EQ(game::rb_path("", only({a})), "");
    EXPECT_TRUE(asked.empty()) << "empty name must not look at the asset folder";
    // Without an existence check the result is an empty path, not a call through an empty
    // function.
    EXPECT_EQ(game::rb_path("Male_Adult_20", nullptr), "");
}

TEST(BodyTextures, ChosenBySuffix) {
    struct Case {
        const char* material;
        const char* path;
        bool cut;
    } cases[] = {
        {"m001_body", "assets/rocketbox2/Male_Adult_20/m001_body_color.jpg", false},
        {"m001_head", "assets/rocketbox2/Male_Adult_20/m001_head_color.jpg", false},
        {"m001_opacity", "assets/rocketbox2/Male_Adult_20/m001_head_color.jpg", true},
        {"m001_body_x_body", "assets/rocketbox2/Male_Adult_20/m001_x_body_color.jpg", false},
        {"m001_head_body", "assets/rocketbox2/Male_Adult_20/m001_head_body_color.jpg", false},
        {"m001_body_head", "assets/rocketbox2/Male_Adult_20/m001_body_head_color.jpg", false},
        {"m001", "", false},
        {"m001_body_hair", "", false},
        {"", "", false},
        {"_bodyx", "", false},
    };
    // The ending alone decides. For m001_body_x_body both _body parts are taken out, leaving
    // m001_x, and _body_color.jpg is added. A _head or _body that differs from the ending stays,
    // as in m001_head_body. An _opacity material borrows the head's picture and turns on the alpha
    // cut; any other ending listed gives no path.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.material);
        auto t = game::texture_for_material(k.material, "Male_Adult_20");
        EXPECT_EQ(t.path, k.path) << k.material;
        EXPECT_EQ(t.alpha_cut, k.cut) << k.material;
        // The threshold is checked only where the cut is on; for the other materials its value is
        // left open.
        if (t.alpha_cut) {
            EXPECT_FLOAT_EQ(t.alpha_threshold, 0.5f);
        }
    }
    // The folder is named after the body, so without one there is no path even for a material that
    // would match.
    EXPECT_EQ(game::texture_for_material("m001_body", "").path, "");
    EXPECT_EQ(game::rb_texture_dir("Fire_Male_04"), "assets/rocketbox2/Fire_Male_04/");
}
