#pragma once
// The sun's shadows as a match sets them once it has measured its frame rate: 2 splits over
// 42 m in a 1024-texel atlas below 45 fps, 4 splits over 58 m in a 2048 atlas above. The map
// benchmarks draw with the 2-split setting; BENCH_SHADOWS=high measures the other one.
#include <cstdlib>
#include <cstring>
#include "platform/app.h"
#include "platform/node3d.h"

namespace bench {

inline bool high_shadows() {
    const char* e = std::getenv("BENCH_SHADOWS");
    return e && std::strcmp(e, "high") == 0;
}

// Returns a label for the BENCH lines.
inline const char* use_match_shadows(plat::App& app, plat::DirectionalLight3D& sun) {
    const bool high = high_shadows();
    sun.light.shadow_splits = high ? 4 : 2;
    sun.light.max_distance = high ? 58.0f : 42.0f;
    app.set_shadow_map_size(high ? 2048 : 1024);
    return high ? "4x58m/2048" : "2x42m/1024";
}

} // namespace bench
