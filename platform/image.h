#pragma once
// 8-bit RGB / RGBA images held in memory, with PNG/JPEG decoding and PNG encoding.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include <glm/vec4.hpp>

namespace plat {

class Image {
public:
    Image() = default;
    Image(int w, int h, int channels); // channels 3 or 4, cleared to zero

    static std::shared_ptr<Image> load_file(const std::string& path);            // nullptr on failure
    static std::shared_ptr<Image> load_bytes(const uint8_t* data, size_t size);  // nullptr on failure
    bool save_png(const std::string& path) const;                                // false on failure

    int width() const { return w_; }
    int height() const { return h_; }
    int channels() const { return ch_; }
    bool empty() const { return w_ <= 0 || h_ <= 0; }
    uint8_t* data() { return px_.data(); }
    const uint8_t* data() const { return px_.data(); }
    size_t byte_size() const { return px_.size(); }

    // Colour in 0..1; out-of-range coordinates read as transparent black and writes are dropped.
    glm::vec4 get_pixel(int x, int y) const;
    void set_pixel(int x, int y, const glm::vec4& c);
    void flip_y();
    void convert_rgba();

    std::string path; // file the image came from, "" when made in memory

private:
    int w_ = 0, h_ = 0, ch_ = 4;
    std::vector<uint8_t> px_;
};

using ImageRef = std::shared_ptr<Image>;

} // namespace plat
