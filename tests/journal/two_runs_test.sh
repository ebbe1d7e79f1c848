#!/usr/bin/env bash
# A reading in one run is there in the next: a headless run with --data lays one reading, a second run
# with the same folder opens the journal's screen and its dump shows the reading, as does the export; the
# export imports into a fresh folder, twice, without a duplicate. The day's card drawn in the first run is
# the second run's too.
#   two_runs_test.sh TAROT_BINARY OUT_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/test_folder.sh"
export TZ=Europe/Moscow TAROT_NOW=2027-01-05T09:30
{ echo "wait 3"; cat "$here/reading.txt"; echo "dump first.json"; } > first.txt
"$tarot" --headless --size 90x160 --data data --script first.txt > /dev/null
printf 'wait 3\ntap 360 1200\nwait 2\ndump second.json\n' > second.txt  # ДНЕВНИК
"$tarot" --headless --size 90x160 --data data --script second.txt > /dev/null
"$tarot" --data data --export-journal export.json
"$tarot" --data phone --import-journal export.json
"$tarot" --data phone --import-journal export.json | tee again.txt
grep -q "imported 0 entries from export.json (2 already in the journal)" again.txt
"$tarot" --data phone --export-journal phone.json
cmp export.json phone.json
python3 - <<'PY'
import json
first = json.load(open("first.json", encoding="utf-8"))
assert first["screen"] == "r_main", first["screen"]
everything = json.load(open("export.json", encoding="utf-8"))["entries"]
entries = [e for e in everything if e["kind"] == "reading"]
days = [e for e in everything if e["kind"] == "day_card"]
assert len(entries) == 1 and len(days) == 1, everything  # the day's card: drawn once, kept for the second run
assert days[0]["time"].startswith("2027-01-05T09:30:"), days
e = entries[0]
second = json.load(open("second.json", encoding="utf-8"))
assert second["screen"] == "r_dnevnik", second["screen"]
shown = [o["fields"] for o in second["objects"] if o["type"] == "_dnevnik_contr"][0]
assert shown["rows"] == 2 and shown["newest_id"] == e["id"], shown
assert shown["newest_cards"] == [c["card"] for c in e["cards"]], (shown, e)
assert e["time"].startswith("2027-01-05T09:30:") and e["time"].endswith("+03:00"), e
assert e["title"] == "ПРОШЛОЕ-НАСТОЯЩЕЕ-БУДУЩЕЕ", e
print("found", e["id"], e["time"], [c["card"] for c in e["cards"]])
PY
python3 "$here/check_export.py" export.json phone.json
