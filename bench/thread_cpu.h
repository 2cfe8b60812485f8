#pragma once
// CPU time of the calling thread, in ms. Next to a frame's wall time it shows how much of the
// frame the game's own thread spends submitting work and how much it waits on the rasteriser.
#include <ctime>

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

} // namespace bench
