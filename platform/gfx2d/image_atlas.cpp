/*
 * Copies small images into shared RGBA pages so that draws using them can sample the same texture.
 * lookup() finds or creates an image's spot, place() reserves the room, and upload() brings the
 * page's texture up to date before its name is returned. Spots and pixels stay on the CPU side, so
 * they outlast the GL textures.
 */
#include "platform/gfx2d/image_atlas.h"
#include <algorithm>
#include <cstring>
#include <epoxy/gl.h>
#include "platform/gl_context.h"

namespace plat {

ImageAtlas& ImageAtlas::get() {
    static ImageAtlas a;
    return a;
}

// One texel of padding all round, copied from the edge, keeps filtering from bleeding.
static constexpr int PAD = 1;

// Tries the pages from the first on, and the extra step at p == size appends one and places into
// it. The size reserved includes the padding, and x, y is the corner of the padded area.
bool ImageAtlas::place(const Image& img, int& page, int& x, int& y) {
    int w = img.width() + 2 * PAD, h = img.height() + 2 * PAD;
    for (size_t p = 0; p <= pages_.size(); ++p) {
        if (p == pages_.size()) {
            if (int(pages_.size()) >= kMaxPages) return false;
            Page np;
            np.px.assign(size_t(kPageSize) * kPageSize * 4, 0);
            pages_.push_back(std::move(np));
        }
        Page& pg = pages_[p];
        if (pg.cursor_x + w > kPageSize) { pg.shelf_y += pg.shelf_h; pg.shelf_h = 0; pg.cursor_x = 0; }
        if (pg.shelf_y + h > kPageSize) continue;
        x = pg.cursor_x; y = pg.shelf_y;
        pg.cursor_x += w;
        pg.shelf_h = std::max(pg.shelf_h, h);
        page = int(p);
        return true;
    }
    return false;
}

bool ImageAtlas::lookup(const std::shared_ptr<Image>& img, unsigned& tex, glm::vec4& uv) {
    if (!img || img->empty() || img->width() > kMaxSide || img->height() > kMaxSide) return false;
    auto it = spots_.find(img.get());
    // Spots are keyed by raw address, which a new image can reuse after the old one is freed. The
    // weak reference exposes that, and the stale spot is replaced; its texels stay reserved.
    if (it != spots_.end() && it->second.img.lock() != img) { spots_.erase(it); it = spots_.end(); }
    // Pixels are copied when the spot is made, so later edits to the same Image object do not
    // reach the atlas.
    if (it == spots_.end()) {
        int page, x, y;
        if (!place(*img, page, x, y)) return false;
        Page& pg = pages_[size_t(page)];
        int w = img->width(), h = img->height(), ch = img->channels();
        for (int yy = -PAD; yy < h + PAD; ++yy) {
            // Clamping repeats the border texels into the padding: for height 4, row -1 reads row
            // 0 and row 4 reads row 3.
            int sy = std::clamp(yy, 0, h - 1);
            uint8_t* dst = &pg.px[(size_t(y + PAD + yy) * kPageSize + size_t(x + PAD - PAD)) * 4];
            for (int xx = -PAD; xx < w + PAD; ++xx) {
                int sx = std::clamp(xx, 0, w - 1);
                const uint8_t* s = img->data() + (size_t(sy) * w + sx) * ch;
                uint8_t* d = dst + size_t(xx + PAD) * 4;
                d[0] = s[0]; d[1] = s[1]; d[2] = s[2]; d[3] = ch == 4 ? s[3] : 255;
            }
        }
        pg.dirty = true;
        float k = 1.0f / kPageSize;
        // The rectangle leaves the padding out: an image 32 wide placed at x = 0 gets u = 1 /
        // kPageSize and width 32 / kPageSize.
        Spot s{img, page, glm::vec4((x + PAD) * k, (y + PAD) * k, w * k, h * k)};
        it = spots_.emplace(img.get(), s).first;
    }
    tex = upload(it->second.page);
    uv = it->second.uv;
    // Without a GL context this is false, yet the spot is kept for later calls.
    return tex != 0;
}

unsigned ImageAtlas::upload(int page) {
    if (!gl_available()) return 0;
    Page& pg = pages_[size_t(page)];
    if (pg.tex == 0) {
        glGenTextures(1, &pg.tex);
        glBindTexture(GL_TEXTURE_2D, pg.tex);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // A new texture has no storage yet, so this forces the upload below.
        pg.dirty = true;
    }
    if (pg.dirty) {
        glBindTexture(GL_TEXTURE_2D, pg.tex);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kPageSize, kPageSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, pg.px.data());
        pg.dirty = false;
    }
    return pg.tex;
}

void ImageAtlas::drop_gpu() {
    // Spots survive, so the same uv applies once the page is uploaded again.
    for (auto& p : pages_) { p.tex = 0; p.dirty = true; }
}

} // namespace plat
