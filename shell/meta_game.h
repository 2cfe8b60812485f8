#pragma once
// The lobby's paying rules: shop purchases and the mission, battle-pass and daily claims.
// Each is a function over the profile that tells whether it changed anything; the caller
// then saves the profile once. A refusal changes nothing.
#include <array>
#include <string>
#include <vector>
#include "shell/heroes.h"
#include "shell/profile.h"

namespace game {

// Goal of each mission, on the entry of the same index of mission_progress.
inline constexpr std::array<int, 5> MISSION_GOALS{5, 3, 1, 15, 10};
inline constexpr int BATTLE_PASS_TIERS = 6;
// A tier whose item is already owned pays this instead.
inline constexpr int TIER_OWNED_ITEM_COINS = 500;
inline constexpr int DAILY_COINS = 100;

enum class Currency { Coins, Gems };
// The shop's price kind: "gems", anything else coins.
Currency currency_of(const std::string& kind);

// Pays the price and owns the item (recolouring the heroes it skins). Refused for an item
// already owned, an empty id, a negative price or a balance that does not cover it.
bool buy_item(PlayerProfile& p, std::vector<HeroRow>& heroes, int price, Currency currency,
              const std::string& item_id);
// Pays a reached mission (0..4) once.
bool claim_mission(PlayerProfile& p, int mission, int reward);
// Pays a battle-pass tier (0..5) once, from level 3 x (tier + 1): its coins, and its item or,
// when that is owned already, TIER_OWNED_ITEM_COINS.
bool claim_tier(PlayerProfile& p, std::vector<HeroRow>& heroes, int tier, int coins, const std::string& item_id);
// The local date as one number: year x 10000 + month x 100 + day.
int date_key(int year, int month, int day);
// DAILY_COINS once per date key.
bool claim_daily(PlayerProfile& p, int today);

} // namespace game
