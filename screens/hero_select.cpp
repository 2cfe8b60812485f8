#include "screens/hero_select.h"
#include "shell/game.h"
#include "shell/ui.h"

namespace game {

using namespace plat;

void HeroSelect::_ready() {
    picked = std::clamp(G()->hero_index, 0, HERO_COUNT - 1);
    auto* layer = add<CanvasLayer>(1, "SelectUI");
    auto* root = layer->add<Control>("Root");
    Ui::fill(root);
    root->mouse_filter = MouseFilter::Ignore;
    auto* bg = root->add<ColorRect>("Bg");
    Ui::fill(bg);
    bg->color = vec4(0.05f, 0.08f, 0.14f, 1);
    for (int i = 0; i < HERO_COUNT; ++i) {
        const HeroRow& h = G()->heroes[size_t(i)];
        auto* b = root->add_child(Ui::blue_btn(140, 150, h.suit2));
        Ui::at(b, 0.5f, 0.5f, -620 + 155 * float(i), -200, 140, 150);
        auto* name = b->add_child(Ui::txt(h.en, 24, Ui::WHITE, true));
        Ui::at(name, 0, 1, 10, -40, 0, 0);
        b->pressed.connect([this, i] { _pick(i); }, this);
    }
    auto* ok = root->add_child(Ui::blue_btn(300, 86, vec4(0.13f, 0.5f, 0.24f, 1)));
    Ui::at(ok, 0.5f, 1.0f, 20, -130, 300, 86);
    Ui::btn_content(ok, "confirm", "", 40);
    ok->pressed.connect([this] { _confirm(); }, this);
    auto* bk = root->add_child(Ui::blue_btn(300, 86, vec4(0.62f, 0.18f, 0.16f, 1)));
    Ui::at(bk, 0.5f, 1.0f, -320, -130, 300, 86);
    Ui::btn_content(bk, "back", "", 40);
    bk->pressed.connect([this] { back.emit(); }, this);
}

void HeroSelect::_pick(int i) {
    picked = i;
    G()->hero_index = i;
    G()->save_profile();
}

void HeroSelect::_confirm() {
    G()->hero_index = picked;
    G()->save_profile();
    confirmed.emit();
}

} // namespace game
