// The lobby's paying rules over the profile, and the lobby saving once per paying action.
#include <gtest/gtest.h>
#include <climits>
#include <functional>
#include <string>
#include <vector>
#include "screens/lobby.h"
#include "shell/economy.h"
#include "shell/game.h"
#include "shell/meta_game.h"

using namespace game;

// Each row gives the balances, the price and what is already owned, then the verdict and balances
// expected from buy_item. The edges sit in pairs: 900 coins buy a 900 coin skin and leave 0, while
// 899 buy nothing. A price of 0 still pays out the item, but a negative price is refused in either
// currency, since subtracting -500 would add money.
TEST(MetaGame, Buy) {
    struct Case {
        const char* what;
        int coins, gems, price;
        Currency cur;
        std::vector<std::string> owned;
        std::string item;
        bool paid;
        int coins_after, gems_after;
    } cases[] = {
        {"coins", 2000, 500, 900, Currency::Coins, {}, "skin_vanto", true, 1100, 500},
        {"exact coins", 900, 0, 900, Currency::Coins, {}, "skin_vanto", true, 0, 0},
        {"short of coins", 899, 500, 900, Currency::Coins, {}, "skin_vanto", false, 899, 500},
        {"gems", 2000, 500, 120, Currency::Gems, {}, "skin_shabah", true, 2000, 380},
        {"short of gems", 2000, 119, 120, Currency::Gems, {}, "skin_shabah", false, 2000, 119},
        {"owned", 2000, 500, 900, Currency::Coins, {"skin_vanto"}, "skin_vanto", false, 2000, 500},
        {"free", 5, 5, 0, Currency::Gems, {}, "chute_royal", true, 5, 5},
        {"negative price", 10, 10, -500, Currency::Coins, {}, "chute_royal", false, 10, 10},
        {"negative gem price", 10, 10, -500, Currency::Gems, {}, "chute_royal", false, 10, 10},
        {"no item", 2000, 500, 900, Currency::Coins, {}, "", false, 2000, 500},
    };
    // Profile and hero table are made afresh for each row, because a purchase can write to both
    // and would otherwise leak into the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerProfile p;
        p.coins = c.coins;
        p.gems = c.gems;
        p.owned = c.owned;
        std::vector<HeroRow> heroes = make_hero_table();
        EXPECT_EQ(buy_item(p, heroes, c.price, c.cur, c.item), c.paid);
        // Both balances are checked on every row, so a refusal must leave the two untouched and a
        // purchase may only move the currency it names: 120 gems take 500 down to 380 while the
        // 2000 coins stay.
        EXPECT_EQ(p.coins, c.coins_after);
        EXPECT_EQ(p.gems, c.gems_after);
        if (!c.item.empty()) {
            // The item is held afterwards either because this purchase paid or because it was
            // there before. In the "owned" row the purchase is refused, yet has_item is still
            // true.
            EXPECT_EQ(has_item(p, c.item), c.paid || !c.owned.empty());
        }
    }
    EXPECT_EQ(currency_of("gems"), Currency::Gems);
    EXPECT_EQ(currency_of("coins"), Currency::Coins);
    // A name that is neither currency falls back to coins instead of failing.
    EXPECT_EQ(currency_of(""), Currency::Coins);
}

// buy_item changes the hero table it is given as well as the profile. The old colour is taken as a
// copy, not a reference, so it still holds the earlier value when the two are compared.
TEST(MetaGame, BoughtSkinRecoloursItsHero) {
    PlayerProfile p;
    p.coins = 5000;
    std::vector<HeroRow> heroes = make_hero_table();
    const glm::vec4 before = heroes[0].suit2;
    ASSERT_TRUE(buy_item(p, heroes, 900, Currency::Coins, "skin_vanto"));
    EXPECT_NE(heroes[0].suit2, before);
}

