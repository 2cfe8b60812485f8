#pragma once
// Keyframed transform animation of 3D objects and skeleton bones.
//
// A track drives one target: a Node3D found by its path from the player's parent
// (the clip scene's root), or a bone of a Skeleton3D at that path. Keys hold whole
// local transforms; for bones they are turned into poses on top of the rest.
#include <map>
#include <string>
#include <vector>
#include "platform/math.h"
#include "platform/object.h"

namespace plat {

class Node3D;
class Skeleton3D;

enum class Interp { Step, Linear, CubicSpline };

struct Vec3Track {
    Interp interp = Interp::Linear;
    std::vector<float> times;
    std::vector<vec3> values;   // cubic spline: in-tangent, value, out-tangent per key
    bool empty() const { return times.empty(); }
};
struct QuatTrack {
    Interp interp = Interp::Linear;
    std::vector<float> times;
    std::vector<quat> values;   // cubic spline: in-tangent, value, out-tangent per key
    bool empty() const { return times.empty(); }
};

struct AnimTrack {
    std::string node_path;      // from the player's root; "" is the root itself
    std::string bone;           // non-empty: a bone of the Skeleton3D at node_path
    Vec3Track translation, scale;
    QuatTrack rotation;
};

struct Animation {
    std::string name;
    float length = 0.0f;
    std::vector<AnimTrack> tracks;
};

// Sampling, exposed for tests and tools.
vec3 sample_track(const Vec3Track& t, float time, const vec3& fallback);
quat sample_track(const QuatTrack& t, float time, const quat& fallback);

class AnimationPlayer : public Object {
public:
    explicit AnimationPlayer(std::string n = "AnimationPlayer");
    const char* class_name() const override { return "AnimationPlayer"; }

    void add_animation(Animation a);               // replaces one of the same name
    const Animation* get_animation(const std::string& name) const;
    std::vector<std::string> get_animation_list() const;  // sorted by name
    bool has_animation(const std::string& name) const { return get_animation(name) != nullptr; }
    float length(const std::string& name) const;   // 0 for unknown names

    // Starts (or restarts) an animation from its beginning; "" replays the current one.
    void play(const std::string& name = "");
    void stop();                                   // keeps the pose where it is
    bool is_playing() const { return playing_; }
    const std::string& current_animation() const { return current_; }
    float position() const { return time_; }
    // Jumps to a time of the current animation; with update the targets are posed at once.
    void seek(float t, bool update = true);
    bool loop = true;
    float speed_scale = 1.0f;

    // Object the node paths start from: the player's parent unless set.
    Object* root() const;
    void set_root(Object* r) { root_ = r; }

    void _process(double dt) override;

private:
    void apply(const Animation& a, float t);
    std::map<std::string, Animation> anims_;
    std::string current_;
    float time_ = 0.0f;
    bool playing_ = false;
    Object* root_ = nullptr;
};

} // namespace plat
