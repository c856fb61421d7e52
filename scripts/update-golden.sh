#!/usr/bin/env bash
# Regenerates the golden images of the drawing tests. Look at every changed
# image (git diff --stat tests/golden) before committing it.
set -euo pipefail
source "$(dirname "$0")/prelude.sh"
set_up
"$here/scripts/configure.sh" "$here" "$here/build"
cmake --build "$here/build" --target overlay_tests
cd "$here/build/tests"
PALRING_UPDATE_GOLDEN=1 "$here/scripts/run32" ./overlay_tests.exe --gtest_filter='*Golden*'
git -C "$here" status --short tests/golden
