#include "platform/os.h"

namespace plat {
static std::vector<std::string>& store() { static std::vector<std::string> a; return a; }
void set_cmdline_args(std::vector<std::string> args) { store() = std::move(args); }
const std::vector<std::string>& cmdline_args() { return store(); }
bool has_arg(const std::string& exact) {
    for (auto& a : store()) if (a == exact) return true;
    return false;
}
std::string arg_value(const std::string& prefix, const std::string& fallback) {
    std::string v = fallback;
    for (auto& a : store()) if (a.rfind(prefix, 0) == 0) v = a.substr(prefix.size());
    return v;
}
}
