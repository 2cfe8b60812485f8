/*
 * Turns binary glTF files into node trees in two stages. The first checks the container, lets the
 * parser read it from memory, and copies meshes, skins, nodes and animation keys into a validated
 * record; the second builds a new tree from that record and can run repeatedly. Range, loop and
 * finiteness checks belong to the first stage, so the second indexes freely. A bad file raises an
 * exception there, which becomes one log line, an optional error string and a null result. Trees
 * built from one record share its meshes, materials and textures, while nodes, skeletons and skins
 * are new for each.
 */
#include "platform/gltf_loader.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <tiny_gltf.h>

#include "platform/animation.h"
#include "platform/assets.h"
#include "platform/image.h"
#include "platform/skeleton.h"
#include "platform/strfmt.h"

namespace plat {

namespace {

constexpr int kMaxDepth = 256;          // node hierarchy
constexpr int kMaxJsonDepth = 64;       // nesting inside the JSON chunk
// One GiB fits in 32 bits, so the cast of the size to unsigned in parse cannot drop bits.
constexpr size_t kMaxFile = size_t(1) << 30;

// Carries the reason for rejecting a file. It does not derive from std::exception, so a handler
// for that type alone would miss it; parse_or_report catches both.
struct Fail {
    std::string why;
};

[[noreturn]] void fail(const std::string& why) { throw Fail{why}; }

bool finite_all(const std::vector<double>& v) {
    for (double d : v) if (!std::isfinite(d)) return false;
    return true;
}

uint32_t rd32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// The container, checked before the parser sees it.
void check_container(const uint8_t* d, size_t n, const uint8_t*& json, size_t& json_len) {
    if (n == 0) fail("empty file");
    if (n < 20) fail("truncated header");
    if (std::memcmp(d, "glTF", 4) != 0) fail("not a binary glTF file");
    if (rd32(d + 4) != 2) fail("unsupported version " + std::to_string(rd32(d + 4)));
    // Lengths are widened to 64 bits so that sums such as 20 + jl cannot wrap. Bytes after the
    // declared total are allowed, but the chunks must end within it.
    uint64_t total = rd32(d + 8);
    if (total > n) fail("truncated: header says " + std::to_string(total) + " bytes, file has " + std::to_string(n));
    if (total < 20) fail("bad total length");
    uint64_t jl = rd32(d + 12);
    if (rd32(d + 16) != 0x4E4F534Au) fail("first chunk is not JSON");
    if (jl == 0 || 20 + jl > total) fail("JSON chunk past the end of the file");
    json = d + 20;
    json_len = size_t(jl);
    // Chunks are aligned to four bytes: a JSON length of 5 rounds up to 8, putting the next chunk
    // header at byte 28. A file that ends here has no BIN chunk, which is accepted.
    uint64_t at = 20 + ((jl + 3) & ~uint64_t(3));
    if (at < total) {
        if (at + 8 > total) fail("truncated chunk header");
        uint64_t bl = rd32(d + at);
        if (at + 8 + bl > total) fail("BIN chunk past the end of the file");
    }
    // The parser recurses through nested values; keep that bounded.
    int depth = 0;
    // Brackets inside strings do not nest, so string state is tracked: {"a":"[["} reaches depth 1,
    // not 3. esc skips the character after a backslash, or an escaped quote would end the string
    // early.
    bool in_str = false, esc = false;
    for (size_t i = 0; i < json_len; ++i) {
        char c = char(json[i]);
        if (in_str) {
            if (esc) esc = false;
            else if (c == '\\') esc = true;
            else if (c == '"') in_str = false;
            continue;
        }
        if (c == '"') in_str = true;
        else if (c == '[' || c == '{') { if (++depth > kMaxJsonDepth) fail("JSON nested too deeply"); }
        else if (c == ']' || c == '}') --depth;
    }
}

// Images stay undecoded until the materials ask for them; the bytes of buffer-view
// images are read only after their view has been checked.
bool keep_image_bytes(tinygltf::Image* img, const int, std::string*, std::string*, int, int,
                      const unsigned char* bytes, int size, void*) {
    // An image embedded as a data URI has no view, and the pointer belongs to the parser, so its
    // bytes are copied here. View-backed images skip the copy and are read from the buffer in
    // parse.
    if (img->bufferView < 0 && bytes && size > 0) img->image.assign(bytes, bytes + size);
    return true;
}
// These four callbacks replace the parser's file system, so a scene cannot make it open or write
// anything on disk. A buffer stored in a separate file therefore fails the load; sibling images
// are opened by parse itself.
bool no_file_exists(const std::string&, void*) { return false; }
std::string same_path(const std::string& p, void*) { return p; }
bool no_read(std::vector<unsigned char>*, std::string* err, const std::string& p, void*) {
    if (err) *err += "external file not allowed: " + p;
    return false;
}
bool no_write(std::string*, const std::string&, const std::vector<unsigned char>&, void*) { return false; }

int comp_count(int type) {
    switch (type) {
    case TINYGLTF_TYPE_SCALAR: return 1;
    case TINYGLTF_TYPE_VEC2: return 2;
    case TINYGLTF_TYPE_VEC3: return 3;
    case TINYGLTF_TYPE_VEC4: return 4;
    case TINYGLTF_TYPE_MAT2: return 4;
    case TINYGLTF_TYPE_MAT3: return 9;
    case TINYGLTF_TYPE_MAT4: return 16;
    default: return 0;
    }
}
int comp_size(int ct) {
    switch (ct) {
    case TINYGLTF_COMPONENT_TYPE_BYTE: case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return 1;
    case TINYGLTF_COMPONENT_TYPE_SHORT: case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return 2;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: case TINYGLTF_COMPONENT_TYPE_FLOAT: return 4;
    default: return 0;
    }
}

// Reads typed arrays out of the parsed model, which it only refers to, so the model must outlive
// it. Run check_views, then check_accessors, before floats or uints: the accessor check relies on
// view lengths, and the readers do pointer arithmetic with no bounds tests of their own.
struct Ctx {
    const tinygltf::Model& m;
    explicit Ctx(const tinygltf::Model& mm) : m(mm) {}

