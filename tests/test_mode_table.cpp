// The one table of capture modes: every mode name once, with its family; a mode not built
// yet has no function, and a name without a row is a match demonstration.
#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include "diagnostics/mode_table.h"

using game::find_shot_mode;
using game::shot_modes;

namespace {
// The mode index, family by family.
const std::map<std::string, std::vector<std::string>> kIndex = {
    {"screens", {"splash", "lobby", "herocompare", "shop", "missions", "bp", "settings", "exit", "map", "collection",
                 "ranked", "select", "perf", "island", "perf8", "feedcheck", "pausecheck", "menuaudit", "labelaudit",
                 "playsize", "desert", "emote"}},
    {"hero art", {"heroparts", "herolineup", "rolecheck", "heroshot", "herofaces", "fieldchar", "heromeasure", "plates"}},
    {"armour fitting", {"chestt", "vest8", "vestprobe", "posed", "garment"}},
    {"avatar body line-up and role scenes", {"rbcheck", "rolebodies", "roleplay", "roleplate", "world"}},
    {"shoulder and neck study", {"neckplate"}},
    {"clip retargeting", {"clipprobe", "clipbind", "clipposer", "clipwalk"}},
    {"skin binding and bone pose", {"bindcheck"}},
    {"gait, foot plant and figure dumps", {"walkplay", "gait", "plant", "headdump"}},
    {"rifle aim and arms",
     {"aimcheck", "aimtest", "aimangle", "aimpair", "extremes", "fpsview", "arms", "armscan", "aimpose"}},
    {"hero view and rig studies", {"hero3q", "hero3q_idle", "hero3q_aim", "emotes", "rigtest"}},
    {"legs and feet", {"kneetest", "dipscan", "ankle", "footline"}},
    {"terrain and ground contact", {"ground", "pivot", "boot", "feetgame", "probe", "tess", "plinth"}},
    {"props, foliage and scene inventory",
     {"props", "palm", "palmclose", "species", "strip", "shadowid", "meshes", "meshcast", "worldid"}},
    {"walking runs on the island", {"slope", "slopewalk", "edge", "water", "wadeout", "pierwalk"}},
    {"gameplay", {"gameplay", "fireproof", "wallcheck", "matchvideo", "matchprobe", "jumptest", "rolltest",
                  "speedcheck", "slide"}},
    {"match scenarios", {"soak", "yfloor", "landing", "combat"}},
    {"persistence and economy", {"persistA", "persistB", "savecheck", "economy"}},
    {"match demonstrations", {"city", "city2", "knife", "victory", "defeat", "mapprev"}},
    {"animation demo and probes", {"animdemo", "probeattack", "probeslide"}},
};
} // namespace

// The table and the index are checked against each other in both directions. The first loop takes
// each row and looks it up in kIndex, which finds rows with a repeated name or a wrong family. The
// second takes each indexed name and looks for its row, which finds modes missing from the table.
// A new mode therefore has to be added in both places.
TEST(ModeTable, EveryModeOnceWithItsFamily) {
    std::set<std::string> seen;
    for (const auto& m : shot_modes()) {
        SCOPED_TRACE(m.name);
        // insert reports false in second when the name is already in the set, so a duplicate is
        // caught at its second row and the trace names it.
        EXPECT_TRUE(seen.insert(m.name).second) << "listed twice";
        // This has to stop the test, because the lookup below builds a std::string from the
        // family, and that is undefined for a null pointer.
        ASSERT_NE(m.family, nullptr);
        auto fam = kIndex.find(m.family);
        ASSERT_NE(fam, kIndex.end()) << "unknown family " << m.family;
        EXPECT_NE(std::find(fam->second.begin(), fam->second.end(), m.name), fam->second.end());
    }
    // Counts the names that were found with a row, for the size comparison at the end.
    size_t indexed = 0;
    for (const auto& [family, names] : kIndex) {
        for (const std::string& n : names) {
            SCOPED_TRACE(family + ": " + n);
            const game::ShotMode* row = find_shot_mode(n);
            ASSERT_NE(row, nullptr);
            // Wrapping the family in a std::string compares the text; two char pointers would be
            // compared by address.
            EXPECT_EQ(std::string(row->family), family);
            ++indexed;
        }
    }
    // With every indexed name found, this catches a name written twice inside one family of
    // kIndex: it would find the same row both times, and the count would exceed the table's size
    // by one.
    EXPECT_EQ(shot_modes().size(), indexed);
}

