#!/usr/bin/env bash
# The app in its real window under Xvfb, played with real pointer clicks, drags and the Escape key: a whole
# "p n b" reading (the picker, three picks, the interpretation list, a description with its card enlarged,
# the interstitial on leaving) and the gallery with a description. At each stop a screenshot of the window
# is compared with the headless run of the same input; both deal the same decks (TAROT_RANDOM_SEED).
#   real_window_test.sh TAROT_BINARY [OUT_DIR]
# Fails when a stop differs in more than max_differing pixels (colour distance above fuzz).
set -euo pipefail
tarot=$(realpath "$1")
out=${2:-$(mktemp -d)}
mkdir -p "$out"
cd "$out"
rm -f window_*.png headless_*.png
export TAROT_RANDOM_SEED=${TAROT_RANDOM_SEED:-424242}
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

env -u SDL_VIDEODRIVER SDL_RENDER_DRIVER="${WINDOW_RENDER_DRIVER:-software}" "$tarot" > app.log 2>&1 &
app_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --class tarot | head -1)
[ -n "$window" ] || { echo "real window: no window appeared"; cat app.log; exit 1; }
read -r w h < <(xdotool getwindowgeometry --shell "$window" | awk -F= '/WIDTH/{w=$2} /HEIGHT/{h=$2} END{print w, h}')
[ "$w" = 720 ] && [ "$h" = 1280 ] || { echo "real window: the window is $w x $h, not 720 x 1280"; exit 1; }

script=headless.txt
: > "$script"
settle() { sleep "${WINDOW_SETTLE:-0.6}"; }  # some 36 frames at 60 a second: the picker's copy has grown, the viewer's text is laid out
# Each step plays on the window and writes the same input, with the frames the window saw, for the headless run.
tap() {
  xdotool mousemove --window "$window" "$1" "$2" click 1
  settle
  printf 'tap %s %s\nwait 30\n' "$1" "$2" >> "$script"
}
drag() {  # x, from y, to y, in ten steps
  local x=$1 from=$2 to=$3 i y
  xdotool mousemove --window "$window" "$x" "$from" mousedown 1
  printf 'press %s %s\n' "$x" "$from" >> "$script"
  for i in 1 2 3 4 5 6 7 8 9 10; do
    y=$((from + (to - from) * i / 10))
    xdotool mousemove --window "$window" "$x" "$y"
    sleep 0.03
    printf 'move %s %s\n' "$x" "$y" >> "$script"
  done
  xdotool mouseup 1
  settle
  printf 'release\nwait 30\n' >> "$script"
}
back() {
  xdotool key --window "$window" Escape
  settle
  printf 'key 8\nwait 30\n' >> "$script"
}
stops=()
shot() {
  sleep 0.3
  import -window "$window" "window_$1.png"
  printf 'wait 10\nshot headless_%s.png\n' "$1" >> "$script"
  stops+=("$1")
}

sleep 1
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

kill "$app_pid" 2>/dev/null || true
app_pid=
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
