#pragma once
// WAV sounds through SDL_mixer: eight one-shot channels used in turn and one looping music
// player. Volumes in decibels. A missing device or file is skipped silently.
#include <memory>
#include <string>

namespace plat {

struct SoundData;
using SoundRef = std::shared_ptr<SoundData>;

namespace audio {
bool init();                  // false without an audio device (the game runs on, silent)
void shutdown();
bool available();
SoundRef load(const std::string& rel_path);   // cached per path; nullptr when missing
void play(const SoundRef& s, float db = 0.0f); // next of the eight one-shot channels
void play_music(const SoundRef& s, float db = 0.0f); // loops the whole sound
void stop_music();
float db_to_linear(float db);
}

} // namespace plat
