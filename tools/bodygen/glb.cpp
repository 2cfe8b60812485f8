// Minimal binary glTF 2.0 writer: one JSON chunk, one BIN chunk, images beside the file.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "bodygen.h"

namespace bodygen {

using nlohmann::json;

namespace {

// These are the component type and buffer target codes that glTF takes over from OpenGL.
// accessor() also derives the element size from them: kUShort means 2 bytes and any other code 4,
// so a new 1-byte type would need its own case there.
constexpr int kFloat = 5126, kUShort = 5123, kUInt = 5125;
constexpr int kArrayBuffer = 34962, kElementBuffer = 34963;

// Gathers the JSON document and the binary data side by side. view() and accessor() append to both
// and return the index of the new entry, which callers store as the reference to it, so entries
// must never be removed or reordered. write() adds the one buffer entry once the final size is
// known, hence it is called once and last.
struct Builder {
  json doc;
  std::vector<uint8_t> bin;

  Builder() {
    doc["asset"] = {{"version", "2.0"}, {"generator", "zivra bodygen"}};
    doc["buffers"] = json::array();
    doc["bufferViews"] = json::array();
    doc["accessors"] = json::array();
    doc["nodes"] = json::array();
  }

  // Copies the bytes, so the caller's array may go away afterwards. Padding comes before the
  // offset is taken, since float and 32-bit data must start on a multiple of 4: with 6 bytes in
  // bin, two zeros are added and the view starts at 8. A target of 0 leaves the field out, as for
  // animation data and matrices, which are not vertex or index buffers.
  int view(const void* data, size_t bytes, int target) {
    while (bin.size() % 4) bin.push_back(0);
    const size_t off = bin.size();
    bin.resize(off + bytes);
    std::memcpy(bin.data() + off, data, bytes);
    json v = {{"buffer", 0}, {"byteOffset", off}, {"byteLength", bytes}};
    if (target) v["target"] = target;
    doc["bufferViews"].push_back(v);
    return int(doc["bufferViews"].size()) - 1;
  }

  // Describes count tightly packed elements of comps values each. The pointer is untyped, so ctype
  // must match the real element type or the copy reads the wrong number of bytes. glTF demands min
  // and max for vertex positions and for animation key times, which is why those callers pass
  // minmax; it has an effect on float data alone.
  int accessor(const void* data, size_t count, int comps, int ctype, const char* type, int target,
               bool minmax = false) {
    const size_t csize = ctype == kUShort ? 2 : 4;
    const int v = view(data, count * size_t(comps) * csize, target);
    json a = {{"bufferView", v}, {"componentType", ctype}, {"count", count}, {"type", type}};
    if (minmax && ctype == kFloat) {
      const float* f = static_cast<const float*>(data);
      std::vector<float> lo(size_t(comps), 1e30f), hi(size_t(comps), -1e30f);
      for (size_t i = 0; i < count; ++i)
        for (int c = 0; c < comps; ++c) {
          lo[size_t(c)] = std::min(lo[size_t(c)], f[i * size_t(comps) + size_t(c)]);
          hi[size_t(c)] = std::max(hi[size_t(c)], f[i * size_t(comps) + size_t(c)]);
        }
      a["min"] = lo;
      a["max"] = hi;
    }
    doc["accessors"].push_back(a);
    return int(doc["accessors"].size()) - 1;
  }

