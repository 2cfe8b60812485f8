// Skin binding and bone pose check: where the hand's skin sits against its bone at rest,
// skinned and posed, and whether a swung upper arm keeps the elbow on its orbit.
#include <cmath>
#include "characters/clip_poser.h"
#include "diagnostics/modes.h"
#include "diagnostics/stage.h"
#include "platform/animation.h"
#include "platform/scene_tree.h"
#include "platform/skeleton.h"
#include "platform/strfmt.h"

namespace game {

using namespace plat;
using stage::bfs;
using stage::bfs_last;
using stage::bone_pos;
using stage::ClipScene;
using stage::load_clip;
using stage::first_body;
using stage::last_bone_with;
using stage::load_body;
using stage::quoted;
using stage::rotation_of;
using stage::str_m;

namespace {
// Put between "Bip01 " and the bone's own name to form names such as "Bip01 L Forearm".
const char* kSides[2] = {"L", "R"};
} // namespace

// Order matters throughout: the first figures are taken in the pose the body was loaded with, then
// the pose is reset, then a walk frame is applied, and the swing test at the end resets again for
// each arm. Values kept from an earlier stage serve as the reference for a later one.
Task modes::bindcheck(RunContext& ctx) {
    Node3D* root = ctx.add<Node3D>("BC");
    Node3D* body = nullptr;
    Skeleton3D* sk = load_body(root, first_body(), "BINDCHECK", &body);
    if (!sk) co_return;
    // The skeleton from load_body serves as the test that loading worked; from here on the last
    // one in breadth-first order is used.
    sk = bfs_last<Skeleton3D>(body);
    SkinnedMeshInstance3D* mesh = nullptr;
    bfs(body, [&](Object* o) {
        // Later matches overwrite earlier ones, so the last skinned mesh that is bound to a
        // skeleton is the one examined.
        if (auto* s = dynamic_cast<SkinnedMeshInstance3D*>(o); s && s->skeleton) mesh = s;
    });
    if (!mesh || !mesh->mesh || mesh->mesh->surfaces.empty()) {
        print_line("BINDCHECK FAIL body has no skinned mesh");
        co_return;
    }
    const int hand = last_bone_with(sk, "R Hand", true);
    print_line("BINDCHECK skeleton=" + str(sk->get_bone_count()) + " hand_bone=" + str(hand) + " " +
               sk->get_bone_name(hand) + " mesh=" + mesh->name() + " skin=" + str(mesh->skin != nullptr));

    const Surface& surf = mesh->mesh->surfaces[0];
    // Gives the reference below an object to refer to when the mesh has no skin; static, so it
    // outlives the suspensions of this coroutine.
    static const Skin kNoSkin;
    const Skin& skin = mesh->skin ? *mesh->skin : kNoSkin;
    const int slots = skin.slot_count();
    const size_t nv = surf.positions.size();
    // Bones and weights count as usable only with exactly one entry per vertex; otherwise the
    // weight sums below come out as 0 and no vertex is indexed past its arrays.
    const bool have_w = surf.bones.size() == nv && surf.weights.size() == nv;
    std::vector<std::string> first4;
    for (int s = 0; s < std::min(4, slots); ++s) first4.push_back(skin.bind_name[size_t(s)]);
    print_line("BINDCHECK bind_names_first4=" + quoted(first4));
    std::vector<int> hand_slots;
    std::vector<bool> is_hand(size_t(slots), false), is_head(size_t(slots), false);
    for (int s = 0; s < slots; ++s) {
        const std::string& n = skin.bind_name[size_t(s)];
        // Slots and bones are numbered separately, so a slot belongs to the hand either through
        // the bone it maps to or through its bind name. The name test leaves out finger binds.
        if (skin.bone_of_slot[size_t(s)] == hand ||
            (n.find("R Hand") != std::string::npos && n.find("Finger") == std::string::npos)) {
            is_hand[size_t(s)] = true;
            hand_slots.push_back(s);
        }
        is_head[size_t(s)] = n.find("Bip01 Head") != std::string::npos;
    }
    print_line("BINDCHECK binds=" + str(slots) + " hand_bind_slots=" + str_list(hand_slots) +
               " bones_array_len=" + str(int(have_w ? nv * 4 : surf.bones.size() * 4)) + " verts=" + str(int(nv)));
    // Sums the part of a vertex's four influences that falls on the marked slots: 0.6 on the hand,
    // 0.3 on the forearm and 0.1 on a second hand slot gives 0.7. Slot numbers outside the skin
    // are passed over.
    auto weight_on = [&](size_t v, const std::vector<bool>& which) {
        float w = 0.0f;
        if (!have_w) return w;
        for (int k = 0; k < 4; ++k) {
            const int s = surf.bones[v][k];
            if (s >= 0 && s < slots && which[size_t(s)]) w += surf.weights[v][k];
        }
        return w;
    };
    // Falls back to the last vertex when none has weight on the hand. The search keeps the first
    // of several equal maxima, and a printed weight of 0 marks the fallback.
    size_t hv = nv ? nv - 1 : 0;
    float hw = -1.0f;
    for (size_t v = 0; v < nv; ++v)
        if (float w = weight_on(v, is_hand); w > hw && w > 0.0f) { hw = w; hv = v; }
    print_line("BINDCHECK hand_vertex=" + str(int(hv)) + " weight=" + str(std::max(hw, 0.0f)) + " of " + str(int(nv)) +
               " verts");
    print_line("BINDCHECK bind_slot11_name=" + (slots > 11 ? skin.bind_name[11] : std::string("NONE")) +
               " mesh_local_xform=" + str_m(mesh->transform()) + " skel_xform=" + str_m(sk->global_transform()));

    // The world position is set against vertices taken to the world through the mesh node; hand_g
    // is set against raw, rotated or skinned vertex positions. Mixing the two would add the node's
    // placement to the distance.
    const vec3 hand_w = sk->bone_world_position(hand);
    const vec3 hand_g = bone_pos(sk, hand);
    {
        float lo = 1e9f, hi = 0.0f, lo1 = 1e9f, lo2 = 1e9f;
        int at = -1;
        // A quarter turn about x and its inverse test whether mesh and skeleton disagree about the
        // up axis. The first takes (0, 1, 0) to (0, 0, 1), the second to (0, 0, -1); the smaller
        // of the two distances shows which turn fits better.
        const quat qp = glm::angleAxis(glm::radians(90.0f), vec3(1, 0, 0)), qm = glm::inverse(qp);
        for (size_t v = 0; v < nv; ++v) {
            // More than half the weight has to be on the hand, which keeps wrist vertices ruled by
            // the forearm out. With no such vertex the minima stay at 1e9 and the index at -1.
            if (weight_on(v, is_hand) <= 0.5f) continue;
            const float d = glm::distance(mesh->to_global(surf.positions[v]), hand_w);
            if (d <= lo) { lo = d; at = int(v); }
            hi = std::max(hi, d);
            lo1 = std::min(lo1, glm::distance(qp * surf.positions[v], hand_g));
            lo2 = std::min(lo2, glm::distance(qm * surf.positions[v], hand_g));
        }
        print_line("BINDCHECK REST hand_verts closest=" + str(lo) + " farthest=" + str(hi) + " at_vertex=" + str(at));
        print_line("BINDCHECK REST hand closest_with_+90=" + str(lo1) + " with_-90=" + str(lo2));
        // The head repeats the measure as a control: if a turn that brings the hand close moves
        // the head's vertices away from their bone, the turn is not a property of the whole mesh.
        const int hb = last_bone_with(sk, "Bip01 Head", false);
        float r0 = 1e9f, r1 = 1e9f;
        for (size_t v = 0; v < nv; ++v) {
            if (weight_on(v, is_head) <= 0.5f) continue;
            r0 = std::min(r0, glm::distance(surf.positions[v], bone_pos(sk, hb)));
            r1 = std::min(r1, glm::distance(qp * surf.positions[v], bone_pos(sk, hb)));
        }
        print_line("BINDCHECK CONTROL head raw=" + str(r0) + " with_+90=" + str(r1));
    }
    // Skins one vertex on the CPU, the first with over 0.99 of its weight on the hand, then
    // returns; nothing is printed without one. It is called before and after the reset, and both
    // lines measure against the hand_g read before it.
    auto skinned_line = [&](const char* key) {
        for (size_t v = 0; v < nv; ++v) {
            if (weight_on(v, is_hand) <= 0.99f) continue;
            vec3 acc(0.0f);
            float wsum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                const int s = surf.bones[v][k];
                const float w = surf.weights[v][k];
                if (w <= 0.0f || s < 0 || s >= slots) continue;
                const int b = skin.bone_of_slot[size_t(s)];
                // Read from right to left: the inverse bind takes the vertex into the bone's own
                // space, and the bone's pose takes it back out to skeleton space.
                const mat4 xf = sk->get_bone_global_pose(b) * skin.inverse_bind[size_t(s)];
                acc += w * vec3(xf * vec4(surf.positions[v], 1.0f));
                wsum += w;
            }
            // Influences that were skipped leave the sum below 1, which would pull the point
            // towards the origin; a sum of 0.995 is divided out here.
            if (wsum > 0.0f) acc /= wsum;
            print_line(std::string("BINDCHECK SKINNED REST vertex=") + str(int(v)) + " " + key + "=" + str(acc) +
                       " hand_bone=" + str(hand_g) + " distance=" + str(glm::distance(acc, hand_g)));
            return;
        }
    };
    skinned_line("skinned_pos");

