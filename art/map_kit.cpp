// Map kit: props written into a map's merged mesh, collision boxes and the ground tiles.
#include "art/maps.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include "platform/image.h"

namespace game::Art {

namespace {
constexpr float kTau = 6.28318530717958647692f;


// Blends alpha too and does not clamp t, so callers keep t within 0 to 1.
glm::vec4 mix4(const glm::vec4& a, const glm::vec4& b, float t) { return a + (b - a) * t; }

// One window pane just in front of a wall; corners follow vbox's order for that face.
void pane(plat::MeshBuilder& st, int face, float u, float y, float w0, const glm::vec4& col) {
    // face 0: -z wall at z = w0, 1: +z, 2: -x wall at x = w0, 3: +x; u is the along-wall centre.
    const float a = u - 0.525f, b = u + 0.525f, y1 = y + 1.35f;
    // Panes are 1.05 wide and 1.35 tall, with y as the lower edge. Opposite walls list a and b in
    // reverse order, so each pane is wound to face away from its building.
    switch (face) {
    case 0: quad(st, {b, y, w0}, {a, y, w0}, {a, y1, w0}, {b, y1, w0}, {0, 0, -1}, col); break;
    case 1: quad(st, {a, y, w0}, {b, y, w0}, {b, y1, w0}, {a, y1, w0}, {0, 0, 1}, col); break;
    case 2: quad(st, {w0, y, a}, {w0, y, b}, {w0, y1, b}, {w0, y1, a}, {-1, 0, 0}, col); break;
    default: quad(st, {w0, y, b}, {w0, y, a}, {w0, y1, a}, {w0, y1, b}, {1, 0, 0}, col); break;
    }
}

// About a third of the panes are lit. A lit pane takes two draws and a dark one takes one, so
// everything drawn later from the same generator depends on these outcomes.
glm::vec4 window_colour(plat::Rng& rng, const glm::vec4& base) {
    if (U(rng, 0, 1) < 0.34f) {
        glm::vec4 c = mix4(base, {1.0f, 0.82f, 0.48f, 1.0f}, U(rng, 0.35f, 1.0f));
        c.a = 1.0f;
        return c;
    }
    return DARK_PANE;
}
} // namespace

void ground_box(plat::MeshBuilder& st, float x, float z, const glm::vec3& size, const glm::vec4& col) {
    vbox(st, {x, size.y * 0.5f, z}, size, col);
}

MapRecord new_map(const std::string& name, float radius) {
    MapRecord rec;
    rec.node = std::make_unique<plat::Node3D>(name);
    // Taken while the record still owns the node; it keeps pointing there after node is handed to
    // a parent.
    rec.root = rec.node.get();
    rec.center = glm::vec3(0.0f);
    rec.radius = radius;
    return rec;
}

// For a building 10 wide, 12 high and 10 deep, floors is int(2.9) = 2 and both nx and nz are 3.
// That makes twelve panes a floor, 24 in all. Only x and z of the center are used: heights are
// counted from y = 0, so the building must stand on the ground.
int windows(plat::MeshBuilder& st, const glm::vec3& center, const glm::vec3& size, plat::Rng& rng,
            const glm::vec4& base_col) {
    // The negated test turns away NaN as well as zero and negative sizes.
    if (!(size.x > 0 && size.y > 0 && size.z > 0)) return 0;
    const glm::vec3 h = size * 0.5f;
    const int floors = int(std::max(1.0f, (size.y - 3.0f) / 3.1f));
    const int nx = int(std::max(1.0f, size.x / 2.7f));
    const int nz = int(std::max(1.0f, size.z / 2.7f));
    int count = 0;
    for (int f = 0; f < floors; ++f) {
        const float y = 2.2f + 3.1f * float(f);
        // Low buildings get no windows, although floors is at least one: at a height of 3 the
        // first row at 2.2 is already above the limit of 2.0.
        if (y > size.y - 1.0f) continue;
        for (int c = 0; c < nx; ++c) {
            const float x = center.x - h.x + 1.35f + float(c) * (size.x / float(nx));
            // Keeps the pane clear of the far corner. On a wall 2 wide the only column sits 1.35
            // in, past the limit of 1.3, so that wall stays blank.
            if (x > center.x + h.x - 0.7f) continue;
            // The 0.03 offset lifts the pane off the wall so the two do not tie in depth.
            pane(st, 0, x, y, center.z - h.z - 0.03f, window_colour(rng, base_col));
            pane(st, 1, x, y, center.z + h.z + 0.03f, window_colour(rng, base_col));
            count += 2;
        }
        for (int c = 0; c < nz; ++c) {
            const float z = center.z - h.z + 1.35f + float(c) * (size.z / float(nz));
            if (z > center.z + h.z - 0.7f) continue;
            pane(st, 2, z, y, center.x - h.x - 0.03f, window_colour(rng, base_col));
            pane(st, 3, z, y, center.x + h.x + 0.03f, window_colour(rng, base_col));
            count += 2;
        }
    }
    return count;
}

void palm(plat::MeshBuilder& st, const glm::vec3& pos, float hgt, plat::Rng& rng) {
    const glm::vec4 trunk{0.31f, 0.25f, 0.18f, 1.0f}, leaf{0.19f, 0.34f, 0.19f, 1.0f};
    for (int i = 0; i < 4; ++i) {
        const float t = float(i) / 4.0f, side = 0.34f * (1.0f - 0.45f * t);
        // Each box is a quarter of the height and centred an eighth above its start, so they stack
        // without gaps: a palm of 8 has centres at 1, 3, 5 and 7. The sine leans the trunk towards
        // +x, and the crown below uses the same curve at t = 1.
        vbox(st, pos + glm::vec3(0.35f * std::sin(1.4f * t), hgt * t + hgt / 8.0f, 0.0f), {side, hgt / 4.0f, side},
             trunk);
    }
    const glm::vec3 crown = pos + glm::vec3(0.35f * std::sin(1.4f), hgt, 0.0f);
    const glm::vec4 top = plat::lightened(leaf, 0.08f), under = plat::darkened(leaf, 0.15f);
    for (int k = 0; k < 7; ++k) {
        // Fronds are about 0.9 radians apart and the jitter is at most 0.2 each way, so neighbours
        // cannot change places.
        const float a = kTau * float(k) / 7.0f + U(rng, -0.2f, 0.2f);
        const glm::vec3 d{std::cos(a), 0.0f, std::sin(a)};
        const glm::vec3 tip = crown + 2.5f * d + glm::vec3(0.0f, -0.55f + U(rng, -0.2f, 0.2f), 0.0f);
        const glm::vec3 m = crown + 1.2f * d + glm::vec3(0.0f, 0.25f, 0.0f);
        const glm::vec3 w = 0.42f * glm::vec3(-d.z, 0.0f, d.x);
        glm::vec3 p0 = m - w, p1 = m + w;
        glm::vec3 n = glm::cross(p1 - p0, tip - p0);
        // Swapping the base corners reverses the winding, so the normal has to be negated with it.
        if (n.y < 0) { std::swap(p0, p1); n = -n; }
        n = glm::normalize(n);
        // The tip is given twice, which leaves quad's second triangle without area: a frond is a
        // single triangle.
        quad(st, p0, p1, tip, tip, n, top);
        // The underside sits a few millimetres lower so the two faces never fight for depth.
        const glm::vec3 dn{0.0f, -0.004f, 0.0f};
        quad(st, p0 + dn, tip + dn, p1 + dn, p1 + dn, -n, under);
    }
}

void vbox_turned(plat::MeshBuilder& st, const glm::vec3& center, const glm::vec3& size, float rot,
                 const glm::vec4& col) {
    const float c = std::cos(rot), s = std::sin(rot);
    auto turn = [&](const glm::vec3& v) { return glm::vec3(v.x * c - v.z * s, v.y, v.x * s + v.z * c); };
    const glm::vec3 h = size * 0.5f;
    // Takes corner signs of -1 or 1. The half extents are applied before the turn; scaling
    // afterwards would skew a box that is not square.
    auto P = [&](float x, float y, float z) { return center + turn({x * h.x, y * h.y, z * h.z}); };
    quad(st, P(-1, 1, 1), P(1, 1, 1), P(1, 1, -1), P(-1, 1, -1), {0, 1, 0}, plat::lightened(col, 0.06f));
    quad(st, P(-1, -1, -1), P(1, -1, -1), P(1, -1, 1), P(-1, -1, 1), {0, -1, 0}, plat::darkened(col, 0.35f));
    // Wall normals are turned along with the corners. The top and bottom ones lie on the axis and
    // need no turn.
    quad(st, P(-1, -1, 1), P(1, -1, 1), P(1, 1, 1), P(-1, 1, 1), turn({0, 0, 1}), col);
    quad(st, P(1, -1, -1), P(-1, -1, -1), P(-1, 1, -1), P(1, 1, -1), turn({0, 0, -1}), plat::darkened(col, 0.12f));
    quad(st, P(1, -1, 1), P(1, -1, -1), P(1, 1, -1), P(1, 1, 1), turn({1, 0, 0}), plat::darkened(col, 0.06f));
    quad(st, P(-1, -1, -1), P(-1, -1, 1), P(-1, 1, 1), P(-1, 1, -1), turn({-1, 0, 0}), plat::darkened(col, 0.06f));
}

void car(plat::MeshBuilder& st, const glm::vec3& pos, float rot, const glm::vec4& col) {
    const float c = std::cos(rot), s = std::sin(rot);
    auto part = [&](const glm::vec3& off, const glm::vec3& size, const glm::vec4& colour) {
        // The same rotation as in vbox_turned, here applied to the part's offset. The two must
        // stay alike, or the parts would drift off the body as the car turns.
        const glm::vec3 o{off.x * c - off.z * s, off.y, off.x * s + off.z * c};
        vbox_turned(st, pos + o, size, rot, colour);
    };
    const glm::vec4 body{col.r, col.g, col.b, 1.0f};
    part({0.0f, 0.62f, 0.0f}, {4.1f, 0.75f, 1.9f}, body);
    part({-0.15f, 1.24f, 0.0f}, {2.3f, 0.62f, 1.78f}, {0.13f, 0.17f, 0.21f, 1.0f});
    // Slightly longer and wider than the body, so its sides stand proud instead of sharing a plane
    // with it.
    part({0.0f, 0.96f, 0.0f}, {4.2f, 0.18f, 1.95f}, plat::darkened(body, 0.25f));
    const glm::vec4 tyre{0.07f, 0.07f, 0.08f, 1.0f};
    // Wheel centres are at 0.34 with a height of 0.68, so the tyres touch the ground exactly at
    // pos.y.
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f}) part({1.35f * sx, 0.34f, 0.95f * sz}, {0.7f, 0.68f, 0.28f}, tyre);
}

