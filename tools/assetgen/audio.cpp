// Synthesised music loops and sound effects, written as 16-bit mono WAV.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "assetgen.h"

namespace assetgen {

namespace {

// Samples per second. It is an int, so kRate / 100 is a whole 220 samples, while times need a
// floating-point operand, as in float(i) / kRate.
constexpr int kRate = 22050;
constexpr float kTau = 6.28318530718f;

// Builds a 44-byte header (12 RIFF, 24 format, 8 data) followed by the samples. Bytes are pushed
// by shifting, low byte first, so the result does not depend on the host's byte order. Two bytes
// per sample keep the data length even, so no pad byte is needed.
std::vector<uint8_t> wav_bytes(const std::vector<float>& s) {
  const uint32_t data = uint32_t(s.size() * 2);
  std::vector<uint8_t> out;
  out.reserve(44 + data);
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
  };
  auto u16 = [&](uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
  };
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(t[i]));
  };
  tag("RIFF");
  // The RIFF size counts what follows this field: 4 for WAVE, 24 for the format chunk, 8 for the
  // data header, then the samples.
  u32(36 + data);
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(kRate);
  u32(kRate * 2);
  u16(2);
  u16(16);
  tag("data");
  u32(data);
  for (float v : s) {
    // Clamping comes before scaling because a larger value would wrap in int16_t and turn a loud
    // peak into a click. Full scale maps to 32767 and -32767.
    const int q = int(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
    u16(uint16_t(int16_t(q)));
  }
  return out;
}

// Equal temperament: 12 semitones double the frequency, so 69 gives 440 Hz and 57 gives 220 Hz.
float midi_hz(float n) { return 440.0f * std::pow(2.0f, (n - 69.0f) / 12.0f); }

enum class Wave { Sine, Triangle, Saw, Square };

// Takes phase in cycles, not radians; only the fraction counts, so callers may let it grow. The
// triangle starts at its peak: 1 at f = 0, -1 at f = 0.5.
float osc(Wave w, float phase) {
  const float f = phase - std::floor(phase);
  switch (w) {
    case Wave::Sine: return std::sin(kTau * f);
    case Wave::Triangle: return 4.0f * std::fabs(f - 0.5f) - 1.0f;
    case Wave::Saw: {
      // A few partials only: bright but without the fizz of a naive saw at 22 kHz.
      float s = 0.0f;
      for (int k = 1; k <= 6; ++k) s += std::sin(kTau * f * float(k)) / float(k);
      return s * 0.6f;
    }
    case Wave::Square: {
      float s = 0.0f;
      // Odd partials 1 to 9 at 1/k. The highest lead note in battle_loop, 81 or 880 Hz, reaches
      // about 7.9 kHz, below half the sample rate.
      for (int k = 1; k <= 9; k += 2) s += std::sin(kTau * f * float(k)) / float(k);
      return s * 0.9f;
    }
  }
  return 0.0f;
}

struct Track {
  std::vector<float> s;
  bool loop;
  explicit Track(size_t n, bool looped) : s(n, 0.0f), loop(looped) {}
  // Loops wrap their tails to the start, so the seam is inaudible.
  void add(long i, float v) {
    const long n = long(s.size());
    if (loop) {
      i %= n;
      // The remainder keeps the sign of i in C++, so a negative index needs n added to land inside
      // the track.
      if (i < 0) i += n;
    } else if (i < 0 || i >= n) {
      // One-shot tracks drop what falls outside, so a tail longer than the track is cut.
      return;
    }
    // Adding is what mixes the layers. Sums may pass 1 here; normalise brings them back before the
    // samples are written.
    s[size_t(i)] += v;
  }
};

