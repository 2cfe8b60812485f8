#!/usr/bin/env bash
# A diagnostic run that saves keeps to its own profile and leaves the player's file alone.
set -uo pipefail
GAME="$1"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
T="$(mktemp -d)"; trap 'rm -rf "$T"' EXIT
export XDG_DATA_HOME="$T"
mkdir -p "$T/zivra"
printf '{"coins":777}' > "$T/zivra/profile.json"
before="$(sha256sum "$T/zivra/profile.json")"
timeout 120 "$GAME" --shot=economy >/dev/null 2>&1 || { echo "E2E FAIL run failed"; exit 1; }
fail=0
[[ "$(sha256sum "$T/zivra/profile.json")" == "$before" ]] || { echo "E2E FAIL player's profile changed"; fail=1; }
[[ -s "$T/zivra/diagnostics/profile.json" ]] || { echo "E2E FAIL no diagnostics profile"; fail=1; }
ls "$T/zivra" "$T/zivra/diagnostics" | grep -q '\.tmp' && { echo "E2E FAIL temporary file left behind"; fail=1; }
exit $fail
