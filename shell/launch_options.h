#pragma once
// The command line of normal play and the diagnostic runs. Every argument is looked at in
// turn: an option ending in "=" takes the rest of the argument, the others must match whole,
// and a later argument overrides an earlier one.
#include <string>
#include <vector>

namespace game {

struct LaunchOptions {
    std::string shot;          // "--shot=" capture-mode name; "" is normal play
    bool cine = false;         // "--cine": wins over "--shot="
    double capture_secs = 0.0; // "--duration=", 0 means 60 s
    double cine_dist = 6.0;    // "--camdist="
    double cine_height = 0.95; // "--camh="
    bool no_hud = false;       // "--nohud"
    bool probecold = false;    // "--probecold": only in normal play
    bool noshadow = false;     // "--noshadow"
    double layers = 3.0;       // "--layers=": handed to every island build
    // "--window=WxH": the window's size in pixels (64..8192 each); the UI's design size
    // stays 1280 x 720 and scales to it.
    int window_w = 1280, window_h = 720;

    bool normal_play() const { return !cine && shot.empty(); }
    bool runs_harness() const { return !cine && !shot.empty(); }
    bool runs_cold_probe() const { return probecold && normal_play(); }
};

// A malformed number keeps the option's previous value.
LaunchOptions parse_launch_options(const std::vector<std::string>& args);

} // namespace game
