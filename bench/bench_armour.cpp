// Cost of fitting the full armour set to one hero body (chest width, chest colour, the four
// layers cut from the surface, the box-built carrier and the surface-fitted plate), then a
// frame with the eight hero bodies in view bare and in armour, and pictures of them from the
// front, the side and behind, standing and mid-walk, so the fit can be checked by eye.
// Run headless with SDL_VIDEODRIVER=offscreen; pictures land in the game's shots folder.
#include <fcntl.h>
#include <unistd.h>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>
#include "armour/armour_set.h"
#include "armour/body_frame.h"
#include "armour/chest_measure.h"
#include "armour/colours.h"
#include "armour/surface_plate.h"
#include "armour/vest.h"
#include "bench/frame_measure.h"
#include "characters/clip_poser.h"
#include "platform/animation.h"
#include "bench/pictures.h"
#include "platform/app.h"
#include "platform/assets.h"
#include "platform/gltf_loader.h"
#include "platform/os.h"
#include "platform/skeleton.h"
#include "platform/scene_tree.h"
#include "shell/heroes.h"

using namespace plat;
using namespace game;

namespace {

// The fitting prints its tagged lines; the timed runs send them nowhere.
struct Quiet {
    int saved = -1;
    Quiet() {
        std::fflush(stdout);
        saved = dup(1);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) { dup2(null, 1); close(null); }
    }
    ~Quiet() {
        std::fflush(stdout);
        if (saved >= 0) { dup2(saved, 1); close(saved); }
    }
};

std::unique_ptr<Node3D> load_body(const std::string& name) {
    const std::string rel = rb_path(name, [](const std::string& r) { return asset_exists(r); });
    if (rel.empty()) return nullptr;
    auto body = load_glb_cached(rel);
    if (body) body->set_rotation_degrees({0, 180, 0});
    return body;
}

enum Kit { kLayers = 1, kCarrier = 2, kPlate = 4, kAll = 7 };

// A body on the stage, with its skeleton and mesh found before anything was added beside them
// (the search takes the newest mesh object first, which would be a piece of armour).
struct StagedBody {
    Node3D* body = nullptr;
    std::string name;
    Art::BodyParts parts;
};

// The chosen pieces on one body, added beside its skeleton; returns what was added.
std::vector<Object*> fit(const StagedBody& b, int kit = kAll) {
    std::vector<Object*> added;
    const Art::BodyParts& parts = b.parts;
    const std::string& name = b.name;
    Skeleton3D* sk = parts.skeleton;
    if (!sk || !parts.mesh) return added;
    auto keep = [&](Object* o) { if (o) added.push_back(o); };
    const std::optional<float> w = Art::chest_width(sk, parts.mesh);
    Art::chest_colour(sk, parts.mesh);
    const vec4 chest = Art::table_chest(name).value_or(Art::FALLBACK_CHEST);
    if (kit & kLayers) {
        const Art::ArmourSet set = Art::build_armour_set(sk, parts.mesh, chest);
        for (Object* o : {(Object*)set.whole, (Object*)set.band, (Object*)set.shoulders[0], (Object*)set.shoulders[1]}) keep(o);
    }
    if (kit & kCarrier) keep(Art::attach_beside(sk, Art::build_vest(sk, Art::carrier_colour(chest), w.value_or(-1.0f), parts.mesh)));
    const int cb = sk->find_bone(Art::CHEST_BONE);
    const auto c = Art::bone_vertex_position(sk, Art::body_frame(sk, parts.mesh), Art::CHEST_BONE);
    if ((kit & kPlate) && c) {
        auto quads = Art::plate_from_surface(sk, parts.mesh, sk->get_bone_global_pose(cb), *c, 0.15f, c->z + 0.12f, c->z - 0.1f);
        if (!quads.empty()) keep(Art::attach_beside(sk, Art::quad_mesh(*sk, quads, Art::carrier_grey(chest), cb)));
    }
    return added;
}

