#!/usr/bin/env bash
# bench-against.sh REV
# The painter of this tree and of revision REV side by side in one program
# (bench/bench_against_main.cpp): each side's overlay built natively
# (optimised, no sanitizers) with bench/bench_frames_side.cpp into a shared
# library that shows nothing but the side's entry point, so that the two live
# in one program, and each frame kind timed in turns. Exits non-zero when a frame
# kind is slower than REV's or the two paint different pixels.
source "$(dirname "$0")/prelude.sh"
set -euo pipefail
rev="${1:?usage: bench-against.sh REV}"
set_up
work="$here/build/bench-against"
rm -rf "$work"
mkdir -p "$work/tree"
git -C "$here" archive --format=tar "$rev" | tar -C "$work/tree" -xf -
flags=(-O2 -std=gnu++17 -D__cdecl=)
side() {  # side NAME ENTRY TREE
  local name="$1" entry="$2" tree="$3" sources=()
  for source in "$tree"/overlay/*.cpp; do
    # The surface edge reads the host's memory: not part of painting.
    [ "$(basename "$source")" = surface.cpp ] || sources+=("$source")
  done
  printf '{ global: %s; local: *; };\n' "$entry" >"$work/$name.map"
  clang++ "${flags[@]}" -fPIC -shared -I"$tree" -DBENCH_SIDE="$entry" "${sources[@]}" \
    "$here/bench/bench_frames_side.cpp" -Wl,--version-script="$work/$name.map" -o "$work/lib$name.so"
}
side before BenchBefore "$work/tree"
side now BenchNow "$here"
clang++ "${flags[@]}" "$here/bench/bench_against_main.cpp" -L"$work" -lbefore -lnow -Wl,-rpath,"$work" \
  -o "$work/bench_against"
echo "painter of this tree against $(git -C "$here" rev-parse --short "$rev"), in one program:"
"$work/bench_against"
