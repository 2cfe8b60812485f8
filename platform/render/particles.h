#pragma once
// CPU particle emitters drawn as camera-facing textured quads, unshaded and additive, one
// draw per system. Each particle slot respawns on its own fixed schedule and its motion is
// closed-form, so a given seed gives the same picture whatever the frame times were.
#include <cstdint>
#include <utility>
#include <vector>
#include <glm/glm.hpp>
#include "platform/render/mesh.h"
#include "platform/texture.h"

namespace plat {

struct ParticleEmitterParams {
    int amount = 8;
    float lifetime = 1.0f;            // seconds
    float preprocess = 0.0f;          // seconds simulated ahead on the first update
    float randomness = 0.0f;          // 0 evenly spaced births .. 1 fully random birth times
    glm::vec3 box_extents{0.0f};      // half sizes of the emission box (emitter space)
    glm::vec3 direction{1.0f, 0.0f, 0.0f};
    float spread_deg = 45.0f;         // half angle of the launch cone
    glm::vec3 gravity{0.0f, -9.8f, 0.0f}; // constant acceleration, world space
    float initial_velocity = 0.0f, velocity_random = 0.0f;
    float scale = 1.0f, scale_random = 0.0f;
    float spin = 0.0f, spin_random = 0.0f;  // degrees per second
    // Colour over the particle's life (age fraction, colour), linear between points; it
    // multiplies base_color. Empty means white. Colours are authored display values.
    std::vector<std::pair<float, glm::vec4>> color_ramp;
    glm::vec4 base_color{1.0f};
    glm::vec2 quad_size{1.0f, 1.0f};  // metres, before scale
    TextureRef texture;               // missing: plain squares in the particle colour
    bool emitting = true;
    uint32_t seed = 1;
};

struct Particle {
    glm::vec3 position{0.0f};         // world
    float size = 1.0f;                // quad edge multiplier (scale)
    float rotation = 0.0f;            // radians, about the view axis
    glm::vec4 color{1.0f};            // authored colour, alpha multiplies additively
};

class ParticleSystem {
public:
    ParticleEmitterParams params;

    ParticleSystem() = default;
    explicit ParticleSystem(ParticleEmitterParams p) : params(std::move(p)) {}

    // Advances by dt seconds with the emitter at `world`; new particles are born at the
    // emitter's current transform and then move in world space.
    void update(float dt, const glm::mat4& world);
    void restart();                   // back to no particles; preprocess runs again

    const std::vector<Particle>& particles() const { return live_; } // alive, visible ones
    const Aabb& bounds() const { return bounds_; }                   // world box of live quads
    float time() const { return time_; }

    // Colour ramp × base colour at life fraction t (0..1).
    glm::vec4 color_at(float t) const;

private:
    struct Slot {
        int64_t cycle = -1;           // birth number currently shown; -1 none yet
        bool alive = false;
        float birth = 0.0f;           // time of the current birth
        glm::vec3 p0{0.0f}, v0{0.0f};
        float size = 1.0f, spin = 0.0f, rot0 = 0.0f;
    };
    void respawn(Slot& s, int index, int64_t cycle, float birth, const glm::mat4& world);

    std::vector<Slot> slots_;
    std::vector<Particle> live_;
    Aabb bounds_;
    float time_ = 0.0f;
    bool started_ = false;
};

} // namespace plat
