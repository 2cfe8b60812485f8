#pragma once

#include <array>
#include <string>
#include <vector>

namespace game {

// Everything that outlasts a run. Field names are the keys of profile.json.
struct PlayerProfile {
    std::string player_name = "KORAV";
    int level = 12;
    int coins = 1250;
    int gems = 48;
    int xp = 340;
    int daily_day = -1;
    int hero_index = 0;
    int quality = 2;
    double sensitivity = 1.0;
    int cam_mode = 0;
    int matches = 0;
    int wins = 0;
    int kills_total = 0;
    int best_kills = 0;
    std::array<int, 5> mission_progress{2, 1, 0, 0, 0};
    std::vector<std::string> owned;
    std::array<int, 5> claimed_missions{0, 0, 0, 0, 0};
    std::array<int, 6> bp_claimed{0, 0, 0, 0, 0, 0};
    int rank_points = 0;
    std::array<int, 7> ladder_pts{620, 580, 540, 500, 460, 420, 380};

    bool operator==(const PlayerProfile&) const = default;
};

inline constexpr const char* GAME_NAME = "zivra";
inline constexpr const char* PROFILE_FILE = "profile.json";

// Compact single-line JSON, keys in the fixed file order.
std::string profile_to_json(const PlayerProfile& p);

// Lenient load over the current values. False (p untouched) when the text is
// not JSON or not an object; anything else merges key by key.
bool profile_from_json_text(const std::string& text, PlayerProfile& p);

// Atomic write: temp file in the same folder, fsync, rename over the target.
// Creates the folder if needed. False on any failure; the old file survives.
bool save_profile_file(const std::string& path, const PlayerProfile& p);

// False with p untouched when the file is missing, unreadable or malformed.
bool load_profile_file(const std::string& path, PlayerProfile& p);

// "$XDG_DATA_HOME/<game>/" when that is set and absolute, else
// "$HOME/.local/share/<game>/". Always ends with '/'.
std::string default_data_dir(const std::string& game_name);

// default_data_dir(GAME_NAME) + "profile.json".
std::string default_profile_path();

}  // namespace game
