// Profile persistence and economy checks: no screen, only tagged lines.
#include "diagnostics/modes.h"
#include "diagnostics/stage.h"
#include "platform/assets.h"
#include "platform/scene_tree.h"
#include "platform/strfmt.h"
#include "screens/lobby.h"
#include "shell/game.h"

namespace game {

using namespace plat;
using stage::int_list;

// One format for the PA and PB lines, so the two runs can be compared field by field. Mission
// progress is not among the fields.
static std::string state_fields(const Game* g) {
    return "coins=" + str(g->coins) + " gems=" + str(g->gems) + " owned=" + stage::quoted(g->owned) +
           " mclaim=" + int_list(g->claimed_missions) + " bp=" + int_list(g->bp_claimed) + " level=" + str(g->level) +
           " xp=" + str(g->xp) + " rank=" + str(g->rank_points) + " ladder=" + int_list(g->ladder_pts);
}

// The lobby's rules run without its screen: a lobby under the root, never the current screen.
static Lobby* add_lobby(RunContext& ctx) { return ctx.add<Lobby>(); }

// First half of a pair: it writes a known profile, spends and claims, and prints the result for
// persist_b to be held against in a later run. If both purchases and both claims go through, coins
// end at 5000 - 900 - 450 + 150 + 200 = 4000.
Task modes::persist_a(RunContext& ctx) {
    Game* g = G();
    g->coins = 5000; g->gems = 300; g->owned.clear();
    g->claimed_missions = {0, 0, 0, 0, 0}; g->bp_claimed = {0, 0, 0, 0, 0, 0};
    g->mission_progress = {5, 3, 1, 15, 10};
    g->rank_points = 0; g->level = 12; g->xp = 0;
    g->ladder_pts = {620, 580, 540, 500, 460, 420, 380};
    g->save_profile();
    Lobby* l = add_lobby(ctx);
    co_await ctx._wait(0.6);
    // The purchase method takes a button, and no screen is there to supply one; this local one has
    // to outlive the calls that receive its address.
    Button scratch;
    l->_buy(900, "coins", &scratch, "skin_vanto");
    l->_buy(450, "coins", &scratch, "skin_rifle");
    l->_claim_mission(0, 150);
    l->_claim_tier(0, 200, "");
    g->add_xp(500);
    g->add_rank(70);
    print_line("PA " + state_fields(g));
    // The lobby is only queued for freeing, so one more frame is awaited to let the tree remove it
    // before the mode ends.
    l->queue_free();
    co_await ctx.tree()->next_frame();
}

// Sets no values of its own and so depends on the profile persist_a left behind; run on another
// profile, the claims may rightly pay out.
Task modes::persist_b(RunContext& ctx) {
    Game* g = G();
    print_line("PB loaded " + state_fields(g));
    Lobby* l = add_lobby(ctx);
    co_await ctx._wait(0.6);
    int kept = g->coins;
    Button scratch;
    // Repeats three actions that persist_a already made. Their amounts, +150, +200 and -900,
    // cannot cancel out in any combination, so an unchanged total shows that none of them moved
    // coins.
    l->_claim_mission(0, 150);
    l->_claim_tier(0, 200, "");
    l->_buy(900, "coins", &scratch, "skin_vanto");
    print_line("PB re-claim coins " + str(kept) + " -> " + str(g->coins) + " (must be unchanged)");
    l->queue_free();
    co_await ctx.tree()->next_frame();
}

Task modes::savecheck(RunContext& ctx) {
    Game* g = G();
    co_await ctx._wait(1.0);
    int level = g->level, coins = g->coins;
    std::string name = g->player_name;
    print_line("SAVECHECK path=" + g->SAVE_PATH + " exists_before=" + str(file_exists(g->SAVE_PATH)));
    // Offsets from the present values make the saved numbers differ from what was loaded: level 12
    // and 5000 coins are written as 19 and 5123. The raised values remain in the profile after the
    // mode.
    g->level = level + 7;
    g->coins = coins + 123;
    g->save_profile();
    co_await ctx._wait(0.2);
    std::string text;
    bool ok = read_text_file(g->SAVE_PATH, text);
    print_line("SAVECHECK exists_after=" + str(file_exists(g->SAVE_PATH)) + " bytes=" + str(ok ? long(text.size()) : 0L));
    print_line("SAVECHECK raw_head=" + (ok ? text.substr(0, 160) : std::string()));
    // Memory is overwritten before loading, so that a match afterwards can only come from the file
    // and not from values left in place.
    g->level = 1;
    g->coins = 0;
    g->load_profile();
    print_line("SAVECHECK reload level=" + str(g->level) + " coins=" + str(g->coins) + " name=" + g->player_name +
               " level_ok=" + str(g->level == level + 7) + " coins_ok=" + str(g->coins == coins + 123) +
               " name_ok=" + str(g->player_name == name));
}

// The steps build on each other's balances, so their order matters: 2000 coins fall to 1100 after
// the first purchase, then rise to 1250 with the mission and 1450 with the tier, if each counts
// once.
Task modes::economy(RunContext& ctx) {
    Game* g = G();
    g->coins = 2000; g->gems = 500; g->owned.clear();
    g->claimed_missions = {0, 0, 0, 0, 0}; g->bp_claimed = {0, 0, 0, 0, 0, 0};
    g->rank_points = 0; g->level = 12; g->xp = 0;
    g->mission_progress = {0, 0, 0, 0, 0};
    Lobby* l = add_lobby(ctx);
    co_await ctx._wait(0.7);
    Button b;
    int before = g->coins;
    l->_buy(900, "coins", &b, "skin_vanto");
    print_line("ECON shop coins " + str(before) + " -> " + str(g->coins) + " owned=" + str(g->has_item("skin_vanto")));
    l->_buy(900, "coins", &b, "skin_vanto");
    print_line("ECON shop double-purchase coins=" + str(g->coins) + " (must be unchanged)");
    before = g->gems;
    l->_buy(120, "gems", &b, "skin_shabah");
    print_line("ECON gems " + str(before) + " -> " + str(g->gems) + " owned=" + str(g->has_item("skin_shabah")));
    before = g->coins;
    // The price is far above the balance. The item must stay unowned here, because the tier 2
    // claim below grants the same one and its check would otherwise prove nothing.
    l->_buy(999999, "coins", &b, "chute_royal");
    print_line("ECON overprice coins " + str(before) + " -> " + str(g->coins) + " owned=" + str(g->has_item("chute_royal")) +
               " (must be unchanged, not owned)");
    print_line("ECON skin applied vanto suit2=" + str(g->heroes[0].suit2));
    g->mission_progress = {5, 3, 1, 0, 0};
    before = g->coins;
    l->_claim_mission(0, 150);
    l->_claim_mission(0, 150);
    print_line("ECON mission coins " + str(before) + " -> " + str(g->coins) + " claimed=" + str(g->claimed_missions[0]) +
               " (must be +150 once)");
    before = g->coins;
    l->_claim_tier(0, 200, "");
    l->_claim_tier(0, 200, "");
    print_line("ECON tier coins " + str(before) + " -> " + str(g->coins) + " claimed=" + str(g->bp_claimed[0]) +
               " (must be +200 once)");
    l->_claim_tier(1, 0, "chute_royal");
    print_line("ECON tier2 item owned=" + str(g->has_item("chute_royal")));
    // Tiers are counted from 0 in the call and from 1 in the printed line, so index 5 is tier 6,
    // the last of the six entries in bp_claimed.
    l->_claim_tier(5, 0, "skin_malik");
    print_line("ECON tier6 locked claim owned=" + str(g->has_item("skin_malik")) + " (must be false)");
    before = g->level;
    g->add_xp(900);
    print_line("ECON xp level " + str(before) + " -> " + str(g->level) + " xp=" + str(g->xp));
    before = g->rank_points;
    g->add_rank(84);
    print_line("ECON rank " + str(before) + " -> " + str(g->rank_points));
    auto rows = g->ladder();
    int pos = 0, pts = 0;
    // Positions count from 1; a printed 0 means that no row was marked as the player's.
    for (size_t i = 0; i < rows.size(); ++i) if (rows[i].you) { pos = int(i) + 1; pts = rows[i].pts; }
    print_line("ECON ladder rows=" + str(long(rows.size())) + " player_position=" + str(pos) + " player_pts=" + str(pts) +
               " top=" + rows[0].name + str(rows[0].pts));
    l->queue_free();
    co_await ctx.tree()->next_frame();
}

} // namespace game