// A note with attack, exponential decay toward `sustain` and a release tail.
void note(Track& t, double start_s, double dur_s, float midi, float amp, Wave w, float attack = 0.01f,
          float decay = 4.0f, float sustain = 0.4f, float release = 0.08f, float vibrato = 0.0f) {
  const long s0 = long(start_s * kRate);
  const long n = long((dur_s + release) * kRate);
  const float hz = midi_hz(midi);
  double phase = 0.0;
  for (long i = 0; i < n; ++i) {
    const float tt = float(i) / kRate;
    // Both branches meet at 1 when tt equals attack, so the level does not jump there. With
    // sustain 0 the note dies away entirely, as a pluck does.
    float env = tt < attack ? tt / attack : sustain + (1.0f - sustain) * std::exp(-(tt - attack) * decay);
    // The release fades with a time constant of 0.3 * release, leaving about 4% of the level at
    // the end of the tail. The 1e-3 floor avoids dividing by zero when release is 0.
    if (tt > dur_s) env *= std::exp(-(tt - float(dur_s)) / std::max(release * 0.3f, 1e-3f));
    const float f = hz * (1.0f + vibrato * std::sin(kTau * 5.5f * tt));
    // Phase is summed step by step rather than computed as f * tt, so the wave stays continuous
    // while vibrato changes f.
    phase += double(f) / kRate;
    t.add(s0 + i, amp * env * osc(w, float(phase)));
  }
}

void kick(Track& t, double start_s, float amp) {
  const long s0 = long(start_s * kRate);
  double phase = 0.0;
  for (long i = 0; i < long(0.3 * kRate); ++i) {
    const float tt = float(i) / kRate;
    // The pitch drops from 155 Hz towards 45 Hz, which makes the thump.
    const float f = 45.0f + 110.0f * std::exp(-tt * 30.0f);
    phase += double(f) / kRate;
    t.add(s0 + i, amp * std::exp(-tt * 9.0f) * std::sin(kTau * float(phase)));
  }
}

// The same seed gives the same noise, so hits that should sound different need different seeds.
void noise_hit(Track& t, double start_s, double dur_s, float amp, float decay, float tone, uint64_t seed) {
  // tone 0: dark (heavily low-passed) .. 1: bright.
  Rng rng(seed);
  const long s0 = long(start_s * kRate);
  float lp = 0.0f, prev = 0.0f;
  const float k = 0.05f + 0.9f * tone;
  for (long i = 0; i < long(dur_s * kRate); ++i) {
    const float tt = float(i) / kRate;
    const float w = rng.range(-1.0f, 1.0f);
    // One-pole low-pass: k is the share of the gap closed per sample, from 0.05 at tone 0 to 0.95
    // at tone 1.
    lp += k * (w - lp);
    const float hp = tone > 0.7f ? lp - prev : lp;  // bright hits lose their low end
    prev = lp;
    t.add(s0 + i, amp * std::exp(-tt * decay) * hp);
  }
}

// Scales the loudest sample to peak, then bends the curve with tanh. The bend lifts levels, so a
// peak of 0.7 comes out as tanh(0.77) / tanh(1.1), about 0.81; a peak up to 1 stays within 1.
void normalise(std::vector<float>& s, float peak) {
  float m = 0.0f;
  for (float v : s) m = std::max(m, std::fabs(v));
  // Silence has no gain that reaches peak, and dividing by m would fail.
  if (m <= 0.0f) return;
  const float g = peak / m;
  for (float& v : s) v = std::tanh(v * g * 1.1f) / std::tanh(1.1f);
}

// ---- music -----------------------------------------------------------------------

std::vector<float> menu_loop() {
  // 96 bpm, four bars of Am - F - C - G: 16 beats, exactly 220500 samples.
  const double beat = 0.625;
  const size_t n = size_t(16 * beat * kRate);
  Track t(n, true);
  const float chords[4][3] = {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}};
  const float roots[4] = {45, 41, 48, 43};
  for (int bar = 0; bar < 4; ++bar) {
    const double b0 = bar * 4 * beat;
    // A chord sounds for 2.45 s plus 0.4 s of release in a 2.5 s bar, so it overlaps the next
    // one's 0.35 s attack. The last chord's overlap wraps onto the first bar.
    for (float m : chords[bar]) note(t, b0, 4 * beat - 0.05, m, 0.11f, Wave::Triangle, 0.35f, 0.6f, 0.7f, 0.4f);
    note(t, b0, 1.8 * beat, roots[bar], 0.22f, Wave::Sine, 0.01f, 2.0f, 0.5f, 0.1f);
    note(t, b0 + 2 * beat, 1.8 * beat, roots[bar], 0.18f, Wave::Sine, 0.01f, 2.0f, 0.5f, 0.1f);
    // Arpeggio in eighths over the chord, an octave up.
    const int order[8] = {0, 1, 2, 1, 0, 2, 1, 2};
    for (int e = 0; e < 8; ++e)
      note(t, b0 + e * beat * 0.5, beat * 0.4, chords[bar][order[e]] + 12.0f, 0.09f, Wave::Sine, 0.005f, 7.0f, 0.0f,
           0.15f);
  }
  normalise(t.s, 0.7f);
  return t.s;
}

