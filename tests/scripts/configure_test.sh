#!/usr/bin/env bash
# scripts/configure.sh over a build folder configured at another path (a
# checkout moved or copied with its build folder): it says so in one line and
# configures afresh; a folder configured here is left as it is.
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/old/src"
cat >"$work/old/src/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.16)
project(moved NONE)
CMAKE
"$here/scripts/configure.sh" "$work/old/src" "$work/old/build" 2>"$work/first.txt"
[ ! -s "$work/first.txt" ] || { echo "configure_test: a fresh folder was reported: $(cat "$work/first.txt")" >&2; exit 1; }
# Moved as a whole: sources and build folder at a new path.
mv "$work/old" "$work/new"
if cmake -S "$work/new/src" -B "$work/new/build" -G Ninja >/dev/null 2>&1; then
  echo "configure_test: CMake itself accepted the moved cache; nothing left to detect" >&2
  exit 1
fi
"$here/scripts/configure.sh" "$work/new/src" "$work/new/build" 2>"$work/moved.txt"
grep -q "was configured at $work/old/build" "$work/moved.txt" || {
  echo "configure_test: the move was not said: $(cat "$work/moved.txt")" >&2
  exit 1
}
[ "$(wc -l <"$work/moved.txt")" = 1 ] || { echo "configure_test: more than one line: $(cat "$work/moved.txt")" >&2; exit 1; }
grep -q "^CMAKE_CACHEFILE_DIR:INTERNAL=$work/new/build$" "$work/new/build/CMakeCache.txt"
"$here/scripts/configure.sh" "$work/new/src" "$work/new/build" 2>"$work/again.txt"
[ ! -s "$work/again.txt" ] || { echo "configure_test: a folder configured here was reported" >&2; exit 1; }
echo "configure_test: a build folder from another path is noticed and configured afresh"
