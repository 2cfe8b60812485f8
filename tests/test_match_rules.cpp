// The match's rules over plain data: the zone's radius and damage, armour, the rewards and
// statistics of a finished or left match, the sound pool's turn and the seeded bot starts.
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>
#include "battle/match_rules.h"
#include "battle/weapons.h"

using namespace game;

TEST(MatchZone, RadiusOverTheZoneClock) {
    struct Row { float t; float radius; };
    const Row rows[] = {{0.0f, 160.0f}, {25.0f, 160.0f}, {35.0f, 149.0f}, {60.0f, 121.5f},
                        {114.1f, 62.0f}, {130.0f, 62.0f}, {400.0f, 62.0f}};
    for (const Row& r : rows) {
        SCOPED_TRACE("t=" + std::to_string(r.t));
        EXPECT_NEAR(zone_radius_at(r.t), r.radius, 0.02f);
    }
}

TEST(MatchZone, BeforeTheDelayItNeitherShrinksHurtsNorReports) {
    ZoneState z;
    // Exactly 25 s of frames with a player 500 m out, far beyond the radius, so only the delay can
    // keep the damage at zero. The clock and radius live in z and carry over from step to step.
    for (int i = 0; i < 25 * 60; ++i) {
        const ZoneStep s = zone_step(z, 1.0f / 60.0f, 500.0f);
        ASSERT_FALSE(s.active) << "frame " << i;
        ASSERT_EQ(s.damage, 0.0f);
    }
    EXPECT_EQ(z.radius, 160.0f);
    // The very next step is active and charges one frame's share of 9 a second.
    const ZoneStep s = zone_step(z, 1.0f / 60.0f, 500.0f);
    EXPECT_TRUE(s.active);
    EXPECT_TRUE(s.outside);
    EXPECT_NEAR(s.damage, 9.0f / 60.0f, 1e-6f);
}

TEST(MatchZone, APlayerAt64mIsInsideUntilAbout112s) {
    // Only x and z count: sqrt(50² + 40²) = 64.03, with the height of 3 left out.
    const float d = zone_distance({50.0f, 3.0f, 40.0f});
    EXPECT_NEAR(d, 64.03f, 0.01f);
    ZoneState z;
    // -1 means not yet outside; the first crossing is stored once and later steps leave it alone.
    float first_out = -1.0f, hurt = 0.0f;
    for (int i = 1; i <= 130 * 60; ++i) {
        const ZoneStep s = zone_step(z, 1.0f / 60.0f, d);
        if (s.outside && first_out < 0.0f) first_out = z.clock;
        // Collects damage over one second of zone time, after the radius has settled at 62 and the
        // player is outside for good.
        if (z.clock > 120.0f && z.clock <= 121.0f) hurt += s.damage;
    }
    // The radius reaches 64.03 after (160 - 64.03) / 1.1 = 87.2 s of shrinking, which with the 25
    // s delay gives 112.2.
    EXPECT_NEAR(first_out, 112.2f, 0.1f);
    EXPECT_NEAR(hurt, 9.0f, 0.2f);   // 9 a second, before armour
}

TEST(MatchZone, ArmourReducesTheZoneDamage) {
    struct Row { float armor; float per_second; };
    // Armour takes off 55 % of its value: at 0.5 the factor is 1 - 0.275 = 0.725, so 9 becomes
    // 6.525. Even full armour lets 4.05 through.
    const Row rows[] = {{0.0f, 9.0f}, {0.2f, 8.01f}, {0.5f, 6.525f}, {1.0f, 4.05f}};
    for (const Row& r : rows) {
        SCOPED_TRACE("armor=" + std::to_string(r.armor));
        EXPECT_NEAR(armour_reduced(ZoneRules::DAMAGE, r.armor), r.per_second, 1e-4f);
    }
}

TEST(MatchEnd, RewardsAndPlace) {
    struct Row { bool win; int kills; int alive; int coins, xp, rank, place; };
    // Coins are 40 plus 35 a kill, with 150 more for a win: 40 + 7 * 35 + 150 = 435. XP is 40 plus
    // 15 a kill, with 60 more for a win. A loser's place is one behind the bots still alive, so 3
    // alive gives place 4.
    const Row rows[] = {
        {true, 7, 0, 435, 205, 116, 1},
        {true, 1, 0, 225, 115, 68, 1},
        {false, 0, 3, 40, 40, 10, 4},
        {false, 2, 6, 110, 70, 18, 7},
        {false, 0, 7, 40, 40, 10, 8},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.win ? "win" : "loss") + " kills=" + std::to_string(r.kills));
        const Rewards w = match_rewards(r.win, r.kills);
        EXPECT_EQ(w.coins, r.coins);
        EXPECT_EQ(w.xp, r.xp);
        EXPECT_EQ(w.rank, r.rank);
        EXPECT_EQ(match_place(r.win, r.alive), r.place);
    }
}

