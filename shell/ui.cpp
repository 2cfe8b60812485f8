/*
 * Builds the widgets that screens share: labels, pictures, styled buttons, the top bar and the
 * dialog. The factories return a unique_ptr for the caller to add to its tree, while at, atc and
 * fill place a control that already exists. Picture factories never return null: a failed load
 * gives an element without a texture, and ar and glyph also note the path in one program-wide
 * list. Larger pieces are made from smaller ones, so a change to flat or blue_btn reaches
 * everything built on them.
 */
#include "shell/ui.h"
#include <algorithm>
#include <cmath>
#include "platform/assets.h"
#include "shell/economy.h"

namespace game {

using namespace plat;

const vec4 Ui::BLUE{0.13f, 0.45f, 0.92f, 1.0f};
const vec4 Ui::BLUE_LIGHT{0.3f, 0.66f, 1.0f, 1.0f};
const vec4 Ui::GOLD{1.0f, 0.8f, 0.32f, 1.0f};
const vec4 Ui::DARK{0.045f, 0.065f, 0.1f, 1.0f};
const vec4 Ui::WHITE{0.95f, 0.97f, 1.0f, 1.0f};
const vec4 Ui::RED{0.85f, 0.24f, 0.2f, 1.0f};

// Only the anton choice has a fallback; if the bold font fails to load, the result is an empty
// ref.
FontRef Ui::font(int size, bool anton) {
    FontRef f = Font::load(game_path(anton ? FONT_ANTON : FONT_BOLD), size, true);
    if (!f && anton) f = Font::load(game_path(FONT_BOLD), size, true); // the display font is optional
    return f;
}

std::unique_ptr<Label> Ui::txt(const std::string& text, int size, vec4 colour, bool anton) {
    auto l = std::make_unique<Label>(text);
    l->font = font(size, anton);
    l->color = colour;
    l->mouse_filter = MouseFilter::Ignore;
    return l;
}

TextureRef Ui::_tex(const std::string& path) { return load_texture(path, true); }

// The list is a local static, built on first use, so it exists even when called during another
// file's static initialisation.
static std::vector<std::string>& missing_list() {
    static std::vector<std::string> list;
    return list;
}
const std::vector<std::string>& Ui::missing_images() { return missing_list(); }
void Ui::clear_missing_images() { missing_list().clear(); }

// With named set, a failed load is recorded, once per path however often the widget is rebuilt.
// The element is returned either way, so callers test its texture and not the pointer.
static std::unique_ptr<TextureRect> image_element(const std::string& path, bool named = false) {
    auto r = std::make_unique<TextureRect>();
    r->mouse_filter = MouseFilter::Ignore;
    r->texture = Ui::_tex(path);
    if (named && !r->texture) {
        auto& m = missing_list();
        if (std::find(m.begin(), m.end(), path) == m.end()) m.push_back(path);
    }
    return r;
}

std::unique_ptr<TextureRect> Ui::ar(const std::string& key, float h, vec4 tint) {
    auto r = image_element(std::string(LAB) + key + ".png", true);
    if (!r->texture) return r; // missing label: an empty element of zero size
    r->stretch = StretchMode::KeepAspectCentered;
    r->modulate = tint;
    // The width follows the picture's proportions: a 300 x 60 image at h = 30 becomes 150 wide.
    // The max keeps a zero height from dividing.
    float w = h * float(r->texture->width()) / float(std::max(1, r->texture->height()));
    r->custom_minimum_size = vec2(w, h);
    r->set_size(vec2(w, h));
    return r;
}

std::unique_ptr<TextureRect> Ui::glyph(const std::string& name, float size, vec4 tint) {
    // An empty name means no glyph was asked for, so it is not recorded as missing.
    auto r = image_element(std::string(UIP) + name + ".png", !name.empty());
    if (!r->texture) return r;
    r->stretch = StretchMode::KeepAspectCentered;
    r->modulate = tint;
    r->custom_minimum_size = vec2(size, size);
    r->set_size(vec2(size, size));
    return r;
}

// Sets only the minimum size, leaving the actual size to the later layout, and does not record a
// failed load.
std::unique_ptr<TextureRect> Ui::texrect(const std::string& path, vec2 size, bool keep) {
    auto r = image_element(path);
    if (!r->texture) return r;
    r->stretch = keep ? StretchMode::KeepAspectCentered : StretchMode::Scale;
    r->custom_minimum_size = size;
    return r;
}

StyleBox Ui::flat(vec4 col, vec4 border, float bw, float radius, float shadow) {
    StyleBox sb;
    sb.fill = col;
    sb.border_color = border;
    sb.set_border(bw);
    sb.set_radius(radius);
    if (shadow > 0) {
        sb.shadow_color = vec4(0, 0, 0, 0.45f);
        sb.shadow_size = shadow;
        sb.shadow_offset = vec2(0, 4);
    }
    return sb;
}

std::unique_ptr<Panel> Ui::panel(float w, float h, vec4 col, vec4 border, float radius) {
    auto p = std::make_unique<Panel>();
    p->style = flat(col, border, 2, radius, 8);
    p->custom_minimum_size = vec2(w, h);
    p->mouse_filter = MouseFilter::Ignore;
    return p;
}

// Pins all four anchors to one point, given as a fraction of the parent, and measures the box from
// there in offsets. For example, ax = 1, ox = -340 and w = 150 spans from 340 to 190 left of the
// parent's right edge. A w or h of 0 keeps the control's own minimum on that axis.
void Ui::at(Control* c, float ax, float ay, float ox, float oy, float w, float h) {
    if (!c) return;
    c->set_anchors(ax, ay, ax, ay);
    c->set_offsets(ox, oy, ox + w, oy + h);
    if (w > 0) c->custom_minimum_size.x = w;
    if (h > 0) c->custom_minimum_size.y = h;
}

// Centres the control on (cx, cy) from the anchor point, using its minimum size at the time of the
// call, so content must be set beforehand. A picture 46 high at cy = -87 spans -110 to -64.
void Ui::atc(Control* c, float ax, float ay, float cx, float cy) {
    if (!c) return;
    c->set_anchors(ax, ay, ax, ay);
    vec2 m = c->get_combined_minimum_size();
    c->set_offsets(cx - m.x / 2, cy - m.y / 2, cx + m.x / 2, cy + m.y / 2);
}

void Ui::fill(Control* c) {
    if (!c) return;
    c->set_anchors(0, 0, 1, 1);
    c->set_offsets(0, 0, 0, 0);
}

std::unique_ptr<Button> Ui::blue_btn(float w, float h, vec4 base, float radius) {
    auto b = std::make_unique<Button>();
    b->custom_minimum_size = vec2(w, h);
    b->set_size(vec2(w, h));
    b->focusable = false;
    // Hover is lighter with a larger shadow and pressed is darker with a small one, so the button
    // seems to rise and sink. The focus style is fully transparent.
    b->style_normal = flat(base, lightened(base, 0.42f), 3, radius, 6);
    b->style_hover = flat(lightened(base, 0.12f), lightened(base, 0.6f), 3, radius, 8);
    b->style_pressed = flat(darkened(base, 0.18f), lightened(base, 0.3f), 3, radius, 2);
    b->style_focus = flat(vec4(0), vec4(0), 0, radius, 0);
    b->style_disabled = b->style_normal;
    b->font_color = WHITE;
    return b;
}

// Stacks up to two pictures in a column filling the button; an empty key leaves its picture out.
void Ui::btn_content(Button* b, const std::string& en_key, const std::string& ar_key, float en_h, float ar_h, bool ar_first) {
    if (!b) return;
    auto* box = b->add<VBoxContainer>();
    box->set_anchors(0, 0, 1, 1);
    box->set_offsets(4, 0, -4, 0);
    box->alignment = BoxContainer::Align::Center;
    box->separation = -2;
    box->mouse_filter = MouseFilter::Ignore;
    std::unique_ptr<TextureRect> en, arab;
    if (!en_key.empty()) en = ar(en_key, en_h);
    if (!ar_key.empty()) arab = ar(ar_key, ar_h);
    if (en) en->size_flags_h = SIZE_SHRINK_CENTER;
    if (arab) arab->size_flags_h = SIZE_SHRINK_CENTER;
    // ar_first takes effect only if that picture really loaded; otherwise the en picture leads and
    // the empty element follows.
    if (ar_first && arab && arab->texture) {
        box->add_child(std::move(arab));
        if (en) box->add_child(std::move(en));
    } else {
        if (en) box->add_child(std::move(en));
        if (arab) box->add_child(std::move(arab));
    }
}

std::unique_ptr<Button> Ui::round_btn(float d, vec4 col, const std::string& glyph_name, float glyph_scale) {
    // A radius of half the side turns the square button into a circle.
    auto b = blue_btn(d, d, col, std::floor(d / 2.0f));
    float side = d * glyph_scale;
    auto g = glyph(glyph_name, side);
    g->set_anchors(0.5f, 0.5f, 0.5f, 0.5f);
    // Offsets of half a side around the centre anchor keep the glyph in the middle: d = 64 with a
    // scale of 0.5 gives a side of 32 and offsets from -16 to 16.
    g->set_offsets(-side / 2, -side / 2, side / 2, side / 2);
    b->add_child(std::move(g));
    return b;
}

std::unique_ptr<Control> Ui::top_bar(const std::string& name_key, int level, int coins, int gems) {
    auto bar = std::make_unique<Control>("TopBar");
    bar->set_anchors(0, 0, 1, 0);
    bar->set_offsets(0, 0, 0, 84);
    bar->mouse_filter = MouseFilter::Ignore;
    auto* bg = bar->add<Panel>();
    fill(bg);
    bg->style = flat(vec4(0.02f, 0.04f, 0.08f, 0.62f), vec4(0), 0, 0, 0);
    bg->mouse_filter = MouseFilter::Ignore;
    auto* disc = bar->add<Panel>();
    at(disc, 0, 0, 16, 12, 60, 60);
    disc->style = flat(BLUE, lightened(BLUE, 0.42f), 3, 30, 0);
    disc->mouse_filter = MouseFilter::Ignore;
    auto* star = disc->add_child(glyph("star", 34));
    atc(star, 0.5f, 0.5f, 0, 0);
    auto* name = bar->add_child(ar(name_key, 30));
    // The zero sizes keep the width and height that ar worked out from the picture.
    at(name, 0, 0, 88, 10, 0, 0);
    auto* lv = bar->add_child(txt("LV " + std::to_string(level), 22, GOLD, true));
    at(lv, 0, 0, 90, 46, 0, 0);
    // right is the offset of the chip's left edge from the bar's right edge, hence negative. The
    // two calls cover -340 to -190 and -174 to -24, leaving a gap of 16.
    auto chip = [&](const std::string& icon, long long amount, float right) {
        auto* c = bar->add<Panel>();
        at(c, 1, 0, right, 20, 150, 44);
        c->style = flat(vec4(0.05f, 0.09f, 0.15f, 0.9f), vec4(0.2f, 0.48f, 0.85f, 0.85f), 2, 22, 0);
        c->mouse_filter = MouseFilter::Ignore;
        auto* g = c->add_child(glyph(icon, 30));
        at(g, 0, 0.5f, 8, -15, 30, 30);
        auto* t = c->add_child(txt(_fmt(amount), 24, WHITE, true));
        at(t, 0, 0.5f, 46, -17, 0, 0);
    };
    chip("coin", coins, -340);
    chip("gem", gems, -174);
    return bar;
}

std::string Ui::_fmt(long long n) { return fmt_thousands(n); }

std::unique_ptr<DialogLayer> Ui::dialog(const std::string& title_key, const std::string& yes_key, const std::string& no_key) {
    auto layer = std::make_unique<DialogLayer>();
    fill(layer.get());
    // The layer and its dim sheet both stop the mouse, so presses beside the card do not reach the
    // screen beneath.
    layer->mouse_filter = MouseFilter::Stop;
    auto* dim = layer->add<ColorRect>("Dim");
    fill(dim);
    dim->color = vec4(0, 0, 0, 0.72f);
    dim->mouse_filter = MouseFilter::Stop;
    auto* card = layer->add_child(panel(760, 300, vec4(0.05f, 0.09f, 0.15f, 0.98f), vec4(0.3f, 0.6f, 1.0f, 0.9f), 18));
    at(card, 0.5f, 0.5f, -380, -150, 760, 300);
    auto* title = layer->add_child(ar(title_key, 46));
    atc(title, 0.5f, 0.5f, 0, -87);
    auto* yes = layer->add_child(blue_btn(300, 86, vec4(0.13f, 0.5f, 0.24f, 1)));
    // Yes spans -320 to -20 and no spans 20 to 320, so the pair sits evenly about the centre with
    // a gap of 40.
    at(yes, 0.5f, 0.5f, -320, 40, 300, 86);
    btn_content(yes, "", yes_key, 0, 40);
    auto* no = layer->add_child(blue_btn(300, 86, vec4(0.62f, 0.18f, 0.16f, 1)));
    at(no, 0.5f, 0.5f, 20, 40, 300, 86);
    btn_content(no, "", no_key, 0, 40);
    // Nothing is connected here; the caller finds the buttons through these entries. The layer
    // owns both, so the pointers are valid only while it lives.
    layer->set_meta("yes", yes);
    layer->set_meta("no", no);
    return layer;
}

} // namespace game
