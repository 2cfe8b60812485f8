#include "platform/render/gpu_cache.h"
#include <epoxy/gl.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include "platform/gl_context.h"

namespace plat {

namespace {

struct PlainVertex {
    float pos[3];
    float normal[3];
    uint8_t color[4];
    float uv[2];
};

struct SkinVertex {
    PlainVertex v;
    uint8_t bones[4];
    float weights[4];
};

uint8_t unorm8(float f) {
    if (!std::isfinite(f)) return 0;
    return uint8_t(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f);
}

float fin(float f) { return std::isfinite(f) ? f : 0.0f; }

void fill_plain(const Surface& s, size_t i, PlainVertex& v) {
    const glm::vec3& p = s.positions[i];
    v.pos[0] = fin(p.x); v.pos[1] = fin(p.y); v.pos[2] = fin(p.z);
    glm::vec3 n(0.0f, 1.0f, 0.0f);
    if (s.normals.size() == s.positions.size()) {
        n = s.normals[i];
        float l = glm::length(n);
        n = (std::isfinite(l) && l > 1e-8f) ? n / l : glm::vec3(0.0f, 1.0f, 0.0f);
    }
    v.normal[0] = n.x; v.normal[1] = n.y; v.normal[2] = n.z;
    glm::vec4 c(1.0f);
    if (s.colors.size() == s.positions.size()) c = s.colors[i];
    v.color[0] = unorm8(c.r); v.color[1] = unorm8(c.g); v.color[2] = unorm8(c.b); v.color[3] = unorm8(c.a);
    glm::vec2 uv(0.0f);
    if (s.uvs.size() == s.positions.size()) uv = s.uvs[i];
    v.uv[0] = fin(uv.x); v.uv[1] = fin(uv.y);
}

void attrib(unsigned loc, int n, GLenum type, bool norm, size_t stride, size_t off) {
    glEnableVertexAttribArray(loc);
    glVertexAttribPointer(loc, n, type, norm ? GL_TRUE : GL_FALSE, GLsizei(stride), reinterpret_cast<const void*>(off));
}

} // namespace

GpuCache::~GpuCache() { clear(); }

void GpuCache::release(GpuMesh& m) {
    if (!gl_available()) { m.surfaces.clear(); return; }
    for (auto& s : m.surfaces) {
        if (s.vao) glDeleteVertexArrays(1, &s.vao);
        if (s.vbo) glDeleteBuffers(1, &s.vbo);
        if (s.ibo) glDeleteBuffers(1, &s.ibo);
    }
    m.surfaces.clear();
}

void GpuCache::clear() {
    for (auto& [id, m] : map_) release(m);
    map_.clear();
}

void GpuCache::collect(uint64_t frame, uint64_t keep) {
    for (auto it = map_.begin(); it != map_.end();) {
        if (frame > it->second.last_used + keep) { release(it->second); it = map_.erase(it); }
        else ++it;
    }
}

void GpuCache::upload(const Mesh& mesh, GpuMesh& out) {
    release(out);
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    bool any = false;
    for (const Surface& s : mesh.surfaces) {
        GpuSurface g;
        const size_t nv = s.positions.size();
        g.vertex_count = int(nv);
        for (const auto& p : s.positions) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) continue;
            lo = glm::min(lo, p); hi = glm::max(hi, p); any = true;
        }
        g.skinned = s.bones.size() == nv && s.weights.size() == nv && nv > 0;

        // Indices: drop triangles that point past the vertex array.
        std::vector<uint32_t> idx;
        if (!s.indices.empty()) {
            idx.reserve(s.indices.size());
            for (size_t i = 0; i + 2 < s.indices.size(); i += 3) {
                uint32_t a = s.indices[i], b = s.indices[i + 1], c = s.indices[i + 2];
                if (a >= nv || b >= nv || c >= nv) continue;
                idx.push_back(a); idx.push_back(b); idx.push_back(c);
            }
            g.indexed = true;
            g.count = int(idx.size());
        } else {
            g.count = int(nv / 3 * 3);
        }
        if (nv == 0 || g.count == 0) { g.count = 0; out.surfaces.push_back(g); continue; }

