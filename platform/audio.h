#pragma once
// WAV sounds through SDL_mixer: eight one-shot channels used in turn and one looping music
// player. Volumes in decibels. Without a device everything is silent; a sound file that is
// missing or unreadable is skipped, with one "AUDIO" line the first time it is asked for.
#include <memory>
#include <string>

namespace plat {

struct SoundData;
using SoundRef = std::shared_ptr<SoundData>;

namespace audio {
bool init();                  // false without an audio device (the game runs on, silent)
void shutdown();
bool available();
constexpr int kPlayers = 8;   // one-shot channels
SoundRef load(const std::string& rel_path);   // cached per path; nullptr when missing
// Plays on the next of the eight one-shot channels, cutting what that one still played;
// returns the channel, or -1 when nothing played (no device, no sound).
int play(const SoundRef& s, float db = 0.0f);
// Plays on one-shot channel `player` (0..7), cutting what it still played; false when
// nothing played.
bool play_on(int player, const SoundRef& s, float db = 0.0f);
void play_music(const SoundRef& s, float db = 0.0f); // loops the whole sound, replacing the last
void stop_music();
bool music_playing();
float db_to_linear(float db);
}

} // namespace plat
