// The HUD in a headless window with a bare player object: synthetic touches through the
// window's real input path, the keyboard and mouse fallback, the kill feed's life, and
// actors that go away while the HUD and the minimap still list them.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include "battle/hud.h"
#include "battle/player.h"
#include "headless_app.h"
#include "platform/app.h"
#include "platform/assets.h"
#include "platform/gfx2d/font.h"
#include "platform/image.h"
#include "platform/os.h"
#include "platform/strfmt.h"
#include "shell/ui.h"

using namespace plat;
using namespace game;

namespace {
// A window 1.5 times the design size, so every touch has to be mapped to the canvas.
constexpr float K = 1.5f;

struct HudScene : ::testing::Test {
    std::unique_ptr<App> app;
    HUD* hud = nullptr;
    std::unique_ptr<Player> player;
    void SetUp() override {
        set_cmdline_args({});
        app = headless_app(int(1280 * K), int(720 * K));
        if (!app) GTEST_SKIP() << "no GL context";
        if (app->window_size() != vec2(1920, 1080)) GTEST_SKIP() << "window not made at the asked size";
        auto* layer = app->tree().root()->add<CanvasLayer>(5, "HUDLayer");
        hud = layer->add<HUD>();
        player = std::make_unique<Player>();   // never set up: only its fields are read and written
        hud->set_player(player.get());
        app->step();
    }
    void TearDown() override {
        set_cmdline_args({});
        app.reset();
    }
    // Canvas point to window pixels.
    static vec2 win(vec2 canvas) { return canvas * K; }
    void touch(int f, vec2 canvas, bool down) { app->inject_touch(f, win(canvas), down); app->step(); }
    void drag(int f, vec2 from, vec2 to) { app->inject_drag(f, win(to), win(to - from)); app->step(); }
    void key(int code, bool down) {
        InputEvent ev;
        ev.type = InputType::Key;
        ev.keycode = code;
        ev.pressed = down;
        app->tree().push_input(ev);
        app->step();
    }
    void mouse_button(int button, bool down, int device) {
        InputEvent ev;
        ev.type = InputType::MouseButton;
        ev.button = button;
        ev.pressed = down;
        ev.device = device;
        app->tree().push_input(ev);
        app->step();
    }
    Button* action(const char* name) { return hud->find<Button>(name); }
    vec2 centre_of(Control* c) { return c->global_position() + c->size() * 0.5f; }
};
}

TEST_F(HudScene, JoystickFollowsTheFingerAndLetsGoOnRelease) {
    const vec2 first(300, 500);   // 23 % across, 69 % down: the joystick's zone
    touch(0, first, true);
    EXPECT_TRUE(hud->joy_active);
    EXPECT_EQ(hud->joy_center, first);
    EXPECT_EQ(hud->look_index, -1);
    drag(0, first, first + vec2(120, 0));
    EXPECT_NEAR(player->move_input.x, 1.0f, 1e-4f);
    EXPECT_NEAR(player->move_input.y, 0.0f, 1e-4f);
    EXPECT_TRUE(player->sprint);
    EXPECT_EQ(hud->knob_rect().position, vec2(183, -187));   // rest plus the 80 px it may travel
    drag(0, first + vec2(120, 0), first + vec2(60, 0));
    EXPECT_NEAR(player->move_input.x, 0.75f, 1e-4f);
    EXPECT_FALSE(player->sprint);
    // A second finger in the zone turns the camera instead.
    touch(1, vec2(200, 600), true);
    EXPECT_EQ(hud->joy_index, 0);
    EXPECT_EQ(hud->look_index, 1);
    EXPECT_EQ(hud->touch_down, 2);
    touch(1, vec2(200, 600), false);
    EXPECT_EQ(hud->look_index, -1);
    EXPECT_TRUE(hud->joy_active);            // a finger that lifts releases only what it held
    // Released far outside the window: still the joystick's finger, so the stick lets go.
    app->inject_touch(0, vec2(-400, 3000), false);
    app->step();
    EXPECT_FALSE(hud->joy_active);
    EXPECT_EQ(player->move_input, vec2(0));
    EXPECT_FALSE(player->sprint);
    EXPECT_EQ(hud->knob_rect().position, vec2(103, -187));
    EXPECT_EQ(hud->touch_down, 0);
}

