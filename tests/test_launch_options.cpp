#include <gtest/gtest.h>
#include "shell/launch_options.h"

using game::parse_launch_options;

TEST(LaunchOptions, Table) {
    struct Case { std::vector<std::string> args; std::string shot; bool cine, harness, cold; double dur, dist; };
    const Case cases[] = {
        {{}, "", false, false, false, 0, 6.0},
        {{"--shot=lobby"}, "lobby", false, true, false, 0, 6.0},
        {{"--shot=a", "--shot=b"}, "b", false, true, false, 0, 6.0},       // last wins
        {{"--shot="}, "", false, false, false, 0, 6.0},                      // empty name: normal play
        {{"--shot=x", "--cine"}, "x", true, false, false, 0, 6.0},           // cine wins
        {{"--probecold"}, "", false, false, true, 0, 6.0},
        {{"--probecold", "--shot=map"}, "map", false, true, false, 0, 6.0},  // no cold run with a mode
        {{"--duration=1", "--camdist=3.5"}, "", false, false, false, 1, 3.5},
        {{"--duration=abc", "--camdist=", "--camdist=nan"}, "", false, false, false, 0, 6.0}, // malformed: kept
        {{"--cinematic", "--shotx=1"}, "", false, false, false, 0, 6.0},    // whole-argument options only
    };
    for (const auto& c : cases) {
        auto o = parse_launch_options(c.args);
        EXPECT_EQ(o.shot, c.shot);
        EXPECT_EQ(o.cine, c.cine);
        EXPECT_EQ(o.runs_harness(), c.harness);
        EXPECT_EQ(o.runs_cold_probe(), c.cold);
        EXPECT_DOUBLE_EQ(o.capture_secs, c.dur);
        EXPECT_DOUBLE_EQ(o.cine_dist, c.dist);
    }
}