        glGenVertexArrays(1, &g.vao);
        glBindVertexArray(g.vao);
        glGenBuffers(1, &g.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        if (g.skinned) {
            std::vector<SkinVertex> vs(nv);
            for (size_t i = 0; i < nv; ++i) {
                fill_plain(s, i, vs[i].v);
                glm::vec4 w = s.weights[i];
                float sum = 0.0f;
                for (int k = 0; k < 4; ++k) {
                    int b = s.bones[i][k];
                    vs[i].bones[k] = uint8_t(std::clamp(b, 0, 255));
                    vs[i].weights[k] = std::isfinite(w[k]) && w[k] > 0.0f ? w[k] : 0.0f;
                    sum += vs[i].weights[k];
                }
                // Unweighted vertices follow bone 0 instead of collapsing to the origin.
                if (sum < 1e-6f) { vs[i].weights[0] = 1.0f; sum = 1.0f; }
                for (int k = 0; k < 4; ++k) vs[i].weights[k] /= sum;
            }
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vs.size() * sizeof(SkinVertex)), vs.data(), GL_STATIC_DRAW);
            const size_t st = sizeof(SkinVertex);
            attrib(kAttrPosition, 3, GL_FLOAT, false, st, offsetof(PlainVertex, pos));
            attrib(kAttrNormal, 3, GL_FLOAT, false, st, offsetof(PlainVertex, normal));
            attrib(kAttrColor, 4, GL_UNSIGNED_BYTE, true, st, offsetof(PlainVertex, color));
            attrib(kAttrUv, 2, GL_FLOAT, false, st, offsetof(PlainVertex, uv));
            glEnableVertexAttribArray(kAttrBones);
            glVertexAttribIPointer(kAttrBones, 4, GL_UNSIGNED_BYTE, GLsizei(st), reinterpret_cast<const void*>(offsetof(SkinVertex, bones)));
            attrib(kAttrWeights, 4, GL_FLOAT, false, st, offsetof(SkinVertex, weights));
        } else {
            std::vector<PlainVertex> vs(nv);
            for (size_t i = 0; i < nv; ++i) fill_plain(s, i, vs[i]);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vs.size() * sizeof(PlainVertex)), vs.data(), GL_STATIC_DRAW);
            const size_t st = sizeof(PlainVertex);
            attrib(kAttrPosition, 3, GL_FLOAT, false, st, offsetof(PlainVertex, pos));
            attrib(kAttrNormal, 3, GL_FLOAT, false, st, offsetof(PlainVertex, normal));
            attrib(kAttrColor, 4, GL_UNSIGNED_BYTE, true, st, offsetof(PlainVertex, color));
            attrib(kAttrUv, 2, GL_FLOAT, false, st, offsetof(PlainVertex, uv));
        }
        if (g.indexed) {
            glGenBuffers(1, &g.ibo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
            if (nv <= 65536) {
                std::vector<uint16_t> i16(idx.begin(), idx.end());
                glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(i16.size() * 2), i16.data(), GL_STATIC_DRAW);
                g.index16 = true;
            } else {
                glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
            }
        }
        glBindVertexArray(0);
        out.surfaces.push_back(g);
    }
    out.bounds = any ? Aabb{lo, hi - lo} : Aabb{};
    out.version = mesh.version();
}

const GpuMesh* GpuCache::get(const Mesh& mesh, uint64_t frame) {
    if (!gl_available()) return nullptr;
    GpuMesh& m = map_[mesh.id()];
    if (m.version != mesh.version() || m.surfaces.size() != mesh.surfaces.size()) upload(mesh, m);
    m.last_used = frame;
    return &m;
}

} // namespace plat
