#!/usr/bin/env bash
# bench-against.sh REV [ROUNDS]
# The native drawing benchmark of this tree and of revision REV, side by
# side: both built (optimised, no sanitizers), run one after the other
# ROUNDS times (default 5), and each painter frame's median time printed for
# both, with the change. Where the machine is busy, the two are busy alike.
source "$(dirname "$0")/prelude.sh"
set -euo pipefail
rev="${1:?usage: bench-against.sh REV [ROUNDS]}"
rounds="${2:-5}"
set_up
work="$here/build/bench-against"
rm -rf "$work/tree"
mkdir -p "$work"
git -C "$here" archive --format=tar --prefix=tree/ "$rev" | tar -C "$work" -xf -
# Older trees kept the build machine's build in a folder of its own.
if [ -f "$work/tree/native/CMakeLists.txt" ]; then
  cmake -S "$work/tree/native" -B "$work/before" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DPALRING_BENCH=ON >/dev/null
else
  "$here/scripts/configure.sh" --native "$work/tree" "$work/before" -DPALRING_BENCH=ON
fi
cmake --build "$work/before" >/dev/null
"$here/scripts/configure.sh" --native "$here" "$work/now" -DPALRING_BENCH=ON
cmake --build "$work/now" >/dev/null
for round in $(seq "$rounds"); do
  for side in before now; do
    "$work/$side/bench_overlay_native" | sed -nE "s/^PaintRing ([0-9]+ x [0-9]+), ([a-z ]+) \\(.* PaintRing +([0-9.]+) us.*/$side|\\1 \\2|\\3/p"
  done
done | awk -F'|' '
  { times[$2 "|" $1] = times[$2 "|" $1] " " $3; if (!($2 in seen)) { seen[$2] = 1; order[++n] = $2 } }
  function median(list,   a, k, i, j, t) {
    k = split(list, a, " ")
    for (i = 1; i <= k; ++i) for (j = i + 1; j <= k; ++j) if (a[j] + 0 < a[i] + 0) { t = a[i]; a[i] = a[j]; a[j] = t }
    return a[int((k + 1) / 2)]
  }
  END {
    printf "%-36s %12s %12s %8s\n", "frame (median of the rounds)", "before (us)", "now (us)", "change"
    for (i = 1; i <= n; ++i) {
      b = median(times[order[i] "|before"]); w = median(times[order[i] "|now"])
      printf "%-36s %12.2f %12.2f %+7.1f%%\n", order[i], b, w, 100 * (w - b) / b
    }
  }'
