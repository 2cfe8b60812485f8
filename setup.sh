#!/usr/bin/env bash
# Sets up a fresh Debian machine and builds the game, its tests and its assets.
#   ./setup.sh            installs the packages (needs root or sudo), then builds
#   SKIP_APT=1 ./setup.sh builds only
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

PACKAGES=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  libsdl2-dev libsdl2-mixer-dev libepoxy-dev libglm-dev libbullet-dev
  libstb-dev libtinygltf-dev nlohmann-json3-dev libfreetype-dev libharfbuzz-dev zlib1g-dev
  libgtest-dev libbenchmark-dev fonts-noto-core libgl1-mesa-dri libegl-mesa0
)

if [[ "${SKIP_APT:-0}" != "1" ]]; then
  SUDO=""
  [[ "$(id -u)" != "0" ]] && SUDO="sudo"
  missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  # npm fetches the display font and the glTF validator; any Node.js that brings it will do.
  command -v npm >/dev/null 2>&1 || missing+=(nodejs npm)
  if ((${#missing[@]})); then
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
  fi
fi

# The display font comes from the npm registry; the build converts it.
tools/fetch_fonts.sh || echo "setup: display font not fetched; labels fall back to the Arabic font"
# The glTF validator checks every generated body and clip (the test is skipped without it).
[[ -d .cache/node/node_modules/gltf-validator ]] || npm install --silent --prefix .cache/node gltf-validator \
  || echo "setup: gltf-validator not installed; the glb_validate test will be skipped"

JOBS="$(nproc)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "${JOBS}"
echo "setup: built build/game"
