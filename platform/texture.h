#pragma once
// A GPU texture made from an Image. Uploads lazily on first bind, so textures can be
// built before a GL context exists (and in tests that never draw).
#include <memory>
#include <string>
#include "platform/image.h"

namespace plat {

class Texture {
public:
    static std::shared_ptr<Texture> from_image(ImageRef img, bool filter = true, bool repeat = false, bool mipmaps = false);

    int width() const;
    int height() const;
    const std::string& path() const { return path_; }
    void set_path(std::string p) { path_ = std::move(p); }
    ImageRef image() const { return img_; }     // CPU copy (kept; cheap for our sizes)
    void set_image(ImageRef img);                // replaces contents, re-uploads on next bind

    bool filter = true, repeat = false, mipmaps = false;
    bool srgb = false;        // decode as sRGB colour when sampling (colour maps); data maps stay linear

    unsigned gl_id();         // uploads when needed; 0 without a GL context
    void bind(int unit);
    ~Texture();

    // Render targets create textures directly on the GPU.
    static std::shared_ptr<Texture> from_gl(unsigned id, int w, int h);

private:
    ImageRef img_;
    std::string path_;
    unsigned id_ = 0;
    int gw_ = 0, gh_ = 0;
    bool dirty_ = true, owns_ = true;
    bool up_filter_ = true, up_repeat_ = false, up_mip_ = false;
};

using TextureRef = std::shared_ptr<Texture>;

} // namespace plat