// A mission pays when its progress is at or past the goal and it has not been claimed. The reward
// is 150 throughout, so 100 coins become 250. Adding it must stop at the top of the range: INT_MAX
// - 10 plus 150 gives INT_MAX and does not wrap to a negative balance.
TEST(MetaGame, ClaimMission) {
    struct Case {
        const char* what;
        int mission, progress, claimed, coins;
        bool paid;
        int coins_after;
    } cases[] = {
        {"reached", 0, 5, 0, 100, true, 250},
        {"past the goal", 3, 40, 0, 100, true, 250},
        {"short of the goal", 3, 14, 0, 100, false, 100},
        {"claimed before", 0, 5, 1, 100, false, 100},
        {"below the list", -1, 99, 0, 100, false, 100},
        {"past the list", 5, 99, 0, 100, false, 100},
        {"saturates", 2, 1, 0, INT_MAX - 10, true, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerProfile p;
        p.coins = c.coins;
        // The rows with mission -1 and 5 are there to test the refusal inside claim_mission, so
        // the setup must not index the arrays with them itself.
        if (c.mission >= 0 && c.mission < 5) {
            p.mission_progress[size_t(c.mission)] = c.progress;
            p.claimed_missions[size_t(c.mission)] = c.claimed;
        }
        EXPECT_EQ(claim_mission(p, c.mission, 150), c.paid);
        EXPECT_EQ(p.coins, c.coins_after);
        // The claimed mark is read only after a payment, which also keeps the out of range
        // missions away from the array.
        if (c.paid) {
            EXPECT_EQ(p.claimed_missions[size_t(c.mission)], 1);
        }
    }
}

// Here coins is the tier's reward, not the starting balance: the profile keeps its default of
// 1250, which is why refusals expect 1250. An item already owned is replaced by 500 coins, so 1250
// + 0 + 500 = 1750. Tier 5 is refused at level 17 and paid at 18.
TEST(MetaGame, ClaimTier) {
    struct Case {
        const char* what;
        int tier, level, coins;
        std::string item;
        std::vector<std::string> owned;
        bool paid;
        int coins_after;
        bool owns_item;
    } cases[] = {
        {"coins", 0, 12, 200, "", {}, true, 1450, false},
        {"item", 1, 12, 0, "chute_royal", {}, true, 1250, true},
        {"item owned: 500 instead", 1, 12, 0, "chute_royal", {"chute_royal"}, true, 1750, true},
        {"coins and item", 2, 9, 300, "skin_saqr", {}, true, 1550, true},
        {"level too low", 5, 17, 0, "skin_malik", {}, false, 1250, false},
        {"level just enough", 5, 18, 0, "skin_malik", {}, true, 1250, true},
        {"past the tiers", 6, 99, 200, "", {}, false, 1250, false},
        {"below the tiers", -1, 99, 200, "", {}, false, 1250, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerProfile p;
        p.level = c.level;
        p.owned = c.owned;
        std::vector<HeroRow> heroes = make_hero_table();
        EXPECT_EQ(claim_tier(p, heroes, c.tier, c.coins, c.item), c.paid);
        EXPECT_EQ(p.coins, c.coins_after);
        if (!c.item.empty()) {
            EXPECT_EQ(has_item(p, c.item), c.owns_item);
        }
        if (c.paid) {
            EXPECT_EQ(p.bp_claimed[size_t(c.tier)], 1);
            // The repeat runs on the same profile that was just paid, so the mark in bp_claimed is
            // what has to stop it. Without that, an owned item would bring another 500 coins on
            // each call.
            EXPECT_FALSE(claim_tier(p, heroes, c.tier, c.coins, c.item));  // once only
            EXPECT_EQ(p.coins, c.coins_after);
        }
    }
}

// The payment is 100 coins whenever today differs from the stored day, not only when it is later:
// 20240228 after 20240302 still pays. A negative balance is added to as usual, -750 becoming -650.
TEST(MetaGame, ClaimDaily) {
    struct Case {
        const char* what;
        int last_day, today, coins;
        bool paid;
        int coins_after;
    } cases[] = {
        {"first ever", -1, 20240301, 1250, true, 1350},
        {"next day", 20240301, 20240302, 1250, true, 1350},
        {"same day", 20240302, 20240302, 1250, false, 1250},
        {"clock set back", 20240302, 20240228, 1250, true, 1350},
        {"saturates", 20240301, 20240302, INT_MAX - 1, true, INT_MAX},
        {"in debt", -1, 20240301, -750, true, -650},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerProfile p;
        p.daily_day = c.last_day;
        p.coins = c.coins;
        EXPECT_EQ(claim_daily(p, c.today), c.paid);
        EXPECT_EQ(p.coins, c.coins_after);
        // This holds for refused rows too, since a refusal means the stored day was already today.
        EXPECT_EQ(p.daily_day, c.today);
        EXPECT_FALSE(claim_daily(p, c.today));  // twice a day pays once
        EXPECT_EQ(p.coins, c.coins_after);
    }
    // The key is year * 10000 + month * 100 + day, so 2024, 3, 1 gives 20240000 + 300 + 1.
    EXPECT_EQ(date_key(2024, 3, 1), 20240301);
    EXPECT_EQ(date_key(1999, 12, 31), 19991231);
}

// Each paying action of the lobby writes the profile exactly once; a refusal writes nothing.
TEST(MetaGame, LobbySavesOncePerPayingAction) {
    // The steps run in order on one game and lean on each other. The first buys skin_vanto, so the
    // second must be refused and the later tier holding that skin pays 500 coins in its place. The
    // save path is set before any step, so the writes land in the test's temporary folder.
    Game g;
    g.SAVE_PATH = testing::TempDir() + "meta_game_profile.json";
    g.coins = 5000;
    g.gems = 300;
    g.level = 12;
    g.mission_progress = {5, 3, 1, 15, 10};
    Lobby lobby;
    struct Step {
        const char* what;
        std::function<bool()> act;
        bool paid;
    } steps[] = {
        {"buy with coins", [&] { return lobby._buy(900, "coins", nullptr, "skin_vanto"); }, true},
        {"buy it again", [&] { return lobby._buy(900, "coins", nullptr, "skin_vanto"); }, false},
        {"buy with gems", [&] { return lobby._buy(120, "gems", nullptr, "skin_shabah"); }, true},
        {"mission", [&] { return lobby._claim_mission(0, 150); }, true},
        {"tier with coins and an owned item", [&] { return lobby._claim_tier(0, 200, "skin_vanto"); }, true},
        {"tier with an item", [&] { return lobby._claim_tier(1, 0, "chute_royal"); }, true},
        {"tier locked", [&] { return lobby._claim_tier(5, 0, "skin_malik"); }, false},
        {"daily", [&] { return lobby._claim_daily(); }, true},
        {"daily again", [&] { return lobby._claim_daily(); }, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Counting the difference around each step tells which action saved too often or not at
        // all, which one total at the end could not.
        const int before = g.saves_done;
        EXPECT_EQ(s.act(), s.paid);
        EXPECT_EQ(g.saves_done - before, s.paid ? 1 : 0);
    }
    // The terms follow the paid steps: the skin, the mission, tier 0's 200 plus 500 for the owned
    // skin, and the daily 100, ending at 5050. Tier 1 adds no coins because its item was new.
    EXPECT_EQ(g.coins, 5000 - 900 + 150 + 200 + 500 + 100);
    EXPECT_EQ(g.gems, 180);
    PlayerProfile saved;
    ASSERT_TRUE(load_profile_file(g.SAVE_PATH, saved));
    // The file is compared with the live profile after the last, refused step, so a change made
    // without a save would show up here.
    EXPECT_EQ(saved, g.profile());
}
