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

// In build order: whole torso, chest band, shoulder piece, mirrored shoulder piece.
const std::array<ArmourLayerSpec, 4>& armour_layer_specs();

// Cuts one layer in armour colour times its shade, mirrors it when the spec says so, adds it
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
