/*
 * Decodes pictures through stb_image into tightly packed 8-bit rows and writes them out as PNG.
 * Both loaders first ask stb for the channel count, then have it deliver three or four channels,
 * which from_stb copies into an Image. Pixel access, flipping and conversion all work on that one
 * buffer, so its length has to stay width times height times channels.
 */
#include "platform/image.h"
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <stb_image.h>
#include <stb_image_write.h>

namespace plat {

// Any channel count but 3 becomes 4. px_ is sized from the other members, which works because the
// class declares it after them.
Image::Image(int w, int h, int channels)
    : w_(std::max(0, w)), h_(std::max(0, h)), ch_(channels == 3 ? 3 : 4),
      px_(size_t(w_) * size_t(h_) * size_t(ch_), 0) {}

// Takes over p and frees it whether or not an Image results. n is the channel count stb was asked
// to deliver.
static ImageRef from_stb(unsigned char* p, int w, int h, int n) {
    if (!p || w <= 0 || h <= 0) { if (p) stbi_image_free(p); return nullptr; }
    int ch = (n == 3) ? 3 : 4;
    auto img = std::make_shared<Image>(w, h, ch);
    std::memcpy(img->data(), p, img->byte_size());
    stbi_image_free(p);
    return img;
}

ImageRef Image::load_file(const std::string& file) {
    int w = 0, h = 0, n = 0;
    if (!stbi_info(file.c_str(), &w, &h, &n)) return nullptr;
    // Grey widens to RGB, grey with alpha to RGBA so the alpha survives. The load call overwrites
    // n with the file's own count, hence from_stb gets want.
    int want = (n == 3 || n == 1) ? 3 : 4;
    auto img = from_stb(stbi_load(file.c_str(), &w, &h, &n, want), w, h, want);
    if (img) img->path = file;
    return img;
}

ImageRef Image::load_bytes(const uint8_t* data, size_t size) {
    if (!data || size == 0 || size > size_t(INT32_MAX)) return nullptr;
    int w = 0, h = 0, n = 0;
    if (!stbi_info_from_memory(data, int(size), &w, &h, &n)) return nullptr;
    int want = (n == 3 || n == 1) ? 3 : 4;
    return from_stb(stbi_load_from_memory(data, int(size), &w, &h, &n, want), w, h, want);
}

bool Image::save_png(const std::string& file) const {
    if (empty()) return false;
    // Written beside, then renamed over: a reader never finds half a picture, and a failed
    // write leaves the old one.
    static std::atomic<unsigned> serial{0};
    // Process id and serial keep simultaneous writers off each other's temporary file.
    const std::string tmp = file + "." + std::to_string(getpid()) + "." + std::to_string(serial++) + ".tmp";
    if (stbi_write_png(tmp.c_str(), w_, h_, ch_, px_.data(), w_ * ch_) == 0) {
        std::remove(tmp.c_str());
        return false;
    }
    if (std::rename(tmp.c_str(), file.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

glm::vec4 Image::get_pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return glm::vec4(0);
    const uint8_t* p = &px_[(size_t(y) * w_ + x) * ch_];
    return glm::vec4(p[0], p[1], p[2], ch_ == 4 ? p[3] : 255) / 255.0f;
}

void Image::set_pixel(int x, int y, const glm::vec4& c) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    uint8_t* p = &px_[(size_t(y) * w_ + x) * ch_];
    // Adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5, stored as 128.
    for (int i = 0; i < ch_; ++i) p[i] = uint8_t(std::clamp(c[i], 0.0f, 1.0f) * 255.0f + 0.5f);
}

void Image::flip_y() {
    size_t row = size_t(w_) * ch_;
    std::vector<uint8_t> tmp(row);
    // With an odd height the middle row stays put: 5 rows swap 0 with 4 and 1 with 3.
    for (int y = 0; y < h_ / 2; ++y) {
        uint8_t* a = &px_[size_t(y) * row];
        uint8_t* b = &px_[size_t(h_ - 1 - y) * row];
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
}

void Image::convert_rgba() {
    if (ch_ == 4) return;
    std::vector<uint8_t> out(size_t(w_) * h_ * 4);
    for (size_t i = 0, n = size_t(w_) * h_; i < n; ++i) {
        out[i * 4 + 0] = px_[i * 3 + 0];
        out[i * 4 + 1] = px_[i * 3 + 1];
        out[i * 4 + 2] = px_[i * 3 + 2];
        out[i * 4 + 3] = 255;
    }
    px_.swap(out);
    ch_ = 4;
}

} // namespace plat
