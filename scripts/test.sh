#!/usr/bin/env bash
# Runs every test: first the core natively under the sanitizers with short
# fuzz runs (seconds; scripts/native.sh), then builds everything and runs
# ctest twice: the scripts' own tests on this machine (label "host": the
# release built twice and compared, run32, a moved build folder, each source
# in one CMake list), then the rest in one go where 32-bit Windows programs
# run (scripts/run32: here, or one boot of the emulated test machine).
set -euo pipefail
source "$(dirname "$0")/prelude.sh"
set_up
PALRING_SETUP_DONE=1 "$here/scripts/native.sh"
"$here/scripts/configure.sh" "$here" "$here/build"
cmake --build "$here/build"
cd "$here/build"
# The scripts' own tests on this machine (they need its tools), then every
# other test where 32-bit programs run: ctest runs them all, as
# tests/CMakeLists.txt lists them.
heartbeat "running the scripts' tests on this machine (the release built twice among them)" \
  ctest --output-on-failure -L host
heartbeat "running the Windows tests (ctest prints each as it ends)" "$here/scripts/run32" ctest --output-on-failure -j 2 -LE host
