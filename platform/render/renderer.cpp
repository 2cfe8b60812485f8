#include "platform/render/renderer.h"
#include <epoxy/gl.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include "platform/gl_context.h"
#include "platform/render/gpu_cache.h"
#include "platform/render/particles.h"
#include "platform/render/programs.h"

namespace plat {

using namespace detail;

namespace {

// Flushes in the opaque pass (see draw_main()), as shares of its triangles: more parts start
// the rasteriser sooner, but each part costs it a pass over the whole picture's tiles, and its
// threads wait for the slowest of them at the end of every part. The first part is small: the
// glow and composite passes before it wait for the rasteriser to finish everything, so it has
// next to nothing queued until this first flush. Past that, the rasteriser is mostly the slower
// side, but a long last part (the triangles after the second flush, set up one by one on the
// submitting thread) leaves it idle before the part is flushed: after the second flush, one
// more after every kOpaquePartTris triangles.
constexpr float kOpaqueFlushAt[] = {0.05f, 0.5f};
constexpr int64_t kOpaquePartTris = 20000;

struct FrameUbo {
    glm::mat4 view, proj, viewproj, inv_view;
    glm::vec4 cam_pos;
    glm::vec4 ambient;
    glm::vec4 shadow_color;
    glm::vec4 split_far;
    glm::vec4 shadow_params;
    glm::vec4 viewport;
    glm::mat4 light_view;
    glm::vec4 split_scale[4];
    glm::vec4 split_off[4];
    glm::vec4 light_pos[kMaxLights];
    glm::vec4 light_color[kMaxLights];
    glm::vec4 light_dir[kMaxLights];
    glm::vec4 light_extra[kMaxLights];
};

float srgb_to_linear(float c) {
    if (!std::isfinite(c) || c <= 0.0f) return 0.0f;
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
glm::vec3 to_linear(const glm::vec3& c) { return {srgb_to_linear(c.r), srgb_to_linear(c.g), srgb_to_linear(c.b)}; }

bool finite_mat(const glm::mat4& m) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!std::isfinite(m[c][r])) return false;
    return true;
}

// A running 64-bit FNV-1a hash, for telling whether a shadow tile would be drawn the same.
struct SigHash {
    uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    template <class T> void add(const T& v) { bytes(&v, sizeof v); }
};

struct Frustum {
    glm::vec4 planes[6];
    void from(const glm::mat4& m) {
        glm::mat4 t = glm::transpose(m);
        planes[0] = t[3] + t[0]; planes[1] = t[3] - t[0];
        planes[2] = t[3] + t[1]; planes[3] = t[3] - t[1];
        planes[4] = t[3] + t[2]; planes[5] = t[3] - t[2];
    }
    bool visible(const glm::vec3& lo, const glm::vec3& hi, bool skip_far) const {
        for (int i = 0; i < 6; ++i) {
            if (skip_far && i == 5) continue;
            const glm::vec4& p = planes[i];
            glm::vec3 v(p.x >= 0 ? hi.x : lo.x, p.y >= 0 ? hi.y : lo.y, p.z >= 0 ? hi.z : lo.z);
            if (p.x * v.x + p.y * v.y + p.z * v.z + p.w < 0.0f) return false;
        }
        return true;
    }
};

void world_box(const Aabb& b, const glm::mat4& m, glm::vec3& lo, glm::vec3& hi) {
    // Arvo's method: exact box of the transformed box, no corner loop.
    glm::vec3 c = b.position + b.size * 0.5f, e = b.size * 0.5f;
    glm::vec3 wc = glm::vec3(m * glm::vec4(c, 1.0f));
    glm::vec3 we(0.0f);
    for (int i = 0; i < 3; ++i)
        we[i] = std::fabs(m[0][i]) * e.x + std::fabs(m[1][i]) * e.y + std::fabs(m[2][i]) * e.z;
    lo = wc - we; hi = wc + we;
}

float box_distance(const glm::vec3& p, const glm::vec3& lo, const glm::vec3& hi) {
    glm::vec3 q = glm::clamp(p, lo, hi);
    return glm::length(p - q);
}

StandardMaterial& default_material() {
    static StandardMaterial m;
    return m;
}
StandardMaterial& fallback_material() {
    static StandardMaterial m = [] { StandardMaterial s; s.albedo = {1, 0, 1, 1}; s.unshaded = true; return s; }();
    return m;
}

bool has_discard(const ShaderProgramSource& s) { return s.code.find("discard") != std::string::npos; }

bool cuts_holes(const Material& m) {
    if (m.is_standard()) return static_cast<const StandardMaterial&>(m).alpha_scissor;
    const auto& c = static_cast<const ShaderMaterial&>(m);
    return c.shader && has_discard(*c.shader);
}

} // namespace

// ---------------------------------------------------------------------------------------

struct Renderer::Impl {
    bool ok = false;
    bool software = false;
    uint64_t frame = 0;
    FrameStats stats;
    GpuCache cache;
    ProgramCache programs;
    // Frame uniforms rotate through a few buffers: rewriting one that a queued pass still reads
    // would make the driver wait for that pass.
    static constexpr int kUboRing = 4;
    unsigned ubo_ring[kUboRing] = {}, ubo = 0;
    unsigned inst_vbo = 0, fs_vao = 0, white_tex = 0;
    size_t inst_capacity = 0;
    unsigned particle_vao = 0, particle_quad = 0, particle_vbo = 0;
    size_t particle_capacity = 0;
    int shadow_size = 2048, shadow_alloc = 0, shadow_rows = 0;
    unsigned shadow_tex = 0, shadow_fbo = 0;

    struct Targets {
        int w = 0, h = 0;
        bool screen = false;  // the window's own, kept apart so a deferred picture survives other renders
        unsigned fbo = 0, color = 0, depth = 0;
        unsigned glow_fbo[2] = {0, 0}, glow_tex[2] = {0, 0};
        int gw = 0, gh = 0;
        uint64_t last_used = 0;
    };
    std::vector<Targets> targets;

    // A picture in the window's HDR buffer whose glow and tonemap wait for the next frame.
    struct KeptPicture {
        bool active = false;
        int w = 0, h = 0;
        EnvData env;
    } kept;

    // Per-frame scratch.
    struct Light {
        glm::vec4 pos, color, dir, extra;
        uint32_t mask;
        bool directional;
    };
    std::vector<Light> lights;
    uint32_t curved_lights = 0;  // bit per light whose falloff exponent is not 1 (range or cone)
    bool sun_shadow = false;
    int splits = 2;
    bool blend_splits = false;
    float shadow_reach = 0.0f;    // view depth beyond which the sun's shadow is gone
    glm::vec4 view_z_row{0.0f};   // row of the view matrix that gives a point's view-space z
    glm::mat4 split_vp[4];
    // With four splits the two far ones take turns: each is drawn every other frame, a little
    // larger than its slice, and kept while the slice stays inside it. What moves out there
    // shows a frame late; a frame that turns the view too far draws both.
    struct KeptSplit { bool valid = false; glm::mat4 vp; glm::vec4 scale, off; glm::vec3 centre; float radius = 0; };
    KeptSplit kept_split[4];
    bool split_fresh[4] = {true, true, true, true};
    // What each tile of the atlas was last drawn from (its box and every caster in it, see
    // caster_sig): a tile whose next drawing would be the same keeps its picture. A still view
    // (the lobby, a player standing) then redraws only the splits where something moves.
    // Where each caster stood is kept apart from the rest: a caster that has moved by less
    // than half a texel since (a figure idling, breathing) leaves the tile as it is, so its
    // shadow is never further than that from where a fresh drawing would put it.
    struct CasterPose { glm::mat4 world; std::vector<glm::mat4> bones; float radius = 0.0f; };
    struct TileSig { bool valid = false; uint64_t sig = 0; std::vector<CasterPose> poses; };
    TileSig tile_sig[4];
    bool tiles_may_keep = false;
    uint64_t renders = 0, atlas_render = 0;  // renders with the sun's shadows; the one that last filled the atlas
    glm::vec4 kept_key{0.0f};                // sun direction and reach the kept splits were drawn for
    glm::uvec3 kept_target{0u};              // and the view: target framebuffer and size
    int kept_size = 0;
    glm::vec3 light_dir{0, -1, 0};
    glm::mat4 light_view{1.0f};
    // lo/hi: the split's cube in sun space. Receivers the split can be asked about (its slice
    // of the view, and the band before it when splits blend) lie over recv_lo..recv_hi in x, y:
    // a caster elsewhere shades none of them, and the split draws only that rectangle. The
    // same slice as six world planes (normals inward, grown by the lookup's reach) also drops
    // the casters in the rectangle whose shadow falls beside the view.
    struct SplitBox { glm::vec3 lo, hi; glm::vec2 recv_lo, recv_hi; glm::vec4 slice[6]; } split_box[4];

    enum : uint8_t { kBoth = 0, kViewOnly = 1, kShadowOnly = 2 };
    struct Entry {
        const DrawItem* item;
        const GpuSurface* surf;
        const Material* mat;
        glm::mat4 world;
        glm::vec3 lo, hi;
        float dist;
        uint32_t light_sig;
        bool mirrored;
        bool skinned;
        uint8_t pass = kBoth;
        // Resolved once per frame: program and the material it actually draws with, and what
        // its drawing into a shadow tile follows from (see caster_sig).
        mutable Program* depth_prog = nullptr;
        mutable const Material* depth_mat = nullptr;
        mutable bool depth_done = false;
        mutable bool depth_keepable = true;
        mutable uint64_t depth_sig = 0;
    };
    std::vector<const Entry*> tile_casters;  // the casters of one shadow split, scratch
    std::vector<Entry> entries;

    struct Cmd {
        Program* prog;
        const Material* mat;
        const GpuSurface* surf;
        uint32_t light_sig;
        int first, count;        // into instances
        const glm::mat4* bones;
        int bone_count;
        bool mirrored, two_sided, blend, additive, depth_write;
        float dist;
        bool cull_closed = false;  // two-sided, but its closed solids drawn front faces only
        const glm::vec4* bone_albedo = nullptr;  // rigid parts' own colours (display values)
        const glm::vec4* bone_material = nullptr;  // ... and highlights (roughness, metallic, specular)
        void take_bones(const DrawItem& it) {
            bones = it.bone_matrices; bone_count = it.bone_count; bone_albedo = it.bone_albedo; bone_material = it.bone_material;
        }
    };
    std::vector<glm::vec4> bone_albedo_linear, bone_material_clamped;  // scratch for draw()
    std::vector<glm::mat4> instances;

