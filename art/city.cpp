// The harbour city: a road grid with box buildings, a plaza, a harbour and a skyline,
// drawn as four merged meshes with one collision box per solid thing.
#include "art/maps.h"

#include <cmath>
#include "art/island.h"

namespace game::Art {

namespace {
constexpr float kTau = 6.28318530717958647692f;
constexpr float kPi = 3.14159265358979323846f;

using plat::rgb;


// Margin handed to _in_footprints when a start point is tested against the building footprints.
constexpr float kSpawnMargin = 1.6f;

// A crate or barrier already drawn, held with its full size until the spawns decide whether it
// gets a body.
struct PendingProp { glm::vec3 center, size; };
} // namespace

// Geometry is appended to four builders while footprints go to rec.rects and bodies straight under
// the root; the builders then become meshes, and spawns and prop bodies come last. One generator
// feeds every random choice in sequence, so adding, removing or reordering a draw changes
// everything drawn after it for the same seed.
MapRecord build_city(int seed_val) {
    // The step through int64_t sign-extends a negative seed, so -1 becomes the largest 64-bit
    // value.
    plat::Rng rng{static_cast<uint64_t>(static_cast<int64_t>(seed_val))};
    MapRecord rec = new_map("City", 155.0f);
    // A plain pointer for adding children; rec.node keeps the ownership and leaves with rec.
    plat::Node3D* root = rec.node.get();

    plat::MeshBuilder city, win, foliage, ground;
    city.reserve(400000);
    foliage.reserve(360000);
    win.reserve(60000);

    const glm::vec4 kGround = rgb(0.115f, 0.12f, 0.13f), kAsphalt = rgb(0.155f, 0.158f, 0.17f);
    const glm::vec4 kDash = rgb(0.62f, 0.58f, 0.32f), kPlaza = rgb(0.3f, 0.29f, 0.27f), kKerb = rgb(0.52f, 0.5f, 0.46f);
    const glm::vec4 kBuild[6] = {rgb(0.66f, 0.58f, 0.46f), rgb(0.56f, 0.42f, 0.28f), rgb(0.72f, 0.66f, 0.54f),
                                 rgb(0.47f, 0.29f, 0.23f), rgb(0.4f, 0.41f, 0.43f),  rgb(0.26f, 0.31f, 0.37f)};
    const glm::vec4 kGlass = rgb(0.05f, 0.06f, 0.08f);
    const glm::vec4 kCont[4] = {rgb(0.55f, 0.22f, 0.18f), rgb(0.16f, 0.34f, 0.45f), rgb(0.42f, 0.4f, 0.16f),
                                rgb(0.22f, 0.4f, 0.26f)};
    const glm::vec4 kCar[5] = {rgb(0.42f, 0.44f, 0.46f), rgb(0.55f, 0.16f, 0.14f), rgb(0.14f, 0.24f, 0.4f),
                               rgb(0.7f, 0.7f, 0.68f), rgb(0.2f, 0.2f, 0.21f)};
    // Road centre lines, 58 m apart and used for both directions. The buildings, cars and spawns
    // below repeat this 58 m pitch as a literal, so they must change together.
    const float lines[5] = {-116.0f, -58.0f, 0.0f, 58.0f, 116.0f};

    // Ground, roads, dashes, plaza.
    vplane(ground, -190, -190, 190, 190, 0.0f, kGround);
    for (float p : lines) {
        vplane(ground, p - 6.5f, -170, p + 6.5f, 170, 0.02f, kAsphalt);
        // At a crossing both strips lie at the same height, which doesn't show because they share
        // one colour. The other paving layers each get their own height, from 0 up to 0.045, so
        // they don't flicker against each other.
        vplane(ground, -170, p - 6.5f, 170, p + 6.5f, 0.02f, kAsphalt);
    }
    for (float p : lines) {
        // Starts run from -160 to 152 in steps of 12, which gives 27 dashes; the limit sits half a
        // metre past the last one.
        for (float s = -160.0f; s <= 152.5f; s += 12.0f) {
            vplane(ground, p - 0.18f, s, p + 0.18f, s + 5.0f, 0.045f, kDash);
            vplane(ground, s, p - 0.18f, s + 5.0f, p + 0.18f, 0.045f, kDash);
        }
    }
    vplane(ground, -18, -18, 18, 18, 0.028f, kPlaza);
    vplane(ground, -18, 17.78f, 18, 18, 0.034f, kKerb);
    vplane(ground, -18, -18, 18, -17.78f, 0.034f, kKerb);
    // The side kerbs stop at 17.78, where the two end kerbs begin, so no corner is covered twice
    // at the same height.
    vplane(ground, 17.78f, -17.78f, 18, 17.78f, 0.034f, kKerb);
    vplane(ground, -18, -17.78f, -17.78f, 17.78f, 0.034f, kKerb);

    // Buildings.
    int window_count = 0;
    for (int gx = -2; gx <= 2; ++gx) {
        for (int gz = -2; gz <= 2; ++gz) {
            if (gx == 0 && gz == 0) continue;
            // Block centre, midway between two road lines: gx -2 gives -87, between -116 and -58.
            const float bx = 58.0f * gx + 29.0f, bz = 58.0f * gz + 29.0f;
            const int n = I(rng, 1, 3);
            for (int b = 0; b < n; ++b) {
                float w = U(rng, 11, 20), d = U(rng, 11, 20);
                // Keeps the drawn width within 20.5 m of the block centre, 2 m short of the road
                // edge at 29 - 6.5 = 22.5. A width of 20 leaves an offset of up to 10.5 either
                // way.
                const float ox = U(rng, -1, 1) * (20.5f - w / 2.0f);
                const float oz = U(rng, -1, 1) * (20.5f - d / 2.0f);
                const float cx = bx + ox, cz = bz + oz;
                const float t = U(rng, 0, 1);
                // Squaring t favours low buildings: t 0.5 gives 17.5 m, in a range from 9 to 43.
                float height = 9.0f + 34.0f * t * t;
                glm::vec4 col = kBuild[I(rng, 0, 5)];
                // These two blocks get fixed sizes and colours only after the draws above, so
                // those draws are used up as in any other block.
                if (gx == -2 && gz == 2) { w = 26; d = 20; height = 17; col = rgb(0.72f, 0.73f, 0.74f); }
                if (gx == 2 && gz == -2) { w = 28; d = 22; height = 13; col = rgb(0.3f, 0.36f, 0.42f); }
                ground_box(city, cx, cz, {w, height, d}, col);
                vbox(city, {cx, height + 0.35f, cz}, {1.02f * w, 0.7f, 1.02f * d}, plat::darkened(col, 0.18f));
                if (U(rng, 0, 1) < 0.6f) {
                    const float rx = cx + U(rng, -3, 3), rz = cz + U(rng, -3, 3);
                    // Spans height + 0.4 to height + 2.0, so its foot is sunk into the roof slab,
                    // which ends at height + 0.7.
                    vbox(city, {rx, height + 1.2f, rz}, {3.0f, 1.6f, 3.0f}, rgb(0.22f, 0.23f, 0.25f));
                }
                window_count += windows(win, {cx, 0.0f, cz}, {w, height, d}, rng, kGlass);
                rec.rects.push_back({plat::Rect2{{cx - w / 2, cz - d / 2}, {w, d}}, height});
                auto* body = root->add<plat::StaticBody3D>("Bldg");
                body->set_position({cx, height / 2, cz});
                // Boxes take half extents; the extra 0.2 carries the body that far above the walls
                // and below the ground.
                body->boxes.push_back({glm::mat4(1.0f), {w / 2, height / 2 + 0.2f, d / 2}});
            }
        }
    }

    // Sign: the stripe is a few millimetres taller than the board so no face of the two
    // shares a plane with the other.
    vbox(city, {-116, 15, 105.8f}, {6, 6, 0.3f}, rgb(0.72f, 0.12f, 0.12f));
    vbox(city, {-116, 15, 105.9f}, {2, 6.006f, 0.3f}, rgb(0.95f, 0.95f, 0.95f));

    // Harbour.
    vplane(city, 128, -60, 190, 70, 0.05f, rgb(0.09f, 0.18f, 0.26f));
    vplane(city, 126, -60, 130, 70, 0.3f, rgb(0.28f, 0.28f, 0.3f));
    for (int i = 0; i < 18; ++i) {
        const float x = U(rng, 100, 124), z = U(rng, -58, 66);
        const int stack = I(rng, 1, 3);
        for (int lv = 0; lv < stack; ++lv)
            vbox(city, {x, 1.4f + 2.7f * lv, z}, {12, 2.6f, 2.6f}, kCont[I(rng, 0, 3)]);
    }
    for (float x : {112.0f, 119.0f, 126.0f}) {
        ground_box(city, x, -40, {1.4f, 22, 1.4f}, rgb(0.42f, 0.3f, 0.16f));
        vbox(city, {x - 9, 21, -40}, {19, 1.2f, 1.2f}, rgb(0.42f, 0.3f, 0.16f));
        vbox(city, {x - 17, 16, -40}, {0.8f, 10, 0.8f}, rgb(0.38f, 0.28f, 0.16f));
    }

    // Warehouses.
    for (float z : {-60.0f, -30.0f, 0.0f, 30.0f}) {
        ground_box(city, -118, z, {30, 10, 24}, rgb(0.34f, 0.33f, 0.3f));
        vbox(city, {-118, 10.4f, z}, {31, 0.8f, 25}, rgb(0.26f, 0.25f, 0.23f));
        // The footprint is given by its corner and size: -133 is the centre -118 less half of 30.
        rec.rects.push_back({plat::Rect2{{-133, z - 12}, {30, 24}}, 10.0f});
        auto* body = root->add<plat::StaticBody3D>("Warehouse");
        body->set_position({-118, 5, z});
        body->boxes.push_back({glm::mat4(1.0f), {15, 5.2f, 12}});
    }

    // Palm avenues and the plaza ring.
    std::vector<size_t> palm_starts;
    for (float i = -160.0f; i <= 152.5f; i += 26.0f) {
        for (float s : {-1.0f, 1.0f}) {
            float h = U(rng, 6, 8);
            // Must be taken right before palm2, since it marks where this palm's vertices begin in
            // the city builder; the two trunk proxies are built from these marks.
            palm_starts.push_back(city.vertex_count());
            palm2(city, foliage, {i, 0, 8.6f * s}, h, rng);
            h = U(rng, 6, 8);
            palm_starts.push_back(city.vertex_count());
            palm2(city, foliage, {8.6f * s, 0, i}, h, rng);
        }
    }
    for (int k = 0; k < 6; ++k) {
        const float a = kTau * float(k) / 6.0f;
        palm_starts.push_back(city.vertex_count());
        palm2(city, foliage, {13.0f * std::cos(a), 0, 13.0f * std::sin(a)}, 7.2f, rng);
    }

    // Fountain.
    ground_box(city, 0, 0, {7, 0.9f, 7}, rgb(0.34f, 0.33f, 0.31f));
    vbox(city, {0, 0.95f, 0}, {5.6f, 0.2f, 5.6f}, rgb(0.16f, 0.28f, 0.36f));
    vbox(city, {0, 1.5f, 0}, {0.8f, 1.2f, 0.8f}, rgb(0.4f, 0.39f, 0.37f));

    // Parked cars.
    for (int i = 0; i < 26; ++i) {
        const bool along_x = U(rng, 0, 1) < 0.5f;
        const float p = 58.0f * float(I(rng, -2, 2));
        const float a = U(rng, -150, 150);
        const float side = U(rng, 0, 1) < 0.5f ? 8.0f : -8.0f;
        const glm::vec3 pos = along_x ? glm::vec3(a, 0, p + side) : glm::vec3(p + side, 0, a);
        // Keeps cars away from the plaza. A skipped car has used its position draws but not its
        // colour draw, so moving this test would change the later layout.
        if (std::hypot(pos.x, pos.z) < 24.0f) continue;
        car(city, pos, along_x ? 0.0f : kPi / 2.0f, kCar[I(rng, 0, 4)]);
    }

    // Crates and barriers; their bodies wait until the spawns are known.
    std::vector<PendingProp> props;
    for (int i = 0; i < 40; ++i) {
        // Braces evaluate their elements left to right, so x is drawn before z. With parentheses
        // the order would be up to the compiler, and so would the layout.
        const glm::vec3 pos{U(rng, -150, 150), 0, U(rng, -150, 150)};
        const float e = U(rng, 0.8f, 1.5f);
        // Tested after the size is drawn, so a skipped crate uses as many draws as a placed one.
        if (std::hypot(pos.x, pos.z) < 24.0f) continue;
        crate(city, pos, e, rgb(0.42f, 0.33f, 0.2f));
        props.push_back({pos + glm::vec3(0, e / 2, 0), glm::vec3(e)});
    }
    for (int i = 0; i < 14; ++i) {
        const glm::vec3 pos{U(rng, -150, 150), 0, U(rng, -150, 150)};
        ground_box(city, pos.x, pos.z, {2.4f, 1.1f, 0.5f}, rgb(0.55f, 0.42f, 0.12f));
        props.push_back({pos + glm::vec3(0, 0.55f, 0), {2.4f, 1.1f, 0.5f}});
    }

    // Street lamps (no light of their own).
    for (float x = -150.0f; x <= 130.5f; x += 40.0f) {
        for (float s : {-1.0f, 1.0f}) {
            ground_box(city, x, 7.4f * s, {0.24f, 6.4f, 0.24f}, rgb(0.22f, 0.22f, 0.24f));
            vbox(city, {x, 6.4f, 6.6f * s}, {0.22f, 0.22f, 1.8f}, rgb(0.22f, 0.22f, 0.24f));
            vbox(city, {x, 6.3f, 5.9f * s}, {0.5f, 0.14f, 0.7f}, rgb(1.0f, 0.86f, 0.55f));
        }
    }

    // Skyline beyond the edge.
    for (int i = 0; i < 46; ++i) {
        // Neighbours are about 0.137 rad apart and each shifts by at most 0.05, so they keep their
        // order round the ring.
        const float a = kTau * float(i) / 46.0f + U(rng, -0.05f, 0.05f);
        const float dist = U(rng, 215, 300), h = U(rng, 20, 75), side = U(rng, 10, 22);
        const glm::vec4 col = plat::lightened(rgb(0.13f, 0.14f, 0.19f), U(rng, 0, 0.12f));
        ground_box(city, dist * std::cos(a), dist * std::sin(a), {side, h, side}, col);
    }

    // Meshes.
    const glm::vec4 haze{0.46f, 0.33f, 0.31f, 1.0f};
    // Cheaper stand-ins for the shadow maps: coarse trunks and fronds.
    auto frond_shadow = frond_shadow_proxy(foliage);
    auto frond_far = frond_stand_ins(foliage);
    auto solid_shadow = trunk_shadow_proxy(city, palm_starts);
    auto solid_far = trunk_far_proxy(city, palm_starts);
    city.index();
    ground.index();
    foliage.index();
    auto* cmi = add_mesh(root, city.commit(), map_material(haze, 65, 230), glm::vec3(0.0f), glm::vec3(1.0f),
                         glm::vec3(0.0f), "CityMesh");
    cmi->mesh->shadow_proxy = std::move(solid_shadow);
    cmi->mesh->far_proxy = std::move(solid_far);
    cmi->mesh->far_distance = kTrunkFarDistance;
    cmi->mesh->piece_size = kSolidPieceSize;
    // solid_shadow has been moved from by now, so the test reads the mesh's own pointer, which may
    // be null.
    if (cmi->mesh->shadow_proxy) cmi->mesh->shadow_proxy->piece_size = kSolidPieceSize;
    // The paving lies under everything: it receives shadows but has nothing to cast on.
    auto* gmi = add_mesh(root, ground.commit(), map_material(haze, 65, 230, "", paving_tile(), 1), glm::vec3(0.0f),
                         glm::vec3(1.0f), glm::vec3(0.0f), "CityGround");
    gmi->cast_shadow = false;
    for (plat::Surface& su : gmi->mesh->surfaces) su.height_field = true;  // flat, seen from above only
    auto* fmi = add_mesh(root, foliage.commit(), foliage_material(), glm::vec3(0.0f), glm::vec3(1.0f), glm::vec3(0.0f),
                         "CityFoliage");
    fmi->mesh->shadow_proxy = std::move(frond_shadow);
    fmi->mesh->far_proxy = std::move(frond_far);
    fmi->mesh->far_distance = kFrondFarDistance;
    fmi->mesh->piece_size = kFoliagePieceSize;
    if (fmi->mesh->shadow_proxy) fmi->mesh->shadow_proxy->piece_size = kSolidPieceSize;
    if (window_count > 0) {
        auto wm = std::make_shared<plat::StandardMaterial>();
        wm->name = "windows";
        wm->vertex_color_as_albedo = true;
        wm->unshaded = true;
        // Additive panes only brighten the wall behind them, so they write no depth and take no
        // shadows.
        wm->blend = plat::BlendMode::Additive;
        wm->depth_write = false;
        wm->receive_shadows = false;
        win.index();
        auto* wmi = add_mesh(root, win.commit(), wm, glm::vec3(0.0f), glm::vec3(1.0f), glm::vec3(0.0f), "WindowMesh");
        wmi->cast_shadow = false;
        wmi->mesh->piece_size = kSolidPieceSize;  // the windows behind the camera drop out by piece
    }

    auto* gb = root->add<plat::StaticBody3D>("Ground");
    gb->set_position({0, -0.5f, 0});
    // Half a metre of half height around y -0.5 puts the top of the body at 0, level with the
    // drawn ground; its sides reach 10 m past it.
    gb->boxes.push_back({glm::mat4(1.0f), {200, 0.5f, 200}});

    // A start point inside a building is drawn again (the same rule the match uses for its
    // bots); these are the last draws of the build, so nothing else moves.
    for (int i = 0; i < 28; ++i) {
        glm::vec3 p;
        for (int tries = 0; tries < 25; ++tries) {
            const int gx = I(rng, -2, 2), gz = I(rng, -2, 2);
            // Points scatter up to 22 m around a road crossing, not a block centre, and start 0.1
            // above the ground.
            p = {58.0f * gx + U(rng, -22, 22), 0.1f, 58.0f * gz + U(rng, -22, 22)};
            if (!_in_footprints(rec.rects, p, kSpawnMargin)) break;
        }
        // Reached even when all 25 tries fail, in which case the last point is kept, so the map
        // always has 28 spawns.
        rec.spawns.push_back(p);
    }

    // A crate or barrier right at a start point would trap a player: it keeps its faces but
    // loses its body.
    for (const PendingProp& p : props) {
        // Distance is measured flat, between the prop's centre and the spawn, whatever the prop's
        // size; one spawn nearer than 7 m is enough to drop the body.
        bool near_spawn = false;
        for (const glm::vec3& s : rec.spawns)
            if (std::hypot(p.center.x - s.x, p.center.z - s.z) < 7.0f) near_spawn = true;
        if (!near_spawn) prop_body(root, p.center, p.size);
    }
    return rec;
}

} // namespace game::Art
