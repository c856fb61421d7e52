// The overlay painter: worked geometries, colours, dots, clipping, and golden
// images of whole rings.
#include <cstring>

#include "overlay/overlay.h"
#include "palettes/palettes.h"
#include "tests/overlay/canvas.h"
#include "tests/overlay/reference_painter.h"
#include "tests/support/layers.h"
#include <gtest/gtest.h>

namespace {
constexpr uint16_t Bg = 0x1234;

// A ring as a test sets it up: the picture, and the swatches its page's
// colours are taken from whenever it is painted (none: the default colours).
struct TestRing : RingPicture {
  const uint32_t (*swatches)[2] = nullptr;
};

TestRing Ring(int32_t x, int32_t y, int32_t size) {
  TestRing s{};
  s.ringX = x;
  s.ringY = y;
  s.ringSize = size;
  s.pageCount = 1;
  s.selectableMask = 0xfff;
  return s;
}

RingPicture As(const TestRing& s, int32_t player) {
  RingPicture ring = s;
  ring.player = player;
  SetRingColours(ring, s.swatches);
  return ring;
}

// Swatches that differ per palette: inner half and outer half of palette k.
uint32_t Swatches[96][2];
void MakeSwatches() {
  for (int k = 0; k < 96; ++k) {
    Swatches[k][0] = Rgb565(static_cast<uint8_t>(40 + 2 * k), static_cast<uint8_t>(255 - 2 * k), 90);
    Swatches[k][1] = Rgb565(static_cast<uint8_t>(255 - k), 60, static_cast<uint8_t>(2 * k));
  }
}
void GiveSwatches(TestRing& s) { s.swatches = Swatches; }
}  // namespace

class PainterTest : public testing::Test {
 protected:
  void SetUp() override {
    std::memset(&Layers.painter, 0, sizeof Layers.painter);
    MakeSwatches();
  }
  // The pixels of a `width` x `height` bitmap where the painter, with
  // whatever it keeps from the paints before, differs from painting afresh.
  // Each paint goes over a background of its own, so that a kept picture
  // holding a pixel of the bitmap it was taken from shows.
  static int DifferingFromAfresh(int32_t width, int32_t height, const RingPicture& ring) {
    static const uint16_t backgrounds[3] = {0x18C3, 0x0841, 0x5AEB};
    static int paints = 0;
    const uint16_t background = backgrounds[paints++ % 3];
    Canvas painted(width, height, background), expected(width, height, background);
    PaintRing(Layers.painter, painted.view, ring, 320, 240);
    ReferencePaint(expected.view, ring, 320, 240);
    int differing = 0;
    for (size_t i = 0; i < painted.pixels.size(); ++i) differing += painted.pixels[i] != expected.pixels[i];
    return differing;
  }
};

TEST_F(PainterTest, Geometry) {
  struct Case {
    int32_t width, height, ringSize, gameWidth, gameHeight;
    int64_t cx, cy;
    int32_t inner, outer, cursorOuter, cursorInner, split, scale;
    const char* why;
  } cases[] = {
      {320, 240, 14, 320, 240, 160, 120, 16, 36, 41, 14, 26, 2, "the game screen itself"},
      {640, 480, 12, 320, 240, 320, 240, 28, 68, 78, 24, 48, 3, "double size: scale 40 / 7 lowered to 3"},
      {160, 120, 14, 320, 240, 80, 60, 8, 18, 20, 7, 13, 1, "half size"},
      {320, 240, 2, 320, 240, 160, 120, 8, 28, 33, 6, 18, 2, "ring size 2 counts as 6"},
      {320, 240, 14, 20, 0, 160, 120, 16, 36, 41, 14, 26, 2, "game width 20 and height 0 count as 320 x 240"},
      {320, 240, 14, 5000, 4097, 160, 120, 16, 36, 41, 14, 26, 2, "5000 and 4097 too"},
      {64, 64, 6, 4096, 4096, 2, 1, 0, 0, 0, -2, 0, 1, "tiny: the cursor's inner radius goes negative"},
  };
  for (const Case& c : cases) {
    RingGeometry g = ComputeRingGeometry(Ring(160, 120, c.ringSize), c.width, c.height, c.gameWidth, c.gameHeight);
    EXPECT_EQ(c.cx, g.centerX) << c.why;
    EXPECT_EQ(c.cy, g.centerY) << c.why;
    EXPECT_EQ(c.inner, g.radii.inner) << c.why;
    EXPECT_EQ(c.outer, g.radii.outer) << c.why;
    EXPECT_EQ(c.cursorOuter, g.radii.cursorOuter) << c.why;
    EXPECT_EQ(c.cursorInner, g.radii.cursorInner) << c.why;
    EXPECT_EQ(c.split, SplitRadius(g.radii)) << c.why;
    EXPECT_EQ(c.scale, g.digitScale) << c.why;
  }
}

