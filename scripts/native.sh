#!/usr/bin/env bash
# The plug-in's host-independent core built natively (x86-64, clang) under
# AddressSanitizer and UndefinedBehaviorSanitizer: its unit tests, then each
# libFuzzer target for a fixed number of inputs from a fixed seed, starting
# from the seed corpus in fuzz/corpus (new inputs go to a throw-away
# folder; scripts/fuzz.sh keeps them), then the picker's explorer to its
# fixpoint and its planted faults (scripts/planted.sh explorer). A few minutes,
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
fuzz_run "$build" definition replay "$scratch/seeds.log" "$here/fuzz/corpus/definition" \
  || { tail -n 40 "$scratch/seeds.log"; echo "native: fuzz_definition failed on its seed corpus"; exit 1; }
for target in $(fuzz_targets); do
  mkdir -p "$scratch/$target"
  if ! fuzz_run "$build" "$target" test "$scratch/$target.log" "$scratch/$target" "$here/fuzz/corpus/$target"; then
    tail -n 40 "$scratch/$target.log"
    echo "native: fuzz_$target found a fault (the input is above; crash-* files in $build)"
    exit 1
  fi
  echo "native: fuzz_$target ran $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$scratch/$target.log" | sed 's/Done //'), no fault"
done

# Every situation the picker can reach, every promise after every input.
echo "native: the picker's explorer, every situation to its fixpoint"
if ! heartbeat "exploring the picker" "$build/explore" --failure "$build/explore-failure.txt" >"$scratch/explore.log" 2>&1; then
  tail -n 20 "$scratch/explore.log"
  echo "native: the explorer found a broken promise (above; scripts/explore.sh --replay $build/explore-failure.txt)"
  exit 1
fi
tail -n 1 "$scratch/explore.log"
# The explorer's strength: faults planted on purpose, each caught; a line
# as each one is judged (a few minutes in all).
echo "native: the explorer's planted faults, each built and explored in a copy of the tree"
if ! PALRING_SETUP_DONE=1 heartbeat "judging the explorer's planted faults" "$here/scripts/planted.sh" explorer \
    > >(tee "$scratch/planted.log" | sed -u -n 's/^planted \([^:]*\): \(caught[^;]*\).*/native: planted \1: \2/p; /FAILED/p') 2>&1; then
  cat "$scratch/planted.log"
  exit 1
fi
tail -n 1 "$scratch/planted.log"
