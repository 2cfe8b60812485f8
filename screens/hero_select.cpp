/*
 * Runs the hero chooser around one shared value, `idx`, which also indexes the roster and the card
 * list. `_ready` builds the 3D scene first and the overlay second, because the overlay's last step
 * hangs a figure on the scene's `preview_root`. A card press goes through `_select`, which saves
 * the choice and lets `_update_preview` redraw whatever depends on the hero. Meanwhile `_process`
 * turns the current figure, and a coroutine fills in the card portraits one hero at a time.
 */
#include "screens/hero_select.h"
#include <algorithm>
#include <cmath>
#include "art/art.h"
#include "platform/scene_tree.h"
#include "screens/scene_kit.h"
#include "shell/game.h"
#include "shell/ui.h"

namespace game {

using namespace plat;

namespace {

const vec4 CARD_FILL(0.05f, 0.08f, 0.13f, 0.94f);
const vec4 CARD_BORDER(0.2f, 0.44f, 0.75f, 0.9f);
// Shared by the camera's creation and its sway in `_process`, so the first frame doesn't jump to a
// different aim.
const vec3 CAM_AIM(0.0f, 1.0f, 0.0f);
// The figure is built facing -z, away from the camera: a preview shows its front.
constexpr float FACE_CAMERA = 180.0f;
// Same order as the result of `hero_stat_bars` and as `bars`; all three are matched by index.
constexpr const char* STAT_NAMES[] = {"HP", "SPEED", "ARMOR"};

StyleBox card_style(bool chosen) {
    return chosen ? Ui::flat(CARD_FILL, Ui::GOLD, 3, 12) : Ui::flat(CARD_FILL, CARD_BORDER, 2, 12);
}

// A label image whose picture changes keeps its height; its width follows the picture.
void set_label_image(TextureRect* r, const std::string& key) {
    if (!r) return;
    // The image is looked up first because the width below depends on it; with no texture the
    // width becomes 0 and the label collapses.
    r->texture = Ui::_tex(std::string(Ui::LAB) + key + ".png");
    const float h = r->custom_minimum_size.y;
    // A 200 x 50 picture on a label 34 high gives 34 * 200 / 50 = 136. The `max` keeps a zero
    // height from dividing.
    const float w = r->texture ? h * float(r->texture->width()) / float(std::max(1, r->texture->height())) : 0.0f;
    r->custom_minimum_size.x = w;
    // Moves the right edge and leaves the left one, which suits left-anchored labels;
    // `_update_preview` corrects the right-anchored name afterwards.
    r->offset[2] = r->offset[0] + w;
}

} // namespace

// Maps each stat to its own range and clamps the overflow. HP 70 fills 0.5; speed counts from 0.8,
// so 1.075 also fills 0.5 and 0.8 or less shows empty; armor 0.07 fills 0.25.
std::array<float, 3> hero_stat_bars(const HeroRow& h) {
    return {std::clamp(float(h.hp) / 140.0f, 0.0f, 1.0f), std::clamp((h.speed - 0.8f) / 0.55f, 0.0f, 1.0f),
            std::clamp(h.armor / 0.28f, 0.0f, 1.0f)};
}

void HeroSelect::_ready() {
    // Must precede the builders: they index the roster with `size_t(idx)`, and a negative stored
    // index would turn into a huge one.
    idx = std::clamp(G()->hero_index, 0, HERO_COUNT - 1);
    _build_scene();
    _build_overlay();
    set_process(true);
    tree()->start(_capture_portraits(), this);
}

void HeroSelect::_build_scene() {
    namespace kit = screen_kit;
    const HeroRow& h = G()->heroes[size_t(idx)];
    world = add<Node3D>("SelectWorld");
    world->add_child(Art::make_env(true));
    world->add_child(Art::make_sun(vec3(-34, 140, 0), 1.0f));
    world->add_child(Art::make_sky(620.0f, vec3(0.4f, 0.2f, -0.9f)));
    Art::add_mesh(world, Art::cylinder(2.6f, 2.9f, 0.4f), Art::mat(vec4(0.08f, 0.1f, 0.14f, 1), 0.35f, 0.5f),
                  vec3(0, -0.2f, 0), vec3(1), vec3(0), "Pedestal");
    // The ring keeps the colour of the hero shown on opening.
    ring = Art::add_mesh(world, Art::cylinder(2.95f, 2.95f, 0.07f), Art::glow(h.accent, 1.5f), vec3(0, 0.02f, 0),
                         vec3(1), vec3(0), "GlowRing");
    auto pillar = Art::mat(vec4(0.1f, 0.12f, 0.16f, 1));
    auto strip = Art::glow(vec4(0.25f, 0.55f, 1.0f, 1), 1.2f);
    for (int i = 0; i < 6; ++i) {
        // Spreads six pillars over an arc from -0.9 to 0.9 radians. The negated cosine puts them
        // at negative z, behind the pedestal as seen from the camera at z = 6.
        const float a = -0.9f + 0.36f * float(i);
        const float x = 7.0f * std::sin(a), z = -7.0f * std::cos(a);
        Art::add_mesh(world, Art::box_mesh(0.7f, 9.0f, 0.7f), pillar, vec3(x, 4.5f, z));
        // The 0.4 shift towards the camera exceeds the pillar's half depth of 0.35, so the strip
        // shows on the front face instead of being buried.
        Art::add_mesh(world, Art::box_mesh(0.14f, 7.0f, 0.14f), strip, vec3(x, 4.0f, z + 0.4f));
    }
    preview_root = world->add<Node3D>("PreviewRoot");
    kit::point_light(world, vec3(-2.6f, 4.4f, 3.2f), vec3(1.0f, 0.84f, 0.6f), 1.7f, 12.0f, "Key");
    // Kept in a member because `_update_preview` recolours it for each newly shown hero.
    rim = kit::point_light(world, vec3(2.4f, 2.6f, -3.2f), vec3(h.accent), 2.6f, 12.0f, "Rim");
    cam = kit::camera(world, 38.0f, 900.0f, vec3(0, 1.42f, 6.0f), CAM_AIM);
    cam->make_current();
}

void HeroSelect::_build_overlay() {
    auto* layer = add<CanvasLayer>(1, "SelectUI");
    auto* root = layer->add<Control>("Root");
    Ui::fill(root);
    root->mouse_filter = MouseFilter::Pass;

    auto* title = root->add_child(Ui::ar("select_hero", 46));
    Ui::atc(title, 0.5f, 0, 0, 43);
    _build_stats(root);
    _build_cards(root);

    back_button = root->add_child(Ui::blue_btn(140, 56, vec4(0.45f, 0.15f, 0.14f, 1)));
    back_button->set_name("Back");
    Ui::at(back_button, 0, 0, 26, 22, 140, 56);
    Ui::btn_content(back_button, "back", "", 24);
    back_button->pressed.connect([this] { _on_back(); }, this);

    confirm_button = root->add_child(Ui::blue_btn(300, 86, vec4(0.1f, 0.42f, 0.95f, 1)));
    confirm_button->set_name("Confirm");
    // Anchored to the right edge: starting at -326 with a width of 300 it ends at -26, mirroring
    // the Back button's margin.
    Ui::at(confirm_button, 1, 0, -326, 22, 300, 86);
    Ui::btn_content(confirm_button, "confirm", "", 34);
    confirm_button->pressed.connect([this] { _on_confirm(); }, this);

    // Comes last, since it fills the labels, bars and card frames made above.
    _update_preview();
}

void HeroSelect::_build_stats(Control* root) {
    auto* panel = root->add_child(Ui::panel(320, 196, vec4(0.03f, 0.06f, 0.11f, 0.86f), vec4(0.24f, 0.5f, 0.9f, 0.85f), 14));
    panel->set_name("Stats");
    Ui::at(panel, 0, 0, 26, 88, 320, 196);
    en_label = panel->add_child(Ui::txt("", 34, Ui::WHITE, true));
    Ui::at(en_label, 0, 0, 18, 10, 0, 36);
    // This picture only sets the height of 34, which `set_label_image` preserves; the shown hero's
    // name replaces it before `_build_overlay` returns.
    name_rect = panel->add_child(Ui::ar("hero_vanto", 34));
    Ui::at(name_rect, 1, 0, -160, 10, 0, 34);
    role_rect = panel->add_child(Ui::ar("role_leader", 24, vec4(0.72f, 0.86f, 1.0f, 1)));
    Ui::at(role_rect, 0, 0, 18, 52, 0, 24);
    for (int i = 0; i < 3; ++i) {
        auto* n = panel->add_child(Ui::txt(STAT_NAMES[i], 18, vec4(0.68f, 0.78f, 0.92f, 1), true));
        Ui::at(n, 0, 0, 18, 92 + 34.0f * float(i), 70, 22);
        auto* b = panel->add<ProgressBar>(STAT_NAMES[i]);
        b->mouse_filter = MouseFilter::Ignore;
        b->min_value = 0;
        b->max_value = 1;
        b->background = Ui::flat(vec4(0.09f, 0.12f, 0.17f, 1), vec4(0), 0, 6);
        b->fill = Ui::flat(vec4(0.22f, 0.6f, 1.0f, 1), vec4(0), 0, 6);
        Ui::at(b, 0, 0, 92, 96 + 34.0f * float(i), 210, 14);
        bars[size_t(i)] = b;
    }
}

void HeroSelect::_build_cards(Control* root) {
    auto* strip = root->add<Control>("CardStrip");
    strip->mouse_filter = MouseFilter::Pass;
    // The width fits eight cards exactly: seven steps of 154 plus a last card of 146 make 1224,
    // centred by the -612.
    Ui::at(strip, 0.5f, 1, -612, -206, 1224, 190);
    const auto& heroes = G()->heroes;
    // Sized up front so `_capture_portraits` can store by hero index.
    portraits.assign(heroes.size(), nullptr);
    for (int i = 0; i < int(heroes.size()); ++i) {
        const HeroRow& h = heroes[size_t(i)];
        Card c;
        auto* p = strip->add<Panel>("Card" + std::to_string(i));
        p->style = card_style(false);
        p->mouse_filter = MouseFilter::Stop;
        Ui::at(p, 0, 0, 154.0f * float(i), 0, 146, 186);
        c.panel = p;
        auto* pic = p->add<TextureRect>("Portrait");
        pic->mouse_filter = MouseFilter::Ignore;
        pic->stretch = StretchMode::KeepAspectCentered;
        Ui::at(pic, 0, 0, 4, 4, 138, 118);
        c.pic = pic;
        auto* ar = p->add_child(Ui::ar(h.ar, 24));
        Ui::atc(ar, 0.5f, 0, 0, 138);
        auto* en = p->add_child(Ui::txt(h.en, 16, vec4(0.8f, 0.88f, 1.0f, 1), true));
        en->align = HAlign::Center;
        Ui::at(en, 0, 0, 6, 154, 134, 20);
        // A see-through button over the whole card takes the press; the picture beneath ignores
        // the mouse.
        auto* b = p->add<Button>("Pick");
        b->focusable = false;
        b->style_normal = Ui::flat(vec4(0), vec4(0), 0, 0);
        b->style_hover = Ui::flat(vec4(1, 1, 1, 0.06f), vec4(0), 0, 0);
        b->style_pressed = Ui::flat(vec4(1, 1, 1, 0.12f), vec4(0), 0, 0);
        b->style_focus = b->style_normal;
        b->style_disabled = b->style_normal;
        Ui::at(b, 0, 0, 0, 0, 146, 186);
        // `i` is captured by value, so each button keeps its own index after the loop moves on.
        b->pressed.connect([this, i] { _select(i); }, this);
        c.button = b;
        cards.push_back(c);
    }
}

void HeroSelect::_process(double dt) {
    t += dt;
    const float ft = float(t);
    if (Node3D* fig = hero_node.get()) {
        // Swings between 182 and 214 degrees, one full swing taking about 12.6 seconds, so the
        // front stays in view.
        fig->set_rotation_degrees(vec3(0, FACE_CAMERA + 18.0f + 16.0f * std::sin(0.5f * ft), 0));
        Art::pose_hero(fig, ft, 0.0f);
    }
    if (cam) cam->look_at_from_position(vec3(0.16f * std::sin(0.3f * ft), 1.42f, 6.0f), CAM_AIM);
}

// Ignores an index without a card. The choice is stored at once, and `_on_back` restores nothing,
// so leaving by Back keeps it.
void HeroSelect::_select(int i) {
    if (i < 0 || i >= int(cards.size())) return;
    idx = i;
    G()->hero_index = i;
    G()->save_profile();
    _update_preview();
}

// Writes the index again so that one clamped in `_ready` is stored even if no card was pressed;
// saving precedes the signal, so listeners find it done.
void HeroSelect::_on_confirm() {
    G()->hero_index = idx;
    G()->save_profile();
    confirmed.emit();
}

void HeroSelect::_on_back() { back.emit(); }

void HeroSelect::_update_preview() {
    const HeroRow& h = G()->heroes[size_t(idx)];
    // Deletion is only queued, and `hero_node` is pointed at the new figure straight away, so
    // `_process` never poses the outgoing one.
    if (Node3D* old = hero_node.get()) old->queue_free();
    hero_node = preview_root->add_child(Art::build_hero(h, true, G()->has_item("skin_rifle")));
    set_label_image(name_rect, h.ar);
    if (name_rect) {
        // Right-aligned on the panel's right edge, as Arabic reads.
        const float w = name_rect->custom_minimum_size.x;
        // A name 100 wide spans -118 to -18. Both edges are set again because `set_label_image`
        // measured from the previous hero's left edge.
        name_rect->offset[0] = -18 - w;
        name_rect->offset[2] = -18;
    }
    set_label_image(role_rect, h.role);
    if (en_label) en_label->text = h.en;
    const auto fills = hero_stat_bars(h);
    for (size_t i = 0; i < bars.size(); ++i)
        if (bars[i]) bars[i]->value = fills[i];
    // Restyles every card, so the previously chosen one loses its gold border without being
    // remembered.
    for (size_t i = 0; i < cards.size(); ++i) cards[i].panel->style = card_style(int(i) == idx);
    if (rim) rim->light.color = vec3(h.accent);
}

Task HeroSelect::_capture_portraits() {
    namespace kit = screen_kit;
    SceneTree* tr = tree();
    auto* vp = add<Viewport3D>("PortraitTarget");
    vp->size = {192, 240};
    vp->transparent_bg = true;
    vp->update = true;
    vp->want_readback = true;
    Ref<Viewport3D> target(vp);
    Camera3D* c = kit::camera(vp, 34.0f, 100.0f, vec3(0, 1.05f, 3.05f), vec3(0, 1.02f, 0));
    c->make_current();
    kit::point_light(vp, vec3(1.6f, 3.0f, 3.2f), vec3(1.0f, 0.92f, 0.82f), 2.6f, 12.0f, "Key");
    kit::point_light(vp, vec3(-2.2f, 1.8f, 2.0f), vec3(0.45f, 0.62f, 1.0f), 1.4f, 12.0f, "Fill");
    const auto& heroes = G()->heroes;
    // Read once before the loop, so all portraits show the same rifle state.
    const bool gold = G()->has_item("skin_rifle");
    for (size_t i = 0; i < heroes.size() && i < cards.size(); ++i) {
        auto fig = Art::build_hero(heroes[i], true, gold);
        fig->set_rotation_degrees(vec3(0, FACE_CAMERA + 14.0f, 0));
        Node3D* f = vp->add_child(std::move(fig));
        // Cleared before waiting, so an image found afterwards can't be the previous hero's.
        vp->last_image.reset();
        co_await tr->frame_drawn();
        if (ImageRef img = vp->last_image) {
            // Read back upright already; one texture per hero, drawn as it is.
            auto tex = Texture::from_image(img, false, false, false);
            portraits[i] = tex;
            cards[i].pic->texture = tex;
        }
        // The figure is freed and a frame awaited before the next one is added, to keep two heroes
        // out of one picture.
        f->queue_free();
        co_await tr->next_frame();
    }
    if (Viewport3D* v = target.get()) v->queue_free();
}

} // namespace game
