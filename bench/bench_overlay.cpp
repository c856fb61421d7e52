// Ring mask builds against the straightforward build, slot changes, and
// painting against the floor of writing the same bytes with memset.
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "bench/bench.h"
#include "overlay/overlay.h"
#include "overlay/painter_caches.h"

namespace {
struct Radii {
  const char* name;
  int32_t inner, outer, cursorOuter, cursorInner, split;
};

// The benchmark's own caches, as the plug-in keeps its own, and those its
// whole builds go into.
PainterCaches Caches;
PainterCaches BuildCaches;

// The baseline a build is measured against, fixed here so that it stays put
// while the tests' reference is free to get faster: every pixel of the
// square classified as the rules say, its sector and each of its four
// neighbours' searched from sector 0. Its own sector search, its own tables.
const int32_t BaselineSin[12] = {-259, 259, 707, 966, 966, 707, 259, -259, -707, -966, -966, -707};
const int32_t BaselineCos[12] = {966, 966, 707, 259, -259, -707, -966, -966, -707, -259, 259, 707};
int32_t BaselineSector(int32_t dx, int32_t dy, int32_t* start, int32_t* end) {
  for (int32_t i = 0; i < 12; ++i) {
    const int32_t n = (i + 1) % 12;
    *start = BaselineCos[i] * dx + BaselineSin[i] * dy;
    *end = -(BaselineCos[n] * dx + BaselineSin[n] * dy);
    if (*start >= 0 && *end > 0) return i;
  }
  *start = *end = 0;
  return 11;
}
void StraightforwardRingMask(uint8_t* codes, const Radii& r, int32_t slot) {
  const int32_t R = r.cursorOuter, side = 2 * R + 3;
  auto inCursorRegion = [&](int32_t dx, int32_t dy) {
    int32_t a, b;
    const int32_t d2 = dx * dx + dy * dy;
    return BaselineSector(dx, dy, &a, &b) == slot && d2 >= r.cursorInner * r.cursorInner && d2 <= R * R;
  };
  for (int32_t dy = -R - 1; dy <= R + 1; ++dy) {
    for (int32_t dx = -R - 1; dx <= R + 1; ++dx) {
      uint8_t code = 0;
      const int32_t d2 = dx * dx + dy * dy;
      if (d2 <= R * R) {
        int32_t start, end;
        const int32_t sector = BaselineSector(dx, dy, &start, &end);
        const bool cursor = sector == slot;
        const int32_t low = cursor ? r.cursorInner : r.inner, high = cursor ? R : r.outer;
        if (d2 >= low * low && d2 <= high * high) {
          code = static_cast<uint8_t>(0x80 | sector);
          if (start < 700 || end < 700) code |= 0x10;
          if (d2 >= r.split * r.split) code |= 0x40;
          if (inCursorRegion(dx, dy) && (!inCursorRegion(dx + 1, dy) || !inCursorRegion(dx - 1, dy) ||
                                         !inCursorRegion(dx, dy + 1) || !inCursorRegion(dx, dy - 1))) {
            code |= 0x20;
          }
        }
      }
      codes[(dy + R + 1) * side + dx + R + 1] = code;
    }
  }
}

const uint8_t* FullBuild(const Radii& r, int32_t slot) {
  return BuildRingMask(BuildCaches, RingRadii{r.inner, r.outer, r.cursorOuter, r.cursorInner}, slot);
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
#ifdef _WIN32
  const char* build = "i686, the core linked into this program, not the DLL";
  const char* which = "i686 core";
#else
  const char* build = "native, this machine's own processor, not the DLL";
  const char* which = "native";
#endif
  std::printf("\n== ring mask raster and painting, the painter alone (%s)\n", build);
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
    static uint8_t baseline[MaxRasterSide * MaxRasterSide];
    Compare(label, "BuildRingMask", [&] { FullBuild(r, slot = (slot + 1) % 12); }, "straightforward",
            [&] { StraightforwardRingMask(baseline, r, slot = (slot + 1) % 12); }, 15, 3, &fast, &reference);
    std::vector<uint8_t> expected(size_t(2 * r.cursorOuter + 3) * (2 * r.cursorOuter + 3));
    StraightforwardRingMask(expected.data(), r, 3);
    if (std::memcmp(expected.data(), FullBuild(r, 3), expected.size()) != 0) std::printf("   !! raster differs\n");
    if (reference / fast < worstBuildRatio) worstBuildRatio = reference / fast;

    std::snprintf(label, sizeof label, "slot-only change, %s", r.name);
    std::memset(&Caches, 0, sizeof Caches);
    int32_t cursor = 0;
    double slotChange, full;
    Compare(label, "GetRingMask new slot", [&] {
              cursor = (cursor + 1) % 12;
              GetRingMask(Caches, RingRadii{r.inner, r.outer, r.cursorOuter, r.cursorInner}, cursor);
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
  // Each kind of frame as the frame hook meets it: what PaintRing is asked
  // to paint in frame number i.
  struct FrameKind {
    const char* name;
    int variants;
    bool copied;  // the picture is the same as the frame before's: copied from its canvas
    std::function<void(const SurfaceView&, const RingPicture&, int)> paint;
  };
  const auto one = [](std::function<void(RingPicture&, int)> vary) {
    return [vary](const SurfaceView& view, const RingPicture& base, int i) {
      RingPicture ring = base;
      vary(ring, i);
      SetRingColours(ring, swatches);
      PaintRing(Caches, view, ring, 320, 240);
    };
  };
  const FrameKind kinds[] = {
      {"unchanged ring", 1, true, one([](RingPicture&, int) {})},
      {"cursor moved", 12, false, one([](RingPicture& ring, int i) { ring.slot = i; })},
      {"page turned", 8, false, one([](RingPicture& ring, int i) { ring.page = i; })},
      // Both players' rings open, their cursors on different slots: painted
      // one after the other into each bitmap, as the frame hook does.
      {"two open rings", 1, true,
       [](const SurfaceView& view, const RingPicture& base, int) {
         RingPicture first = base, second = base;
         second.player = 1;
         second.ringX = base.ringX + 80;
         second.slot = (base.slot + 5) % 12;
         PaintRing(Caches, view, first, 320, 240);
         PaintRing(Caches, view, second, 320, 240);
       }},
  };
  constexpr int KindCount = sizeof kinds / sizeof kinds[0];
  // A copied frame is as good as a copy; a new picture pays for its colours
  // run by run, its numbers and its discs.
  // The goal of the DLL's frames, whose floors these lines share in kind.
  constexpr double CopiedTarget = 1.3, PaintedTarget = 1.3;
  double worst[KindCount] = {};
  for (int32_t scale : {2, 4}) {
    const int32_t w = 320 * scale, h = 240 * scale;
    RingPicture base{};
    base.ringX = 120, base.ringY = 120, base.ringSize = 14;
    base.pageCount = 8, base.page = 2, base.slot = 4;
    base.selectableMask = 0xfff;
    SetRingColours(base, swatches);
    const RingGeometry g = ComputeRingGeometry(base, w, h, 320, 240);
    for (int kind = 0; kind < KindCount; ++kind) {
      const FrameKind& k = kinds[kind];
      struct Run {
        size_t offset, bytes;
      };
      std::vector<std::vector<Run>> runs(k.variants), colourRuns(k.variants);
      size_t painted = 0, runCount = 0, colourRunCount = 0;
      for (int v = 0; v < k.variants; ++v) {
        Bitmap a(w, h), b(w, h);
        std::fill(b.pixels.begin(), b.pixels.end(), uint16_t(0x0841));
        k.paint(a.view, base, v);
        k.paint(b.view, base, v);
        for (size_t i = 0; i < a.pixels.size();) {
          if (a.pixels[i] == 0x18C3 && b.pixels[i] == 0x0841) {
            ++i;
            continue;
          }
          const size_t from = i;
          while (i < a.pixels.size() && (a.pixels[i] != 0x18C3 || b.pixels[i] != 0x0841) && (i == from || i % w != 0)) ++i;
          runs[v].push_back(Run{from, (i - from) * 2});
          painted += i - from;
          // The same stretch cut where its colour changes.
          for (size_t j = from; j < i;) {
            const size_t start = j;
            while (j < i && a.pixels[j] == a.pixels[start]) ++j;
            colourRuns[v].push_back(Run{start, (j - start) * 2});
          }
        }
        runCount += runs[v].size();
        colourRunCount += colourRuns[v].size();
      }
      Bitmap bitmap(w, h);
      // Each frame against its own floor: what any painter pays at least
      // for it. A frame whose picture is the one before's: a copy of its
      // stretches, packed one after the other, into place. A new picture,
      // filled a colour at a time: a memset of each colour run.
      std::vector<uint16_t> packed(painted / k.variants + 1, 0x5A5A);
      char label[112];
      std::snprintf(label, sizeof label, "PaintRing %d x %d, %s (R = %d, %u px in %u runs, %u colour runs)", w, h,
                    k.name, g.radii.cursorOuter, static_cast<unsigned>(painted / k.variants),
                    static_cast<unsigned>(runCount / k.variants), static_cast<unsigned>(colourRunCount / k.variants));
      int paintCall = 0, floorCall = 0;
      double paint, floor;
      if (k.copied) {
        Compare(label, "PaintRing", [&] { k.paint(bitmap.view, base, paintCall++ % k.variants); },
                "copy of its stretches",
                [&] {
                  const uint16_t* from = packed.data();
                  for (const Run& run : runs[floorCall++ % k.variants]) {
                    std::memcpy(&bitmap.pixels[run.offset], from, run.bytes);
                    from += run.bytes / 2;
                  }
                },
                31, 24, &paint, &floor);
      } else {
        Compare(label, "PaintRing", [&] { k.paint(bitmap.view, base, paintCall++ % k.variants); },
                "memset of colour runs",
                [&] {
                  for (const Run& run : colourRuns[floorCall++ % k.variants]) {
                    std::memset(&bitmap.pixels[run.offset], 0x5A, run.bytes);
                  }
                },
                31, 24, &paint, &floor);
      }
      worst[kind] = std::max(worst[kind], paint / floor);
    }
  }
  std::printf("target: full build >= 10x faster than straightforward .. worst %.1fx  %s\n", worstBuildRatio,
              worstBuildRatio >= 10 ? "met" : "MISSED");
  std::printf("target: slot-only change <= 1/4 of a full build ....... worst %.2f  %s\n", worstSlotShare,
              worstSlotShare <= 0.25 ? "met" : "MISSED");
  for (int kind = 0; kind < KindCount; ++kind) {
    const double target = kinds[kind].copied ? CopiedTarget : PaintedTarget;
    std::printf("target (%s): PaintRing within %.1fx of its floor (%s), %-15s worst %.2fx  %s\n",
                which, target,
                kinds[kind].copied ? "a copy of its stretches" : "a memset a colour run", kinds[kind].name, worst[kind],
                worst[kind] <= target ? "met" : "MISSED");
  }
}
