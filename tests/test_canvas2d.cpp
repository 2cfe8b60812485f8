// 2D drawing layer: font loading and shaping, triangulation, and pixels drawn through
// an offscreen GL 3.3 context (skipped when none can be made).
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>
#include <SDL.h>
#include <epoxy/gl.h>
#include "platform/gfx2d/canvas.h"
#include "platform/gfx2d/font.h"
#include "platform/gl_context.h"
#include "platform/image.h"
#include "platform/texture.h"

using namespace plat;

namespace {

// A system font that may be absent. Tests that need its glyphs skip themselves when it cannot be
// loaded.
const char* kArabicFont = "/usr/share/fonts/truetype/noto/NotoSansArabic-Bold.ttf";

// Prefers the game's own font when the build defines its directory and the file opens, and
// otherwise falls back to a system font. The result is a path that has not been checked in the
// second case, so callers still test the loaded font for null.
std::string display_font() {
#ifdef ZIVRA_DEFAULT_GAME_DIR
    std::string game = std::string(ZIVRA_DEFAULT_GAME_DIR) + "/assets/fonts/Anton-Regular.ttf";
    if (std::ifstream(game).good()) return game;
#endif
    return "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf";
}

// Returns null when the font is not installed; callers must check before use.
FontRef arabic(int size = 32) {
    FontRef f = Font::load(kArabicFont, size);
    return f;
}

// First glyph of the first line, or 0 when shaping gives nothing. For a single letter this is its
// isolated form, which the joining tests compare against.
uint32_t glyph_of(const Font& f, const std::string& s) {
    const ShapedText& t = f.shape(s);
    return t.lines.empty() || t.lines[0].glyphs.empty() ? 0 : t.lines[0].glyphs[0].glyph;
}

// Flattens the shaped lines into glyph ids in drawing order, left to right within a line. For
// Arabic the first letter of the text is therefore at the back.
std::vector<uint32_t> glyphs(const Font& f, const std::string& s) {
    std::vector<uint32_t> out;
    for (const auto& l : f.shape(s).lines)
        for (const auto& g : l.glyphs) out.push_back(g.glyph);
    return out;
}

} // namespace

// ---------------------------------------------------------------- fonts

TEST(Font, BadInputGivesNull) {
    // The stream is closed before the file is loaded, so the junk text is really on disk by then.
    std::string junk = testing::TempDir() + "not_a_font.ttf";
    { std::ofstream(junk) << "this is not a font file"; }
    struct Case { std::string path; int size; };
    // The first three rows have a bad file with a usable size, and the last three a proper font
    // path with a size that is zero, negative or far too large. Every one must end in null, not in
    // a crash or an exception.
    const Case cases[] = {
        {"/nonexistent/font.ttf", 16},
        {"", 16},
        {junk, 16},
        {kArabicFont, 0},
        {kArabicFont, -5},
        {kArabicFont, 100000},
    };
    for (const Case& c : cases) EXPECT_EQ(Font::load(c.path, c.size), nullptr) << c.path << " @" << c.size;
}

TEST(Font, MeasureNumbersAndLines) {
    for (const std::string& path : {std::string(kArabicFont), display_font()}) {
        FontRef f = Font::load(path, 40);
        // A skip leaves the whole test, so a missing first font also means that the second is not
        // measured.
        if (!f) GTEST_SKIP() << "font missing: " << path;
        glm::vec2 m = f->measure("1,250");
        EXPECT_GT(m.x, 20.f) << path;
        // The height comes from the number of lines and the line height, not from how tall the
        // drawn glyphs are.
        EXPECT_FLOAT_EQ(m.y, f->line_height()) << path;
        EXPECT_GT(f->ascent(), 0.f);
        EXPECT_GE(f->line_height(), f->ascent());
        EXPECT_GT(f->measure("1,250,000").x, m.x);
        glm::vec2 two = f->measure("1,250\n99");
        EXPECT_FLOAT_EQ(two.y, 2 * f->line_height());
        EXPECT_FLOAT_EQ(two.x, m.x);   // the wider line wins
        EXPECT_EQ(f->measure("").x, 0.f);
    }
}