    void check_views() {
        for (size_t i = 0; i < m.bufferViews.size(); ++i) {
            const auto& v = m.bufferViews[i];
            std::string w = "bufferView " + std::to_string(i);
            if (v.buffer < 0 || size_t(v.buffer) >= m.buffers.size()) fail(w + " names a missing buffer");
            size_t bs = m.buffers[size_t(v.buffer)].data.size();
            // Subtracts instead of adding, so a huge offset plus length cannot wrap past the test.
            // With a 100-byte buffer and offset 90, a length of 20 fails because only 10 bytes
            // remain.
            if (v.byteOffset > bs || v.byteLength > bs - v.byteOffset) fail(w + " reaches past its buffer");
            if (v.byteStride != 0 && (v.byteStride < 4 || v.byteStride > 252)) fail(w + " has a bad stride");
        }
    }
    void check_accessors() {
        for (size_t i = 0; i < m.accessors.size(); ++i) {
            const auto& a = m.accessors[i];
            std::string w = "accessor " + std::to_string(i);
            if (a.sparse.isSparse) fail(w + " is sparse (not supported)");
            int nc = comp_count(a.type), cs = comp_size(a.componentType);
            if (!nc || !cs) fail(w + " has a bad type");
            // Rejecting empty accessors here lets parse take the last key time of a channel
            // without testing for an empty list.
            if (a.count == 0) fail(w + " is empty");
            if (!finite_all(a.minValues) || !finite_all(a.maxValues)) fail(w + " has non-finite bounds");
            if (a.bufferView < 0) {  // all zeros: nothing bounds the count but us
                if (a.count > (size_t(1) << 20)) fail(w + " is too large");
                continue;
            }
            if (size_t(a.bufferView) >= m.bufferViews.size()) fail(w + " names a missing bufferView");
            const auto& v = m.bufferViews[size_t(a.bufferView)];
            uint64_t elem = uint64_t(nc) * uint64_t(cs);
            uint64_t stride = v.byteStride ? v.byteStride : elem;
            if (stride < elem) fail(w + " elements overlap their stride");
            // The last element needs only its own size, not a full stride: ten float VEC3s at
            // stride 16 need 16 * 9 + 12 = 156 bytes after byteOffset.
            uint64_t need = uint64_t(a.byteOffset) + stride * (uint64_t(a.count) - 1) + elem;
            // The count limit guards the product above: strides are at most 252, so a count up to
            // 2^32 cannot overflow it, and a larger count fails whatever need came out as.
            if (a.count > (uint64_t(1) << 32) || need > v.byteLength) fail(w + " reaches past its bufferView");
        }
    }

    const tinygltf::Accessor& acc(int i, const std::string& who) const {
        if (i < 0 || size_t(i) >= m.accessors.size()) fail(who + ": accessor index " + std::to_string(i) + " out of range");
        return m.accessors[size_t(i)];
    }

    // Reads an accessor as floats (normalised integers allowed when norm_ok).
    std::vector<float> floats(int ai, int type, bool norm_ok, const std::string& who) const {
        const auto& a = acc(ai, who);
        if (a.type != type) fail(who + ": wrong accessor type");
        bool is_float = a.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT;
        // Integers count only when the caller permits them and the file marks them normalised;
        // otherwise raw values such as 255 would pass for real coordinates.
        if (!is_float && !(norm_ok && a.normalized && a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT))
            fail(who + ": wrong component type");
        int nc = comp_count(a.type), cs = comp_size(a.componentType);
        std::vector<float> out(a.count * size_t(nc), 0.0f);
        if (a.bufferView < 0) return out;
        const auto& v = m.bufferViews[size_t(a.bufferView)];
        const uint8_t* base = m.buffers[size_t(v.buffer)].data.data() + v.byteOffset + a.byteOffset;
        size_t stride = v.byteStride ? v.byteStride : size_t(nc * cs);
        for (size_t e = 0; e < a.count; ++e) {
            const uint8_t* p = base + e * stride;
            for (int c = 0; c < nc; ++c) {
                const uint8_t* q = p + c * cs;
                float f = 0;
                switch (a.componentType) {
                case TINYGLTF_COMPONENT_TYPE_FLOAT: std::memcpy(&f, q, 4); break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: f = float(*q) / 255.0f; break;
                // Signed bytes divide by 127, so -128 gives about -1.008 and is clamped to -1; the
                // signed 16-bit case below does the same with -32768.
                case TINYGLTF_COMPONENT_TYPE_BYTE: f = std::max(float(int8_t(*q)) / 127.0f, -1.0f); break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: { uint16_t s; std::memcpy(&s, q, 2); f = float(s) / 65535.0f; break; }
                case TINYGLTF_COMPONENT_TYPE_SHORT: { int16_t s; std::memcpy(&s, q, 2); f = std::max(float(s) / 32767.0f, -1.0f); break; }
                default: break;
                }
                if (!std::isfinite(f)) fail(who + ": non-finite number");
                out[e * size_t(nc) + size_t(c)] = f;
            }
        }
        return out;
    }

