#pragma once
// What the splash builds ahead and leaves on Game for the whole run: the eight armed hero
// figures ("hero_cache") and the city of seed 21 ("city"). Game owns both through its named
// values: storing a new one frees the old, and they go with Game at exit. Neither is placed
// in any scene.
#include <memory>
#include <vector>
#include "art/maps.h"
#include "platform/node3d.h"
#include "shell/game.h"

namespace game {

using HeroCache = std::vector<std::unique_ptr<plat::Node3D>>;

inline constexpr const char* HERO_CACHE_KEY = "hero_cache";
inline constexpr const char* CITY_KEY = "city";

// Builds the figures of g.heroes in table order and stores them as "hero_cache".
void warm_hero_cache(Game& g);
// Builds the city of seed 21 and stores it as "city".
void warm_city(Game& g);
// What is stored, or null.
const HeroCache* hero_cache(Game& g);
const MapRecord* city_cache(Game& g);

} // namespace game