void measure() {
    const std::vector<HeroRow> heroes = make_hero_table();
    double total_ms = 0.0, worst_ms = 0.0;
    int fits = 0, pieces = 0;
    const int reps = 20;
    for (const HeroRow& h : heroes) {
        for (int r = 0; r < reps; ++r) {
            auto body = load_body(h.rb);
            if (!body) break;
            double t0 = SceneTree::now_ms();
            int built = 0;
            {
                Quiet q;
                built = int(fit({body.get(), h.rb, Art::find_body_parts(body.get())}).size());
            }
            const double ms = SceneTree::now_ms() - t0;
            if (r > 0) {   // the first run pays for cold caches
                total_ms += ms;
                worst_ms = std::max(worst_ms, ms);
                ++fits;
            }
            pieces = built;
        }
    }
    if (fits == 0) {
        std::printf("BENCH armour_fit no hero body found\n");
        return;
    }
    std::printf("BENCH armour_fit_ms=%.3f (target <= 5) worst=%.3f bodies=%zu pieces=%d\n", total_ms / fits, worst_ms,
                heroes.size(), pieces);
}

// The frame with the eight bodies in view: bare, each in the carrier (the carrier line-up's
// own frame) and each in the four layers and the carrier, timed in alternating rounds. The
// fastest round of each counts (wall time, and the game thread's and the rasteriser's CPU
// time apart): other work on a shared machine only ever slows a round down.
void time_line(App& app, const std::vector<StagedBody>& bodies, const std::string& tag) {
    struct Config {
        const char* name;
        int kit;
        const char* target;
        std::vector<Node3D*> pieces{};
        double ms = 1e9, cpu_ms = 1e9, gl_cpu_ms = 1e9, raster_cpu_ms = 1e9;
        TreeStats stats{};
    };
    Config configs[] = {{"bodies", 0, ""}, {"armour", kCarrier, " (target >= 60)"}, {"layered", kLayers | kCarrier, ""}};
    {
        Quiet q;
        for (Config& c : configs)
            for (const StagedBody& b : bodies)
                if (c.kit)
                    for (Object* o : fit(b, c.kit)) c.pieces.push_back(static_cast<Node3D*>(o));
    }
    for (int round = 0; round < 5; ++round)
        for (Config& c : configs) {
            for (const Config& other : configs)
                for (Node3D* p : other.pieces) p->visible = &other == &c;
            const bench::FrameCost f = bench::time_frames(app, 20);
            if (f.ms < c.ms) {
                c.ms = f.ms;
                c.stats = app.tree().stats;
            }
            c.cpu_ms = std::min(c.cpu_ms, f.cpu_ms);
            c.gl_cpu_ms = std::min(c.gl_cpu_ms, f.gl_cpu_ms);
            c.raster_cpu_ms = std::min(c.raster_cpu_ms, f.raster_cpu_ms);
        }
    for (const Config& c : configs)
        std::printf("BENCH %s%s_frame_fps=%.1f%s frame_ms=%.2f cpu_ms=%.2f gl_cpu_ms=%.2f raster_cpu_ms=%.2f bodies=%zu "
                    "draw_calls=%llu prims=%llu over_bodies_ms=%.2f over_bodies_cpu_ms=%.2f\n",
                    c.name, tag.c_str(), 1000.0 / c.ms, tag.empty() ? c.target : "", c.ms, c.cpu_ms, c.gl_cpu_ms, c.raster_cpu_ms,
                    bodies.size(), (unsigned long long)c.stats.draw_calls, (unsigned long long)c.stats.primitives,
                    c.ms - configs[0].ms, c.cpu_ms - configs[0].cpu_ms);
    for (Config& c : configs)
        for (Node3D* p : c.pieces) p->parent()->remove_child(p);
}

// The walk clip baked onto one body and posed at a stride, so the armour can be seen mid-walk.
bool pose_mid_walk(Skeleton3D* sk) {
    auto clip = load_glb_cached("assets/anim/m_walk_neutral.glb");
    AnimationPlayer* player = clip ? clip->find<AnimationPlayer>("AnimationPlayer") : nullptr;
    if (!player) return false;
    ClipPoser cp;
    cp.knee_limit = 0.65f;
    BakedClip baked;
    {
        Quiet q;
        baked = cp.bake(player, sk, 20);
    }
    if (baked.poses.size() < 10) return false;
    cp.apply(sk, baked.poses[5], ClipPoser::rest_origins(*sk), baked.roots[5]);
    return true;
}

