// The shoulder and neck study of the player's own avatar body in an island match: the
// shoulder line from the front and the side, the collar plates hidden, each body surface left
// out in turn, the forced aim and the stopped clip, and where the body mesh's vertices lie
// round the shoulder joints and the arm axes.
#include <algorithm>
#include <cmath>
#include <map>
#include "armour/body_frame.h"
#include "art/art.h"
#include "battle/player.h"
#include "diagnostics/island_run.h"
#include "diagnostics/modes.h"
#include "diagnostics/stage.h"
#include "platform/scene_tree.h"
#include "platform/strfmt.h"

namespace game {

using namespace plat;

namespace {

// Nodes looked up by name under the player's model; a name that is not found is skipped, so the
// study also runs on an avatar that wears one plate or none.
const char* PLATES[2] = {"CollarTabL", "CollarTabR"};
const char* ARM_SIDES[2] = {"R", "L"};

// A walk that keeps a stack: the most recently pushed object first, its children pushed in
// order, then the object itself tested.
template <class F> void stack_walk(Object* top, const F& fn) {
    // With children A and B the order is top, B, everything under B, then A. The stack holds raw
    // pointers and the children are pushed before fn runs, so fn must not free objects below the
    // one it is given.
    std::vector<Object*> stack{top};
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        for (int i = 0; i < o->child_count(); ++i) stack.push_back(o->child(i));
        fn(o);
    }
}

// Distance of v from the endless line through s along a, where a must have unit length. The part
// of r along a is taken away and the rest measured: r = (3, 4, 0) with a = (1, 0, 0) leaves (0, 4,
// 0), so 4. Points behind the shoulder or past the hand are measured against the same line.
float axis_dist(const vec3& v, const vec3& s, const vec3& a) {
    const vec3 r = v - s;
    return glm::length(r - a * glm::dot(r, a));
}

// Works on surface 0 alone, so the mesh must have at least one surface; neckplate checks that, and
// that the right upper arm bone exists, before calling. Everything is compared in the rest pose,
// so the pose of the moment does not affect the numbers.
void shoulder_measures(Player& p, MeshInstance3D* body) {
    const Skeleton3D* sk = p.skel.get();
    const Surface& s0 = body->mesh->surfaces[0];
    // The mesh keeps its vertices in its own frame: into skeleton space first, where the
    // bones' rest positions are.
    const Art::BodyFrame frame = Art::body_frame(sk, body);
    std::vector<vec3> V;
    V.reserve(s0.positions.size());
    for (const vec3& v : s0.positions) V.push_back(frame.to_skeleton(v));
    const vec3 S = p._rest_origin(sk->find_bone("Bip01 R UpperArm")), E = p._rest_origin(sk->find_bone("Bip01 R Forearm"));
    const vec3 a = glm::normalize(E - S);
    std::map<int, int> dist_bins, axis_bins;
    int near = 0, beyond = 0;
    for (const vec3& v : V) {
        const float d = glm::distance(v, S);
        if (d > 0.45f) continue;
        ++near;
        // Bins are 2 cm wide and named by their lower edge: a distance of 0.13 gives 6.5, cut to
        // bin 6, and prints as 0.12. The map keeps them in rising order and leaves empty bins out.
        ++dist_bins[int(d / 0.02f)];
        const float ad = axis_dist(v, S, a);
        ++axis_bins[int(ad / 0.02f)];
        if (ad > 0.14f) ++beyond;
    }
    // Islands: vertex sets joined by the triangles that share them.
    std::vector<int> parents(V.size());
    // Each vertex starts as its own set. Triangles (0, 1, 2) and (2, 3, 4) then merge into one
    // island of five through vertex 2. Sharing goes by index and not by position, so two vertices
    // at the same place stay apart unless triangles link them.
    for (size_t i = 0; i < parents.size(); ++i) parents[i] = int(i);
    // Testing t + 2 against the size skips an incomplete last triangle and avoids the unsigned
    // wrap-around that size minus 2 would give on an empty list.
    for (size_t t = 0; t + 2 < s0.indices.size(); t += 3) {
        Player::_uf_union(parents, int(s0.indices[t]), int(s0.indices[t + 1]));
        Player::_uf_union(parents, int(s0.indices[t]), int(s0.indices[t + 2]));
    }
    // The limits start the wrong way round so that the first vertex sets both.
    struct Island { int count = 0; float lo = 1e9f, hi = -1e9f; };
    std::map<int, Island> islands;
    for (size_t i = 0; i < V.size(); ++i) {
        Island& is = islands[Player::_uf_find(parents, int(i))];
        ++is.count;
        const float ad = axis_dist(V[i], S, a);
        is.lo = std::min(is.lo, ad);
        is.hi = std::max(is.hi, ad);
    }
    print_line("ISLANDS total=" + str(int(islands.size())) + " of " + str(int(V.size())) + " verts");
    // Both tests must hold, which leaves out small scraps and islands that hug the right arm's
    // axis.
    for (const auto& [root, is] : islands)
        if (is.count > 20 && is.hi > 0.1f)
            print_line("  island verts=" + str(is.count) + " armaxis_min=" + str(is.lo) + " armaxis_max=" + str(is.hi));
    for (const char* side : ARM_SIDES) {
        const int ub = sk->find_bone(std::string("Bip01 ") + side + " UpperArm"), fb = sk->find_bone(std::string("Bip01 ") + side + " Forearm");
        if (ub < 0 || fb < 0) continue;
        const vec3 So = p._rest_origin(ub), Eo = p._rest_origin(fb), ax = glm::normalize(Eo - So);
        int far_v = -1;
        float far_d = -1.0f;
        for (size_t i = 0; i < V.size(); ++i) {
            // Only vertices near this joint may be chosen; without the limit, a vertex far away on
            // the body could win simply by being distant from the arm's line.
            if (glm::distance(V[i], So) > 0.35f) continue;
            const float ad = axis_dist(V[i], So, ax);
            if (ad > far_d) { far_d = ad; far_v = int(i); }
        }
        // Distances are never negative, so the first vertex in range always beats the starting -1;
        // far_v is still -1 only when no vertex was in range.
        if (far_v < 0) continue;
        const int root = Player::_uf_find(parents, far_v);
        int count = 0;
        float lo = 1e9f, hi = -1e9f;
        vec3 blo(1e9f), bhi(-1e9f);
        // The whole island of the chosen vertex is measured here, without the 0.35 limit, so
        // armaxis_max can be larger than the distance that picked it.
        for (size_t i = 0; i < V.size(); ++i) {
            if (Player::_uf_find(parents, int(i)) != root) continue;
            ++count;
            const float ad = axis_dist(V[i], So, ax);
            lo = std::min(lo, ad);
            hi = std::max(hi, ad);
            blo = glm::min(blo, V[i]);
            bhi = glm::max(bhi, V[i]);
        }
        print_line(std::string("PATCH side=") + side + " island_verts=" + str(count) + " of " + str(int(V.size())) + " armaxis_min=" +
                   str(lo) + " armaxis_max=" + str(hi) + " box=" + str(blo) + ".." + str(bhi) + " extent=" + str(bhi - blo));
    }
    print_line("ARMAXIS shoulder=" + str(S) + " elbow=" + str(E) + " verts_beyond_0.14=" + str(beyond));
    for (const auto& [bin, n] : axis_bins) print_line("  axbin " + str(float(bin) * 0.02f) + "m count=" + str(n));
    print_line("SHOULDERBINS joint=" + str(S) + " verts_within_0.45=" + str(near));
    for (const auto& [bin, n] : dist_bins) print_line("  bin " + str(float(bin) * 0.02f) + "m count=" + str(n));
}

} // namespace

