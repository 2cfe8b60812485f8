/*
 * Loads scalable fonts through FreeType, lays text out with HarfBuzz and rasterises glyphs into
 * the shared atlas on demand. Font objects are thin handles: metrics, shaped strings and glyph
 * slots sit in a FontFace cached by path and pixel size, so handles to the same pair work on the
 * same caches. Text goes from UTF-8 to code points, is cut into lines and then into
 * single-direction runs in visual order, and the runs are shaped one after another with a running
 * pen. The caches are plain maps without a lock, so calls must come from one thread at a time.
 */
#include "platform/gfx2d/font.h"
#include <algorithm>
#include <fstream>
#include <map>
#include <unordered_map>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>
#include <hb-ft.h>
#include "platform/gfx2d/glyph_atlas.h"

namespace plat {

struct FontFace {
    std::string path;
    int size = 0;
    std::shared_ptr<std::vector<uint8_t>> bytes;   // FreeType reads from this while the face lives
    FT_Face face = nullptr;
    hb_font_t* hb = nullptr;
    float ascent = 0, descent = 0, line_height = 0;
    std::unordered_map<uint32_t, GlyphSlot> glyphs;
    std::unordered_map<std::string, ShapedText> shaped;

    // The body runs before the members are destroyed, so bytes still exists while FreeType closes
    // the face. The HarfBuzz font holds its own reference to the face and gives that back first;
    // FT_Done_Face then drops the one taken in load(). The null tests cover a face that load()
    // abandons half-built.
    ~FontFace() {
        if (hb) hb_font_destroy(hb);
        if (face) FT_Done_Face(face);
    }
};

namespace {

// Used both by HarfBuzz and by glyph(), so the advances that lay out a line match the hinting of
// the bitmaps drawn on it.
constexpr int kLoadFlags = FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT;
constexpr size_t kShapeCacheMax = 4096;
constexpr size_t kMaxFontFile = 64u << 20;

// Faces live for the whole run and are never torn down: that sidesteps destruction
// order between the caches and the FreeType library at exit.
FT_Library ft_library() {
    // Runs once: a failed FreeType start is remembered as null, and load() then yields nullptr.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return lib;
}

auto& file_cache() { static auto* m = new std::map<std::string, std::shared_ptr<std::vector<uint8_t>>>(); return *m; }
auto& face_cache() { static auto* m = new std::map<std::pair<std::string, int>, std::shared_ptr<FontFace>>(); return *m; }

// Different pixel sizes of one file share a single buffer through this cache. Failures are not
// stored, so a file that appears later can still be loaded.
std::shared_ptr<std::vector<uint8_t>> read_file(const std::string& path) {
    auto& cache = file_cache();
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    // Opening at the end lets tellg() report the size, which is why the read below needs a seek to
    // 0 first.
    std::ifstream f(path, std::ios::binary | std::ios::ate);
    if (!f) return nullptr;
    std::streamoff n = f.tellg();
    if (n <= 0 || size_t(n) > kMaxFontFile) return nullptr;
    auto bytes = std::make_shared<std::vector<uint8_t>>(size_t(n));
    f.seekg(0);
    if (!f.read(reinterpret_cast<char*>(bytes->data()), n)) return nullptr;
    cache[path] = bytes;
    return bytes;
}

// ---- small run-level bidi: enough for Arabic text with Latin words and numbers ----

enum class Cls : uint8_t { L, R, D, N };   // strong left, strong right, digit, neutral

bool is_rtl_cp(uint32_t c) {
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
           (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}
// Code points that take the class of the character before them in bidi_runs(). Without this,
// U+0301 after an Arabic letter would classify as strong left and split the word into separate
// runs.
bool is_mark_cp(uint32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x064B && c <= 0x065F) || c == 0x0670 ||
           (c >= 0x06D6 && c <= 0x06ED) || c == 0x200C || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F);
}
// Digits must be tested first: the Arabic-Indic ones (U+0660, U+06F0) lie inside the range
// is_rtl_cp() accepts and would otherwise come out as strong right.
Cls classify(uint32_t c) {
    if ((c >= '0' && c <= '9') || (c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9)) return Cls::D;
    if (is_rtl_cp(c)) return Cls::R;
    if (c < 0x80) {
        bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        return alpha ? Cls::L : Cls::N;
    }
    if ((c >= 0x00A0 && c <= 0x00BF) || c == 0x00D7 || c == 0x00F7 || (c >= 0x2000 && c <= 0x2BFF) ||
        (c >= 0x3000 && c <= 0x303F) || c == 0xFFFD)
        return Cls::N;
    return Cls::L;
}

// start indexes the whole code point array, not the line. Odd levels run right to left, even ones
// left to right.
struct Run { int start, len; bool rtl; int level; };

// Runs of one direction in visual order.
std::vector<Run> bidi_runs(const std::vector<uint32_t>& cps, int begin, int end) {
    // The range excludes end, and an empty one gives no runs. The first strong character sets the
    // paragraph direction, left-to-right if there is none; the characters then get levels, equal
    // neighbours merge into runs, and the runs are put in visual order.
    int n = end - begin;
    std::vector<Cls> cls(size_t(std::max(n, 0)));
    bool para_rtl = false, found = false;
    for (int i = 0; i < n; ++i) {
        uint32_t c = cps[size_t(begin + i)];
        if (is_mark_cp(c) && i > 0) cls[i] = cls[i - 1];
        else cls[i] = classify(c);
        if (!found && (cls[i] == Cls::L || cls[i] == Cls::R)) { found = true; para_rtl = cls[i] == Cls::R; }
    }
    // "1,250" and "3.5" stay one number
    for (int i = 1; i + 1 < n; ++i) {
        uint32_t c = cps[size_t(begin + i)];
        if ((c == ',' || c == '.') && cls[i - 1] == Cls::D && cls[i + 1] == Cls::D) cls[i] = Cls::D;
    }
    // digits after Latin text read as Latin
    Cls last_strong = para_rtl ? Cls::R : Cls::L;
    // Matters most for the neutrals next to a number. With "abc 12" in a right-to-left paragraph,
    // the digits count as left, so the space between does too and all six characters form one
    // level 2 run; otherwise the space would split them and the number would land left of the
    // word.
    std::vector<bool> digit_as_l(size_t(std::max(n, 0)), false);
    for (int i = 0; i < n; ++i) {
        if (cls[i] == Cls::L || cls[i] == Cls::R) last_strong = cls[i];
        else if (cls[i] == Cls::D && last_strong == Cls::L) digit_as_l[i] = true;
    }
    auto strong_of = [&](int i) -> Cls {   // numbers count as right-to-left when settling neutrals
        if (cls[i] == Cls::D) return digit_as_l[i] ? Cls::L : Cls::R;
        return cls[i];
    };
    std::vector<int> level(size_t(std::max(n, 0)));
    const Cls para = para_rtl ? Cls::R : Cls::L;
    for (int i = 0; i < n;) {
        if (cls[i] != Cls::N) {
            Cls c = cls[i];
            // Right-to-left paragraph: right is 1, Latin and digits are 2. Left-to-right
            // paragraph: Latin and digits following it are 0, right is 1, and digits following
            // right-to-left text are 2, so they keep their own reading order inside it.
            if (para_rtl) level[i] = (c == Cls::R) ? 1 : 2;
            else level[i] = (c == Cls::L || digit_as_l[i]) ? 0 : (c == Cls::R ? 1 : 2);
            ++i;
            continue;
        }
        int j = i;
        while (j < n && cls[j] == Cls::N) ++j;
        // A stretch of neutrals takes the direction of its two sides when they agree and the
        // paragraph's when they differ. At a line edge the paragraph direction stands in for the
        // absent side.
        Cls left = i > 0 ? strong_of(i - 1) : para;
        Cls right = j < n ? strong_of(j) : para;
        Cls res = (left == right) ? left : para;
        int lv = para_rtl ? (res == Cls::R ? 1 : 2) : (res == Cls::L ? 0 : 1);
        for (int k = i; k < j; ++k) level[k] = lv;
        i = j;
    }
    std::vector<Run> runs;
    for (int i = 0; i < n;) {
        int j = i;
        while (j < n && level[j] == level[i]) ++j;
        runs.push_back({begin + i, j - i, (level[i] & 1) != 0, level[i]});
        i = j;
    }
    // reverse every stretch at or above each level, highest first
    int maxl = 0, minodd = 99;
    for (auto& r : runs) { maxl = std::max(maxl, r.level); if (r.level & 1) minodd = std::min(minodd, r.level); }
    // Latin, Arabic, number in a left-to-right paragraph gives levels 0, 1, 2. Level 2 reverses
    // the number's run alone, which changes nothing; level 1 reverses the last two runs, so the
    // order drawn is Latin, number, Arabic. With no odd level minodd stays 99 and the loop is
    // skipped.
    for (int lv = maxl; lv >= minodd && lv > 0; --lv) {
        for (size_t i = 0; i < runs.size();) {
            if (runs[i].level < lv) { ++i; continue; }
            size_t j = i;
            while (j < runs.size() && runs[j].level >= lv) ++j;
            std::reverse(runs.begin() + long(i), runs.begin() + long(j));
            i = j;
        }
    }
    return runs;
}

void shape_line(FontFace& f, hb_buffer_t* buf, const std::vector<uint32_t>& cps, int begin, int end, ShapedLine& out) {
    float pen = 0;
    for (const Run& r : bidi_runs(cps, begin, end)) {
        // Clearing also resets direction, script and language, so they have to be set again for
        // each run.
        hb_buffer_clear_contents(buf);
        // Passing the whole array with an offset and length, rather than a slice, gives HarfBuzz
        // the characters around the run as context for Arabic joining.
        hb_buffer_add_utf32(buf, cps.data(), int(cps.size()), unsigned(r.start), r.len);
        hb_buffer_set_direction(buf, r.rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        // Fills in just what is still unset, here script and language; the direction chosen above
        // stays.
        hb_buffer_guess_segment_properties(buf);
        hb_shape(f.hb, buf, nullptr, 0);
        unsigned count = 0;
        hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
        hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
        // HarfBuzz returns right-to-left runs already in visual order, so the pen moves the same
        // way for both directions. Positions are in 1/64 pixel, and y_offset points up, hence the
        // minus sign. After shaping, codepoint holds a glyph index.
        for (unsigned i = 0; i < count; ++i) {
            ShapedGlyph g;
            g.glyph = info[i].codepoint;
            g.x = pen + float(pos[i].x_offset) / 64.f;
            g.y = -float(pos[i].y_offset) / 64.f;
            pen += float(pos[i].x_advance) / 64.f;
            out.glyphs.push_back(g);
        }
    }
    out.width = pen;
}

} // namespace

// A bad sequence yields one U+FFFD and advances a single byte, so decoding picks up again at the
// next possible lead byte. The bytes E2 82 at the end of a string thus give two U+FFFD. A valid C3
// A9 gives (3 << 6) | 0x29 = 0xE9.
std::vector<uint32_t> utf8_decode(const std::string& s) {
    std::vector<uint32_t> out;
    out.reserve(s.size());
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    size_t n = s.size(), i = 0;
    while (i < n) {
        unsigned c = p[i];
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + size_t(len) > n) { out.push_back(0xFFFD); ++i; continue; }
        uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            unsigned b = p[i + size_t(k)];
            if ((b & 0xC0) != 0x80) { ok = false; break; }
            cp = (cp << 6) | (b & 0x3F);
        }
        // Smallest code point allowed for each length. It rejects overlong forms: C0 80 decodes to
        // 0, below the 0x80 that two bytes require.
        static const uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (!ok || cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD); ++i; continue;
        }
        out.push_back(cp);
        i += size_t(len);
    }
    return out;
}

