// Build-time generator of the skinned avatar bodies and their motion clips (.glb).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace bodygen {

using glm::quat;
using glm::vec2;
using glm::vec3;
using glm::vec4;

// ---- body descriptions --------------------------------------------------------

struct Rgb {
  float r, g, b;
};

enum class Outfit { Casual, Suit, Police, Fire, Medical, Tactical };

struct BodyRecipe {
  std::string name;  // file and folder name, e.g. "Male_Adult_20"
  std::string base;  // material base name, e.g. "male_adult_20"
  bool female = false;
  float height = 1.75f;  // metres, sole to crown
  float build = 1.0f;    // width factor
  Rgb skin, shirt, shirt2, trousers, shoes, hair;
  Outfit outfit = Outfit::Casual;
  bool long_sleeves = true;
  bool long_hair = false;
  uint32_t seed = 1;
};

const std::vector<BodyRecipe>& body_recipes();

// ---- skeleton -----------------------------------------------------------------
// Skeleton frame: x forward, y toward the body's left, z up; origin on the ground
// between the feet. Every bone shares one rest frame, the skeleton's own (each rest
// rotation is the identity, so a rest transform is a pure offset from the parent): the
// clip playback hands each bone its frame's turn relative to the parent's frame turn, which
// is the bone's local turn only when parent and child rest in the same frame.

struct Bone {
  std::string name;
  int parent = -1;
  vec3 head;   // rest position, skeleton frame
  vec3 local;  // rest offset from the parent
};

struct Skeleton {
  std::vector<Bone> bones;
  int find(const std::string& name) const;
  int at(const std::string& name) const;  // aborts on a missing bone: a generator bug
};

// Proportions that the skeleton, the mesh and the clips share.
struct Proportions {
  float H = 1.75f, build = 1.0f;
  bool female = false;
  float s() const { return H / 1.75f; }
};

Skeleton make_skeleton(const Proportions& p);

// ---- mesh ---------------------------------------------------------------------

struct Vertex {
  vec3 pos;  // skeleton frame while building
  vec3 nrm;
  vec2 uv;
  uint16_t joints[4] = {0, 0, 0, 0};
  float weights[4] = {1, 0, 0, 0};
};

struct Surface {
  std::string material;  // suffix: "_body", "_head" or "_opacity"
  std::vector<Vertex> verts;
  std::vector<uint32_t> indices;
};

struct BodyMesh {
  std::vector<Surface> surfaces;  // 0 body, 1 head, 2 hair
};

BodyMesh make_body_mesh(const Skeleton& sk, const Proportions& p, const BodyRecipe& recipe);

// ---- textures -----------------------------------------------------------------

struct Image {
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  Image(int w_, int h_) : w(w_), h(h_), rgb(size_t(w_) * size_t(h_) * 3, 0) {}
  void set(int x, int y, vec3 c);
};

Image paint_body_texture(const BodyRecipe& recipe);
Image paint_head_texture(const BodyRecipe& recipe);
bool write_jpg(const std::string& path, const Image& img);

// Atlas regions of the body texture (u0, v0, u1, v1); the mesh and the painter share them.
struct Region {
  float u0, v0, u1, v1;
};
namespace regions {
inline constexpr Region torso{0.0f, 0.0f, 0.5f, 0.5f};
inline constexpr Region arm{0.5f, 0.0f, 0.75f, 0.5f};
inline constexpr Region hand{0.75f, 0.0f, 1.0f, 0.25f};
inline constexpr Region finger{0.75f, 0.25f, 1.0f, 0.5f};
inline constexpr Region leg{0.0f, 0.5f, 0.5f, 1.0f};
inline constexpr Region foot{0.5f, 0.5f, 0.75f, 1.0f};
inline constexpr Region neck{0.75f, 0.5f, 1.0f, 0.75f};
// head texture
inline constexpr Region face{0.0f, 0.0f, 1.0f, 0.75f};
inline constexpr Region hair{0.0f, 0.75f, 1.0f, 1.0f};
}  // namespace regions

// ---- clips --------------------------------------------------------------------

struct Track {
  int bone;
  std::vector<quat> rot;    // one per key
  std::vector<vec3> trans;  // empty unless the bone moves
};

struct Clip {
  std::string name;
  float length = 1.0f;
  std::vector<float> times;
  std::vector<Track> tracks;
};

enum class ClipKind { Idle, Walk, Run };
Clip make_clip(const Skeleton& sk, const Proportions& p, ClipKind kind, const std::string& name);

// ---- glb ----------------------------------------------------------------------

// Rotation that stands the skeleton frame up in glTF space (x forward -> +Z, y left -> +X, z up -> +Y).
quat armature_rotation();

bool write_body_glb(const std::string& path, const BodyRecipe& recipe, const Skeleton& sk, const BodyMesh& mesh);
bool write_clip_glb(const std::string& path, const Skeleton& sk, const Clip& clip);

}  // namespace bodygen
