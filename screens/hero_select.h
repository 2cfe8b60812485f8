#pragma once
// The hero chooser: one hero lit on a pedestal, a stats panel with names, role and three
// bars, and a strip of eight cards whose portraits are drawn off-screen as the screen opens.
// A card saves its hero at once; confirm saves again and sends `confirmed`, back sends `back`.
#include <array>
#include <vector>
#include "platform/node3d.h"
#include "platform/object.h"
#include "platform/signal.h"
#include "platform/task.h"
#include "platform/texture.h"
#include "platform/ui/widgets.h"
#include "shell/heroes.h"

namespace game {

// The stat bars' fill (0..1) of a hero row: HP, SPEED, ARMOR.
std::array<float, 3> hero_stat_bars(const HeroRow& h);

class HeroSelect : public plat::Object {
public:
    HeroSelect() : plat::Object("HeroSelect") {}
    const char* class_name() const override { return "HeroSelect"; }

    plat::Signal<> confirmed;   // after hero_index was written and saved
    plat::Signal<> back;        // nothing saved

    struct Card {
        plat::Panel* panel = nullptr;
        plat::TextureRect* pic = nullptr;
        plat::Button* button = nullptr;
    };

    int idx = 0;
    plat::Node3D* world = nullptr;
    plat::Camera3D* cam = nullptr;
    plat::Node3D* preview_root = nullptr;
    plat::Ref<plat::Node3D> hero_node;
    double t = 0.0;
    std::vector<Card> cards;
    std::vector<plat::TextureRef> portraits;
    plat::Label* en_label = nullptr;
    plat::TextureRect* name_rect = nullptr;
    plat::TextureRect* role_rect = nullptr;
    std::array<plat::ProgressBar*, 3> bars{};
    plat::OmniLight3D* rim = nullptr;
    plat::MeshInstance3D* ring = nullptr;
    plat::Button* back_button = nullptr;
    plat::Button* confirm_button = nullptr;

    void _ready() override;
    void _process(double dt) override;
    void _select(int i);
    void _on_confirm();
    void _on_back();
    void _update_preview();
    plat::Task _capture_portraits();

private:
    void _build_scene();
    void _build_overlay();
    void _build_stats(plat::Control* root);
    void _build_cards(plat::Control* root);
};

} // namespace game
