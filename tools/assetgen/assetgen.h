// Build-time asset generator: every file the game reads from assets/ is made here.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace assetgen {

// ---- expected outputs -------------------------------------------------------

enum class Kind { Png, Jpg, Wav, Ttf };

struct Output {
  std::string path;  // relative to the asset folder, e.g. "labels/confirm.png"
  Kind kind;
  bool optional;     // a missing optional file is reported but does not fail --check
  int square;        // > 0: the image must be exactly square x square pixels
};

// Every file assetgen writes, in one list; --check walks it.
std::vector<Output> expected_outputs();

// ---- label texts ------------------------------------------------------------

struct LabelEntry {
  const char* key;
  const char* text;  // UTF-8; keys starting with "en_" hold English words
};

const std::vector<LabelEntry>& label_table();
const std::vector<const char*>& glyph_names();
const std::vector<const char*>& sound_names();

struct TexFile {
  const char* path;  // relative to the asset folder
  Kind kind;
};
const std::vector<TexFile>& texture_files();

// ---- images -----------------------------------------------------------------

struct Image {
  int w = 0, h = 0;
  std::vector<float> px;  // RGBA, 0..1, straight alpha, row-major from the top

  Image() = default;
  Image(int w_, int h_) : w(w_), h(h_), px(size_t(w_) * size_t(h_) * 4, 0.0f) {}
  float* at(int x, int y) { return &px[(size_t(y) * size_t(w) + size_t(x)) * 4]; }
  const float* at(int x, int y) const { return &px[(size_t(y) * size_t(w) + size_t(x)) * 4]; }
};

struct Rgb {
  float r, g, b;
};

std::vector<uint8_t> encode_png(const Image& img);
std::vector<uint8_t> encode_jpg(const Image& img, int quality);

// Writes only when the bytes differ from what is already there, so repeated
// runs leave files (and their times) untouched.
bool write_if_changed(const std::string& path, const std::vector<uint8_t>& bytes);
bool read_file(const std::string& path, std::vector<uint8_t>& out);

// ---- small maths shared by the painters --------------------------------------

float clamp01(float v);
float smoothstep(float a, float b, float x);
float lerp(float a, float b, float t);
Rgb mix(Rgb a, Rgb b, float t);

// Deterministic hash noise (no std distributions: their output differs between
// standard libraries, and assets must come out the same everywhere).
float hash2(int x, int y, uint32_t seed);
float value_noise(float x, float y, uint32_t seed);
float value_noise_tiled(float x, float y, int period, uint32_t seed);
float fbm(float x, float y, int octaves, uint32_t seed);

struct Rng {
  uint64_t s;
  explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}
  uint32_t next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return uint32_t(s >> 32);
  }
  float uniform() { return float(next() >> 8) * (1.0f / 16777216.0f); }
  float range(float a, float b) { return a + (b - a) * uniform(); }
};

// ---- generators ---------------------------------------------------------------

struct Options {
  std::string out_dir;
  std::string anton_woff;
  std::string noto_arabic;  // system Noto Sans Arabic Bold
  std::string noto_latin;   // system Noto Sans Bold, Latin fallback
};

// A job writes one or more files and returns false on failure (after printing why).
using Job = std::function<bool()>;

void add_font_jobs(const Options& opt, std::vector<Job>& jobs);
void add_label_jobs(const Options& opt, std::vector<Job>& jobs);
void add_glyph_jobs(const Options& opt, std::vector<Job>& jobs);
void add_texture_jobs(const Options& opt, std::vector<Job>& jobs);
void add_audio_jobs(const Options& opt, std::vector<Job>& jobs);

// Whether FreeType opens the bytes as a font with glyphs (TrueType, CFF or WOFF); false
// with a reason otherwise.
bool font_opens(const std::vector<uint8_t>& bytes, std::string& err);

// The Latin display font for generated art: the display font when it is there, else the
// system fallback.
std::string latin_font_path(const Options& opt);

// Text drawn into an image (shared by labels and the logo).
struct TextRaster {
  int w = 0, h = 0;
  std::vector<float> cov;   // coverage 0..1
  int baseline = 0;         // row of the baseline
  float ink_above = 0.0f;   // ink extent above and below the baseline, pixels
  float ink_below = 0.0f;
  std::vector<uint32_t> missing;  // code points the font could not draw
};
enum class TextDir { Rtl, Ltr };
// Shapes and rasterises `utf8` at `px_size`, `height` pixels tall with the
// baseline on row `baseline`; width is the ink width plus `margin` on each side.
bool render_text(const std::string& font_path, const std::string& utf8, TextDir dir, float px_size,
                 int height, int baseline, int margin, TextRaster& out, std::string& err);

// Cap height of a font as a share of its em (0.72 when the font does not say).
float cap_height_em(const std::string& font_path);

// Checks one asset folder against expected_outputs(); returns the process exit code.
int check_assets(const std::string& dir);

}  // namespace assetgen
