/*
 * Reads figures off a live scene for the checks: lowest mesh points, triangle counts, the height
 * of drawn and solid ground, a figure's height in pixels. A few helpers change the scene instead:
 * the haze, a bone's pose, the held camera. Most of the readings are depth-first walks that append
 * to a container of the caller's, and the simpler results are built on those walks. No state is
 * kept between calls. A failed reading comes back as a marker number (-999 for ground, 9999 for a
 * lowest point, 0 for pixels), so test for it before calculating with the result.
 */
#include "diagnostics/measure.h"
#include <cmath>
#include "battle/player.h"
#include <cstring>
#include <limits>
#include "platform/physics_nodes.h"
#include "platform/render/material.h"
#include "platform/scene_tree.h"
#include "platform/skeleton.h"
#include "platform/strfmt.h"

namespace game {

using plat::MeshInstance3D;
using plat::Node3D;
using plat::Object;

void Measure::_haze_for_top(Object* n) {
    if (!n) return;
    if (auto* mi = dynamic_cast<MeshInstance3D*>(n)) {
        // Only an override material is looked at. It is changed in place, so other meshes that
        // share it change too, and nothing here sets the old distances back.
        if (auto sm = std::dynamic_pointer_cast<plat::ShaderMaterial>(mi->material_override)) {
            // Pushes the map shaders' distance haze far out for views from high above.
            sm->set_param("haze_start", 900.0f);
            sm->set_param("haze_end", 1600.0f);
        }
    }
    for (int i = 0; i < n->child_count(); ++i) _haze_for_top(n->child(i));
}

namespace {
// The lowest world y of the mesh's box. The corners of the local box are transformed, so for a
// tilted mesh the result can lie below its real lowest vertex. Infinity without a mesh.
float lowest_corner(const MeshInstance3D* mi) {
    if (!mi->mesh) return std::numeric_limits<float>::infinity();
    const plat::Aabb b = mi->mesh->aabb();
    const plat::mat4& m = mi->global_transform();
    float lo = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i choose the near or far side on x, y and z: i = 5 takes far x,
        // near y, far z.
        const plat::vec3 c(i & 1 ? b.position.x + b.size.x : b.position.x, i & 2 ? b.position.y + b.size.y : b.position.y,
                           i & 4 ? b.position.z + b.size.z : b.position.z);
        lo = std::min(lo, (m * plat::vec4(c, 1.0f)).y);
    }
    return lo;
}
} // namespace

// Measures what is below n, not n itself. A mesh object ends its branch, so meshes hung under it
// are not listed; a child that is no Node3D is skipped with everything under it.
void Measure::_collect_low(Object* n, std::vector<LowRow>& out, const std::string& path) {
    if (!n) return;
    for (int i = 0; i < n->child_count(); ++i) {
        Object* c = n->child(i);
        const std::string p = path + "/" + c->name();
        if (auto* mi = dynamic_cast<MeshInstance3D*>(c)) {
            // A mesh with no mesh has no corners to measure.
            if (mi->mesh) out.emplace_back(p, lowest_corner(mi));
        } else if (dynamic_cast<Node3D*>(c)) {
            _collect_low(c, out, p);
        }
    }
}

// The lowest of the rows below n, or 9999 when there are none.
float Measure::_lowest_world(Object* n) {
    std::vector<LowRow> rows;
    _collect_low(n, rows);
    float lo = 9999.0f;
    bool any = false;
    for (const LowRow& r : rows) {
        if (!any || r.second < lo) lo = r.second;
        any = true;
    }
    return any ? lo : 9999.0f;
}

// Goes at most eight levels below n. The first mesh object and the first skeleton met are kept, a
// parent before its children. The skeleton is matched by its exact class name.
void Measure::_collect(Object* n, NodeCensus& census, int depth) {
    if (!n || depth > 8) return;
    census.classes.emplace_back(n->class_name());
    if (!census.mesh)
        if (auto* mi = dynamic_cast<MeshInstance3D*>(n)) census.mesh = mi;
    if (!census.skel && std::strcmp(n->class_name(), "Skeleton3D") == 0) census.skel = n;
    for (int i = 0; i < n->child_count(); ++i) _collect(n->child(i), census, depth + 1);
}

