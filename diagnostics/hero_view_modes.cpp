// Hero view and rig studies: the three-quarter survey of the player's avatar body on the
// island (legs, camera, sun, what stands near, the body's surfaces and materials, idle against
// walk, fingers and arms, draw cost), the eight heroes' emotes, and the pose machine timed and
// filmed.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include "art/art.h"
#include "battle/match.h"
#include "battle/player.h"
#include "characters/anim_rig.h"
#include "diagnostics/island_run.h"
#include "diagnostics/measure.h"
#include "diagnostics/modes.h"
#include "diagnostics/stage.h"
#include "platform/assets.h"
#include "platform/image.h"
#include "platform/physics_nodes.h"
#include "platform/scene_tree.h"
#include "platform/strfmt.h"
#include "platform/texture.h"
#include "platform/ui/widgets.h"
#include "shell/game.h"

namespace game {

using namespace plat;
using stage::r3;

namespace {

// Opens a match, then prints tagged measurements of a character in it and captures the views.
// hero3q_run is the long path: it probes the legs, lights, camera, surroundings and interface,
// hands the body mesh to body_studies, then compares poses and draw cost. Its steps share one live
// player, so a step that swaps the mesh, hides the model or moves the camera hold puts it back
// before the next. emotes opens a match for each hero, and rigtest drives an AnimRig with fixed
// time steps. Waits between a change and its capture let the change show.
const char* LEG_BONES[7] = {"Bip01 Pelvis", "Bip01 L Calf", "Bip01 R Calf", "Bip01 L Foot",
                            "Bip01 R Foot", "Bip01 L UpperArm", "Bip01 R UpperArm"};
const int GRID_SURFACES[2] = {1, 2};
// Surface 1 appears twice, so the test mesh has four surfaces built from three sources.
const int THROW_SURFACES[4] = {0, 1, 1, 2};

// Turns the node's local +z into world space and reads its heading about y: an axis along world +x
// gives 90, along +z gives 0. Only the matrix's 3x3 part is used, so position has no effect.
float yaw_of(const Node3D* n) {
    const vec3 z = mat3(n->global_transform()) * vec3(0, 0, 1);
    return float(snapped(glm::degrees(std::atan2(z.x, z.z)), 0.001));
}

// The body mesh: the last mesh object under the player whose name holds "m008_hipoly", in a
// depth-first walk that takes children from the end of the stack.
MeshInstance3D* body_mesh(Player& p) {
    MeshInstance3D* found = nullptr;
    std::vector<Object*> stack{&p};
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        if (auto* mi = dynamic_cast<MeshInstance3D*>(o); mi && mi->mesh && mi->name().find("m008_hipoly") != std::string::npos)
            found = mi;
        for (int i = 0; i < o->child_count(); ++i) stack.push_back(o->child(i));
    }
    return found;
}

// A surface's material seen through the object's whole override.
MaterialRef surface_material(const MeshInstance3D* mi, int s) { return mi->active_material(size_t(s)); }

// Surface s drawn with another material, on a copy of the mesh (the original stays for the restore).
void override_surface(MeshInstance3D* mi, const MeshRef& orig, int s, const MaterialRef& mat) {
    // Copies the mesh now on the object, not the original, so calls on different surfaces add up.
    // The matte and glow studies rely on that to change several surfaces and take one capture. An
    // index out of range just installs an unchanged copy.
    auto m = std::make_shared<Mesh>(*mi->mesh);
    if (s >= 0 && s < int(m->surfaces.size())) m->surfaces[size_t(s)].material = mat;
    mi->mesh = m;
    (void)orig;
}

// Hands back a material the caller may edit without touching the shared one. Null or another
// material type gives a default StandardMaterial.
std::shared_ptr<StandardMaterial> std_copy(const MaterialRef& m) {
    auto* sm = dynamic_cast<StandardMaterial*>(m.get());
    return sm ? sm->duplicate() : std::make_shared<StandardMaterial>();
}

// Surface s drawn with `mat` for one capture, then the full mesh back.
Task capture_with(RunContext& ctx, MeshInstance3D* mi, const MeshRef& orig, int s, const MaterialRef& mat,
                  const std::string& shot) {
    // The waits let the swapped mesh reach the screen and leave it again. orig, mat and shot are
    // references held across those waits, so a caller must await the task at once, while they
    // live.
    override_surface(mi, orig, s, mat);
    co_await ctx._wait(0.3);
    co_await ctx._capture(shot);
    mi->mesh = orig;
    co_await ctx._wait(0.2);
}

// Runs the surface studies one after another on the same mesh object. orig is the shared starting
// point: each study that swaps the mesh ends by assigning it back, or the next would start from
// the last one's materials.
Task body_studies(RunContext& ctx, Player& p, MeshInstance3D* mi) {
    const MeshRef orig = mi->mesh;
    const int ns = int(orig->surfaces.size());
    // SURFDUMP: each surface's colour texture, under the capture folder.
    const std::string dir = RunContext::shots_dir() + "/tex";
    // After a failed make_dirs the loop still goes on, so each surface with image data gets its
    // line, with err=1 and no write attempted.
    const bool dir_ok = make_dirs(dir);
    if (!dir_ok) print_line("SURFDUMP FAIL folder=" + dir);
    for (int i = 0; i < ns; ++i) {
        auto* sm = dynamic_cast<StandardMaterial*>(surface_material(mi, i).get());
        if (!sm || !sm->albedo_texture) { print_line("SURFDUMP surf=" + str(i) + " no albedo texture"); continue; }
        ImageRef img = sm->albedo_texture->image();
        if (!img) { print_line("SURFDUMP surf=" + str(i) + " no image data"); continue; }
        const std::string path = dir + "/m008_surf" + str(i) + ".png";
        const bool ok = dir_ok && img->save_png(path);
        print_line("SURFDUMP surf=" + str(i) + " wrote=" + path + " size=" + str(img->width()) + "x" + str(img->height()) +
                   " err=" + str(ok ? 0 : 1));
        if (!ok) print_line("SURFDUMP FAIL path=" + path);
    }
    // SPECTUNE: every surface matte.
    int tuned = 0;
    for (int i = 0; i < ns; ++i) {
        const MaterialRef m = surface_material(mi, i);
        auto* sm = dynamic_cast<StandardMaterial*>(m.get());
        if (!sm) continue;
        print_line("SPECTUNE surf=" + str(i) + " before specular=" + str(sm->specular) + " roughness=" + str(sm->roughness));
        // Edits a duplicate, since the material may be shared with other meshes. Surface i hasn't
        // been swapped yet at this point, so the values printed above are its own starting ones.
        auto c = sm->duplicate();
        c->specular = 0.1f;
        c->roughness = 0.96f;
        override_surface(mi, orig, i, c);
        ++tuned;
    }
    co_await ctx._wait(0.3);
    co_await ctx._capture("spectune");
    mi->mesh = orig;
    co_await ctx._wait(0.2);
    print_line("SPECTUNE applied to " + str(tuned) + " surface(s), restored");
    // BIND: the body meshes and a flat red surface 1.
    {
        std::string list;
        int n = 0;
        std::function<void(Object*)> walk = [&](Object* o) {
            if (auto* m = dynamic_cast<MeshInstance3D*>(o); m && m->mesh && m->name().rfind("m008", 0) == 0) {
                list += (n++ ? ", " : "") + stage::path_from(&p, m) + " vis=" + str(m->visible) + " surf=" + str(int(m->mesh->surfaces.size()));
            }
            for (int i = 0; i < o->child_count(); ++i) walk(o->child(i));
        };
        walk(&p);
        print_line("BIND m008_count=" + str(n) + " [" + list + "]");
    }
    if (stage::has_surface(mi, 1, "BIND")) {
        const MaterialRef m = surface_material(mi, 1);
        print_line(std::string("BIND class=") + (m ? "StandardMaterial" : "null") + " path=" + (m ? std::string("-") : "-") +
                   " override=" + (mi->material_override ? "set" : "null") + " vis=" + str(mi->visible) + " layers=" + str(int(mi->layers)));
        // Full roughness and no specular keep highlights out, so the surface stands out as plain
        // red wherever it is drawn.
        auto red = std::make_shared<StandardMaterial>();
        red->albedo = vec4(1, 0, 0, 1);
        red->roughness = 1.0f;
        red->specular = 0.0f;
        co_await capture_with(ctx, mi, orig, 1, red, "bindtest");
        print_line("BIND flat-red test captured and restored");
    }
    // THROW: a mesh of surfaces 0, 1, 1 and 2.
    for (int i = 0; i < ns; ++i)
        print_line("THROW orig surface " + str(i) + " arrays=1 verts=" + str(int(orig->surfaces[size_t(i)].positions.size())));
    bool all = true;
    // has_surface stands before && so that it runs for the whole list even after a failure,
    // instead of stopping at the first one.
    for (int s : THROW_SURFACES) all = stage::has_surface(mi, s, "THROW") && all;
    if (all) {
        auto thrown = std::make_shared<Mesh>();
        // New surfaces 1 and 2 are both copies of original surface 1, so their printed vertex
        // counts must agree. The originals are left as they were.
        for (int s : THROW_SURFACES) thrown->surfaces.push_back(orig->surfaces[size_t(s)]);
        thrown->mark_dirty();
        mi->mesh = thrown;
        co_await ctx._wait(0.5);
        for (size_t i = 0; i < thrown->surfaces.size(); ++i) {
            const Surface& s = thrown->surfaces[i];
            print_line("THROW new surface " + str(int(i)) + " arrays=1 verts=" + str(int(s.positions.size())) +
                       " bones=" + str(s.bones.empty() ? -1 : int(s.bones.size() * 4)));
        }
        co_await ctx._capture("throwaway");
        mi->mesh = orig;
        co_await ctx._wait(0.2);
        print_line("THROW restored to " + str(int(orig->surfaces.size())) + " surfaces");
    }
    // HAIRZOOM: a close hold on the hair, a mid shine, then a grid on surfaces 1 and 2.
    {
        const std::optional<mat4> hold = p.cam_hold_rel;
        const float fov = p.cam->fov;
        // Builds the hold in two parts: rotation along the line from eye (0.152, 1.81, 0.622) to
        // target (0, 1.73, 0), then the eye itself in the translation column. The two points are
        // about 0.645 apart.
        mat4 rel(looking_at(vec3(0, 1.73f, 0) - vec3(0.152f, 1.81f, 0.622f)));
        rel[3] = vec4(0.152f, 1.81f, 0.622f, 1.0f);
        p.cam_hold_rel = rel;
        co_await ctx._wait(0.4);
        co_await ctx._capture("hairzoom2_plain");
        if (stage::has_surface(mi, 1, "HAIRZOOM")) {
            auto mid = std_copy(surface_material(mi, 1));
            mid->specular = 0.3f;
            mid->roughness = 0.86f;
            co_await capture_with(ctx, mi, orig, 1, mid, "hairzoom2_spec_mid");
            print_line("HAIRZOOM spec tune captured on surface 1");
        }
        // Each of the 64 pixels has its own colour: red is 32x + 16 and green 32y + 16, from 16 to
        // 240. Red 80 with green 16 thus points to column 2, row 0 of the texture, before
        // lighting.
        auto img = std::make_shared<Image>(8, 8, 3);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) img->set_pixel(x, y, vec4((32.0f * float(x) + 16.0f) / 255.0f, (32.0f * float(y) + 16.0f) / 255.0f, 0, 1));
        TextureRef grid = Texture::from_image(img, false, false, false);
        for (int s : GRID_SURFACES) {
            if (!stage::has_surface(mi, s, "HAIRZOOM") || !surface_material(mi, s)) continue;
            auto g = std_copy(surface_material(mi, s));
            g->albedo_texture = grid;
            g->albedo = vec4(1.0f);
            co_await capture_with(ctx, mi, orig, s, g, "hairzoom2_s" + str(s));
            print_line("HAIRZOOM grid on surface " + str(s) + " captured");
        }
        p.cam_hold_rel = hold;
        p.cam->fov = fov;
        co_await ctx._wait(0.2);
        print_line("HAIRZOOM camera and fov restored");
    }
    // EMITPROBE: each surface glows red, green or blue by its number.
    int lit = 0;
    for (int i = 0; i < ns; ++i) {
        const MaterialRef m = surface_material(mi, i);
        if (!m) continue;
        auto e = std_copy(m);
        // The comparisons turn into 1 or 0: surface 0 glows red, 1 green, 2 blue, and 3 red again.
        const vec3 col(i % 3 == 0, i % 3 == 1, i % 3 == 2);
        e->emission = col;
        e->emission_energy = 1.0f;
        e->emission_enabled = true;
        override_surface(mi, orig, i, e);
        print_line("EMITPROBE surface=" + str(i) + " emission=" + str(col) + " mat=-");
        ++lit;
    }
    co_await ctx._wait(0.3);
    co_await ctx._capture("emitprobe");
    mi->mesh = orig;
    co_await ctx._wait(0.2);
    print_line("EMITPROBE restored=" + str(lit));
}

