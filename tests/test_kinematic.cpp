// Character bodies in the scene tree: moving by sliding, the floor snap, layers and rays.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/physics_nodes.h"
#include "platform/scene_tree.h"

using plat::CharacterBody3D;
using plat::Node3D;
using plat::StaticBody3D;
using plat::vec3;

namespace {

// One physics step. Speeds below are in m/s, so 9 m/s covers 0.15 m in a step.
constexpr float kDt = 1.0f / 60.0f;
// The radius both shapes share, so the limits in the checks are set from it: a wall face at x =
// 1.5 stops the body's axis at 1.5 - 0.34 = 1.16.
constexpr float kR = 0.34f;
constexpr float kPi = 3.14159265f;

// The actors' two colliders: the player's cylinder and the bot's capsule.
void shape_as(CharacterBody3D* b, CharacterBody3D::Shape s) {
    b->shape = s;
    b->radius = kR;
    b->height = 1.7f;
    // The height is the whole height, end to end, so the bottom lies at the centre height less
    // 0.85: 0.1411 over the origin for the cylinder, 0.05 for the capsule. Rows are placed and
    // checked by that bottom, so either shape can run them.
    b->center_height = s == CharacterBody3D::Shape::Cylinder ? 0.9911f : 0.9f;
}

// Takes half extents, not full sizes. The transform goes into the box while the body itself stays
// at the parent's origin. The parent owns the body; the returned pointer is borrowed and ends with
// it.
StaticBody3D* add_box(Node3D* parent, const glm::mat4& xform, vec3 half, const std::string& name = "Box") {
    auto b = std::make_unique<StaticBody3D>(name);
    b->boxes.push_back({xform, half});
    return parent->add_child(std::move(b));
}

glm::mat4 at(vec3 p) { return glm::translate(glm::mat4(1.0f), p); }

// A slab whose top face is the plane y = y0 + tan(deg) * (x - x0), 60 m long.
StaticBody3D* slope(Node3D* parent, float deg, float x0, float y0, const std::string& name = "Slope") {
    float a = glm::radians(deg);
    // The slab's upward normal. The box's centre is sunk half the thickness along it, so that the
    // top face, not the middle, runs through (x0, y0). At 30 degrees n is (-0.5, 0.87), which puts
    // the centre at (x0 + 0.25, y0 - 0.43). A negative angle falls toward +x.
    vec3 n(-std::sin(a), std::cos(a), 0.0f);
    glm::mat4 m = at(vec3(x0, y0, 0.0f) - 0.5f * n) * glm::rotate(glm::mat4(1.0f), a, {0, 0, 1});
    return add_box(parent, m, {30.0f, 0.5f, 20.0f}, name);
}

// An n x n height field sloping along x by deg, height 0 at x = 0.
StaticBody3D* field_slope(Node3D* parent, float deg, int n = 81) {
    // Heights are stored row by row, j * n + i, and depend on i alone. The middle sample is the
    // zero: with n = 81 that is i = 40, and i = 0 holds -40 * k. An odd n keeps a sample exactly
    // there.
    auto b = std::make_unique<StaticBody3D>("Field");
    b->height.width = b->height.depth = n;
    b->height.heights.resize(size_t(n) * n);
    float k = std::tan(glm::radians(deg));
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) b->height.heights[size_t(j) * n + i] = k * (i - 0.5f * (n - 1));
    return parent->add_child(std::move(b));
}

// The box is centred half its thickness under `top`, so `top` is the walking surface.
StaticBody3D* flat_floor(Node3D* parent, float top = 0.0f) {
    return add_box(parent, at({0, top - 0.5f, 0}), {40, 0.5f, 40}, "Floor");
}

// What the body reports after one move. The position is the body's origin, not its bottom, so
// compare heights through Scene::bottom.
struct Step {
    vec3 pos{0.0f}, vel{0.0f}, floor_normal{0.0f};
    bool on_floor = false;
    std::vector<plat::SlideContact> contacts;
};

// Row's functions take a Scene by reference, so the name is needed ahead of the definition.
struct Scene;

// One row: geometry, a start, what the body is told each step, and what must hold.
struct Row {
    // Rows are filled by position in braces, so the order of these fields matters. The starting
    // velocity stands last with a default, which lets a row leave it out.
    std::string name;
    std::function<void(Scene&)> build;
    // Where the body's bottom starts, not its origin; the test takes the offset off when it places
    // the body.
    vec3 start;
    int steps;
    std::function<vec3(int)> walk;  // velocity asked for at each step: x and z, and y for a jump
    std::function<void(Scene&, const std::vector<Step>&)> check;
    vec3 v0{0.0f};                  // velocity at the start
};

