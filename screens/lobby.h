#pragma once
// The lobby: the selected map behind the player's hero, a top bar with the live portrait,
// level, experience and money, six menus, the map panel, the chat bar, four cards and PLAY.
// Every menu opens a modal on `overlay` (its newest child is the newest modal); PLAY and the
// map selection's cards start the matchmaking that ends in `start_match`.
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include "platform/node3d.h"
#include "platform/object.h"
#include "platform/signal.h"
#include "platform/tween.h"
#include "platform/ui/widgets.h"
#include "screens/lobby_layout.h"

namespace game {

class Player;

// What `_modal` returns: the layer (freeing it closes the modal), the list the caller fills
// and the card.
struct ModalRecord {
    plat::Control* layer = nullptr;
    plat::VBoxContainer* box = nullptr;
    plat::Panel* card = nullptr;
};

class Lobby : public plat::Object {
public:
    Lobby();
    ~Lobby() override;
    const char* class_name() const override { return "Lobby"; }

    bool auto_map = false;
    plat::Signal<int, int> start_match;   // map index, play mode
    plat::Signal<> goto_hero_select;      // declared; the lobby changes heroes itself

    // ---- 3D scene (lobby_world.cpp) ----
    plat::Node3D* world = nullptr;        // "LobbyWorld"
    plat::Camera3D* cam = nullptr;
    plat::Ref<Player> hero_disp;          // the display player
    plat::Ref<plat::Node3D> hero_node;    // the hidden stylised figure
    plat::Node3D* backdrop = nullptr;     // "Backdrop"
    plat::vec3 hero_spot{0.0f, 0.0f, 10.0f};
    double t = 0.0;

    // ---- screen ----
    plat::Control* overlay = nullptr;     // modals, map selection, searching layer, dialogs
    float US = 1.0f;                      // design scale
    LobbyScales scales;

    void _ready() override;
    void _process(double dt) override;

    // Screen (lobby.cpp).
    void _select_map(int i);
    void _toggle_options();
    void _pick_quality(int q);
    void _begin_selected();
    void _soon();
    void _refresh_money();
    void _show_toast(const std::string& msg);

    // Modal frame, shop (lobby_shop.cpp).
    ModalRecord _modal(const std::string& title_key, float w = 880, float h = 520);
    void _open_shop();
    plat::Button* _row(plat::VBoxContainer* box, const std::string& glyph, const std::string& en_name,
                       const std::string& ar_key, int price, const std::string& price_kind, bool locked = false,
                       const std::string& item_id = "");
    // A paid purchase grants the item and saves once; true when it paid.
    bool _buy(int price, const std::string& kind, plat::Button* btn, const std::string& item_id = "");

    // Battle pass, missions, daily reward, achievements (lobby_rewards.cpp). Each claim pays
    // once and saves once; true when it paid.
    void _open_battlepass();
    bool _claim_tier(int i, int coins, const std::string& item_id);
    void _open_missions();
    bool _claim_mission(int i, int reward);
    void _open_daily();
    // `layer` is the daily modal to close; it may be gone already.
    bool _claim_daily(int key, plat::Ref<plat::Control> layer = {});
    bool _claim_daily();   // today's key, no modal
    void _open_achievements();

    // Settings, collection, ranked ladder (lobby_settings.cpp).
    void _open_settings();
    void _set_quality(int i);
    void _set_sens(double v);
    void _set_cam(int i);
    void _open_collection();
    void _pick_hero(int i);
    void _open_ranked();

    // Map selection, matchmaking, exit (lobby_flow.cpp).
    void _open_map_select();
    void _set_mode(int i, plat::Button* button, plat::Control* layer);
    void _start_mapmaking(int map_index);
    void _begin_match();
    void _confirm_exit();
    void _do_quit();

    // Diagnostic prints (lobby_dump.cpp).
    void _dump_hero();
    void _dump_layout();
    void _dump_rig();
    void _dump_band(float y0, float y1);

    // 3D scene (lobby_world.cpp).
    void _build_world();
    void _build_backdrop();
    void _add_hero_display();
    void _add_hero_body(plat::Node3D* carrier);

    // Design numbers of the screen and of the modals, in canvas units; fonts cut to whole.
    float S(float design) const { return design * scales.screen; }
    float M(float design) const { return design * scales.modal; }
    int font_s(float design) const;
    int font_m(float design) const;

    // The newest overlay child that is not already closing, or null.
    plat::Control* top_layer() const;
    plat::Control* screen_root() const { return screen_root_; }

private:
    // Screen parts (lobby.cpp).
    void _build_screen();
    void _build_top_bar(plat::Control* root);
    void _build_money_chip(plat::Control* bar, const std::string& glyph, float x, bool coins);
    void _build_menu(plat::Control* root);
    void _build_map_panel(plat::Control* root);
    void _build_chat(plat::Control* root);
    void _build_cards(plat::Control* root);
    void _build_play(plat::Control* root);
    void _build_portrait(plat::Control* frame);
    void _camera_drift();
    // The live portrait's camera at the display's face, wherever its body puts the head.
    void _aim_portrait();
    // A menu button opens its modal once: a second tap before the first modal has taken the
    // screen (two taps in one frame) finds it on top and does nothing.
    void _open_from_menu(const std::string& kind, void (Lobby::*open)());
    // `_modal` for a menu's own modal: marked with its kind, which the menu's guard reads.
    ModalRecord _menu_modal(const std::string& kind, const std::string& title_key, float w, float h);
    // A full-screen layer on the overlay, stopping the pointer, over a black dim.
    plat::Control* _dim_layer(const std::string& name, float dim_alpha);
    // The right end of a modal row: its 140 x 50 button holding a label image.
    plat::Button* _row_button(plat::Control* row, plat::vec4 base, const std::string& key);
    // What every paying action does after the rule paid: save once, show the money and a
    // toast, and open the fresh modal over the one pressed.
    void _after_payment(const std::string& toast, void (Lobby::*reopen)());
    void _close_top();
    void _restyle_tiles();
    void _restyle_quality_row();
    void _update_countdown();
    void _dispr_print();

    plat::Control* screen_root_ = nullptr;
    plat::Control* top_bar_ = nullptr;
    plat::Control* map_panel_ = nullptr;
    plat::Button* play_button_ = nullptr;
    std::vector<plat::Button*> menu_buttons_;
    plat::Label* toast_ = nullptr;
    plat::TweenRef toast_tween_;
    plat::Label* coin_val_ = nullptr;
    plat::Label* gem_val_ = nullptr;
    std::vector<plat::Panel*> map_tiles_;
    plat::Control* options_row_ = nullptr;
    std::vector<plat::Button*> quality_buttons_;
    plat::Label* countdown_ = nullptr;
    plat::Ref<plat::Control> searching_;
    plat::Ref<plat::Viewport3D> portrait_vp_;
    plat::Ref<plat::Camera3D> portrait_cam_;
    plat::Ref<plat::Node3D> display_floor_;
    std::optional<int> dispr_in_;        // per-frame updates until the DISPR print
    bool quitting_ = false;
};

} // namespace game
