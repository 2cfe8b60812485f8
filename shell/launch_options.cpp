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
    if (errno != 0 || end != s.c_str() + s.size() || !std::isfinite(v)) return false;
    out = v;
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
    }
    return o;
}

} // namespace game
