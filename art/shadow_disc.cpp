// Blob shadows draped on the island ground. Kept apart from the rest of the kit: it is the
// one piece that needs the island's height function.
#include <cmath>
#include "art/art.h"

namespace game::Art {

void shadow_disc(plat::MeshBuilder& st, const glm::vec3& center, float rx, float rz, float alpha, int seg,
                 float lift) {
    if (seg < 3) return;
    seg = std::min(seg, 4096);
    constexpr float kTau = 6.28318530717958647692f;
    const float fr[6] = {0.0f, 0.3f, 0.55f, 0.75f, 0.9f, 1.0f};
    const float op[6] = {1.0f, 0.94f, 0.74f, 0.46f, 0.2f, 0.0f};
    auto put = [&](float f, float t, float a) {
        const float x = center.x + std::cos(t) * rx * f, z = center.z + std::sin(t) * rz * f;
        st.set_color(glm::vec4(SHADOW_RGB, a));
        st.set_normal({0.0f, 1.0f, 0.0f});
        st.set_uv({0.0f, 0.0f});
        st.add_vertex({x, _island_h(x, z) + lift, z});
    };
    for (int b = 0; b < 5; ++b) {
        const float a0 = op[b] * alpha, a1 = op[b + 1] * alpha;
        for (int i = 0; i < seg; ++i) {
            const float t0 = kTau * float(i) / float(seg), t1 = kTau * float(i + 1) / float(seg);
            put(fr[b], t0, a0); put(fr[b + 1], t0, a1); put(fr[b + 1], t1, a1);
            put(fr[b], t0, a0); put(fr[b + 1], t1, a1); put(fr[b], t1, a0);
        }
    }
}

} // namespace game::Art
