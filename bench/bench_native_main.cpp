// The drawing benchmark of bench/bench_overlay.cpp on this machine's own
// processor (x86-64, optimised, no sanitizers): real figures where the
// 32-bit programs can only run in the emulated test machine. Run through
// ./scripts/bench.sh.
#include <cstdio>

void BenchOverlay();

int main() {
  std::printf("palring drawing benchmark, native (x86-64, one run; lower is better)\n");
  BenchOverlay();
  return 0;
}
