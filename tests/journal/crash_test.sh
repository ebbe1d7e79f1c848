#!/usr/bin/env bash
# SIGKILL at random moments while a script lays readings in a loop, KILLS times (200 by default): after
# every kill the journal opens as it is (nothing set aside, nothing said), --export-journal succeeds, and
# every reading in it is whole and still there after the later kills.
#   crash_test.sh TAROT_BINARY OUT_DIR [KILLS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/test_folder.sh"
kills=${3:-200}
mkdir exports
{ echo "wait 3"; for _ in $(seq 30); do cat "$here/reading.txt"; done; } > loop.txt
# The moments are spread over the time this machine takes to start and lay two readings, so that the
# kills fall before, between and inside saves on a fast machine and a slow one (a sanitizer's build) alike.
{ echo "wait 3"; cat "$here/reading.txt" "$here/reading.txt"; echo quit; } > two.txt
start=${EPOCHREALTIME/[.,]/}
"$tarot" --headless --size 90x160 --data calibration --script two.txt > /dev/null
span_ms=$(( (${EPOCHREALTIME/[.,]/} - start) * 3 / 2000 + 1 ))
echo "two readings take $((span_ms * 2 / 3)) ms here: kills within $span_ms ms of each start"
RANDOM=20
exported=0
hot=0  # kills that left a transaction half-written: its rollback journal beside the file
for i in $(seq -w "$kills"); do
  "$tarot" --headless --size 90x160 --data data --script loop.txt > /dev/null 2> run.err &
  pid=$!
  delay=$(( (RANDOM * 32768 + RANDOM) % span_ms ))
  sleep "$((delay / 1000)).$(printf '%03d' $((delay % 1000)))"
  kill -KILL "$pid" 2> /dev/null || true
  wait "$pid" 2> /dev/null || true
  [ -s data/journal.sqlite-journal ] && hot=$((hot + 1))
  # A kill before the very first run had made its file leaves nothing to export yet; once a journal has
  # been there, it must stay.
  [ "$exported" = 0 ] && [ ! -e data/journal.sqlite ] && continue
  exported=$((exported + 1))
  if ! "$tarot" --data data --export-journal "exports/$i.json" > /dev/null 2> export.err || [ -s export.err ]; then
    echo "after kill $i the journal did not export cleanly:"
    cat export.err
    exit 1
  fi
done
ls data | grep -q broken && { echo "a journal was set aside:"; ls data; exit 1; }
python3 "$here/check_export.py" exports/*.json | tail -1
echo "$kills kills, $hot of them inside a transaction"
