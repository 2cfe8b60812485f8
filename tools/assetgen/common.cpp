/*
 * Turns float images into PNG or JPG bytes, moves bytes to and from disk, and supplies the maths
 * and repeatable noise for painting. An encoder clamps and rounds the pixels, then stb_image_write
 * hands its output to a callback that gathers it in a vector. That vector can go to
 * write_if_changed, which compares it with the file on disk before replacing anything. The noise
 * builds up in layers: hash2 gives lattice values, value_noise blends them, and fbm sums several
 * scales. No state is kept between calls.
 */
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "assetgen.h"

namespace assetgen {

namespace {

// Rounds to nearest: 0.5 becomes 128. Clamping first keeps the cast in range.
uint8_t to_byte(float v) { return uint8_t(std::lround(clamp01(v) * 255.0f)); }

// stb_image_write may deliver its output in several pieces, so each is appended; ctx is the target
// vector.
void append_bytes(void* ctx, void* data, int size) {
  auto* v = static_cast<std::vector<uint8_t>*>(ctx);
  const auto* p = static_cast<const uint8_t*>(data);
  v->insert(v->end(), p, p + size);
}

}  // namespace

std::vector<uint8_t> encode_png(const Image& img) {
  std::vector<uint8_t> raw(size_t(img.w) * size_t(img.h) * 4);
  for (size_t i = 0; i < raw.size(); i += 4) {
    const float a = clamp01(img.px[i + 3]);
    // Fully transparent texels keep white so filtering never pulls in a dark fringe.
    if (a <= 0.0f) {
      raw[i] = raw[i + 1] = raw[i + 2] = 255;
      raw[i + 3] = 0;
      continue;
    }
    raw[i] = to_byte(img.px[i]);
    raw[i + 1] = to_byte(img.px[i + 1]);
    raw[i + 2] = to_byte(img.px[i + 2]);
    raw[i + 3] = to_byte(a);
  }
  std::vector<uint8_t> out;
  stbi_write_png_to_func(append_bytes, &out, img.w, img.h, 4, raw.data(), img.w * 4);
  return out;
}

std::vector<uint8_t> encode_jpg(const Image& img, int quality) {
  std::vector<uint8_t> raw(size_t(img.w) * size_t(img.h) * 3);
  // Steps four floats in and three bytes out: alpha is dropped, not blended, as JPG has none.
  for (size_t i = 0, j = 0; j < raw.size(); i += 4, j += 3) {
    raw[j] = to_byte(img.px[i]);
    raw[j + 1] = to_byte(img.px[i + 1]);
    raw[j + 2] = to_byte(img.px[i + 2]);
  }
  std::vector<uint8_t> out;
  stbi_write_jpg_to_func(append_bytes, &out, img.w, img.h, 3, raw.data(), quality);
  return out;
}

bool read_file(const std::string& path, std::vector<uint8_t>& out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  f.seekg(0, std::ios::end);
  const std::streamoff n = f.tellg();
  if (n < 0) return false;
  f.seekg(0, std::ios::beg);
  out.resize(size_t(n));
  // An empty file skips the read and succeeds with an empty out. After a failed read, out already
  // has its new size, so its contents must not be used.
  if (n > 0) f.read(reinterpret_cast<char*>(out.data()), n);
  return bool(f);
}

bool write_if_changed(const std::string& path, const std::vector<uint8_t>& bytes) {
  namespace fs = std::filesystem;
  // Also catches an encoder that produced no bytes.
  if (bytes.empty()) {
    std::printf("ASSETGEN FAIL %s: nothing to write\n", path.c_str());
    return false;
  }
  std::vector<uint8_t> old;
  if (read_file(path, old) && old == bytes) return true;
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  // Write beside and rename, so a reader never sees half a file.
  const std::string tmp = path + ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    if (!f) {
      std::printf("ASSETGEN FAIL %s: cannot open for writing\n", path.c_str());
      return false;
    }
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!f) {
      std::printf("ASSETGEN FAIL %s: write error\n", path.c_str());
      return false;
    }
  }
  // The stream's scope has ended, so the file is closed before it takes the final name, replacing
  // an older one.
  fs::rename(tmp, path, ec);
  if (ec) {
    std::printf("ASSETGEN FAIL %s: %s\n", path.c_str(), ec.message().c_str());
    // This call overwrites ec, so the message has to be printed first.
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// a and b must differ. With a above b the ramp falls instead of rising. For a = 0, b = 10, x =
// 2.5, t is 0.25 and the result about 0.156.
float smoothstep(float a, float b, float x) {
  const float t = clamp01((x - a) / (b - a));
  return t * t * (3.0f - 2.0f * t);
}

// t is not clamped, so values outside 0..1 extrapolate.
float lerp(float a, float b, float t) { return a + (b - a) * t; }

Rgb mix(Rgb a, Rgb b, float t) { return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t)}; }

