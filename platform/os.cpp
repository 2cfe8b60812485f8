#include "platform/os.h"
#ifdef __GLIBC__
#include <malloc.h>
#endif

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
// Map builds and the software rasteriser's bins allocate blocks of a few hundred KB to a few MB.
// By default the C library maps each such block fresh from the kernel and unmaps it on free, so
// every build pays page faults on memory it has just given back.
void keep_large_blocks_on_heap() {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

}
