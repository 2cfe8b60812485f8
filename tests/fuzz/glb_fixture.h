/*
 * Builds glTF documents as a JSON tree and a byte payload that grow side by side, then serialises
 * them into .glb bytes. Bin::add copies an array into the payload and records its view, accessor
 * gives that view a type, and the builders refer to accessors by the returned index, so data is
 * added before the JSON that names it. Strip holds both halves until glb() adds the buffer entry
 * and pack() frames the result. mutations() then derives damaged copies from such finished bytes.
 */
#pragma once
// Small .glb files built in memory for the loader tests and the fuzz corpus:
// a two-bone skinned strip with a bend animation, and a bare motion clip.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>

namespace glbfix {

using json = nlohmann::json;

// One Bin belongs to one JSON document: the offsets recorded there point into this payload, so
// bytes are only ever appended.
struct Bin {
    std::vector<uint8_t> data;
    // Appends raw values, 4-byte aligned, and returns the bufferView index it added.
    template <class T> int add(json& doc, const std::vector<T>& v) {
        while (data.size() % 4) data.push_back(0);
        // Taken after the padding, so the view starts on the aligned byte: with 10 bytes held, two
        // zeros go in and the offset is 12.
        size_t off = data.size();
        data.resize(off + v.size() * sizeof(T));
        if (!v.empty()) std::memcpy(data.data() + off, v.data(), v.size() * sizeof(T));
        doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", off}, {"byteLength", v.size() * sizeof(T)}});
        return int(doc["bufferViews"].size()) - 1;
    }
};

// Here count is in elements, not scalars: 30 position floats make 10 VEC3. ctype is the glTF
// component code, 5126 for float, 5123 for unsigned short and 5121 for unsigned byte, and must
// match the element type given to Bin::add.
inline int accessor(json& doc, int view, int ctype, size_t count, const char* type) {
    doc["accessors"].push_back({{"bufferView", view}, {"componentType", ctype}, {"count", count}, {"type", type}});
    return int(doc["accessors"].size()) - 1;
}

// Packs JSON text and binary payload into a .glb container.
inline std::vector<uint8_t> pack(const std::string& json_text, const std::vector<uint8_t>& bin) {
    // Both chunks must end on a 4-byte boundary. JSON is padded with spaces, which a parser skips,
    // and the payload with zeros.
    std::string j = json_text;
    while (j.size() % 4) j.push_back(' ');
    std::vector<uint8_t> b = bin;
    while (b.size() % 4) b.push_back(0);
    // Writes the low byte first whatever the host's byte order, as the container demands.
    auto put = [](std::vector<uint8_t>& o, uint32_t v) { for (int k = 0; k < 4; ++k) o.push_back(uint8_t(v >> (8 * k))); };
    std::vector<uint8_t> out;
    // Counts the 12-byte file header and 8 bytes ahead of each chunk, after padding. Text of 10
    // bytes and a payload of 5 give 12 + 8 + 12 + 8 + 8 = 48.
    uint32_t total = uint32_t(12 + 8 + j.size() + (b.empty() ? 0 : 8 + b.size()));
    out.reserve(total);
    put(out, 0x46546C67u);  // "glTF"
    put(out, 2); put(out, total);
    put(out, uint32_t(j.size())); put(out, 0x4E4F534Au);
    out.insert(out.end(), j.begin(), j.end());
    // An empty payload writes no second chunk, matching the total above.
    if (!b.empty()) {
        put(out, uint32_t(b.size())); put(out, 0x004E4942u);
        out.insert(out.end(), b.begin(), b.end());
    }
    return out;
}

struct Strip {
    json doc;
    Bin bin;
    // Vertex rows at these heights: rows at or below 1 follow "Root", above follow "Tip".
    static std::vector<float> rows() { return {0.0f, 0.5f, 1.0f, 1.5f, 2.0f}; }
    std::vector<uint8_t> glb() const {
        // Works on a copy, so the buffer entry never enters doc and glb() can be called again
        // after more data is added.
        json d = doc;
        d["buffers"] = json::array({{{"byteLength", bin.data.size()}}});
        return pack(d.dump(), bin.data);
    }
};

// Skinned two-bone strip: nodes 0 "Body" (mesh, skin), 1 "Root" (joint), 2 "Tip" (joint at y = 1).
// Animation "bend" turns Tip from identity to 90 degrees about z over one second.
inline Strip skinned_strip() {
    Strip s;
    json& d = s.doc;
    d["asset"] = {{"version", "2.0"}};
    std::vector<float> pos;
    std::vector<uint8_t> joints;
    std::vector<float> weights;
    for (float y : Strip::rows())
        for (float x : {-0.1f, 0.1f}) {
            pos.insert(pos.end(), {x, y, 0.0f});
            // This indexes the skin's joints list, not the nodes: 1 means the second joint, which
            // is node 2.
            uint8_t j = y > 1.0f ? 1 : 0;
            joints.insert(joints.end(), {j, 0, 0, 0});
            weights.insert(weights.end(), {1.0f, 0.0f, 0.0f, 0.0f});
        }
    std::vector<uint16_t> idx;
    for (size_t r = 0; r + 1 < Strip::rows().size(); ++r) {
        // Corners run lower left, lower right, upper right, upper left. Row 0 gives triangles 0,
        // 1, 3 and 0, 3, 2, counter-clockwise seen from +z.
        uint16_t a = uint16_t(r * 2), b = uint16_t(a + 1), c = uint16_t(a + 3), e = uint16_t(a + 2);
        idx.insert(idx.end(), {a, b, c, a, c, e});
    }
    // Column-major, one matrix per joint in the skin's order. The second moves y by -1 to cancel
    // Tip's rest height, so the bind pose leaves the strip undeformed.
    std::vector<float> ibm = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,
                              1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1};
    float h = std::sqrt(0.5f);
    std::vector<float> times = {0.0f, 1.0f};
    std::vector<float> rots = {0, 0, 0, 1, 0, 0, h, h};
    // Root's track rises by 0.25 at the second key. Its sampler is STEP, so Root stays at 0 until
    // one second and then jumps.
    std::vector<float> moves = {0, 0, 0, 0, 0.25f, 0};

