// The HUD's and the minimap's rules, by tables whose failing row names itself.
#include <gtest/gtest.h>
#include <cmath>
#include "art/island.h"
#include "battle/hud_rules.h"
#include "battle/minimap_shapes.h"

using namespace game;
using namespace game::hud_rules;
using plat::vec2;
using plat::vec3;

// Checks the touch, keyboard, flash, ammo and kill feed rules, then the minimap's shape list, by
// calling plain functions with literal values. No test shares state with another. Tables run every
// row under a SCOPED_TRACE, so a failure carries that row's name. The minimap tests fill a
// MinimapInput, turn it into an ordered list of shapes and pick shapes out by kind or by place in
// the list, so reordering that list breaks them. ASSERT guards sizes before indexing, while EXPECT
// lets the remaining checks run.
TEST(HudRules, StickVectorAndSprintThreshold) {
    // The expected vec is the finger's offset divided by an 80 px radius, 60 / 80 = 0.75 and 66 /
    // 80 = 0.825. The 65 and 66 px rows pin the sprint threshold between 0.8125 and 0.825.
    struct Row { const char* name; vec2 finger; vec2 vec; bool sprint; };
    const Row rows[] = {
        {"120 px right: cut to the radius, sprint", {120, 0}, {1, 0}, true},
        {"60 px right: three quarters, walk", {60, 0}, {0.75f, 0}, false},
        {"66 px right: 0.825, sprint", {66, 0}, {0.825f, 0}, true},
        {"65 px right: 0.8125, walk", {65, 0}, {0.8125f, 0}, false},
        {"straight up 200 px: (0, -1)", {0, -200}, {0, -1}, true},
        {"no offset", {0, 0}, {0, 0}, false},
    };
    const vec2 centre(300, 500);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Stick s = stick_at(centre, centre + r.finger);
        EXPECT_NEAR(s.vec.x, r.vec.x, 1e-5f);
        EXPECT_NEAR(s.vec.y, r.vec.y, 1e-5f);
        EXPECT_EQ(s.sprint, r.sprint);
        // The pixel offset d must be cut as well as vec: a finger 200 px up may leave d no longer
        // than the radius.
        EXPECT_LE(glm::length(s.d), JOY_RADIUS + 1e-4f);
    }
}

TEST(HudRules, TouchZones) {
    struct Row { const char* name; float fx, fy; bool joystick; };
    const Row rows[] = {
        {"40 % wide, 50 % high: joystick", 0.40f, 0.50f, true},
        {"43 % wide: camera", 0.43f, 0.50f, false},
        {"40 % wide, 40 % high: camera", 0.40f, 0.40f, false},
        {"bottom left corner: joystick", 0.01f, 0.99f, true},
        {"top right: camera", 0.9f, 0.1f, false},
    };
    // Two widths show that the border is a share of the window and not a pixel column. At 1280 it
    // must lie between 512 and 550 px, at 1600 between 640 and 688, so no fixed column passes
    // both.
    for (vec2 vs : {vec2(1280, 720), vec2(1600, 720)}) {
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.name) + " at width " + std::to_string(int(vs.x)));
            EXPECT_EQ(in_joy_zone(vec2(r.fx * vs.x, r.fy * vs.y), vs), r.joystick);
        }
    }
}

