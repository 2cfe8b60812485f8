// --check: every expected file exists and decodes.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <stb_image.h>

#include <cstdio>
#include <cstring>

#include "assetgen.h"

namespace assetgen {

namespace {

// Each byte is widened before shifting, so a high top byte cannot overflow a signed int. The
// caller must make sure four bytes are there.
uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

// Decodes the whole image, not just its header, so truncated data can be caught. stb_image tells
// the format from the bytes, so one function serves both image kinds. A square of 0 accepts any
// size.
bool check_image(const std::vector<uint8_t>& b, int square, std::string& why) {
  int w = 0, h = 0, n = 0;
  // stb_image takes the length as an int, so the size is bounded before the cast.
  if (b.size() > size_t(1) << 30) {
    why = "file too large";
    return false;
  }
  stbi_uc* px = stbi_load_from_memory(b.data(), int(b.size()), &w, &h, &n, 4);
  if (!px) {
    why = std::string("does not decode: ") + (stbi_failure_reason() ? stbi_failure_reason() : "?");
    return false;
  }
  stbi_image_free(px);
  if (w <= 0 || h <= 0) {
    why = "empty image";
    return false;
  }
  if (square > 0 && (w != square || h != square)) {
    why = "is " + std::to_string(w) + "x" + std::to_string(h) + ", want " + std::to_string(square) + "x" +
          std::to_string(square);
    return false;
  }
  return true;
}

// Walks the RIFF chunks in whatever order they come, skips unknown ones, and judges the format and
// data only after the walk.
bool check_wav(const std::vector<uint8_t>& b, std::string& why) {
  if (b.size() < 12 || std::memcmp(&b[0], "RIFF", 4) != 0 || std::memcmp(&b[8], "WAVE", 4) != 0) {
    why = "not a RIFF/WAVE file";
    return false;
  }
  bool fmt_ok = false;
  size_t data_bytes = 0;
  unsigned block = 0;
  size_t at = 12;
  while (at + 8 <= b.size()) {
    const uint32_t len = le32(&b[at + 4]);
    const size_t body = at + 8;
    // body is at most b.size() by the loop condition, so the subtraction cannot wrap, whereas body
    // + len might where size_t is 32 bits.
    if (len > b.size() - body) {
      why = "chunk runs past the end of the file";
      return false;
    }
    // Sixteen bytes cover the furthest field read, the bit depth at body + 14 and 15.
    if (std::memcmp(&b[at], "fmt ", 4) == 0 && len >= 16) {
      const uint16_t format = le16(&b[body]), channels = le16(&b[body + 2]), bits = le16(&b[body + 14]);
      const uint32_t rate = le32(&b[body + 4]);
      fmt_ok = format == 1 && (channels == 1 || channels == 2) && bits == 16 && rate >= 8000 && rate <= 96000;
      block = channels * 2u;
    } else if (std::memcmp(&b[at], "data", 4) == 0) {
      data_bytes = len;
    }
    // RIFF pads odd chunks to an even length: a body of 5 bytes takes 6.
    at = body + len + (len & 1u);
  }
  if (!fmt_ok) {
    why = "no 16-bit PCM format chunk";
    return false;
  }
  // Samples must fill whole frames: 2 bytes for mono, 4 for stereo. The zero test comes before the
  // remainder, which would otherwise divide by zero.
  if (data_bytes == 0 || block == 0 || data_bytes % block != 0) {
    why = "no sample data";
    return false;
  }
  return true;
}

}  // namespace

bool font_opens(const std::vector<uint8_t>& b, std::string& why) {
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) {
    why = "freetype init failed";
    return false;
  }
  FT_Face face = nullptr;
  // FreeType reads from b without copying it, so b must last until the face is released. The glyph
  // count is read only if opening succeeded.
  const bool ok = FT_New_Memory_Face(lib, b.data(), FT_Long(b.size()), 0, &face) == 0 && face->num_glyphs > 0;
  // The face goes before the library that owns it.
  if (face) FT_Done_Face(face);
  FT_Done_FreeType(lib);
  if (!ok) why = "not a loadable font";
  return ok;
}

// Carries on after a failure, so one run lists every problem. An optional file may be absent, but
// one that is present and broken still counts as bad and makes the result 1.
int check_assets(const std::string& dir) {
  int good = 0, missing = 0, bad = 0, optional_missing = 0;
  for (const Output& o : expected_outputs()) {
    std::vector<uint8_t> bytes;
    const std::string path = dir + "/" + o.path;
    if (!read_file(path, bytes)) {
      if (o.optional) {
        std::printf("CHECK missing (optional) %s\n", o.path.c_str());
        ++optional_missing;
      } else {
        std::printf("CHECK MISSING %s\n", o.path.c_str());
        ++missing;
      }
      continue;
    }
    std::string why;
    bool ok = false;
    switch (o.kind) {
      case Kind::Png:
      case Kind::Jpg: ok = check_image(bytes, o.square, why); break;
      case Kind::Wav: ok = check_wav(bytes, why); break;
      case Kind::Ttf: ok = font_opens(bytes, why); break;
    }
    if (ok) {
      ++good;
    } else {
      std::printf("CHECK BAD %s: %s\n", o.path.c_str(), why.c_str());
      ++bad;
    }
  }
  std::printf("CHECK %s ok=%d missing=%d bad=%d optional_missing=%d\n", (missing || bad) ? "FAILED" : "passed", good,
              missing, bad, optional_missing);
  return (missing || bad) ? 1 : 0;
}

}  // namespace assetgen
