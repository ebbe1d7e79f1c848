#!/usr/bin/env bash
# Installs the build into a fresh prefix, then builds and runs the consumer project against it with
# find_package, from outside the source tree.
#   consumer_test.sh BUILD_DIR CONSUMER_SOURCE [FLAGS]
# FLAGS are compile and link flags the installed libraries need of their users: the sanitizers, when the
# build was made with them.
set -euo pipefail
build=$1 source=$2 flags=${3:-}
work=$(mktemp -d "${TMPDIR:-/tmp}/tarot_consumer.XXXXXX")
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
# Names of our own, that no other package would also install.
prefix=$work/prefix
for f in include/tarot/engine/layout.hpp include/tarot/platform/backend.hpp include/tarot/platform/fake_backend.hpp \
         lib/libtarot-engine.a lib/libtarot-platform.a lib/libtarot-platform-fake.a \
         lib/cmake/tarot_engine/tarot_engineConfig.cmake bin/tarot-showcase; do
  [ -e "$prefix/$f" ] || { echo "consumer_test: the install has no $f" >&2; exit 1; }
done
for f in include/engine include/platform lib/libengine.a lib/libplatform.a bin/showcase; do
  [ ! -e "$prefix/$f" ] || { echo "consumer_test: the install has the generic name $f" >&2; exit 1; }
done
cmake -S "$source" -B "$work/build" -DCMAKE_PREFIX_PATH="$work/prefix" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
cmake --build "$work/build" -j 4 >/dev/null
"$work/build/consumer"
