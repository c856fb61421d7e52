#!/usr/bin/env bash
# Line coverage of the core's modules from the native run: the native unit
# tests and a replay of the fuzz corpora, in an instrumented build of their
# own (build/native-coverage). Prints llvm-cov's report per file.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
[ -n "${PALRING_SETUP_DONE:-}" ] || "$here/scripts/setup.sh"
build="$here/build/native-coverage"
"$here/scripts/configure.sh" --native "$here" "$build" -DPALRING_COVERAGE=ON
cmake --build "$build"
rm -f "$build"/*.profraw
LLVM_PROFILE_FILE="$build/tests.profraw" "$build/native_tests" --gtest_brief=1 >/dev/null
targets=$(grep -v '^#' "$here/native/fuzz/targets" | cut -d' ' -f1)
for target in $targets; do
  LLVM_PROFILE_FILE="$build/$target.profraw" "$build/fuzz_$target" -runs=0 \
    "$here/native/fuzz/corpus/$target" >/dev/null 2>&1
done
llvm-profdata merge -o "$build/all.profdata" "$build"/*.profraw
objects=(-object "$build/native_tests")
for target in $targets; do objects+=(-object "$build/fuzz_$target"); done
llvm-cov report "${objects[@]:1}" -instr-profile="$build/all.profdata" \
  "$here"/palettes/*.cpp "$here"/overlay/*.cpp "$here"/picker/*.cpp "$here"/frame/*.cpp "$here"/host/records.cpp