struct Scene {
    // Must stay ahead of `root`, whose initialiser reads it. The tree owns all the nodes the plain
    // pointers here refer to, and they end with it.
    std::unique_ptr<plat::SceneTree> tree = std::make_unique<plat::SceneTree>();
    Node3D* root = tree->root()->add<Node3D>("World");
    CharacterBody3D* body = nullptr;
    StaticBody3D* named = nullptr;  // the geometry a check looks at
    CharacterBody3D* other = nullptr;
    // Origin to lowest point: a cylinder whose origin is at y = -0.1411 has its bottom at 0.
    float bottom(const Step& s) const { return s.pos.y + body->bottom_offset(); }
};

std::function<vec3(int)> walking(vec3 v) { return [v](int) { return v; }; }
// Still for `settle` steps, then walking.
std::function<vec3(int)> after(int settle, vec3 v) {
    return [settle, v](int i) { return i < settle ? vec3(0.0f) : v; };
}

// The actors' step: the floor hold or gravity, then the move; stop on slopes when standing.
std::vector<Step> run(Scene& s, const Row& r) {
    // Returns one Step for each step of the row, so the checks may index by step number and use
    // back() as the end state.
    std::vector<Step> out;
    s.body->velocity = r.v0;
    for (int i = 0; i < r.steps; ++i) {
        vec3 w = r.walk(i);
        // Starts from the velocity the last move left. The asked x and z replace it outright,
        // while y is carried on, so that falls build up speed and a wall's effect on x does not
        // last into the next step.
        vec3 v = s.body->velocity;
        v.x = w.x;
        v.z = w.z;
        if (w.y > 0.0f) v.y = w.y;  // a jump, as the HUD writes it
        // The floor flag here comes from the previous move, so a fresh body gets gravity on its
        // first step. The v.y test lets a jump through: at 5.4 m/s it skips the hold and leaves
        // the step's gravity with 5.4 - 0.3 = 5.1.
        if (s.body->is_on_floor() && v.y <= 0.0f) v.y = -1.0f;
        else v.y -= 18.0f * kDt;
        s.body->velocity = v;
        // Must be set before the move, which reads it. A jump counts as asking to move, since the
        // length includes y.
        s.body->floor_stop_on_slope = glm::length(w) < 0.01f;
        s.body->move_and_slide(kDt);
        // Read after the move, so the velocity is the one the slide left and the contacts belong
        // to this step alone.
        out.push_back({s.body->global_position(), s.body->velocity, s.body->get_floor_normal(), s.body->is_on_floor(),
                       s.body->get_slide_contacts()});
    }
    return out;
}

// Compares by identity, not by name, and looks at one step's contacts; a touch in an earlier step
// does not count.
bool touched(const Step& st, const plat::Object* o) {
    for (const auto& c : st.contacts)
        if (c.collider.get() == o) return true;
    return false;
}

// Every step from `from` on had floor contact; the first that did not is named.
void floor_every_step(const std::vector<Step>& t, int from) {
    for (int i = from; i < int(t.size()); ++i)
        if (!t[i].on_floor) {
            // Returns after the first loss, so one lost floor gives one message and not one for
            // each later step. The failure is not fatal: the row's further checks still run.
            ADD_FAILURE() << "lost the floor at step " << i << " x=" << t[i].pos.x << " y=" << t[i].pos.y;
            return;
        }
}

// The body's lowest point stays on the surface (within `above` over it).
void rides(const Scene& s, const std::vector<Step>& t, int from, const std::function<float(float)>& surface,
           float above) {
    // The gap is taken under the body's axis. A flat-bottomed cylinder rests on its uphill edge,
    // so on a slope its axis stands kR * |k| over the plane: 0.34 * 0.4663 = 0.16 m at 25 degrees.
    // Callers pass that plus 0.02 as `above`; the rounded capsule rests lower and fits within it
    // too.
    for (int i = from; i < int(t.size()); ++i) {
        float gap = s.bottom(t[i]) - surface(t[i].pos.x);
        if (gap < -0.01f || gap > above) {
            ADD_FAILURE() << "gap " << gap << " to the surface at step " << i << " x=" << t[i].pos.x;
            return;
        }
    }
}

std::function<float(float)> plane(float k) {
    return [k](float x) { return k * x; };
}

