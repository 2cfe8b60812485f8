// The lobby's modal frame, its shop and the row builder the collection shares.
#include "platform/scene_tree.h"
#include "screens/lobby.h"
#include "screens/lobby_style.h"
#include "shell/game.h"
#include "shell/meta_game.h"
#include "shell/ui.h"

namespace game {

using namespace plat;
using namespace lobby_style;

namespace {

// The key goes to Ui::ar as the row's title and en is drawn as plain text. The id is what has_item
// and buy_item receive. For the row's display and its funds test, a kind other than "coins" counts
// as gems.
struct ShopItem { const char* key; const char* en; int price; const char* kind; const char* id; const char* glyph; };
// The ids have to match the strings tested elsewhere: "skin_rifle" is looked up again when the
// lobby builds its hero figure. Prices are in the row's own currency, so 120 gems and 900 coins
// are not comparable.
const ShopItem SHOP[5] = {
    {"item_skin_vanto", "VANTO GOLD SKIN", 900, "coins", "skin_vanto", "star"},
    {"item_skin_saqr", "SAQR DESERT GEAR", 700, "coins", "skin_saqr", "star"},
    {"item_skin_shabah", "SHABAH NIGHT SUIT", 120, "gems", "skin_shabah", "star"},
    {"item_skin_rifle", "GOLDEN RIFLE SKIN", 450, "coins", "skin_rifle", "trophy"},
    {"item_chute_royal", "ROYAL PARACHUTE", 300, "coins", "chute_royal", "star"},
};


} // namespace

// Builds the dimmed layer, the card, its title, a close button and a scrolling column. Width and
// height are design units, scaled here by M(). If _dim_layer yields no layer the record comes back
// empty, so callers must test box before adding to it. The pointers in the record belong to the
// scene tree.
ModalRecord Lobby::_modal(const std::string& title_key, float w, float h) {
    ModalRecord m;
    Control* layer = _dim_layer("Modal_" + title_key, 0.88f);
    if (!layer) return m;
    auto* card = layer->add_child(Ui::panel(M(w), M(h), vec4(0.04f, 0.07f, 0.13f, 0.98f), vec4(0.3f, 0.6f, 1.0f, 0.9f), 18));
    card->set_name("Card");
    Ui::at(card, 0.5f, 0.5f, -M(w) / 2, -M(h) / 2, M(w), M(h));
    auto* title = card->add_child(Ui::ar(title_key, M(40)));
    title->set_name("Title");
    Ui::atc(title, 0.5f, 0, 0, M(36));
    auto* close = card->add_child(Ui::blue_btn(M(120), M(52), vec4(0.5f, 0.12f, 0.12f, 1)));
    close->set_name("Close");
    Ui::at(close, 1, 0, -M(140), M(16), M(120), M(52));
    Ui::btn_content(close, "back", "", M(22));
    // The handler holds a Ref and asks it again on each press, since the layer may be gone by
    // then.
    Ref<Control> lref(layer);
    close->pressed.connect([lref] { if (Control* l = lref.get()) l->queue_free(); }, layer);
    auto* scroll = card->add<ScrollContainer>("Scroll");
    // Leaves 24 units at the left, right and bottom, and 76 at the top for the title and the close
    // button. For a height of 620 the view is 520 tall and ends at 596.
    Ui::at(scroll, 0, 0, M(24), M(76), M(w - 48), M(h - 100));
    auto* box = scroll->add<VBoxContainer>("Box");
    box->separation = 10;
    box->mouse_filter = MouseFilter::Pass;
    m.layer = layer;
    m.box = box;
    m.card = card;
    return m;
}

void Lobby::_open_shop() {
    ModalRecord m = _menu_modal("shop", "shop_title", 880, 620);
    if (!m.box) return;
    // Each row connects its own purchase handler, so the returned buttons are not needed here.
    for (const ShopItem& it : SHOP) _row(m.box, it.glyph, it.en, it.key, it.price, it.kind, false, it.id);
}

// Builds one row and returns its button, or null without a box. An empty item id means that
// nothing can be owned, an empty ar_key leaves the title out, and a price of 0 leaves the amount
// out. What the button does is settled now: later changes of money or ownership show only once the
// row is built again.
Button* Lobby::_row(VBoxContainer* box, const std::string& glyph, const std::string& en_name, const std::string& ar_key,
                    int price, const std::string& price_kind, bool locked, const std::string& item_id) {
    if (!box) return nullptr;
    const Game* g = G();
    const bool owned = !item_id.empty() && g->has_item(item_id);
    const bool affordable = price <= 0 || (price_kind == "coins" ? g->coins >= price : g->gems >= price);
    // Only a live row turns green and gets a handler. An item for 120 gems with 100 in hand gives
    // a grey button that still reads "buy" but does nothing when pressed.
    const bool live = !locked && !owned && price > 0 && affordable;

    auto* row = box->add_child(Ui::panel(0, 78, vec4(0.05f, 0.09f, 0.16f, 0.95f),
                                         owned ? Ui::GOLD : vec4(0.2f, 0.48f, 0.85f, 0.85f), 12));
    row->set_name("Row_" + (item_id.empty() ? en_name : item_id));
    auto* gl = row->add_child(Ui::glyph(glyph, M(40)));
    Ui::at(gl, 0, 0.5f, M(16), -M(20), M(40), M(40));
    if (!ar_key.empty()) {
        auto* lab = row->add_child(Ui::ar(ar_key, M(26)));
        Ui::at(lab, 0, 0, M(72), M(8), 0, M(26));
    }
    if (!en_name.empty()) {
        auto* en = row->add_child(Ui::txt(en_name, font_m(15), vec4(0.62f, 0.72f, 0.86f, 1), true));
        // Under a title the name sits 40 units down; alone it is placed around the row's middle.
        Ui::at(en, 0, ar_key.empty() ? 0.5f : 0.0f, M(72), ar_key.empty() ? -M(10) : M(40), 0, 0);
    }
    if (price > 0) {
        auto* amount = row->add_child(Ui::txt(Ui::_fmt(price), font_m(22), vec4(1.0f, 0.86f, 0.5f, 1), true));
        amount->align = HAlign::Right;
        amount->valign_center = true;
        // The amount ends at -210 and the currency glyph starts at -202, so 8 units separate them
        // whatever the number's length.
        Ui::at(amount, 1, 0.5f, -M(330), -M(16), M(120), M(32));
        auto* cur = row->add_child(Ui::glyph(price_kind == "coins" ? "coin" : "gem", M(26),
                                             price_kind == "coins" ? Ui::GOLD : vec4(0.6f, 0.85f, 1.0f, 1)));
        Ui::at(cur, 1, 0.5f, -M(202), -M(13), M(26), M(26));
    }
    // The order of the tests matters: owned wins over locked, and locked over free.
    Button* b = _row_button(row, live ? GREEN : GREY, owned ? "owned" : locked ? "locked" : price == 0 ? "free" : "buy");
    b->set_name("Buy");
    // The lambda copies the price and both strings, because the reference parameters end with this
    // call while the button lives on.
    if (live)
        b->pressed.connect([this, price, price_kind, b, item_id] { _buy(price, price_kind, b, item_id); }, this);
    return b;
}

// Returns true only when buy_item has accepted the purchase. Both refusals leave the modal as it
// is and show a toast.
bool Lobby::_buy(int price, const std::string& kind, Button* btn, const std::string& item_id) {
    Game* g = G();
    // Ownership is asked again at press time, since the row may have been built before the item
    // was bought. A second press then ends here without a charge.
    if (!item_id.empty() && g->has_item(item_id)) {
        _show_toast("OK");
        return false;
    }
    // The row's own funds test only decides how the button looks; buy_item has the last word. When
    // it refuses a price of 900, the toast reads "-900" and the button turns reddish.
    if (!buy_item(g->profile(), g->heroes, price, currency_of(kind), item_id)) {
        _show_toast("-" + std::to_string(price));
        if (btn) btn->modulate = vec4(1.0f, 0.5f, 0.45f, 1.0f);
        return false;
    }
    if (btn) btn->modulate = vec4(0.6f, 1.0f, 0.6f, 1.0f);
    _after_payment("OK  -" + std::to_string(price), &Lobby::_open_shop);
    return true;
}

} // namespace game
