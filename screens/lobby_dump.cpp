// The lobby's diagnostic prints: the hero's colours and parts, the screen's bands, the
// lights and environment of its 3D scene.
#include <functional>
#include "battle/player.h"
#include "platform/strfmt.h"
#include "platform/ui/control.h"
#include "screens/lobby.h"
#include "shell/game.h"

namespace game {

using namespace plat;

namespace {

// Prints read from the live lobby: the hero's materials and display model, the edges of the layout
// bands, the controls that cross a given strip, and the environment and lights of the 3D world.
// Missing pieces are tolerated, either by an early return or by printing zero or "none". Control
// positions are in canvas units, so edges go through px to become window pixels before they are
// printed or compared.
std::string pos_or_none(const Node3D* n) { return n ? str(n->global_position()) : std::string("none"); }

// Canvas units to window pixels.
float px(float canvas) { return canvas * Gui::get().scale(); }

} // namespace

void Lobby::_dump_hero() {
    const HeroRow& h = G()->hero();
    print_line("HERO dict suit=" + str(h.suit) + " suit2=" + str(h.suit2) + " accent=" + str(h.accent) +
               " skin=" + str(h.skin) + " gear=" + str(h.gear) + " name=" + h.ar);
    // Counts over the whole figure, not per part. The fifteenth mesh line ends the function, so
    // the DISP CAPTURE line below appears only when fewer than fifteen meshes match.
    int lines = 0;
    if (Node3D* fig = hero_node.get()) {
        for (int i = 0; i < fig->child_count(); ++i) {
            Object* part = fig->child(i);
            for (int j = 0; j < part->child_count(); ++j) {
                // Only grandchildren of the hero node are looked at, and only material 0 of each
                // mesh, so deeper meshes and further surfaces do not show up.
                auto* mi = dynamic_cast<MeshInstance3D*>(part->child(j));
                if (!mi || !mi->mesh) continue;
                auto* mat = dynamic_cast<StandardMaterial*>(mi->active_material(0).get());
                if (!mat) continue;
                print_line("HERO mesh " + part->name() + " albedo=" + str(mat->albedo) + " emit=" +
                           str(mat->emission_enabled) + " " + str(mat->emission) + " rough=" + str(mat->roughness) +
                           " metal=" + str(mat->metallic));
                if (++lines >= 15) return;
            }
        }
    }
    Player* d = hero_disp.get();
    if (!d) return;
    const Node3D* rb = d->rbody.get();
    print_line("DISP CAPTURE node=" + str(d->global_position()) + " model=" + pos_or_none(d->model.get()) +
               " rbody=" + pos_or_none(rb) + " rbody_scale=" + (rb ? str(rb->scale()) : std::string("none")) +
               " camdist=" + (cam ? str(glm::distance(cam->global_position(), d->global_position())) : std::string("none")) +
               " cam=" + pos_or_none(cam));
}

void Lobby::_dump_layout() {
    const vec2 view = Gui::get().window_size;
    const vec2 ui = screen_root_ ? screen_root_->size() : vec2(0);
    print_line("LAYOUT viewport=" + str(view) + " ui_rect=" + str(ui) + " US=" + str(US));
    // A null control gives 0, so an edge printed as 0 can mean that the control does not exist.
    auto top = [](const Control* c) { return c ? px(c->global_position().y) : 0.0f; };
    auto bottom = [](const Control* c) { return c ? px(c->global_position().y + c->size().y) : 0.0f; };
    // The first and last buttons stand for the top and bottom of the whole stack, which holds only
    // while menu_buttons_ is kept in top-to-bottom order.
    const Control* six_top = menu_buttons_.empty() ? nullptr : menu_buttons_.front();
    const Control* six_bottom = menu_buttons_.empty() ? nullptr : menu_buttons_.back();
    const float bar_b = bottom(top_bar_);
    print_line("LAYOUT band top_bar 0.." + str(bar_b));
    print_line("LAYOUT band char " + str(bar_b) + ".." + str(top(six_top)));
    print_line("LAYOUT band six " + str(top(six_top)) + ".." + str(bottom(six_bottom)));
    print_line("LAYOUT band map " + str(top(map_panel_)) + ".." + str(bottom(map_panel_)));
    print_line("LAYOUT band bottom " + str(bottom(map_panel_)) + ".." + str(bottom(play_button_)));
}

void Lobby::_dump_band(float y0, float y1) {
    // The strip arrives in design units. With US at 2, a call with 100 and 200 covers window
    // pixels 200 to 400.
    const float a = y0 * US, b = y1 * US;
    // A std::function is used because the lambda has to call itself. The root is depth 0, so five
    // levels are visited.
    std::function<void(Object*, int)> walk = [&](Object* o, int depth) {
        if (depth > 4) return;
        if (auto* c = dynamic_cast<Control*>(o)) {
            const Rect2 r = c->global_rect();
            const float t = px(r.position.y), bt = px(r.position.y + r.size.y);
            // An overlap test with both ends included: for a strip of 200 to 400, a control at 380
            // to 450 is printed and one starting at 401 is not. The printed rect stays in canvas
            // units.
            if (bt >= a && t <= b)
                print_line("BAND d" + str(depth) + " " + c->class_name() + " name=" + c->name() + " rect=" + str(r) +
                           " vis=" + str(c->is_visible_in_tree()));
        }
        // Children are walked even when their parent misses the strip or is no Control, since a
        // child can lie outside its parent.
        for (int i = 0; i < o->child_count(); ++i) walk(o->child(i), depth + 1);
    };
    if (screen_root_) walk(screen_root_, 0);
}

void Lobby::_dump_rig() {
    if (!world) return;
    if (auto* env = world->find<WorldEnvironment>("WorldEnv", false)) {
        const EnvData& e = env->env;
        print_line("RIG env bloom=" + str(e.glow_bloom) + " glow_intensity=" + str(e.glow_intensity) +
                   " hdr=" + str(e.glow_hdr_threshold) + " ambient=" + str(e.ambient_energy) + " fog=false");
    }
    for (int i = 0; i < world->child_count(); ++i) {
        auto* l = dynamic_cast<Light3D*>(world->child(i));
        if (!l) continue;
        // A directional light prints a range of 0 in place of its stored one.
        const bool sun = l->light.type == LightData::Directional;
        print_line(std::string("RIG light ") + l->class_name() + " energy=" + str(l->light.energy) +
                   " colour=" + str(l->light.color) + " range=" + str(sun ? 0.0f : l->light.range) +
                   " pos=" + str(l->global_position()));
    }
}

} // namespace game
