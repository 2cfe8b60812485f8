#pragma once
// The staging kit of the capture modes: a bare scene under the root, its sun, environment,
// camera and floor, hero figures and avatar bodies, and the text forms of the tagged lines.
// A mode builds its scene from these, with its own values.
#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>
#include "diagnostics/run_context.h"
#include "platform/math.h"
#include "platform/node3d.h"
#include "platform/strfmt.h"
#include "platform/task.h"
#include "shell/heroes.h"

namespace plat {
class AnimationPlayer;
class Skeleton3D;
}

namespace game {
class Match;
}

namespace game::stage {

// ---- the scene ----
// A bare test scene under the root (never the current screen).
plat::Node3D* scene(RunContext& ctx, const std::string& name = "TestRoot");
plat::DirectionalLight3D* sun(plat::Node3D* parent, const glm::vec3& rot_deg, float energy,
                              const glm::vec3& color = glm::vec3(1.0f), const std::string& name = "Sun");
// Shadows for a subject standing close: a short reach keeps the map sharp.
void near_shadows(plat::DirectionalLight3D* light);
plat::WorldEnvironment* env(plat::Node3D* parent, const glm::vec4& background, const glm::vec3& ambient,
                            float ambient_energy, const std::string& name = "Env");
// Adds a camera looking from eye at target and makes it the active one.
plat::Camera3D* camera(plat::Node3D* parent, float fov, const glm::vec3& eye, const glm::vec3& target,
                       float far_z = 4000.0f, const std::string& name = "Cam");
// A square floor of 1 m tiles, each with a darker line along two edges.
plat::MeshInstance3D* tiled_floor(plat::Node3D* parent, float size, const glm::vec4& tile, const glm::vec4& line,
                                  float roughness, const std::string& name = "Ground");

// ---- figures and bodies ----
// A hero figure, armed, with the rifle the profile owns.
plat::Node3D* hero_figure(plat::Node3D* parent, const HeroRow& h, const glm::vec3& pos);
// The avatar body of the first hero.
std::string first_body();
// An asset-folder scene under parent; null, with "<tag> FAIL ..." printed, when it is missing
// or unreadable.
plat::Node3D* load_scene(plat::Node3D* parent, const std::string& rel, const std::string& tag);
// An avatar body by name, dressed in its textures, and its skeleton; null with a FAIL line.
plat::Skeleton3D* load_body(plat::Node3D* parent, const std::string& name, const std::string& tag,
                            plat::Node3D** body_out = nullptr);

// ---- the island demo match ----
// Map `map` selected, a match with the demonstration `demo` made current, `settle_s` of
// waiting, then the demonstration renamed `then`. *out is the match (empty if it went meanwhile).
plat::Task demo_match(RunContext& ctx, int map, const std::string& demo, double settle_s, const std::string& then,
                      plat::Ref<Match>* out);
// Map 2 selected, a match with the "city" demonstration made current, `settle_s` of waiting,
// then the demonstration renamed "pose" (no scripted steps), so the match, its bots and its
// zone run on without driving the player. *out is the match (empty if it went meanwhile).
plat::Task island_match(RunContext& ctx, double settle_s, plat::Ref<Match>* out);
// The player set down at the line-up spot (-84.572334, 30.781813), half a metre above the
// island's ground, still and with its figure hidden; false without a player.
bool park_player_for_lineup(Match& m);

// Whether the mesh has surface s; a study that reads a surface the body lacks says so
// ("<tag> missing surface <s> of <n>") instead of reading past the end.
bool has_surface(const plat::MeshInstance3D* mi, int s, const std::string& tag);

// ---- skeletons and clips ----
// A bone's position in skeleton space; the origin for no bone (-1).
plat::vec3 bone_pos(const plat::Skeleton3D* sk, int bone);
// The last bone whose name holds key (and not "Finger" when asked), or -1.
int last_bone_with(const plat::Skeleton3D* sk, const std::string& key, bool no_finger);
// The rotation of a transform, its scale taken out.
plat::quat rotation_of(const plat::mat4& m);
// Turns a bone about its own origin (skeleton space, by the shortest arc) so that the direction
// from it to the bone `toward` becomes the direction target; returns the direction it had.
plat::vec3 turn_bone_toward(plat::Skeleton3D* sk, int bone, int toward, const plat::vec3& target);

// A motion clip's scene: its objects by name (breadth first, the last of a name wins), their
// rest transforms from the clip's root, and its player.
struct ClipScene {
    plat::Node3D* node = nullptr;
    plat::AnimationPlayer* player = nullptr;
    std::map<std::string, plat::Node3D*> objs;
    std::map<std::string, plat::mat4> rest;
    bool has(const std::string& n) const { return objs.count(n) > 0; }
    plat::vec3 wpos(const std::string& n) const { return has(n) ? objs.at(n)->global_position() : plat::vec3(0.0f); }
    std::string first_anim() const;
};
// assets/anim/<clip>.glb under parent; node null (with a FAIL line) when it is missing, and a
// FAIL line when it has no animation.
ClipScene load_clip(plat::Node3D* parent, const std::string& clip, const std::string& tag);
// Plays the clip's first animation and seeks to that fraction of its length.
void seek_clip(ClipScene& c, float frac);

// ---- walks ----
// Depth first, last child first: the last match visited wins.
template <class T> T* dfs_last(plat::Object* o) {
    T* found = nullptr;
    std::function<void(plat::Object*)> visit = [&](plat::Object* n) {
        if (auto* t = dynamic_cast<T*>(n)) found = t;
        for (size_t i = size_t(n->child_count()); i-- > 0;) visit(n->child(int(i)));
    };
    if (o) visit(o);
    return found;
}
void bfs(plat::Object* o, const std::function<void(plat::Object*)>& fn);
template <class T> T* bfs_last(plat::Object* o) {
    T* found = nullptr;
    bfs(o, [&](plat::Object* n) { if (auto* t = dynamic_cast<T*>(n)) found = t; });
    return found;
}
// Names from root down to n joined by "/"; "." for root itself, "NONE" for no object.
std::string path_from(const plat::Object* root, const plat::Object* n);

// ---- line formatting ----
// ["a", "b"]
std::string quoted(const std::vector<std::string>& xs);
template <size_t N> std::string int_list(const std::array<int, N>& a) {
    return plat::str_list(std::vector<int>(a.begin(), a.end()));
}
// Rounded to the nearest 0.001 (r3) or 0.01 (r2), kept as a float for its text form.
inline float r3(float v) { return float(plat::snapped(v, 0.001)); }
inline float r2(float v) { return float(plat::snapped(v, 0.01)); }
inline plat::vec3 r3(const plat::vec3& v) { return {r3(v.x), r3(v.y), r3(v.z)}; }
// printf into a string.
std::string fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string str_aabb(const plat::Aabb& b);  // [position (..), size (..)]
std::string str_q(const plat::quat& q);     // (x, y, z, w)
std::string str_m(const plat::mat4& m);     // [X: .., Y: .., Z: .., O: ..]

} // namespace game::stage
