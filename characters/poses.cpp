// Hand curl, the body's own idle/moving/seated poses, the airborne pose, dances, held
// weapons and a few printouts for checking the lower body.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include "characters/character.h"
#include "platform/strfmt.h"
#include "platform/scene_tree.h"

namespace game {

using namespace plat;

namespace {

// Moves the pivots made by the body builders and hangs weapons on the right forearm. Poses write
// absolute angles, so a joint that one pose does not set keeps what the last one left. animate
// chooses among seated, idle and moving, while jump_pose and dance are called on their own. The
// running state is phase for the gait, t_idle for breathing and dances, and lean for the torso.
// The printouts and two_sided_boot at the end work on the built meshes.
void rot(const Ref<Node3D>& n, const vec3& r) { if (Node3D* p = n.get()) p->set_rotation_degrees(r); }
// Sets y and z to zero as well, so it clears a sideways angle left by a dance.
void rotx(const Ref<Node3D>& n, float x) { rot(n, vec3(x, 0, 0)); }

// stride and freq both multiply the rate of the phase, and bounce sets the height of the bob.
// app.walk picks the row.
struct GaitStyle { float stride, bounce, freq; };
constexpr GaitStyle GAITS[3] = {{0.85f, 0.022f, 1.55f}, {1.0f, 0.034f, 1.75f}, {0.72f, 0.014f, 1.3f}};
// Key times over one step cycle, shared by the three tables below. They must rise from 0 to 1, and
// thigh and knee have equal first and last values so that the cycle closes without a jump.
constexpr float GK_T[8] = {0.0f, 0.12f, 0.3f, 0.5f, 0.6f, 0.72f, 0.86f, 1.0f};
constexpr float GK_TH[8] = {24, 15, -1, -17, -13, 7, 21, 24};
constexpr float GK_KN[8] = {6, 15, 4, 8, 36, 60, 30, 6};
constexpr float GK_PHI[8] = {0, -12, 0, 0, 10, 26, -4, -12};
// The key table counts a forward swing as positive; on this body forward is negative.
constexpr float SIGMA = -1.0f;

// For a tiny negative x, x - floor(x) can round up to exactly 1; returning 0 keeps the result
// below 1.
float frac(float x) { float f = x - std::floor(x); return f >= 1.0f ? 0.0f : f; }

// Thigh, knee and foot tilt of the key table at cycle time t.
vec3 gait(float t, float amp) {
    // Finds the pair of keys around t, with the last pair as the fallback. At t 0.21, halfway from
    // 0.12 to 0.3, u is 0.5, so with amp 1 the thigh is at 7, the knee at 9.5 and the foot at -6.
    int i = 6;
    for (int k = 0; k < 7; ++k)
        if (t <= GK_T[k + 1]) { i = k; break; }
    float u = std::clamp((t - GK_T[i]) / std::max(0.0001f, GK_T[i + 1] - GK_T[i]), 0.0f, 1.0f);
    // Smoothstep brings the motion to rest at the keys, so the joints don't change speed abruptly
    // there. amp scales thigh and knee but not the foot's tilt.
    u = u * u * (3 - 2 * u);
    float th = (GK_TH[i] + (GK_TH[i + 1] - GK_TH[i]) * u) * amp;
    float kn = (GK_KN[i] + (GK_KN[i + 1] - GK_KN[i]) * u) * amp;
    float ph = GK_PHI[i] + (GK_PHI[i + 1] - GK_PHI[i]) * u;
    return vec3(th, kn, ph);
}

} // namespace

// Bends the two finger segments of both hands; a runs from 0, nearly open, toward 1 and is not
// clamped here. At 0.3 the first segment turns to -22.2 degrees and the tips to -29 for index 0
// and -34 for the other. The thumbs are not moved.
void Character::set_hand_curl(float a) {
    for (auto& f : fing_a)
        if (Node3D* p = f.get()) p->set_rotation_degrees(vec3(-15.0f - 24.0f * a, 0, p->rotation_degrees().z));
    for (size_t i = 0; i < fing_b.size(); ++i)
        if (Node3D* p = fing_b[i].get()) p->set_rotation_degrees(vec3((i == 0 ? -20.0f : -25.0f) - 30.0f * a, 0, 0));
}

// Chooses the pose for this frame; sitting wins over speed. The grounded argument is unused, so
// the airborne pose has to come from a separate call to jump_pose.
void Character::animate(float dt, float speed, bool /*grounded*/, bool sitting) {
    if (!root) return;
    // Clears the yaw that walking and the spinning dance leave on root.
    root->set_rotation_degrees(vec3(0));
    if (sitting) {
        phase += 0.6f * dt;
        root->set_position(vec3(0, -0.42f, 0));
        // The thighs turn 85 degrees forward and the shins the same amount back, so the lower legs
        // hang upright. Forearms, head and lean are not written and keep their last values.
        rotx(leg_l, 85 * SIGMA); rotx(leg_r, 85 * SIGMA);
        rotx(shin_l, -85 * SIGMA); rotx(shin_r, -85 * SIGMA);
        rot(foot_l, vec3(0)); rot(foot_r, vec3(0));
        rot(arm_l, vec3(-12, 0, -6)); rot(arm_r, vec3(-12, 0, 6));
        set_hand_curl(0.34f);
        rot(torso, vec3(4, 0, 0));
        return;
    }
    if (speed > 0.15f) { moving_branch(dt, speed); return; }

    t_idle += dt;
    // A breath swings by 1.4 degrees about every 3.9 seconds and feeds the arms, torso and a 5.6
    // mm rise of the root, so they move in step.
    float br = 1.4f * std::sin(1.6f * t_idle);
    for (auto* p : {&leg_l, &leg_r, &shin_l, &shin_r, &foot_l, &foot_r}) rot(*p, vec3(0));
    rot(arm_l, vec3(0.5f * br, 0, -5 - 0.3f * br));
    rot(arm_r, vec3(-0.5f * br, 0, 5 + 0.3f * br));
    rot(fore_l, vec3(-14, 0, 0));
    rot(fore_r, vec3(-14, 0, 0));
    set_hand_curl(0.3f);
    rot(torso, vec3(0.6f * br, 0, 0));
    // Drops the walking lean, so that the next walk starts upright and eases into it.
    lean = 0.0f;
    root->set_position(vec3(0, 0.004f * br, 0));
    rot(head_pivot, vec3(0, 6 * std::sin(0.5f * t_idle), 0));
}

void Character::moving_branch(float dt, float speed) {
    const GaitStyle& g = GAITS[std::clamp(app.walk, 0, 2)];
    // The phase grows with speed, so the legs step faster as the figure does. At speed 2 in the
    // middle style, with cadence_scale 1, it gains 3.5 radians a second, one cycle in 1.8 seconds.
    phase += dt * speed * g.freq * cadence_scale * g.stride;
    float amp = std::clamp(speed / 4.0f, 0.35f, 1.55f);
    // Above 3.9 the swing is cut back by up to a fifth, reached at 4.6: the amplitude is 0.975 at
    // 3.9 and 0.92 at 4.6. It then grows again to 1.24 at 6.2 and stays there.
    if (speed > 3.9f) amp *= 1.0f - 0.2f * std::clamp((speed - 3.9f) / 0.7f, 0.0f, 1.0f);
    float t = frac(phase / (2 * PI));
    // The right leg reads the same table half a cycle later.
    vec3 gl = gait(t, amp), gr = gait(frac(t + 0.5f), amp);
    float tl = SIGMA * gl.x, trr = SIGMA * gr.x;
    // The foot first undoes the thigh and knee angles, which makes it level with the body, and
    // then adds the table's tilt. With the thigh at -24 and the knee at 6 it turns by 18, for a
    // sum of zero.
    rotx(leg_l, tl); rotx(shin_l, gl.y); rotx(foot_l, -(tl + gl.y) + SIGMA * gl.z);
    rotx(leg_r, trr); rotx(shin_r, gr.y); rotx(foot_r, -(trr + gr.y) + SIGMA * gr.z);
    // Each arm follows the opposite leg's thigh, at 0.62 of its angle.
    rot(arm_l, vec3(0.62f * trr, 0, -7 - 0.05f * std::abs(gr.x)));
    rot(arm_r, vec3(0.62f * tl, 0, 7 + 0.05f * std::abs(gl.x)));
    // The elbow bends more while its arm swings back than forward: 1.15 against 0.35 degrees per
    // degree of thigh. A thigh at 17 gives -38.6, one at -24 gives -27.4.
    rotx(fore_l, -19 - 1.15f * std::max(0.0f, trr) - 0.35f * std::max(0.0f, -trr));
    rotx(fore_r, -19 - 1.15f * std::max(0.0f, tl) - 0.35f * std::max(0.0f, -tl));
    set_hand_curl(std::clamp(0.26f + 0.045f * speed, 0.26f, 0.8f));
    float target = 8.0f * std::clamp(speed / 6.0f, 0.0f, 1.0f);
    // Closes 6 * dt of the gap per call, a tenth at 60 frames a second, so the lean follows speed
    // changes softly. The step expects dt well below a sixth of a second.
    lean += (target - lean) * 6.0f * dt;
    // The absolute cosine dips twice per cycle, lowest when the legs are furthest apart. With a
    // bounce of 0.034 the root moves between -0.024 and 0.024.
    float bob = -1.4f * g.bounce * std::abs(std::cos(phase)) + 0.7f * g.bounce;
    float sway = 0.016f * amp * std::sin(phase);
    root->set_position(vec3(sway, bob, 0));
    root->set_rotation_degrees(vec3(0, 5 * amp * std::sin(phase), 0));
    // The torso yaws against the root's turn, so the shoulders counter the hips.
    rot(torso, vec3(lean, -3.2f * amp * std::sin(phase), 1.5f * std::sin(phase)));
    // Takes back 0.6 of the torso's lean to keep the face nearer level.
    rot(head_pivot, vec3(-0.6f * lean, 1.2f * std::sin(phase), 0));
}

// A fixed pose with the left knee drawn up and the right leg trailing. Feet, forearms, fingers and
// head stay as the last pose left them, as does the root's rotation.
void Character::jump_pose() {
    if (!root) return;
    rotx(leg_l, -28); rotx(leg_r, 18);
    rotx(shin_l, 52); rotx(shin_r, 10);
    rot(arm_l, vec3(-52, 0, -16)); rot(arm_r, vec3(-52, 0, 16));
    rot(torso, vec3(6, 0, 0));
    root->set_position(vec3(0));
}

// Plays one dance, selected by idx, on the clock shared with the idle pose. The beat s repeats
// every 1.26 seconds and the hop twice as often. Shins and feet are not set in any of the dances.
void Character::dance(float dt, int idx) {
    if (!root) return;
    t_idle += dt;
    float p = 5 * t_idle, s = std::sin(p);
    root->set_position(vec3(0, 0.06f * std::abs(s), 0));
    // Swings a leg sideways and clears its other two angles.
    auto rz = [](const Ref<Node3D>& n, float z) { rot(n, vec3(0, 0, z)); };
    switch (idx) {
    case 0:
        rot(arm_l, vec3(-120 + 35 * s, 0, -35 + 20 * std::cos(p)));
        rot(arm_r, vec3(-120 - 35 * s, 0, 35 - 20 * std::cos(p)));
        rotx(fore_l, -30 + 25 * std::sin(1.3f * p)); rotx(fore_r, -30 - 25 * std::sin(1.3f * p));
        rot(torso, vec3(0, 14 * std::sin(0.5f * p), 5 * std::cos(0.5f * p)));
        rz(leg_l, 6 + 5 * s); rz(leg_r, -6 - 5 * s);
        rot(head_pivot, vec3(0, 18 * std::sin(0.5f * p), 0));
        break;
    case 1:
        rot(arm_l, vec3(-95, 0, -60)); rot(arm_r, vec3(-95, 0, 60));
        rotx(fore_l, -40); rotx(fore_r, -40);
        rot(torso, vec3(-6, 0, 0));
        rot(leg_l, vec3(0)); rot(leg_r, vec3(0));
        // The angle comes from the clock rather than being added up, so it does not drift: one
        // turn takes about 1.7 seconds. animate clears it later.
        root->set_rotation_degrees(vec3(0, 210 * t_idle, 0));
        break;
    case 3:
        rot(arm_l, vec3(-18, 0, -104)); rot(arm_r, vec3(-104, 0, 18));
        rotx(fore_l, -8); rotx(fore_r, -118);
        rot(torso, vec3(0, -26 + 3 * s, 9));
        rz(leg_l, 5); rz(leg_r, -5);
        rot(head_pivot, vec3(6, -34, 0));
        break;
    case 4:
        rot(arm_l, vec3(0, 0, -7)); rot(arm_r, vec3(-152 + 6 * std::sin(0.8f * p), 0, 20));
        // The wave is the forearm's z swing, about 2.7 times a second, while the upper arm stays
        // raised.
        rotx(fore_l, -8); rot(fore_r, vec3(-12, 0, 34 * std::sin(3.4f * p)));
        rot(torso, vec3(0, 16 * std::sin(0.5f * p), 7 * std::sin(0.5f * p)));
        rz(leg_l, 4 + 4 * std::sin(0.5f * p)); rz(leg_r, -4 + 4 * std::sin(0.5f * p));
        rot(head_pivot, vec3(-6, 12 * std::sin(0.5f * p), 0));
        break;
    case 5: {
        // c goes from 0 to 1 and back in about 0.29 seconds; upper arms and forearms use it with
        // mirrored signs so the hands meet and part together.
        float c = std::abs(std::sin(2.2f * p));
        rot(arm_l, vec3(-68, 0, 16 + 8 * c)); rot(arm_r, vec3(-68, 0, -16 - 8 * c));
        rot(fore_l, vec3(-48, 0, 34 - 30 * c)); rot(fore_r, vec3(-48, 0, -34 + 30 * c));
        rot(torso, vec3(4, 0, 0));
        rz(leg_l, 5); rz(leg_r, -5);
        rot(head_pivot, vec3(4 + 3 * c, 0, 0));
        break;
    }
    // Index 2 and those without a case of their own come here.
    default:
        rot(arm_l, vec3(-60 + 55 * std::sin(2 * p), 0, -25)); rot(arm_r, vec3(-60 - 55 * std::sin(2 * p), 0, 25));
        rotx(fore_l, -70); rotx(fore_r, -70);
        rot(torso, vec3(8, 10 * s, 0));
        rotx(leg_l, 18 * std::sin(2 * p)); rotx(leg_r, -18 * std::sin(2 * p));
        rotx(head_pivot, 8 * std::sin(2 * p));
        break;
    }
}

// Replaces the held weapon. An empty kind just removes it, and an unknown one leaves an empty
// pivot. The kind is recorded even when there is no forearm to hang it on.
void Character::set_weapon(const std::string& kind) {
    weapon_kind = kind;
    if (Node3D* old = weapon_node.get()) {
        // With a scene tree the old node is freed through its queue; without one it is detached
        // from its parent directly.
        if (old->tree() || SceneTree::current()) old->queue_free();
        else if (old->parent()) old->parent()->remove_child(old);
    }
    weapon_node.reset();
    if (kind.empty() || !fore_r) return;
    // These defaults serve knife, sword and club. Weapons are modelled along +y from the grip, so
    // a turn of 165 degrees about x points them down past the hand, while the spear's 32 keeps it
    // pointing up and forward.
    vec3 pos(0.07f, -0.16f, 0.03f), r(165, 0, -20);
    if (kind == "pistol") { pos = vec3(0.06f, -0.14f, 0.04f); r = vec3(150, 0, -8); }
    if (kind == "spear") { pos = vec3(0.07f, -0.28f, 0.05f); r = vec3(32, 0, -10); }
    Node3D* w = pivot(fore_r.get(), "weapon", pos, r);
    weapon_node = w;
    const vec4 steel = rgb(0.78f, 0.8f, 0.84f), wood = rgb(0.42f, 0.3f, 0.18f);
    if (kind == "knife") {
        _box(w, vec3(0.035f, 0.16f, 0.012f), steel, vec3(0, 0.1f, 0), 0.25f);
        _box(w, vec3(0.03f, 0.1f, 0.03f), rgb(0.16f, 0.12f, 0.08f), vec3(0, -0.03f, 0), 0.6f);
        _box(w, vec3(0.06f, 0.02f, 0.04f), rgb(0.62f, 0.5f, 0.22f), vec3(0, 0.02f, 0), 0.35f);
    } else if (kind == "sword") {
        _frustum(w, 0.052f, 0.016f, 0.02f, 0.01f, 0.54f, steel, vec3(0, 0.07f, 0), 0.22f);
        _cyl(w, 0.0f, 0.014f, 0.075f, 4, rgb(0.88f, 0.9f, 0.93f), vec3(0, 0.685f, 0), 0.2f);
        _box(w, vec3(0.185f, 0.03f, 0.052f), rgb(0.66f, 0.54f, 0.22f), vec3(0, 0.045f, 0), 0.3f);
        _box(w, vec3(0.034f, 0.15f, 0.034f), rgb(0.2f, 0.14f, 0.09f), vec3(0, -0.075f, 0), 0.6f);
        _sph(w, 0.03f, 0.06f, rgb(0.66f, 0.54f, 0.22f), vec3(0, -0.152f, 0), vec3(1, 0.9f, 1), 0.35f);
    } else if (kind == "club") {
        // The shaft spans y -0.07 to 0.55, and the head, 0.465 to 0.595, covers its upper end.
        _cyl(w, 0.028f, 0.045f, 0.62f, 7, rgb(0.38f, 0.26f, 0.15f), vec3(0, 0.24f, 0), 0.75f);
        _cyl(w, 0.052f, 0.048f, 0.13f, 7, rgb(0.3f, 0.2f, 0.12f), vec3(0, 0.53f, 0), 0.8f);
        _cyl(w, 0.034f, 0.034f, 0.16f, 7, rgb(0.16f, 0.12f, 0.08f), vec3(0, -0.05f, 0), 0.85f);
        _box(w, vec3(0.058f, 0.022f, 0.05f), rgb(0.55f, 0.45f, 0.22f), vec3(0, 0.03f, 0), 0.5f);
    } else if (kind == "pistol") {
        _box(w, vec3(0.036f, 0.3f, 0.058f), rgb(0.16f, 0.17f, 0.19f), vec3(0, 0.05f, 0.02f), 0.45f);
        _box(w, vec3(0.03f, 0.115f, 0.052f), rgb(0.22f, 0.23f, 0.25f), vec3(0, -0.12f, 0.02f), 0.5f);
        _box(w, vec3(0.026f, 0.055f, 0.045f), rgb(0.11f, 0.11f, 0.12f), vec3(0, -0.2f, 0.02f), 0.6f);
        _box(w, vec3(0.03f, 0.05f, 0.1f), rgb(0.14f, 0.15f, 0.17f), vec3(0, 0.2f, 0.045f), 0.45f);
    } else if (kind == "spear") {
        // The shaft ends at 1.425, inside the point that starts at 1.39, and the collar from 1.32
        // to 1.4 covers the join.
        _cyl(w, 0.018f, 0.022f, 1.75f, 6, wood, vec3(0, 0.55f, 0), 0.7f);
        _box(w, vec3(0.05f, 0.22f, 0.012f), steel, vec3(0, 1.5f, 0), 0.25f);
        _box(w, vec3(0.03f, 0.08f, 0.03f), rgb(0.6f, 0.48f, 0.2f), vec3(0, 1.36f, 0), 0.4f);
    }
}

namespace {
// A mesh without a standard material gives all zeros; even the alpha is 0, unlike the colours made
// by _mat.
vec4 mat_colour(const MeshInstance3D* m) {
    if (auto* s = dynamic_cast<StandardMaterial*>(m->material_override.get())) return s->albedo;
    return vec4(0);
}
std::string col_str(const vec4& c) {
    return "(" + str(snapped(c.r, 0.001f)) + ", " + str(snapped(c.g, 0.001f)) + ", " + str(snapped(c.b, 0.001f)) + ", " +
           str(snapped(c.a, 0.001f)) + ")";
}
} // namespace

// Lists the direct mesh children of torso and root; parts under nested pivots such as the head are
// not visited. Positions are local and sizes are those of the mesh before node scale.
void Character::dump_torso() const {
    auto each = [](const Node3D* n, const char* tag) {
        if (!n) return;
        for (Object* o : n->children())
            if (auto* m = dynamic_cast<MeshInstance3D*>(o))
                print_line(std::string(tag) + " pos=" + str(m->position()) + " size=" +
                           str(m->mesh ? m->mesh->aabb().size : vec3(0)) + " col=" + col_str(mat_colour(m)));
    };
    each(torso.get(), "TORSO");
    each(root.get(), "ROOTM");
}

// Prints the left shin's own meshes. The height range is the mesh's unscaled height centred on its
// world position, so it fits an upright, unscaled leg.
void Character::dump_legs() const {
    if (!shin_l) return;
    for (Object* o : shin_l->children())
        if (auto* m = dynamic_cast<MeshInstance3D*>(o)) {
            vec3 sz = m->mesh ? m->mesh->aabb().size : vec3(0);
            float y = m->global_position().y;
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.3f..%.3f", y - sz.y * 0.5f, y + sz.y * 0.5f);
            print_line("SHIN size=" + str(sz) + " world_y=" + buf + " col=" + col_str(mat_colour(m)));
        }
}

// Prints world transforms and render settings for the meshes directly on the left shin; the sole
// and shoe hang on the foot pivot and are not listed. The FOOT line gives the shin's own origin
// and scale.
void Character::dump_boot() const {
    if (!shin_l) return;
    vec3 p; mat3 r; vec3 s;
    decompose(shin_l->global_transform(), p, r, s);
    print_line("FOOT parent_origin=" + str(p) + " pscale=" + str(s));
    for (Object* o : shin_l->children())
        if (auto* m = dynamic_cast<MeshInstance3D*>(o)) {
            vec3 gp; mat3 gr; vec3 gs;
            decompose(m->global_transform(), gp, gr, gs);
            // -1 means no standard material, 0 a two-sided one and 1 a one-sided one.
            int cull = -1;
            if (auto* sm = dynamic_cast<StandardMaterial*>(m->material_override.get())) cull = sm->two_sided ? 0 : 1;
            print_line(std::string("BOOTPART ") + (m->mesh ? m->mesh->kind : std::string("none")) + " surfs=" +
                       std::to_string(m->mesh ? m->mesh->surfaces.size() : 0) + " aabb=" +
                       str(m->mesh ? m->mesh->aabb().size : vec3(0)) + " gscale=" + str(gs) + " gorigin=" + str(gp) +
                       " vis=" + str(m->visible) + " layers=" + std::to_string(m->layers) + " cull=" + std::to_string(cull));
        }
}

void Character::two_sided_boot() {
    if (!shin_l) return;
    for (Object* o : shin_l->children())
        if (auto* m = dynamic_cast<MeshInstance3D*>(o))
            if (auto* sm = dynamic_cast<StandardMaterial*>(m->material_override.get())) {
                // The material may be the cached one from _mat, shared with other meshes, so a
                // copy is changed and assigned to this mesh alone.
                auto copy = sm->duplicate();
                copy->two_sided = true;
                m->material_override = copy;
            }
}

} // namespace game