// Shared run of the three hero3q modes. Walking, standing or aiming is set before the first probe
// and not changed later. The view azimuth and the body's turn come after the leg probe, and the
// prints and captures that follow depend on both. Without a player it ends at once.
Task hero3q_run(RunContext& ctx, bool walking, bool aiming) {
    PlayerRun run;
    co_await open_alone(ctx, 2.6, run);
    Player* p = run.player.get();
    if (!p) co_return;
    if (aiming) p->aim_force = p->aim_hold = true;
    p->move_input = walking ? vec2(0, -1) : vec2(0.0f);
    co_await ctx._wait(0.9);
    Skeleton3D* sk = p->pskel.get();
    // Leg probe.
    {
        float pmin = 1e9f, pmax = -1e9f, wmin = 1e9f, wmax = -1e9f, gmin = 1e9f, gmax = -1e9f;
        for (int f = 0; f < 24; ++f) {
            co_await ctx.tree()->next_frame();
            if (!sk) continue;
            // Slots follow LEG_BONES: 0 pelvis, 1 and 2 calves, 3 and 4 feet, 5 and 6 upper arms.
            // Reordering that list breaks the picks below. A bone not found reads as height 0.
            float y[7];
            for (int k = 0; k < 7; ++k) {
                const int b = sk->find_bone(LEG_BONES[k]);
                y[k] = b >= 0 ? sk->bone_world_position(b).y : 0.0f;
            }
            const float lowest = std::min(y[3], y[4]);
            // The grass the soles stand on: the collider's bottom.
            const float grass = p->global_position().y + p->bottom_offset() + p->sole_const;
            // Each pair widens over the 24 frames: a pelvis at 0.95 with feet at 0.10 and 0.25
            // gives lowest 0.10 and a pelvis height of 0.85 for that frame.
            pmin = std::min(pmin, y[0] - lowest); pmax = std::max(pmax, y[0] - lowest);
            wmin = std::min(wmin, y[0]); wmax = std::max(wmax, y[0]);
            gmin = std::min(gmin, lowest - grass); gmax = std::max(gmax, lowest - grass);
            print_line("LEGPROBE f=" + str(f) + " pelvis_above_sole=" + str(r3(y[0] - lowest)) + " lowest_sole_above_grass=" +
                       str(r3(lowest - grass)) + " kneeL_y=" + str(r3(y[1])) + " footL_y=" + str(r3(y[3])) + " kneeR_y=" +
                       str(r3(y[2])) + " footR_y=" + str(r3(y[4])) + " uparmL_y=" + str(r3(y[5])) + " uparmR_y=" + str(r3(y[6])) +
                       " anim=" + p->panim_name);
        }
        print_line("LEGPROBE_SUM pelvis_above_sole " + str(r3(pmin)) + ".." + str(r3(pmax)) + "  pelvis_world_y " + str(r3(wmin)) +
                   ".." + str(r3(wmax)) + "  lowest_sole_above_grass " + str(r3(gmin)) + ".." + str(r3(gmax)) +
                   "  sole_const=" + str(r3(p->sole_const)));
    }
    Measure::_hero_azimuth(p, 240.0f);
    Node3D* body = p->rbody.get();
    // The starting yaw is kept because the later turns are set from it, not added up: -40 first,
    // then -22 and -58, 18 degrees to either side, and y0 itself at the end.
    const float y0 = body ? body->rotation_degrees().y : 0.0f;
    auto spawnyaw = [&](const char* when) {
        print_line(std::string("SPAWNYAW ") + when + " player_yaw=" + str(yaw_of(p)) + " model_yaw=" + str(yaw_of(p->model.get())) +
                   " rbody_yaw=" + str(body ? yaw_of(body) : 0.0f));
    };
    spawnyaw("before");
    if (body) body->set_rotation_degrees(vec3(0, y0 - 40.0f, 0));
    spawnyaw("after ");
    // Sun.
    {
        const vec3 fwd = -glm::normalize(vec3(p->cam->global_transform()[2]));
        const vec3 to_p = glm::normalize(p->global_position() - p->cam->global_position());
        print_line("SUNCHECK cam_forward=" + str(fwd) + " cam_to_player=" + str(to_p));
        int n = 0;
        stage::bfs(run.world, [&](Object* o) {
            auto* l = dynamic_cast<DirectionalLight3D*>(o);
            if (!l) return;
            // A light shines along its own -z, just as the camera looks along its own. A dot near
            // 1 means the light travels with the view and strikes the side the camera sees; near
            // -1 the body is lit from behind.
            const vec3 travel = -glm::normalize(vec3(l->global_transform()[2]));
            print_line("SUNCHECK light " + str(++n) + " node=" + stage::path_from(run.world, l) + " rot_deg=" +
                       str(l->rotation_degrees()) + " travel=" + str(travel) + " dot_travel_camfwd=" +
                       str(float(snapped(glm::dot(travel, fwd), 0.0001))) + " dot_travel_cam_to_player=" +
                       str(float(snapped(glm::dot(travel, to_p), 0.0001))) + " energy=" + str(l->light.energy) + " shadow=" +
                       str(l->light.shadow));
        });
        print_line("SUNCHECK directional_light_count=" + str(n));
    }
    {
        // The camera hold has to be set by now, since its translation goes into the distance. A
        // height of 640 pixels prints as 50 percent.
        const float px = Measure::_char_px_height(p);
        print_line("HERO3Q px_height=" + str(px) + " pct_of_1280=" + str(100.0f * px / 1280.0f) + " cam_dist=" +
                   str(r3(glm::distance(vec3((*p->cam_hold_rel)[3]), vec3(0, 1.02f, 0)))) + " fov=" + str(p->cam->fov) +
                   " anim=" + p->panim_name);
    }
    // Near bodies.
    {
        struct Near { float d; std::string name; vec3 pos, size; };
        std::vector<Near> near;
        stage::bfs(run.world, [&](Object* o) {
            auto* b = dynamic_cast<StaticBody3D*>(o);
            if (!b) return;
            const float d = glm::distance(b->global_position(), p->global_position());
            if (d > 22.0f) return;
            near.push_back({d, b->name(), b->global_position(), b->boxes.empty() ? vec3(0.0f) : b->boxes.back().half_extents * 2.0f});
        });
        // Insertion sort by distance: 5, 3, 4 becomes 3, 5, 4 and then 3, 4, 5. The strict
        // comparison keeps equal distances in the order the walk found them.
        for (size_t i = 1; i < near.size(); ++i)
            for (size_t j = i; j > 0 && near[j].d < near[j - 1].d; --j) std::swap(near[j], near[j - 1]);
        for (size_t i = 0; i < std::min<size_t>(16, near.size()); ++i)
            print_line("NEARBODY d=" + str(float(snapped(near[i].d, 0.1))) + " name=" + near[i].name + " pos=" + str(near[i].pos) +
                       " size=" + str(near[i].size));
    }
    // Prop footprints on screen.
    if (auto* m = dynamic_cast<Match*>(run.match.get())) {
        print_line("RECTHIT count=" + str(int(m->city_rects.size())));
        for (const PropRect& r : m->city_rects) {
            bool behind = false;
            vec2 lo(1e9f), hi(-1e9f);
            // Corner bits: 1 picks x, 2 picks z, 4 lifts from y = 0 to the top. The rectangle lies
            // flat, so its y is world z.
            for (int c = 0; c < 8; ++c) {
                const vec2 lo2 = r.rect.position, hi2 = r.rect.position + r.rect.size;   // x and z
                const vec3 w(c & 1 ? hi2.x : lo2.x, c & 4 ? r.top : 0.0f, c & 2 ? hi2.y : lo2.y);
                // A point behind the camera has no meaningful screen position, so one such corner
                // rules the whole prop out.
                if (p->cam->is_position_behind(w)) behind = true;
                const vec2 s = p->cam->unproject_position(w);
                lo = glm::min(lo, s);
                hi = glm::max(hi, s);
            }
            // Keeps props whose screen box meets x 395 to 700 and y 375 to 580. A box ending at x
            // = 390 is dropped; one from 300 to 400 stays if its y range overlaps too.
            if (behind || hi.x < 395 || lo.x > 700 || hi.y < 375 || lo.y > 580) continue;
            print_line("RECTHIT rect=" + str(r.rect) + " h=" + str(float(snapped(r.top, 0.1))) + " screen=" + str(lo) + ".." +
                       str(hi) + " area=" + str(int(std::lround((hi.x - lo.x) * (hi.y - lo.y)))));
        }
    }
    co_await ctx._wait(0.1);
    {
        Camera3D* cur = main_camera();
        const vec3 cp = p->cam->global_position();
        print_line("HERO3Q_DBG player=" + str(p->global_position()) + " cam=" + str(cp) + " dist=" +
                   str(glm::distance(cp, p->global_position())) + " model_vis=" + str(p->model->visible) + " cam_hold=" +
                   str(p->cam_hold.has_value()) + " cam_mode=" + str(p->cam_mode) + " cam_parent=" +
                   (p->cam->parent() ? p->cam->parent()->name() : std::string("none")) + " alive=" + str(p->alive) +
                   " aim_dir=" + str(-glm::normalize(vec3(p->cam->global_transform()[2]))));
        const int pel = sk ? sk->find_bone("Bip01 Pelvis") : -1;
        print_line("CAMCHECK viewport_cam=" + (cur ? cur->name() : std::string("none")) + " at=" +
                   str(cur ? cur->global_position() : vec3(0.0f)) + " is_player_cam=" + str(cur == p->cam.get()) +
                   " pelvis_world=" + str(pel >= 0 ? sk->bone_world_position(pel) : vec3(0.0f)) + " rbody_at=" +
                   str(body ? body->global_position() : vec3(0.0f)));
        // The point one unit above the player, in camera space: x and y near 0 mean it sits
        // mid-picture, and a negative z means it is in front.
        const vec3 chest = p->cam->to_local(p->global_position() + vec3(0, 1, 0));
        print_line("FRAME cam=" + str(cp) + " player=" + str(p->global_position()) + " chest_in_cam=" + str(chest) + " yaw=" +
                   str(p->yaw) + " rel_origin=" + str(p->cam_hold_rel ? vec3((*p->cam_hold_rel)[3]) : vec3(0.0f)));
    }
    co_await ctx._capture("hero3q");
    // Only the model is hidden, not the player, so the camera goes on as before and the second
    // capture shows what lies behind the body.
    p->model->visible = false;
    co_await ctx._wait(0.3);
    co_await ctx._capture("hero3q_nobody");
    p->model->visible = true;
    co_await ctx._wait(0.2);
    {
        const vec2 view = p->cam->viewport_size();
        print_line("CAMNUM cam=" + str(p->cam->global_position()) + " fov=" + str(p->cam->fov) +
                   " keep_aspect=height projection=perspective viewport=" + str(view) + " visible_rect=" + str(view));
        const int head = sk ? sk->find_bone("Bip01 Head") : -1, lf = sk ? sk->find_bone("Bip01 L Foot") : -1;
        const float hy = head >= 0 ? sk->bone_world_position(head).y : 0.0f, fy = lf >= 0 ? sk->bone_world_position(lf).y : 0.0f;
        print_line("CAMNUM head_bone_y=" + str(r3(hy)) + " foot_bone_y=" + str(r3(fy)) + " span_m=" + str(r3(hy - fy)) +
                   " dist_cam_to_head=" + str(r3(head >= 0 ? glm::distance(p->cam->global_position(), sk->bone_world_position(head)) : 0.0f)) +
                   " dist_cam_to_player=" + str(r3(glm::distance(p->cam->global_position(), p->global_position()))) + " px_analytic=" +
                   str(float(snapped(Measure::_char_px_height(p), 0.1))) + " player_y=" + str(r3(p->global_position().y)) +
                   " sole_const=" + str(r3(p->sole_const)));
    }
    // UI census.
    {
        int labels = 0, images = 0, visited = 0;
        std::function<void(Object*)> walk = [&](Object* o) {
            // Beyond 80000 nodes the walk goes no deeper, which bounds its work. The limits of 14
            // below stop the printing only; counting goes on, so the totals include what is not
            // listed.
            if (++visited > 80000) return;
            if (auto* l = dynamic_cast<Label*>(o)) {
                if (labels++ < 14)
                    print_line(std::string("UINODE ") + l->class_name() + " path=" + stage::path_from(ctx.root.root_object(), l) +
                               " len=" + str(int(l->text.size())) + " text=" + l->text + " custom_font=" +
                               (l->font ? l->font->path() : std::string("null")) + " theme_font=null");
            } else if (auto* t = dynamic_cast<TextureRect*>(o)) {
                if (images++ < 14)
                    print_line(std::string("UINODE ") + t->class_name() + " path=" + stage::path_from(ctx.root.root_object(), t) +
                               " texture=" + (t->texture && !t->texture->path().empty() ? t->texture->path() : std::string("null")) +
                               " size=" + str(t->size()));
            }
            for (int i = 0; i < o->child_count(); ++i) walk(o->child(i));
        };
        walk(ctx.root.root_object());
        print_line("UINODE total Label=" + str(labels) + " TextureRect=" + str(images) + " visited=" + str(visited));
    }
    if (MeshInstance3D* mi = body_mesh(*p)) co_await body_studies(ctx, *p, mi);
    else print_line("EMITPROBE no m008_hipoly mesh found");
    // Idle against walk.
    if (p->poses.count("idle") && p->poses.count("walk") && sk) {
        const auto& idle = p->poses["idle"], &walk = p->poses["walk"];
        // Compares the middle frame of each clip: 30 frames give index 15.
        const auto& a = idle[idle.size() / 2], &bw = walk[walk.size() / 2];
        std::vector<std::pair<float, int>> ang;
        // Angle between two unit quaternions. The absolute value treats q and -q as the one
        // rotation they are, and the cap at 1 keeps rounding from giving acos a value outside its
        // range. A dot of 0.9659 gives 30 degrees.
        for (size_t b = 0; b < std::min(a.size(), bw.size()); ++b)
            ang.push_back({glm::degrees(2.0f * std::acos(std::min(1.0f, std::fabs(glm::dot(a[b], bw[b]))))), int(b)});
        // A copy is sorted for the ten largest, since ang itself is sorted the other way for the
        // median, which for an even count is the upper middle entry: index 2 of 4.
        auto top = ang;
        std::stable_sort(top.begin(), top.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
        std::string line = "IDLEVSWALK top10_deg ";
        for (size_t i = 0; i < std::min<size_t>(10, top.size()); ++i)
            line += sk->get_bone_name(top[i].second) + "=" + str(float(snapped(top[i].first, 0.1))) + " ";
        print_line(line);
        std::sort(ang.begin(), ang.end());
        print_line("IDLEVSWALK median_deg " + str(float(snapped(ang[ang.size() / 2].first, 0.1))) + " bones=" + str(int(ang.size())));
    }
    if (sk) {
        std::string list;
        int n = 0;
        for (int b = 0; b < sk->get_bone_count(); ++b) {
            const std::string& nm = sk->get_bone_name(b);
            if (nm.find("Finger") == std::string::npos && nm.find("Hand") == std::string::npos && nm.find("Thumb") == std::string::npos) continue;
            list += (n++ ? ", " : "") + str(b) + ":" + nm;
        }
        print_line("FINGERS " + str(n) + " bones -> [" + list + "]");
        for (const char* side : {"L", "R"}) {
            const int u = sk->find_bone(std::string("Bip01 ") + side + " UpperArm"), f = sk->find_bone(std::string("Bip01 ") + side + " Forearm"),
                      h = sk->find_bone(std::string("Bip01 ") + side + " Hand");
            if (u < 0 || f < 0 || h < 0) continue;
            const vec3 su(p->_bg_full(u)[3]), sf(p->_bg_full(f)[3]), sh(p->_bg_full(h)[3]);
            // Both directions run from shoulder towards hand, so a straight arm prints 0 and a
            // right-angled elbow 90; it is not the inner angle.
            const vec3 ud = glm::normalize(sf - su), fd = glm::normalize(sh - sf);
            print_line(std::string("ARM ") + side + " elbow_deg=" + str(float(snapped(glm::degrees(angle_between(ud, fd)), 0.1))) +
                       " upper_dir=" + str(ud) + " fore_dir=" + str(fd) + " upper_len=" + str(r3(glm::distance(su, sf))) +
                       " fore_len=" + str(r3(glm::distance(sf, sh))));
        }
    }
    // Draw cost with the sun's shadows on and off.
    {
        // st refers to the tree's live counters, so the second print shows new numbers after the
        // wait. The difference between the two lines gives roughly what the sun's shadows add.
        const TreeStats& st = ctx.tree()->stats;
        print_line("DRAWCALL shadow_on draw=" + str(long(st.draw_calls)) + " objects=" + str(long(st.objects)) + " vertices=" +
                   str(long(st.vertices)));
        if (auto* sun = dynamic_cast<DirectionalLight3D*>(run.world->find_child("Sun", true))) {
            sun->light.shadow = false;
            co_await ctx._wait(0.35);
            print_line("DRAWCALL shadow_off draw=" + str(long(st.draw_calls)) + " objects=" + str(long(st.objects)) +
                       " vertices=" + str(long(st.vertices)));
            sun->light.shadow = true;
            co_await ctx._wait(0.35);
        }
    }
    co_await ctx._wait(0.35);
    if (body) body->set_rotation_degrees(vec3(0, y0 - 22.0f, 0));
    co_await ctx._wait(0.35);
    co_await ctx._capture("hero3q_b");
    co_await ctx._wait(0.35);
    if (body) body->set_rotation_degrees(vec3(0, y0 - 58.0f, 0));
    co_await ctx._wait(0.35);
    co_await ctx._capture("hero3q_c");
    if (body) body->set_rotation_degrees(vec3(0, y0, 0));
}

// One stretch of the filmed run: the state, its length, and the ground speed per second, 0 for
// staying in place.
struct RigSeg { const char* state; float seconds, speed; };
constexpr RigSeg RIG_SEGS[5] = {{"idle", 0.5f, 0}, {"walk", 1.2f, 1.45f}, {"run", 0.9f, 4.1f}, {"attack", 0.8f, 0}, {"hit", 0.8f, 0}};

} // namespace

