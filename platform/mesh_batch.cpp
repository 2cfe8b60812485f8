/*
 * Collects the mergeable surfaces of a figure each frame and draws them as a few meshes with one
 * bone per surface. begin() empties the frame's list, take() adds to it, and end() compares it
 * with the list the current groups were built from. Only a difference rebuilds geometry; otherwise
 * end() just refreshes matrices, colours and highlights. The draw items point into the groups, so
 * they have to be used before this batch's next end().
 */
#include "platform/mesh_batch.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include "platform/node3d.h"
#include "platform/render/mesh_simplify.h"
#include "platform/render/renderer.h"

namespace plat {

bool MeshBatch::enabled() {
    // Read once, at the first call; later changes to the variable have no effect.
    static const bool on = [] {
        const char* e = std::getenv("PLAT_MESH_BATCH");
        return !(e && std::strcmp(e, "0") == 0);
    }();
    return on;
}

std::optional<MeshBatch::Kind> MeshBatch::kind_of(const StandardMaterial& m, bool cast_shadow, uint32_t layers) {
    if (m.blend != BlendMode::Opaque || m.alpha_scissor || m.albedo_texture || m.vertex_color_as_albedo) return std::nullopt;
    Kind k;
    k.two_sided = m.two_sided;
    k.depth_write = m.depth_write;
    k.receive_shadows = m.receive_shadows;
    k.unshaded = m.unshaded;
    k.cast_shadow = cast_shadow;
    k.render_priority = m.render_priority;
    k.layers = layers;
    // The renderer's rule for a highlight: without one, roughness, metallic and specular change
    // no pixel, and such parts keep the cheaper program that leaves the highlight out. Parts
    // with one carry their own values with their bones.
    const float r = std::clamp(m.roughness, 0.0f, 1.0f), sp = std::max(0.0f, m.specular), mt = std::clamp(m.metallic, 0.0f, 1.0f);
    // Roughness 0.9 with specular 0.5 has a highlight; roughness 1 with metallic 0 has none,
    // whatever the specular.
    k.highlight = !m.unshaded && ((r < 0.95f && sp > 0.0f) || mt > 0.0f);
    k.emission_on = m.emission_enabled;
    // Copied only when emission is on, so leftover values on materials with it off don't split
    // them into separate kinds.
    if (k.emission_on) {
        k.emission = m.emission;
        k.emission_energy = m.emission_energy;
    }
    return k;
}

// built_ and groups_ stay, since end() needs them for the comparison.
void MeshBatch::begin() { now_.clear(); }

bool MeshBatch::take(const MeshInstance3D&, const DrawItem& it) {
    const Mesh* mesh = it.mesh;
    if (!mesh || it.sky || it.follow_camera || it.bone_matrices) return false;
    if (mesh->shadow_proxy || mesh->far_proxy || mesh->whole_parts || mesh->piece_size > 0.0f) return false;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!std::isfinite(it.world[c][r])) return false;
    // A mirrored part turns its winding round: it keeps a draw of its own.
    if (!(glm::determinant(glm::mat3(it.world)) > 0.0f)) return false;
    // A mesh is taken whole or not at all. Returning false makes the caller draw all its surfaces,
    // so pieces already added from it are cut off again, or they would show twice.
    const size_t first = now_.size();
    for (size_t si = 0; si < mesh->surfaces.size(); ++si) {
        const Surface& s = mesh->surfaces[si];
        if (s.positions.empty() || s.face_corner_count() < 3) continue;  // drawn as nothing anyway
        const Material* m = it.override ? it.override : s.material.get();
        // Stays empty for a surface that can't merge. is_standard() has to be tested before the
        // cast to StandardMaterial.
        std::optional<Kind> k;
        if (m && m->is_standard() && !s.height_field && s.bones.empty() && !s.rigid)
            k = kind_of(*static_cast<const StandardMaterial*>(m), it.cast_shadow && s.cast_shadow, it.layers);
        if (!k) {
            now_.resize(first);
            return false;
        }
        now_.push_back(Piece{mesh, mesh->id(), mesh->version(), si, static_cast<const StandardMaterial*>(m), *k, it.world});
    }
    return true;
}

// Coarser copies for the distance, seen and casting shadows. At 12 m a pixel of a 720-line
// view is about 2 cm wide and a shadow texel 4 cm: the first copy's 4 cm cells hardly show
// there, the second's 9 cm ones beyond 30 m not at all.
void MeshBatch::add_stand_ins(Mesh& mesh, const std::vector<float>& bone_scale) {
    struct Level { float cell, from; };
    constexpr Level kLevels[] = {{0.04f, 12.0f}, {0.09f, 30.0f}};
    // at walks down the chain: the full mesh points to the 4 cm copy, and that one to the 9 cm
    // copy. Each is clustered from the full mesh, so errors don't add up, and the chain ends at
    // the first copy left without triangles.
    Mesh* at = &mesh;
    for (const Level& l : kLevels) {
        auto far = std::make_shared<Mesh>();
        far->name = mesh.name;
        far->surfaces.push_back(cluster_surface(mesh.surfaces[0], l.cell, bone_scale));
        if (far->surfaces[0].indices.empty()) break;
        at->far_proxy = far;
        at->far_distance = l.from;
        at = far.get();
    }
}

