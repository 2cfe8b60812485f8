// Armour fitting capture modes: the chest measures of every hero body, the box-built carrier on
// all of them, the layered armour set alone and worn in a neutral stance from four sides, and
// the carrier on one body without measurements.
#include <algorithm>
#include <cmath>
#include "armour/armour_set.h"
#include "armour/body_frame.h"
#include "armour/chest_measure.h"
#include "armour/colours.h"
#include "armour/vest.h"
#include "armour/vest_body.h"
#include "art/art.h"
#include "diagnostics/modes.h"
#include "diagnostics/stage.h"
#include "platform/image.h"
#include "platform/render/primitives.h"
#include "platform/skeleton.h"
#include "platform/strfmt.h"
#include "shell/game.h"

namespace game {

using namespace plat;
using stage::r3;

namespace {

// The probe's neutral grey chest and the garment's fixed carrier colour.
constexpr vec4 kProbeGrey{0.29f, 0.29f, 0.29f, 1.0f};
constexpr vec4 kGarmentColour{0.13f, 0.15f, 0.19f, 1.0f};
// Index 0 is the left side. posed() counts on that order when it picks the sign of the sideways
// lean, as its lateral axis runs from the right hand to the left.
const char* kSides[2] = {"L", "R"};

// The pointer does not own the body, which hangs in the scene under the parent it was loaded into,
// so an entry is good for as long as that scene stands.
struct HeroBody {
    // Index in the hero table, not in the returned list, so a skipped row leaves a gap in the
    // vest8 line-up instead of shifting the bodies after it.
    int row = 0;
    std::string name;
    Node3D* body = nullptr;
};

// Every hero row whose body file is found, loaded under parent and dressed; a row without a
// file is skipped without a line.
std::vector<HeroBody> hero_bodies(Node3D* parent) {
    std::vector<HeroBody> out;
    const auto& heroes = G()->heroes;
    for (size_t i = 0; i < heroes.size(); ++i) {
        const std::string& name = heroes[i].rb;
        const std::string path = G()->rb_path(name);
        // Tested before load_scene is reached, because a missing file gets a FAIL line there and
        // this list is meant to pass over such rows silently.
        if (path.empty()) continue;
        Node3D* body = stage::load_scene(parent, path, "BODY");
        if (!body) continue;
        // Dressing comes before the entry is handed out, so the measures and captures that follow
        // work on the dressed body.
        G()->dress_rb(body, name);
        out.push_back({int(i), name, body});
    }
    return out;
}

// One named body, dressed or not, turned to face the cameras in front (-z); null when its file is
// missing (the FAIL line says so).
Node3D* turned_body(Node3D* parent, const std::string& name, bool dressed, const std::string& tag) {
    // The path goes in without a check for empty: the caller wants the FAIL line under its own
    // tag, unlike in hero_bodies.
    Node3D* body = stage::load_scene(parent, G()->rb_path(name), tag);
    if (!body) return nullptr;
    if (dressed) G()->dress_rb(body, name);
    body->set_rotation_degrees({0, 180, 0});
    return body;
}

// The lengths of the three basis columns are the scale along the local axes, with rotation
// cancelled out. A mirrored axis loses its sign: a column (-2, 0, 0) reads as 2.
vec3 scale_of(const mat4& m) { return {glm::length(vec3(m[0])), glm::length(vec3(m[1])), glm::length(vec3(m[2]))}; }

vec4 chest_of(const std::string& body) { return Art::table_chest(body).value_or(Art::FALLBACK_CHEST); }

// A chest that gave no width prints as -1, which no real width can be, so the line keeps its shape
// for whoever compares outputs.
std::string width_text(const std::optional<float>& w) { return str(w.value_or(-1.0f)); }

// Flat grey studio: background, white ambient light and one directional light from in front
// of the bodies (they face -z), above their right shoulder.
DirectionalLight3D* studio(Node3D* root, const vec4& background, float ambient, float sun_energy) {
    stage::env(root, background, vec3(1.0f), ambient);
    // The light is returned because posed() switches its shadow on and off later; the other modes
    // drop the pointer.
    return stage::sun(root, {-40, 150, 0}, sun_energy, vec3(1.0f), "Light");
}

// Relative path from one object to another, by names: ".." for each step up, then down.
std::string path_between(const Object* from, const Object* to) {
    // Example for two siblings Vest and Skel under P: up is Vest, P and so on to the root. Skel is
    // not in it and goes to down; P is found at index 1, which gives one ".." and then "/Skel", so
    // the result is "../Skel".
    if (!from || !to) return "";
    // The start object itself is entry 0, so the index of an ancestor in this list is the number
    // of steps up to it.
    std::vector<const Object*> up;
    for (const Object* o = from; o; o = o->parent()) up.push_back(o);
    std::vector<std::string> down;
    for (const Object* o = to; o; o = o->parent()) {
        auto it = std::find(up.begin(), up.end(), o);
        if (it == up.end()) {
            down.push_back(o->name());
            continue;
        }
        std::string s;
        for (auto k = up.begin(); k != it; ++k) s += s.empty() ? ".." : "/..";
        // Names were gathered from the target upwards, so they are written in reverse to read from
        // the shared ancestor down.
        for (auto d = down.rbegin(); d != down.rend(); ++d) s += (s.empty() ? "" : "/") + *d;
        // Nothing was added when both ends are the same object, and "." stands for that. An empty
        // result is kept for a null end or for two objects with no common ancestor.
        return s.empty() ? "." : s;
    }
    return "";
}

// The layered armour set in armour colour A of the chest, layer by layer; prints "<tag> vest ok"
// after each shoulder piece. Returns the whole-torso layer (null when it was not built).
SkinnedMeshInstance3D* armour_set_lines(Skeleton3D* sk, const MeshInstance3D* mi, const vec4& chest,
                                        const std::string& tag, const std::optional<float>& w) {
    const vec4 a = Art::armour_colour(chest);
    SkinnedMeshInstance3D* whole = nullptr;
    // Held in a named list for the whole loop: the test for the first layer below compares
    // addresses inside it.
    const auto layers = Art::armour_layer_specs(sk, mi);
    for (const Art::ArmourLayerSpec& kind : layers) {
        SkinnedMeshInstance3D* layer = Art::add_armour_layer(sk, mi, a, kind);
        // The whole-torso layer is recognised as the first spec by its address, so kind has to
        // stay a reference; a copy would never match. When that first layer fails to build, no
        // later one takes its place and the result stays null.
        if (!whole && layer && &kind == &layers[0]) whole = layer;
        // An empty tag turns the line off, which is how vestprobe builds the same set quietly.
        if (layer && kind.shoulder && !tag.empty()) print_line(tag + " vest ok chest=" + width_text(w));
    }
    return whole;
}

} // namespace

// ---------------------------------------------------------------- chestt

Task modes::chestt(RunContext& ctx) {
    Node3D* root = stage::scene(ctx, "ChestT");
    const std::vector<HeroBody> bodies = hero_bodies(root);
    co_await ctx._wait(0.4);
    for (const HeroBody& hb : bodies) {
        const Art::BodyParts parts = Art::find_body_parts(hb.body);
        Skeleton3D* sk = parts.skeleton;
        if (!sk) {
            print_line("CHESTT " + hb.name + " NO SKELETON");
            continue;
        }
        print_line("CHESTT " + hb.name + " bones=" + str(sk->get_bone_count()) + " meshes=" + str(int(parts.meshes.size())));
        // Looked up once per skeleton; a negative index means there is no such bone, and the
        // chest_world line is then left out while the mesh line and the chest statistics still
        // come.
        const int chest = sk->find_bone(Art::CHEST_BONE);
        for (MeshInstance3D* mi : parts.meshes) {
            std::vector<std::string> surfs;
            for (const Surface& s : mi->mesh->surfaces) surfs.push_back(s.name);
            // Skeleton and mesh scales are printed side by side because the two nodes have
            // transforms of their own, and the box size after them is in the mesh's local units,
            // before either scale.
            print_line("CHESTT " + hb.name + " mesh=" + mi->name() + " surf=" + stage::quoted(surfs) + " sk_scale=" +
                       str(scale_of(sk->global_transform())) + " mi_scale=" + str(scale_of(mi->global_transform())) +
                       " aabb=" + str(mi->mesh->aabb().size));
            if (chest >= 0) {
                // The fourth column of the pose is the bone's origin in skeleton space; to_global
                // then carries it into the world, so the two values differ by the skeleton's
                // placement and scale.
                const vec3 local(sk->get_bone_global_pose(chest)[3]);
                print_line("CHESTT " + hb.name + " chest_world=" + str(sk->to_global(local)) + " chest_local=" + str(local));
            }
            Art::chest_stats(hb.name + "/" + mi->name(), sk, mi);
        }
    }
}

// ---------------------------------------------------------------- vest8

Task modes::vest8(RunContext& ctx) {
    Node3D* root = stage::scene(ctx, "Vest8");
    const std::vector<HeroBody> bodies = hero_bodies(root);
    for (const HeroBody& hb : bodies) {
        // One unit per hero row: row 0 stands at x = -3.5 and row 7 at 3.5, which centres eight
        // rows on the camera's axis.
        hb.body->set_position({-3.5f + float(hb.row), 0.0f, 0.0f});
        hb.body->set_rotation_degrees({0, 180, 0});
    }
    studio(root, {0.5f, 0.52f, 0.55f, 1.0f}, 0.75f, 1.2f);
    stage::camera(root, 38.0f, {0, 1.1f, -9.4f}, {0, 1.02f, 0});
    co_await ctx._wait(0.4);
    // Taken before the first vest is attached, so the picture and the pixels read from it below
    // show the bodies without carriers.
    co_await ctx._capture("bodycol");
    // The picture is read back from the file the capture wrote; when it cannot be loaded the pixel
    // line is left out and the mode goes on.
    if (ImageRef img = Image::load_file(ctx.shots_dir() + "/bodycol.png")) {
        const int w = img->width(), h = img->height();
        // Three samples down the middle column: the centre, 40 pixels above the bottom edge, and
        // 66 percent of the way down. At a height of 720 those are rows 360, 680 and 475.
        print_line("BODYCOL loaded " + str(w) + "x" + str(h) + " centre=" + str(img->get_pixel(w / 2, h / 2)) +
                   " low=" + str(img->get_pixel(w / 2, h - 40)) + " mid_low=" + str(img->get_pixel(w / 2, int(h * 0.66))));
    }
    for (const HeroBody& hb : bodies) {
        const Art::BodyParts parts = Art::find_body_parts(hb.body);
        Skeleton3D* sk = parts.skeleton;
        if (!sk) {
            print_line("VEST8 " + hb.name + " NO SKELETON");
            continue;
        }
        // A body can have a skeleton and still no mesh, so the width is asked for only with a mesh
        // at hand; without one the vest is built with -1 as its width and a null mesh.
        const std::optional<float> w = parts.mesh ? Art::chest_width(sk, parts.mesh) : std::nullopt;
        const std::optional<vec4> table = Art::table_chest(hb.name);
        // A body outside the colour table still gets its vest, in a colour derived from the
        // fallback chest; the line tells that case apart in the log.
        if (!table) print_line("CHESTPIX " + hb.name + " NOT IN TABLE, using the fallback colour");
        auto vest = Art::build_vest(sk, Art::carrier_colour(table.value_or(Art::FALLBACK_CHEST)), w.value_or(-1.0f),
                                    parts.mesh);
        if (!vest) {
            print_line("VEST8 " + hb.name + " FAILED");
            continue;
        }
        // Ownership moves into the scene here and the local vest is empty afterwards, so the line
        // below reads the skeleton and not the vest.
        Art::attach_beside(sk, std::move(vest));
        print_line("VEST8 " + hb.name + " ok bones=" + str(sk->get_bone_count()));
    }
    co_await ctx._wait(0.3);
    co_await ctx._capture("vest8");
}

// ---------------------------------------------------------------- vestprobe

Task modes::vestprobe(RunContext& ctx) {
    Node3D* root = stage::scene(ctx, "VestProbe");
    Node3D* body = turned_body(root, "Police_Male_04", true, "VESTPROBE");
    if (!body) co_return;
    const Art::BodyParts parts = Art::find_body_parts(body);
    co_await ctx._wait(0.3);
    Skeleton3D* sk = parts.skeleton;
    Art::chest_width(sk, parts.mesh);
    Art::pad_profile(parts.mesh, 1.4f, 1.5f);
    if (sk) {
        const int l = sk->find_bone("Bip01 L UpperArm"), r = sk->find_bone("Bip01 R UpperArm");
        if (l >= 0 && r >= 0) {
            // The two figures agree when both joints have the same height and depth. Joints 0.3
            // apart in x and 0.4 in height give joints=0.5 but span_x=0.3.
            const vec3 a = stage::bone_pos(sk, l), b = stage::bone_pos(sk, r);
            print_line("SHOULDER joints=" + str(r3(glm::distance(a, b))) + " span_x=" + str(r3(std::fabs(a.x - b.x))));
        }
    }
    SkinnedMeshInstance3D* whole = sk ? armour_set_lines(sk, parts.mesh, kProbeGrey, "", std::nullopt) : nullptr;
    // Hidden once the layers have been built from it, so that the three probe pictures show the
    // armour without the body inside.
    if (parts.mesh) parts.mesh->visible = false;
    if (whole) {
        const Aabb box = whole->mesh->aabb();
        const mat4& gt = whole->global_transform();
        print_line("PROBE aabb_local=" + str(box.size) + " gt_basis=" + stage::str_m(mat4(mat3(gt))) +
                   " gt_origin=" + str(vec3(gt[3])));
        // Going through mat3 drops the translation, which leaves rotation and scale to compare
        // between the skeleton and the body node.
        print_line("PROBE bone_basis=" + stage::str_m(mat4(mat3(sk->global_transform()))) +
                   " body_basis=" + stage::str_m(mat4(mat3(body->global_transform()))));
        // Two opposite corners of the local box go through the full transform. With the half turn
        // the lower corner can land on the higher side, so x might run from 0.2 to -0.2; the
        // absolute value below turns that -0.4 into a span of 0.4.
        const vec3 lo(gt * vec4(box.position, 1)), hi(gt * vec4(box.end(), 1));
        print_line("PROBE world_span=" + str(glm::abs(hi - lo)));
    }
    studio(root, {0.5f, 0.52f, 0.55f, 1.0f}, 0.9f, 1.0f);
    Camera3D* cam = stage::camera(root, 40.0f, {0, 0.9f, -2.2f}, {0, 0.9f, 0});
    // The top view keeps some distance in z, since a camera looking straight down would have its
    // view direction parallel to the up axis and no defined roll.
    static const struct { const char* name; vec3 eye; } kViews[] = {
        {"front", {0, 0.9f, -2.2f}}, {"side", {2.2f, 0.9f, 0}}, {"top", {0, 2.6f, -1.2f}}};
    for (const auto& v : kViews) {
        cam->look_at_from_position(v.eye, {0, 0.9f, 0});
        co_await ctx._wait(0.2);
        co_await ctx._capture(std::string("probe_") + v.name);
    }
}

// ---------------------------------------------------------------- posed

Task modes::posed(RunContext& ctx) {
    Node3D* root = stage::scene(ctx, "Posed");
    Node3D* body = turned_body(root, "Police_Male_04", true, "POSED");
    if (!body) co_return;
    const Art::BodyParts parts = Art::find_body_parts(body);
    Skeleton3D* sk = parts.skeleton;
    // Everything after this point uses both pointers without another check, so the mode ends here
    // when either is null; the missing one shows as an empty name.
    if (!sk || !parts.mesh) {
        print_line("POSED FAIL skeleton=" + (sk ? sk->name() : std::string()) +
                   " mesh=" + (parts.mesh ? parts.mesh->name() : std::string()));
        co_return;
    }
    const std::optional<float> w = Art::chest_width(sk, parts.mesh);
    // The armour goes on before the arms are turned, so the pictures show how its skin follows the
    // bones into the stance.
    SkinnedMeshInstance3D* whole = armour_set_lines(sk, parts.mesh, chest_of("Police_Male_04"), "POSED", w);
    co_await ctx._wait(0.3);

    vec3 down(0, 0, -1), lat(0, 1, 0);
    const int head = sk->find_bone("Bip01 Head"), foot = sk->find_bone("Bip01 L Foot");
    const int lh = sk->find_bone("Bip01 L Hand"), rh = sk->find_bone("Bip01 R Hand");
    if (head >= 0 && foot >= 0 && lh >= 0 && rh >= 0) {
        // The body's own axes are read off its joints: head to left foot is down, right hand to
        // left hand is lateral. The printed dot product is near 0 when the two are square to each
        // other.
        down = glm::normalize(stage::bone_pos(sk, foot) - stage::bone_pos(sk, head));
        lat = glm::normalize(stage::bone_pos(sk, lh) - stage::bone_pos(sk, rh));
        print_line("POSED axes down=" + str(down) + " lat=" + str(lat) + " dot=" + str(glm::dot(down, lat)));
    }
    print_line("POSED axes down=" + str(down) + " lat=" + str(lat));
    for (int side = 0; side < 2; ++side) {
        const std::string s = kSides[side];
        const int ua = sk->find_bone("Bip01 " + s + " UpperArm"), fa = sk->find_bone("Bip01 " + s + " Forearm");
        if (ua < 0 || fa < 0) continue;
        const float sg = side == 0 ? 1.0f : -1.0f;
        // The arm hangs mostly down and leans slightly outwards. With down (0, -1, 0) and lat (1,
        // 0, 0) the left target is about (0.30, -0.95, 0), some 18 degrees off vertical, and the
        // right one mirrors it in x.
        const vec3 tgt = glm::normalize(down * 0.94f + lat * 0.3f * sg);
        const vec3 cur = stage::turn_bone_toward(sk, ua, fa, tgt);
        print_line("POSED " + s + " cur=" + str(stage::r3(cur)) + " tgt=" + str(tgt));
    }
    print_line("POSED neutral stance");
    co_await ctx._wait(0.2);

    auto* ground = root->add<MeshInstance3D>("Ground");
    ground->mesh = plane_mesh(vec2(30.0f));
    ground->material_override = Art::mat({0.42f, 0.43f, 0.42f, 1.0f}, 0.95f, 0.0f);
    DirectionalLight3D* light = studio(root, {0.5f, 0.52f, 0.55f, 1.0f}, 0.75f, 1.2f);
    const vec3 at(0, 0.98f, 0);
    Camera3D* cam = stage::camera(root, 40.0f, {0, 1.0f, -3.4f}, at);
    static const struct { const char* name; vec3 eye; } kViews[] = {{"front", {0, 1.0f, -3.4f}},
                                                                     {"threeq", {-2.4f, 1.05f, -2.4f}},
                                                                     {"side", {3.4f, 1.0f, 0}},
                                                                     {"back", {0, 1.0f, 3.4f}}};
    for (const auto& v : kViews) {
        cam->look_at_from_position(v.eye, at);
        co_await ctx._wait(0.25);
        co_await ctx._capture(std::string("posed_") + v.name);
    }
    // Back to the front view, so the two shadow pictures share a camera and differ in the light's
    // shadow setting alone.
    cam->look_at_from_position(kViews[0].eye, at);
    light->light.shadow = true;
    light->light.shadow_splits = 4;
    light->light.bias = 0.05f;
    print_line("SHADOW enabled=" + str(light->light.shadow) + " mode=parallel_" + str(light->light.shadow_splits) +
               "_splits bias=" + str(light->light.bias));
    print_line("CAST body=" + str(parts.mesh->cast_shadow) + " ground=" + str(ground->cast_shadow) +
               " vest=" + (whole ? str(whole->cast_shadow) : std::string("-1")));
    // The box sizes are in mesh space, without node scale, which matters when they are compared
    // with the scene's distances.
    print_line("CAST ground_faces=" + str(int(ground->mesh->surfaces.size())) + " body_aabb=" +
               str(parts.mesh->mesh->aabb().size) + " ground_aabb=" + str(ground->mesh->aabb().size));
    co_await ctx._wait(0.4);
    co_await ctx._capture("shadow_on");
    // Just the flag changes; splits and bias stay as set, and the wait is the same length as
    // before the first picture.
    light->light.shadow = false;
    co_await ctx._wait(0.4);
    co_await ctx._capture("shadow_off");
}

// ---------------------------------------------------------------- garment

Task modes::garment(RunContext& ctx) {
    Node3D* root = stage::scene(ctx, "Garment");
    // Undressed on purpose of the call: the body keeps the materials its file gives it, with the
    // garment in a fixed colour over it.
    Node3D* body = turned_body(root, "Male_Adult_20", false, "GARMENT");
    if (!body) co_return;
    co_await ctx._wait(0.35);
    Skeleton3D* sk = Art::find_body_parts(body).skeleton;
    print_line("GARMENT skeleton=" + str(sk != nullptr) + " bones=" + str(sk ? sk->get_bone_count() : -1));
    if (sk) {
        print_line("GARMENT chest=" + str(stage::bone_pos(sk, sk->find_bone(Art::CHEST_BONE))) +
                   " hips=" + str(stage::bone_pos(sk, sk->find_bone("Bip01 Pelvis"))));
        // Neither a width nor a mesh is passed, so this build runs on the defaults of build_vest.
        // A null result leaves out the vest lines, and the picture below is still taken.
        if (auto built = Art::build_vest(sk, kGarmentColour)) {
            SkinnedMeshInstance3D* vest = Art::attach_beside(sk, std::move(built));
            Object* parent = vest->parent();
            // The path is worked out from the tree, while resolves looks at the skeleton reference
            // the vest holds; the two can be checked against each other. A vest placed beside its
            // skeleton prints ".." and then the skeleton's name.
            print_line("GARMENT skelpath=" + path_between(vest, sk) + " resolves=" + str(vest->skeleton.get() == sk) +
                       " parent=" + parent->class_name() + " skelparent_kids=" + str(parent->child_count()));
            print_line("GARMENT plate added, surfaces=" + str(int(vest->mesh->surfaces.size())) + " aabb=" +
                       stage::str_aabb(vest->mesh->aabb()) + " chest_global=" + str(vest->global_position()));
        }
    }
    studio(root, {0.5f, 0.52f, 0.55f, 1.0f}, 0.75f, 1.2f);
    stage::camera(root, 32.0f, {0, 1.15f, -3.1f}, {0, 1.1f, 0});
    co_await ctx._capture("garment");
}

} // namespace game
