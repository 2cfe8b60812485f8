#pragma once
// Small operations on an avatar skeleton that the rifle pose, the finger fitting, the mesh
// tools and the capture modes share. All work in skeleton space (the frame of the bones'
// global poses) and read the skeleton as data; the one that writes says so.
//
// The skeleton composes a bone's local transform as rest · pose, the pose on top of the rest
// in the bone's own frame (platform/skeleton.h).
#include "platform/math.h"

namespace plat { class Skeleton3D; }

namespace game {

// A bone's rest transform in skeleton space: its rest preceded by the rests of its parents,
// at most max_parents of them. Identity for a bad index.
plat::mat4 bone_global_rest(const plat::Skeleton3D& sk, int bone, int max_parents = 64);

// A bone's current transform in skeleton space from rests and poses only, root first (it does
// not see overrides). Identity for a bad index.
plat::mat4 bone_full_pose(const plat::Skeleton3D& sk, int bone);

// The pose that leaves a bone turned by `turn` (a skeleton-space rotation) about its own
// origin relative to its rest orientation, its parents at rest, with its origin moved by
// `offset` (skeleton space). Written as the bone's pose, the turn shows so.
plat::mat4 turned_pose(const plat::Skeleton3D& sk, int bone, const plat::quat& turn,
                       const plat::vec3& offset = plat::vec3(0.0f));

// How far a bone stands turned now: its current global rotation (overrides included) after
// the inverse of its global rest rotation, in skeleton space. Identity for a bad index.
plat::quat present_turn(const plat::Skeleton3D& sk, int bone);

// The turn to hand turned_pose so that the bone ends turned by `wanted` in skeleton space,
// whatever its parent's own present turn (the parent's turn is taken back out, so chained
// turns do not add up).
plat::quat turn_under_parent(const plat::Skeleton3D& sk, int bone, const plat::quat& wanted);

} // namespace game
