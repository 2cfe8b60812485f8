/*
 * Records 2D shapes as vertices and indices and draws them in a few OpenGL calls at flush. Each
 * shape method applies the tint, converts to framebuffer pixels, picks a batch with batch_for,
 * then opens a run with begin_prim and adds its triangles; that order matters, because a new batch
 * starts at the current run count. Batches split where the clip, texture or glyph page changes. At
 * flush, reorder regroups the runs inside each batch by shader path, and each resulting segment is
 * drawn with a shader variant linked on first use. A frame runs from begin to end, which flushes
 * and resets the GL state.
 */
#include "platform/gfx2d/canvas.h"
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <epoxy/gl.h>
#include "platform/gfx2d/glyph_atlas.h"
#include "platform/gfx2d/image_atlas.h"
#include "platform/gl_context.h"

namespace plat {

namespace {

// Shader paths. Plain fill is always there; the others are bits of a variant mask.
enum Mode : int { kSolid = 0, kTex = 1, kGlyph = 2, kBox = 3, kShadow = 4, kShadowMasked = 5 };
// These bits also index programs_, so glyphs plus images is variant 3 and the shader with every
// path is 15.
constexpr unsigned kBitTex = 1, kBitGlyph = 2, kBitBox = 4, kBitShadow = 8, kAllBits = 15;
// Plain fill at full alpha: drawn with blending off, which lets the rasteriser take its
// opaque fast paths (and drop whatever a fully covered tile held before).
constexpr unsigned kBitOpaque = 16;

// The opaque bit survives only when both sides have it. Joined with glyphs, 16 | 2 is masked to 2,
// so the group is drawn with blending on; opaque fill still comes out the same, since at alpha 1
// the blend keeps nothing of the old colour.
unsigned join_mask(unsigned a, unsigned b) {
    if (a == kBitOpaque && b == kBitOpaque) return kBitOpaque;
    return (a | b) & kAllBits;
}

// Solid fill maps to 0 because every variant can draw it: the fragment shader starts from the
// plain colour and the other paths replace it. Both shadow kinds live in one path and differ only
// by the mode value.
unsigned bit_of(int mode) {
    switch (mode) {
    case kTex: return kBitTex;
    case kGlyph: return kBitGlyph;
    case kBox: return kBitBox;
    case kShadow: case kShadowMasked: return kBitShadow;
    default: return 0;
    }
}

// Rough llvmpipe cost in ns per pixel of a variant, and of one extra draw call. Only the
// ratios matter: they decide when a large area earns a draw call of its own.
// Texture fetches dominate: every pixel of a draw pays for each sampler the variant holds.
float variant_cost(unsigned mask) {
    // Costs run from 0.15 for opaque fill to 0.5 + 1.2 + 1.0 + 0.4 + 0.1 = 3.2 for the full
    // shader.
    if (mask == kBitOpaque) return 0.15f;
    float c = 0.5f;
    if (mask & kBitTex) c += 1.2f;
    if (mask & kBitGlyph) c += 1.0f;
    if (mask & (kBitBox | kBitShadow)) c += 0.4f;   // the two box distances are shared
    if ((mask & kBitBox) && (mask & kBitShadow)) c += 0.1f;
    return c;
}

// How far outside its box a shadow still adds at least ~3/4 of a colour step; beyond
// that the soft edge rounds away, so its quad (and its overlap with neighbours) stops there.
float shadow_reach(float soft, float alpha) {
    // e is the smallest coverage that still shows at this alpha. The loop halves the range 24
    // times to find u where u^2 (3 - 2u) = e. With alpha 0.5, e is about 0.0059 and u about 0.045,
    // so a softness of 20 pixels reaches about 18.2. The floor on alpha avoids a division by zero,
    // and a shadow too faint to show gets no reach at all.
    float e = (0.75f / 255.f) / std::max(alpha, 1e-6f);
    if (e >= 0.5f) return 0.f;
    float lo = 0, hi = 0.5f;   // 1 - smoothstep at distance soft - 2 soft u is u^2 (3 - 2u)
    for (int i = 0; i < 24; ++i) {
        float u = 0.5f * (lo + hi);
        (u * u * (3.f - 2.f * u) < e ? lo : hi) = u;
    }
    return soft - 2.f * soft * lo;
}
// Box coverage is zero half a pixel outside its edge; a hair less keeps abutting
// neighbours from counting as overlapping.
constexpr float kBoxReach = 0.5f - 1.f / 256.f;
// In the same unit as variant_cost. A split that spares pixels one image fetch, 1.2 each, pays for
// its draw call from about 16,700 pixels on.
constexpr float kDrawCost = 20000.f;

// Outputs that a variant does not read are left out: llvmpipe sets up every varying of
// every triangle on the calling thread.
const char* kVertBody = R"(
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_local;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 a_bcolor;
layout(location = 4) in vec4 a_shape;
layout(location = 5) in vec4 a_radius;
layout(location = 6) in vec4 a_inner;
layout(location = 7) in vec4 a_iradius;
uniform vec2 u_fb;
out vec2 v_local;
flat out vec4 v_color;
flat out vec4 v_shape;
#if HAS_BOX || HAS_SHADOW
flat out vec4 v_bcolor;
flat out vec4 v_radius;
flat out vec4 v_inner;
flat out vec4 v_iradius;
#endif
void main() {
    v_local = a_local; v_color = a_color; v_shape = a_shape;
#if HAS_BOX || HAS_SHADOW
    v_bcolor = a_bcolor; v_radius = a_radius; v_inner = a_inner; v_iradius = a_iradius;
#endif
    gl_Position = vec4(a_pos.x / u_fb.x * 2.0 - 1.0, 1.0 - a_pos.y / u_fb.y * 2.0, 0.0, 1.0);
}
)";

// Distances are in framebuffer pixels, so edges stay one pixel soft at any UI scale.
// Only the paths a draw needs are compiled in (HAS_* defines).
const char* kFragBody = R"(
in vec2 v_local;
flat in vec4 v_color;
flat in vec4 v_shape;    // half size x, y; path; shadow softness
#if HAS_BOX || HAS_SHADOW
flat in vec4 v_bcolor;
flat in vec4 v_radius;
flat in vec4 v_inner;    // second box: centre offset, half size
flat in vec4 v_iradius;
#endif
uniform sampler2D u_tex;
uniform sampler2D u_atlas;
out vec4 o_color;
float sd_box(vec2 p, vec2 b, vec4 r) {   // r: tl tr br bl, y down
    float rad = p.x < 0.0 ? (p.y < 0.0 ? r.x : r.w) : (p.y < 0.0 ? r.y : r.z);
    vec2 q = abs(p) - b + rad;
    return min(max(q.x, q.y), 0.0) + length(max(q, 0.0)) - rad;
}
void main() {
    float m = v_shape.z;
    vec4 col = vec4(v_color.rgb * v_color.a, v_color.a);
    vec4 c = col;
#if HAS_TEX
    if (m == 1.0) {
        vec4 t = texture(u_tex, v_local) * v_color;
        c = vec4(t.rgb * t.a, t.a);
    }
#endif
#if HAS_GLYPH
    if (m == 2.0) c = col * texture(u_atlas, v_local).r;
#endif
#if HAS_BOX || HAS_SHADOW
    float d1 = sd_box(v_local, v_shape.xy, v_radius);
    float d2 = sd_box(v_local - v_inner.xy, v_inner.zw, v_iradius);
#endif
#if HAS_BOX
    if (m == 3.0) {   // fill inside the inner box, border between the two
        float cov_out = clamp(0.5 - d1, 0.0, 1.0);
        float cov_in = min(clamp(0.5 - d2, 0.0, 1.0), cov_out);
        vec4 bord = vec4(v_bcolor.rgb * v_bcolor.a, v_bcolor.a);
        c = col * cov_in + bord * (cov_out - cov_in);
    }
#endif
#if HAS_SHADOW
    if (m >= 4.0) {   // soft edge; the masked kind is cut away where its box covers
        float a = 1.0 - smoothstep(-v_shape.w, v_shape.w, d1);
        if (m == 5.0) a *= 1.0 - clamp(0.5 - d2, 0.0, 1.0);
        c = col * a;
    }
#endif
    o_color = c;
}
)";