// Positions near and past the point where the products need 64 bits, on
// both sides of zero: the quotients are the exact ones, truncated toward zero.
TEST_F(PainterTest, GeometryOfFarPositionsIsExact) {
  const int32_t positions[] = {0, 1, -1, 262143, -262143, 262144, -262144, 524287, 1048575, -1048575, 1 << 30, -(1 << 30), INT32_MAX, INT32_MIN};
  const int32_t sides[][2] = {{4096, 4096}, {4096, 64}, {64, 4096}, {640, 480}, {4097, 480}};
  for (const auto& side : sides) {
    for (int32_t p : positions) {
      TestRing r = Ring(p, p / -2, 14);
      const RingGeometry g = ComputeRingGeometry(r, side[0], side[1], 64, 64);
      EXPECT_EQ(int64_t(p) * side[0] / 64, g.centerX) << p << " at " << side[0];
      EXPECT_EQ(int64_t(p / -2) * side[1] / 64, g.centerY) << p << " at " << side[1];
    }
    for (int32_t size : {262143, 262144, 1048575, 1 << 24}) {
      const RingGeometry g = ComputeRingGeometry(Ring(10, 10, size), side[0], side[1], 64, 64);
      const int64_t inner = (int64_t(size) + 2) * side[0] / 64, cursorOuter = (int64_t(size) + 27) * side[0] / 64;
      EXPECT_EQ(inner > INT32_MAX ? INT32_MAX : inner, g.radii.inner) << size;
      EXPECT_EQ(cursorOuter > INT32_MAX ? INT32_MAX : cursorOuter, g.radii.cursorOuter) << size;
      EXPECT_EQ(0, g.drawable) << size;
    }
  }
}

TEST_F(PainterTest, WorkedRingOnTheGameScreen) {
  Canvas c(320, 240, Bg);
  TestRing s = Ring(160, 120, 14);
  s.pageCount = 3;
  s.page = 1;
  s.slot = 3;
  PaintRing(Layers.painter, c.view, As(s, 0), 320, 240);
  // Dots at y = 120 + 41 + 7 = 168, x = 153, 160, 167; the current one radius 3.
  EXPECT_EQ(0x7BEF, c.At(153, 168));
  EXPECT_EQ(0x7BEF, c.At(155, 168)) << "radius 2";
  EXPECT_EQ(Bg, c.At(156, 168));
  EXPECT_EQ(0xFFFF, c.At(163, 168)) << "current page: radius 3";
  EXPECT_EQ(0x7BEF, c.At(167, 168));
  // Player 0's inner ring: radii 14 and 15 in red, 13 and 16 not.
  EXPECT_EQ(0xF800, c.At(160, 120 + 14));
  EXPECT_EQ(0xF800, c.At(160 - 15, 120));
  EXPECT_EQ(Bg, c.At(160, 120 + 13));
  EXPECT_NE(0xF800, c.At(160, 120 + 16));
  // Slot 3 is the cursor: its sector reaches 41 at three o'clock with a white rim.
  EXPECT_EQ(0xFFFF, c.At(160 + 41, 120));
  EXPECT_EQ(Bg, c.At(160 + 37, 120 - 20)) << "outside every band";
  // Default colours, one per sector: slot 6's inner and outer half alike.
  EXPECT_EQ(DefaultSlotColour(6), c.At(160, 120 + 20));
  EXPECT_EQ(DefaultSlotColour(6), c.At(160, 120 + 33));
}

