// Sector geometry and the ring mask cache.
#include <cstring>

#include "overlay/overlay.h"
#include "tests/overlay/reference_ring_mask.h"
#include "tests/support/layers.h"
#include <gtest/gtest.h>

namespace {
struct Radii {
  int32_t inner, outer, cursorOuter, cursorInner, split;
};

const uint8_t* Mask(int32_t slot, const Radii& r) {
  return GetRingMask(Layers.painter, RingRadii{r.inner, r.outer, r.cursorOuter, r.cursorInner}, slot);
}

uint8_t CodeAt(const uint8_t* codes, int32_t R, int32_t dx, int32_t dy) {
  return codes[(dy + R + 1) * (2 * R + 3) + dx + R + 1];
}

// The painter's radii for a ring size and a width ratio.
Radii PainterRadii(int32_t ringSize, int32_t width, int32_t gameWidth) {
  RingPicture ring{};
  ring.ringSize = ringSize;
  RingGeometry g = ComputeRingGeometry(ring, width, 240, gameWidth, 240);
  return Radii{g.radii.inner, g.radii.outer, g.radii.cursorOuter, g.radii.cursorInner, SplitRadius(g.radii)};
}

bool SameAsReference(const uint8_t* codes, const Radii& r, int32_t slot) {
  std::vector<uint8_t> expected = ReferenceRingMask(r.inner, r.outer, r.cursorOuter, r.cursorInner, r.split, slot);
  return std::memcmp(codes, expected.data(), expected.size()) == 0;
}

const Radii Worked{16, 36, 41, 14, 26};  // the 320 x 240 ring of size 14
}  // namespace

class RingMaskTest : public testing::Test {
 protected:
  void SetUp() override { std::memset(&Layers.painter, 0, sizeof Layers.painter); }
};

TEST_F(RingMaskTest, SectorOfWorkedOffsets) {
  struct Case {
    int32_t dx, dy, sector, start, end;
  } cases[] = {
      {0, -10, 0, 2590, 2590}, {10, 0, 3, 2590, 2590}, {0, 10, 6, 2590, 2590}, {-10, 0, 9, 2590, 2590},
      {0, 0, 11, 0, 0},        {1, -1, 2, 0, 707},     {138, -37, 3, 0, -1 /* not checked */},
  };
  for (const Case& c : cases) {
    int32_t start = -5, end = -5;
    EXPECT_EQ(c.sector, SectorOf(c.dx, c.dy, &start, &end)) << c.dx << "," << c.dy;
    EXPECT_EQ(c.start, start) << c.dx << "," << c.dy;
    if (c.end >= 0) EXPECT_EQ(c.end, end) << c.dx << "," << c.dy;
  }
}

// The fast build carries a pixel's sector along its row; that is only exact
// because every offset but the centre passes exactly one sector's tests.
TEST_F(RingMaskTest, EveryOffsetButTheCentreHasExactlyOneSector) {
  for (int32_t dy = -MaxRingRadius - 1; dy <= MaxRingRadius + 1; ++dy) {
    for (int32_t dx = -MaxRingRadius - 1; dx <= MaxRingRadius + 1; ++dx) {
      if (dx == 0 && dy == 0) continue;
      int qualifying = 0;
      for (int32_t i = 0; i < 12; ++i) {
        int32_t n = (i + 1) % 12;
        int32_t start = EdgeCos[i] * dx + EdgeSin[i] * dy;
        int32_t end = -(EdgeCos[n] * dx + EdgeSin[n] * dy);
        qualifying += start >= 0 && end > 0;
      }
      ASSERT_EQ(1, qualifying) << dx << "," << dy;
    }
  }
}

TEST_F(RingMaskTest, WorkedRingHasInclusiveBoundsAndNubs) {
  const uint8_t* codes = Mask(0, Worked);
  const int32_t R = 41;
  EXPECT_TRUE(SameAsReference(codes, Worked, 0));
  // Straight below, left and right: the ordinary band reaches exactly 36.
  EXPECT_NE(0, CodeAt(codes, R, 0, 36) & MaskInside);
  EXPECT_EQ(0, CodeAt(codes, R, 0, 37));
  EXPECT_NE(0, CodeAt(codes, R, 36, 0) & MaskInside);
  EXPECT_NE(0, CodeAt(codes, R, -36, 0) & MaskInside);
  // Straight above lies the cursor's sector, reaching 41, with its rim there.
  EXPECT_EQ(MaskInside | MaskCursorEdge | MaskOuterHalf, CodeAt(codes, R, 0, -41)) << "sector 0, no divider";
  EXPECT_EQ(0, CodeAt(codes, R, 1, -41)) << "the nub is one pixel wide";
  // The cursor's sector starts at 14, the others at 16.
  EXPECT_NE(0, CodeAt(codes, R, 0, -14) & MaskInside);
  EXPECT_EQ(0, CodeAt(codes, R, 0, 15));
  EXPECT_NE(0, CodeAt(codes, R, 0, 16) & MaskInside);
  // The border of the raster is always empty.
  for (int32_t i = -R - 1; i <= R + 1; ++i) {
    EXPECT_EQ(0, CodeAt(codes, R, i, -R - 1));
    EXPECT_EQ(0, CodeAt(codes, R, -R - 1, i));
  }
}

