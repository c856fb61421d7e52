// Ring mask builds against the straightforward build, slot changes, and
// painting against the floor of writing the same bytes with memset.
#include <algorithm>
#include <cstring>
#include <functional>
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
    int32_t cursor = 0;
    double slotChange, full;
    Compare(label, "GetRingMask new slot", [&] {
              cursor = (cursor + 1) % 12;
              GetRingMask(cursor, r.inner, r.outer, r.cursorOuter, r.cursorInner, r.split);
            }, "full build", [&] { FullBuild(r, slot = (slot + 1) % 12); }, 15, 12, &slotChange, &full);
    if (slotChange / full > worstSlotShare) worstSlotShare = slotChange / full;
  }

  // Painting, against the floor of writing the same bytes where they lie:
  // every run of pixels the painter changes (found by painting over two
  // backgrounds), each with memset. Three kinds of frame: the same ring again
  // (the usual frame), the cursor on a new slot every frame, a new page every
  // frame.
  static uint32_t swatches[MaxPalettes][2];
  for (int k = 0; k < MaxPalettes; ++k) {
    swatches[k][0] = Rgb565(static_cast<uint8_t>(40 + 2 * k), static_cast<uint8_t>(255 - 2 * k), 90);
    swatches[k][1] = Rgb565(static_cast<uint8_t>(255 - k), 60, static_cast<uint8_t>(2 * k));
  }
  struct FrameKind {
    const char* name;
    int variants;
    std::function<void(RingPicture&, int)> vary;
    double target;
  };
  const FrameKind kinds[] = {
      {"unchanged ring", 1, [](RingPicture&, int) {}, 1.5},
      {"cursor moved", 12, [](RingPicture& ring, int i) { ring.slot = i; }, 3},
      {"page turned", 8, [](RingPicture& ring, int i) { ring.page = i; }, 3},
  };
  double worst[3] = {0, 0, 0};
  for (int32_t scale : {2, 4}) {
    const int32_t w = 320 * scale, h = 240 * scale;
    RingPicture base{};
    base.ringX = 160, base.ringY = 120, base.ringSize = 14;
    base.pageCount = 8, base.page = 2, base.slot = 4;
    base.selectableMask = 0xfff;
    base.swatches = swatches;
    const RingGeometry g = ComputeRingGeometry(base, w, h, 320, 240);
    for (int kind = 0; kind < 3; ++kind) {
      const FrameKind& k = kinds[kind];
      struct Run {
        size_t offset, bytes;
      };
      std::vector<std::vector<Run>> runs(k.variants);
      size_t painted = 0, runCount = 0;
      for (int v = 0; v < k.variants; ++v) {
        RingPicture ring = base;
        k.vary(ring, v);
        Bitmap a(w, h), b(w, h);
        std::fill(b.pixels.begin(), b.pixels.end(), uint16_t(0x0841));
        PaintRing(a.view, ring, 320, 240);
        PaintRing(b.view, ring, 320, 240);
        for (size_t i = 0; i < a.pixels.size();) {
          if (a.pixels[i] == 0x18C3 && b.pixels[i] == 0x0841) {
            ++i;
            continue;
          }
          const size_t from = i;
          while (i < a.pixels.size() && (a.pixels[i] != 0x18C3 || b.pixels[i] != 0x0841) && (i == from || i % w != 0)) ++i;
          runs[v].push_back(Run{from, (i - from) * 2});
          painted += i - from;
        }
        runCount += runs[v].size();
      }
      Bitmap bitmap(w, h);
      char label[112];
      std::snprintf(label, sizeof label, "PaintRing %d x %d, %s (R = %d, %u px in %u runs)", w, h, k.name,
                    g.cursorOuterRadius, static_cast<unsigned>(painted / k.variants),
                    static_cast<unsigned>(runCount / k.variants));
      int paintCall = 0, floorCall = 0;
      double paint, floor;
      Compare(label, "PaintRing", [&] {
                RingPicture ring = base;
                k.vary(ring, paintCall++ % k.variants);
                PaintRing(bitmap.view, ring, 320, 240);
              }, "memset of its runs", [&] {
                for (const Run& run : runs[floorCall++ % k.variants]) std::memset(&bitmap.pixels[run.offset], 0x5A, run.bytes);
              }, 31, 24, &paint, &floor);
      worst[kind] = std::max(worst[kind], paint / floor);
    }
  }
  std::printf("target: full build >= 10x faster than straightforward .. worst %.1fx  %s\n", worstBuildRatio,
              worstBuildRatio >= 10 ? "met" : "MISSED");
  std::printf("target: slot-only change <= 1/4 of a full build ....... worst %.2f  %s\n", worstSlotShare,
              worstSlotShare <= 0.25 ? "met" : "MISSED");
  for (int kind = 0; kind < 3; ++kind) {
    std::printf("target: PaintRing within %.1fx of the memset of its runs, %-15s worst %.2fx  %s\n", kinds[kind].target,
                kinds[kind].name, worst[kind], worst[kind] <= kinds[kind].target ? "met" : "MISSED");
  }
}
