#pragma once
// State of the current run that screens and the match share; never saved.
#include <vector>

namespace game {

// The island's collision height grid (513 x 513 heights, 1 m apart, centred on the origin).
struct TerrainGrid {
    std::vector<float> hd;
    int half = 0;
    int hw = 0;
    bool empty() const { return hd.empty() || hw <= 0; }
};

struct MatchResult {
    bool win = false;
    int kills = 0;
    int coins = 0;
};

} // namespace game
