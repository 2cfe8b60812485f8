#pragma once
// Batched 2D drawing over the 3D view: rectangles, style boxes (SDF, crisp at any scale),
// textures, shaped text, polygons, polylines and circles, with nested scissor clips.
//
// Coordinates are canvas units, top-left origin, y down; pixel = canvas * scale + offset,
// so a UI laid out at a base size maps onto any window. Colours are straight (not
// premultiplied) RGBA 0..1; the shader premultiplies and blends with
// (GL_ONE, GL_ONE_MINUS_SRC_ALPHA), which also keeps destination alpha right on
// transparent render targets. Textures are sampled as straight alpha.
//
// Everything recorded between begin() and end() goes into one vertex/index upload;
// a new draw call starts when a texture, the glyph atlas page or the clip changes, and
// where a large area would otherwise run shader paths it does not need (llvmpipe pays
// for every path in a shader on every pixel, so each draw gets a shader holding only
// the paths it uses). To make those draws few, shapes of one kind are grouped, moving a
// shape ahead only of shapes it shares no pixel with, so the picture is as if drawn in order.
// Full-alpha plain fills are drawn with blending off.
// Textures passed in must stay alive until the next flush()/end().
//
// GL state: each flush (and so end()) binds its program, VAO and buffers, sets the
// viewport to the framebuffer, turns off depth test, depth writes, face culling, stencil
// test and GL_FRAMEBUFFER_SRGB, and turns on blending; nothing is drawn before that, so
// 3D state left from earlier passes never leaks in. It draws into whatever framebuffer is bound.
// end() leaves: blending, scissor and depth test off, depth writes on, program 0, VAO 0,
// samplers and textures on units 0 and 1 unbound, GL_TEXTURE0 active.
#include <cstdint>
#include <vector>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include "platform/gfx2d/font.h"
#include "platform/gfx2d/style_box.h"
#include "platform/texture.h"

namespace plat {

class Canvas2D {
public:
    Canvas2D() = default;
    ~Canvas2D();
    Canvas2D(const Canvas2D&) = delete;
    Canvas2D& operator=(const Canvas2D&) = delete;

    // Creates GL resources; false without a GL context or when the shader fails.
    // Without init every call still records (and is dropped at flush), so layout code runs headless.
    bool init();
    bool ready() const { return programs_[15] != 0; }

    void begin(int fb_w, int fb_h, float scale = 1.f, glm::vec2 offset = {0, 0});
    // The target still needs clearing (colour and depth) before the first draw: the canvas does
    // it at its first flush, and when its first shape is an opaque rectangle over the whole
    // target it clears to that colour instead of drawing it (one full-screen pass fewer).
    void clear_first(glm::vec4 color);
    void flush();   // draws what is recorded so far
    void end();     // flush + restore the documented state

    void rect(glm::vec2 pos, glm::vec2 size, glm::vec4 color);
    void style_box(glm::vec2 pos, glm::vec2 size, const StyleBox& sb, glm::vec4 modulate = {1, 1, 1, 1});
    // uv_rect: x, y, w, h in 0..1 with y from the image's top row. flip_v for bottom-up images
    // such as render targets.
    void texture(glm::vec2 pos, glm::vec2 size, Texture* tex, glm::vec4 uv_rect = {0, 0, 1, 1},
                 glm::vec4 modulate = {1, 1, 1, 1}, bool flip_v = false);
    // pos is the top-left of the first line box; lines step down by font.line_height().
    void text(const Font& font, glm::vec2 pos, const std::string& utf8, glm::vec4 color);
    // Simple polygon (convex or concave, either winding), edges anti-aliased.
    void polygon(const std::vector<glm::vec2>& pts, glm::vec4 color);
    void polyline(const std::vector<glm::vec2>& pts, glm::vec4 color, float width = 1.f, bool closed = false);
    void circle(glm::vec2 center, float radius, glm::vec4 color, bool filled = true, float width = 1.f);

    // Clip rectangles nest: each is intersected with the one around it.
    void push_clip(glm::vec2 pos, glm::vec2 size);
    void pop_clip();
    // Tint multiplies every colour drawn until popped; nested tints multiply.
    void push_tint(glm::vec4 tint);
    void pop_tint();

    int draw_calls() const { return draw_calls_; }   // since begin()
    size_t vertex_count() const { return verts_.size(); }   // recorded and not yet flushed

