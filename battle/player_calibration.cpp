// The aim-arm calibration of the procedural human, once per player at its third step: three
// arm poses (pitch -40, 0, 40) that hold the rifle, solved toward the rifle pose's hand points
// and checked once more through it. Afterwards the body is as it was: arms, torso and head
// back, the rifle back on the back (a calibration during the drop would leave it raised).
#include <cmath>
#include <cstdlib>
#include <string>
#include "battle/player.h"
#include "platform/os.h"
#include "platform/strfmt.h"

namespace game {

using namespace plat;

namespace {

struct CalRow {
    float pitch;
    const char* name;
};
constexpr CalRow ROWS[3] = {{-40.0f, "down"}, {0.0f, "level"}, {40.0f, "up"}};
const vec3 GRIP_OFFSET{0.0f, -0.16f, -0.38f};   // world axes, not the facing
const vec3 GRIP_STEP{0.04f, 0.0f, 0.015f};
constexpr int TRIES = 8;
constexpr float MAX_RESIDUAL = 0.05f, REACH_MARGIN = 0.012f;

std::string pose_text(const AimArmPose& a) {
    return "{ar:" + str(a.ar) + ", fr:" + str(a.fr) + ", al:" + str(a.al) + ", fl:" + str(a.fl) + ", er:" + str(a.er) +
           ", el:" + str(a.el) + "}";
}

} // namespace

void Player::_read_hgfwd_arg() {
    const std::string key = "--hgfwd=";
    for (const std::string& a : cmdline_args()) {
        if (a.rfind(key, 0) != 0) continue;
        char* end = nullptr;
        const std::string num = a.substr(key.size());
        const double v = std::strtod(num.c_str(), &end);
        if (end == num.c_str() || !std::isfinite(v)) continue;   // not a number: keep the default
        HG_FWD = float(v);
        print_line("HG_FWD override " + str(HG_FWD));
    }
}

void Player::_solve_aim_set() {
    Character* c = ch.get();
    if (!c || !c->arm_r || !c->fore_r || !gun2 || c->arm_reach("l").size() < 2) return;
    _read_hgfwd_arg();
    const float keep_pitch = pitch, keep_recoil = recoil;
    auto rot = [](const Ref<Node3D>& n) { return n ? n->rotation_degrees() : vec3(0.0f); };
    const vec3 torso = rot(c->torso), head = rot(c->head_pivot);
    const vec3 arms[4] = {rot(c->arm_r), rot(c->fore_r), rot(c->arm_l), rot(c->fore_l)};
    _body_pose.clear();
    if (Skeleton3D* sk = skel.get())
        for (int b = 0; b < sk->get_bone_count(); ++b) _body_pose.push_back(sk->get_bone_pose(b));
    recoil = 0.0f;
    _calibrate_rows();
    pitch = keep_pitch;
    recoil = keep_recoil;
    _restore_after_calibration(torso, head, arms);
    _body_pose.clear();
}

void Player::_restore_body_pose() {
    Skeleton3D* sk = skel.get();
    if (!sk) return;
    Skeleton3D::Batch batch(*sk);
    for (size_t b = 0; b < _body_pose.size() && int(b) < sk->get_bone_count(); ++b) sk->set_bone_pose(int(b), _body_pose[b]);
    _release_arms();
}

void Player::_calibration_gun_pose() {
    // Each try poses the rifle from the body as the step found it: the chest, neck and head
    // turns and the arm solves of the try before would otherwise move its shoulder and eyes.
    _restore_body_pose();
    _gun_pose(1.0f);
}

void Player::_calibrate_rows() {
    Character* c = ch.get();
    Node3D* gun = gun2.get();
    const std::vector<float> reach = c->arm_reach("l");
    const float limit = reach[0] + reach[1] - REACH_MARGIN;
    auto set_rot = [](const Ref<Node3D>& n, const vec3& r) { if (Node3D* p = n.get()) p->set_rotation_degrees(r); };
    // The point the support hand holds: HG_FWD metres along the rifle's -z from its origin.
    auto hand_guard = [&] {
        const mat4 g = gun->global_transform();
        return vec3(g[3]) + glm::normalize(-vec3(g[2])) * HG_FWD;
    };
    auto left_hand = [&] {
        Node3D* h = _hand_of(c->fore_l.get());
        return h ? h->global_position() : vec3(0.0f);
    };
    auto pose_at = [&](float p) {
        pitch = p;
        set_rot(c->torso, vec3(3, 20, 0));
        set_rot(c->head_pivot, vec3(0, -20, 0));
    };
    vec3 seed_r(-12, 0, -118), seed_l(-75, 44, -5);
    std::vector<std::pair<float, std::string>> stored;
    for (const CalRow& row : ROWS) {
        pose_at(row.pitch);
        const vec3 S = c->arm_r->global_position();
        const quat turn = glm::angleAxis(glm::radians(-row.pitch), vec3(1, 0, 0));
        vec3 o = GRIP_OFFSET, H(0.0f), last_H(0.0f);
        HandSolve rs;
        for (int k = 0; k < TRIES; ++k) {
            rs = c->solve_hand("r", S + turn * o, seed_r);
            if (!rs.solved()) break;
            _calibration_gun_pose();
            H = hand_guard();
            if (glm::distance(c->arm_l->global_position(), H) <= limit) break;
            // The rifle's pose does not follow the right hand, so a try that leaves the hand
            // guard where it was cannot end the search: another would only repeat it.
            if (k > 0 && glm::distance(H, last_H) < 1e-6f) break;
            last_H = H;
            o += GRIP_STEP;
        }
        print_line("REACH l=" + str_list(reach) + " max_l=" + str(limit) + " d_l=" +
                   str(glm::distance(c->arm_l->global_position(), H)) + " off=" + str(o));
        if (!rs.solved()) {
            aim_sets.clear();
            return;
        }
        seed_r = vec3(rs.ax, 0.0f, rs.fx);
        const HandSolve ls = c->solve_hand("l", H, seed_l);
        print_line(std::string("SOLVE ") + row.name + " r_err=" + str(rs.err) + " l=" + ls.text());
        if (!ls.solved()) return;
        seed_l = vec3(ls.ax, ls.az, ls.fx);
        if (rs.err > MAX_RESIDUAL || ls.err > MAX_RESIDUAL) {
            ++aim_refusals;
            print_line(std::string("AIMSET refused ") + row.name + " er=" + str(rs.err) + " el=" + str(ls.err));
            aim_sets.clear();
            return;
        }
        AimArmPose& a = aim_sets[row.name];
        a = {c->arm_r->rotation_degrees(), c->fore_r->rotation_degrees(), c->arm_l->rotation_degrees(),
             c->fore_l ? c->fore_l->rotation_degrees() : vec3(0.0f), rs.err, ls.err};
        stored.emplace_back(row.pitch, row.name);
    }
    for (const auto& [p, name] : stored) {
        const AimArmPose& a = aim_sets[name];
        pose_at(p);
        set_rot(c->arm_r, a.ar);
        set_rot(c->fore_r, a.fr);
        set_rot(c->arm_l, a.al);
        set_rot(c->fore_l, a.fl);
        _calibration_gun_pose();
        const float gap = glm::distance(left_hand(), hand_guard());
        print_line("AIMCHECK " + name + " gap=" + str(gap));
        if (gap > MAX_RESIDUAL) {
            ++aim_refusals;
            print_line("AIMSET refused at check " + name + " gap=" + str(gap));
            aim_sets.clear();
            return;
        }
    }
    std::string sets;
    for (const auto& [name, a] : aim_sets) sets += (sets.empty() ? "" : ", ") + name + ": " + pose_text(a);
    print_line("AIMSET ok {" + sets + "} refusals=" + str(aim_refusals));
}

void Player::_restore_after_calibration(const vec3& torso, const vec3& head, const vec3 arms[4]) {
    Character* c = ch.get();
    auto set_rot = [](const Ref<Node3D>& n, const vec3& r) { if (Node3D* p = n.get()) p->set_rotation_degrees(r); };
    set_rot(c->torso, torso);
    set_rot(c->head_pivot, head);
    set_rot(c->arm_r, arms[0]);
    set_rot(c->fore_r, arms[1]);
    set_rot(c->arm_l, arms[2]);
    set_rot(c->fore_l, arms[3]);
    // The avatar's chest, head and arms go back to the clip, the rifle onto the back.
    _restore_body_pose();
    _gun_pose(0.0f);
}

} // namespace game