    // The frame between prepare_frame and draw_main.
    struct Frame {
        const RenderScene* sc = nullptr;  // set while prepared and not yet drawn
        CameraData camera;
        Frustum fr;
        std::vector<Cmd> opaque, sky, trans;
        bool sky_covers = false;  // a sky writes every pixel the solids leave
        bool sun = false;
        int w = 0, h = 0;
        unsigned target = 0;
        bool transparent = false;
    } cur;

    bool init();
    void shutdown();
    Targets& targets_for(int w, int h, bool screen);
    void post(Targets& t, const EnvData& env, int w, int h, unsigned target, bool transparent);
    void ensure_shadow();
    void gather_lights(const RenderScene& sc, const CameraData& cam);
    void setup_shadow(const LightData& sun, const CameraData& cam, const glm::vec2& vp, FrameUbo& u, bool fresh);
    bool caster_sig(const Entry& e, SigHash& sig) const;
    static bool moved_within(const CasterPose& was, const Entry& e, float tol);
    static void pose_of(const Entry& e, CasterPose& p);
    glm::ivec4 receiver_texels(int split) const;
    void collect(const RenderScene& sc, const CameraData& cam);
    uint32_t features_for(const Material& m, const Entry& e, bool depth) const;
    float min_view_depth(const Entry& e) const;
    Program* program_for(const Material*& m, const Entry& e, bool depth);
    void upload_instances();
    void bind_material(Program* p, const Material* m);
    void bind_lights(Program* p, uint32_t sig);
    void draw(const Cmd& c, uint64_t vp_token, const glm::mat4* depth_vp);
    void draw_particles(const RenderScene& sc, const CameraData& cam, const Frustum& fr);
    bool prepare_frame(const RenderScene& sc, const CameraData& cam, int w, int h, unsigned target, bool transparent);
    Targets& draw_main();
    void unbind();
    void end_frame();
    void render(const RenderScene& sc, const CameraData& cam, int w, int h, unsigned target, bool transparent);
    bool prepare(const RenderScene& sc, const CameraData& cam, int w, int h);
    bool show_kept(int w, int h, unsigned target);
    void draw_prepared();
};

bool Renderer::Impl::init() {
    if (ok) return true;
    if (!gl_available()) return false;
    if (const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER))) {
        const std::string name = r;
        software = name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos;
    }
    glGenBuffers(kUboRing, ubo_ring);
    for (unsigned b : ubo_ring) {
        glBindBuffer(GL_UNIFORM_BUFFER, b);
        glBufferData(GL_UNIFORM_BUFFER, sizeof(FrameUbo), nullptr, GL_DYNAMIC_DRAW);
    }
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    glGenBuffers(1, &inst_vbo);
    glGenVertexArrays(1, &fs_vao);
    glGenTextures(1, &white_tex);
    glBindTexture(GL_TEXTURE_2D, white_tex);
    const uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenVertexArrays(1, &particle_vao);
    glGenBuffers(1, &particle_quad);
    glGenBuffers(1, &particle_vbo);
    glBindVertexArray(particle_vao);
    const float quad[8] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    glBindBuffer(GL_ARRAY_BUFFER, particle_quad);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    ok = glGetError() == GL_NO_ERROR;
    if (!ok) std::fprintf(stderr, "[render] GL setup failed\n");
    return ok;
}

void Renderer::Impl::shutdown() {
    if (!ok) return;
    cache.clear();
    programs.clear();
    for (auto& t : targets) {
        glDeleteFramebuffers(1, &t.fbo);
        glDeleteTextures(1, &t.color);
        glDeleteRenderbuffers(1, &t.depth);
        glDeleteFramebuffers(2, t.glow_fbo);
        glDeleteTextures(2, t.glow_tex);
    }
    targets.clear();
    if (shadow_fbo) glDeleteFramebuffers(1, &shadow_fbo);
    if (shadow_tex) glDeleteTextures(1, &shadow_tex);
    shadow_fbo = shadow_tex = 0;
    shadow_alloc = 0;
    glDeleteBuffers(kUboRing, ubo_ring);
    kept.active = false;
    cur.sc = nullptr;
    glDeleteBuffers(1, &inst_vbo);
    glDeleteVertexArrays(1, &fs_vao);
    glDeleteTextures(1, &white_tex);
    glDeleteVertexArrays(1, &particle_vao);
    glDeleteBuffers(1, &particle_quad);
    glDeleteBuffers(1, &particle_vbo);
    ok = false;
}

static unsigned make_color_tex(int w, int h, GLenum ifmt, GLenum fmt, GLenum type, bool linear) {
    unsigned t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(ifmt), w, h, 0, fmt, type, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

Renderer::Impl::Targets& Renderer::Impl::targets_for(int w, int h, bool screen) {
    for (auto& t : targets) if (t.w == w && t.h == h && t.screen == screen) { t.last_used = frame; return t; }
    // Drop buffers of sizes not used lately (window resizes).
    for (auto it = targets.begin(); it != targets.end();) {
        if (frame > it->last_used + 120) {
            glDeleteFramebuffers(1, &it->fbo); glDeleteTextures(1, &it->color); glDeleteRenderbuffers(1, &it->depth);
            glDeleteFramebuffers(2, it->glow_fbo); glDeleteTextures(2, it->glow_tex);
            it = targets.erase(it);
        } else ++it;
    }
    Targets t;
    t.w = w; t.h = h; t.screen = screen; t.last_used = frame;
    t.color = make_color_tex(w, h, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, true);
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        std::fprintf(stderr, "[render] scene buffer %dx%d incomplete\n", w, h);
    t.gw = std::max(1, w / 4); t.gh = std::max(1, h / 4);
    for (int i = 0; i < 2; ++i) {
        // [0] quarter size, [1] eighth size.
        t.glow_tex[i] = make_color_tex(std::max(1, t.gw >> i), std::max(1, t.gh >> i), GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, true);
        glGenFramebuffers(1, &t.glow_fbo[i]);
        glBindFramebuffer(GL_FRAMEBUFFER, t.glow_fbo[i]);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.glow_tex[i], 0);
    }
    targets.push_back(t);
    return targets.back();
}

