#!/usr/bin/env bash
# Runs every test: first the core natively under the sanitizers with short
# fuzz runs (seconds; scripts/native.sh), then builds everything, builds the
# release twice and compares the archives (tests/scripts/release_test.sh),
# checks the script steps that run here (run32, a moved build folder, each
# source in one CMake list), and
# runs the Windows tests through ctest, in one go where 32-bit Windows
# programs run (scripts/run32: here, or one boot of the emulated test machine).
set -euo pipefail
source "$(dirname "$0")/prelude.sh"
set_up
PALRING_SETUP_DONE=1 "$here/scripts/native.sh"
"$here/scripts/configure.sh" "$here" "$here/build"
cmake --build "$here/build"
"$here/tests/scripts/release_test.sh"
"$here/tests/scripts/run32_test.sh"
"$here/tests/scripts/configure_test.sh"
# Each source named in one CMake list, and the check catching what is planted.
"$here/tests/scripts/cmake_lists_test.sh"
"$here/tests/scripts/cmake_lists_test.sh" --planted
cd "$here/build"
heartbeat "running the Windows tests (ctest prints each as it ends)" "$here/scripts/run32" ctest --output-on-failure -j 2