// Includes n and lists a parent before its children. Objects without a mesh are listed too;
// _mesh_instances drops them, so its callers may use mi->mesh unchecked.
void Measure::_collect_meshes(Object* n, std::vector<MeshInstance3D*>& out) {
    if (!n) return;
    if (auto* mi = dynamic_cast<MeshInstance3D*>(n)) out.push_back(mi);
    for (int i = 0; i < n->child_count(); ++i) _collect_meshes(n->child(i), out);
}

std::vector<MeshInstance3D*> Measure::_mesh_instances(Object* n) {
    std::vector<MeshInstance3D*> all, out;
    _collect_meshes(n, all);
    for (MeshInstance3D* mi : all)
        if (mi->mesh) out.push_back(mi);
    return out;
}

// A mesh shared by several objects counts once for each of them.
int Measure::_count_tris(Object* n) {
    size_t total = 0;
    for (MeshInstance3D* mi : _mesh_instances(n)) total += mi->mesh->triangle_count();
    return int(total);
}

// Finds the terrain triangle over x, z and blends its corner heights. The search starts at the top
// of the tree, so any object in the scene will do for `in`. Vertices are used as stored, without
// the object's transform, so x and z are in the mesh's own space.
float Measure::_drawn_h(const Object* in, float x, float z) {
    if (!in) return -999.0f;
    const Object* top = in->tree() && in->tree()->root() ? in->tree()->root() : in;
    Object* found = top->find_child("IslandMesh", true);
    auto* mi = dynamic_cast<MeshInstance3D*>(found);
    if (!mi || !mi->mesh || mi->mesh->surfaces.empty()) return -999.0f;
    const plat::Surface& s = mi->mesh->surfaces[0];
    const auto& pos = s.positions;
    // The terrain shares its corners through indices: a face corner is an index when there are any.
    const size_t corners = s.face_corner_count();
    auto vtx = [&](size_t i, plat::vec3& out) {
        const size_t k = s.indices.empty() ? i : size_t(s.indices[i]);
        // An index beyond the vertices makes the loop below skip that triangle.
        if (k >= pos.size()) return false;
        out = pos[k];
        return true;
    };
    for (size_t i = 0; i + 2 < corners; i += 3) {
        plat::vec3 a, b, c;
        if (!vtx(i, a) || !vtx(i + 1, b) || !vtx(i + 2, c)) continue;
        // Twice the triangle's signed area seen from above. A triangle standing on edge gives
        // about 0 and is skipped, as the weights are divided by it.
        const float d = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
        if (std::abs(d) <= 0.000001f) continue;
        // Weights of the three corners, with a sum of 1. For a (0, 0), b (1, 0), c (0, 1) and the
        // point (0.25, 0.25) they are 0.5, 0.25 and 0.25, so heights 2, 4 and 0 give 2.
        const float u = ((b.z - c.z) * (x - c.x) + (c.x - b.x) * (z - c.z)) / d;
        const float v = ((c.z - a.z) * (x - c.x) + (a.x - c.x) * (z - c.z)) / d;
        const float w = 1.0f - u - v;
        // The small margin keeps a point on a shared edge from falling between both triangles
        // through rounding. The first triangle that fits wins.
        if (u >= -0.0001f && v >= -0.0001f && w >= -0.0001f) return u * a.y + v * b.y + w * c.y;
    }
    return -999.0f;
}

// Sets the pose that brings the bone to xf, given in the same space as the bones' global poses.
// The parent's current pose is used, so pose parents before children. An index out of range
// changes nothing.
void Measure::_pose_bone_global(plat::Skeleton3D* sk, int bi, const plat::mat4& xf) {
    if (!sk || bi < 0 || bi >= sk->get_bone_count()) return;
    const int par = sk->get_bone_parent(bi);
    const plat::mat4 parent = par >= 0 ? sk->get_bone_global_pose(par) : plat::mat4(1.0f);
    // Our bones compose rest · pose locally, so the rest is taken out of the local transform too.
    const plat::mat4 local = glm::inverse(parent) * xf;
    sk->set_bone_pose(bi, glm::inverse(sk->get_bone_rest(bi)) * local);
}

