/*
 * Turns the argument strings into a LaunchOptions in one pass, starting from the struct's
 * defaults. The number and size parsers write their outputs only after full success, which is how
 * a malformed value leaves the earlier one standing; unknown arguments are skipped.
 */
#include "shell/launch_options.h"
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace game {

static bool parse_real(const std::string& s, double& out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // Trailing text such as "5s" stops strtod before the end, 1e999 sets errno, and isfinite
    // refuses the "inf" and "nan" that strtod accepts.
    if (errno != 0 || end != s.c_str() + s.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// "WxH" with both sides whole numbers in 64..8192.
static bool parse_size(const std::string& s, int& w, int& h) {
    const size_t x = s.find('x');
    if (x == std::string::npos) return false;
    auto whole = [](const std::string& t, int& out) {
        // The length cap keeps stoi within int range. Leading zeros pass: "00640" is 640.
        if (t.empty() || t.size() > 5 || t.find_first_not_of("0123456789") != std::string::npos) return false;
        const int v = std::stoi(t);
        if (v < 64 || v > 8192) return false;
        out = v;
        return true;
    };
    // Parsed into locals first, so "800x9" changes neither side.
    int a = 0, b = 0;
    if (!whole(s.substr(0, x), a) || !whole(s.substr(x + 1), b)) return false;
    w = a;
    h = b;
    return true;
}

LaunchOptions parse_launch_options(const std::vector<std::string>& args) {
    LaunchOptions o;
    auto value = [](const std::string& a, const char* prefix, std::string& out) {
        std::string p(prefix);
        if (a.rfind(p, 0) != 0) return false;
        out = a.substr(p.size());
        return true;
    };
    for (const auto& a : args) {
        std::string v;
        if (value(a, "--shot=", v)) o.shot = v;
        else if (a == "--cine") o.cine = true;
        else if (value(a, "--duration=", v)) parse_real(v, o.capture_secs);
        else if (value(a, "--camdist=", v)) parse_real(v, o.cine_dist);
        else if (value(a, "--camh=", v)) parse_real(v, o.cine_height);
        else if (a == "--nohud") o.no_hud = true;
        else if (a == "--probecold") o.probecold = true;
        else if (a == "--noshadow") o.noshadow = true;
        else if (value(a, "--layers=", v)) parse_real(v, o.layers);
        else if (value(a, "--window=", v)) parse_size(v, o.window_w, o.window_h);
    }
    return o;
}

} // namespace game
