/*
 * Gives the island checks their common tools: starting a run, placing the player, finding the
 * ground and walking the scene tree. Ground height comes from several sources, the height
 * function, the terrain grid, a ray against colliders and the drawn surface, so a check can
 * compare them. The ray helpers build on ray_down, and an empty optional stands for a miss all the
 * way up, so no false height enters a result.
 */
#include "diagnostics/island_stage.h"
#include <algorithm>
#include <functional>
#include "art/art.h"
#include "art/island.h"
#include "battle/match.h"
#include "battle/player.h"
#include "diagnostics/measure.h"
#include "diagnostics/stage.h"
#include "platform/scene_tree.h"
#include "platform/strfmt.h"
#include "shell/game.h"

namespace game::stage {

using namespace plat;

Task island_run(RunContext& ctx, double settle_s, const std::string& tag, IslandRun& out) {
    co_await island_match(ctx, settle_s, &out.match);
    Match* m = out.match.get();
    out.player = m ? m->player.get() : nullptr;
    if (!out.player) print_line(tag + " FAIL no player");
}

float analytic_h(float x, float z) { return Art::_island_h(x, z); }

// Without a game there is no terrain grid, so an empty one, built once, takes its place.
float grid_h(float x, float z) {
    static const TerrainGrid none;
    return Art::ground_h(G() ? G()->terrain_grid : none, x, z);
}

std::optional<SceneRayHit> ray_down(float x, float z, float from_y, float to_y, uint32_t mask,
                                    const std::vector<Object*>& exclude) {
    const SceneRayHit h = intersect_ray(vec3(x, from_y, z), vec3(x, to_y, z), mask, exclude);
    if (!h.hit) return std::nullopt;
    return h;
}

std::optional<float> ray_down_y(float x, float z, float from_y, float to_y, uint32_t mask,
                                const std::vector<Object*>& exclude) {
    if (auto h = ray_down(x, z, from_y, to_y, mask, exclude)) return h->position.y;
    return std::nullopt;
}

// Starts 0.05 above y0 so that a surface exactly at y0 is still hit, and gives up 6 below it: for
// y0 = 2 the ray runs from 2.05 to -4.
std::optional<float> surf(float x, float z, float y0, const std::vector<Object*>& exclude) {
    return ray_down_y(x, z, y0 + 0.05f, y0 - 6.0f, ALL_LAYERS, exclude);
}

std::optional<float> drawn_h(const RunContext& ctx, float x, float z) {
    const float d = ctx._drawn_h(x, z);
    // Heights below -900 mark a spot where nothing is drawn and must not reach the caller as a
    // real height.
    if (d < -900.0f) return std::nullopt;
    return d;
}

void stop(Player& p) {
    p.move_input = vec2(0.0f);
    p.vel = vec3(0.0f);
}

// Leaves move_input alone, so a player whose stick is held walks on from the new spot unless stop
// is called too. With dry set, the spot also becomes the player's last dry position.
void place(Player& p, const vec3& pos, std::optional<float> yaw, bool dry) {
    p.set_global_position(pos);
    p.vel = vec3(0.0f);
    if (yaw) p.yaw = *yaw;
    if (dry) p.last_dry = pos;
}

void keep_fresh(Player& p) {
    p.stamina = 100.0f;
    p.hit_t = 0.0f;
}

std::vector<ShapeRow> body_shapes(const Player& p) {
    const bool cyl = p.shape == CharacterBody3D::Shape::Cylinder;
    return {ShapeRow{cyl ? "cylinder" : "capsule", "Collision", p.center_height, p.height, p.radius}};
}

std::optional<SlideContact> first_contact(const Player& p) {
    const auto& cs = p.get_slide_contacts();
    if (cs.empty()) return std::nullopt;
    return cs.front();
}

std::string contact_class(const SlideContact& c) {
    const Object* o = c.collider.get();
    return o ? o->class_name() : "?";
}

std::string contact_parent(const SlideContact& c) {
    const Object* o = c.collider.get();
    return o && o->parent() ? o->parent()->name() : "?";
}

// Compares world-space boxes, not vertices, so for a tilted mesh the result can lie a little below
// its real lowest point.
std::optional<float> lowest_mesh_y(Object* n) {
    std::vector<Measure::LowRow> rows;
    if (auto* mi = dynamic_cast<MeshInstance3D*>(n); mi && mi->mesh) {
        // _collect_low looks only below n: a mesh object that is itself the pivot counts too.
        const Aabb b = mi->mesh->aabb().transformed(mi->global_transform());
        rows.emplace_back("", b.position.y);
    }
    Measure::_collect_low(n, rows);
    if (rows.empty()) return std::nullopt;
    return std::min_element(rows.begin(), rows.end(), Measure::_by_low)->second;
}

std::optional<float> foot_clearance(Node3D* foot, const std::vector<Object*>& exclude) {
    if (!foot) return std::nullopt;
    const std::optional<float> low = lowest_mesh_y(foot);
    if (!low) return std::nullopt;
    const vec3 at = foot->global_position();
    // The ray starts above the foot's lowest point so that a foot sunk into the ground still finds
    // the surface. With low = 1.0 it runs from 2.05 to -4; ground at 0.98 gives a clearance of
    // 0.02, and a negative result means the foot is sunk. Colliders that could catch the ray first
    // belong in exclude.
    const std::optional<float> g = surf(at.x, at.z, *low + 1.0f, exclude);
    if (!g) return std::nullopt;
    return *low - *g;
}

// Prints the player's height against both the collider below, searched 8 up and 8 down on mask 1,
// and the height function, so a gap between the two shows at once.
void collider_probe(Player& p, const std::vector<std::string>& names) {
    const vec3 o = p.global_position();
    const std::optional<float> hit = ray_down_y(o.x, o.z, o.y + 8.0f, o.y - 8.0f, 1);
    const float a = analytic_h(o.x, o.z);
    print_line("PROBE py=" + str(o.y) + " collider=" + str(or_miss(hit)) + " analytic=" + str(a) +
               " dy_collider=" + str(o.y - or_miss(hit)) + " dy_analytic=" + str(o.y - a));
    for (const ShapeRow& s : body_shapes(p))
        print_line("SHAPE " + s.name + " y=" + str(s.y) + " h=" + str(s.h) + " r=" + str(s.r));
    bfs(&p, [&](Object* n) {
        auto* n3 = dynamic_cast<Node3D*>(n);
        if (n3 && n != &p && std::find(names.begin(), names.end(), n->name()) != names.end())
            print_line("NODE " + n->name() + " y=" + str(n3->position().y));
    });
}

// Steps along z = 8 in halves until the grid height is 0.3 or less. If the ground never drops that
// far, the result is 150, the end of the search.
float pier_start_x() {
    float x = 90.0f;
    while (x < 150.0f && grid_h(x, 8.0f) > 0.3f) x += 0.5f;
    return x;
}

// Works in two passes: the lowest vertex becomes the seed, then the vertices within 2.6 of it,
// measured flat, give the crown's mean x and z and its highest y. With seed (10, 5, 4), a vertex
// at (12, 7, 4) counts and one at (13, 7, 4) does not, so the crown is (11, 7, 4).
std::optional<PalmCrown> palm_crown(const MeshInstance3D* foliage) {
    if (!foliage || !foliage->mesh || foliage->mesh->surfaces.empty()) return std::nullopt;
    const std::vector<vec3>& vs = foliage->mesh->surfaces[0].positions;
    if (vs.empty()) return std::nullopt;
    PalmCrown p;
    p.seed = vs.front();
    for (const vec3& v : vs)
        if (v.y < p.seed.y) p.seed = v;
    float sx = 0.0f, sz = 0.0f, top = p.seed.y;
    for (const vec3& v : vs)
        if (glm::length(vec2(v.x - p.seed.x, v.z - p.seed.z)) <= 2.6f) {
            sx += v.x;
            sz += v.z;
            top = std::max(top, v.y);
            ++p.verts;
        }
    const float n = float(std::max(p.verts, 1));
    p.crown = vec3(sx / n, top, sz / n);
    return p;
}

// Searches from the root of the tree, so any object in the scene will do as a start; one outside a
// tree is searched itself.
MeshInstance3D* find_foliage(const Object* in) {
    if (!in) return nullptr;
    SceneTree* t = in->tree();
    const Object* top = t ? t->root() : in;
    return dynamic_cast<MeshInstance3D*>(top->find_child("Foliage", true));
}

std::vector<DirectionalLight3D*> directional_lights(Object* n) {
    std::vector<DirectionalLight3D*> out;
    std::function<void(Object*)> walk = [&](Object* o) {
        if (auto* l = dynamic_cast<DirectionalLight3D*>(o)) out.push_back(l);
        for (int i = 0; i < o->child_count(); ++i) walk(o->child(i));
    };
    if (n) walk(n);
    return out;
}

// Parents come before their children and siblings keep their order, so an unchanged tree gives the
// same numbering each time. Hidden meshes are included; callers that care test visibility
// themselves.
std::vector<MeshInstance3D*> meshes_depth_first(Object* n) {
    std::vector<MeshInstance3D*> out;
    std::function<void(Object*)> walk = [&](Object* o) {
        if (auto* mi = dynamic_cast<MeshInstance3D*>(o); mi && mi->mesh) out.push_back(mi);
        for (int i = 0; i < o->child_count(); ++i) walk(o->child(i));
    };
    if (n) walk(n);
    return out;
}

std::string scene_path(const Object* n) {
    SceneTree* t = n ? n->tree() : nullptr;
    return "/" + path_from(t ? t->root() : nullptr, n);
}

} // namespace game::stage