// Loading the same file again gives a separate Font object. Sizes must not leak between them: the
// widths at 24 are measured after the load at 48, and still have to agree with each other and be
// about half of the larger one.
TEST(Font, SameFileSharesFaceAcrossLoads) {
    FontRef a = arabic(24), b = arabic(24), c = arabic(48);
    if (!a) GTEST_SKIP() << "font missing";
    ASSERT_TRUE(b && c);
    EXPECT_NE(a.get(), b.get());
    EXPECT_FLOAT_EQ(a->measure("12").x, b->measure("12").x);
    // Glyph advances may be rounded to pixels at each size, so doubling the size doubles the width
    // only to within a few pixels.
    EXPECT_NEAR(c->measure("12").x, 2 * a->measure("12").x, 3.f);
}

TEST(Font, ArabicJoinsAndRunsRightToLeft) {
    FontRef f = arabic();
    if (!f) GTEST_SKIP() << "font missing";
    EXPECT_GT(f->measure("مرحبا").x, 30.f);
    // Meem before reh and before beh takes the same initial form, drawn rightmost.
    auto mr = glyphs(*f, "مر"), mb = glyphs(*f, "مب");
    // Exactly two glyphs are needed for front and back to stand for the two letters; a ligature
    // would merge them into one.
    ASSERT_EQ(mr.size(), 2u);
    ASSERT_EQ(mb.size(), 2u);
    // The back of the list is the meem, since the text runs right to left while glyphs are listed
    // left to right.
    EXPECT_EQ(mr.back(), mb.back());
    EXPECT_NE(mr.front(), mb.front());
    EXPECT_NE(mr.back(), glyph_of(*f, "م"));   // joined, not the isolated form
    // Pen positions grow left to right in drawing order.
    const auto& line = f->shape("مرحبا").lines.at(0);
    // Equal positions are allowed, because a glyph may have no advance of its own.
    for (size_t i = 1; i < line.glyphs.size(); ++i) EXPECT_GE(line.glyphs[i].x, line.glyphs[i - 1].x);
}

TEST(Font, LatinStaysLeftToRightAndNumbersKeepOrderInArabic) {
    FontRef f = arabic();
    if (!f) GTEST_SKIP() << "font missing";
    // Digits keep their left-to-right order even in an Arabic font, so swapping them in the text
    // must swap the glyphs.
    auto ab = glyphs(*f, "12"), ba = glyphs(*f, "21");
    ASSERT_EQ(ab.size(), 2u);
    EXPECT_EQ(ab[0], glyph_of(*f, "1"));
    EXPECT_EQ(ab[1], glyph_of(*f, "2"));
    EXPECT_EQ(ba[0], glyph_of(*f, "2"));
    // An Arabic word followed by a number: the number sits to the left, still reading 1 then 2.
    auto mixed = glyphs(*f, "م 12");
    ASSERT_EQ(mixed.size(), 4u);
    // The drawing order is 1, 2, space, meem. Index 2 is the space and is not checked. The meem
    // stands alone next to the space, so it keeps its isolated form.
    EXPECT_EQ(mixed[0], glyph_of(*f, "1"));
    EXPECT_EQ(mixed[1], glyph_of(*f, "2"));
    EXPECT_EQ(mixed[3], glyph_of(*f, "م"));
}

TEST(Font, Utf8DecodeReplacesBrokenSequences) {
    struct Case { std::string in; std::vector<uint32_t> out; };
    // Broken input yields one U+FFFD for each byte that cannot be used. C0 can only begin an
    // overlong form, so it and AF count separately. ED may not be followed by A0, as that would
    // encode a surrogate, so those three bytes give three replacements.
    const Case cases[] = {
        {"", {}},
        {"A", {'A'}},
        {"\xD9\x85", {0x645}},
        {"\xE2\x82\xAC", {0x20AC}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"\xD9", {0xFFFD}},                       // truncated
        {"\x80" "A", {0xFFFD, 'A'}},              // stray continuation byte
        {"\xC0\xAF", {0xFFFD, 0xFFFD}},           // overlong
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},   // surrogate
    };
    for (const Case& c : cases) EXPECT_EQ(utf8_decode(c.in), c.out) << c.in;
    // The decoding table needs no font. Only this last step does, and it sends broken bytes
    // through shaping and measuring as well.
    FontRef f = arabic();
    if (f) {
        EXPECT_GE(f->measure("\xFF\xFE broken").x, 0.f);
    }
}

// ---------------------------------------------------------------- triangulation

