#!/usr/bin/env bash
# A finished reading (and today's card) shared from a headless run: the picture lands whole in the --data
# folder, 1080 x 1920, and never in the user's pictures folder; a second one of the same minute takes a
# name of its own; without a data folder, and where the file cannot be written, the app says why.
#   share_runs_test.sh TAROT_BINARY WORK_DIR
set -euo pipefail
. "$(dirname "$0")/../support/test_folder.sh"
mkdir -p data home/Pictures config
export HOME=$work/home XDG_CONFIG_HOME=$work/config TAROT_NOW=2027-01-05T10:00 TZ=MSK-3 TAROT_RANDOM_SEED=7
export SDL_VIDEODRIVER=offscreen
echo 'XDG_PICTURES_DIR="$HOME/Pictures"' > config/user-dirs.dirs
fill() { printf 'tap %s 360\ntap %s 360\nwait 10\ntap 700 1270\n' "$1" "$2"; }
{
  printf 'wait 3\ntap 360 780\ntap 360 780\ntap 360 910\nwait 1\n'  # ГАДАТЬ, СИТУАЦИЯ, П-Н-Б
  fill 140 100
  fill 360 270
  fill 580 440
  printf 'tap 360 640\nwait 2\n'  # ПОДЕЛИТЬСЯ
} > share.txt
picture="data/Таро ПРОШЛОЕ-НАСТОЯЩЕЕ-БУДУЩЕЕ 2027-01-05 10.00.png"
failed=0
said=$("$tarot" --headless --data data --script share.txt)
grep -qF "Картинка сохранена: $picture" <<< "$said" || { echo "no word of where it went: $said"; failed=1; }
if [ -f "$picture" ]; then
  # Whole: the PNG signature, 1080 x 1920 in its header, and its end chunk last.
  [ "$(head -c 8 "$picture" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || { echo "not a PNG"; failed=1; }
  [ "$(head -c 24 "$picture" | tail -c 8 | od -An -tx1 | tr -d ' \n')" = 0000043800000780 ] ||
    { echo "not 1080 x 1920"; failed=1; }
  [ "$(tail -c 8 "$picture" | head -c 4)" = IEND ] || { echo "cut short"; failed=1; }
else
  echo "no picture in data/: $(ls data)"; failed=1
fi
[ -z "$(ls -A home/Pictures)" ] || { echo "a headless run wrote into the pictures folder"; failed=1; }

# A reading with a note asks first: БЕЗ ЗАМЕТКИ gives the very picture of a reading without one, С ЗАМЕТКОЙ
# another one.
for answer in 220 500; do
  mkdir -p "note$answer"
  { head -n -2 share.txt; printf 'tap 150 640\nwait 2\ntext Башня рядом\nkey 8\nwait 2\ntap 360 640\nwait 2\ntap %s 800\nwait 2\n' $answer; } > note.txt
  "$tarot" --headless --data "note$answer" --script note.txt > /dev/null
done
with="note220/${picture#data/}" without="note500/${picture#data/}"
if [ -f "$with" ] && [ -f "$without" ]; then
  cmp -s "$without" "$picture" || { echo "without its note the picture is not the plain reading's"; failed=1; }
  cmp -s "$with" "$picture" && { echo "with its note the picture is the plain reading's"; failed=1; }
else
  echo "a reading with a note shared nothing: $(ls note220 note500)"; failed=1
fi

# Today's card shares the same way, under its own name.
printf 'wait 3\ntap 160 1200\nwait 3\ntap 600 1190\nwait 2\n' > day.txt
"$tarot" --headless --data data --script day.txt > /dev/null
ls data/Таро\ КАРТА\ ДНЯ\ *\ 2027-01-05\ 10.00.png > /dev/null 2>&1 || { echo "today's card was not shared: $(ls data)"; failed=1; }

said=$("$tarot" --headless --script share.txt)
grep -qF "Не удалось поделиться картинкой: no data folder" <<< "$said" || { echo "without --data: $said"; failed=1; }

# A second share within the same minute (the reading with its note: another picture) keeps the first one as
# it was and goes under the next free name; so does a third, past a link and a folder that hold the names
# after it, and nothing is written through the link.
second="${picture%.png} (2).png" fifth="${picture%.png} (5).png"
echo kept > elsewhere
ln -s "$work/elsewhere" "${picture%.png} (3).png"
mkdir "${picture%.png} (4)".png
{ head -n -2 share.txt; printf 'tap 150 640\nwait 2\ntext Башня рядом\nkey 8\nwait 2\ntap 360 640\nwait 2\ntap 220 800\nwait 2\n'; } > note.txt
said=$("$tarot" --headless --data data --script note.txt)
grep -qF "Картинка сохранена: $second" <<< "$said" || { echo "the second share of the minute: $said"; failed=1; }
cmp -s "$picture" "$without" || { echo "the second share of the minute wrote over the first picture"; failed=1; }
cmp -s "$second" "$with" || { echo "the second share of the minute is not its own picture"; failed=1; }
said=$("$tarot" --headless --data data --script share.txt)
grep -qF "Картинка сохранена: $fifth" <<< "$said" || { echo "past a link and a folder: $said"; failed=1; }
cmp -s "$fifth" "$picture" || { echo "the share past a link and a folder is not the reading's picture"; failed=1; }
[ "$(cat elsewhere)" = kept ] || { echo "a share wrote through a link that held its name"; failed=1; }

# A write that fails (here at the size limit for files, as on a full disk) is told in the app with the
# system's reason, and leaves no file behind.
mkdir full
said=$(trap '' XFSZ; ulimit -f 200; "$tarot" --headless --data full --script share.txt)
grep -F "Не удалось поделиться картинкой: " <<< "$said" | grep -qF "cannot write" ||
  { echo "at the size limit: $said"; failed=1; }
grep -qF "File too large" <<< "$said" || { echo "at the size limit, not the system's reason: $said"; failed=1; }
left=$(ls -A full | grep -v '^journal' || true)
[ -z "$left" ] || { echo "a failed share left $left"; failed=1; }
exit $failed
