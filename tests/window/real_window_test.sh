#!/usr/bin/env bash
# The app in its real window under Xvfb, played with real pointer clicks, drags and the Escape key: a whole
# "p n b" reading (the picker, three picks, the interpretation list, a description with its card enlarged,
# the interstitial on leaving) and the gallery with a description. At each stop a screenshot of the window
# is compared with the headless run of the same input; both deal the same decks (TAROT_RANDOM_SEED).
#   real_window_test.sh TAROT_BINARY [OUT_DIR]
# Fails when a stop differs in more than max_differing pixels (colour distance above fuzz).
set -euo pipefail
tarot=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
out=${2:-$(mktemp -d)}
mkdir -p "$out"
cd "$out"
rm -rf window_*.png headless_*.png data
export TAROT_RANDOM_SEED=${TAROT_RANDOM_SEED:-424242}
export TAROT_DATA_DIR=$out/data  # the window's journal goes here, never into the user's own
fuzz=12%            # scaling aside, the two renderers may round blending differently
max_differing=3000  # of 921,600 pixels

# A display tall enough for the canvas at full size: the window opens at 720 x 1280, one window pixel per
# canvas pixel, so the two pictures compare pixel for pixel.
exec 3< <(Xvfb -displayfd 1 -screen 0 1000x1500x24 -nolisten tcp 2>/dev/null)
xvfb_pid=$!
read -r -t 10 display <&3 || { echo "real window: Xvfb did not start"; exit 1; }
export DISPLAY=:$display
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

frame_log=$out/frames.log
rm -f "$frame_log"
# Under ASan the system's X11 and D-Bus libraries leak at exit, which would turn the exit code checked
# below into LeakSanitizer's; leaks of our own are left to the headless runs.
env -u SDL_VIDEODRIVER SDL_RENDER_DRIVER="${WINDOW_RENDER_DRIVER:-software}" TAROT_FRAME_LOG="$frame_log" \
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$tarot" > app.log 2>&1 &
app_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --class tarot | head -1)
[ -n "$window" ] || { echo "real window: no window appeared"; cat app.log; exit 1; }
read -r w h < <(xdotool getwindowgeometry --shell "$window" | awk -F= '/WIDTH/{w=$2} /HEIGHT/{h=$2} END{print w, h}')
[ "$w" = 720 ] && [ "$h" = 1280 ] || { echo "real window: the window is $w x $h, not 720 x 1280"; exit 1; }

# Every step waits on the program itself, never on a fixed sleep, since a loaded machine (or ASan) may
# stall a frame for a second: on its frame log (a line "<frame> <ms> <1 presented, 0 unchanged> ..." a
# frame), until at least as many frames have run as the headless run gives the step and the picture has
# come to rest: no frame presented for a third of a second, longer than art takes to compose in the
# background and change the picture once more.
now_ms() { local t=${EPOCHREALTIME/[.,]/}; echo $((t / 1000)); }
frames_run() { [ -f "$frame_log" ] && wc -l < "$frame_log" || echo 0; }
step_timeout_ms=${WINDOW_STEP_TIMEOUT_MS:-30000}
quiet_frames=${WINDOW_QUIET_FRAMES:-20}
settle() {  # FRAMES_BEFORE_THE_STEP FRAMES_THE_HEADLESS_RUN_GIVES_IT WHAT
  local start
  start=$(now_ms)
  until [ "$(frames_run)" -ge $(($1 + $2 + quiet_frames)) ] &&
        tail -n "$quiet_frames" "$frame_log" | awk '$3 != "0" {busy = 1} END {exit busy}'; do
    if [ $(($(now_ms) - start)) -gt "$step_timeout_ms" ]; then
      echo "real window: $3 never came to rest within $step_timeout_ms ms (frames in $frame_log)"
      exit 1
    fi
    sleep 0.02
  done
  echo "$3 $(($(now_ms) - start))" >> settle.log
}
: > settle.log