    // Unsigned integer accessor (indices, joints).
    std::vector<uint32_t> uints(int ai, int type, const std::string& who) const {
        const auto& a = acc(ai, who);
        if (a.type != type) fail(who + ": wrong accessor type");
        int ct = a.componentType;
        if (ct != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE && ct != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
            ct != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)
            fail(who + ": wrong component type");
        int nc = comp_count(a.type), cs = comp_size(ct);
        std::vector<uint32_t> out(a.count * size_t(nc), 0u);
        if (a.bufferView < 0) return out;
        const auto& v = m.bufferViews[size_t(a.bufferView)];
        const uint8_t* base = m.buffers[size_t(v.buffer)].data.data() + v.byteOffset + a.byteOffset;
        size_t stride = v.byteStride ? v.byteStride : size_t(nc * cs);
        for (size_t e = 0; e < a.count; ++e)
            for (int c = 0; c < nc; ++c) {
                const uint8_t* q = base + e * stride + size_t(c * cs);
                uint32_t u = 0;
                if (cs == 1) u = *q;
                else if (cs == 2) { uint16_t s; std::memcpy(&s, q, 2); u = s; }
                else std::memcpy(&u, q, 4);
                out[e * size_t(nc) + size_t(c)] = u;
            }
        return out;
    }
};

vec4 to_display(const vec4& lin) {
    auto f = [](float c) { c = std::clamp(c, 0.0f, 1.0f); return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1 / 2.4f) - 0.055f; };
    return vec4(f(lin.r), f(lin.g), f(lin.b), std::clamp(lin.a, 0.0f, 1.0f));
}

// Names are joined with slashes into animation paths in build, so a slash inside one would split
// it: "arm/left" becomes "arm_left". A name of one or two dots, which reads as a path step, gives
// way to the fallback.
std::string clean_name(const std::string& n, const std::string& fallback) {
    std::string s = n.empty() ? fallback : n;
    for (char& c : s) if (c == '/' || c == '\0') c = '_';
    if (s == "." || s == "..") s = fallback;
    return s;
}

} // namespace

// What a parsed, validated file holds; object trees are built from it on every load.
struct GlbData {
    std::string path, stem;
    struct Node {
        std::string name;
        mat4 local{1.0f};
        int mesh = -1, skin = -1, parent = -1;
        std::vector<int> children;
    };
    std::vector<Node> nodes;
    std::vector<int> roots;          // parentless nodes, scene roots first
    std::vector<MeshRef> meshes;
    std::vector<bool> mesh_has_joints;
    std::vector<int> mesh_max_joint;
    struct SkinD { std::vector<int> joints; std::vector<mat4> ibm; };
    std::vector<SkinD> skins;
    // path is 0 for translation, 1 for rotation, 2 for scale. values is flat: three floats per
    // entry, or four for a rotation, with three entries per key under cubic interpolation.
    struct Channel { int node; int path; Interp interp; std::vector<float> times; std::vector<float> values; };
    struct Anim { std::string name; float length = 0; std::vector<Channel> channels; };
    std::vector<Anim> anims;
};

