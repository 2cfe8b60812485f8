/*
 * Turns a player profile into JSON text and back, and keeps that text in a file under the user's
 * data folder. Saving builds the whole text first, writes it to a temporary file and renames that
 * over the target. Loading checks the file's size, reads it whole and hands the text to the
 * parser, which merges it into the values the caller passed in. Those values therefore act as
 * defaults, and a file lacking some keys still loads.
 */
#include "shell/profile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

namespace game {

namespace {

using ojson = nlohmann::ordered_json;
using json = nlohmann::json;

// A profile is a few hundred bytes; anything this big is not ours.
constexpr std::uintmax_t MAX_PROFILE_BYTES = 4u * 1024u * 1024u;

// Casting a double outside int's range is undefined, so both ends are cut off first. The lower
// test is one below INT_MIN because -2147483648.5 still truncates to a valid int. NaN would pass
// both tests, so the caller must rule it out.
int clamp_to_int(double d) {
    if (d >= 2147483648.0) return INT_MAX;
    if (d <= -2147483649.0) return INT_MIN;
    return static_cast<int>(d);  // truncates toward zero, in range here
}

// Whole number from a JSON value, or nothing when the value is not a number.
std::optional<int> to_whole(const json& v) {
    // This test must precede the signed one: the library's is_number_integer is also true for
    // unsigned values, and reading a huge one as int64 would turn it negative instead of clamping
    // it to INT_MAX.
    if (v.is_number_unsigned()) {
        auto u = v.get<std::uint64_t>();
        return u > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(u);
    }
    if (v.is_number_integer()) {
        auto i = v.get<std::int64_t>();
        if (i > INT_MAX) return INT_MAX;
        if (i < INT_MIN) return INT_MIN;
        return static_cast<int>(i);
    }
    if (v.is_number_float()) {
        double d = v.get<double>();
        if (std::isnan(d)) return std::nullopt;
        return clamp_to_int(d);
    }
    return std::nullopt;
}

void load_whole(const json& obj, const char* key, int& field) {
    auto it = obj.find(key);
    if (it == obj.end()) return;
    // A value that is not a number leaves the field as it was, just as a missing key does.
    if (auto w = to_whole(*it)) field = *w;
}

// Stored lists are copied over the first entries; the rest keep their values.
template <std::size_t N>
void overwrite_prefix(const json& obj, const char* key, std::array<int, N>& field) {
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_array()) return;
    // Extra stored entries are ignored, and an entry that is not a number keeps its slot: [1, "x",
    // 3] over five zeros gives 1, 0, 3, 0, 0.
    std::size_t n = std::min<std::size_t>(it->size(), N);
    for (std::size_t i = 0; i < n; ++i)
        if (auto w = to_whole((*it)[i])) field[i] = *w;
}

// An entry that is not a string is kept as its JSON text, so the number 7 becomes "7" instead of
// failing the load.
std::string entry_to_text(const json& v) {
    if (v.is_string()) return v.get<std::string>();
    return v.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

std::string profile_to_json(const PlayerProfile& p) {
    // The ordered type keeps insertion order, so the order of the assignments below is the order
    // of keys in the file.
    ojson o = ojson::object();
    o["player_name"] = p.player_name;
    o["level"] = p.level;
    o["coins"] = p.coins;
    o["gems"] = p.gems;
    o["xp"] = p.xp;
    o["daily_day"] = p.daily_day;
    o["hero_index"] = p.hero_index;
    o["quality"] = p.quality;
    // A non-finite value would come out as null; keep the file loadable.
    o["sensitivity"] = std::isfinite(p.sensitivity) ? p.sensitivity : 1.0;
    o["cam_mode"] = p.cam_mode;
    o["matches"] = p.matches;
    o["wins"] = p.wins;
    o["kills_total"] = p.kills_total;
    o["best_kills"] = p.best_kills;
    o["mission_progress"] = p.mission_progress;
    o["owned"] = p.owned;
    o["claimed_missions"] = p.claimed_missions;
    o["bp_claimed"] = p.bp_claimed;
    o["rank_points"] = p.rank_points;
    o["ladder_pts"] = p.ladder_pts;
    // Replace rather than throw on a name that is not valid UTF-8.
    return o.dump(-1, ' ', false, ojson::error_handler_t::replace);
}

bool profile_from_json_text(const std::string& text, PlayerProfile& p) {
    json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded() || !doc.is_object()) return false;

    // The merge works on a copy, so an exception part way through, such as a failed allocation,
    // leaves p untouched.
    PlayerProfile r = p;

    if (auto it = doc.find("player_name"); it != doc.end() && it->is_string())
        r.player_name = it->get<std::string>();

    load_whole(doc, "level", r.level);
    load_whole(doc, "coins", r.coins);
    load_whole(doc, "gems", r.gems);
    load_whole(doc, "xp", r.xp);
    load_whole(doc, "daily_day", r.daily_day);
    load_whole(doc, "hero_index", r.hero_index);
    load_whole(doc, "quality", r.quality);
    if (auto it = doc.find("sensitivity"); it != doc.end() && it->is_number()) {
        double d = it->get<double>();
        if (std::isfinite(d)) r.sensitivity = d;  // 1e400 parses to infinity
    }
    load_whole(doc, "cam_mode", r.cam_mode);
    load_whole(doc, "matches", r.matches);
    load_whole(doc, "wins", r.wins);
    load_whole(doc, "kills_total", r.kills_total);
    load_whole(doc, "best_kills", r.best_kills);
    load_whole(doc, "rank_points", r.rank_points);

    {
        // Unlike the claim lists, a stored array here replaces the whole list: [4] gives 4, 0, 0,
        // 0, 0. Only a missing key keeps the current progress; a value that is not an array resets
        // it to zeros.
        std::array<int, 5> fresh{0, 0, 0, 0, 0};
        auto it = doc.find("mission_progress");
        if (it == doc.end()) {
            fresh = r.mission_progress;
        } else if (it->is_array()) {
            std::size_t n = std::min<std::size_t>(it->size(), fresh.size());
            for (std::size_t i = 0; i < n; ++i)
                if (auto w = to_whole((*it)[i])) fresh[i] = *w;
        }
        r.mission_progress = fresh;
    }

    // Owned items are replaced, not merged, so a missing key or a value that is not an array
    // leaves the list empty.
    r.owned.clear();
    if (auto it = doc.find("owned"); it != doc.end() && it->is_array())
        for (const auto& e : *it) r.owned.push_back(entry_to_text(e));

    overwrite_prefix(doc, "claimed_missions", r.claimed_missions);
    overwrite_prefix(doc, "bp_claimed", r.bp_claimed);

    // The ladder is taken only at its exact length of 7; a shorter or longer list is ignored as a
    // whole.
    if (auto it = doc.find("ladder_pts"); it != doc.end() && it->is_array() && it->size() == 7)
        for (std::size_t i = 0; i < 7; ++i)
            if (auto w = to_whole((*it)[i])) r.ladder_pts[i] = *w;

    p = std::move(r);
    return true;
}

bool save_profile_file(const std::string& path, const PlayerProfile& p) {
    namespace fs = std::filesystem;
    if (path.empty()) return false;
    const std::string text = profile_to_json(p);

    fs::path target(path);
    fs::path dir = target.parent_path();
    std::error_code ec;
    if (!dir.empty()) {
        fs::create_directories(dir, ec);
        if (ec || !fs::is_directory(dir, ec)) return false;
    }

    // The temporary file sits beside the target because rename replaces a file in one step only
    // within the same file system.
    std::string tmpl = path + ".tmp.XXXXXX";
    // mkstemp replaces the X's in tmpl itself, so from here on tmpl is the real name that rename
    // and unlink need. It creates the file for the owner alone, hence the change of mode after it.
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return false;
    ::fchmod(fd, 0644);

    bool ok = true;
    const char* data = text.data();
    std::size_t left = text.size();
    // write may take only part of the data, so the loop advances by what was accepted; a call
    // interrupted by a signal is simply repeated.
    while (ok && left > 0) {
        ssize_t w = ::write(fd, data, left);
        if (w < 0) {
            if (errno == EINTR) continue;
            ok = false;
        } else {
            data += w;
            left -= static_cast<std::size_t>(w);
        }
    }
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // an incomplete file.
    if (ok && ::fsync(fd) != 0) ok = false;
    // Closing happens even after an earlier error, so the descriptor is not leaked, and a failed
    // close also counts as a failed save.
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(tmpl.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        ::unlink(tmpl.c_str());
        return false;
    }
    // Make the rename itself durable; failure here does not undo the save.
    int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool load_profile_file(const std::string& path, PlayerProfile& p) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (path.empty() || !fs::is_regular_file(path, ec)) return false;
    // The size is checked before reading, so an oversized file is refused without being pulled
    // into memory.
    auto size = fs::file_size(path, ec);
    if (ec || size > MAX_PROFILE_BYTES) return false;

    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
    return profile_from_json_text(text, p);
}

std::string default_data_dir(const std::string& game_name) {
    std::string base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        std::string h = (home && home[0]) ? home : "";
        if (h.empty()) {
            // Without a usable HOME the folder comes from the user's password entry, and failing
            // that from the current directory.
            if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) h = pw->pw_dir;
        }
        if (h.empty()) h = ".";
        while (h.size() > 1 && h.back() == '/') h.pop_back();
        // A home of "/" is dropped to an empty string, so the result starts with "/.local" and not
        // "//.local".
        base = (h == "/" ? std::string() : h) + "/.local/share";
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    // After trailing slashes are trimmed, a base of "/" is emptied for the same reason: "/data//"
    // gives "/data/zivra/" and "/" gives "/zivra/".
    if (base == "/") base.clear();
    return base + "/" + game_name + "/";
}

std::string default_profile_path() { return default_data_dir(GAME_NAME) + PROFILE_FILE; }

}  // namespace game
