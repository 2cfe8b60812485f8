/*
 * Holds the hero table and the rules that turn an avatar body name into file paths. Rows are read
 * through hero_at, which tolerates an out-of-range index and an empty table. File lookup takes the
 * existence test as a function, so this code never touches the disk itself; texture_for_material
 * only composes a path and leaves checking it to the caller.
 */
#include "shell/heroes.h"

#include <algorithm>
#include "platform/math.h"

namespace game {

namespace {

using plat::rgb;

HeroRow row(const char* id, const char* en, const char* role, const char* role_en,
            const char* shape, const char* rb, glm::vec4 suit, glm::vec4 suit2,
            glm::vec4 accent, glm::vec4 skin, int gear, int hp, float speed, float armor) {
    HeroRow h;
    h.id = id;
    h.en = en;
    // The label key is derived from the id: "vanto" gives "hero_vanto".
    h.ar = std::string("hero_") + id;
    h.role = role;
    h.role_en = role_en;
    h.shape = shape;
    h.rb = rb;
    h.suit = suit;
    h.suit2 = suit2;
    h.accent = accent;
    h.skin = skin;
    h.gear = gear;
    h.hp = hp;
    h.speed = speed;
    h.armor = armor;
    return h;
}

bool ends_with(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The search resumes at the cut, not at the start, so text joined by a removal can survive:
// "_bo_bodydy" becomes "_body" and stays so. `what` must not be empty, or the loop would never
// end.
std::string remove_all(std::string s, const std::string& what) {
    for (auto pos = s.find(what); pos != std::string::npos; pos = s.find(what, pos))
        s.erase(pos, what.size());
    return s;
}

}  // namespace

// The position in this list is the hero index, so reordering rows changes which hero a stored
// index means. apply_skins finds its rows by id, so an id changed here must change in the skin
// table as well.
std::vector<HeroRow> make_hero_table() {
    return {
        row("vanto", "VANTO", "role_leader", "LEADER", "square", "Male_Adult_20",
            rgb(0.16f, 0.16f, 0.175f), rgb(0.66f, 0.52f, 0.2f), rgb(1.0f, 0.82f, 0.35f),
            rgb(0.66f, 0.48f, 0.34f), 2, 100, 1.0f, 0.1f),
        row("saqr", "SAQR", "role_recon", "RECON", "triangle", "Male_Adult_15",
            rgb(0.24f, 0.26f, 0.2f), rgb(0.52f, 0.44f, 0.26f), rgb(0.62f, 1.0f, 0.28f),
            rgb(0.58f, 0.42f, 0.3f), 1, 95, 1.12f, 0.06f),
        row("shabah", "SHABAH", "role_stealth", "STEALTH", "diamond", "Female_Adult_07",
            rgb(0.13f, 0.12f, 0.17f), rgb(0.28f, 0.24f, 0.38f), rgb(0.72f, 0.55f, 1.0f),
            rgb(0.62f, 0.45f, 0.33f), 2, 90, 1.18f, 0.04f),
        row("nimr", "NIMR", "role_power", "POWER", "cross", "Police_Male_04",
            rgb(0.3f, 0.234f, 0.186f), rgb(0.66f, 0.36f, 0.12f), rgb(1.0f, 0.55f, 0.15f),
            rgb(0.54f, 0.38f, 0.26f), 3, 125, 0.9f, 0.18f),
        row("layla", "LAYLA", "role_agile", "AGILE", "ring", "Female_Adult_03",
            rgb(0.12f, 0.24f, 0.26f), rgb(0.36f, 0.72f, 0.7f), rgb(0.3f, 1.0f, 0.95f),
            rgb(0.72f, 0.55f, 0.42f), 1, 92, 1.2f, 0.05f),
        row("barq", "BARQ", "role_speed", "SPEED", "chevron", "Male_Adult_11",
            rgb(0.161f, 0.19f, 0.26f), rgb(0.2f, 0.42f, 0.78f), rgb(0.3f, 0.72f, 1.0f),
            rgb(0.6f, 0.44f, 0.32f), 2, 95, 1.26f, 0.05f),
        row("haris", "HARIS", "role_defense", "DEFENCE", "bar", "Fire_Male_04",
            rgb(0.17f, 0.2f, 0.19f), rgb(0.42f, 0.5f, 0.58f), rgb(0.3f, 1.0f, 0.52f),
            rgb(0.56f, 0.41f, 0.3f), 3, 130, 0.88f, 0.24f),
        row("malik", "MALIK", "role_legend", "LEGEND", "star", "Female_Adult_17",
            rgb(0.2f, 0.124f, 0.142f), rgb(0.62f, 0.2f, 0.24f), rgb(1.0f, 0.22f, 0.28f),
            rgb(0.64f, 0.47f, 0.34f), 4, 115, 1.06f, 0.15f),
    };
}

namespace {
// Both hero_at overloads share this one object. A reference obtained earlier sees its values reset
// by the next call, and anything written to it is lost then.
HeroRow& placeholder_row() {
    static HeroRow r;
    r = HeroRow{};  // callers may have written to it; hand out a clean one
    return r;
}
}  // namespace

const HeroRow& hero_at(const std::vector<HeroRow>& heroes, int index) {
    if (heroes.empty()) return placeholder_row();
    // Ten rows give last = 7 because of HERO_COUNT, three rows give 2. The empty case has to
    // return first: last would be -1, and clamp needs its low bound not above its high one.
    int last = static_cast<int>(std::min<std::size_t>(heroes.size(), HERO_COUNT)) - 1;
    return heroes[static_cast<std::size_t>(std::clamp(index, 0, last))];
}

HeroRow& hero_at(std::vector<HeroRow>& heroes, int index) {
    if (heroes.empty()) return placeholder_row();
    int last = static_cast<int>(std::min<std::size_t>(heroes.size(), HERO_COUNT)) - 1;
    return heroes[static_cast<std::size_t>(std::clamp(index, 0, last))];
}

std::string rb_path(const std::string& name, const AssetExistsFn& exists) {
    // Calling an empty std::function throws, so a missing test counts as nothing found.
    if (name.empty() || !exists) return "";
    const std::string candidates[] = {
        "assets/rocketbox/" + name + ".glb",
        "assets/rocketbox2/" + name + "/" + name + ".glb",
        "assets/rocketbox2/" + name + ".glb",
    };
    // The order of the candidates is the priority: a file in rocketbox wins over both rocketbox2
    // layouts.
    for (const auto& c : candidates)
        if (exists(c)) return c;
    return "";
}

std::string rb_texture_dir(const std::string& body_name) {
    return "assets/rocketbox2/" + body_name + "/";
}

// The folder comes from the body name and the file name from the material: "m01_body" on
// "Male_Adult_20" gives "assets/rocketbox2/Male_Adult_20/m01_body_color.jpg". The suffix match is
// case-sensitive, and any other ending returns an empty path.
MaterialTexture texture_for_material(const std::string& material_name, const std::string& body_name) {
    MaterialTexture t;
    if (body_name.empty()) return t;
    const std::string dir = rb_texture_dir(body_name);
    if (ends_with(material_name, "_body")) {
        t.path = dir + remove_all(material_name, "_body") + "_body_color.jpg";
    } else if (ends_with(material_name, "_head")) {
        t.path = dir + remove_all(material_name, "_head") + "_head_color.jpg";
    } else if (ends_with(material_name, "_opacity")) {
        // Opacity materials borrow the head's colour image, so "m01_opacity" leads to
        // "m01_head_color.jpg", and ask for a cut-out at the struct's default threshold.
        t.path = dir + remove_all(material_name, "_opacity") + "_head_color.jpg";
        t.alpha_cut = true;
    }
    return t;
}

}  // namespace game
