// Cost of moving actors: one character body's move on a bumpy island-sized height field with
// props around it, and one 60 Hz step of eight bodies (the player and seven bots) walking
// among the same props and into each other. Needs no window.
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>
#include <glm/gtc/matrix_transform.hpp>
#include "platform/physics_nodes.h"
#include "platform/scene_tree.h"

using namespace plat;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// Heights are stored row by row along z, and index 256 of the 513 samples sits at the origin, so x
// and z run from -256 to 256. The shapes are filled in before add_child because a body registers
// them when it enters the scene.
void build_ground(Node3D* root) {
    constexpr int n = 513;
    auto g = std::make_unique<StaticBody3D>("TerrainBody");
    g->height.width = g->height.depth = n;
    g->height.heights.resize(size_t(n) * n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            float x = i - 256.0f, z = j - 256.0f;
            g->height.heights[size_t(j) * n + i] =
                1.5f * std::sin(0.05f * x) * std::cos(0.04f * z) + 0.3f * std::sin(0.23f * x + 0.11f * z);
        }
    root->add_child(std::move(g));
    // Huts and boulders on and around the walkers' circle.
    for (int k = 0; k < 10; ++k) {
        // 0.628 is about a tenth of a full turn, which spreads the ten props evenly round the
        // circle of radius 8 where the actors start.
        float a = k * 0.628f;
        auto b = std::make_unique<StaticBody3D>("Prop");
        glm::mat4 m = glm::translate(glm::mat4(1.0f), {8.0f * std::cos(a), 0.5f, 8.0f * std::sin(a)});
        b->boxes.push_back({glm::rotate(m, a, {0, 1, 0}), {0.6f + 0.1f * (k % 3), 1.2f, 0.5f}});
        root->add_child(std::move(b));
    }
}

// The start height of 3 clears the ground, whose two waves add up to at most 1.8, so an actor
// falls first and needs settling steps before it is timed.
CharacterBody3D* add_actor(Node3D* root, float a, bool cylinder) {
    auto c = std::make_unique<CharacterBody3D>("Actor");
    c->shape = cylinder ? CharacterBody3D::Shape::Cylinder : CharacterBody3D::Shape::Capsule;
    c->center_height = cylinder ? 0.9911f : 0.9f;
    c->set_position({8.0f * std::cos(a), 3.0f, 8.0f * std::sin(a)});
    return root->add_child(std::move(c));
}

struct Tally {
    int moves = 0, on_floor = 0, contacts = 0;
};

// The actors' step: run round the circle at a sprint, floor hold or gravity, then the move.
void step(CharacterBody3D* c, float t, float phase, Tally& tally) {
    // The heading follows time, not position: speed 9 at 1.1 radians a second traces a circle of
    // radius 9 / 1.1, about 8.2, when nothing is in the way.
    float a = 1.1f * t + phase;
    vec3 v = c->velocity;
    v.x = -9.0f * std::sin(a);
    v.z = 9.0f * std::cos(a);
    // A grounded actor keeps a slight downward speed so that it stays pressed to the floor over
    // dips; in the air it gains 18 / 60 = 0.3 each step.
    if (c->is_on_floor() && v.y <= 0.0f) v.y = -1.0f;
    else v.y -= 18.0f * kDt;
    c->velocity = v;
    c->move_and_slide(kDt);
    ++tally.moves;
    tally.on_floor += c->is_on_floor();
    tally.contacts += int(c->get_slide_contacts().size());
}

} // namespace

int main() {
    SceneTree tree;
    Node3D* root = tree.root()->add<Node3D>("World");
    build_ground(root);

    {
        CharacterBody3D* one = add_actor(root, 0.0f, true);
        Tally warm, tally;
        for (int i = 0; i < 300; ++i) step(one, i * kDt, 0.0f, warm);
        const int n = 20000;
        double t0 = SceneTree::now_us();
        // Time carries on from the 300 warm-up steps, so the heading does not jump when timing
        // starts.
        for (int i = 0; i < n; ++i) step(one, (300 + i) * kDt, 0.0f, tally);
        double us = (SceneTree::now_us() - t0) / n;
        std::printf("BENCH physics_move_us=%.2f on_floor=%.2f contacts_per_move=%.2f\n", us,
                    double(tally.on_floor) / tally.moves, double(tally.contacts) / tally.moves);
        // Destroys the lone actor, so the eight below cannot bump into it.
        root->remove_child(one).reset();
    }

    std::vector<CharacterBody3D*> actors;
    for (int k = 0; k < 8; ++k) actors.push_back(add_actor(root, k * 0.785f, k == 0));
    Tally warm, tally;
    // Odd actors get a negated phase: number 1 starts at 0.785 but heads as if at -0.785, so its
    // circle is centred elsewhere and crosses the others' paths.
    for (int i = 0; i < 300; ++i)
        for (int k = 0; k < 8; ++k) step(actors[size_t(k)], i * kDt, k * 0.785f * (k % 2 ? -1.0f : 1.0f), warm);
    const int steps = 3000;
    double t0 = SceneTree::now_us();
    for (int i = 0; i < steps; ++i)
        for (int k = 0; k < 8; ++k)
            step(actors[size_t(k)], (300 + i) * kDt, k * 0.785f * (k % 2 ? -1.0f : 1.0f), tally);
    // Divided by steps, not moves, so the figure covers all eight bodies together.
    double us = (SceneTree::now_us() - t0) / steps;
    std::printf("BENCH physics_step_8_bodies_us=%.1f on_floor=%.2f contacts_per_move=%.2f\n", us,
                double(tally.on_floor) / tally.moves, double(tally.contacts) / tally.moves);
    return 0;
}