std::vector<float> battle_loop() {
  // 126 bpm: a beat is exactly 10500 samples at 22050 Hz.
  const double beat = 60.0 / 126.0;
  // The length uses the whole 10500 because beat is not exact in binary, and truncating a product
  // of it could lose a sample.
  const size_t n = size_t(16 * 10500);
  Track t(n, true);
  const float roots[4] = {38, 34, 36, 33};  // D, Bb, C, A
  for (int bar = 0; bar < 4; ++bar) {
    const double b0 = bar * 4 * beat;
    for (int e = 0; e < 8; ++e) {
      // The fourth and eighth notes of each bar jump up an octave.
      const float r = roots[bar] + ((e == 3 || e == 7) ? 12.0f : 0.0f);
      note(t, b0 + e * beat * 0.5, beat * 0.42, r, 0.2f, Wave::Saw, 0.004f, 9.0f, 0.25f, 0.03f);
    }
    for (int q = 0; q < 4; ++q) {
      kick(t, b0 + q * beat, 0.55f);
      // The noise falls on the second and fourth beats. Seeds 1001 to 1015 here and 2000 to 2031
      // below do not overlap, so each hit has its own noise and still repeats from run to run.
      if (q % 2 == 1) noise_hit(t, b0 + q * beat, 0.2, 0.3f, 22.0f, 0.55f, 1000u + uint64_t(bar * 4 + q));
    }
    for (int e = 0; e < 8; ++e) noise_hit(t, b0 + e * beat * 0.5, 0.05, 0.07f, 80.0f, 0.95f, 2000u + uint64_t(bar * 8 + e));
  }
  // Lead motif over bars 1-2, answered in bars 3-4.
  const float motif[8] = {62, 65, 69, 67, 65, 64, 62, 57};
  for (int rep = 0; rep < 2; ++rep)
    for (int i = 0; i < 8; ++i) {
      // The answer repeats the motif but raises its last two notes by two semitones: 62, 57 become
      // 64, 59.
      const float m = motif[i] + (rep == 1 && i >= 6 ? 2.0f : 0.0f);
      note(t, (rep * 8 + i) * beat, beat * 0.85, m + 12.0f, 0.09f, Wave::Square, 0.01f, 3.0f, 0.5f, 0.06f, 0.004f);
    }
  normalise(t.s, 0.75f);
  return t.s;
}

// ---- effects ----------------------------------------------------------------------

std::vector<float> gunshot() {
  // Three layers share the start: a long noise body, a 50 ms bright crack and a sine falling from
  // 145 Hz towards 55 Hz.
  Track t(size_t(0.45 * kRate), false);
  noise_hit(t, 0.0, 0.45, 0.9f, 16.0f, 0.45f, 11);
  noise_hit(t, 0.0, 0.05, 0.6f, 60.0f, 0.95f, 12);
  double phase = 0.0;
  for (long i = 0; i < long(0.3 * kRate); ++i) {
    const float tt = float(i) / kRate;
    phase += (55.0 + 90.0 * std::exp(-tt * 25.0)) / kRate;
    t.add(i, 0.8f * std::exp(-tt * 14.0f) * std::sin(kTau * float(phase)));
  }
  normalise(t.s, 0.9f);
  return t.s;
}

std::vector<float> hit() {
  // As in gunshot, but shorter and led by the sine, which falls from 190 Hz towards 70 Hz.
  Track t(size_t(0.2 * kRate), false);
  double phase = 0.0;
  for (long i = 0; i < long(0.2 * kRate); ++i) {
    const float tt = float(i) / kRate;
    phase += (70.0 + 120.0 * std::exp(-tt * 30.0)) / kRate;
    t.add(i, 0.9f * std::exp(-tt * 28.0f) * std::sin(kTau * float(phase)));
  }
  noise_hit(t, 0.0, 0.08, 0.5f, 45.0f, 0.6f, 21);
  normalise(t.s, 0.85f);
  return t.s;
}