  // Lays out the file as a 12-byte header, then two chunks with 8-byte headers of their own.
  // Returns false if the path can't be opened, and does not create folders.
  bool write(const std::string& path) {
    while (bin.size() % 4) bin.push_back(0);
    doc["buffers"].push_back({{"byteLength", bin.size()}});
    // Dumped after the buffer entry is in, so the JSON holds the padded size. Chunks must end on a
    // multiple of 4, and the JSON one is filled with spaces because a parser skips them, while
    // zeros would be a syntax error.
    std::string js = doc.dump();
    while (js.size() % 4) js.push_back(' ');
    // The length covers headers and padding too: 1001 bytes of JSON grow to 1004, and with 200
    // bytes of binary the total is 12 + 8 + 1004 + 8 + 200 = 1232.
    const uint32_t total = uint32_t(12 + 8 + js.size() + 8 + bin.size());
    std::ofstream f(path, std::ios::binary);
    if (!f) return false;
    // Writes the number as it lies in memory, which gives the little-endian order GLB requires
    // when the host is little-endian.
    auto u32 = [&](uint32_t x) { f.write(reinterpret_cast<const char*>(&x), 4); };
    u32(0x46546C67u);  // "glTF"
    u32(2);
    u32(total);
    u32(uint32_t(js.size()));
    u32(0x4E4F534Au);  // "JSON"
    f.write(js.data(), std::streamsize(js.size()));
    u32(uint32_t(bin.size()));
    u32(0x004E4942u);  // "BIN\0"
    f.write(reinterpret_cast<const char*>(bin.data()), std::streamsize(bin.size()));
    return bool(f);
  }
};

// glTF wants w last, whereas the glm constructor takes it first.
json qjson(quat q) { return {q.x, q.y, q.z, q.w}; }
json vjson(vec3 v) { return {v.x, v.y, v.z}; }

// The armature node plus one node per bone (rest: translation only). Returns the bone node indices.
std::vector<int> add_skeleton(Builder& g, const Skeleton& sk, int& armature) {
  armature = int(g.doc["nodes"].size());
  // The root's name holds none of the limb words ("Arm", "Hand") that track filters look for.
  g.doc["nodes"].push_back({{"name", "Biped"}, {"rotation", qjson(armature_rotation())}});
  std::vector<int> idx(sk.bones.size());
  for (size_t b = 0; b < sk.bones.size(); ++b) {
    idx[b] = int(g.doc["nodes"].size());
    g.doc["nodes"].push_back({{"name", sk.bones[b].name}, {"translation", vjson(sk.bones[b].local)}});
  }
  // A second pass, so that a parent may come after its child in the bone list. No node is added
  // here, which keeps the reference into the array valid. The children list is created on the
  // first child, as glTF does not allow an empty one.
  for (size_t b = 0; b < sk.bones.size(); ++b) {
    const int par = sk.bones[b].parent;
    json& pn = g.doc["nodes"][size_t(par < 0 ? armature : idx[size_t(par)])];
    if (!pn.contains("children")) pn["children"] = json::array();
    pn["children"].push_back(idx[b]);
  }
  return idx;
}

// Skeleton frame to the mesh's vertex frame: (x, y, z) -> (y, -x, z).
vec3 to_vertex_frame(vec3 p) { return {p.y, -p.x, p.z}; }

}  // namespace

quat armature_rotation() {
  // Columns: skeleton x -> +Z, y -> +X, z -> +Y.
  const glm::mat3 m(vec3(0, 0, 1), vec3(1, 0, 0), vec3(0, 1, 0));
  // The axes are permuted cyclically, so the determinant is +1 and the matrix is a pure rotation;
  // a mirrored matrix could not be turned into a quaternion.
  return glm::normalize(glm::quat_cast(m));
}

bool write_body_glb(const std::string& path, const BodyRecipe& recipe, const Skeleton& sk, const BodyMesh& mesh) {
  Builder g;
  int armature = 0;
  const std::vector<int> bone_nodes = add_skeleton(g, sk, armature);

  // Materials and their textures; images are the JPEGs beside the file.
  g.doc["samplers"] = json::array({{{"magFilter", 9729}, {"minFilter", 9987}, {"wrapS", 10497}, {"wrapT", 10497}}});
  g.doc["images"] = json::array({{{"uri", recipe.base + "_body_color.jpg"}}, {{"uri", recipe.base + "_head_color.jpg"}}});
  g.doc["textures"] = json::array({{{"sampler", 0}, {"source", 0}}, {{"sampler", 0}, {"source", 1}}});
  g.doc["materials"] = json::array();
  // Makes one material per surface in surface order, because the primitives below use the surface
  // index as their material index. Texture 0 is the body map, and any surface not called "_body"
  // takes the head map.
  for (const Surface& s : mesh.surfaces) {
    const int tex = s.material == "_body" ? 0 : 1;
    json m = {{"name", recipe.base + s.material},
              {"pbrMetallicRoughness",
               {{"baseColorTexture", {{"index", tex}}}, {"metallicFactor", 0.0}, {"roughnessFactor", 0.82}}}};
    if (s.material == "_opacity") {
      m["alphaMode"] = "MASK";
      m["alphaCutoff"] = 0.5;
      m["doubleSided"] = true;
      m["pbrMetallicRoughness"]["roughnessFactor"] = 0.6;
    }
    g.doc["materials"].push_back(m);
  }

  json prims = json::array();
  for (size_t si = 0; si < mesh.surfaces.size(); ++si) {
    const Surface& s = mesh.surfaces[si];
    std::vector<float> pos, nrm, uv, wts;
    std::vector<uint16_t> jnt;
    for (const Vertex& v : s.verts) {
      // Normals get the same turn as positions; the frame change has no scale, so no inverse
      // transpose is needed.
      const vec3 p = to_vertex_frame(v.pos), n = glm::normalize(to_vertex_frame(v.nrm));
      pos.insert(pos.end(), {p.x, p.y, p.z});
      nrm.insert(nrm.end(), {n.x, n.y, n.z});
      uv.insert(uv.end(), {v.uv.x, v.uv.y});
      for (int k = 0; k < 4; ++k) {
        jnt.push_back(v.joints[k]);
        wts.push_back(v.weights[k]);
      }
    }
    const size_t n = s.verts.size();
    json attrs = {{"POSITION", g.accessor(pos.data(), n, 3, kFloat, "VEC3", kArrayBuffer, true)},
                  {"NORMAL", g.accessor(nrm.data(), n, 3, kFloat, "VEC3", kArrayBuffer)},
                  {"TEXCOORD_0", g.accessor(uv.data(), n, 2, kFloat, "VEC2", kArrayBuffer)},
                  {"JOINTS_0", g.accessor(jnt.data(), n, 4, kUShort, "VEC4", kArrayBuffer)},
                  {"WEIGHTS_0", g.accessor(wts.data(), n, 4, kFloat, "VEC4", kArrayBuffer)}};
    // Indices count from the start of this surface's own vertices, since the primitive has its own
    // accessors. They are read as 32-bit values.
    const int ind = g.accessor(s.indices.data(), s.indices.size(), 1, kUInt, "SCALAR", kElementBuffer);
    prims.push_back({{"attributes", attrs}, {"indices", ind}, {"material", int(si)}, {"mode", 4}});
  }
  g.doc["meshes"] = json::array({{{"name", recipe.name}, {"primitives", prims}}});

  // Inverse binds: the vertex frame stands up through the armature exactly as the bones do,
  // so each is inverse(armature * bone rest) * (vertex frame -> glTF world).
  const glm::mat4 arm = glm::mat4_cast(armature_rotation());
  // Stands the vertex frame up: (x, y, z) becomes (x, z, -y). A skeleton point (1, 2, 3) is stored
  // as the vertex (2, -1, 3) and lands on (2, 3, 1), just where the armature rotation takes it.
  // Changing either frame alone would tear the skin from the bones.
  const glm::mat4 v2w = glm::mat4_cast(glm::angleAxis(-3.14159265358979f * 0.5f, vec3(1, 0, 0)));
  std::vector<float> ibm;
  for (const Bone& b : sk.bones) {
    glm::mat4 world = arm * glm::translate(glm::mat4(1.0f), b.head);
    glm::mat4 inv = glm::inverse(world) * v2w;
    // Clean round-off so the bottom row is exactly (0, 0, 0, 1).
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 4; ++r) {
        // glm indexes by column first and glTF stores matrices column by column, so the column
        // must stay the outer loop.
        float x = inv[c][r];
        if (std::fabs(x) < 1e-7f) x = 0.0f;
        if (r == 3) x = c == 3 ? 1.0f : 0.0f;
        ibm.push_back(x);
      }
  }
  // Matrix k belongs to joint k of the skin, and the vertices' joint numbers count in that same
  // order, so all three follow sk.bones.
  const int ibm_acc = g.accessor(ibm.data(), sk.bones.size(), 16, kFloat, "MAT4", 0);
  g.doc["skins"] = json::array({{{"name", recipe.name + "_skin"},
                                 {"inverseBindMatrices", ibm_acc},
                                 {"skeleton", armature},
                                 {"joints", bone_nodes}}});
  const int mesh_node = int(g.doc["nodes"].size());
  // Named as the avatar library names its skinned body mesh; the body studies look it up so.
  g.doc["nodes"].push_back({{"name", "m008_hipoly"}, {"mesh", 0}, {"skin", 0}});
  g.doc["scenes"] = json::array({{{"name", recipe.name}, {"nodes", {armature, mesh_node}}}});
  g.doc["scene"] = 0;
  return g.write(path);
}

