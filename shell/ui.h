#pragma once
// The stateless kit every screen, the HUD and the match overlays build their controls with.
// Arabic text comes as pre-rendered label images; Latin text and numbers use the fonts.
#include <memory>
#include <string>
#include <vector>
#include "platform/gfx2d/font.h"
#include "platform/gfx2d/style_box.h"
#include "platform/math.h"
#include "platform/texture.h"
#include "platform/ui/control.h"
#include "platform/ui/widgets.h"

namespace game {

using plat::vec2;
using plat::vec4;

// The yes/no question; its buttons are attached as "yes" and "no".
class DialogLayer : public plat::Control {
public:
    explicit DialogLayer(std::string n = "DialogLayer") : plat::Control(std::move(n)) {}
    plat::Button* yes() { auto* p = meta_as<plat::Button*>("yes"); return p ? *p : nullptr; }
    plat::Button* no() { auto* p = meta_as<plat::Button*>("no"); return p ? *p : nullptr; }
};

struct Ui {
    static constexpr const char* LAB = "assets/labels/";
    static constexpr const char* UIP = "assets/ui/";
    static constexpr const char* TEX = "assets/tex/";
    static constexpr const char* FONT_BOLD = "assets/fonts/NotoSansArabic-Bold.ttf";
    static constexpr const char* FONT_ANTON = "assets/fonts/Anton-Regular.ttf";
    static const vec4 BLUE, BLUE_LIGHT, GOLD, DARK, WHITE, RED;

    static plat::FontRef font(int size, bool anton = false);
    static std::unique_ptr<plat::Label> txt(const std::string& text, int size, vec4 colour = WHITE, bool anton = false);
    static plat::TextureRef _tex(const std::string& path);
    static std::unique_ptr<plat::TextureRect> ar(const std::string& key, float h, vec4 tint = vec4(1));
    static std::unique_ptr<plat::TextureRect> glyph(const std::string& name, float size, vec4 tint = vec4(1));
    static std::unique_ptr<plat::TextureRect> texrect(const std::string& path, vec2 size, bool keep = true);
    static plat::StyleBox flat(vec4 col, vec4 border = vec4(0), float bw = 0, float radius = 12, float shadow = 0);
    static std::unique_ptr<plat::Panel> panel(float w, float h, vec4 col = vec4(0.04f, 0.07f, 0.12f, 0.9f),
                              vec4 border = vec4(0.2f, 0.48f, 0.85f, 0.85f), float radius = 16);
    static void at(plat::Control* c, float ax, float ay, float ox, float oy, float w, float h);
    static void atc(plat::Control* c, float ax, float ay, float cx, float cy);
    static void fill(plat::Control* c);
    static std::unique_ptr<plat::Button> blue_btn(float w, float h, vec4 base = BLUE, float radius = 14);
    static void btn_content(plat::Button* b, const std::string& en_key, const std::string& ar_key,
                            float en_h = 40, float ar_h = 22, bool ar_first = false);
    static std::unique_ptr<plat::Button> round_btn(float d, vec4 col, const std::string& glyph_name = "", float glyph_scale = 0.5f);
    static std::unique_ptr<plat::Control> top_bar(const std::string& name_key, int level, int coins, int gems);
    static std::string _fmt(long long n);
    static std::unique_ptr<DialogLayer> dialog(const std::string& title_key, const std::string& yes_key, const std::string& no_key);

    // Label images and glyphs asked for but missing, in the order asked (each once): a missing
    // one shows nothing and says nothing, so the tests read them here.
    static const std::vector<std::string>& missing_images();
    static void clear_missing_images();
};

} // namespace game
