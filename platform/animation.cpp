/*
 * Plays keyframed clips by turning a time into transforms and writing them to nodes or skeleton
 * bones. Both play and seek set the current clip and time, and _process advances that time each
 * frame; all of them end in apply, which resolves each track's target and samples its channels.
 * Sampling first checks that the key and value counts agree, then finds the surrounding keys and
 * blends them, returning the caller's fallback when a track is unusable. Clips are held by name,
 * and a missing clip or target is skipped without an error.
 */
#include "platform/animation.h"

#include <algorithm>
#include <cmath>
#include "platform/node3d.h"
#include "platform/skeleton.h"

namespace plat {

namespace {

// Index k of the key at or before t, and the fraction toward k + 1.
void locate(const std::vector<float>& times, float t, size_t& k, float& u) {
    // Needs at least one key, in ascending order; callers check for emptiness with sizes_ok.
    // Outside the keyed range the end key is held with u = 0, which also tells callers not to read
    // key k + 1.
    if (t <= times.front()) { k = 0; u = 0.0f; return; }
    if (t >= times.back()) { k = times.size() - 1; u = 0.0f; return; }
    // Finds the first key later than t, so the one before it is at or before t. With keys 0, 0.5
    // and 1.0 and t = 0.6 that gives k = 1 and u = 0.1 / 0.5 = 0.2.
    auto it = std::upper_bound(times.begin(), times.end(), t);
    k = size_t(it - times.begin()) - 1;
    float span = times[k + 1] - times[k];
    u = span > 0.0f ? (t - times[k]) / span : 0.0f;
}

template <class V> V hermite(const V& p0, const V& m0, const V& p1, const V& m1, float u, float span) {
    // Tangents are per unit of time, so they are scaled by the span between the keys. At u = 0.5
    // the values weigh 0.5 each and the tangents +0.125 and -0.125 times the span.
    float u2 = u * u, u3 = u2 * u;
    return p0 * (2 * u3 - 3 * u2 + 1) + m0 * (span * (u3 - 2 * u2 + u)) + p1 * (-2 * u3 + 3 * u2) + m1 * (span * (u3 - u2));
}

template <class V> bool sizes_ok(const std::vector<float>& times, const std::vector<V>& values, Interp in) {
    if (times.empty()) return false;
    return values.size() == (in == Interp::CubicSpline ? times.size() * 3 : times.size());
}

} // namespace

vec3 sample_track(const Vec3Track& tr, float t, const vec3& fallback) {
    if (!sizes_ok(tr.times, tr.values, tr.interp)) return fallback;
    size_t k; float u;
    locate(tr.times, t, k, u);
    if (tr.interp == Interp::CubicSpline) {
        if (u <= 0.0f || k + 1 >= tr.times.size()) return tr.values[k * 3 + 1];
        float span = tr.times[k + 1] - tr.times[k];
        // Uses the out-tangent of key k and the in-tangent of key k + 1. For k = 1 these are
        // values 4 and 5, then 7 and 6.
        return hermite(tr.values[k * 3 + 1], tr.values[k * 3 + 2], tr.values[(k + 1) * 3 + 1], tr.values[(k + 1) * 3], u, span);
    }
    if (tr.interp == Interp::Step || u <= 0.0f || k + 1 >= tr.times.size()) return tr.values[k];
    return glm::mix(tr.values[k], tr.values[k + 1], u);
}

quat sample_track(const QuatTrack& tr, float t, const quat& fallback) {
    if (!sizes_ok(tr.times, tr.values, tr.interp)) return fallback;
    size_t k; float u;
    locate(tr.times, t, k, u);
    quat q;
    if (tr.interp == Interp::CubicSpline) {
        if (u <= 0.0f || k + 1 >= tr.times.size()) q = tr.values[k * 3 + 1];
        else {
            float span = tr.times[k + 1] - tr.times[k];
            q = hermite(tr.values[k * 3 + 1], tr.values[k * 3 + 2], tr.values[(k + 1) * 3 + 1], tr.values[(k + 1) * 3], u, span);
        }
    } else if (tr.interp == Interp::Step || u <= 0.0f || k + 1 >= tr.times.size()) {
        q = tr.values[k];
    } else {
        q = glm::slerp(tr.values[k], tr.values[k + 1], u);
    }
    // The spline blends the four components separately and leaves unit length, so the result is
    // normalised here; a near-zero one cannot be and yields the fallback.
    float l = glm::length(q);
    return l > 1e-8f ? q / l : fallback;
}

AnimationPlayer::AnimationPlayer(std::string n) : Object(std::move(n)) { set_process(true); }

void AnimationPlayer::add_animation(Animation a) {
    std::string k = a.name;
    anims_[k] = std::move(a);
}

const Animation* AnimationPlayer::get_animation(const std::string& name) const {
    auto it = anims_.find(name);
    return it == anims_.end() ? nullptr : &it->second;
}

std::vector<std::string> AnimationPlayer::get_animation_list() const {
    std::vector<std::string> out;
    for (auto& [k, v] : anims_) out.push_back(k);
    return out;
}

float AnimationPlayer::length(const std::string& name) const {
    const Animation* a = get_animation(name);
    return a ? a->length : 0.0f;
}

Object* AnimationPlayer::root() const { return root_ ? root_ : parent(); }

void AnimationPlayer::play(const std::string& name) {
    std::string n = name.empty() ? current_ : name;
    // An unknown name returns before anything changes, so a clip already playing carries on.
    if (!get_animation(n)) return;
    current_ = n;
    playing_ = true;
    seek(0.0f, true);
}

void AnimationPlayer::stop() { playing_ = false; }

void AnimationPlayer::seek(float t, bool update) {
    const Animation* a = get_animation(current_);
    if (!a) {
        // Seeking before play picks the first animation, as clip files hold one.
        if (anims_.empty()) return;
        current_ = anims_.begin()->first;
        a = &anims_.begin()->second;
    }
    // Clamping would let a NaN through into time_, and from there into each later frame.
    if (!std::isfinite(t)) t = 0.0f;
    time_ = std::clamp(t, 0.0f, a->length);
    if (update) apply(*a, time_);
}

void AnimationPlayer::apply(const Animation& a, float t) {
    Object* r = root();
    if (!r) return;
    for (const AnimTrack& tr : a.tracks) {
        Object* o = tr.node_path.empty() ? r : r->get_node(tr.node_path);
        if (!o) continue;
        if (!tr.bone.empty()) {
            auto* sk = dynamic_cast<Skeleton3D*>(o);
            if (!sk) continue;
            int b = sk->find_bone(tr.bone);
            if (b < 0) continue;
            // Keys are whole local transforms; the skeleton wants them on top of the rest.
            mat4 rest = sk->get_bone_rest(b);
            vec3 rp, rs; mat3 rb;
            decompose(rest, rp, rb, rs);
            quat rq = glm::normalize(glm::quat_cast(rb));
            // A channel without usable keys falls back to the rest's own part, so a rotation-only
            // track keeps the bone's rest offset and scale.
            vec3 p = sample_track(tr.translation, t, rp);
            quat q = sample_track(tr.rotation, t, rq);
            vec3 s = sample_track(tr.scale, t, rs);
            mat4 local = glm::mat4_cast(q);
            local[0] *= s.x; local[1] *= s.y; local[2] *= s.z;
            local[3] = vec4(p, 1.0f);
            // Solves rest * pose = local for the pose. With an unrotated, unscaled rest at height
            // 1.0 and a key at 1.5, the pose is a shift of 0.5.
            sk->set_bone_pose(b, glm::inverse(rest) * local);
            continue;
        }
        auto* n = dynamic_cast<Node3D*>(o);
        if (!n) continue;
        // Unlike bones, nodes have only their keyed channels written; the others keep what other
        // code has set.
        if (!tr.translation.empty()) n->set_position(sample_track(tr.translation, t, n->position()));
        if (!tr.rotation.empty()) {
            quat q = sample_track(tr.rotation, t, quat(1, 0, 0, 0));
            n->set_rotation_degrees(euler_deg_from_basis(glm::mat3_cast(q)));
        }
        if (!tr.scale.empty()) n->set_scale(sample_track(tr.scale, t, n->scale()));
    }
}

void AnimationPlayer::_process(double dt) {
    if (!playing_) return;
    const Animation* a = get_animation(current_);
    if (!a) { playing_ = false; return; }
    // A looping time wraps both ways: at length 2, 2.3 becomes 0.3 and -0.5 becomes 1.5, as fmod
    // keeps the sign. Without looping, the time stops exactly at the end and that last pose is
    // still applied below.
    float t = time_ + float(dt) * speed_scale;
    if (a->length <= 0.0f) t = 0.0f;
    else if (loop) { t = std::fmod(t, a->length); if (t < 0) t += a->length; }
    else if (t >= a->length) { t = a->length; playing_ = false; }
    time_ = t;
    apply(*a, time_);
}

} // namespace plat
