// Screen audits: the lobby's menus opened and closed by taps, where the match's button labels
// sit, the pause card opened and closed again.
#include <filesystem>
#include <vector>
#include "battle/match.h"
#include "diagnostics/modes.h"
#include "diagnostics/match_kit.h"
#include "diagnostics/stage.h"
#include "platform/strfmt.h"
#include "screens/lobby.h"

namespace game {

using namespace plat;
using namespace match_kit;

namespace {

// Buttons and image names of a panel, depth first, the last child pushed visited first.
void census(Object* root, int& buttons, std::vector<std::string>& labels) {
    // Adds to the caller's counter and list without clearing them, so both must start empty. root
    // must not be null.
    std::vector<Object*> stack{root};
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        if (dynamic_cast<Button*>(o)) ++buttons;
        if (auto* tr = dynamic_cast<TextureRect*>(o); tr && tr->texture && !tr->texture->path().empty())
            labels.push_back(RunContext::_label_of(tr));
        for (int i = 0; i < o->child_count(); ++i) stack.push_back(o->child(i));
    }
}


// A missing match or overlay counts as 0 panels.
int overlay_children(const Ref<Match>& match) {
    Match* m = match.get();
    Control* o = m ? m->overlay.get() : nullptr;
    return o ? o->child_count() : 0;
}


} // namespace

// Opens each of the five lobby menus with a tap, takes a census of the panel and closes it with
// its back button. Success is judged by the number of children in the lobby's overlay; a menu that
// fails is reported and the loop moves on.
Task modes::menuaudit(RunContext& ctx) {
    ctx.root.goto_lobby(false);
    co_await ctx._wait(1.6);
    ctx._touch_scale = touch_scale();
    print_line("MAUDIT lobby=" + str(ctx.current_as<Lobby>() != nullptr) + " touch_scale=" + str(ctx._touch_scale));
    struct Row { const char* label; const char* name; };
    const Row rows[] = {{"shop_ar", "SHOP"}, {"collection_ar", "COLLECTION"}, {"battlepass_ar", "BATTLEPASS"},
                        {"missions_ar", "MISSIONS"}, {"settings_ar", "SETTINGS"}};
    for (const Row& row : rows) {
        const std::string name = row.name;
        Lobby* lobby = ctx.current_as<Lobby>();
        Button* hit = nullptr;
        // The image alone may not be unique on the screen, so the button must also start right of
        // 700 window pixels. At a scale of 1.5, a canvas x of 480 becomes 720 and passes.
        for (Button* b : ctx._screen_buttons())
            if (RunContext::_label_of(b) == row.label && b->global_position().x * ctx._touch_scale.x > 700.0f) {
                hit = b;
                break;
            }
        if (!hit || !lobby || !lobby->overlay) {
            print_line("MAUDIT " + name + " BUTTON_NOT_FOUND");
            continue;
        }
        const int before = lobby->overlay->child_count();
        co_await ctx._tap(hit);
        co_await ctx._wait(0.35);
        const int after = lobby->overlay->child_count();
        int buttons = 0;
        std::vector<std::string> labels;
        // A newly opened panel is the overlay's last child. If the count did not grow, nothing is
        // counted and the line prints 0 buttons.
        if (after > before) census(lobby->overlay->child(after - 1), buttons, labels);
        print_line("MAUDIT " + name + " opened=" + str(after > before) + " buttons=" + str(buttons) +
                   " labels=" + stage::quoted(labels));
        Button* back = ctx._find_btn("back");
        if (!back) {
            print_line("MAUDIT " + name + " NO_CLOSE_BUTTON");
            continue;
        }
        co_await ctx._tap(back);
        co_await ctx._wait(0.25);
        // Compared with the count while open: 0 before, 1 open and 0 again prints closed=true.
        print_line("MAUDIT " + name + " closed=" + str(lobby->overlay->child_count() < after));
    }
}

// Where the label images of the match's buttons sit inside them, once the demo script has
// stopped.
Task modes::labelaudit(RunContext& ctx) {
    Match* m = open_match(ctx, 2, "city");
    // The raw pointer cannot tell whether the match still exists after the wait; this reference
    // can, and is tested before m is used.
    Ref<Match> match(m);
    co_await ctx._wait(3.0);
    if (!match) co_return;
    m->demo_mode = "";
    co_await ctx._wait(0.3);
    for (Button* b : ctx._screen_buttons()) {
        TextureRect* lab = nullptr;
        // No break here, so if a button holds several label images, the last one is measured.
        for (int i = 0; i < b->child_count(); ++i)
            if (auto* tr = dynamic_cast<TextureRect*>(b->child(i));
                tr && tr->texture && tr->texture->path().find("labels/") != std::string::npos)
                lab = tr;
        if (!lab) continue;
        const Rect2 br = b->global_rect(), lr = lab->global_rect();
        // Horizontal centres. A button at x 100, 80 wide, has its centre at 140; a label at 110,
        // 50 wide, at 135, which prints an offset of -5. The vertical gap printed below turns
        // negative when the label starts above the button's bottom edge.
        const float bc = br.position.x + br.size.x / 2, lc = lr.position.x + lr.size.x / 2;
        const std::string key = std::filesystem::path(lab->texture->path()).filename().string();
        print_line("LABEL handler=" + (b->name().empty() ? std::string("?") : b->name()) + " key=" + key +
                   " btn_rect=" + str(br) + " lab_rect=" + str(lr) + " centre_offset=" + str(lc - bc) +
                   " centre_inside=" + str(lc > br.position.x && lc < br.position.x + br.size.x) +
                   " gap_button_to_label=" + str(lr.position.y - (br.position.y + br.size.y)) +
                   " gap_to_edge=" + str(720.0f - (lr.position.y + lr.size.y)));
    }
    co_await ctx._capture("labels");
}

// The pause button opens the pause card and its back button closes it again.
Task modes::pausecheck(RunContext& ctx) {
    Ref<Match> match(open_match(ctx, 2, ""));
    co_await ctx._wait(3.0);
    ctx._touch_scale = touch_scale();
    // The pause button is looked for only after this wait, so the screen is searched in the state
    // the tap will meet.
    co_await wait_footing(ctx, match);
    Button* pause = nullptr;
    // Other buttons may carry the same image, so only one narrower than 100 window pixels counts;
    // the last match is taken.
    for (Button* b : ctx._screen_buttons())
        if (RunContext::_label_of(b) == "crosshair" && b->size().x * ctx._touch_scale.x < 100.0f) pause = b;
    if (!pause) {
        print_line("PAUSECHECK FAIL no pause button");
        co_return;
    }
    const int before = overlay_children(match);
    co_await ctx._tap(pause);
    co_await ctx._wait(0.5);
    const int after = overlay_children(match);
    print_line("PAUSECHECK after_one_tap overlays " + str(before) + " -> " + str(after) + " opened=" + str(after > before));
    // The count is read half a second after the tap, so a card that opened and shut again at once
    // also fails here.
    if (after <= before) {
        print_line("PAUSECHECK FAIL panel did not stay open");
        co_return;
    }
    Button* back = ctx._find_btn("back");
    if (!back) {
        print_line("PAUSECHECK NO_WAY_OUT");
        co_return;
    }
    co_await ctx._tap(back);
    co_await ctx._wait(0.4);
    print_line("PAUSECHECK closed_again=" + str(overlay_children(match) < after));
}

} // namespace game
