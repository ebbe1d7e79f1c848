#!/usr/bin/env bash
# With reduced motion asked for, a picked card stands at its full size in the frame of the tap; without,
# it grows.
#   reduced_motion_test.sh TAROT_BINARY WORK_DIR
set -euo pipefail
. "$(dirname "$0")/../support/test_folder.sh"
export SDL_VIDEODRIVER=offscreen TAROT_RANDOM_SEED=7
printf 'wait 3\ntap 360 780\ntap 360 780\ntap 360 910\ntap 140 360\ntap 100 360\ndump picked.json\n' > pick.txt
failed=0
for case in "1 0.6" "0 0.15000000000000002"; do  # 0.1 grown one step
  read -r reduced scale <<< "$case"
  TAROT_REDUCED_MOTION=$reduced "$tarot" --headless --script pick.txt > /dev/null
  grep -qF "\"vibrali\": 1, \"scl\": $scale}" picked.json ||
    { echo "TAROT_REDUCED_MOTION=$reduced: the pick is not at $scale: $(grep -o '"vibrali": 1, "scl": [0-9.]*' picked.json)"; failed=1; }
done
exit $failed
