// Ring mask builds against the straightforward build, slot changes, and
// painting against the floor of writing the same bytes with memset.
#include <algorithm>
#include <cstring>
#include <vector>

#include "bench/bench.h"
#include "overlay/overlay.h"
#include "tests/overlay/reference_ring_mask.h"

namespace {
struct Radii {
  const char* name;
  int32_t inner, outer, cursorOuter, cursorInner, split;
};

RingMask BenchEntry;

void FullBuild(const Radii& r, int32_t slot) {
  BenchEntry.innerRadius = r.inner;
  BenchEntry.outerRadius = r.outer;
  BenchEntry.cursorOuterRadius = r.cursorOuter;
  BenchEntry.cursorInnerRadius = r.cursorInner;
  BenchEntry.slot = slot;
  BenchEntry.valid = 1;
  BuildRingMask(BenchEntry, r.split);
}

struct Bitmap {
  std::vector<uint16_t> pixels;
  std::vector<uint16_t*> rows;
  SurfaceView view;
  Bitmap(int32_t w, int32_t h) : pixels(size_t(w) * h, 0x18C3), rows(h) {
    for (int32_t y = 0; y < h; ++y) rows[y] = &pixels[size_t(y) * w];
    view = SurfaceView{rows.data(), w, h, 16};
  }
};
}  // namespace

void BenchOverlay() {
  std::printf("\n== ring mask raster and painting\n");
  const Radii sizes[] = {
      {"R = 41 (320 x 240, size 14)", 16, 36, 41, 14, 26},
      {"R = 78 (640 x 480, size 12)", 28, 68, 78, 24, 48},
      {"R = 200 (1280 x 960, size 23)", 100, 180, 200, 92, 140},
  };
  double worstBuildRatio = 1e9, worstSlotShare = 0;
  for (const Radii& r : sizes) {
    char label[80];
    std::snprintf(label, sizeof label, "full build, %s", r.name);
    double fast, reference;
    int slot = 0;
    Compare(label, "BuildRingMask", [&] { FullBuild(r, slot = (slot + 1) % 12); }, "straightforward",
            [&] { volatile auto v = ReferenceRingMask(r.inner, r.outer, r.cursorOuter, r.cursorInner, r.split, 3); (void)v; },
            15, 3, &fast, &reference);
    std::vector<uint8_t> expected = ReferenceRingMask(r.inner, r.outer, r.cursorOuter, r.cursorInner, r.split, 3);
    FullBuild(r, 3);
    if (std::memcmp(expected.data(), BenchEntry.codes, expected.size()) != 0) std::printf("   !! raster differs\n");
    if (reference / fast < worstBuildRatio) worstBuildRatio = reference / fast;

    std::snprintf(label, sizeof label, "slot-only change, %s", r.name);
    std::memset(RingMaskCache, 0, sizeof RingMaskCache);
    PickerState state{};
    double slotChange, full;
    Compare(label, "GetRingMask new slot", [&] {
              state.slot = (state.slot + 1) % 12;
              GetRingMask(state, r.inner, r.outer, r.cursorOuter, r.cursorInner, r.split);
            }, "full build", [&] { FullBuild(r, slot = (slot + 1) % 12); }, 15, 12, &slotChange, &full);
    if (slotChange / full > worstSlotShare) worstSlotShare = slotChange / full;
  }

  double worstPaint = 0;
  for (int32_t scale : {2, 4}) {
    const int32_t w = 320 * scale, h = 240 * scale;
    Bitmap bitmap(w, h);
    PickerState state{};
    state.open = 1;
    state.ringX = 160, state.ringY = 120, state.ringSize = 14;
    state.pageCount = 8, state.page = 2;
    state.availableMask = state.selectableMask = 0xfff;
    RingGeometry g = ComputeRingGeometry(state, w, h, 320, 240);
    // The floor writes the bytes the painter changes, where they lie: every
    // run of painted pixels (found by painting over two backgrounds) with memset.
    Bitmap other(w, h);
    std::fill(other.pixels.begin(), other.pixels.end(), uint16_t(0x0841));
    PaintRing(bitmap.view, state, 0, 320, 240);
    PaintRing(other.view, state, 0, 320, 240);
    struct Run {
      uint16_t* at;
      size_t bytes;
    };
    std::vector<Run> runs;
    size_t painted = 0;
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w;) {
        auto isPainted = [&](int32_t i) {
          return bitmap.rows[y][i] != 0x18C3 || other.rows[y][i] != 0x0841;
        };
        if (!isPainted(x)) {
          ++x;
          continue;
        }
        int32_t from = x;
        while (x < w && isPainted(x)) ++x;
        runs.push_back(Run{bitmap.rows[y] + from, size_t(x - from) * 2});
        painted += size_t(x - from);
      }
    }
    char label[96];
    std::snprintf(label, sizeof label, "PaintOverlay %d x %d (R = %d, %u px in %u runs)", w, h, g.cursorOuterRadius,
                  static_cast<unsigned>(painted), static_cast<unsigned>(runs.size()));
    double paint, floor;
    Compare(label, "PaintRing", [&] { PaintRing(bitmap.view, state, 0, 320, 240); }, "memset floor",
            [&] {
              for (const Run& run : runs) std::memset(run.at, 0x5A, run.bytes);
            }, 31, 20, &paint, &floor);
    if (paint / floor > worstPaint) worstPaint = paint / floor;
  }
  std::printf("target: full build >= 10x faster than straightforward .. worst %.1fx  %s\n", worstBuildRatio,
              worstBuildRatio >= 10 ? "met" : "MISSED");
  std::printf("target: slot-only change <= 1/4 of a full build ....... worst %.2f  %s\n", worstSlotShare,
              worstSlotShare <= 0.25 ? "met" : "MISSED");
  std::printf("target: painting within 3x of the memset floor ........ worst %.2fx  %s\n", worstPaint,
              worstPaint <= 3 ? "met" : "MISSED");
}
