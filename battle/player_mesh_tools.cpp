// Mesh tools on the player's avatar body: where a skinned surface lies once posed, the
// shoulder slimming behind its switch, the head split into skin and hair, and union-find.
#include "armour/body_frame.h"
#include "art/art.h"
#include "battle/avatar_mesh_tools.h"
#include "battle/player.h"
#include "battle/skeleton_tools.h"
#include "platform/render/material.h"
#include "platform/skeleton.h"
#include "platform/strfmt.h"

namespace game {

using namespace plat;

int Player::_uf_find(std::vector<int>& parents, int i) { return uf_find(parents, i); }
void Player::_uf_union(std::vector<int>& parents, int a, int b) { uf_union(parents, a, b); }

std::optional<Player::DeformedBox> Player::_surf_deformed_bbox(MeshInstance3D* mi, int surface) const {
    const Skeleton3D* sk = skel.get();
    if (!sk || !mi || !mi->mesh || surface < 0 || surface >= int(mi->mesh->surfaces.size())) return std::nullopt;
    const Surface& s = mi->mesh->surfaces[size_t(surface)];
    if (s.positions.empty() || s.bones.size() != s.positions.size() || s.weights.size() != s.positions.size())
        return std::nullopt;
    // A slot's skinning: the bone as it stands now after the inverse of its rest. Through the
    // mesh's own skin when it has one (its vertices are bound in their own frame); otherwise a
    // slot is a bone index and the vertices are taken to lie in skeleton space.
    std::vector<mat4> slot_skin;
    auto* smi = dynamic_cast<SkinnedMeshInstance3D*>(mi);
    if (smi && smi->skin) {
        const Skin& skin = *smi->skin;
        for (int k = 0; k < skin.slot_count(); ++k) {
            const int b = skin.bone_of_slot[size_t(k)];
            const mat4 ib = size_t(k) < skin.inverse_bind.size() ? skin.inverse_bind[size_t(k)] : mat4(1.0f);
            slot_skin.push_back(b >= 0 && b < sk->get_bone_count() ? sk->get_bone_global_pose(b) * ib : mat4(0.0f));
        }
    } else {
        for (int b = 0; b < sk->get_bone_count(); ++b)
            slot_skin.push_back(sk->get_bone_global_pose(b) * glm::inverse(bone_global_rest(*sk, b)));
    }
    const mat4 to_world = sk->global_transform();
    DeformedBox out;
    out.lo = vec3(1e30f);
    out.hi = vec3(-1e30f);
    std::vector<float> heights;
    for (const auto& p : skinned_positions(s, slot_skin)) {
        if (!p) continue;
        const vec3 w(to_world * vec4(*p, 1.0f));
        out.lo = glm::min(out.lo, w);
        out.hi = glm::max(out.hi, w);
        heights.push_back(w.y);
    }
    if (heights.empty()) return std::nullopt;
    out.used = int(heights.size());
    out.pct = height_percentiles(std::move(heights));
    return out;
}

void Player::_slim_shoulders_now() {
    Node3D* body = rbody.get();
    Skeleton3D* sk = skel.get();
    if (!slim_shoulders || !body || !sk) return;
    MeshInstance3D* mesh = nullptr;
    std::vector<Object*> stack{body};
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        if (auto* mi = dynamic_cast<MeshInstance3D*>(o); mi && mi->mesh && mi->name().rfind("m008", 0) == 0) mesh = mi;
        for (int i = 0; i < o->child_count(); ++i) stack.push_back(o->child(i));
    }
    if (!mesh) return;
    for (int k = 0; k < 2; ++k)
        if (bones.upper[k] < 0 || bones.fore[k] < 0) return;
    // The arms' rest points are in skeleton space; the mesh keeps its vertices in its own
    // frame, which its skin relates to the skeleton.
    const Art::BodyFrame frame = Art::body_frame(sk, mesh);
    auto arm = [&](int k) {
        return Art::ArmAxis{frame.to_vertex(_rest_origin(bones.upper[k])), frame.to_vertex(_rest_origin(bones.fore[k]))};
    };
    Art::slim_shoulders(mesh, arm(1), arm(0), 0.075f, 18.0f, 0.4f);
}

void Player::_split_head_surface(MeshInstance3D* mi, int surface, MaterialRef skin_mat, TextureRef tex) {
    if (!mi || !mi->mesh || !tex) return;
    const ImageRef img = tex->image();
    if (!img || img->width() <= 0) {
        print_line("SPLITHEAD no image data");
        return;
    }
    if (surface < 0 || surface >= int(mi->mesh->surfaces.size()) || mi->mesh->surfaces[size_t(surface)].indices.empty()) {
        print_line("SPLITHEAD no index array");
        return;
    }
    const Surface& src = mi->mesh->surfaces[size_t(surface)];
    const HeadSplit split = split_by_darkness(src, *img);
    if (split.hair.empty() || split.skin.empty()) {
        print_line("SPLITHEAD one side empty: hair=" + str(int(split.hair.size())) + " skin=" + str(int(split.skin.size())));
        return;
    }
    std::shared_ptr<Material> hair_mat;
    if (auto* sm = dynamic_cast<StandardMaterial*>(skin_mat.get())) {
        auto copy = sm->duplicate();
        copy->specular = 0.1f;
        copy->roughness = 0.96f;
        hair_mat = copy;
    } else {
        hair_mat = skin_mat;
    }
    auto mesh = std::make_shared<Mesh>();
    Surface skin_s = src, hair_s = src;
    skin_s.indices = split.skin;
    skin_s.material = skin_mat;
    hair_s.indices = split.hair;
    hair_s.material = hair_mat;
    mesh->surfaces = {std::move(skin_s), std::move(hair_s)};
    mesh->mark_dirty();
    mi->mesh = mesh;
    print_line("SPLITHEAD skin_tris=" + str(int(split.skin.size() / 3)) + " hair_tris=" + str(int(split.hair.size() / 3)) +
               " surfaces now=" + str(int(mesh->surfaces.size())));
}

} // namespace game