// Returns 0 after printing the log when the source doesn't compile. link_program takes 0 as
// failure and frees the other shader.
GLuint compile(GLenum type, const char* src) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        std::fprintf(stderr, "canvas2d: shader compile failed: %s\n", log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

void put_color(uint8_t out[4], glm::vec4 c) {
    // Clamping first keeps the byte from wrapping; adding 0.5 rounds, so 0.5 becomes 128.
    // flat_quad judges opacity by this rounded byte, not by the float.
    for (int i = 0; i < 4; ++i) out[i] = uint8_t(std::clamp(c[i], 0.f, 1.f) * 255.f + 0.5f);
}

// Zeroes the whole vertex, so fields a path doesn't set reach the GPU as zeros instead of stack
// leftovers. The mode travels as a float beside the half size, and small whole numbers stay exact,
// so the shader can compare it with ==.
Canvas2D::Vertex make_vertex(glm::vec2 p, glm::vec4 color, int mode) {
    Canvas2D::Vertex v;
    std::memset(&v, 0, sizeof v);
    v.x = p.x; v.y = p.y;
    put_color(v.color, color);
    v.mode = float(mode);
    return v;
}

// Inner box of a bordered box: inset per side, corner radii shrunk by the thicker side.
Canvas2D::Inner inner_of(glm::vec2 half, const float* rad, const float* bw) {
    // Widths come as left, top, right, bottom and radii as top left, top right, bottom right,
    // bottom left. With half size (50, 20) and widths 4, 2, 0, 2 the inner box has half size (48,
    // 18) and its centre moves 2 to the right; a top left radius of 10 shrinks by the thicker
    // side, 4, to 6.
    Canvas2D::Inner in;
    in.off = {(bw[0] - bw[2]) * 0.5f, (bw[1] - bw[3]) * 0.5f};
    in.half = half - glm::vec2(bw[0] + bw[2], bw[1] + bw[3]) * 0.5f;
    const float side[4] = {std::max(bw[0], bw[1]), std::max(bw[2], bw[1]), std::max(bw[2], bw[3]), std::max(bw[0], bw[3])};
    for (int i = 0; i < 4; ++i) in.rad[i] = std::max(0.f, rad[i] - side[i]);
    // A half size of -1 puts every point at least one pixel outside the inner box, so the shader
    // gives it no coverage and the border colour fills the whole shape.
    if (in.half.x <= 0 || in.half.y <= 0) { in.half = {-1, -1}; for (float& r : in.rad) r = 0; }   // all border
    return in;
}

// Second box with the size and corners of the first, for shapes without a border. style_box also
// uses it, moved by the shadow offset, as the box that cuts a masked shadow.
Canvas2D::Inner same_box(glm::vec2 half, const float* rad) {
    Canvas2D::Inner in;
    in.half = half;
    for (int i = 0; i < 4; ++i) in.rad[i] = rad[i];
    return in;
}

// The sign gives the direction of the turn from a to b; positive is clockwise on screen, where y
// runs down.
float cross2(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }

// Shoelace sum, positive for a ring that runs clockwise on screen with y down: (0,0), (1,0),
// (1,1), (0,1) gives 1. Doubles keep the large products from swallowing the small differences of a
// thin shape far from the origin.
float signed_area(const std::vector<glm::vec2>& p) {
    double a = 0;
    for (size_t i = 0, n = p.size(); i < n; ++i) {
        const glm::vec2& u = p[i];
        const glm::vec2& w = p[(i + 1) % n];
        a += double(u.x) * w.y - double(w.x) * u.y;
    }
    return float(a * 0.5);
}

// Outward-pointing join direction at each point of a closed ring, scaled for a unit offset.
glm::vec2 miter(glm::vec2 n0, glm::vec2 n1, float limit) {
    // The bisector is stretched by 1 / cos of the half angle, so both offset edges stay one unit
    // away from their segments. Normals (1,0) and (0,1) give a stretch of 1.414 and the join
    // (1,1). The limit stops sharp corners from growing long spikes, and when the path folds
    // straight back the two normals cancel, so n1 is used alone.
    glm::vec2 m = n0 + n1;
    float len = std::sqrt(m.x * m.x + m.y * m.y);
    if (len < 1e-4f) return n1;
    m /= len;
    float cosh = m.x * n1.x + m.y * n1.y;
    float k = cosh > 1e-3f ? 1.f / cosh : limit;
    return m * std::min(k, limit);
}

glm::vec2 perp_norm(glm::vec2 d) {
    float len = std::sqrt(d.x * d.x + d.y * d.y);
    // A zero-length segment has no direction; a zero vector keeps NaN out of the vertices.
    if (len < 1e-6f) return {0, 0};
    return {-d.y / len, d.x / len};
}


// The larger of the two bands (wide or tall) inside a rounded box that avoid its
// corner arcs; inset[] is per side (l t r b) on top of that.
void plain_band(glm::vec2 a, glm::vec2 b, const float* rad, const float* inset, glm::vec2& h0, glm::vec2& h1) {
    // For a box of 200 by 100 with radii 10 and insets 2, the first band spans 11..189 by 3..97,
    // or 16,732 pixels, and the second 3..197 by 11..89, or 15,132, so the first wins. The extra
    // pixel on each side keeps the band clear of the soft edge. In a small box the result can be
    // inverted, which sdf_box rejects by its size test.
    glm::vec2 w0 = a + glm::vec2(std::max({inset[0], rad[0], rad[3]}), inset[1]) + 1.f;
    glm::vec2 w1 = b - glm::vec2(std::max({inset[2], rad[1], rad[2]}), inset[3]) - 1.f;
    glm::vec2 t0 = a + glm::vec2(inset[0], std::max({inset[1], rad[0], rad[1]})) + 1.f;
    glm::vec2 t1 = b - glm::vec2(inset[2], std::max({inset[3], rad[3], rad[2]})) - 1.f;
    // Each side is clamped on its own, since two negative extents would otherwise multiply to a
    // positive area.
    auto area = [](glm::vec2 p, glm::vec2 q) { return std::max(0.f, q.x - p.x) * std::max(0.f, q.y - p.y); };
    if (area(w0, w1) >= area(t0, t1)) { h0 = w0; h1 = w1; }
    else { h0 = t0; h1 = t1; }
}

std::string shader_source(unsigned mask, const char* body) {
    // GLSL wants #version ahead of everything else, so the defines go between it and the body.
    // Each HAS_ name is defined as 0 or 1, because the bodies test the value with #if.
    std::string s = "#version 330 core\n";
    s += "#define HAS_TEX " + std::to_string((mask & kBitTex) ? 1 : 0) + "\n";
    s += "#define HAS_GLYPH " + std::to_string((mask & kBitGlyph) ? 1 : 0) + "\n";
    s += "#define HAS_BOX " + std::to_string((mask & kBitBox) ? 1 : 0) + "\n";
    s += "#define HAS_SHADOW " + std::to_string((mask & kBitShadow) ? 1 : 0) + "\n";
    return s + body;
}

GLuint link_program(unsigned mask) {
    std::string vsrc = shader_source(mask, kVertBody);
    GLuint vs = compile(GL_VERTEX_SHADER, vsrc.c_str());
    std::string fsrc = shader_source(mask, kFragBody);
    GLuint fs = compile(GL_FRAGMENT_SHADER, fsrc.c_str());
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    GLuint prog = glCreateProgram();
    glAttachShader(prog, vs);
    glAttachShader(prog, fs);
    glLinkProgram(prog);
    // The linked program keeps what it needs, so the shader objects are released here whether or
    // not the link worked.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(prog, sizeof log, nullptr, log);
        std::fprintf(stderr, "canvas2d: program link failed: %s\n", log);
        glDeleteProgram(prog);
        return 0;
    }
    glUseProgram(prog);
    // Sampler units are program state and are set once: images on unit 0, glyph pages on unit 1,
    // as flush binds them. A variant without one of the samplers reports location -1, which
    // glUniform1i ignores.
    glUniform1i(glGetUniformLocation(prog, "u_tex"), 0);
    glUniform1i(glGetUniformLocation(prog, "u_atlas"), 1);
    glUseProgram(0);
    return prog;
}

} // namespace

