#pragma once
// What the graphics quality of the settings changes: 0 low draws no sun shadows, 1 medium
// draws them into the small shadow map, 2 high into the large one.
namespace game {

struct QualitySettings {
    bool shadows = true;
    int shadow_map_size = 2048;
};

QualitySettings quality_settings(int quality);
// Applies it to the running window's renderer at once.
void apply_quality(int quality);

} // namespace game