TEST_F(HudScene, FireButtonHoldsTheTriggerAndNeverTurnsTheCamera) {
    Button* fire = action("Fire");
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->global_position(), vec2(1280 - 196, 720 - 196));
    touch(2, centre_of(fire), true);
    EXPECT_TRUE(player->firing);
    EXPECT_EQ(hud->look_index, -1);
    // Another finger that taps and lifts elsewhere leaves the trigger held.
    touch(3, vec2(700, 150), true);
    EXPECT_EQ(hud->look_index, 3);
    touch(3, vec2(700, 150), false);
    EXPECT_TRUE(player->firing);
    touch(2, centre_of(fire), false);
    EXPECT_FALSE(player->firing);
}

TEST_F(HudScene, LookDragTurnsByTheCanvasDistance) {
    Player twin;
    touch(4, vec2(900, 200), true);
    ASSERT_EQ(hud->look_index, 4);
    drag(4, vec2(900, 200), vec2(1000, 180));
    twin.set_look(0.35f * 100, 0.35f * -20);
    EXPECT_EQ(hud->look_last, vec2(1000, 180));
    EXPECT_FLOAT_EQ(player->yaw, twin.yaw);
    EXPECT_FLOAT_EQ(player->pitch, twin.pitch);
    touch(4, vec2(1000, 180), false);
    EXPECT_EQ(hud->look_index, -1);
}

TEST_F(HudScene, ButtonsAct) {
    player->on_floor = true;
    touch(0, centre_of(action("Jump")), true);
    EXPECT_FLOAT_EQ(player->vel.y, 5.4f);
    touch(0, centre_of(action("Jump")), false);
    player->vel.y = 0;
    player->drop_phase = true;                 // no jump under the canopy
    touch(0, centre_of(action("Jump")), true);
    touch(0, centre_of(action("Jump")), false);
    EXPECT_FLOAT_EQ(player->vel.y, 0.0f);
    touch(0, centre_of(action("Crouch")), true);
    touch(0, centre_of(action("Crouch")), false);
    EXPECT_TRUE(player->crouch);
    touch(0, centre_of(action("Emotes")), true);
    touch(0, centre_of(action("Emotes")), false);
    ASSERT_NE(hud->emote_panel.get(), nullptr);
    Button* taunt = nullptr;
    for (Object* o : hud->emote_panel->children())
        if (auto* b = dynamic_cast<Button*>(o)) taunt = b;
    ASSERT_NE(taunt, nullptr);
    touch(0, centre_of(taunt), true);
    touch(0, centre_of(taunt), false);
    EXPECT_EQ(hud->emote_panel.get(), nullptr);
    int pauses = 0;
    hud->pause_pressed.connect([&] { ++pauses; });
    Button* pause = hud->find<Button>("Pause");
    ASSERT_NE(pause, nullptr);
    touch(0, centre_of(pause), true);
    touch(0, centre_of(pause), false);
    EXPECT_EQ(pauses, 1);
}

