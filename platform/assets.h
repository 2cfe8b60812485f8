#pragma once
// The game folder (it holds assets/ and shots/), asset lookup with one shared cached copy
// per path, and whole-file helpers.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "platform/image.h"
#include "platform/texture.h"

namespace plat {

// Absolute game folder: $ZIVRA_GAME_DIR when set, else the folder fixed at build time.
const std::string& game_dir();
void set_game_dir(const std::string& dir);
// "assets/ui/coin.png" -> absolute path under the game folder; absolute paths pass through.
std::string game_path(const std::string& rel);
// Relative asset paths must stay inside the game folder: no "..", no NUL.
bool safe_relative_path(const std::string& rel);

bool asset_exists(const std::string& rel);
// One shared copy per path; nullptr when missing or undecodable. The texture keeps its path.
TextureRef load_texture(const std::string& rel, bool filter = true, bool repeat = false, bool mipmaps = false);
ImageRef load_image(const std::string& rel);
void clear_asset_cache();

bool file_exists(const std::string& abs_path);
bool read_text_file(const std::string& abs_path, std::string& out);
bool read_binary_file(const std::string& abs_path, std::vector<uint8_t>& out);
bool write_text_file(const std::string& abs_path, const std::string& text);
bool make_dirs(const std::string& abs_path);

// Local date and time of day.
struct LocalDateTime { int year, month, day, hour, minute, second; };
LocalDateTime local_now();

} // namespace plat
