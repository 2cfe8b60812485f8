// Text shaping (HarfBuzz) and rasterising (FreeType) for the label images.
//
// All glyph outlines of a line go into one outline that is rasterised once,
// so the joins of connected Arabic letters get exact coverage instead of the
// seams that compositing glyph by glyph leaves behind.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <climits>
#include <limits>
#include <cmath>
#include <type_traits>

#include "assetgen.h"

namespace assetgen {

namespace {

// Turns a line of UTF-8 text into a coverage image. render_text decodes the text, splits it into
// runs in visual order, shapes each run and adds the glyph outlines to shared chunks at a growing
// pen position. Once the whole line is placed, it measures the ink, sizes the image to fit and
// rasterises. cap_height_em stands apart: callers use it beforehand to work out the pixel size
// that gives capitals a wanted height.
std::vector<uint32_t> decode_utf8(const std::string& s) {
  std::vector<uint32_t> out;
  size_t i = 0;
  while (i < s.size()) {
    const auto c = uint8_t(s[i]);
    uint32_t cp = 0xFFFD;
    size_t n = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c >> 5) == 0x6 && i + 1 < s.size()) {
      // Joins the payload bits of both bytes. D9 82 gives 0x19 << 6 | 0x02 = U+0642. A byte that
      // starts no complete sequence becomes U+FFFD and advances by one, so the loop always ends.
      cp = (uint32_t(c & 0x1F) << 6) | (uint8_t(s[i + 1]) & 0x3F);
      n = 2;
    } else if ((c >> 4) == 0xE && i + 2 < s.size()) {
      cp = (uint32_t(c & 0x0F) << 12) | (uint32_t(uint8_t(s[i + 1]) & 0x3F) << 6) | (uint8_t(s[i + 2]) & 0x3F);
      n = 3;
    } else if ((c >> 3) == 0x1E && i + 3 < s.size()) {
      cp = (uint32_t(c & 0x07) << 18) | (uint32_t(uint8_t(s[i + 1]) & 0x3F) << 12) |
           (uint32_t(uint8_t(s[i + 2]) & 0x3F) << 6) | (uint8_t(s[i + 3]) & 0x3F);
      n = 4;
    }
    out.push_back(cp);
    i += n;
  }
  return out;
}

// Characters that keep left-to-right order inside right-to-left text.
bool is_ltr_char(uint32_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0x0660 && c <= 0x0669) ||
         (c >= 0x06F0 && c <= 0x06F9);
}

// start and len count code points in the decoded text, not bytes.
struct Run {
  unsigned start, len;
  bool rtl;
};

// A small bidi pass, enough for Arabic sentences with numbers in them: digit
// and Latin runs stay left to right, everything else (spaces and punctuation
// included) follows the right-to-left paragraph. Returned in visual order.
std::vector<Run> visual_runs(const std::vector<uint32_t>& cps, TextDir dir) {
  std::vector<Run> runs;
  if (cps.empty()) return runs;
  if (dir == TextDir::Ltr) {
    runs.push_back({0, unsigned(cps.size()), false});
    return runs;
  }
  unsigned i = 0;
  while (i < cps.size()) {
    const bool ltr = is_ltr_char(cps[i]);
    unsigned j = i + 1;
    while (j < cps.size()) {
      // A full stop that ends a number has no left-to-right character after it, so it goes to the
      // next right-to-left run.
      bool next_ltr = is_ltr_char(cps[j]);
      // "1.5" and "1,000" stay one number.
      if (ltr && !next_ltr && (cps[j] == '.' || cps[j] == ',') && j + 1 < cps.size() && is_ltr_char(cps[j + 1]))
        next_ltr = true;
      if (next_ltr != ltr) break;
      ++j;
    }
    runs.push_back({i, j - i, !ltr});
    i = j;
  }
  // The pen moves from left to right, so the last run in reading order must come first. Seven
  // letters, a space and "12" give runs {0, 8} and {8, 2}; reversed, the number is drawn at the
  // far left.
  std::reverse(runs.begin(), runs.end());
  return runs;
}

using ContourIndex = std::remove_pointer_t<decltype(FT_Outline::contours)>;
using CountType = decltype(FT_Outline::n_points);
// FreeType's counter type differs between its releases, so the limit is taken from the header.
// Staying below it keeps the casts to CountType and ContourIndex from overflowing.
constexpr size_t kMaxPoints = size_t(std::numeric_limits<CountType>::max()) - 1;