TEST(Triangulate, AreaIsPreserved) {
    // Shoelace formula: half the absolute sum of the cross products of neighbouring points. The
    // absolute value makes it independent of winding, so triangles may come out in either order.
    auto area = [](const std::vector<glm::vec2>& p) {
        double a = 0;
        for (size_t i = 0; i < p.size(); ++i) {
            glm::vec2 u = p[i], w = p[(i + 1) % p.size()];
            a += double(u.x) * w.y - double(w.x) * u.y;
        }
        return std::fabs(a) * 0.5;
    };
    // A simple polygon with n distinct corners splits into n - 2 triangles: the L shape has 6 and
    // gives 4. The row with repeated points has 7 entries but 4 distinct corners, hence 2.
    struct Case { const char* name; std::vector<glm::vec2> pts; size_t tris; };
    const Case cases[] = {
        {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 2},
        {"square other winding", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, 2},
        {"L shape", {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}}, 4},
        {"arrow", {{0, 0}, {10, 5}, {0, 10}, {3, 5}}, 2},
        {"repeated points", {{0, 0}, {0, 0}, {10, 0}, {10, 10}, {10, 10}, {0, 10}, {0, 0}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto idx = triangulate_polygon(c.pts);
        ASSERT_EQ(idx.size(), c.tris * 3) << c.name;
        double sum = 0;
        for (size_t i = 0; i < idx.size(); i += 3) {
            ASSERT_LT(idx[i + 2], c.pts.size());
            sum += area({c.pts[idx[i]], c.pts[idx[i + 1]], c.pts[idx[i + 2]]});
        }
        // Together with the triangle count this catches a triangle laid across a notch, which
        // would add area. The arrow covers 35: the outer triangle of 50 less the 15 cut out at the
        // back.
        EXPECT_NEAR(sum, area(c.pts), 1e-3) << c.name;
    }
}

// Inputs that enclose no area or hold a NaN must give an empty list, so that a caller draws
// nothing.
TEST(Triangulate, DegenerateGivesNothing) {
    EXPECT_TRUE(triangulate_polygon({}).empty());
    EXPECT_TRUE(triangulate_polygon({{0, 0}, {1, 1}}).empty());
    EXPECT_TRUE(triangulate_polygon({{0, 0}, {1, 1}, {2, 2}}).empty());
    EXPECT_TRUE(triangulate_polygon({{0, 0}, {0, 0}, {0, 0}, {0, 0}}).empty());
    EXPECT_TRUE(triangulate_polygon({{0, 0}, {NAN, 1}, {2, 0}}).empty());
    // a bow tie is not simple; it must still terminate with in-range indices
    auto bow = triangulate_polygon({{0, 0}, {10, 10}, {10, 0}, {0, 10}});
    // Neither the number of triangles nor their area is fixed for this shape, and an empty result
    // passes too.
    for (uint32_t i : bow) EXPECT_LT(i, 4u);
}

TEST(Canvas, RecordsWithoutGl) {
    Canvas2D c;   // no init: recording still works and flushing drops it
    c.begin(100, 100);
    c.rect({0, 0}, {10, 10}, {1, 0, 0, 1});
    c.rect({0, 0}, {0, 10}, {1, 0, 0, 1});      // empty: ignored
    c.rect({0, 0}, {10, 10}, {1, 0, 0, 0});     // invisible: ignored
    // Only the first rectangle counts, with four vertices for its corners; the other two were
    // dropped while recording.
    EXPECT_EQ(c.vertex_count(), 4u);
    c.pop_clip();   // unbalanced pops are harmless
    c.pop_tint();
    c.end();
    // Ending the frame empties the recording even though nothing could be drawn, so vertices do
    // not pile up from frame to frame.
    EXPECT_EQ(c.vertex_count(), 0u);
    EXPECT_EQ(c.draw_calls(), 0);
}

// ---------------------------------------------------------------- pixels

namespace {

// Size of the offscreen target. The pixels probed below all lie inside it, since the reader does
// no bounds check.
constexpr int W = 256, H = 256;

// Hidden window, GL context and framebuffer shared by the pixel tests. The constructor returns at
// the first step that fails and leaves ok false, which makes those tests skip. Nothing is released
// before the process ends.
struct GlEnv {
    SDL_Window* win = nullptr;
    SDL_GLContext ctx = nullptr;
    GLuint fbo = 0, color = 0;
    bool ok = false;

    static GlEnv& get() {
        static GlEnv env;   // kept for the whole run: the glyph atlas lives in this context
        return env;
    }
    GlEnv() {
        // SDL picks its video driver during SDL_Init, so the variable has to be set before that
        // call. The offscreen driver needs no display.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
        // These attributes are read when the window and context are created and would have no
        // effect if set later.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        win = SDL_CreateWindow("canvas2d test", 0, 0, W, H, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!win) return;
        ctx = SDL_GL_CreateContext(win);
        if (!ctx) return;
        SDL_GL_MakeCurrent(win, ctx);
        // epoxy reports the version as major * 10 + minor, so 33 means 3.3. The query needs a
        // current context, which is why it follows SDL_GL_MakeCurrent.
        if (epoxy_gl_version() < 33) return;
        glGenFramebuffers(1, &fbo);
        glGenTextures(1, &color);
        glBindTexture(GL_TEXTURE_2D, color);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, W, H, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // Drawing goes into a texture of known size and format, because the pixels of a hidden
        // window's own framebuffer are not guaranteed to be kept.
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
        ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
};

// Gives every pixel test a fresh canvas and a transparent target. A test draws between begin and
// end, calls read to copy the pixels, and then probes them with at.
class CanvasGl : public testing::Test {
protected:
    void SetUp() override {
        GlEnv& env = GlEnv::get();
        // The skip happens before was_gl_ is saved, so TearDown repeats the ok check and leaves
        // the global flag alone in that case.
        if (!env.ok) GTEST_SKIP() << "no GL 3.3 context";
        SDL_GL_MakeCurrent(env.win, env.ctx);
        // The flag is global and other tests run in the same process, so its old value is kept for
        // TearDown. It is switched on before canvas.init, which creates the GL objects.
        was_gl_ = gl_available();
        set_gl_available(true);
        glBindFramebuffer(GL_FRAMEBUFFER, env.fbo);
        ASSERT_TRUE(canvas.init());
        clear({0, 0, 0, 0});
    }
    void TearDown() override {
        if (GlEnv::get().ok) set_gl_available(was_gl_);
    }
    void clear(glm::vec4 c) {
        // glClear respects the scissor box, so a box left enabled would clear just a part of the
        // target.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(c.r, c.g, c.b, c.a);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // Copies the target into px_, replacing the previous picture. Call it after canvas.end and
    // before at, which would otherwise index an empty or outdated buffer.
    void read() {
        px_.assign(size_t(W) * H * 4, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, px_.data());
    }
    // y measured from the top, like the canvas
    glm::vec4 at(int x, int y) const {
        // GL returns the bottom row first, so the row is turned over: y 0 on the canvas is row 255
        // in the buffer. Bytes are scaled to 0..1.
        const uint8_t* p = &px_[(size_t(H - 1 - y) * W + size_t(x)) * 4];
        return glm::vec4(p[0], p[1], p[2], p[3]) / 255.f;
    }
    // Compares channel by channel and prints the whole colour on failure, which tells a wrong
    // colour from a wrong position more quickly than one number.
    static void expect_near(glm::vec4 got, glm::vec4 want, float tol, const char* what) {
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(got[i], want[i], tol) << what << " channel " << i << " got (" << got.r << ", " << got.g
                                              << ", " << got.b << ", " << got.a << ")";
    }
    Canvas2D canvas;
    std::vector<uint8_t> px_;
    bool was_gl_ = false;
};

} // namespace

TEST_F(CanvasGl, FilledRectAndScale) {
    canvas.begin(W, H);
    canvas.rect({10, 10}, {40, 20}, {1, 0.5f, 0, 1});
    canvas.end();
    // Scale 2 with the origin at (100, 100): the corner 10 goes to 100 + 2 * 10 = 120, and the
    // size 20 becomes 40, which ends at 160.
    canvas.begin(W, H, 2.f, {100, 100});
    canvas.rect({10, 10}, {20, 20}, {0, 0, 1, 1});   // pixels 120..160
    canvas.end();
    read();
    // Two steps of an 8-bit channel. A value such as 0.5 has no exact byte, and drivers may round
    // it either way.
    const float t = 2.f / 255;
    expect_near(at(30, 20), {1, 0.5f, 0, 1}, t, "inside");
    expect_near(at(60, 20), {0, 0, 0, 0}, t, "outside");
    expect_near(at(121, 121), {0, 0, 1, 1}, t, "scaled inside");
    expect_near(at(158, 158), {0, 0, 1, 1}, t, "scaled inside far corner");
    expect_near(at(162, 140), {0, 0, 0, 0}, t, "scaled outside");
    // Two frames were drawn with one call each, so a result of 1 shows that the count starts again
    // with each frame.
    EXPECT_EQ(canvas.draw_calls(), 1);
    // The canvas must switch off the state it used, or whatever is drawn after it would be blended
    // or clipped.
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST_F(CanvasGl, PendingClearTakesAFullScreenBackdropsColour) {
    struct Case {
        const char* what;
        glm::vec2 pos, size;
        glm::vec4 color;
        // The smaller backdrop ends at x = 246, so the probe at 254 shows the red clear. The
        // see-through one mixes half blue over red to (0.5, 0, 0.5, 1). An opaque backdrop that
        // covers everything hides the clear colour completely.
        glm::vec4 corner;  // what the far corner shows
    } cases[] = {
        {"full-screen opaque backdrop", {0, 0}, {float(W), float(H)}, {0.2f, 0.4f, 0.6f, 1}, {0.2f, 0.4f, 0.6f, 1}},
        {"smaller backdrop", {0, 0}, {float(W) - 10, float(H)}, {0.2f, 0.4f, 0.6f, 1}, {1, 0, 0, 1}},
        {"see-through backdrop", {0, 0}, {float(W), float(H)}, {0, 0, 1, 0.5f}, {0.5f, 0, 0.5f, 1}},
    };
    for (const Case& c : cases) {
        clear({0, 1, 0, 1});  // stale: the pending clear must replace it
        canvas.begin(W, H);
        // The clear is only noted here and takes effect when the frame is drawn, which lets a
        // backdrop that covers the target supply the colour instead.
        canvas.clear_first({1, 0, 0, 1});
        canvas.rect(c.pos, c.size, c.color);
        canvas.rect({10, 10}, {20, 20}, {1, 1, 1, 1});
        canvas.end();
        read();
        const float t = 2.f / 255;
        expect_near(at(W - 2, H - 2), c.corner, t, c.what);
        expect_near(at(20, 20), {1, 1, 1, 1}, t, c.what);   // drawn over the clear
        // The middle is covered by all three backdrops. An opaque one shows its own colour, and
        // for the see-through one the blended value is the same as in the corner.
        expect_near(at(W / 2, H / 2), c.color.a == 1 ? c.color : c.corner, t, c.what);
    }
    // Without a pending clear the target keeps what it had.
    clear({0, 1, 0, 1});
    canvas.begin(W, H);
    canvas.rect({10, 10}, {20, 20}, {1, 1, 1, 1});
    canvas.end();
    read();
    expect_near(at(W - 2, H - 2), {0, 1, 0, 1}, 2.f / 255, "no clear");
}

TEST_F(CanvasGl, RoundedCornerAndBorder) {
    StyleBox sb;
    sb.fill = {0, 1, 0, 1};
    // The arc is centred at (34, 34). The probe at (11, 11) is about 32 pixels from there, well
    // beyond the radius of 24, while (11, 60) lies on the straight part of the edge.
    sb.set_radius(24);
    StyleBox bordered;
    bordered.fill = {0, 0, 1, 1};
    bordered.border_color = {1, 1, 0, 1};
    // Different widths show that each side is handled separately. The left border covers x 130 to
    // 136, so 132 is border and 138 is already fill; the top one covers y 10 to 12.
    bordered.border[0] = 6;   // left only thick, others thin
    bordered.border[1] = bordered.border[2] = bordered.border[3] = 2;
    canvas.begin(W, H);
    canvas.style_box({10, 10}, {100, 100}, sb);
    canvas.style_box({130, 10}, {100, 100}, bordered);
    canvas.end();
    read();
    const float t = 3.f / 255;
    expect_near(at(11, 11), {0, 0, 0, 0}, t, "rounded corner is cut away");
    expect_near(at(60, 60), {0, 1, 0, 1}, t, "centre filled");
    expect_near(at(11, 60), {0, 1, 0, 1}, t, "straight edge filled");
    expect_near(at(132, 60), {1, 1, 0, 1}, t, "left border");
    expect_near(at(180, 11), {1, 1, 0, 1}, t, "top border");
    expect_near(at(138, 60), {0, 0, 1, 1}, t, "inside the thick left border");
    expect_near(at(180, 60), {0, 0, 1, 1}, t, "centre fill");
    expect_near(at(131, 11), {1, 1, 0, 1}, t, "square corner keeps its border");
}

TEST_F(CanvasGl, ShadowFallsBelowAndVanishesAtSizeZero) {
    StyleBox sb;
    sb.fill = {1, 0, 0, 1};
    sb.set_radius(8);
    sb.shadow_color = {0, 0, 0, 0.45f};
    sb.shadow_size = 6;
    sb.shadow_offset = {0, 4};
    // Colour and offset stay set in this copy, so the size alone decides that no shadow is drawn.
    StyleBox flat = sb;
    flat.shadow_size = 0;
    // A white background makes the shadow measurable as a darker red channel; on the usual
    // transparent one it would not show there.
    clear({1, 1, 1, 1});
    canvas.begin(W, H);
    canvas.style_box({20, 40}, {80, 60}, sb);      // bottom edge at y = 100
    canvas.style_box({140, 40}, {80, 60}, flat);
    canvas.end();
    read();
    EXPECT_LT(at(60, 102).r, 0.8f) << "shadow under the box";
    EXPECT_GT(at(60, 37).r, 0.9f) << "little shadow above";
    EXPECT_LT(at(60, 102).r, at(60, 37).r - 0.2f) << "shadow is offset downwards";
    // An unblurred copy moved down by 4 would cover y 100 to 104 and darken this pixel, so size 0
    // has to switch the shadow off entirely.
    expect_near(at(180, 102), {1, 1, 1, 1}, 1.f / 255, "no shadow at size 0");
    expect_near(at(180, 104), {1, 1, 1, 1}, 1.f / 255, "not even at the offset");
    expect_near(at(180, 70), {1, 0, 0, 1}, 2.f / 255, "box itself");
}

TEST_F(CanvasGl, TextureUvAndFlip) {
    auto img = std::make_shared<Image>(2, 2, 4);
    img->set_pixel(0, 0, {1, 0, 0, 1});   // top row red, bottom row blue
    img->set_pixel(1, 0, {1, 0, 0, 1});
    img->set_pixel(0, 1, {0, 0, 1, 1});
    img->set_pixel(1, 1, {0, 0, 1, 1});
    auto tex = Texture::from_image(img, false);
    canvas.begin(W, H);
    canvas.texture({0, 0}, {100, 100}, tex.get());
    // The last argument turns the picture upside down, so blue comes out on top. The rectangle and
    // tint before it are there just to reach that parameter.
    canvas.texture({120, 0}, {100, 100}, tex.get(), {0, 0, 1, 1}, {1, 1, 1, 1}, true);
    canvas.texture({0, 120}, {100, 100}, tex.get(), {0, 0.5f, 1, 0.5f});   // bottom half only
    canvas.texture({0, 0}, {10, 10}, nullptr);   // ignored
    canvas.end();
    read();
    const float t = 2.f / 255;
    expect_near(at(50, 20), {1, 0, 0, 1}, t, "top row");
    expect_near(at(50, 80), {0, 0, 1, 1}, t, "bottom row");
    expect_near(at(170, 20), {0, 0, 1, 1}, t, "flipped top");
    expect_near(at(170, 80), {1, 0, 0, 1}, t, "flipped bottom");
    // The probe is a tenth of the way down the quad, which is v of about 0.55 and so in the blue
    // row. If the rectangle were ignored, v would be about 0.1 and the pixel red.
    expect_near(at(50, 130), {0, 0, 1, 1}, t, "uv rect");
    // The three quads share one texture and fit into one call; the null texture adds nothing.
    EXPECT_EQ(canvas.draw_calls(), 1);
}

TEST_F(CanvasGl, TextDrawsInsideItsLineBox) {
    FontRef f = Font::load(display_font(), 40);
    FontRef ar = arabic(40);
    if (!f || !ar) GTEST_SKIP() << "fonts missing";
    canvas.begin(W, H);
    canvas.text(*f, {10, 10}, "1,250", {1, 1, 1, 1});
    canvas.text(*ar, {10, 120}, "مرحبا", {1, 1, 1, 1});
    canvas.end();
    read();
    glm::vec2 m = f->measure("1,250");
    int lit = 0, stray = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Faint pixels at glyph edges are left out, so that smoothing neither counts as text
            // nor as a stray mark.
            if (at(x, y).a < 0.5f) continue;
            // The measured box widened by 2 pixels on each side, since smoothing and outlines may
            // reach slightly past it.
            bool in_latin = x >= 8 && x <= 12 + m.x && y >= 8 && y <= 12 + m.y;
            // The Arabic line starts at y = 120. Ten pixels above it are tolerated, and its own
            // check follows below.
            bool in_arabic = y >= 110;
            if (in_latin) ++lit;
            else if (!in_arabic) ++stray;
        }
    EXPECT_GT(lit, 100);
    EXPECT_EQ(stray, 0);
    int arabic_lit = 0;
    for (int y = 120; y < 120 + int(ar->line_height()); ++y)
        for (int x = 0; x < W; ++x) arabic_lit += at(x, y).a > 0.5f;
    EXPECT_GT(arabic_lit, 100);
    expect_near(at(200, 30), {0, 0, 0, 0}, 1.f / 255, "beyond the text");
}

TEST_F(CanvasGl, ClipsNestAndRestore) {
    canvas.begin(W, H);
    canvas.push_clip({0, 0}, {100, 100});
    canvas.push_clip({50, 50}, {150, 150});   // intersects to 50..100
    // The rectangle covers the whole canvas, so its visible part is decided by the clips alone.
    canvas.rect({0, 0}, {W, H}, {1, 0, 0, 1});
    canvas.pop_clip();
    canvas.pop_clip();
    canvas.rect({200, 200}, {20, 20}, {0, 1, 0, 1});
    canvas.end();
    read();
    const float t = 2.f / 255;
    // The three probes tell the cases apart: 75 is in both clips, 25 only in the first, 150 only
    // in the second. If the second clip had replaced the first, 150 would be red.
    expect_near(at(75, 75), {1, 0, 0, 1}, t, "inside both clips");
    expect_near(at(25, 25), {0, 0, 0, 0}, t, "outside the inner clip");
    expect_near(at(150, 150), {0, 0, 0, 0}, t, "outside the outer clip");
    expect_near(at(210, 210), {0, 1, 0, 1}, t, "after popping");
}

TEST_F(CanvasGl, PolygonPolylineCircleAndTint) {
    canvas.begin(W, H);
    canvas.polygon({{10, 10}, {110, 10}, {110, 60}, {60, 60}, {60, 110}, {10, 110}}, {1, 0, 0, 1});   // L shape
    canvas.circle({180, 60}, 40, {0, 1, 0, 1});
    // Not filled, with a stroke of 6 along the radius of 40. The probe at (180, 140) is on the top
    // of that ring.
    canvas.circle({180, 180}, 40, {0, 0, 1, 1}, false, 6);
    canvas.push_tint({1, 1, 1, 0.5f});
    canvas.polyline({{10, 200}, {110, 200}, {110, 240}}, {1, 1, 1, 1}, 6);
    canvas.pop_tint();
    canvas.end();
    read();
    const float t = 3.f / 255;
    expect_near(at(30, 30), {1, 0, 0, 1}, t, "polygon arm");
    expect_near(at(30, 90), {1, 0, 0, 1}, t, "polygon other arm");
    expect_near(at(90, 90), {0, 0, 0, 0}, t, "polygon notch");
    expect_near(at(180, 60), {0, 1, 0, 1}, t, "disc centre");
    expect_near(at(145, 25), {0, 0, 0, 0}, t, "outside the disc");
    expect_near(at(180, 180), {0, 0, 0, 0}, t, "ring centre empty");
    expect_near(at(180, 140), {0, 0, 1, 1}, t, "ring stroke");
    // White at half alpha over a transparent target is stored as 0.5 in every channel, because the
    // colour is multiplied by its alpha before blending.
    expect_near(at(60, 200), {0.5f, 0.5f, 0.5f, 0.5f}, t, "tinted line (premultiplied)");
    expect_near(at(110, 220), {0.5f, 0.5f, 0.5f, 0.5f}, t, "second segment");
    expect_near(at(60, 210), {0, 0, 0, 0}, t, "beside the line");
}

TEST_F(CanvasGl, ScreenOfControlsBatchesIntoFewDrawCalls) {
    FontRef f = Font::load(display_font(), 20);
    if (!f) GTEST_SKIP() << "font missing";
    StyleBox sb;
    sb.fill = {0.13f, 0.45f, 0.92f, 1};
    sb.border_color = {0.5f, 0.7f, 1, 1};
    sb.set_border(3);
    sb.set_radius(14);
    sb.shadow_color = {0, 0, 0, 0.45f};
    sb.shadow_size = 6;
    sb.shadow_offset = {0, 4};
    canvas.begin(W, H);
    // Ten columns and thirty rows. The rows are 8 apart but the boxes 12 high, so neighbours
    // overlap and the batch cannot rely on separate shapes.
    for (int i = 0; i < 300; ++i) {
        glm::vec2 p(float(i % 10) * 25, float(i / 10) * 8);
        canvas.style_box(p, {24, 12}, sb);
        canvas.text(*f, p, "Lv " + std::to_string(i), {1, 1, 1, 1});
    }
    canvas.end();
    // 300 boxes with shadows and 300 texts must share one call, so switching between boxes and
    // glyphs may not break the batch.
    EXPECT_EQ(canvas.draw_calls(), 1);
}

// Shapes of different kinds may be grouped at flush; where they overlap the result must
// equal drawing them strictly one after another.
TEST_F(CanvasGl, GroupingKeepsTheLookOfDrawingInOrder) {
    auto img = std::make_shared<Image>(16, 16, 4);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) img->set_pixel(x, y, glm::vec4(x / 15.f, y / 15.f, 0.5f, (x + y) % 3 ? 0.8f : 0.3f));
    auto tex = Texture::from_image(img, true);
    FontRef font = Font::load("/usr/share/fonts/truetype/noto/NotoSansArabic-Bold.ttf", 20);
    // Draws the same scene twice over, the second time with a flush after every shape. That leaves
    // nothing to group and serves as the reference picture.
    auto scene = [&](bool in_order) {
        clear({0.1f, 0.1f, 0.1f, 1});
        canvas.begin(W, H);
        for (int i = 0; i < 24; ++i) {
            // The multipliers spread the shapes in a fixed pattern: i = 1 lands at (53, 37) and i
            // = 4 at (12, 148). Both runs get the same overlaps.
            float x = float((i * 53) % 200), y = float((i * 37) % 200);
            switch (i % 4) {
                case 0: {
                    StyleBox sb;
                    // Boxes alternate between opaque and slightly see-through; i = 0 is opaque and
                    // i = 4 has alpha 0.9. Where see-through shapes overlap, a wrong order changes
                    // the colour.
                    sb.fill = glm::vec4(0.2f, 0.4f, 0.9f, i % 8 ? 0.9f : 1.0f);
                    sb.border_color = glm::vec4(1, 1, 1, 0.8f);
                    sb.set_border(3);
                    sb.set_radius(10);
                    sb.shadow_color = glm::vec4(0, 0, 0, 0.45f);
                    sb.shadow_size = 8;
                    sb.shadow_offset = glm::vec2(0, 4);
                    canvas.style_box({x, y}, {70, 40}, sb);
                    break;
                }
                case 1: canvas.texture({x, y}, {48, 48}, tex.get()); break;
                case 2: canvas.rect({x, y}, {60, 30}, glm::vec4(0.9f, 0.3f, 0.1f, i % 8 == 2 ? 1.0f : 0.5f)); break;
                // Without the font these turns draw nothing in either run, so the comparison still
                // holds.
                default: if (font) canvas.text(*font, {x, y}, "1,250", glm::vec4(1, 0.8f, 0.3f, 1)); break;
            }
            if (in_order) canvas.flush();
        }
        canvas.end();
        read();
        // Returns a copy, which is needed because the next run overwrites px_.
        return px_;
    };
    std::vector<uint8_t> grouped = scene(false);
    std::vector<uint8_t> ordered = scene(true);
    ASSERT_EQ(grouped.size(), ordered.size());
    int worst = 0;
    for (size_t i = 0; i < grouped.size(); ++i) worst = std::max(worst, std::abs(int(grouped[i]) - int(ordered[i])));
    // Looks at the largest difference in any channel, not the average, so one small overlap drawn
    // in the wrong order is enough to fail. Two steps of 255 are left for rounding.
    EXPECT_LE(worst, 2);
}