std::vector<float> kill() {
  Track t(size_t(0.7 * kRate), false);
  // Two chimes, 0.1 s apart, each doubled by a quieter note an octave up. The last tail ends at
  // 0.65 s, inside the 0.7 s track.
  note(t, 0.0, 0.12, 88, 0.5f, Wave::Sine, 0.003f, 8.0f, 0.2f, 0.2f);
  note(t, 0.0, 0.12, 100, 0.15f, Wave::Sine, 0.003f, 12.0f, 0.0f, 0.1f);
  note(t, 0.1, 0.3, 95, 0.5f, Wave::Sine, 0.003f, 6.0f, 0.2f, 0.25f);
  note(t, 0.1, 0.3, 107, 0.12f, Wave::Sine, 0.003f, 10.0f, 0.0f, 0.2f);
  normalise(t.s, 0.8f);
  return t.s;
}

std::vector<float> win() {
  Track t(size_t(2.0 * kRate), false);
  const float seq[4] = {60, 64, 67, 72};
  for (int i = 0; i < 4; ++i) note(t, i * 0.13, 0.12, seq[i], 0.3f, Wave::Saw, 0.01f, 5.0f, 0.5f, 0.06f);
  // The four notes of the run return together as a chord, ending at 1.9 s of the 2 s track.
  for (float m : {60.0f, 64.0f, 67.0f, 72.0f}) note(t, 0.55, 0.9, m, 0.16f, Wave::Saw, 0.02f, 1.5f, 0.6f, 0.45f, 0.004f);
  note(t, 0.55, 0.9, 48, 0.3f, Wave::Triangle, 0.01f, 1.5f, 0.6f, 0.45f);
  kick(t, 0.55, 0.5f);
  normalise(t.s, 0.85f);
  return t.s;
}

std::vector<float> lose() {
  Track t(size_t(2.2 * kRate), false);
  const float seq[4] = {67, 66, 65, 64};
  for (int i = 0; i < 4; ++i)
    note(t, i * 0.36, i == 3 ? 0.9 : 0.3, seq[i], 0.32f, Wave::Triangle, 0.02f, 2.0f, 0.6f, 0.2f, i == 3 ? 0.01f : 0.0f);
  for (int i = 0; i < 4; ++i) note(t, i * 0.36, 0.3, seq[i] - 24.0f, 0.25f, Wave::Sine, 0.02f, 2.0f, 0.6f, 0.2f);
  // Enters with the last lead note, at 3 * 0.36 = 1.08 s. Its tail would run to 2.28 s, so
  // Track::add drops the part past 2.2 s.
  note(t, 1.08, 0.9, 40, 0.3f, Wave::Sine, 0.03f, 1.0f, 0.6f, 0.3f);
  normalise(t.s, 0.8f);
  return t.s;
}

}  // namespace

// Queues one job per name; synthesis happens when the job runs. A name added to sound_names()
// needs a branch here or its job fails.
void add_audio_jobs(const Options& opt, std::vector<Job>& jobs) {
  for (const char* name : sound_names()) {
    const std::string n = name;
    // opt is held by reference, so it must outlive the jobs; the name is copied because the loop
    // variable does not.
    jobs.push_back([&opt, n] {
      std::vector<float> s;
      if (n == "menu") s = menu_loop();
      else if (n == "battle") s = battle_loop();
      else if (n == "gunshot") s = gunshot();
      else if (n == "hit") s = hit();
      else if (n == "kill") s = kill();
      else if (n == "win") s = win();
      else if (n == "lose") s = lose();
      else {
        std::printf("ASSETGEN FAIL audio/%s.wav: no synth for this sound\n", n.c_str());
        return false;
      }
      // Loops are left out, since a fade would put a dip at the seam.
      if (n != "menu" && n != "battle") {
        // Effects end on silence, never on a click.
        const size_t tail = std::min<size_t>(s.size(), kRate / 100);
        // Walks back from the last sample, which is multiplied by 0; with the usual 220 samples
        // the fade spans about 10 ms.
        for (size_t i = 0; i < tail; ++i) s[s.size() - 1 - i] *= float(i) / float(tail);
      }
      return write_if_changed(opt.out_dir + "/audio/" + n + ".wav", wav_bytes(s));
    });
  }
}

}  // namespace assetgen
