# Sourced, after set -euo pipefail, by the shell tests that run the program, with their own arguments
# PROGRAM FOLDER:   . "$(dirname "$0")/../support/test_folder.sh"
# Sets $tarot (the program, by its absolute path) and $work (the folder), empties the folder and works
# in it, so that each run starts from nothing and leaves its files there to look at.
tarot=$(realpath "$1")
work=$2
rm -rf "$work"
mkdir -p "$work"
cd "$work"
