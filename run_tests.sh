#!/usr/bin/env bash
# Runs every test headless: unit tests and end-to-end runs of the game binary, first in the
# release build, then again under AddressSanitizer and UndefinedBehaviorSanitizer.
#   ./run_tests.sh          both builds
#   NO_SANITIZE=1 ./run_tests.sh   release build only
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
JOBS="$(nproc)"

[[ -x build/game ]] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "${JOBS}"
ctest --test-dir build --output-on-failure -j "${JOBS}"

if [[ "${NO_SANITIZE:-0}" != "1" ]]; then
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZIVRA_SANITIZE=ON
  cmake --build build-asan -j "${JOBS}"
  # The system GL driver leaks on purpose at exit; our own leaks are never suppressed.
  export LSAN_OPTIONS="suppressions=$(pwd)/tests/lsan.supp:print_suppressions=0"
  # The leak check's record of the thread-local blocks of libraries opened at run time (the GL
  # driver) can come out garbled, and the check then crashes at exit. Our code is not among
  # them: its own thread-local data is still scanned.
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  ctest --test-dir build-asan --output-on-failure -j "${JOBS}"
fi

if [[ "${NO_FUZZ:-0}" != "1" ]]; then
  # A bounded libFuzzer pass over the glTF loader (clang only).
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZIVRA_FUZZ=ON \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DZIVRA_FETCH_FONTS=OFF
  cmake --build build-fuzz -j "${JOBS}" --target fuzz_glb glb_replay
  ctest --test-dir build-fuzz --output-on-failure -R '^glb_fuzz_bounded$'
fi
