// Clip retargeting checks: what body and clip scenes hold, a clip carried over by hand, the
// baked walk compared with the clip and walked with the player avatar's settings.
#include <algorithm>
#include <cmath>
#include <functional>
#include "characters/clip_poser.h"
#include "diagnostics/modes.h"
#include "diagnostics/stage.h"
#include "platform/animation.h"
#include "platform/app.h"
#include "platform/scene_tree.h"
#include "platform/skeleton.h"
#include "platform/strfmt.h"
#include "shell/game.h"

namespace game {

using namespace plat;
using stage::bfs;
using stage::bone_pos;
using stage::ClipScene;
using stage::load_clip;
using stage::rotation_of;
using stage::seek_clip;
using stage::dfs_last;
using stage::first_body;
using stage::last_bone_with;
using stage::load_body;
using stage::path_from;
using stage::quoted;
using stage::str_q;

namespace {

// Parallel to kClipShort: clipbind reads both with one index. The walk has to stay at index 1,
// because clipbind prints its walk-only lines when ci == 1.
const char* kClips[3] = {"m_idle_neutral_01", "m_walk_neutral", "m_run_neutral"};
const char* kClipShort[3] = {"idle", "walk", "run"};
// Loop lists live in static arrays: braced lists in a coroutine do not outlive a suspension.
const int kKneeFrames[2] = {10, 14};
// Indices into a bake of 20 steps, which has frames 0 to 20, so frame f stands for f/20 of the
// cycle: 14 is 0.7 of the way through.
const int kElbowFrames[7] = {0, 3, 6, 10, 14, 17, 20};
// Degrees about z, added on top of the quarter turn about x when clipposer tries other
// clip-to-body rotations.
const int kTwists[4] = {0, 90, 180, 270};
const char* kSides[2] = {"L", "R"};

// The length of each basis column is the scale along that axis. A pure rotation gives (1, 1, 1),
// so any other figure in the log shows scale that came in with a pose.
vec3 col_scale(const mat3& b) { return {glm::length(b[0]), glm::length(b[1]), glm::length(b[2])}; }
float deg_between(vec3 a, vec3 b) { return glm::degrees(angle_between(a, b)); }

const vec4 kGreyBackdrop{0.55f, 0.58f, 0.62f, 1.0f};

// Grey daylight for bodies and clips, over a backdrop of the given colour (a world
// environment draws its own background in place of the clear colour).
void add_light(Node3D* root, const vec4& backdrop = kGreyBackdrop) {
    stage::sun(root, {-35, 30, 0}, 1.2f, vec3(1.0f), "Light");
    stage::env(root, backdrop, {0.6f, 0.62f, 0.68f}, 0.6f);
}

Camera3D* add_camera(Node3D* root, const vec3& eye, const vec3& at) { return stage::camera(root, 68.0f, eye, at, 500.0f); }

} // namespace

// ---------------------------------------------------------------- clipprobe

Task modes::clipprobe(RunContext& ctx) {
    // Nothing is played or posed in this mode; it reports what the two scenes hold as loaded. Each
    // half runs only if its own scene loads, so a missing body does not hide the clip's report.
    Node3D* root = ctx.add<Node3D>("ClipProbe");
    Node3D* body = stage::load_scene(root, G()->rb_path("Business_Male_02"), "BODY");
    if (body) {
        Skeleton3D* sk = dfs_last<Skeleton3D>(body);
        AnimationPlayer* ap = dfs_last<AnimationPlayer>(body);
        // A body without a skeleton logs bones=-1, which keeps it apart from a skeleton that has
        // no bones.
        print_line("BODY skeleton_path=" + path_from(body, sk) + " bones=" + str(sk ? sk->get_bone_count() : -1) +
                   " animplayer=" + path_from(body, ap));
        if (ap) print_line("BODY anims=" + quoted(ap->get_animation_list()));
    }
    Node3D* clip = stage::load_scene(root, "assets/anim/m_walk_neutral.glb", "CLIP");
    if (clip) {
        AnimationPlayer* ap = dfs_last<AnimationPlayer>(clip);
        print_line("CLIP animplayer=" + path_from(clip, ap) + " anims=" +
                   quoted(ap ? ap->get_animation_list() : std::vector<std::string>{}));
        // front() on an empty list is undefined, so the list is tested before the first animation
        // is looked up.
        if (ap && !ap->get_animation_list().empty()) {
            const Animation* a = ap->get_animation(ap->get_animation_list().front());
            print_line("CLIP length=" + str(a->length) + " tracks=" + str(int(a->tracks.size())));
            // Six tracks at most, enough to show how paths are written; a clip with four tracks
            // stops at four.
            for (size_t i = 0; i < std::min<size_t>(6, a->tracks.size()); ++i) {
                const AnimTrack& t = a->tracks[i];
                // Type numbers: 0 position, 1 rotation, 2 scale (the first one the track holds).
                const int type = !t.translation.empty() ? 0 : !t.rotation.empty() ? 1 : 2;
                // The count comes from the same channel as the type number. A track holding both
                // position and rotation keys therefore logs type=0 with its position keys only,
                // and one with no keys at all logs type=2 keys=0.
                const size_t keys = type == 0 ? t.translation.times.size()
                                  : type == 1 ? t.rotation.times.size() : t.scale.times.size();
                print_line("  TRACK " + str(int(i)) + " path=" + t.node_path + (t.bone.empty() ? "" : ":" + t.bone) +
                           " type=" + str(type) + " keys=" + str(int(keys)));
            }
        }
    }
    // No step above suspends, so this statement is what makes the function a coroutine and lets it
    // return a Task.
    co_return;
}

// ---------------------------------------------------------------- clipbind

Task modes::clipbind(RunContext& ctx) {
    const vec4 light_grey(0.94f, 0.94f, 0.94f, 1.0f);
    // The clear colour matches the backdrop handed to add_light, so the background is the same
    // grey whichever of the two is drawn.
    if (App* app = App::get()) app->set_clear_color(light_grey);
    Node3D* root = ctx.add<Node3D>("ClipBind");
    add_light(root, light_grey);
    add_camera(root, {0, 0.9f, 9.22f}, {0, 0.9f, 0});
    // The body hangs under its own node, while the clip scenes come and go directly under the
    // root.
    Node3D* holder = root->add<Node3D>("Holder");
    Node3D* body = nullptr;
    Skeleton3D* sk = load_body(holder, first_body(), "CLIPBIND", &body);
    if (!sk) co_return;
    const int head = sk->find_bone("Bip01 Head"), lf = sk->find_bone("Bip01 L Foot"), rf = sk->find_bone("Bip01 R Foot");
    const int nb = sk->get_bone_count();
    print_line("CLIPBIND skeleton=" + path_from(body, sk) + " bones=" + str(nb) + " head=" + str(head) +
               " lf=" + str(lf) + " rf=" + str(rf));
    // Head minus left foot before any pose is set. The SKEL lines print the same difference after
    // posing, so the two lengths can be compared.
    const vec3 v = bone_pos(sk, head) - bone_pos(sk, lf);
    print_line("CLIPBIND REST len=" + str(glm::length(v)) + " vec=" + str(v));

    // A quarter turn about x takes y to z and z to -y. It carries rotations from the clip's axes,
    // where y is up, to the skeleton's, where z is up.
    const quat RQ = glm::angleAxis(glm::radians(90.0f), vec3(1, 0, 0));
    // Rest rotation of each bone in skeleton space. It is both the base the clip's turn is applied
    // to and the reference taken out again when the row is stored.
    std::vector<quat> B(static_cast<size_t>(nb));
    for (int b = 0; b < nb; ++b) B[size_t(b)] = rotation_of(sk->get_bone_global_rest(b));
    // Indexed by clip, then sample, then bone. A clip that fails to load leaves its entry empty,
    // and the playback loop recognises that by the size.
    std::vector<std::vector<std::vector<quat>>> rows(3);

    for (int ci = 0; ci < 3; ++ci) {
        const std::string cn = kClipShort[ci];
        ClipScene c = load_clip(root, kClips[ci], "CLIPBIND");
        if (!c.node || !c.player || c.first_anim().empty()) continue;
        c.player->play(c.first_anim());
        co_await ctx._wait(0.2);
        // Measured on the clip's own nodes, before anything is carried over to the body, as a
        // reference for the size and direction of the clip's figure.
        if (c.has("Bip01 Head") && c.has("Bip01 L Foot")) {
            const vec3 d = c.wpos("Bip01 Head") - c.wpos("Bip01 L Foot");
            print_line("CLIPBIND CLIPSELF " + cn + " head_minus_foot=" + str(d) + " len=" + str(glm::length(d)));
        }
        const float len = c.player->length(c.first_anim());
        // Both ends are included, so there are 21 samples: s=0 is the start, s=10 the middle and
        // s=20 the full length.
        for (int s = 0; s <= 20; ++s) {
            c.player->seek(len * float(s) / 20.0f, true);
            co_await ctx.tree()->next_frame();
            // Starting from the rest rotations means that a bone with no node in the clip keeps
            // its rest direction in skeleton space. It does not turn along with its parent.
            std::vector<quat> T(B);
            for (int b = 0; b < nb; ++b) {
                auto it = c.objs.find(sk->get_bone_name(b));
                if (it == c.objs.end()) continue;
                // The clip node's turn away from its rest, in world axes, is re-expressed in
                // skeleton axes by wrapping it in RQ and its inverse. A 30 degree turn about the
                // clip's y becomes 30 degrees about the skeleton's z. A node at its rest gives the
                // identity, so T equals B for that bone.
                const quat D = RQ * (rotation_of(it->second->global_transform()) * glm::inverse(rotation_of(c.rest[it->first]))) *
                               glm::inverse(RQ);
                // D is expressed in skeleton axes, so it goes on the left of the rest rotation; on
                // the right it would turn about the bone's own axes instead.
                T[size_t(b)] = glm::normalize(D * B[size_t(b)]);
            }
            // Halfway through the walk, joint positions are worked out by hand from T and the rest
            // offsets. The skeleton itself is not posed, so these figures do not depend on
            // set_bone_pose.
            if (ci == 1 && s == 10) {
                std::vector<vec3> pos(static_cast<size_t>(nb));
                for (int b = 0; b < nb; ++b) {
                    const vec3 o(sk->get_bone_rest(b)[3]);
                    const int p = sk->get_bone_parent(b);
                    // Each joint is its parent's position plus the rest offset turned by the
                    // parent's rotation. pos[p] must already be filled in, so this relies on
                    // parents having lower indices than their children.
                    pos[size_t(b)] = p < 0 ? o : pos[size_t(p)] + T[size_t(p)] * o;
                }
                // A bone that was not found has a negative index and reads as the origin instead
                // of indexing outside pos.
                auto at = [&](int b) { return b >= 0 ? pos[size_t(b)] : vec3(0.0f); };
                print_line("CLIPBIND TARGET walk head-foot=" + str(glm::distance(at(head), at(lf))) + " head=" +
                           str(at(head)) + " foot=" + str(at(lf)));
                const int rh = sk->find_bone("Bip01 R Hand");
                std::vector<std::pair<int, std::string>> lines = {{lf, "CLIPBIND FOOT l="}, {rf, "CLIPBIND FOOT r="},
                                                                  {rh, "CLIPBIND HAND r="}};
                // Sorting by bone index prints the lines in skeleton order. Bones that were not
                // found sort to the front and are skipped below.
                std::sort(lines.begin(), lines.end());
                for (auto& [b, txt] : lines)
                    if (b >= 0) print_line(txt + str(at(b)));
            }
            std::vector<quat> P(static_cast<size_t>(nb));
            for (int b = 0; b < nb; ++b) {
                const int p = sk->get_bone_parent(b);
                const quat L = p < 0 ? T[size_t(b)] : glm::normalize(glm::inverse(T[size_t(p)]) * T[size_t(b)]);
                // The turn from rest as seen in the bone's own rest axes. Where T still equals B
                // this is the identity.
                P[size_t(b)] = glm::normalize(glm::inverse(B[size_t(b)]) * T[size_t(b)]);
                // L, the rotation relative to the parent, is used only for this line. It is a unit
                // quaternion, so the scale should read (1, 1, 1) apart from rounding.
                if (ci == 1 && s == 10 && b == 0)
                    print_line("CLIPBIND SCALE pelvis basis_scale=" + str(col_scale(glm::mat3_cast(L))) + " q=" + str_q(L));
            }
            rows[size_t(ci)].push_back(std::move(P));
        }
        c.player->stop();
        // samples=20 counts the steps between samples; the row holds 21 entries.
        print_line("CLIPBIND " + cn + " bones=" + str(nb) + " len=" + str(len) + " samples=20");
        // The clip scene leaves the tree once it has been sampled, so it does not stand beside the
        // body in the pictures taken later.
        auto gone = root->remove_child(c.node);
    }

    co_await ctx._wait(0.3);
    for (int ci = 0; ci < 3; ++ci) {
        // Clips that were skipped while sampling have an empty row, and indexing it would read out
        // of bounds.
        if (rows[size_t(ci)].size() < 21) continue;
        const std::string cn = kClipShort[ci];
        float ymin = 1e9f, ymax = -1e9f, zmin = 1e9f, zmax = -1e9f;
        for (int f = 0; f < 14; ++f) {
            // Spreads 14 playback frames over the 20 steps: f=1 gives 1.43 and sample 1, f=7 gives
            // sample 10, f=13 gives 18.57 and sample 19. Sample 20 would need f=14, so it is not
            // shown.
            const int s = int(std::lround(double(f) * 20.0 / 14.0));
            for (int b = 0; b < nb; ++b) sk->set_bone_pose(b, glm::mat4_cast(rows[size_t(ci)][size_t(s)][size_t(b)]));
            co_await ctx.tree()->next_frame();
            const vec3 h = sk->bone_world_position(head), l = sk->bone_world_position(lf), r = sk->bone_world_position(rf);
            // Both axes are logged because an upright body has its height on world y; if the
            // height turns up on z, the body has been tipped over. The lower y and the lower z are
            // picked separately and may come from different feet.
            const float dy = h.y - std::min(l.y, r.y), dz = h.z - std::min(l.z, r.z);
            ymin = std::min(ymin, dy); ymax = std::max(ymax, dy);
            zmin = std::min(zmin, dz); zmax = std::max(zmax, dz);
        }
        print_line("CLIPBIND " + cn + " Y_head_minus_foot min=" + str(ymin) + " max=" + str(ymax) +
                   " | Z_head_minus_foot min=" + str(zmin) + " max=" + str(zmax));
        const int pel = sk->find_bone("Bip01 Pelvis");
        // From here to the captures the skeleton keeps the last playback pose, sample 19, so these
        // lines and both pictures describe the same pose.
        print_line("CLIPBIND WORLD " + cn + " head=" + str(sk->bone_world_position(head)) + " foot=" +
                   str(sk->bone_world_position(lf)) + " pelvis=" + str(sk->bone_world_position(pel)));
        const vec3 hf = bone_pos(sk, head) - bone_pos(sk, lf);
        print_line("CLIPBIND SKEL " + cn + " head_minus_foot=" + str(hf) + " len=" + str(glm::length(hf)));
        // The braced list is fine here because nothing in the loop suspends; a co_await inside it
        // would call for a static array.
        for (const char* bn : {"Bip01 Pelvis", "Bip01 Spine", "Bip01 L Thigh", "Bip01 L Foot"}) {
            const int b = sk->find_bone(bn);
            if (b < 0) continue;
            const mat4 g = sk->get_bone_global_pose(b);
            print_line("CLIPBIND BONE " + cn + " " + bn + " o=" + str(vec3(g[3])) + " sc=" + str(col_scale(mat3(g))) +
                       " xaxis=" + str(vec3(g[0])) + " yaxis=" + str(vec3(g[1])));
        }
        // A lambda cannot call itself by name, hence the std::function captured by reference. The
        // index is tested before it is decremented, so a node without children ends at once and
        // the unsigned count does not wrap. Siblings are visited last to first.
        std::function<void(Object*)> meshes = [&](Object* o) {
            if (auto* mi = dynamic_cast<SkinnedMeshInstance3D*>(o); mi && mi->skeleton) {
                const Aabb bb = mi->mesh ? mi->mesh->aabb() : Aabb{};
                print_line("CLIPBIND MESH " + path_from(body, mi) + " aabb_center_world=" +
                           str(mi->to_global(bb.position + bb.size * 0.5f)) + " skelpath=" +
                           path_from(body, mi->skeleton.get()));
            }
            for (size_t i = o->child_count(); i-- > 0;) meshes(o->child(i));
        };
        meshes(body);
        // The names are locals so that they live across the co_await. No pose is set between the
        // two captures, so a difference between the pictures comes from something other than the
        // playback loop.
        const std::string s1 = "clip_" + cn, s2 = "clip2_" + cn;
        co_await ctx._capture(s1);
        co_await ctx._wait(0.15);
        co_await ctx._capture(s2);
    }
}

// ---------------------------------------------------------------- clipposer

Task modes::clipposer(RunContext& ctx) {
    // The walk is baked once, then one section after another applies baked frames to the body and
    // seeks the clip to measure both. Sections leave skeleton and clip wherever they finished, so
    // a new section should set its own pose and time before measuring.
    Node3D* root = ctx.add<Node3D>("CP");
    Camera3D* cam = add_camera(root, {0, 0.9f, 4.2f}, {0, 0.9f, 0});
    add_light(root);
    Node3D* body = nullptr;
    Skeleton3D* sk = load_body(root, first_body(), "CLIPPOSER", &body);
    if (!sk) co_return;
    ClipScene clip = load_clip(root, "m_walk_neutral", "CLIPPOSER");
    if (!clip.node || !clip.player || clip.first_anim().empty()) co_return;
    clip.player = dfs_last<AnimationPlayer>(clip.node);

    int k = 0;
    // A body may hold more than one skeleton; isPosed marks the one that the rest of this mode
    // moves.
    bfs(body, [&](Object* o) {
        if (auto* s = dynamic_cast<Skeleton3D*>(o))
            print_line("CLIPPOSER SKEL " + str(++k) + " path=" + path_from(body, s) + " bones=" +
                       str(s->get_bone_count()) + " isPosed=" + str(s == sk));
    });
    print_line("CLIPPOSER SKEL count=" + str(k));
    // follows_posed shows whether a mesh will move with the poses set below. It is false for a
    // mesh bound to another skeleton, and for a plain mesh, which also logs resolved=null.
    bfs(body, [&](Object* o) {
        auto* mi = dynamic_cast<MeshInstance3D*>(o);
        if (!mi) return;
        auto* smi = dynamic_cast<SkinnedMeshInstance3D*>(o);
        Skeleton3D* res = smi ? smi->skeleton.get() : nullptr;
        print_line("CLIPPOSER MESH " + mi->name() + " skelpath=" + (res ? path_from(body, res) : std::string()) +
                   " resolved=" + (res ? res->name() : std::string("null")) + " follows_posed=" + str(res == sk) +
                   " has_skin=" + str(smi && smi->skin != nullptr));
    });

    const int lh = last_bone_with(sk, "L Hand", true), rh = last_bone_with(sk, "R Hand", true);
    const int lf = sk->find_bone("Bip01 L Foot"), rf = sk->find_bone("Bip01 R Foot");
    const int head = sk->find_bone("Bip01 Head"), pel = sk->find_bone("Bip01 Pelvis");
    // Exact names, the same ones used for the clip's nodes, so that the hand vectors of body and
    // clip are taken between the same joints.
    const int lhx = sk->find_bone("Bip01 L Hand"), rhx = sk->find_bone("Bip01 R Hand");
    // This has to stay ahead of the first cp.apply, after which the skeleton is no longer as
    // loaded.
    print_line("CLIPPOSER RESTWIDTH body_rest hand_to_hand=" + str(glm::distance(bone_pos(sk, lh), bone_pos(sk, rh))) +
               " foot_to_foot=" + str(glm::distance(bone_pos(sk, lf), bone_pos(sk, rf))));
    {
        std::vector<std::string> arm_tracks;
        const Animation* a = clip.player->get_animation(clip.first_anim());
        // The search is case-sensitive: "Arm" matches UpperArm but not Forearm, which is why
        // Forearm has a key of its own.
        for (const AnimTrack& t : a->tracks) {
            const std::string p = t.node_path + (t.bone.empty() ? "" : ":" + t.bone);
            if (p.find("Arm") != std::string::npos || p.find("Forearm") != std::string::npos ||
                p.find("Hand") != std::string::npos)
                arm_tracks.push_back(p);
        }
        print_line("CLIPPOSER TRACKS arm_tracks=" + quoted(arm_tracks));
    }

    ClipPoser cp;
    // clipwalk leaves this at its default, so the two modes' figures for the same frame need not
    // agree.
    cp.mirror_left = true;
    BakedClip baked = cp.bake(clip.player, sk, 20);
    const std::vector<vec3> origins = ClipPoser::rest_origins(*sk);
    const int nf = int(baked.poses.size());
    // Twenty steps need 21 frames, counting both ends. The frame lists and the f/20 clip times
    // below rely on that, so a shorter bake ends the mode.
    if (nf < 21) {
        print_line("CLIPPOSER FAIL bake gave " + str(nf) + " frames");
        co_return;
    }
    // Clamps to the baked range, so frame(25) of 21 gives frame 20. The return type is spelled out
    // because a plain auto return would copy the whole pose on each call.
    auto frame = [&](int f) -> const std::vector<quat>& { return baked.poses[size_t(std::clamp(f, 0, nf - 1))]; };

    float hmin = 1e9f, hmax = -1e9f;
    for (int f = 0; f < nf; ++f) {
        cp.apply(sk, frame(f), origins);
        co_await ctx.tree()->next_frame();
        const float d = glm::distance(bone_pos(sk, head), bone_pos(sk, lf));
        hmin = std::min(hmin, d);
        hmax = std::max(hmax, d);
    }
    print_line("CLIPPOSER walk head-foot min=" + str(hmin) + " max=" + str(hmax) + " frames=" + str(nf));

    cp.apply(sk, frame(10), origins);
    print_line("CLIPPOSER foot_drop frame10=" + str(cp.foot_drop(sk, frame(10), origins)));
    print_line("CLIPPOSER THREE frame10 hands_apart=" + str(glm::distance(bone_pos(sk, lhx), bone_pos(sk, rhx))) +
               " feet_apart=" + str(glm::distance(bone_pos(sk, lf), bone_pos(sk, rf))) +
               " pelvis_above_lowest_foot=" + str(bone_pos(sk, pel).z - std::min(bone_pos(sk, lf).z, bone_pos(sk, rf).z)));
    print_line("CLIPPOSER VEC body feet_vec=" + str(bone_pos(sk, lf) - bone_pos(sk, rf)) +
               " hands_vec=" + str(bone_pos(sk, lhx) - bone_pos(sk, rhx)));

    clip.player->play(clip.first_anim());
    // 0.5 is the same moment as baked frame 10 of 20, so this line pairs with the body's VEC line
    // above. Height is on y here but on z for the body, so the components have to be matched up
    // accordingly.
    seek_clip(clip, 0.5f);
    co_await ctx.tree()->next_frame();
    print_line("CLIPPOSER VEC clip feet_vec=" + str(clip.wpos("Bip01 L Foot") - clip.wpos("Bip01 R Foot")) +
               " hands_vec=" + str(clip.wpos("Bip01 L Hand") - clip.wpos("Bip01 R Hand")));

    // The normal of the plane through hip, knee and ankle; its direction tells which way the knee
    // bends. With a straight leg the two segments are parallel and the cross product vanishes, so
    // zero is returned instead of dividing by a zero length.
    auto knee_axis = [](vec3 hip, vec3 knee, vec3 ankle) {
        const vec3 c = glm::cross(knee - hip, ankle - knee);
        return glm::length(c) > 1e-9f ? glm::normalize(c) : vec3(0.0f);
    };
    for (int f : kKneeFrames) {
        cp.apply(sk, frame(f), origins);
        for (const char* s : kSides) {
            const std::string b = std::string("Bip01 ") + s;
            print_line("CLIPPOSER KNEEAXIS body f=" + str(f) + " side=" + s + " axis=" +
                       str(knee_axis(bone_pos(sk, sk->find_bone(b + " Thigh")), bone_pos(sk, sk->find_bone(b + " Calf")),
                                     bone_pos(sk, sk->find_bone(b + " Foot")))));
        }
    }
    for (int f : kKneeFrames) {
        // The clip time that matches the baked frame: 10 gives 0.5 and 14 gives 0.7, so each line
        // has a body line to compare with.
        seek_clip(clip, float(f) / 20.0f);
        co_await ctx.tree()->next_frame();
        for (const char* s : kSides) {
            const std::string b = std::string("Bip01 ") + s;
            print_line("CLIPPOSER KNEEAXIS clip f=" + str(f) + " side=" + s + " axis=" +
                       str(knee_axis(clip.wpos(b + " Thigh"), clip.wpos(b + " Calf"), clip.wpos(b + " Foot"))));
        }
    }

    const int upR = last_bone_with(sk, "R UpperArm", false), foR = last_bone_with(sk, "R Forearm", false);
    const int hdR = last_bone_with(sk, "R Hand", true);
    print_line("CLIPPOSER NAMES upR=" + sk->get_bone_name(upR) + " foR=" + sk->get_bone_name(foR) +
               " hdR=" + sk->get_bone_name(hdR));
    for (int f : kElbowFrames) {
        cp.apply(sk, frame(f), origins);
        const vec3 sh = bone_pos(sk, upR), el = bone_pos(sk, foR), wr = bone_pos(sk, hdR);
        // All directions point away from the shoulder or the pelvis. bend_deg is therefore 0 for a
        // straight arm and 90 for a right angle, while an arm hanging down along an upright torso
        // reads about 180 against it.
        const vec3 torso = glm::normalize(bone_pos(sk, head) - bone_pos(sk, pel));
        const vec3 up = glm::normalize(el - sh), fo = glm::normalize(wr - el);
        print_line("CLIPPOSER ELBOW f=" + str(f) + " bend_deg=" + str(deg_between(up, fo)) + " upper_vs_torso=" +
                   str(deg_between(up, torso)) + " fore_vs_torso=" + str(deg_between(fo, torso)) + " wrist=" + str(wr) +
                   " elbow=" + str(el) + " shoulder=" + str(sh));
    }
    {
        std::vector<std::string> missing;
        for (int b = 0; b < sk->get_bone_count(); ++b) {
            const std::string& n = sk->get_bone_name(b);
            if (clip.has(n)) continue;
            // The break lists a bone once even if its name matches several keys.
            for (const char* key : {"Arm", "Hand", "Clavicle", "Shoulder"})
                if (n.find(key) != std::string::npos) { missing.push_back(n); break; }
        }
        print_line("CLIPPOSER MISSING arm bones not in clip=" + quoted(missing));
    }

    {
        float hh = 0.0f, ff = 0.0f;
        clip.player->play(clip.first_anim());
        // Nine samples, both ends included. The largest hand and foot gaps are tracked separately
        // and may come from different samples.
        for (int s = 0; s <= 8; ++s) {
            seek_clip(clip, float(s) / 8.0f);
            co_await ctx.tree()->next_frame();
            hh = std::max(hh, glm::distance(clip.wpos("Bip01 L Hand"), clip.wpos("Bip01 R Hand")));
            ff = std::max(ff, glm::distance(clip.wpos("Bip01 L Foot"), clip.wpos("Bip01 R Foot")));
        }
        print_line("CLIPPOSER CLIPWIDTH hand_to_hand=" + str(hh) + " foot_to_foot=" + str(ff));
        auto lp = [&](const char* n) { return clip.has(n) ? clip.objs.at(n)->position() : vec3(0.0f); };
        print_line("CLIPPOSER CLIPREST hand_to_hand=" + str(glm::distance(lp("Bip01 L Hand"), lp("Bip01 R Hand"))) +
                   " foot_to_foot=" + str(glm::distance(lp("Bip01 L Foot"), lp("Bip01 R Foot"))));
    }

    {
        // The body still holds the pose left by the elbow loop, its last frame, 20. Moving this
        // block or adding an apply before it changes the logged angle.
        const vec3 torso = glm::normalize(bone_pos(sk, head) - bone_pos(sk, pel));
        const vec3 arm = glm::normalize(bone_pos(sk, sk->find_bone("Bip01 L Forearm")) - bone_pos(sk, sk->find_bone("Bip01 L UpperArm")));
        print_line("CLIPPOSER ARM body_abduction_deg=" + str(deg_between(torso, arm)) + " torso=" + str(torso) +
                   " arm=" + str(arm));
        clip.player->play(clip.first_anim());
        seek_clip(clip, 0.5f);
        std::vector<std::string> names;
        for (auto& [n, o] : clip.objs) if (n.find("Arm") != std::string::npos) names.push_back(n);
        print_line("CLIPPOSER ARM clip_node_names=" + quoted(names));
        if (clip.has("Bip01 L UpperArm") && clip.has("Bip01 L Forearm") && clip.has("Bip01 Pelvis") && clip.has("Bip01 Head")) {
            const vec3 ct = glm::normalize(clip.wpos("Bip01 Head") - clip.wpos("Bip01 Pelvis"));
            const vec3 ca = glm::normalize(clip.wpos("Bip01 L Forearm") - clip.wpos("Bip01 L UpperArm"));
            print_line("CLIPPOSER ARM clip_abduction_deg=" + str(deg_between(ct, ca)) + " torso=" + str(ct) +
                       " arm=" + str(ca));
        }
        co_await ctx._wait(0.2);
    }

    const quat rx90 = glm::angleAxis(glm::radians(90.0f), vec3(1, 0, 0));
    for (int th : kTwists) {
        // The rightmost factor acts first: the quarter turn about x, then the twist about z. The
        // clip's x axis ends up on x at twist 0 and on y at twist 90. Each twist gets its own
        // short bake, so the 20-step bake stays as it was.
        cp.R_QUAT = glm::angleAxis(glm::radians(float(th)), vec3(0, 0, 1)) * rx90;
        BakedClip b4 = cp.bake(clip.player, sk, 4);
        float fa = 0.0f, lat = 0.0f;
        for (const auto& fr : b4.poses) {
            cp.apply(sk, fr, origins);
            // Feet and hands share the two maxima, and the sign is dropped, so only the size of
            // the spread along x and y counts.
            for (const vec3& d : {bone_pos(sk, lf) - bone_pos(sk, rf), bone_pos(sk, lhx) - bone_pos(sk, rhx)}) {
                fa = std::max(fa, std::fabs(d.x));
                lat = std::max(lat, std::fabs(d.y));
            }
        }
        print_line("CLIPPOSER SPLAY twist=" + str(th) + " feet/hands fore_aft=" + str(fa) + " lateral=" + str(lat));
    }
    // The loop ends at 270 degrees; this puts the poser back to twist 0 for the sections below.
    cp.R_QUAT = rx90;

    int widest = 0;
    // Starting below zero means frame 0 is taken even if the feet coincide. The strict comparison
    // keeps the earliest frame on a tie, and that frame is used for the final picture.
    float wbest = -1.0f;
    for (int f = 0; f < nf; ++f) {
        cp.apply(sk, frame(f), origins);
        const vec3 d = bone_pos(sk, lf) - bone_pos(sk, rf);
        print_line("CLIPPOSER CYCLE f=" + str(f) + " feet_apart=" + str(glm::length(d)) + " vec=" + str(d));
        if (glm::length(d) > wbest) { wbest = glm::length(d); widest = f; }
    }
    print_line("CLIPPOSER CYCLE widest_frame=" + str(widest) + " width=" + str(wbest));

    {
        double sum = 0.0;
        int cnt = 0;
        float px = 0.0f, pt = 0.0f;
        for (int f = 0; f < nf; ++f) {
            cp.apply(sk, frame(f), origins, f < int(baked.roots.size()) ? baked.roots[size_t(f)] : vec3(0.0f));
            const vec3 pp = bone_pos(sk, pel), l = bone_pos(sk, lf) - pp, r = bone_pos(sk, rf) - pp;
            // Takes the lower foot as the one on the ground, the left on a tie, and follows its x
            // relative to the pelvis. How fast that x changes is the walking speed the clip
            // implies.
            const float x = l.z <= r.z ? l.x : r.x;
            const float t = float(f) / 20.0f * baked.length;
            // Frame 0 only sets the starting values. With a length of 1 s each step lasts 0.05 s,
            // so a shift of 0.07 counts as 1.4 per second. The t > pt test also keeps a clip of
            // zero length from dividing by zero.
            if (f > 0 && t > pt) { sum += std::fabs(x - px) / (t - pt); ++cnt; }
            px = x;
            pt = t;
        }
        if (cnt > 0)
            print_line("CLIPPOSER STRIDE clip_foot_speed_mps=" + str(float(sum / cnt)) + " over " + str(cnt) +
                       " intervals, clip_len=" + str(baked.length));
    }

    {
        vec3 bm(0.0f), cm(0.0f);
        clip.player->play(clip.first_anim());
        for (int f = 0; f < nf; ++f) {
            cp.apply(sk, frame(f), origins);
            // Maxima are kept per component, so x, y and z may come from different frames. They
            // show which axis carries the stride in the body and in the clip.
            bm = glm::max(bm, glm::abs(bone_pos(sk, lf) - bone_pos(sk, rf)));
            seek_clip(clip, float(f) / 20.0f);
            co_await ctx.tree()->next_frame();
            cm = glm::max(cm, glm::abs(clip.wpos("Bip01 L Foot") - clip.wpos("Bip01 R Foot")));
        }
        print_line("CLIPPOSER AXES body max |x|=" + str(bm.x) + " |y|=" + str(bm.y) + " |z|=" + str(bm.z) +
                   "  clip max |x|=" + str(cm.x) + " |y|=" + str(cm.y) + " |z|=" + str(cm.z));
    }
    clip.player->stop();

    // The section above left the last frame on the body, so the widest one is applied again before
    // the camera moves in for the picture.
    cp.apply(sk, frame(widest), origins);
    cam->look_at_from_position({0, 1.3f, 2.0f}, {0, 1.25f, 0});
    co_await ctx._wait(0.2);
    co_await ctx._capture("clipposer_walk");
}

// ---------------------------------------------------------------- clipwalk
// The body walking with the settings the player's avatar uses (no left mirror, knees
// limited), filmed from the three-quarter view: a few frames of one cycle.

Task modes::clipwalk(RunContext& ctx) {
    Node3D* root = ctx.add<Node3D>("CW");
    add_camera(root, {1.3f, 1.15f, 1.9f}, {0, 0.9f, 0});
    add_light(root);
    Skeleton3D* sk = load_body(root, first_body(), "CLIPWALK", nullptr);
    if (!sk) co_return;
    ClipScene clip = load_clip(root, "m_walk_neutral", "CLIPWALK");
    if (!clip.player || clip.first_anim().empty()) co_return;
    ClipPoser cp;
    cp.knee_limit = 0.65f;
    BakedClip baked = cp.bake(clip.player, sk, 20);
    // Hidden only after the bake has read it, so that the pictures show the body alone.
    clip.node->visible = false;
    const std::vector<vec3> origins = ClipPoser::rest_origins(*sk);
    const int shots[3] = {0, 5, 10};
    for (int k = 0; k < 3 && !baked.poses.empty(); ++k) {
        // Falls back to the last pose if the bake is short: with 8 poses, shot 10 becomes 7. The
        // loop condition rules out an empty bake, where size() - 1 would wrap around.
        const size_t f = std::min(baked.poses.size() - 1, size_t(shots[k]));
        // A frame without a baked root offset is placed with no offset.
        cp.apply(sk, baked.poses[f], origins, f < baked.roots.size() ? baked.roots[f] : vec3(0.0f));
        const int lf = sk->find_bone("Bip01 L Foot"), rf = sk->find_bone("Bip01 R Foot");
        print_line("CLIPWALK f=" + str(int(f)) + " feet_vec=" + str(bone_pos(sk, lf) - bone_pos(sk, rf)) +
                   " foot_drop=" + str(cp.foot_drop(sk, baked.poses[f], origins)));
        co_await ctx._wait(0.2);
        // The suffix is the number of the shot, not the frame: frame 0 is clipwalk, frame 5 is
        // clipwalk_1 and frame 10 is clipwalk_2.
        const std::string shot = k == 0 ? std::string("clipwalk") : "clipwalk_" + str(k);
        co_await ctx._capture(shot);
    }
}

} // namespace game