TEST_F(RingMaskTest, FastBuildEqualsTheStraightforwardBuild) {
  // Every painter geometry from the smallest bitmap to the largest ring, and
  // a few hand-made ones with negative and zero inner radii.
  std::vector<Radii> geometries;
  for (int32_t size : {2, 6, 14, 20, 37}) {
    for (int32_t width : {64, 160, 320, 640, 1280, 1500}) {
      Radii r = PainterRadii(size, width, 320);
      if (r.cursorOuter <= MaxRingRadius) geometries.push_back(r);
    }
  }
  geometries.push_back(PainterRadii(173, 320, 320));  // R = 200 exactly
  geometries.push_back(Radii{0, 0, 0, -2, 0});
  geometries.push_back(Radii{0, 5, 9, -2, 2});
  geometries.push_back(Radii{3, 3, 3, 3, 3});
  geometries.push_back(Radii{0, 200, 200, 0, 100});
  int checked = 0;
  for (const Radii& r : geometries) {
    for (int32_t slot = 0; slot < 12; ++slot) {
      std::memset(&Layers.painter, 0, sizeof Layers.painter);
      ASSERT_TRUE(SameAsReference(Mask(slot, r), r, slot))
          << "R " << r.cursorOuter << " inner " << r.inner << " slot " << slot;
      ++checked;
    }
    // Slot changes in place, in a scrambled order, from the same entry.
    for (int32_t slot : {5, 0, 11, 6, 1, 7, 3, 3, 10}) {
      ASSERT_TRUE(SameAsReference(Mask(slot, r), r, slot)) << "slot change to " << slot << ", R " << r.cursorOuter;
    }
  }
  EXPECT_GE(checked, 12 * 20);
}

TEST_F(RingMaskTest, SameArgumentsTwiceBuildOnce) {
  uint8_t* codes = const_cast<uint8_t*>(Mask(3, Worked));
  codes[0] = 0xEE;  // a rebuild would restore the border's 0
  EXPECT_EQ(codes, Mask(3, Worked));
  EXPECT_EQ(0xEE, codes[0]);
  EXPECT_EQ(1u, RingBuilds(Layers.painter));
}

// The radii are the ring's one key: any radius changed is another ring,
// whose raster is right from its first request.
TEST_F(RingMaskTest, EveryRadiusIsPartOfTheKey) {
  const Radii changed[] = {{16, 35, 41, 14, 25}, {16, 36, 41, 12, 26}, {15, 36, 41, 14, 25}, {16, 36, 40, 14, 26}};
  Mask(3, Worked);
  uint32_t builds = RingBuilds(Layers.painter);
  for (const Radii& r : changed) {
    for (int32_t slot : {3, 8}) EXPECT_TRUE(SameAsReference(Mask(slot, r), r, slot)) << r.inner << " " << r.outer;
    EXPECT_EQ(++builds, RingBuilds(Layers.painter));
    std::memset(&Layers.painter, 0, sizeof Layers.painter);
    Mask(3, Worked);
    builds = RingBuilds(Layers.painter);
  }
}

TEST_F(RingMaskTest, TwoPlayersOnEqualRadiiShareOneRing) {
  const uint8_t* first = Mask(2, Worked);
  const uint8_t* second = Mask(9, Worked);
  EXPECT_EQ(first, second);
  EXPECT_TRUE(SameAsReference(second, Worked, 9));
  EXPECT_TRUE(SameAsReference(Mask(2, Worked), Worked, 2)) << "rebuilt on every alternation";
  EXPECT_EQ(1u, RingBuilds(Layers.painter));
}

// As many rings as a frame has bitmaps are kept; a fourth takes the place
// of the one asked for longest ago, and each raster stays right throughout.
TEST_F(RingMaskTest, AFourthRingReplacesTheOneUsedLongestAgo) {
  const Radii a{16, 36, 41, 14, 26}, b{8, 18, 20, 7, 13}, c{28, 68, 78, 24, 48}, d{40, 100, 110, 36, 70};
  for (const Radii* r : {&a, &b, &c}) EXPECT_TRUE(SameAsReference(Mask(0, *r), *r, 0));
  EXPECT_EQ(3u, RingBuilds(Layers.painter));
  EXPECT_TRUE(SameAsReference(Mask(5, a), a, 5));  // a used again: b is now the oldest
  EXPECT_EQ(3u, RingBuilds(Layers.painter));
  EXPECT_TRUE(SameAsReference(Mask(0, d), d, 0));
  EXPECT_EQ(4u, RingBuilds(Layers.painter));
  for (const Radii* r : {&a, &c, &d}) EXPECT_TRUE(SameAsReference(Mask(7, *r), *r, 7));
  EXPECT_EQ(4u, RingBuilds(Layers.painter)) << "a, c and d kept";
  EXPECT_TRUE(SameAsReference(Mask(7, b), b, 7));
  EXPECT_EQ(5u, RingBuilds(Layers.painter)) << "b was the one that went";
}