// Ear clipping: cuts off one convex corner at a time whose triangle holds no other point, until
// three points remain. The result holds indices into pts, three per triangle, so callers must keep
// their vertices in the same order. A square 0, 1, 2, 3 gives (3,0,1) and (1,2,3). Fewer than
// three distinct points, a non-finite coordinate or an area of about zero gives an empty list.
std::vector<uint32_t> triangulate_polygon(const std::vector<glm::vec2>& pts) {
    std::vector<uint32_t> ring;
    auto same = [](glm::vec2 a, glm::vec2 b) { return std::fabs(a.x - b.x) < 1e-6f && std::fabs(a.y - b.y) < 1e-6f; };
    for (uint32_t i = 0; i < pts.size(); ++i) {
        if (!std::isfinite(pts[i].x) || !std::isfinite(pts[i].y)) return {};
        // Neighbouring duplicates are left out of the ring, since a zero-length edge has no
        // turning direction and would never form an ear.
        if (ring.empty() || !same(pts[ring.back()], pts[i])) ring.push_back(i);
    }
    while (ring.size() > 1 && same(pts[ring.front()], pts[ring.back()])) ring.pop_back();
    if (ring.size() < 3) return {};
    double area = 0;
    for (size_t i = 0; i < ring.size(); ++i) {
        glm::vec2 a = pts[ring[i]], b = pts[ring[(i + 1) % ring.size()]];
        area += double(a.x) * b.y - double(b.x) * a.y;
    }
    if (std::fabs(area) < 1e-9) return {};
    // Multiplying each cross product by the ring's orientation lets one set of tests serve both
    // winding directions.
    const float sign = area > 0 ? 1.f : -1.f;
    std::vector<uint32_t> out;
    std::vector<uint32_t> v = ring;
    // Each pass removes a point or clears the list, so the loop ends by itself; the count is a
    // second bound on it.
    size_t guard = v.size() * v.size() + 8;
    while (v.size() > 3 && guard-- > 0) {
        size_t m = v.size();
        bool found = false;
        for (size_t i = 0; i < m && !found; ++i) {
            uint32_t ia = v[(i + m - 1) % m], ib = v[i], ic = v[(i + 1) % m];
            glm::vec2 a = pts[ia], b = pts[ib], c = pts[ic];
            if (cross2(b - a, c - b) * sign <= 1e-12f) continue;   // reflex or flat
            bool blocked = false;
            for (size_t k = 0; k < m && !blocked; ++k) {
                uint32_t ip = v[k];
                if (ip == ia || ip == ib || ip == ic) continue;
                glm::vec2 p = pts[ip];
                // A point lying exactly on a corner of the candidate doesn't block it, so an
                // outline that visits the same place twice, such as a hole joined by a cut, can
                // still be clipped.
                if (same(p, a) || same(p, b) || same(p, c)) continue;
                // Inside means on the inner side of all three edges, with points on an edge
                // counted as inside.
                blocked = cross2(b - a, p - a) * sign >= 0 && cross2(c - b, p - b) * sign >= 0 &&
                          cross2(a - c, p - c) * sign >= 0;
            }
            if (blocked) continue;
            out.insert(out.end(), {ia, ib, ic});
            v.erase(v.begin() + long(i));
            found = true;
        }
        if (!found) {
            // self-touching or tangled outline: fan the rest rather than loop forever
            for (size_t i = 1; i + 1 < v.size(); ++i) out.insert(out.end(), {v[0], v[i], v[i + 1]});
            v.clear();
        }
    }
    if (v.size() == 3) out.insert(out.end(), {v[0], v[1], v[2]});
    return out;
}


Canvas2D::~Canvas2D() {
    // GL names can only be deleted while a context exists, so without one the deletes are skipped.
    if (!gl_available()) return;
    for (unsigned& p : programs_) if (p) glDeleteProgram(p);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (white_) glDeleteTextures(1, &white_);
    if (samp_linear_) glDeleteSamplers(1, &samp_linear_);
    if (samp_nearest_) glDeleteSamplers(1, &samp_nearest_);
}

// Returns an index into programs_, not a GL name, linking the variant at its first use. The opaque
// bit is masked off because it is a blend setting: 16 becomes 0, the plain shader. A failed link
// is remembered, so a broken variant isn't compiled again on every draw.
unsigned Canvas2D::program_for(unsigned mask) {
    mask &= kAllBits;
    if (!programs_[mask] && !program_failed_[mask]) {
        programs_[mask] = link_program(mask);
        program_failed_[mask] = programs_[mask] == 0;
        if (programs_[mask]) fb_loc_[mask] = glGetUniformLocation(programs_[mask], "u_fb");
    }
    return programs_[mask] ? mask : kAllBits;   // the full shader serves when a variant fails
}