int render(const std::string& dir) {
    App app;
    if (!bench::open_picture_window(app)) return 1;
    make_dirs(dir);
    Object* world = app.tree().root()->add<Node3D>("ArmourWorld");
    auto* env = world->add<WorldEnvironment>("WorldEnv");
    env->env.background = vec4(0.55f, 0.58f, 0.62f, 1);
    env->env.ambient_color = vec3(1.0f);
    env->env.ambient_energy = 0.75f;
    // From in front of the bodies (they face -z), above their right shoulder; no shadows at
    // first, as in the carrier line-up's own capture.
    auto* sun = world->add<DirectionalLight3D>("Sun");
    sun->set_rotation_degrees(vec3(-40, 150, 0));
    sun->light.energy = 1.2f;
    std::vector<StagedBody> bodies;
    const std::vector<HeroRow> heroes = make_hero_table();
    for (size_t i = 0; i < heroes.size(); ++i) {
        auto body = load_body(heroes[i].rb);
        if (!body) continue;
        body->set_position(vec3(-3.5f + float(i), 0, 0));
        Node3D* placed = world->add_child(std::move(body));
        bodies.push_back({placed, heroes[i].rb, Art::find_body_parts(placed)});
    }
    if (bodies.empty()) {
        std::printf("BENCH armour frame: no hero body found\n");
        return 1;
    }
    auto* cam = world->add<Camera3D>("Camera");
    cam->fov = 38;
    const vec3 line_eye(0, 1.1f, -9.4f), line_at(0, 1.02f, 0);
    cam->look_at_from_position(line_eye, line_at);
    cam->make_current();
    time_line(app, bodies, "");
    sun->light.shadow = true;
    time_line(app, bodies, "_shadowed");

    // One kit at a time so each shows by itself, then the layers and the carrier together on
    // a body mid-walk.
    const struct { const char* name; int kit; } kits[] = {
        {"layers", kLayers}, {"carrier", kCarrier}, {"plate", kPlate}, {"walk", kLayers | kCarrier}};
    const struct { const char* name; vec3 eye; } views[] = {{"front", {0, 1.1f, -3.0f}},
                                                             {"threeq", {-2.1f, 1.2f, -2.1f}},
                                                             {"side", {3.0f, 1.1f, 0}},
                                                             {"back", {0, 1.1f, 3.0f}}};
    // Close views of one body (the fourth, the broadest) standing alone.
    const size_t alone = std::min<size_t>(3, bodies.size() - 1);
    bool ok = true;
    for (const auto& k : kits) {
        std::vector<Object*> pieces;
        {
            Quiet q;
            for (const StagedBody& b : bodies)
                for (Object* o : fit(b, k.kit)) pieces.push_back(o);
        }
        const bool walk = std::string(k.name) == "walk";
        Skeleton3D* sk = bodies[alone].parts.skeleton;
        if (walk && !pose_mid_walk(sk)) {
            std::printf("BENCH walk clip missing; no mid-walk pictures\n");
            ok = false;
        } else {
            cam->look_at_from_position(line_eye, line_at);
            if (!walk) ok = bench::shoot(app, dir + "/bench_armour_" + k.name + "_line.png") && ok;
            const vec3 at = bodies[alone].body->position();
            for (size_t i = 0; i < bodies.size(); ++i) bodies[i].body->visible = i == alone;
            for (const auto& v : views) {
                cam->look_at_from_position(at + v.eye, at + vec3(0, 1.05f, 0));
                ok = bench::shoot(app, dir + "/bench_armour_" + k.name + "_" + v.name + ".png") && ok;
            }
            for (auto& b : bodies) b.body->visible = true;
        }
        if (sk) sk->reset_bone_poses();
        for (Object* o : pieces) o->parent()->remove_child(o);
    }
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    bench::start_headless();
    measure();
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--no-pictures") return 0;
    return render(std::string(ZIVRA_DEFAULT_GAME_DIR) + "/shots");
}
