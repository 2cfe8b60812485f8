/*
 * Maps the name given in "--shot=NAME" to the coroutine that runs that capture mode, together with
 * a family label. The table is one constant vector, built on the first call of shot_modes and
 * shared by all later callers; find_shot_mode walks it from the top and hands back a pointer into
 * it. Control then passes to the row's function, which receives the RunContext and nothing of the
 * row itself. Several names may therefore share a function, which has to tell them apart by what
 * the context holds.
 */
#include "diagnostics/mode_table.h"
#include "diagnostics/modes.h"

namespace game {

namespace {

// Family labels are named once here so that the rows of a family hold the same spelling; a label
// typed again in a row could drift and split the family. They are constant-initialised pointers to
// string literals, so they are ready even if shot_modes is called while another file's globals are
// still being set up, and they stay valid for the whole run.
constexpr const char* SCREENS = "screens";
constexpr const char* HERO_ART = "hero art";
constexpr const char* ARMOUR = "armour fitting";
constexpr const char* BODIES = "avatar body line-up and role scenes";
constexpr const char* NECK = "shoulder and neck study";
constexpr const char* CLIPS = "clip retargeting";
constexpr const char* BINDING = "skin binding and bone pose";
constexpr const char* GAIT = "gait, foot plant and figure dumps";
constexpr const char* AIM = "rifle aim and arms";
constexpr const char* RIGS = "hero view and rig studies";
constexpr const char* LEGS = "legs and feet";
constexpr const char* TERRAIN = "terrain and ground contact";
constexpr const char* PROPS = "props, foliage and scene inventory";
constexpr const char* WALKS = "walking runs on the island";
constexpr const char* GAMEPLAY = "gameplay";
constexpr const char* SCENARIOS = "match scenarios";
constexpr const char* PERSISTENCE = "persistence and economy";
// The label sorts a row and does not choose its code: the rows under this family run match_demo,
// yet "emote" runs the same function under SCREENS. Moving a row to another family leaves its
// behaviour alone.
constexpr const char* DEMOS = "match demonstrations";
constexpr const char* ANIMATION = "animation demo and probes";

} // namespace

// Returns a reference to the single table, so callers must not expect a copy of their own. The
// vector is const and lives until the program ends, which is why the addresses of its rows can be
// handed out and kept.
const std::vector<ShotMode>& shot_modes() {
    // A function-local static is built the first time control reaches it, and the language
    // guarantees that this happens once even with several threads calling. To add a mode, declare
    // its function in modes.h and give it a row here; without the row its name falls through to a
    // match demonstration. Names must be unique, because the lookup stops at the first match and a
    // second row of the same name would never be reached.
    static const std::vector<ShotMode> rows = {
        // Screens. The ten lobby names share the lobby's set-up; "emote" is a match demonstration.
        {"splash", SCREENS, modes::splash},
        {"lobby", SCREENS, modes::lobby_group},
        {"herocompare", SCREENS, modes::lobby_group},
        {"shop", SCREENS, modes::lobby_group},
        {"missions", SCREENS, modes::lobby_group},
        {"bp", SCREENS, modes::lobby_group},
        {"settings", SCREENS, modes::lobby_group},
        {"exit", SCREENS, modes::lobby_group},
        {"map", SCREENS, modes::lobby_group},
        {"collection", SCREENS, modes::lobby_group},
        {"ranked", SCREENS, modes::lobby_group},
        {"select", SCREENS, modes::select},
        {"perf", SCREENS, modes::perf},
        {"island", SCREENS, modes::island},
        {"perf8", SCREENS, modes::perf8},
        {"feedcheck", SCREENS, modes::feedcheck},
        {"pausecheck", SCREENS, modes::pausecheck},
        {"menuaudit", SCREENS, modes::menuaudit},
        {"labelaudit", SCREENS, modes::labelaudit},
        {"playsize", SCREENS, modes::playsize},
        {"desert", SCREENS, modes::desert},
        {"emote", SCREENS, modes::match_demo},
        // Hero art.
        {"heroparts", HERO_ART, modes::heroparts},
        {"herolineup", HERO_ART, modes::herolineup},
        {"rolecheck", HERO_ART, modes::rolecheck},
        {"heroshot", HERO_ART, modes::heroshot},
        {"herofaces", HERO_ART, modes::herofaces},
        {"fieldchar", HERO_ART, modes::fieldchar},
        {"heromeasure", HERO_ART, modes::heromeasure},
        {"plates", HERO_ART, modes::plates},
        // Armour fitting.
        {"chestt", ARMOUR, modes::chestt},
        {"vest8", ARMOUR, modes::vest8},
        {"vestprobe", ARMOUR, modes::vestprobe},
        {"posed", ARMOUR, modes::posed},
        {"garment", ARMOUR, modes::garment},
        // Avatar body line-up and role scenes.
        {"rbcheck", BODIES, modes::rbcheck},
        {"rolebodies", BODIES, modes::rolebodies},
        {"roleplay", BODIES, modes::roleplay},
        {"roleplate", BODIES, modes::roleplate},
        {"world", BODIES, modes::world},
        // Shoulder and neck study.
        {"neckplate", NECK, modes::neckplate},
        // Clip retargeting ("clipwalk": the body walking with the player avatar's settings).
        {"clipprobe", CLIPS, modes::clipprobe},
        {"clipbind", CLIPS, modes::clipbind},
        {"clipposer", CLIPS, modes::clipposer},
        {"clipwalk", CLIPS, modes::clipwalk},
        // Skin binding and bone pose.
        {"bindcheck", BINDING, modes::bindcheck},
        // Gait, foot plant and figure dumps.
        {"walkplay", GAIT, modes::walkplay},
        {"gait", GAIT, modes::gait},
        {"plant", GAIT, modes::plant},
        {"headdump", GAIT, modes::headdump},
        // Rifle aim and arms.
        {"aimcheck", AIM, modes::aimcheck},
        {"aimtest", AIM, modes::aimtest},
        {"aimangle", AIM, modes::aimangle},
        {"aimpair", AIM, modes::aimpair},
        {"extremes", AIM, modes::extremes},
        {"fpsview", AIM, modes::fpsview},
        {"arms", AIM, modes::arms},
        {"armscan", AIM, modes::armscan},
        {"aimpose", AIM, modes::aimpose},
        // Hero view and rig studies.
        {"hero3q", RIGS, modes::hero3q},
        {"hero3q_idle", RIGS, modes::hero3q_idle},
        {"hero3q_aim", RIGS, modes::hero3q_aim},
        {"emotes", RIGS, modes::emotes},
        {"rigtest", RIGS, modes::rigtest},
        // Legs and feet.
        {"kneetest", LEGS, modes::kneetest},
        {"dipscan", LEGS, modes::dipscan},
        {"ankle", LEGS, modes::ankle},
        {"footline", LEGS, modes::footline},
        // Terrain and ground contact.
        {"ground", TERRAIN, modes::ground},
        {"pivot", TERRAIN, modes::pivot},
        {"boot", TERRAIN, modes::boot},
        {"feetgame", TERRAIN, modes::feetgame},
        {"probe", TERRAIN, modes::probe},
        {"tess", TERRAIN, modes::tess},
        {"plinth", TERRAIN, modes::plinth},
        // Props, foliage and scene inventory.
        {"props", PROPS, modes::props},
        {"palm", PROPS, modes::palm},
        {"palmclose", PROPS, modes::palmclose},
        {"species", PROPS, modes::species},
        {"strip", PROPS, modes::strip},
        {"shadowid", PROPS, modes::shadowid},
        {"meshes", PROPS, modes::meshes},
        {"meshcast", PROPS, modes::meshcast},
        {"worldid", PROPS, modes::worldid},
        // Walking runs on the island.
        {"slope", WALKS, modes::slope},
        {"slopewalk", WALKS, modes::slopewalk},
        {"edge", WALKS, modes::edge},
        {"water", WALKS, modes::water},
        {"wadeout", WALKS, modes::wadeout},
        {"pierwalk", WALKS, modes::pierwalk},
        // Gameplay.
        {"gameplay", GAMEPLAY, modes::gameplay},
        {"fireproof", GAMEPLAY, modes::fireproof},
        {"wallcheck", GAMEPLAY, modes::wallcheck},
        {"matchvideo", GAMEPLAY, modes::matchvideo},
        {"matchprobe", GAMEPLAY, modes::matchprobe},
        {"jumptest", GAMEPLAY, modes::jumptest},
        {"rolltest", GAMEPLAY, modes::rolltest},
        {"speedcheck", GAMEPLAY, modes::speedcheck},
        {"slide", GAMEPLAY, modes::slide},
        // Match scenarios.
        {"soak", SCENARIOS, modes::soak},
        {"yfloor", SCENARIOS, modes::yfloor},
        {"landing", SCENARIOS, modes::landing},
        {"combat", SCENARIOS, modes::combat},
        // Persistence and economy.
        {"persistA", PERSISTENCE, modes::persist_a},
        {"persistB", PERSISTENCE, modes::persist_b},
        {"savecheck", PERSISTENCE, modes::savecheck},
        {"economy", PERSISTENCE, modes::economy},
        // Match demonstrations (any other name is one too).
        {"city", DEMOS, modes::match_demo},
        {"city2", DEMOS, modes::match_demo},
        {"knife", DEMOS, modes::match_demo},
        {"victory", DEMOS, modes::match_demo},
        {"defeat", DEMOS, modes::match_demo},
        {"mapprev", DEMOS, modes::match_demo},
        // Animation demo and probes.
        {"animdemo", ANIMATION, modes::animdemo},
        {"probeattack", ANIMATION, modes::probeattack},
        {"probeslide", ANIMATION, modes::probeslide},
    };
    // Growing or reordering the table while the program runs would invalidate pointers that
    // find_shot_mode has given out; the const element and vector types keep callers from doing so.
    return rows;
}

// The caller owns nothing here: the result points into the static table and must not be freed. A
// row that is found may still have a null function by the rules of ShotMode, so test both the
// pointer and its run member before calling.
const ShotMode* find_shot_mode(const std::string& name) {
    // A linear search is enough for a lookup by hand-typed name. The std::string on the left makes
    // this a comparison of characters, not of addresses, and it covers the whole name with case:
    // "map" does not match "mapprev", and "persista" does not match "persistA". A row's name must
    // not be null, since the comparison reads it as a C string.
    for (const ShotMode& m : shot_modes())
        if (name == m.name) return &m;
    // Null is an ordinary answer and not an error. A misspelt name such as "victry" ends here too,
    // and so starts a match demonstration instead of being reported.
    return nullptr;
}

} // namespace game
