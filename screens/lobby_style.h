#pragma once
// The lobby's palette beyond the UI kit's, shared by its screen and its modals.
#include "platform/math.h"

namespace game::lobby_style {

using plat::vec4;

inline const vec4 MENU_BASE{0.07f, 0.14f, 0.28f, 1.0f};
inline const vec4 DARK_BTN{0.08f, 0.11f, 0.17f, 1.0f};
inline const vec4 PLAY_BASE{0.98f, 0.6f, 0.1f, 1.0f};
inline const vec4 TILE_FILL{0.05f, 0.08f, 0.13f, 0.95f};
inline const vec4 TILE_GREY{0.42f, 0.46f, 0.52f, 0.9f};
inline const vec4 PANEL_FILL{0.03f, 0.06f, 0.11f, 0.88f};
inline const vec4 PANEL_BORDER{0.2f, 0.44f, 0.8f, 0.85f};
inline const vec4 LIGHT_GOLD{1.0f, 0.88f, 0.55f, 1.0f};
inline const vec4 LIGHT_BLUE{0.6f, 0.85f, 1.0f, 1.0f};
// Modal rows and their buttons.
inline const vec4 ROW_FILL{0.05f, 0.09f, 0.16f, 0.95f};
inline const vec4 ROW_BLUE{0.2f, 0.48f, 0.85f, 0.85f};
inline const vec4 ROW_GREEN{0.3f, 0.85f, 0.45f, 0.9f};
inline const vec4 GREEN{0.16f, 0.55f, 0.28f, 1.0f};
inline const vec4 GREY{0.3f, 0.33f, 0.38f, 1.0f};
inline const vec4 CLAIMED{0.1f, 0.13f, 0.18f, 1.0f};

// The right column (menus, map panel, chat bar): its left edge, in design units from the
// canvas's right edge.
inline constexpr float RIGHT_COL = 720.0f;

} // namespace game::lobby_style
