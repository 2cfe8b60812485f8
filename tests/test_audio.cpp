#include <gtest/gtest.h>
#include <SDL.h>
#include <cstdlib>
#include <filesystem>
#include <string>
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
    audio::stop_music();
    audio::shutdown();
    SDL_Quit();
}

TEST(Audio, EffectsTakeTheEightPlayersInTurnUnderTheLoopingMusic) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(0), 0);
    if (!audio::init()) GTEST_SKIP() << "no audio device";
    SoundRef battle = audio::load("assets/audio/battle.wav");
    SoundRef shot = audio::load("assets/audio/gunshot.wav");
    ASSERT_NE(battle, nullptr);
    ASSERT_NE(shot, nullptr);
    audio::play_music(battle, -10);
    EXPECT_TRUE(audio::music_playing());
    // A burst of shots: each on the next player, the ninth back on the first, the music on.
    int first = audio::play(shot, -6);
    ASSERT_GE(first, 0);
    for (int i = 1; i <= 2 * audio::kPlayers; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(audio::play(shot, -6), (first + i) % audio::kPlayers);
        EXPECT_TRUE(audio::music_playing());
    }
    // Music replaced by music, then stopped.
    audio::play_music(audio::load("assets/audio/menu.wav"), -10);
    EXPECT_TRUE(audio::music_playing());
    audio::stop_music();
    EXPECT_FALSE(audio::music_playing());
    // A missing sound is skipped: no sound, no channel used, the next effect goes on in turn.
    testing::internal::CaptureStdout();
    SoundRef none = audio::load("assets/audio/no_such_effect.wav");
    EXPECT_EQ(audio::load("assets/audio/no_such_effect.wav"), nullptr);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(out, "AUDIO missing assets/audio/no_such_effect.wav\n");  // once, however often asked
    EXPECT_EQ(audio::play(none, 0), -1);
    audio::play_music(none, 0);
    EXPECT_FALSE(audio::music_playing());
    EXPECT_EQ(audio::play(shot, -6), (first + 2 * audio::kPlayers + 1) % audio::kPlayers);
    audio::shutdown();
    SDL_Quit();
}

// A relative path that climbs out of the game folder is refused although a real sound lies
// there: without the check it would load.
TEST(Audio, PathsOutOfTheGameFolderAreRefused) {
    namespace fs = std::filesystem;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(0), 0);
    if (!audio::init()) GTEST_SKIP() << "no audio device";
    const fs::path sound = game_path("assets/audio/hit.wav");
    ASSERT_TRUE(fs::exists(sound));
    const fs::path top = fs::path(testing::TempDir()) / "audio_paths";
    fs::remove_all(top);
    fs::create_directories(top / "game" / "assets");
    fs::copy_file(sound, top / "outside.wav");
    fs::copy_file(sound, top / "game" / "assets" / "inside.wav");
    const std::string old_dir = game_dir();
    set_game_dir((top / "game").string());
    EXPECT_NE(audio::load("assets/inside.wav"), nullptr);        // the copy is a sound that loads
    testing::internal::CaptureStdout();
    EXPECT_EQ(audio::load("../outside.wav"), nullptr);
    EXPECT_EQ(audio::load("assets/../../outside.wav"), nullptr);
    EXPECT_EQ(audio::load("assets/../inside.wav"), nullptr);     // ".." anywhere, even staying inside
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "AUDIO missing ../outside.wav\nAUDIO missing assets/../../outside.wav\n"
              "AUDIO missing assets/../inside.wav\n");
    set_game_dir(old_dir);
    audio::shutdown();
    SDL_Quit();
    fs::remove_all(top);
}
