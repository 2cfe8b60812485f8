#include <gtest/gtest.h>
#include <SDL.h>
#include <cstdlib>
#include "platform/assets.h"
#include "platform/audio.h"

using namespace plat;

TEST(Audio, DecibelsAndMissingSoundsAreSkipped) {
    EXPECT_FLOAT_EQ(audio::db_to_linear(0), 1.0f);
    EXPECT_NEAR(audio::db_to_linear(-6.0206f), 0.5f, 1e-4f);
    EXPECT_NEAR(audio::db_to_linear(-80), 1e-4f, 1e-6f);
    // Without a device nothing loads and playing is a no-op.
    EXPECT_EQ(audio::load("assets/audio/gunshot.wav"), nullptr);
    audio::play(nullptr, 0);
    audio::play_music(nullptr, 0);
    audio::stop_music();
}

TEST(Audio, GeneratedSoundsLoadAndPlayOnTheDummyDevice) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(0), 0);
    if (!audio::init()) GTEST_SKIP() << "no audio device";
    for (const char* n : {"menu", "battle", "gunshot", "hit", "kill", "win", "lose"}) {
        std::string rel = std::string("assets/audio/") + n + ".wav";
        auto s = audio::load(rel);
        ASSERT_NE(s, nullptr) << rel;
        EXPECT_EQ(audio::load(rel), s);   // one shared copy per path
        audio::play(s, -6);
    }
    audio::play_music(audio::load("assets/audio/battle.wav"), -10);
    EXPECT_EQ(audio::load("assets/audio/nope.wav"), nullptr);
    EXPECT_EQ(audio::load("../etc/passwd"), nullptr);
    audio::stop_music();
    audio::shutdown();
    SDL_Quit();
}
