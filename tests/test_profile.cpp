/*
 * Pins down how a player profile is turned into JSON, read back, saved to disk and located. Text
 * tests feed JSON to the parser and compare the resulting profile with a default or prefilled one,
 * which shows which fields a load sets, clears or leaves alone. File tests run in a scratch folder
 * made before and deleted after each one, and compare raw bytes and entry counts as well as return
 * values. The last test changes the process environment and puts it back at the end.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <optional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "shell/profile.h"

namespace fs = std::filesystem;
using game::PlayerProfile;

namespace {

// Fresh scratch folder per test, under the test runner's temp area.
class ProfileFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = ::testing::TempDir() + "zivra_profile_XXXXXX";
        // mkdtemp replaces the X characters in place and returns a pointer into that same buffer,
        // so it needs a writable string and the result has to be copied into dir before tmpl goes
        // away.
        char* d = ::mkdtemp(tmpl.data());
        ASSERT_NE(d, nullptr);
        dir = d;
    }
    void TearDown() override {
        std::error_code ec;
        // Entries cannot be removed from a folder without write permission, so the owner's rights
        // are added back first. The error_code overloads keep a cleanup problem from throwing.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }
    static void write(const fs::path& p, const std::string& text) {
        // Replaces whatever the file held. The temporary stream is destroyed at the end of the
        // statement, so the bytes are flushed and the file closed before the caller goes on.
        std::ofstream(p, std::ios::binary) << text;
    }
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Counts direct children only, so a folder counts as one however much it holds. Tests use it
    // to spot leftover temp files.
    int entries() const {
        int n = 0;
        for ([[maybe_unused]] auto& e : fs::directory_iterator(dir)) ++n;
        return n;
    }
    fs::path dir;
};

// Starts from defaults and drops the parser's result, so a rejected text and a text with nothing
// usable both come back as a default profile. Tests that need to tell these apart call the parser
// directly.
PlayerProfile loaded(const std::string& text) {
    PlayerProfile p;
    game::profile_from_json_text(text, p);
    return p;
}

}  // namespace

TEST(ProfileDefaults, MatchTheTable) {
    PlayerProfile p;
    EXPECT_EQ(p.player_name, "KORAV");
    EXPECT_EQ(p.level, 12);
    EXPECT_EQ(p.coins, 1250);
    EXPECT_EQ(p.gems, 48);
    EXPECT_EQ(p.xp, 340);
    EXPECT_EQ(p.daily_day, -1);
    EXPECT_EQ(p.hero_index, 0);
    EXPECT_EQ(p.quality, 2);
    EXPECT_DOUBLE_EQ(p.sensitivity, 1.0);
    EXPECT_EQ(p.cam_mode, 0);
    EXPECT_EQ(p.matches + p.wins + p.kills_total + p.best_kills + p.rank_points, 0);
    EXPECT_EQ(p.mission_progress, (std::array<int, 5>{2, 1, 0, 0, 0}));
    EXPECT_TRUE(p.owned.empty());
    EXPECT_EQ(p.claimed_missions, (std::array<int, 5>{}));
    EXPECT_EQ(p.bp_claimed, (std::array<int, 6>{}));
    EXPECT_EQ(p.ladder_pts, (std::array<int, 7>{620, 580, 540, 500, 460, 420, 380}));
}

// The text must hold no newline and no space after a colon. None of the values used here contains
// a colon followed by a space, so a plain search is enough.
TEST(ProfileJson, CompactWithKeysInFileOrder) {
    PlayerProfile p;
    p.owned = {"skin_saqr"};
    const std::string text = game::profile_to_json(p);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(text.find(": "), std::string::npos);
    // ordered_json keeps keys in the order they appear in the text; the ordinary json type would
    // sort them and hide a change of order.
    auto o = nlohmann::ordered_json::parse(text);
    const char* keys[] = {"player_name", "level", "coins", "gems", "xp", "daily_day", "hero_index",
                          "quality", "sensitivity", "cam_mode", "matches", "wins", "kills_total",
                          "best_kills", "mission_progress", "owned", "claimed_missions",
                          "bp_claimed", "rank_points", "ladder_pts"};
    // Has to be a fatal check: the loop below indexes keys with the same counter, and a longer
    // object would run past its 20 entries.
    ASSERT_EQ(o.size(), 20u);
    std::size_t i = 0;
    for (auto it = o.begin(); it != o.end(); ++it, ++i) EXPECT_EQ(it.key(), keys[i]);
    EXPECT_TRUE(o["level"].is_number_integer());
    // A sensitivity of 1.0 must be written with its fraction, because a bare 1 would parse back as
    // an integer.
    EXPECT_TRUE(o["sensitivity"].is_number_float());
    EXPECT_EQ(o["owned"][0], "skin_saqr");
}

TEST(ProfileJson, RejectsNonObjectsAndLeavesFieldsAlone) {
    const char* bad[] = {"", "   ", "[1,2,3]", "5", "\"text\"", "null", "true",
                         "{\"coins\":5", "{\"coins\":}", "not json at all", "{\"coins\":5}}"};
    for (const char* text : bad) {
        PlayerProfile p;
        // 77 differs from the default 1250, so the comparison catches a reset to defaults as well
        // as a partial read. In the last text, a complete object is followed by a stray brace, and
        // the 5 must still not get through.
        p.coins = 77;
        EXPECT_FALSE(game::profile_from_json_text(text, p)) << text;
        PlayerProfile expect;
        expect.coins = 77;
        EXPECT_EQ(p, expect) << text;
    }
}

TEST(ProfileJson, OnlyCoinsKeepsOtherDefaults) {
    PlayerProfile expect;
    expect.coins = 5;
    EXPECT_EQ(loaded(R"({"coins":5})"), expect);
    EXPECT_EQ(loaded(R"({"coins":5,"unknown":[1,{"x":2}],"also":"ignored"})"), expect);
    EXPECT_EQ(loaded("{}"), PlayerProfile{});
}

// One JSON text and the coins value expected after loading it over defaults; 1250 means the field
// was left as it was.
struct ScalarCase {
    const char* text;
    int coins;
};

// Fractions are cut toward zero, so -12.9 gives -12 and not -13, and values outside int stop at
// INT_MIN or INT_MAX. The large integers cover separate parser paths: 18446744073709551615 fits
// only an unsigned 64-bit integer, and the 30-digit one fits no 64-bit integer and is held as a
// double. Strings, null, booleans, arrays and objects are not converted.
TEST(ProfileJson, WholeNumberConversion) {
    const ScalarCase cases[] = {
        {R"({"coins":12.9})", 12},
        {R"({"coins":-12.9})", -12},
        {R"({"coins":-5})", -5},
        {R"({"coins":1e300})", INT_MAX},
        {R"({"coins":-1e300})", INT_MIN},
        {R"({"coins":1e400})", 1250},  // out of double range: the whole text is rejected
        {R"({"coins":99999999999})", INT_MAX},
        {R"({"coins":-99999999999})", INT_MIN},
        {R"({"coins":18446744073709551615})", INT_MAX},
        {R"({"coins":123456789012345678901234567890})", INT_MAX},
        {R"({"coins":2147483647.9})", INT_MAX},
        {R"({"coins":"500"})", 1250},
        {R"({"coins":null})", 1250},
        {R"({"coins":true})", 1250},
        {R"({"coins":[5]})", 1250},
        {R"({"coins":{"v":5}})", 1250},
    };
    for (const auto& c : cases) EXPECT_EQ(loaded(c.text).coins, c.coins) << c.text;
}

TEST(ProfileJson, WrongKindPerScalarKeyLeavesField) {
    const char* keys[] = {"level", "coins", "gems", "xp", "daily_day", "hero_index", "quality",
                          "cam_mode", "matches", "wins", "kills_total", "best_kills",
                          "rank_points", "sensitivity", "player_name"};
    const char* values[] = {"\"x\"", "null", "[]", "{}", "false"};
    for (const char* k : keys) {
        for (const char* v : values) {
            // A string is the right kind for player_name, so this one pairing is left out, which
            // leaves 74 of the 75 combinations.
            if (std::string(k) == "player_name" && std::string(v) == "\"x\"") continue;
            std::string text = std::string("{\"") + k + "\":" + v + "}";
            // Comparing the whole profile also catches a bad value that disturbs some other field.
            EXPECT_EQ(loaded(text), PlayerProfile{}) << text;
        }
    }
    EXPECT_EQ(loaded(R"({"player_name":42})").player_name, "KORAV");
    EXPECT_EQ(loaded(R"({"player_name":"NOVA"})").player_name, "NOVA");
}

// Loading accepts odd values as they are, so code that uses hero_index or quality cannot count on
// the loader to bound them. An integer is also accepted for sensitivity, and 4.99 becomes level 4.
TEST(ProfileJson, NoRangeIsEnforced) {
    auto p = loaded(R"({"hero_index":12,"quality":7,"gems":-3,"sensitivity":2.5,"level":4.99})");
    EXPECT_EQ(p.hero_index, 12);
    EXPECT_EQ(p.quality, 7);
    EXPECT_EQ(p.gems, -3);
    EXPECT_DOUBLE_EQ(p.sensitivity, 2.5);
    EXPECT_EQ(p.level, 4);
    EXPECT_DOUBLE_EQ(loaded(R"({"sensitivity":3})").sensitivity, 3.0);
    PlayerProfile q;
    EXPECT_FALSE(game::profile_from_json_text(R"({"sensitivity":1e400})", q));
    EXPECT_DOUBLE_EQ(q.sensitivity, 1.0);
}

// When the key is present the list starts from zeros, not from the default {2, 1, 0, 0, 0}: in
// [2.7,"x",null] the second slot ends as 0, not 1. Entries past the fifth are dropped. When the
// key is absent, the caller's list stays.
TEST(ProfileJson, MissionProgressStartsFromFreshList) {
    struct Case {
        const char* text;
        std::array<int, 5> expect;
    } cases[] = {
        {R"({"mission_progress":[9,9]})", {9, 9, 0, 0, 0}},
        {R"({"mission_progress":[1,2,3,4,5,6,7]})", {1, 2, 3, 4, 5}},
        {R"({"mission_progress":3})", {0, 0, 0, 0, 0}},
        {R"({"mission_progress":"abc"})", {0, 0, 0, 0, 0}},
        {R"({"mission_progress":[]})", {0, 0, 0, 0, 0}},
        {R"({"mission_progress":[2.7,"x",null]})", {2, 0, 0, 0, 0}},
        {R"({})", {2, 1, 0, 0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(loaded(c.text).mission_progress, c.expect) << c.text;

    PlayerProfile p;
    p.mission_progress = {4, 4, 4, 4, 4};
    game::profile_from_json_text("{}", p);
    EXPECT_EQ(p.mission_progress, (std::array<int, 5>{4, 4, 4, 4, 4}));
}

// Unlike the number fields, this list is emptied even when the key is missing or is not an array,
// so loading never merges with what the caller held. Array entries that are not strings are kept
// as text, so 5 becomes "5".
TEST(ProfileJson, OwnedIsRebuiltFromFile) {
    PlayerProfile p;
    p.owned = {"skin_vanto", "skin_rifle"};
    game::profile_from_json_text(R"({"coins":3})", p);
    EXPECT_TRUE(p.owned.empty());

    // Filled again because the load above emptied it; otherwise the next check would pass without
    // showing anything.
    p.owned = {"skin_vanto"};
    game::profile_from_json_text(R"({"owned":"skin_saqr"})", p);
    EXPECT_TRUE(p.owned.empty());

    game::profile_from_json_text(R"({"owned":["skin_saqr",5,"chute_royal"]})", p);
    EXPECT_EQ(p.owned, (std::vector<std::string>{"skin_saqr", "5", "chute_royal"}));
}

// Entries are written over the existing list by position and the rest is kept: [1,1] over
// {0,0,1,1,1} gives five ones. Surplus entries are ignored, as with eight values for six slots,
// and a value that is not an array changes nothing.
TEST(ProfileJson, ClaimListsOverwriteOnlyTheirPrefix) {
    PlayerProfile p;
    p.claimed_missions = {0, 0, 1, 1, 1};
    p.bp_claimed = {0, 0, 0, 1, 1, 1};
    game::profile_from_json_text(R"({"claimed_missions":[1,1],"bp_claimed":[1,1,1,1,1,1,1,1]})", p);
    EXPECT_EQ(p.claimed_missions, (std::array<int, 5>{1, 1, 1, 1, 1}));
    EXPECT_EQ(p.bp_claimed, (std::array<int, 6>{1, 1, 1, 1, 1, 1}));

    PlayerProfile q;
    q.claimed_missions = {0, 1, 0, 1, 0};
    game::profile_from_json_text(R"({"claimed_missions":7,"bp_claimed":null})", q);
    EXPECT_EQ(q.claimed_missions, (std::array<int, 5>{0, 1, 0, 1, 0}));
    EXPECT_EQ(q.bp_claimed, (std::array<int, 6>{}));

    EXPECT_EQ(loaded(R"({"claimed_missions":[1,1]})").claimed_missions,
              (std::array<int, 5>{1, 1, 0, 0, 0}));
}

// All or nothing by length: six or eight entries leave the whole list alone. With seven, each is
// converted like other whole numbers, so 7.5 becomes 7.
TEST(ProfileJson, LadderPointsNeedExactlySeven) {
    const std::array<int, 7> defaults{620, 580, 540, 500, 460, 420, 380};
    EXPECT_EQ(loaded(R"({"ladder_pts":[1,2,3,4,5,6]})").ladder_pts, defaults);
    EXPECT_EQ(loaded(R"({"ladder_pts":[1,2,3,4,5,6,7,8]})").ladder_pts, defaults);
    EXPECT_EQ(loaded(R"({"ladder_pts":700})").ladder_pts, defaults);
    EXPECT_EQ(loaded(R"({"ladder_pts":[1,2,3,4,5,6,7.5]})").ladder_pts,
              (std::array<int, 7>{1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(ProfileFiles, SaveThenLoadGivesSameValues) {
    PlayerProfile p;
    p.player_name = "NOVA";
    p.level = 31;
    p.coins = -20;
    p.sensitivity = 0.37;
    p.cam_mode = 1;
    p.mission_progress = {5, 4, 3, 2, 1};
    p.owned = {"skin_malik", "chute_royal"};
    p.claimed_missions = {1, 0, 1, 0, 1};
    p.bp_claimed = {1, 1, 0, 0, 0, 1};
    p.rank_points = 999;
    p.ladder_pts = {7, 6, 5, 4, 3, 2, 1};
    // Neither parent folder exists yet, so saving has to create both.
    const fs::path file = dir / "nested" / "deeper" / "profile.json";
    ASSERT_TRUE(game::save_profile_file(file.string(), p));
    PlayerProfile back;
    ASSERT_TRUE(game::load_profile_file(file.string(), back));
    EXPECT_EQ(back, p);
    // The file holds exactly the serialized text, with no trailing newline or other extra bytes.
    EXPECT_EQ(read(file), game::profile_to_json(p));
}

TEST_F(ProfileFiles, SaveLeavesNoTempFileAndReplacesOldContent) {
    const fs::path file = dir / "profile.json";
    write(file, "old content");
    PlayerProfile p;
    p.coins = 9;
    ASSERT_TRUE(game::save_profile_file(file.string(), p));
    // The old file was replaced under its own name, so exactly one entry may remain.
    EXPECT_EQ(entries(), 1);
    EXPECT_EQ(read(file), game::profile_to_json(p));
}

TEST_F(ProfileFiles, BadFilesLeaveDefaults) {
    const char* contents[] = {"", "{\"coins\":5,\"gems\"", "[1,2]", "42", "\x01\x02garbage"};
    for (const char* c : contents) {
        const fs::path file = dir / "profile.json";
        write(file, c);
        PlayerProfile p;
        EXPECT_FALSE(game::load_profile_file(file.string(), p)) << c;
        EXPECT_EQ(p, PlayerProfile{}) << c;
        // Loading stays read-only even on a damaged file, so its content is still there
        // afterwards.
        EXPECT_EQ(read(file), c) << "load must not rewrite";
    }
    PlayerProfile p;
    EXPECT_FALSE(game::load_profile_file((dir / "missing.json").string(), p));
    EXPECT_FALSE(game::load_profile_file(dir.string(), p));  // a folder
    EXPECT_FALSE(game::load_profile_file("", p));
    EXPECT_EQ(p, PlayerProfile{});
    EXPECT_FALSE(fs::exists(dir / "missing.json"));
}

TEST_F(ProfileFiles, FailedWriteKeepsOldFile) {
    const fs::path file = dir / "profile.json";
    PlayerProfile old;
    old.coins = 111;
    ASSERT_TRUE(game::save_profile_file(file.string(), old));
    const std::string before = read(file);

    // A file-size limit makes the write itself fail, even for root.
    struct rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the size limit raises SIGXFSZ, which ends the process by default. Ignoring it
    // first turns the event into an ordinary write error that the save can report.
    auto prev = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = saved;
    // The opening {"player_name":"KORAV" alone takes 22 bytes, so 16 cannot hold the profile. Only
    // the soft limit is lowered, which lets an unprivileged process raise it again.
    tiny.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    PlayerProfile changed;
    changed.coins = 222;
    const bool ok = game::save_profile_file(file.string(), changed);
    // Limit and signal handler go back before any check runs, since the limit applies to every
    // file this process writes.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, prev);

    EXPECT_FALSE(ok);
    EXPECT_EQ(read(file), before);
    EXPECT_EQ(entries(), 1) << "temp file left behind";
}

TEST_F(ProfileFiles, UnwritableFolderFails) {
    const fs::path file = dir / "profile.json";
    PlayerProfile old;
    old.gems = 3;
    ASSERT_TRUE(game::save_profile_file(file.string(), old));
    const std::string before = read(file);
    // Without the write bit, entries in the folder cannot be created or renamed, though it can
    // still be listed and the existing file still read.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    PlayerProfile changed;
    const bool ok = game::save_profile_file(file.string(), changed);
    fs::permissions(dir, fs::perms::owner_all);
    // Root bypasses permission bits, so a successful save proves nothing there. If the save fails
    // even for root, the checks below still run.
    if (::geteuid() == 0 && ok) GTEST_SKIP() << "root ignores folder permissions";
    EXPECT_FALSE(ok);
    EXPECT_EQ(read(file), before);
    EXPECT_EQ(entries(), 1);
}

TEST_F(ProfileFiles, ImpossibleTargetsFail) {
    // Parent is a plain file.
    write(dir / "plain", "x");
    EXPECT_FALSE(game::save_profile_file((dir / "plain" / "profile.json").string(), PlayerProfile{}));
    EXPECT_EQ(read(dir / "plain"), "x");
    // Target is a folder with something in it.
    fs::create_directories(dir / "taken" / "inner");
    EXPECT_FALSE(game::save_profile_file((dir / "taken").string(), PlayerProfile{}));
    EXPECT_TRUE(fs::is_directory(dir / "taken" / "inner"));
    // Just "plain" and "taken" may remain, so neither failed save left a temp file here.
    EXPECT_EQ(entries(), 2);
    EXPECT_FALSE(game::save_profile_file("", PlayerProfile{}));
}

TEST(DataDir, FollowsXdgThenHome) {
    // Copies the value, because a later setenv may invalidate the pointer from getenv. An unset
    // variable becomes nullopt, which keeps it distinct from one set to an empty string.
    auto keep = [](const char* name) {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    auto restore = [](const char* name, const std::optional<std::string>& v) {
        if (v) ::setenv(name, v->c_str(), 1);
        else ::unsetenv(name);
    };
    const auto xdg = keep("XDG_DATA_HOME");
    const auto home = keep("HOME");

    ::setenv("HOME", "/home/tester", 1);
    ::setenv("XDG_DATA_HOME", "/data/xdg", 1);
    // The result ends in one slash whether or not the variable does, as the next case shows.
    EXPECT_EQ(game::default_data_dir("zivra"), "/data/xdg/zivra/");
    ::setenv("XDG_DATA_HOME", "/data/xdg/", 1);
    EXPECT_EQ(game::default_data_dir("zivra"), "/data/xdg/zivra/");
    ::setenv("XDG_DATA_HOME", "relative/dir", 1);
    // A relative XDG_DATA_HOME is passed over in favour of the folder under HOME, and so are an
    // empty and an unset one below.
    EXPECT_EQ(game::default_data_dir("zivra"), "/home/tester/.local/share/zivra/");
    ::setenv("XDG_DATA_HOME", "", 1);
    EXPECT_EQ(game::default_data_dir("zivra"), "/home/tester/.local/share/zivra/");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(game::default_data_dir("zivra"), "/home/tester/.local/share/zivra/");
    EXPECT_EQ(game::default_profile_path(), "/home/tester/.local/share/zivra/profile.json");

    // The checks above are EXPECT, which carry on after a failure, so a mismatch still reaches
    // these lines and later tests see the original environment.
    restore("XDG_DATA_HOME", xdg);
    restore("HOME", home);
}
