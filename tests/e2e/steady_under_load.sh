#!/usr/bin/env bash
# Headless runs keep a fixed 60 Hz clock: the same modes, run once on a quiet machine and once
# beside a busy loop on every core, print the same lines and write byte-identical captures.
#   steady_under_load.sh GAME ASSETS MODE...
set -uo pipefail
GAME="$1"; ASSETS="$2"; shift 2
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
unset ZIVRA_WALL_CLOCK
T="$(mktemp -d)"
busy=()
stop_busy() { ((${#busy[@]})) && kill "${busy[@]}" 2>/dev/null; wait "${busy[@]}" 2>/dev/null; busy=(); }
trap 'stop_busy; rm -rf "$T"' EXIT

run_all() {  # run_all NAME: every mode into $T/NAME
  local dir="$T/$1"
  mkdir -p "$dir/shots" "$dir/data"
  ln -s "$ASSETS" "$dir/assets"
  for m in "$@"; do
    [[ "$m" == "$1" ]] && continue
    XDG_DATA_HOME="$dir/data" ZIVRA_GAME_DIR="$dir" timeout 600 "$GAME" "--shot=$m" >"$dir/$m.out" 2>&1 \
      || { echo "E2E FAIL $m exited with $? ($1)"; return 1; }
  done
}

fail=0
run_all quiet "$@" || fail=1
for _ in $(seq "$(nproc)"); do (while :; do :; done) & busy+=($!); done
run_all busy "$@" || fail=1
stop_busy

for m in "$@"; do
  if ! cmp -s "$T/quiet/$m.out" "$T/busy/$m.out"; then
    echo "E2E FAIL $m printed other lines under load:"; diff "$T/quiet/$m.out" "$T/busy/$m.out" | head -20; fail=1
  fi
done
n=0
for png in "$T"/quiet/shots/*.png; do
  [[ -e "$png" ]] || continue
  n=$((n + 1))
  other="$T/busy/shots/$(basename "$png")"
  cmp -s "$png" "$other" || { echo "E2E FAIL $(basename "$png") differs under load"; fail=1; }
done
[[ $n -gt 0 ]] || { echo "E2E FAIL no capture written"; fail=1; }
[[ $n -eq $(ls "$T"/busy/shots/*.png 2>/dev/null | wc -l) ]] || { echo "E2E FAIL not the same captures"; fail=1; }
echo "STEADY modes=$* captures=$n fails=$fail"
exit $fail
