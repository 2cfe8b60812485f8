// The third-person rifle: its size check, where it hangs, the sling straps and its flash.
#include <cstdio>
#include "art/art.h"
#include "battle/player.h"
#include "platform/skeleton.h"
#include "platform/strfmt.h"

namespace game {

using namespace plat;

namespace {

// Measured sizes are multiplied by this and the gun node is scaled by it later, so the size check
// speaks of the rifle as carried.
constexpr float GUN_SCALE = 0.85f;
// A change of GUN_SCALE or of the gun's meshes needs new numbers here: an unscaled length of
// 0.9865 times 0.85 gives the 0.838525.
const vec3 WANT_EXTENT{0.0476f, 0.207736f, 0.838525f};   // width, height, length after scaling

// Transform of o relative to top (o below top).
mat4 relative(const Object* top, const Object* o) {
    mat4 m(1.0f);
    // Each ancestor's transform goes on the left, so the outermost is applied last. The walk stops
    // before top, whose own position and scale stay out of the result; ancestors that are not
    // Node3D add nothing.
    for (const Object* c = o; c && c != top; c = c->parent())
        if (auto* n = dynamic_cast<const Node3D*>(c)) m = n->transform() * m;
    return m;
}

template <class F> void each_mesh(Object* o, const F& f) {
    if (auto* mi = dynamic_cast<MeshInstance3D*>(o); mi && mi->mesh) f(mi);
    for (int i = 0; i < o->child_count(); ++i) each_mesh(o->child(i), f);
}

// Measures the rifle twice: parts merges the meshes' boxes and decides the check, while lo and hi
// come from the vertices and are only printed. A failed check writes to stderr and the rifle is
// still built.
void measure_rifle(Node3D* gun) {
    Aabb parts;
    bool any = false;
    int surfaces = 0, verts = 0;
    vec3 lo(1e9f), hi(-1e9f);
    std::vector<vec3> points;
    each_mesh(gun, [&](MeshInstance3D* mi) {
        const mat4 rel = relative(gun, mi);
        const Aabb box = mi->mesh->aabb().transformed(rel);
        // The first box replaces the default one, which would otherwise be merged into the result.
        parts = any ? parts.merged(box) : box;
        any = true;
        for (const Surface& s : mi->mesh->surfaces) {
            ++surfaces;
            for (const vec3& p : s.positions) {
                const vec3 q = vec3(rel * vec4(p, 1));
                lo = glm::min(lo, q);
                hi = glm::max(hi, q);
                points.push_back(q);
                ++verts;
            }
        }
    });
    const vec3 size = parts.size * GUN_SCALE;
    const float longest = std::max({size.x, size.y, size.z});
    print_line("GUNSIZE metres=" + str(size) + " longest=" + str(longest) + " vs man 1.74 ratio=" + str(longest / 1.74f));

    std::vector<int> bins(12, 0);
    const float zr = std::max(hi.z - lo.z, 1e-6f);
    // Twelve equal slices, slice 0 at the lowest z: with zr 1.2, a vertex 0.35 above lo.z gives
    // 3.5 and falls in slice 3. The vertex at hi.z gives 12 and is clamped to 11.
    for (const vec3& q : points) bins[size_t(std::clamp(int((q.z - lo.z) / zr * 12.0f), 0, 11))]++;
    print_line("GUNBINS from_rear_to_muzzle=" + str_list(bins) + " z_range=" + str(lo.z) + ".." + str(hi.z));

    const vec3 ext = (hi - lo) * GUN_SCALE;
    const float ext_long = std::max({ext.x, ext.y, ext.z});
    print_line("GUNVERTS surfaces=" + str(surfaces) + " verts=" + str(verts) + " extent_m=" + str(ext) +
               " barrel_axis_z=" + str(ext.z) + " height_y=" + str(ext.y) + " width_x=" + str(ext.x) +
               " ratio_to_man=" + str(ext_long / 1.74f));

    const bool ok = std::abs(size.z - WANT_EXTENT.z) <= 0.001f && std::abs(size.y - WANT_EXTENT.y) <= 0.001f &&
                    std::abs(size.x - WANT_EXTENT.x) <= 0.001f;
    if (ok) {
        print_line("GUNASSERT ok length=" + str(size.z) + " height=" + str(size.y) + " width=" + str(size.x));
    } else {
        const std::string line = "GUNASSERT FAIL length=" + str(size.z) + " want " + str(WANT_EXTENT.z) +
                                 " height=" + str(size.y) + " want " + str(WANT_EXTENT.y) + " width=" +
                                 str(size.x) + " want " + str(WANT_EXTENT.x);
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    }
}

struct FlashBox { vec3 size; vec3 glow; float energy; vec3 centre; };
constexpr FlashBox FLASH_BOXES[] = {
    {{0.26f, 0.075f, 0.01f}, {1.0f, 0.62f, 0.2f}, 2.0f, {0, 0, -0.02f}},
    {{0.075f, 0.26f, 0.01f}, {1.0f, 0.62f, 0.2f}, 2.0f, {0, 0, -0.02f}},
    {{0.045f, 0.045f, 0.16f}, {1.0f, 0.93f, 0.7f}, 2.6f, {0, 0, -0.05f}},
    {{0.1f, 0.1f, 0.01f}, {1.0f, 0.93f, 0.7f}, 2.6f, {0, 0, -0.02f}},
};

} // namespace

void Player::_build_third_person_rifle() {
    std::unique_ptr<Node3D> g = Art::build_gun(vec4(0.16f, 0.17f, 0.19f, 1.0f), vec4(1.0f, 0.75f, 0.25f, 1.0f));
    g->set_name("Gun2");
    measure_rifle(g.get());
    g->set_position(vec3(-0.26f, 0.95f, -0.05f));
    g->set_rotation_degrees(vec3(-22, 0, 0));
    g->set_scale(vec3(GUN_SCALE));
    g->visible = true;
    Node3D* parent = gun_socket ? static_cast<Node3D*>(gun_socket.get()) : model.get();
    // Ownership passes to the parent here; g is empty afterwards, so the rest of the method works
    // through the returned pointer.
    Node3D* gun = parent->add_child(std::move(g));
    gun2 = gun;

    auto strap_mat = Art::mat(vec4(0.15f, 0.14f, 0.13f, 1.0f), 0.72f, 0.05f);
    // Both straps share this box, one unit tall in y; they start at the model's origin and
    // _gun_pose hides them.
    MeshRef strap_box = Art::box_mesh(0.034f, 1.0f, 0.01f);
    strap_f = Art::add_mesh(model.get(), strap_box, strap_mat, vec3(0.0f), vec3(1.0f), vec3(0.0f), "StrapFront");
    strap_b = Art::add_mesh(model.get(), strap_box, strap_mat, vec3(0.0f), vec3(1.0f), vec3(0.0f), "StrapBack");

    // As a child of the gun the flash takes its pose and scale, so -0.64 becomes 0.544 along the
    // barrel in the parent's units. _physics_process shows it while flash_t is above zero.
    auto* fl = gun->add<Node3D>("GunFlash");
    fl->set_position(vec3(0, 0.03f, -0.64f));
    fl->visible = false;
    for (const FlashBox& b : FLASH_BOXES)
        Art::add_mesh(fl, Art::box_mesh(b.size.x, b.size.y, b.size.z), Art::glow(vec4(b.glow, 1.0f), b.energy), b.centre);
    gun_flash = fl;
}

} // namespace game
