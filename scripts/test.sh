#!/usr/bin/env bash
# Builds everything and runs every test under Wine through ctest.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/setup.sh"
cmake -S "$here" -B "$here/build" -G Ninja >/dev/null
cmake --build "$here/build"
cd "$here/build"
ctest --output-on-failure -j 2
