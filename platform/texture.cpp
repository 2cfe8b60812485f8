/*
 * Holds a picture on the CPU and creates or refreshes its GL texture when the id is asked for. New
 * pixels set a dirty flag, while sampling settings are compared with those last applied, so
 * changing a setting alone does not upload the picture again.
 */
#include "platform/texture.h"
#include <epoxy/gl.h>
#include "platform/gl_context.h"

namespace plat {

TextureRef Texture::from_image(ImageRef img, bool filter, bool repeat, bool mipmaps) {
    auto t = std::make_shared<Texture>();
    t->img_ = std::move(img);
    t->filter = filter; t->repeat = repeat; t->mipmaps = mipmaps;
    if (t->img_) t->path_ = t->img_->path;
    return t;
}

TextureRef Texture::from_gl(unsigned id, int w, int h) {
    auto t = std::make_shared<Texture>();
    // With no image, the upload step is skipped, and the destructor leaves the GL texture to its
    // creator.
    t->id_ = id; t->gw_ = w; t->gh_ = h; t->dirty_ = false; t->owns_ = false;
    return t;
}

int Texture::width() const { return img_ ? img_->width() : gw_; }
int Texture::height() const { return img_ ? img_->height() : gh_; }

void Texture::set_image(ImageRef img) { img_ = std::move(img); dirty_ = true; }

unsigned Texture::gl_id() {
    if (!gl_available()) return 0;
    bool params_changed = up_filter_ != filter || up_repeat_ != repeat || up_mip_ != mipmaps;
    if (img_ && (dirty_ || id_ == 0)) {
        if (id_ == 0) glGenTextures(1, &id_);
        glBindTexture(GL_TEXTURE_2D, id_);
        // Rows are tightly packed: a 3-pixel RGB row is 9 bytes, but GL's default alignment of 4
        // would step 12.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Stored as RGBA whatever the picture's channels (GL fills in an opaque alpha): the
        // software rasteriser samples packed 8-bit RGB far more slowly, for the same colours.
        const GLenum fmt = img_->channels() == 3 ? GL_RGB : GL_RGBA;
        // The srgb flag is read here alone, so changing it later takes effect at the next upload.
        glTexImage2D(GL_TEXTURE_2D, 0, srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8, img_->width(), img_->height(), 0, fmt,
                     GL_UNSIGNED_BYTE, img_->data());
        gw_ = img_->width(); gh_ = img_->height();
        dirty_ = false; params_changed = true;
        if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    }
    if (id_ && params_changed) {
        glBindTexture(GL_TEXTURE_2D, id_);
        GLint mag = filter ? GL_LINEAR : GL_NEAREST;
        GLint min = mipmaps ? (filter ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST) : mag;
        // Covers mipmaps being switched on after the pixels were uploaded.
        if (mipmaps && !up_mip_) glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
        GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        up_filter_ = filter; up_repeat_ = repeat; up_mip_ = mipmaps;
    }
    return id_;
}

void Texture::bind(int unit) {
    // This may bind the texture on whichever unit is active, so the requested unit is selected and
    // bound afterwards.
    unsigned id = gl_id();
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, id);
}

Texture::~Texture() {
    if (id_ && owns_ && gl_available()) glDeleteTextures(1, &id_);
}

} // namespace plat