TEST_F(HudScene, KeyboardMovesAndActs) {
    key(key::W, true);
    EXPECT_EQ(player->move_input, vec2(0, -1));
    EXPECT_FALSE(player->sprint);
    key(key::LShift, true);
    EXPECT_TRUE(player->sprint);
    key(key::D, true);
    EXPECT_NEAR(player->move_input.x, std::sqrt(0.5f), 1e-5f);
    key(key::W, false);
    key(key::D, false);
    EXPECT_EQ(player->move_input, vec2(0));
    EXPECT_FALSE(player->sprint);             // Shift alone does not run
    key(key::LShift, false);
    key(key::C, true);
    EXPECT_TRUE(player->crouch);
    key(key::C, false);
    EXPECT_TRUE(player->crouch);               // releases do nothing
    player->on_floor = true;
    key(key::Space, true);
    EXPECT_FLOAT_EQ(player->vel.y, 5.4f);
    player->vel.y = 0;
    player->alive = false;                      // a fallen body does not hop
    key(key::Space, true);
    EXPECT_FLOAT_EQ(player->vel.y, 0.0f);
    player->alive = true;
    int pauses = 0;
    hud->pause_pressed.connect([&] { ++pauses; });
    key(key::Escape, true);
    EXPECT_EQ(pauses, 1);
    // While a finger holds the stick the keys leave it alone, and its release hands back.
    key(key::A, true);
    touch(0, vec2(300, 500), true);
    drag(0, vec2(300, 500), vec2(300, 440));
    EXPECT_NEAR(player->move_input.y, -0.75f, 1e-4f);
    key(key::S, true);
    EXPECT_NEAR(player->move_input.y, -0.75f, 1e-4f);
    touch(0, vec2(300, 440), false);
    EXPECT_NEAR(player->move_input.x, -std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(player->move_input.y, std::sqrt(0.5f), 1e-5f);
}

TEST_F(HudScene, MouseFiresOnlyWhenCapturedAndReal) {
    mouse_button(1, true, 0);
    EXPECT_FALSE(player->firing);              // pointer free: a click is a touch, not a shot
    app->set_mouse_captured(true);
    mouse_button(1, true, -1);
    EXPECT_FALSE(player->firing);              // made from a touch
    mouse_button(1, true, 0);
    EXPECT_TRUE(player->firing);
    mouse_button(1, false, -1);                // a release from any device lets go
    EXPECT_FALSE(player->firing);
    mouse_button(3, true, 0);                  // the right button frees the pointer
    EXPECT_FALSE(app->mouse_captured());
}

TEST_F(HudScene, MouseMotionTurnsOnlyARealCapturedMouseWithNoFingerDown) {
    struct Row { const char* name; bool captured; int device; bool finger; bool turns; };
    const Row rows[] = {
        {"captured real mouse", true, 0, false, true},
        {"pointer free", false, 0, false, false},
        {"made from a touch", true, -1, false, false},
        {"a finger is down", true, 0, true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        app->set_mouse_captured(r.captured);
        if (r.finger) touch(6, vec2(700, 150), true);
        Player twin;
        twin.yaw = player->yaw;
        twin.pitch = player->pitch;
        if (r.turns) twin.set_look(0.22f * 40, 0.22f * 10);
        InputEvent ev;
        ev.type = InputType::MouseMotion;
        ev.relative = vec2(40, 10);
        ev.device = r.device;
        app->tree().push_input(ev);
        app->step();
        EXPECT_FLOAT_EQ(player->yaw, twin.yaw);
        EXPECT_FLOAT_EQ(player->pitch, twin.pitch);
        if (r.finger) touch(6, vec2(700, 150), false);
    }
}

TEST_F(HudScene, InputDebugLines) {
    set_cmdline_args({"--inputdebug"});
    testing::internal::CaptureStdout();
    touch(5, vec2(700, 150), true);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("INPUTTOUCH pressed=true down=1 dev=0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("INPUTBTN dev=-1 idx=1 pressed=true down=1\n"), std::string::npos) << out;
    testing::internal::CaptureStdout();
    drag(5, vec2(700, 150), vec2(710, 150));
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("INPUTMOT dev=-1 rel=(15.0, 0.0) down=1\n"), std::string::npos) << out;
    set_cmdline_args({});
    testing::internal::CaptureStdout();
    touch(5, vec2(710, 150), false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(HudScene, ReadoutsFollowThePlayer) {
    player->hp = 130;
    player->stamina = 140;
    app->step();
    EXPECT_FLOAT_EQ(hud->health_value(), 130.0f);   // the bar's range stays 0..100: full
    EXPECT_FLOAT_EQ(hud->energy_value(), 100.0f);
    EXPECT_EQ(hud->ammo_text(), "30 / 30");
    EXPECT_EQ(hud->weapon_text(), "AR-VANTO");
    player->reload_t = 0.6f;
    app->step();
    EXPECT_EQ(hud->ammo_text(), "-- / 30");
    player->reload_t = 0;
    player->w_index = 5;
    player->ammo = player->ammo_max = 0;
    app->step();
    EXPECT_EQ(hud->ammo_text(), "0 / 0");
    EXPECT_EQ(hud->weapon_text(), "KNIFE");
    hud->set_left(5);
    EXPECT_EQ(hud->left_text(), "5");
}

TEST_F(HudScene, FlashAndZoneWarning) {
    hud->flash_damage(20);
    EXPECT_FLOAT_EQ(hud->dmg_alpha, 0.55f);
    app->tree().iteration(0.25);
    EXPECT_NEAR(hud->dmg_alpha, 0.275f, 1e-5f);
    hud->flash_damage(5);                      // replaces, even when lower
    EXPECT_NEAR(hud->dmg_alpha, 0.28f, 1e-5f);
    app->tree().iteration(0.3);
    EXPECT_FLOAT_EQ(hud->dmg_alpha, 0.0f);

    hud->set_zone_warning(true);
    app->tree().iteration(1.0 / 60);
    EXPECT_TRUE(hud->zone_warning_visible());
    EXPECT_GE(hud->zone_warning_alpha(), 0.55f);
    EXPECT_LE(hud->zone_warning_alpha(), 1.0f);
    app->tree().iteration(1.0 / 60);           // a frame without a report hides it
    EXPECT_FALSE(hud->zone_warning_visible());
    hud->set_zone_warning(false);
    EXPECT_FALSE(hud->zone_warning_visible());
}

TEST_F(HudScene, FeedRowsFadeAndGo) {
    hud->add_feed_ar({"killed", "no_such_label", "hero_saqr"});
    hud->add_feed_ar({"no_such_label"});        // nothing to show: no row
    ASSERT_EQ(hud->feed->child_count(), 1);
    auto* row = dynamic_cast<Control*>(hud->feed->child(0));
    ASSERT_EQ(row->child_count(), 2);
    auto* second = dynamic_cast<Control*>(row->child(1));
    auto* first = dynamic_cast<Control*>(row->child(0));
    EXPECT_FLOAT_EQ(second->offset[0], first->custom_minimum_size.x + 10);
    EXPECT_FLOAT_EQ(row->custom_minimum_size.y, 30);
    app->tree().iteration(1.0);
    hud->add_feed("TEST LINE");
    ASSERT_EQ(hud->feed->child_count(), 2);
    app->tree().iteration(1.5);                // 2.5 s and 1.5 s old
    EXPECT_LT(row->modulate.a, 1.0f);
    EXPECT_FLOAT_EQ(dynamic_cast<Control*>(hud->feed->child(1))->modulate.a, 1.0f);
    app->tree().iteration(0.75);               // the first is 3.25 s old: gone
    ASSERT_EQ(hud->feed->child_count(), 1);
    app->tree().iteration(1.0);                // the second at 3.25 s
    EXPECT_EQ(hud->feed->child_count(), 0);
}

TEST_F(HudScene, FreedActorsLeaveNothingBehind) {
    Node3D* world = app->tree().root()->add<Node3D>("MatchWorld");
    Node3D* a = world->add<Node3D>("BotA");
    Node3D* b = world->add<Node3D>("BotB");
    a->add_to_group("bots");
    b->add_to_group("bots");
    a->set_position(vec3(10, 0, 0));
    b->set_position(vec3(-10, 0, 5));
    app->step();
    ASSERT_EQ(hud->minimap->bots.size(), 2u);
    EXPECT_EQ(hud->minimap->_frame_input().bots.size(), 2u);
    // A capture mode frees a bot outright, between the HUD's listing and the next draw.
    world->remove_child(b).reset();
    EXPECT_EQ(hud->minimap->_frame_input().bots.size(), 1u);
    app->request_capture();
    app->step();                               // draws with the list it had
    EXPECT_EQ(hud->minimap->bots.size(), 1u);
    // A bot that falls leaves the group: gone from the map in the next frame.
    a->remove_from_group("bots");
    app->step();
    EXPECT_TRUE(hud->minimap->bots.empty());
    // The player freed: input, buttons and the map ignore it, nothing is touched.
    player.reset();
    EXPECT_EQ(hud->player.get(), nullptr);
    EXPECT_FALSE(hud->minimap->_frame_input().player.has_value());
    touch(0, vec2(300, 500), true);
    EXPECT_FALSE(hud->joy_active);
    touch(0, centre_of(action("Fire")), false);
    key(key::W, true);
    hud->set_left(3);
    hud->flash_damage(10);
    app->step();
    EXPECT_EQ(hud->left_text(), "3");
}

namespace {
// The HUD alone at the design size, laid out once.
struct HudLayout : ::testing::Test {
    SceneTree tree;
    HUD* hud = nullptr;
    void SetUp() override {
        Gui::get().design_size = vec2(1280, 720);
        Gui::get().window_size = vec2(1280, 720);
        hud = tree.root()->add<CanvasLayer>(5)->add<HUD>();
        hud->set_zone_warning(true);   // shown in every frame the player is outside
        Gui::get().layout_all(tree.root());
    }
    Rect2 rect_of(const std::string& name) {
        auto* c = hud->find<Control>(name);
        return c ? c->global_rect() : Rect2{vec2(-1), vec2(-1)};
    }
};
}

TEST_F(HudLayout, PlacesAsDesigned) {
    struct Row { const char* name; vec2 pos, size; };
    const Row rows[] = {
        {"Minimap", {24, 90}, {168, 168}},
        {"Pause", {1196, 24}, {64, 64}},
        {"Feed", {420, 100}, {440, 160}},
        {"Fire", {1084, 524}, {140, 140}},
        {"Jump", {950, 570}, {96, 96}},
        {"Roll", {732, 570}, {96, 96}},
        {"Crouch", {1104, 390}, {96, 96}},
        {"Reload", {950, 430}, {84, 84}},
        {"Swap", {850, 524}, {88, 88}},
        {"Emotes", {850, 420}, {84, 84}},
        {"Camera", {1170, 280}, {78, 78}},
        {"DamageFlash", {0, 0}, {1280, 720}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Rect2 got = rect_of(r.name);
        EXPECT_EQ(got.position, r.pos);
        EXPECT_EQ(got.size, r.size);
    }
    EXPECT_EQ(hud->knob_rect().position, vec2(103, -187));
    ASSERT_EQ(hud->action_buttons.size(), 8u);
    EXPECT_EQ(hud->left_text(), "8");
    EXPECT_EQ(hud->weapon_text(), "AR-VANTO");
    EXPECT_EQ(hud->ammo_text(), "30 / 30");
    EXPECT_EQ(rect_of("ZoneWarning").center(), vec2(640, 237));
    EXPECT_EQ(rect_of("JoyBase").position, vec2(40, 470));
}

namespace {
// Where a control really puts pixels: a text's letters, an image's opaque part (label
// images and glyphs carry clear margins), anything else its whole box.
Rect2 ink_of(Control* c) {
    Rect2 r = c->global_rect();
    if (auto* l = dynamic_cast<Label*>(c); l && l->font && !l->text.empty()) {
        const Font& f = *l->font;
        vec2 m = f.measure(l->text);
        vec2 o = r.position;
        if (l->align == HAlign::Center) o.x += (r.size.x - m.x) * 0.5f;
        else if (l->align == HAlign::Right) o.x += r.size.x - m.x;
        if (l->valign_center) o.y += (r.size.y - m.y) * 0.5f;
        const float base = o.y + f.ascent();
        vec2 lo(1e9f), hi(-1e9f);
        for (const ShapedGlyph& g : f.shape(l->text).lines.front().glyphs) {
            const GlyphSlot& s = f.glyph(g.glyph);
            if (s.w <= 0 || s.h <= 0) continue;
            vec2 p0(o.x + g.x + float(s.left), base + g.y - float(s.top));
            lo = glm::min(lo, p0);
            hi = glm::max(hi, p0 + vec2(float(s.w), float(s.h)));
        }
        return hi.x > lo.x ? Rect2{lo, hi - lo} : Rect2{};
    }
    if (auto* t = dynamic_cast<TextureRect*>(c); t && t->texture) {
        ImageRef img = Image::load_file(game_path(t->texture->path()));
        if (!img) return r;
        int x0 = img->width(), y0 = img->height(), x1 = -1, y1 = -1;
        for (int y = 0; y < img->height(); ++y)
            for (int x = 0; x < img->width(); ++x)
                if (img->get_pixel(x, y).a > 0.1f) {
                    x0 = std::min(x0, x); y0 = std::min(y0, y);
                    x1 = std::max(x1, x); y1 = std::max(y1, y);
                }
        if (x1 < 0) return Rect2{};
        // drawn with its aspect kept, centred in the box
        const float k = std::min(r.size.x / float(img->width()), r.size.y / float(img->height()));
        const vec2 at = r.position + (r.size - vec2(img->width(), img->height()) * k) * 0.5f;
        return Rect2{at + vec2(x0, y0) * k, vec2(x1 + 1 - x0, y1 + 1 - y0) * k};
    }
    return r;
}
}

// Everything that is always on screen stays inside the canvas and clear of everything else
// (the full-screen flash, the feed's empty box, and the knob in its base aside).
TEST_F(HudLayout, NothingOverlapsOrLeavesTheScreen) {
    struct Box { std::string name; Rect2 ink; Control* c; };
    std::vector<Box> boxes;
    std::function<void(Object*)> collect = [&](Object* o) {
        for (Object* k : o->children()) {
            auto* c = dynamic_cast<Control*>(k);
            if (!c || !c->visible || c->name() == "DamageFlash" || c->name() == "Feed" || c->name() == "JoyKnob")
                continue;
            Rect2 ink = ink_of(c);
            if (ink.size.x > 0 && ink.size.y > 0) {   // not a missing image
                std::string name = c->name().empty() ? std::string(c->class_name()) : c->name();
                boxes.push_back({name + "#" + std::to_string(c->index_in_parent()), ink, c});
            }
            collect(c);
        }
    };
    collect(hud);
    ASSERT_GT(boxes.size(), 25u);
    for (size_t i = 0; i < boxes.size(); ++i) {
        const Rect2& a = boxes[i].ink;
        SCOPED_TRACE(boxes[i].name);
        EXPECT_GE(a.position.x, 0);
        EXPECT_GE(a.position.y, 0);
        EXPECT_LE(a.end().x, 1280);
        EXPECT_LE(a.end().y, 720);
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            if (boxes[i].c->is_ancestor_of(boxes[j].c)) continue;   // what a panel or button holds
            const Rect2 ov = a.intersection(boxes[j].ink);
            // edges may touch by their anti-aliased pixel (the heart's tip above the bolt)
            EXPECT_TRUE(ov.size.x <= 1 || ov.size.y <= 1)
                << boxes[i].name << " " << str(a) << " overlaps " << boxes[j].name << " " << str(boxes[j].ink);
        }
    }
}

TEST_F(HudLayout, HintLineIsInTheDisplayFont) {
    Label* hint = nullptr;
    for (Object* o : hud->children())
        if (auto* l = dynamic_cast<Label*>(o); l && l->text.rfind("WASD", 0) == 0) hint = l;
    ASSERT_NE(hint, nullptr);
    ASSERT_NE(hint->font, nullptr);
    // The default font has Arabic letters only; the hint is Latin.
    if (file_exists(game_path(Ui::FONT_ANTON))) {
        EXPECT_EQ(hint->font->path(), game_path(Ui::FONT_ANTON));
    }
}