std::vector<Row> slope_rows() {
    std::vector<Row> rows;
    // Down slopes at a sprint: about 9 m/s drops up to 7 cm a step on 25 degrees, far more
    // than the -1 m/s floor hold covers.
    for (float deg : {8.0f, 16.0f, 25.0f}) {
        // Negative, as the ground falls toward +x. The start at x = -6 is therefore above zero: at
        // 25 degrees the surface there is 2.80, and the bottom starts 0.16 + 0.05 over it, just
        // clear of the uphill edge.
        float k = -std::tan(glm::radians(deg));
        rows.push_back({"box slope of " + std::to_string(int(deg)) + " degrees walked down at a sprint keeps the floor",
                        [deg](Scene& s) { slope(s.root, -deg, 0.0f, 0.0f); }, {-6.0f, -6.0f * k + kR * std::fabs(k) + 0.05f, 0.0f}, 80,
                        after(20, {9, 0, 0}),
                        [k](Scene& s, const std::vector<Step>& t) {
                            // The first ten steps are for landing. The cylinder drops 0.05 m, but
                            // the capsule at 25 degrees about 0.17 m, which takes some 8 steps
                            // under 18 m/s2.
                            floor_every_step(t, 10);
                            rides(s, t, 10, plane(k), kR * std::fabs(k) + 0.02f);
                            // 60 walking steps at 9 m/s are 9 m, from -6 to about 3; a body that
                            // was slowed or stuck falls short of 2.
                            EXPECT_GT(t.back().pos.x, 2.0f);
                        }});
    }
    // The same walk over a height field in place of a box. The walk is 80 steps of 0.15 m, so
    // about 12 m from -20 to -8, and -9 leaves some slack.
    rows.push_back({"height-field slope of 25 degrees walked down at a sprint keeps the floor",
                    [](Scene& s) { field_slope(s.root, -25.0f); }, {-20.0f, 20.0f * 0.4663f + 0.2f, 0.3f}, 100,
                    after(20, {9, 0, 0}),
                    [](Scene& s, const std::vector<Step>& t) {
                        floor_every_step(t, 10);
                        rides(s, t, 10, plane(-0.4663f), kR * 0.4663f + 0.02f);
                        EXPECT_GT(t.back().pos.x, -9.0f);
                    }});
    rows.push_back({"placed 0.2 m into a height field it comes out onto it",
                    [](Scene& s) { field_slope(s.root, 11.0f); }, {2.0f, 2.0f * 0.1944f - 0.2f, 0.3f}, 20,
                    walking({0, 0, 0}),
                    [](Scene& s, const std::vector<Step>& t) {
                        floor_every_step(t, 1);
                        // Checked from step 0: the very first move has to bring it up to the
                        // surface, while the floor flag gets one step more.
                        rides(s, t, 0, plane(0.1944f), kR * 0.1944f + 0.02f);
                    }});
    rows.push_back({"height-field slope of 11 degrees climbs at a walk",
                    [](Scene& s) { field_slope(s.root, 11.0f); }, {-10.0f, -10.0f * 0.1944f + 0.3f, 0.3f}, 150,
                    after(30, {3, 0, 0}),
                    [](Scene& s, const std::vector<Step>& t) {
                        floor_every_step(t, 30);
                        rides(s, t, 30, plane(0.1944f), kR * 0.1944f + 0.02f);
                        // 120 walking steps at 3 m/s are 6 m; 5.5 of them must be made uphill.
                        EXPECT_GT(t.back().pos.x, -10.0f + 5.5f);
                        EXPECT_NEAR(t.back().floor_normal.x, -std::sin(glm::radians(11.0f)), 0.01f);
                        ASSERT_FALSE(t.back().contacts.empty());
                        // Contact points are in world space, so each must lie on the sloping plane
                        // itself.
                        for (const auto& c : t.back().contacts)  // on the ground, under the body
                            EXPECT_NEAR(c.position.y, 0.1944f * c.position.x, 0.01f);
                    }});
    return rows;
}

