/*
 * Joins the profile rules, the profile file and the hero table in one object reached through a
 * global pointer. The economy methods hand their own profile to the free function of the same name
 * and write the file only when it returns true. The remaining methods find avatar body files and
 * put colour textures on their materials.
 */
#include "shell/game.h"
#include <random>
#include "platform/assets.h"
#include "platform/node3d.h"
#include "platform/random.h"

namespace game {

static Game* g_game = nullptr;

Game::Game() : plat::Object("Game"), heroes(make_hero_table()) {
    g_game = this;
    SAVE_PATH = default_profile_path();
}

Game::~Game() {
    // Only the registered object clears the pointer, so destroying an older Game does not
    // unregister a newer one.
    if (g_game == this) g_game = nullptr;
}

Game* Game::get() { return g_game; }

void Game::_enter_tree() {
    // Entering the tree again must not reload: the file could be older than the values in memory
    // if a save had failed.
    if (loaded_) return;
    loaded_ = true;
    plat::global_rng().randomize();
    load_profile(); // a missing or malformed file leaves the defaults and writes nothing
}

void Game::save_profile() {
    // A failed write is ignored: the values in memory stay, the next change tries again.
    if (save_profile_file(SAVE_PATH, profile())) ++saves_done;
}

void Game::load_profile() {
    load_profile_file(SAVE_PATH, profile());
    // Has to follow the load, since the owned list just read decides which rows are recoloured.
    apply_skins();
}

void Game::add_xp(int n) { if (game::add_xp(profile(), n)) save_profile(); }
void Game::add_coins(int n) { if (game::add_coins(profile(), n)) save_profile(); }

bool Game::spend(int price) {
    if (!game::spend(profile(), price)) return false;
    save_profile();
    return true;
}

void Game::add_rank(int n) {
    std::mt19937 rng{uint32_t(plat::clock_seed())};
    if (game::add_rank(profile(), n, rng)) save_profile();
}

std::vector<LadderRow> Game::ladder() const { return game::ladder(profile(), ladder_names); }
bool Game::has_item(const std::string& id) const { return game::has_item(profile(), id); }

void Game::grant_item(const std::string& id) {
    if (game::grant_item(profile(), id, heroes)) save_profile();
}

void Game::apply_skins() { game::apply_skins(owned, heroes); }

HeroRow& Game::hero() { return hero_at(heroes, hero_index); }

std::string Game::rb_path(const std::string& name) const {
    return game::rb_path(name, [](const std::string& rel) { return plat::asset_exists(rel); });
}

// Walks the whole subtree and counts textured surfaces, not nodes. The material object itself is
// edited, so whatever else shares it changes too. A surface whose texture is missing or fails to
// load keeps its old look and is not counted.
static void dress_walk(plat::Object* o, const std::string& name, int& count) {
    if (auto* mi = dynamic_cast<plat::MeshInstance3D*>(o); mi && mi->mesh) {
        for (auto& s : mi->mesh->surfaces) {
            auto* mat = dynamic_cast<plat::StandardMaterial*>(s.material.get());
            if (!mat) continue;
            MaterialTexture mt = texture_for_material(mat->name, name);
            if (mt.path.empty() || !plat::asset_exists(mt.path)) continue;
            auto tex = plat::load_texture(mt.path, true, false, true);
            if (!tex) continue;
            tex->srgb = true;
            mat->albedo_texture = tex;
            mat->albedo = glm::vec4(1.0f);
            if (mt.alpha_cut) {
                mat->alpha_scissor = true;
                mat->alpha_scissor_threshold = mt.alpha_threshold;
            }
            ++count;
        }
    }
    for (int i = 0; i < o->child_count(); ++i) dress_walk(o->child(i), name, count);
}

int Game::dress_rb(plat::Object* node, const std::string& name) const {
    int count = 0;
    if (node) dress_walk(node, name, count);
    return count;
}

} // namespace game
