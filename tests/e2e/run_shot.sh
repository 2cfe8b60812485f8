#!/usr/bin/env bash
# One headless diagnostic run of the game, checked by its printed lines and captures.
#   run_shot.sh GAME PNGCHECK SHOTS_DIR MODE [expect:REGEX | count:N:REGEX | png:NAME[:CHECK]... | absent:REGEX | rc:N
#                                            | size:WxH]...
# A MODE that starts with "--" is the whole command line instead, its options joined by commas
# ("--cine,--duration=3").
# A png check may add the backdrop colour and the subject's size (see png_check.cpp), e.g.
#   png:clipwalk:bg=0.55,0.58,0.62:w=90-110:h=440-470
# size: is the size the png: checks that follow it expect (1280x720).
set -uo pipefail
GAME="$1"; PNGCHECK="$2"; SHOTS="$3"; MODE="$4"; shift 4
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
OUT="$(mktemp)"
trap 'rm -f "$OUT"' EXIT
png_name() { local arg="${1#png:}"; echo "${arg%%:*}"; }
png_opts() { local arg="${1#png:}"; [[ "$arg" == *:* ]] && echo "${arg#*:}" | tr ':' ' '; }
SIZE=1280x720
for a in "$@"; do [[ "$a" == png:* ]] && rm -f "$SHOTS/$(png_name "$a").png"; done
if [[ "$MODE" == --* ]]; then IFS=, read -r -a ARGS <<<"$MODE"; else ARGS=("--shot=$MODE"); fi
want_rc=0
for a in "$@"; do [[ "$a" == rc:* ]] && want_rc="${a#rc:}"; done
timeout 800 "$GAME" "${ARGS[@]}" >"$OUT" 2>&1
rc=$?
cat "$OUT"
fail=0
[[ $rc -eq $want_rc ]] || { echo "E2E FAIL exit code $rc, want $want_rc"; fail=1; }
for a in "$@"; do
  case "$a" in
    expect:*) grep -Eq -- "${a#expect:}" "$OUT" || { echo "E2E FAIL missing line /${a#expect:}/"; fail=1; } ;;
    absent:*) ! grep -Eq -- "${a#absent:}" "$OUT" || { echo "E2E FAIL unexpected line /${a#absent:}/"; fail=1; } ;;
    count:*) rest="${a#count:}"; n="${rest%%:*}"; re="${rest#*:}"
             got="$(grep -Ec -- "$re" "$OUT")"
             [[ "$got" == "$n" ]] || { echo "E2E FAIL /$re/ printed $got times, want $n"; fail=1; } ;;
    size:*) SIZE="${a#size:}" ;;
    # shellcheck disable=SC2046
    png:*) "$PNGCHECK" "$SHOTS/$(png_name "$a").png" "$SIZE" $(png_opts "$a") || fail=1 ;;
  esac
done
exit $fail
