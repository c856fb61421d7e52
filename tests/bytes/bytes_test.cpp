// The byte cursor every reader of outside bytes goes through: at the end of
// its bytes every read takes nothing, says so, and leaves the cursor where
// it was. Its bytes end flush against a no-access page, so a read past them
// faults instead of passing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bytes/bytes.h"
#include "bytes/text_mark.h"
#include "standin/memory.h"

namespace {

ByteCursor Flush(const std::string& bytes) {
  uint8_t* end = testhost::BytesBeforeNoAccess(4096) + 4096;
  uint8_t* at = end - bytes.size();
  std::memcpy(at, bytes.data(), bytes.size());
  return ByteCursor(at, bytes.size());
}

TEST(ByteCursor, ReadsTakeWholeValuesOrNothing) {
  ByteCursor c = Flush(std::string("\x01\x02\x03\x04\x05", 5));
  uint32_t v = 0;
  uint8_t b = 0;
  EXPECT_TRUE(c.Le16(&v));
  EXPECT_EQ(0x0201u, v);
  EXPECT_FALSE(c.Le32(&v));  // three left: nothing taken
  EXPECT_EQ(3u, c.Left());
  EXPECT_FALSE(c.Be32(&v));
  EXPECT_TRUE(c.Skip(2));
  EXPECT_EQ(nullptr, c.Take(2));
  EXPECT_EQ(nullptr, c.Peek(2));
  EXPECT_TRUE(c.Byte(&b));
  EXPECT_EQ(5, b);
  EXPECT_TRUE(c.AtEnd());
  EXPECT_FALSE(c.Byte(&b));
  EXPECT_FALSE(c.Skip(1));
  EXPECT_NE(nullptr, c.Take(0));  // nothing is always there
  EXPECT_FALSE(c.Le16(&v));
  EXPECT_EQ(0u, c.Left());
  // A length so large that at + n would wrap.
  EXPECT_TRUE(c.Seek(2));
  EXPECT_EQ(nullptr, c.Take(SIZE_MAX));
  EXPECT_FALSE(c.Has(SIZE_MAX - 1));
  EXPECT_FALSE(c.Seek(6));
  EXPECT_EQ(2u, c.at);
}

TEST(ByteCursor, FixedOffsetsInsideOrZero) {
  const ByteCursor c = Flush(std::string("\x10\x20\x30\x40", 4));
  EXPECT_EQ(0x4030u, c.Le16At(2));
  EXPECT_EQ(0x40302010u, c.Le32At(0));
  EXPECT_EQ(0x10203040u, c.Be32At(0));
  EXPECT_EQ(0x40u, c.ByteAt(3));
  EXPECT_EQ(0u, c.ByteAt(4));
  EXPECT_EQ(0u, c.Le16At(3));
  EXPECT_EQ(0u, c.Le32At(1));
  EXPECT_EQ(0u, c.Be32At(SIZE_MAX));
  EXPECT_EQ(nullptr, c.At(SIZE_MAX, 2));
  EXPECT_EQ(nullptr, c.At(2, SIZE_MAX));
  EXPECT_NE(nullptr, c.At(4, 0));
}

TEST(ByteCursor, MatchAndWindow) {
  ByteCursor c = Flush("RIFFxy");
  EXPECT_FALSE(c.Match("RIFX", 4));
  EXPECT_EQ(0u, c.at);
  EXPECT_FALSE(c.Match("RIFFxyz", 7));
  EXPECT_TRUE(c.Match("RIFF", 4));
  bool whole = true;
  ByteCursor none = c.Window(3, &whole);
  EXPECT_FALSE(whole);
  EXPECT_EQ(0u, none.size);
  EXPECT_EQ(4u, c.at);
  ByteCursor w = c.Window(2, &whole);
  EXPECT_TRUE(whole);
  EXPECT_TRUE(c.AtEnd());
  EXPECT_TRUE(w.Match("xy", 2));
  EXPECT_TRUE(w.AtEnd());
}

// Lines end at LF, CR LF or a lone CR; the last needs no end; an empty text
// has no line.
TEST(ByteCursor, LinesAsEditorsEndThem) {
  ByteCursor c = Flush("a\r\nbb\rc\n\n\r\rd");
  std::vector<std::string> lines;
  ByteCursor line;
  while (c.Line(&line)) lines.emplace_back(reinterpret_cast<const char*>(line.bytes), line.size);
  EXPECT_EQ((std::vector<std::string>{"a", "bb", "c", "", "", "", "d"}), lines);
  ByteCursor empty = Flush("");
  EXPECT_FALSE(empty.Line(&line));
  ByteCursor lastCr = Flush("x\r");
  lines.clear();
  while (lastCr.Line(&line)) lines.emplace_back(reinterpret_cast<const char*>(line.bytes), line.size);
  EXPECT_EQ((std::vector<std::string>{"x"}), lines);
}

// UTF-16 without a byte-order mark, as some programs save a definition: the
// order is guessed from where the zero high bytes of Latin letters stand, in
// the first 512 bytes only; text with too few of them, or zeros at both
// parities (a palette's bytes), is none. The UTF-16 here is made from the
// code points by hand, not by the code under test.
std::string Utf16Of(const std::u16string& text, bool bigEndian) {
  std::string out;
  for (char16_t unit : text) {
    const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
    out += bigEndian ? high : low;
    out += bigEndian ? low : high;
  }
  return out;
}

TEST(TextMark, UnmarkedUtf16AsProgramsSaveIt) {
  const std::u16string definition = u"[Files]\r\npal13 = red.act\r\npal14 = blue.act\r\n";
  std::string palette(768, '\0');
  for (size_t i = 0; i < palette.size(); i += 3) palette[i] = static_cast<char>(i % 251 + 1);
  struct Case {
    const char* what;
    std::string bytes;
    TextMark order;
  } cases[] = {
      {"little-endian, as Windows writes UTF-16", Utf16Of(definition, false), TextMark::Utf16Little},
      {"big-endian", Utf16Of(definition, true), TextMark::Utf16Big},
      {"8-bit text", "[Files]\r\npal13 = red.act\r\n", TextMark::None},
      {"Cyrillic names: too few zero bytes to tell", Utf16Of(u"\u0416\u0416\u0416\u0416\u0416\u0416x", false),
       TextMark::None},
      {"three characters in four with a zero byte", Utf16Of(u"\u0416abc", false), TextMark::Utf16Little},
      {"two in four: not enough", Utf16Of(u"\u0416\u0416ab", false), TextMark::None},
      {"raw colours: zeros at both parities", palette, TextMark::None},
      {"no bytes", "", TextMark::None},
      {"UTF-16 only after the first 512 bytes", std::string(512, 'a') + Utf16Of(definition, false), TextMark::None},
  };
  for (const Case& c : cases) {
    const ByteCursor bytes = Flush(c.bytes);
    EXPECT_EQ(c.order, UnmarkedUtf16Order(bytes.bytes, bytes.size)) << c.what;
    EXPECT_EQ(c.order != TextMark::None, LooksLikeUnmarkedUtf16(bytes.bytes, bytes.size)) << c.what;
  }
}

}  // namespace