float Measure::_surf(float x, float z, float y0, const std::vector<Object*>& ex) {
    // The ray runs from 5 cm above y0 to 6 m below it: for y0 = 1, from 1.05 to -5. The small lift
    // lets it meet a surface lying right at y0.
    const plat::SceneRayHit h =
        plat::intersect_ray(plat::vec3(x, y0 + 0.05f, z), plat::vec3(x, y0 - 6.0f, z), 2147483647u, ex);
    return h.hit ? h.position.y : -999.0f;
}

plat::mat3 Measure::_bq(const plat::quat& q) { return glm::mat3_cast(q); }

static std::string range_of(float lo, float hi) {
    return plat::str(plat::snapped(lo, 0.001)) + ".." + plat::str(plat::snapped(hi, 0.001));
}

// Prints the meshes below n, not n itself. The indent grows by one space a level, also through
// levels that print nothing. The ranges are those of the world box.
void Measure::_dump_meshes(Object* n, const std::string& indent) {
    if (!n) return;
    for (int i = 0; i < n->child_count(); ++i) {
        Object* c = n->child(i);
        if (auto* mi = dynamic_cast<MeshInstance3D*>(c); mi && mi->mesh) {
            const plat::Aabb b = mi->mesh->aabb().transformed(mi->global_transform());
            std::string col = "-";
            // The override comes before the mesh's first surface material. The colour stays "-"
            // unless the chosen one is a StandardMaterial.
            plat::MaterialRef m = mi->material_override ? mi->material_override : mi->mesh->surface_material(0);
            if (auto* sm = dynamic_cast<plat::StandardMaterial*>(m.get())) col = plat::str(sm->albedo);
            plat::print_line(indent + c->name() + ">" + " x=" + range_of(b.position.x, b.end().x) +
                             " y=" + range_of(b.position.y, b.end().y) + " z=" + range_of(b.position.z, b.end().z) +
                             " col=" + col);
        }
        _dump_meshes(c, indent + " ");
    }
}

// Turns a fixed camera offset about the player's vertical axis and stores it as the held camera's
// transform. At 90 degrees (-2.1, -2.6) becomes (-2.6, 2.1). The distance stays 3.342 m, so only
// the side seen changes.
void Measure::_hero_azimuth(Player* pl, float deg) {
    if (!pl) return;
    const float a = glm::radians(deg), ox = -2.1f, oz = -2.6f;
    const float rx = ox * std::cos(a) + oz * std::sin(a), rz = -ox * std::sin(a) + oz * std::cos(a);
    const plat::vec3 at(rx, 1.44f, rz);
    // The rotation looks from the offset to a point 1.02 m above the origin; the position goes
    // into the last column afterwards.
    plat::mat4 rel(plat::looking_at(plat::vec3(0.0f, 1.02f, 0.0f) - at));
    rel[3] = plat::vec4(at, 1.0f);
    pl->cam_hold_rel = rel;
    plat::print_line("HEROAZ deg=" + plat::str(deg) + " rel=" + plat::str(at) +
                     " dist_h=" + plat::str(float(plat::snapped(std::hypot(rx, rz), 0.001))));
}

// Estimates the height from head bone to foot bone on screen. Returns 0 without a camera or
// skeleton, or when one of the three named bones is missing.
float Measure::_char_px_height(const Player* pl) {
    if (!pl) return 0.0f;
    const plat::Skeleton3D* sk = pl->pskel.get();
    const plat::Camera3D* cam = pl->cam.get();
    if (!sk || !cam) return 0.0f;
    const int head = sk->find_bone("Bip01 Head"), lf = sk->find_bone("Bip01 L Foot"), rf = sk->find_bone("Bip01 R Foot");
    if (head < 0 || lf < 0 || rf < 0) return 0.0f;
    const plat::vec3 top = sk->bone_world_position(head), l = sk->bone_world_position(lf), r = sk->bone_world_position(rf);
    // The lower foot counts, so a foot lifted in a stride does not shorten the figure.
    const plat::vec3 low = l.y < r.y ? l : r;
    const float dist = glm::distance(cam->global_position(), top);
    const float half = std::tan(glm::radians(cam->fov) * 0.5f);
    if (dist < 1e-6f || half < 1e-6f) return 0.0f;
    // At distance d the view is 2 * d * tan(fov / 2) high. At 5 m with a fov of 60 that is 5.77 m,
    // so 1.6 m of figure on a 720 pixel view comes to about 200.
    return (top.y - low.y) / (2.0f * dist * half) * cam->viewport_size().y;
}

} // namespace game
