// DrawNumber and FillRing, pixels asserted from the rules.
#include "overlay/overlay.h"
#include "tests/overlay/canvas.h"

#include <gtest/gtest.h>

namespace {
constexpr uint16_t Bg = 0x1234, Face = 0xFFFF, Shadow = 0x0000;

// The expected picture of a number: '#' face, 's' shadow, '.' background,
// for a block of text rows starting at (left, top).
void ExpectPicture(const Canvas& c, int32_t left, int32_t top, std::initializer_list<const char*> rows) {
  int32_t y = top;
  for (const char* row : rows) {
    for (int32_t x = 0; row[x]; ++x) {
      uint16_t expected = row[x] == '#' ? Face : row[x] == 's' ? Shadow : Bg;
      EXPECT_EQ(expected, c.At(left + x, y)) << "pixel " << left + x << "," << y;
    }
    ++y;
  }
}
}  // namespace

TEST(DrawNumber, SevenAtScaleOne) {
  Canvas c(32, 32, Bg);
  DrawNumber(c.view, 10, 10, 7, 1, Face);
  // face top-left (9, 8); shadow one right and down; faces win where they meet.
  ExpectPicture(c, 8, 7, {".....",
                          ".###.",
                          "..s#s",
                          "..#.s",
                          "..#s.",
                          "..#s.",
                          "...s."});
}

