#pragma once
// Bakes a motion clip (a scene of objects named after the biped bones, driven by one
// animation) onto the skeleton of an avatar body, and poses the body from baked frames.
//
// Frames hold one rotation per body bone relative to the bone's rest rotation; apply hands
// each bone a rotation on top of its rest, so bones keep the body's own lengths.
#include <optional>
#include <string>
#include <vector>
#include "platform/math.h"

namespace plat {
class AnimationPlayer;
class Skeleton3D;
}

namespace game {

struct BakedClip {
    std::vector<std::vector<plat::quat>> poses;   // samples + 1 frames, one rotation per bone
    std::vector<plat::vec3> roots;                // pelvis offsets in the pelvis rest frame, detrended
    float length = 0.0f;                          // seconds
};

class ClipPoser {
public:
    ClipPoser();

    // Clip axes to body axes; the default carries x to y, y to z and z to x.
    plat::quat R_QUAT;
    bool absolute = false;
    bool auto_frame = false;
    bool base_pose = true;
    bool mirror_left = false;
    float leg_yaw_l = 0.0f, leg_yaw_r = 0.0f;   // degrees
    std::optional<plat::quat> solved_r;
    float knee_limit = 1.0f;
    bool frame_is_global = true;

    static std::vector<plat::vec3> rest_origins(const plat::Skeleton3D& skel);
    // Samples the player's first animation at samples + 1 even times (samples below 1 count
    // as 1). A missing player or skeleton gives an empty clip.
    BakedClip bake(plat::AnimationPlayer* player, plat::Skeleton3D* skel, int samples);
    void apply(plat::Skeleton3D* skel, const std::vector<plat::quat>& frame, const std::vector<plat::vec3>& origins,
               plat::vec3 root_off = plat::vec3(0.0f)) const;
    float foot_drop(const plat::Skeleton3D* skel, const std::vector<plat::quat>& frame,
                    const std::vector<plat::vec3>& origins) const;
    float stride_speed(plat::Skeleton3D* skel, const std::vector<std::vector<plat::quat>>& poses,
                       const std::vector<plat::vec3>& roots, float length,
                       const std::vector<plat::vec3>& origins) const;

    static plat::quat _qbetween(plat::vec3 a, plat::vec3 b);
    static plat::mat3 _bq(const plat::quat& q);
    static plat::quat _scale_angle(const plat::quat& q, float k);
    static bool _is_facial(const std::string& name);
    static float _maxlen(const std::vector<plat::vec3>& v);
};

} // namespace game
