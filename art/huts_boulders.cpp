// Timber huts and seven-sided boulders, drawn straight into the island's solid mesh.
#include <algorithm>
#include <cmath>
#include "art/island.h"
#include "platform/math.h"

namespace game::Art {
namespace {

constexpr float kTau = 6.28318530717959f;
using plat::rgb;
glm::vec4 scaled(const glm::vec4& c, float k) { return glm::vec4(glm::vec3(c) * k, c.a); }

} // namespace

// The ridge runs along z above cx, and the slopes climb from eave height y to y + rise.
void roof_gable(plat::MeshBuilder& st, float cx, float cz, float w, float d, float y, float rise,
                const glm::vec4& col) {
    const float hw = w * 0.5f, hd = d * 0.5f;
    glm::vec3 l0(cx - hw, y, cz - hd), l1(cx - hw, y, cz + hd), r0(cx + hw, y, cz - hd), r1(cx + hw, y, cz + hd);
    glm::vec3 k0(cx, y + rise, cz - hd), k1(cx, y + rise, cz + hd);
    // The slope normals are fixed unit vectors, not derived from rise; they are exact where rise
    // is 0.75 of the half width, such as 3 over 4, and approximate for other pitches.
    quad(st, l0, l1, k1, k0, glm::vec3(-0.6f, 0.8f, 0.0f), plat::lightened(col, 0.1f));
    quad(st, r0, k0, k1, r1, glm::vec3(0.6f, 0.8f, 0.0f), plat::darkened(col, 0.18f));
    // Repeating the last corner turns the quad into the gable triangle; its second half has no
    // area.
    quad(st, l0, k0, r0, r0, glm::vec3(0.0f, 0.0f, -1.0f), col);
    quad(st, l1, r1, k1, k1, glm::vec3(0.0f, 0.0f, 1.0f), plat::darkened(col, 0.1f));
}

// Parts are placed in the hut's own frame through box and slab: x and z from its centre, y from
// gy, front at +hd. The front wall is pieced together round a door and two windows, and the
// openings are then filled from behind. The single draw sets the wall shade, so the size of a hut
// does not change how much of rng is used.
void hut(plat::MeshBuilder& st, float hx, float hz, float gy, float w, float d, float h, const glm::vec4& wood,
         const glm::vec4& roof_col, plat::Rng& rng, std::vector<VertexRange>* no_shadow) {
    const glm::vec4 wall = plat::lightened(wood, 0.2f + U(rng, 0.0f, 0.14f));
    const glm::vec4 stone = rgb(0.4f, 0.38f, 0.34f), post = rgb(0.23f, 0.18f, 0.13f), trim = rgb(0.74f, 0.68f, 0.54f);
    const glm::vec4 frame = rgb(0.86f, 0.79f, 0.62f), glass = rgb(0.12f, 0.115f, 0.13f);
    const glm::vec4 inner = rgb(0.17f, 0.145f, 0.115f), floor_c = rgb(0.26f, 0.215f, 0.165f);
    const glm::vec4 leaf = rgb(0.34f, 0.285f, 0.215f), lintel_in = rgb(0.2f, 0.17f, 0.13f);
    const glm::vec4 back_door = rgb(0.12f, 0.1f, 0.08f), side_win = rgb(0.28f, 0.23f, 0.17f);
    const glm::vec4 shutter = rgb(0.37f, 0.3f, 0.21f), seam = rgb(0.16f, 0.13f, 0.1f), eave = rgb(0.19f, 0.15f, 0.11f);

    const float hw = w * 0.5f, hd = d * 0.5f;
    const float dw = std::min(1.5f, 0.32f * w), dh = std::min(2.2f, 0.72f * h);
    // Window centre height and offset. With w = 8 and h = 3, hw is 4, dw 1.5 and dh 2.16, so wy is
    // 1.53 and wox is 0.75 + 1.68 = 2.43.
    const float wy = dh * 0.5f + 0.45f, wox = dw * 0.5f + 0.42f * hw;
    const float zf = hd - 0.15f;
    // Rg is the ridge height that roof_gable reaches in the last call, and the chimney and ridge
    // beam rely on it; h = 3 gives r 1.26 and Rg 4.28.
    const float r = std::max(1.0f, 0.42f * h), Rg = h + 0.02f + r;
    auto box = [&](float X, float Y, float Z, float sx, float sy, float sz, const glm::vec4& c) {
        vbox(st, glm::vec3(hx + X, gy + Y, hz + Z), glm::vec3(sx, sy, sz), c);
    };
    auto slab = [&](float x0, float x1, float y0, float y1) {
        _wslab(st, hx + x0, hx + x1, gy + y0, gy + y1, hz + zf, 0.3f, wall);
    };

    box(0, h / 2, -hd + 0.15f, w, h, 0.3f, wall);
    box(-(hw - 0.15f), h / 2, 0, 0.3f, h, d, wall);
    box(hw - 0.15f, h / 2, 0, 0.3f, h, d, wall);
    // Half a window is 0.475 wide and 0.425 high, and the slabs stop there. For w = 8 the right
    // opening runs from 1.955 to 2.905. The outermost slabs have width only when w is above about
    // 3.65; below that the window would pass the corner.
    slab(-hw, -wox - 0.475f, 0, h);
    slab(-wox + 0.475f, -dw / 2, 0, h);
    slab(dw / 2, wox - 0.475f, 0, h);
    slab(wox + 0.475f, hw, 0, h);
    slab(-dw / 2, dw / 2, dh, h);
    for (float s : {-1.0f, 1.0f}) {
        slab(s * wox - 0.475f, s * wox + 0.475f, 0, wy - 0.425f);
        slab(s * wox - 0.475f, s * wox + 0.475f, wy + 0.425f, h);
    }
    box(0, h / 2, hd - 0.62f, w - 0.7f, h - 0.5f, 0.2f, inner);
    box(0, 0.06f, hd - 1.1f, w - 0.8f, 0.12f, 1.5f, floor_c);
    box(0, 0.55f * dh, hd - 0.48f, dw + 0.5f, 0.95f * dh, 0.14f, leaf);
    box(0, dh + 0.06f, hd - 0.48f, dw + 0.5f, 0.16f, 0.14f, lintel_in);
    box(0, dh + 0.1f, hd + 0.02f, dw + 0.34f, 0.18f, 0.22f, trim);
    for (float s : {-1.0f, 1.0f}) {
        float X = s * wox;
        box(X, wy, hd - 0.42f, 0.95f, 0.85f, 0.45f, glass);
        box(X - 0.545f, wy, hd + 0.05f, 0.14f, 1.13f, 0.16f, frame);
        box(X + 0.545f, wy, hd + 0.05f, 0.14f, 1.13f, 0.16f, frame);
        box(X, wy + 0.495f, hd + 0.05f, 1.23f, 0.14f, 0.16f, frame);
        box(X, wy - 0.495f, hd + 0.05f, 1.23f, 0.14f, 0.16f, frame);
        box(X, wy - 0.645f, hd + 0.12f, 1.44f, 0.14f, 0.38f, plat::lightened(frame, 0.08f));
        box(X, wy, hd - 0.01f, 0.05f, 0.85f, 0.06f, plat::darkened(frame, 0.1f));
        box(X, wy, hd - 0.01f, 0.95f, 0.05f, 0.06f, plat::darkened(frame, 0.1f));
    }
    box(0, 0.2f, -(hd - 0.02f), w + 0.2f, 0.4f, 0.34f, stone);
    box(0, 0.2f, hd - 0.02f, w + 0.2f, 0.4f, 0.34f, plat::darkened(stone, 0.06f));
    box(-(hw - 0.02f), 0.2f, 0, 0.34f, 0.4f, d + 0.2f, stone);
    box(hw - 0.02f, 0.2f, 0, 0.34f, 0.4f, d + 0.2f, plat::darkened(stone, 0.06f));
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f}) box(sx * (hw - 0.08f), h / 2, sz * (hd - 0.08f), 0.24f, h, 0.24f, post);
    const float bx = 0.34f * hw;
    box(bx, 1.35f, -hd + 0.1f, 0.98f, 1.9f, 0.22f, back_door);
    box(bx, 2.34f, -hd + 0.14f, 1.18f, 0.15f, 0.24f, trim);
    box(bx - 0.54f, 1.35f, -hd + 0.14f, 0.12f, 1.9f, 0.24f, trim);
    box(bx + 0.54f, 1.35f, -hd + 0.14f, 0.12f, 1.9f, 0.24f, trim);
    for (float s : {-1.0f, 1.0f}) {
        box(s * (hw - 0.02f), 0.6f * h, 0, 0.18f, 0.92f, 1.14f, side_win);
        box(s * (hw + 0.04f), 0.6f * h, -0.3f, 0.1f, 0.86f, 0.48f, shutter);
        box(s * (hw + 0.04f), 0.6f * h, 0.3f, 0.1f, 0.86f, 0.48f, shutter);
        box(s * (hw + 0.04f), 0.6f * h + 0.53f, 0, 0.22f, 0.13f, 1.36f, trim);
        box(s * (hw + 0.04f), 0.6f * h - 0.53f, 0, 0.26f, 0.13f, 1.36f, plat::darkened(trim, 0.08f));
    }
    // The stack starts 0.3 above the walls, hidden under the roof slope, and ends 0.3 above the
    // ridge: 3.3 to 4.58 for h = 3.
    box(0.52f * hw, (h + Rg) / 2 + 0.3f, -0.52f * hd, 0.6f, Rg - h, 0.6f, plat::darkened(stone, 0.14f));
    box(0.52f * hw, Rg + 0.34f, -0.52f * hd, 0.76f, 0.13f, 0.76f, plat::darkened(stone, 0.28f));
    box(0, h + 0.03f, -(hd - 0.04f), w + 0.16f, 0.16f, 0.3f, eave);
    box(0, h + 0.03f, hd - 0.04f, w + 0.16f, 0.16f, 0.3f, eave);
    box(-(hw - 0.04f), h + 0.03f, 0, 0.3f, 0.16f, d + 0.16f, eave);
    box(hw - 0.04f, h + 0.03f, 0, 0.3f, 0.16f, d + 0.16f, eave);
    box(0, Rg + 0.04f, 0, 0.34f, 0.13f, d + 1.8f, plat::darkened(roof_col, 0.3f));

    // Seam strips would share the wall's outer face; stand them 4 mm proud so they never flicker.
    const float proud = 0.004f;
    // For h = 3, n is 7 and c runs from 1 to 6; the last seam, at 2.92, is over the 2.88 limit and
    // is skipped, leaving five from 0.82 to 2.50.
    const int n = int(std::floor(h / 0.42f));
    const size_t seams_from = st.vertex_count();
    for (int c = 1; c <= n - 1; ++c) {
        float Y = 0.4f + 0.42f * c;
        if (Y > h - 0.12f) continue;
        box(0, Y, hd - 0.05f + proud, w - 0.06f, 0.05f, 0.1f, seam);
        box(0, Y, -(hd - 0.05f + proud), w - 0.06f, 0.05f, 0.1f, seam);
        box(hw - 0.05f + proud, Y, 0, 0.1f, 0.05f, d - 0.06f, seam);
        box(-(hw - 0.05f + proud), Y, 0, 0.1f, 0.05f, d - 0.06f, seam);
    }
    // The range covers the seams alone, ending at the current vertex count, so no other boxes may
    // be drawn inside the loop and the roof has to follow after this point. A hut too low for
    // seams adds no range.
    if (no_shadow && st.vertex_count() > seams_from) no_shadow->push_back({seams_from, st.vertex_count()});
    roof_gable(st, hx, hz, w + 1.7f, d + 1.7f, gy + h + 0.02f, r, roof_col);
}

