#!/usr/bin/env bash
# Builds the three .debs from the build (tarot, tarot-showcase, libtarot-engine-dev), checks each with
# lintian (any error or warning fails), checks what they hold and depend on, then unpacks them with
# dpkg -x into a temporary root, beside the files of the packages they depend on, and runs both
# programs from there headless with a script that takes a screenshot.
#   package_test.sh BUILD_DIR [--no-lintian]
# --no-lintian: a sanitizer build, whose instrumented programs are not what is shipped.
set -euo pipefail
build=$1
check_lintian=1
[ "${2:-}" = --no-lintian ] && check_lintian=0
work=$(mktemp -d "${TMPDIR:-/tmp}/tarot_package.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "package_test: $*" >&2; exit 1; }
cpack --config "$build/CPackConfig.cmake" -B "$work/out" >/dev/null
declare -A deb
for p in tarot tarot-showcase libtarot-engine-dev; do
  deb[$p]=$(ls "$work"/out/"${p}"_*.deb 2>/dev/null || true)
  [ -n "${deb[$p]}" ] || fail "no package $p"
  echo "built $(basename "${deb[$p]}") ($(du -k "${deb[$p]}" | cut -f1) KB)"
  dpkg-deb --field "${deb[$p]}" Package Version Section Depends
  # The long description as dpkg shows it: the summary, then lines of plain text, each indented by one space.
  description=$(dpkg-deb --field "${deb[$p]}" Description)
  if tail -n +2 <<< "$description" | grep -qv '^ [^ ;]'; then fail "$p: the description has a line that is not plain text"; fi
  [ "$(wc -l <<< "$description")" -ge 2 ] || fail "$p: the description has no long part"
done

if [ "$check_lintian" = 1 ]; then
  # Overrides, if ever needed, go in the package with the reason beside them; none are needed now.
  lintian --fail-on error,warning --tag-display-limit 0 "${deb[@]}" > "$work/lintian.log" 2>&1 ||
    { cat "$work/lintian.log"; fail "lintian found errors or warnings"; }
  echo "package_test: lintian finds no error or warning"
fi

depends() { dpkg-deb --field "${deb[$1]}" Depends; }
for dep in fonts-ebgaramond hyphen-ru hyphen-en-us; do
  depends tarot | grep -qw "$dep" || fail "tarot does not depend on $dep"
done
depends tarot-showcase | grep -q 'tarot (= ' || fail "tarot-showcase does not depend on the data folder's package"
depends libtarot-engine-dev | grep -qw libhyphen-dev || fail "libtarot-engine-dev does not depend on libhyphen-dev"

for p in "${!deb[@]}"; do dpkg -x "${deb[$p]}" "$work/root"; done
usr="$work/root/usr"
for f in bin/tarot bin/tarot-showcase share/tarot/assets/manifest.txt share/tarot/assets/showcase/manifest.txt \
         share/tarot/fonts/EBGaramond12-Lining.otf share/applications/tarot.desktop \
         share/applications/tarot-showcase.desktop share/icons/hicolor/scalable/apps/tarot.svg \
         share/icons/hicolor/scalable/apps/tarot-showcase.svg share/man/man1/tarot.1.gz \
         share/man/man1/tarot-showcase.1.gz include/tarot/engine/layout.hpp lib/libtarot-engine.a \
         lib/cmake/tarot_engine/tarot_engineConfig.cmake share/doc/tarot-showcase/README.md; do
  [ -e "$usr/$f" ] || fail "the packages have no $f"
done
for p in tarot tarot-showcase libtarot-engine-dev; do
  for f in copyright changelog.gz; do [ -f "$usr/share/doc/$p/$f" ] || fail "$p has no $f"; done
done
# The README that the showcase's documentation link opens has the pictures it shows beside it.
doc=$usr/share/doc/tarot-showcase
for picture in $(grep -oE 'docs/[A-Za-z0-9_]+\.png' "$doc/README.md" | sort -u); do
  [ -f "$doc/$picture" ] || fail "tarot-showcase's README shows $picture, which the package lacks"
done
grep -q '^Exec=tarot$' "$usr/share/applications/tarot.desktop"
grep -q '^Exec=tarot-showcase$' "$usr/share/applications/tarot-showcase.desktop"
# SQLite is Debian's shared library: a program that links it depends on its package.
for p in tarot tarot-showcase; do
  bin=$usr/bin/$p
  if objdump -p "$bin" | grep -q 'NEEDED.*libsqlite3'; then
    depends "$p" | grep -qw libsqlite3-0 || fail "$p links libsqlite3 but does not depend on libsqlite3-0"
  fi
done

# The faces of fonts-ebgaramond and the dictionaries are links into those packages, relative ones.
links=$(find "$usr/share/tarot" -type l)
[ "$(wc -l <<< "$links")" = 5 ] || fail "expected 5 links in share/tarot, found: $links"
while read -r link; do
  target=$(readlink "$link")
  [ "${target#/}" = "$target" ] || fail "$link is an absolute link to $target"
done <<< "$links"
# Those packages' files where the links expect them, as installing the dependencies would put them.
mkdir -p "$usr/share/fonts/opentype/ebgaramond" "$usr/share/hyphen"
cp /usr/share/fonts/opentype/ebgaramond/EBGaramond12-{Regular,Italic,Bold}.otf "$usr/share/fonts/opentype/ebgaramond/"
cp /usr/share/hyphen/hyph_{ru_RU,en_US}.dic "$usr/share/hyphen/"
while read -r link; do [ -e "$link" ] || fail "$link leads nowhere"; done <<< "$links"

printf 'wait 3\nshot %s/tarot.png\nquit\n' "$work" > "$work/tarot.txt"
printf 'wait 2\nshot %s/tarot-showcase.png\nquit\n' "$work" > "$work/tarot-showcase.txt"
cd "$work"  # nowhere near the build tree
for p in tarot tarot-showcase; do
  SDL_VIDEODRIVER=offscreen "$usr/bin/$p" --headless --script "$work/$p.txt"
  [ -s "$work/$p.png" ] || fail "$p wrote no screenshot"
done
echo "package_test: both programs ran from the unpacked packages"
