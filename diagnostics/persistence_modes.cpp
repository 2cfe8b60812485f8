// Profile persistence and economy checks: no screen, only tagged lines.
#include "diagnostics/shot_modes.h"
#include "platform/assets.h"
#include "platform/scene_tree.h"
#include "platform/strfmt.h"
#include "screens/lobby.h"
#include "shell/game.h"
#include "shell/main_root.h"

namespace game {

using namespace plat;

template <size_t N> static std::string list(const std::array<int, N>& a) {
    return str_list(std::vector<int>(a.begin(), a.end()));
}
static std::string owned_list(const std::vector<std::string>& o) {
    std::string s = "[";
    for (size_t i = 0; i < o.size(); ++i) s += (i ? ", \"" : "\"") + o[i] + "\"";
    return s + "]";
}
static std::string state_fields(const Game* g) {
    return "coins=" + str(g->coins) + " gems=" + str(g->gems) + " owned=" + owned_list(g->owned) +
           " mclaim=" + list(g->claimed_missions) + " bp=" + list(g->bp_claimed) + " level=" + str(g->level) +
           " xp=" + str(g->xp) + " rank=" + str(g->rank_points) + " ladder=" + list(g->ladder_pts);
}

static Lobby* add_lobby(Main& m) { return m.add<Lobby>(); }

static Task mode_persist_a(Main& m) {
    Game* g = G();
    g->coins = 5000; g->gems = 300; g->owned.clear();
    g->claimed_missions = {0, 0, 0, 0, 0}; g->bp_claimed = {0, 0, 0, 0, 0, 0};
    g->mission_progress = {5, 3, 1, 15, 10};
    g->rank_points = 0; g->level = 12; g->xp = 0;
    g->ladder_pts = {620, 580, 540, 500, 460, 420, 380};
    g->save_profile();
    Lobby* l = add_lobby(m);
    co_await m._wait(0.6);
    Button scratch;
    l->_buy(900, "coins", &scratch, "skin_vanto");
    l->_buy(450, "coins", &scratch, "skin_rifle");
    l->_claim_mission(0, 150);
    l->_claim_tier(0, 200, "");
    g->add_xp(500);
    g->add_rank(70);
    print_line("PA " + state_fields(g));
    l->queue_free();
    co_await m.tree()->next_frame();
}

static Task mode_persist_b(Main& m) {
    Game* g = G();
    print_line("PB loaded " + state_fields(g));
    Lobby* l = add_lobby(m);
    co_await m._wait(0.6);
    int kept = g->coins;
    Button scratch;
    l->_claim_mission(0, 150);
    l->_claim_tier(0, 200, "");
    l->_buy(900, "coins", &scratch, "skin_vanto");
    print_line("PB re-claim coins " + str(kept) + " -> " + str(g->coins) + " (must be unchanged)");
    l->queue_free();
    co_await m.tree()->next_frame();
}

static Task mode_savecheck(Main& m) {
    Game* g = G();
    co_await m._wait(1.0);
    int level = g->level, coins = g->coins;
    std::string name = g->player_name;
    print_line("SAVECHECK path=" + g->SAVE_PATH + " exists_before=" + str(file_exists(g->SAVE_PATH)));
    g->level = level + 7;
    g->coins = coins + 123;
    g->save_profile();
    co_await m._wait(0.2);
    std::string text;
    bool ok = read_text_file(g->SAVE_PATH, text);
    print_line("SAVECHECK exists_after=" + str(file_exists(g->SAVE_PATH)) + " bytes=" + str(ok ? long(text.size()) : 0L));
    print_line("SAVECHECK raw_head=" + (ok ? text.substr(0, 160) : std::string()));
    g->level = 1;
    g->coins = 0;
    g->load_profile();
    print_line("SAVECHECK reload level=" + str(g->level) + " coins=" + str(g->coins) + " name=" + g->player_name +
               " level_ok=" + str(g->level == level + 7) + " coins_ok=" + str(g->coins == coins + 123) +
               " name_ok=" + str(g->player_name == name));
}

static Task economy(Main& m) {
    Game* g = G();
    g->coins = 2000; g->gems = 500; g->owned.clear();
    g->claimed_missions = {0, 0, 0, 0, 0}; g->bp_claimed = {0, 0, 0, 0, 0, 0};
    g->rank_points = 0; g->level = 12; g->xp = 0;
    g->mission_progress = {0, 0, 0, 0, 0};
    Lobby* l = add_lobby(m);
    co_await m._wait(0.7);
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
    for (size_t i = 0; i < rows.size(); ++i) if (rows[i].you) { pos = int(i) + 1; pts = rows[i].pts; }
    print_line("ECON ladder rows=" + str(long(rows.size())) + " player_position=" + str(pos) + " player_pts=" + str(pts) +
               " top=" + rows[0].name + str(rows[0].pts));
    l->queue_free();
    co_await m.tree()->next_frame();
}

void register_persistence_modes() {
    register_shot_mode("persistA", mode_persist_a);
    register_shot_mode("persistB", mode_persist_b);
    register_shot_mode("savecheck", mode_savecheck);
    register_shot_mode("economy", economy);
}

} // namespace game
