// The island map: terrain drawn on the collision grid's own triangles, the sea, props and palms.
#include <algorithm>
#include <cmath>
#include "art/island.h"
#include "platform/math.h"
#include "platform/strfmt.h"

namespace game::Art {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTau = 2.0f * kPi;
constexpr float kSeaExtent = 620.0f;
constexpr int kSeaCells = 52;
constexpr float kSeaMargin = 14.0f;
constexpr float kSeaY = -0.06f;

using plat::rgb;
const glm::vec4 SAND = rgb(0.82f, 0.75f, 0.58f);
const glm::vec4 WET_SAND = rgb(0.62f, 0.58f, 0.45f);
const glm::vec4 TURF = rgb(0.3f, 0.42f, 0.24f);
const glm::vec4 ROCK = rgb(0.41f, 0.39f, 0.37f);
const glm::vec4 ROCK2 = rgb(0.33f, 0.31f, 0.3f);
const glm::vec4 WOOD = rgb(0.42f, 0.3f, 0.18f);

glm::vec4 mixc(const glm::vec4& a, const glm::vec4& b, float t) { return a + (b - a) * t; }

// How far a point lies beyond the coast (negative inland).
float beyond_coast(float x, float z) { return std::sqrt(x * x + z * z) - _coast_r(std::atan2(z, x)); }

// Drawn terrain: every height-field cell near or inside the coast, cut along the collision
// shape's own diagonal so the drawn triangles and the collision surface are the same planes.
// Seed-independent, so it is built once and copied into each island.
const plat::Surface& terrain_surface() {
    static const plat::Surface surf = [] {
        static_assert(plat::kHeightfieldDiagonal == plat::HeightfieldDiagonal::XPlusToZPlus,
                      "terrain cells follow the height field's cut");
        const int W = ISL_GRID_W, H = ISL_GRID_HALF;
        const std::vector<float>& hd = island_grid_heights();
        std::vector<float> beyond(size_t(W) * W);
        parallel_rows(W, [&](int iz) {
            for (int ix = 0; ix < W; ++ix) beyond[size_t(iz) * W + ix] = beyond_coast(float(ix - H), float(iz - H));
        });
        // Past 1.5 m beyond the coast the floor lies well under the sea sheet, which hides it.
        auto drawn = [&](int ix, int iz) {
            float m = std::min({beyond[size_t(iz) * W + ix], beyond[size_t(iz) * W + ix + 1],
                                beyond[size_t(iz + 1) * W + ix], beyond[size_t(iz + 1) * W + ix + 1]});
            return m < 1.5f;
        };
        plat::Surface s;
        std::vector<int> vid(size_t(W) * W, -1);
        auto vert = [&](int ix, int iz) -> uint32_t {
            int& id = vid[size_t(iz) * W + ix];
            if (id < 0) {
                id = int(s.positions.size());
                glm::vec3 p(float(ix - H), hd[size_t(iz) * W + ix], float(iz - H));
                s.positions.push_back(p);
            }
            return uint32_t(id);
        };
        for (int iz = 0; iz < W - 1; ++iz)
            for (int ix = 0; ix < W - 1; ++ix) {
                if (!drawn(ix, iz)) continue;
                uint32_t v00 = vert(ix, iz), v10 = vert(ix + 1, iz), v01 = vert(ix, iz + 1), v11 = vert(ix + 1, iz + 1);
                // (i, j), (i, j+1), (i+1, j) and (i+1, j), (i, j+1), (i+1, j+1): both face up.
                s.indices.insert(s.indices.end(), {v00, v01, v10, v10, v01, v11});
            }
        const int nv = int(s.positions.size());
        s.normals.resize(size_t(nv));
        s.colors.resize(size_t(nv));
        constexpr int kRow = 256;
        parallel_rows((nv + kRow - 1) / kRow, [&](int row) {
            for (int i = row * kRow; i < std::min(nv, (row + 1) * kRow); ++i) {
                s.normals[size_t(i)] = _isl_normal(s.positions[size_t(i)].x, s.positions[size_t(i)].z);
                s.colors[size_t(i)] = _isl_col(s.positions[size_t(i)]);
            }
        });
        s.name = "terrain";
        s.height_field = true;
        return s;
    }();
    return surf;
}

// The terrain at half the resolution, for its pieces far from the camera: every second
// sample of the same grid, so where both are drawn they meet in the same heights and colours.
// (Not sunk under it: low ground inside the coast would then meet the sea sheet beneath.)
const plat::Surface& terrain_far_surface() {
    static const plat::Surface surf = [] {
        constexpr int kStep = 2;
        const int W = ISL_GRID_W, H = ISL_GRID_HALF, N = (W - 1) / kStep + 1;
        const std::vector<float>& hd = island_grid_heights();
        // A coarse cell is drawn when any full-resolution cell under it is.
        const plat::Surface& fine = terrain_surface();
        std::vector<char> drawn(size_t(N) * N, 0);
        for (size_t i = 0; i + 2 < fine.indices.size(); i += 3) {
            const glm::vec3& p = fine.positions[fine.indices[i]];
            int cx = std::clamp(int(p.x + float(H)) / kStep, 0, N - 2), cz = std::clamp(int(p.z + float(H)) / kStep, 0, N - 2);
            drawn[size_t(cz) * N + cx] = 1;
        }
        plat::Surface s;
        std::vector<int> vid(size_t(N) * N, -1);
        auto vert = [&](int cx, int cz) -> uint32_t {
            int& id = vid[size_t(cz) * N + cx];
            if (id < 0) {
                id = int(s.positions.size());
                const int ix = cx * kStep, iz = cz * kStep;
                const glm::vec3 p(float(ix - H), hd[size_t(iz) * W + ix], float(iz - H));
                s.positions.push_back(p);
                s.normals.push_back(_isl_normal(p.x, p.z));
                s.colors.push_back(_isl_col(p));
            }
            return uint32_t(id);
        };
        for (int cz = 0; cz < N - 1; ++cz)
            for (int cx = 0; cx < N - 1; ++cx) {
                if (!drawn[size_t(cz) * N + cx]) continue;
                uint32_t v00 = vert(cx, cz), v10 = vert(cx + 1, cz), v01 = vert(cx, cz + 1), v11 = vert(cx + 1, cz + 1);
                s.indices.insert(s.indices.end(), {v00, v01, v10, v10, v01, v11});
            }
        s.name = "terrain_far";
        s.height_field = true;
        return s;
    }();
    return surf;
}

// Sea cell kept unless every corner lies inside the coast by the margin: a cell kept by its
// centre alone left open water where the coast curves away between corners.
bool sea_cell_needed(float x0, float z0, float x1, float z1) {
    const float xs[2] = {x0, x1}, zs[2] = {z0, z1};
    for (float x : xs)
        for (float z : zs)
            if (beyond_coast(x, z) > -kSeaMargin) return true;
    return false;
}

bool in_rect_grown(const plat::Rect2& r, float x, float z, float g) {
    return x >= r.position.x - g && x <= r.position.x + r.size.x + g && z >= r.position.y - g &&
           z <= r.position.y + r.size.y + g;
}

} // namespace

