// The capture harness: one named mode a run. It waits, builds the mode's screen or test
// scene, prints tagged lines, saves captures and ends the program.
#include <map>
#include <set>
#include "art/maps.h"
#include "battle/match.h"
#include "diagnostics/shot_modes.h"
#include "platform/scene_tree.h"
#include "platform/strfmt.h"
#include "screens/splash.h"
#include "shell/game.h"
#include "shell/main_root.h"

namespace game {

using namespace plat;

static std::map<std::string, ShotMode>& modes() {
    static std::map<std::string, ShotMode> m;
    return m;
}

void register_shot_mode(const std::string& name, ShotMode fn) { modes()[name] = std::move(fn); }

const ShotMode* find_shot_mode(const std::string& name) {
    auto it = modes().find(name);
    return it == modes().end() ? nullptr : &it->second;
}

bool is_listed_mode(const std::string& name) {
    static const std::set<std::string> listed = {
        "splash", "lobby", "herocompare", "shop", "missions", "bp", "settings", "exit", "map", "collection",
        "ranked", "select", "perf", "island", "perf8", "feedcheck", "pausecheck", "menuaudit", "labelaudit",
        "playsize", "desert", "heroparts", "herolineup", "rolecheck", "heroshot", "herofaces", "fieldchar",
        "heromeasure", "plates", "chestt", "vest8", "vestprobe", "posed", "garment", "rbcheck", "rolebodies",
        "roleplay", "roleplate", "world", "neckplate", "clipprobe", "clipbind", "clipposer", "bindcheck",
        "walkplay", "gait", "plant", "headdump", "aimcheck", "aimtest", "aimangle", "aimpair", "extremes",
        "fpsview", "arms", "armscan", "aimpose", "hero3q", "hero3q_idle", "hero3q_aim", "emotes", "rigtest",
        "kneetest", "dipscan", "ankle", "footline", "ground", "pivot", "boot", "feetgame", "probe", "tess",
        "plinth", "props", "palm", "palmclose", "species", "strip", "shadowid", "meshes", "meshcast", "worldid",
        "slope", "slopewalk", "edge", "water", "wadeout", "pierwalk", "gameplay", "fireproof", "wallcheck",
        "matchvideo", "matchprobe", "jumptest", "rolltest", "speedcheck", "slide", "soak", "yfloor", "landing",
        "combat", "persistA", "persistB", "savecheck", "economy"};
    return listed.count(name) != 0;
}

void register_all_shot_modes() {
    static bool done = false;
    if (done) return;
    done = true;
    register_screen_modes();
    register_persistence_modes();
    register_hero_art_modes();
    register_world_modes();
    register_clip_modes();
    register_anim_modes();
}

// Match demonstrations: every name without a block of its own.
static Task run_fallthrough(Main& m, std::string name) {
    auto match = std::make_unique<Match>();
    match->demo_mode = name;
    Match* raw = match.get();
    m.current = Ref<Object>(raw);
    m.add_child(std::move(match));
    co_await m._wait(2.8);
    co_await m._capture(name);
    if (name == "emote") {
        co_await m._wait(0.45);
        co_await m._capture("emote_b");
    }
}

Task Main::_run_shots() {
    register_all_shot_modes();
    const std::string mode = shot;
    co_await _wait(0.4);
    if (mode == "splash") {
        if (const ShotMode* fn = find_shot_mode("splash")) co_await (*fn)(*this);
        tree()->quit(0);
        co_return;
    }
    // Every other mode starts with the city built once (not placed in any scene).
    if (!G()->has_meta("city")) G()->set_meta("city", std::make_shared<MapRecord>(Art::build_city(21)));
    co_await _wait(0.2);
    G()->selected_map = 0;
    if (const ShotMode* fn = find_shot_mode(mode)) {
        co_await (*fn)(*this);
    } else if (is_listed_mode(mode)) {
        print_line("SHOT_MODE_NOT_BUILT mode=" + mode);
    } else {
        co_await run_fallthrough(*this, mode);
    }
    tree()->quit(0);
}

} // namespace game