TEST_F(PainterTest, DefaultColours) {
  const uint16_t expected[12] = {0x3E4B, 0x4DEC, 0x5DAE, 0x6D4F, 0x7D11, 0x84B2, 0x9474, 0xA415, 0xB3D7, 0xC378, 0xD33A, 0xE2DB};
  for (int j = 0; j < 12; ++j) EXPECT_EQ(expected[j], DefaultSlotColour(j)) << j;
}

TEST_F(PainterTest, SwatchesOfTheCurrentPage) {
  Canvas c(320, 240, Bg);
  TestRing s = Ring(160, 120, 14);
  GiveSwatches(s);
  s.pageCount = 8;
  s.page = 7;
  PaintRing(Layers.painter, c.view, As(s, 1), 320, 240);
  // Slot 6 (straight down) on page 7 is palette 90: inner half at 20, outer at 33.
  EXPECT_EQ(Swatches[90][0], c.At(160, 120 + 20));
  EXPECT_EQ(Swatches[90][1], c.At(160, 120 + 33));
  EXPECT_EQ(0x001F, c.At(160, 120 + 14)) << "player 1's inner ring is blue";
}

TEST_F(PainterTest, UnselectableSlotsAreDarkAndTheCursorStillRimmed) {
  Canvas c(320, 240, Bg);
  TestRing s = Ring(160, 120, 14);
  GiveSwatches(s);
  s.selectableMask = 0xfff & ~(1u << 6);
  s.slot = 6;
  PaintRing(Layers.painter, c.view, As(s, 0), 320, 240);
  EXPECT_EQ(0x2104, c.At(160 + 1, 120 + 20));
  EXPECT_EQ(0x2104, c.At(160 + 1, 120 + 38)) << "enlarged to 41";
  EXPECT_EQ(0xFFFF, c.At(160, 120 + 41)) << "rim";
  // Its number 7 is dim, the others white: 7's top row at (160 - 1 .. 160 + 1, 120 + 26 - 5).
  EXPECT_EQ(0x7BEF, c.At(160, 120 + 26 - 5));
  EXPECT_EQ(0xFFFF, c.At(160 - 1, 120 - 26 - 5)) << "number 1 at twelve o'clock";
}

TEST_F(PainterTest, TwoPageDotsTruncateTowardZero) {
  Canvas c(320, 240, Bg);
  TestRing s = Ring(160, 120, 14);
  s.pageCount = 2;
  PaintRing(Layers.painter, c.view, As(s, 0), 320, 240);
  EXPECT_EQ(0xFFFF, c.At(157, 168)) << "dot 0 at centre - 3";
  EXPECT_EQ(0x7BEF, c.At(163, 168)) << "dot 1 at centre + 3";
  EXPECT_EQ(0xFFFF, c.At(154, 168)) << "radius 3 reaches 154 from 157";
  EXPECT_EQ(Bg, c.At(153, 168)) << "a dot at centre - 4 would reach it";
}

TEST_F(PainterTest, TooLargeOrFarAwayRingsPaintNothing) {
  struct Case {
    int32_t width, ringX, ringY, ringSize;
    const char* why;
  } cases[] = {
      {1600, 160, 120, 14, "five times the game width: cursor radius 205"},
      {320, INT32_MAX, INT32_MAX, 14, "a recorded position at the 32-bit limit"},
      {320, INT32_MIN, 120, 14, "and at the other end"},
      {320, 160, 120, INT32_MAX, "a huge ring size"},
  };
  for (const Case& k : cases) {
    Canvas c(k.width, 240, Bg);
    PaintRing(Layers.painter, c.view, Ring(k.ringX, k.ringY, k.ringSize), 320, 240);
    EXPECT_EQ(k.width * 240, c.Count(Bg)) << k.why;
  }
}

