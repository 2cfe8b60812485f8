// How a match ends: a bot's fall, the player's fall, the finish with its rewards and
// statistics, the result screen, the pause card and leaving. Every end path (the finish and
// leaving through the pause card) checks `over` and sets it, so whatever happens after the
// end (a second death, the last bot falling behind the result screen, a second "again")
// counts and pays nothing more; the result screen's buttons send one exit at most.
#include <memory>
#include "battle/bot.h"
#include "battle/hud.h"
#include "battle/match.h"
#include "battle/player.h"
#include "platform/audio.h"
#include "shell/game.h"
#include "shell/ui.h"

namespace game {

using namespace plat;

// ---------------------------------------------------------------- falls

void Match::_on_bot_died(Bot* bot, Ref<Object> from) {
    alive_bots = std::max(0, alive_bots - 1);
    const bool by_player = from && from.get() == player.get();
    if (by_player) {
        ++kills;
        if (HUD* h = hud.get()) h->add_feed_ar({"killed", bot ? bot->hero.ar : std::string()});
        play_sfx("kill", -10.0f);
    }
    if (alive_bots == 0 && !over && by_player) _finish(true);
    if (!over)
        if (HUD* h = hud.get()) h->set_left(1 + alive_bots);
}

void Match::_on_player_died() {
    if (!over) _finish(false);
}

void Match::_on_player_damaged(float amount) {
    if (HUD* h = hud.get()) h->flash_damage(amount);
}

// ---------------------------------------------------------------- the finish

void Match::_finish(bool win) {
    if (over) return;
    over = true;
    _capture_pointer(false);
    const Rewards r = match_rewards(win, kills);
    if (Game* g = G()) {
        record_finish(g->profile(), win, kills);
        // Each of these saves the whole profile; the statistics above go with the first.
        g->add_xp(r.xp);
        g->add_rank(r.rank);
        g->add_coins(r.coins);
        g->last_result = MatchResult{win, kills, r.coins};
    }
    play_sfx(win ? "win" : "lose", -6.0f);
    if (music_on) audio::stop_music();
    music_on = false;
    if (HUD* h = hud.get()) h->visible = false;
    _show_result(win, r.coins);
}

Control* Match::_modal() {
    Control* o = overlay.get();
    if (!o) return nullptr;
    auto* layer = o->add<Control>("Modal");
    Ui::fill(layer);
    layer->mouse_filter = MouseFilter::Stop;
    return layer;
}

namespace {

// A label image placed by its top-left offset from an anchor, at its own width.
void place_from(Control* c, float ax, float ay, float ox, float oy) {
    const vec2 m = c->get_combined_minimum_size();
    Ui::at(c, ax, ay, ox, oy, m.x, m.y);
}

Button* labelled_button(Control* parent, float w, float h, vec4 base, const std::string& key, float key_h,
                        float ox, float oy, float ax = 0.5f, float ay = 0.5f) {
    auto* b = parent->add_child(Ui::blue_btn(w, h, base));
    Ui::at(b, ax, ay, ox, oy, w, h);
    Ui::btn_content(b, key, "", key_h);
    return b;
}

} // namespace

void Match::_show_result(bool win, int earned) {
    Control* layer = _modal();
    if (!layer) return;
    layer->set_name("Result");
    auto* bg = layer->add<ColorRect>("Backdrop");
    Ui::fill(bg);
    bg->color = win ? vec4(0.02f, 0.03f, 0.06f, 0.72f) : vec4(0.1f, 0.02f, 0.03f, 0.72f);

    Ui::atc(layer->add_child(Ui::ar(win ? "en_victory" : "en_defeat", 130)), 0.5f, 0.5f, 0, -195);
    Ui::atc(layer->add_child(Ui::ar(win ? "victory_title" : "defeat_title", 46)), 0.5f, 0.5f, 0, -87);

    const int place = match_place(win, alive_bots);
    auto* stats = layer->add_child(Ui::txt("KILLS  " + std::to_string(kills) + "      RANK  #" + std::to_string(place), 30,
                                           vec4(0.88f, 0.94f, 1.0f, 1.0f), true));
    stats->set_name("Stats");
    stats->align = HAlign::Center;
    stats->valign_center = true;
    Ui::at(stats, 0.5f, 0.5f, -300, -40, 600, 36);

    auto* panel = layer->add_child(Ui::panel(320, 66, vec4(0.05f, 0.09f, 0.15f, 0.95f), vec4(0.85f, 0.68f, 0.25f, 0.9f), 14));
    panel->set_name("Reward");
    Ui::at(panel, 0.5f, 0.5f, -160, 14, 320, 66);
    Ui::at(panel->add_child(Ui::glyph("coin", 36)), 0.0f, 0.5f, 16, -18, 36, 36);
    auto* amount = panel->add_child(Ui::txt("+" + std::to_string(earned), 34, vec4(1.0f, 0.88f, 0.52f, 1.0f), true));
    amount->set_name("Amount");
    amount->valign_center = true;
    Ui::at(amount, 0.0f, 0.5f, 66, -18, 0, 36);
    place_from(panel->add_child(Ui::ar("you_won_coins", 22, vec4(0.8f, 0.88f, 1.0f, 1.0f))), 1.0f, 0.5f, -150, -12);

    labelled_button(layer, 300, 84, vec4(0.1f, 0.42f, 0.95f, 1.0f), "again", 30, -320, 110)
        ->pressed.connect([this] { _on_again(); }, this);
    labelled_button(layer, 300, 84, vec4(0.16f, 0.24f, 0.4f, 1.0f), "to_lobby", 30, 20, 110)
        ->pressed.connect([this] { _on_lobby(); }, this);
}

void Match::_on_again() {
    if (exit_sent_) return;
    exit_sent_ = true;
    exit_to_lobby.emit(true);
}

void Match::_on_lobby() {
    if (exit_sent_) return;
    exit_sent_ = true;
    exit_to_lobby.emit(false);
}

// ---------------------------------------------------------------- pause and leaving

void Match::_open_pause() {
    if (over) return;
    _capture_pointer(false);
    if (Player* p = player.get()) p->firing = false;
    Control* layer = _modal();
    if (!layer) return;
    layer->set_name("Pause");
    auto* dim = layer->add<ColorRect>("Dim");
    Ui::fill(dim);
    dim->color = vec4(0, 0, 0, 0.66f);
    auto* card = layer->add_child(Ui::panel(560, 300, vec4(0.05f, 0.08f, 0.13f, 0.98f), vec4(0.28f, 0.56f, 1.0f, 0.9f), 18));
    card->set_name("Card");
    Ui::at(card, 0.5f, 0.5f, -280, -150, 560, 300);
    Ui::atc(card->add_child(Ui::ar("match_over", 40)), 0.5f, 0.0f, 0, 44);
    labelled_button(card, 220, 72, vec4(0.1f, 0.42f, 0.95f, 1.0f), "back", 26, -240, 110, 0.5f, 0.0f)
        ->pressed.connect([this] { _close_pause(); }, this);
    labelled_button(card, 220, 72, vec4(0.55f, 0.16f, 0.14f, 1.0f), "exit_ar", 26, 20, 110, 0.5f, 0.0f)
        ->pressed.connect([this] { _confirm_leave(); }, this);
}

void Match::_close_pause() {
    Control* o = overlay.get();
    if (!o || o->child_count() == 0) return;
    o->child(o->child_count() - 1)->queue_free();
    _capture_pointer(true);
}

void Match::_confirm_leave() {
    Control* o = overlay.get();
    if (!o) return;
    DialogLayer* d = o->add_child(Ui::dialog("exit_match_q", "yes", "no"));
    Ref<Control> dref(d);
    if (Button* y = d->yes()) y->pressed.connect([this] { _leave_match(); }, this);
    if (Button* n = d->no())
        n->pressed.connect([dref] { if (Control* c = dref.get()) c->queue_free(); }, this);
}

void Match::_leave_match() {
    // Leaving ends the match too: a fall in the same frame or a second "yes" counts nothing.
    if (over) return;
    over = true;
    if (Game* g = G()) {
        record_leave(g->profile());
        g->save_profile();
    }
    exit_sent_ = true;
    exit_to_lobby.emit(false);
}

} // namespace game
