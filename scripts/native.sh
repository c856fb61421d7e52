#!/usr/bin/env bash
# The plug-in's host-independent core built natively (x86-64, clang) under
# AddressSanitizer and UndefinedBehaviorSanitizer: its unit tests, then each
# libFuzzer target for a fixed number of inputs from a fixed seed, starting
# from the seed corpus in fuzz/corpus (new inputs go to a throw-away
# folder; scripts/fuzz.sh keeps them), then the picker's explorer to its
# fixpoint and its planted faults (scripts/explore.sh). A few minutes,
# where a fault in the core shows first. scripts/test.sh runs it before the
# Windows tests.
#   native.sh [--build-only]
set -euo pipefail
source "$(dirname "$0")/prelude.sh"
set_up
build="$here/build/native"
"$here/scripts/configure.sh" --native "$here" "$build"
cmake --build "$build"
[ "${1:-}" = --build-only ] && exit 0

echo "native: unit tests under ASan and UBSan"
"$build/native_tests" --gtest_brief=1

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Replaying the seed corpus runs its longest text too (past 65,535 bytes);
# the mutated inputs stay short so that the run takes seconds.
"$build/fuzz_definition" -runs=0 "$here/fuzz/corpus/definition" >"$scratch/seeds.log" 2>&1 \
  || { tail -n 40 "$scratch/seeds.log"; echo "native: fuzz_definition failed on its seed corpus"; exit 1; }
grep -v '^#' "$here/fuzz/targets" | while read -r target inputs longest _; do
  set -- "$target" "$inputs" "$longest"
  mkdir -p "$scratch/$1"
  if ! "$build/fuzz_$1" -seed=1 -runs="$2" -max_len="$3" -len_control=0 -artifact_prefix="$build/" \
      "$scratch/$1" "$here/fuzz/corpus/$1" >"$scratch/$1.log" 2>&1; then
    tail -n 40 "$scratch/$1.log"
    echo "native: fuzz_$1 found a fault (the input is above; crash-* files in $build)"
    exit 1
  fi
  echo "native: fuzz_$1 ran $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$scratch/$1.log" | sed 's/Done //'), no fault"
done

# Every situation the picker can reach, every promise after every input.
if ! "$build/explore" --failure "$build/explore-failure.txt" >"$scratch/explore.log" 2>&1; then
  tail -n 20 "$scratch/explore.log"
  echo "native: the explorer found a broken promise (above; scripts/explore.sh --replay $build/explore-failure.txt)"
  exit 1
fi
tail -n 1 "$scratch/explore.log"
# The explorer's strength: faults planted on purpose, each caught.
if ! PALRING_SETUP_DONE=1 "$here/scripts/explore.sh" --planted >"$scratch/planted.log" 2>&1; then
  cat "$scratch/planted.log"
  exit 1
fi
tail -n 1 "$scratch/planted.log"
