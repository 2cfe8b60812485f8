// The pieces every lobby modal is made of: the dimmed layer, a menu's own modal, a row's
// button, and what follows a payment.
#include <algorithm>
#include "platform/app.h"
#include "platform/assets.h"
#include "platform/scene_tree.h"
#include "screens/lobby.h"
#include "screens/lobby_style.h"
#include "shell/game.h"
#include "shell/ui.h"

namespace game {

using namespace plat;

// Lobby modals are layers in the overlay: one is opened over a dimmed backdrop that stops the
// mouse, tagged with its menu's kind when it belongs to a menu, and closed by freeing the top
// layer.
ModalRecord Lobby::_menu_modal(const std::string& kind, const std::string& title_key, float w, float h) {
    ModalRecord m = _modal(title_key, w, h);
    if (m.layer) m.layer->set_meta("menu", kind);
    return m;
}

Control* Lobby::_dim_layer(const std::string& name, float dim_alpha) {
    // Callers get null when there is no overlay and have to check before adding children.
    if (!overlay) return nullptr;
    auto* layer = overlay->add<Control>(name);
    Ui::fill(layer);
    layer->mouse_filter = MouseFilter::Stop;
    auto* dim = layer->add<ColorRect>("Dim");
    Ui::fill(dim);
    dim->color = vec4(0, 0, 0, dim_alpha);
    dim->mouse_filter = MouseFilter::Stop;
    return layer;
}

Button* Lobby::_row_button(Control* row, vec4 base, const std::string& key) {
    auto* b = row->add_child(Ui::blue_btn(M(140), M(50), base, 12));
    Ui::at(b, 1, 0.5f, -M(156), -M(25), M(140), M(50));
    Ui::btn_content(b, key, "", M(24));
    return b;
}

// The reopen step comes last, so the rebuilt modal reads the state after the payment. It is a
// member pointer, for example &Lobby::_open_missions.
void Lobby::_after_payment(const std::string& toast, void (Lobby::*reopen)()) {
    G()->save_profile();
    _refresh_money();
    _show_toast(toast);
    (this->*reopen)();
}

void Lobby::_close_top() {
    if (Control* top = top_layer()) top->queue_free();
}

} // namespace game