glm::vec4 _isl_col(const glm::vec3& p) {
    const float r = std::sqrt(p.x * p.x + p.z * p.z);
    const float cr = _coast_r(std::atan2(p.z, p.x));
    glm::vec4 c = TURF;
    glm::vec4 rock = mixc(ROCK, ROCK2, 0.5f + 0.5f * std::sin(0.3f * p.x) * std::cos(0.27f * p.z));
    c = mixc(c, rock, glm::smoothstep(0.35f, 0.85f, _isl_slope(p.x, p.z)));
    c = mixc(c, SAND, glm::smoothstep(cr - 17.0f, cr - 3.0f, r));
    c = mixc(c, WET_SAND, glm::smoothstep(cr - 1.5f, cr + 1.0f, r));
    return c;
}

void _water_quad(plat::MeshBuilder& st, const WaterCorner& a, const WaterCorner& b, const WaterCorner& c,
                 const WaterCorner& d) {
    st.set_color(glm::vec4(1.0f));
    st.set_normal(glm::vec3(0.0f, 1.0f, 0.0f));
    st.set_uv(glm::vec2(0.0f));
    const WaterCorner* k[6] = {&a, &b, &c, &a, &c, &d};
    // The corner value would ride in a second uv set; our surfaces have one, and the sea
    // shader reads none, so it stays in the value only.
    for (const WaterCorner* w : k) st.add_vertex(w->first);
}

