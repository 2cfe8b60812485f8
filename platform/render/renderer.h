#pragma once
// Forward renderer: cascaded sun shadows, a few omni/spot lights, standard and custom
// surface materials, instancing of repeated meshes, particles, glow, and read-back.
//
// Frame: shadow splits -> opaque (front to back, instanced) -> sky items -> transparent
// (back to front) -> particles, all into a linear HDR buffer; then glow and a tonemap +
// sRGB encode into the target framebuffer. Needs a current GL 3.3 core context.
//
// Colour: material, vertex, light and environment colours are authored display (sRGB)
// values; lighting runs in linear; the default tonemap is a clamp, so unshaded colours come
// out exactly as authored. Colour textures are decoded by GL when Texture::srgb is set and
// in the shader otherwise. Render targets hold sRGB-encoded 8-bit colour.
//
// Performance notes (software rasteriser): every framebuffer switch is a flush, so a frame
// is shadow atlas -> scene -> 2 small glow passes -> final pass. Repeated (mesh, surface,
// material) draws become one instanced draw; surfaces over 4000 triangles are cut into
// spatial pieces (gpu_cache) so view and shadow-split culling skip what is out of reach.
// Triangle count is the main cost on a software rasteriser (setup runs on one thread), then
// shaded pixels; ground-like meshes that shadow nothing should not cast shadows (per item
// cast_shadow, or per surface Surface::cast_shadow), and dense meshes can hand the shadow
// splits a cheaper Mesh::shadow_proxy (drawn in the splits in place of the mesh, never seen),
// and the view a Mesh::far_proxy for the pieces beyond Mesh::far_distance. A shadow split whose
// box and casters are the same as when its tile was last drawn (the casters to within half a
// texel of where they stood) keeps that tile.
// PLAT_RENDER_PROFILE=1 prints per-phase times, =2 also per draw (both insert glFinish,
// so totals run high).
#include <cstdint>
#include <memory>
#include <vector>
#include "platform/image.h"
#include "platform/render/render_scene.h"
#include "platform/texture.h"

namespace plat {

struct FrameStats {
    int draw_calls = 0;
    int64_t vertices = 0;     // vertices submitted (per instance)
    int64_t primitives = 0;   // triangles submitted (per instance)
    int items_drawn = 0;      // draw items that passed culling in the main view
    int items_culled = 0;
    int shadow_tiles = 0;     // shadow-map tiles drawn (a kept tile is not)
};

// An off-screen colour target for Renderer::render; colour is 8-bit sRGB-encoded RGBA.
class RenderTarget {
public:
    RenderTarget() = default;
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    bool create(int w, int h);     // (re)creates; false without GL or for bad sizes
    unsigned fbo() const { return fbo_; }
    int width() const { return w_; }
    int height() const { return h_; }
    TextureRef texture() const { return tex_; }  // for showing in the UI
    ImageRef read_back() const;    // upright RGBA image of the last render; nullptr if none

private:
    void destroy();
    unsigned fbo_ = 0, color_ = 0;
    int w_ = 0, h_ = 0;
    TextureRef tex_;
};

// Reads the currently bound framebuffer 0 (the screen) as an upright RGBA image.
ImageRef read_framebuffer(int w, int h);

class Renderer {
public:
    static constexpr int kMaxBones = 128;
    static constexpr int kMaxLights = 8;   // per frame; the shadowed sun counts as one

    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    bool init();                   // false without a usable GL context
    bool software() const;         // the GL driver rasterises on the CPU
    void shutdown();
    void render(const RenderScene& scene, const CameraData& camera, int w, int h,
                unsigned target_fbo = 0, bool transparent_bg = false);
    // A window's frame in two halves, for a software rasteriser, which draws a pass only once
    // it is submitted and makes any pass that reads a picture wait until that picture is done:
    //   prepare(scene)        culls and submits the shadow maps; the scene must outlive
    //                         draw_prepared(), and nothing else may render in between;
    //   show_kept(target)     glows and tonemaps the picture draw_prepared() kept last frame
    //                         into the target (the rasteriser finished it meanwhile); false
    //                         when none of that size is kept: then render() this frame;
    //   draw_prepared()       submits the prepared scene into the window's own picture and
    //                         keeps it, so it is drawn while the game goes on.
    // The window shows each picture one frame late.
    bool prepare(const RenderScene& scene, const CameraData& camera, int w, int h);
    bool show_kept(int w, int h, unsigned target_fbo);
    void draw_prepared();
    void drop_kept();
    // 2048 or 1024 (others are clamped to those): the atlas edge; each split gets size / 2.
    void set_shadow_map_size(int size);
    int shadow_map_size() const;
    FrameStats stats() const;      // of the last render() call

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace plat