void crate(plat::MeshBuilder& st, const glm::vec3& pos, float s, const glm::vec4& col) {
    const glm::vec3 c = pos + glm::vec3(0.0f, s * 0.5f, 0.0f);
    vbox(st, c, glm::vec3(s), col);
    // Two percent wider than the crate, so the band stands out by a hundredth of s on each side.
    vbox(st, c, {1.02f * s, 0.08f * s, 1.02f * s}, plat::lightened(col, 0.18f));
}

plat::StaticBody3D* prop_body(plat::Node3D* parent, const glm::vec3& center, const glm::vec3& size) {
    if (!parent) return nullptr;
    auto* b = parent->add<plat::StaticBody3D>("Prop");
    b->set_position(center);
    // The box stores half extents: a size of 4, 2, 6 becomes 2, 1, 3.
    b->boxes.push_back(plat::CollisionBox{glm::mat4(1.0f), size * 0.5f});
    return b;
}

plat::TextureRef grass_tile(int size, uint64_t seed_val) {
    size = std::clamp(size, 1, 4096);
    plat::Rng rng(seed_val);
    struct Wave { float kx, ky, ph, amp; };
    std::vector<Wave> waves;
    const float bands[5][3] = {{3, 18, 1.0f}, {6, 20, 0.8f}, {12, 24, 0.55f}, {24, 24, 0.35f}, {48, 20, 0.22f}};
    for (const auto& b : bands) {
        for (int i = 0; i < int(b[1]); ++i) {
            const float th = U(rng, 0.0f, kTau);
            // Whole wave numbers make every wave complete full cycles across the tile, so opposite
            // edges match when it repeats. A fraction here would show as a seam.
            const float kx = std::round(b[0] * std::cos(th)), ky = std::round(b[0] * std::sin(th));
            const float ph = U(rng, 0.0f, kTau);
            waves.push_back({kx, ky, ph, b[2]});
        }
    }
    auto img = std::make_shared<plat::Image>(size, size, 3);
    const glm::vec3 lo{0.21f, 0.26f, 0.11f}, hi{0.38f, 0.44f, 0.17f}, dry{0.57f, 0.56f, 0.29f};
    uint8_t* px = img->data();
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = kTau * float(x) / float(size), v = kTau * float(y) / float(size);
            float sum = 0.0f;
            // Sums 106 waves for each pixel, so the cost grows with the square of size.
            for (const Wave& w : waves) sum += w.amp * std::sin(w.kx * u + w.ky * v + w.ph);
            // Maps a sum of -3.4 to 0, 0 to 0.5 and 3.4 to 1, cutting off what lies beyond.
            const float t = std::clamp(sum / 3.4f * 0.5f + 0.5f, 0.0f, 1.0f);
            glm::vec3 c = lo + (hi - lo) * t;
            // The dry tint starts from nothing at 0.62, so there is no visible edge, and reaches
            // 80 percent at t = 1. At t = 0.81 it is 40 percent.
            if (t > 0.62f) c = c + (dry - c) * ((t - 0.62f) / 0.38f * 0.8f);
            uint8_t* p = px + (size_t(y) * size + x) * 3;
            for (int k = 0; k < 3; ++k) p[k] = uint8_t(std::lround(std::clamp(c[k], 0.0f, 1.0f) * 255.0f));
        }
    }
    auto tex = plat::Texture::from_image(img, true, true, true);
    tex->srgb = false; // read as data: the ground shader's luminance constants apply to stored values
    return tex;
}

