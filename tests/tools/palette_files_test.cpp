// Palette files of every kind an author's editor saves, turned into raw
// colours: each image's colours against its colour table as ImageMagick's
// identify reads it (the .act beside it), each text and RIFF palette against
// the colours it was written from. Files whose structure does not hold are
// not taken for their format. Every file ends flush against a no-access page.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/test_memory.h"
#include "tools/palette_formats/palette_formats.h"

namespace {

const std::string Fixtures = PALRING_FIXTURES_DIR;

// A file that cannot be opened gives an empty vector and no error, so a missing fixture has to be
// caught by the caller.
std::vector<uint8_t> ReadAll(const std::string& name) {
  // Binary mode matters on Windows: text mode would turn CR LF into LF and hide the difference
  // between the fixtures that test line ends.
  std::ifstream in(Fixtures + "/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Copies the bytes to the end of a 64 KB block, so that the first read past them faults at once
// instead of finding stray memory. A file of 768 bytes starts at offset 64768. Larger files than
// 64 KB do not fit.
const uint8_t* Flush(const std::vector<uint8_t>& bytes) {
  uint8_t* end = testhost::BytesBeforeNoAccess(1 << 16) + (1 << 16);
  EXPECT_LE(bytes.size(), size_t(1) << 16);
  uint8_t* at = end - bytes.size();
  if (!bytes.empty()) std::memcpy(at, bytes.data(), bytes.size());
  return at;
}

// The whole 768 bytes are compared, not just the colours in use. A file of 20 colours fills 60
// bytes, and the other 708 must match the expected file too. Several formats share one expected
// file, so they are also held to agree with each other.
TEST(PaletteFiles, EachKindGivesTheColoursItHolds) {
  struct Case {
    const char* file;
    PaletteFileKind kind;
    int colours;
    const char* expected;  // the 768 bytes it must become
    const char* why;
  };
  const Case cases[] = {
      {"indexed.png", PaletteFileKind::Png, 256, "indexed.png.act", "PLTE of an 8-bit PNG"},
      {"sprite-16.png", PaletteFileKind::Png, 16, "sprite-16.png.act", "a 4-bit PNG's shorter PLTE"},
      {"indexed.bmp", PaletteFileKind::Bmp, 256, "indexed.bmp.act", "four bytes an entry after a 40-byte header"},
      {"sprite-16.bmp", PaletteFileKind::Bmp, 16, "sprite-16.bmp.act", "a 4-bit BMP's table"},
      {"core-1bit.bmp", PaletteFileKind::Bmp, 2, "core-1bit.bmp.act", "three bytes an entry after a core header"},
      {"rle4.bmp", PaletteFileKind::Bmp, 16, "rle4.bmp.act", "an RLE image's table"},
      {"small.gif", PaletteFileKind::Gif, 16, "small.gif.act", "a GIF's global table"},
      {"codes12.gif", PaletteFileKind::Gif, 256, "codes12.gif.act", "a GIF written by hand"},
      {"indexed.pcx", PaletteFileKind::Pcx, 256, "indexed.pcx.act", "the table after a PCX's pixels"},
      {"jasc.pal", PaletteFileKind::JascText, 20, "first20.act", "JASC-PAL with CR LF"},
      {"jasc-lf.pal", PaletteFileKind::JascText, 20, "by-hand.act", "JASC-PAL with LF and a blank line after"},
      {"gimp.gpl", PaletteFileKind::GimpText, 20, "first20.act", "GIMP with a name, columns, a comment, colour names"},
      {"gimp-crlf.gpl", PaletteFileKind::GimpText, 20, "by-hand.act", "GIMP with CR LF and a blank line"},
      {"riff.pal", PaletteFileKind::RiffPalette, 20, "first20.act", "RIFF with its data chunk alone"},
      {"riff-odd-chunk.pal", PaletteFileKind::RiffPalette, 20, "by-hand.act", "RIFF with an odd chunk and its pad byte"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ": " + c.why);
    const std::vector<uint8_t> bytes = ReadAll(c.file), expected = ReadAll(c.expected);
    // Stops here for a missing fixture, which would otherwise look like a file of the wrong kind.
    ASSERT_FALSE(bytes.empty());
    ASSERT_EQ(expected.size(), 768u);
    PaletteConversion conversion;
    ConvertPaletteFile(Flush(bytes), bytes.size(), &conversion);
    EXPECT_EQ(conversion.kind, c.kind);
    // Asks the recogniser on its own, on a fresh copy, so that its answer and the kind the
    // conversion reports cannot drift apart.
    EXPECT_EQ(RecognisePaletteFile(Flush(bytes), bytes.size()), c.kind);
    EXPECT_EQ(conversion.result, ConversionResult::Converted);
    EXPECT_EQ(conversion.colours, c.colours);
    EXPECT_EQ(std::memcmp(conversion.palette, expected.data(), 768), 0);
  }
}

// A file whose structure fails is not reported as a damaged PNG, GIF or RIFF: it falls back to
// Raw, and being shorter than 768 bytes it then ends as TooShort. The PNG of colours is different:
// its structure holds, so it keeps its kind and the result alone says that there is no table.
TEST(PaletteFiles, WhatHoldsNoColourTableOrNoWholeStructureIsSaidSo) {
  // The length kept must not exceed the file's own, since resize would pad with zeroes instead of
  // cutting.
  auto cut = [](const char* file, size_t keep) {
    std::vector<uint8_t> b = ReadAll(file);
    b.resize(keep);
    return b;
  };
  // Holds the bytes themselves rather than a file name, because the cut versions exist in memory
  // only.
  struct Case {
    std::vector<uint8_t> bytes;
    PaletteFileKind kind;
    ConversionResult result;
    const char* why;
  };
  const Case cases[] = {
      {ReadAll("truecolour.png"), PaletteFileKind::Png, ConversionResult::TrueColour, "a PNG of colours"},
      {ReadAll("first20.act"), PaletteFileKind::Raw, ConversionResult::AlreadyRaw, "raw colours stay as they are"},
      {cut("first20.act", 767), PaletteFileKind::Raw, ConversionResult::TooShort, "one byte short of a palette"},
      // A count line that disagrees with the colour lines: no JASC-PAL.
      {ReadAll("jasc-fewer.pal"), PaletteFileKind::Raw, ConversionResult::TooShort, "19 colour lines under a count of 20"},
      {ReadAll("jasc-more.pal"), PaletteFileKind::Raw, ConversionResult::TooShort, "21 colour lines under a count of 20"},
      // A RIFF chunk of odd length without its pad byte: the chunks no longer end at the file's end.
      {ReadAll("riff-no-pad.pal"), PaletteFileKind::Raw, ConversionResult::TooShort, "an odd chunk without its pad"},
      {cut("riff.pal", 30), PaletteFileKind::Raw, ConversionResult::TooShort, "a RIFF cut inside its entries"},
      {cut("indexed.png", 60), PaletteFileKind::Raw, ConversionResult::TooShort, "a PNG cut inside a chunk"},
      {cut("small.gif", 40), PaletteFileKind::Raw, ConversionResult::TooShort, "a GIF cut inside its table"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    PaletteConversion conversion;
    ConvertPaletteFile(Flush(c.bytes), c.bytes.size(), &conversion);
    EXPECT_EQ(conversion.kind, c.kind);
    EXPECT_EQ(conversion.result, c.result);
    // Raw colours are exempt, as they do hold a palette; every refused file must report no
    // colours.
    if (c.result != ConversionResult::AlreadyRaw) EXPECT_EQ(conversion.colours, 0);
  }
}

}  // namespace