bool Canvas2D::init() {
    if (ready()) return true;
    if (!gl_available()) return false;
    // The full shader is linked first because program_for falls back to it; without it init fails.
    program_for(kAllBits);
    if (!programs_[kAllBits]) return false;

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    const GLsizei st = sizeof(Vertex);
    // Locations, component counts and types must match the layout lines in kVertBody. The
    // four-float attributes read neighbouring fields in one go, so location 4 takes the half size,
    // mode and softness together, starting at hx. Reordering Vertex fields means checking these
    // offsets.
    auto attr = [&](GLuint loc, GLint n, GLenum type, GLboolean norm, size_t off) {
        glEnableVertexAttribArray(loc);
        glVertexAttribPointer(loc, n, type, norm, st, reinterpret_cast<const void*>(off));
    };
    attr(0, 2, GL_FLOAT, GL_FALSE, offsetof(Vertex, x));
    attr(1, 2, GL_FLOAT, GL_FALSE, offsetof(Vertex, lx));
    // Colours are sent as bytes and normalised, so 255 arrives in the shader as 1.0.
    attr(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(Vertex, color));
    attr(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(Vertex, bcolor));
    attr(4, 4, GL_FLOAT, GL_FALSE, offsetof(Vertex, hx));
    attr(5, 4, GL_FLOAT, GL_FALSE, offsetof(Vertex, radius));
    attr(6, 4, GL_FLOAT, GL_FALSE, offsetof(Vertex, inner));
    attr(7, 4, GL_FLOAT, GL_FALSE, offsetof(Vertex, iradius));
    // The element buffer binding belongs to the vertex array, so the array is unbound first and
    // keeps it.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    // One white texel stands in on either unit when a batch has no image or no glyph page, so both
    // samplers always have a complete texture to read.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);

    // Glyph pages are filtered through sampler objects because fonts with smooth and with hard
    // pixels can share a page; a batch picks one of the two and the page's own settings stay
    // untouched.
    glGenSamplers(1, &samp_linear_);
    glGenSamplers(1, &samp_nearest_);
    for (GLuint s : {samp_linear_, samp_nearest_}) {
        GLint f = s == samp_linear_ ? GL_LINEAR : GL_NEAREST;
        glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, f);
        glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, f);
        glSamplerParameteri(s, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(s, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    return true;
}

// Starts a frame and drops whatever was left of the last one, clips and tints included. The size
// is held to at least 1 because the vertex shader divides by it, and a scale that is zero,
// negative or not finite becomes 1. A batch is opened right away, so there is one to draw into.
void Canvas2D::begin(int fb_w, int fb_h, float scale, glm::vec2 offset) {
    fb_w_ = std::max(1, fb_w);
    fb_h_ = std::max(1, fb_h);
    scale_ = (std::isfinite(scale) && scale > 0) ? scale : 1.f;
    offset_ = (std::isfinite(offset.x) && std::isfinite(offset.y)) ? offset : glm::vec2(0);
    draw_calls_ = 0;
    verts_.clear();
    idx_.clear();
    batches_.clear();
    prims_.clear();
    clips_.clear();
    tints_.clear();
    clear_pending_ = false;
    start_batch();
}

// Only notes the colour; the clear itself runs at flush. The delay lets flat_quad turn a
// full-screen opening rectangle into the clear.
void Canvas2D::clear_first(glm::vec4 color) {
    clear_pending_ = true;
    clear_color_ = color;
}

glm::vec4 Canvas2D::tinted(glm::vec4 c) const { return tints_.empty() ? c : c * tints_.back(); }

// Each entry already holds the product of all tints below it, so tinted reads only the top one:
// alpha 0.5 pushed inside 0.5 is stored as 0.25.
void Canvas2D::push_tint(glm::vec4 t) { tints_.push_back(tints_.empty() ? t : t * tints_.back()); }
void Canvas2D::pop_tint() { if (!tints_.empty()) tints_.pop_back(); }

// Opens a batch under the current clip, starting at the present ends of the index and run lists.
void Canvas2D::start_batch() {
    Batch b;
    if (!clips_.empty() && clips_.back().on) {
        const Clip& c = clips_.back();
        b.clip = true;
        b.sx = c.x0;
        // GL counts scissor rows from the bottom. With a height of 720, a clip from y 100 to 300
        // starts at 720 - 300 = 420 and is 200 high.
        b.sy = fb_h_ - c.y1;
        b.sw = std::max(0, c.x1 - c.x0);
        b.sh = std::max(0, c.y1 - c.y0);
    }
    b.first = uint32_t(idx_.size());
    b.first_prim = uint32_t(prims_.size());
    // A batch that has no indices yet is replaced, so pushing and popping clips without drawing
    // leaves no empty batches behind.
    if (!batches_.empty() && batches_.back().first == idx_.size()) {
        batches_.back() = b;   // nothing drawn under the old state yet
        return;
    }
    batches_.push_back(b);
}

// Returns a batch that can take this texture and glyph page; 0 and -1 mean the shape needs none. A
// batch holds one of each, so text on page 0 and image 7 share one, while image 8 after them opens
// another with the same clip. The reference points into batches_ and is stale once another batch
// is pushed.
Canvas2D::Batch& Canvas2D::batch_for(unsigned tex, int page, bool nearest) {
    if (batches_.empty()) start_batch();
    Batch* b = &batches_.back();
    bool ok = (tex == 0 || b->tex == 0 || b->tex == tex) &&
              (page < 0 || b->page < 0 || (b->page == page && b->nearest == nearest));
    if (!ok) {
        // The copy carries the clip over and forgets the texture and page, which the new shape
        // then sets.
        Batch nb = *b;
        nb.tex = 0;
        nb.page = -1;
        nb.first = uint32_t(idx_.size());
        nb.first_prim = uint32_t(prims_.size());
        batches_.push_back(nb);
        b = &batches_.back();
    }
    if (tex) b->tex = tex;
    if (page >= 0) { b->page = page; b->nearest = nearest; }
    return *b;
}

// One run per shape: its bounds decide what it may be reordered past at flush.
void Canvas2D::begin_prim(int mode, float area, bool opaque) {
    // Only the start is stored; a run ends where the next one starts, or at the end of its batch.
    // Indices must therefore be added after this call, and before the next shape's.
    unsigned bit = opaque ? kBitOpaque : bit_of(mode);
    prims_.push_back({uint32_t(idx_.size()), uint8_t(bit), area});
}

void Canvas2D::add_quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    // Corners come in ring order, and the two triangles share the diagonal from a to c.
    idx_.insert(idx_.end(), {a, b, c, a, c, d});
}

// Takes framebuffer pixels and a colour already tinted.
void Canvas2D::flat_quad(glm::vec2 a, glm::vec2 b, glm::vec4 color) {
    const Batch& bt = batch_for(0, -1, false);
    Vertex v0 = make_vertex(a, color, kSolid);
    // An unclipped opaque rectangle over the whole framebuffer, drawn before anything else, hides
    // the clear completely. It becomes the clear colour and costs no pixels of its own. Any
    // recorded run rules this out, since the rectangle would then have to cover that shape.
    if (clear_pending_ && prims_.empty() && !bt.clip && v0.color[3] == 255 && std::min(a.x, b.x) <= 0.f &&
        std::min(a.y, b.y) <= 0.f && std::max(a.x, b.x) >= float(fb_w_) && std::max(a.y, b.y) >= float(fb_h_)) {
        // The same bytes the quad would have written.
        clear_color_ = glm::vec4(v0.color[0], v0.color[1], v0.color[2], 255) / 255.f;
        return;
    }
    // Opacity is taken from the stored byte: alpha 0.999 rounds to 255 and is drawn without
    // blending.
    begin_prim(kSolid, std::fabs((b.x - a.x) * (b.y - a.y)), v0.color[3] == 255);
    uint32_t i0 = add_vertex(v0);
    add_vertex(make_vertex({b.x, a.y}, color, kSolid));
    add_vertex(make_vertex(b, color, kSolid));
    add_vertex(make_vertex({a.x, b.y}, color, kSolid));
    add_quad(i0, i0 + 1, i0 + 2, i0 + 3);
}

void Canvas2D::push_clip(glm::vec2 pos, glm::vec2 size) {
    glm::vec2 a = px(pos), b = px(pos + glm::vec2(std::max(size.x, 0.f), std::max(size.y, 0.f)));
    // lround on a huge value would not fit an int, so coordinates are held within ten million
    // either way; non-finite ones become 0.
    auto to_int = [](float v) { return std::isfinite(v) ? int(std::lround(std::clamp(v, -1e7f, 1e7f))) : 0; };
    Clip c{true, to_int(a.x), to_int(a.y), to_int(b.x), to_int(b.y)};
    int px0 = 0, py0 = 0, px1 = fb_w_, py1 = fb_h_;
    if (!clips_.empty()) { px0 = clips_.back().x0; py0 = clips_.back().y0; px1 = clips_.back().x1; py1 = clips_.back().y1; }
    // Intersects with the enclosing clip, or the framebuffer. Inside 0..100, a child of 80..150
    // becomes 80..100, and one of 120..150 becomes 100..100, an empty clip that flush skips.
    c.x0 = std::clamp(c.x0, px0, px1); c.x1 = std::clamp(c.x1, c.x0, px1);
    c.y0 = std::clamp(c.y0, py0, py1); c.y1 = std::clamp(c.y1, c.y0, py1);
    clips_.push_back(c);
    // The scissor is stored per batch, so a changed clip needs a new one; pop_clip does the same.
    start_batch();
}

void Canvas2D::pop_clip() {
    if (clips_.empty()) return;
    clips_.pop_back();
    start_batch();
}

void Canvas2D::rect(glm::vec2 pos, glm::vec2 size, glm::vec4 color) {
    color = tinted(color);
    // Written as a negated comparison so that a NaN size is turned away too.
    if (!(size.x > 0 && size.y > 0) || color.a <= 0) return;
    flat_quad(px(pos), px(pos + size), color);
}