// The atlas holds 1024 or 512-texel tiles (size / 2): one row of two for 2 splits, a 2 x 2
// grid for 4; each tile drawn is cleared on its own.
void Renderer::Impl::ensure_shadow() {
    int rows = splits == 4 ? 2 : 1;
    if (splits != 4) kept_split[2].valid = kept_split[3].valid = false;
    if (shadow_alloc == shadow_size && shadow_rows == rows && shadow_tex) return;
    for (KeptSplit& k : kept_split) k.valid = false;
    for (TileSig& t : tile_sig) t.valid = false;
    if (shadow_tex) glDeleteTextures(1, &shadow_tex);
    if (!shadow_fbo) glGenFramebuffers(1, &shadow_fbo);
    glGenTextures(1, &shadow_tex);
    glBindTexture(GL_TEXTURE_2D, shadow_tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, shadow_size, shadow_size / 2 * rows, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_tex, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    shadow_alloc = shadow_size;
    shadow_rows = rows;
}

void Renderer::Impl::gather_lights(const RenderScene& sc, const CameraData&) {
    lights.clear();
    curved_lights = 0;
    sun_shadow = false;
    const LightData* sun = nullptr;
    for (const auto& l : sc.lights)
        if (sc.shadows && l.type == LightData::Directional && l.shadow && !sun && l.energy > 0.0f) sun = &l;
    auto add = [&](const LightData& l) {
        if (int(lights.size()) >= kMaxLights) return;
        if (!(l.energy > 0.0f) || !finite_mat(l.world)) return;
        Light o;
        glm::vec3 dir = -glm::vec3(l.world[2]);
        float dl = glm::length(dir);
        dir = dl > 1e-8f ? dir / dl : glm::vec3(0, -1, 0);
        glm::vec3 col = to_linear(l.color) * l.energy;
        o.directional = l.type == LightData::Directional;
        float range = std::max(0.01f, std::isfinite(l.range) ? l.range : 0.01f);
        o.pos = glm::vec4(glm::vec3(l.world[3]), o.directional ? 0.0f : range);
        o.color = glm::vec4(col, std::max(0.01f, std::isfinite(l.attenuation) ? l.attenuation : 1.0f));
        float cosa = l.type == LightData::Spot ? std::cos(glm::radians(glm::clamp(l.spot_angle_deg, 0.1f, 179.0f))) : -2.0f;
        o.dir = glm::vec4(dir, cosa);
        o.extra = glm::vec4(std::max(0.01f, l.spot_attenuation), std::max(0.0f, l.specular), 0, 0);
        o.mask = l.cull_mask;
        if (!o.directional && (o.color.w != 1.0f || (l.type == LightData::Spot && o.extra.x != 1.0f)))
            curved_lights |= 1u << lights.size();
        lights.push_back(o);
    };
    // Slot 0 is the sun (the shadowed one, else any directional light): shaders give it a fast path.
    const LightData* first = sun;
    if (!first)
        for (const auto& l : sc.lights)
            if (l.type == LightData::Directional && l.energy > 0.0f) { first = &l; break; }
    if (first) add(*first);
    bool sun_in_slot0 = sun && lights.size() == 1;
    for (const auto& l : sc.lights) if (&l != first) add(l);
    if (sun_in_slot0) {
        sun_shadow = true;
        splits = sun->shadow_splits >= 4 ? 4 : 2;
        blend_splits = sun->blend_splits;
    }
}

void Renderer::Impl::setup_shadow(const LightData& sun, const CameraData& cam, const glm::vec2& vp, FrameUbo& u, bool fresh) {
    ensure_shadow();
    float maxd = std::min(std::max(1.0f, std::isfinite(sun.max_distance) ? sun.max_distance : 100.0f), cam.far_z);
    float near = std::max(cam.near_z, 0.01f);
    float f[4];
    if (splits == 4) {
        f[0] = sun.split_positions.x; f[1] = sun.split_positions.y; f[2] = sun.split_positions.z; f[3] = 1.0f;
    } else {
        f[0] = sun.split_positions.x; f[1] = 1.0f; f[2] = f[3] = 1.0f;
    }
    float prev = near;
    float ends[4];
    for (int i = 0; i < splits; ++i) {
        float fr = std::isfinite(f[i]) ? glm::clamp(f[i], 0.01f, 1.0f) : 1.0f;
        ends[i] = std::max(prev + 0.01f, fr * maxd);
        if (i == splits - 1) ends[i] = std::max(prev + 0.01f, maxd);
        prev = ends[i];
    }
    light_dir = glm::vec3(sun.world * glm::vec4(0, 0, -1, 0));
    if (glm::length(light_dir) < 1e-6f) light_dir = {0, -1, 0};
    light_dir = glm::normalize(light_dir);
    glm::vec3 up = std::fabs(light_dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    light_view = glm::lookAt(glm::vec3(0.0f), light_dir, up);

    float aspect = vp.y > 0 ? vp.x / vp.y : 1.0f;
    float ty = std::tan(glm::radians(glm::clamp(cam.fov_y_deg, 1.0f, 179.0f)) * 0.5f);
    float k2 = ty * ty * (1.0f + aspect * aspect);
    glm::vec3 cpos = cam.position();
    glm::vec3 fwd = -glm::vec3(cam.world[2]);
    if (glm::length(fwd) < 1e-6f) fwd = {0, 0, -1};
    fwd = glm::normalize(fwd);
    int tile = shadow_size / 2;
    glm::vec3 right = glm::vec3(cam.world[0]), upv = glm::vec3(cam.world[1]);
    if (!(glm::length(right) > 1e-6f) || !(glm::length(upv) > 1e-6f)) { right = {1, 0, 0}; upv = {0, 1, 0}; }
    right = glm::normalize(right);
    upv = glm::normalize(upv);
    const float tan_x = ty * aspect;
    float n = near, prev_begin = near;
    const glm::vec4 key(light_dir, maxd);
    tiles_may_keep = !fresh && atlas_render + 1 == renders && kept_key == key && kept_size == shadow_size;
    const bool may_keep = splits == 4 && tiles_may_keep;
    kept_key = key;
    kept_size = shadow_size;
    for (int i = 0; i < splits; ++i) {
        float fa = ends[i];
        // Smallest sphere around the frustum slice; stable under camera rotation.
        float c = 0.5f * (fa + n) * (1.0f + k2);
        float r;
        if (c >= fa) { c = fa; r = fa * std::sqrt(k2); }
        else r = std::sqrt(fa * fa * k2 + (fa - c) * (fa - c));
        glm::vec3 center = cpos + fwd * c;
        const bool takes_turns = splits == 4 && i >= 2;
        split_fresh[i] = true;
        if (takes_turns) {
            KeptSplit& k = kept_split[i];
            const bool turn = ((renders + uint64_t(i)) & 1u) == 0;
            if (may_keep && k.valid && !turn && glm::distance(center, k.centre) + r <= k.radius) {
                split_fresh[i] = false;
                split_vp[i] = k.vp;
                u.split_scale[i] = k.scale;
                u.split_off[i] = k.off;
                u.split_far[i] = fa;
                prev_begin = n;
                n = fa;
                continue;
            }
            r *= 1.08f;  // room for the next frame's slice
        }
        float texel = 2.0f * r / float(tile);
        glm::vec3 lc = glm::vec3(light_view * glm::vec4(center, 1.0f));
        lc.x = std::floor(lc.x / texel) * texel;
        lc.y = std::floor(lc.y / texel) * texel;
        lc.z = std::floor(lc.z / texel) * texel;  // a drifting eye keeps the same depth range a while
        glm::mat4 ortho = glm::ortho(lc.x - r, lc.x + r, lc.y - r, lc.y + r, -(lc.z + r), -(lc.z - r));
        split_vp[i] = ortho * light_view;
        split_box[i].lo = glm::vec3(lc.x - r, lc.y - r, lc.z - r);
        split_box[i].hi = glm::vec3(lc.x + r, lc.y + r, lc.z + r);
        {
            // The slice's corners in sun space; a blended split also serves the last 15% of
            // the one before. Padded for the filter taps and the offsets along the normal.
            const float from = (blend_splits && i > 0) ? std::max(near, n - 0.15f * (n - prev_begin)) : n;
            glm::vec2 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
            for (float d : {from, fa})
                for (float sx : {-1.0f, 1.0f})
                    for (float sy : {-1.0f, 1.0f}) {
                        glm::vec3 wp = cpos + fwd * d + right * (sx * d * tan_x) + upv * (sy * d * ty);
                        glm::vec2 q = glm::vec2(light_view * glm::vec4(wp, 1.0f));
                        lo = glm::min(lo, q);
                        hi = glm::max(hi, q);
                    }
            const float nb = std::isfinite(sun.normal_bias) ? std::fabs(sun.normal_bias) : 0.0f;
            const float pad = (4.0f + nb) * texel;
            split_box[i].recv_lo = glm::max(lo - pad, glm::vec2(split_box[i].lo));
            split_box[i].recv_hi = glm::min(hi + pad, glm::vec2(split_box[i].hi));
            const glm::vec3 mid = cpos + fwd * (0.5f * (from + fa));
            const glm::vec3 normals[6] = {fwd, -fwd,
                                          glm::cross(upv, fwd + right * tan_x), glm::cross(fwd - right * tan_x, upv),
                                          glm::cross(fwd + upv * ty, right), glm::cross(right, fwd - upv * ty)};
            const glm::vec3 points[6] = {cpos + fwd * from, cpos + fwd * fa, cpos, cpos, cpos, cpos};
            for (int k = 0; k < 6; ++k) {
                glm::vec3 nk = glm::normalize(normals[k]);
                if (glm::dot(nk, mid - points[k]) < 0.0f) nk = -nk;
                split_box[i].slice[k] = glm::vec4(nk, pad - glm::dot(nk, points[k]));
            }
        }
        // Sun space -> this split's tile of the atlas, as scale and offset per axis.
        float tx = float(i % 2), ty2 = float(i / 2);
        float fy = splits == 4 ? 0.5f : 1.0f;  // tile height as a share of the atlas
        u.split_scale[i] = glm::vec4(0.25f / r, 0.5f * fy / r, -0.5f / r, texel);
        u.split_off[i] = glm::vec4(0.25f - 0.25f * lc.x / r + 0.5f * tx, fy * (0.5f - 0.5f * lc.y / r) + fy * ty2,
                                   0.5f + 0.5f * lc.z / r, 0.0f);
        u.split_far[i] = fa;
        if (takes_turns) kept_split[i] = KeptSplit{true, split_vp[i], u.split_scale[i], u.split_off[i], center, r};
        prev_begin = n;
        n = fa;
    }
    u.light_view = light_view;
    u.shadow_color = glm::vec4(to_linear(glm::vec3(sun.shadow_color)), 1.0f);
    u.shadow_params = glm::vec4(std::isfinite(sun.bias) ? sun.bias : 0.0f,
                                std::isfinite(sun.normal_bias) ? sun.normal_bias : 0.0f, maxd, float(splits));
    shadow_reach = maxd;
}

// The texels of a split's tile over its receivers (x0, y0, x1, y1): only these are drawn.
glm::ivec4 Renderer::Impl::receiver_texels(int split) const {
    const int tile = shadow_size / 2;
    const SplitBox& sb = split_box[split];
    const glm::vec2 span = glm::max(glm::vec2(sb.hi - sb.lo), glm::vec2(1e-6f));
    const glm::vec2 a = (sb.recv_lo - glm::vec2(sb.lo)) / span * float(tile);
    const glm::vec2 b = (sb.recv_hi - glm::vec2(sb.lo)) / span * float(tile);
    return {std::clamp(int(std::floor(a.x)), 0, tile), std::clamp(int(std::floor(a.y)), 0, tile),
            std::clamp(int(std::ceil(b.x)), 0, tile), std::clamp(int(std::ceil(b.y)), 0, tile)};
}

namespace {

// How far any point within `r` of the origin can lie between its places under `a` and `b`
// (at most): the move of the origin plus the change of the rest, as a Frobenius norm.
float moved_by(const glm::mat4& a, const glm::mat4& b, float r) {
    float f = 0.0f;
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 3; ++k) f += (a[c][k] - b[c][k]) * (a[c][k] - b[c][k]);
    return glm::length(glm::vec3(a[3]) - glm::vec3(b[3])) + std::sqrt(f) * r;
}

float frobenius3(const glm::mat4& m) {
    float f = 0.0f;
    for (int c = 0; c < 3; ++c) f += glm::dot(glm::vec3(m[c]), glm::vec3(m[c]));
    return std::sqrt(f);
}

} // namespace

// Whether every corner of `e` lies within `tol` of where it lay when drawn as `was`. A skinned
// corner is a blend of its bones' places, so it moves by no more than its farthest bone
// moves it, and the figure's placement moves that place in turn.
bool Renderer::Impl::moved_within(const CasterPose& was, const Entry& e, float tol) {
    const int n = e.item->bone_matrices ? std::min(e.item->bone_count, kMaxBones) : 0;
    if (size_t(n) != was.bones.size()) return false;
    const bool same_world = std::memcmp(&was.world, &e.world, sizeof(glm::mat4)) == 0;
    if (same_world && (n == 0 || std::memcmp(was.bones.data(), e.item->bone_matrices, sizeof(glm::mat4) * size_t(n)) == 0))
        return true;
    if (!(tol > 0.0f)) return false;
    float bone_move = 0.0f, reach = was.radius;
    for (int b = 0; b < n; ++b) {
        bone_move = std::max(bone_move, moved_by(was.bones[size_t(b)], e.item->bone_matrices[b], was.radius));
        reach = std::max(reach, was.radius + glm::length(glm::vec3(e.item->bone_matrices[b][3])));
    }
    const float d = (same_world ? 0.0f : moved_by(was.world, e.world, reach)) + frobenius3(e.world) * bone_move;
    return std::isfinite(d) && d <= tol;
}

// Into `p`, reusing its storage: a tile redrawn every frame stores its casters every frame.
void Renderer::Impl::pose_of(const Entry& e, CasterPose& p) {
    p.world = e.world;
    const int n = e.item->bone_matrices ? std::min(e.item->bone_count, kMaxBones) : 0;
    p.bones.assign(e.item->bone_matrices, e.item->bone_matrices + n);
    const Aabb& b = e.surf->bounds;
    p.radius = glm::length(glm::max(glm::abs(b.position), glm::abs(b.end())));
}

// Folds into `sig` what a caster's depth in the shadow map follows from, but for where it
// stands (see moved_within): its surface (and the mesh's edits), winding, bone count and the
// material values a depth program reads. False for a caster whose program moves it by the
// clock, so that its tile is drawn every time.
bool Renderer::Impl::caster_sig(const Entry& e, SigHash& sig) const {
    sig.add(e.surf);
    sig.add(e.item->mesh->id());
    sig.add(e.item->mesh->version());
    sig.add(e.mirrored);
    sig.add(e.item->bone_matrices ? std::min(e.item->bone_count, kMaxBones) : 0);
    const Material* m = e.depth_mat;
    sig.add(m);
    if (m->is_standard()) {
        const auto& sm = static_cast<const StandardMaterial&>(*m);
        sig.add(sm.alpha_scissor);
        sig.add(sm.alpha_scissor_threshold);
        sig.add(sm.albedo.a);
        sig.add(sm.albedo_texture.get());
        sig.add(sm.vertex_color_as_albedo);
        return true;
    }
    const auto& cm = static_cast<const ShaderMaterial&>(*m);
    if (!cm.shader) return true;
    sig.add(cm.shader.get());
    if (cm.shader->vertex_code.find("time") != std::string::npos ||
        (has_discard(*cm.shader) && cm.shader->code.find("time") != std::string::npos))
        return false;
    for (const auto& [name, v] : cm.params) {
        sig.bytes(name.data(), name.size());
        if (const TextureRef* t = std::get_if<TextureRef>(&v)) sig.add(t->get());
        else std::visit([&](const auto& x) { if constexpr (!std::is_same_v<std::decay_t<decltype(x)>, TextureRef>) sig.add(x); }, v);
    }
    return true;
}

float Renderer::Impl::min_view_depth(const Entry& e) const {
    const glm::vec3 c = (e.lo + e.hi) * 0.5f, ex = (e.hi - e.lo) * 0.5f;
    const glm::vec3 r(view_z_row);
    const float z_max = glm::dot(r, c) + view_z_row.w + glm::dot(glm::abs(r), ex);  // the nearest corner
    return -z_max;
}

uint32_t Renderer::Impl::features_for(const Material& m, const Entry& e, bool depth) const {
    uint32_t f = 0;
    const bool rigid = e.skinned && e.surf->rigid;
    if (e.skinned) f |= rigid ? kFeatRigid : kFeatSkinned;
    bool standard = m.is_standard();
    if (rigid && standard && !depth && e.item->bone_albedo) {
        f |= kFeatBoneAlbedo;
        if (e.item->bone_material) f |= kFeatBoneMat;
    }
    if (depth) {
        f |= kFeatDepth;
        if (standard) {
            const auto& s = static_cast<const StandardMaterial&>(m);
            if (s.alpha_scissor) {
                f |= kFeatScissor;
                if (s.albedo_texture) { f |= kFeatTexture; if (!s.albedo_texture->srgb) f |= kFeatTexRaw; }
                if (s.vertex_color_as_albedo) f |= kFeatVColor;
            }
        } else {
            const auto& c = static_cast<const ShaderMaterial&>(m);
            if (c.shader && has_discard(*c.shader)) f |= kFeatDepthSurf;
        }
        return f;
    }
    if (m.two_sided) f |= kFeatTwoSided;
    if (m.unshaded) f |= kFeatUnshaded;
    if (m.blend != BlendMode::Opaque) f |= kFeatAlpha;
    if (e.item->sky) f |= kFeatSky;
    // Wholly beyond the shadows' reach, a draw would only find "lit" in every tap: the program
    // without them gives the same pixels, and a software rasteriser pays for every tap it holds.
    if (!m.unshaded && m.receive_shadows && sun_shadow && min_view_depth(e) < shadow_reach) {
        f |= kFeatShadows;
        if (splits == 4) f |= kFeatSplits4;
        if (blend_splits) f |= kFeatBlendSplits;
    }
    if (!m.unshaded) {
        // Same rule as bind_lights: slot 0 is handled apart when it is the directional sun.
        uint32_t others = e.light_sig & ((!lights.empty() && lights[0].directional) ? ~1u : ~0u);
        if (others) f |= kFeatLocal;
        if (others & curved_lights) f |= kFeatLightCurves;
    }
    if (standard) {
        const auto& s = static_cast<const StandardMaterial&>(m);
        if (s.albedo_texture) { f |= kFeatTexture; if (!s.albedo_texture->srgb) f |= kFeatTexRaw; }
        if (s.vertex_color_as_albedo) f |= kFeatVColor;
        if (s.alpha_scissor) f |= kFeatScissor;
        if (s.emission_enabled) f |= kFeatEmission;
        float r = glm::clamp(s.roughness, 0.0f, 1.0f), sp = std::max(0.0f, s.specular), mt = glm::clamp(s.metallic, 0.0f, 1.0f);
        if (!m.unshaded && !((r < 0.95f && sp > 0.0f) || mt > 0.0f)) f |= kFeatNoSpec;
    }
    return f;
}

static void switch_values(const ShaderMaterial& m, ProgramCache::Switches& sw) {
    const auto& names = m.shader->switches;
    for (size_t i = 0; i < names.size() && i < size_t(ProgramCache::Switches::kMax); ++i) {
        const ShaderParam* p = m.get_param(names[i]);
        if (!p) continue;
        if (const float* f = std::get_if<float>(p)) sw.v[i] = *f;
        else if (const int* n = std::get_if<int>(p)) sw.v[i] = float(*n);
        else if (const bool* b = std::get_if<bool>(p)) sw.v[i] = *b ? 1.0f : 0.0f;
    }
}

Program* Renderer::Impl::program_for(const Material*& m, const Entry& e, bool depth) {
    if (!m->is_standard()) {
        const auto* c = static_cast<const ShaderMaterial*>(m);
        // Depth passes only need the custom program when it moves vertices or cuts holes.
        bool wants_custom = c->shader && (!depth || !c->shader->vertex_code.empty() || has_discard(*c->shader));
        if (wants_custom) {
            const uint32_t f = features_for(*m, e, depth);
            // A depth pass that runs no surface code has no use for the switches.
            ProgramCache::Switches sw;
            if (!depth || (f & kFeatDepthSurf)) switch_values(*c, sw);
            if (Program* p = programs.custom(*c->shader, f, sw)) return p;
            m = depth ? &default_material() : &fallback_material();
        } else {
            m = depth ? &default_material() : &fallback_material();
        }
    }
    Program* p = programs.standard(features_for(*m, e, depth));
    return p && p->ok ? p : nullptr;
}

void Renderer::Impl::collect(const RenderScene& sc, const CameraData& cam) {
    entries.clear();
    glm::vec3 cpos = cam.position();
    for (const DrawItem& it : sc.items) {
        if (!it.mesh) continue;
        const GpuMesh* gm = cache.get(*it.mesh, frame);
        if (!gm) continue;
        glm::mat4 world = it.world;
        if (it.follow_camera) world[3] = glm::vec4(cpos, 1.0f);
        if (!finite_mat(world)) continue;
        Aabb local = gm->bounds;
        bool skinned = it.bone_matrices && it.bone_count > 0;
        if (skinned) {
            glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
            int nb = std::min(it.bone_count, kMaxBones);
            for (int b = 0; b < nb; ++b) {
                glm::vec3 l, h;
                world_box(gm->bounds, it.bone_matrices[b], l, h);
                lo = glm::min(lo, l); hi = glm::max(hi, h);
            }
            local = Aabb{lo, hi - lo};
        }
        glm::vec3 lo, hi;
        world_box(local, world, lo, hi);
        bool mirrored = glm::determinant(glm::mat3(world)) < 0.0f;
        // A box around the camera holds what is nearest (a wall beside it goes first, hiding
        // what stands behind); but a ground's box (a height field) goes after everything, so
        // that early depth rejection hides the ground under the props standing on it.
        const float eye_dist = box_distance(cpos, lo, hi);
        auto around = [](const GpuSurface& s) { return s.height_field ? 1e9f : 0.0f; };
        uint32_t sig = 0;
        for (size_t li = 0; li < lights.size(); ++li) {
            const Light& l = lights[li];
            if (!(l.mask & it.layers)) continue;
            if (!l.directional && box_distance(glm::vec3(l.pos), lo, hi) > l.pos.w) continue;
            sig |= 1u << li;
        }
        // A shadow stand-in replaces the mesh in the shadow maps; it is never seen.
        const Mesh* proxy = (it.cast_shadow && !skinned && !it.sky && it.mesh->shadow_proxy) ? it.mesh->shadow_proxy.get() : nullptr;
        const GpuMesh* pm = proxy ? cache.get(*proxy, frame) : nullptr;
        // A skinned mesh's distant stand-ins take over the whole of it, on the same bones, in
        // the view and the shadow maps alike (so a figure near the eye shades itself exactly).
        const Mesh* view_mesh = it.mesh;
        const GpuMesh* view_gm = gm;
        if (skinned && !it.sky)
            for (int lv = 0; lv < 4 && view_mesh->far_proxy && view_mesh->far_distance > 0.0f &&
                             eye_dist > view_mesh->far_distance; ++lv) {
                const GpuMesh* g = cache.get(*view_mesh->far_proxy, frame);
                if (!g) break;
                view_mesh = view_mesh->far_proxy.get();
                view_gm = g;
            }
        // Distant stand-ins, each cut on this mesh's grid, take over the far pieces in the view:
        // a stand-in may carry a coarser one of its own for a greater distance.
        constexpr int kMaxLevels = 4;
        const Mesh* lv_mesh[kMaxLevels] = {};
        const GpuMesh* lv_gpu[kMaxLevels] = {};
        float lv_from[kMaxLevels] = {};
        int levels = 0;
        if (!skinned && !it.sky)
            for (const Mesh* m = it.mesh; levels < kMaxLevels && m->far_proxy && m->far_distance > 0.0f;) {
                const float from = m->far_distance;
                if (levels > 0 && !(from > lv_from[levels - 1])) break;
                m = m->far_proxy.get();
                const GpuMesh* g = cache.get(*m, frame, gm);
                if (!g) break;
                lv_mesh[levels] = m; lv_gpu[levels] = g; lv_from[levels] = from;
                ++levels;
            }
        auto far_piece = [&](int lv, size_t si, const GpuSurface& gs, const GpuSurface& ch) -> const GpuSurface* {
            const GpuMesh* fm = lv_gpu[lv];
            if (si >= fm->surfaces.size()) return nullptr;
            const GpuSurface& fs = fm->surfaces[si];
            const ChunkGrid &a = fs.grid, &b = gs.grid;
            if (a.n != b.n || a.a0 != b.a0 || a.a1 != b.a1 || a.lo != b.lo || a.ext != b.ext) return nullptr;
            if (ch.cell < 0 || size_t(ch.cell) >= fs.cell_chunk.size()) return nullptr;
            int k = fs.cell_chunk[size_t(ch.cell)];
            return k >= 0 ? &fs.chunks[size_t(k)] : &fs;  // an empty cell there: nothing to draw
        };
        auto add_surfaces = [&](const Mesh& mesh, const GpuMesh& g, uint8_t pass) {
            for (size_t si = 0; si < g.surfaces.size() && si < mesh.surfaces.size(); ++si) {
                const GpuSurface& gs = g.surfaces[si];
                if (gs.count <= 0) continue;
                uint8_t sp = pass;
                if (!mesh.surfaces[si].cast_shadow) {
                    if (pass == kShadowOnly) continue;
                    sp = kViewOnly;
                }
                const Material* m = it.override ? it.override : mesh.surfaces[si].material.get();
                if (!m) m = &default_material();
                if (!gs.chunks.empty() && !skinned && !it.sky) {
                    const bool main_mesh = &g == gm;
                    for (const GpuSurface& ch : gs.chunks) {
                        glm::vec3 clo, chi;
                        world_box(ch.bounds, world, clo, chi);
                        float cd = box_distance(cpos, clo, chi);
                        uint8_t cp = sp;
                        // The deepest level this piece lies beyond that has the piece; a level
                        // without it leaves it to the one before.
                        const GpuSurface* fc = nullptr;
                        int lv = main_mesh && sp != kShadowOnly ? levels - 1 : -1;
                        for (; lv >= 0; --lv)
                            if (cd > lv_from[lv] && (fc = far_piece(lv, si, gs, ch))) break;
                        if (fc) {
                            const Mesh* far = lv_mesh[lv];
                            const Material* fmat = m;
                            if (si < far->surfaces.size() && !it.override && far->surfaces[si].material)
                                fmat = far->surfaces[si].material.get();
                            if (fc->count > 0 && fc != &lv_gpu[lv]->surfaces[si]) {
                                glm::vec3 flo, fhi;
                                world_box(fc->bounds, world, flo, fhi);
                                entries.push_back(Entry{&it, fc, fmat, world, flo, fhi, box_distance(cpos, flo, fhi),
                                                        sig, mirrored, false, kViewOnly});
                            }
                            if (sp == kViewOnly) continue;
                            cp = kShadowOnly;  // still casts as itself
                        }
                        if (cd <= 0.0f) cd = around(ch);
                        entries.push_back(Entry{&it, &ch, m, world, clo, chi, cd, sig, mirrored, false, cp});
                    }
                    continue;
                }
                glm::vec3 slo = lo, shi = hi;
                float sd = eye_dist;
                if (&g != gm && !skinned) {  // a skinned stand-in lies within the bones' box
                    world_box(g.bounds, world, slo, shi);
                    sd = box_distance(cpos, slo, shi);
                }
                if (sd <= 0.0f) sd = around(gs);
                entries.push_back(Entry{&it, &gs, m, world, slo, shi, sd, sig, mirrored, skinned && gs.skinned, sp});
            }
        };
        add_surfaces(*view_mesh, *view_gm, pm ? kViewOnly : kBoth);
        if (pm) add_surfaces(*proxy, *pm, kShadowOnly);
    }
}

void Renderer::Impl::upload_instances() {
    if (instances.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, inst_vbo);
    size_t bytes = instances.size() * sizeof(glm::mat4);
    if (bytes > inst_capacity) inst_capacity = std::max(bytes, inst_capacity * 2);
    stream_buffer(GL_ARRAY_BUFFER, inst_capacity, instances.data(), bytes);
}

static bool set_param(const Program::Uniform& u, const ShaderParam& v, unsigned white) {
    GLint loc = u.location;
    if (u.type == GL_SAMPLER_2D) {
        const TextureRef* t = std::get_if<TextureRef>(&v);
        // A first upload binds on the active unit: the parameter's own, not the shadow map's.
        glActiveTexture(GL_TEXTURE0 + u.unit);
        unsigned id = (t && *t) ? (*t)->gl_id() : 0;
        glBindTexture(GL_TEXTURE_2D, id ? id : white);
        return true;
    }
    if (const float* f = std::get_if<float>(&v)) {
        if (u.type == GL_FLOAT) glUniform1f(loc, *f);
        else if (u.type == GL_INT || u.type == GL_BOOL) glUniform1i(loc, int(*f));
        else return false;
    } else if (const int* i = std::get_if<int>(&v)) {
        if (u.type == GL_INT || u.type == GL_BOOL) glUniform1i(loc, *i);
        else if (u.type == GL_FLOAT) glUniform1f(loc, float(*i));
        else return false;
    } else if (const bool* b = std::get_if<bool>(&v)) {
        if (u.type == GL_INT || u.type == GL_BOOL) glUniform1i(loc, *b ? 1 : 0);
        else if (u.type == GL_FLOAT) glUniform1f(loc, *b ? 1.0f : 0.0f);
        else return false;
    } else if (const glm::vec2* v2 = std::get_if<glm::vec2>(&v)) {
        if (u.type != GL_FLOAT_VEC2) return false;
        glUniform2f(loc, v2->x, v2->y);
    } else if (const glm::vec3* v3 = std::get_if<glm::vec3>(&v)) {
        if (u.type == GL_FLOAT_VEC3) glUniform3f(loc, v3->x, v3->y, v3->z);
        else if (u.type == GL_FLOAT_VEC4) glUniform4f(loc, v3->x, v3->y, v3->z, 1.0f);
        else return false;
    } else if (const glm::vec4* v4 = std::get_if<glm::vec4>(&v)) {
        if (u.type == GL_FLOAT_VEC4) glUniform4f(loc, v4->x, v4->y, v4->z, v4->w);
        else if (u.type == GL_FLOAT_VEC3) glUniform3f(loc, v4->x, v4->y, v4->z);
        else return false;
    } else {
        return false;
    }
    return true;
}

void Renderer::Impl::bind_material(Program* p, const Material* m) {
    // Texture units are shared by every program, so a material's textures are bound on each
    // draw (binding what is already bound costs next to nothing); the program's own uniforms
    // are set once a frame per material.
    const bool cached = p->last_material == m && p->mat_frame == frame;
    if (m->is_standard()) {
        const auto* s = static_cast<const StandardMaterial*>(m);
        // A first upload binds on the active unit: the albedo's, not the shadow map's.
        glActiveTexture(GL_TEXTURE0 + kUnitAlbedo);
        unsigned id = s->albedo_texture ? s->albedo_texture->gl_id() : 0;
        glBindTexture(GL_TEXTURE_2D, id ? id : white_tex);
        if (cached) return;
        glm::vec4 a(to_linear(glm::vec3(s->albedo)), glm::clamp(s->albedo.a, 0.0f, 1.0f));
        if (p->u_albedo >= 0) glUniform4fv(p->u_albedo, 1, glm::value_ptr(a));
        if (p->u_mat >= 0)
            glUniform4f(p->u_mat, glm::clamp(s->roughness, 0.0f, 1.0f), glm::clamp(s->metallic, 0.0f, 1.0f),
                        std::max(0.0f, s->specular), s->alpha_scissor_threshold);
        if (p->u_emission >= 0) {
            glm::vec3 e = to_linear(s->emission) * std::max(0.0f, s->emission_energy);
            glUniform3fv(p->u_emission, 1, glm::value_ptr(e));
        }
        if (p->u_uv_scale >= 0) glUniform2f(p->u_uv_scale, s->uv_scale.x, s->uv_scale.y);
    } else {
        const auto* c = static_cast<const ShaderMaterial*>(m);
        for (const auto& [name, u] : p->uniforms) {
            if (cached && u.type != GL_SAMPLER_2D) continue;
            auto it = c->params.find(name);
            if (it != c->params.end()) set_param(u, it->second, white_tex);
            else if (u.type == GL_SAMPLER_2D) {
                glActiveTexture(GL_TEXTURE0 + u.unit);
                glBindTexture(GL_TEXTURE_2D, white_tex);
            }
        }
    }
    p->last_material = m;
    p->mat_frame = frame;
}

void Renderer::Impl::bind_lights(Program* p, uint32_t sig) {
    if (p->u_nlights < 0 && p->u_sun < 0) return;
    if (p->last_light_sig == sig && p->light_frame == frame) return;
    p->last_light_sig = sig;
    p->light_frame = frame;
    int idx[kMaxLights];
    int n = 0;
    bool sun = (sig & 1u) && !lights.empty() && lights[0].directional;
    for (int i = sun ? 1 : 0; i < kMaxLights; ++i) if (sig & (1u << i)) idx[n++] = i;
    if (p->u_sun >= 0) glUniform1i(p->u_sun, sun ? 1 : 0);
    glUniform1i(p->u_nlights, n);
    if (n > 0 && p->u_light_idx >= 0) glUniform1iv(p->u_light_idx, n, idx);
}

void Renderer::Impl::draw(const Cmd& c, uint64_t vp_token, const glm::mat4* depth_vp) {
    Program* p = c.prog;
    glUseProgram(p->id);
    if (depth_vp && p->u_depth_vp >= 0 && p->vp_token != vp_token) {
        glUniformMatrix4fv(p->u_depth_vp, 1, GL_FALSE, glm::value_ptr(*depth_vp));
        p->vp_token = vp_token;
    }
    bind_material(p, c.mat);
    bind_lights(p, c.light_sig);
    if (c.bones && p->u_bones >= 0)
        glUniformMatrix4fv(p->u_bones, std::min(c.bone_count, kMaxBones), GL_FALSE, glm::value_ptr(c.bones[0]));
    if (c.bone_albedo && p->u_bone_albedo >= 0 && c.bone_count > 0) {
        // Linearised as bind_material does a material's albedo, so a part shows the same colour.
        const int n = std::min(c.bone_count, kMaxBones);
        bone_albedo_linear.resize(size_t(n));
        for (int i = 0; i < n; ++i) {
            const glm::vec4& a = c.bone_albedo[i];
            bone_albedo_linear[size_t(i)] = glm::vec4(to_linear(glm::vec3(a)), glm::clamp(a.a, 0.0f, 1.0f));
        }
        glUniform4fv(p->u_bone_albedo, n, glm::value_ptr(bone_albedo_linear[0]));
    }
    if (c.bone_material && p->u_bone_mat >= 0 && c.bone_count > 0) {
        // Clamped as bind_material does a material's own.
        const int n = std::min(c.bone_count, kMaxBones);
        bone_material_clamped.resize(size_t(n));
        for (int i = 0; i < n; ++i) {
            const glm::vec4& m = c.bone_material[i];
            bone_material_clamped[size_t(i)] =
                glm::vec4(glm::clamp(m.x, 0.0f, 1.0f), glm::clamp(m.y, 0.0f, 1.0f), std::max(0.0f, m.z), 0.0f);
        }
        glUniform4fv(p->u_bone_mat, n, glm::value_ptr(bone_material_clamped[0]));
    }

    // Set for two-sided draws too: which side a pixel is on (gl_FrontFacing) follows it.
    glFrontFace(c.mirrored ? GL_CW : GL_CCW);
    if (c.two_sided) glDisable(GL_CULL_FACE);
    else glEnable(GL_CULL_FACE);
    glDepthMask(c.depth_write ? GL_TRUE : GL_FALSE);
    if (c.blend) {
        glEnable(GL_BLEND);
        if (c.additive) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }

    glBindVertexArray(c.surf->vao);
    glBindBuffer(GL_ARRAY_BUFFER, inst_vbo);
    for (int i = 0; i < 4; ++i) {
        unsigned loc = kAttrWorld0 + unsigned(i);
        glEnableVertexAttribArray(loc);
        glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                              reinterpret_cast<const void*>(size_t(c.first) * sizeof(glm::mat4) + size_t(i) * sizeof(glm::vec4)));
        glVertexAttribDivisor(loc, 1);
    }
    if (c.surf->indexed) {
        const size_t isz = c.surf->index16 ? 2 : 4;
        const GLenum type = c.surf->index16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
        int first = c.surf->first, count = c.surf->count;
        if (c.cull_closed) {
            // The closed solids at the front of the range show only their front faces anyway.
            const int closed = std::min(c.surf->closed, count);
            glEnable(GL_CULL_FACE);
            glDrawElementsInstanced(GL_TRIANGLES, closed, type, reinterpret_cast<const void*>(size_t(first) * isz), c.count);
            glDisable(GL_CULL_FACE);
            if (count > closed) stats.draw_calls++;
            first += closed;
            count -= closed;
        }
        if (count > 0)
            glDrawElementsInstanced(GL_TRIANGLES, count, type, reinterpret_cast<const void*>(size_t(first) * isz), c.count);
    } else {
        glDrawArraysInstanced(GL_TRIANGLES, c.surf->first, c.surf->count, c.count);
    }
    stats.draw_calls++;
    stats.vertices += int64_t(c.surf->count) * c.count;
    stats.primitives += int64_t(c.surf->count / 3) * c.count;
}

