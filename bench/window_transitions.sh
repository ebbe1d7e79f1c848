#!/usr/bin/env bash
# What a person waits for in a real window under Xvfb (Mesa's OpenGL on the CPU, as on a machine without a
# GPU driver, and our software canvas): each transition played with real clicks from a fresh start-up, its
# frames read from the program's own frame log (TAROT_FRAME_LOG). For each: the frames presented, the time
# from the input to the last of them, the longest interval between two frames, and the longest frame.
# Then, for each renderer and window size, the 99th percentile of the transitions' presented frames, which
# fails the run above 16.7 ms, the CPU the idle menu takes over 10 s, and peak memory with the part of it
# that lies in the GL driver's libraries.
#   bench/window_transitions.sh TAROT_BINARY [RENDER_DRIVER...]     (default: opengl software)
# SCALES="1 1.5 2" (the default) sizes the window at those multiples of the 720 x 1280 canvas. With
# SHOTS=FOLDER it also keeps a picture of the window after each step between the transitions; with
# FRAMES=1 it lists when each transition's frames were presented. The run fails when the program quits or
# never settles before the clicks' end: its figures would then time frames in which nothing ran.
set -euo pipefail
tarot=$(realpath "$1")
shift
drivers=("$@")
((${#drivers[@]})) || drivers=(opengl software)
read -r -a scales <<< "${SCALES:-1 1.5 2}"
work=$(mktemp -d)
started=()  # every process this script starts, ended by its id
stop_all() {
  local p
  for p in ${started[@]+"${started[@]}"}; do kill "$p" 2>/dev/null || true; done
  for p in ${started[@]+"${started[@]}"}; do wait "$p" 2>/dev/null || true; done
  started=()
}
trap 'stop_all; rm -rf "$work"' EXIT
export TAROT_RANDOM_SEED=${TAROT_RANDOM_SEED:-424242}
export TAROT_DATA_DIR=$work/data  # readings laid while measuring stay out of the user's journal
failed=0

frames() { wc -l < "$log"; }
alive() {
  kill -0 "$app" 2>/dev/null && return
  echo "window: the program quit before the clicks' end ($driver, ${scale}x)" >&2
  exit 1
}
# Until the program has run a while without presenting anything: the transition is over.
idle() {
  local since n
  since=$(frames)
  for _ in $(seq 500); do
    alive
    n=$(frames)
    if [ "$n" -gt $((since + 20)) ] && tail -n 20 "$log" | awk '$3 != 0 {busy = 1} END {exit busy}'; then return; fi
    sleep 0.02
  done
  echo "window: never went idle" >&2
  exit 1
}
# A click as a person makes one, at canvas coordinates: the button held for some 80 ms.
press_release() {
  local x y
  x=$(awk -v v="$1" -v s="$scale" 'BEGIN {printf "%d", v * s}')
  y=$(awk -v v="$2" -v s="$scale" 'BEGIN {printf "%d", v * s}')
  xdotool mousemove --window "$window" "$x" "$y" mousedown 1 sleep 0.08 mouseup 1
}
shot() { [ -n "${SHOTS:-}" ] && import -window "$window" "$SHOTS/${driver}_${scale}x_$(frames)_$1.png" || true; }
click() { press_release "$1" "$2"; idle; shot click; }
back() { xdotool key --window "$window" Escape; idle; shot back; }
# click X Y NAME: the transition NAME starts with that click; its presented frames' times go to $work/timed.
measure() {
  local from
  from=$(frames)
  press_release "$1" "$2"
  idle
  awk -v from="$from" -v name="$3" -v tag="$driver ${scale}x" -v timed="$work/timed" '
    NR > from {
      if (prev != "") { gap = $2 - prev; if (gap > worst_gap) worst_gap = gap }
      prev = $2
      if ($4 > worst) worst = $4
      if ($3 == 1) {
        shown++; last = $2 + $4; if (first == "") first = $2
        at = at sprintf(" %.0f", $2 - first)
        print $4 >> timed
      }
    }
    END {
      printf "%-14s %-30s %3d frames shown, %6.0f ms to the last, worst interval %5.1f ms, worst frame %5.1f ms\n",
             tag, name, shown, last - first, worst_gap, worst
      if (ENVIRON["FRAMES"] != "") printf "          presented at (ms from the first):%s\n", at
    }' "$log"
}

for driver in "${drivers[@]}"; do
  for scale in "${scales[@]}"; do
    size=$(awk -v s="$scale" 'BEGIN {printf "%dx%d", 720 * s, 1280 * s}')
    screen=$(awk -v s="$scale" 'BEGIN {printf "%dx%dx24", 720 * s + 80, 1280 * s + 80}')
    : > "$work/display"
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3> "$work/display" 2> /dev/null &
    started+=($!)
    for _ in $(seq 100); do grep -q . "$work/display" && break; sleep 0.1; done
    grep -q . "$work/display" || { echo "window: Xvfb never started" >&2; exit 1; }
    export DISPLAY=:$(head -1 "$work/display")
    log=$work/frames_${driver}_$scale.log
    : > "$work/timed"
    env -u SDL_VIDEODRIVER SDL_RENDER_DRIVER="$driver" TAROT_FRAME_LOG="$log" "$tarot" --size "$size" \
      > "$work/app.log" 2>&1 &
    app=$!
    started+=("$app")
    window=$(timeout 20 xdotool search --sync --onlyvisible --class tarot | head -1)
    idle
    click 360 780                                     # ГАДАТЬ
    measure 360 1040 "entering the 7-card spread"     # ЦЫГАНСКИЙ РАСКЛАД
    back
    click 360 640                                     # the interstitial, if one was shown
    click 360 780                                     # СИТУАЦИЯ
    click 360 910                                     # ПРОШЛОЕ-НАСТОЯЩЕЕ-БУДУЩЕЕ
    click 140 360                                     # the picker
    measure 100 360 "the first pick's growth"
    click 600 1200
    click 360 360
    measure 270 360 "a later pick's growth"
    click 600 1200
    back
    click 360 640                                     # the interstitial, if one was shown
    back; back
    measure 360 1040 "the first gallery visit"        # ГАЛЕРЕЯ КАРТ ТАРО
    measure 270 430 "the first description opened"
    measure 360 360 "its card enlarged"
    back; back                                        # the enlarged card and the description close together; the gallery
    measure 360 910 "the about page"                  # ПРОЧИТАТЬ ПРО КАРТЫ ТАРО
    back
    alive
    sort -n "$work/timed" | awk -v tag="$driver ${scale}x" '
      {ms[NR] = $1}
      END {
        i = int(NR * 0.99 + 0.999); if (i < 1) i = 1
        over = ms[i] > 1000 / 60
        printf "%-14s the transitions: %d frames presented, p99 %.1f ms, worst %.1f ms%s\n",
               tag, NR, ms[i], ms[NR], over ? "  OVER 16.7 ms" : ""
        exit over
      }' || failed=1
    t0=$(awk '{print $14 + $15}' "/proc/$app/stat")
    sleep 10
    t1=$(awk '{print $14 + $15}' "/proc/$app/stat")
    echo "$driver ${scale}x  the idle menu: $((t1 - t0)) CPU ticks in 10 s ($(awk -v t=$((t1 - t0)) -v hz="$(getconf CLK_TCK)" 'BEGIN {printf "%.1f", 100 * t / hz / 10}') % of one core)"
    # Peak memory, and what of it now lies in the GL driver's own libraries (Mesa, LLVM) apart from ours.
    awk -v tag="$driver ${scale}x" '/^VmHWM/ {printf "%s  peak memory %d MiB", tag, $2 / 1024}' "/proc/$app/status"
    awk '/^[0-9a-f]+-[0-9a-f]+ / {lib = $6 ~ /(gallium|LLVM|dri|libGL|glapi|mesa)/}
         /^Rss:/ && lib {kb += $2}
         END {printf ", of which %d MiB resident in the GL driver'"'"'s libraries\n", kb / 1024}' "/proc/$app/smaps"
    stop_all
  done
done
exit "$failed"