    int a_pos = accessor(d, s.bin.add(d, pos), 5126, pos.size() / 3, "VEC3");
    // Bounds written by hand from the strip's half width and rows(); changing either means
    // changing these.
    d["accessors"][a_pos]["min"] = {-0.1, 0.0, 0.0};
    d["accessors"][a_pos]["max"] = {0.1, 2.0, 0.0};
    int a_j = accessor(d, s.bin.add(d, joints), 5121, joints.size() / 4, "VEC4");
    int a_w = accessor(d, s.bin.add(d, weights), 5126, weights.size() / 4, "VEC4");
    int a_i = accessor(d, s.bin.add(d, idx), 5123, idx.size(), "SCALAR");
    int a_ibm = accessor(d, s.bin.add(d, ibm), 5126, 2, "MAT4");
    int a_t = accessor(d, s.bin.add(d, times), 5126, 2, "SCALAR");
    d["accessors"][a_t]["min"] = {0.0};
    d["accessors"][a_t]["max"] = {1.0};
    int a_r = accessor(d, s.bin.add(d, rots), 5126, 2, "VEC4");
    int a_m = accessor(d, s.bin.add(d, moves), 5126, 2, "VEC3");

    d["materials"] = json::array({{{"name", "m001_body"}, {"pbrMetallicRoughness", {{"baseColorFactor", {0.8, 0.2, 0.2, 1.0}}}}}});
    d["meshes"] = json::array({{{"name", "StripMesh"},
        {"primitives", json::array({{{"attributes", {{"POSITION", a_pos}, {"JOINTS_0", a_j}, {"WEIGHTS_0", a_w}}},
                                     {"indices", a_i}, {"material", 0}}})}}});
    d["skins"] = json::array({{{"joints", {1, 2}}, {"inverseBindMatrices", a_ibm}}});
    d["nodes"] = json::array({
        {{"name", "Body"}, {"mesh", 0}, {"skin", 0}},
        {{"name", "Root"}, {"children", {2}}},
        {{"name", "Tip"}, {"translation", {0.0, 1.0, 0.0}}},
    });
    d["scenes"] = json::array({{{"nodes", {0, 1}}}});
    d["scene"] = 0;
    d["animations"] = json::array({{{"name", "bend"},
        {"samplers", json::array({{{"input", a_t}, {"output", a_r}, {"interpolation", "LINEAR"}},
                                  {{"input", a_t}, {"output", a_m}, {"interpolation", "STEP"}}})},
        {"channels", json::array({{{"sampler", 0}, {"target", {{"node", 2}, {"path", "rotation"}}}},
                                  {{"sampler", 1}, {"target", {{"node", 1}, {"path", "translation"}}}}})}}});
    return s;
}

