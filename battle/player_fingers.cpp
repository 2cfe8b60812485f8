// Finger fitting: the avatar body's hands close with a curl fitted once per hand (the four
// fingers about the knuckle line, the thumb toward the index finger), at the one scale whose
// deepest fingertip ends nearest 1 mm past the palm surface measured from the body mesh.
#include <algorithm>
#include <cmath>
#include "battle/player.h"
#include "battle/skeleton_tools.h"
#include "platform/skeleton.h"
#include "platform/strfmt.h"

namespace game {

using namespace plat;

namespace {

// At scale 1 the three turns add up to 3.44 rad; _set_curl shrinks them all by one factor, so at
// 0.7 the base turns 1.52 * 0.7 = 1.064 rad.
constexpr float CURL[3] = {1.52f, 1.16f, 0.76f};          // base, joint 1, joint 2 (radians)
// Must sum to 1, so that at scale 1 the thumb's joints together turn by the whole solved angle.
constexpr float THUMB_SHARE[3] = {0.4f, 0.35f, 0.25f};
// Tried from the tightest curl to the loosest; on a tie the earlier, tighter one stays.
constexpr float SCALES[8] = {1.0f, 0.94f, 0.88f, 0.82f, 0.76f, 0.7f, 0.64f, 0.58f};
constexpr float TRIAL_TURN = 1.25f, PALM_AT = 0.55f, THUMB_IN = 0.01f, WANT_MM = 1.0f;

vec3 origin_of(const mat4& m) { return vec3(m[3]); }
float to01(float v) { return float(snapped(v, 0.1)); }
float to001(float v) { return float(snapped(v, 0.001)); }

std::string finger_bone(const std::string& side, int f, const char* seg) {
    return "Bip01 " + side + " Finger" + std::to_string(f) + seg;
}

// The fixed hand frame in the body mesh's own coordinates (upper sign: the left hand).
struct HandFrame { vec3 wrist, knuckle_a, knuckle_b, palm; int slot; };
// The slot is compared with the bone numbers stored in the mesh's vertices, not with skeleton bone
// indices. The palm vector points from the back of the hand out through the palm, which gives
// _hand_thickness its signs.
HandFrame hand_frame(const std::string& side) {
    const float s = side == "L" ? 1.0f : -1.0f;
    return {{0.588f * s, -0.081f, 1.046f}, {0.6381f * s, -0.1331f, 0.9812f}, {0.6395f * s, -0.0684f, 0.9727f},
            glm::normalize(vec3(-0.8084f * s, -0.0593f, -0.5856f)), side == "L" ? 16 : 11};
}

} // namespace

vec3 Player::_rest_origin(int bone) const {
    const Skeleton3D* sk = pskel.get();
    return sk ? origin_of(bone_global_rest(*sk, bone, 300)) : vec3(0.0f);
}

// Each pose written is a pure rotation. Bones without an entry in _finger_axes are left as they
// are.
void Player::_apply_fingers() {
    Skeleton3D* sk = pskel.get();
    if (!sk) return;
    Skeleton3D::Batch batch(*sk);
    for (const auto& [bone, q] : _finger_axes) sk->set_bone_pose(bone, glm::mat4_cast(q));
}

// Starts from the unscaled angles in _finger_curl each time, so repeated calls replace one another
// and don't add up. The thumb's joints are in that map too and loosen with the fingers.
void Player::_set_curl(float scale) {
    for (const auto& [bone, curl] : _finger_curl) _finger_axes[bone] = glm::angleAxis(curl.second * scale, curl.first);
    _apply_fingers();
}

// Order matters: every curl is solved from the pose found on entry, then all are applied at full
// strength, then the palm side and palm surface are measured, and only then is the common scale
// searched. Without a skeleton the four tables stay empty.
void Player::_solve_fingers() {
    _finger_axes.clear();
    _finger_curl.clear();
    _finger_rec.clear();
    _palm_sign.clear();
    Skeleton3D* sk = pskel.get();
    if (!sk) return;
    auto at = [&](int b) { return origin_of(_bg_full(b)); };
    // Joint rotations are written in the bone's own frame, so a direction shared by the whole hand
    // has to be turned into that frame first.
    auto local_axis = [&](int b, const vec3& v) { return glm::normalize(glm::inverse(rotation_of(_bg_full(b))) * v); };
    std::map<std::string, vec3> normals, wrists;
    for (const std::string side : {"L", "R"}) {
        const int hand = sk->find_bone("Bip01 " + side + " Hand");
        const int index = sk->find_bone(finger_bone(side, 1, "")), little = sk->find_bone(finger_bone(side, 4, ""));
        // A hand skipped here gets no entry in normals, so the later loops over normals pass it by
        // as well.
        if (hand < 0 || index < 0 || little < 0) continue;
        const vec3 W = at(hand), K = (at(index) + at(little)) * 0.5f;
        const vec3 k = glm::normalize(at(little) - at(index));
        const vec3 palm = W + PALM_AT * (K - W);
        // Perpendicular to the knuckle line and the wrist-to-knuckle line, but which side it
        // points to is still open; _palm_sign settles that after the curl.
        const vec3 n = glm::normalize(glm::cross(k, K - W));
        normals[side] = n;
        wrists[side] = W;
        for (int f = 0; f < 5; ++f) {
            const int b[3] = {sk->find_bone(finger_bone(side, f, "")), sk->find_bone(finger_bone(side, f, "1")),
                              sk->find_bone(finger_bone(side, f, "2"))};
            if (b[0] < 0 || b[1] < 0 || b[2] < 0) continue;
            FingerRecord rec{side, f, b[2], palm, W, n, at(b[0]), at(b[2]), vec3(0.0f)};
            if (f > 0) {
                // Which way is toward the palm: a trial turn of the tip about the knuckle line.
                const mat4 M = _bg_full(b[0]);
                // The tip as seen from the base joint; turning this vector swings the finger as
                // one stiff piece, without touching the skeleton.
                const vec3 v(glm::inverse(M) * vec4(at(b[2]), 1.0f));
                const vec3 a = glm::normalize(glm::inverse(rotation_of(M)) * k);
                float sign = 1.0f, best = 0.0f;
                for (float sg : {1.0f, -1.0f}) {
                    const vec3 turned(M * vec4(glm::angleAxis(TRIAL_TURN * sg, a) * v, 1.0f));
                    const float d = glm::distance(turned, palm);
                    if (sg > 0.0f || d < best) {   // +1 stays on a tie
                        best = d;
                        sign = sg;
                    }
                }
                // All three joints hinge on the knuckle line. A turn about that line leaves the
                // line's direction unchanged, so axes taken before the curl still hold once the
                // joints above have turned.
                for (int j = 0; j < 3; ++j) {
                    const vec3 axis = local_axis(b[j], k);
                    _finger_curl[b[j]] = {axis, CURL[j] * sign};
                    _finger_axes[b[j]] = glm::angleAxis(CURL[j] * sign, axis);
                }
                _finger_rec.push_back(rec);
                continue;
            }
            // The thumb turns toward the index finger, just short of its first joint.
            const int index1 = sk->find_bone(finger_bone(side, 1, "1"));
            // Halfway between the index finger's base and its first joint, or the base itself when
            // that joint is missing, then pulled 1 cm toward the palm. The distance test keeps a
            // zero vector out of normalize.
            vec3 target = (at(index) + (index1 >= 0 ? at(index1) : at(index))) * 0.5f;
            if (glm::distance(palm, target) > 1e-9f) target += glm::normalize(palm - target) * THUMB_IN;
            rec.target = target;
            const vec3 d_now = glm::normalize(at(b[2]) - at(b[0])), d_want = glm::normalize(target - at(b[0]));
            vec3 axis = glm::cross(d_now, d_want);
            // The cross product of two unit vectors has the sine of their angle as its length.
            // Near zero it gives no usable axis, so the thumb gets no curl but is still recorded
            // and reported.
            if (glm::length(axis) > 0.0001f) {
                axis = glm::normalize(axis);
                // Rounding can push the dot product just past 1, where acos would return NaN.
                const float total = std::acos(std::clamp(glm::dot(d_now, d_want), -1.0f, 1.0f));
                for (int j = 0; j < 3; ++j) {
                    const vec3 ax = local_axis(b[j], axis);
                    // With a total of 0.9 rad the joints get 0.36, 0.315 and 0.225.
                    _finger_curl[b[j]] = {ax, total * THUMB_SHARE[j]};
                    _finger_axes[b[j]] = glm::angleAxis(total * THUMB_SHARE[j], ax);
                }
                print_line("THUMBSOLVE " + side + " total_deg=" + str(to01(glm::degrees(total))) + " axis=" + str(axis) +
                           " target=" + str(target));
            } else {
                print_line("THUMBSOLVE " + side + " DEGENERATE: tip already on the target line");
            }
            _finger_rec.push_back(rec);
        }
    }
    // The tips must really move before the next loop, which compares them with tip_before.
    _apply_fingers();

    // The palm side of each hand: the way its middle finger's tip went as it curled.
    for (const auto& [side, n] : normals) {
        // Stays +1 when the middle finger was not recorded.
        float sign = 1.0f, travel = 0.0f;
        for (const FingerRecord& r : _finger_rec)
            if (r.side == side && r.finger == 2) {
                const vec3 moved = at(r.tip) - r.tip_before;
                sign = glm::dot(moved, n) > 0.0f ? 1.0f : -1.0f;
                travel = glm::length(moved);
            }
        _palm_sign[side] = sign;
        print_line("PALMPLANE " + side + " normal=" + str(n * sign) + " wrist=" + str(wrists[side]) + " travel=" +
                   str(to001(travel)));
    }
    std::map<std::string, float> palm_mm;
    for (const auto& [side, n] : normals) {
        // A negative thickness means no measure; it is kept as -1, which the closing report prints
        // as NO_MEASURE.
        const float h = _hand_thickness(side);
        palm_mm[side] = h < 0.0f ? -1.0f : h * 1000.0f;
    }
    auto plane_mm = [&](const FingerRecord& r) {
        // Signed height of the tip over the plane through the wrist, positive toward the palm.
        // Needs _palm_sign filled in above.
        return glm::dot(at(r.tip) - r.wrist, r.normal * _palm_sign[r.side]) * 1000.0f;
    };

    // One common scale: the deepest fingertip nearest 1 mm past the palm surface.
    float best_scale = SCALES[0], best_deep = 0.0f, best_gap = -1.0f;
    // The thumb is scaled along but has no say in the choice. If the deepest finger stands at 3.0
    // mm for 0.94 and 0.4 mm for 0.88, the gaps to 1 mm are 2.0 and 0.6, so 0.88 is preferred.
    for (float scale : SCALES) {
        _set_curl(scale);
        std::string line = "CURLSTEP scale=" + str(float(snapped(scale, 0.01))) + " ";
        float deepest = -1e9f;
        for (const FingerRecord& r : _finger_rec) {
            if (r.finger == 0) continue;
            const float depth = plane_mm(r) - palm_mm[r.side];
            line += "f" + str(r.finger) + "=" + str(to01(depth)) + " ";
            deepest = std::max(deepest, depth);
        }
        print_line(line + " deepest=" + str(to01(deepest)));
        const float gap = std::fabs(deepest - WANT_MM);
        // A negative best_gap means nothing has been tried yet, so the first scale is always
        // taken.
        if (best_gap < 0.0f || gap < best_gap) {
            best_gap = gap;
            best_scale = scale;
            best_deep = deepest;
        }
    }
    // The search leaves the hands at the last scale tried, 0.58, so the winner has to be applied
    // again before the report measures the tips.
    _set_curl(best_scale);
    print_line("CURLSOLVED scale=" + str(float(snapped(best_scale, 0.01))) + " deepest_palm_surface_mm=" + str(to01(best_deep)));

    for (const FingerRecord& r : _finger_rec) {
        const float p = plane_mm(r), h = palm_mm[r.side];
        std::string line = "FINGERCURL " + r.side + str(r.finger) + " plane_mm=" + str(to01(p)) + " palm_surface_mm=" +
                           (h > 0.0f ? str(to01(p - h)) : std::string("NO_MEASURE")) +
                           " wrist_mm=" + str(to01(glm::distance(at(r.tip), r.wrist) * 1000.0f)) +
                           " knuck_mm=" + str(to01(glm::distance(at(r.tip), r.base) * 1000.0f)) +
                           " thumb=" + str(r.finger == 0);
        if (r.finger == 0) line += " to_index_mm=" + str(to01(glm::distance(at(r.tip), r.target) * 1000.0f));
        print_line(line);
    }
}

// Gives how far the palm surface lies from the wrist point along the palm direction, in mesh
// units, or -1 on failure. It reads the stored vertex positions, not the posed ones, so the curl
// has no effect on it.
float Player::_hand_thickness(const std::string& side) {
    Node3D* body = rbody.get();
    const Skeleton3D* sk = pskel.get();
    if (!body || !sk) return -1.0f;
    if (sk->find_bone("Bip01 " + side + " Hand") < 0 || sk->find_bone(finger_bone(side, 1, "")) < 0 ||
        sk->find_bone(finger_bone(side, 4, "")) < 0) {
        print_line("HANDTHICK " + side + " FAILED: bones missing");
        return -1.0f;
    }
    MeshInstance3D* mi = nullptr;
    std::vector<Object*> stack{body};
    while (!stack.empty() && !mi) {
        Object* o = stack.back();
        stack.pop_back();
        if (auto* m = dynamic_cast<MeshInstance3D*>(o); m && m->mesh) mi = m;
        // Pushed in reverse so that the stack yields children in their own order; the first node
        // with a mesh wins.
        for (int i = o->child_count(); i-- > 0;) stack.push_back(o->child(i));
    }
    if (!mi) {
        print_line("HANDTHICK " + side + " FAILED: no mesh");
        return -1.0f;
    }
    const HandFrame hf = hand_frame(side);
    std::vector<vec3> cloud;
    for (const Surface& s : mi->mesh->surfaces) {
        if (s.positions.empty() || s.bones.size() != s.positions.size() || s.weights.size() != s.positions.size()) continue;
        for (size_t v = 0; v < s.positions.size(); ++v) {
            int strongest = 0;
            for (int k = 1; k < 4; ++k)
                if (s.weights[v][k] > s.weights[v][strongest]) strongest = k;
            // A vertex counts as part of the hand only if its strongest influence is the hand slot
            // with at least 0.6 of weight, which leaves out blended skin at the wrist and fingers.
            if (s.bones[v][strongest] == hf.slot && s.weights[v][strongest] >= 0.6f) cloud.push_back(s.positions[v]);
        }
    }
    if (cloud.size() < 150) {
        print_line("HANDCLOUD " + side + " NO_CLOUD: only " + str(int(cloud.size())) + " verts carry the hand joint index");
        return -1.0f;
    }
    const vec3 K = (hf.knuckle_a + hf.knuckle_b) * 0.5f;
    const float span = glm::distance(hf.wrist, K);
    const vec3 axis = (K - hf.wrist) / span;
    // Three candidate regions, all starting 35 mm from the wrist and ending at 55 mm, 70 mm or the
    // knuckles, about 88 mm for these points.
    const float ends[3] = {0.055f, 0.07f, span};
    bool any = false;
    float chosen_asym = 0.0f, chosen_dorsal = 0.0f, chosen_palmar = 0.0f;
    for (float e : ends) {
        // Both start at the wrist point's own level, so dorsal is never positive and palmar never
        // negative. A negative return therefore can't be mistaken for a measurement.
        float dorsal = 0.0f, palmar = 0.0f;
        int count = 0;
        for (const vec3& p : cloud) {
            const vec3 r = p - hf.wrist;
            const float along = glm::dot(r, axis);
            if (along < 0.035f || along > e || glm::length(r - axis * along) > 0.055f) continue;
            ++count;
            dorsal = std::min(dorsal, glm::dot(r, hf.palm));
            palmar = std::max(palmar, glm::dot(r, hf.palm));
        }
        if (count < 25) {
            print_line("PALMREGION " + side + " ub=" + str(to001(e)) + " NO_MEASURE: " + str(count) + " verts");
            continue;
        }
        // The wrist point should lie midway through the hand, so the region with the most even
        // halves wins: 14 mm behind and 17 mm in front give 3 mm.
        const float asym = std::fabs(-dorsal - palmar) * 1000.0f;
        print_line("PALMREGION " + side + " ub=" + str(to001(e)) + " verts=" + str(count) + " dorsal_mm=" +
                   str(to01(-dorsal * 1000.0f)) + " palmar_mm=" + str(to01(palmar * 1000.0f)) + " asymmetry_mm=" + str(to01(asym)));
        if (!any || asym < chosen_asym) {
            any = true;
            chosen_asym = asym;
            chosen_dorsal = -dorsal;
            chosen_palmar = palmar;
        }
    }
    if (!any) {
        print_line("PALMREGION " + side + " NO_MEASURE");
        return -1.0f;
    }
    print_line("PALMREGION " + side + " CHOSEN dorsal_mm=" + str(to01(chosen_dorsal * 1000.0f)) + " PALMAR_SURFACE_mm=" +
               str(to01(chosen_palmar * 1000.0f)) + " asymmetry_mm=" + str(to01(chosen_asym)));
    return chosen_palmar;
}

} // namespace game
