// The aim probe: what the first aiming steps print about the solved arms, the turned neck and
// head, the sight line, the feet and the rifle, for the capture modes and a person to read.
#include <algorithm>
#include <cmath>
#include "art/art.h"
#include "battle/player.h"
#include "battle/skeleton_tools.h"
#include "platform/scene_tree.h"
#include "platform/skeleton.h"
#include "platform/strfmt.h"

namespace game {

using namespace plat;

namespace {

// One tagged line: the tag, then " key=value" per key.
class Line {
public:
    explicit Line(std::string tag) : s_(std::move(tag)) {}
    // Returns the same line so calls chain. Keys may repeat: loops below add the same keys once
    // per bone or side.
    template <class T> Line& kv(const std::string& key, const T& v) {
        s_ += " " + key + "=" + str(v);
        return *this;
    }
    void print() const { print_line(s_); }
private:
    std::string s_;
};

vec3 at_of(const mat4& m, const vec3& p) { return vec3(m * vec4(p, 1.0f)); }
float deg_between(const vec3& a, const vec3& b) { return glm::degrees(angle_between(a, b)); }

// Visits the node first, then its children. A null root is accepted, and a node without a mesh is
// passed over while its children are still searched, so f can use mi->mesh unchecked.
template <class F> void each_mesh(Object* o, const F& f) {
    if (!o) return;
    if (auto* mi = dynamic_cast<MeshInstance3D*>(o); mi && mi->mesh) f(mi);
    for (int i = 0; i < o->child_count(); ++i) each_mesh(o->child(i), f);
}

// Keeps the part after the last slash: "a/b/wood.png" gives "wood.png". Another material type, a
// missing texture or an empty path gives "none".
std::string tex_name(const MaterialRef& m) {
    auto* sm = dynamic_cast<StandardMaterial*>(m.get());
    if (!sm || !sm->albedo_texture || sm->albedo_texture->path().empty()) return "none";
    const std::string& p = sm->albedo_texture->path();
    const size_t slash = p.find_last_of('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

} // namespace

// _gun_pose calls this after both arms are solved and the gun_*_m points are set, but before
// recoil moves t. t, f and shoulder are in figure space; shoulder was read before _aim_turns
// turned the chest, so it can differ from the joint read here. The caller raises _aim_probe_n
// after the return and stops at three.
void Player::_aim_probe(float p, const vec3& t, const vec3& f, const vec3& shoulder) {
    Character* c = ch.get();
    Node3D* fig = model.get();
    Node3D* hand_r = c ? _hand_of(c->fore_r.get()) : nullptr;
    Line("AIMHAND").kv("found", hand_r != nullptr).kv("aim_t", t).kv("fore_r", c && c->fore_r).print();
    Skeleton3D* sk = skel.get();
    if (!sk || !fig) return;
    // Later lines use all six arm bones without checking, so one missing bone (-1) ends the probe
    // here, after AIMHAND.
    for (int k = 0; k < 2; ++k)
        if (bones.upper[k] < 0 || bones.fore[k] < 0 || bones.hand[k] < 0) return;
    const bool once = _aim_probe_n == 0;
    const mat4 fig_world = fig->global_transform(), to_fig = glm::inverse(fig_world);
    // W gives world positions, for heights and the terrain; M gives figure space, so its offsets
    // don't depend on which way the player faces.
    auto W = [&](int b) { return _bone_world(b); };
    auto M = [&](int b) { return at_of(to_fig, _bone_world(b)); };
    const vec3 t_world = at_of(fig_world, t);

    Line("IKSTATE").kv("running_r", false).kv("running_l", false).kv("in_tree", sk->tree() != nullptr)
        .kv("ik_children", sk->child_count()).print();
    if (bones.head >= 0) {
        const vec3 head = W(bones.head);
        // The sight is taken 0.055 above the aim point and the eyes 0.085 above the head bone: aim
        // point 1.50 and head 1.48 give 1.555 against 1.565, a difference of -0.01.
        const float sight = t_world.y + 0.055f;
        Line("SIGHTLINE").kv("pitch", p).kv("head", head.y).kv("eye_est", head.y + 0.085f).kv("sight", sight)
            .kv("sight_minus_eye", sight - (head.y + 0.085f))
            .kv("horizontal_gap", glm::length(vec2(t_world.x - head.x, t_world.z - head.z))).print();
    }
    if (bones.neck >= 0 && bones.head >= 0) {
        const vec3 neck = W(bones.neck), head = W(bones.head);
        const float top = bones.spine1 >= 0 ? W(bones.spine1).y : neck.y;
        // Without a head_nub bone the height falls back to 0.115. The 1e-6 floor below avoids
        // dividing by zero when nub and head coincide.
        const float head_h = bones.head_nub >= 0 ? glm::distance(W(bones.head_nub), head) : 0.115f;
        const float neck_len = glm::distance(neck, head);
        Line("NECK").kv("pitch", p).kv("chest_top", top).kv("neck_origin", neck).kv("head_origin", head)
            .kv("neck_len", neck_len).kv("head_height", head_h).kv("neck_over_head", neck_len / std::max(head_h, 1e-6f)).print();
        Line no("NECKORIG");
        no.kv("pitch", p);
        for (int b : {bones.neck, bones.head}) {
            const int par = sk->get_bone_parent(b);
            // Both origins are in skeleton space. A bone without a parent is measured from the
            // skeleton's origin, so its gaps are distances from zero.
            const vec3 ro = vec3(bone_global_rest(*sk, b)[3]), po = vec3(sk->get_bone_global_pose(b)[3]);
            const vec3 pr = par >= 0 ? vec3(bone_global_rest(*sk, par)[3]) : vec3(0.0f);
            const vec3 pp = par >= 0 ? vec3(sk->get_bone_global_pose(par)[3]) : vec3(0.0f);
            no.kv("bone", sk->get_bone_name(b)).kv("parent", par >= 0 ? sk->get_bone_name(par) : std::string("none"))
                .kv("rest_origin", ro).kv("posed_origin", po).kv("parent_rest", pr).kv("parent_posed", pp)
                .kv("rest_gap", glm::distance(ro, pr)).kv("posed_gap", glm::distance(po, pp)).kv("origin_moved", glm::distance(ro, po));
        }
        no.print();
    }
    {
        Line ea("ELBOWAXIS");
        ea.kv("pitch", p);
        for (int k : {1, 0}) {
            const vec3 sh = M(bones.upper[k]), el = M(bones.fore[k]), hd = M(bones.hand[k]);
            const vec3 up = glm::normalize(el - sh);
            // Forward is -z, so a positive elbow_behind_hand means the elbow is nearer the back.
            // An upper arm direction with y = -0.5 gives asin(0.5), 30 degrees below horizontal;
            // the clamp keeps rounding past 1 from turning asin into NaN. elbow_out_x is signed
            // along figure x: outward is positive on the right, negative on the left.
            ea.kv("side", k ? "R" : "L").kv("shoulder", sh).kv("elbow", el).kv("hand", hd)
                .kv("elbow_below_hand", hd.y - el.y).kv("elbow_behind_hand", el.z - hd.z)
                .kv("upperarm_deg_below_horizontal", glm::degrees(std::asin(std::clamp(-up.y, -1.0f, 1.0f))))
                .kv("elbow_out_x", el.x - sh.x);
        }
        ea.print();
    }
    {
        Line lp("LOCALPOSE");
        lp.kv("pitch", p);
        for (int b : {bones.spine1, bones.spine2, bones.neck, bones.head, bones.upper[1], bones.fore[1], bones.hand[1]}) {
            if (b < 0) continue;
            const int par = sk->get_bone_parent(b);
            lp.kv("bone", sk->get_bone_name(b)).kv("rest_local_origin", vec3(sk->get_bone_rest(b)[3]))
                .kv("on_bone_origin", sk->get_bone_pose_position(b)).kv("parent", par >= 0 ? sk->get_bone_name(par) : std::string("none"));
        }
        lp.print();
    }
    // A bone's rest origin is its offset from its parent, so the forearm's offset measures the
    // upper arm and the hand's offset the forearm. _solve_arm takes its lengths the same way.
    const float up_r = glm::length(vec3(sk->get_bone_rest(bones.fore[1])[3]));
    const float fo_r = glm::length(vec3(sk->get_bone_rest(bones.hand[1])[3]));
    Line("ARMREST").kv("upper_to_fore", up_r).kv("fore_to_hand", fo_r).kv("total", up_r + fo_r).print();
    if (bones.foot_l >= 0 && bones.foot_r >= 0) {
        const float l = W(bones.foot_l).y, r = W(bones.foot_r).y;
        // The terrain is sampled once, at the player's own position, so on a slope it need not
        // match the ground under either foot.
        const vec3 gp = global_position();
        Line("SOLE").kv("pitch", p).kv("l_foot", l).kv("r_foot", r).kv("lowest", std::min(l, r))
            .kv("terrain", Art::_island_h(gp.x, gp.z)).kv("model_origin_y", fig->global_position().y).print();
    }
    if (once) {
        std::string names;
        for (int b = 0; b < sk->get_bone_count(); ++b) names += (b ? "," : "") + sk->get_bone_name(b);
        print_line("BONENAMES " + names);
    }
    Line("ANIM").kv("pitch", p).kv("pskel_is_skel", pskel.get() == sk).kv("clip", panim_name)
        .kv("frames", tree() ? long(tree()->stats.frames_drawn) : 0L).print();
    // _gun_pose places the rifle after this probe, so the gun's basis and part positions are those
    // from before this step, while the grip and support points are already this step's.
    if (once && gun2) {
        Node3D* g = gun2.get();
        const mat3 gb(g->global_transform());
        Line("GUNBASIS").kv("model_basis", str(mat4(mat3(fig_world)))).kv("gun_basis", str(mat4(gb)))
            .kv("gun_local_basis", str(mat4(mat3(g->transform())))).kv("gun_maps_local_minus_z_to_world", glm::normalize(gb * vec3(0, 0, -1)))
            .print();
        std::string chain;
        for (const Object* o = g; o; o = o->parent()) chain += (chain.empty() ? "" : "<") + o->name();
        Line("GUNTREE").kv("gun2_world", g->global_position()).kv("chain", chain).print();
        each_mesh(g, [&](MeshInstance3D* mi) {
            Line("GUNPART").kv("name", mi->name()).kv("local", mi->position()).kv("world", mi->global_position())
                .kv("aabb_size", mi->mesh->aabb().size).kv("parent", mi->parent() ? mi->parent()->name() : std::string("none")).print();
        });
        Line("GUNSOCK").kv("aim_t_model", t).kv("grip_world", at_of(fig_world, gun_grip_m))
            .kv("sup_world", at_of(fig_world, gun_support_m)).kv("r_hand_world", W(bones.hand[1]))
            .kv("l_hand_world", W(bones.hand[0])).kv("sh_m", shoulder).print();
    }
    if (once) {
        each_mesh(fig, [&](MeshInstance3D* mi) {
            for (size_t i = 0; i < mi->mesh->surfaces.size(); ++i) {
                const Surface& s = mi->mesh->surfaces[i];
                const std::string tex = tex_name(s.material);
                // -1 marks an absent array. Each stored entry counts as four values, so 100
                // entries report 400.
                auto n_or = [](size_t n, bool has) { return has ? int(n) : -1; };
                Line("SURFDIAG").kv("mesh", mi->name()).kv("surf", int(i)).kv("tex", tex).kv("arrays", 1)
                    .kv("verts", int(s.positions.size())).kv("bones", n_or(s.bones.size() * 4, !s.bones.empty()))
                    .kv("weights", n_or(s.weights.size() * 4, !s.weights.empty())).print();
                // A surface with no deformed box gets no SURFPCT line. The keys pair with pct by
                // index, so both must keep the same order.
                if (const auto box = _surf_deformed_bbox(mi, int(i))) {
                    Line l("SURFPCT");
                    l.kv("mesh", mi->name()).kv("surf", int(i)).kv("tex", tex);
                    const char* keys[7] = {"p1", "p2", "p5", "p50", "p95", "p98", "p99"};
                    for (int k = 0; k < 7; ++k) l.kv(keys[k], box->pct[size_t(k)]);
                    l.print();
                }
                // The bounds start inside out so that the first vertex sets both; an empty surface
                // prints 1e9 as minimum and -1e9 as maximum. The node's transform is not applied.
                vec3 lo(1e9f), hi(-1e9f);
                for (const vec3& v : s.positions) { lo = glm::min(lo, v); hi = glm::max(hi, v); }
                Line("SURF").kv("mesh", mi->name()).kv("surf", int(i)).kv("tex", tex).kv("verts", int(s.positions.size()))
                    .kv("ymin", lo.y).kv("ymax", hi.y).kv("zmin", lo.z).kv("zmax", hi.z).kv("xmin", lo.x).kv("xmax", hi.x).print();
            }
        });
        each_mesh(fig, [&](MeshInstance3D* mi) {
            if (mi->name().rfind("m008", 0) != 0) return;
            const Aabb b = mi->mesh->aabb().transformed(mi->global_transform());
            Line("BODYBOX").kv("feet", b.position.y).kv("skull_top", b.end().y).kv("height", b.size.y)
                .kv("width_x", b.size.x).kv("depth_z", b.size.z).print();
        });
        if (bones.neck >= 0 && bones.head >= 0)
            Line("HEIGHTS").kv("shoulder", W(bones.upper[1]).y).kv("neck_origin", W(bones.neck).y)
                .kv("head_origin", W(bones.head).y).kv("head_above_shoulder", W(bones.head).y - W(bones.upper[1]).y).print();
        int listed = 0;
        each_mesh(fig, [&](MeshInstance3D* mi) {
            // each_mesh has no early stop, so after forty meshes the walk goes on and the callback
            // just returns.
            if (listed++ >= 40) return;
            const Aabb b = mi->mesh->aabb().transformed(mi->global_transform());
            Line("MESHBOX").kv("name", mi->name()).kv("ymin", b.position.y).kv("ymax", b.end().y).kv("zmin", b.position.z)
                .kv("zmax", b.end().z).kv("aabb", str(b.position) + ".." + str(b.end())).print();
        });
    }
    if (bones.eye_l >= 0 && bones.eye_r >= 0) {
        const vec3 mid = (W(bones.eye_l) + W(bones.eye_r)) * 0.5f;
        // _gun_pose set the aim point 0.085 below the eye bones, so an upright, unscaled figure
        // gives sight_minus_eye near -0.03: eyes at 1.60, aim point 1.515, sight 1.57.
        const float sight = t_world.y + 0.055f;
        Line("EYELINE").kv("pitch", p).kv("eye_mid", mid).kv("eye_y", mid.y).kv("sight_y", sight)
            .kv("sight_minus_eye", sight - mid.y).kv("horiz", glm::length(vec2(t_world.x - mid.x, t_world.z - mid.z))).print();
    }
    const vec3 sh_l = M(bones.upper[0]), sh_r = M(bones.upper[1]);
    const vec3 el_l = M(bones.fore[0]), el_r = M(bones.fore[1]), hd_l = M(bones.hand[0]), hd_r = M(bones.hand[1]);
    const float arm_l = glm::distance(sh_l, el_l) + glm::distance(el_l, hd_l);
    // 0.155 is the support point's distance at level pitch. Aiming down, the support slides back
    // to 0.02, so at -31 degrees a hand right on it still reads 0.135 here.
    Line("HGSURF").kv("pitch", p).kv("hand_to_handguard_m", glm::distance(hd_l, t + 0.155f * f)).print();
    Line("SUPDIST").kv("pitch", p).kv("left_shoulder_to_support", glm::distance(sh_l, gun_support_m)).kv("arm", arm_l).print();
    // The angle lies between the two bone directions: 0 is a straight arm, 90 a right-angled
    // elbow.
    const float bend_r = deg_between(el_r - sh_r, hd_r - el_r), bend_l = deg_between(el_l - sh_l, hd_l - el_l);
    Line("ELBOWS").kv("pitch", p).kv("right_deg_from_straight", bend_r).kv("left_deg_from_straight", bend_l).print();
    Line("HANDFIT").kv("pitch", p).kv("r_to_grip", glm::distance(hd_r, gun_grip_m))
        .kv("l_to_support", glm::distance(hd_l, gun_support_m)).print();
    // slide repeats the blend d in _gun_pose and must change with it: 0 down to -15 degrees, 0.5
    // at -23, where the support is 0.0875 ahead of the aim point, and 1 from -31.
    Line("SUPPORT").kv("pitch", p).kv("slide", std::clamp((-p - 15.0f) / 16.0f, 0.0f, 1.0f)).kv("sock", gun_support_m).print();
    // Pulling 0.09 back along the aim leaves this point 0.12 ahead of t. A positive short_hg or
    // short_mag means the point lies farther from the shoulder than the posed arm is long.
    const float to_hg = glm::distance(sh_l, gun_handguard_m - 0.09f * f);
    const float to_mag = glm::distance(sh_l, gun_grip_m + 0.1f * f - 0.09f * f);
    Line("WRIST").kv("pitch", p).kv("to_handguard", to_hg).kv("to_magwell", to_mag).kv("arm", arm_l)
        .kv("short_hg", to_hg - arm_l).kv("short_mag", to_mag - arm_l).print();
    Line("PTS").kv("Rshoulder", sh_r).kv("Lshoulder", sh_l).kv("handguard", gun_handguard_m).print();
    Line("ELBOW").kv("deg_from_straight", bend_l).kv("pitch", p).print();
    const float to_hg_full = glm::distance(sh_l, gun_handguard_m);
    Line("REACHL").kv("handguard_m", to_hg_full).kv("arm_len", arm_l).kv("gap", to_hg_full - arm_l)
        .kv("shoulder_span", glm::distance(sh_l, sh_r)).print();
    const float up_now = glm::distance(sh_r, el_r), fo_now = glm::distance(el_r, hd_r);
    // The distance runs to the aim point t, which lies 0.052 ahead of gun_grip_m along the aim and
    // 0.055 above it, while the arm lengths come from the posed joints.
    Line("REACH").kv("shoulder_to_grip_m", glm::distance(shoulder, t)).kv("arm_len_m", up_now + fo_now).kv("upper", up_now)
        .kv("fore", fo_now).print();
}

} // namespace game