void Renderer::Impl::draw_particles(const RenderScene& sc, const CameraData& cam, const Frustum& fr) {
    struct PInst { float pos_size[4]; float color[4]; float rot; };
    std::vector<PInst> data;
    for (const ParticleDraw* pd : sc.particles) {
        if (!pd || !pd->system || !(pd->layers & cam.cull_mask)) continue;
        const ParticleSystem& ps = *pd->system;
        const auto& parts = ps.particles();
        if (parts.empty()) continue;
        const Aabb& b = ps.bounds();
        if (!fr.visible(b.position, b.end(), false)) continue;
        data.resize(parts.size());
        for (size_t i = 0; i < parts.size(); ++i) {
            const Particle& q = parts[i];
            data[i] = PInst{{q.position.x, q.position.y, q.position.z, q.size}, {q.color.r, q.color.g, q.color.b, q.color.a}, q.rotation};
        }
        const TextureRef& tex = ps.params.texture;
        glActiveTexture(GL_TEXTURE0 + kUnitAlbedo);  // a first upload binds on the active unit
        unsigned tid = tex ? tex->gl_id() : 0;
        PostKind kind = tid ? (tex->srgb ? PostKind::ParticlesTex : PostKind::ParticlesTexRaw) : PostKind::Particles;
        Program* p = programs.post(kind);
        if (!p || !p->ok) continue;
        glUseProgram(p->id);
        if (p->u_quad >= 0) glUniform2f(p->u_quad, ps.params.quad_size.x, ps.params.quad_size.y);
        glActiveTexture(GL_TEXTURE0 + kUnitAlbedo);
        glBindTexture(GL_TEXTURE_2D, tid ? tid : white_tex);
        glBindVertexArray(particle_vao);
        glBindBuffer(GL_ARRAY_BUFFER, particle_vbo);
        size_t bytes = data.size() * sizeof(PInst);
        if (bytes > particle_capacity) particle_capacity = std::max(bytes, particle_capacity * 2);
        stream_buffer(GL_ARRAY_BUFFER, particle_capacity, data.data(), bytes);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(PInst), reinterpret_cast<const void*>(offsetof(PInst, pos_size)));
        glVertexAttribDivisor(1, 1);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(PInst), reinterpret_cast<const void*>(offsetof(PInst, color)));
        glVertexAttribDivisor(2, 1);
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(PInst), reinterpret_cast<const void*>(offsetof(PInst, rot)));
        glVertexAttribDivisor(3, 1);
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(data.size()));
        stats.draw_calls++;
        stats.vertices += int64_t(4) * int64_t(data.size());
        stats.primitives += int64_t(2) * int64_t(data.size());
    }
}

