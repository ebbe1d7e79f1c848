#!/usr/bin/env bash
# Builds the .deb from the build, unpacks it into a temporary root with dpkg -x, and runs both programs
# from there headless with a script that takes a screenshot; checks what the package holds.
#   package_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/tarot_package.XXXXXX")
trap 'rm -rf "$work"' EXIT
cpack --config "$build/CPackConfig.cmake" -B "$work/out" >/dev/null
deb=$(ls "$work"/out/*.deb)
echo "built $(basename "$deb") ($(du -k "$deb" | cut -f1) KB)"
dpkg-deb --field "$deb" Package Version Depends
for dep in hyphen-ru hyphen-en-us; do
  dpkg-deb --field "$deb" Depends | grep -qw "$dep" || { echo "package_test: no dependency on $dep" >&2; exit 1; }
done
# The long description as dpkg shows it: the summary, then lines of plain text, each indented by one space.
description=$(dpkg-deb --field "$deb" Description)
echo "$description"
if tail -n +2 <<< "$description" | grep -qv '^ [^ ;]'; then
  echo "package_test: the description has a line that is not plain text" >&2
  exit 1
fi
[ "$(wc -l <<< "$description")" -ge 2 ] || { echo "package_test: the description has no long part" >&2; exit 1; }
dpkg -x "$deb" "$work/root"
usr="$work/root/usr"
for f in bin/tarot bin/showcase share/tarot/assets/manifest.txt share/tarot/assets/showcase/manifest.txt \
         share/tarot/fonts/EBGaramond12-Regular.otf share/tarot/fonts/EBGaramond12-Lining.otf \
         share/tarot/hyphen/hyph_ru_RU.dic share/tarot/hyphen/hyph_en_US.dic share/applications/tarot.desktop \
         share/applications/tarot-showcase.desktop share/icons/hicolor/scalable/apps/tarot.svg \
         share/icons/hicolor/scalable/apps/tarot-showcase.svg include/engine/layout.hpp \
         lib/libengine.a lib/cmake/tarot_engine/tarot_engineConfig.cmake; do
  [ -e "$usr/$f" ] || { echo "package_test: the package has no $f" >&2; exit 1; }
done
grep -q '^Exec=tarot$' "$usr/share/applications/tarot.desktop"
printf 'wait 3\nshot %s/tarot.png\nquit\n' "$work" > "$work/tarot.txt"
printf 'wait 2\nshot %s/showcase.png\nquit\n' "$work" > "$work/showcase.txt"
cd "$work"  # nowhere near the build tree
for p in tarot showcase; do
  SDL_VIDEODRIVER=offscreen "$usr/bin/$p" --headless --script "$work/$p.txt"
  [ -s "$work/$p.png" ] || { echo "package_test: $p wrote no screenshot" >&2; exit 1; }
done
echo "package_test: both programs ran from the unpacked package"