// Writes the bone nodes and one animation, without mesh or skin. Both writers go through
// add_skeleton, so the nodes bear the same names here as in a body file.
bool write_clip_glb(const std::string& path, const Skeleton& sk, const Clip& clip) {
  Builder g;
  int armature = 0;
  const std::vector<int> bone_nodes = add_skeleton(g, sk, armature);
  // All samplers share this one list of times, so a track that has keys must have exactly as many
  // as clip.times.
  const int t_acc = g.accessor(clip.times.data(), clip.times.size(), 1, kFloat, "SCALAR", 0, true);
  json samplers = json::array(), channels = json::array();
  for (const Track& t : clip.tracks) {
    if (!t.rot.empty()) {
      std::vector<float> q;
      quat prev(1, 0, 0, 0);
      for (size_t i = 0; i < t.rot.size(); ++i) {
        quat r = glm::normalize(t.rot[i]);
        // r and -r are the same rotation, but blending between opposite signs can take the long
        // way round. prev holds the sign already chosen, so a flip carries on to the keys after
        // it.
        if (i > 0 && glm::dot(r, prev) < 0) r = -r;  // keep neighbouring keys on one hemisphere
        prev = r;
        q.insert(q.end(), {r.x, r.y, r.z, r.w});
      }
      const int a = g.accessor(q.data(), t.rot.size(), 4, kFloat, "VEC4", 0);
      samplers.push_back({{"input", t_acc}, {"output", a}, {"interpolation", "LINEAR"}});
      channels.push_back(
          {{"sampler", int(samplers.size()) - 1}, {"target", {{"node", bone_nodes[size_t(t.bone)]}, {"path", "rotation"}}}});
    }
    // An animated translation replaces the node's own instead of adding to it, so the keys must
    // hold the bone's full local offset, as make_clip writes for the pelvis.
    if (!t.trans.empty()) {
      std::vector<float> v;
      for (const vec3& p : t.trans) v.insert(v.end(), {p.x, p.y, p.z});
      const int a = g.accessor(v.data(), t.trans.size(), 3, kFloat, "VEC3", 0);
      samplers.push_back({{"input", t_acc}, {"output", a}, {"interpolation", "LINEAR"}});
      channels.push_back({{"sampler", int(samplers.size()) - 1},
                          {"target", {{"node", bone_nodes[size_t(t.bone)]}, {"path", "translation"}}}});
    }
  }
  g.doc["animations"] = json::array({{{"name", clip.name}, {"samplers", samplers}, {"channels", channels}}});
  g.doc["scenes"] = json::array({{{"name", clip.name}, {"nodes", {armature}}}});
  g.doc["scene"] = 0;
  return g.write(path);
}

}  // namespace bodygen
