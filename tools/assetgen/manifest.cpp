// The one list of what lands in assets/. Generators write these names and
// --check verifies them.
#include "assetgen.h"

namespace assetgen {

// Holds the fixed name lists and joins them with the label table into the full list of expected
// files. The glyph jobs loop over the same names, so a name added here also needs a drawing in
// shape_for or its job fails. The lists are function statics, built once and returned by
// reference.
const std::vector<const char*>& glyph_names() {
  static const std::vector<const char*> names = {
      "coin", "gem",   "heart", "bolt", "bullet", "crosshair", "lock", "star", "trophy",
      "roll", "crouch", "chat", "check", "list",  "gear",      "gift", "plus", "chev",
  };
  return names;
}

const std::vector<const char*>& sound_names() {
  static const std::vector<const char*> names = {"menu", "battle", "gunshot", "hit", "kill", "win", "lose"};
  return names;
}

// These paths are complete, with folder and extension, unlike the bare glyph and sound names,
// which expected_outputs extends.
const std::vector<TexFile>& texture_files() {
  static const std::vector<TexFile> files = {
      {"tex/start_photo.jpg", Kind::Jpg},
      {"tex/logo.png", Kind::Png},
      {"tex/map_city_prev.jpg", Kind::Jpg},
      {"tex/map_desert_prev.jpg", Kind::Jpg},
      {"tex/map_island_prev.jpg", Kind::Jpg},
      {"tex/smoke.png", Kind::Png},
      {"tex/soft.png", Kind::Png},
      {"tex/flash.png", Kind::Png},
      {"head_face.jpg", Kind::Jpg},
  };
  return files;
}

// Has to equal kSize in glyphs.cpp, the size at which the icons are drawn.
constexpr int kGlyphSize = 128;

std::vector<Output> expected_outputs() {
  std::vector<Output> out;
  out.push_back({"fonts/NotoSansArabic-Bold.ttf", Kind::Ttf, false, 0});
  // The display font needs the fetched WOFF; without it the game uses Noto.
  out.push_back({"fonts/Anton-Regular.ttf", Kind::Ttf, true, 0});
  for (const auto& e : label_table()) out.push_back({std::string("labels/") + e.key + ".png", Kind::Png, false, 0});
  for (const char* g : glyph_names()) out.push_back({std::string("ui/") + g + ".png", Kind::Png, false, kGlyphSize});
  for (const auto& t : texture_files()) out.push_back({t.path, t.kind, false, 0});
  for (const char* s : sound_names()) out.push_back({std::string("audio/") + s + ".wav", Kind::Wav, false, 0});
  return out;
}

}  // namespace assetgen
