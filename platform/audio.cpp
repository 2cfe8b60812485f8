/*
 * Wraps SDL_mixer behind shared sound handles. init opens the device and sets g_ok, which the
 * playing calls check first, so without a device they do nothing. load fills g_cache, and the
 * handles it returns go to play, play_on or play_music.
 */
#include "platform/audio.h"
#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include "platform/assets.h"

namespace plat {

struct SoundData {
    Mix_Chunk* chunk = nullptr;
    // Freed even when held past audio::shutdown: the mixer only halts channels still open.
    ~SoundData() { if (chunk) Mix_FreeChunk(chunk); }
};

namespace audio {

static bool g_ok = false;
static int g_next = 0;
static constexpr int kChannels = kPlayers;
static constexpr int kMusicChannel = kChannels; // one extra channel loops the music
static std::map<std::string, SoundRef> g_cache;
static SoundRef g_music;

bool init() {
    if (g_ok) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        std::printf("AUDIO no device, silent: %s\n", SDL_GetError());
        return false;
    }
    Mix_AllocateChannels(kChannels + 1);
    g_ok = true;
    return true;
}

void shutdown() {
    if (!g_ok) return;
    // Channels stop before the handles are dropped, and chunks owned only here are freed while the
    // mixer is still open.
    Mix_HaltChannel(-1);
    g_music.reset();
    g_cache.clear();
    Mix_CloseAudio();
    g_ok = false;
}

bool available() { return g_ok; }

float db_to_linear(float db) { return std::pow(10.0f, db / 20.0f); }

SoundRef load(const std::string& rel) {
    if (auto it = g_cache.find(rel); it != g_cache.end()) return it->second;
    // Returns before touching the cache, so a name asked for without a device can still load after
    // a later init.
    if (!g_ok) return nullptr;
    // A miss is cached too, so a sound asked for at every shot prints its line once.
    SoundRef& slot = g_cache[rel];
    if (!asset_exists(rel)) {
        std::printf("AUDIO missing %s\n", rel.c_str());
        return nullptr;
    }
    Mix_Chunk* c = Mix_LoadWAV(game_path(rel).c_str());
    if (!c) {
        std::printf("AUDIO unreadable %s: %s\n", rel.c_str(), Mix_GetError());
        return nullptr;
    }
    slot = std::make_shared<SoundData>();
    slot->chunk = c;
    return slot;
}

// 0 dB gives full volume, 128; -6 dB gives 0.501 * 128, rounded to 64. Positive values clamp to
// 128.
static int vol(float db) { return std::clamp(int(std::lround(db_to_linear(db) * MIX_MAX_VOLUME)), 0, MIX_MAX_VOLUME); }

int play(const SoundRef& s, float db) {
    if (!g_ok || !s || !s->chunk) return -1;
    int ch = g_next;
    // Wraps within the one-shot channels, so the music channel is never taken.
    g_next = (g_next + 1) % kChannels;
    Mix_Volume(ch, vol(db));
    return Mix_PlayChannel(ch, s->chunk, 0) == ch ? ch : -1;
}

bool play_on(int player, const SoundRef& s, float db) {
    if (!g_ok || !s || !s->chunk || player < 0 || player >= kChannels) return false;
    Mix_Volume(player, vol(db));
    return Mix_PlayChannel(player, s->chunk, 0) == player;
}

void play_music(const SoundRef& s, float db) {
    if (!g_ok || !s || !s->chunk) return;
    // Holding the handle keeps the chunk alive while it loops, even if the caller lets go of it.
    g_music = s;
    Mix_Volume(kMusicChannel, vol(db));
    Mix_PlayChannel(kMusicChannel, s->chunk, -1);
}

void stop_music() {
    if (!g_ok) return;
    Mix_HaltChannel(kMusicChannel);
    g_music.reset();
}

bool music_playing() { return g_ok && g_music && Mix_Playing(kMusicChannel) != 0; }

} // namespace audio
} // namespace plat
