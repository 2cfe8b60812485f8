#pragma once
// One match, from the world build to the result screen: the world of the selected map, the
// player and its parachute drop, seven seeded bots, the shrinking safe zone, the HUD, the
// end with its rewards, the pause card, the demo set-ups of the capture modes and the
// shadow-quality probe.
//
// Order of the build (`_ready`): reseed, world, player, bots, HUD and overlay, music,
// pointer capture, demo set-up, quality probe. Order of a frame (`_process`): clock, zone
// and players-left count (while not over), demo tick. The actors step themselves at the
// physics rate; their notifications come back to the handlers of match_end.cpp.
//
// Every end path checks and sets `over` first, so a match counts and pays at most once.
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include "art/maps.h"
#include "battle/actor.h"
#include "battle/match_rules.h"
#include "platform/node3d.h"
#include "platform/signal.h"
#include "platform/ui/widgets.h"

namespace game {

class Player;
class Bot;
class HUD;

class Match : public plat::Node3D, public ActorWorld {
public:
    Match();
    ~Match() override;
    const char* class_name() const override { return "Match"; }

    // ---- state ----
    plat::Node3D* world = nullptr;                 // "MatchWorld"
    plat::Ref<Player> player;
    std::vector<plat::Ref<Bot>> bots;              // spawn order; a freed bot's entry stays (empty)
    std::vector<PropRect> city_rects;
    plat::Ref<HUD> hud;
    plat::Ref<plat::CanvasLayer> hud_layer;        // layer 5
    plat::Ref<plat::Control> overlay;              // result screen, pause card, dialogs
    float zone_radius = ZoneRules::START_RADIUS;
    float zone_target = ZoneRules::TARGET_RADIUS;
    float zone_shrink_t = 0.0f;
    plat::Ref<plat::MeshInstance3D> zone_mesh;
    int alive_bots = 0;
    int kills = 0;
    bool over = false;
    plat::Ref<plat::Camera3D> emote_cam;
    std::string demo_mode;                         // set before the match enters the scene
    double t = 0.0;
    int sfx_next = 0;
    bool music_on = false;                         // the battle tune is playing
    int map_index = 0;                             // the map this match was built on
    bool map_reused = false;                       // the cached map was taken over
    plat::Ref<plat::MeshInstance3D> paving;        // the city's "CityGround" or the desert's "DesertGround"
    bool paving_top_down = false;                  // its layers' order: top down for an eye near the ground
    static constexpr float PAVING_EYE_HIGH = 40.0f;  // m: from this height up, bottom up

    plat::Signal<bool> exit_to_lobby;              // again: another match on the same map

    // ---- services to the actors ----
    void play_sfx(const std::string& nm, float db = -8.0f) override;
    void tracer(const plat::vec3& a, const plat::vec3& b) override;

    // ---- build ----
    void _ready() override;
    void _process(double dt) override;
    void _exit_tree() override;
    void _build_world();
    void _start_music();
    void _spawn_player();
    void _spawn_bots();
    void _build_hud();
    bool _inside_prop(const plat::vec3& p) const;
    float _gy(float x, float z) const;
    // The zone step of one frame (also run by tests with a step of their own).
    void _zone_tick(float dt);

    // ---- the end (match_end.cpp) ----
    void _on_bot_died(Bot* bot, plat::Ref<plat::Object> from);
    void _on_player_died();
    void _on_player_damaged(float amount);
    void _finish(bool win);
    void _show_result(bool win, int earned);
    void _open_pause();
    void _close_pause();
    void _confirm_leave();
    void _leave_match();
    void _on_again();
    void _on_lobby();

    // ---- demos and the quality probe (match_demo.cpp) ----
    void _setup_demo();
    void _move_bot_to(int i, const plat::vec3& p);
    void _demo_tick(float dt);
    void _start_quality_probe();
    // The probe's choice for a frame rate, applied to the lights under `world`; prints QUALITY.
    void _apply_quality(double fps);

    // Live bots still in the list.
    std::vector<Bot*> live_bots() const;
    // Frees every bot and empties the list, for a field without opponents: the players-left
    // count and the minimap follow at once, nothing counts as a kill and the match goes on.
    void clear_bots();

private:
    void _set_zone_wall(float r);
    void _capture_pointer(bool on);
    plat::Control* _modal();                       // a full-screen layer stopping the pointer, on the overlay
    bool exit_sent_ = false;                       // exit_to_lobby goes out once
};

// The player holds the knife (the demo set-ups and the capture modes).
void hold_knife(Player& p);

} // namespace game