TEST(DrawNumber, BoxesAndCellSizes) {
  struct Case {
    int32_t number, scale, boxWidth, boxHeight, left, top;
  } cases[] = {
      {42, 2, 14, 10, 50 - 7, 50 - 5},
      {12, 3, 21, 15, 50 - 10, 50 - 7},
      {105, 1, 11, 5, 50 - 5, 50 - 2},
  };
  for (const Case& c : cases) {
    Canvas canvas(100, 100, Bg);
    DrawNumber(canvas.view, 50, 50, c.number, c.scale, Face);
    int32_t minX = 100, maxX = -1, minY = 100, maxY = -1;
    for (int32_t y = 0; y < 100; ++y) {
      for (int32_t x = 0; x < 100; ++x) {
        if (canvas.At(x, y) != Face) continue;
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
    }
    EXPECT_EQ(c.left, minX) << c.number;
    EXPECT_EQ(c.top, minY) << c.number;
    EXPECT_EQ(c.boxWidth, maxX - minX + 1) << c.number;
    EXPECT_EQ(c.boxHeight, maxY - minY + 1) << c.number;
  }
  // 42 at scale 2: the second digit starts 8 pixels after the first (both have a lit top-left cell? '4' does, '2' does).
  Canvas canvas(100, 100, Bg);
  DrawNumber(canvas.view, 50, 50, 42, 2, Face);
  EXPECT_EQ(Face, canvas.At(43, 45));
  EXPECT_EQ(Face, canvas.At(51, 45));
  EXPECT_EQ(Bg, canvas.At(49, 45)) << "the gap between the digits";
}

TEST(DrawNumber, DigitsShown) {
  struct Case {
    int32_t number;
    std::vector<int> digits;
  } cases[] = {{0, {0}}, {9, {9}}, {100, {1, 0, 0}}, {1000, {0, 0, 0}}, {1234, {2, 3, 4}}, {96, {9, 6}}};
  for (const Case& c : cases) {
    Canvas canvas(64, 16, Bg);
    DrawNumber(canvas.view, 30, 8, c.number, 1, Face);
    int n = static_cast<int>(c.digits.size());
    int32_t left = 30 - (4 * n - 1) / 2, top = 8 - 2;
    for (int k = 0; k < n; ++k) {
      for (int r = 0; r < 5; ++r) {
        for (int col = 0; col < 3; ++col) {
          bool lit = (DigitGlyphs[c.digits[k]] >> (14 - (3 * r + col))) & 1;
          if (lit) EXPECT_EQ(Face, canvas.At(left + 4 * k + col, top + r)) << c.number << " digit " << k;
        }
      }
    }
  }
}

TEST(DrawNumber, ClipsPixelByPixel) {
  Canvas whole(40, 40, Bg), clipped(40, 40, Bg);
  DrawNumber(whole.view, 20, 20, 88, 3, Face);
  // The same number drawn 20 pixels up and left must match the visible part.
  DrawNumber(clipped.view, 0, 0, 88, 3, Face);
  for (int32_t y = 0; y < 20; ++y) {
    for (int32_t x = 0; x < 20; ++x) EXPECT_EQ(whole.At(x + 20, y + 20), clipped.At(x, y)) << x << "," << y;
  }
  Canvas c(64, 64, Bg);
  DrawNumber(c.view, INT32_MAX, INT32_MIN, 5, 3, Face);
  DrawNumber(c.view, 10, 10, 5, 0, Face);
  DrawNumber(c.view, 10, 10, -5, 2, Face);
  DrawNumber(c.view, 0, 0, 5, INT32_MAX, Face);
  EXPECT_EQ(0, c.Count(Bg)) << "cell (2, 1) of a giant 5 covers the view; the other calls drew nothing";
}

TEST(FillRing, PixelsWhoseDistanceLiesInTheBand) {
  struct Case {
    int32_t cx, cy, outer, inner;
  } cases[] = {{20, 20, 0, 0}, {20, 20, 5, 3}, {20, 20, 5, -3}, {0, 0, 6, 0}, {39, 5, 10, 8}, {20, 20, -1, 0}, {20, 20, 3, 4},
               {20, 20, 100, 0}};
  for (const Case& k : cases) {
    Canvas c(40, 40, Bg);
    FillRing(c.view, k.cx, k.cy, k.outer, k.inner, 0xABCD);
    for (int32_t y = 0; y < 40; ++y) {
      for (int32_t x = 0; x < 40; ++x) {
        int64_t d2 = int64_t(x - k.cx) * (x - k.cx) + int64_t(y - k.cy) * (y - k.cy);
        bool in = k.outer >= 0 && d2 >= int64_t(k.inner) * k.inner && d2 <= int64_t(k.outer) * k.outer;
        ASSERT_EQ(in ? 0xABCD : Bg, c.At(x, y)) << x << "," << y << " ring " << k.outer << "/" << k.inner;
      }
    }
  }
  Canvas c(40, 40, Bg);
  FillRing(c.view, 20, 20, 5, 3, 0xABCD);
  EXPECT_EQ(0xABCD, c.At(25, 20)) << "distance exactly 5 is inside";
  EXPECT_EQ(Bg, c.At(22, 22)) << "distance^2 8 is inside the hole";
  FillRing(c.view, INT32_MIN, INT32_MAX, INT32_MAX, 0, 0x1111);
  FillRing(c.view, 5, 5, INT32_MAX, INT32_MAX - 1, 0x2222);
}

namespace {
// The columns of row y that `spans` name, as marks; false where they name a
// column outside the canvas.
std::vector<int> Marked(int32_t width, const int32_t (*spans)[2], int32_t count) {
  std::vector<int> marks(size_t(width), 0);
  for (int32_t k = 0; k < count; ++k) {
    for (int32_t x = spans[k][0]; x <= spans[k][1]; ++x) {
      if (x >= 0 && x < width) marks[size_t(x)] = 1;
    }
  }
  return marks;
}
std::vector<int> Painted(const Canvas& c, int32_t y, uint16_t background) {
  std::vector<int> marks(size_t(c.width), 0);
  for (int32_t x = 0; x < c.width; ++x) marks[size_t(x)] = c.At(x, y) != background;
  return marks;
}
}  // namespace

// The painter keeps a new picture by copying, from the bitmap it was just
// painted into, the columns each drawing step names for a row: they must be
// exactly the pixels that step paints, no more (a pixel of the bitmap kept)
// and no fewer.
TEST(DrawNumber, RowSpansAreThePixelsItPaints) {
  for (int32_t number : {0, 1, 7, 10, 11, 48, 96, 100, 808, 1234}) {
    for (int32_t scale : {1, 2, 3, 5}) {
      Canvas c(80, 40, 0x1234);
      DrawNumber(c.view, 30, 17, number, scale, 0xFFFF);
      for (int32_t y = 0; y < c.height; ++y) {
        int32_t spans[32][2];
        const int32_t count = NumberSpansInRow(30, 17, number, scale, y, spans, 32);
        ASSERT_GE(count, 0);
        EXPECT_EQ(Painted(c, y, 0x1234), Marked(c.width, spans, count))
            << "number " << number << ", scale " << scale << ", row " << y;
      }
    }
  }
  int32_t spans[2][2];
  EXPECT_EQ(-1, NumberSpansInRow(30, 17, 88, 2, 17, spans, 2)) << "more cells than room";
  EXPECT_EQ(0, NumberSpansInRow(30, 17, 5, 0, 17, spans, 2)) << "scale 0 paints nothing";
}

TEST(FillRing, RowSpansAreThePixelsItPaints) {
  const struct {
    int32_t outer, inner;
  } rings[] = {{0, 0}, {1, 0}, {5, 0}, {13, 12}, {13, 11}, {20, 3}, {7, 7}, {6, 7}, {-1, 0}, {9, -4}};
  for (const auto& r : rings) {
    Canvas c(50, 50, 0x1234);
    FillRing(c.view, 25, 24, r.outer, r.inner, 0xFFFF);
    for (int32_t y = 0; y < c.height; ++y) {
      int32_t spans[2][2];
      const int32_t count = RingSpansInRow(25, 24, r.outer, r.inner, y, spans);
      EXPECT_EQ(Painted(c, y, 0x1234), Marked(c.width, spans, count))
          << "outer " << r.outer << ", inner " << r.inner << ", row " << y;
    }
  }
}
