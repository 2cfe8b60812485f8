// libFuzzer entry for the .glb loader. Build with clang:
//   cmake -S . -B /work/build-fuzz -G Ninja -DZIVRA_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang
//   ninja -C /work/build-fuzz fuzz_glb
//   /work/build-fuzz/tests/fuzz/glb_replay --write-corpus /tmp/glb_corpus
//   /work/build-fuzz/tests/fuzz/fuzz_glb /tmp/glb_corpus -max_total_time=60 -max_len=65536
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <unistd.h>
#include "platform/gltf_loader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Failure lines are expected by the thousand; keep the fuzzer's own output readable.
    std::freopen("/dev/null", "w", stdout);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto root = plat::load_glb_bytes(data, size, "fuzz.glb");
    if (root) root->child_count();
    return 0;
}