// Makes one group per kind, in order of first appearance, and starts another when a group reaches
// the renderer's bone limit: one piece more than kMaxBones gives two draws.
void MeshBatch::rebuild() {
    ++rebuilds_;
    groups_.clear();
    std::vector<Kind> kinds;
    for (const Piece& p : built_)
        if (std::find(kinds.begin(), kinds.end(), p.kind) == kinds.end()) kinds.push_back(p.kind);
    for (const Kind& k : kinds) {
        Group* g = nullptr;
        for (size_t i = 0; i < built_.size(); ++i) {
            const Piece& p = built_[i];
            if (!(p.kind == k)) continue;
            if (!g || g->pieces.size() >= size_t(Renderer::kMaxBones)) {
                groups_.emplace_back();
                // Growing groups_ can move its elements, so g is taken anew after each addition.
                g = &groups_.back();
                g->kind = k;
                // The first piece's material can stand for the whole group: the fields in the kind
                // are equal, and colour and highlight come per bone from end().
                g->material = p.mat->duplicate();
                g->mesh = std::make_shared<Mesh>();
                g->mesh->name = "MeshBatch";
                g->mesh->surfaces.emplace_back();
                g->mesh->surfaces[0].rigid = true;
                g->mesh->surfaces[0].material = g->material;
            }
            // The bone number is the piece's place in g->pieces; end() fills the per-bone arrays
            // in that same order.
            const int bone = int(g->pieces.size());
            g->pieces.push_back(i);
            const Surface& src = p.mesh->surfaces[p.surface];
            Surface& dst = g->mesh->surfaces[0];
            const size_t nv = src.positions.size();
            // Shifts the part's indices past the vertices already merged: with 24 there, triangle
            // 0, 1, 2 becomes 24, 25, 26.
            const uint32_t base = uint32_t(dst.positions.size());
            dst.positions.insert(dst.positions.end(), src.positions.begin(), src.positions.end());
            // Missing normals are filled with straight up, so the array stays as long as the
            // positions.
            if (src.normals.size() == nv) dst.normals.insert(dst.normals.end(), src.normals.begin(), src.normals.end());
            else dst.normals.insert(dst.normals.end(), nv, glm::vec3(0.0f, 1.0f, 0.0f));
            dst.bones.insert(dst.bones.end(), nv, glm::ivec4(bone, 0, 0, 0));
            dst.weights.insert(dst.weights.end(), nv, glm::vec4(1.0f, 0.0f, 0.0f, 0.0f));
            // The triangles the part's own upload would keep.
            if (!src.indices.empty()) {
                for (size_t t = 0; t + 2 < src.indices.size(); t += 3) {
                    const uint32_t a = src.indices[t], b = src.indices[t + 1], c = src.indices[t + 2];
                    if (a >= nv || b >= nv || c >= nv) continue;
                    dst.indices.insert(dst.indices.end(), {base + a, base + b, base + c});
                }
            } else {
                // Without indices, successive vertices form triangles and a remainder is dropped:
                // 8 vertices give 6 indices.
                for (uint32_t v = 0; v < uint32_t(nv / 3 * 3); ++v) dst.indices.push_back(base + v);
            }
        }
    }
    std::erase_if(groups_, [](const Group& g) { return g.mesh->surfaces[0].indices.empty(); });
    // The per-bone arrays get their final size here, so the pointers end() hands out stay valid
    // until the next rebuild.
    for (Group& g : groups_) {
        g.bones.resize(g.pieces.size());
        g.albedo.resize(g.pieces.size());
        if (g.kind.highlight) g.highlight.resize(g.pieces.size());
        if (!coarse_copies_) continue;
        std::vector<float> scale;
        for (size_t i : g.pieces) scale.push_back(matrix_scale(built_[i].world));
        add_stand_ins(*g.mesh, scale);
    }
}

void MeshBatch::end(RenderScene& out) {
    bool same = now_.size() == built_.size();
    // Order counts too: the same pieces offered in another sequence cause a rebuild. World
    // matrices are left out of the comparison, so movement alone doesn't.
    for (size_t i = 0; same && i < now_.size(); ++i) same = now_[i].same_as(built_[i]);
    if (!same) {
        // rebuild() reads geometry through the raw mesh pointers in built_, so it runs while they
        // are this frame's.
        built_ = now_;
        rebuild();
    }
    for (Group& g : groups_) {
        for (size_t b = 0; b < g.pieces.size(); ++b) {
            // The indices were made for built_, but now_ matches it entry by entry at this point
            // and holds the current world matrices.
            const Piece& p = now_[g.pieces[b]];
            g.bones[b] = p.world;
            g.albedo[b] = p.mat->albedo;
            if (g.kind.highlight) g.highlight[b] = glm::vec4(p.mat->roughness, p.mat->metallic, p.mat->specular, 0.0f);
        }
        DrawItem it;
        // The bones already carry each part's full world placement, so the item itself must add
        // none.
        it.world = glm::mat4(1.0f);
        it.mesh = g.mesh.get();
        it.override = g.material.get();
        it.cast_shadow = g.kind.cast_shadow;
        it.layers = g.kind.layers;
        it.bone_matrices = g.bones.data();
        it.bone_count = int(g.bones.size());
        it.bone_albedo = g.albedo.data();
        if (g.kind.highlight) it.bone_material = g.highlight.data();
        out.items.push_back(it);
    }
}

// Counts surfaces, not meshes: a mesh merged with two surfaces adds 2.
int MeshBatch::merged_parts() const {
    int n = 0;
    for (const Group& g : groups_) n += int(g.pieces.size());
    return n;
}

} // namespace plat
