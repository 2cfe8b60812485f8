/*
 * Builds the hero figures and the city once and parks them on Game under string keys, so that
 * later screens can read the same objects through plain pointers, or get null before anything is
 * stored.
 */
#include "screens/warm_up.h"
#include "art/art.h"

namespace game {

void warm_hero_cache(Game& g) {
    auto cache = std::make_shared<HeroCache>();
    // Read once for the whole cache: a skin_rifle granted later leaves figures already built as
    // they are.
    const bool gold = g.has_item("skin_rifle");
    for (const HeroRow& h : g.heroes) cache->push_back(Art::build_hero(h, true, gold));
    g.set_meta(HERO_CACHE_KEY, std::shared_ptr<const HeroCache>(std::move(cache)));
}

void warm_city(Game& g) {
    g.set_meta(CITY_KEY, std::shared_ptr<const MapRecord>(std::make_shared<MapRecord>(Art::build_city(21))));
}

const HeroCache* hero_cache(Game& g) {
    auto* p = g.meta_as<std::shared_ptr<const HeroCache>>(HERO_CACHE_KEY);
    return p ? p->get() : nullptr;
}

const MapRecord* city_cache(Game& g) {
    auto* p = g.meta_as<std::shared_ptr<const MapRecord>>(CITY_KEY);
    return p ? p->get() : nullptr;
}

} // namespace game
