// Label images: white text on transparent, as tall as the UI asks for them
// scaled down, as wide as the ink plus a small margin.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "assetgen.h"

namespace assetgen {

namespace {

// Arabic: one fixed box for every label, so two labels shown at the same
// height also show letters of the same size. Tall alef-lam stacks and the
// deepest tails (ي، ر، ج) fit with a few pixels to spare.
constexpr int kArHeight = 96;
constexpr float kArPx = 54.0f;
constexpr int kArBaseline = 65;

// English words are shown large (result titles), and are capitals only.
constexpr int kEnHeight = 128;
constexpr float kEnCapFraction = 0.74f;  // cap height as a share of the image height

constexpr int kMargin = 6;

bool is_english(const LabelEntry& e) { return std::strncmp(e.key, "en_", 3) == 0; }

bool make_label(const Options& opt, const LabelEntry& e) {
  TextRaster r;
  std::string err;
  bool ok;
  if (is_english(e)) {
    const std::string font = latin_font_path(opt);
    const float px = kEnHeight * kEnCapFraction / cap_height_em(font);
    const int baseline = int(kEnHeight * (0.5f + kEnCapFraction * 0.5f));
    ok = render_text(font, e.text, TextDir::Ltr, px, kEnHeight, baseline, kMargin, r, err);
  } else {
    ok = render_text(opt.noto_arabic, e.text, TextDir::Rtl, kArPx, kArHeight, kArBaseline, kMargin, r, err);
  }
  if (!ok) {
    std::printf("ASSETGEN FAIL labels/%s.png: %s\n", e.key, err.c_str());
    return false;
  }
  if (!err.empty()) std::printf("ASSETGEN WARN labels/%s.png: %s\n", e.key, err.c_str());
  for (uint32_t cp : r.missing) std::printf("ASSETGEN WARN labels/%s.png: font has no glyph for U+%04X\n", e.key, cp);
  if (std::getenv("ASSETGEN_DEBUG"))
    std::printf("LABEL %s w=%d above=%.1f below=%.1f\n", e.key, r.w, r.ink_above, r.ink_below);

  Image img(r.w, r.h);
  for (size_t i = 0; i < r.cov.size(); ++i) {
    float* p = &img.px[i * 4];
    p[0] = p[1] = p[2] = 1.0f;
    p[3] = r.cov[i];
  }
  return write_if_changed(opt.out_dir + "/labels/" + e.key + ".png", encode_png(img));
}

}  // namespace

std::string latin_font_path(const Options& opt) {
  const std::string anton = opt.out_dir + "/fonts/Anton-Regular.ttf";
  std::error_code ec;
  if (std::filesystem::exists(anton, ec)) return anton;
  return opt.noto_latin;
}

void add_label_jobs(const Options& opt, std::vector<Job>& jobs) {
  for (const LabelEntry& e : label_table()) jobs.push_back([&opt, &e] { return make_label(opt, e); });
}

}  // namespace assetgen