    sk->reset_bone_poses();
    // The reset is given a frame to take effect before positions are read; the same is done after
    // each later change of pose.
    co_await ctx.tree()->next_frame();
    // This goes through the mesh node alone, without skinning, so it gives the vertex as stored
    // and not as deformed.
    const vec3 vw = mesh->to_global(nv ? surf.positions[hv] : vec3(0.0f));
    const vec3 hand_rest_w = sk->bone_world_position(hand);
    const float vdist = glm::distance(vw, hand_rest_w);
    print_line("BINDCHECK REST vertex=" + str(vw) + " hand_bone=" + str(hand_rest_w) + " distance=" + str(vdist));
    skinned_line("skinned");

    ClipScene clip = load_clip(root, "m_walk_neutral", "BINDCHECK");
    if (clip.node && clip.player && !clip.first_anim().empty()) {
        clip.player = bfs_last<AnimationPlayer>(clip.node);
        ClipPoser cp;
        // Set before bake, which is the call that reads the poser's settings into the frames.
        cp.mirror_left = true;
        BakedClip baked = cp.bake(clip.player, sk, 20);
        // Frame 10 is the one applied, so at least 11 poses are needed. The root track is checked
        // by itself, and a zero offset is used when it is shorter.
        if (baked.poses.size() > 10) {
            cp.apply(sk, baked.poses[10], ClipPoser::rest_origins(*sk),
                     baked.roots.size() > 10 ? baked.roots[10] : vec3(0.0f));
            co_await ctx.tree()->next_frame();
            print_line("BINDCHECK POSED hand_bone=" + str(sk->bone_world_position(hand)) +
                       " bone_moved=" + str(glm::distance(sk->bone_world_position(hand), hand_rest_w)));
        }
    }
    const int fore = last_bone_with(sk, "R Forearm", false);
    if (fore >= 0 && hand >= 0)
        print_line("BINDCHECK FOREARM_TO_HAND rest_local=" +
                   str(glm::distance(vec3(sk->get_bone_rest(hand)[3]), vec3(sk->get_bone_rest(fore)[3]))) +
                   " posed=" + str(glm::distance(bone_pos(sk, hand), bone_pos(sk, fore))) + " diff=" +
                   str(glm::distance(bone_pos(sk, hand), bone_pos(sk, fore)) -
                       glm::distance(vec3(sk->get_bone_rest(hand)[3]), vec3(sk->get_bone_rest(fore)[3]))));
    for (const char* s : kSides) {
        const int fa = sk->find_bone(std::string("Bip01 ") + s + " Forearm"), hd = sk->find_bone(std::string("Bip01 ") + s + " Hand");
        if (fa < 0 || hd < 0) continue;
        // Rest transforms do not depend on the current pose, so this length is valid although a
        // walk frame may still be applied.
        print_line(std::string("BINDCHECK REST_TAIL_TO_HAND side=") + s + " forearm_to_hand_global_rest=" +
                   str(glm::distance(vec3(sk->get_bone_global_rest(fa)[3]), vec3(sk->get_bone_global_rest(hd)[3]))) +
                   " forearm_parent=" + sk->get_bone_name(sk->get_bone_parent(fa)));
    }
    for (const char* s : kSides) {
        const int ua = sk->find_bone(std::string("Bip01 ") + s + " UpperArm"), fa = sk->find_bone(std::string("Bip01 ") + s + " Forearm");
        if (ua < 0 || fa < 0) continue;
        // Drops the walk frame or the other arm's swing, so that the parents are at rest, as the
        // conversion of the swing below requires.
        sk->reset_bone_poses();
        const vec3 shoulder = bone_pos(sk, ua), elbow = bone_pos(sk, fa);
        const float r = glm::distance(shoulder, elbow);
        const vec3 dir = r > 1e-9f ? (elbow - shoulder) / r : vec3(0, 0, 1);
        // The axis has to be perpendicular to the arm, or the elbow would travel less than the
        // full 30 degrees. An arm almost along z makes this product vanish, and x is used in its
        // place.
        vec3 axis = glm::cross(dir, vec3(0, 0, 1));
        if (glm::length(axis) < 0.01f) axis = glm::cross(dir, vec3(1, 0, 0));
        axis = glm::normalize(axis);
        const quat W = glm::angleAxis(glm::radians(30.0f), axis);
        const quat R = rotation_of(sk->get_bone_global_rest(ua));
        // W is a turn in skeleton space, while the pose sits on top of the rest rotation R.
        // Conjugating it gives R * (R^-1 * W * R) = W * R, which is the rest arm turned by W.
        sk->set_bone_pose(ua, glm::mat4_cast(glm::normalize(glm::inverse(R) * W * R)));
        co_await ctx.tree()->next_frame();
        const vec3 e2 = bone_pos(sk, fa);
        // Chord of a 30 degree arc, 2 * r * sin(15 degrees): a radius of 0.28 should move the
        // elbow by about 0.145.
        const float moved = glm::distance(elbow, e2), expected = 2.0f * r * std::sin(glm::radians(15.0f));
        const float after = glm::distance(shoulder, e2);
        // Two conditions have to hold: the elbow moved by the chord to within 1 percent of the
        // radius, and its distance to the shoulder changed by less than 0.005. The second catches
        // a stretched arm that happens to move the right amount.
        print_line(std::string("BINDCHECK SWING side=") + s + " radius=" + str(r) + " moved=" + str(moved) +
                   " expected=" + str(expected) + " orbit_before=" + str(r) + " orbit_after=" + str(after) +
                   " orbit_error=" + str(std::fabs(after - r)) +
                   " holds=" + str(std::fabs(moved - expected) <= 0.01f * r && std::fabs(after - r) < 0.005f));
    }
    sk->reset_bone_poses();
    print_line("BINDCHECK NOTE vertex_offset_rest=" + str(vdist) + " (posed vertex position needs skinning, not readable here)");
}

} // namespace game