// Three rings of seven points are drawn first, then joined by two bands of quads and a fan to the
// apex. The foot ring is sunk 0.22 below gy, which hides the lower edge on uneven ground.
void boulder(plat::MeshBuilder& st, float cx, float cz, float gy, float w, float h, float d, const glm::vec4& col,
             plat::Rng& rng) {
    constexpr int n = 7;
    const float ox = w * U(rng, -0.16f, 0.16f);
    const float oz = d * U(rng, -0.16f, 0.16f);
    glm::vec3 foot[n], mid[n], upper[n];
    for (int i = 0; i < n; ++i) {
        // Points lie about 0.90 radians apart and each strays by at most 0.22, so neighbours
        // cannot swap places and the sides do not cross.
        float a = kTau * i / n + U(rng, -0.22f, 0.22f);
        float ca = std::cos(a), sa = std::sin(a);
        float fx = U(rng, 0.92f, 1.16f), fz = U(rng, 0.92f, 1.16f);
        foot[i] = glm::vec3(cx + ca * (w / 2) * fx, gy - 0.22f, cz + sa * (d / 2) * fz);
        float mx = U(rng, 0.9f, 1.1f), my = U(rng, 0.3f, 0.44f), mz = U(rng, 0.9f, 1.1f);
        mid[i] = glm::vec3(cx + ca * (w / 2) * mx, gy + h * my, cz + sa * (d / 2) * mz);
        float ux = U(rng, 0.62f, 0.82f), uy = U(rng, 0.8f, 1.0f), uz = U(rng, 0.62f, 0.82f);
        upper[i] = glm::vec3(cx + ox + ca * (w / 2) * ux, gy + h * uy, cz + oz + sa * (d / 2) * uz);
    }
    const glm::vec4 foot_c(0.52f * col.r, 0.6f * col.g, 0.44f * col.b, col.a);
    const glm::vec3 apex(cx + ox, gy + 0.96f * h, cz + oz);
    const glm::vec4 cap = plat::lightened(col, 0.09f);
    for (int i = 0; i < n; ++i) {
        int j = (i + 1) % n;
        // Tones repeat in threes, but with seven sides the last and the first, which touch, both
        // take 0.8.
        float s = (i % 3 == 0) ? 0.8f : (i % 3 == 1 ? 0.95f : 1.1f);
        glm::vec4 c1 = scaled(col, s), c2 = scaled(col, s + 0.13f);
        c1.a = c2.a = col.a;
        vquad(st, foot[j], foot[i], mid[i], mid[j], foot_c, foot_c, c1, c1);
        vquad(st, mid[j], mid[i], upper[i], upper[j], c1, c1, c2, c2);
        glm::vec3 a = upper[j], b = upper[i];
        // One normal for the three corners keeps the cap faceted. A sliver with almost no area
        // falls back to straight up instead of dividing by zero.
        glm::vec3 nrm = glm::cross(b - a, apex - a);
        float l = glm::length(nrm);
        nrm = l > 1e-10f ? nrm / l : glm::vec3(0.0f, 1.0f, 0.0f);
        if (nrm.y < 0.0f) {
            nrm = -nrm;
            std::swap(a, b);  // keep the winding with the normal
        }
        st.set_normal(nrm);
        st.set_color(cap);
        st.add_vertex(a);
        st.add_vertex(b);
        st.add_vertex(apex);
    }
}

} // namespace game::Art
