#pragma once
// A figure of many small rigid meshes hung on pivots (a procedural human has over a hundred)
// drawn in a few calls. Set one on the node the figure hangs from (Node3D::mesh_batch): the
// scene walk then offers it the meshes below that node instead of drawing each on its own.
// Parts whose materials differ only in colour and highlight share one merged mesh, each
// vertex following its part's world matrix as a bone of full weight, the part's colour and
// highlight beside its bone (Surface::rigid, DrawItem::bone_albedo, bone_material), so every
// part shows exactly as it would drawn alone. A software rasteriser pays per call on the
// thread that submits it: a hundred calls of a few dozen triangles each cost more than their
// triangles.
//
// A part the merge cannot show as itself (textured, blended or cut-out, skinned, mirrored,
// a custom program, vertex colours, stand-ins) is drawn on its own, as before. The parts stay
// in the tree as they are and the poses move their pivots every frame; a part shown, hidden,
// added, removed, or given another mesh, mesh version or kind of material rebuilds the merged
// meshes. PLAT_MESH_BATCH=0 turns the merging off (every part is drawn on its own), to compare.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>
#include <glm/glm.hpp>
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/render_scene.h"

namespace plat {

class MeshInstance3D;

class MeshBatch {
public:
    static bool enabled();   // false under PLAT_MESH_BATCH=0

    // Coarser copies for the distance (see add_stand_ins): right for a figure whose parts are
    // dense for their size, wrong for a few small boxes (a rifle) that would merge into nothing.
    explicit MeshBatch(bool coarse_copies = true) : coarse_copies_(coarse_copies) {}

    // The scene walk: begin() at the batch's node, take() for each visible mesh below it (the
    // item as it would be drawn alone; false: the caller draws it), end() after the subtree.
    void begin();
    bool take(const MeshInstance3D& mi, const DrawItem& item);
    void end(RenderScene& out);

    int rebuilds() const { return rebuilds_; }         // merged meshes built so far
    int merged_draws() const { return int(groups_.size()); }
    int merged_parts() const;                          // part surfaces in the merged meshes

private:
    // What a merged draw must share: everything of the material but the colour and the
    // highlight's parameters (each part's own go with its bone), whether there is a highlight
    // at all, the shadow flag and the layers.
    struct Kind {
        bool two_sided = false, depth_write = true, receive_shadows = true, unshaded = false, cast_shadow = true;
        int render_priority = 0;
        bool highlight = false;
        bool emission_on = false;
        glm::vec3 emission{0.0f};
        float emission_energy = 0;
        uint32_t layers = 1;
        bool operator==(const Kind&) const = default;
    };
    // One part surface as offered this frame.
    struct Piece {
        const Mesh* mesh;
        uint64_t mesh_id, version;
        size_t surface;
        const StandardMaterial* mat;
        Kind kind;
        glm::mat4 world;
        bool same_as(const Piece& o) const {
            return mesh_id == o.mesh_id && version == o.version && surface == o.surface && mat == o.mat && kind == o.kind;
        }
    };
    struct Group {
        Kind kind;
        MeshRef mesh;
        std::shared_ptr<StandardMaterial> material;
        std::vector<size_t> pieces;    // into built_, one bone each
        std::vector<glm::mat4> bones;
        std::vector<glm::vec4> albedo;
        std::vector<glm::vec4> highlight;  // roughness, metallic, specular per bone
    };
    static std::optional<Kind> kind_of(const StandardMaterial& m, bool cast_shadow, uint32_t layers);
    void rebuild();
    static void add_stand_ins(Mesh& mesh, const std::vector<float>& bone_scale);

    bool coarse_copies_ = true;
    std::vector<Piece> now_, built_;
    std::vector<Group> groups_;
    int rebuilds_ = 0;
};

} // namespace plat
