// Names in any script are drawn legibly: each character past ASCII in the
// glyph the 16-pixel font gives it, as its own .hex file spells the rows
// (copied here from Debian's unifont.hex, not read through our tables).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/pictures/pictures.h"

namespace {

struct Canvas {
  int32_t width = 64, height = 40;
  std::vector<uint16_t> pixels = std::vector<uint16_t>(size_t(64) * 40, 0);
  bool Lit(int32_t x, int32_t y) const { return pixels[size_t(y) * width + x] != 0; }
};

uint8_t HexByte(const std::string& hex, size_t at) { return static_cast<uint8_t>(std::stoul(hex.substr(at, 2), nullptr, 16)); }

TEST(Letters, EachScriptIsDrawnInItsGlyph) {
  const struct {
    const char* script;
    const char* utf8;
    const char* rows;  // the .hex file's rows, top first
  } cases[] = {
      {"Latin", "\xC3\xA9", "00000C3000003C42427E4040423C0000"},
      {"Greek", "\xCE\xA9", "000000003E4141414141221414770000"},
      {"Cyrillic", "\xD0\x96", "0000000049492A2A1C1C2A2A49490000"},
      {"Thai", "\xE0\xB8\x81", "0000000000003C426222222222220000"},
      {"CJK", "\xE7\x90\xB4", "0000FEFE101010107C7C10101010FEFE010006C01A30E10E1FE0004000800100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const std::string rows = c.rows;
    const int32_t glyphWidth = rows.size() == 64 ? 16 : 8;
    EXPECT_EQ(glyphWidth, NameWidth(c.utf8, 2)) << "one small-font cell of 8 pixels for each 8 of the glyph";
    Canvas canvas;
    // At scale 2 the small font's line is 10 pixels: the glyph's 16 rows
    // stand 3 above it.
    PutName(canvas.pixels.data(), canvas.width, canvas.height, 4, 10, c.utf8, 2, 0xFFFF);
    for (int32_t r = 0; r < 16; ++r) {
      for (int32_t col = 0; col < glyphWidth; ++col) {
        const uint8_t bits = HexByte(rows, size_t(2 * (r * (glyphWidth / 8) + col / 8)));
        EXPECT_EQ((bits & (0x80 >> (col % 8))) != 0, canvas.Lit(4 + col, 7 + r)) << "row " << r << ", column " << col;
      }
    }
  }
}

TEST(Letters, NamesMixScriptsCellByCell) {
  // "a" one cell, the CJK letter two, "b" one more: b starts 24 pixels on.
  EXPECT_EQ(32, NameWidth("a\xE7\x90\xB4" "b", 2));
  Canvas alone, mixed;
  PutName(alone.pixels.data(), alone.width, alone.height, 24, 10, "b", 2, 0xFFFF);
  PutName(mixed.pixels.data(), mixed.width, mixed.height, 0, 10, "a\xE7\x90\xB4" "b", 2, 0xFFFF);
  for (int32_t y = 0; y < alone.height; ++y) {
    for (int32_t x = 24; x < 32; ++x) EXPECT_EQ(alone.Lit(x, y), mixed.Lit(x, y)) << x << "," << y;
  }
  // A byte that starts no character is one cell, not a letter swallowed.
  EXPECT_EQ(3 * 8, NameWidth("x\xFFy", 2));
}

}  // namespace

namespace {

// Marks beside a figure never cover what must stay clear, the legend below
// them, or each other, however they were first placed.
TEST(KeepApart, MarksLeaveTheDotsTheLegendAndEachOtherClear) {
  const Box dots{300, 350, 40, 12};
  std::vector<Box> boxes = {
      {310, 352, 11, 11},  // a square on the dots
      {300, 362, 40, 18},  // a tag over the legend's top and the dots
      {298, 355, 40, 18},  // another on the one before it
      {100, 100, 20, 18},  // one far from all: left where it is
  };
  const std::vector<Box> first = boxes;
  KeepApart(dots, 372, 320, &boxes);
  for (size_t i = 0; i < boxes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(boxes[i].Meets(dots));
    EXPECT_LE(boxes[i].y + boxes[i].h, 372);
    EXPECT_EQ(first[i].w, boxes[i].w);
    for (size_t j = 0; j < i; ++j) EXPECT_FALSE(boxes[i].Meets(boxes[j])) << j;
  }
  EXPECT_EQ(100, boxes[3].x);
  EXPECT_EQ(100, boxes[3].y);
  EXPECT_LT(boxes[0].x, 320) << "a box left of the middle moves left";
}

}  // namespace