// PLAT_RENDER_PROFILE=1 times each pass to completion, =2 each draw; =wall times only the
// submitting thread, without waiting, which shows where it stalls on work still being drawn.
static bool g_prof = getenv("PLAT_RENDER_PROFILE") != nullptr;
static bool g_prof_draws = g_prof && std::strcmp(getenv("PLAT_RENDER_PROFILE"), "2") == 0;
static bool g_prof_wall = g_prof && std::strcmp(getenv("PLAT_RENDER_PROFILE"), "wall") == 0;
static std::chrono::steady_clock::time_point g_pt;
static void prof(const char* what) {
    if (!g_prof) return;
    if (!g_prof_wall) glFinish();
    auto now = std::chrono::steady_clock::now();
    if (what) std::fprintf(stderr, "%s %.2f  ", what, std::chrono::duration<double, std::milli>(now - g_pt).count());
    else std::fprintf(stderr, "\n");
    g_pt = now;
}

void Renderer::Impl::post(Targets& t, const EnvData& env, int w, int h, unsigned target, bool transparent) {
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(fs_vao);
    // ---- Glow at quarter size: threshold + downsample, then one wide blur.
    float glow = 0.0f;
    if (env.glow && env.glow_intensity > 0.0f) {
        Program* br = programs.post(PostKind::Bright);
        Program* bl = programs.post(PostKind::Blur);
        if (br && br->ok && bl && bl->ok) {
            glow = env.glow_intensity;
            float spread = glm::clamp(env.glow_strength, 0.1f, 4.0f);
            glViewport(0, 0, t.gw, t.gh);
            glBindFramebuffer(GL_FRAMEBUFFER, t.glow_fbo[0]);
            glUseProgram(br->id);
            glUniform2f(br->u_texel, 2.0f / float(w), 2.0f / float(h));
            glUniform2f(br->u_thr_bloom, std::max(0.0f, env.glow_hdr_threshold),
                        glm::clamp(env.glow_bloom, 0.0f, 1.0f));
            glActiveTexture(GL_TEXTURE0 + kUnitScene);
            glBindTexture(GL_TEXTURE_2D, t.color);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            glBindFramebuffer(GL_FRAMEBUFFER, t.glow_fbo[1]);
            glViewport(0, 0, std::max(1, t.gw >> 1), std::max(1, t.gh >> 1));
            glUseProgram(bl->id);
            glUniform2f(bl->u_texel, 3.5f * spread / float(t.gw), 3.5f * spread / float(t.gh));
            glBindTexture(GL_TEXTURE_2D, t.glow_tex[0]);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            stats.draw_calls += 2;
        }
    }

    prof("glow");
    // ---- Tonemap and encode into the target.
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, w, h);
    Program* cp = programs.composite(glow > 0.0f, env.tonemap == Tonemap::Filmic, transparent);
    if (cp && cp->ok) {
        glUseProgram(cp->id);
        glUniform4f(cp->u_post, glow, 0.0f, 0.0f, 0.0f);
        glActiveTexture(GL_TEXTURE0 + kUnitScene);
        glBindTexture(GL_TEXTURE_2D, t.color);
        glActiveTexture(GL_TEXTURE0 + kUnitGlow);
        glBindTexture(GL_TEXTURE_2D, t.glow_tex[1]);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        stats.draw_calls++;
    }
    prof("composite");
}