Task modes::hero3q(RunContext& ctx) { co_await hero3q_run(ctx, true, false); }
Task modes::hero3q_idle(RunContext& ctx) { co_await hero3q_run(ctx, false, false); }
Task modes::hero3q_aim(RunContext& ctx) { co_await hero3q_run(ctx, false, true); }

Task modes::emotes(RunContext& ctx) {
    for (int i = 0; i < 8; ++i) {
        G()->hero_index = i;
        PlayerRun run;
        co_await open_match(ctx, 0, "emote", 1.7, "emote", run);
        Player* p = run.player.get();
        if (!p) co_return;
        Node3D* legs[2] = {p->model->find<Node3D>("LegL", false), p->model->find<Node3D>("LegR", false)};
        // World box of a mesh, so a tilted or moved leg is measured as it stands. It reads the
        // mesh directly, which is why the leg loops test for one first.
        auto box_of = [](MeshInstance3D* mi) { return mi->mesh->aabb().transformed(mi->global_transform()); };
        // The ground prints run once, for the first hero. The second ray starts higher and ends
        // lower, so it can meet a surface above the start of the first. 999 stands for no hit.
        if (i == 0 && legs[0]) {
            const vec3 at = p->global_position();
            const SceneRayHit g = intersect_ray(at + vec3(0, 1.2f, 0), at - vec3(0, 6, 0), 0xffffffffu, {});
            print_line("GROUND hit=" + str(g.hit) + " y=" + str(g.hit ? r3(g.position.y) : 999.0f) + " player_y=" + str(r3(at.y)));
            print_line("PLYR on_floor=" + str(p->on_floor) + " slides=" + str(int(p->get_slide_contacts().size())));
            const SceneRayHit deep = intersect_ray(at + vec3(0, 3, 0), at - vec3(0, 12, 0), 0xffffffffu, {});
            if (deep.hit)
                print_line("DEEPHIT y=" + str(r3(deep.position.y)) + " normal=" + str(deep.normal) + " collider=" +
                           (deep.collider ? deep.collider->name() : std::string("null")));
            for (MeshInstance3D* mi : Measure::_mesh_instances(run.world)) {
                const Aabb b = box_of(mi);
                // Picks meshes wide both ways whose underside is within 3 of height 0: a 10 by 10
                // slab with its bottom at -0.5 is listed, a wall 10 long and 0.3 thick is not.
                if (b.size.x > 4 && b.size.z > 4 && b.position.y > -3 && b.position.y < 3)
                    print_line("FLOOR " + mi->name() + " top=" + str(stage::r2(b.end().y)) + " bot=" + str(stage::r2(b.position.y)));
            }
            for (Object* o : legs[0]->children())
                if (auto* mi = dynamic_cast<MeshInstance3D*>(o); mi && mi->mesh) {
                    const Aabb b = box_of(mi);
                    print_line("LEGMESH " + mi->name() + " bottom=" + str(r3(b.position.y)) + " top=" + str(r3(b.end().y)) + " w=" +
                               str(r3(b.size.x)) + " h=" + str(r3(b.size.y)) + " d=" + str(r3(b.size.z)));
                }
        }
        if (legs[0] && legs[1]) {
            // Lowest mesh point of each leg: left 0.05 and right 0.02 print diff 0.03, the left
            // one higher. A leg without meshes keeps 1e9.
            float low[2] = {1e9f, 1e9f};
            for (int k = 0; k < 2; ++k)
                for (Object* o : legs[k]->children())
                    if (auto* mi = dynamic_cast<MeshInstance3D*>(o); mi && mi->mesh) low[k] = std::min(low[k], box_of(mi).position.y);
            print_line("BOOTY " + str(i) + " left=" + str(r3(low[0])) + " right=" + str(r3(low[1])) + " diff=" +
                       str(r3(low[0] - low[1])) + " player_y=" + str(r3(p->global_position().y)));
        }
        co_await ctx._capture("emote_" + str(i));
        // The old match is removed and given 0.25 to leave before the next hero's opens, so the
        // two don't share the scene.
        if (Object* m = run.match.get()) m->queue_free();
        co_await ctx._wait(0.25);
    }
}

