#include "battle/match.h"
#include "platform/render/primitives.h"
#include "shell/game.h"
#include "shell/ui.h"

namespace game {

using namespace plat;

void Match::_ready() {
    world = add<Node3D>("MatchWorld");
    auto* env = world->add<WorldEnvironment>("WorldEnv");
    env->env.background = vec4(0.55f, 0.7f, 0.9f, 1);
    env->env.ambient_color = vec3(0.4f, 0.46f, 0.62f);
    env->env.ambient_energy = 0.88f;
    auto* sun = world->add<DirectionalLight3D>("Sun");
    sun->set_rotation_degrees(vec3(-34, 148, 0));
    sun->light.energy = 1.35f;
    sun->light.shadow = true;
    sun->light.shadow_splits = 2;
    sun->light.max_distance = 80;

    auto ground_mat = std::make_shared<StandardMaterial>();
    ground_mat->albedo = vec4(0.5f, 0.46f, 0.38f, 1);
    auto* ground = world->add<MeshInstance3D>("Ground");
    ground->mesh = plane_mesh(vec2(300, 300));
    ground->material_override = ground_mat;
    auto box_mat = std::make_shared<StandardMaterial>();
    box_mat->albedo = Ui::BLUE;
    for (int i = 0; i < 5; ++i) {
        auto* b = world->add<MeshInstance3D>("Crate");
        b->mesh = box_mesh(vec3(2, 2, 2));
        b->material_override = box_mat;
        b->set_position(vec3(-8 + 4 * i, 1, 10 - 3 * (i % 2)));
    }
    auto* cam = world->add<Camera3D>("Camera");
    cam->fov = 70;
    cam->look_at_from_position(vec3(6, 1.8f, 26), vec3(0, 1, 0));
    cam->make_current();

    hud_layer = add<CanvasLayer>(5, "HUD");
    overlay = hud_layer->add<Control>("Overlay");
    Ui::fill(overlay);
    overlay->mouse_filter = MouseFilter::Ignore;
    auto* leave = hud_layer->add_child(Ui::round_btn(64, vec4(0.1f, 0.16f, 0.26f, 0.85f), "crosshair"));
    Ui::at(leave, 1, 0, -84, 20, 64, 64);
    leave->pressed.connect([this] { _leave(false); }, this);
}

void Match::_process(double dt) { t += dt; }

void Match::_leave(bool again) {
    if (over) return;
    over = true;
    exit_to_lobby.emit(again);
}

} // namespace game
