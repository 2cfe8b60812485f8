#pragma once
// The radar square in the HUD's top-left corner: centred on the player, north up, it draws
// its frame, the island's coast (on the island), the live bots and the player's view cone.
// It decides nothing and changes nothing; the HUD binds the player and hands it the bots.
#include <vector>
#include "art/maps.h"
#include "battle/minimap_shapes.h"
#include "platform/node3d.h"
#include "platform/ui/control.h"

namespace game {

class Player;

class Minimap : public plat::Control {
public:
    Minimap();
    const char* class_name() const override { return "Minimap"; }

    plat::Ref<Player> player;                    // none: only the frame is drawn
    std::vector<plat::Ref<plat::Node3D>> bots;   // set by the HUD every frame
    std::vector<PropRect> rects;                 // prop layer; nothing in the game fills it
    float view = 62.0f;
    float isl_view = 150.0f;

    // What this frame draws (the control's own pixels); the draw callback issues it.
    MinimapInput _frame_input() const;
    void _draw(plat::Canvas2D& c, const plat::vec4& tint) override;
};

} // namespace game
