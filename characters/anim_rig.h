#pragma once
// Pose state machine for one procedural human: idle, walk, run, attack, hit. Walking and
// running are a stance/swing cycle sized from the body's speed so the planted foot holds
// its place while the host carries the body forward.
#include <array>
#include <string>
#include "characters/character.h"
#include "platform/object.h"

namespace game {

// One rotation (degrees) per joint of AnimRig::JOINTS, in that order.
struct JointPose {
    std::array<plat::vec3, 12> rot{};
    plat::vec3& operator[](size_t i) { return rot[i]; }
    const plat::vec3& operator[](size_t i) const { return rot[i]; }
    // By joint name; unknown names read (0, 0, 0).
    plat::vec3 get(const std::string& joint) const;
};

class AnimRig : public plat::Object {
public:
    explicit AnimRig(std::string name = "AnimRig") : plat::Object(std::move(name)) {}
    const char* class_name() const override { return "AnimRig"; }

    static constexpr const char* JOINTS[12] = {"leg_l", "leg_r", "shin_l", "shin_r", "foot_l", "foot_r",
                                               "arm_l", "arm_r", "fore_l", "fore_r", "torso", "head"};
    enum Joint { LEG_L_J, LEG_R_J, SHIN_L, SHIN_R, FOOT_L, FOOT_R, ARM_L, ARM_R, FORE_L, FORE_R, TORSO, HEAD };
    static constexpr float LEG_L = 0.84f;

    plat::Ref<Character> ch;
    std::string state = "idle";
    float t_state = 0.0f;
    float gait_phase = 0.0f;
    float thigh_sign = -1.0f;
    float walk_cadence = 2.2f;
    float run_cadence = 3.0f;
    float state_lag = 0.0f;

    void setup(Character* c);
    void set_state(const std::string& s);
    void update(float dt, float speed);

    // Pieces exposed for checks and tools.
    static float ramp(float x, float a, float b);
    JointPose leg_cycle(float cadence, float dt, float speed);
    static JointPose attack_pose(float t);
    static JointPose hit_pose(float t);
    JointPose read_pose() const;
    void write_pose(const JointPose& p) const;

private:
    plat::Node3D* pivot_of(int j) const;
};

} // namespace game
