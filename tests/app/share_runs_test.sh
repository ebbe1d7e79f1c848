#!/usr/bin/env bash
# A finished reading (and today's card) shared from a headless run: the picture lands whole in the --data
# folder, 1080 x 1920, and never in the user's pictures folder; without a data folder, on a full disk, and where the file
# cannot be written, the app says why.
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

# A full disk (the picture's path a link to /dev/full, which every write finds full) and a folder in the
# way: the write fails, and the app tells the reason.
for blocker in full folder; do
  rm -rf "$picture"
  if [ $blocker = full ]; then ln -s /dev/full "$picture"; else mkdir "$picture"; fi
  said=$("$tarot" --headless --data data --script share.txt)
  reason=$([ $blocker = full ] && echo "No space left on device" || echo "cannot write")
  grep -F "Не удалось поделиться картинкой: " <<< "$said" | grep -qF "$reason" ||
    { echo "$blocker: $said"; failed=1; }
done
exit $failed
