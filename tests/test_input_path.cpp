// The window's input path, fed with the window system's own events: releases that would be
// lost (focus gone, the pointer captured in between) still reach the game.
#include <gtest/gtest.h>
#include <SDL.h>
#include <cstdlib>
#include <vector>
#include "headless_app.h"
#include "platform/app.h"

using namespace plat;

namespace {
// Keeps a copy of each event passed to _input, in arrival order. Tests clear seen between phases,
// so counts and front() speak only of what came after the clear.
struct Recorder : Object {
    std::vector<InputEvent> seen;
    void _input(InputEvent& ev) override { seen.push_back(ev); }
    // A negative index matches events of any index; 0 is a real filter, so count(InputType::Touch,
    // true, 0) counts presses of index 0 alone.
    int count(InputType t, bool pressed, int index = -1) const {
        int n = 0;
        for (auto& e : seen)
            if (e.type == t && e.pressed == pressed && (index < 0 || e.index == index)) ++n;
        return n;
    }
};

// Pushed events only wait in SDL's queue until app->step() runs, so each test pushes, steps, then
// reads the recorder.
struct InputPath : ::testing::Test {
    std::unique_ptr<App> app;
    Recorder* rec = nullptr;
    void SetUp() override {
        app = headless_app();
        // Skipping here also keeps the test body from running, so no test meets the null app or
        // rec; TearDown still runs.
        if (!app) GTEST_SKIP() << "no GL context";
        rec = app->tree().root()->add<Recorder>();
        app->step();
    }
    void TearDown() override { app.reset(); }
    void push(SDL_Event e) { SDL_PushEvent(&e); }
    // SDL gives finger positions as fractions of the window, not pixels: x = 0.25 should reach the
    // game as a quarter of window_size().x.
    void finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        push(e);
    }
    void mouse_button(Uint32 type, Uint8 button, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.which = 0;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        push(e);
    }
    void focus_lost() {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
        push(e);
    }
};
}

TEST_F(InputPath, FingersStillDownAreReleasedWhenTheFocusGoes) {
    finger(SDL_FINGERDOWN, 3, 0.2f, 0.8f);
    finger(SDL_FINGERDOWN, 5, 0.7f, 0.3f);
    finger(SDL_FINGERMOTION, 3, 0.25f, 0.75f);
    finger(SDL_FINGERUP, 5, 0.7f, 0.3f);
    app->step();
    ASSERT_EQ(rec->count(InputType::Touch, true), 2);
    ASSERT_EQ(rec->count(InputType::Touch, false), 1);
    rec->seen.clear();
    focus_lost();
    app->step();
    // ASSERT, because front() below is undefined on an empty vector.
    ASSERT_EQ(rec->count(InputType::Touch, false), 1);   // finger 3 only: 5 was already up
    const InputEvent& up = rec->seen.front();
    EXPECT_EQ(up.index, 3);
    vec2 ws = app->window_size();
    EXPECT_NEAR(up.position.x, 0.25f * ws.x, 0.01f);        // where it was last seen
    EXPECT_NEAR(up.position.y, 0.75f * ws.y, 0.01f);
    rec->seen.clear();
    focus_lost();                                           // nothing held: nothing sent
    app->step();
    EXPECT_TRUE(rec->seen.empty());
}

TEST_F(InputPath, MouseButtonsStillDownAreReleasedWhenTheFocusGoes) {
    // Capture has to come before the press: a left press with the mouse free arrives as a Touch of
    // index 0 instead.
    app->set_mouse_captured(true);
    mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 400, 300);
    app->step();
    ASSERT_EQ(rec->count(InputType::MouseButton, true), 1);
    EXPECT_EQ(rec->count(InputType::Touch, true), 0);      // a captured mouse is no finger
    rec->seen.clear();
    focus_lost();
    app->step();
    ASSERT_EQ(rec->count(InputType::MouseButton, false), 1);
    EXPECT_EQ(rec->seen.front().button, 1);
    EXPECT_EQ(rec->seen.front().device, 0);
}

// The press went out as touch 0, so its release must too, though the capture changed in between;
// otherwise the game would hold that finger down forever.
TEST_F(InputPath, FreeMouseFingerIsReleasedEvenWhenCapturedMeanwhile) {
    mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 600);
    app->step();
    ASSERT_EQ(rec->count(InputType::Touch, true, 0), 1);
    app->set_mouse_captured(true);
    mouse_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 100, 600);
    app->step();
    EXPECT_EQ(rec->count(InputType::Touch, false, 0), 1);
    // ...and only once: the focus going later has nothing left to release
    rec->seen.clear();
    focus_lost();
    app->step();
    EXPECT_EQ(rec->count(InputType::Touch, false), 0);
    EXPECT_EQ(rec->count(InputType::MouseButton, false), 0);
}

TEST_F(InputPath, FingerIdsOfAnySignGiveAnIndexInRange) {
    // SDL finger ids are signed, and % keeps the sign in C++: a bare -7 % 16 is -7, which the
    // lower bound below rejects.
    finger(SDL_FINGERDOWN, -7, 0.5f, 0.5f);
    app->step();
    ASSERT_EQ(rec->count(InputType::Touch, true), 1);
    EXPECT_GE(rec->seen.front().index, 0);
    EXPECT_LT(rec->seen.front().index, 16);
}
