#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <set>

#include "shell/economy.h"

using game::PlayerProfile;

TEST(Xp, LevelsFromDefaults) {
    struct Case {
        int add, level, xp;
    } cases[] = {{60, 13, 0}, {1000, 15, 140}, {59, 12, 399}, {0, 12, 340}, {-40, 12, 300}, {-1000, 12, -660}};
    for (const auto& c : cases) {
        SCOPED_TRACE("add " + std::to_string(c.add));
        PlayerProfile p;
        EXPECT_TRUE(game::add_xp(p, c.add));
        EXPECT_EQ(p.level, c.level) << c.add;
        EXPECT_EQ(p.xp, c.xp) << c.add;
    }
}

TEST(Xp, HugeAmountsSaturate) {
    PlayerProfile p;
    game::add_xp(p, INT_MAX);
    EXPECT_GE(p.xp, 0);
    EXPECT_LT(p.xp, 400);
    EXPECT_EQ(p.level, 12 + INT_MAX / 400);
    p.level = INT_MAX;
    game::add_xp(p, INT_MAX);
    EXPECT_EQ(p.level, INT_MAX);
}

TEST(Coins, AddHasNoFloorAndSaturates) {
    PlayerProfile p;
    EXPECT_TRUE(game::add_coins(p, -2000));
    EXPECT_EQ(p.coins, -750);
    p.coins = INT_MAX - 1;
    game::add_coins(p, 10);
    EXPECT_EQ(p.coins, INT_MAX);
    p.coins = INT_MIN + 1;
    game::add_coins(p, -10);
    EXPECT_EQ(p.coins, INT_MIN);
}

TEST(Coins, SpendOnlyWhenCovered) {
    PlayerProfile p;
    EXPECT_FALSE(game::spend(p, 1251));
    EXPECT_EQ(p, PlayerProfile{});
    EXPECT_TRUE(game::spend(p, 1250));
    EXPECT_EQ(p.coins, 0);
    EXPECT_FALSE(game::spend(p, 1));
    EXPECT_TRUE(game::spend(p, 0));
    EXPECT_EQ(p.coins, 0);
}

TEST(Rank, FloorAtZeroAndRivalsStillGain) {
    std::mt19937 rng(7);
    PlayerProfile p;
    p.rank_points = 20;
    const auto before = p.ladder_pts;
    EXPECT_TRUE(game::add_rank(p, -50, rng));
    EXPECT_EQ(p.rank_points, 0);
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_GE(p.ladder_pts[i], before[i]);
        EXPECT_LE(p.ladder_pts[i], before[i] + 16);
    }
}

TEST(Rank, ZeroChangesOnlyRivalsAndGainsSpanFullRange) {
    std::mt19937 rng(12345);
    PlayerProfile p;
    std::set<int> seen;
    for (int round = 0; round < 200; ++round) {
        auto before = p.ladder_pts;
        PlayerProfile others = p;
        game::add_rank(p, 0, rng);
        for (std::size_t i = 0; i < 7; ++i) seen.insert(p.ladder_pts[i] - before[i]);
        others.ladder_pts = p.ladder_pts;
        EXPECT_EQ(p, others);
    }
    EXPECT_EQ(*seen.begin(), 0);
    EXPECT_EQ(*seen.rbegin(), 16);
    EXPECT_EQ(seen.size(), 17u);
}

TEST(Rank, SameSeedSameRivals) {
    std::mt19937 a(99), b(99);
    PlayerProfile p, q;
    game::add_rank(p, 60, a);
    game::add_rank(q, 60, b);
    EXPECT_EQ(p, q);
    EXPECT_EQ(p.rank_points, 60);
}

TEST(Rank, SaturatesAtIntRange) {
    std::mt19937 rng(1);
    PlayerProfile p;
    p.rank_points = INT_MAX - 1;
    p.ladder_pts.fill(INT_MAX);
    game::add_rank(p, 100, rng);
    EXPECT_EQ(p.rank_points, INT_MAX);
    for (int v : p.ladder_pts) EXPECT_EQ(v, INT_MAX);
    game::add_rank(p, INT_MIN, rng);
    EXPECT_EQ(p.rank_points, 0);
}

TEST(Ladder, DefaultsListRivalsThenPlayer) {
    PlayerProfile p;
    auto rows = game::ladder(p);
    ASSERT_EQ(rows.size(), 8u);
    const int pts[] = {620, 580, 540, 500, 460, 420, 380, 0};
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(rows[i].pts, pts[i]);
        EXPECT_FALSE(rows[i].you);
        EXPECT_EQ(rows[i].key, "rank_name_" + std::to_string(i + 1));
        EXPECT_EQ(rows[i].name, game::LADDER_NAMES[i]);
    }
    EXPECT_TRUE(rows[7].you);
    EXPECT_EQ(rows[7].pts, 0);
    EXPECT_EQ(rows[7].name, "KORAV");
    EXPECT_EQ(rows[7].key, "name_korav");
}

TEST(Ladder, PlayerOnTopWith700) {
    PlayerProfile p;
    p.rank_points = 700;
    auto rows = game::ladder(p);
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_TRUE(rows[0].you);
    EXPECT_EQ(rows[1].pts, 620);
}