std::shared_ptr<Font> Font::load(const std::string& path, int pixel_size, bool filter) {
    if (pixel_size < 1 || pixel_size > 512 || path.empty()) return nullptr;
    auto key = std::make_pair(path, pixel_size);
    auto& faces = face_cache();
    // The filter flag belongs to the handle and not to the key, so smooth and nearest fonts share
    // one face.
    if (auto it = faces.find(key); it != faces.end()) return std::make_shared<Font>(it->second, filter);
    FT_Library lib = ft_library();
    if (!lib) return nullptr;
    auto bytes = read_file(path);
    if (!bytes) return nullptr;
    auto f = std::make_shared<FontFace>();
    f->path = path;
    f->size = pixel_size;
    f->bytes = bytes;
    // FreeType does not copy the buffer, so the face must keep bytes alive for as long as it is
    // open.
    if (FT_New_Memory_Face(lib, bytes->data(), FT_Long(bytes->size()), 0, &f->face) != 0) { f->face = nullptr; return nullptr; }
    if (!FT_IS_SCALABLE(f->face) || FT_Set_Pixel_Sizes(f->face, 0, FT_UInt(pixel_size)) != 0) return nullptr;
    // Has to follow FT_Set_Pixel_Sizes, because HarfBuzz takes its scale from the size the face
    // has at this moment.
    f->hb = hb_ft_font_create_referenced(f->face);
    if (!f->hb) return nullptr;
    hb_ft_font_set_load_flags(f->hb, kLoadFlags);
    // Metrics are in 1/64 pixel and descender is negative below the baseline. Ascender 960,
    // descender -256 and height 1152 give 15, 4 and 18; the line height is then raised to 19 so
    // that line boxes do not overlap.
    const FT_Size_Metrics& m = f->face->size->metrics;
    f->ascent = float(m.ascender) / 64.f;
    f->descent = float(-m.descender) / 64.f;
    f->line_height = std::max(float(m.height) / 64.f, f->ascent + f->descent);
    faces[key] = f;
    return std::make_shared<Font>(f, filter);
}

