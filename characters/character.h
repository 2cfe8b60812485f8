#pragma once
// The procedural low-poly human: primitives and lofts hung on a tree of pivots.
// Faces +z, soles at its origin, _l limbs on -x and _r limbs on +x. Pivot rotations are
// Euler degrees in the platform's one order (R = Ry * Rx * Rz).
#include <array>
#include <map>
#include <string>
#include <vector>
#include "characters/appearance.h"
#include "platform/math.h"
#include "platform/node3d.h"
#include "platform/render/material.h"

namespace game {

// What the arm solvers return. Empty (no pivots), unreachable (with err), or solved.
struct HandSolve {
    bool valid = false;        // false: the empty record
    bool unreachable = false;
    float ax = 0, az = 0, fx = 0;
    float err = 0;
    bool empty() const { return !valid; }
    bool solved() const { return valid && !unreachable; }
    // As the tagged lines print it: {ax:.., az:.., fx:.., err:..}, {unreachable:true, err:..} or {}.
    std::string text() const;
};

// One elliptical loft ring: height, half-width, half-depth, centre z.
struct LoftRing { float y, rx, rz, cz = 0.0f; };
// Nose ring: centre z first, then height and half-sizes.
struct NoseRing { float cz, y, rx, rz; };

class Character : public plat::Node3D {
public:
    explicit Character(std::string name = "Character") : plat::Node3D(std::move(name)) {}

    static constexpr float VB_M = 0.959f;
    static constexpr float VB_F = 0.879f;
    static const std::array<plat::vec4, 5> SKIN;
    static const std::array<plat::vec4, 6> HAIR;
    static const std::array<plat::vec4, 5> EYE_COL;
    static const std::array<plat::vec4, 8> CLOTH;

    static Appearance defaults() { return Appearance{}; }
    void setup(const Appearance& a);

    // --- pivots (empty before setup) ---
    plat::Ref<plat::Node3D> root, torso, head_pivot;
    plat::Ref<plat::Node3D> arm_l, arm_r, fore_l, fore_r;
    plat::Ref<plat::Node3D> leg_l, leg_r, shin_l, shin_r, foot_l, foot_r;
    std::vector<plat::Ref<plat::Node3D>> fing_a, fing_b;
    plat::Ref<plat::MeshInstance3D> shadow;
    Appearance app;
    std::map<std::string, plat::StandardMaterialRef> mats;

    // --- pose state ---
    float phase = 0.0f, t_idle = 0.0f, lean = 0.0f, cadence_scale = 1.0f;
    plat::Ref<plat::Node3D> weapon_node;
    std::string weapon_kind;

    // --- measures of the last build ---
    float vb = 0, bw = 0, bd = 0, sh_x = 0, hip_k = 0, waist_k = 0, sh_k = 0, neck_extra = 0;
    float hip_y = 0, torso_h = 0, shoulder_y = 0;
    float head_w = 0, head_h = 0, jaw_w = 0, eye_gap = 0;
    plat::vec4 skin_c{1}, hair_c{1}, iris_c{1}, cloth_c{1}, trouser_c{1}, sleeve_c{1}, shoe_c{1}, sole_c{1}, leather_c{1};

    // --- poses ---
    void set_hand_curl(float a);
    void animate(float dt, float speed, bool grounded, bool sitting = false);
    void jump_pose();
    void dance(float dt, int idx);
    void set_weapon(const std::string& kind);
    void dump_torso() const;
    void dump_legs() const;
    void dump_boot() const;
    // The four bottom corners of one foot's sole, in its foot pivot's frame.
    std::array<plat::vec3, 4> sole_corners() const;
    void two_sided_boot();

    // --- arm solving ---
    static plat::Node3D* hand_of(plat::Node3D* fore);
    std::vector<float> arm_reach(const std::string& side) const;
    HandSolve solve_hand(const std::string& side, const plat::vec3& target, const plat::vec3& seed = plat::vec3(0));
    HandSolve solve_hand_numeric(const std::string& side, const plat::vec3& target, const plat::vec3& seed = plat::vec3(0));
    static void _aim_bone(plat::Node3D* pivot, plat::vec3 have, plat::vec3 want);
    static float _arm_err(plat::Node3D* arm, plat::Node3D* fore, plat::Node3D* hand, const plat::vec3& p, const plat::vec3& target);

    // --- mesh kit (each adds one mesh under parent and returns it) ---
    plat::StandardMaterialRef _mat(const plat::vec4& col, float rough = 0.75f, float metal = 0.0f);
    plat::MeshInstance3D* _cyl(plat::Node3D* parent, float top, float bot, float h, int sides, const plat::vec4& col,
                               const plat::vec3& pos, float rough = 0.75f);
    plat::MeshInstance3D* _sph(plat::Node3D* parent, float r, float h, const plat::vec4& col, const plat::vec3& pos,
                               const plat::vec3& scl = plat::vec3(1), float rough = 0.8f);
    plat::MeshInstance3D* _box(plat::Node3D* parent, const plat::vec3& size, const plat::vec4& col, const plat::vec3& pos,
                               float rough = 0.8f);
    plat::MeshInstance3D* _frustum(plat::Node3D* parent, float w0, float d0, float w1, float d1, float h,
                                   const plat::vec4& col, const plat::vec3& pos, float rough = 0.6f);
    plat::MeshInstance3D* _taper(plat::Node3D* parent, float wb, float db, float wt, float dt, float h,
                                 const plat::vec4& col, const plat::vec3& pos, float rough = 0.6f);
    plat::MeshInstance3D* _wedge_z(plat::Node3D* parent, float wb, float wf, float z0, float z1, float hb, float hf,
                                   const plat::vec4& col, const plat::vec3& pos, float rough = 0.6f);
    plat::MeshInstance3D* _loft_body(plat::Node3D* parent, const std::vector<LoftRing>& rings, const plat::vec4& col,
                                     float rough = 0.9f, float cap_lo = 0.01f);
    plat::MeshInstance3D* _loft_nose(plat::Node3D* parent, const std::vector<NoseRing>& rings, const plat::vec4& col,
                                     float rough = 0.7f);
    static plat::ImageRef _soft_disc(int px);

private:
    plat::StandardMaterialRef own_mat(const plat::vec4& col, float rough);
    plat::Node3D* pivot(plat::Node3D* parent, const char* name, const plat::vec3& pos,
                        const plat::vec3& rot = plat::vec3(0));
    void derive(const Appearance& a);
    void build_shadow();
    void build_leg(plat::Node3D* thigh_parent, float x, bool left);
    void build_pelvis();
    void build_torso();
    void build_arm(bool left);
    void build_head();
    void build_mantle();
    void moving_branch(float dt, float speed);
};

} // namespace game
