#!/usr/bin/env bash
# Each program's window on a 1366 x 768 screen under a window manager (Openbox, which frames windows
# with a title bar): once framed, the window, frame and all, lies inside the screen, and is still large.
#   window_size_test.sh PROGRAM...
set -euo pipefail
screen_w=1366 screen_h=768
exec 3< <(Xvfb -displayfd 1 -screen 0 ${screen_w}x${screen_h}x24 -nolisten tcp 2>/dev/null)
xvfb_pid=$!
read -r -t 10 display <&3 || { echo "window size: Xvfb did not start"; exit 1; }
export DISPLAY=:$display
work=$(mktemp -d "${TMPDIR:-/tmp}/tarot_window_size.XXXXXX")
wm_pid= app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
. "$(dirname "$0")/window_manager.sh"
start_window_manager "$work" || exit 1

# The window's own area and its frame's extents: "x y w h left right top bottom", or nothing yet.
framed() {
  local geometry extents
  geometry=$(xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
                                                  /^ *Width/{w=$NF} /^ *Height/{h=$NF} END{print x, y, w, h}')
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ,)
  [ -n "$extents" ] && echo "$geometry $extents"
}

failed=0
for program in "$@"; do
  name=$(basename "$program")
  # Under ASan the system's X11 libraries leak at exit; leaks of our own are left to the headless runs.
  # A journal of its own, new each run: a machine's first run then starts as any other, and the user's
  # own journal is never touched.
  env -u SDL_VIDEODRIVER SDL_RENDER_DRIVER=software TAROT_DATA_DIR="$work/$name-data" \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$program" > "$work/$name.log" 2>&1 &
  app_pid=$!
  # Found by its class, the program's own name, as the real-window test finds it: on fresh machines the
  # search by _NET_WM_PID missed a window that was up and named (only one program runs on this display).
  window=$(timeout 30 xdotool search --sync --onlyvisible --class "^$name\$" | head -1 || true)
  if [ -z "$window" ]; then
    # What is needed to tell a program that never started from one whose window the manager never mapped.
    echo "window size: $name opened no window"
    kill -0 "$app_pid" 2>/dev/null && echo "window size: $name is still running" || echo "window size: $name has ended"
    echo "--- $name's output:"; cat "$work/$name.log"
    echo "--- Openbox's output:"; cat "$work/wm.log"
    echo "--- the named windows on the display:"; xwininfo -root -tree 2>&1 | grep -E '^ +0x[0-9a-f]+ "' || true
    exit 1
  fi
  # The program places the window again once the frame is known: give it a few seconds to.
  fits=0 seen=
  for _ in $(seq 100); do
    if seen=$(framed "$window"); then
      read -r x y w h left right top bottom <<< "$seen"
      if ((x - left >= 0 && y - top >= 0 && x + w + right <= screen_w && y + h + bottom <= screen_h)); then
        fits=1
        break
      fi
    fi
    sleep 0.1
  done
  echo "window size: $name: window x y w h, frame left right top bottom: ${seen:-never framed}"
  if [ "$fits" != 1 ]; then
    echo "window size: $name runs past the ${screen_w} x ${screen_h} screen"
    failed=1
  elif ((h < screen_h * 3 / 4)); then
    echo "window size: $name shrank further than its frame needs ($h pixels high)"
    failed=1
  fi
  kill "$app_pid"
  wait "$app_pid" 2>/dev/null || true
  app_pid=
done
[ "$failed" = 0 ] && echo "window size: every window fits the screen with its frame"
exit "$failed"
