// The lobby's progression rewards: battle pass, missions, the daily gift and achievements.
#include <algorithm>
#include "platform/assets.h"
#include "screens/lobby.h"
#include "screens/lobby_style.h"
#include "shell/game.h"
#include "shell/meta_game.h"
#include "shell/ui.h"

namespace game {

using namespace plat;
using namespace lobby_style;

namespace {

// Each modal here is a snapshot: whether a reward is claimed, ready or locked is worked out while
// it is built, and only a ready one gets a press handler. A claim then goes to a meta-game
// function that can still refuse, in which case nothing is saved or redrawn. After a successful
// claim the profile is saved, the money display refreshed and a toast shown. Battle pass and
// missions then reopen to show the new state, while the daily modal closes.
struct Tier { int coins; const char* item; };
// Indexed by tier from 0. The item is turned into a std::string for _claim_tier, so it must not be
// null; if BATTLE_PASS_TIERS grows, write the new entry out, because an omitted one is filled with
// a null pointer.
const Tier TIERS[BATTLE_PASS_TIERS] = {{200, ""}, {400, ""}, {700, ""}, {1000, ""}, {1500, ""}, {0, "skin_malik"}};
// Coins for each mission, matched by index with MISSION_GOALS and the profile's mission arrays.
const int MISSION_REWARDS[5] = {150, 300, 800, 500, 600};


// Built from the local date, so the daily gift's day changes at local midnight.
int today_key() {
    const LocalDateTime d = local_now();
    return date_key(d.year, d.month, d.day);
}

} // namespace

// ---- battle pass ----

void Lobby::_open_battlepass() {
    ModalRecord m = _menu_modal("battlepass", "bp_title", 880, 720);
    if (!m.box) return;
    auto* season = m.box->add_child(Ui::ar("bp_season", M(32), Ui::GOLD));
    season->size_flags_h = SIZE_SHRINK_CENTER;
    const Game* g = G();
    for (int i = 0; i < BATTLE_PASS_TIERS; ++i) {
        const bool claimed = g->bp_claimed[size_t(i)] != 0;
        // One tier opens every three levels: index 0 at level 3, index 1 at level 6, index 5 at
        // level 18.
        const bool open = g->level >= 3 * (i + 1);
        auto* row = m.box->add_child(Ui::panel(0, 78, ROW_FILL, claimed ? Ui::GOLD : ROW_BLUE, 12));
        row->set_name("Tier" + std::to_string(i + 1));
        auto* gl = row->add_child(Ui::glyph("trophy", M(36)));
        Ui::at(gl, 0, 0.5f, M(16), -M(18), M(36), M(36));
        // Text keys and row names count from 1 while the arrays count from 0, so index 0 uses
        // "bp_t1" and "gate_t1".
        auto* lab = row->add_child(Ui::ar("bp_t" + std::to_string(i + 1), M(25)));
        Ui::at(lab, 0, 0, M(68), M(8), 0, M(25));
        auto* gate = row->add_child(Ui::ar("gate_t" + std::to_string(i + 1), M(17), LIGHT_BLUE));
        Ui::at(gate, 0, 0, M(68), M(40), 0, M(17));
        // Claimed is tested before open, because a claimed tier normally still meets its level and
        // would otherwise show as claimable.
        Button* b = _row_button(row, claimed ? CLAIMED : open ? GREEN : GREY, claimed ? "claimed" : open ? "claim" : "locked");
        b->set_name("Claim");
        if (!claimed && open) {
            // The tier is copied into the handler together with its index, so the claim pays what
            // this row was built with.
            const Tier tier = TIERS[i];
            b->pressed.connect([this, i, tier] { _claim_tier(i, tier.coins, tier.item); }, this);
        }
    }
}

bool Lobby::_claim_tier(int i, int coins, const std::string& item_id) {
    Game* g = G();
    // The result decides what follows: on false the method leaves before saving, toasting or
    // reopening.
    if (!claim_tier(g->profile(), g->heroes, i, coins, item_id)) return false;
    _after_payment("OK", &Lobby::_open_battlepass);
    return true;
}

// ---- missions ----

void Lobby::_open_missions() {
    ModalRecord m = _menu_modal("missions", "missions_title", 880, 620);
    if (!m.box) return;
    const Game* g = G();
    for (int i = 0; i < 5; ++i) {
        const size_t k = size_t(i);
        const int goal = MISSION_GOALS[k], progress = g->mission_progress[k];
        const bool claimed = g->claimed_missions[k] != 0, done = progress >= goal;
        // Progress can run past the goal, so it is capped for display: 7 towards a goal of 5 reads
        // "5 / 5" with a full bar. The done test above uses the uncapped number.
        const int shown = std::min(progress, goal);
        auto* row = m.box->add_child(Ui::panel(0, 80, ROW_FILL, claimed ? Ui::GOLD : done ? ROW_GREEN : ROW_BLUE, 12));
        row->set_name("Mission" + std::to_string(i + 1));
        auto* lab = row->add_child(Ui::ar("mission" + std::to_string(i + 1), M(24)));
        Ui::at(lab, 0, 0, M(18), M(8), 0, M(24));
        auto* bar = row->add<ProgressBar>("Progress");
        bar->mouse_filter = MouseFilter::Ignore;
        bar->min_value = 0;
        bar->max_value = goal;
        bar->value = shown;
        bar->background = Ui::flat(vec4(0.08f, 0.11f, 0.16f, 1), vec4(0.22f, 0.3f, 0.42f, 1), 1, 6);
        bar->fill = Ui::flat(done ? vec4(0.3f, 0.82f, 0.42f, 1) : vec4(0.22f, 0.6f, 1.0f, 1), vec4(0), 0, 6);
        Ui::at(bar, 0, 0, M(18), M(46), M(380), M(14));
        auto* count = row->add_child(Ui::txt(std::to_string(shown) + " / " + std::to_string(goal), font_m(18),
                                             Ui::WHITE, true));
        count->valign_center = true;
        Ui::at(count, 0, 0, M(410), M(38), M(80), M(30));
        auto* reward = row->add_child(Ui::txt(Ui::_fmt(MISSION_REWARDS[i]), font_m(23), Ui::GOLD, true));
        reward->align = HAlign::Right;
        reward->valign_center = true;
        Ui::at(reward, 1, 0.5f, -M(300), -M(16), M(96), M(32));
        auto* coin = row->add_child(Ui::glyph("coin", M(26), Ui::GOLD));
        Ui::at(coin, 1, 0.5f, -M(198), -M(13), M(26), M(26));
        // The colour and the text key repeat the same order of tests, claimed, then done, then
        // locked, and have to be kept in step.
        Button* b = _row_button(row, claimed ? CLAIMED : done ? GREEN : GREY, claimed ? "claimed" : done ? "claim" : "locked");
        b->set_name("Claim");
        if (!claimed && done) {
            const int reward_coins = MISSION_REWARDS[i];
            b->pressed.connect([this, i, reward_coins] { _claim_mission(i, reward_coins); }, this);
        }
    }
}

bool Lobby::_claim_mission(int i, int reward) {
    Game* g = G();
    // The mission is marked and paid through the profile; the reward comes from the row and is not
    // looked up again here.
    if (!claim_mission(g->profile(), i, reward)) return false;
    _after_payment("+" + std::to_string(reward), &Lobby::_open_missions);
    return true;
}

// ---- daily gift ----

void Lobby::_open_daily() {
    ModalRecord m = _menu_modal("daily", "login_reward", 620, 380);
    if (!m.box) return;
    // The key of the day the modal opened on: claimed after midnight, it still pays that day.
    const int key = today_key();
    // Only an exact match with today's key counts as claimed; a key stored on another day leaves
    // the gift open.
    const bool claimed = G()->daily_day == key;
    auto* gift = m.box->add_child(Ui::ar("gift_short", M(26)));
    gift->size_flags_h = SIZE_SHRINK_CENTER;
    // This amount is fixed text, while the toast after the claim is built from DAILY_COINS, so a
    // change of the reward has to touch both.
    auto* amount = m.box->add_child(Ui::txt("+100", font_m(40), Ui::GOLD, true));
    amount->size_flags_h = SIZE_SHRINK_CENTER;
    auto* b = m.box->add_child(Ui::blue_btn(M(300), M(62), claimed ? CLAIMED : Ui::BLUE, 14));
    b->set_name("Claim");
    b->size_flags_h = SIZE_SHRINK_CENTER;
    Ui::btn_content(b, claimed ? "claimed" : "claim", "", M(28));
    if (!claimed) {
        // Held as a Ref and not as a raw pointer, since the modal may be gone by the time the
        // claim runs.
        Ref<Control> layer(m.layer);
        b->pressed.connect([this, key, layer] { _claim_daily(key, layer); }, this);
    }
}

bool Lobby::_claim_daily(int key, Ref<Control> layer) {
    Game* g = G();
    if (!claim_daily(g->profile(), key)) return false;
    // These steps stand in for _after_payment, which would reopen a modal where this one is to
    // close.
    g->save_profile();
    _refresh_money();
    // The modal may be gone already (closed, or never opened by a run that claims directly).
    if (Control* l = layer.get(); l && !l->is_queued_for_deletion()) l->queue_free();
    _show_toast("+" + std::to_string(DAILY_COINS));
    return true;
}

// Takes the day at the moment of the call, where the modal's button passes the day on which it was
// opened.
bool Lobby::_claim_daily() { return _claim_daily(today_key()); }

// ---- achievements ----

void Lobby::_open_achievements() {
    ModalRecord m = _menu_modal("achievements", "achieve", 620, 460);
    if (!m.box) return;
    const Game* g = G();
    // The counters are copied as the modal opens, so later changes show only after opening it
    // again. Each key serves both as the label's text key and as the row's name.
    const std::pair<const char*, int> rows[4] = {
        {"stat_matches", g->matches}, {"stat_wins", g->wins}, {"stat_kills", g->kills_total}, {"stat_best", g->best_kills}};
    for (const auto& [key, value] : rows) {
        auto* row = m.box->add_child(Ui::panel(520, 58, ROW_FILL, ROW_BLUE, 12));
        row->set_name(key);
        row->size_flags_h = SIZE_SHRINK_CENTER;
        auto* lab = row->add_child(Ui::ar(key, M(24)));
        Ui::at(lab, 0, 0.5f, M(18), -M(12), 0, M(24));
        auto* num = row->add_child(Ui::txt(Ui::_fmt(value), font_m(28), Ui::GOLD, true));
        num->align = HAlign::Right;
        num->valign_center = true;
        Ui::at(num, 1, 0.5f, -M(178), -M(20), M(160), M(40));
    }
}

} // namespace game
