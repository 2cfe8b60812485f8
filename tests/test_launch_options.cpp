/*
 * Two tables drive `parse_launch_options`: a row holds an argument list and the fields expected
 * back, and a loop parses the list and compares. Together the rows fix the parsing rules: a
 * repeated option takes its last well-formed value, and a malformed one leaves the earlier value
 * or the default in place. Rows are parsed independently, so their order carries no meaning.
 */
#include <gtest/gtest.h>
#include "shell/launch_options.h"

using game::parse_launch_options;

TEST(LaunchOptions, Table) {
    // Rows that leave `layers` out expect 3.0 through this member default, which mirrors the
    // parser's own default (row 0 passes no arguments). The two have to change together.
    struct Case { std::vector<std::string> args; std::string shot; bool cine, harness, cold; double dur, dist, layers = 3.0; };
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
        {{"--layers=5", "--layers=2.5"}, "", false, false, false, 0, 6.0, 2.5},  // last wins
        {{"--layers=abc"}, "", false, false, false, 0, 6.0, 3.0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("row " + std::to_string(i));
        auto o = parse_launch_options(c.args);
        EXPECT_EQ(o.shot, c.shot);
        EXPECT_EQ(o.cine, c.cine);
        // A derived answer, not a stored flag: with `--shot=x --cine` the shot name stays "x", yet
        // the harness does not run because `cine` is set.
        EXPECT_EQ(o.runs_harness(), c.harness);
        EXPECT_EQ(o.runs_cold_probe(), c.cold);
        EXPECT_DOUBLE_EQ(o.capture_secs, c.dur);
        EXPECT_DOUBLE_EQ(o.cine_dist, c.dist);
        EXPECT_DOUBLE_EQ(o.layers, c.layers);
    }
}

TEST(LaunchOptions, WindowSizeTable) {
    struct Case { std::vector<std::string> args; int w, h; } cases[] = {
        {{}, 1280, 720},
        {{"--window=1920x1080"}, 1920, 1080},
        {{"--window=1920x1080", "--window=2400x1080"}, 2400, 1080},   // last wins
        {{"--window=1920x1080", "--window=big"}, 1920, 1080},         // malformed: kept
        {{"--window=1920"}, 1280, 720},
        {{"--window=x1080"}, 1280, 720},
        {{"--window=-1920x1080"}, 1280, 720},
        {{"--window=10x10"}, 1280, 720},                              // too small
        {{"--window=99999x1080"}, 1280, 720},                         // too large
        {{"--window=1920x1080x3"}, 1280, 720},
    };
    for (const Case& c : cases) {
        // The last argument names the row. `back()` on an empty vector is undefined, so the row
        // without arguments gets a name of its own.
        SCOPED_TRACE(c.args.empty() ? std::string("none") : c.args.back());
        auto o = parse_launch_options(c.args);
        EXPECT_EQ(o.window_w, c.w);
        EXPECT_EQ(o.window_h, c.h);
    }
}
