// Small helpers for measuring and dressing avatar bodies.
#include <cmath>
#include "art/art.h"
#include "platform/image.h"
#include "platform/skeleton.h"

namespace game::Art {

// Picks the nearest entry without interpolating, so sorted_xs must be ascending. With 5 entries
// and p 0.9 the index is round(3.6) = 4, the last.
float _pct(const std::vector<float>& sorted_xs, float p) {
    const size_t n = sorted_xs.size();
    if (n == 0) return 0.0f;
    double idx = std::round(double(p) * double(n - 1));   // halves away from zero
    // A NaN p ends at the first entry, an infinite one at the end its sign points to.
    if (!std::isfinite(idx)) idx = p > 0 ? double(n - 1) : 0.0;
    idx = std::clamp(idx, 0.0, double(n - 1));
    return sorted_xs[size_t(idx)];
}

glm::mat4 rb_rest_global(const plat::Skeleton3D* skel, int bi) {
    if (!skel || bi < 0 || bi >= skel->get_bone_count()) return glm::mat4(1.0f);
    return skel->get_bone_global_pose(bi);
}

// The pattern repeats every 4 texels and 32 is a multiple of 4, so copies tile without a seam.
plat::TextureRef _weave_tex() {
    auto img = std::make_shared<plat::Image>(32, 32, 3);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            float v = 0.88f;
            if (x % 4 < 2) v += 0.05f;
            if (y % 4 < 2) v -= 0.04f;
            img->set_pixel(x, y, glm::vec4(v, v, v, 1.0f));
        }
    return plat::Texture::from_image(img, false, false, false);
}

} // namespace game::Art
