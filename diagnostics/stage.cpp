/*
 * Builds small test scenes for the capture modes and gives them measuring and text helpers.
 * Builders attach what they make to a parent node and return a plain pointer for further setup.
 * Asset loaders print a tagged FAIL line and return null, or a ClipScene without a node, so
 * callers test the result before going on. The match helpers are tasks that write their result
 * through an out pointer after the wait, so it is read only once the task has been awaited.
 */
#include "diagnostics/stage.h"
#include <cstdarg>
#include <cstdio>
#include <deque>
#include "armour/chest_measure.h"
#include "art/art.h"
#include "battle/match.h"
#include "battle/player.h"
#include "diagnostics/measure.h"
#include "platform/animation.h"
#include "platform/assets.h"
#include "platform/gltf_loader.h"
#include "platform/image.h"
#include "platform/render/material.h"
#include "platform/render/primitives.h"
#include "platform/skeleton.h"
#include "platform/texture.h"
#include "shell/game.h"

namespace game::stage {

using namespace plat;

Node3D* scene(RunContext& ctx, const std::string& name) { return ctx.add<Node3D>(name); }

DirectionalLight3D* sun(Node3D* parent, const vec3& rot_deg, float energy, const vec3& color, const std::string& name) {
    auto* l = parent->add<DirectionalLight3D>(name);
    l->set_rotation_degrees(rot_deg);
    l->light.energy = energy;
    l->light.color = color;
    return l;
}

void near_shadows(DirectionalLight3D* l) {
    l->light.shadow = true;
    l->light.shadow_splits = 2;
    l->light.max_distance = 20.0f;
    l->light.shadow_color = {0.3f, 0.32f, 0.4f, 1.0f};
    l->light.normal_bias = 1.2f;
}

WorldEnvironment* env(Node3D* parent, const vec4& background, const vec3& ambient, float ambient_energy,
                      const std::string& name) {
    auto* e = parent->add<WorldEnvironment>(name);
    e->env.background = background;
    e->env.ambient_color = ambient;
    e->env.ambient_energy = ambient_energy;
    return e;
}

Camera3D* camera(Node3D* parent, float fov, const vec3& eye, const vec3& target, float far_z, const std::string& name) {
    auto* c = parent->add<Camera3D>(name);
    c->fov = fov;
    c->far_z = far_z;
    c->look_at_from_position(eye, target);
    c->make_current();
    return c;
}

MeshInstance3D* tiled_floor(Node3D* parent, float size, const vec4& tile, const vec4& line, float roughness,
                            const std::string& name) {
    auto img = std::make_shared<Image>(64, 64, 4);
    // Lines cover the first 2 of 64 pixels on two edges, so on a 1 m tile each is about 3 cm wide.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) img->set_pixel(x, y, (x < 2 || y < 2) ? line : tile);
    auto mat = std::make_shared<StandardMaterial>();
    mat->albedo_texture = Texture::from_image(img, true, true, true);
    if (mat->albedo_texture) mat->albedo_texture->srgb = true;
    // The plane is size units wide and its texture repeats size times, so a tile stays 1 m: a
    // floor of 40 shows 40 by 40 tiles.
    mat->uv_scale = vec2(size);
    mat->roughness = roughness;
    auto* g = parent->add<MeshInstance3D>(name);
    g->mesh = plane_mesh(vec2(size));
    g->material_override = mat;
    return g;
}

Node3D* hero_figure(Node3D* parent, const HeroRow& h, const vec3& pos) {
    Node3D* f = parent->add_child(Art::build_hero(h, true, G()->has_item("skin_rifle")));
    f->set_position(pos);
    return f;
}

std::string first_body() {
    const auto& hs = G()->heroes;
    return hs.empty() ? std::string("Male_Adult_20") : hs[0].rb;
}

Node3D* load_scene(Node3D* parent, const std::string& rel, const std::string& tag) {
    if (rel.empty() || !asset_exists(rel)) {
        print_line(tag + " FAIL missing file " + (rel.empty() ? std::string("(no path)") : rel));
        return nullptr;
    }
    auto u = load_glb_cached(rel);
    if (!u) {
        print_line(tag + " FAIL unreadable file " + rel);
        return nullptr;
    }
    return parent->add_child(std::move(u));
}

Skeleton3D* load_body(Node3D* parent, const std::string& name, const std::string& tag, Node3D** body_out) {
    Node3D* body = load_scene(parent, G()->rb_path(name), tag);
    // Written before the checks, so a caller gets the body even when it has no skeleton and null
    // is returned; that body stays under parent.
    if (body_out) *body_out = body;
    if (!body) return nullptr;
    G()->dress_rb(body, name);
    Skeleton3D* sk = dfs_last<Skeleton3D>(body);
    if (!sk || sk->get_bone_count() == 0) {
        print_line(tag + " FAIL body " + name + " has no skeleton");
        return nullptr;
    }
    return sk;
}

Task demo_match(RunContext& ctx, int map, const std::string& demo, double settle_s, const std::string& then,
                Ref<Match>* out) {
    G()->selected_map = map;
    auto match = std::make_unique<Match>();
    match->demo_mode = demo;
    // Held as a Ref because the match can go away during the wait; an empty m skips the rename and
    // still reaches *out.
    Ref<Match> m = ctx.open(std::move(match));
    co_await ctx._wait(settle_s);
    if (m) m->demo_mode = then;
    *out = m;
}

Task island_match(RunContext& ctx, double settle_s, Ref<Match>* out) {
    co_await demo_match(ctx, 2, "city", settle_s, "pose", out);
}

bool park_player_for_lineup(Match& m) {
    Player* p = m.player.get();
    if (!p) return false;
    const float x = -84.572334f, z = 30.781813f;
    p->set_global_position({x, Art::_island_h(x, z) + 0.5f, z});
    p->vel = vec3(0.0f);
    p->move_input = vec2(0.0f);
    if (p->model) p->model->visible = false;
    return true;
}

bool has_surface(const MeshInstance3D* mi, int s, const std::string& tag) {
    // A null instance or one without a mesh counts as zero surfaces, so any s then fails, as in
    // missing surface 0 of 0.
    const int n = mi && mi->mesh ? int(mi->mesh->surfaces.size()) : 0;
    if (s >= 0 && s < n) return true;
    print_line(tag + " missing surface " + str(s) + " of " + str(n));
    return false;
}

vec3 bone_pos(const Skeleton3D* sk, int b) { return b >= 0 ? vec3(sk->get_bone_global_pose(b)[3]) : vec3(0.0f); }

int last_bone_with(const Skeleton3D* sk, const std::string& key, bool no_finger) {
    int found = -1;
    for (int b = 0; b < sk->get_bone_count(); ++b) {
        const std::string& n = sk->get_bone_name(b);
        if (n.find(key) != std::string::npos && (!no_finger || n.find("Finger") == std::string::npos)) found = b;
    }
    return found;
}

// The plat qualifier is needed: the bare name would find this function first and call itself
// without end.
quat rotation_of(const mat4& m) { return plat::rotation_of(m); }

vec3 turn_bone_toward(Skeleton3D* sk, int bone, int toward, const vec3& target) {
    const mat4 g = sk->get_bone_global_pose(bone);
    // Needs the two bones at different positions, since a zero vector has no direction to
    // normalize.
    const vec3 cur = glm::normalize(bone_pos(sk, toward) - vec3(g[3]));
    // The turn is multiplied on the left, so it acts in skeleton space and the bone's own rotation
    // and scale are kept beneath it. With cur (1, 0, 0) and target (0, 1, 0) it is a quarter turn
    // about z.
    mat4 xf(glm::mat3_cast(Art::q_between(cur, target)) * mat3(g));
    // Widening a mat3 leaves a zero translation; without this the bone would jump to the
    // skeleton's origin.
    xf[3] = g[3];
    Measure::_pose_bone_global(sk, bone, xf);
    return cur;
}

std::string ClipScene::first_anim() const {
    auto l = player ? player->get_animation_list() : std::vector<std::string>{};
    return l.empty() ? std::string() : l.front();
}

ClipScene load_clip(Node3D* parent, const std::string& clip, const std::string& tag) {
    ClipScene c;
    c.node = load_scene(parent, "assets/anim/" + clip + ".glb", tag);
    if (!c.node) return c;
    bfs(c.node, [&](Object* o) {
        if (auto* ap = dynamic_cast<AnimationPlayer*>(o)) { c.player = ap; return; }
        auto* n = dynamic_cast<Node3D*>(o);
        if (!n) return;
        // Breadth first order means a parent's rest is stored before its children ask for it. A
        // root at the origin, a child 1.0 up and its child 0.5 further give heights of 0, 1.0 and
        // 1.5. Parents are found by name, so repeated names share the latest entry.
        mat4 pr(1.0f);
        if (n != c.node && n->parent()) {
            auto it = c.rest.find(n->parent()->name());
            if (it != c.rest.end()) pr = it->second;
        }
        c.objs[n->name()] = n;
        c.rest[n->name()] = pr * n->transform();
    });
    if (!c.player || c.first_anim().empty()) print_line(tag + " FAIL clip " + clip + " has no animation");
    return c;
}

void seek_clip(ClipScene& c, float frac) {
    if (!c.player) return;
    // Started only when nothing is playing, so repeated seeks do not restart the clip.
    if (c.player->current_animation().empty() || !c.player->is_playing()) c.player->play(c.first_anim());
    c.player->seek(c.player->length(c.first_anim()) * frac, true);
}

void bfs(Object* o, const std::function<void(Object*)>& fn) {
    std::deque<Object*> q;
    if (o) q.push_back(o);
    while (!q.empty()) {
        Object* n = q.front();
        q.pop_front();
        fn(n);
        // Children are read after fn has run, so children it adds to n are visited too, and it
        // must not free n.
        for (int i = 0; i < n->child_count(); ++i) q.push_back(n->child(i));
    }
}

std::string path_from(const Object* root, const Object* n) {
    if (!n) return "NONE";
    if (n == root) return ".";
    std::vector<std::string> parts;
    // Collects names upward, then joins them in reverse. If root is not above n, the walk ends at
    // the topmost object and the path starts there.
    for (const Object* o = n; o && o != root; o = o->parent()) parts.push_back(o->name());
    std::string s;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) s += (s.empty() ? "" : "/") + *it;
    return s;
}

std::string quoted(const std::vector<std::string>& xs) {
    std::string s = "[";
    for (size_t i = 0; i < xs.size(); ++i) s += (i ? ", \"" : "\"") + xs[i] + "\"";
    return s + "]";
}

std::string fmt(const char* format, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, format);
    // Output is cut at 511 characters, leaving room for the terminating null.
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    return buf;
}

std::string str_aabb(const Aabb& b) { return "[position " + str(b.position) + ", size " + str(b.size) + "]"; }
std::string str_q(const quat& q) { return str(vec4(q.x, q.y, q.z, q.w)); }
std::string str_m(const mat4& m) { return str(m); }

} // namespace game::stage
