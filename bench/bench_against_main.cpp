// The painter of this tree and of an earlier one in one program, each frame
// kind timed in turns (which goes first alternating), so that whatever the
// machine is doing meanwhile falls on both alike. Built and run by
// scripts/bench-against.sh; each side is bench_frames_side.cpp.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" uint32_t BenchBefore(int32_t scale, int kind, int32_t frames);
extern "C" uint32_t BenchNow(int32_t scale, int kind, int32_t frames);

namespace {
using Side = uint32_t (*)(int32_t, int, int32_t);

constexpr int Rounds = 301;
constexpr int32_t FramesPerRound = 24;  // a multiple of every kind's cycle (1, 12, 8)
// A frame kind counts as slower when its median time, paired round by
// round, is more than this above the earlier tree's: below it no run on a
// shared machine tells the two apart.
constexpr double Tolerance = 1.02;

double TimeFrames(Side side, int kind) {
  const auto start = std::chrono::steady_clock::now();
  side(0, kind, FramesPerRound);
  const auto end = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::micro>(end - start).count() / FramesPerRound;
}

double At(std::vector<double> v, double share) {
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(share * (v.size() - 1))];
}
}  // namespace

int main() {
  static const char* const Kinds[] = {"unchanged ring", "cursor moved", "page turned", "two open rings"};
  std::printf("%-28s %11s %11s %9s %17s  %s\n", "frame (median of rounds)", "before (us)", "now (us)", "now/before",
              "middle half", "verdict");
  int slower = 0, differ = 0;
  for (int32_t scale : {2, 4}) {
    for (int kind = 0; kind < 4; ++kind) {
      BenchBefore(scale, kind, 2 * FramesPerRound);
      BenchNow(scale, kind, 2 * FramesPerRound);
      const bool same = BenchBefore(0, kind, 0) == BenchNow(0, kind, 0);
      std::vector<double> before, now, ratio;
      for (int r = 0; r < Rounds; ++r) {
        double b, n;
        if (r % 2 == 0) {
          b = TimeFrames(BenchBefore, kind);
          n = TimeFrames(BenchNow, kind);
        } else {
          n = TimeFrames(BenchNow, kind);
          b = TimeFrames(BenchBefore, kind);
        }
        before.push_back(b);
        now.push_back(n);
        ratio.push_back(n / b);
      }
      const double middle = At(ratio, 0.5);
      const bool isSlower = middle > Tolerance;
      slower += isSlower ? 1 : 0;
      differ += same ? 0 : 1;
      char label[64];
      std::snprintf(label, sizeof label, "%d x %d %s", 320 * scale, 240 * scale, Kinds[kind]);
      std::printf("%-28s %11.2f %11.2f %9.3f    %5.3f to %5.3f  %s%s\n", label, At(before, 0.5), At(now, 0.5), middle,
                  At(ratio, 0.25), At(ratio, 0.75), isSlower ? "SLOWER" : "no slower",
                  same ? "" : "  (the two painted different pixels)");
    }
  }
  std::printf("%s: %d frame kinds slower than before by more than %.0f%%, %d painting pixels unlike it\n",
              slower == 0 && differ == 0 ? "met" : "MISSED", slower, (Tolerance - 1) * 100, differ);
  return slower == 0 && differ == 0 ? 0 : 1;
}
