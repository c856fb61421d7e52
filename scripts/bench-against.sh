#!/usr/bin/env bash
# bench-against.sh REV
# The painter of this tree and of revision REV side by side in one program
# (bench/bench_against_main.cpp): CMake builds each side's painter natively
# (optimised, no sanitizers) with bench/bench_frames_side.cpp into a shared
# library that shows nothing but the side's entry point, so that the two live
# in one program (cmake/build_machine.cmake, PALRING_BENCH_AGAINST), and each
# frame kind is timed in turns. Exits non-zero when a frame kind is slower
# than REV's or the two paint different pixels.
set -euo pipefail
source "$(dirname "$0")/prelude.sh"
rev="${1:?usage: bench-against.sh REV}"
set_up
work="$here/build/bench-against"
rm -rf "$work/tree"
copy_tree "$work/tree" "$rev"
"$here/scripts/configure.sh" --native "$here" "$work/build" -DPALRING_BENCH=ON -DPALRING_BENCH_AGAINST="$work/tree"
cmake --build "$work/build" --target bench_against >"$work/build.log" 2>&1 || { tail -n 30 "$work/build.log"; exit 2; }
echo "painter of this tree against $(git -C "$here" rev-parse --short "$rev"), in one program:"
"$work/build/bench_against"
