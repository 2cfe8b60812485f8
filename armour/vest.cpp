/*
 * Builds the carrier from bone positions and body measurements: build_vest fills a VestLayout,
 * vest_quads lays the parts out as flat quads, and quad_mesh makes a skinned mesh of them. The
 * parts are drawn in the build frame and turned about the chest bone in one pass at the end, so
 * quad_mesh and shade_of work in skeleton axes. The layout is filled in order, since the lower
 * width derives from the clamped upper one and the plate faces from the measured depths. quad_mesh
 * doesn't use the layout and accepts other skeleton-frame quads too.
 */
#include "armour/vest.h"

#include <algorithm>
#include <cmath>
#include "armour/body_frame.h"
#include "armour/chest_measure.h"
#include "armour/lines.h"
#include "art/art.h"
#include "platform/skeleton.h"

namespace game::Art {

using namespace plat;

namespace {

constexpr float kBevel = 0.025f, kRaise = 0.008f;
constexpr float kStrapHalf = 0.022f;

struct Quads {
    std::vector<VestQuad> q;
    void add(vec3 a, vec3 b, vec3 c, vec3 d, vec3 n, int bone) { q.push_back({{a, b, c, d}, n, bone}); }
};

// One plate: s = +1 front, -1 back; y0 is its outer face.
void plate(Quads& out, const VestLayout& l, float s, float y0, float thick, int bone) {
    const float cx = l.chest.x;
    // Thickness runs toward the body on both sides: a front y0 of 0.17 with 0.038 puts the inner
    // face at 0.132, a back y0 of -0.13 with 0.032 at -0.098.
    const float y1 = y0 - s * thick;
    std::array<vec3, 4> o = {vec3(cx - s * l.top_hw, y0, l.top), vec3(cx + s * l.top_hw, y0, l.top),
                             vec3(cx + s * l.bot_hw, y0, l.bottom), vec3(cx - s * l.bot_hw, y0, l.bottom)};
    const vec3 c = (o[0] + o[1] + o[2] + o[3]) * 0.25f;
    std::array<vec3, 4> in{}, band{};
    for (int k = 0; k < 4; ++k) {
        const float dx = o[size_t(k)].x - c.x, dz = o[size_t(k)].z - c.z;
        // Moves each corner kBevel toward the centre in x and in z, so dx 0.19 becomes 0.165. The
        // 0.02 floor avoids a division by zero. A half-extent under kBevel would carry the corner
        // past the centre; build_vest's layouts stay above that, with at least 0.0516 in x and
        // 0.0425 in z.
        in[size_t(k)] = vec3(c.x + dx * (1.0f - kBevel / std::max(std::fabs(dx), 0.02f)), y0 + kRaise * s,
                             c.z + dz * (1.0f - kBevel / std::max(std::fabs(dz), 0.02f)));
        band[size_t(k)] = vec3(o[size_t(k)].x, y1, o[size_t(k)].z);
    }
    auto edge_normal = [&](int k) {
        const vec3 e = o[size_t((k + 1) % 4)] - o[size_t(k)];
        const vec3 n = glm::normalize(vec3(e.z, 0.0f, -e.x));
        return s > 0 ? n : -n;
    };
    const vec3 f(c.x, y0 + kRaise * s, c.z), g(c.x, y1, c.z);
    for (int k = 0; k < 4; ++k) {
        const vec3 &a = in[size_t(k)], &b = in[size_t((k + 1) % 4)];
        if (s > 0) out.add(f, a, b, b, {0, s, 0}, bone);
        else out.add(f, b, a, a, {0, s, 0}, bone);
    }
    for (int k = 0; k < 4; ++k)
        out.add(o[size_t(k)], o[size_t((k + 1) % 4)], in[size_t((k + 1) % 4)], in[size_t(k)],
                glm::normalize(edge_normal(k) + vec3(0, s, 0)), bone);
    for (int k = 0; k < 4; ++k)
        out.add(o[size_t(k)], o[size_t((k + 1) % 4)], band[size_t((k + 1) % 4)], band[size_t(k)], edge_normal(k), bone);
    for (int k = 0; k < 4; ++k) {
        const vec3 &a = band[size_t(k)], &b = band[size_t((k + 1) % 4)];
        if (s > 0) out.add(g, b, a, a, {0, -s, 0}, bone);
        else out.add(g, a, b, b, {0, -s, 0}, bone);
    }
}

// Build frame to skeleton frame: y forward becomes skeleton x, x across becomes skeleton -y.
VestQuad turned(const VestQuad& q, const vec3& c) {
    VestQuad t = q;
    for (vec3& p : t.c) p = vec3(c.x + (p.y - c.y), c.y - (p.x - c.x), p.z);
    // A direction is turned but not shifted, so c plays no part here.
    t.n = vec3(q.n.y, -q.n.x, q.n.z);
    return t;
}

// Expects a turned normal, where x is forward: upward faces get the darkest shade, faces toward
// the body's sides the middle one, and front, back and downward faces stay at 1. With build-frame
// normals, front and side would swap.
float shade_of(const vec3& n) {
    if (n.z > 0.7f) return 0.74f;
    if (std::fabs(n.x) < 0.7f && std::fabs(n.z) < 0.7f) return 0.84f;
    return 1.0f;
}

} // namespace

// The parts add up to VEST_QUADS: 16 quads for each plate, 2 for the bands, 6 for the straps, 4
// for the cummerbund and 5 for the pouch.
std::vector<VestQuad> vest_quads(const VestLayout& l, int chest_bone, int mid_bone) {
    Quads out;
    const float cx = l.chest.x, cy = l.chest.y, cz = l.chest.z;
    plate(out, l, 1.0f, l.fy, 0.038f, chest_bone);
    plate(out, l, -1.0f, l.by, 0.032f, chest_bone);
    for (float s : {-1.0f, 1.0f}) {
        const float y = cy + 0.1f * s;
        out.add({cx - 0.1f, y, l.top + 0.035f}, {cx + 0.1f, y, l.top + 0.035f}, {cx + 0.1f, y, l.top - 0.01f},
                {cx - 0.1f, y, l.top - 0.01f}, {0, s, 0}, chest_bone);
    }
    for (float s : {-1.0f, 1.0f}) {
        const float x0 = cx + 0.105f * s - kStrapHalf, x1 = cx + 0.105f * s + kStrapHalf;
        auto strap = [&](float ya, float za, float yb, float zb, vec3 n) {
            out.add({x0, ya, za}, {x1, ya, za}, {x1, yb, zb}, {x0, yb, zb}, n, chest_bone);
        };
        // The three runs go up from the front plate, across at strap_h and down to the back plate.
        // Each starts at the y and z where the previous one ended, so shared ends must be changed
        // together.
        strap(l.fy, l.top - 0.01f, l.fy - 0.045f, l.strap_h, {0, 0.6f, 0.8f});
        strap(l.fy - 0.045f, l.strap_h, l.by + 0.045f, l.strap_h, {0, 0, 1});
        strap(l.by + 0.045f, l.strap_h, l.by, l.top - 0.06f, {0, -0.6f, 0.8f});
    }
    {
        // The cummerbund spans 12 to 23 cm below the chest bone and follows mid_bone, so it moves
        // separately from the plates when the spine bends.
        const float zc = cz - 0.175f, up = zc + 0.055f, lo = zc - 0.055f, wx = 0.94f * l.bot_hw;
        const float yf = cy + 0.145f, yb = cy - 0.145f;
        out.add({cx - wx, yf, up}, {cx + wx, yf, up}, {cx + wx, yf, lo}, {cx - wx, yf, lo}, {0, 1, 0}, mid_bone);
        out.add({cx + wx, yb, up}, {cx - wx, yb, up}, {cx - wx, yb, lo}, {cx + wx, yb, lo}, {0, -1, 0}, mid_bone);
        for (float s : {-1.0f, 1.0f}) {
            const float x = cx + s * wx;
            out.add({x, yf, up}, {x, yb, up}, {x, yb, lo}, {x, yf, lo}, {s, 0, 0}, mid_bone);
        }
    }
    {
        // The pouch has five faces: the side toward the plate is left open at fy, kRaise behind
        // the plate's raised face.
        const float x0 = cx - 0.105f, x1 = cx - 0.015f, z0 = cz - 0.115f, z1 = cz - 0.045f, y0 = l.fy, y1 = l.fy + 0.038f;
        // The pouch's corner order is ours: counter-clockwise seen from outside, like the plates' faces.
        out.add({x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}, {0, 1, 0}, chest_bone);
        out.add({x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}, {-1, 0, 0}, chest_bone);
        out.add({x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}, {1, 0, 0}, chest_bone);
        out.add({x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}, {0, 0, -1}, chest_bone);
        out.add({x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, {0, 0, 1}, chest_bone);
    }
    // Must run once, after the last add, because everything above it is in build-frame axes.
    for (VestQuad& q : out.q) q = turned(q, l.chest);
    return out.q;
}

std::unique_ptr<SkinnedMeshInstance3D> quad_mesh(const Skeleton3D& skel, const std::vector<VestQuad>& quads,
                                                 const vec4& col, int fallback_bone) {
    Surface s;
    s.positions.reserve(quads.size() * 4);
    for (const VestQuad& q : quads) {
        // An index at or beyond the bone count is replaced as well as a negative one.
        // fallback_bone is only raised to 0, so the caller must keep it below the bone count.
        const int bone = q.bone >= 0 && q.bone < skel.get_bone_count() ? q.bone : std::max(fallback_bone, 0);
        const float sh = shade_of(q.n);
        // Quads don't share vertices, since neighbours can differ in normal, shade and bone. base
        // is read before the four pushes, so the indices start at this quad's first corner.
        const uint32_t base = uint32_t(s.positions.size());
        for (const vec3& p : q.c) {
            s.positions.push_back(p);
            s.normals.push_back(q.n);
            s.colors.push_back(vec4(1.05f * sh, 0.99f * sh, 0.9f * sh, 1.0f));
            s.uvs.push_back(vec2(0.0f));
            s.bones.push_back(glm::ivec4(bone, 0, 0, 0));
            s.weights.push_back(vec4(1, 0, 0, 0));
        }
        s.indices.insert(s.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    auto m = std::make_shared<StandardMaterial>();
    m->albedo = col;
    m->albedo_texture = _weave_tex();
    m->roughness = 0.88f;
    m->two_sided = true;
    m->vertex_color_as_albedo = true;
    s.material = m;
    s.name = "carrier";
    auto out = std::make_unique<SkinnedMeshInstance3D>("Vest");
    out->mesh = std::make_shared<Mesh>();
    out->mesh->name = "Vest";
    out->mesh->surfaces.push_back(std::move(s));
    // The quads are in the skeleton frame already.
    out->skin = pose_inverse_skin(skel, mat4(1.0f));
    return out;
}

std::unique_ptr<SkinnedMeshInstance3D> build_vest(const Skeleton3D* skel, const vec4& col, float cw,
                                                  const MeshInstance3D* body_mi) {
    const int b1 = skel ? skel->find_bone(MID_BONE) : -1, b2 = skel ? skel->find_bone(CHEST_BONE) : -1;
    if (b1 < 0 || b2 < 0) {
        print_line("VEST FAIL bones b1=" + str(b1) + " b2=" + str(b2));
        return nullptr;
    }
    VestLayout l;
    l.chest = vec3(skel->get_bone_global_pose(b2)[3]);
    l.mid = vec3(skel->get_bone_global_pose(b1)[3]);
    const bool has_width = cw > 0.02f;
    if (has_width) {
        // This is a half-width, so the plate's top spans 72 percent of the chest: 0.45 gives
        // 0.162, while 0.8 asks for 0.288, is held at 0.26 and logs the bound.
        const float wanted = 0.36f * cw;
        l.top_hw = std::clamp(wanted, 0.06f, 0.26f);
        if (wanted != l.top_hw) print_line("VESTW WINDOW BOUND chest=" + str(cw) + " wanted=" + str(wanted));
    }
    l.bot_hw = 0.86f * l.top_hw;
    print_line("VESTW chest=" + str(cw) + " plate_top=" + str(2.0f * l.top_hw) + " plate_bot=" + str(2.0f * l.bot_hw) +
               " frac=" + str(has_width ? 2.0f * l.top_hw / cw : -1.0f));
    const ChestDepth depth = chest_depth(skel, body_mi);
    l.front = depth.front;
    l.back = depth.back;

    const float cz = l.chest.z;
    const int clav = skel->find_bone(CLAVICLE_BONE);
    const std::optional<float> clav_z = clav >= 0 ? std::optional<float>(skel->get_bone_global_pose(clav)[3].z) : std::nullopt;
    // A missing clavicle, or one not above the chest bone, selects fixed heights. With the chest
    // at 1.30 and the clavicle at 1.45 the top is 1.43; without a clavicle it is 1.485.
    const bool clav_above = clav_z && *clav_z > cz;
    l.top = clav_above ? *clav_z - 0.02f : cz + 0.185f;
    l.bottom = cz - 0.105f;
    l.strap_h = clav_above ? *clav_z + 0.02f : cz + 0.16f;
    print_line("VESTTOP chest_z=" + s3(cz) + " clavicle_z=" + s3(clav_z.value_or(-1.0f)) + " top_z=" + s3(l.top) +
               " old_top=" + s3(cz + 0.185f) + " height=" + s3(l.top - l.bottom));
    // The 2.5 cm clearance is less than either plate's thickness, so the inner faces lie inside
    // the measured depth, by 13 mm in front and 7 mm behind.
    l.fy = l.chest.y + l.front + 0.025f;
    l.by = l.chest.y - l.back - 0.025f;
    print_line("VESTD front=" + s3(l.front) + " back=" + s3(l.back) + " fy=" + s3(l.fy) + " by=" + s3(l.by));
    print_line("VESTPOUCH lateral=" + s3(0.105) + ".." + s3(0.015) + " plate_half=" + s3(l.top_hw) +
               " inside=" + str(0.105f <= l.top_hw));

    // vest_quads takes the chest bone first, and both are plain ints: swapped, the plates would
    // follow the mid bone without any error.
    const std::vector<VestQuad> quads = vest_quads(l, b2, b1);
    auto out = quad_mesh(*skel, quads, col, b2);
    print_line("VEST built quads=" + str(int(quads.size())) + " verts=" + str(int(quads.size() * 4)) + " chest=" +
               str(l.chest) + " mid=" + str(l.mid));
    return out;
}

} // namespace game::Art
