/*
 * Creates lights and cameras for a 3D scene, one call each: the new node is added under the given
 * parent, placed, filled in and returned for further changes, such as a light mask or making a
 * camera current.
 */
#include "screens/scene_kit.h"

namespace game::screen_kit {

using namespace plat;

OmniLight3D* point_light(Node3D* parent, const vec3& pos, const vec3& colour, float energy, float range,
                         const std::string& name) {
    auto* l = parent->add<OmniLight3D>(name);
    l->set_position(pos);
    l->light.color = colour;
    l->light.energy = energy;
    l->light.range = range;
    return l;
}

SpotLight3D* spot_light(Node3D* parent, const vec3& pos, const vec3& target, const vec3& colour, float energy,
                        float range, float angle_deg, const std::string& name) {
    auto* l = parent->add<SpotLight3D>(name);
    // Places and aims in one step. The target must differ from the position, or there is no
    // direction to aim along.
    l->look_at_from_position(pos, target);
    l->light.color = colour;
    l->light.energy = energy;
    l->light.range = range;
    l->light.spot_angle_deg = angle_deg;
    return l;
}

Camera3D* camera(Node3D* parent, float fov, float far_z, const vec3& eye, const vec3& target, const std::string& name) {
    auto* c = parent->add<Camera3D>(name);
    c->fov = fov;
    c->far_z = far_z;
    c->look_at_from_position(eye, target);
    return c;
}

} // namespace game::screen_kit