int Font::pixel_size() const { return face_->size; }
const std::string& Font::path() const { return face_->path; }
float Font::ascent() const { return face_->ascent; }
float Font::descent() const { return face_->descent; }
float Font::line_height() const { return face_->line_height; }

glm::vec2 Font::measure(const std::string& utf8) const {
    const ShapedText& t = shape(utf8);
    return {t.width, float(t.lines.size()) * face_->line_height};
}

const ShapedText& Font::shape(const std::string& utf8) const {
    FontFace& f = *face_;
    if (auto it = f.shaped.find(utf8); it != f.shaped.end()) return it->second;
    // The whole cache is dropped at the limit, which ends the life of references returned earlier.
    // Use a result before shaping another string, or copy it.
    if (f.shaped.size() >= kShapeCacheMax) f.shaped.clear();
    ShapedText out;
    std::vector<uint32_t> cps = utf8_decode(utf8);
    hb_buffer_t* buf = hb_buffer_create();
    int start = 0;
    // Going one step past the last code point treats the end of the text as a line break. So ""
    // gives one empty line and "a\n" gives two, and a '\r' just before a break is left out.
    for (int i = 0; i <= int(cps.size()); ++i) {
        if (i < int(cps.size()) && cps[size_t(i)] != '\n') continue;
        int end = i;
        if (end > start && cps[size_t(end - 1)] == '\r') --end;
        ShapedLine line;
        if (end > start) shape_line(f, buf, cps, start, end, line);
        out.width = std::max(out.width, line.width);
        out.lines.push_back(std::move(line));
        start = i + 1;
    }
    hb_buffer_destroy(buf);
    return f.shaped.emplace(utf8, std::move(out)).first->second;
}