TEST(MatchEnd, StatisticsOfAFinishedAndALeftMatch) {
    struct Row {
        const char* what;
        bool leave, win;
        int kills, best_before;
        int matches, wins, kills_total, best;
        std::array<int, 5> slots;
    };
    // Slots 0 and 3 take the kills, slot 1 any match, slot 2 a win and slot 4 a match played to
    // its end. Leaving therefore moves only slot 1 and the match count, and best_kills never
    // drops.
    const Row rows[] = {
        {"win 7", false, true, 7, 3, 1, 1, 7, 7, {7, 1, 1, 7, 1}},
        {"loss 0", false, false, 0, 3, 1, 0, 0, 3, {0, 1, 0, 0, 1}},
        {"loss 2 under best", false, false, 2, 5, 1, 0, 2, 5, {2, 1, 0, 2, 1}},
        {"left after 3 kills", true, false, 3, 1, 1, 0, 0, 1, {0, 1, 0, 0, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        PlayerProfile p;
        // Progress is cleared so that the expected slots are plain totals rather than additions to
        // a profile's starting values.
        p.mission_progress = {0, 0, 0, 0, 0};
        p.best_kills = r.best_before;
        if (r.leave) record_leave(p);
        else record_finish(p, r.win, r.kills);
        EXPECT_EQ(p.matches, r.matches);
        EXPECT_EQ(p.wins, r.wins);
        EXPECT_EQ(p.kills_total, r.kills_total);
        EXPECT_EQ(p.best_kills, r.best);
        EXPECT_EQ(p.mission_progress, r.slots);
    }
}

// Adding to a full counter must leave it at the maximum, since signed overflow is undefined in
// C++. Slot 0 would grow by 5 kills and slot 1 by one match.
TEST(MatchEnd, CountersSaturate) {
    PlayerProfile p;
    p.matches = INT32_MAX;
    p.mission_progress = {INT32_MAX, INT32_MAX, 0, 0, 0};
    record_finish(p, false, 5);
    EXPECT_EQ(p.matches, INT32_MAX);
    EXPECT_EQ(p.mission_progress[0], INT32_MAX);
    EXPECT_EQ(p.mission_progress[1], INT32_MAX);
}

TEST(MatchSound, TheNinthCallPlaysOnTheFirstPlayerAgain) {
    // The argument is a running call number, not an index: 8 wraps to player 0 and 9 to player 1.
    const int want[] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 1};
    for (int n = 0; n < 10; ++n) EXPECT_EQ(sfx_player(n), want[n]) << "call " << n;
}

TEST(MatchSpawn, BotStartsArePureAndKeepOffTheProps) {
    std::vector<PropRect> rects;
    rects.push_back({plat::Rect2{plat::vec2(-60, -80), plat::vec2(120, 60)}, 12.0f});   // a block north of the ring centre
    for (int map : {0, 2}) {
        SCOPED_TRACE("map " + std::to_string(map));
        const std::vector<BotStart> a = bot_starts(rects, map, 8), b = bot_starts(rects, map, 8);
        // Passing 8 yields seven starts.
        ASSERT_EQ(a.size(), 7u);
        for (size_t i = 0; i < a.size(); ++i) {
            SCOPED_TRACE("bot " + std::to_string(i));
            EXPECT_EQ(a[i].pos, b[i].pos);
            EXPECT_EQ(a[i].hero, b[i].hero);
            EXPECT_GE(a[i].hero, 0);
            EXPECT_LE(a[i].hero, 7);
            EXPECT_FLOAT_EQ(a[i].pos.y, map == 2 ? 0.25f : 0.2f);
            // The ring is centred on (0, -10), hence the + 10 on z before the distance is taken.
            const float r = std::hypot(a[i].pos.x, a[i].pos.z + 10.0f);
            EXPECT_GE(r, 24.0f - 1e-3f);
            EXPECT_LE(r, 62.0f + 1e-3f);
            // A start that has used up its retries is kept even inside a prop, so only those below
            // the limit must be clear.
            if (a[i].retries < SpawnRules::RETRIES) {
                EXPECT_FALSE(inside_prop(rects, a[i].pos));
            }
        }
    }
    // Footprints that force retries give another placement than an empty map.
    const std::vector<BotStart> open = bot_starts({}, 0, 8), blocked = bot_starts(rects, 0, 8);
    int retried = 0;
    for (const BotStart& s : blocked) retried += s.retries;
    // Shows that the block really got in the way; otherwise the comparison with the empty map
    // would prove little.
    EXPECT_GT(retried, 0);
    bool differs = false;
    for (size_t i = 0; i < open.size(); ++i) differs |= open[i].pos != blocked[i].pos;
    EXPECT_TRUE(differs);
}

TEST(MatchSpawn, AStartInsideEveryFootprintIsUsedAfter24Retries) {
    // The 200 m square covers the whole ring, which reaches x = ±62 and z = -72 at most, so no
    // retry can find a free spot.
    std::vector<PropRect> all{{plat::Rect2{plat::vec2(-100, -100), plat::vec2(200, 200)}, 5.0f}};
    for (const BotStart& s : bot_starts(all, 1, 8)) {
        EXPECT_EQ(s.retries, 24);
        EXPECT_TRUE(inside_prop(all, s.pos));
    }
}

TEST(MatchSpawn, FootprintsGrowBy1point6m) {
    std::vector<PropRect> one{{plat::Rect2{plat::vec2(0, 0), plat::vec2(10, 4)}, 3.0f}};
    struct Row { float x, z; bool inside; };
    // Grown by 1.6, the footprint spans -1.6 to 11.6 in x and -1.6 to 5.6 in z. (11.5, 5.5) is
    // inside although it is 2.1 m from the original corner, because the grown shape keeps square
    // corners.
    const Row rows[] = {{5, 2, true}, {-1.5f, 2, true}, {-1.7f, 2, false}, {11.5f, 5.5f, true}, {5, 5.7f, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE("(" + std::to_string(r.x) + ", " + std::to_string(r.z) + ")");
        // The height of 99 lies far above the footprint's top of 3 and must not change the answer.
        EXPECT_EQ(inside_prop(one, {r.x, 99.0f, r.z}), r.inside);
    }
}
