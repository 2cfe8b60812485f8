// Screen captures: the splash, the lobby with each of its modals, and the hero selection.
#include "battle/player.h"
#include "diagnostics/modes.h"
#include "platform/app.h"
#include "platform/strfmt.h"
#include "screens/hero_select.h"
#include "screens/lobby.h"
#include "screens/splash.h"

namespace game {

using namespace plat;

namespace {

// Puts the displayed hero, its model, its body and the camera into one line. Without a displayed
// hero nothing is printed; a missing model, body or camera prints as none.
void print_dispcap(const Lobby& l) {
    Player* d = l.hero_disp.get();
    if (!d) return;
    const Node3D* m = d->model.get();
    const Node3D* rb = d->rbody.get();
    const Camera3D* c = l.cam;
    // Both arguments are evaluated before the call, so this only picks the text. The null checks
    // in the ternaries at the call are what keep a missing node from being read.
    auto none_or = [](bool has, const std::string& s) { return has ? s : std::string("none"); };
    print_line("DISPCAP node=" + str(d->global_position()) + " model=" + none_or(m, m ? str(m->global_position()) : "") +
               " mscale=" + none_or(m, m ? str(m->scale()) : "") + " rbody=" + none_or(rb, rb ? str(rb->global_position()) : "") +
               " rscale=" + none_or(rb, rb ? str(rb->scale()) : "") + " cam=" + none_or(c, c ? str(c->global_position()) : "") +
               " dist=" + none_or(c, c ? str(glm::distance(c->global_position(), d->global_position())) : "") +
               " fov=" + none_or(c, c ? str(c->fov) : "") + " current=" + str(c && c->is_current()) +
               " vp=" + str(App::get() ? App::get()->window_size() : vec2(0)));
}

// What each lobby mode opens after the lobby has settled.
void open_for(Lobby& l, const std::string& mode) {
    // The modes lobby and herocompare match no branch and leave the lobby without a modal.
    if (mode == "shop") l._open_shop();
    else if (mode == "missions") l._open_missions();
    else if (mode == "bp") l._open_battlepass();
    else if (mode == "settings") l._open_settings();
    else if (mode == "exit") l._confirm_exit();
    else if (mode == "map") l._open_map_select();
    else if (mode == "collection") l._open_collection();
    else if (mode == "ranked") l._open_ranked();
}

} // namespace

Task modes::splash(RunContext& ctx) {
    auto s = std::make_unique<Splash>();
    // Set before the open, which takes ownership and leaves s empty.
    s->demo_mode = "splash";
    ctx.open(std::move(s));
    co_await ctx._wait(2.0);
    co_await ctx._capture("splash");
}

// "lobby", "herocompare" and the eight modal names: one lobby, made directly (its
// notifications lead nowhere), settled, then the mode's modal and capture.
Task modes::lobby_group(RunContext& ctx) {
    Lobby* l = ctx.open(std::make_unique<Lobby>());
    // The screen can be freed while this task waits, and l would then dangle. The Ref goes empty
    // instead, which is what the tests after the first two waits rely on.
    Ref<Lobby> lobby(l);
    co_await ctx._wait(1.4);
    if (!lobby) co_return;
    open_for(*l, ctx.mode);
    co_await ctx._wait(1.0);
    if (!lobby) co_return;
    if (ctx.mode == "lobby") {
        print_dispcap(*l);
        l->_dump_layout();
        l->_dump_hero();
        l->_dump_rig();
        co_await ctx._capture("lobby");
    } else if (ctx.mode == "herocompare") {
        co_await ctx._capture("herocompare");
        // Only the environment's ambient light is left.
        for (int i = 0; l->world && i < l->world->child_count(); ++i)
            if (auto* light = dynamic_cast<Light3D*>(l->world->child(i))) light->light.energy = 0.0f;
        // Lets frames be drawn with the lights out before the second capture; herocompare thus
        // yields two images of one lobby, lit and then flat.
        co_await ctx._wait(0.4);
        co_await ctx._capture("hero_flat");
    } else {
        // A modal mode names its image after itself, for example shop.
        co_await ctx._capture(ctx.mode);
    }
}

Task modes::select(RunContext& ctx) {
    ctx.open(std::make_unique<HeroSelect>());
    co_await ctx._wait(3.2);
    co_await ctx._capture("select");
}

} // namespace game
