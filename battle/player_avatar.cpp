// The player's avatar body: loading and dressing, the face image, the skeleton, the baked
// motion clips, the rifle socket and the measuring lines printed as it is set up.
#include <algorithm>
#include <cctype>
#include "battle/player.h"
#include "characters/character.h"
#include "characters/clip_poser.h"
#include "platform/animation.h"
#include "platform/assets.h"
#include "platform/gltf_loader.h"
#include "platform/scene_tree.h"
#include "platform/skeleton.h"
#include "platform/strfmt.h"
#include "shell/game.h"

namespace game {

using namespace plat;

namespace {

// Depth-first search that tests the node itself before its children, so the match nearest the
// start of the tree wins; a null node or a tree with no match gives null.
template <class T> T* first_of(Object* o) {
    if (!o) return nullptr;
    if (auto* t = dynamic_cast<T*>(o)) return t;
    for (int i = 0; i < o->child_count(); ++i)
        if (T* t = first_of<T>(o->child(i))) return t;
    return nullptr;
}

// Unlike first_of it keeps descending below a match, so a mesh nested under another mesh is
// visited too, parent first.
template <class T, class F> void each_of(Object* o, const F& f) {
    if (!o) return;
    if (auto* t = dynamic_cast<T*>(o)) f(t);
    for (int i = 0; i < o->child_count(); ++i) each_of<T>(o->child(i), f);
}

std::string lower(std::string s) {
    // The cast matters: std::tolower is undefined for a negative char, which a non-ASCII byte can
    // be.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Column 3 of a glm matrix holds the translation.
vec3 origin_of(const mat4& m) { return vec3(m[3]); }

// Climbs from o and puts each name in front, so B under A under top gives "A/B". The name of top
// is left out; if top is not an ancestor the climb ends at the root.
std::string path_below(const Object* top, const Object* o) {
    std::string p;
    for (const Object* c = o; c && c != top; c = c->parent()) p = c->name() + (p.empty() ? "" : "/" + p);
    return p;
}

// state is the key into poses and its sister maps. stride is the ground speed at which _clip_anim
// plays the clip at rate 1: walking at 3.615 with stride 1.8075 gives rate 2. A stride of 0.2 or
// less leaves the rate at 1, as for idle.
struct ClipSource { const char* state; const char* file; float stride; };
constexpr ClipSource CLIPS[] = {
    {"idle", "m_idle_neutral_01", 0.0f},
    {"walk", "m_walk_neutral", 1.8075f},
    {"run", "m_run_neutral", 1.8075f},
};

} // namespace

// Called from _build_figure once model and ch are set. Without a body file it returns early and
// the procedural human stays visible; with a body but no skeleton it returns before the poser is
// made, and _clip_anim then does nothing.
void Player::_build_avatar_body() {
    Node3D* m = model.get();
    const std::string path = (!hero.rb.empty() && G()) ? G()->rb_path(hero.rb) : std::string();
    std::unique_ptr<Node3D> body = path.empty() ? nullptr : load_glb_cached(path);
    if (!body) {
        print_line("RBODY missing body for " + (hero.id.empty() ? std::string("?") : hero.id));
        return;
    }
    if (G()) G()->dress_rb(body.get(), hero.rb);
    // Queued instead of called, because rbody, pskel and the bone indices are not set until
    // further down.
    if (slim_shoulders)
        if (SceneTree* t = SceneTree::current()) t->call_deferred([this] { _slim_shoulders_now(); }, this);
    body->set_rotation_degrees(vec3(0, 180, 0));
    // _build_figure has already run Art::no_shadow over the figure, before this body joined it, so
    // these meshes can cast the shadow.
    each_of<MeshInstance3D>(body.get(), [](MeshInstance3D* mi) { mi->cast_shadow = true; });
    // The move empties body; from here on the figure owns the node and b is a plain pointer to it.
    Node3D* b = m->add_child(std::move(body));
    rbody = b;
    _apply_head_face();
    // Hidden, not removed: the aim calibration and the air and landing poses still work on its
    // limbs.
    if (Character* c = ch.get()) c->visible = false;

    Skeleton3D* sk = first_of<Skeleton3D>(b);
    if (!sk) return;
    pskel = sk;
    skel = sk;
    _find_avatar_bones(sk);
    // The poser must exist before _bake_clips, which uses it unchecked. porigins is kept because
    // _clip_anim passes it back with each frame it applies.
    cpos = std::make_unique<ClipPoser>();
    cpos->mirror_left = false;
    cpos->knee_limit = 0.65f;
    porigins = ClipPoser::rest_origins(*sk);
    _bake_clips(sk);

    // Feet above the sole, both taken in the figure's frame.
    float mesh_low = 1e9f;
    each_of<SkinnedMeshInstance3D>(b, [&](SkinnedMeshInstance3D* mi) {
        if (!mi->mesh) return;
        const Aabb box = mi->mesh->aabb().transformed(mi->global_transform());
        mesh_low = std::min(mesh_low, box.position.y);
    });
    float foot_low = 1e9f;
    for (const char* bn : {"Bip01 L Foot", "Bip01 R Foot"})
        if (int i = sk->find_bone(bn); i >= 0) foot_low = std::min(foot_low, sk->bone_world_position(i).y);
    // Height of the lower foot bone above the lowest mesh point: a bone at 0.10 over a mesh bottom
    // at 0.02 gives 0.08. _ground_body adds it to the floor height, since it places the bone and
    // not the sole. If no mesh or no foot bone was found, a start value of 1e9 remains and
    // sole_const keeps its earlier value.
    if (mesh_low < 1e8f && foot_low < 1e8f) sole_const = foot_low - mesh_low;
    print_line("CLIPS body=" + hero.rb + " clips=" + str(int(poses.size())) + " sole_const=" + str(sole_const));

    auto* sock = sk->add<BoneAttachment3D>("GunSocket", "Bip01 Spine1");
    sock->follow();
    gun_socket = sock;
    _measure_avatar_body(sk);
}

// A clip whose file is missing or whose bake is empty gets no entry in the maps; _clip_anim then
// falls back to idle, and leaves the body alone if idle is missing as well.
void Player::_bake_clips(Skeleton3D* sk) {
    for (const ClipSource& src : CLIPS) {
        const std::string rel = std::string("assets/anim/") + src.file + ".glb";
        if (!asset_exists(rel)) continue;
        std::unique_ptr<Node3D> scene = load_glb_cached(rel);
        if (!scene) continue;
        Node3D* clip = add_child(std::move(scene));
        if (auto* ap = first_of<AnimationPlayer>(clip)) {
            BakedClip baked = cpos->bake(ap, sk, 20);
            if (!baked.poses.empty()) {
                // The four maps are filled together, so a state found in poses also has its root
                // offsets, length and stride.
                poses[src.state] = std::move(baked.poses);
                proots[src.state] = std::move(baked.roots);
                pclip_len[src.state] = baked.length;
                pstride[src.state] = src.stride;
            }
        }
        remove_child(clip);   // freed here: only its baked frames stay
    }
}

// Needs rbody, so it runs after the body is attached. It looks for the head by material name,
// ignoring case, and swaps the colour texture there.
void Player::_apply_head_face() {
    Node3D* b = rbody.get();
    const char* face_path = "assets/head_face.jpg";
    if (!b || !asset_exists(face_path)) return;
    TextureRef face = load_texture(face_path, true, false, true);
    int applied = 0;
    each_of<MeshInstance3D>(b, [&](MeshInstance3D* mi) {
        if (!mi->mesh) return;
        bool copied = false;
        for (size_t i = 0; i < mi->mesh->surfaces.size(); ++i) {
            auto std_mat = std::dynamic_pointer_cast<StandardMaterial>(mi->mesh->surfaces[i].material);
            if (!std_mat) continue;
            print_line("HEADFACE surface " + str(int(i)) + " name=" + std_mat->name);
            // Tested after the print, so the surface names are still listed when the texture fails
            // to load.
            if (!face || lower(std_mat->name).find("head") == std::string::npos) continue;
            print_line("HEADFACE mat spec before metallic_specular=" + str(std_mat->specular) +
                       " roughness=" + str(std_mat->roughness) + " metallic=" + str(std_mat->metallic) +
                       " emission=" + str(std_mat->emission) + " emission_energy=" + str(std_mat->emission_energy) +
                       " flags_unshaded=" + str(std_mat->unshaded));
            // The material may be in use elsewhere; duplicating it keeps the new face on this body
            // and carries over its other settings.
            auto copy = std_mat->duplicate();
            copy->albedo_texture = face;
            // The mesh may be shared with other bodies of the same file: change our own copy.
            if (!copied) {
                mi->mesh = std::make_shared<Mesh>(*mi->mesh);
                // One mesh copy per instance is enough: a second head surface is written into the
                // copy made for the first.
                copied = true;
            }
            mi->mesh->surfaces[i].material = copy;
            print_line("HEADSPEC up-specular shader v2 applied to surface " + str(int(i)));
            ++applied;
        }
    });
    const std::string tex = face && face->width() > 0 ? str(face->width()) + "x" + str(face->height()) : "null";
    print_line("HEADFACE applied to " + str(applied) + " surface(s), tex=" + tex);
}

// Prints measurements and changes nothing on the player or the skeleton.
void Player::_measure_avatar_body(Skeleton3D* sk) {
    const int n = sk->get_bone_count();
    // Arm bones.
    {
        int count = 0;
        std::string sample;
        for (int i = 0; i < n; ++i) {
            const std::string nm = lower(sk->get_bone_name(i));
            bool arm = false;
            for (const char* k : {"finger", "hand", "upperarm", "forearm", "clavicle"})
                arm = arm || nm.find(k) != std::string::npos;
            if (!arm) continue;
            // The sample stops at 12 bones while count goes on to the full number.
            if (count < 12) sample += std::string(count ? ", " : "") + "(" + str(i) + ", " + sk->get_bone_name(i) + ")";
            ++count;
        }
        print_line("ARMBONES n=" + str(count) + " sample=[" + sample + "]");
    }
    // Fingertip span from the rest chain.
    {
        auto rest_pos = [&](int i) { return origin_of(sk->get_bone_global_rest(i)); };
        const int lh = sk->find_bone("Bip01 L Hand"), rh = sk->find_bone("Bip01 R Hand");
        const vec3 lhp = lh >= 0 ? rest_pos(lh) : vec3(0.0f), rhp = rh >= 0 ? rest_pos(rh) : vec3(0.0f);
        int lt = -1, rt = -1;
        // Starting below zero lets a finger bone lying exactly on the hand still be picked.
        float ld = -1.0f, rd = -1.0f;
        for (int i = 0; i < n; ++i) {
            const std::string& nm = sk->get_bone_name(i);
            if (nm.find("Finger") == std::string::npos) continue;
            // rfind with position 0 is a starts-with test; it also accepts names with no space
            // after the L.
            const bool left = nm.find(" L ") != std::string::npos || nm.rfind("Bip01 L", 0) == 0;
            const bool right = nm.find(" R ") != std::string::npos || nm.rfind("Bip01 R", 0) == 0;
            if (left) {
                const float d = glm::distance(rest_pos(i), lhp);
                // The finger bone farthest from its hand in the rest pose is taken as the tip; on
                // a tie the lower index stays.
                if (d > ld) { ld = d; lt = i; }
            } else if (right) {
                const float d = glm::distance(rest_pos(i), rhp);
                if (d > rd) { rd = d; rt = i; }
            }
        }
        if (lt >= 0 && rt >= 0) {
            const float span = glm::distance(rest_pos(lt), rest_pos(rt));
            // The ratio is against a fixed height of 1.74, not a measured one: a span of 1.653
            // prints 0.95.
            print_line("SPAN fingertip_to_fingertip=" + str(span) + " hand_len_L=" + str(ld) + " hand_len_R=" +
                       str(rd) + " height=1.74 ratio=" + str(span / 1.74f));
        } else {
            print_line("SPAN no finger bones found; hands at " + str(lhp) + " " + str(rhp));
        }
    }
    print_line("RBODY gun hand bone found=" + str(sk->find_bone("Bip01 R Hand")) + " skeleton=" +
               path_below(rbody.get(), sk));
    // Taking the figure's own transform out makes the printed positions independent of where it
    // stands.
    const mat4 to_fig = glm::inverse(model->global_transform());
    for (const char* bn : {"Bip01 Spine1", "Bip01 Neck", "Bip01 L Clavicle", "Bip01 R Clavicle", "Bip01 L UpperArm",
                           "Bip01 R UpperArm", "Bip01 Pelvis", "Bip01 Spine"}) {
        const int i = sk->find_bone(bn);
        if (i < 0) continue;
        print_line(std::string("STRAPBONE ") + bn + " model=" + str(vec3(to_fig * vec4(sk->bone_world_position(i), 1))));
    }
}

} // namespace game
