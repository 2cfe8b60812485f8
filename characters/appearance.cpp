/*
 * Reads and writes the appearance fields by text key through one table of member pointers, which
 * also drives the conversions to and from maps.
 */
#include "characters/appearance.h"
#include <cmath>

namespace game {

namespace {
struct Key { const char* name; int Appearance::*field; };
constexpr Key KEYS[] = {
    {"gender", &Appearance::gender}, {"face", &Appearance::face}, {"eyes", &Appearance::eyes},
    {"hair", &Appearance::hair},     {"color", &Appearance::color}, {"height", &Appearance::height},
    {"build", &Appearance::build},   {"walk", &Appearance::walk},   {"outfit", &Appearance::outfit},
    {"skin", &Appearance::skin},
};
} // namespace

int Appearance::get(const std::string& key) const {
    for (const auto& k : KEYS)
        if (key == k.name) return this->*k.field;
    return -1;
}

bool Appearance::set(const std::string& key, double value) {
    // NaN and infinities are refused and leave the field as it was. Finite values are not checked
    // against the field's own range: 2.9 is stored as 2, and 50 stays 50.
    if (!std::isfinite(value)) return false;
    for (const auto& k : KEYS)
        if (key == k.name) {
            // Clamp before the cast so huge values cannot overflow.
            double v = std::trunc(value);
            if (v > 1e9) v = 1e9;
            if (v < -1e9) v = -1e9;
            this->*k.field = int(v);
            return true;
        }
    return false;
}

Appearance Appearance::from_map(const std::map<std::string, double>& m) {
    Appearance a;
    // The result of set is ignored, so an unknown key or a non-finite value is skipped and the
    // default stays.
    for (const auto& [k, v] : m) a.set(k, v);
    return a;
}

std::map<std::string, int> Appearance::to_map() const {
    std::map<std::string, int> m;
    for (const auto& k : KEYS) m[k.name] = this->*k.field;
    return m;
}

} // namespace game
