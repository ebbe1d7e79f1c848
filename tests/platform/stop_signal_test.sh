#!/usr/bin/env bash
# SIGTERM or SIGINT during a long run of shots: the program stops within a shot or so, says why on
# stderr and exits 128 + the signal; every shot it leaves is whole, with no temporary file beside them.
#   stop_signal_test.sh TAROT_BINARY OUT_DIR
set -euo pipefail
. "$(dirname "$0")/../support/test_folder.sh"
for i in $(seq 300); do echo "shot shots/$i.png"; done > long.txt
now_ms() { local t=${EPOCHREALTIME/[.,]/}; echo $((t / 1000)); }
shots() { find shots -name '*.png' 2>/dev/null | wc -l; }
failed=0
for signal in TERM INT; do
  rm -rf shots
  "$tarot" --headless --script long.txt > stdout.txt 2> stderr.txt &
  pid=$!
  for _ in $(seq 1000); do [ "$(shots)" -ge 3 ] && break; sleep 0.01; done
  before=$(shots)
  sent=$(now_ms)
  kill -"$signal" "$pid"
  code=0
  wait "$pid" || code=$?
  took=$(($(now_ms) - sent))
  after=$(shots)
  expected=$((128 + $(kill -l "$signal")))
  echo "SIG$signal: exit $code after $took ms; $before shots when sent, $after at the end"
  [ "$code" = "$expected" ] || { echo "  expected exit $expected"; failed=1; }
  grep -q "stopped by SIG$signal" stderr.txt || { echo "  stderr does not say so:"; cat stderr.txt; failed=1; }
  [ "$after" -le $((before + 2)) ] || { echo "  kept writing shots"; failed=1; }
  [ "$took" -lt 5000 ] || { echo "  took too long to stop"; failed=1; }
  for f in shots/*.png; do
    [ "$(tail -c 8 "$f" | head -c 4)" = IEND ] || { echo "  $f is cut short"; failed=1; }
  done
  leftovers=$(find shots -name '.*' | wc -l)
  [ "$leftovers" = 0 ] || { echo "  temporary files left: $(find shots -name '.*')"; failed=1; }
done
[ "$failed" = 0 ] || exit 1
echo "stop signals: every run stopped at once and whole"