bool Renderer::Impl::prepare_frame(const RenderScene& sc, const CameraData& cam, int w, int h, unsigned target,
                                   bool transparent) {
    prof(nullptr);
    stats = FrameStats{};
    cur.sc = nullptr;
    if (!ok || w <= 0 || h <= 0) return false;
    glDisable(GL_FRAMEBUFFER_SRGB);  // we encode sRGB ourselves
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    w = std::min(w, 16384); h = std::min(h, 16384);
    ++frame;
    glm::vec2 vp{float(w), float(h)};
    FrameUbo u{};
    CameraData& camera = cur.camera;
    camera = cam;
    if (!finite_mat(camera.world)) camera.world = glm::mat4(1.0f);
    u.view = camera.view();
    u.proj = camera.projection(vp);
    u.viewproj = u.proj * u.view;
    u.inv_view = camera.world;
    u.cam_pos = glm::vec4(camera.position(), std::isfinite(sc.time) ? sc.time : 0.0f);
    u.ambient = glm::vec4(to_linear(sc.env.ambient_color) * std::max(0.0f, sc.env.ambient_energy), 1.0f);
    u.viewport = glm::vec4(vp, 1.0f / vp.x, 1.0f / vp.y);
    Frustum& fr = cur.fr;
    fr.from(u.viewproj);

    view_z_row = glm::vec4(u.view[0][2], u.view[1][2], u.view[2][2], u.view[3][2]);
    gather_lights(sc, camera);
    const LightData* sun = nullptr;
    if (sun_shadow)
        for (const auto& l : sc.lights)
            if (l.type == LightData::Directional && l.shadow && l.energy > 0.0f) { sun = &l; break; }
    if (sun) {
        // Only renders that fill the atlas count: a view without shadows in between (a small
        // portrait) leaves the kept splits as they were.
        ++renders;
        const glm::uvec3 view(target, unsigned(w), unsigned(h));
        setup_shadow(*sun, camera, vp, u, sc.fresh_shadows || kept_target != view);
        kept_target = view;
    }
    for (size_t i = 0; i < lights.size(); ++i) {
        u.light_pos[i] = lights[i].pos; u.light_color[i] = lights[i].color;
        u.light_dir[i] = lights[i].dir; u.light_extra[i] = lights[i].extra;
    }
    ubo = ubo_ring[frame % kUboRing];
    glBindBuffer(GL_UNIFORM_BUFFER, ubo);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(FrameUbo), &u);
    glBindBufferBase(GL_UNIFORM_BUFFER, kFrameBinding, ubo);

    collect(sc, camera);

    // ---- Build command lists: shadow splits first, then the main view; one upload.
    instances.clear();
    struct GroupKey {
        Program* prog; const Material* mat; const GpuSurface* surf; uint32_t sig; bool mirrored, cull_closed;
        bool operator==(const GroupKey& o) const {
            return prog == o.prog && mat == o.mat && surf == o.surf && sig == o.sig && mirrored == o.mirrored &&
                   cull_closed == o.cull_closed;
        }
    };
    struct KeyHash {
        size_t operator()(const GroupKey& k) const {
            size_t h = std::hash<const void*>{}(k.prog);
            h ^= std::hash<const void*>{}(k.mat) * 0x9e3779b97f4a7c15ull;
            h ^= std::hash<const void*>{}(k.surf) * 0xbf58476d1ce4e5b9ull;
            return h ^ (size_t(k.sig) << 2) ^ size_t(k.mirrored) ^ (size_t(k.cull_closed) << 1);
        }
    };
    struct Group { GroupKey key; Cmd cmd; std::vector<std::pair<float, const Entry*>> members; };
    std::vector<Group> groups;
    std::unordered_map<GroupKey, size_t, KeyHash> gindex;

    auto flush_groups = [&](std::vector<Cmd>& out, bool sort_front) {
        if (sort_front)
            std::sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.cmd.dist < b.cmd.dist; });
        for (auto& g : groups) {
            std::sort(g.members.begin(), g.members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            g.cmd.first = int(instances.size());
            g.cmd.count = int(g.members.size());
            for (auto& m : g.members) instances.push_back(m.second->world);
            out.push_back(g.cmd);
        }
        groups.clear();
        gindex.clear();
    };
    const glm::vec3 eye = camera.position();
    // How far the near plane's corners lie from the eye.
    const float near_ty = std::tan(glm::radians(glm::clamp(camera.fov_y_deg, 1.0f, 179.0f)) * 0.5f);
    const float near_aspect = vp.y > 0.0f ? vp.x / vp.y : 1.0f;
    const glm::vec3 inside_pad(1.01f * std::max(camera.near_z, 0.01f) *
                               std::sqrt(1.0f + near_ty * near_ty * (1.0f + near_aspect * near_aspect)));
    auto add_to_group = [&](const Entry& e, Program* p, const Material* m, uint32_t sig, float dist, bool depth) {
        bool two = e.mat->two_sided;  // the item's own material, even when a stand-in program draws it
        Cmd c{p, m, e.surf, sig, 0, 0, nullptr, 0, e.mirrored, two, false, false, m->depth_write, dist};
        // From inside a solid (or with the near plane cutting into it) its back faces are what
        // shows, so a piece around the camera keeps them; a height field's never show from
        // above, wherever the eye is. The sun looks from outside everything. Through a
        // material's holes the back faces show too.
        c.cull_closed = two && e.surf->closed > 0 &&
                        (depth || e.surf->height_field || glm::any(glm::lessThan(eye, e.lo - inside_pad)) || glm::any(glm::greaterThan(eye, e.hi + inside_pad))) &&
                        !cuts_holes(*m);
        if (e.skinned) {
            c.take_bones(*e.item);
            Group g{GroupKey{p, m, e.surf, sig, e.mirrored, false}, c, {{dist, &e}}};
            groups.push_back(std::move(g));
            return;
        }
        // The depth pass ignores the material unless the program needs it.
        const Material* km = (depth && !p->custom && !(static_cast<const StandardMaterial*>(m)->alpha_scissor)) ? nullptr : m;
        // One group, one winding: a two-sided draw still tells its sides apart by it.
        GroupKey k{p, km, e.surf, depth ? 0u : sig, e.mirrored, c.cull_closed};
        auto it = gindex.find(k);
        if (it == gindex.end()) {
            gindex.emplace(k, groups.size());
            groups.push_back(Group{k, c, {{dist, &e}}});
        } else {
            Group& g = groups[it->second];
            g.members.push_back({dist, &e});
            g.cmd.dist = std::min(g.cmd.dist, dist);
        }
    };

    std::vector<Cmd> shadow_cmds[4];
    if (sun) {
        glm::mat3 lv(light_view);
        // No shadow falls lower than the lowest thing that could receive it: a caster's
        // shadow reaches at most this far along the sun's rays (see `beside` below).
        float floor_y = std::numeric_limits<float>::max();
        for (const Entry& e : entries)
            if (e.pass != kShadowOnly && !e.item->sky && e.mat->receive_shadows && !e.mat->unshaded)
                floor_y = std::min(floor_y, e.lo.y);
        const bool bounded = light_dir.y < -0.05f && floor_y < std::numeric_limits<float>::max();
        for (int s = 0; s < splits; ++s) {
            if (!split_fresh[s]) continue;
            const SplitBox& sb = split_box[s];
            SigHash sig;
            sig.add(split_vp[s]);
            sig.add(receiver_texels(s));
            bool keepable = true;
            tile_casters.clear();
            for (const Entry& e : entries) {
                if (e.pass == kViewOnly || !e.item->cast_shadow || e.item->sky || e.mat->blend != BlendMode::Opaque) continue;
                if (!(e.item->layers & lights[0].mask)) continue;
                // Box in light space.
                glm::vec3 c = (e.lo + e.hi) * 0.5f, ex = (e.hi - e.lo) * 0.5f;
                glm::vec3 lc = lv * c;
                glm::vec3 le(0.0f);
                for (int i = 0; i < 3; ++i)
                    le[i] = std::fabs(lv[0][i]) * ex.x + std::fabs(lv[1][i]) * ex.y + std::fabs(lv[2][i]) * ex.z;
                glm::vec3 lo = lc - le, hi = lc + le;
                if (hi.x < sb.recv_lo.x || lo.x > sb.recv_hi.x || hi.y < sb.recv_lo.y || lo.y > sb.recv_hi.y) continue;
                if (hi.z < sb.lo.z) continue;  // entirely beyond the receivers
                // Outside one of the slice's planes, and the sun's rays lead it no nearer; or
                // the box swept along the rays down to the lowest receiver is outside one.
                glm::vec3 sc = c, sx = ex;
                if (bounded) {
                    const glm::vec3 reach_end = light_dir * (std::max(0.0f, e.hi.y - floor_y) / -light_dir.y);
                    sc = c + 0.5f * reach_end;
                    sx = ex + 0.5f * glm::abs(reach_end);
                }
                bool beside = false;
                for (const glm::vec4& pl : sb.slice) {
                    const glm::vec3 pn(pl);
                    const float reach = glm::dot(pn, c) + pl.w + std::fabs(pn.x) * ex.x + std::fabs(pn.y) * ex.y + std::fabs(pn.z) * ex.z;
                    if (reach < 0.0f && glm::dot(pn, light_dir) <= 0.0f) { beside = true; break; }
                    const float swept = glm::dot(pn, sc) + pl.w + std::fabs(pn.x) * sx.x + std::fabs(pn.y) * sx.y + std::fabs(pn.z) * sx.z;
                    if (bounded && swept < 0.0f) { beside = true; break; }
                }
                if (beside) continue;
                if (!e.depth_done) {
                    e.depth_mat = e.mat;
                    e.depth_prog = program_for(e.depth_mat, e, true);
                    if (e.depth_prog) {
                        SigHash one;
                        e.depth_keepable = caster_sig(e, one);
                        e.depth_sig = one.h;
                    }
                    e.depth_done = true;
                }
                if (!e.depth_prog) continue;
                keepable = keepable && e.depth_keepable;
                sig.add(e.depth_sig);
                tile_casters.push_back(&e);
                add_to_group(e, e.depth_prog, e.depth_mat, 0, -hi.z, true);
            }
            TileSig& ts = tile_sig[s];
            const float half_texel = (sb.hi.x - sb.lo.x) / float(std::max(1, shadow_size / 2)) * 0.5f;
            bool same = keepable && tiles_may_keep && ts.valid && ts.sig == sig.h && ts.poses.size() == tile_casters.size();
            for (size_t i = 0; same && i < tile_casters.size(); ++i) same = moved_within(ts.poses[i], *tile_casters[i], half_texel);
            if (same) {
                split_fresh[s] = false;  // its tile already holds this, to within half a texel
                groups.clear();
                gindex.clear();
                continue;
            }
            ts.valid = keepable;
            ts.sig = sig.h;
            ts.poses.resize(keepable ? tile_casters.size() : 0);
            for (size_t i = 0; i < ts.poses.size(); ++i) pose_of(*tile_casters[i], ts.poses[i]);
            flush_groups(shadow_cmds[s], false);
        }
    }

    std::vector<Cmd>&opaque = cur.opaque, &sky = cur.sky, &trans = cur.trans;
    opaque.clear(); sky.clear(); trans.clear();
    cur.sky_covers = false;
    std::vector<const Entry*> trans_entries;
    int drawn = 0, culled = 0;
    for (const Entry& e : entries) {
        if (e.pass == kShadowOnly) continue;
        if (!(e.item->layers & camera.cull_mask)) continue;
        if (!e.item->sky && !fr.visible(e.lo, e.hi, false)) { ++culled; continue; }
        ++drawn;
        if (e.mat->blend != BlendMode::Opaque && !e.item->sky) { trans_entries.push_back(&e); continue; }
        const Material* m = e.mat;
        Program* p = program_for(m, e, false);
        if (!p) continue;
        if (e.item->sky) {
            // Skies go last among the solids, so the early depth test skips covered pixels.
            Cmd c{p, m, e.surf, e.light_sig, int(instances.size()), 1, nullptr, 0, e.mirrored, m->two_sided,
                  m->blend != BlendMode::Opaque, m->blend == BlendMode::Additive, false, e.dist};
            if (e.skinned) c.take_bones(*e.item);
            instances.push_back(e.world);
            sky.push_back(c);
            // A closed, opaque dome around the eye, drawn from both sides, leaves no pixel
            // unwritten (one-sided, the faces toward the eye may be the culled ones).
            const Aabb& b = e.surf->bounds;
            cur.sky_covers = cur.sky_covers ||
                             (e.item->follow_camera && m->blend == BlendMode::Opaque && m->two_sided && !cuts_holes(*m) &&
                              e.surf->count > 0 &&
                              e.surf->closed == e.surf->count && std::fabs(glm::determinant(glm::mat3(e.world))) > 1e-12f &&
                              glm::all(glm::lessThan(b.position, glm::vec3(0.0f))) &&
                              glm::all(glm::greaterThan(b.end(), glm::vec3(0.0f))));
            continue;
        }
        add_to_group(e, p, m, e.light_sig, e.dist, false);
    }
    flush_groups(opaque, true);
    std::stable_sort(trans_entries.begin(), trans_entries.end(), [&](const Entry* a, const Entry* b) {
        if (a->mat->render_priority != b->mat->render_priority) return a->mat->render_priority < b->mat->render_priority;
        return glm::distance((a->lo + a->hi) * 0.5f, eye) > glm::distance((b->lo + b->hi) * 0.5f, eye);
    });
    for (const Entry* e : trans_entries) {
        const Material* m = e->mat;
        Program* p = program_for(m, *e, false);
        if (!p) continue;
        Cmd c{p, m, e->surf, e->light_sig, int(instances.size()), 1, nullptr, 0, e->mirrored, m->two_sided,
              m->blend != BlendMode::Opaque, m->blend == BlendMode::Additive, m->depth_write && m->blend == BlendMode::Opaque, e->dist};
        if (e->skinned) c.take_bones(*e->item);
        instances.push_back(e->world);
        trans.push_back(c);
    }
    stats.items_drawn = drawn;
    stats.items_culled = culled;
    upload_instances();

    // ---- Shadow maps.
    if (sun) {
        glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_DEPTH_CLAMP);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 2.0f);
        glDepthMask(GL_TRUE);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        int tile = shadow_size / 2;
        glEnable(GL_SCISSOR_TEST);
        atlas_render = renders;
        for (int s = 0; s < splits; ++s) {
            if (!split_fresh[s]) continue;  // kept from the frame before
            ++stats.shadow_tiles;
            int x = (s % 2) * tile, y = (s / 2) * tile;
            const glm::ivec4 r = receiver_texels(s);
            uint64_t token = frame * 8 + uint64_t(s);
            glViewport(x, y, tile, tile);
            glScissor(x, y, tile, tile);
            glClear(GL_DEPTH_BUFFER_BIT);
            // Only the texels over the split's receivers.
            glScissor(x + r.x, y + r.y, std::max(0, r.z - r.x), std::max(0, r.w - r.y));
            for (Cmd& c : shadow_cmds[s]) {
                c.depth_write = true;
                c.blend = false;
                draw(c, token, &split_vp[s]);
                if (g_prof_draws) {
                    char what[160];
                    std::snprintf(what, sizeof what, "\n  [split %d %s x%d %d tris]", s, c.prog->label.c_str(), c.count, c.surf->count / 3 * c.count);
                    prof(what);
                }
            }
        }
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDisable(GL_DEPTH_CLAMP);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }

    prof("shadow");
    cur.sc = &sc;
    cur.sun = sun != nullptr;
    cur.w = w; cur.h = h;
    cur.target = target;
    cur.transparent = transparent;
    return true;
}