std::vector<Row> rows() {
    // Holds the whole table, with the slope rows added at the end. An ASSERT in a check leaves
    // just that check, so the rows after it still run.
    std::vector<Row> rows;
    rows.push_back({"into a wall stops and slides along it",
                    [](Scene& s) {
                        flat_floor(s.root);
                        s.named = add_box(s.root, at({2, 1, 0}), {0.5f, 3, 20}, "Wall");  // face at x = 1.5
                    },
                    {0, 0.003f, 0}, 60, walking({4, 0, 3}),
                    [](Scene& s, const std::vector<Step>& t) {
                        floor_every_step(t, 1);
                        bool wall = false;
                        for (const Step& st : t) {
                            // The axis may come no nearer than a radius to the face, 1.16, with a
                            // millimetre for rounding. Tested at each step, so a brief push into
                            // the wall is caught too.
                            ASSERT_LE(st.pos.x, 1.5f - kR + 1e-3f);
                            for (const auto& c : st.contacts)
                                if (c.collider.get() == s.named) {
                                    // Noted at whichever step touches the wall, and tested after
                                    // the loop, so that the normal check cannot pass by never
                                    // having run.
                                    wall = true;
                                    EXPECT_LT(c.normal.x, -0.99f);
                                }
                        }
                        EXPECT_TRUE(wall);
                        EXPECT_GT(t.back().pos.x, 1.5f - kR - 0.02f);
                        // 60 steps at 3 m/s are 3 m when nothing is lost to the wall.
                        EXPECT_GT(t.back().pos.z, 2.8f);  // kept its speed along the wall
                        // The row asks for 4 m/s into the wall at each step; the slide must have
                        // taken all of it out again.
                        EXPECT_NEAR(t.back().vel.x, 0.0f, 1e-3f);
                        EXPECT_NEAR(s.bottom(t.back()), 0.0f, 0.01f);
                    }});
    rows.push_back({"up a ramp under the slope limit climbs",
                    [](Scene& s) {
                        flat_floor(s.root);
                        s.named = slope(s.root, 20.0f, 1.0f, 0.0f, "Ramp");
                    },
                    {-1, 0.003f, 0}, 120, walking({4, 0, 0}),
                    [](Scene& s, const std::vector<Step>& t) {
                        floor_every_step(t, 1);
                        float k = std::tan(glm::radians(20.0f));
                        // The slab also runs on below the floor for x < 1, so the surface to ride
                        // is the higher of the two: 0 up to the foot, then the ramp.
                        rides(s, t, 1, [k](float x) { return std::max(0.0f, k * (x - 1.0f)); }, kR * k + 0.02f);
                        // At 4 m/s for 2 s it could reach about x = 7; the bound asks for the
                        // ramp's height at x = 5, about 1.46 m.
                        EXPECT_GT(s.bottom(t.back()), k * 4.0f);  // well up the ramp
                        EXPECT_NEAR(t.back().floor_normal.x, -std::sin(glm::radians(20.0f)), 0.01f);
                        EXPECT_TRUE(touched(t.back(), s.named));
                    }});
    rows.push_back({"steeper than the limit is not climbed and, let go, does not slide back",
                    [](Scene& s) {
                        flat_floor(s.root);
                        // With no stop it would be 4 m further on after the 60 steps of pushing,
                        // well past the foot at x = 1.
                        slope(s.root, 60.0f, 1.0f, 0.0f, "Cliff");
                    },
                    {-1, 0.003f, 0}, 120, [](int i) { return i < 60 ? vec3(5, 0, 0) : vec3(0.0f); },
                    [](Scene& s, const std::vector<Step>& t) {
                        floor_every_step(t, 1);
                        for (const Step& st : t) ASSERT_LT(s.bottom(st), 0.05f) << "climbed";
                        EXPECT_LT(t[59].pos.x, 1.0f);
                        // Pushing ends with step 59. Comparing from step 61 gives the body a step
                        // to come to rest and then allows no drift.
                        EXPECT_NEAR(t.back().pos.x, t[61].pos.x, 1e-3f);
                        EXPECT_NEAR(t.back().pos.y, t[61].pos.y, 1e-3f);
                    }});
    rows.push_back({"at rest on a slope within the limit, stop-on-slope holds it",
                    [](Scene& s) { slope(s.root, 30.0f, 0.0f, 0.0f); }, {0, 0.3f, 0}, 150, walking({0, 0, 0}),
                    [](Scene&, const std::vector<Step>& t) {
                        // The first 30 steps are for the 0.3 m drop. After that the 1 m/s floor
                        // hold keeps pressing straight down, which on 30 degrees would turn into a
                        // creep of 0.5 m/s downhill if the move did not stop it.
                        floor_every_step(t, 30);
                        EXPECT_NEAR(t.back().pos.x, t[30].pos.x, 1e-3f);
                        EXPECT_NEAR(t.back().pos.y, t[30].pos.y, 1e-3f);
                    }});
    rows.push_back({"a step of 0.3 m down at a sprint keeps the floor",
                    [](Scene& s) {
                        add_box(s.root, at({-10, -0.2f, 0}), {10, 0.5f, 20}, "Upper");  // top 0.3, edge at x = 0
                        add_box(s.root, at({10, -0.5f, 0}), {10, 0.5f, 20}, "Lower");   // top 0
                    },
                    {-4, 0.32f, 0}, 70, after(10, {9, 0, 0}),
                    [](Scene& s, const std::vector<Step>& t) {
                        // The 0.02 m drop at the start is made up on the third step: 0.005, 0.015,
                        // then 0.03 m fallen.
                        floor_every_step(t, 2);
                        for (int i = 0; i < int(t.size()); ++i) {
                            float surface = t[i].pos.x < 0.0f ? 0.3f : 0.0f;
                            ASSERT_GT(s.bottom(t[i]), surface - 0.01f) << "sank at step " << i;
                            // Just past the edge the body may still be resting on the upper box,
                            // so the lower floor is demanded once the whole radius is clear of x =
                            // 0.
                            if (t[i].pos.x > kR + 0.05f) {
                                ASSERT_LT(s.bottom(t[i]), 0.02f) << "hovers at step " << i;
                            }
                        }
                        EXPECT_GT(t.back().pos.x, 3.0f);
                    }});
    rows.push_back({"a jump is not held down by the snap",
                    [](Scene& s) { flat_floor(s.root); }, {0, 0.003f, 0}, 80,
                    [](int i) { return i == 10 ? vec3(0, 5.4f, 0) : vec3(0.0f); },
                    [](Scene& s, const std::vector<Step>& t) {
                        float peak = 0.0f;
                        for (const Step& st : t) peak = std::max(peak, s.bottom(st));
                        // The smooth formula gives 5.4 * 5.4 / 36 = 0.81. Stepping takes gravity
                        // off first, 5.1 + 4.8 + ... + 0.3 over 60, about 0.77, so the tolerance
                        // has to cover that difference.
                        EXPECT_NEAR(peak, 0.81f, 0.05f);  // 5.4 m/s under 18 m/s2
                        EXPECT_TRUE(t[9].on_floor);
                        // The jump is asked for at step 10, and that same move must already leave
                        // the floor; a snap that ignored upward speed would pull it back.
                        EXPECT_FALSE(t[10].on_floor);
                        EXPECT_TRUE(t.back().on_floor);
                    }});
    rows.push_back({"off a ledge higher than the snap it falls",
                    [](Scene& s) {
                        add_box(s.root, at({-10, 0.5f, 0}), {10, 0.5f, 20}, "Ledge");  // top 1.0, edge at x = 0
                        flat_floor(s.root);
                    },
                    {-2, 1.003f, 0}, 60, walking({5, 0, 0}),
                    [](Scene& s, const std::vector<Step>& t) {
                        int airborne = 0;
                        for (const Step& st : t) airborne += !st.on_floor;
                        // A fall of 1 m takes about a third of a second, some 20 steps; more than
                        // 5 shows it fell and was not snapped down.
                        EXPECT_GT(airborne, 5);
                        EXPECT_TRUE(t.back().on_floor);
                        EXPECT_NEAR(s.bottom(t.back()), 0.0f, 0.01f);
                    }});
    rows.push_back({"landing from a fall reports the floor",
                    [](Scene& s) { s.named = flat_floor(s.root); }, {0, 3, 0}, 90, walking({0, 0, 0}),
                    [](Scene& s, const std::vector<Step>& t) {
                        int land = -1;
                        for (int i = 0; i < int(t.size()) && land < 0; ++i)
                            if (t[i].on_floor) land = i;
                        // 3 m under 18 m/s2 take about 0.58 s, some 35 steps. This also guards the
                        // index below when it never landed and `land` is still -1.
                        ASSERT_GT(land, 5);  // fell first
                        for (int i = land; i < int(t.size()); ++i) ASSERT_TRUE(t[i].on_floor) << i;
                        const Step& l = t[land];
                        EXPECT_NEAR(l.floor_normal.y, 1.0f, 1e-3f);
                        EXPECT_TRUE(touched(l, s.named));
                        EXPECT_GE(s.bottom(l), 0.0f);
                        EXPECT_LT(s.bottom(l), 0.01f);
                        // The landing move itself must take out the fall speed, not the step after
                        // it.
                        EXPECT_NEAR(l.vel.y, 0.0f, 1e-3f);
                        EXPECT_NEAR(s.bottom(t.back()), 0.0f, 0.01f);
                    }});
    rows.push_back({"into the corner of two walls does not tunnel",
                    [](Scene& s) {
                        flat_floor(s.root);
                        add_box(s.root, at({2, 1, 0}), {0.5f, 3, 20}, "WallX");  // face x = 1.5
                        add_box(s.root, at({0, 1, 2}), {20, 3, 0.5f}, "WallZ");  // face z = 1.5
                    },
                    {0, 0.003f, 0}, 120, walking({6, 0, 6}),
                    [](Scene&, const std::vector<Step>& t) {
                        for (const Step& st : t) {
                            // Sliding off one wall pushes into the other, so both limits have to
                            // hold in the same step.
                            ASSERT_LE(st.pos.x, 1.5f - kR + 1e-3f);
                            ASSERT_LE(st.pos.z, 1.5f - kR + 1e-3f);
                        }
                        EXPECT_GT(t.back().pos.x, 1.5f - kR - 0.02f);
                        EXPECT_GT(t.back().pos.z, 1.5f - kR - 0.02f);
                    }});
    rows.push_back({"into a narrow corner at a sprint does not tunnel",
                    [](Scene& s) {
                        flat_floor(s.root);
                        // Two walls meeting at (3, 0) at 25 degrees either side of the path.
                        for (float sign : {1.0f, -1.0f}) {
                            float th = glm::radians(25.0f);
                            // `u` runs from the meeting point back along the wall, `out` points
                            // away from the path. The box's centre lies 4.5 m along with a half
                            // length of 5, so each wall reaches 0.5 m past the meeting point and
                            // leaves no gap there.
                            vec3 u(-std::cos(th), 0, sign * std::sin(th)), out(std::sin(th), 0, sign * std::cos(th));
                            // The half-thickness offset along `out` puts the inner face, not the
                            // box's middle, on the line through (3, 0).
                            glm::mat4 m = at(vec3(3, 1, 0) + u * 4.5f + out * 0.5f) *
                                          glm::rotate(glm::mat4(1.0f), kPi + sign * th, {0, 1, 0});
                            add_box(s.root, m, {5, 3, 0.5f}, "Vee");
                        }
                    },
                    {-2, 0.003f, 0}, 120, walking({9, 0, 0}),
                    [](Scene&, const std::vector<Step>& t) {
                        float th = glm::radians(25.0f);
                        for (const Step& st : t) {
                            // Distances from the body's axis to the two inner faces. The nearer
                            // one must never be less than the radius.
                            float d1 = (3 - st.pos.x) * std::sin(th) - st.pos.z * std::cos(th);
                            float d2 = (3 - st.pos.x) * std::sin(th) + st.pos.z * std::cos(th);
                            ASSERT_GE(std::min(d1, d2), kR - 1e-3f) << "x=" << st.pos.x << " z=" << st.pos.z;
                        }
                        // On the centre line both distances are (3 - x) * sin(25), so the body
                        // fits up to x = 3 - 0.34 / 0.4226 = 2.20. Stopping much earlier would
                        // mean it caught on one wall.
                        EXPECT_GT(t.back().pos.x, 3.0f - kR / std::sin(th) - 0.05f);  // went all the way in
                    }});
    rows.push_back({"at 60 m/s does not pass a box 0.1 m thin",
                    [](Scene& s) {
                        flat_floor(s.root);
                        // At 60 m/s a step is 1 m, ten times the box's thickness, so testing just
                        // the end positions would miss it.
                        s.named = add_box(s.root, at({2, 1, 0}), {0.05f, 3, 5}, "Thin");  // face x = 1.95
                    },
                    {-10, 0.003f, 0}, 40, walking({60, 0, 0}),
                    [](Scene& s, const std::vector<Step>& t) {
                        for (const Step& st : t) ASSERT_LE(st.pos.x, 1.95f - kR + 1e-3f);
                        EXPECT_TRUE(touched(t.back(), s.named));
                    }});
    // Starts 20 m up, already at the speed given last in the row; the run carries y on, so it
    // reaches the floor moving more than a metre a step.
    rows.push_back({"falling at 60 m/s does not pass a floor 0.1 m thin",
                    [](Scene& s) { s.named = add_box(s.root, at({0, -0.05f, 0}), {5, 0.05f, 5}, "Thin"); },
                    {0, 20, 0}, 40, walking({0, 0, 0}),
                    [](Scene& s, const std::vector<Step>& t) {
                        for (const Step& st : t) ASSERT_GE(s.bottom(st), -1e-3f);
                        EXPECT_TRUE(t.back().on_floor);
                        EXPECT_LT(s.bottom(t.back()), 0.01f);
                    },
                    {0, -60, 0}});
    rows.push_back({"another character body is an obstacle it does not push",
                    [](Scene& s) {
                        flat_floor(s.root);
                        auto o = std::make_unique<CharacterBody3D>("Other");
                        shape_as(o.get(), CharacterBody3D::Shape::Capsule);
                        o->set_position({2, 0.0f, 0});
                        s.other = s.root->add_child(std::move(o));
                    },
                    {0, 0.003f, 0}, 60, walking({5, 0, 0}),
                    [](Scene& s, const std::vector<Step>& t) {
                        // Two radii apart, so the mover's axis stops at 2 - 0.68 = 1.32.
                        for (const Step& st : t) ASSERT_LE(st.pos.x, 2.0f - 2 * kR + 1e-3f);
                        EXPECT_TRUE(touched(t.back(), s.other));
                        // Exact on purpose: the other body is never moved itself, so the slightest
                        // change would come from the mover.
                        EXPECT_EQ(s.other->global_position(), vec3(2, 0, 0));
                    }});
    for (Row& r : slope_rows()) rows.push_back(std::move(r));
    return rows;
}

} // namespace