// A motion clip: plain nodes "Bip01 Pelvis" > "Bip01 Spine", one animation "walk".
inline Strip bare_clip() {
    Strip s;
    json& d = s.doc;
    d["asset"] = {{"version", "2.0"}};
    std::vector<float> times = {0.0f, 0.5f, 1.0f};
    std::vector<float> moves = {0, 1, 0, 0, 1.1f, 0, 0, 1, 0};
    float h = std::sqrt(0.5f);
    // Quaternions are x, y, z, w: a quarter turn about x at half a second, then back to identity.
    // The moves also end where they began, so the clip loops without a jump.
    std::vector<float> rots = {0, 0, 0, 1, h, 0, 0, h, 0, 0, 0, 1};
    int a_t = accessor(d, s.bin.add(d, times), 5126, 3, "SCALAR");
    int a_m = accessor(d, s.bin.add(d, moves), 5126, 3, "VEC3");
    int a_r = accessor(d, s.bin.add(d, rots), 5126, 3, "VEC4");
    d["nodes"] = json::array({
        {{"name", "Bip01 Pelvis"}, {"translation", {0.0, 1.0, 0.0}}, {"children", {1}}},
        {{"name", "Bip01 Spine"}, {"translation", {0.0, 0.1, 0.0}}},
    });
    d["scenes"] = json::array({{{"nodes", {0}}}});
    d["animations"] = json::array({{{"name", "walk"},
        {"samplers", json::array({{{"input", a_t}, {"output", a_m}}, {{"input", a_t}, {"output", a_r}}})},
        {"channels", json::array({{{"sampler", 0}, {"target", {{"node", 0}, {"path", "translation"}}}},
                                  {{"sampler", 1}, {"target", {{"node", 1}, {"path", "rotation"}}}}})}}});
    return s;
}

// Deterministic byte mutations of a valid file for the replay pass.
inline std::vector<std::vector<uint8_t>> mutations(const std::vector<uint8_t>& base, int count, uint32_t seed) {
    std::vector<std::vector<uint8_t>> out;
    // Xorshift never leaves a zero state, so a zero seed becomes 1. The same base, count and seed
    // give the same list.
    uint32_t x = seed ? seed : 1;
    auto next = [&x] { x ^= x << 13; x ^= x >> 17; x ^= x << 5; return x; };
    for (int i = 0; i < count; ++i) {
        std::vector<uint8_t> m = base;
        // Each copy takes one kind of damage: a cut, random bytes, one JSON character put
        // anywhere, or a random 32-bit word at a multiple of four, where header and chunk lengths
        // lie. The base needs at least four bytes, since offsets are remainders by its size or a
        // quarter of it.
        int kind = int(next() % 4);
        // The added 1 lets the new length run from 0 to the full size, so an empty or an uncut
        // copy can come out.
        if (kind == 0) m.resize(next() % (m.size() + 1));                                   // truncate
        else if (kind == 1) { for (int k = 0; k < 1 + int(next() % 8); ++k) m[next() % m.size()] = uint8_t(next()); }
        else if (kind == 2) { size_t at = next() % m.size(); m[at] = uint8_t("0123456789-+.e[]{}\",:"[next() % 21]); }
        else { uint32_t v = next(); size_t at = (next() % (m.size() / 4)) * 4; std::memcpy(m.data() + at, &v, 4); }
        out.push_back(std::move(m));
    }
    return out;
}

} // namespace glbfix
