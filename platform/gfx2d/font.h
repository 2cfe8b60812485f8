#pragma once
// TrueType fonts at a pixel size: HarfBuzz shaping (Arabic joins and runs right to left,
// Latin and digits left to right, mixed lines get a small run-level reordering) and
// glyphs rasterised on demand into the shared glyph atlas. Units are canvas units: one
// unit is one pixel of the font's own size.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include <glm/vec2.hpp>

namespace plat {

struct FontFace;   // FreeType face + HarfBuzz font + glyph slots for one (file, size)

// One glyph placed on a line, in visual (left-to-right drawing) order.
struct ShapedGlyph {
    uint32_t glyph = 0;   // glyph index in the face
    float x = 0, y = 0;   // pen position relative to the line's left end on the baseline (y down)
};

struct ShapedLine {
    std::vector<ShapedGlyph> glyphs;
    float width = 0;
};

struct ShapedText {
    std::vector<ShapedLine> lines;   // one per '\n'-separated line; "" is one empty line
    float width = 0;                 // widest line
};

// Where a rasterised glyph sits in the atlas.
struct GlyphSlot {
    int page = -1;             // atlas page, -1 when the glyph has no pixels or did not fit
    int x = 0, y = 0, w = 0, h = 0;   // texels in the page
    int left = 0, top = 0;     // bitmap offset from the pen position (top is up from the baseline)
};

class Font {
public:
    // nullptr when the file is missing or not a font, or pixel_size is outside 1..512.
    // Faces are cached per (path, size) for the life of the program, so many labels
    // with the same font share glyphs.
    static std::shared_ptr<Font> load(const std::string& ttf_path, int pixel_size, bool filter = true);

    int pixel_size() const;
    bool filter() const { return filter_; }
    const std::string& path() const;

    float ascent() const;       // baseline below the top of the line box
    float descent() const;      // positive, below the baseline
    float line_height() const;  // distance between baselines

    // Width of the widest line and height = lines × line_height ("" is one line).
    glm::vec2 measure(const std::string& utf8) const;

    // Shaped layout, cached per string (the cache is bounded).
    const ShapedText& shape(const std::string& utf8) const;
    // Rasterises the glyph into the atlas on first use.
    const GlyphSlot& glyph(uint32_t glyph_index) const;

    explicit Font(std::shared_ptr<FontFace> face, bool filter) : face_(std::move(face)), filter_(filter) {}

private:
    std::shared_ptr<FontFace> face_;
    bool filter_ = true;
};

using FontRef = std::shared_ptr<Font>;

// Splits a UTF-8 string into code points; invalid or truncated sequences become U+FFFD.
std::vector<uint32_t> utf8_decode(const std::string& s);

} // namespace plat