TEST(CharacterBody, MovesTable) {
    for (auto shape : {CharacterBody3D::Shape::Cylinder, CharacterBody3D::Shape::Capsule}) {
        for (const Row& r : rows()) {
            SCOPED_TRACE(r.name + (shape == CharacterBody3D::Shape::Cylinder ? " (cylinder)" : " (capsule)"));
            // A new scene for each row and shape, so no geometry or body is left over from the one
            // before.
            Scene s;
            r.build(s);
            auto b = std::make_unique<CharacterBody3D>("Mover");
            // The shape must be set before the placing, since the bottom offset is worked out from
            // it.
            shape_as(b.get(), shape);
            // Rows give where the body's bottom starts; the origin lies below or above it.
            b->set_position(r.start - vec3(0, b->bottom_offset(), 0));
            // Has to be in the tree before the run: outside it a move does nothing.
            s.body = s.root->add_child(std::move(b));
            r.check(s, run(s, r));
        }
    }
}

// The actors ease their speed toward the wanted one from the velocity the last move left, and
// are held down at 1 m/s on the floor: up and down a slope they keep to their walking speed.
TEST(CharacterBody, EasedWalkKeepsItsSpeedUpAndDownSlopes) {
    constexpr float kWant = 1.5f;
    for (auto shape : {CharacterBody3D::Shape::Cylinder, CharacterBody3D::Shape::Capsule})
        for (float deg : {8.0f, 15.0f, 25.0f})
            for (float dir : {1.0f, -1.0f}) {
                SCOPED_TRACE(std::to_string(int(deg)) + " degrees " + (dir > 0 ? "up" : "down") +
                             (shape == CharacterBody3D::Shape::Cylinder ? " (cylinder)" : " (capsule)"));
                Scene s;
                field_slope(s.root, deg);
                auto b = std::make_unique<CharacterBody3D>("Mover");
                shape_as(b.get(), shape);
                const float k = std::tan(glm::radians(deg)), x0 = -8.0f * dir;
                // Starts 8 m behind x = 0 in the walking direction, at the height where a
                // cylinder's uphill edge clears the slope by 0.02 m.
                b->set_position(vec3(x0, k * x0 + kR * k + 0.02f - b->bottom_offset(), 0.3f));
                s.body = s.root->add_child(std::move(b));
                float x_at_1s = 0.0f;
                for (int i = 0; i < 120; ++i) {
                    vec3 v = s.body->velocity;
                    // Closes a fifth of the gap each step, from what the slide left. A loss in
                    // each move would therefore add up: if moves on 25 degrees kept just cos2 =
                    // 0.82 of the x speed, it would settle near 0.72 m/s and not 1.5.
                    v.x += (dir * kWant - v.x) * 0.2f;
                    v.z += (0.0f - v.z) * 0.2f;
                    v.y = s.body->is_on_floor() && v.y <= 0.0f ? -1.0f : v.y - 18.0f * kDt;
                    s.body->velocity = v;
                    s.body->move_and_slide(kDt);
                    // Step 59 ends the first second. The speed is measured from there, leaving out
                    // the landing and the easing up to speed.
                    if (i == 59) x_at_1s = s.body->global_position().x;
                }
                const float speed = dir * (s.body->global_position().x - x_at_1s);  // over the second second
                EXPECT_GT(speed, 0.85f * kWant);
                EXPECT_LT(speed, 1.05f * kWant);
                EXPECT_TRUE(s.body->is_on_floor());
            }
}

