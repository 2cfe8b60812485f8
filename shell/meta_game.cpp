/*
 * Changes coins, gems, items and claim marks on a profile held in memory and never saves it, so
 * after a true return the caller must write it out. Each claim tests its refusals before its first
 * write.
 */
#include "shell/meta_game.h"
#include "shell/economy.h"

namespace game {

Currency currency_of(const std::string& kind) { return kind == "gems" ? Currency::Gems : Currency::Coins; }

bool buy_item(PlayerProfile& p, std::vector<HeroRow>& heroes, int price, Currency currency,
              const std::string& item_id) {
    if (item_id.empty() || price < 0 || has_item(p, item_id)) return false;  // owned items are never sold twice
    // Gems are checked and deducted here, while coins go through spend; either way a failed
    // payment returns before the item is granted.
    if (currency == Currency::Gems) {
        if (p.gems < price) return false;
        p.gems -= price;
    } else if (!spend(p, price)) {
        return false;
    }
    grant_item(p, item_id, heroes);
    return true;
}

bool claim_mission(PlayerProfile& p, int mission, int reward) {
    if (mission < 0 || mission >= int(MISSION_GOALS.size())) return false;
    const size_t i = size_t(mission);
    if (p.claimed_missions[i] != 0 || p.mission_progress[i] < MISSION_GOALS[i]) return false;
    p.claimed_missions[i] = 1;
    add_coins(p, reward);
    return true;
}

bool claim_tier(PlayerProfile& p, std::vector<HeroRow>& heroes, int tier, int coins, const std::string& item_id) {
    if (tier < 0 || tier >= BATTLE_PASS_TIERS) return false;
    const size_t i = size_t(tier);
    // Level 12, for example, opens tiers 0 to 3, since tier 3 needs 3 * 4 = 12 and tier 4 needs
    // 15.
    if (p.bp_claimed[i] != 0 || p.level < 3 * (tier + 1)) return false;
    p.bp_claimed[i] = 1;
    if (coins != 0) add_coins(p, coins);
    if (!item_id.empty()) {
        if (has_item(p, item_id)) add_coins(p, TIER_OWNED_ITEM_COINS);
        else grant_item(p, item_id, heroes);
    }
    return true;
}

int date_key(int year, int month, int day) { return year * 10000 + month * 100 + day; }

bool claim_daily(PlayerProfile& p, int today) {
    // The default daily_day of -1 equals no real date key, so a new profile can claim at once.
    if (p.daily_day == today) return false;
    p.daily_day = today;
    add_coins(p, DAILY_COINS);
    return true;
}

} // namespace game
