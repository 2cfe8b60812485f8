/*
 * Derives cut heights from the chest and clavicle bones, turns them into four layer specs, then
 * cuts, tints and attaches a mesh for each. build_armour_set drives this and reads the specs by
 * index, so their order is a contract between the two functions. A layer that cannot be cut leaves
 * its pointer null, and the remaining ones are still attempted.
 */
#include "armour/armour_set.h"

#include "armour/body_frame.h"
#include "armour/colours.h"
#include "platform/skeleton.h"

namespace game::Art {

using namespace plat;

std::array<ArmourLayerSpec, 4> armour_layer_specs(const Skeleton3D* skel, const MeshInstance3D* body_mi) {
    const BodyFrame frame = body_frame(skel, body_mi);
    const std::optional<vec3> chest = skel ? bone_vertex_position(skel, frame, CHEST_BONE) : std::nullopt;
    const float chest_z = chest ? chest->z : LAYER_CHEST_Z;
    float clavicle_z = chest_z + 0.16f;
    // A clavicle at or below the chest bone is ignored, which keeps the shoulder cut's top above
    // its bottom. With the chest at 1.0 and no usable clavicle, the shoulder piece runs from 1.052
    // to 1.233.
    if (auto clav = skel ? bone_vertex_position(skel, frame, CLAVICLE_BONE) : std::nullopt; clav && clav->z > chest_z)
        clavicle_z = clav->z;
    VestBodyCut whole;
    whole.normmax = 2.0f;
    VestBodyCut band;
    band.zb_over = chest_z - 0.105f;
    band.zt_over = chest_z + 0.02f;
    band.hw_over = 0.175f;
    band.normmax = 2.0f;
    VestBodyCut shoulder;
    shoulder.zb_over = chest_z + 0.052f;
    shoulder.zt_over = clavicle_z + 0.073f;
    shoulder.hw_over = 0.072f;
    shoulder.xmin = 0.036f;
    shoulder.normmax = 2.0f;
    shoulder.push = 0.016f;
    return {{
        {"whole torso", 1.0f, whole, false, false},
        {"chest band", 1.45f, band, false, false},
        {"shoulder piece", 3.0f, shoulder, false, true},
        {"shoulder piece mirrored", 3.0f, shoulder, true, true},
    }};
}

SkinnedMeshInstance3D* add_armour_layer(Skeleton3D* skel, const MeshInstance3D* body_mi, const vec4& armour,
                                        const ArmourLayerSpec& spec) {
    const vec4 col(glm::vec3(armour) * spec.shade, armour.a);
    auto layer = build_vest_body(skel, body_mi, col, spec.cut);
    if (!layer) return nullptr;
    // Mirroring has to come before attaching, because the next step moves the layer out of this
    // pointer.
    if (spec.mirrored) mirror_layer(layer.get(), skel, body_mi);
    return attach_beside(skel, std::move(layer));
}

int ArmourSet::built() const {
    return int(whole != nullptr) + int(band != nullptr) + int(shoulders[0] != nullptr) + int(shoulders[1] != nullptr);
}

ArmourSet build_armour_set(Skeleton3D* skel, const MeshInstance3D* body_mi, const vec4& chest) {
    ArmourSet set;
    const vec4 a = armour_colour(chest);
    const auto specs = armour_layer_specs(skel, body_mi);
    set.whole = add_armour_layer(skel, body_mi, a, specs[0]);
    set.band = add_armour_layer(skel, body_mi, a, specs[1]);
    set.shoulders[0] = add_armour_layer(skel, body_mi, a, specs[2]);
    set.shoulders[1] = add_armour_layer(skel, body_mi, a, specs[3]);
    return set;
}

} // namespace game::Art
