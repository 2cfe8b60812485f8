#pragma once
// The stage of the player tests: a scene tree holding the game's global object and a world
// with one flat floor whose top lies at y = 0.
#include <memory>
#include <glm/gtc/matrix_transform.hpp>
#include "platform/os.h"
#include "platform/physics_nodes.h"
#include "platform/scene_tree.h"
#include "shell/game.h"

struct FloorScene {
    std::unique_ptr<plat::SceneTree> tree;
    game::Game* g = nullptr;
    plat::Node3D* world = nullptr;

    // half: the floor's half width in metres.
    void open(float half) {
        plat::set_cmdline_args({});
        tree = std::make_unique<plat::SceneTree>();
        g = tree->root()->add_child(std::make_unique<game::Game>());
        g->selected_map = 0;
        world = tree->root()->add_child(std::make_unique<plat::Node3D>("World"));
        auto floor = std::make_unique<plat::StaticBody3D>("Floor");
        floor->boxes.push_back({glm::translate(plat::mat4(1.0f), plat::vec3(0, -0.5f, 0)), plat::vec3(half, 0.5f, half)});
        world->add_child(std::move(floor));
    }
};
