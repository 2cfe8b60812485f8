/*
 * Finds the colour of a body's chest, from a table or by sampling its texture, and derives armour
 * and carrier colours from it. chest_colour averages the texels under spine-dominant vertices near
 * the chest height, using the same vertex tests as the chest measures. armour_tint and
 * carrier_grey do the derivations, while armour_colour and carrier_colour wrap them and add a
 * printed line. All of them judge brightness through _lum.
 */
#include "armour/colours.h"

#include <algorithm>
#include <cmath>
#include "armour/body_frame.h"
#include "armour/lines.h"
#include "platform/image.h"
#include "platform/node3d.h"
#include "platform/skeleton.h"

namespace game {

using glm::vec4;

// Sampled by chest_colour from each generated hero body's own colour picture; a body whose
// picture changes needs its row measured again (a unit test compares the two).
const std::array<CarrierRow, 8> CarrierColours::TABLE = {{
    {"Male_Adult_20", "vanto", {0.254f, 0.222f, 0.172f, 1.0f}},
    {"Male_Adult_15", "saqr", {0.284f, 0.280f, 0.199f, 1.0f}},
    {"Female_Adult_07", "shabah", {0.152f, 0.138f, 0.204f, 1.0f}},
    {"Police_Male_04", "nimr", {0.293f, 0.230f, 0.178f, 1.0f}},
    {"Female_Adult_03", "layla", {0.163f, 0.322f, 0.335f, 1.0f}},
    {"Male_Adult_11", "barq", {0.159f, 0.225f, 0.351f, 1.0f}},
    {"Fire_Male_04", "haris", {0.178f, 0.204f, 0.199f, 1.0f}},
    {"Female_Adult_17", "malik", {0.273f, 0.131f, 0.153f, 1.0f}},
}};

namespace Art {

using namespace plat;

std::optional<vec4> table_chest(const std::string& body) {
    for (const CarrierRow& r : CarrierColours::TABLE)
        if (body == r.body) return r.chest;
    return std::nullopt;
}

// The weights add up to 1, so a grey's luminance equals its channel value.
float _lum(const vec4& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

bool _image_all_black(const Image* img) {
    // An image too small to sample counts as black, just like a missing one.
    if (!img || img->width() < 2 || img->height() < 1) return true;
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) {
            // Integer division keeps the samples off the far edge: a width of 8 reads columns 2, 4
            // and 6. Alpha plays no part in the test.
            const vec4 p = img->get_pixel(img->width() * i / 4, img->height() * j / 4);
            if (p.r > 0.02f || p.g > 0.02f || p.b > 0.02f) return false;
        }
    return true;
}

vec4 armour_tint(const vec4& chest) {
    // Scales the chest to luminance 0.025. The floor of 0.05 limits k to 0.5, which also avoids
    // dividing by zero for a black chest. For chest (0.254, 0.222, 0.172), luminance is about
    // 0.225 and k about 0.111, giving roughly (0.028, 0.025, 0.019).
    const float k = 0.025f / std::max(_lum(chest), 0.05f);
    vec4 out = chest;
    // Clamping each channel alone can shift the hue and the luminance of strongly coloured chests.
    // Alpha is carried over from the chest unchanged.
    for (int c = 0; c < 3; ++c) out[c] = std::clamp(chest[c] * k, 0.004f, 0.06f);
    return out;
}

vec4 armour_colour(const vec4& chest) {
    const vec4 out = armour_tint(chest);
    print_line("ARMOUR chest_l=" + s3(_lum(chest)) + " col=" + str(out) + " lum=" + s3(_lum(out)));
    return out;
}

vec4 carrier_grey(const vec4& chest) {
    const float l = _lum(chest);
    // Dark chests get a lighter carrier and bright chests a darker one: 0.2 leads to 0.5, and 0.6
    // to 0.26.
    float target = l < 0.42f ? std::min(l + 0.3f, 0.54f) : l - 0.34f;
    target = std::clamp(target, 0.08f, 0.8f);
    // Too close to the chest to tell apart: push it away, but never above the cap of 0.54.
    if (std::fabs(target - l) < 0.22f)
        target = l < 0.5f ? std::min(0.54f, std::max(target, l + 0.22f)) : std::max(0.08f, l - 0.22f);
    // The divisor is the luminance of CARRIER_TINT itself, so the scaled tint comes out at the
    // target luminance. Changing the tint means recomputing this number. A target of 0.5 gives k
    // of about 0.513 and a colour near (0.477, 0.503, 0.539).
    const float k = target / 0.974424f;
    return vec4(std::clamp(CARRIER_TINT.x * k, 0.0f, 1.0f), std::clamp(CARRIER_TINT.y * k, 0.0f, 1.0f),
                std::clamp(CARRIER_TINT.z * k, 0.0f, 1.0f), 1.0f);
}

vec4 carrier_colour(const vec4& chest) {
    const vec4 out = carrier_grey(chest);
    const float l = _lum(chest), lc = _lum(out);
    print_line("CARRIER chest_l=" + s3(l) + " carrier_l=" + s3(lc) + " sep=" + s3(std::fabs(lc - l)) + " col=" + str(out));
    return out;
}

namespace {

const char* class_of(const Material* m) {
    if (!m) return "null";
    if (m->is_standard()) return "StandardMaterial";
    if (dynamic_cast<const ShaderMaterial*>(m)) return "ShaderMaterial";
    return "Material";
}

// The material a surface is sampled through: the surface's own, else the object's overall one.
const Material* surface_material(const MeshInstance3D* mi, size_t s) {
    if (const MaterialRef& m = mi->mesh->surfaces[s].material) return m.get();
    return mi->material_override.get();
}

float wrap01(float t) { return t - std::floor(t); }

} // namespace

vec4 chest_colour(const Skeleton3D* skel, const MeshInstance3D* mi) {
    if (!mi || !mi->mesh) return FALLBACK_CHEST;
    const float chest_h = chest_height(skel, mi);
    const BoneSlots slots(skel, mi);
    vec4 sum(0.0f);
    int count = 0;
    for (size_t si = 0; si < mi->mesh->surfaces.size(); ++si) {
        const Surface& s = mi->mesh->surfaces[si];
        const std::string idx = str(int(si));
        const Material* mat = surface_material(mi, si);
        if (!mat || !mat->is_standard()) {
            print_line("CHESTCOL surf " + idx + " mat=" + (mat ? mat->name : std::string("null")) + " class=" + class_of(mat));
            continue;
        }
        // The is_standard test above is what this unchecked cast relies on.
        const auto* sm = static_cast<const StandardMaterial*>(mat);
        if (!sm->albedo_texture) {
            print_line("CHESTCOL surf " + idx + " no albedo_texture");
            continue;
        }
        // Our textures keep their picture on the CPU side and upload it as it is, so the
        // picture read back from the renderer would be this very one; without it there is
        // nothing to read.
        const ImageRef img = sm->albedo_texture->image();
        if (!img || img->empty()) continue;
        print_line("CHESTCOL surf " + idx + " img=" + str(img->width()) + "x" + str(img->height()) + " fmt=" +
                   (img->channels() == 4 ? "RGBA8" : "RGB8") + " comp=false");
        const bool no_uv = s.uvs.size() < s.positions.size() || s.uvs.empty();
        const bool no_b = s.bones.size() < s.positions.size() || s.bones.empty();
        const bool no_w = s.weights.size() < s.positions.size() || s.weights.empty();
        // The loop below indexes all three arrays by vertex, and spine_dominant does not check
        // their sizes itself, so a surface with a short array has to be left out here.
        if (no_uv || no_b || no_w) {
            print_line("CHESTCOL surf " + idx + " uvs=" + str(no_uv) + " bs=" + str(no_b) + " ws=" + str(no_w));
            continue;
        }
        const int w = img->width(), h = img->height();
        for (size_t v = 0; v < s.positions.size(); ++v) {
            // Without a known chest height (-1) the height limit is dropped, and spine vertices at
            // any height are sampled.
            if (chest_h > 0.3f && !(std::fabs(s.positions[v].z - chest_h) <= 0.09f)) continue;
            if (!spine_dominant(slots, s, v)) continue;
            const glm::vec2 uv = s.uvs[v];
            if (!std::isfinite(uv.x) || !std::isfinite(uv.y)) continue;
            const float u = wrap01(uv.x), t = wrap01(uv.y);
            // Wrapping a tiny negative coordinate can round up to exactly 1.0, which would index
            // one pixel past the edge without the clamp.
            const int px = std::clamp(int(std::floor(u * float(w))), 0, w - 1);
            const int py = std::clamp(int(std::floor(t * float(h))), 0, h - 1);
            const vec4 c = img->get_pixel(px, py);
            sum += c;
            // The count runs on across surfaces, so at most three sample lines are printed per
            // call.
            if (count < 3)
                print_line("CHESTCOL sample uv=" + str(glm::vec2(u, t)) + " px=" + str(px) + "," + str(py) + " col=" +
                           str(c) + " centre=" + str(img->get_pixel(w / 2, h / 2)));
            ++count;
        }
    }
    // Reached when every surface was skipped or no vertex passed the tests; returning here also
    // avoids dividing by zero.
    if (count == 0) {
        print_line("CHESTCOL no chest samples, falling back to a fixed carrier colour");
        return FALLBACK_CHEST;
    }
    // Each vertex counts equally whatever area it covers, so densely meshed parts of the chest
    // weigh more. Alpha is averaged along with the colour.
    const vec4 mean = sum / float(count);
    print_line("CHESTCOL n=" + str(count) + " chest=" + str(mean) + " lum=" + s3(_lum(mean)));
    return mean;
}

} // namespace Art
} // namespace game