Task modes::neckplate(RunContext& ctx) {
    PlayerRun run;
    co_await open_match(ctx, 2, "city", 2.4, "strip", run);
    Player* p = run.player.get();
    if (!p) co_return;
    if (!p->skel) {
        print_line("NECKPLATE FAIL the player wears no avatar body");
        co_return;
    }
    place_player(*p, 100.0f, 0.0f, 0.0f);
    p->pitch = 0.0f;
    p->aim_force = p->aim_hold = false;
    run.hide_layers(ctx);
    stage::env(run.world, vec4(0, 0, 0, 1), vec3(0.72f, 0.72f, 0.74f), 0.85f, "NeckEnv");
    Camera3D* cam = stage::camera(run.world, 26.0f, vec3(0.0f), vec3(0, 0, -1), 400.0f, "NeckCam");
    co_await ctx._wait(0.5);
    const int ua = p->skel->find_bone("Bip01 R UpperArm");
    // The aim point sits 0.12 above the right shoulder joint, or 1.45 + 0.12 = 1.57 above the
    // player's origin when the bone is missing. It is taken once and used for the front and the
    // side view, so both centre on the same spot.
    const vec3 mid = (ua >= 0 ? p->_bone_world(ua) : p->global_position() + vec3(0, 1.45f, 0)) + vec3(0, 0.12f, 0);
    cam->look_at_from_position(mid + vec3(0, 0.02f, -3.6f), mid);
    co_await ctx._wait(0.25);
    co_await ctx._capture("neck_front");
    std::vector<Node3D*> plates;
    for (const char* n : PLATES)
        if (auto* m = p->model->find<Node3D>(n, true)) plates.push_back(m);
    std::vector<bool> was;
    // The earlier visibility is kept by index beside plates, so a plate that was already hidden
    // stays hidden after the restore.
    for (Node3D* m : plates) { was.push_back(m->visible); m->visible = false; }
    co_await ctx._wait(0.2);
    co_await ctx._capture("neck_noplates");
    for (size_t i = 0; i < plates.size(); ++i) plates[i]->visible = was[i];
    MeshInstance3D* body = nullptr;
    stack_walk(p->model.get(), [&](Object* o) {
        auto* mi = dynamic_cast<MeshInstance3D*>(o);
        if (!mi || !mi->mesh) return;
        // A prefix test; if several meshes match, the last one visited becomes the body.
        if (mi->name().rfind("m008", 0) == 0) body = mi;
        vec3 lo(1e9f), hi(-1e9f);
        const Aabb b = mi->mesh->aabb();
        for (int c = 0; c < 8; ++c) {
            // The three low bits of c pick the corner: c = 5 gives (1, 0, 1). All eight are needed
            // because a rotated box can have its world extremes at any corner.
            const vec3 w = mi->to_global(b.position + b.size * vec3(c & 1, (c >> 1) & 1, (c >> 2) & 1));
            lo = glm::min(lo, w);
            hi = glm::max(hi, w);
        }
        print_line("MESH8 name=" + mi->name() + " size=" + str(b.size) + " y=" + str(lo.y) + ".." + str(hi.y) + " x=" + str(lo.x) +
                   ".." + str(hi.x) + " z=" + str(lo.z) + ".." + str(hi.z));
    });
    if (body) {
        // Holding this reference keeps the complete mesh alive while body points at the reduced
        // ones. It is put back after each capture, so shoulder_measures sees every surface. The
        // number in the capture name is the surface left out: neck_no2 lacks surface 2.
        const MeshRef full = body->mesh;
        for (int k = 0; k < int(full->surfaces.size()); ++k) {
            auto less = std::make_shared<Mesh>();
            for (int s = 0; s < int(full->surfaces.size()); ++s)
                if (s != k) less->surfaces.push_back(full->surfaces[size_t(s)]);
            less->mark_dirty();
            body->mesh = less;
            co_await ctx._wait(0.2);
            co_await ctx._capture("neck_no" + str(k));
            body->mesh = full;
        }
        co_await ctx._wait(0.15);
        if (ua >= 0 && !full->surfaces.empty()) shoulder_measures(*p, body);
    }
    p->aim_force = p->aim_hold = p->firing = true;
    co_await ctx._wait(0.4);
    co_await ctx._capture("aim_front");
    // The aim is dropped and given time before the next capture, so that neck_bind and neck_side
    // are not taken with the aim still forced.
    p->aim_force = p->aim_hold = p->firing = false;
    co_await ctx._wait(0.25);
    p->bind_test = true;
    co_await ctx._wait(0.35);
    co_await ctx._capture("neck_bind");
    p->bind_test = false;
    co_await ctx._wait(0.2);
    cam->look_at_from_position(mid + vec3(3.6f, 0.02f, 0), mid);
    co_await ctx._wait(0.25);
    co_await ctx._capture("neck_side");
}

} // namespace game
