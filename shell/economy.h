#pragma once

#include <array>
#include <random>
#include <string>
#include <vector>

#include "shell/heroes.h"
#include "shell/profile.h"

namespace game {

struct LadderRow {
    std::string name;
    int pts = 0;
    bool you = false;
    std::string key;  // label key of the shown name
};

// Rival names are kept for logs only; the ranked view shows label images.
inline const std::array<std::string, 7> LADDER_NAMES = {
    "DRAVEN", "KESSRA", "TORVIK", "MIRELO", "ZANDAR", "ORVESH", "LUKAST",
};

inline constexpr const char* PLAYER_LADDER_NAME = "KORAV";

// Each operation only changes the profile; the bool says whether the caller
// must save now. Arithmetic saturates at the int range.

// Every 400 xp makes a level; levels never drop.
bool add_xp(PlayerProfile& p, int n);
bool add_coins(PlayerProfile& p, int n);
// Pays when the balance covers the price; false means nothing changed.
bool spend(PlayerProfile& p, int price);

// Rank points floor at 0; every rival gains 0..16 whatever the sign of n.
// rng is any seeded standard engine (std::mt19937 in the game).
template <class URBG>
bool add_rank(PlayerProfile& p, int n, URBG& rng);

// Eight rows, highest points first, exactly one with you == true.
std::vector<LadderRow> ladder(const PlayerProfile& p,
                              const std::array<std::string, 7>& names = LADDER_NAMES);

bool has_item(const PlayerProfile& p, const std::string& id);
// Owns the item once and recolours heroes; false (no save) for an empty id.
bool grant_item(PlayerProfile& p, const std::string& id, std::vector<HeroRow>& heroes);
// Writes skin colours of owned skins into the hero rows, in place.
void apply_skins(const std::vector<std::string>& owned, std::vector<HeroRow>& heroes);

// Comma thousands separators: 1250 -> "1,250".
std::string fmt_thousands(long long n);

// ---- template body ----
namespace detail {
int sat_add(int a, long long b);
}

template <class URBG>
bool add_rank(PlayerProfile& p, int n, URBG& rng) {
    int r = detail::sat_add(p.rank_points, n);
    p.rank_points = r < 0 ? 0 : r;
    std::uniform_int_distribution<int> gain(0, 16);
    for (int& pts : p.ladder_pts) pts = detail::sat_add(pts, gain(rng));
    return true;
}

}  // namespace game
