#pragma once
// A flat box look: fill, per-side border, per-corner radius and a soft drop shadow.
// Plain data; Canvas2D::style_box draws it. Sizes are canvas units, colours straight RGBA 0..1.
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace plat {

struct StyleBox {
    glm::vec4 fill{0, 0, 0, 0};
    glm::vec4 border_color{0, 0, 0, 0};
    float border[4] = {0, 0, 0, 0};   // left, top, right, bottom
    float radius[4] = {0, 0, 0, 0};   // top-left, top-right, bottom-right, bottom-left
    glm::vec4 shadow_color{0, 0, 0, 0};
    float shadow_size = 0;            // blur reach; 0 draws no shadow at all
    glm::vec2 shadow_offset{0, 0};
    bool draw_center = true;          // false leaves the inside empty (border ring only)

    void set_border(float w) { border[0] = border[1] = border[2] = border[3] = w; }
    void set_radius(float r) { radius[0] = radius[1] = radius[2] = radius[3] = r; }
};

} // namespace plat
