#pragma once
// Small UI images (label images, glyphs, icons) packed into shared RGBA pages, so a screen
// of buttons draws in a few calls instead of one per image. Pages live on the CPU and are
// uploaded when they change; an image stays at its spot for the program's life.
#include <map>
#include <memory>
#include <vector>
#include <glm/vec4.hpp>
#include "platform/image.h"

namespace plat {

class ImageAtlas {
public:
    static constexpr int kPageSize = 2048;
    static constexpr int kMaxSide = 1024;   // larger images keep their own texture
    static constexpr int kMaxPages = 4;
    static ImageAtlas& get();

    // GL texture and uv rectangle (x, y, w, h in 0..1) of the image; false when it does not fit.
    bool lookup(const std::shared_ptr<Image>& img, unsigned& tex, glm::vec4& uv);
    void drop_gpu();

private:
    struct Page {
        std::vector<uint8_t> px;
        int shelf_y = 0, shelf_h = 0, cursor_x = 0;
        bool dirty = false;
        unsigned tex = 0;
    };
    struct Spot { std::weak_ptr<Image> img; int page; glm::vec4 uv; };
    bool place(const Image& img, int& page, int& x, int& y);
    unsigned upload(int page);
    std::vector<Page> pages_;
    std::map<const Image*, Spot> spots_;
};

} // namespace plat
