#!/usr/bin/env bash
# The journal across two runs of the program, as a user meets it: the first lays a reading and types its
# note in the data folder that --data names; the second opens the journal there, and its scene dumps show
# the reading in the list and opened, with the note drawn as typed.
#   journal_runs_test.sh TAROT_BINARY WORK_DIR
set -euo pipefail
. "$(dirname "$0")/../support/test_folder.sh"
mkdir data
export TAROT_NOW=2027-01-05T10:00 TZ=MSK-3 TAROT_RANDOM_SEED=7 SDL_VIDEODRIVER=offscreen
fill() { printf 'tap %s 360\ntap %s 360\nwait 10\ntap 700 1270\n' "$1" "$2"; }
{
  printf 'wait 3\ntap 360 780\ntap 360 780\ntap 360 910\nwait 1\n'  # ГАДАТЬ, СИТУАЦИЯ, П-Н-Б
  fill 140 100
  fill 360 270
  fill 580 440
  printf 'tap 150 640\ntext Башня и <<tag#0|http://example.com|>>ссылка\nkey 13\ntext вторая строка\nkey 127\nkey 8\nwait 2\n'
  printf 'dump first.json\n'
} > first.txt
printf 'wait 3\ntap 360 1200\nwait 2\ndump list.json\ntap 300 268\nwait 2\ndump entry.json\n' > second.txt
"$tarot" --headless --data data --script first.txt > /dev/null
[ -f data/journal.sqlite ] || { echo "the first run kept no journal in data/"; exit 1; }
"$tarot" --headless --data data --script second.txt > /dev/null
failed=0
expect() {  # FILE TEXT
  grep -qF -- "$2" "$1" || { echo "$1 lacks: $2"; failed=1; }
}
note='Башня и <<tag#0|http://example.com|>>ссылка\u000aвторая строк'
expect list.json '"screen": "r_dnevnik"'
expect list.json '"rows": 2'  # the reading, and the day's card the first run's menu drew
expect list.json '"newest_title": "ПРОШЛОЕ-НАСТОЯЩЕЕ-БУДУЩЕЕ"'
expect list.json "\"newest_date\": \"5$(printf '\u00a0')января 2027, 10:00\""
expect list.json "\"newest_note\": \"$note\""
expect entry.json '"screen": "r_zapis"'
expect entry.json '"spread": "p n b"'
expect entry.json "\"note\": \"$note\""
expect entry.json '"type": "_zapis_posadka"'
if [ "$failed" != 0 ]; then
  echo "--- list.json"; cat list.json; echo "--- entry.json"; cat entry.json
fi
exit "$failed"