// Owns the outline data of one or more whole glyphs. contours holds the index of the last point of
// each contour.
struct OutlineChunk {
  std::vector<FT_Vector> points;
  std::vector<char> tags;
  std::vector<ContourIndex> contours;
  int flags = 0;
};

struct FtHolder {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  hb_font_t* font = nullptr;
  // Runs on early returns too, hence the null tests. The order matters: the HarfBuzz font refers
  // to the face, and the face belongs to the library.
  ~FtHolder() {
    if (font) hb_font_destroy(font);
    if (face) FT_Done_Face(face);
    if (lib) FT_Done_FreeType(lib);
  }
};

// The result points into the chunk's vectors and copies nothing. It is valid until they grow, and
// changes made through it change the chunk.
FT_Outline as_outline(OutlineChunk& c) {
  FT_Outline o{};
  o.n_points = CountType(c.points.size());
  o.n_contours = decltype(FT_Outline::n_contours)(c.contours.size());
  o.points = c.points.data();
  o.tags = c.tags.data();
  o.contours = c.contours.data();
  o.flags = c.flags;
  return o;
}

}  // namespace

// On false, err holds the reason. On true, err may still hold a warning, and it is not cleared
// here, so pass it in empty. baseline counts pixel rows from the top of the image.
bool render_text(const std::string& font_path, const std::string& utf8, TextDir dir, float px_size, int height,
                 int baseline, int margin, TextRaster& out, std::string& err) {
  out = TextRaster{};
  if (height <= 0 || height > 4096 || px_size <= 0.0f || margin < 0) {
    err = "bad text size";
    return false;
  }
  FtHolder ft;  // one library per call: calls run on several threads at once
  if (FT_Init_FreeType(&ft.lib) != 0) {
    err = "freetype init failed";
    return false;
  }
  if (FT_New_Face(ft.lib, font_path.c_str(), 0, &ft.face) != 0) {
    err = "cannot open font " + font_path;
    return false;
  }
  // Sizes are in 1/64 pixel, as 72 dpi makes a point equal a pixel: 54 px becomes 3456.
  if (FT_Set_Char_Size(ft.face, 0, FT_F26Dot6(std::lround(px_size * 64.0f)), 72, 72) != 0) {
    err = "cannot size font";
    return false;
  }
  // Must follow the size call, because the HarfBuzz font takes its scale from the face when
  // created. Hinting is off here and in FT_Load_Glyph, so advances and outlines agree.
  ft.font = hb_ft_font_create_referenced(ft.face);
  hb_ft_font_set_load_flags(ft.font, FT_LOAD_NO_HINTING);

  const std::vector<uint32_t> cps = decode_utf8(utf8);
  if (cps.empty()) {
    err = "empty text";
    return false;
  }

  std::vector<OutlineChunk> chunks(1);
  long pen_x = 0;  // 26.6
  for (const Run& run : visual_runs(cps, dir)) {
    hb_buffer_t* buf = hb_buffer_create();
    // Passes the whole text with the run as a window, so HarfBuzz sees the neighbouring characters
    // when it picks joining forms. Cluster values are then indexes into cps, which the lookup of
    // missing characters relies on.
    hb_buffer_add_utf32(buf, cps.data(), int(cps.size()), run.start, int(run.len));
    hb_buffer_set_direction(buf, run.rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buf, run.rtl ? HB_SCRIPT_ARABIC : HB_SCRIPT_LATIN);
    hb_buffer_set_language(buf, hb_language_from_string(run.rtl ? "ar" : "en", -1));
    hb_shape(ft.font, buf, nullptr, 0);
    unsigned n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
    for (unsigned g = 0; g < n; ++g) {
      if (info[g].codepoint == 0) {
        const uint32_t cp = info[g].cluster < cps.size() ? cps[info[g].cluster] : 0;
        out.missing.push_back(cp);
      }
      if (FT_Load_Glyph(ft.face, info[g].codepoint, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0 &&
          ft.face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        const FT_Outline& src = ft.face->glyph->outline;
        if (src.n_points > 0) {
          // Starts a new chunk between glyphs, so a glyph is never split.
          if (chunks.back().points.size() + size_t(src.n_points) > kMaxPoints) chunks.emplace_back();
          OutlineChunk& c = chunks.back();
          const long dx = pen_x + pos[g].x_offset, dy = pos[g].y_offset;
          const size_t base = c.points.size();
          for (int p = 0; p < src.n_points; ++p) {
            c.points.push_back({src.points[p].x + dx, src.points[p].y + dy});
            c.tags.push_back(src.tags[p]);
          }
          // Contour ends count from the glyph's own first point and must be shifted: with 40
          // points already in the chunk, end 11 becomes 51.
          for (int k = 0; k < src.n_contours; ++k) c.contours.push_back(ContourIndex(size_t(src.contours[k]) + base));
          // Clears the owner flag, since the arrays belong to the vectors and FreeType must not
          // free them.
          c.flags = src.flags & ~FT_OUTLINE_OWNER;
        }
      }
      // Advances even when nothing was drawn, which is how spaces get their width.
      pen_x += pos[g].x_advance;
    }
    hb_buffer_destroy(buf);
  }

  // Ink bounds over all chunks.
  FT_BBox box{LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
  bool any = false;
  for (auto& c : chunks) {
    if (c.points.empty()) continue;
    FT_Outline o = as_outline(c);
    FT_BBox b;
    FT_Outline_Get_BBox(&o, &b);
    box.xMin = std::min(box.xMin, b.xMin);
    box.yMin = std::min(box.yMin, b.yMin);
    box.xMax = std::max(box.xMax, b.xMax);
    box.yMax = std::max(box.yMax, b.yMax);
    any = true;
  }
  if (!any) {
    err = "text has no visible glyphs";
    return false;
  }
  // Rounds up to whole pixels: 1000 units are 15.6 pixels and give 16.
  const long ink_w = (box.xMax - box.xMin + 63) / 64;
  const int w = int(ink_w) + 2 * margin;
  if (w <= 0 || w > 16384) {
    err = "text too wide";
    return false;
  }
  out.w = w;
  out.h = height;
  out.baseline = baseline;
  out.cov.assign(size_t(w) * size_t(height), 0.0f);

  // Outline y grows up from the bitmap's bottom row.
  const long tx = long(margin) * 64 - box.xMin;
  // Raises the baseline above the bottom row. Height 96 and baseline 65 leave 31 pixels, or 1984
  // units.
  const long ty = long(height - baseline) * 64;
  std::vector<unsigned char> bits(size_t(w) * size_t(height));
  for (auto& c : chunks) {
    if (c.points.empty()) continue;
    FT_Outline o = as_outline(c);
    // Moves the chunk's own points, so it may run once per chunk and after the bounds are taken.
    FT_Outline_Translate(&o, tx, ty);
    // Without clearing, the previous chunk's coverage would be blended in a second time.
    std::fill(bits.begin(), bits.end(), 0);
    FT_Bitmap bm{};
    bm.rows = unsigned(height);
    bm.width = unsigned(w);
    bm.pitch = w;
    bm.buffer = bits.data();
    bm.num_grays = 256;
    bm.pixel_mode = FT_PIXEL_MODE_GRAY;
    if (FT_Outline_Get_Bitmap(ft.lib, &o, &bm) != 0) {
      err = "rasterising failed";
      return false;
    }
    for (size_t i = 0; i < bits.size(); ++i) {
      const float a = float(bits[i]) / 255.0f;
      // Combines coverage without exceeding 1: 0.5 over 0.5 gives 0.75. With a single chunk this
      // is a plain copy.
      out.cov[i] = out.cov[i] + a - out.cov[i] * a;
    }
  }
  out.ink_above = float(box.yMax) / 64.0f;
  out.ink_below = float(-box.yMin) / 64.0f;
  // Clipped ink is a warning, so the image is still returned. The width needs no such test, as it
  // was derived from the ink.
  if (box.yMax + ty > long(height) * 64 || box.yMin + ty < 0) err = "ink clipped vertically";
  return true;
}

// Cap height as a share of the em, with 0.72 used when the font cannot be opened or does not state
// it. The result is always above zero, so callers can divide by it.
float cap_height_em(const std::string& font_path) {
  FtHolder ft;
  if (FT_Init_FreeType(&ft.lib) != 0 || FT_New_Face(ft.lib, font_path.c_str(), 0, &ft.face) != 0) return 0.72f;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft.face, FT_SFNT_OS2));
  // The cap height field exists from version 2 of the OS/2 table on.
  if (!os2 || os2->version < 2 || os2->sCapHeight <= 0 || ft.face->units_per_EM == 0) return 0.72f;
  return float(os2->sCapHeight) / float(ft.face->units_per_EM);
}

}  // namespace assetgen