// uv is an origin and a size, not two corners. The image comes from a shared atlas page when it
// qualifies and the atlas accepts it, otherwise from its own GL texture.
void Canvas2D::texture(glm::vec2 pos, glm::vec2 size, Texture* tex, glm::vec4 uv, glm::vec4 modulate, bool flip_v) {
    modulate = tinted(modulate);
    if (!tex || !(size.x > 0 && size.y > 0) || modulate.a <= 0) return;
    unsigned id = 0;
    glm::vec4 sub(0, 0, 1, 1);
    // Small clamped images share atlas pages, so rows of labels and icons batch together.
    bool atlased = ready() && !tex->repeat && tex->filter && !tex->mipmaps && !tex->srgb && tex->image() &&
                   ImageAtlas::get().lookup(tex->image(), id, sub);
    if (!atlased) id = tex->gl_id();
    if (id == 0 && ready()) return;   // nothing uploaded: nothing to show
    batch_for(id, -1, false);
    glm::vec2 a = px(pos), b = px(pos + size);
    begin_prim(kTex, (b.x - a.x) * (b.y - a.y));
    float u0 = uv.x, u1 = uv.x + uv.z, v0 = uv.y, v1 = uv.y + uv.w;
    // The flip happens in the image's own 0..1 range, before the atlas mapping; after it, the flip
    // would land elsewhere on the page.
    if (flip_v) { v0 = 1.f - v0; v1 = 1.f - v1; }
    // Maps the image's range into its place on the page: with an origin of 0.25 and a width of
    // 0.25, u from 0 to 1 becomes 0.25 to 0.5. An image outside the atlas keeps 0, 0, 1, 1 and
    // passes unchanged.
    u0 = sub.x + u0 * sub.z; u1 = sub.x + u1 * sub.z;
    v0 = sub.y + v0 * sub.w; v1 = sub.y + v1 * sub.w;
    const glm::vec2 corner[4] = {a, {b.x, a.y}, b, {a.x, b.y}};
    const glm::vec2 tc[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    uint32_t i0 = uint32_t(verts_.size());
    for (int i = 0; i < 4; ++i) {
        Vertex v = make_vertex(corner[i], modulate, kTex);
        v.lx = tc[i].x; v.ly = tc[i].y;
        add_vertex(v);
    }
    add_quad(i0, i0 + 1, i0 + 2, i0 + 3);
}

// Draws the part of a box that lies between p0 and p1. Local coordinates are measured from the
// centre of the box, not of the quad, so strips cut from one box compute the same distances where
// they meet and show no seam. All other fields are equal at the four corners, as the flat shader
// inputs need.
void Canvas2D::sdf_quad(glm::vec2 p0, glm::vec2 p1, glm::vec2 center, glm::vec2 half, const float* radius_px,
                        glm::vec4 fill, glm::vec4 border_color, int mode, float soft, const Inner& inner) {
    batch_for(0, -1, false);
    begin_prim(mode, (p1.x - p0.x) * (p1.y - p0.y));
    const glm::vec2 corner[4] = {p0, {p1.x, p0.y}, p1, {p0.x, p1.y}};
    Vertex v = make_vertex(p0, fill, mode);
    v.hx = half.x;
    v.hy = half.y;
    v.soft = soft;
    put_color(v.bcolor, border_color);
    for (int k = 0; k < 4; ++k) { v.radius[k] = radius_px[k]; v.iradius[k] = inner.rad[k]; }
    v.inner[0] = inner.off.x; v.inner[1] = inner.off.y; v.inner[2] = inner.half.x; v.inner[3] = inner.half.y;
    uint32_t i0 = uint32_t(verts_.size());
    for (int i = 0; i < 4; ++i) {
        v.x = corner[i].x;
        v.y = corner[i].y;
        v.lx = corner[i].x - center.x;
        v.ly = corner[i].y - center.y;
        add_vertex(v);
    }
    add_quad(i0, i0 + 1, i0 + 2, i0 + 3);
}

// Distance shading costs more than a flat fill on a software rasteriser, so big boxes
// get it only on the rim strips around a hole [h0, h1], which is either filled flat
// (fill_hole, usually drawn by the cheap shader) or left empty.
void Canvas2D::sdf_box(glm::vec2 c, glm::vec2 half, const float* rad, glm::vec4 fill, glm::vec4 bc, int mode,
                       float soft, float reach, const Inner& inner, glm::vec2 h0, glm::vec2 h1, bool fill_hole) {
    glm::vec2 o0 = c - half - glm::vec2(reach), o1 = c + half + glm::vec2(reach);
    // The hole is cut to the outer rectangle, so no strip can come out with a negative size.
    h0 = glm::vec2(std::max(h0.x, o0.x), std::max(h0.y, o0.y));
    h1 = glm::vec2(std::min(h1.x, o1.x), std::min(h1.y, o1.y));
    glm::vec2 hs = h1 - h0;
    // Thin rim strips waste most of llvmpipe's 4x4 pixel blocks, so only big holes pay off.
    // An empty hole adds no shapes of another kind, so it pays off much sooner than a filled one.
    float min_side = fill_hole ? 32.f : 16.f, min_area = fill_hole ? 30000.f : 2000.f;
    // A filled hole of 200 by 150 just reaches the limit of 30,000 pixels and is split, while one
    // of 100 by 100 is drawn as a single quad; an empty hole passes from 2,000 on. Inverted holes
    // have a negative side and fail here as well.
    if (hs.x < min_side || hs.y < min_side || hs.x * hs.y < min_area) {
        sdf_quad(o0, o1, c, half, rad, fill, bc, mode, soft, inner);
        return;
    }
    if (fill_hole && fill.a > 0) flat_quad(h0, h1, fill);   // the hole and the rim do not overlap
    // The top and bottom strips take the full width and the side strips only the height of the
    // hole, so no pixel is blended twice, which would show in translucent colours.
    if (h0.y > o0.y) sdf_quad(o0, {o1.x, h0.y}, c, half, rad, fill, bc, mode, soft, inner);
    if (o1.y > h1.y) sdf_quad({o0.x, h1.y}, o1, c, half, rad, fill, bc, mode, soft, inner);
    if (h0.x > o0.x) sdf_quad({o0.x, h0.y}, {h0.x, h1.y}, c, half, rad, fill, bc, mode, soft, inner);
    if (o1.x > h1.x) sdf_quad({h1.x, h0.y}, {o1.x, h1.y}, c, half, rad, fill, bc, mode, soft, inner);
}

// Draws the shadow first and then the box with its border, so the box lies on top. Sizes, radii
// and border widths are scaled to framebuffer pixels here, and non-finite ones drop the box or
// count as 0.
void Canvas2D::style_box(glm::vec2 pos, glm::vec2 size, const StyleBox& sb, glm::vec4 modulate) {
    if (!(size.x > 0 && size.y > 0) || !std::isfinite(size.x) || !std::isfinite(size.y)) return;
    if (!std::isfinite(pos.x) || !std::isfinite(pos.y)) return;
    modulate = tinted(modulate);
    glm::vec2 a = px(pos), b = px(pos + size);
    glm::vec2 half = (b - a) * 0.5f, center = (a + b) * 0.5f;
    // Radii stop at half the shorter side, so a box of 100 by 40 with radius 50 gets 20 and
    // becomes a pill.
    float rmax = std::min(half.x, half.y);
    float rad[4], bw[4];
    for (int i = 0; i < 4; ++i) {
        rad[i] = std::isfinite(sb.radius[i]) ? std::clamp(sb.radius[i] * scale_, 0.f, rmax) : 0.f;
        // Even entries are the left and right borders, limited by the width; odd ones are top and
        // bottom, limited by the height.
        float side = (i % 2 == 0) ? 2 * half.x : 2 * half.y;
        bw[i] = std::isfinite(sb.border[i]) ? std::clamp(sb.border[i] * scale_, 0.f, side) : 0.f;
    }
    glm::vec4 fill = sb.fill * modulate;
    if (!sb.draw_center) fill.a = 0;
    glm::vec4 bc = sb.border_color * modulate;
    bool any_border = bc.a > 0 && (bw[0] > 0 || bw[1] > 0 || bw[2] > 0 || bw[3] > 0);
    // With no visible border the widths go to zero, so the fill runs to the outer edge instead of
    // leaving a gap where the border would be.
    if (!any_border) { for (float& w : bw) w = 0; bc = glm::vec4(0); }

    glm::vec4 shadow = sb.shadow_color * modulate;
    if (sb.shadow_size > 0 && std::isfinite(sb.shadow_size) && shadow.a > 0) {
        float s = sb.shadow_size * scale_;
        glm::vec2 off = std::isfinite(sb.shadow_offset.x) && std::isfinite(sb.shadow_offset.y) ? sb.shadow_offset * scale_ : glm::vec2(0);
        glm::vec2 sc = center + off;
        // Under an opaque box the shadow cannot be seen, so that part needs no pixels. Under
        // a nearly opaque one the shader masks it out (a faint shadow through 0.8-1 alpha
        // is not worth a full-size fill). Otherwise its middle is plain shadow colour.
        bool opaque = fill.a >= 0.999f, mask = !opaque && fill.a >= 0.8f;
        glm::vec2 h0, h1;
        // Here the hole is taken from the box itself, as the box hides or masks the shadow there.
        // An opaque border hides it too, so the hole may reach under it; otherwise the hole stays
        // inside the border.
        if (opaque || mask) {
            const float none[4] = {0, 0, 0, 0};
            plain_band(a, b, rad, bc.a >= 0.999f ? none : bw, h0, h1);
        } else {
            // The shadow's ramp runs from s inside its edge to s outside, so the hole is inset by
            // s and holds only full shadow colour, which a flat fill can draw.
            const float soft[4] = {s, s, s, s};
            plain_band(sc - half, sc + half, rad, soft, h0, h1);
        }
        Inner box = same_box(half, rad);
        // The second box is the real one as seen from the shadow's centre, hence the negated
        // offset.
        box.off = -off;
        sdf_box(sc, half, rad, shadow, glm::vec4(0), mask ? kShadowMasked : kShadow, s,
                shadow_reach(s, shadow.a), box, h0, h1, !opaque && !mask);
    }
    if (fill.a <= 0 && !any_border) return;
    // The band is inset by the border widths, so the flat middle never paints over the border.
    glm::vec2 h0, h1;
    plain_band(a, b, rad, bw, h0, h1);
    Inner in = any_border ? inner_of(half, rad, bw) : same_box(half, rad);
    sdf_box(center, half, rad, fill, bc, kBox, 0, kBoxReach, in, h0, h1, true);
}

// A circle is a square box whose corner radius equals its half size, so it shares the box shader
// and its one-pixel soft edge.
void Canvas2D::circle(glm::vec2 c, float r, glm::vec4 color, bool filled, float width) {
    color = tinted(color);
    if (!(r > 0) || !std::isfinite(r) || !std::isfinite(c.x) || !std::isfinite(c.y) || color.a <= 0) return;
    glm::vec2 cp = px(c);
    if (filled) {
        float rp = r * scale_;
        float rad[4] = {rp, rp, rp, rp};
        // A square with half side 0.7071 r touches the circle at its corners; one pixel less keeps
        // it off the soft edge. A radius of 150 gives a square of about 210 a side, large enough
        // for sdf_box to fill it flat.
        float k = rp * 0.7071f - 1.f;   // inscribed square is plain fill
        sdf_box(cp, glm::vec2(rp), rad, color, glm::vec4(0), kBox, 0, kBoxReach, same_box(glm::vec2(rp), rad),
                cp - glm::vec2(k), cp + glm::vec2(k), true);
        return;
    }
    if (!(width > 0) || !std::isfinite(width)) return;
    float wp = width * scale_;
    // Radius 20 with width 4 gives an outer radius of 22 and an inner one of 18. When the stroke
    // is wider than the outer radius, inner_of reports all border and the ring becomes a solid
    // disc.
    float ro = r * scale_ + wp * 0.5f;   // stroke centred on the radius
    float rad[4] = {ro, ro, ro, ro}, bw[4] = {wp, wp, wp, wp};
    float k = (ro - wp) * 0.7071f - 1.f;   // the hole inside the ring draws nothing
    sdf_box(cp, glm::vec2(ro), rad, glm::vec4(0), color, kBox, 0, kBoxReach, inner_of(glm::vec2(ro), rad, bw),
            cp - glm::vec2(k), cp + glm::vec2(k), false);
}

void Canvas2D::text(const Font& font, glm::vec2 pos, const std::string& utf8, glm::vec4 color) {
    color = tinted(color);
    if (color.a <= 0 || utf8.empty() || !std::isfinite(pos.x) || !std::isfinite(pos.y)) return;
    const ShapedText& st = font.shape(utf8);
    const float inv = 1.f / float(GlyphAtlas::kPageSize);
    // pos is the top left of the text, so the first baseline lies one ascent below it.
    float base = pos.y + font.ascent();
    for (const ShapedLine& line : st.lines) {
        for (const ShapedGlyph& g : line.glyphs) {
            const GlyphSlot& s = font.glyph(g.glyph);
            // A glyph without an atlas page has nothing to draw; the others carry their own
            // positions, so skipping it shifts nothing.
            if (s.page < 0) continue;
            glm::vec2 pen = px({pos.x + g.x, base + g.y});
            pen = {std::round(pen.x), std::round(pen.y)};   // whole pixels keep glyphs sharp
            // left and top place the glyph's bitmap relative to the pen, with top counted upwards,
            // hence the minus. Slot sizes are in atlas pixels and are scaled like everything else.
            glm::vec2 a = pen + glm::vec2(float(s.left), -float(s.top)) * scale_;
            glm::vec2 b = a + glm::vec2(float(s.w), float(s.h)) * scale_;
            // Each glyph is a run of its own, so reorder can move glyphs singly, and a page change
            // in the middle of a line opens a new batch.
            batch_for(0, s.page, !font.filter());
            begin_prim(kGlyph, (b.x - a.x) * (b.y - a.y));
            float u0 = float(s.x) * inv, v0 = float(s.y) * inv;
            float u1 = float(s.x + s.w) * inv, v1 = float(s.y + s.h) * inv;
            const glm::vec2 corner[4] = {a, {b.x, a.y}, b, {a.x, b.y}};
            const glm::vec2 tc[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
            uint32_t i0 = uint32_t(verts_.size());
            for (int i = 0; i < 4; ++i) {
                Vertex v = make_vertex(corner[i], color, kGlyph);
                v.lx = tc[i].x; v.ly = tc[i].y;
                add_vertex(v);
            }
            add_quad(i0, i0 + 1, i0 + 2, i0 + 3);
        }
        base += font.line_height();
    }
}

namespace {
// Edge ramps reuse the box path: a box endlessly long in x whose y half size is the
// half width, with the local y running across the strip.
Canvas2D::Vertex edge_vertex(glm::vec2 p, glm::vec4 color, float across, float half) {
    // Local x stays 0 against a half length of 100,000, so the distance in the shader is just
    // |across| - half. The second box is the same size, so everything counts as fill and no border
    // shows.
    Canvas2D::Vertex v = make_vertex(p, color, kBox);
    v.ly = across;
    v.hx = 1e5f;
    v.hy = half;
    v.inner[2] = 1e5f;
    v.inner[3] = half;
    return v;
}
} // namespace

// Adds the soft edge to a polygon. Each ring point gives two vertices, one on the outline and one
// a pixel outside. With a half width of 0.5, coverage is 1 at across 0 and falls to 0 at across 1.
// It relies on the caller having picked the batch.
void Canvas2D::fringe(const std::vector<glm::vec2>& ring, glm::vec4 color, bool positive) {
    // one-pixel coverage ramp outside the filled area
    size_t n = ring.size();
    std::vector<glm::vec2> normal(n);
    float perimeter = 0;
    for (size_t i = 0; i < n; ++i) {
        glm::vec2 e = ring[(i + 1) % n] - ring[i];
        perimeter += std::sqrt(e.x * e.x + e.y * e.y);
        glm::vec2 nn = -perp_norm(e);   // (e.y, -e.x): outward for positive area with y down
        normal[i] = positive ? nn : -nn;
    }
    begin_prim(kBox, perimeter);
    uint32_t i0 = uint32_t(verts_.size());
    for (size_t i = 0; i < n; ++i) {
        // The join averages the edges before and after the point; the limit of 2 keeps the fringe
        // short at sharp corners.
        glm::vec2 m = miter(normal[(i + n - 1) % n], normal[i], 2.f);
        add_vertex(edge_vertex(ring[i], color, 0.f, 0.5f));
        add_vertex(edge_vertex(ring[i] + m, color, 1.f, 0.5f));
    }
    for (size_t i = 0; i < n; ++i) {
        // Vertices alternate between outline and outside, so point i starts at 2i, and the modulo
        // joins the last edge to the first point.
        uint32_t a = i0 + uint32_t(2 * i), b = i0 + uint32_t(2 * ((i + 1) % n));
        add_quad(a, b, b + 1, a + 1);
    }
}

// Fills the triangles with plain colour and then adds a soft fringe around the outline. Nothing is
// drawn when triangulate_polygon rejects the points.
void Canvas2D::polygon(const std::vector<glm::vec2>& pts, glm::vec4 color) {
    color = tinted(color);
    if (pts.size() < 3 || color.a <= 0) return;
    std::vector<uint32_t> tris = triangulate_polygon(pts);
    if (tris.empty()) return;
    std::vector<glm::vec2> q(pts.size());
    // Every point is converted, duplicates included, because the triangle indices refer to
    // positions in pts.
    for (size_t i = 0; i < pts.size(); ++i) q[i] = px(pts[i]);
    batch_for(0, -1, false);
    begin_prim(kSolid, std::fabs(signed_area(q)));
    uint32_t base = uint32_t(verts_.size());
    for (const glm::vec2& p : q) add_vertex(make_vertex(p, color, kSolid));
    for (uint32_t t : tris) idx_.push_back(base + t);
    // The fringe uses a second list without neighbouring duplicates, whose zero-length edges would
    // have no normal. The sign of its area tells fringe which side is outside.
    std::vector<glm::vec2> ring;
    ring.reserve(q.size());
    for (const glm::vec2& p : q)
        if (ring.empty() || p != ring.back()) ring.push_back(p);
    while (ring.size() > 1 && ring.front() == ring.back()) ring.pop_back();
    if (ring.size() >= 3) fringe(ring, color, signed_area(ring) > 0);
}

// Builds one strip along the path with two vertices per point, sharing them between segments so
// that joins neither gap nor overlap. One non-finite point drops the whole line.
void Canvas2D::polyline(const std::vector<glm::vec2>& pts, glm::vec4 color, float width, bool closed) {
    color = tinted(color);
    if (pts.size() < 2 || color.a <= 0 || !(width > 0) || !std::isfinite(width)) return;
    std::vector<glm::vec2> p;
    p.reserve(pts.size());
    for (const glm::vec2& q0 : pts) {
        if (!std::isfinite(q0.x) || !std::isfinite(q0.y)) return;
        glm::vec2 q = px(q0);
        // Points closer than a thousandth of a pixel are merged, as their direction would be
        // mostly rounding noise.
        if (p.empty() || std::fabs(q.x - p.back().x) + std::fabs(q.y - p.back().y) > 1e-3f) p.push_back(q);
    }
    if (closed) while (p.size() > 2 && std::fabs(p.front().x - p.back().x) + std::fabs(p.front().y - p.back().y) <= 1e-3f) p.pop_back();
    size_t n = p.size();
    if (n < 2) return;
    // Two points have only one segment, so there is nothing to close.
    if (n < 3) closed = false;
    float w = width * scale_;
    // A width of 0.25 pixels is drawn 1 pixel wide at a quarter of the alpha.
    if (w < 1.f) { color.a *= w; w = 1.f; }   // hairlines fade rather than vanish
    // The strip reaches a pixel past the stroke to leave room for the ramp. Width 4 gives half 2
    // and ext 3: coverage is full up to 1.5 from the middle and gone at 2.5.
    float half = w * 0.5f, ext = half + 1.f;
    size_t segs = closed ? n : n - 1;
    std::vector<glm::vec2> sn(segs);
    float length = 0;
    for (size_t i = 0; i < segs; ++i) {
        glm::vec2 d = p[(i + 1) % n] - p[i];
        length += std::sqrt(d.x * d.x + d.y * d.y);
        sn[i] = perp_norm(d);
    }
    batch_for(0, -1, false);
    begin_prim(kBox, length * 2 * ext);
    uint32_t i0 = uint32_t(verts_.size());
    for (size_t i = 0; i < n; ++i) {
        glm::vec2 m;
        // Inner points of the path are mitred up to four times the offset; the ends of an open
        // line use their only segment's normal and are cut off square.
        if (closed) m = miter(sn[(i + segs - 1) % segs], sn[i % segs], 4.f);
        else if (i == 0) m = sn[0];
        else if (i == n - 1) m = sn[segs - 1];
        else m = miter(sn[i - 1], sn[i], 4.f);
        add_vertex(edge_vertex(p[i] + m * ext, color, ext, half));
        add_vertex(edge_vertex(p[i] - m * ext, color, -ext, half));
    }
    for (size_t i = 0; i < segs; ++i) {
        uint32_t a = i0 + uint32_t(2 * i), b = i0 + uint32_t(2 * ((i + 1) % n));
        add_quad(a, b, b + 1, a + 1);
    }
}

// Within a batch, shapes are regrouped by shader path so each group runs the smallest
// variant; a shape may only move ahead of later-recorded shapes it shares no pixel with,
// so blending order is kept wherever it matters. Neighbouring groups are then merged
// again where a draw call costs more than the paths the merge adds.
void Canvas2D::reorder(std::vector<uint32_t>& out, std::vector<Seg>& segs) {
    // Shapes are filed in a grid of 64-pixel cells, so each is compared only with shapes in the
    // cells it touches. Sizes round up: 1280 by 720 makes 20 by 12 cells.
    constexpr int kCell = 64;
    const int gw = (fb_w_ + kCell - 1) / kCell, gh = (fb_h_ + kCell - 1) / kCell;
    struct Group { unsigned bit; float area; std::vector<uint32_t> prims; };
    std::vector<Group> groups;
    // The scratch lists are members, so their memory is reused from one flush to the next.
    std::vector<int>& head = cell_head_;   // per grid cell: first link, -1 none
    std::vector<CellLink>& links = cell_links_;
    std::vector<CellEntry>& entries = cell_entries_;
    const float eps = 1.f / 256.f;   // the rasteriser's sub-pixel step
    auto overlaps = [](const PixRect& a, const PixRect& b) {
        return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
    };
    // Shapes never leave their batch, since clip, texture and page belong to it.
    for (size_t bi = 0; bi < batches_.size(); ++bi) {
        const Batch& b = batches_[bi];
        uint32_t end = bi + 1 < batches_.size() ? batches_[bi + 1].first : uint32_t(idx_.size());
        uint32_t pend = bi + 1 < batches_.size() ? batches_[bi + 1].first_prim : uint32_t(prims_.size());
        if (end <= b.first) continue;
        head.assign(size_t(gw) * gh, -1);
        links.clear();
        entries.clear();
        groups.clear();
        for (uint32_t k = b.first_prim; k < pend; ++k) {
            uint32_t f = prims_[k].first, e = k + 1 < pend ? prims_[k + 1].first : end;
            if (e <= f) continue;
            float mnx = 1e30f, mny = 1e30f, mxx = -1e30f, mxy = -1e30f;
            for (uint32_t i = f; i < e; ++i) {
                const Vertex& v = verts_[idx_[i]];
                mnx = std::min(mnx, v.x); mxx = std::max(mxx, v.x);
                mny = std::min(mny, v.y); mxy = std::max(mxy, v.y);
            }
            // A shape with a non-finite corner keeps the whole framebuffer as its bounds, so it
            // counts as overlapping everything and isn't moved ahead of anything it might cover.
            PixRect r{0, 0, fb_w_, fb_h_};
            if (std::isfinite(mnx) && std::isfinite(mxx) && std::isfinite(mny) && std::isfinite(mxy)) {
                // A pixel counts when its centre lies inside: 10 to 20 gives pixels 10 up to but
                // not including 20. The small margin widens the range, so rounding in the
                // rasteriser can't create an overlap missed here.
                auto lo = [&](float v, int n) { return int(std::clamp(std::ceil(v - 0.5f - eps), 0.f, float(n))); };
                auto hi = [&](float v, int n) { return int(std::clamp(std::ceil(v - 0.5f + eps), 0.f, float(n))); };
                r = {lo(mnx, fb_w_), lo(mny, fb_h_), hi(mxx, fb_w_), hi(mxy, fb_h_)};
            }
            bool empty = r.x1 <= r.x0 || r.y1 <= r.y0;
            int cx0 = r.x0 / kCell, cy0 = r.y0 / kCell;
            // An empty shape gets an end before its start, so the cell loops don't run for it.
            int cx1 = empty ? cx0 - 1 : std::min(gw - 1, (r.x1 - 1) / kCell), cy1 = empty ? cy0 - 1 : std::min(gh - 1, (r.y1 - 1) / kCell);
            int after = -1;   // the last group holding a shape this one covers
            for (int cy = cy0; cy <= cy1; ++cy)
                for (int cx = cx0; cx <= cx1; ++cx)
                    for (int l = head[size_t(cy) * gw + cx]; l >= 0; l = links[l].next) {
                        const CellEntry& en = entries[links[l].entry];
                        if (en.group > after && overlaps(en.r, r)) after = en.group;
                    }
            unsigned bit = prims_[k].bit;
            // The search starts at the last group this shape overlaps; joining that group is fine,
            // because runs inside a group keep their recorded order. With a fill, a glyph on it
            // and a second fill elsewhere, both fills land in group 0. If the second fill covers
            // the glyph, the search starts at group 1 and opens group 2.
            int g = std::max(after, 0);
            while (g < int(groups.size()) && groups[g].bit != bit) ++g;
            if (g == int(groups.size())) groups.push_back({bit, 0.f, {}});
            groups[g].area += prims_[k].area;
            groups[g].prims.push_back(k);
            if (!empty) {
                uint32_t ei = uint32_t(entries.size());
                entries.push_back({r, g});
                for (int cy = cy0; cy <= cy1; ++cy)
                    for (int cx = cx0; cx <= cx1; ++cx) {
                        int& h = head[size_t(cy) * gw + cx];
                        // The new link goes to the head of the cell's list and points at the old
                        // head.
                        links.push_back({ei, h});
                        h = int(links.size() - 1);
                    }
            }
        }
        Seg cur{bi, 0, 0, 0};
        float cur_area = 0;
        bool have = false;
        for (const Group& gr : groups) {
            uint32_t gfirst = uint32_t(out.size());
            for (uint32_t k : gr.prims) {
                uint32_t f = prims_[k].first, e = k + 1 < pend ? prims_[k + 1].first : end;
                // Indices are copied in group order into out, the list that is uploaded; segments
                // count positions in it, not in idx_.
                out.insert(out.end(), idx_.begin() + f, idx_.begin() + e);
            }
            uint32_t gend = uint32_t(out.size());
            if (have) {
                unsigned joined = join_mask(cur.mask, gr.bit);
                // Joining makes earlier pixels pay for the added paths; splitting costs a draw
                // call. With opaque fill of 100,000 pixels and 5,000 of glyphs, joining costs
                // 142,500 against 27,500, so they stay apart. With only 10,000 pixels of fill it
                // is 21,000 against 27,500, and one draw takes both.
                float join = cur_area * (variant_cost(joined) - variant_cost(cur.mask)) + gr.area * variant_cost(joined);
                float split = kDrawCost + gr.area * variant_cost(gr.bit);
                if (join <= split) {
                    cur.mask = joined;
                    cur.end = gend;
                    cur_area += gr.area;
                    continue;
                }
                segs.push_back(cur);
            }
            cur = {bi, gfirst, gend, gr.bit};
            cur_area = gr.area;
            have = true;
        }
        if (have) segs.push_back(cur);
    }
}

// Draws everything recorded so far and empties the lists. Clips and tints stay, so drawing can go
// on in the same frame.
void Canvas2D::flush() {
    if (clear_pending_ && ready()) {
        // glClear obeys the scissor and the write masks, so these are opened first; otherwise part
        // of the target could keep old pixels.
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glClearColor(clear_color_.r, clear_color_.g, clear_color_.b, clear_color_.a);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    clear_pending_ = false;
    bool have = ready() && !idx_.empty();
    if (have) {
        for (const Batch& b : batches_)
            if (b.page >= 0) GlyphAtlas::get().texture(b.page);   // pending glyph rows go up first
        std::vector<uint32_t> out;
        out.reserve(idx_.size());
        std::vector<Seg> segs;
        reorder(out, segs);
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        // Vertices go up as recorded; only the indices were reordered.
        stream_buffer(GL_ARRAY_BUFFER, 0, verts_.data(), verts_.size() * sizeof(Vertex));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        stream_buffer(GL_ELEMENT_ARRAY_BUFFER, 0, out.data(), out.size() * sizeof(uint32_t));
        glViewport(0, 0, fb_w_, fb_h_);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glDisable(GL_STENCIL_TEST);
        glDisable(GL_FRAMEBUFFER_SRGB);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glEnable(GL_BLEND);
        glBlendEquation(GL_FUNC_ADD);
        // The shader outputs colours already multiplied by alpha, so the source factor is one.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glActiveTexture(GL_TEXTURE0);
        // Unit 0 uses no sampler object, so images keep their own filter and wrap settings.
        glBindSampler(0, 0);
        // Values no real binding has, so the first segment sets everything; after that, only
        // changes reach GL.
        unsigned bound0 = ~0u, bound1 = ~0u, samp1 = ~0u, prog = ~0u;
        int scissor = -1;
        bool blend = true;
        size_t last_batch = ~size_t(0);
        for (const Seg& sg : segs) {
            if (sg.end <= sg.first) continue;
            const Batch& b = batches_[sg.batch];
            // Several segments can come from one batch, and they share its scissor and textures.
            if (sg.batch != last_batch) {
                last_batch = sg.batch;
                if (b.clip) {
                    if (scissor != 1) { glEnable(GL_SCISSOR_TEST); scissor = 1; }
                    glScissor(b.sx, b.sy, std::max(b.sw, 0), std::max(b.sh, 0));
                } else if (scissor != 0) {
                    glDisable(GL_SCISSOR_TEST);
                    scissor = 0;
                }
                unsigned t0 = b.tex ? b.tex : white_;
                if (t0 != bound0) { glActiveTexture(GL_TEXTURE0); glBindTexture(GL_TEXTURE_2D, t0); bound0 = t0; }
                unsigned t1 = b.page >= 0 ? GlyphAtlas::get().texture(b.page) : white_;
                if (!t1) t1 = white_;
                if (t1 != bound1) { glActiveTexture(GL_TEXTURE1); glBindTexture(GL_TEXTURE_2D, t1); bound1 = t1; }
                unsigned s1 = b.nearest ? samp_nearest_ : samp_linear_;
                if (s1 != samp1) { glBindSampler(1, s1); samp1 = s1; }
            }
            if (b.clip && (b.sw <= 0 || b.sh <= 0)) continue;   // clipped away entirely
            bool want_blend = sg.mask != kBitOpaque;
            if (want_blend != blend) {
                if (want_blend) glEnable(GL_BLEND); else glDisable(GL_BLEND);
                blend = want_blend;
            }
            unsigned v = program_for(sg.mask);
            if (v != prog) {
                glUseProgram(programs_[v]);
                // The framebuffer size is a uniform of each program, so it is set again at every
                // switch.
                glUniform2f(fb_loc_[v], float(fb_w_), float(fb_h_));
                prog = v;
            }
            glDrawElements(GL_TRIANGLES, GLsizei(sg.end - sg.first), GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(size_t(sg.first) * sizeof(uint32_t)));
            ++draw_calls_;
        }
        if (!blend) glEnable(GL_BLEND);
        glActiveTexture(GL_TEXTURE0);
    }
    verts_.clear();
    idx_.clear();
    batches_.clear();
    prims_.clear();
    // The new batch picks up the clip still on the stack.
    start_batch();
}

// Finishes the frame and leaves the program, buffers, samplers and both texture units unbound, so
// later GL code doesn't inherit them. Depth writes are turned back on because flush switched them
// off, and a later depth clear would otherwise do nothing.
void Canvas2D::end() {
    flush();
    if (!ready()) return;
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glUseProgram(0);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindSampler(1, 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

} // namespace plat
