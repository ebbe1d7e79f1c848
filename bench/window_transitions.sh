#!/usr/bin/env bash
# What a person waits for in a real window under Xvfb (Mesa's OpenGL on the CPU, as on a machine without a
# GPU driver, and our software canvas): each transition played with real clicks from a fresh start-up, its
# frames read from the program's own frame log (TAROT_FRAME_LOG). For each: the frames presented, the time
# from the input to the last of them, the longest interval between two frames, and the longest frame.
# Then the CPU the idle menu takes over 10 s.
#   bench/window_transitions.sh TAROT_BINARY [RENDER_DRIVER...]     (default: opengl software)
# With SHOTS=FOLDER it also keeps a picture of the window after each step between the transitions; with
# FRAMES=1 it lists when each transition's frames were presented.
set -euo pipefail
tarot=$(realpath "$1")
shift
drivers=("$@")
((${#drivers[@]})) || drivers=(opengl software)
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
export TAROT_RANDOM_SEED=${TAROT_RANDOM_SEED:-424242}
export TAROT_DATA_DIR=$work/data  # readings laid while measuring stay out of the user's journal

frames() { wc -l < "$log"; }
# Until the program has run a while without presenting anything: the transition is over.
idle() {
  local since n
  since=$(frames)
  for _ in $(seq 500); do
    n=$(frames)
    if [ "$n" -gt $((since + 20)) ] && tail -n 20 "$log" | awk '$3 != 0 {busy = 1} END {exit busy}'; then return; fi
    sleep 0.02
  done
  echo "window: never went idle" >&2
  exit 1
}
# A click as a person makes one: the button held for some 80 ms.
press_release() { xdotool mousemove --window "$window" "$1" "$2" mousedown 1 sleep 0.08 mouseup 1; }
click() { press_release "$1" "$2"; idle; [ -n "${SHOTS:-}" ] && import -window "$window" "$SHOTS/$(frames)_click.png" || true; }
back() { xdotool key --window "$window" Escape; idle; [ -n "${SHOTS:-}" ] && import -window "$window" "$SHOTS/$(frames)_back.png" || true; }
# click X Y NAME: the transition NAME starts with that click.
measure() {
  local from
  from=$(frames)
  press_release "$1" "$2"
  idle
  awk -v from="$from" -v name="$3" -v drv="$driver" '
    NR > from {
      if (prev != "") { gap = $2 - prev; if (gap > worst_gap) worst_gap = gap }
      prev = $2
      if ($4 > worst) worst = $4
      if ($3 == 1) {
        shown++; last = $2 + $4; if (first == "") first = $2
        at = at sprintf(" %.0f", $2 - first)
      }
    }
    END {
      printf "%-9s %-34s %3d frames shown, %6.0f ms to the last, worst interval %5.1f ms, worst frame %5.1f ms\n",
             drv, name, shown, last - first, worst_gap, worst
      if (ENVIRON["FRAMES"] != "") printf "          presented at (ms from the first):%s\n", at
    }' "$log"
}

for driver in "${drivers[@]}"; do
  exec 3< <(Xvfb -displayfd 1 -screen 0 1000x1500x24 -nolisten tcp 2>/dev/null)
  read -r -t 10 display <&3
  export DISPLAY=:$display
  log=$work/frames_$driver.log
  env -u SDL_VIDEODRIVER SDL_RENDER_DRIVER="$driver" TAROT_FRAME_LOG="$log" "$tarot" > "$work/app.log" 2>&1 &
  app=$!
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
  t0=$(awk '{print $14 + $15}' /proc/$app/stat)
  sleep 10
  t1=$(awk '{print $14 + $15}' /proc/$app/stat)
  echo "$driver   the idle menu: $((t1 - t0)) CPU ticks in 10 s ($(awk -v t=$((t1 - t0)) -v hz="$(getconf CLK_TCK)" 'BEGIN {printf "%.1f", 100 * t / hz / 10}') % of one core)"
  kill "$app"; wait "$app" 2>/dev/null || true
  kill %1 2>/dev/null || true
done
