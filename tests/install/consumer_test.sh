#!/usr/bin/env bash
# Installs the build into a fresh prefix, then builds and runs the consumer project against it with
# find_package, from outside the source tree.
#   consumer_test.sh BUILD_DIR CONSUMER_SOURCE
set -euo pipefail
build=$1 source=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/tarot_consumer.XXXXXX")
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
cmake -S "$source" -B "$work/build" -DCMAKE_PREFIX_PATH="$work/prefix" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/build" -j 4 >/dev/null
"$work/build/consumer"