TEST(Ladder, AlwaysEightRowsOneYouSorted) {
    std::mt19937 rng(3);
    PlayerProfile p;
    for (int round = 0; round < 50; ++round) {
        game::add_rank(p, static_cast<int>(rng() % 200) - 60, rng);
        if (round % 10 == 0) p.ladder_pts[3] = p.rank_points;  // ties are fine
        auto rows = game::ladder(p);
        ASSERT_EQ(rows.size(), 8u);
        EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](auto& r) { return r.you; }), 1);
        EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(),
                                   [](auto& a, auto& b) { return a.pts > b.pts; }));
    }
}

TEST(RivalNames, SevenUpperCaseLatin) {
    std::set<std::string> unique(game::LADDER_NAMES.begin(), game::LADDER_NAMES.end());
    EXPECT_EQ(unique.size(), 7u);
    for (const auto& n : game::LADDER_NAMES) {
        EXPECT_FALSE(n.empty());
        for (char c : n) EXPECT_TRUE(c >= 'A' && c <= 'Z') << n;
        EXPECT_NE(n, "KORAV");
    }
}

TEST(Items, GrantOnceAndEmptyIdDoesNothing) {
    PlayerProfile p;
    auto heroes = game::make_hero_table();
    const auto untouched = heroes;
    EXPECT_FALSE(game::grant_item(p, "", heroes));
    EXPECT_TRUE(p.owned.empty());
    EXPECT_TRUE(game::grant_item(p, "skin_saqr", heroes));
    EXPECT_TRUE(game::grant_item(p, "skin_saqr", heroes));  // saved again, no second entry
    EXPECT_EQ(p.owned, (std::vector<std::string>{"skin_saqr"}));
    EXPECT_TRUE(game::has_item(p, "skin_saqr"));
    EXPECT_FALSE(game::has_item(p, "skin_sa"));
    EXPECT_FALSE(game::has_item(p, ""));
    game::grant_item(p, "chute_royal", heroes);
    EXPECT_EQ(p.owned, (std::vector<std::string>{"skin_saqr", "chute_royal"}));
    EXPECT_EQ(heroes[0].suit2, untouched[0].suit2);
}

TEST(Skins, VantoGoldAtOnce) {
    PlayerProfile p;
    auto heroes = game::make_hero_table();
    const auto before = heroes;
    game::grant_item(p, "skin_vanto", heroes);
    EXPECT_EQ(heroes[0].suit, before[0].suit);
    EXPECT_EQ(heroes[0].suit2, glm::vec4(1.0f, 0.84f, 0.3f, 1.0f));
    EXPECT_EQ(heroes[0].accent, glm::vec4(1.0f, 0.95f, 0.55f, 1.0f));
    EXPECT_EQ(heroes[0].skin, before[0].skin);
    for (std::size_t i = 1; i < heroes.size(); ++i) {
        EXPECT_EQ(heroes[i].suit, before[i].suit);
        EXPECT_EQ(heroes[i].suit2, before[i].suit2);
        EXPECT_EQ(heroes[i].accent, before[i].accent);
    }
}

TEST(Skins, TableOfRecolours) {
    struct Case {
        const char* item;
        int row;
        glm::vec4 suit, suit2, accent;
    } cases[] = {
        {"skin_saqr", 1, {0.55f, 0.44f, 0.24f, 1}, {0.82f, 0.68f, 0.36f, 1}, {0.85f, 1.0f, 0.6f, 1}},
        {"skin_shabah", 2, {0.1f, 0.09f, 0.16f, 1}, {0.44f, 0.3f, 0.72f, 1}, {0.88f, 0.72f, 1.0f, 1}},
        {"skin_malik", 7, {0.1f, 0.06f, 0.32f, 1}, {1.0f, 0.86f, 0.36f, 1}, {1.0f, 0.95f, 0.6f, 1}},
    };
    for (const auto& c : cases) {
        auto heroes = game::make_hero_table();
        game::apply_skins({c.item}, heroes);
        EXPECT_EQ(heroes[c.row].suit, c.suit) << c.item;
        EXPECT_EQ(heroes[c.row].suit2, c.suit2) << c.item;
        EXPECT_EQ(heroes[c.row].accent, c.accent) << c.item;
    }
    auto heroes = game::make_hero_table();
    const auto before = heroes;
    game::apply_skins({"skin_rifle", "chute_royal", "skin_nimr", ""}, heroes);
    for (std::size_t i = 0; i < heroes.size(); ++i) EXPECT_EQ(heroes[i].suit2, before[i].suit2);
}

TEST(Skins, ChosenHeroShowsSkin) {
    PlayerProfile p;
    p.hero_index = 1;
    auto heroes = game::make_hero_table();
    game::grant_item(p, "skin_saqr", heroes);
    EXPECT_EQ(game::hero_at(heroes, p.hero_index).suit, glm::vec4(0.55f, 0.44f, 0.24f, 1.0f));
}

TEST(Format, ThousandsSeparators) {
    struct Case {
        long long n;
        const char* s;
    } cases[] = {
        {0, "0"}, {7, "7"}, {999, "999"}, {1000, "1,000"}, {1250, "1,250"}, {-1250, "-1,250"},
        {-999, "-999"}, {100000, "100,000"}, {1234567, "1,234,567"},
        {LLONG_MAX, "9,223,372,036,854,775,807"}, {LLONG_MIN, "-9,223,372,036,854,775,808"},
    };
    for (const auto& c : cases) EXPECT_EQ(game::fmt_thousands(c.n), c.s) << c.n;
}