TEST(HudRules, KeyStick) {
    struct Row { const char* name; bool w, a, s, d; vec2 v; };
    // Each part of a unit diagonal is about 0.7071, so walking on two keys is no faster than on
    // one.
    const float k = std::sqrt(0.5f);
    const Row rows[] = {
        {"W walks forward", true, false, false, false, {0, -1}},
        {"S walks back", false, false, true, false, {0, 1}},
        {"A left, D right", false, true, false, false, {-1, 0}},
        {"W and D: unit diagonal", true, false, false, true, {k, -k}},
        {"W and S cancel", true, false, true, false, {0, 0}},
        {"nothing held", false, false, false, false, {0, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        vec2 v = key_stick(r.w, r.a, r.s, r.d);
        EXPECT_NEAR(v.x, r.v.x, 1e-5f);
        EXPECT_NEAR(v.y, r.v.y, 1e-5f);
    }
}

TEST(HudRules, DamageFlash) {
    // The rows fit a start of 0.18 + 0.02 per point of damage, capped at 0.55: 5 gives 0.28, and
    // 20 would give 0.58 and is cut. The fade is a steady 1.1 per second, so 0.28 falls to 0.17 in
    // 0.1 s and 0.55 reaches zero in 0.5 s.
    struct Row { const char* name; float amount; float start; double after; float left; };
    const Row rows[] = {
        {"20 damage starts at the 0.55 cap", 20, 0.55f, 0.0, 0.55f},
        {"20 damage is gone after 0.5 s", 20, 0.55f, 0.5, 0.0f},
        {"5 damage starts at 0.28", 5, 0.28f, 0.0, 0.28f},
        {"5 damage after 0.1 s", 5, 0.28f, 0.1, 0.17f},
        {"the zone's trickle keeps about 0.18", 0.15f, 0.183f, 0.0, 0.183f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        float a = flash_alpha(r.amount);
        EXPECT_NEAR(a, r.start, 1e-5f);
        EXPECT_NEAR(flash_faded(a, r.after), r.left, 1e-5f);
    }
}

// The pulse moves between 0.55 and 1, so the warning dims but doesn't vanish at the low point.
TEST(HudRules, ZonePulse) {
    EXPECT_NEAR(zone_alpha(0.0), 0.55f, 1e-6f);
    EXPECT_NEAR(zone_alpha(plat::PI / 8), 1.0f, 1e-6f);   // |sin 4t| peaks at t = pi/8
    EXPECT_NEAR(zone_alpha(plat::PI / 4), 0.55f, 1e-5f);  // and the period is pi/4
}

TEST(HudRules, AmmoText) {
    // A reload_t above zero hides the count, even with 4 rounds left, but keeps the maximum.
    struct Row { const char* name; float reload_t; int ammo, max; const char* text; };
    const Row rows[] = {
        {"full rifle", 0, 30, 30, "30 / 30"},
        {"rifle reloading", 0.7f, 4, 30, "-- / 30"},
        {"knife", 0, 0, 0, "0 / 0"},
        {"empty shotgun", 0, 0, 8, "0 / 8"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(ammo_text(r.reload_t, r.ammo, r.max), r.text);
    }
}

TEST(HudRules, FeedRowWidths) {
    // Each image is scaled to a row 30 px high with its aspect kept: 400 x 100 becomes 400 * 30 /
    // 100 = 120 wide.
    std::vector<float> w = feed_part_widths({vec2(400, 100), vec2(90, 30), vec2(7, 0)});
    ASSERT_EQ(w.size(), 3u);
    EXPECT_FLOAT_EQ(w[0], 120.0f);
    EXPECT_FLOAT_EQ(w[1], 90.0f);
    EXPECT_FLOAT_EQ(w[2], 210.0f);   // a zero-high image counts as one pixel high
    // The last 30 is a 10 px gap for each of the three parts, the last one included.
    EXPECT_FLOAT_EQ(feed_row_width(w), 120 + 90 + 210 + 30.0f);
    EXPECT_FLOAT_EQ(feed_row_width({}), 0.0f);
}

namespace {
// The pointers refer into the caller's vector, so it must outlive the result and must not grow
// meanwhile. Passing a temporary would leave them dangling.
std::vector<const MinimapShape*> dots(const std::vector<MinimapShape>& shapes) {
    std::vector<const MinimapShape*> out;
    for (auto& s : shapes)
        if (s.kind == MinimapShape::Kind::Circle) out.push_back(&s);
    return out;
}
}

TEST(MinimapShapes, BotDots) {
    // World x runs right and world z runs down, measured from the player. Half the map, 84 px,
    // covers 62 m in the city and 150 m on the island, giving 1.3548 and 0.56 px per metre. So 61
    // m lands at 82.645 px, and the rows on either side of each range pin the cut.
    struct Row { const char* name; bool island; vec3 player, bot; bool drawn; vec2 offset; };
    const Row rows[] = {
        {"city, 61 m east: 82.6 px right", false, {5, 0, -3}, {66, 0, -3}, true, {82.645f, 0}},
        {"city, 63 m east: not drawn", false, {5, 0, -3}, {68, 0, -3}, false, {}},
        {"city, 30 m north: up", false, {0, 0, 0}, {0, 0, -30}, true, {0, -40.645f}},
        {"island, 100 m south: 56 px down", true, {10, 0, 20}, {10, 0, 120}, true, {0, 56}},
        {"island, 149 m west: drawn", true, {0, 0, 0}, {-149, 0, 0}, true, {-83.44f, 0}},
        {"island, 151 m west: not drawn", true, {0, 0, 0}, {-151, 0, 0}, false, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        MinimapInput in;
        in.size = vec2(168, 168);
        in.player = MinimapInput::Centre{r.player, 0.0f};
        in.island = r.island;
        in.bots = {r.bot};
        auto shapes = minimap_shapes(in);
        auto d = dots(shapes);
        ASSERT_EQ(d.size(), r.drawn ? 1u : 0u);
        // Rows that expect no dot stop here, as d[0] doesn't exist for them.
        if (!r.drawn) continue;
        EXPECT_NEAR(d[0]->pts[0].x - 84, r.offset.x, 0.01f);
        EXPECT_NEAR(d[0]->pts[0].y - 84, r.offset.y, 0.01f);
        EXPECT_FLOAT_EQ(d[0]->radius, 3.4f);
    }
}

TEST(MinimapShapes, ViewConeFollowsYaw) {
    // Yaw is in degrees and the screen direction is (-sin yaw, -cos yaw): 90 gives (-1, 0), and
    // 540 gives the same as 180, (0, 1).
    struct Row { const char* name; float yaw; vec2 dir; };
    const Row rows[] = {
        {"yaw 0: straight up", 0, {0, -1}},
        {"yaw 90 (facing -x): left", 90, {-1, 0}},
        {"yaw -90: right", -90, {1, 0}},
        {"yaw 540 (wrapped 180): down", 540, {0, 1}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        MinimapInput in;
        in.size = vec2(168, 168);
        in.player = MinimapInput::Centre{vec3(0), r.yaw};
        auto shapes = minimap_shapes(in);
        // The size is unsigned, so size() - 2 on a shorter list would wrap round to a huge index.
        ASSERT_GE(shapes.size(), 2u);
        const MinimapShape& cone = shapes[shapes.size() - 2];
        const MinimapShape& arrow = shapes.back();
        ASSERT_EQ(cone.pts.size(), 3u);
        vec2 c(84, 84);
        // Averaging the two far corners cancels the cone's sideways spread and leaves only its
        // direction. With L = 52 the midpoint is 48.88 px from the centre.
        vec2 mid = (cone.pts[1] + cone.pts[2]) * 0.5f - c;   // 0.94 L along the facing
        EXPECT_NEAR(mid.x, r.dir.x * 0.94f * 52, 1e-3f);
        EXPECT_NEAR(mid.y, r.dir.y * 0.94f * 52, 1e-3f);
        vec2 tip = arrow.pts[0] - c;
        EXPECT_NEAR(tip.x, r.dir.x * 9, 1e-4f);
        EXPECT_NEAR(tip.y, r.dir.y * 9, 1e-4f);
    }
}

TEST(MinimapShapes, FrameOnlyWithoutPlayerAndNothingWhenEmpty) {
    MinimapInput in;
    in.size = vec2(168, 168);
    // This bot is close enough to be drawn, but without a player there is no centre to measure
    // from, so it must add no dot.
    in.bots = {vec3(1, 0, 1)};
    auto shapes = minimap_shapes(in);
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0].kind, MinimapShape::Kind::Polygon);
    EXPECT_EQ(shapes[1].kind, MinimapShape::Kind::Polyline);
    EXPECT_EQ(shapes[1].pts.size(), shapes[0].pts.size() + 1);   // closed by its first point
    EXPECT_EQ(shapes[1].pts.back(), shapes[1].pts.front());
    EXPECT_FLOAT_EQ(shapes[1].width, 1.4f);
    // One zero side is enough to give an empty list, without even the frame.
    in.size = vec2(0, 168);
    EXPECT_TRUE(minimap_shapes(in).empty());
}

TEST(MinimapShapes, IslandCoastFromTheOrigin) {
    MinimapInput in;
    in.size = vec2(168, 168);
    in.island = true;
    in.player = MinimapInput::Centre{vec3(0), 0};
    auto shapes = minimap_shapes(in);
    // frame, edge, sea, sand, land, cone, arrow
    ASSERT_EQ(shapes.size(), 7u);
    const MinimapShape& sand = shapes[3];
    const MinimapShape& land = shapes[4];
    ASSERT_EQ(sand.pts.size(), 72u);
    ASSERT_EQ(land.pts.size(), 72u);
    for (int i = 0; i < 72; ++i) {
        SCOPED_TRACE("coast point " + std::to_string(i));
        // Points go round in steps of 5 degrees from angle zero, so index i can be compared with
        // the coast radius at the same angle.
        float a = 2 * plat::PI * float(i) / 72;
        float r = Art::_coast_r(a);
        EXPECT_NEAR(glm::length(sand.pts[size_t(i)] - vec2(84)), r * 0.56f, 1e-3f);
        // The land's edge lies 14 m inside the coast, which is 7.84 px at 0.56 px per metre.
        EXPECT_NEAR(glm::length(land.pts[size_t(i)] - vec2(84)), (r - 14) * 0.56f, 1e-3f);
        // the whole island fits in the frame from its middle
        EXPECT_GT(sand.pts[size_t(i)].x, 0);
        EXPECT_LT(sand.pts[size_t(i)].x, 168);
        EXPECT_GT(sand.pts[size_t(i)].y, 0);
        EXPECT_LT(sand.pts[size_t(i)].y, 168);
    }
    // the coast is fixed to the world: a player 50 m east sees it shifted 28 px left
    in.player->pos = vec3(50, 0, 0);
    // The second list has its own vector because sand still refers into the first one.
    auto moved = minimap_shapes(in);
    EXPECT_NEAR(moved[3].pts[0].x, sand.pts[0].x - 28, 1e-3f);
}

TEST(MinimapShapes, PropLayer) {
    // Each rectangle is a corner and a size, followed by a height. The second is 1 m wide, 1.35 px
    // at city scale, and so is raised to 2 px.
    std::vector<PropRect> rects = {
        {{vec2(10, 10), vec2(10, 4)}, 25.0f},    // tall: light
        {{vec2(-1, -1), vec2(1, 1)}, 3.0f},      // small and low: at least 2 px
        {{vec2(100, 0), vec2(4, 4)}, 3.0f},      // 102 m away: skipped
    };
    MinimapInput in;
    in.size = vec2(168, 168);
    in.player = MinimapInput::Centre{vec3(0), 0};
    // The input holds only a pointer, so rects must stay alive until the shapes are built.
    in.rects = &rects;
    std::vector<const MinimapShape*> r;
    auto shapes = minimap_shapes(in);
    for (auto& s : shapes)
        if (s.kind == MinimapShape::Kind::Rect) r.push_back(&s);
    ASSERT_EQ(r.size(), 2u);
    const float s = 84.0f / 62.0f;
    EXPECT_NEAR(r[0]->size.x, 10 * s, 1e-4f);
    // A Rect shape's point is its top left corner, so half the size is added to reach the centre:
    // 10 + 10 / 2 = 15 m east of the player.
    EXPECT_NEAR(r[0]->pts[0].x + r[0]->size.x / 2, 84 + 15 * s, 1e-3f);
    EXPECT_FLOAT_EQ(r[0]->colour.r, 0.5f);
    EXPECT_EQ(r[1]->size, vec2(2, 2));
    EXPECT_FLOAT_EQ(r[1]->colour.r, 0.36f);
}

// Points run clockwise on screen in four groups of seven, one per corner, starting with the top
// right. Indices 0, 7, 14 and 21 each begin an arc, and the straight sides are just the jumps
// between groups.
TEST(MinimapShapes, RoundedOutline) {
    auto pts = _rounded(168, 168, 10);
    ASSERT_EQ(pts.size(), 28u);
    EXPECT_NEAR(pts[0].x, 158, 1e-4f);  EXPECT_NEAR(pts[0].y, 0, 1e-4f);     // top edge, right corner
    EXPECT_NEAR(pts[6].x, 168, 1e-4f);  EXPECT_NEAR(pts[6].y, 10, 1e-4f);
    EXPECT_NEAR(pts[7].x, 168, 1e-4f);  EXPECT_NEAR(pts[7].y, 158, 1e-4f);
    EXPECT_NEAR(pts[14].x, 10, 1e-4f);  EXPECT_NEAR(pts[14].y, 168, 1e-4f);
    EXPECT_NEAR(pts[21].x, 0, 1e-4f);   EXPECT_NEAR(pts[21].y, 10, 1e-4f);
    EXPECT_NEAR(pts[27].x, 10, 1e-4f);  EXPECT_NEAR(pts[27].y, 0, 1e-4f);
    for (vec2 p : pts) {
        EXPECT_GE(p.x, -1e-4f); EXPECT_LE(p.x, 168 + 1e-4f);
        EXPECT_GE(p.y, -1e-4f); EXPECT_LE(p.y, 168 + 1e-4f);
    }
    // An arc of n steps has n + 1 points, so 2 steps give 4 * 3 = 12, and the 28 above come from 6
    // steps.
    EXPECT_EQ(_rounded(50, 20, 3, 2).size(), 12u);
}
