#!/usr/bin/env bash
# A diagnostic run that saves (a scripted match that ends, the economy checks), headless in a
# data folder of its own: its printed lines, and what it saved, in the diagnostic profile and
# never in the player's, with no temporary file left behind.
#   match_profile.sh GAME MODE [expect:REGEX | profile:REGEX]...
set -uo pipefail
GAME="$1"; MODE="$2"; shift 2
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
T="$(mktemp -d)"; trap 'rm -rf "$T"' EXIT
export XDG_DATA_HOME="$T"
mkdir -p "$T/zivra"
printf '{"coins":777}' > "$T/zivra/profile.json"
before="$(sha256sum "$T/zivra/profile.json")"
timeout 800 "$GAME" "--shot=$MODE" >"$T/out" 2>&1
rc=$?
cat "$T/out"
fail=0
[[ $rc -eq 0 ]] || { echo "E2E FAIL exit code $rc"; fail=1; }
[[ "$(sha256sum "$T/zivra/profile.json")" == "$before" ]] || { echo "E2E FAIL player's profile changed"; fail=1; }
SAVED="$T/zivra/diagnostics/profile.json"
[[ -s "$SAVED" ]] || { echo "E2E FAIL no diagnostic profile"; fail=1; }
ls "$T/zivra" "$T/zivra/diagnostics" 2>/dev/null | grep -q '\.tmp' && { echo "E2E FAIL temporary file left behind"; fail=1; }
echo "PROFILE $(cat "$SAVED" 2>/dev/null)"
for a in "$@"; do
  case "$a" in
    expect:*) grep -Eq -- "${a#expect:}" "$T/out" || { echo "E2E FAIL missing line /${a#expect:}/"; fail=1; } ;;
    profile:*) grep -Eq -- "${a#profile:}" "$SAVED" || { echo "E2E FAIL profile lacks /${a#profile:}/"; fail=1; } ;;
  esac
done
exit $fail
