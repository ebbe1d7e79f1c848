# Sourced by the window tests that run under a window manager.
# start_window_manager FOLDER: starts Openbox on $DISPLAY, its output in FOLDER/wm.log, sets $wm_pid, and
# returns once Openbox frames the windows that map from then on. Its _NET_SUPPORTING_WM_CHECK comes too
# early for that: Openbox sets it at the start of its start-up, and a window mapped while it went on
# (loading its theme's fonts, slow with a cold font cache) was never framed. Its --startup command runs
# only once it is ready.
start_window_manager() {
  local folder=$1 _
  rm -f "$folder/wm-ready"
  (cd "$folder" && HOME=$folder exec openbox --startup "touch wm-ready") > "$folder/wm.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 300); do
    [ -e "$folder/wm-ready" ] && return 0
    kill -0 "$wm_pid" 2>/dev/null || break
    sleep 0.1
  done
  # Without a manager no window is ever framed: say so rather than blame the programs.
  echo "Openbox did not start"
  cat "$folder/wm.log"
  return 1
}
