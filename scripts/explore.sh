#!/usr/bin/env bash
# The picker's explorer (tests/explore), natively under the sanitizers: every
# situation the real hooks can reach from a clean load, breadth first to the
# fixpoint, every promise checked after every input.
#   ./scripts/explore.sh              the configurations the test command runs
#   ./scripts/explore.sh --full       the largest profiles, each with its time
#   ./scripts/explore.sh --replay F   runs a replay the explorer wrote, input by input
#   ./scripts/explore.sh --planted    the same as ./scripts/planted.sh explorer: each
#                                     fault in tests/explore/planted, alone, in a copy
#                                     of the tree, must be caught
#   ./scripts/explore.sh --config NAME | --list | --verbose
# Exit 0: every promise held (--planted: every fault caught, each with a replay
# that breaks the promise again from a clean load); 1: a promise broke (its
# replay is in build/native/explore-failure.txt), or a fault went uncaught or
# no longer applies; 2: the build or the options failed.
set -euo pipefail
source "$(dirname "$0")/prelude.sh"
if [ "${1:-}" = --planted ]; then
  # The planted faults have one runner, for the readers' list and this one.
  exec "$here/scripts/planted.sh" explorer
fi
set_up
build="$here/build/native"
"$here/scripts/configure.sh" --native "$here" "$build"
cmake --build "$build" --target explore >"$build/explore-build.log" 2>&1 || { tail -n 30 "$build/explore-build.log"; exit 2; }
exec "$build/explore" --failure "$build/explore-failure.txt" "$@"
