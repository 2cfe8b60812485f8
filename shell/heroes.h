#pragma once

#include <functional>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

namespace game {

struct HeroRow {
    std::string id;
    std::string en;       // Latin display name
    std::string ar;       // label key of the Arabic name
    std::string role;     // label key of the role
    std::string role_en;
    std::string shape;    // emblem on the figure's back
    std::string rb;       // avatar body base name
    glm::vec4 suit{1.0f};
    glm::vec4 suit2{1.0f};
    glm::vec4 accent{1.0f};
    glm::vec4 skin{1.0f};
    int gear = 1;
    int hp = 100;
    float speed = 1.0f;
    float armor = 0.0f;
};

inline constexpr int HERO_COUNT = 8;

// The eight playable heroes in index order, before any skin.
std::vector<HeroRow> make_hero_table();

// Row at index clamped to the table; the row itself, so skins show through.
// An empty table yields a fixed placeholder row.
const HeroRow& hero_at(const std::vector<HeroRow>& heroes, int index);
HeroRow& hero_at(std::vector<HeroRow>& heroes, int index);

// Tells whether a path relative to the game folder exists.
using AssetExistsFn = std::function<bool(const std::string&)>;

// First existing avatar body file for the name, or "".
std::string rb_path(const std::string& name, const AssetExistsFn& exists);

// Folder the body's colour textures live in, wherever the body file was found.
std::string rb_texture_dir(const std::string& body_name);

struct MaterialTexture {
    std::string path;             // "" when the material takes no texture
    bool alpha_cut = false;
    float alpha_threshold = 0.5f;
};

// Texture choice for one material of a body, by the material name's suffix.
MaterialTexture texture_for_material(const std::string& material_name, const std::string& body_name);

}  // namespace game
