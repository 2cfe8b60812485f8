#pragma once
// The one global object: the player profile (its twenty fields live right here), the hero
// table, the economy and the state screens and the match share during a run. It exists
// before the root `Main` and lives for the whole run.
#include <string>
#include <vector>
#include "platform/object.h"
#include "shell/economy.h"
#include "shell/heroes.h"
#include "shell/profile.h"
#include "shell/run_state.h"

namespace game {

class Game : public plat::Object, public PlayerProfile {
public:
    Game();
    ~Game() override;
    const char* class_name() const override { return "Game"; }
    static Game* get();    // null before creation and after destruction

    std::string SAVE_PATH;

    std::vector<HeroRow> heroes;
    std::array<std::string, 7> ladder_names = LADDER_NAMES;

    int selected_map = 0;  // 0 city, 1 desert, 2 island
    int mode = 0;          // 0 solo
    TerrainGrid terrain_grid;
    MatchResult last_result;

    // Profile file.
    void save_profile();
    void load_profile();
    PlayerProfile& profile() { return *this; }
    const PlayerProfile& profile() const { return *this; }

    // Progression and economy; each change saves at once.
    void add_xp(int n);
    void add_coins(int n);
    bool spend(int price);
    void add_rank(int n);
    std::vector<LadderRow> ladder() const;
    bool has_item(const std::string& id) const;
    void grant_item(const std::string& id);
    void apply_skins();

    // Heroes and avatar bodies.
    HeroRow& hero();
    std::string rb_path(const std::string& name) const;
    int dress_rb(plat::Object* node, const std::string& name) const;

    int saves_done = 0;   // how many times the file was written (diagnostics)

    void _enter_tree() override;
private:
    bool loaded_ = false;
};

inline Game* G() { return Game::get(); }

} // namespace game