Renderer::Impl::Targets& Renderer::Impl::draw_main() {
    const RenderScene& sc = *cur.sc;
    const int w = cur.w, h = cur.h;
    const bool transparent = cur.transparent;
    const std::vector<Cmd>&opaque = cur.opaque, &sky = cur.sky, &trans = cur.trans;
    // Whatever ran since prepare_frame (the UI, in a split frame) may have moved these.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_FRAMEBUFFER_SRGB);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBindBufferBase(GL_UNIFORM_BUFFER, kFrameBinding, ubo);
    // ---- Main view into the HDR buffer.
    Targets& t = targets_for(w, h, cur.target == 0);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glViewport(0, 0, w, h);
    glm::vec3 bg = to_linear(glm::vec3(sc.env.background));
    if (transparent) glClearColor(0, 0, 0, 0);
    else glClearColor(bg.r, bg.g, bg.b, 1.0f);
    glDepthMask(GL_TRUE);
    // Under a sky that covers, clearing the colour would only be drawn over.
    glClear((cur.sky_covers && !transparent ? 0 : GL_COLOR_BUFFER_BIT) | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glActiveTexture(GL_TEXTURE0 + kUnitShadow);
    glBindTexture(GL_TEXTURE_2D, cur.sun ? shadow_tex : 0);
    prof("clear");
    // A software rasteriser starts on submitted work only at a flush, and whatever then reads
    // the picture (the glow pass) waits until it is all drawn. Flushing the opaque pass in parts
    // lets it draw the first parts while the later ones are submitted.
    auto tris = [](const Cmd& c) { return int64_t(c.surf->count / 3) * c.count; };
    int64_t opaque_tris = 0, submitted = 0;
    for (const Cmd& c : opaque) opaque_tris += tris(c);
    size_t next = 0;
    int64_t flushed = 0;  // triangles submitted at the last flush
    auto due = [&] {
        if (next < std::size(kOpaqueFlushAt)) return double(submitted) >= kOpaqueFlushAt[next] * double(opaque_tris);
        return submitted - flushed >= kOpaquePartTris && submitted < opaque_tris;
    };
    for (const Cmd& c : opaque) {
        draw(c, 0, nullptr);
        submitted += tris(c);
        if (due()) {
            glFlush();
            while (next < std::size(kOpaqueFlushAt) && due()) ++next;
            flushed = submitted;
        }
        if (g_prof_draws) {
            char what[160];
            std::snprintf(what, sizeof what, "\n  [%s x%d %d tris]", c.prog->label.c_str(), c.count, c.surf->count / 3 * c.count);
            prof(what);
        }
    }
    prof("opaque");
    for (const Cmd& c : sky) draw(c, 0, nullptr);
    prof("sky");
    for (const Cmd& c : trans) draw(c, 0, nullptr);
    prof("trans");
    if (!sc.particles.empty()) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        draw_particles(sc, cur.camera, cur.fr);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);

    prof("particles");
    cur.sc = nullptr;  // drawn: the scene may go
    return t;
}

