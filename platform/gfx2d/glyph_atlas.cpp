/*
 * Packs glyph bitmaps into CPU pages and mirrors those pages to GL textures lazily. add() makes no
 * GL calls; it copies pixels and widens the page's range of dirty rows, which texture() later
 * uploads and empties. Text can therefore be rasterised before a context exists, and the textures
 * can be rebuilt from the CPU copy after one is lost.
 */
#include "platform/gfx2d/glyph_atlas.h"
#include <algorithm>
#include <cstring>
#include <epoxy/gl.h>
#include "platform/gl_context.h"

namespace plat {

GlyphAtlas& GlyphAtlas::get() {
    static GlyphAtlas atlas;
    return atlas;
}

bool GlyphAtlas::add(const uint8_t* pixels, int w, int h, int pitch, int& page, int& x, int& y) {
    const int pad = 1;   // keeps bilinear samples from bleeding into neighbours
    if (w <= 0 || h <= 0 || w + pad > kPageSize || h + pad > kPageSize || !pixels) return false;
    // Writes x and y just on success. The gap goes left of and above each glyph: at cursor 0 a
    // glyph 10 wide takes columns 1 to 10, the cursor moves to 11 and the next glyph starts at 12.
    auto place = [&](Page& p) -> bool {
        if (p.cursor_x + w + pad > kPageSize) {   // next shelf
            p.shelf_y += p.shelf_h;
            p.shelf_h = 0;
            p.cursor_x = 0;
        }
        if (p.shelf_y + h + pad > kPageSize) return false;
        x = p.cursor_x + pad;
        y = p.shelf_y + pad;
        p.cursor_x += w + pad;
        p.shelf_h = std::max(p.shelf_h, h + pad);
        return true;
    };
    int idx = int(pages_.size()) - 1;
    // New glyphs go to the last page; once it refuses one, a page is added and the earlier ones
    // are not tried again.
    if (idx < 0 || !place(pages_[idx])) {
        if (int(pages_.size()) >= kMaxPages) return false;
        pages_.emplace_back();
        pages_.back().px.assign(size_t(kPageSize) * kPageSize, 0);
        idx = int(pages_.size()) - 1;
        if (!place(pages_[idx])) return false;
    }
    // Taken after the vector may have grown, since growth moves the pages.
    Page& p = pages_[idx];
    for (int r = 0; r < h; ++r)
        std::memcpy(&p.px[size_t(y + r) * kPageSize + x], pixels + size_t(r) * size_t(pitch), size_t(w));
    // The range excludes dirty_y1, and equal ends mean nothing is pending.
    if (p.dirty_y0 >= p.dirty_y1) { p.dirty_y0 = y; p.dirty_y1 = y + h; }
    else { p.dirty_y0 = std::min(p.dirty_y0, y); p.dirty_y1 = std::max(p.dirty_y1, y + h); }
    page = idx;
    return true;
}

unsigned GlyphAtlas::texture(int page) {
    if (page < 0 || page >= int(pages_.size()) || !gl_available()) return 0;
    Page& p = pages_[page];
    // Unpack settings belong to the context, so a row length set elsewhere would skew this upload.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    if (p.tex == 0) {
        glGenTextures(1, &p.tex);
        glBindTexture(GL_TEXTURE_2D, p.tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kPageSize, kPageSize, 0, GL_RED, GL_UNSIGNED_BYTE, p.px.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // The full upload above already included the pending rows.
        p.dirty_y0 = p.dirty_y1 = 0;
    } else if (p.dirty_y0 < p.dirty_y1) {
        glBindTexture(GL_TEXTURE_2D, p.tex);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, p.dirty_y0, kPageSize, p.dirty_y1 - p.dirty_y0, GL_RED,
                        GL_UNSIGNED_BYTE, &p.px[size_t(p.dirty_y0) * kPageSize]);
        p.dirty_y0 = p.dirty_y1 = 0;
    }
    return p.tex;
}

void GlyphAtlas::drop_gpu() {
    // Clearing the range loses nothing, because a page with tex 0 is uploaded whole.
    for (auto& p : pages_) { p.tex = 0; p.dirty_y0 = p.dirty_y1 = 0; }
}

const uint8_t* GlyphAtlas::page_pixels(int page) const {
    if (page < 0 || page >= int(pages_.size())) return nullptr;
    return pages_[page].px.data();
}

} // namespace plat