plat::TextureRef paving_tile(int size, uint64_t seed_val) {
    // The lower bound of 4 keeps the slab width c at one or more; the divisions by c below rely on
    // it.
    size = std::clamp(size, 4, 4096);
    plat::Rng rng(seed_val);
    const int c = size / 4, joint = 3;
    float bright[16];
    for (float& b : bright) b = U(rng, 0.3f, 0.44f);
    auto img = std::make_shared<plat::Image>(size, size, 3);
    uint8_t* px = img->data();
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // The remainder by 4 matters when size is not a multiple of four. At 130, c is 32 and
            // x = 128 would give column 4; it wraps to 0, keeping the index inside bright.
            const int col = (x / c) % 4, row = (y / c) % 4, lx = x % c, ly = y % c;
            float v = bright[row * 4 + col];
            // Joints lie only on the low x and low y edges of a slab; the next slab, or the next
            // repeat of the tile, supplies the other two.
            if (lx < joint || ly < joint) {
                v = 0.19f + U(rng, -0.012f, 0.012f);
            } else {
                v += U(rng, -0.03f, 0.03f);
                // Distance to the nearest edge of the slab face. Brightness rises with it over six
                // pixels, so e = 3 adds half of 0.045.
                const int e = std::min({lx - joint, c - 1 - lx, ly - joint, c - 1 - ly});
                v += std::clamp(float(e) / 6.0f, 0.0f, 1.0f) * 0.045f;
            }
            v = std::clamp(v, 0.0f, 1.0f);
            uint8_t* p = px + (size_t(y) * size + x) * 3;
            p[0] = uint8_t(std::lround(v * 255.0f));
            p[1] = uint8_t(std::lround(0.985f * v * 255.0f));
            p[2] = uint8_t(std::lround(0.96f * v * 255.0f));
        }
    }
    auto tex = plat::Texture::from_image(img, false, true, false);
    tex->srgb = false;
    return tex;
}