    float scale() const { return scale_; }
    glm::vec2 offset() const { return offset_; }

    struct Vertex {
        float x, y;            // framebuffer pixels, y down
        float lx, ly;          // texture coordinate, or SDF point relative to the box centre (px)
        uint8_t color[4];      // straight alpha
        uint8_t bcolor[4];     // SDF border colour
        float hx, hy;          // SDF half size px
        float mode, soft;      // shader path, shadow softness px
        float radius[4];       // SDF corner radii px (tl tr br bl)
        float inner[4];        // second box: centre offset xy, half size zw (border inside, or shadow mask)
        float iradius[4];      // its corner radii
    };
    // Second rounded box handed to the distance shader.
    struct Inner {
        glm::vec2 off{0, 0}, half{-1, -1};
        float rad[4] = {0, 0, 0, 0};
    };

private:
    struct Batch {
        unsigned tex = 0;      // 0: nothing sampled on unit 0 yet
        int page = -1;         // glyph atlas page on unit 1, -1: nothing sampled there yet
        bool nearest = false;  // atlas sampling
        bool clip = false;
        int sx = 0, sy = 0, sw = 0, sh = 0;   // scissor in GL window coordinates
        uint32_t first = 0;                   // first index
        uint32_t first_prim = 0;
    };
    // A run of indices that all take one shader path, with its rough pixel area.
    struct Prim {
        uint32_t first;
        uint8_t bit;
        float area;
    };
    glm::vec2 px(glm::vec2 p) const { return p * scale_ + offset_; }
    glm::vec4 tinted(glm::vec4 c) const;
    Batch& batch_for(unsigned tex, int page, bool nearest);
    uint32_t add_vertex(const Vertex& v) { verts_.push_back(v); return uint32_t(verts_.size() - 1); }
    void begin_prim(int mode, float area, bool opaque = false);
    void add_quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
    void flat_quad(glm::vec2 a, glm::vec2 b, glm::vec4 color);
    void sdf_quad(glm::vec2 p0, glm::vec2 p1, glm::vec2 center, glm::vec2 half, const float* radius_px,
                  glm::vec4 fill, glm::vec4 border_color, int mode, float soft, const Inner& inner);
    void sdf_box(glm::vec2 c, glm::vec2 half, const float* rad, glm::vec4 fill, glm::vec4 bc, int mode, float soft,
                 float reach, const Inner& inner, glm::vec2 hole0, glm::vec2 hole1, bool fill_hole);
    void fringe(const std::vector<glm::vec2>& ring, glm::vec4 color, bool positive_area);
    struct Seg { size_t batch; uint32_t first, end; unsigned mask; };   // one draw
    struct PixRect { int x0, y0, x1, y1; };   // pixel columns/rows a shape may touch, end exclusive
    struct CellEntry { PixRect r; int group; };
    struct CellLink { uint32_t entry; int next; };
    std::vector<int> cell_head_;             // reorder scratch, kept to spare allocations
    std::vector<CellLink> cell_links_;
    std::vector<CellEntry> cell_entries_;
    void reorder(std::vector<uint32_t>& out, std::vector<Seg>& segs);
    void start_batch();
    unsigned program_for(unsigned mask);

    unsigned programs_[16] = {};     // one per set of shader paths a batch uses
    int fb_loc_[16] = {};
    bool program_failed_[16] = {};
    unsigned vao_ = 0, vbo_ = 0, ibo_ = 0, white_ = 0, samp_linear_ = 0, samp_nearest_ = 0;
    int fb_w_ = 1, fb_h_ = 1;
    float scale_ = 1;
    glm::vec2 offset_{0, 0};
    int draw_calls_ = 0;
    std::vector<Vertex> verts_;
    std::vector<uint32_t> idx_;
    std::vector<Batch> batches_;
    std::vector<Prim> prims_;
    struct Clip { bool on; int x0, y0, x1, y1; };   // pixels, y down
    std::vector<Clip> clips_;
    std::vector<glm::vec4> tints_;
    bool clear_pending_ = false;
    glm::vec4 clear_color_{0, 0, 0, 1};
};

// Ear-clipping triangulation of a simple polygon: index triples into pts (repeated
// neighbouring points are skipped). Empty for fewer than 3 distinct points or zero area.
std::vector<uint32_t> triangulate_polygon(const std::vector<glm::vec2>& pts);

} // namespace plat
