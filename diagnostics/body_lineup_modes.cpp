// Avatar body line-up and role scene modes: the hero rows' bodies as the game finds, dresses
// and rigs them; each hero body alone as a silhouette and shaded; the eight at play distance on
// the island; further library bodies on the island with what their meshes and materials hold.
#include <cstdio>
#include "art/art.h"
#include "battle/match.h"
#include "battle/player.h"
#include "diagnostics/measure.h"
#include "diagnostics/modes.h"
#include "diagnostics/stage.h"
#include "platform/app.h"
#include "platform/assets.h"
#include "platform/gltf_loader.h"
#include "platform/skeleton.h"
#include "platform/strfmt.h"
#include "shell/game.h"

namespace game {

using namespace plat;

namespace {

// The library bodies of the island scene, in their order.
const char* kWorldBodies[14] = {"Business_Male_02", "Female_Adult_01", "Female_Adult_02",  "Female_Adult_06",
                                "Female_Adult_11",  "Female_Adult_15", "Male_Adult_01",    "Male_Adult_02",
                                "Male_Adult_05",    "Male_Adult_10",   "Male_Adult_15",    "Male_Adult_20",
                                "Medical_Female_01", "Medical_Male_01"};

// A library body undressed, with its materials as its file has them; null when there is no
// file. The game's bodies live where the body search finds them (Game::rb_path).
std::unique_ptr<Node3D> library_body(const std::string& name) {
    // Both an empty name and a name the search does not find give null, so callers need a single
    // test. The caller owns the result until it passes it to add_child.
    if (name.empty()) return nullptr;
    const std::string rel = G()->rb_path(name);
    return rel.empty() ? nullptr : load_glb_cached(rel);
}

std::string material_name(const Material* m) { return m ? m->name : std::string("null"); }

// ---- silhouettes ----

struct Silhouettes {
    // Also starts the lines printed for this run.
    const char* tag;     // "ROLEBODY" or "PLAYROLE"
    const char* shot;    // capture name's format prefix, "role" or "play"
    // Waited twice per body, once before each of its two pictures, so that a change of body or
    // material is on screen when the capture comes.
    double wait;
    // When false, a row without a body name or file is passed over silently.
    bool say_missing;
    bool tris;
};

// Bodies take turns on one stage: load, black picture, materials back, shaded picture, free. The
// settings come in by reference and are used after suspensions, so they must outlive the task;
// both callers pass constants at namespace scope.
Task silhouette_run(RunContext& ctx, const Silhouettes& s) {
    // A light background, against which the black outline stands out.
    if (App* app = App::get()) app->set_clear_color({0.94f, 0.94f, 0.94f, 1.0f});
    Node3D* root = stage::scene(ctx, "RoleBodies");
    // Key light from in front of the bodies (they face +z unturned), rim light from behind.
    stage::sun(root, {-30, 20, 0}, 1.25f, vec3(1.0f), "Key");
    stage::sun(root, {-20, 200, 0}, 0.5f, vec3(1.0f), "Rim");
    stage::camera(root, 68.0f, {0, 0.9f, 9.22f}, {0, 0.9f, 0}, 500.0f);
    // One material serves the meshes of all bodies. It is unshaded so that the two lights cannot
    // brighten the outline.
    auto black = std::make_shared<StandardMaterial>();
    black->albedo = {0, 0, 0, 1};
    black->unshaded = true;
    const auto& heroes = G()->heroes;
    for (size_t i = 0; i < heroes.size(); ++i) {
        const HeroRow& h = heroes[i];
        if (h.rb.empty()) {
            if (s.say_missing) print_line(std::string(s.tag) + " no rb for " + h.id);
            continue;
        }
        std::unique_ptr<Node3D> loaded = library_body(h.rb);
        if (!loaded) {
            if (s.say_missing) print_line(std::string(s.tag) + " missing " + h.rb);
            continue;
        }
        Node3D* holder = root->add<Node3D>("Holder");
        Node3D* body = holder->add_child(std::move(loaded));
        std::vector<std::pair<MeshInstance3D*, MaterialRef>> saved;
        for (MeshInstance3D* mi : Measure::_mesh_instances(body)) {
            // The old override is kept even when it is null, since putting null back is what
            // returns a mesh to its own surface materials.
            saved.emplace_back(mi, mi->material_override);
            mi->material_override = black;
        }
        const std::string id = h.id;
        co_await ctx._wait(s.wait);
        // The number is the hero row, not a count of pictures, so names stay tied to their rows
        // when one is skipped: row 3 in the "role" run gives role_03_, the id and _black.
        co_await ctx._capture(stage::fmt("%s_%02d_%s_black", s.shot, int(i), id.c_str()));
        // Has to come before the second wait, so that the shaded picture no longer shows the black
        // override.
        for (auto& [mi, m] : saved) mi->material_override = m;
        co_await ctx._wait(s.wait);
        co_await ctx._capture(stage::fmt("%s_%02d_%s_shaded", s.shot, int(i), id.c_str()));
        std::string line = std::string(s.tag) + " " + str(int(i)) + " " + id + " -> " + heroes[i].rb;
        if (s.tris) line += " tris=" + str(Measure::_count_tris(body));
        print_line(line);
        // Freeing the holder takes the body with it. The next body stands on the same spot, so
        // this one must leave before the next picture.
        holder->queue_free();
    }
}

const Silhouettes kRoleBodies{"ROLEBODY", "role", 0.2, true, true};
// The same pictures with a longer wait, and without the missing lines or the triangle count.
const Silhouettes kRolePlay{"PLAYROLE", "play", 0.25, false, false};

// ---- the island scenes ----

struct IslandSpot {
    float x = 0.0f, z = 0.0f, g = 0.0f;   // the player's place and the ground under it
};

// The island demo match with the player parked at the line-up spot; false (after a FAIL line)
// when the match or its player is gone.
bool lineup_spot(Match* m, const std::string& tag, IslandSpot& spot) {
    // A null match is ruled out first, because parking needs the match itself. On false the spot
    // keeps its zeros, and both callers stop.
    if (!m || !stage::park_player_for_lineup(*m)) {
        print_line(tag + " FAIL no match player");
        return false;
    }
    // Read after parking, so the bodies are laid out around the new place and not where the match
    // had put the player.
    const vec3 p = m->player->global_position();
    spot = {p.x, p.z, Art::_island_h(p.x, p.z)};
    return true;
}

// A body's left foot object (named exactly, else by the pattern), or null.
Node3D* left_foot(Object* body) {
    // One pass gathers both candidates, the first of each in breadth-first order, and an exact
    // name wins wherever it was found. The body's own node is left out, as its name is not a
    // bone's.
    Node3D* exact = nullptr;
    Node3D* like = nullptr;
    stage::bfs(body, [&](Object* o) {
        auto* n = dynamic_cast<Node3D*>(o);
        if (!n || o == body) return;
        if (!exact && o->name() == "Bip01 L Foot") exact = n;
        if (!like && o->name().find("L Foot") != std::string::npos) like = n;
    });
    return exact ? exact : like;
}

void world_dump(const std::vector<Node3D*>& placed) {
    for (Node3D* child : placed) {
        // A fresh census per body; one carried over would mix the previous body's mesh and
        // skeleton into this one's lines.
        Measure::NodeCensus c;
        Measure::_collect(child, c, 0);
        // Without a mesh the body gets no lines at all, not even the skeleton one.
        if (!c.mesh) continue;
        const std::string nm = child->name();
        const MeshRef& mesh = c.mesh->mesh;
        const size_t surfaces = mesh ? mesh->surfaces.size() : 0;
        for (size_t s = 0; s < surfaces; ++s) {
            const Material* m = mesh->surfaces[s].material.get();
            if (!m) continue;
            // The kind is tested before the cast: a static_cast to the standard material is valid
            // only when is_standard() holds.
            if (m->is_standard() && static_cast<const StandardMaterial*>(m)->albedo_texture) {
                const auto* sm = static_cast<const StandardMaterial*>(m);
                print_line("TEXSIZE " + nm + " s" + str(int(s)) + " w=" + str(sm->albedo_texture->width()) +
                           " h=" + str(sm->albedo_texture->height()) + " path=" + sm->albedo_texture->path() +
                           " vcol=" + str(sm->vertex_color_as_albedo));
            } else {
                // A material of another kind has no albedo to read here, so white is printed for
                // it.
                const vec4 albedo = m->is_standard() ? static_cast<const StandardMaterial*>(m)->albedo : vec4(1.0f);
                print_line("TEXSIZE " + nm + " s" + str(int(s)) + " NO TEXTURE albedo=" + str(albedo));
            }
        }
        const Material* ov = c.mesh->material_override.get();
        // "-" covers both no override and an override that is not a standard material; the name
        // printed before it tells them apart.
        std::string ov_albedo = "-";
        if (ov && ov->is_standard()) {
            const auto* sm = static_cast<const StandardMaterial*>(ov);
            ov_albedo = str(sm->albedo) + (sm->albedo_texture ? " tex" : " notex");
        }
        print_line("TREE " + nm + " surfaces=" + str(int(surfaces)) + " override=" + material_name(ov) +
                   " overlay=null ov_albedo=" + ov_albedo);
        // The cast gives null both for no node and for a node of another type. The line then lists
        // up to nine classes met in the body, as a hint at what it holds instead.
        if (auto* sk = dynamic_cast<Skeleton3D*>(c.skel)) {
            std::vector<std::string> names;
            for (int b = 0; b < std::min(10, sk->get_bone_count()); ++b) names.push_back(sk->get_bone_name(b));
            print_line("BONES2 " + nm + " n=" + str(sk->get_bone_count()) + " " + str_list(names));
        } else {
            std::vector<std::string> kinds(c.classes.begin(), c.classes.begin() + std::min<size_t>(9, c.classes.size()));
            print_line("BONES2 " + nm + " no skeleton found; classes=" + str_list(kinds));
        }
    }
}

// Loads the bodies anew, apart from those standing in the scene. They are never added to the tree
// and are freed at the end of their turn in the loop.
void world_diag() {
    for (const char* name : kWorldBodies) {
        std::unique_ptr<Node3D> inst = library_body(name);
        if (!inst) continue;
        const std::vector<MeshInstance3D*> meshes = Measure::_mesh_instances(inst.get());
        if (meshes.empty()) {
            print_line(std::string("DIAG ") + name + " no mesh");
            continue;
        }
        // With several meshes the last one is described.
        const Mesh& mesh = *meshes.back()->mesh;
        std::string line = std::string("DIAG ") + name + " surfaces=" + str(int(mesh.surfaces.size()));
        for (size_t s = 0; s < mesh.surfaces.size(); ++s) {
            const Material* m = mesh.surfaces[s].material.get();
            // Null for a missing material and for one that is not standard; the fields below then
            // read null, "?" or false instead of being dereferenced.
            const auto* sm = m && m->is_standard() ? static_cast<const StandardMaterial*>(m) : nullptr;
            line += " [s" + str(int(s)) + " mat=" + material_name(m) +
                    " albedo_tex=" + (sm && sm->albedo_texture ? "SET" : "null") +
                    " albedo=" + (sm ? str(sm->albedo) : std::string("?")) +
                    " vcol=" + str(sm && sm->vertex_color_as_albedo) + " emis=" + str(sm && sm->emission_enabled) + "]";
        }
        print_line(line);
        // Looks at direct children only, and the last skeleton among them wins. A body whose
        // skeleton sits deeper gets its DIAG line but no BONES line.
        Skeleton3D* own = nullptr;
        for (int i = 0; i < inst->child_count(); ++i)
            if (auto* sk = dynamic_cast<Skeleton3D*>(inst->child(i))) own = sk;
        if (own) {
            std::vector<std::string> names;
            for (int b = 0; b < std::min(14, own->get_bone_count()); ++b) names.push_back(own->get_bone_name(b));
            print_line(std::string("BONES ") + name + " n=" + str(own->get_bone_count()) + " " + str_list(names));
        }
    }
}

} // namespace

// ---------------------------------------------------------------- rbcheck

Task modes::rbcheck(RunContext& ctx) {
    Node3D* root = stage::scene(ctx, "RbCheck");
    const auto& heroes = G()->heroes;
    for (size_t i = 0; i < heroes.size(); ++i) {
        const std::string& name = heroes[i].rb;
        const std::string path = G()->rb_path(name);
        // Printed before the path is tested, so every hero row has a line and a body that was not
        // found shows an empty path.
        print_line("RBLINE " + str(int(i)) + " " + (heroes[i].id.empty() ? std::string("?") : heroes[i].id) + " -> " +
                   name + " path=" + path);
        if (path.empty()) continue;
        Node3D* body = stage::load_scene(root, path, "RBCHECK");
        if (!body) continue;
        print_line("RBDRESS " + name + " surfaces=" + str(G()->dress_rb(body, name)));
        // Gathered after dress_rb, so the names are those of the materials the body wears in the
        // end.
        std::vector<std::string> mats;
        for (MeshInstance3D* mi : Measure::_mesh_instances(body))
            for (const Surface& s : mi->mesh->surfaces) mats.push_back(s.material ? s.material->name : "none");
        stage::bfs(body, [&](Object* o) {
            auto* sk = dynamic_cast<Skeleton3D*>(o);
            if (!sk) return;
            const int n = sk->get_bone_count();
            // Bones 0 and 40 are sampled as a quick sign of the bone order; a skeleton with 40
            // bones or fewer prints an empty b40.
            print_line("RBBONES " + name + " bones=" + str(n) + " b0=" + (n > 0 ? sk->get_bone_name(0) : "") +
                       " b40=" + (n > 40 ? sk->get_bone_name(40) : "") + " mats=" + str_list(mats));
        });
        // Placed by hero row, as in the vest8 line-up, so a missing body leaves its place empty.
        body->set_position({-3.5f + float(i), 0.0f, 0.0f});
        body->set_rotation_degrees({0, 180, 0});
    }
    stage::env(root, {0.16f, 0.17f, 0.2f, 1.0f}, vec3(1.0f), 0.9f);
    stage::sun(root, {-35, 160, 0}, 1.3f);
    stage::camera(root, 40.0f, {0, 1.05f, -9.6f}, {0, 0.92f, 0});
    co_await ctx._capture("rbcheck");
}

// ---------------------------------------------------------------- rolebodies, roleplay

Task modes::rolebodies(RunContext& ctx) { co_await silhouette_run(ctx, kRoleBodies); }
Task modes::roleplay(RunContext& ctx) { co_await silhouette_run(ctx, kRolePlay); }

// ---------------------------------------------------------------- roleplate

Task modes::roleplate(RunContext& ctx) {
    // Holds a reference to the match across the waits, so it stays alive until the picture has
    // been taken.
    Ref<Match> match;
    co_await stage::island_match(ctx, 2.0, &match);
    IslandSpot at;
    if (!lineup_spot(match.get(), "ROLEPLATE", at)) co_return;
    const auto& heroes = G()->heroes;
    int placed = 0;
    for (size_t i = 0; i < heroes.size(); ++i) {
        std::unique_ptr<Node3D> body = library_body(heroes[i].rb);
        if (!body) continue;
        // Steps of 1.05 centred on at.x + 1 for eight rows: row 0 stands 2.675 to the left of at.x
        // and row 7 stands 4.675 to the right. The height is taken at the body's own place because
        // the ground is not assumed level.
        const float x = at.x + 1.0f + (float(i) - 3.5f) * 1.05f, z = at.z - 4.0f, y = Art::_island_h(x, z);
        // The holder carries the placement, so whatever transform the body's file gives its root
        // stays untouched inside it.
        Node3D* holder = ctx.add<Node3D>("RolePlate" + str(int(i)));
        holder->set_position({x, y, z});
        holder->add_child(std::move(body));
        print_line("ROLEPLATE body " + str(int(i)) + " x=" + str(x) + " ground=" + str(y));
        ++placed;
    }
    print_line("ROLEPLATE placed " + str(placed));
    // Eye and target share the line-up's centre in x. The eye is 14 units from the bodies and
    // lower than the target, so the view tilts slightly upwards.
    stage::camera(stage::scene(ctx, "RolePlateView"), 70.0f, {at.x + 1.0f, at.g + 0.45f, at.z + 10.0f},
                  {at.x + 1.0f, at.g + 1.05f, at.z - 4.0f}, 900.0f);
    co_await ctx._wait(0.7);
    co_await ctx._capture("roleplate");
}

// ---------------------------------------------------------------- world

Task modes::world(RunContext& ctx) {
    Ref<Match> match;
    co_await stage::island_match(ctx, 2.0, &match);
    IslandSpot at;
    if (!lineup_spot(match.get(), "WORLD", at)) co_return;
    std::vector<Node3D*> placed;
    int foot_missing = 0;
    // The count must match the length of kWorldBodies; names and places both follow from the
    // index.
    for (int i = 0; i < 14; ++i) {
        const char* name = kWorldBodies[i];
        std::unique_ptr<Node3D> loaded = library_body(name);
        if (!loaded) {
            print_line(std::string("WORLD missing ") + name);
            continue;
        }
        Node3D* body = ctx.root.root_object()->add_child(std::move(loaded));
        // Rows of five, so 14 bodies make rows of 5, 5 and 4. Index 7 is row 1, column 2: x = at.x
        // + 0.35 and z = at.z - 4.7. The odd row is shifted so that its bodies show between those
        // in front.
        const int row = i / 5, col = i % 5;
        const float x = at.x + float(col - 2) * 1.15f + (row % 2 ? 0.35f : 0.0f), z = at.z - 2.8f - float(row) * 1.9f;
        for (MeshInstance3D* mi : Measure::_mesh_instances(body))
            for (Surface& s : mi->mesh->surfaces)
                if (auto* sm = dynamic_cast<StandardMaterial*>(s.material.get())) sm->vertex_color_as_albedo = false;
        const float y = Art::_island_h(x, z);
        // Set before the foot is measured, because the foot's global height includes the body's
        // position.
        body->set_position({x, y, z});
        // Moves the body so that the foot joint ends up 0.085 above the ground. On ground at 2.0
        // with the joint at 2.2 the shift is -0.115, which puts it at 2.085. A body without such a
        // joint keeps its origin on the ground and is counted.
        if (Node3D* foot = left_foot(body)) body->translate({0, y + 0.085f - foot->global_position().y, 0});
        else ++foot_missing;
        placed.push_back(body);
    }
    print_line("WORLD placed=" + str(int(placed.size())) + " foot_bone_missing=" + str(foot_missing));
    world_dump(placed);
    world_diag();
    // The eye stands at the parked player's place, 1.65 above the ground, and looks along -z to
    // where the rows were laid out.
    stage::camera(stage::scene(ctx, "WorldView"), 62.0f, {at.x, at.g + 1.65f, at.z}, {at.x, at.g + 0.95f, at.z - 5.0f},
                  900.0f);
    co_await ctx._wait(0.7);
    co_await ctx._capture("world_people");
}

} // namespace game
