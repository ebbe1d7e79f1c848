#!/usr/bin/env bash
# Keys typed while the showcase's message is up reach nothing beneath it, with no window manager (where
# the message is drawn in the window) and under one (where it is the system's box): on the ninth example
# the link ME opens the message, Return closes it, and the example shown is still the ninth.
#   message_keys_test.sh SHOWCASE_BINARY
set -euo pipefail
showcase=$(realpath "$1")
. "$(dirname "$0")/window_manager.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/tarot_message_keys.XXXXXX")
xvfb_pid= wm_pid= app_pid=
stop_x() {
  if [ -n "$app_pid" ]; then
    kill -KILL "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
  fi
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  app_pid= wm_pid= xvfb_pid=
}
trap 'stop_x; rm -rf "$work"' EXIT
cd "$work"
printf 'key 13\nkey 13\nkey 13\nkey 13\nkey 13\nkey 13\nkey 13\nkey 13\nwait 10\n' > ninth.txt
me_x=200 me_y=374  # the link ME on the ninth example, the window showing the canvas 1:1
wait_for() {  # FILE PATTERN SECONDS
  local i
  for ((i = 0; i < $3 * 20; ++i)); do grep -q "$2" "$1" 2>/dev/null && return 0; sleep 0.05; done
  return 1
}
# The picture has come to rest when its last 20 frames (a third of a second) presented nothing new.
settle() {
  for _ in $(seq 100); do
    sleep 0.1
    [ "$(wc -l < frames.log)" -ge 20 ] && tail -n 20 frames.log | awk '$3 != "0" {busy = 1} END {exit busy}' &&
      return 0
  done
  echo "message keys: the window never came to rest"
  return 1
}

# SDL's box is a window with the program's title, which names no process and no class.
other_windows() {
  xwininfo -root -tree | awk -v main="$(printf '0x%x' "$window")" '/"Showcase"/ && $1 != main {print $1}'
}

failed=0
for manager in none openbox; do
  # A server of its own each time, so that nothing of the last run (its focus) is left.
  exec 3< <(Xvfb -displayfd 1 -screen 0 1200x900x24 -nolisten tcp 2>/dev/null)
  xvfb_pid=$!
  read -r -t 10 display <&3 || { echo "message keys: Xvfb did not start"; exit 1; }
  export DISPLAY=:$display
  if [ "$manager" = openbox ]; then
    start_window_manager "$work" || exit 1
  fi
  rm -f frames.log
  env -u SDL_VIDEODRIVER SDL_RENDER_DRIVER=software TAROT_FRAME_LOG=$work/frames.log \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$showcase" --script ninth.txt > app.log 2>&1 &
  app_pid=$!
  window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$app_pid" | head -1 || true)
  [ -n "$window" ] || { echo "message keys: no window"; cat app.log; exit 1; }
  xdotool mousemove --window "$window" "$me_x" "$me_y"
  settle
  import -window "$window" before.png
  xdotool click 1
  wait_for app.log "message: TEST MESSAGE" 10 || { echo "message keys ($manager): no message"; cat app.log; exit 1; }
  sleep 0.5
  boxes=$(other_windows)
  shown="drawn in the window"
  [ -z "$boxes" ] || shown="the system's box"
  echo "message keys ($manager): the message is $shown"
  if [ "$manager" = none ] && [ -n "$boxes" ]; then
    echo "message keys: without a window manager the message opened a window of its own"
    failed=1
  fi
  # Typed at whatever has the keyboard, as a person would: the box if it took it, else our window.
  xdotool key Return
  sleep 0.5
  if [ -n "$(other_windows)" ]; then
    echo "message keys ($manager): Return did not close the box"
    failed=1
    stop_x  # the program waits on the box, and SIGTERM waits with it
    continue
  fi
  xdotool mousemove --window "$window" "$me_x" "$me_y"
  settle || { failed=1; stop_x; continue; }
  import -window "$window" after.png
  n=$(compare -metric AE -fuzz 10% before.png after.png diff.png 2>&1 >/dev/null || true)
  n=${n%% *}
  echo "message keys ($manager): the window after the message differs from before it in $n pixels"
  if ! [[ "$n" =~ ^[0-9]+$ ]] || [ "$n" -gt 50 ]; then
    echo "message keys ($manager): a key reached the showcase beneath the message"
    cp before.png after.png diff.png "${TMPDIR:-/tmp}/" 2>/dev/null || true
    failed=1
  fi
  stop_x
done
[ "$failed" = 0 ] && echo "message keys: nothing typed at a message reached the screen beneath"
exit "$failed"