TEST(CharacterBody, RaysLayersAndLifecycle) {
    Scene s;
    flat_floor(s.root);
    auto made = std::make_unique<CharacterBody3D>("Actor");
    shape_as(made.get(), CharacterBody3D::Shape::Cylinder);
    EXPECT_NEAR(made->bottom_offset(), 0.1411f, 1e-6f);  // the player's 0.1411
    EXPECT_FALSE(made->move_and_slide(kDt));                   // outside the tree: nothing to move
    EXPECT_FALSE(made->is_on_floor());
    made->set_position({0, -made->bottom_offset(), 0});
    // Counted with the floor in and the actor still outside, so the later counts show the actors
    // alone.
    int before = plat::physics_world().body_count();
    CharacterBody3D* a = s.root->add_child(std::move(made));
    EXPECT_EQ(plat::physics_world().body_count(), before + 1);
    // Never joins the tree; it is here for its offset, 0.9 - 0.85.
    CharacterBody3D capsule;
    shape_as(&capsule, CharacterBody3D::Shape::Capsule);
    EXPECT_NEAR(capsule.bottom_offset(), 0.05f, 1e-6f);  // the bot's

    // Seen by rays as itself, through its layer, unless excluded.
    auto ray = [](vec3 from, vec3 to, uint32_t mask, std::vector<plat::Object*> ex = {}) {
        return plat::intersect_ray(from, to, mask, ex);
    };
    plat::SceneRayHit h = ray({-5, 1.2f, 0}, {5, 1.2f, 0}, 1);
    ASSERT_TRUE(h.hit);
    EXPECT_EQ(h.collider, a);
    // The ray comes along +x at chest height, so it meets the near side, one radius before the
    // axis.
    EXPECT_NEAR(h.position.x, -kR, 1e-3f);
    EXPECT_LT(h.normal.x, -0.99f);
    // The same ray three ways: excluded by pointer here, then missed by a mask without the actor's
    // bit.
    EXPECT_FALSE(ray({-5, 1.2f, 0}, {5, 1.2f, 0}, 1, {a}).hit);
    EXPECT_FALSE(ray({-5, 1.2f, 0}, {5, 1.2f, 0}, 2).hit);
    // Layers are bit values, not numbers: 4 is the third bit. Mask 1 no longer meets it, mask 4
    // does.
    a->set_collision_layer(4);
    EXPECT_FALSE(ray({-5, 1.2f, 0}, {5, 1.2f, 0}, 1).hit);
    EXPECT_EQ(ray({-5, 1.2f, 0}, {5, 1.2f, 0}, 4).collider, a);
    // Its top and bottom are where the shape convention puts them.
    EXPECT_FALSE(ray({-5, 1.71f, 0}, {5, 1.71f, 0}, 4).hit);
    // The bottom was placed at y = 0, so 5 mm over it hits and 5 mm under it misses. Mask 4 also
    // leaves out the floor, which the lower ray runs through.
    EXPECT_EQ(ray({-5, 0.005f, 0}, {5, 0.005f, 0}, 4).collider, a);
    EXPECT_FALSE(ray({-5, -0.005f, 0}, {5, -0.005f, 0}, 4).hit);

    // Moved by other means, it is found where it now stands.
    a->set_position({10, -a->bottom_offset(), 0});
    // No move and no frame comes between: setting the position alone has to carry the collider
    // along.
    EXPECT_FALSE(ray({-5, 1.2f, 0}, {5, 1.2f, 0}, 4).hit);
    EXPECT_EQ(ray({5, 1.2f, 0}, {15, 1.2f, 0}, 4).collider, a);

    // A mover whose mask leaves out the actor's layer walks through it; one that sees it stops.
    auto w = std::make_unique<CharacterBody3D>("Walker");
    shape_as(w.get(), CharacterBody3D::Shape::Capsule);
    w->set_position({8, -w->bottom_offset() + 0.002f, 0});
    // Still sees the floor, so it walks and does not fall, but not the actor on layer 4.
    w->set_collision_mask(1);
    CharacterBody3D* walker = s.root->add_child(std::move(w));
    for (int i = 0; i < 40; ++i) {
        walker->velocity = {5, -1, 0};
        walker->move_and_slide(kDt);
    }
    // 40 steps at 5 m/s are 3.3 m, from 8 to about 11.3, straight through the actor at 10.
    EXPECT_GT(walker->global_position().x, 11.0f);
    walker->set_position({8, -walker->bottom_offset() + 0.002f, 0});
    walker->set_collision_mask(1 | 4);
    for (int i = 0; i < 40; ++i) {
        walker->velocity = {5, -1, 0};
        walker->move_and_slide(kDt);
    }
    // With both bits in the mask it stops two radii short, at 9.32.
    EXPECT_LE(walker->global_position().x, 10.0f - 2 * kR + 1e-3f);
    EXPECT_TRUE(walker->is_on_floor());

    // A fallen actor clears both: nothing hits it or stops at it any more.
    a->set_collision_layer(0);
    a->set_collision_mask(0);
    // Nearly all the bits are set, so it is the cleared layer that hides the actor. The walker is
    // excluded because it now stands in the ray's path.
    EXPECT_FALSE(ray({5, 1.2f, 0}, {15, 1.2f, 0}, 0x7fffffffu, {walker}).hit);

    // Leaving the tree takes it out of the world.
    auto gone = s.root->remove_child(a);
    EXPECT_EQ(plat::physics_world().body_count(), before + 1);  // the walker is left
    // Gives it back a layer the ray would meet, so that the miss shows it is out of the world and
    // not merely hidden by its layer.
    a->set_collision_layer(4);
    EXPECT_FALSE(ray({5, 1.2f, 0}, {15, 1.2f, 0}, 4).hit);
    // `a` dangles from here on.
    gone.reset();
    s.root->remove_child(walker).reset();
    EXPECT_EQ(plat::physics_world().body_count(), before);
}