// The slot is stored whatever the outcome, so a glyph that failed to load or found no room keeps
// page -1 and is not tried again.
const GlyphSlot& Font::glyph(uint32_t gid) const {
    FontFace& f = *face_;
    if (auto it = f.glyphs.find(gid); it != f.glyphs.end()) return it->second;
    GlyphSlot slot;
    if (FT_Load_Glyph(f.face, gid, kLoadFlags) == 0 && FT_Render_Glyph(f.face->glyph, FT_RENDER_MODE_LIGHT) == 0) {
        const FT_Bitmap& bm = f.face->glyph->bitmap;
        int w = int(bm.width), h = int(bm.rows);
        slot.left = f.face->glyph->bitmap_left;
        slot.top = f.face->glyph->bitmap_top;
        if (w > 0 && h > 0 && bm.buffer) {
            // Repacked without row padding, so w is also the pitch handed to the atlas.
            std::vector<uint8_t> px(size_t(w) * size_t(h));
            int pitch = bm.pitch;
            for (int r = 0; r < h; ++r) {
                // negative pitch means the rows are stored bottom-up
                const uint8_t* row = pitch >= 0 ? bm.buffer + size_t(r) * size_t(pitch)
                                                : bm.buffer + size_t(h - 1 - r) * size_t(-pitch);
                for (int c = 0; c < w; ++c) {
                    uint8_t v = 0;
                    if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
                        // Stretches other grey depths to 0..255: with 17 greys, level 8 becomes 8
                        // * 255 / 16 = 127.
                        v = bm.num_grays > 1 && bm.num_grays != 256 ? uint8_t(row[c] * 255 / (bm.num_grays - 1)) : row[c];
                    } else if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
                        // One bit per pixel, highest bit first: column 10 is byte 1, mask 0x20.
                        v = (row[c >> 3] & (0x80 >> (c & 7))) ? 255 : 0;
                    }
                    px[size_t(r) * size_t(w) + size_t(c)] = v;
                }
            }
            if (bm.pixel_mode == FT_PIXEL_MODE_GRAY || bm.pixel_mode == FT_PIXEL_MODE_MONO) {
                int page = -1, x = 0, y = 0;
                if (GlyphAtlas::get().add(px.data(), w, h, w, page, x, y)) {
                    slot.page = page; slot.x = x; slot.y = y; slot.w = w; slot.h = h;
                }
            }
        }
    }
    return f.glyphs.emplace(gid, slot).first->second;
}

} // namespace plat
