/*
 * Turns asset names into paths under the game folder and keeps loaded images and textures in two
 * maps keyed by the name as given. load_texture goes through load_image, which checks the name
 * with asset_exists before it decodes anything, so an image and its texture share one decode. The
 * folder and both maps are function-local statics, built on first use. The helpers for reading and
 * writing files report failure through a bool.
 */
#include "platform/assets.h"
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace plat {

#ifndef ZIVRA_DEFAULT_GAME_DIR
#define ZIVRA_DEFAULT_GAME_DIR "."
#endif

// The environment is read once, at the first call. If the path can't be made absolute, the string
// is kept as given.
static std::string& dir_ref() {
    static std::string d = [] {
        const char* e = std::getenv("ZIVRA_GAME_DIR");
        std::string s = (e && *e) ? e : ZIVRA_DEFAULT_GAME_DIR;
        std::error_code ec;
        fs::path p = fs::absolute(s, ec);
        return ec ? s : p.lexically_normal().string();
    }();
    return d;
}

const std::string& game_dir() { return dir_ref(); }
void set_game_dir(const std::string& dir) { dir_ref() = dir; }

// Compares whole path components, so "a..b/c.png" passes and "a/../b.png" does not.
bool safe_relative_path(const std::string& rel) {
    if (rel.empty() || rel.find('\0') != std::string::npos) return false;
    fs::path p(rel);
    if (p.is_absolute()) return false;
    for (auto& part : p) if (part == "..") return false;
    return true;
}

std::string game_path(const std::string& rel) {
    if (!rel.empty() && rel[0] == '/') return rel;
    std::string r = rel;
    if (r.rfind("res://", 0) == 0) r = r.substr(6);
    return (fs::path(game_dir()) / r).string();
}

bool file_exists(const std::string& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

bool asset_exists(const std::string& rel) {
    if (rel.empty() || (rel[0] != '/' && !safe_relative_path(rel))) return false;
    return file_exists(game_path(rel));
}

static std::map<std::string, TextureRef>& tex_cache() { static std::map<std::string, TextureRef> c; return c; }
static std::map<std::string, ImageRef>& img_cache() { static std::map<std::string, ImageRef> c; return c; }

ImageRef load_image(const std::string& rel) {
    auto& c = img_cache();
    if (auto it = c.find(rel); it != c.end()) return it->second;
    if (!asset_exists(rel)) return nullptr;
    auto img = Image::load_file(game_path(rel));
    if (img) img->path = rel;
    // A failed decode is stored as null and not tried again, while a missing file returned earlier
    // and is looked for anew.
    c[rel] = img;
    return img;
}

TextureRef load_texture(const std::string& rel, bool filter, bool repeat, bool mipmaps) {
    auto& c = tex_cache();
    // filter, repeat and mipmaps count only for the call that creates the entry.
    if (auto it = c.find(rel); it != c.end()) return it->second;
    auto img = load_image(rel);
    if (!img) return nullptr;
    auto t = Texture::from_image(img, filter, repeat, mipmaps);
    t->set_path(rel);
    c[rel] = t;
    return t;
}

void clear_asset_cache() { tex_cache().clear(); img_cache().clear(); }

bool read_text_file(const std::string& p, std::string& out) {
    std::ifstream f(p, std::ios::binary);
    if (!f) return false;
    std::ostringstream ss;
    ss << f.rdbuf();
    if (f.bad()) return false;
    // out is assigned only here, so a failed read leaves the caller's string alone.
    out = ss.str();
    return true;
}

bool read_binary_file(const std::string& p, std::vector<uint8_t>& out) {
    std::ifstream f(p, std::ios::binary);
    if (!f) return false;
    f.seekg(0, std::ios::end);
    std::streamoff n = f.tellg();
    if (n < 0) return false;
    f.seekg(0);
    out.resize(size_t(n));
    if (n > 0) f.read(reinterpret_cast<char*>(out.data()), n);
    return bool(f) || f.eof();
}

bool write_text_file(const std::string& p, const std::string& text) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f << text;
    return bool(f);
}

bool make_dirs(const std::string& p) {
    std::error_code ec;
    fs::create_directories(p, ec);
    // A folder that already exists counts as success.
    return fs::is_directory(p, ec);
}

LocalDateTime local_now() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

} // namespace plat
