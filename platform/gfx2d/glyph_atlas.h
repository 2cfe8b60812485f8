#pragma once
// The one glyph atlas every font shares: single-channel 1024² pages filled shelf by
// shelf. Pixels live on the CPU; the GPU copy is refreshed (dirty rows only) when the
// canvas flushes. Glyphs are never evicted, so a slot stays valid for the program's life.
#include <cstdint>
#include <vector>

namespace plat {

class GlyphAtlas {
public:
    static constexpr int kPageSize = 1024;
    static constexpr int kMaxPages = 16;

    static GlyphAtlas& get();

    // Copies a w×h coverage bitmap (row pitch `pitch` bytes) into a free spot.
    // Returns false when it cannot fit; out page/x/y are the texel position.
    bool add(const uint8_t* pixels, int w, int h, int pitch, int& page, int& x, int& y);

    int page_count() const { return int(pages_.size()); }
    // GL texture of a page, uploading pending rows first; 0 without a GL context.
    unsigned texture(int page);
    // Forget GPU textures without deleting them, after the GL context they lived in is gone.
    // Pages re-upload in full on next use.
    void drop_gpu();
    const uint8_t* page_pixels(int page) const;

private:
    struct Page {
        std::vector<uint8_t> px;
        int shelf_y = 0, shelf_h = 0, cursor_x = 0;
        int dirty_y0 = 0, dirty_y1 = 0;   // rows not yet on the GPU
        unsigned tex = 0;
    };
    std::vector<Page> pages_;
};

} // namespace plat
