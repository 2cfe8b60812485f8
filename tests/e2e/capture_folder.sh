#!/usr/bin/env bash
# The capture folder: created when missing; a write that cannot happen is reported as a
# failure, never as SHOT_SAVED.
set -uo pipefail
GAME="$1"; ASSETS="$2"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
T="$(mktemp -d)"; trap 'rm -rf "$T"' EXIT
export XDG_DATA_HOME="$T/data"
mkdir -p "$T/fresh" "$T/blocked"
ln -s "$ASSETS" "$T/fresh/assets"; ln -s "$ASSETS" "$T/blocked/assets"
fail=0
out="$(ZIVRA_GAME_DIR="$T/fresh" timeout 120 "$GAME" --shot=splash 2>&1)"
echo "$out"
grep -q '^SHOT_SAVED splash 1280x720$' <<<"$out" || { echo "E2E FAIL no SHOT_SAVED"; fail=1; }
[[ -s "$T/fresh/shots/splash.png" ]] || { echo "E2E FAIL shots folder not created"; fail=1; }
echo "not a folder" > "$T/blocked/shots"
out="$(ZIVRA_GAME_DIR="$T/blocked" timeout 120 "$GAME" --shot=splash 2>&1)"
echo "$out"
grep -q '^SHOT_SAVED' <<<"$out" && { echo "E2E FAIL a failed write was reported as saved"; fail=1; }
grep -q '^SHOT_FAILED splash ' <<<"$out" || { echo "E2E FAIL no failure line"; fail=1; }
exit $fail