namespace {

// Returns a complete GlbData or throws. The order matters: the container and accessors are checked
// before data is read, materials exist before surfaces point to them, and nodes are settled before
// skins and channels refer to them. label is used for messages, for the stored path and to find
// images beside the file.
std::shared_ptr<GlbData> parse(const uint8_t* bytes, size_t size, const std::string& label) {
    if (size > kMaxFile) fail("file too large");
    const uint8_t* json = nullptr;
    size_t json_len = 0;
    check_container(bytes, size, json, json_len);

    tinygltf::Model m;
    tinygltf::TinyGLTF tg;
    tg.SetImageLoader(keep_image_bytes, nullptr);
    tinygltf::FsCallbacks fs{no_file_exists, same_path, no_read, no_write, nullptr};
    tg.SetFsCallbacks(fs);
    std::string err, warn;
    bool ok = false;
    try {
        ok = tg.LoadBinaryFromMemory(&m, &err, &warn, bytes, unsigned(size), "");
    } catch (const std::exception& e) {
        fail(std::string("parse error: ") + e.what());
    } catch (...) {
        fail("parse error");
    }
    if (!ok) {
        std::string e = err.empty() ? "parse failed" : err;
        for (char& c : e) if (c == '\n' || c == '\r') c = ' ';
        while (!e.empty() && e.back() == ' ') e.pop_back();
        fail(e);
    }

    Ctx c(m);
    c.check_views();
    c.check_accessors();

    auto d = std::make_shared<GlbData>();
    d->path = label;
    {
        size_t sl = label.find_last_of('/');
        std::string b = sl == std::string::npos ? label : label.substr(sl + 1);
        size_t dot = b.rfind('.');
        // Cuts at the last dot: "props/crate.v2.glb" gives "crate.v2". A dot in first place is
        // kept as part of the name, and a label ending in a slash leaves nothing, hence the Scene
        // fallback.
        d->stem = dot == std::string::npos || dot == 0 ? b : b.substr(0, dot);
        if (d->stem.empty()) d->stem = "Scene";
    }

    // Textures and materials.
    std::vector<TextureRef> tex_cache(m.images.size());
    // Kept apart from the cache because a null entry there can also mean the image failed; a
    // second material using it then gets null without another decode or warning.
    std::vector<bool> tex_tried(m.images.size(), false);
    auto texture = [&](int ti) -> TextureRef {
        if (ti < 0) return nullptr;
        if (size_t(ti) >= m.textures.size()) fail("texture index " + std::to_string(ti) + " out of range");
        int src = m.textures[size_t(ti)].source;
        if (src < 0) return nullptr;
        if (size_t(src) >= m.images.size()) fail("image index " + std::to_string(src) + " out of range");
        if (tex_tried[size_t(src)]) return tex_cache[size_t(src)];
        tex_tried[size_t(src)] = true;
        const auto& im = m.images[size_t(src)];
        ImageRef img;
        if (im.bufferView >= 0) {
            if (size_t(im.bufferView) >= m.bufferViews.size()) fail("image bufferView out of range");
            const auto& v = m.bufferViews[size_t(im.bufferView)];
            img = Image::load_bytes(m.buffers[size_t(v.buffer)].data.data() + v.byteOffset, v.byteLength);
        } else if (!im.image.empty()) {
            img = Image::load_bytes(im.image.data(), im.image.size());
        } else if (!im.uri.empty() && im.uri.find("..") == std::string::npos && im.uri[0] != '/' &&
                   im.uri.find(':') == std::string::npos) {
            // An image file beside the scene file (never outside its folder).
            size_t sl = label.find_last_of('/');
            // For label "props/a.glb" and uri "wood.png" this is "props/wood.png". It is tried as
            // it stands, which suits absolute labels, then under game_path for labels from
            // load_glb_cached.
            std::string f = (sl == std::string::npos ? std::string() : label.substr(0, sl + 1)) + im.uri;
            if (file_exists(f)) img = Image::load_file(f);
            else if (file_exists(game_path(f))) img = Image::load_file(game_path(f));
        }
        if (!img) {
            print_line("GLTF WARN path=" + label + " reason=image " + std::to_string(src) + " not decodable");
            return nullptr;
        }
        std::string nm = im.name.empty() ? "image" + std::to_string(src) : im.name;
        img->path = label + "#" + nm;
        auto t = Texture::from_image(img, true, true, true);
        t->srgb = true;
        t->set_path(img->path);
        tex_cache[size_t(src)] = t;
        return t;
    };
    std::vector<MaterialRef> mats;
    for (size_t i = 0; i < m.materials.size(); ++i) {
        const auto& gm = m.materials[i];
        auto s = std::make_shared<StandardMaterial>();
        s->name = gm.name.empty() ? "material" + std::to_string(i) : gm.name;
        const auto& pbr = gm.pbrMetallicRoughness;
        // Tested before the clamps below, because std::clamp hands a NaN back unchanged.
        if (!finite_all(pbr.baseColorFactor) || !finite_all(gm.emissiveFactor) || !std::isfinite(pbr.metallicFactor) ||
            !std::isfinite(pbr.roughnessFactor) || !std::isfinite(gm.alphaCutoff))
            fail("material " + std::to_string(i) + " has non-finite numbers");
        if (pbr.baseColorFactor.size() == 4)
            s->albedo = to_display(vec4(float(pbr.baseColorFactor[0]), float(pbr.baseColorFactor[1]),
                                        float(pbr.baseColorFactor[2]), float(pbr.baseColorFactor[3])));
        s->metallic = std::clamp(float(pbr.metallicFactor), 0.0f, 1.0f);
        s->roughness = std::clamp(float(pbr.roughnessFactor), 0.0f, 1.0f);
        s->albedo_texture = texture(pbr.baseColorTexture.index);
        if (gm.emissiveFactor.size() == 3) {
            vec3 e(float(gm.emissiveFactor[0]), float(gm.emissiveFactor[1]), float(gm.emissiveFactor[2]));
            // Black emission leaves the feature off. to_display takes four channels, so 1 is
            // passed as alpha and then cut off; channels above 1 are clamped on the way.
            if (e != vec3(0.0f)) { s->emission = vec3(to_display(vec4(e, 1))); s->emission_enabled = true; }
        }
        if (gm.alphaMode == "MASK") { s->alpha_scissor = true; s->alpha_scissor_threshold = float(gm.alphaCutoff); }
        else if (gm.alphaMode == "BLEND") s->blend = BlendMode::Alpha;
        s->two_sided = gm.doubleSided;
        mats.push_back(s);
    }

    // Nodes: ranges, single parents, no loops, bounded depth.
    size_t nn = m.nodes.size();
    // Sized before the loop because a node writes the parent field of children that may come later
    // in the list; growing it on the way would also invalidate the references n and cn.
    d->nodes.resize(nn);
    for (size_t i = 0; i < nn; ++i) {
        const auto& gn = m.nodes[i];
        auto& n = d->nodes[i];
        std::string w = "node " + std::to_string(i);
        n.name = clean_name(gn.name, "Node" + std::to_string(i));
        if (gn.mesh < -1 || (gn.mesh >= 0 && size_t(gn.mesh) >= m.meshes.size())) fail(w + ": mesh index out of range");
        if (gn.skin < -1 || (gn.skin >= 0 && size_t(gn.skin) >= m.skins.size())) fail(w + ": skin index out of range");
        n.mesh = gn.mesh;
        n.skin = gn.skin;
        if (!finite_all(gn.matrix) || !finite_all(gn.translation) || !finite_all(gn.rotation) || !finite_all(gn.scale))
            fail(w + ": non-finite transform");
        if (gn.matrix.size() == 16) {
            // glTF stores matrices column by column, as glm does: element 12 lands in local[3][0],
            // the x translation. A full matrix takes the place of the separate translation,
            // rotation and scale.
            for (int k = 0; k < 16; ++k) n.local[k / 4][k % 4] = float(gn.matrix[size_t(k)]);
        } else {
            vec3 t(0.0f), s(1.0f);
            quat q(1, 0, 0, 0);
            if (gn.translation.size() == 3) t = vec3(float(gn.translation[0]), float(gn.translation[1]), float(gn.translation[2]));
            if (gn.scale.size() == 3) s = vec3(float(gn.scale[0]), float(gn.scale[1]), float(gn.scale[2]));
            if (gn.rotation.size() == 4) {
                // glTF orders a quaternion x, y, z, w, while this constructor takes w first. A
                // near-zero one has no direction to normalise and becomes the identity.
                q = quat(float(gn.rotation[3]), float(gn.rotation[0]), float(gn.rotation[1]), float(gn.rotation[2]));
                float l = glm::length(q);
                q = l > 1e-8f && std::isfinite(l) ? q / l : quat(1, 0, 0, 0);
            }
            mat4 r = glm::mat4_cast(q);
            r[0] *= s.x; r[1] *= s.y; r[2] *= s.z;
            r[3] = vec4(t, 1.0f);
            n.local = r;
        }
        // Checked again as floats: 1e300 is finite as a double but becomes infinite here.
        for (int k = 0; k < 16; ++k) if (!std::isfinite(n.local[k / 4][k % 4])) fail(w + ": non-finite transform");
        for (int ch : gn.children) {
            if (ch < 0 || size_t(ch) >= nn) fail(w + ": child index out of range");
            if (size_t(ch) == i) fail(w + ": node is its own child");
            auto& cn = d->nodes[size_t(ch)];
            // Also catches a child listed twice under one node, as its parent is already set.
            if (cn.parent != -1) fail("node " + std::to_string(ch) + " has two parents");
            cn.parent = int(i);
            n.children.push_back(ch);
        }
    }
    // Every node must reach a root within kMaxDepth steps, else the parents form a loop.
    for (size_t i = 0; i < nn; ++i) {
        // Counts the node itself, so a root takes one step and a chain of 256 nodes still passes.
        // Nodes on a loop never reach -1 and stop at the limit; build walks down from the roots
        // and would not find them.
        int p = int(i), steps = 0;
        while (p != -1) {
            p = d->nodes[size_t(p)].parent;
            if (++steps > int(nn) + 1) fail("node hierarchy has a loop");
        }
        if (steps > kMaxDepth) fail("node hierarchy deeper than " + std::to_string(kMaxDepth));
    }
    for (const auto& sc : m.scenes)
        for (int r : sc.nodes)
            if (r < 0 || size_t(r) >= nn) fail("scene node index out of range");
    {
        std::set<int> seen;
        int sc = m.defaultScene >= 0 && size_t(m.defaultScene) < m.scenes.size() ? m.defaultScene : (m.scenes.empty() ? -1 : 0);
        // Scene entries with a parent are skipped, since that parent brings them in. If nodes 0, 1
        // and 2 have no parent and the scene lists 2 and 0, roots becomes 2, 0, 1.
        if (sc >= 0)
            for (int r : m.scenes[size_t(sc)].nodes)
                if (d->nodes[size_t(r)].parent == -1 && seen.insert(r).second) d->roots.push_back(r);
        for (size_t i = 0; i < nn; ++i)
            if (d->nodes[i].parent == -1 && seen.insert(int(i)).second) d->roots.push_back(int(i));
    }

    // Skins.
    for (size_t i = 0; i < m.skins.size(); ++i) {
        const auto& gs = m.skins[i];
        std::string w = "skin " + std::to_string(i);
        GlbData::SkinD s;
        if (gs.joints.empty()) fail(w + ": no joints");
        std::set<int> uniq;
        for (int j : gs.joints) {
            if (j < 0 || size_t(j) >= nn) fail(w + ": joint index out of range");
            if (!uniq.insert(j).second) fail(w + ": joint listed twice");
            s.joints.push_back(j);
        }
        if (gs.skeleton < -1 || (gs.skeleton >= 0 && size_t(gs.skeleton) >= nn)) fail(w + ": skeleton index out of range");
        // Identity is what glTF prescribes when a skin has no inverse binds. Surplus matrices are
        // ignored, but too few would leave joints unmatched, so that fails.
        s.ibm.assign(s.joints.size(), mat4(1.0f));
        if (gs.inverseBindMatrices >= 0) {
            auto f = c.floats(gs.inverseBindMatrices, TINYGLTF_TYPE_MAT4, false, w + " inverse binds");
            if (f.size() < s.joints.size() * 16) fail(w + ": fewer inverse binds than joints");
            for (size_t k = 0; k < s.joints.size(); ++k)
                for (int e = 0; e < 16; ++e) s.ibm[k][e / 4][e % 4] = f[k * 16 + size_t(e)];
        }
        d->skins.push_back(std::move(s));
    }

    // Meshes.
    for (size_t i = 0; i < m.meshes.size(); ++i) {
        const auto& gm = m.meshes[i];
        auto mesh = std::make_shared<Mesh>();
        mesh->name = gm.name.empty() ? "mesh" + std::to_string(i) : gm.name;
        mesh->path = label;
        bool joints = false;
        int max_joint = -1;
        for (size_t pi = 0; pi < gm.primitives.size(); ++pi) {
            const auto& p = gm.primitives[pi];
            std::string w = "mesh " + std::to_string(i) + " primitive " + std::to_string(pi);
            if (p.material < -1 || (p.material >= 0 && size_t(p.material) >= mats.size())) fail(w + ": material index out of range");
            if (p.mode != -1 && p.mode != TINYGLTF_MODE_TRIANGLES) continue; // lines and points are not drawn
            auto at = [&](const char* k) { auto it = p.attributes.find(k); return it == p.attributes.end() ? -1 : it->second; };
            if (at("POSITION") < 0) fail(w + ": no positions");
            Surface s;
            auto pos = c.floats(at("POSITION"), TINYGLTF_TYPE_VEC3, false, w + " POSITION");
            size_t nv = pos.size() / 3;
            s.positions.resize(nv);
            for (size_t v = 0; v < nv; ++v) s.positions[v] = vec3(pos[v * 3], pos[v * 3 + 1], pos[v * 3 + 2]);
            // The copies below index by vertex, so an attribute needs one entry per position: 24
            // positions need 72 normal floats and 48 uv floats.
            auto same = [&](const std::vector<float>& f, size_t nc, const char* k) {
                if (f.size() != nv * nc) fail(w + ": " + k + " count differs from positions");
            };
            if (at("NORMAL") >= 0) {
                auto f = c.floats(at("NORMAL"), TINYGLTF_TYPE_VEC3, false, w + " NORMAL");
                same(f, 3, "NORMAL");
                s.normals.resize(nv);
                for (size_t v = 0; v < nv; ++v) s.normals[v] = vec3(f[v * 3], f[v * 3 + 1], f[v * 3 + 2]);
            }
            if (at("TEXCOORD_0") >= 0) {
                auto f = c.floats(at("TEXCOORD_0"), TINYGLTF_TYPE_VEC2, true, w + " TEXCOORD_0");
                same(f, 2, "TEXCOORD_0");
                s.uvs.resize(nv);
                for (size_t v = 0; v < nv; ++v) s.uvs[v] = vec2(f[v * 2], f[v * 2 + 1]);
            }
            if (at("COLOR_0") >= 0) {
                const auto& a = c.acc(at("COLOR_0"), w);
                int nc = a.type == TINYGLTF_TYPE_VEC3 ? 3 : 4;
                auto f = c.floats(at("COLOR_0"), nc == 3 ? TINYGLTF_TYPE_VEC3 : TINYGLTF_TYPE_VEC4, true, w + " COLOR_0");
                same(f, size_t(nc), "COLOR_0");
                s.colors.resize(nv);
                for (size_t v = 0; v < nv; ++v)
                    s.colors[v] = to_display(vec4(f[v * nc], f[v * nc + 1], f[v * nc + 2], nc == 4 ? f[v * nc + 3] : 1.0f));
            }
            if (at("JOINTS_0") >= 0 || at("WEIGHTS_0") >= 0) {
                if (at("JOINTS_0") < 0 || at("WEIGHTS_0") < 0) fail(w + ": joints without weights");
                auto jn = c.uints(at("JOINTS_0"), TINYGLTF_TYPE_VEC4, w + " JOINTS_0");
                auto wt = c.floats(at("WEIGHTS_0"), TINYGLTF_TYPE_VEC4, true, w + " WEIGHTS_0");
                if (jn.size() != nv * 4) fail(w + ": JOINTS_0 count differs from positions");
                same(wt, 4, "WEIGHTS_0");
                s.bones.resize(nv);
                s.weights.resize(nv);
                for (size_t v = 0; v < nv; ++v) {
                    glm::ivec4 b;
                    vec4 wv(wt[v * 4], wt[v * 4 + 1], wt[v * 4 + 2], wt[v * 4 + 3]);
                    for (int k = 0; k < 4; ++k) {
                        // A negative weight counts as zero before the sum. Only slots with a
                        // positive weight raise max_joint, so the padding index of an unused slot
                        // does not make the skin look too small.
                        uint32_t j = jn[v * 4 + size_t(k)];
                        if (wv[k] < 0.0f) wv[k] = 0.0f;
                        if (j > 0xffffu) fail(w + ": joint index out of range");
                        b[k] = int(j);
                        if (wv[k] > 0.0f) max_joint = std::max(max_joint, int(j));
                    }
                    float sum = wv.x + wv.y + wv.z + wv.w;
                    // Weights are rescaled to sum to 1: four of 0.5 become 0.25 each. A vertex
                    // with almost no weight gets zeros instead of a division by nearly nothing.
                    s.weights[v] = sum > 1e-6f ? wv / sum : vec4(0.0f);
                    s.bones[v] = b;
                }
                joints = true;
            }
            if (p.indices >= 0) {
                auto ix = c.uints(p.indices, TINYGLTF_TYPE_SCALAR, w + " indices");
                if (ix.size() % 3) fail(w + ": index count not a multiple of 3");
                // Vertex numbers are checked against this primitive's own positions: with 24
                // vertices, 23 is the last valid one. Unindexed geometry uses vertices in order,
                // three to a triangle, so there the vertex count must divide by 3.
                for (uint32_t k : ix) if (k >= nv) fail(w + ": vertex index out of range");
                s.indices = std::move(ix);
            } else if (nv % 3) {
                fail(w + ": vertex count not a multiple of 3");
            }
            if (p.material >= 0) s.material = mats[size_t(p.material)];
            s.name = mesh->name + (gm.primitives.size() > 1 ? "_" + std::to_string(pi) : "");
            mesh->surfaces.push_back(std::move(s));
        }
        mesh->mark_dirty();
        d->meshes.push_back(mesh);
        d->mesh_has_joints.push_back(joints);
        d->mesh_max_joint.push_back(max_joint);
    }
    for (size_t i = 0; i < nn; ++i) {
        const auto& n = d->nodes[i];
        // Waits until here because it needs both the mesh and the skin: a mesh using slot 5 needs
        // a skin of at least 6 joints. A mesh without joint data has -1 and passes.
        if (n.mesh >= 0 && n.skin >= 0 && d->mesh_max_joint[size_t(n.mesh)] >= int(d->skins[size_t(n.skin)].joints.size()))
            fail("node " + std::to_string(i) + ": vertex joint index out of range of its skin");
    }

    // Animations.
    for (size_t ai = 0; ai < m.animations.size(); ++ai) {
        const auto& ga = m.animations[ai];
        GlbData::Anim a;
        a.name = ga.name.empty() ? "Animation" + std::to_string(ai) : ga.name;
        for (size_t ci = 0; ci < ga.channels.size(); ++ci) {
            const auto& ch = ga.channels[ci];
            std::string w = "animation " + std::to_string(ai) + " channel " + std::to_string(ci);
            if (ch.sampler < 0 || size_t(ch.sampler) >= ga.samplers.size()) fail(w + ": sampler index out of range");
            if (ch.target_node < -1 || (ch.target_node >= 0 && size_t(ch.target_node) >= nn)) fail(w + ": node index out of range");
            int path = ch.target_path == "translation" ? 0 : ch.target_path == "rotation" ? 1 : ch.target_path == "scale" ? 2
                     : ch.target_path == "weights" ? 3 : -1;
            if (path < 0) fail(w + ": unknown target path");
            const auto& sm = ga.samplers[size_t(ch.sampler)];
            Interp in = Interp::Linear;
            if (sm.interpolation == "STEP") in = Interp::Step;
            else if (sm.interpolation == "CUBICSPLINE") in = Interp::CubicSpline;
            else if (!sm.interpolation.empty() && sm.interpolation != "LINEAR") fail(w + ": unknown interpolation");
            // Placed after the checks, so a skipped channel with a bad sampler index or
            // interpolation name still fails the file.
            if (ch.target_node < 0 || path == 3) continue;  // no target / morph weights: nothing to drive
            GlbData::Channel cc;
            cc.node = ch.target_node;
            cc.path = path;
            cc.interp = in;
            cc.times = c.floats(sm.input, TINYGLTF_TYPE_SCALAR, false, w + " input");
            for (size_t k = 0; k < cc.times.size(); ++k) {
                if (cc.times[k] < 0.0f) fail(w + ": negative key time");
                if (k && cc.times[k] < cc.times[k - 1]) fail(w + ": key times not increasing");
            }
            cc.values = c.floats(sm.output, path == 1 ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3, path == 1, w + " output");
            size_t nc = path == 1 ? 4 : 3;
            // A cubic key has an in-tangent, a value and an out-tangent, so 5 rotation keys need 5
            // * 3 * 4 = 60 floats, against 20 for linear or step.
            size_t want = cc.times.size() * (in == Interp::CubicSpline ? 3 : 1) * nc;
            if (cc.values.size() != want) fail(w + ": output count does not match the key times");
            a.length = std::max(a.length, cc.times.back());
            a.channels.push_back(std::move(cc));
        }
        d->anims.push_back(std::move(a));
    }
    return d;
}

// Builds a fresh tree from parsed data.
std::unique_ptr<Node3D> build(const GlbData& d) {
    // d is only read, and the caller owns the returned tree. Meshes are handed over by shared
    // pointer, so a change to one shows in the other trees built from the same data.
    auto root = std::make_unique<Node3D>(d.stem);
    root->set_meta("scene_file_path", d.path);
    size_t nn = d.nodes.size();

    // Joints become bones only when a skinned mesh uses them; clip files keep plain nodes.
    std::vector<bool> joint(nn, false);
    bool skinned = false;
    for (const auto& n : d.nodes)
        if (n.mesh >= 0 && n.skin >= 0) {
            skinned = true;
            for (int j : d.skins[size_t(n.skin)].joints) joint[size_t(j)] = true;
        }

    std::vector<mat4> global(nn, mat4(1.0f));
    std::vector<int> order;  // parents first
    {
        // A depth-first walk with its own stack. Roots and children are pushed in reverse, so they
        // come off in file order, and a parent is handled before its children, so its global
        // matrix is ready when they multiply by it.
        std::vector<int> st(d.roots.rbegin(), d.roots.rend());
        while (!st.empty()) {
            int i = st.back(); st.pop_back();
            order.push_back(i);
            const auto& n = d.nodes[size_t(i)];
            global[size_t(i)] = n.parent >= 0 ? global[size_t(n.parent)] * n.local : n.local;
            for (auto it = n.children.rbegin(); it != n.children.rend(); ++it) st.push_back(*it);
        }
    }

    Skeleton3D* skel = nullptr;
    std::vector<int> bone_of_node(nn, -1);
    if (skinned) {
        skel = root->add<Skeleton3D>("Skeleton3D");
        // Nearest ancestor that is itself a joint, or -1; plain nodes in between are skipped.
        auto joint_parent = [&](int i) {
            int p = d.nodes[size_t(i)].parent;
            while (p >= 0 && !joint[size_t(p)]) p = d.nodes[size_t(p)].parent;
            return p;
        };
        bool placed = false;
        mat4 S(1.0f), Sinv(1.0f);
        for (int i : order) {
            if (!joint[size_t(i)]) continue;
            int jp = joint_parent(i);
            mat4 rest = d.nodes[size_t(i)].local;
            if (jp < 0) {
                int p = d.nodes[size_t(i)].parent;
                mat4 pg = p >= 0 ? global[size_t(p)] : mat4(1.0f);
                // The first topmost joint decides where the skeleton sits: it takes the global
                // transform of that joint's parent. Further topmost joints may hang under other
                // parents, so their rests are converted into that frame; for the first, Sinv * pg
                // cancels and the rest stays its local matrix.
                if (!placed) { S = pg; Sinv = glm::inverse(S); skel->set_transform(S); placed = true; }
                rest = Sinv * pg * rest;
            } else if (d.nodes[size_t(i)].parent != jp) {
                // Plain nodes between two joints fold into the rest.
                rest = glm::inverse(global[size_t(jp)]) * global[size_t(i)];
            }
            // order lists parents first, so the parent's bone number is already stored; a child
            // handled earlier would be added with parent -1.
            bone_of_node[size_t(i)] = skel->add_bone(d.nodes[size_t(i)].name, jp >= 0 ? bone_of_node[size_t(jp)] : -1, rest);
        }
    }

    // Stays null for joints, which exist as bones and not as tree nodes, so code that looks here
    // must deal with joints first.
    std::vector<Object*> obj(nn, nullptr);
    std::map<int, SkinRef> skins;
    // Creates each skin once per tree and lets its meshes share it. Slot k ties together the bone,
    // inverse bind and name for joint number k in the vertex data, so the three lists must grow in
    // step. It reads bone_of_node, which has to be filled before the first call.
    auto skin_of = [&](int si) {
        auto it = skins.find(si);
        if (it != skins.end()) return it->second;
        auto s = std::make_shared<Skin>();
        for (size_t k = 0; k < d.skins[size_t(si)].joints.size(); ++k) {
            int j = d.skins[size_t(si)].joints[k];
            s->bone_of_slot.push_back(bone_of_node[size_t(j)]);
            s->inverse_bind.push_back(d.skins[size_t(si)].ibm[k]);
            s->bind_name.push_back(d.nodes[size_t(j)].name);
        }
        skins[si] = s;
        return s;
    };
    for (int i : order) {
        const auto& n = d.nodes[size_t(i)];
        if (joint[size_t(i)]) continue;
        Object* parent = n.parent >= 0 ? obj[size_t(n.parent)] : root.get();
        if (n.parent >= 0 && joint[size_t(n.parent)]) {
            // A plain node under a bone rides on an attachment.
            const std::string& bn = d.nodes[size_t(n.parent)].name;
            // obj has no entry for a bone, so an attachment under the skeleton, linked by bone
            // name, stands in as the parent.
            auto* at = skel->add<BoneAttachment3D>(bn + "_attach", bn);
            skel->register_attachment(at);
            at->follow();
            parent = at;
        }
        if (n.mesh >= 0 && n.skin >= 0) {
            // Hung under the skeleton without applying n.local: glTF says a skinned mesh is placed
            // by its joints and the transform of its node is ignored.
            auto* mi = skel->add<SkinnedMeshInstance3D>(n.name);
            mi->mesh = d.meshes[size_t(n.mesh)];
            mi->bind(skel, skin_of(n.skin));
            obj[size_t(i)] = mi;
            continue;
        }
        Node3D* o;
        if (n.mesh >= 0) {
            auto* mi = parent->add<MeshInstance3D>(n.name);
            mi->mesh = d.meshes[size_t(n.mesh)];
            o = mi;
        } else {
            o = parent->add<Node3D>(n.name);
        }
        o->set_transform(n.local);
        obj[size_t(i)] = o;
    }

    if (!d.anims.empty()) {
        auto* ap = root->add<AnimationPlayer>("AnimationPlayer");
        // Walks up the built tree rather than the file's hierarchy, because attachments and the
        // skeleton add levels the file lacks. A node Sword on bone Hand gives
        // "Skeleton3D/Hand_attach/Sword"; the root itself is left out.
        auto path_of = [&](int i) {
            std::vector<std::string> parts;
            for (Object* o = obj[size_t(i)]; o && o != root.get(); o = o->parent()) parts.push_back(o->name());
            std::string s;
            for (auto it = parts.rbegin(); it != parts.rend(); ++it) s += (s.empty() ? "" : "/") + *it;
            return s;
        };
        std::set<std::string> names;
        for (const auto& ga : d.anims) {
            Animation a;
            a.name = ga.name;
            // Three clips named Walk become Walk, Walk_1 and Walk_2; insert reports whether a name
            // was still free.
            for (int k = 1; !names.insert(a.name).second; ++k) a.name = ga.name + "_" + std::to_string(k);
            a.length = ga.length;
            // Maps a node path and bone to a position in a.tracks, so translation, rotation and
            // scale channels of one target share a track. An index is stored because push_back may
            // move the tracks and leave a pointer dangling.
            std::map<std::pair<std::string, std::string>, size_t> track_of;
            for (const auto& ch : ga.channels) {
                std::string np, bone;
                // The literal must match the name given to the skeleton above. Joints share that
                // path and are told apart by bone name; for plain nodes bone stays empty.
                if (joint[size_t(ch.node)]) { np = "Skeleton3D"; bone = d.nodes[size_t(ch.node)].name; }
                else if (obj[size_t(ch.node)]) np = path_of(ch.node);
                else continue;
                auto key = std::make_pair(np, bone);
                auto it = track_of.find(key);
                if (it == track_of.end()) {
                    AnimTrack t;
                    t.node_path = np;
                    t.bone = bone;
                    a.tracks.push_back(std::move(t));
                    it = track_of.emplace(key, a.tracks.size() - 1).first;
                }
                AnimTrack& t = a.tracks[it->second];
                if (ch.path == 1) {
                    t.rotation.interp = ch.interp;
                    t.rotation.times = ch.times;
                    // Reorders x, y, z, w from the file to w first. Under cubic interpolation the
                    // tangents go through the same loop, giving three entries per key time.
                    for (size_t v = 0; v + 3 < ch.values.size(); v += 4)
                        t.rotation.values.push_back(quat(ch.values[v + 3], ch.values[v], ch.values[v + 1], ch.values[v + 2]));
                } else {
                    Vec3Track& vt = ch.path == 0 ? t.translation : t.scale;
                    vt.interp = ch.interp;
                    vt.times = ch.times;
                    for (size_t v = 0; v + 2 < ch.values.size(); v += 3)
                        vt.values.push_back(vec3(ch.values[v], ch.values[v + 1], ch.values[v + 2]));
                }
            }
            ap->add_animation(std::move(a));
        }
    }
    if (skel) skel->update_skins();
    return root;
}

// Turns what parse throws into a log line and a null result. error may be null and is left
// untouched on success. Standard exceptions, such as a failed allocation, end the same way as a
// rejected file.
std::shared_ptr<GlbData> parse_or_report(const uint8_t* data, size_t size, const std::string& label, std::string* error) {
    try {
        return parse(data, size, label);
    } catch (const Fail& f) {
        print_line("GLTF FAIL path=" + label + " reason=" + f.why);
        if (error) *error = f.why;
    } catch (const std::exception& e) {
        print_line("GLTF FAIL path=" + label + " reason=" + e.what());
        if (error) *error = e.what();
    }
    return nullptr;
}

std::map<std::string, std::shared_ptr<GlbData>>& cache() {
    static std::map<std::string, std::shared_ptr<GlbData>> c;
    return c;
}

} // namespace

