#!/usr/bin/env bash
# A random-play script replayed by the program itself ends in the state the monkey ended in: the two
# scene dumps are the same.
#   replay_test.sh MONKEY PROGRAM_BINARY PROGRAM_NAME SEED FRAMES WORK_DIR
set -euo pipefail
monkey=$(realpath "$1") program=$(realpath "$2") name=$3 seed=$4 frames=$5
mkdir -p "$6" && cd "$6"
rm -f "replay_$name.txt"*
"$monkey" --program "$name" --backend sdl --frames "$frames" --seed "$seed" --keep "replay_$name.txt" > /dev/null
TAROT_RANDOM_SEED=$seed "$program" --headless --script "replay_$name.txt" > /dev/null
if cmp -s "replay_$name.txt.played.json" "replay_$name.txt.replayed.json"; then
  echo "replay: $name, seed $seed, $frames frames: the program's dump matches the monkey's"
else
  echo "replay: $name, seed $seed: the dumps differ"
  diff <(tr ',' '\n' < "replay_$name.txt.played.json") <(tr ',' '\n' < "replay_$name.txt.replayed.json") | head -20
  exit 1
fi