// Measures on the ground plane and ignores height. The point must be at least 26 from (0, 48) and
// 14 from (0, 20) in x and z; the origin, at 48 and 20, passes.
bool _clear_of_landing(const glm::vec3& p) {
    const float a = std::hypot(p.x - 0.0f, p.z - 48.0f), b = std::hypot(p.x, p.z - 20.0f);
    // NaN compares false on both, so a non-finite point is never called clear.
    return a >= 26.0f && b >= 14.0f;
}

bool _in_footprints(const std::vector<PropRect>& rects, const glm::vec3& p, float margin) {
    for (const PropRect& r : rects) {
        // The rectangle's y axis holds world z. Edges count as inside: a footprint from x = 10
        // with extent 4 and margin 1 covers 9 to 15.
        if (p.x >= r.rect.position.x - margin && p.x <= r.rect.position.x + r.rect.size.x + margin &&
            p.z >= r.rect.position.y - margin && p.z <= r.rect.position.y + r.rect.size.y + margin)
            return true;
    }
    return false;
}

void layers_top_down(plat::Surface& s) {
    if (s.indices.empty()) {
        // A surface without indices gets the plain running order first, rounded down to whole
        // triangles, because only indices are reordered and vertices stay where they are.
        s.indices.resize(s.positions.size() / 3 * 3);
        for (size_t i = 0; i < s.indices.size(); ++i) s.indices[i] = uint32_t(i);
    }
    const size_t n = s.indices.size() / 3;
    auto height = [&](size_t t) {
        float y = 0.0f;
        // Uses at(), so an index beyond the positions throws instead of reading outside the array.
        for (size_t k = 0; k < 3; ++k) y += s.positions.at(s.indices[3 * t + k]).y;
        return y / 3.0f;
    };
    std::vector<size_t> order(n);
    std::vector<float> h(n);
    for (size_t t = 0; t < n; ++t) {
        order[t] = t;
        h[t] = height(t);
    }
    // Stability keeps the built order within a layer: heights 0.02, 0.05, 0.02 give triangles 1,
    // 0, 2.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return h[a] > h[b]; });
    std::vector<uint32_t> out;
    out.reserve(n * 3);
    for (size_t t : order)
        for (size_t k = 0; k < 3; ++k) out.push_back(s.indices[3 * t + k]);
    s.indices = std::move(out);
}

