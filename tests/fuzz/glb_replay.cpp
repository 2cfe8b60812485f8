// Bounded fuzz pass for the normal (gcc) build: replays the seed files, every .glb the
// asset generator has written so far, and deterministic mutations of each, through the
// loader. A crash or sanitizer report fails the test; failure lines are expected.
//   glb_replay [--write-corpus DIR] [--mutations N] [GAME_DIR]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>
#include "platform/gltf_loader.h"
#include "tests/fuzz/glb_fixture.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    std::string game_dir, corpus_out;
    int per_file = 300;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--write-corpus" && i + 1 < argc) corpus_out = argv[++i];
        else if (a == "--mutations" && i + 1 < argc) per_file = std::max(0, std::atoi(argv[++i]));
        else game_dir = a;
    }
    std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds = {
        {"strip.glb", glbfix::skinned_strip().glb()}, {"clip.glb", glbfix::bare_clip().glb()}};
    if (!game_dir.empty()) {
        std::error_code ec;
        for (const char* sub : {"assets/anim", "assets/rocketbox2", "assets/rocketbox"}) {
            fs::path p = fs::path(game_dir) / sub;
            if (!fs::is_directory(p, ec)) continue;
            int taken = 0;
            for (auto it = fs::recursive_directory_iterator(p, ec); it != fs::recursive_directory_iterator() && taken < 3; ++it) {
                if (it->path().extension() != ".glb") continue;
                std::ifstream f(it->path(), std::ios::binary);
                std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
                seeds.emplace_back(it->path().string(), std::move(b));
                ++taken;
            }
        }
    }
    if (!corpus_out.empty()) {
        fs::create_directories(corpus_out);
        int k = 0;
        for (auto& [name, b] : seeds) {
            std::ofstream f(fs::path(corpus_out) / ("seed" + std::to_string(k++) + ".glb"), std::ios::binary);
            f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
        }
        std::cerr << "wrote " << seeds.size() << " seeds to " << corpus_out << "\n";
        return 0;
    }
    // Failure lines by the hundred are expected; keep the log to the summary.
    std::cout.flush();
    FILE* keep = std::freopen("/dev/null", "w", stdout);
    (void)keep;
    int files = 0, loaded = 0, seeds_ok = 0;
    for (auto& [name, b] : seeds) {
        if (plat::load_glb_bytes(b.data(), b.size(), name)) ++seeds_ok;
        for (auto& m : glbfix::mutations(b, per_file, uint32_t(0x9e3779b9u ^ b.size()))) {
            ++files;
            if (plat::load_glb_bytes(m.data(), m.size(), "mutant.glb")) ++loaded;
        }
    }
    std::fprintf(stderr, "GLBREPLAY seeds=%zu seeds_loaded=%d mutants=%d mutants_loaded=%d\n", seeds.size(), seeds_ok, files, loaded);
    return seeds_ok == int(seeds.size()) ? 0 : 1;
}