void Renderer::Impl::unbind() {
    glFrontFace(GL_CCW);
    glBindVertexArray(0);
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE0);
}

void Renderer::Impl::end_frame() {
    unbind();
    if (frame % 120 == 0) cache.collect(frame);
}

void Renderer::Impl::render(const RenderScene& sc, const CameraData& cam, int w, int h, unsigned target, bool transparent) {
    if (target == 0) kept.active = false;  // the window's picture buffer is drawn over
    if (!prepare_frame(sc, cam, w, h, target, transparent)) return;
    const EnvData env = sc.env;
    Targets& t = draw_main();
    post(t, env, t.w, t.h, target, transparent);
    end_frame();
}

bool Renderer::Impl::prepare(const RenderScene& sc, const CameraData& cam, int w, int h) {
    return prepare_frame(sc, cam, w, h, 0, false);
}

bool Renderer::Impl::show_kept(int w, int h, unsigned target) {
    if (!ok || !kept.active || kept.w != std::min(w, 16384) || kept.h != std::min(h, 16384)) return false;
    kept.active = false;
    post(targets_for(kept.w, kept.h, true), kept.env, kept.w, kept.h, target, false);
    unbind();
    return true;
}

void Renderer::Impl::draw_prepared() {
    if (!cur.sc) return;  // nothing prepared, or already drawn
    const EnvData env = cur.sc->env;
    Targets& t = draw_main();
    kept = KeptPicture{true, t.w, t.h, env};
    end_frame();
}

// ---------------------------------------------------------------------------------------

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() { shutdown(); }
bool Renderer::init() { return impl_->init(); }
bool Renderer::software() const { return impl_->software; }
void Renderer::shutdown() { if (impl_ && gl_available()) impl_->shutdown(); }
void Renderer::render(const RenderScene& s, const CameraData& c, int w, int h, unsigned fbo, bool tr) {
    impl_->render(s, c, w, h, fbo, tr);
}
bool Renderer::prepare(const RenderScene& s, const CameraData& c, int w, int h) { return impl_->prepare(s, c, w, h); }
bool Renderer::show_kept(int w, int h, unsigned fbo) { return impl_->show_kept(w, h, fbo); }
void Renderer::draw_prepared() { impl_->draw_prepared(); }
void Renderer::drop_kept() { impl_->kept.active = false; }
void Renderer::set_shadow_map_size(int size) { impl_->shadow_size = size >= 2048 ? 2048 : 1024; }
int Renderer::shadow_map_size() const { return impl_->shadow_size; }
FrameStats Renderer::stats() const { return impl_->stats; }

// ---------------------------------------------------------------------------------------

RenderTarget::~RenderTarget() { destroy(); }

void RenderTarget::destroy() {
    if (gl_available()) {
        if (fbo_) glDeleteFramebuffers(1, &fbo_);
        if (color_) glDeleteTextures(1, &color_);
    }
    fbo_ = color_ = 0;
    w_ = h_ = 0;
    tex_.reset();
}

bool RenderTarget::create(int w, int h) {
    if (!gl_available() || w <= 0 || h <= 0 || w > 16384 || h > 16384) return false;
    if (fbo_ && w == w_ && h == h_) return true;
    destroy();
    color_ = make_color_tex(w, h, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, true);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) { destroy(); return false; }
    w_ = w; h_ = h;
    tex_ = Texture::from_gl(color_, w, h);
    return true;
}

static ImageRef read_pixels(unsigned fbo, int w, int h) {
    if (!gl_available() || w <= 0 || h <= 0) return nullptr;
    auto img = std::make_shared<Image>(w, h, 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, img->data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    img->flip_y();  // GL rows run bottom-up
    return img;
}

ImageRef RenderTarget::read_back() const { return fbo_ ? read_pixels(fbo_, w_, h_) : nullptr; }

ImageRef read_framebuffer(int w, int h) { return read_pixels(0, w, h); }

} // namespace plat
