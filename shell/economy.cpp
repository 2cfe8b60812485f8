/*
 * Applies the game's xp, coin, ranking and item rules to a profile passed in by the caller, and
 * touches neither files nor globals. Changes to counters pass through sat_add, and granting an
 * item ends in apply_skins, which paints the hero rows from a fixed table.
 */
#include "shell/economy.h"

#include <algorithm>
#include <climits>

namespace game {

namespace detail {
int sat_add(int a, long long b) {
    long long s = static_cast<long long>(a) + b;  // |b| is at most INT range, no overflow
    if (s > INT_MAX) return INT_MAX;
    if (s < INT_MIN) return INT_MIN;
    return static_cast<int>(s);
}
}  // namespace detail

using detail::sat_add;

// Example: xp 350 plus 900 gives 1250, so the level rises by 3 and 50 xp remain. A negative n can
// push xp below zero; the level stays, and later gains must first make up the debt.
bool add_xp(PlayerProfile& p, int n) {
    p.xp = sat_add(p.xp, n);
    if (p.xp >= 400) {
        // Same result as subtracting 400 at a time, without the long loop.
        int levels = p.xp / 400;
        p.xp %= 400;
        p.level = sat_add(p.level, levels);
    }
    return true;
}

bool add_coins(PlayerProfile& p, int n) {
    p.coins = sat_add(p.coins, n);
    return true;
}

bool spend(PlayerProfile& p, int price) {
    if (p.coins < price) return false;
    // Widened before the minus sign, because the negated lowest int does not fit an int.
    p.coins = sat_add(p.coins, -static_cast<long long>(price));
    return true;
}

std::vector<LadderRow> ladder(const PlayerProfile& p, const std::array<std::string, 7>& names) {
    std::vector<LadderRow> rows;
    rows.reserve(8);
    for (std::size_t i = 0; i < 7; ++i)
        rows.push_back({names[i], p.ladder_pts[i], false, "rank_name_" + std::to_string(i + 1)});
    rows.push_back({PLAYER_LADDER_NAME, p.rank_points, true, "name_korav"});
    // Stable, so equal scores keep the order of insertion: the player, pushed last, stands below
    // rivals with the same points.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const LadderRow& a, const LadderRow& b) { return a.pts > b.pts; });
    return rows;
}

bool has_item(const PlayerProfile& p, const std::string& id) {
    return std::find(p.owned.begin(), p.owned.end(), id) != p.owned.end();
}

bool grant_item(PlayerProfile& p, const std::string& id, std::vector<HeroRow>& heroes) {
    if (id.empty()) return false;
    if (!has_item(p, id)) p.owned.push_back(id);
    apply_skins(p.owned, heroes);
    return true;  // saved again even when already owned
}

namespace {
struct Skin {
    const char* hero;
    const char* item;
    bool has_suit;
    glm::vec4 suit, suit2, accent;
};

const Skin SKINS[] = {
    {"vanto", "skin_vanto", false, {}, {1.0f, 0.84f, 0.3f, 1.0f}, {1.0f, 0.95f, 0.55f, 1.0f}},
    {"saqr", "skin_saqr", true, {0.55f, 0.44f, 0.24f, 1.0f}, {0.82f, 0.68f, 0.36f, 1.0f}, {0.85f, 1.0f, 0.6f, 1.0f}},
    {"shabah", "skin_shabah", true, {0.1f, 0.09f, 0.16f, 1.0f}, {0.44f, 0.3f, 0.72f, 1.0f}, {0.88f, 0.72f, 1.0f, 1.0f}},
    {"malik", "skin_malik", true, {0.1f, 0.06f, 0.32f, 1.0f}, {1.0f, 0.86f, 0.36f, 1.0f}, {1.0f, 0.95f, 0.6f, 1.0f}},
};
}  // namespace

// Rows are only overwritten, so running this again changes nothing, and no base colour comes back
// if an item leaves the owned list. A skin without has_suit keeps the row's own suit.
void apply_skins(const std::vector<std::string>& owned, std::vector<HeroRow>& heroes) {
    for (HeroRow& h : heroes) {
        for (const Skin& s : SKINS) {
            if (h.id != s.hero) continue;
            if (std::find(owned.begin(), owned.end(), s.item) == owned.end()) continue;
            if (s.has_suit) h.suit = s.suit;
            h.suit2 = s.suit2;
            h.accent = s.accent;
        }
    }
}

std::string fmt_thousands(long long n) {
    // Work on the magnitude as unsigned so LLONG_MIN does not overflow.
    unsigned long long mag = n < 0 ? 0ULL - static_cast<unsigned long long>(n)
                                   : static_cast<unsigned long long>(n);
    std::string digits = std::to_string(mag);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3 + 1);
    if (n < 0) out.push_back('-');
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // Counts the digits still to come: 1234567 gets commas at i = 1 (six left) and i = 4
        // (three left). The test on i keeps 123456 from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

}  // namespace game
