/*
 * Transfers recorded motion onto a body whose bones share the clip's object names but have their
 * own rest pose and axes. Baking steps an animation through evenly spaced times, reads where the
 * clip objects stand, and stores per bone the turn away from the body's global rest, plus a pelvis
 * offset with steady travel removed. Applying a frame turns those entries into local poses on the
 * skeleton. The foot and stride measures read baked frames, and the stride one poses the skeleton
 * through the same apply path. Poses and roots run in parallel, one entry per sampled time, and
 * entries within a frame follow bone index.
 */
#include "characters/clip_poser.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <deque>
#include <map>
#include "platform/animation.h"
#include "platform/node3d.h"
#include "platform/skeleton.h"
#include "platform/strfmt.h"

namespace game {

using namespace plat;

namespace {

const quat kHalfZ = glm::angleAxis(float(M_PI), vec3(0, 0, 1));

// A clip object with its transform from before playback. The rest is expressed in the frame of
// whatever holds the clip root, so it can be compared directly with the holder-relative reads made
// while baking.
struct ClipObj {
    Node3D* node = nullptr;
    mat4 rest{1.0f};
};

// Breadth first from the clip root; a later object of a name replaces an earlier one.
std::map<std::string, ClipObj> record_clip(Object* root) {
    std::map<std::string, ClipObj> out;
    std::deque<Object*> q;
    if (root) q.push_back(root);
    while (!q.empty()) {
        Object* o = q.front();
        q.pop_front();
        if (auto* n = dynamic_cast<Node3D*>(o)) {
            mat4 parent(1.0f);
            // Breadth-first order means a parent is recorded before its children, so its rest is
            // ready to chain onto. The root, or a child of something that is not a Node3D, starts
            // from identity.
            if (o != root && o->parent()) {
                auto it = out.find(o->parent()->name());
                if (it != out.end()) parent = it->second.rest;
            }
            out[n->name()] = ClipObj{n, parent * n->transform()};
        }
        for (int i = 0; i < o->child_count(); ++i) q.push_back(o->child(i));
    }
    return out;
}

std::string str_q(const quat& q) { return str(vec4(q.x, q.y, q.z, q.w)); }

} // namespace

ClipPoser::ClipPoser() : R_QUAT(glm::angleAxis(float(2.0 * M_PI / 3.0), glm::normalize(vec3(1, 1, 1)))) {}

// Gives each bone's rest offset from its parent, in bone order, which is the form apply takes as
// origins.
std::vector<vec3> ClipPoser::rest_origins(const Skeleton3D& skel) {
    std::vector<vec3> out;
    out.reserve(size_t(skel.get_bone_count()));
    for (int b = 0; b < skel.get_bone_count(); ++b) out.push_back(vec3(skel.get_bone_rest(b)[3]));
    return out;
}

BakedClip ClipPoser::bake(AnimationPlayer* player, Skeleton3D* skel, int samples) {
    BakedClip out;
    if (!player || !skel) {
        print_line("CLIPPOSER bake FAIL missing " + std::string(!player ? "animation player" : "skeleton"));
        return out;
    }
    const std::vector<std::string> anims = player->get_animation_list();
    if (anims.empty()) {
        print_line("CLIPPOSER bake FAIL no animation");
        return out;
    }
    // At least one interval is needed, because the sample time below divides by this count.
    samples = std::max(1, samples);
    Object* clip_root = player->parent();
    std::map<std::string, ClipObj> clip = record_clip(clip_root);
    // World reads are taken relative to whatever holds the clip, so its placement drops out.
    const Node3D* holder = clip_root ? dynamic_cast<const Node3D*>(clip_root->parent()) : nullptr;
    const mat4 holder_inv = holder ? glm::inverse(holder->global_transform()) : mat4(1.0f);
    auto now_of = [&](const ClipObj& c) { return holder_inv * c.node->global_transform(); };

    const int nb = skel->get_bone_count();
    std::vector<quat> G(static_cast<size_t>(nb));
    std::vector<vec3> P(static_cast<size_t>(nb));
    // These point into the clip map, so the map must not lose entries while the bake runs.
    std::vector<const ClipObj*> match(size_t(nb), nullptr);
    int matched = 0;
    for (int b = 0; b < nb; ++b) {
        const mat4 g = skel->get_bone_global_rest(b);
        G[size_t(b)] = rotation_of(g);
        P[size_t(b)] = vec3(g[3]);
        auto it = clip.find(skel->get_bone_name(b));
        if (it != clip.end()) { match[size_t(b)] = &it->second; ++matched; }
    }
    print_line("CLIPPOSER bake matched=" + str(matched) + "/" + str(nb) + " clip_nodes=" + str(int(clip.size())));

    auto has = [&](const char* n) { return clip.count(n) > 0; };
    auto xrest = [&](const char* n) { return vec3(clip.at(n).rest[3]); };
    auto bone = [&](const char* n) { return skel->find_bone(n); };

    // Derives the axis change from the two rest poses instead of using the preset one. Both need a
    // head, a left foot and both hands, which supply an up and a sideways direction. The result
    // overwrites R_QUAT and so stays in force for later bakes.
    if (auto_frame && has("Bip01 Head") && has("Bip01 L Foot") && has("Bip01 L Hand") && has("Bip01 R Hand") &&
        bone("Bip01 Head") >= 0 && bone("Bip01 L Foot") >= 0 && bone("Bip01 L Hand") >= 0 && bone("Bip01 R Hand") >= 0) {
        // Removes the part of side that lies along up, then completes the basis with a cross
        // product. The basis is orthonormal and right-handed, as the conversion to a quaternion
        // requires.
        auto frame_of = [](vec3 up, vec3 side) {
            up = glm::normalize(up);
            side = glm::normalize(side - up * glm::dot(side, up));
            return glm::normalize(glm::quat_cast(mat3(up, side, glm::cross(up, side))));
        };
        const vec3 cu = xrest("Bip01 Head") - xrest("Bip01 L Foot");
        const vec3 cs = xrest("Bip01 L Hand") - xrest("Bip01 R Hand");
        const vec3 bu = P[size_t(bone("Bip01 Head"))] - P[size_t(bone("Bip01 L Foot"))];
        const vec3 bs = P[size_t(bone("Bip01 L Hand"))] - P[size_t(bone("Bip01 R Hand"))];
        // Undoing the clip basis and then applying the body basis carries clip directions onto
        // body directions.
        R_QUAT = glm::normalize(frame_of(bu, bs) * glm::inverse(frame_of(cu, cs)));
        solved_r = R_QUAT;
        print_line("CLIPPOSER R_SOLVED " + str_q(R_QUAT) + " clip_up=" + str(glm::normalize(cu)) +
                   " body_up=" + str(glm::normalize(bu)));
    }

    const quat R = glm::normalize(R_QUAT), Rinv = glm::inverse(R);
    out.length = player->length(anims.front());
    player->play(anims.front());
    const int pelvis = bone("Bip01 Pelvis");
    const bool root_ok = pelvis >= 0 && has("Bip01 Pelvis");
    const char* sides[2] = {"L", "R"};

    // Both ends are sampled: a 2 second clip with samples = 4 is read at 0, 0.5, 1, 1.5 and 2
    // seconds.
    for (int i = 0; i <= samples; ++i) {
        player->seek(out.length * float(i) / float(samples), true);
        if (i == samples / 2) {
            for (const char* s : sides) {
                const std::string ua = std::string("Bip01 ") + s + " UpperArm", fa = std::string("Bip01 ") + s + " Forearm";
                if (!clip.count(ua) || !clip.count(fa)) continue;
                const vec3 d = vec3(now_of(clip.at(fa))[3]) - vec3(now_of(clip.at(ua))[3]);
                const float l = glm::length(d);
                print_line(std::string("CLIPARM ") + s + " dir=" + str(l > 1e-9f ? d / l : vec3(0.0f)));
            }
        }
        // T holds global rotations in body space. Starting from the rest rotations means a bone
        // with no clip object bakes to identity and stays at rest.
        std::vector<quat> T(G);
        for (int b = 0; b < nb; ++b) {
            const ClipObj* c = match[size_t(b)];
            if (!c) continue;
            const quat qnow = rotation_of(now_of(*c));
            // Wrapping a rotation as R * q * Rinv expresses it in body axes. Absolute mode takes
            // the clip's orientation as it is; the other mode takes only the change since the
            // clip's rest and puts it on the body's own rest, so a clip standing at rest gives T =
            // G.
            if (absolute) T[size_t(b)] = glm::normalize(R * qnow * Rinv);
            else T[size_t(b)] = glm::normalize(R * (qnow * glm::inverse(rotation_of(c->rest))) * Rinv * G[size_t(b)]);
        }
        if (base_pose) {
            if (mirror_left)
                for (int b = 0; b < nb; ++b)
                    if (skel->get_bone_name(b).find(" L ") != std::string::npos)
                        T[size_t(b)] = glm::normalize(kHalfZ * T[size_t(b)]);
            // The yaw turns about body z and touches only the thigh's entry. T is global per bone,
            // so the calf and foot entries keep their own orientation.
            const float yaws[2] = {leg_yaw_l, leg_yaw_r};
            for (int k = 0; k < 2; ++k) {
                const int th = bone((std::string("Bip01 ") + sides[k] + " Thigh").c_str());
                if (std::fabs(yaws[k]) < 0.001f || th < 0) continue;
                T[size_t(th)] = glm::normalize(glm::angleAxis(glm::radians(yaws[k]), vec3(0, 0, 1)) * T[size_t(th)]);
            }
            // The body and the clip may rest with their arms at different angles. This turn takes
            // the body's resting upper arm direction to the clip's, and pairs too short to give a
            // direction are skipped.
            for (const char* s : sides) {
                const std::string ua = std::string("Bip01 ") + s + " UpperArm", fa = std::string("Bip01 ") + s + " Forearm";
                const int bu = bone(ua.c_str()), bf = bone(fa.c_str());
                if (!clip.count(ua) || !clip.count(fa) || bu < 0 || bf < 0) continue;
                const vec3 body_arm = P[size_t(bf)] - P[size_t(bu)];
                const vec3 clip_arm = R * (vec3(clip.at(fa).rest[3]) - vec3(clip.at(ua).rest[3]));
                if (glm::length(body_arm) <= 0.001f || glm::length(clip_arm) <= 0.001f) continue;
                T[size_t(bu)] = glm::normalize(_qbetween(body_arm, clip_arm) * T[size_t(bu)]);
            }
        }
        std::vector<quat> f(static_cast<size_t>(nb));
        for (int b = 0; b < nb; ++b) {
            // Keep w >= 0: the same rotation, and the angle scaling of the knees stays below a half turn.
            quat q = glm::normalize(glm::inverse(G[size_t(b)]) * T[size_t(b)]);
            f[size_t(b)] = q.w < 0.0f ? -q : q;
        }
        out.poses.push_back(std::move(f));
        vec3 off(0.0f);
        if (root_ok) {
            const ClipObj& c = clip.at("Bip01 Pelvis");
            const vec3 d = R * (vec3(now_of(c)[3]) - vec3(c.rest[3]));
            off = glm::inverse(G[size_t(pelvis)]) * d;
        }
        out.roots.push_back(off);
    }

    // Fits a least-squares line to the pelvis offsets and subtracts it, leaving only the sway
    // around it. Offsets of 0, 1 and 2 along an axis have mean 1 and slope 2 / 2 = 1, so all three
    // become 0. Centring the index on mid keeps the mean and slope independent of each other.
    const size_t n = out.roots.size();
    if (n > 1) {
        vec3 m(0.0f);
        for (const vec3& r : out.roots) m += r;
        m /= float(n);
        const float mid = float(n - 1) * 0.5f;
        vec3 num(0.0f);
        float den = 0.0f;
        for (size_t i = 0; i < n; ++i) {
            num += (out.roots[i] - m) * (float(i) - mid);
            den += (float(i) - mid) * (float(i) - mid);
        }
        const vec3 slope = den > 0.0001f ? num / den : vec3(0.0f);
        for (size_t i = 0; i < n; ++i) out.roots[i] = out.roots[i] - m - slope * (float(i) - mid);
        print_line("CLIPPOSER root_mean=" + str(m) + " root_slope=" + str(slope) +
                   " root_residual_max=" + str(_maxlen(out.roots)));
    }
    player->stop();
    return out;
}

void ClipPoser::apply(Skeleton3D* skel, const std::vector<quat>& frame, const std::vector<vec3>& origins,
                      vec3 root_off) const {
    if (!skel) return;
    const int pelvis = skel->find_bone("Bip01 Pelvis");
    int calves[2] = {-1, -1};
    // With the limit at about 1 the calf indices stay at -1, and no entry is scaled.
    if (knee_limit < 0.999f) {
        calves[0] = skel->find_bone("Bip01 L Calf");
        calves[1] = skel->find_bone("Bip01 R Calf");
    }
    const float rl = glm::length(root_off);
    // Caps the pelvis shift at 0.12 while keeping its direction: a shift of length 0.3 is
    // multiplied by 0.4.
    if (rl > 0.12f) root_off *= 0.12f / rl;
    const int n = std::min(int(frame.size()), skel->get_bone_count());
    auto entry = [&](int b) {
        quat q = frame[size_t(b)];
        if (b >= 0 && (b == calves[0] || b == calves[1])) q = _scale_angle(q, knee_limit);
        return q;
    };
    for (int b = 0; b < n; ++b) {
        const bool facial = _is_facial(skel->get_bone_name(b));
        const bool has_o = b < int(origins.size()) && !facial;
        vec3 o = has_o ? origins[size_t(b)] : vec3(0.0f);
        if (b == pelvis) o += root_off;
        quat g = entry(b);
        const int p = skel->get_bone_parent(b);
        // Global entries already contain the parent's turn, so it is divided out: 50 degrees under
        // a parent of 30 about the same axis leaves 20. The parent's entry is read unscaled, so
        // the knee limit on a calf does not alter the foot's local rotation.
        if (frame_is_global && p >= 0 && p < int(frame.size())) g = glm::inverse(frame[size_t(p)]) * g;
        // The skeleton composes rest · pose: the rotation goes on top of the rest, and the
        // handed translation replaces the rest offset. A bone handed none keeps its rest
        // offset, so the forearms (which the facial test also catches) keep their length.
        const mat4 rest = skel->get_bone_rest(b);
        const vec3 t_rest(rest[3]);
        const vec3 t = has_o ? o : t_rest + (b == pelvis ? root_off : vec3(0.0f));
        mat4 pose = glm::mat4_cast(glm::normalize(g));
        // Since the skeleton computes rest offset + rest rotation * pose offset, the wanted offset
        // t is reached by taking the difference from the rest and undoing the rest rotation.
        pose[3] = vec4(glm::inverse(rotation_of(rest)) * (t - t_rest), 1.0f);
        skel->set_bone_pose(b, pose);
    }
}

// Finds the smaller z of the two feet by summing rest offsets down each bone chain, each turned by
// that bone's frame entry, without posing the skeleton. The result is 1.0e9 when there is no
// skeleton or neither foot exists, so callers must expect that value.
float ClipPoser::foot_drop(const Skeleton3D* skel, const std::vector<quat>& frame, const std::vector<vec3>&) const {
    if (!skel) return 1.0e9f;
    float best = 1.0e9f;
    for (const char* name : {"Bip01 L Foot", "Bip01 R Foot"}) {
        const int foot = skel->find_bone(name);
        if (foot < 0) continue;
        std::vector<int> chain;
        // The size test ends the walk even if the parent links form a loop.
        for (int b = foot; b >= 0 && int(chain.size()) <= skel->get_bone_count(); b = skel->get_bone_parent(b))
            chain.push_back(b);
        std::reverse(chain.begin(), chain.end());
        vec3 pos(skel->get_bone_rest(chain[0])[3]);
        for (size_t k = 1; k < chain.size(); ++k) {
            const int b = chain[k];
            const quat q = b < int(frame.size()) ? frame[size_t(b)] : quat(1, 0, 0, 0);
            pos += _bq(q) * vec3(skel->get_bone_rest(b)[3]);
        }
        best = std::min(best, pos.z);
    }
    return best;
}

// Estimates ground speed from how fast the lower foot slides along x relative to the pelvis,
// averaged over the frame steps. A slide of 0.1 in 0.05 seconds counts as 2.0. It falls back to
// 1.8 when bones are missing, there are fewer than two frames, or the length is zero. The skeleton
// is left in the last frame's pose.
float ClipPoser::stride_speed(Skeleton3D* skel, const std::vector<std::vector<quat>>& poses,
                              const std::vector<vec3>& roots, float length, const std::vector<vec3>& origins) const {
    if (!skel) return 1.8f;
    const int lf = skel->find_bone("Bip01 L Foot"), rf = skel->find_bone("Bip01 R Foot"),
              pel = skel->find_bone("Bip01 Pelvis");
    if (lf < 0 || rf < 0 || pel < 0 || poses.size() < 2) return 1.8f;
    double sum = 0.0;
    int count = 0;
    float px = 0.0f, pt = 0.0f;
    for (size_t f = 0; f < poses.size(); ++f) {
        apply(skel, poses[f], origins, f < roots.size() ? roots[f] : vec3(0.0f));
        const vec3 pp(skel->get_bone_global_pose(pel)[3]);
        const vec3 l = vec3(skel->get_bone_global_pose(lf)[3]) - pp, r = vec3(skel->get_bone_global_pose(rf)[3]) - pp;
        const float x = l.z <= r.z ? l.x : r.x;
        const float t = float(f) / float(poses.size() - 1) * length;
        if (f > 0 && t > pt) {
            sum += std::fabs(x - px) / (t - pt);
            ++count;
        }
        px = x;
        pt = t;
    }
    return count > 0 ? float(sum / count) : 1.8f;
}

quat ClipPoser::_qbetween(vec3 a, vec3 b) {
    const float la = glm::length(a), lb = glm::length(b);
    if (la < 1e-12f || lb < 1e-12f) return quat(1, 0, 0, 0);
    a /= la;
    b /= lb;
    const float d = glm::dot(a, b);
    if (d > 0.999999f) return quat(1, 0, 0, 0);
    // Opposite vectors have a zero cross product, so any perpendicular axis serves for the half
    // turn. The y axis is tried when a lies along x.
    if (d < -0.999999f) {
        vec3 ax = glm::cross(a, vec3(1, 0, 0));
        if (glm::length(ax) < 0.001f) ax = glm::cross(a, vec3(0, 1, 0));
        return glm::angleAxis(float(M_PI), glm::normalize(ax));
    }
    return glm::angleAxis(std::acos(std::clamp(d, -1.0f, 1.0f)), glm::normalize(glm::cross(a, b)));
}

mat3 ClipPoser::_bq(const quat& q) { return glm::mat3_cast(q); }

// Keeps the axis and multiplies the angle, so k = 0.5 turns 80 degrees into 40. The angle comes
// from w, so a negative w would scale the long way round. A rotation near zero has no usable axis
// and is returned unchanged.
quat ClipPoser::_scale_angle(const quat& q, float k) {
    const float w = std::clamp(q.w, -1.0f, 1.0f);
    const float angle = 2.0f * std::acos(w);
    const vec3 v(q.x, q.y, q.z);
    if (angle < 0.0001f || glm::length(v) < 0.000001f) return q;
    return glm::angleAxis(angle * k, glm::normalize(v));
}

// Matches substrings of the lowercased name, so a key inside a longer word counts, as "ear" does
// in "forearm". Changing the keys changes which bones apply gives the handed origins.
bool ClipPoser::_is_facial(const std::string& name) {
    std::string s = name;
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    static const char* keys[] = {"eye", "jaw", "brow", "nose", "tongue", "lip", "cheek",
                                 "mouth", "masseter", "caninus", "teeth", "tooth", "ear", "forehead"};
    for (const char* k : keys)
        if (s.find(k) != std::string::npos) return true;
    return false;
}

float ClipPoser::_maxlen(const std::vector<vec3>& v) {
    float m = 0.0f;
    for (const vec3& x : v) m = std::max(m, glm::length(x));
    return m;
}

} // namespace game
