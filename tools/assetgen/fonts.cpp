#include <cstdio>

#include "assetgen.h"

namespace assetgen {

namespace {

bool copy_arabic(const Options& opt) {
  std::vector<uint8_t> bytes;
  if (!read_file(opt.noto_arabic, bytes) || bytes.size() < 12) {
    std::printf("ASSETGEN FAIL fonts/NotoSansArabic-Bold.ttf: cannot read %s (Debian package fonts-noto-core)\n",
                opt.noto_arabic.c_str());
    return false;
  }
  return write_if_changed(opt.out_dir + "/fonts/NotoSansArabic-Bold.ttf", bytes);
}

// The display font goes in as it comes, a WOFF: FreeType reads WOFF itself, for the labels
// drawn here and for the game alike. It keeps the file name the game looks for.
bool copy_display_font(const Options& opt) {
  std::vector<uint8_t> woff;
  if (opt.anton_woff.empty() || !read_file(opt.anton_woff, woff)) {
    std::printf("ASSETGEN SKIP fonts/Anton-Regular.ttf: no WOFF at '%s' (run tools/fetch_fonts.sh); "
                "the game falls back to Noto\n",
                opt.anton_woff.c_str());
    return true;
  }
  std::string err;
  if (!font_opens(woff, err)) {
    std::printf("ASSETGEN SKIP fonts/Anton-Regular.ttf: %s: %s; the game falls back to Noto\n", opt.anton_woff.c_str(),
                err.c_str());
    return true;
  }
  return write_if_changed(opt.out_dir + "/fonts/Anton-Regular.ttf", woff);
}

}  // namespace

void add_font_jobs(const Options& opt, std::vector<Job>& jobs) {
  jobs.push_back([&opt] { return copy_arabic(opt); });
  jobs.push_back([&opt] { return copy_display_font(opt); });
}

}  // namespace assetgen
