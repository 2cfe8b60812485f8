// The lobby's pure numbers: its design scale, the scales it lays out at, the daily countdown.
#include <gtest/gtest.h>
#include "screens/lobby_layout.h"

using namespace game;

TEST(LobbyLayout, DesignScaleTable) {
    struct Case { float w, h, us; } cases[] = {
        {1280, 720, 1280.0f / 720.0f}, {1920, 1080, 1280.0f / 720.0f}, {2400, 1080, 2400.0f / 1080.0f},
        {640, 360, 1280.0f / 720.0f},  {1024, 768, 1280.0f / 720.0f},  {0, 0, 1.0f}, {-5, 720, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        EXPECT_NEAR(lobby_design_scale(c.w, c.h), c.us, 1e-4f);
    }
}

TEST(LobbyLayout, ScalesFitTheCanvasAndNeverExceedTheDesignScale) {
    struct Case { float w, h; plat::vec2 canvas; } cases[] = {
        {1280, 720, {1280, 720}}, {1920, 1080, {1280, 720}}, {2400, 1080, {1600, 720}}, {1024, 768, {1280, 960}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        const LobbyScales s = lobby_scales(c.w, c.h, c.canvas);
        EXPECT_LE(s.screen, s.design);
        EXPECT_LE(s.modal, s.design);
        // The right column (566 units above the bottom) stays under the 72-unit top bar...
        EXPECT_LE((566 + 72) * s.screen, c.canvas.y);
        // ...clear of the hero in the middle, its menus right of 700 screen pixels.
        EXPECT_GE(c.canvas.x - 720 * s.screen, c.canvas.x / 2 + 63.99f);
        if (c.w >= 1280) {
            EXPECT_GT((c.canvas.x - 696 * s.screen) * c.w / c.canvas.x, 700);
        }
        // The tallest modal card (720 units) fits with room above and below.
        EXPECT_LT(720 * s.modal, c.canvas.y);
    }
    const LobbyScales hd = lobby_scales(1920, 1080, {1280, 720});
    const LobbyScales sd = lobby_scales(1280, 720, {1280, 720});
    EXPECT_FLOAT_EQ(hd.screen, sd.screen);   // same canvas, same layout
    EXPECT_FLOAT_EQ(hd.modal, sd.modal);
}

TEST(LobbyLayout, DailyCountdownTable) {
    struct Case { int h, m, s; const char* text; } cases[] = {
        {23, 59, 59, "00:00:01"}, {0, 0, 0, "24:00:00"}, {12, 0, 0, "12:00:00"}, {0, 0, 1, "23:59:59"}, {13, 45, 30, "10:14:30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(daily_countdown(c.h, c.m, c.s), c.text);
    }
}