script=headless.txt
: > "$script"
# Each step plays on the window and writes the same input, with the frames the window saw, for the headless run.
tap() {
  local before
  before=$(frames_run)
  xdotool mousemove --window "$window" "$1" "$2" click 1
  settle "$before" 32 "tap $1 $2"
  printf 'tap %s %s\nwait 30\n' "$1" "$2" >> "$script"
}
# Ten moves, sent as fast as xdotool goes: however they fall into frames (all of them in the press's frame,
# on a slow one), the drag ends where the headless run's drag of one move a frame ends.
drag() {  # x, from y, to y
  local x=$1 from=$2 to=$3 i y before
  before=$(frames_run)
  xdotool mousemove --window "$window" "$x" "$from" mousedown 1
  printf 'press %s %s\n' "$x" "$from" >> "$script"
  for i in 1 2 3 4 5 6 7 8 9 10; do
    y=$((from + (to - from) * i / 10))
    xdotool mousemove --window "$window" "$x" "$y"
    printf 'move %s %s\n' "$x" "$y" >> "$script"
  done
  xdotool mouseup 1
  settle "$before" 42 "drag $x $from $to"
  printf 'release\nwait 30\n' >> "$script"
}
back() {
  local before
  before=$(frames_run)
  xdotool key --window "$window" Escape
  settle "$before" 31 back
  printf 'key 8\nwait 30\n' >> "$script"
}
stops=()
shot() {  # the last step has settled
  import -window "$window" "window_$1.png"
  printf 'wait 10\nshot headless_%s.png\n' "$1" >> "$script"
  stops+=("$1")
}

settle 0 2 start  # the loader's two frames, then the menu at rest
# The frame log times the launch: the first frame counts from the program's start, not from itself, and
# the loader's frames come first, then the menu, which ends whole once its art is composed.
awk 'NR == 1 && !($2 > 0 && $5 == "r_loader") {bad = "the first frame: " $0}
     $5 == "r_main" && $3 == 1 && $6 == 1 {whole = 1}
     END {if (!bad && !whole) bad = "no frame showed the whole menu"; if (bad) {print "real window: " bad; exit 1}}' \
  "$frame_log"
shot menu
tap 360 780; tap 360 780; tap 360 910          # ГАДАТЬ, СИТУАЦИЯ, ПРОШЛОЕ-НАСТОЯЩЕЕ-БУДУЩЕЕ
shot spread
tap 140 360                                    # the first position opens the picker
drag 360 1100 700                              # the grid scrolled up and down again
drag 360 700 1100
shot picker
tap 100 360; tap 600 1200                      # a pick; the next click closes the picker
tap 360 360; tap 270 360; tap 600 1200
tap 580 360; tap 440 360; shot picked; tap 600 1200
shot reading                                   # three cards and the interpretation list
tap 360 360                                    # the middle card's description
drag 360 1000 600
shot description
back; back                                     # closes the description, then leaves: the interstitial
shot interstitial
tap 360 640                                    # closes it
shot menu_again
back; back                                     # the top level
tap 360 1040                                   # ГАЛЕРЕЯ КАРТ ТАРО
drag 360 1200 700
shot gallery
tap 440 430                                    # a card of the scrolled grid
tap 360 360                                    # enlarged
shot gallery_card
back; back
shot menu_end

# SIGTERM closes the window as a stop: at the next frame, saying so, with 128 + 15.
kill -TERM "$app_pid"
code=0
wait "$app_pid" || code=$?
app_pid=
[ "$code" = 143 ] && grep -q "stopped by SIGTERM" app.log ||
  { echo "real window: SIGTERM gave exit $code"; cat app.log; exit 1; }
# The window saved its reading on the journal's own thread, and the stop let the commit finish.
"$tarot" --export-journal journal.json > /dev/null
python3 "$here/../journal/check_export.py" journal.json | grep -q "readings 1$" ||
  { echo "real window: the journal does not hold the one reading"; cat journal.json; exit 1; }
env -u DISPLAY "$tarot" --headless --script "$script" > headless.log  # no X: as headless runs elsewhere

failed=0
for s in "${stops[@]}"; do
  n=$(compare -metric AE -fuzz "$fuzz" "window_$s.png" "headless_$s.png" "diff_$s.png" 2>&1 >/dev/null || true)
  n=${n%% *}
  echo "real window: $s differs in $n pixels"
  if ! [[ "$n" =~ ^[0-9]+$ ]] || [ "$n" -gt "$max_differing" ]; then failed=1; fi
done
[ "$failed" = 0 ] || { echo "real window: FAILED; pictures in $out"; exit 1; }
echo "real window: every stop matches the headless run"
