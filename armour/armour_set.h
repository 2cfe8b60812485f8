#pragma once
// The layered armour set: four layers cut from the body surface in shades of one armour
// colour (the whole torso, a chest band, and a shoulder piece on each side, the second the
// mirror of the first), each added beside the skeleton and bound to it.
#include <array>
#include <glm/glm.hpp>
#include "armour/vest_body.h"

namespace game::Art {

struct ArmourLayerSpec {
    const char* name;
    float shade;        // times the armour colour
    VestBodyCut cut;
    bool mirrored;      // the copy for the other side
    bool shoulder;
};

// The chest height the band and shoulder heights were first set for, and the clavicle height
// that goes with it on the broadest hero body.
inline constexpr float LAYER_CHEST_Z = 1.068f;
inline constexpr float LAYER_CLAVICLE_Z = 1.472f;

// In build order: whole torso, chest band, shoulder piece, mirrored shoulder piece. The band
// and the shoulder pieces are cut at heights the body's own bones give: the band from 0.105 m
// below to 0.02 m above the chest bone, the shoulder pieces from 0.052 m above the chest bone to
// 0.073 m above the clavicle (0.16 m above the chest bone without one), which for a chest at
// LAYER_CHEST_Z and a clavicle at LAYER_CLAVICLE_Z are 0.963 .. 1.088 and 1.12 .. 1.545 m.
// Fixed heights would put the band at the belt and the shoulder pieces up the neck of a body
// whose chest stands higher or lower. The whole torso takes its heights from the bones itself.
std::array<ArmourLayerSpec, 4> armour_layer_specs(const plat::Skeleton3D* skel, const plat::MeshInstance3D* body_mi);

// Cuts one layer in armour colour times its shade, mirrors it when the layer is a mirrored one, adds it
// beside the skeleton and binds it; null (and nothing added) when it cannot be cut.
plat::SkinnedMeshInstance3D* add_armour_layer(plat::Skeleton3D* skel, const plat::MeshInstance3D* body_mi,
                                              const glm::vec4& armour, const ArmourLayerSpec& spec);

struct ArmourSet {
    plat::SkinnedMeshInstance3D* whole = nullptr;
    plat::SkinnedMeshInstance3D* band = nullptr;
    std::array<plat::SkinnedMeshInstance3D*, 2> shoulders{};   // left, then its mirror on the right
    int built() const;
};
// The whole set from one chest colour (its armour colour is printed once, "ARMOUR").
ArmourSet build_armour_set(plat::Skeleton3D* skel, const plat::MeshInstance3D* body_mi, const glm::vec4& chest);

} // namespace game::Art