plat::MeshInstance3D* paving_of(plat::Object* map_root) {
    if (!map_root) return nullptr;
    for (const char* name : {"CityGround", "DesertGround"})
        if (auto* g = map_root->find<plat::MeshInstance3D>(name)) return g;
    return nullptr;
}

// Changes the mesh itself, so any other instance that shares it is reordered too.
void set_paving_top_down(plat::MeshInstance3D& ground, bool top_down) {
    if (!ground.mesh) return;
    using Orders = std::vector<std::vector<uint32_t>>;
    std::vector<plat::Surface>& surfaces = ground.mesh->surfaces;
    // The first call saves the indices before anything is sorted; later calls must not overwrite
    // them, or the built order would be lost.
    if (!ground.meta_as<Orders>("built_order")) {
        Orders built;
        for (const plat::Surface& su : surfaces) built.push_back(su.indices);
        ground.set_meta("built_order", built);
    }
    const Orders& built = *ground.meta_as<Orders>("built_order");
    // If surfaces were added or removed since the order was saved, the lists no longer pair up and
    // the mesh is left as it is.
    if (built.size() != surfaces.size()) return;
    for (size_t i = 0; i < surfaces.size(); ++i) {
        // Each call starts again from the saved order, so repeated calls and switching back and
        // forth give the same result.
        surfaces[i].indices = built[i];
        if (top_down) layers_top_down(surfaces[i]);
    }
    ground.mesh->mark_dirty();
}

} // namespace game::Art