TEST_F(PainterTest, ClippedAtACorner) {
  Canvas whole(400, 400, Bg), corner(100, 100, Bg);
  TestRing s = Ring(200, 200, 14);
  s.pageCount = 4;
  PaintRing(Layers.painter, whole.view, As(s, 0), 400, 400);
  s.ringX = 5;
  s.ringY = 5;
  PaintRing(Layers.painter, corner.view, As(s, 0), 100, 100);
  for (int32_t y = 0; y < 100; ++y) {
    for (int32_t x = 0; x < 100; ++x) ASSERT_EQ(whole.At(x + 195, y + 195), corner.At(x, y)) << x << "," << y;
  }
}

TEST_F(PainterTest, GoldenImages) {
  struct Case {
    const char* name;
    int32_t width, height;
    void (*paint)(const SurfaceView&);
  } cases[] = {
      {"p0_320x240_default_page1of1", 320, 240,
       [](const SurfaceView& v) {
         TestRing s = Ring(160, 120, 14);
         s.slot = 2;
         PaintRing(Layers.painter, v, As(s, 0), 320, 240);
       }},
      {"p1_320x240_swatches_page4of8", 320, 240,
       [](const SurfaceView& v) {
         TestRing s = Ring(100, 90, 16);
         GiveSwatches(s);
         s.pageCount = 8, s.page = 3, s.slot = 9;
         s.selectableMask = 0xfbf & 0xf3f;  // available and free
         PaintRing(Layers.painter, v, As(s, 1), 320, 240);
       }},
      {"p0_640x480_swatches_page1of3", 640, 480,
       [](const SurfaceView& v) {
         TestRing s = Ring(160, 120, 12);
         GiveSwatches(s);
         s.pageCount = 3, s.slot = 11;
         PaintRing(Layers.painter, v, As(s, 0), 320, 240);
       }},
      {"p1_640x480_cursor_on_taken_page2of2", 640, 480,
       [](const SurfaceView& v) {
         TestRing s = Ring(200, 100, 20);
         GiveSwatches(s);
         s.pageCount = 2, s.page = 1, s.slot = 4;
         s.selectableMask = 0xfff & ~(1u << 4);
         PaintRing(Layers.painter, v, As(s, 1), 320, 240);
       }},
      {"both_players_320x240", 320, 240,
       [](const SurfaceView& v) {
         TestRing a = Ring(120, 120, 14), b = Ring(180, 130, 14);
         a.slot = 1, b.slot = 7;
         b.pageCount = 5, b.page = 2;
         GiveSwatches(b);
         PaintRing(Layers.painter, v, As(a, 0), 320, 240);
         PaintRing(Layers.painter, v, As(b, 1), 320, 240);
       }},
  };
  for (const Case& k : cases) {
    Canvas c(k.width, k.height, 0x18C3);
    k.paint(c.view);
    std::string mismatch = CompareWithGolden(c, k.name);
    EXPECT_EQ("", mismatch);
  }
}

