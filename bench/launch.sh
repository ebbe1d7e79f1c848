#!/usr/bin/env bash
# How long a person waits for the menu: from the moment the program is started (before the system loads it
# and its libraries) to the first frame that shows the whole top menu, its art and all, in a real window at
# 1x under Xvfb with each renderer, and headless at 2x. Read from the program's frame log (TAROT_FRAME_LOG):
# the first frame presented on r_main with all its art, against the time taken just before the program was
# started. Also the first frame of anything and the first menu frame, complete or not. The median of RUNS
# launches (9 by default) after one that is not counted (it makes the journal and warms the file cache)
# fails the run above 150 ms; a launch that never shows the whole menu fails it too.
#   bench/launch.sh TAROT_BINARY [RENDER_DRIVER... | headless]     (default: opengl software headless)
set -euo pipefail
tarot=$(realpath "$1")
shift
drivers=("$@")
((${#drivers[@]})) || drivers=(opengl software headless)
runs=${RUNS:-9}
bound_ms=150
work=$(mktemp -d)
started=()  # every process this script starts, ended by its id: the program launched now
xvfb=       # and the X server of the renderer measured now
stop_all() {
  local p
  for p in ${started[@]+"${started[@]}"}; do kill "$p" 2>/dev/null || true; done
  for p in ${started[@]+"${started[@]}"}; do wait "$p" 2>/dev/null || true; done
  started=()
}
stop_xvfb() {
  [ -n "$xvfb" ] || return 0
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  xvfb=
}
trap 'stop_all; stop_xvfb; rm -rf "$work"' EXIT
export TAROT_RANDOM_SEED=${TAROT_RANDOM_SEED:-424242}
export TAROT_DATA_DIR=$work/data  # the journal made by the first launch stays out of the user's own
failed=0

# One launch: prints "FIRST_FRAME MENU_FRAME WHOLE_MENU" in ms from the start, or fails.
launch() {
  local log=$work/frames.log app line
  rm -f "$log"
  (
    export TAROT_FRAME_LOG=$log
    if [ "$driver" = headless ]; then
      echo "$EPOCHREALTIME" > "$work/t0"
      exec "$tarot" --headless --size 1440x2560 --script "$work/menu.txt" > "$work/app.log" 2>&1
    fi
    export SDL_RENDER_DRIVER=$driver
    unset SDL_VIDEODRIVER
    echo "$EPOCHREALTIME" > "$work/t0"
    exec "$tarot" --size 720x1280 > "$work/app.log" 2>&1
  ) &
  app=$!
  started+=("$app")
  line=
  for _ in $(seq 750); do
    line=$(awk '$5 == "r_main" && $3 == 1 && $6 == 1 {print; exit}' "$log" 2>/dev/null || true)
    [ -n "$line" ] && break
    kill -0 "$app" 2>/dev/null || break
    sleep 0.02
  done
  stop_all
  if [ -z "$line" ]; then
    echo "launch ($driver): the whole menu was never shown" >&2
    cat "$work/app.log" >&2
    return 1
  fi
  awk -v t0="$(cat "$work/t0")" '
    first == "" && $3 == 1 {first = $7}
    menu == "" && $3 == 1 && $5 == "r_main" {menu = $7}
    $3 == 1 && $5 == "r_main" && $6 == 1 {printf "%.1f %.1f %.1f\n", first - t0 * 1000, menu - t0 * 1000, $7 - t0 * 1000; exit}
  ' "$log"
}

printf 'wait 3\n' > "$work/menu.txt"  # headless: the loader's two frames and the menu's first
for driver in "${drivers[@]}"; do
  tag="$driver 1x"
  [ "$driver" = headless ] && tag="headless 2x"
  if [ "$driver" != headless ]; then
    : > "$work/display"
    Xvfb -displayfd 3 -screen 0 800x1360x24 -nolisten tcp 3> "$work/display" 2> /dev/null &
    xvfb=$!
    for _ in $(seq 100); do grep -q . "$work/display" && break; sleep 0.1; done
    grep -q . "$work/display" || { echo "launch: Xvfb never started" >&2; exit 1; }
    export DISPLAY=:$(head -1 "$work/display")
  fi
  : > "$work/times"
  ok=1
  for i in $(seq 0 "$runs"); do
    launch > "$work/launch" || { ok=0; break; }
    ((i == 0)) || cat "$work/launch" >> "$work/times"
  done
  stop_xvfb
  if ((!ok)); then failed=1; continue; fi
  # The median and range of each column.
  for column in 1 2 3; do
    cut -d' ' -f"$column" "$work/times" | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)], v[1], v[NR]}'
  done | awk -v tag="$tag" -v runs="$runs" -v bound="$bound_ms" '
    {median[NR] = $1; low[NR] = $2; high[NR] = $3}
    END {
      over = median[3] > bound
      printf "%-12s launch, median of %d (range): first frame %.0f ms (%.0f-%.0f), first menu frame %.0f ms (%.0f-%.0f), whole menu %.0f ms (%.0f-%.0f)%s\n",
             tag, runs, median[1], low[1], high[1], median[2], low[2], high[2], median[3], low[3], high[3],
             over ? "  OVER " bound " ms" : ""
      exit over
    }' || failed=1
done
exit "$failed"