std::unique_ptr<Node3D> load_glb_bytes(const uint8_t* data, size_t size, const std::string& label, std::string* error) {
    auto d = parse_or_report(data, size, label, error);
    return d ? build(*d) : nullptr;
}

std::unique_ptr<Node3D> load_glb_scene(const std::string& abs_path, std::string* error) {
    std::vector<uint8_t> bytes;
    if (!read_binary_file(abs_path, bytes)) {
        print_line("GLTF FAIL path=" + abs_path + " reason=cannot read file");
        if (error) *error = "cannot read file";
        return nullptr;
    }
    return load_glb_bytes(bytes.data(), bytes.size(), abs_path, error);
}

// Reads and parses a file once, then builds each further tree from the stored record. The key is
// the path text as passed, so two spellings of one file are held twice; an edit on disk is not
// noticed until clear_glb_cache runs.
std::unique_ptr<Node3D> load_glb_cached(const std::string& rel_path, std::string* error) {
    auto it = cache().find(rel_path);
    if (it == cache().end()) {
        if (!safe_relative_path(rel_path) && rel_path.find("..") != std::string::npos) {
            print_line("GLTF FAIL path=" + rel_path + " reason=path leaves the game folder");
            if (error) *error = "path leaves the game folder";
            return nullptr;
        }
        std::vector<uint8_t> bytes;
        if (!read_binary_file(game_path(rel_path), bytes)) {
            print_line("GLTF FAIL path=" + rel_path + " reason=cannot read file");
            if (error) *error = "cannot read file";
            return nullptr;
        }
        auto d = parse_or_report(bytes.data(), bytes.size(), rel_path, error);
        if (!d) return nullptr;  // failures are not cached: the file may be regenerated
        it = cache().emplace(rel_path, d).first;
    }
    return build(*it->second);
}

// Trees already built keep their meshes through shared pointers; the next cached load reads the
// file anew.
void clear_glb_cache() { cache().clear(); }

} // namespace plat