// The painter keeps each player's ring as a picture between frames; whatever
// changes between two paints, the result must be what painting afresh gives.
TEST_F(PainterTest, RepaintsMatchTheStraightforwardPainterThroughEveryChange) {
  struct Step {
    const char* what;
    void (*change)(TestRing&, int32_t&, int32_t&, int32_t&);
  } steps[] = {
      {"open", [](TestRing&, int32_t&, int32_t&, int32_t&) {}},
      {"cursor moves", [](TestRing& s, int32_t&, int32_t&, int32_t&) { s.slot = 5; }},
      {"page turns", [](TestRing& s, int32_t&, int32_t&, int32_t&) { s.page = 3; }},
      {"palette taken", [](TestRing& s, int32_t&, int32_t&, int32_t&) { s.selectableMask &= ~0x21u; }},
      {"swatches arrive", [](TestRing& s, int32_t&, int32_t&, int32_t&) { GiveSwatches(s); }},
      {"one swatch changes", [](TestRing& s, int32_t&, int32_t&, int32_t&) { Swatches[3 * 12 + 7][1] = 0x1234; }},
      {"ring moves", [](TestRing& s, int32_t&, int32_t&, int32_t&) { s.ringX = 40, s.ringY = 200; }},
      {"ring grows", [](TestRing& s, int32_t&, int32_t&, int32_t&) { s.ringSize = 20; }},
      {"bitmap doubles", [](TestRing&, int32_t& w, int32_t& h, int32_t&) { w = 640, h = 480; }},
      {"other player", [](TestRing&, int32_t&, int32_t&, int32_t& p) { p = 1; }},
      {"one page", [](TestRing& s, int32_t&, int32_t&, int32_t&) { s.pageCount = 1, s.page = 0; }},
      {"tall bitmap: dots close to the ring",
       [](TestRing& s, int32_t& w, int32_t& h, int32_t&) { w = 160, h = 120, s.pageCount = 8, s.ringSize = 6; }},
      {"tiny bitmap", [](TestRing& s, int32_t& w, int32_t& h, int32_t&) { w = 64, h = 64, s.ringSize = 30; }},
  };
  // Both ways of copying a kept picture: sixteen bytes at a time in the
  // painter's own loop, and the C library's copy.
  for (int32_t wide : {1, 0}) {
    std::memset(&Layers.painter, 0, sizeof Layers.painter);
    SetWideMoves(Layers.painter, wide);
    TestRing s = Ring(160, 120, 14);
    s.pageCount = 6;
    int32_t w = 320, h = 240, player = 0;
    for (const Step& step : steps) {
      step.change(s, w, h, player);
      // Three times, each into a bitmap of its own over a background of its
      // own: a new picture is painted straight, the second paint keeps it
      // (from the bitmap it paints, or composed), the third copies it.
      const uint16_t backgrounds[3] = {0x18C3, 0x0841, 0x5AEB};
      for (int paint = 0; paint < 3; ++paint) {
        Canvas expected(w, h, backgrounds[paint]);
        ReferencePaint(expected.view, As(s, player), 320, 240);
        Canvas painted(w, h, backgrounds[paint]);
        PaintRing(Layers.painter, painted.view, As(s, player), 320, 240);
        int differing = 0;
        for (size_t i = 0; i < painted.pixels.size(); ++i) differing += painted.pixels[i] != expected.pixels[i];
        EXPECT_EQ(0, differing) << step.what << ", paint " << paint + 1 << (wide ? ", wide moves" : "");
      }
    }
  }
}

// The painter keeps the runs of the cursor's sector for every slot the
// cursor has been on: a cursor coming back, the other way round and on
// another page, at two sizes in turn, must still paint what painting afresh
// gives.
TEST_F(PainterTest, TheCursorComingBackToEverySlot) {
  TestRing s = Ring(160, 120, 14);
  GiveSwatches(s);
  s.pageCount = 3;
  for (int step = 0; step < 3 * SlotsPerPage; ++step) {
    s.slot = step < SlotsPerPage ? step : step < 2 * SlotsPerPage ? 2 * SlotsPerPage - 1 - step : (5 * step) % 12;
    s.page = step / SlotsPerPage;
    for (int32_t scale : {1, 2}) {
      EXPECT_EQ(0, DifferingFromAfresh(320 * scale, 240 * scale, As(s, step % 2)))
          << "step " << step << ", slot " << s.slot << ", page " << s.page << ", scale " << scale;
    }
  }
}

// The host may paint one ring into bitmaps of different sizes in one frame;
// each size keeps its own rasters, and every paint is as painting afresh.
TEST_F(PainterTest, BitmapsOfDifferentSizesAlternate) {
  TestRing s = Ring(160, 120, 14);
  s.pageCount = 4, s.page = 1, s.slot = 7;
  GiveSwatches(s);
  const int32_t sizes[][2] = {{320, 240}, {640, 480}, {400, 300}, {1280, 960}};
  for (int frame = 0; frame < 3; ++frame) {
    if (frame == 2) s.slot = 2;
    for (const auto& size : sizes) {
      EXPECT_EQ(0, DifferingFromAfresh(size[0], size[1], As(s, 0))) << size[0] << " x " << size[1] << ", frame " << frame;
    }
  }
}