MapRecord build_island(int seed_val, float layers) {
    plat::Rng rng{static_cast<uint64_t>(static_cast<int64_t>(seed_val))};

    MapRecord rec = new_map("Island", 150.0f);
    plat::Node3D* root = rec.node.get();

    // Collision first: everything placed below stands on the grid it makes.
    TerrainGrid grid;
    grid.hd = island_grid_heights();
    grid.half = ISL_GRID_HALF;
    grid.hw = ISL_GRID_W;
    auto* body = root->add<plat::StaticBody3D>("TerrainBody");
    body->height.width = ISL_GRID_W;
    body->height.depth = ISL_GRID_W;
    body->height.heights = grid.hd;
    auto gh = [&grid](float x, float z) { return ground_h(grid, x, z); };

    const IslandRingSet rings = island_rings();
    auto table_r = [&](float a) {
        int i = int(std::lround(a * SEG_TERRAIN / kTau)) % SEG_TERRAIN;
        if (i < 0) i += SEG_TERRAIN;
        return rings.crs[size_t(i)];
    };

    plat::MeshBuilder st, shadows, shadows_far, fol, sea;
    st.begin();
    shadows.begin();
    shadows_far.begin();
    fol.begin();
    sea.begin();

    // Sea sheet. Each line of corners from its own number, so neighbouring cells meet at the
    // very same corners: no hairline gaps, and the corners merge when the sheet is indexed.
    const float cell = 2.0f * kSeaExtent / kSeaCells;
    auto line = [&](int k) { return -kSeaExtent + cell * float(k); };
    for (int j = 0; j < kSeaCells; ++j)
        for (int i = 0; i < kSeaCells; ++i) {
            const float x0 = line(i), x1 = line(i + 1), z0 = line(j), z1 = line(j + 1);
            if (!sea_cell_needed(x0, z0, x1, z1)) continue;
            _water_quad(sea, {{x0, kSeaY, z1}, 0.0f}, {{x1, kSeaY, z1}, 0.0f}, {{x1, kSeaY, z0}, 0.0f},
                        {{x0, kSeaY, z0}, 0.0f});
        }

    // Hills keep their footprints (spawn avoidance reads them); the height field alone gives
    // them collision, since boxes over the flattened plain stood as invisible walls.
    for (const auto& hl : ISL_HILLS) {
        if (!_clear_of_landing(glm::vec3(hl.x, 0.0f, hl.z))) continue;
        float s = 1.1f * hl.r;
        rec.rects.push_back({plat::Rect2{{hl.x - s / 2, hl.z - s / 2}, {s, s}}, hl.h});
    }
    const size_t first_solid_rect = rec.rects.size();

    for (int i = 0; i < 30; ++i) {
        float a = kTau * U(rng, 0.0f, 1.0f);
        float dist = U(rng, 14.0f, 0.95f * table_r(a));
        float w = U(rng, 2.2f, 6.0f);
        float h = U(rng, 1.8f, 5.0f);
        float x = std::cos(a) * dist, z = std::sin(a) * dist;
        float gy = gh(x, z);
        float depth = w * U(rng, 0.7f, 1.3f);
        glm::vec4 col = mixc(ROCK, ROCK2, U(rng, 0.0f, 1.0f));
        plat::Rng brng(uint64_t(9000 + i));
        boulder(st, x, z, gy, w, h, depth, col, brng);
        rec.rects.push_back({plat::Rect2{{x - w / 2, z - w / 2}, {w, w}}, gy + h});
        prop_body(root, glm::vec3(x, gy + 0.4f * h, z), glm::vec3(0.8f * w, h, 0.8f * depth));
    }

    std::vector<VertexRange> no_shadow;  // the huts' wall seams
    for (int i = 0; i < 11; ++i) {
        float a = kTau * i / 11.0f + U(rng, -0.2f, 0.2f);
        float dist = U(rng, 20.0f, std::min(62.0f, 0.72f * table_r(a)));
        float x = std::cos(a) * dist, z = std::sin(a) * dist;
        if (!_clear_of_landing(glm::vec3(x, 0.0f, z))) continue;
        float w = U(rng, 6.5f, 9.5f);
        float d = U(rng, 6.0f, 8.5f);
        float h = U(rng, 3.4f, 4.6f);
        float gy = gh(x, z), ymin = gy;
        for (float sx : {-1.0f, 1.0f})
            for (float sz : {-1.0f, 1.0f}) {
                float g = gh(x + sx * (w + 0.8f) / 2, z + sz * (d + 0.8f) / 2);
                gy = std::max(gy, g);
                ymin = std::min(ymin, g);
            }
        glm::vec4 roof = U(rng, 0.0f, 1.0f) < 0.6f ? rgb(0.34f, 0.32f, 0.29f) : rgb(0.27f, 0.26f, 0.24f);
        hut(st, x, z, gy, w, d, h, WOOD, roof, rng, &no_shadow);
        rec.rects.push_back({plat::Rect2{{x - w / 2, z - d / 2}, {w, d}}, gy + h});
        shadow_disc(shadows, glm::vec3(x, gy, z), 0.74f * w, 0.74f * d, 0.22f, 40);
        shadow_disc(shadows_far, glm::vec3(x, gy, z), 0.74f * w, 0.74f * d, 0.22f, 12);
        float pb = ymin - 0.3f, pt = gy + 0.06f;
        vbox(st, glm::vec3(x, (pb + pt) / 2, z), glm::vec3(w + 0.7f, pt - pb, d + 0.7f), plat::darkened(ROCK, 0.1f));
        auto* hb = root->add<plat::StaticBody3D>("");
        hb->set_position(glm::vec3(x, gy + h / 2, z));
        hb->boxes.push_back(plat::CollisionBox{glm::mat4(1.0f), glm::vec3(w, h + 0.4f, d) * 0.5f});
    }

    {
        const float la = 0.55f, lr = 108.0f;
        const float lx = std::cos(la) * lr, lz = std::sin(la) * lr, ly = gh(lx, lz);
        struct Part { glm::vec3 size; float cy; glm::vec4 col; };
        const Part parts[] = {
            {{14, 2, 14}, 1.0f, ROCK},
            {{7, 16, 7}, 9.0f, rgb(0.86f, 0.84f, 0.8f)},
            {{5.4f, 1.2f, 5.4f}, 17.4f, rgb(0.72f, 0.16f, 0.14f)},
            {{4, 3, 4}, 19.6f, rgb(1.0f, 0.92f, 0.62f)},
            {{4.6f, 1, 4.6f}, 21.6f, rgb(0.72f, 0.16f, 0.14f)},
        };
        for (const Part& p : parts) vbox(st, glm::vec3(lx, ly + p.cy, lz), p.size, p.col);
        rec.rects.push_back({plat::Rect2{{lx - 3.5f, lz - 3.5f}, {7, 7}}, ly + 17.0f});
        // The tower's body reaches down into the ground: the terrain falls away from the cape,
        // and a body starting 1 m up (where the tower stands on its base) leaves a gap under
        // its edges that a player walks through.
        prop_body(root, glm::vec3(lx, ly + 8.0f, lz), glm::vec3(7, 18, 7));
    }

    {
        const float pz = 8.0f, top = 0.9f;
        float x0 = 90.0f;
        while (x0 < 150.0f && gh(x0, pz) > 0.3f) x0 += 0.5f;
        const glm::vec4 plank = rgb(0.5f, 0.38f, 0.24f), pile = rgb(0.34f, 0.26f, 0.16f);
        const float g0 = gh(x0 - 4.0f, pz);
        for (int s = 1; s <= 4; ++s) {
            float t = g0 + (top - g0) * s / 4.0f;
            glm::vec3 c(x0 - 4.5f + s, t - 0.09f, pz), sz(1.0f, 0.18f, 6.0f);
            vbox(st, c, sz, plank);
            prop_body(root, c, sz);
        }
        for (int i = 0; i <= 10; ++i) vbox(st, glm::vec3(x0 + 3.2f * i, top - 0.11f, pz), glm::vec3(3.2f, 0.22f, 6.0f), plank);
        prop_body(root, glm::vec3(x0 + 16.0f, top - 0.11f, pz), glm::vec3(35.2f, 0.22f, 6.0f));
        const float under = 0.68f;
        for (int i = 0; i <= 10; i += 2)
            for (float side : {-2.4f, 2.4f}) {
                float px = x0 + 3.2f * i, z = pz + side;
                float bot = std::min(gh(px, z), under - 0.4f);
                vbox(st, glm::vec3(px, (bot + under) / 2, z), glm::vec3(0.3f, under - bot, 0.3f), pile);
            }
        const float xs = x0 - 1.6f, xe = x0 + 33.6f, xm = (xs + xe) / 2, len = xe - xs;
        const glm::vec4 rail_lo = rgb(0.4f, 0.3f, 0.18f), rail_hi = rgb(0.44f, 0.33f, 0.2f);
        for (float side : {-2.85f, 2.85f}) {
            float z = pz + side;
            vbox(st, glm::vec3(xm, top + 0.45f, z), glm::vec3(len, 0.1f, 0.12f), rail_lo);
            vbox(st, glm::vec3(xm, top + 0.85f, z), glm::vec3(len, 0.1f, 0.12f), rail_hi);
            for (int i = 0; i <= 10; i += 2)
                vbox(st, glm::vec3(x0 + 3.2f * i, top + 0.5f, z), glm::vec3(0.14f, 1.0f, 0.14f), pile);
            prop_body(root, glm::vec3(xm, top + 0.5f, z), glm::vec3(35.2f, 1.05f, 0.14f));
        }
        vbox(st, glm::vec3(xe, top + 0.45f, pz), glm::vec3(0.12f, 0.1f, 6.0f), rail_lo);
        vbox(st, glm::vec3(xe, top + 0.85f, pz), glm::vec3(0.12f, 0.1f, 6.0f), rail_hi);
        prop_body(root, glm::vec3(xe, top + 0.5f, pz), glm::vec3(0.16f, 1.05f, 6.0f));
    }

    // The fix-up move is kept only onto open land: inside the coast, off huts, rocks and the lighthouse.
    auto palm_spot_clear = [&](float x, float z) {
        float r = std::sqrt(x * x + z * z);
        if (!(r <= 0.9f * _coast_r(std::atan2(z, x)))) return false;
        for (size_t k = first_solid_rect; k < rec.rects.size(); ++k)
            if (in_rect_grown(rec.rects[k].rect, x, z, 1.0f)) return false;
        return true;
    };
    std::vector<size_t> palm_starts;
    for (int i = 0; i < 52; ++i) {
        float a = kTau * U(rng, 0.0f, 1.0f);
        float dist = U(rng, 10.0f, 0.9f * table_r(a));
        float x = std::cos(a) * dist, z = std::sin(a) * dist;
        if (!_clear_of_landing(glm::vec3(x, 0.0f, z))) continue;
        float h = U(rng, 5.5f, 9.5f);
        float gy = gh(x, z);
        float px = x, pz = z;
        if ((i == 0 || i == 2) && palm_spot_clear(x + 20.0f, z)) px = x + 20.0f;
        float py = gh(px, pz);
        palm_starts.push_back(st.vertex_count());
        palm2(st, fol, glm::vec3(px, py, pz), h, rng);
        plat::print_line("ISLANDPALM i=" + std::to_string(i) + " x=" + plat::str(plat::snapped(x, 0.01)) +
                         " z=" + plat::str(plat::snapped(z, 0.01)) + " h=" + plat::str(plat::snapped(h, 0.01)) +
                         " gy=" + plat::str(plat::snapped(gy, 0.01)));
        shadow_disc(shadows, glm::vec3(px, py, pz), 1.55f, 1.55f, 0.2f, 28);
        shadow_disc(shadows_far, glm::vec3(px, py, pz), 1.55f, 1.55f, 0.2f, 8);
    }

    for (int i = 0; i < 20; ++i) {
        float a = kTau * U(rng, 0.0f, 1.0f);
        float dist = U(rng, 12.0f, 0.85f * table_r(a));
        float s = U(rng, 0.8f, 1.4f);
        float x = std::cos(a) * dist, z = std::sin(a) * dist, g = gh(x, z);
        crate(st, glm::vec3(x, g, z), s, rgb(0.46f, 0.34f, 0.2f));
        prop_body(root, glm::vec3(x, g + s / 2, z), glm::vec3(s));
    }

    for (int i = 0; i < 28; ++i) {
        float a = kTau * i / 28.0f;
        float dist = U(rng, 16.0f, 56.0f);
        float x = std::cos(a) * dist, z = std::sin(a) * dist;
        rec.spawns.push_back(glm::vec3(x, gh(x, z) + 0.2f, z));
    }

    auto ground = map_material(glm::vec4(0.55f, 0.68f, 0.74f, 1.0f), 60.0f, 240.0f, "", grass_tile(), 0);
    ground->set_param("flat_n", 1.0f);
    ground->set_param("layers", layers);
    plat::print_line("GROUNDLAYERS " + plat::str(layers));

    // Shared corners merged: the GPU shades each quad corner once instead of up to twice.
    // Cheaper stand-ins for the shadow maps: coarse trunks and fronds; the terrain casts none.
    auto frond_shadow = frond_shadow_proxy(fol);
    auto frond_far = frond_stand_ins(fol);
    auto solid_shadow = trunk_shadow_proxy(st, palm_starts, no_shadow);
    auto solid_far = trunk_far_proxy(st, palm_starts);
    st.index();
    fol.index();
    shadows.index();
    shadows_far.index();
    sea.index();
    auto island_mesh = plat::mesh_from_surface(terrain_surface());
    // The terrain lies under everything and shadows nothing worth its triangles; the props
    // merged after it still cast (through the stand-in when there is one).
    if (!island_mesh->surfaces.empty()) island_mesh->surfaces[0].cast_shadow = false;
    st.commit(island_mesh);
    island_mesh->name = "IslandMesh";
    island_mesh->shadow_proxy = std::move(solid_shadow);
    // Far off, the terrain's stand-in and the props with coarse trunks.
    island_mesh->far_proxy = plat::mesh_from_surface(terrain_far_surface());
    if (solid_far && !solid_far->surfaces.empty()) island_mesh->far_proxy->surfaces.push_back(solid_far->surfaces[0]);
    island_mesh->far_distance = kTerrainFarDistance;
    if (island_mesh->shadow_proxy) island_mesh->shadow_proxy->piece_size = kSolidPieceSize;
    add_mesh(root, island_mesh, ground, glm::vec3(0.0f), glm::vec3(1.0f), glm::vec3(0.0f), "IslandMesh");
    auto* gs = add_mesh(root, shadows.commit(), shadow_material(), glm::vec3(0.0f), glm::vec3(1.0f), glm::vec3(0.0f),
                        "GroundShadows");
    gs->cast_shadow = false;
    // Each blob whole at one level or the other: the two would darken the ground twice over. Both
    // levels have a multiple of four segments, so each blob's box is the same at both.
    gs->mesh->piece_size = kFoliagePieceSize;
    gs->mesh->whole_parts = true;
    gs->mesh->far_proxy = shadows_far.commit();
    gs->mesh->far_proxy->whole_parts = true;
    gs->mesh->far_distance = kBlobShadowFarDistance;
    auto* fmi = add_mesh(root, fol.commit(), foliage_material(), glm::vec3(0.0f), glm::vec3(1.0f), glm::vec3(0.0f), "Foliage");
    fmi->mesh->shadow_proxy = std::move(frond_shadow);
    fmi->mesh->far_proxy = std::move(frond_far);
    fmi->mesh->far_distance = kFrondFarDistance;
    fmi->mesh->piece_size = kFoliagePieceSize;
    if (fmi->mesh->shadow_proxy) fmi->mesh->shadow_proxy->piece_size = kSolidPieceSize;
    auto* sm = add_mesh(root, sea.commit(), water_material(), glm::vec3(0.0f), glm::vec3(1.0f), glm::vec3(0.0f), "Sea");
    sm->cast_shadow = false;
    sm->mesh->piece_size = kSeaPieceSize;

    rec.terrain = std::move(grid);
    return rec;
}

} // namespace game::Art
