#!/usr/bin/env bash
# Builds and runs the benchmark programs; optional argument: one section name
# (roster: the inspector over a large roster, natively, alone).
set -euo pipefail
source "$(dirname "$0")/prelude.sh"
case "${1:-}" in
  ""|palettes|overlay|frame|roster)
    [ $# -le 1 ] || { echo "usage: bench.sh [palettes|overlay|frame|roster]" >&2; exit 2; } ;;
  *) echo "bench.sh: unknown group '$1'; the groups are palettes, overlay, frame, roster" >&2; exit 2 ;;
esac
set_up
# The inspector's check and --fix --dry-run over a roster of 300 characters
# of 96 palette files, each against reading every file once, natively.
if [ -z "${1:-}" ] || [ "$1" = roster ]; then
  "$here/scripts/configure.sh" --native "$here" "$here/build/native-bench" -DPALRING_BENCH=ON
  cmake --build "$here/build/native-bench" --target bench_roster_native >/dev/null
  "$here/build/native-bench/bench_roster_native"
  [ "${1:-}" = roster ] && exit 0
  echo
fi
"$here/scripts/configure.sh" "$here" "$here/build"
cmake --build "$here/build" --target palring_bench palring
cd "$here/build/bin"
# Times under the emulated machine mean nothing on their own; the ratios,
# measured in one run, still compare like with like.
echo "bench: $("$here/scripts/run32" --mode)"
"$here/scripts/run32" ./palring_bench.exe "$@"

# The drawing again on this machine's own processor, optimised and without
# sanitizers: real figures even where the Windows programs run emulated.
if [ -z "${1:-}" ] || [ "$1" = overlay ]; then
  "$here/scripts/configure.sh" --native "$here" "$here/build/native-bench" -DPALRING_BENCH=ON
  cmake --build "$here/build/native-bench" >/dev/null
  echo
  "$here/build/native-bench/bench_overlay_native"
  # Each frame of this painter beside the one it replaced, in one program:
  # a frame kind slower than that painter's fails the benchmark.
  baseline="${PALRING_PAINTER_BASELINE:-100b206}"
  echo
  if git -C "$here" cat-file -e "$baseline^{commit}" 2>/dev/null; then
    "$here/scripts/bench-against.sh" "$baseline"
  else
    echo "bench: painter side by side skipped: revision $baseline is not in this clone's history"
  fi
fi
