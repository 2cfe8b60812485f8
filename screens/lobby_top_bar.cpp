// The lobby's top bar: the live portrait in its round frame, the name, the level chip, the
// experience bar and the two money chips.
#include <algorithm>
#include "platform/app.h"
#include "platform/assets.h"
#include "platform/scene_tree.h"
#include "screens/lobby.h"
#include "screens/lobby_style.h"
#include "shell/game.h"
#include "shell/ui.h"

namespace game {

using namespace plat;
using namespace lobby_style;

// Positions are design units scaled by S(). The world and hero_spot must exist before this runs,
// because _build_portrait adds its camera to the one and aims it by the other.
void Lobby::_build_top_bar(Control* root) {
    Game* g = G();
    auto* bar = root->add<Panel>("top_bar");
    bar->mouse_filter = MouseFilter::Ignore;
    bar->style = Ui::flat(vec4(0.025f, 0.04f, 0.075f, 0.92f), vec4(0), 0, 0);
    bar->set_anchors(0, 0, 1, 0);
    bar->set_offsets(0, 0, 0, S(72));
    top_bar_ = bar;
    auto* edge = bar->add<ColorRect>("Edge");
    edge->mouse_filter = MouseFilter::Ignore;
    edge->color = vec4(0.2f, 0.5f, 1.0f, 0.9f);
    edge->set_anchors(0, 0, 1, 0);
    // The line runs from 70 to 73 while the bar ends at 72, so it covers the bar's last two units
    // and hangs one below.
    edge->set_offsets(0, S(70), 0, S(73));

    auto* frame = bar->add<Control>("AvatarFrame");
    frame->mouse_filter = MouseFilter::Ignore;
    Ui::at(frame, 0, 0, S(14), S(8), S(54), S(54));
    _build_portrait(frame);

    auto* name = bar->add_child(Ui::ar("name_korav", S(30)));
    name->set_name("Name");
    Ui::at(name, 0, 0, S(78), S(8), 0, S(30));

    // The level chip sits right of the name, however wide its picture.
    const float chip_x = std::max(S(124), S(78) + name->custom_minimum_size.x + S(6));
    // The chip starts at 124 or further right. At a scale of 1, a name 60 wide pushes it to 78 +
    // 60 + 6 = 144, while one 30 wide would give 114 and leaves it at 124.
    auto* chip = bar->add_child(Ui::panel(S(96), S(26), vec4(0.06f, 0.1f, 0.18f, 0.95f), vec4(1.0f, 0.8f, 0.32f, 0.7f), 8));
    chip->set_name("LevelChip");
    Ui::at(chip, 0, 0, chip_x, S(10), S(96), S(26));
    auto* lv = chip->add_child(Ui::ar("level", S(18), vec4(0.8f, 0.88f, 1.0f, 1)));
    Ui::at(lv, 0, 0.5f, S(6), -S(9), 0, S(18));
    auto* num = chip->add_child(Ui::txt(std::to_string(g->level), font_s(18), Ui::GOLD, true));
    num->set_name("LevelValue");
    num->align = HAlign::Right;
    num->valign_center = true;
    num->set_anchors(0, 0, 1, 1);
    // The label fills the chip and is right-aligned, so numbers of different lengths all end 8
    // units before the edge.
    num->set_offsets(0, 0, -S(8), 0);

    auto* xp = bar->add_child(Ui::panel(S(288), S(14), vec4(0.05f, 0.07f, 0.11f, 0.95f), vec4(0.25f, 0.35f, 0.5f, 0.9f), 6));
    xp->set_name("XpBar");
    Ui::at(xp, 0, 0, S(78), S(46), S(288), S(14));
    // The bar counts 400 points as full. With 100 points the share is 0.25 and the fill is 71 of
    // 284 units; with none the lower bound still shows a sliver of about 11, and above 400 the bar
    // stays full.
    const float f = std::clamp(float(g->xp) / 400.0f, 0.04f, 1.0f);
    auto* fill = xp->add<Panel>("XpFill");
    fill->mouse_filter = MouseFilter::Ignore;
    fill->style = Ui::flat(Ui::GOLD, vec4(0), 0, 4);
    Ui::at(fill, 0, 0, S(2), S(2), S(std::max(8.0f, 284.0f * f)), S(10));

    // Offsets from the right edge: the coin chip covers -302 to -162 and the gem chip -154 to -14,
    // which leaves 8 units between them. A change of the 140-unit chip width has to move these
    // too.
    _build_money_chip(bar, "coin", -302, true);
    _build_money_chip(bar, "gem", -154, false);
}

// The coins flag picks the colours, the node name and the member that keeps the label; the glyph
// comes separately and has to agree with it.
void Lobby::_build_money_chip(Control* bar, const std::string& glyph, float x, bool coins) {
    const vec4 border = coins ? vec4(1.0f, 0.78f, 0.3f, 0.9f) : vec4(0.35f, 0.7f, 1.0f, 0.9f);
    auto* chip = bar->add_child(Ui::panel(S(140), S(44), vec4(0.04f, 0.07f, 0.12f, 0.95f), border, 14));
    chip->set_name(coins ? "CoinChip" : "GemChip");
    Ui::at(chip, 1, 0, S(x), S(8), S(140), S(44));
    auto* g = chip->add_child(Ui::glyph(glyph, S(24), coins ? Ui::GOLD : LIGHT_BLUE));
    Ui::at(g, 0, 0.5f, S(8), -S(12), S(24), S(24));
    // Starts empty: the amount is written by _refresh_money at the end, once the label's pointer
    // is stored.
    auto* val = chip->add_child(Ui::txt("", font_s(19), coins ? LIGHT_GOLD : LIGHT_BLUE, true));
    val->set_name("val");
    val->valign_center = true;
    val->set_anchors(0, 0, 1, 1);
    // Keeps 38 units free at the left for the glyph, which ends at 32, and 34 at the right for the
    // plus button, which starts 32 from the edge.
    val->set_offsets(S(38), 0, -S(34), 0);
    (coins ? coin_val_ : gem_val_) = val;
    auto plus = Ui::round_btn(S(26), vec4(0.16f, 0.5f, 0.26f, 1), "plus", 0.46f);
    plus->set_name("plus");
    Button* p = chip->add_child(std::move(plus));
    Ui::at(p, 1, 0.5f, -S(32), -S(13), S(26), S(26));
    p->pressed.connect([this] { _open_from_menu("shop", &Lobby::_open_shop); }, this);
    // Runs after each chip. On the first call the gem label may not exist yet, which is why
    // _refresh_money tests both pointers.
    _refresh_money();
}

// Shows the hero through a second camera in the same world, so there is no separate portrait model
// to keep in step: a newly picked hero appears here as well.
void Lobby::_build_portrait(Control* frame) {
    // The portrait: the lobby's own world through a camera at the hero's face.
    auto* vp = add<Viewport3D>("PortraitView");
    vp->size = {128, 128};
    vp->transparent_bg = true;
    vp->update = true;
    vp->world = Ref<Object>(world);
    // A 50-unit picture: no second pass of the sun's shadows for it.
    vp->shadows = false;
    auto* pc = world->add<Camera3D>("PortraitCam");
    pc->fov = 28.0f;
    pc->far_z = 60.0f;
    // A starting pose from the design's fixed head height. _aim_portrait later moves this camera,
    // through portrait_cam_, to where the head really is.
    pc->look_at_from_position(hero_spot + vec3(0.05f, 1.815f, 0.58f), hero_spot + vec3(0, 1.805f, 0));
    vp->camera = Ref<Camera3D>(pc);
    portrait_vp_ = vp;
    portrait_cam_ = pc;

    auto* disc = frame->add<Panel>("Disc");
    disc->mouse_filter = MouseFilter::Ignore;
    disc->style = Ui::flat(vec4(0.08f, 0.16f, 0.3f, 1), vec4(0), 0, S(27));
    Ui::fill(disc);
    auto* img = frame->add<TextureRect>("Portrait");
    img->mouse_filter = MouseFilter::Ignore;
    img->viewport = Ref<Viewport3D>(vp);
    img->stretch = StretchMode::KeepAspectCovered;
    img->modulate = vec4(1.3f, 1.3f, 1.3f, 1.0f);
    Ui::at(img, 0, 0, S(2), S(2), S(50), S(50));
    // A ring in the bar's colour rounds the square picture off, a light one frames it.
    const float R = S(27), outer = R * 1.45f;
    auto* mask = frame->add<Panel>("Mask");
    mask->mouse_filter = MouseFilter::Ignore;
    // With S at 1, R is 27 and outer 39.15, so the border is 14.15 wide and leaves a hole of
    // radius 25, just the half width of the picture. The picture's corners lie about 35.4 from the
    // centre and are covered. The colour repeats the bar's fill and has to change with it.
    mask->style = Ui::flat(vec4(0), vec4(0.025f, 0.04f, 0.075f, 1), outer - (R - S(2)), outer);
    mask->style.draw_center = false;
    // The mask is larger than the frame, so it starts at a negative offset, about -12, which keeps
    // both centres together.
    Ui::at(mask, 0, 0, R - outer, R - outer, 2 * outer, 2 * outer);
    // The ring spans radii 24.5 to 27 and so hides the seam at 25 where the picture meets the
    // mask.
    auto* ring = frame->add<Panel>("Ring");
    ring->mouse_filter = MouseFilter::Ignore;
    ring->style = Ui::flat(vec4(0), Ui::BLUE_LIGHT, S(2.5f), R);
    ring->style.draw_center = false;
    Ui::fill(ring);
}

// Copies the current balances into the labels. Nothing here watches the money, so it has to be
// called after a change; a label not built yet is skipped.
void Lobby::_refresh_money() {
    const Game* g = G();
    if (coin_val_) coin_val_->text = Ui::_fmt(g->coins);
    if (gem_val_) gem_val_->text = Ui::_fmt(g->gems);
}

} // namespace game
