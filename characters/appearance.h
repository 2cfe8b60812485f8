#pragma once
// The ten small integers that shape one procedural human.
#include <map>
#include <string>

namespace game {

struct Appearance {
    int gender = 0;   // 0 male, 1 female
    int face = 0;     // 0-4
    int eyes = 0;     // iris colour, mod 5
    int hair = 0;     // style and colour, mod 6 (style 5 is bald)
    int color = 0;    // cloth colour, mod 8
    int height = 1;   // 0-2
    int build = 1;    // 0-2
    int walk = 0;     // gait style 0-2
    int outfit = 1;   // 0 sleeveless, 1 shirt, 2 harness
    int skin = 1;     // skin colour, mod 5

    // Keyed access; real values are truncated. Unknown keys: get gives -1, set returns false.
    int get(const std::string& key) const;
    bool set(const std::string& key, double value);
    // Keys that are absent keep their default.
    static Appearance from_map(const std::map<std::string, double>& m);
    std::map<std::string, int> to_map() const;

    bool operator==(const Appearance&) const = default;
};

} // namespace game
