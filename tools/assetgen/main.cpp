// assetgen --out <assets dir> [--anton-woff <file>] [--noto-arabic <ttf>] [--noto-latin <ttf>]
// assetgen --check <assets dir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "assetgen.h"

namespace {

// Reads the command line and then either checks an existing asset directory or generates a new
// set. Generation runs in two batches, and run_jobs returns after its batch has finished, so the
// font files are in place before label jobs look for them. The exit code is 0 on success, 1 when a
// job failed and 2 for bad arguments; a check returns the result of check_assets.
void usage() {
  std::printf(
      "usage: assetgen --out DIR [--anton-woff FILE] [--noto-arabic FILE] [--noto-latin FILE]\n"
      "       assetgen --check DIR\n");
}

bool run_jobs(std::vector<assetgen::Job>& jobs) {
  std::atomic<size_t> next{0};
  std::atomic<int> failed{0};
  const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
  const size_t n = std::min<size_t>(hw, jobs.size());
  auto worker = [&] {
    // Each fetch of next hands out a different index, so no job runs twice and a slow one does not
    // hold up the rest.
    for (size_t i = next++; i < jobs.size(); i = next++)
      if (!jobs[i]()) ++failed;
  };
  std::vector<std::thread> pool;
  // Starts at 1 because the calling thread works too. With 8 cores and 2 jobs, one extra thread is
  // started; an empty list starts none.
  for (size_t t = 1; t < n; ++t) pool.emplace_back(worker);
  worker();
  for (auto& th : pool) th.join();
  return failed == 0;
}

}  // namespace

int main(int argc, char** argv) {
  assetgen::Options opt;
  opt.noto_arabic = "/usr/share/fonts/truetype/noto/NotoSansArabic-Bold.ttf";
  opt.noto_latin = "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf";
  std::string check_dir;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool has_value = i + 1 < argc;
    if (a == "--out" && has_value) {
      opt.out_dir = argv[++i];
    } else if (a == "--anton-woff" && has_value) {
      opt.anton_woff = argv[++i];
    } else if (a == "--noto-arabic" && has_value) {
      opt.noto_arabic = argv[++i];
    } else if (a == "--noto-latin" && has_value) {
      opt.noto_latin = argv[++i];
    } else if (a == "--check" && has_value) {
      check_dir = argv[++i];
    } else {
      usage();
      return 2;
    }
  }
  // A check takes precedence over --out, whatever their order on the command line.
  if (!check_dir.empty()) return assetgen::check_assets(check_dir);
  if (opt.out_dir.empty()) {
    usage();
    return 2;
  }

  const auto t0 = std::chrono::steady_clock::now();
  // Fonts first: the English labels and the logo draw with the display font.
  std::vector<assetgen::Job> fonts;
  assetgen::add_font_jobs(opt, fonts);
  bool ok = run_jobs(fonts);

  std::vector<assetgen::Job> jobs;
  assetgen::add_label_jobs(opt, jobs);
  assetgen::add_glyph_jobs(opt, jobs);
  assetgen::add_texture_jobs(opt, jobs);
  assetgen::add_audio_jobs(opt, jobs);
  // run_jobs stands on the left so that the second batch still runs when a font job failed.
  ok = run_jobs(jobs) && ok;

  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("ASSETGEN %s jobs=%zu dir=%s time=%.2fs\n", ok ? "done" : "FAILED", fonts.size() + jobs.size(),
              opt.out_dir.c_str(), secs);
  return ok ? 0 : 1;
}