// Unsigned arithmetic gives negative coordinates a defined wraparound. The low 24 bits fit a float
// exactly and are scaled to 0..1.
float hash2(int x, int y, uint32_t seed) {
  uint32_t h = uint32_t(x) * 0x8da6b343u ^ uint32_t(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return float(h & 0xffffffu) * (1.0f / 16777215.0f);
}

namespace {
// The slope is zero at both ends, so neighbouring cells join without a crease.
float fade(float t) { return t * t * (3.0f - 2.0f * t); }
// Keeps the result in 0..p-1 for negative v too: wrap(-1, 8) is 7. p must be positive.
int wrap(int v, int p) {
  const int m = v % p;
  return m < 0 ? m + p : m;
}
}  // namespace

float value_noise(float x, float y, uint32_t seed) {
  // floor, unlike a cast, rounds down below zero: -0.25 falls in cell -1 with fraction 0.75.
  const float fx = std::floor(x), fy = std::floor(y);
  const int ix = int(fx), iy = int(fy);
  const float tx = fade(x - fx), ty = fade(y - fy);
  const float a = hash2(ix, iy, seed), b = hash2(ix + 1, iy, seed);
  const float c = hash2(ix, iy + 1, seed), d = hash2(ix + 1, iy + 1, seed);
  return lerp(lerp(a, b, tx), lerp(c, d, tx), ty);
}

float value_noise_tiled(float x, float y, int period, uint32_t seed) {
  const float fx = std::floor(x), fy = std::floor(y);
  const int ix = int(fx), iy = int(fy);
  const float tx = fade(x - fx), ty = fade(y - fy);
  // The corner after the last cell wraps to the first: with period 8, cell 7 blends towards column
  // 0, so opposite edges match.
  const int x0 = wrap(ix, period), x1 = wrap(ix + 1, period);
  const int y0 = wrap(iy, period), y1 = wrap(iy + 1, period);
  const float a = hash2(x0, y0, seed), b = hash2(x1, y0, seed);
  const float c = hash2(x0, y1, seed), d = hash2(x1, y1, seed);
  return lerp(lerp(a, b, tx), lerp(c, d, tx), ty);
}

float fbm(float x, float y, int octaves, uint32_t seed) {
  float sum = 0.0f, amp = 0.5f, norm = 0.0f;
  for (int i = 0; i < octaves; ++i) {
    // A different seed per octave gives each its own lattice.
    sum += amp * value_noise(x, y, seed + uint32_t(i) * 101u);
    norm += amp;
    x = x * 2.03f + 17.1f;
    y = y * 2.03f - 9.7f;
    amp *= 0.5f;
  }
  // Dividing by the summed weights keeps the result in 0..1: three octaves weigh 0.5 + 0.25 +
  // 0.125 = 0.875. octaves must be at least 1, or this is 0 / 0.
  return sum / norm;
}

}  // namespace assetgen
