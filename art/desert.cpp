// The desert: sand, a track, dunes, rocks, plaster houses, a minaret with its market and an
// oasis, in two merged meshes (the flat sand layers, and all that stands on them); collision
// is a set of invisible boxes.
#include "art/maps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include "platform/strfmt.h"

namespace game::Art {

namespace {
constexpr float kTau = 6.28318530717958647692f;

using plat::rgb;

} // namespace

// One generator feeds the whole build and its draws come in a fixed order, so a seed gives the
// same map again; adding, dropping or moving a draw changes everything placed after it. Solid
// shapes gather in st and flat layers in ground, while rec.rects collects the footprints that the
// start points are tested against. A new obstacle that start points must avoid has to be pushed
// there before the last loop.
MapRecord build_desert(int seed_val) {
    plat::Rng rng{static_cast<uint64_t>(static_cast<int64_t>(seed_val))};
    MapRecord rec = new_map("Desert", 150.0f);
    plat::Node3D* root = rec.node.get();

    plat::MeshBuilder st;
    st.reserve(60000);
    const glm::vec4 kSand = rgb(0.6f, 0.49f, 0.34f), kPatch = rgb(0.565f, 0.462f, 0.318f);
    const glm::vec4 kTrack = rgb(0.7f, 0.62f, 0.47f), kWheel = rgb(0.58f, 0.5f, 0.38f);
    const glm::vec4 kPlaster[3] = {rgb(0.8f, 0.7f, 0.55f), rgb(0.74f, 0.63f, 0.48f), rgb(0.86f, 0.78f, 0.64f)};
    const glm::vec4 kRock = rgb(0.62f, 0.45f, 0.32f);
    const glm::vec4 kAwning[4] = {rgb(0.62f, 0.2f, 0.16f), rgb(0.18f, 0.34f, 0.44f), rgb(0.7f, 0.58f, 0.2f),
                                  rgb(0.3f, 0.42f, 0.24f)};

    // Sand, patches, the track and its wheel marks: layers a few centimetres apart.
    plat::MeshBuilder ground;
    // Height decides what shows where layers overlap: sand at 0, patches at 0.02, track at 0.03,
    // wheel marks at 0.035. Patches share one height and one colour, so two that cross look like a
    // single larger one.
    vplane(ground, -200, -200, 200, 200, 0.0f, kSand);
    for (int i = 0; i < 60; ++i) {
        const float cx = U(rng, -175, 175), cz = U(rng, -175, 175);
        const float sx = U(rng, 3, 11), sz = U(rng, 3, 11);
        vplane(ground, cx - sx / 2, cz - sz / 2, cx + sx / 2, cz + sz / 2, 0.02f, kPatch);
    }
    vplane(ground, -200, -11, 200, 11, 0.03f, kTrack);
    for (int i = 0; i < 40; ++i) {
        const float x0 = U(rng, -190, 190);
        // The two z ends are drawn separately and may come in either order, so they are sorted for
        // vplane: za 5 and zb -3 give a mark from -3 to 5. Both ranges stay within the track's
        // half width of 11.
        const float za = U(rng, -10, 9), len = U(rng, 2, 6), zb = U(rng, -9, 10);
        vplane(ground, x0, std::min(za, zb), x0 + len, std::max(za, zb), 0.035f, kWheel);
    }

    // Dunes.
    for (int i = 0; i < 18; ++i) {
        const float a = kTau * float(i) / 18.0f + U(rng, -0.1f, 0.1f);
        const float dist = U(rng, 96, 180);
        const float cx = dist * std::cos(a), cz = dist * std::sin(a);
        const float ln = U(rng, 55, 120), wd = U(rng, 26, 46), hg = U(rng, 5, 11);
        ground_box(st, cx, cz, {ln, hg, wd}, plat::lightened(kSand, 0.04f));
        // The footprint spans the full drawn dune, but its height and the body's top both stop at
        // 0.6 of hg. With ln 100 and hg 10 the body is 72 long and 6 high, centred at 3 so that it
        // rests on the ground.
        rec.rects.push_back({plat::Rect2{{cx - ln / 2, cz - wd / 2}, {ln, wd}}, 0.6f * hg});
        prop_body(root, {cx, 0.3f * hg, cz}, {0.72f * ln, 0.6f * hg, 0.72f * wd});
    }

    // Rock clusters.
    for (int i = 0; i < 38; ++i) {
        const float a = kTau * U(rng, 0, 1), dist = U(rng, 24, 145);
        const float kx = dist * std::cos(a), kz = dist * std::sin(a);
        const int n = I(rng, 1, 3);
        for (int r = 0; r < n; ++r) {
            const float w = U(rng, 3, 9), h = U(rng, 3, 13), d = U(rng, 3, 9);
            const float cx = kx + U(rng, -7, 7), cz = kz + U(rng, -7, 7);
            const glm::vec4 col = plat::lightened(kRock, U(rng, 0, 0.16f));
            ground_box(st, cx, cz, {w, h, d}, col);
            // The cap reaches from h - 0.05 to h + 1.05; the small sink into the rock avoids two
            // faces in one plane. It has no part in the footprint or the body, which both end at
            // h.
            vbox(st, {cx, h + 0.5f, cz}, {0.68f * w, 1.1f, 0.68f * d}, plat::darkened(col, 0.1f));
            rec.rects.push_back({plat::Rect2{{cx - w / 2, cz - d / 2}, {w, d}}, h});
            prop_body(root, {cx, h / 2, cz}, {w, h, d});
        }
    }

    // Houses, kept out of the landing area.
    for (int i = 0; i < 14; ++i) {
        const float a = kTau * float(i) / 14.0f + U(rng, -0.12f, 0.12f);
        const float dist = U(rng, 24, 54);
        const float cx = dist * std::cos(a), cz = dist * std::sin(a);
        // A rejected house has used two draws and skips those for size and colour, so a change to
        // the landing test also shifts everything built later.
        if (!_clear_of_landing({cx, 0, cz})) continue;
        const float w = U(rng, 9, 16), d = U(rng, 9, 16), h = U(rng, 4, 7.5f);
        const glm::vec4 col = kPlaster[I(rng, 0, 2)];
        ground_box(st, cx, cz, {w, h, d}, col);
        vbox(st, {cx, h + 0.25f, cz}, {1.05f * w, 0.5f, 1.05f * d}, plat::darkened(col, 0.14f));
        // Door and windows are 0.12 thick, so this centre leaves their backs 0.01 in front of the
        // wall, clear of its plane.
        const float fz = cz + d / 2 + 0.07f;
        ground_box(st, cx, fz, {1.7f, 2.5f, 0.12f}, rgb(0.22f, 0.16f, 0.11f));
        vbox(st, {cx - 0.28f * w, 0.6f * h, fz}, {1.2f, 1.2f, 0.12f}, rgb(0.16f, 0.14f, 0.12f));
        vbox(st, {cx + 0.28f * w, 0.6f * h, fz}, {1.2f, 1.2f, 0.12f}, rgb(0.16f, 0.14f, 0.12f));
        rec.rects.push_back({plat::Rect2{{cx - w / 2, cz - d / 2}, {w, d}}, h});
        auto* body = root->add<plat::StaticBody3D>("House");
        body->set_position({cx, h / 2, cz});
        // Box sizes here are half extents: the body runs from 0.2 below the ground to 0.2 into the
        // roof slab, which itself ends at h + 0.5.
        body->boxes.push_back({glm::mat4(1.0f), {w / 2, h / 2 + 0.2f, d / 2}});
    }

    // Minaret.
    ground_box(st, 0, 0, {4.2f, 19, 4.2f}, kPlaster[0]);
    // Each tier starts slightly below the top of the one beneath, here 18.75 against 19, so no gap
    // opens between them.
    vbox(st, {0, 19.4f, 0}, {5.2f, 1.3f, 5.2f}, kPlaster[2]);
    vbox(st, {0, 20.6f, 0}, {3.4f, 1.2f, 3.4f}, kPlaster[1]);
    vbox(st, {0, 21.6f, 0}, {1.8f, 1.0f, 1.8f}, kPlaster[0]);
    for (int k = 0; k < 6; ++k) {
        const float side = 2.6f - 0.42f * k;
        vbox(st, {0, 22.2f + 0.35f * k, 0}, {side, 0.36f, side}, rgb(0.3f, 0.42f, 0.36f));
    }
    rec.rects.push_back({plat::Rect2{{-2.1f, -2.1f}, {4.2f, 4.2f}}, 19.0f});
    prop_body(root, {0, 9.5f, 0}, {4.2f, 19, 4.2f});

    // Oasis.
    vplane(st, -18, 34, 18, 58, 0.04f, rgb(0.15f, 0.34f, 0.4f));
    vbox(st, {0, 0.12f, 46}, {36, 0.16f, 0.5f}, rgb(0.55f, 0.5f, 0.38f));
    for (int k = 0; k < 12; ++k) {
        float px = U(rng, -26, 26);
        const float pz = U(rng, 28, 64);
        // A palm that landed in the pool moves 24 outward on its own side: x 5 becomes 29, and the
        // least result, 24, clears the 19 limit. No new draw is made, so later props do not depend
        // on this test.
        if (std::fabs(px) < 19.0f && pz > 34.0f && pz < 58.0f) px += px >= 0.0f ? 24.0f : -24.0f;
        palm(st, {px, 0, pz}, U(rng, 5, 8), rng);
        plat::print_line("OASISPALM k=" + std::to_string(k) + " x=" + plat::str(plat::snapped(px, 0.01f)) +
                         " z=" + plat::str(plat::snapped(pz, 0.01f)));
    }

    // Market stalls about the minaret.
    for (int i = 0; i < 9; ++i) {
        const float a = kTau * float(i) / 9.0f + 0.3f, dist = U(rng, 11, 20);
        const float cx = dist * std::cos(a), cz = dist * std::sin(a);
        const glm::vec4 aw = kAwning[I(rng, 0, 3)];
        for (float sx : {-1.6f, 1.6f})
            for (float sz : {-1.6f, 1.6f}) ground_box(st, cx + sx, cz + sz, {0.14f, 2.6f, 0.14f}, rgb(0.34f, 0.26f, 0.16f));
        vbox(st, {cx, 2.75f, cz}, {4.2f, 0.16f, 4.2f}, aw);
        vbox(st, {cx, 1.05f, cz}, {2.6f, 0.9f, 1.1f}, rgb(0.44f, 0.34f, 0.2f));
        prop_body(root, {cx, 1.05f, cz}, {2.6f, 0.9f, 1.1f});
    }

    // Crates and small blocks.
    for (int i = 0; i < 30; ++i) {
        const glm::vec3 pos{U(rng, -120, 120), 0, U(rng, -120, 120)};
        const float e = U(rng, 0.8f, 1.4f);
        crate(st, pos, e, rgb(0.46f, 0.34f, 0.2f));
        prop_body(root, pos + glm::vec3(0, e / 2, 0), glm::vec3(e));
    }
    for (int i = 0; i < 14; ++i) {
        const glm::vec3 pos{U(rng, -110, 110), 0, U(rng, -110, 110)};
        ground_box(st, pos.x, pos.z, {1.0f, 1.1f, 1.0f}, rgb(0.36f, 0.3f, 0.22f));
        prop_body(root, pos + glm::vec3(0, 0.55f, 0), {1.0f, 1.1f, 1.0f});
    }

    // Mesas beyond the edge.
    for (int i = 0; i < 20; ++i) {
        // Mesas are scenery: they add neither a body nor a footprint.
        const float a = kTau * float(i) / 20.0f + U(rng, -0.08f, 0.08f);
        const float dist = U(rng, 155, 205), ww = U(rng, 18, 42), hh = U(rng, 14, 40);
        const glm::vec4 col = plat::lightened(rgb(0.58f, 0.42f, 0.3f), U(rng, 0, 0.1f));
        ground_box(st, dist * std::cos(a), dist * std::sin(a), {ww, hh, 0.8f * ww}, col);
    }

    // Start points: a ring about the minaret.
    // A start point inside a dune, rock, house or the minaret takes another distance on
    // its own bearing; these are the last draws of the build, so nothing else moves.
    for (int i = 0; i < 28; ++i) {
        const float a = kTau * float(i) / 28.0f;
        glm::vec3 p;
        // If all 25 distances fail, the last one tried is kept, so there are 28 start points
        // whatever the seed. The fixed bearings keep the ring evenly spread.
        for (int tries = 0; tries < 25; ++tries) {
            const float dist = U(rng, 18, 58);
            p = {dist * std::cos(a), 0.1f, dist * std::sin(a)};
            if (!_in_footprints(rec.rects, p, 1.6f)) break;
        }
        rec.spawns.push_back(p);
    }

    st.index();
    ground.index();
    const auto haze = map_material({0.87f, 0.8f, 0.66f, 1.0f}, 70, 250);
    add_mesh(root, st.commit(), haze, glm::vec3(0.0f), glm::vec3(1.0f), glm::vec3(0.0f), "DesertMesh");
    // The flat sand layers receive shadows but have nothing under them to cast on; the match
    // turns their order top down once the eye is on the ground (set_paving_top_down).
    auto* gmi = add_mesh(root, ground.commit(), haze, glm::vec3(0.0f), glm::vec3(1.0f), glm::vec3(0.0f), "DesertGround");
    gmi->cast_shadow = false;
    for (plat::Surface& su : gmi->mesh->surfaces) su.height_field = true;  // flat, seen from above only
    auto* gb = root->add<plat::StaticBody3D>("Ground");
    // With a half height of 0.5 this puts the top at 0, level with the sand, and the slab reaches
    // 10 past the drawn edge.
    gb->set_position({0, -0.5f, 0});
    gb->boxes.push_back({glm::mat4(1.0f), {210, 0.5f, 210}});
    return rec;
}

} // namespace game::Art