// Bitmaps whose sizes differ in their height alone, then in their width
// alone: a finished picture is reused only where it is the picture that
// size paints, each paint compared with the straightforward painter.
TEST_F(PainterTest, BitmapsDifferingInOneSideOnly) {
  TestRing s = Ring(160, 120, 14);
  s.pageCount = 3, s.page = 2, s.slot = 5;
  GiveSwatches(s);
  const int32_t sizes[][2] = {{640, 480}, {640, 400}, {640, 960}, {512, 960}, {1280, 960}, {1280, 480}};
  for (int round = 0; round < 2; ++round) {
    for (const auto& size : sizes) {
      EXPECT_EQ(0, DifferingFromAfresh(size[0], size[1], As(s, 1))) << size[0] << " x " << size[1] << ", round " << round;
    }
  }
}

// More finished pictures than the painter has room for: both players'
// rings in three bitmap sizes, two of them large, one ring changing now and
// then, so that pictures give way and the rest move down in the pool.
// Every paint is as painting afresh.
TEST_F(PainterTest, LargePicturesTakeTurnsInThePool) {
  TestRing a = Ring(100, 120, 14), b = Ring(220, 120, 14);
  a.slot = 5, b.slot = 9;
  GiveSwatches(b);
  b.pageCount = 3;
  const int32_t sizes[][2] = {{1280, 960}, {320, 240}, {1024, 768}};
  for (int frame = 0; frame < 8; ++frame) {
    b.page = frame / 3 % 3;
    for (const auto& size : sizes) {
      Canvas painted(size[0], size[1], 0x18C3), expected(size[0], size[1], 0x18C3);
      for (int player = 0; player < 2; ++player) {
        PaintRing(Layers.painter, painted.view, As(player == 0 ? a : b, player), 320, 240);
        ReferencePaint(expected.view, As(player == 0 ? a : b, player), 320, 240);
      }
      int differing = 0;
      for (size_t i = 0; i < painted.pixels.size(); ++i) differing += painted.pixels[i] != expected.pixels[i];
      ASSERT_EQ(0, differing) << size[0] << " x " << size[1] << ", frame " << frame;
    }
  }
}

TEST_F(PainterTest, BothPlayersOnEqualRadiiAlternate) {
  TestRing a = Ring(100, 120, 14), b = Ring(220, 120, 14);
  a.slot = 2, b.slot = 9;
  GiveSwatches(b);
  b.pageCount = 3, b.page = 1;
  Canvas painted(320, 240, 0x18C3), expected(320, 240, 0x18C3);
  for (int frame = 0; frame < 3; ++frame) {
    PaintRing(Layers.painter, painted.view, As(a, 0), 320, 240);
    PaintRing(Layers.painter, painted.view, As(b, 1), 320, 240);
    a.slot = (a.slot + 1) % 12;
  }
  a.slot = (a.slot + 11) % 12;
  ReferencePaint(expected.view, As(a, 0), 320, 240);
  ReferencePaint(expected.view, As(b, 1), 320, 240);
  // The first frames left other cursor sectors behind on the canvas; compare
  // only what the last frame's rings cover.
  Canvas last(320, 240, 0x18C3);
  PaintRing(Layers.painter, last.view, As(a, 0), 320, 240);
  PaintRing(Layers.painter, last.view, As(b, 1), 320, 240);
  for (size_t i = 0; i < last.pixels.size(); ++i) ASSERT_EQ(expected.pixels[i], last.pixels[i]) << i;
}

// A ring the bitmap shows nothing of, asked for again, keeps nothing: the
// pictures kept after it still take turns in the pool (a kept picture of no
// runs once held the pool's compaction in a loop for ever).
TEST_F(PainterTest, ARingOutOfSightKeepsNothing) {
  TestRing away = Ring(-150, 120, 14);
  for (int paint = 0; paint < 2; ++paint) EXPECT_EQ(0, DifferingFromAfresh(320, 240, As(away, 0)));
  TestRing s = Ring(160, 120, 14);
  GiveSwatches(s);
  s.pageCount = 8;
  for (int page = 0; page < 8; ++page) {
    s.page = page;
    for (int paint = 0; paint < 2; ++paint) {
      EXPECT_EQ(0, DifferingFromAfresh(1280, 960, As(s, 1))) << "page " << page << ", paint " << paint + 1;
    }
    // Asked for again, so that it is never the picture to give way.
    EXPECT_EQ(0, DifferingFromAfresh(320, 240, As(away, 0))) << "page " << page;
  }
}