Task modes::rigtest(RunContext& ctx) {
    PlayerRun run;
    co_await open_match(ctx, 2, "city", 2.2, "city", run);
    if (!run.world) co_return;
    if (auto* m = dynamic_cast<Match*>(run.match.get()))
        if (CanvasLayer* l = m->hud_layer.get()) l->visible = false;
    Appearance a = Character::defaults();
    a.gender = 0; a.face = 2; a.hair = 1; a.outfit = 2; a.build = 2; a.height = 1; a.skin = 2; a.color = 2;
    auto* holder = run.world->add<Node3D>("RigHolder");
    holder->set_position(vec3(0.5f, Art::_island_h(0.5f, 0.5f), 0.5f));
    holder->set_rotation_degrees(vec3(0, 35, 0));
    auto* c = holder->add<Character>("Character");
    c->setup(a);
    auto* rig = run.world->add<AnimRig>("RigUnderTest");
    rig->setup(c);
    auto* cam = run.world->add<Camera3D>("RigCam");
    cam->fov = 42.0f;
    cam->near_z = 0.05f;
    cam->far_z = 400.0f;
    cam->make_current();
    const vec3 off(2.9f, 1.25f, 2.6f);
    // Recomputes from the holder's current place on each call, so calling it after a step makes
    // the camera follow at a fixed offset.
    auto place = [&] { cam->look_at_from_position(holder->global_position() + off, holder->global_position() + vec3(0, 0.92f, 0)); };
    place();
    co_await ctx._wait(0.4);
    const auto t0 = std::chrono::steady_clock::now();
    // Nothing is awaited inside the loop, so the time holds only the 2000 updates. They also
    // advance the rig by 32 seconds before filming. A total of 30000 microseconds prints 15.
    for (int i = 0; i < 2000; ++i) rig->update(0.016f, 1.45f);
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    print_line("RIGCOST_us_per_update " + str(us / 2000.0));
    int shot = 0;
    for (const RigSeg& seg : RIG_SEGS) {
        rig->set_state(seg.state);
        const int n = int(seg.seconds * 60.0f);
        for (int i = 0; i < n; ++i) {
            // The step is 1/60 whatever the real frame time, so slow captures don't change the
            // filmed motion.
            rig->update(1.0f / 60.0f, seg.speed);
            if (seg.speed > 0.01f) {
                // Forward is the holder's -z, flattened and normalised, so slopes don't change the
                // speed over ground: 1.45 a second is about 0.024 a step. The height is then
                // looked up again, which keeps the holder on the island's surface.
                const vec3 fwd = mat3(holder->global_transform()) * vec3(0, 0, -1);
                vec3 at = holder->position() + glm::normalize(vec3(fwd.x, 0, fwd.z)) * (seg.speed / 60.0f);
                at.y = Art::_island_h(at.x, at.z);
                holder->set_position(at);
            }
            place();
            // One picture in three steps, 20 for each second of rig time, so the walk's 72 steps
            // give 24. shot runs on across the states, so the names don't collide.
            if (i % 3 == 0) co_await ctx._capture(stage::fmt("rig_%03d", shot++));
        }
    }
    print_line("RIGFRAMES " + str(shot));
}

} // namespace game
