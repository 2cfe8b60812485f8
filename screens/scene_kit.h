#pragma once
// Small pieces the screens' 3D scenes share: lights placed and aimed in one call.
#include <string>
#include "platform/node3d.h"

namespace game::screen_kit {

plat::OmniLight3D* point_light(plat::Node3D* parent, const plat::vec3& pos, const plat::vec3& colour, float energy,
                               float range, const std::string& name = "");
// A spot light at `pos` aimed at `target` (y up); `angle_deg` is the cone's half angle.
plat::SpotLight3D* spot_light(plat::Node3D* parent, const plat::vec3& pos, const plat::vec3& target,
                              const plat::vec3& colour, float energy, float range, float angle_deg,
                              const std::string& name = "");
// A camera of that field of view and far plane at `eye`, looking at `target`.
plat::Camera3D* camera(plat::Node3D* parent, float fov, float far_z, const plat::vec3& eye, const plat::vec3& target,
                       const std::string& name = "Camera");

} // namespace game::screen_kit
