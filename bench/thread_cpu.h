#pragma once
// CPU time of the calling thread, in ms. Next to a frame's wall time it shows how much of the
// frame the game's own thread spends submitting work and how much it waits on the rasteriser.
#include <dirent.h>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

namespace bench {

inline double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// CPU time of the whole process, in ms: less the game thread's, what the rasteriser's threads
// spent drawing.
inline double process_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// CPU time of the process's threads whose name ends in `suffix` (Mesa names its GL thread
// "<program>:gl0"), in ms, read from the kernel's per-thread run time.
inline double threads_cpu_ms(const char* suffix) {
    double ms = 0.0;
    DIR* d = opendir("/proc/self/task");
    if (!d) return 0.0;
    const size_t sl = std::strlen(suffix);
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        const std::string task = std::string("/proc/self/task/") + e->d_name;
        std::ifstream comm(task + "/comm");
        std::string name;
        std::getline(comm, name);
        if (name.size() < sl || name.compare(name.size() - sl, sl, suffix) != 0) continue;
        std::ifstream sched(task + "/schedstat");
        double ns = 0.0;
        if (sched >> ns) ms += ns * 1e-6;
    }
    closedir(d);
    return ms;
}

} // namespace bench