// The list is typed out by hand, apart from the table, so a row that disappears fails here,
// whereas the later loop over shot_modes() can only see rows that still exist. That loop in turn
// covers a new row not yet added to the list.
TEST(ModeTable, BuiltModesHaveTheirFunction) {
    // Built today; the lobby group shares the lobby's screen, "emote" and the demos the match's.
    const char* built[] = {"splash", "lobby", "herocompare", "shop", "missions", "bp", "settings", "exit", "map",
                           "collection", "ranked", "select", "perf", "island", "desert", "perf8", "menuaudit",
                           "labelaudit", "pausecheck", "feedcheck", "playsize", "emote", "heroparts", "herolineup", "rolecheck",
                           "heroshot", "herofaces", "fieldchar", "heromeasure", "plates", "clipprobe", "clipbind",
                           "clipposer", "clipwalk", "bindcheck", "persistA", "persistB", "savecheck", "economy",
                           "city", "city2", "knife", "victory", "defeat", "mapprev", "animdemo", "probeattack",
                           "probeslide", "gameplay", "fireproof", "wallcheck", "matchvideo", "matchprobe", "jumptest",
                           "rolltest", "speedcheck", "slide", "soak", "yfloor", "landing", "combat", "chestt",
                           "vest8", "vestprobe", "posed", "garment", "rbcheck", "rolebodies", "roleplay", "roleplate",
                           "world", "ground", "pivot", "boot", "feetgame", "probe", "tess", "plinth", "props", "palm",
                           "palmclose", "species", "strip", "shadowid", "meshes", "meshcast", "worldid", "slope",
                           "slopewalk", "edge", "water", "wadeout", "pierwalk", "neckplate", "walkplay", "gait",
                           "plant", "headdump", "aimcheck", "aimtest", "aimangle", "aimpair", "extremes", "fpsview",
                           "arms", "armscan", "aimpose", "hero3q", "hero3q_idle", "hero3q_aim", "emotes", "rigtest",
                           "kneetest", "dipscan", "ankle", "footline"};
    for (const char* n : built) {
        SCOPED_TRACE(n);
        const game::ShotMode* row = find_shot_mode(n);
        // A missing row ends the whole test here, not just this pass of the loop, so the names
        // after it go unchecked until it is restored. Going on would read run through a null
        // pointer.
        ASSERT_NE(row, nullptr);
        EXPECT_NE(row->run, nullptr);
    }
    // Every row of the table is built now.
    for (const game::ShotMode& m : shot_modes()) EXPECT_NE(m.run, nullptr) << m.name;
    // The ten lobby names share one block.
    for (const char* n : {"herocompare", "shop", "missions", "bp", "settings", "exit", "map", "collection", "ranked"})
        EXPECT_EQ(find_shot_mode(n)->run, find_shot_mode("lobby")->run) << n;
    // The demonstrations share one function with every name that has no row.
    EXPECT_EQ(find_shot_mode("city")->run, find_shot_mode("emote")->run);
    // The lookup itself has no fallback: an unknown name gives null, and a caller must test for
    // that before using the row. Case counts as well, so "Lobby" does not find "lobby".
    EXPECT_EQ(find_shot_mode("no_such_mode"), nullptr);
    EXPECT_EQ(find_shot_mode(""), nullptr);
    EXPECT_EQ(find_shot_mode("Lobby"), nullptr);  // names match exactly
}
