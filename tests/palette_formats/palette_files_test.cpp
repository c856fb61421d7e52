// Palette files of every kind an author's editor saves, turned into raw
// colours: each image's colours against its colour table as ImageMagick's
// identify reads it (the .act beside it), each text and RIFF palette against
// the colours it was written from. Files whose structure does not hold are
// not taken for their format. Every file ends flush against a no-access page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "standin/memory.h"
#include "tests/palette_formats/png_seal.h"
#include "tools/palette_formats/palette_formats.h"

namespace {

// Runs palette and image files through ConvertPaletteFile and checks the kind it names, the
// result, the number of colours and, for whole files, the 768 palette bytes. The bytes come from
// fixtures, from edits made to them in memory, or from small files built by the helpers in the
// second namespace. Flush then places them against a no-access page, so a read past the end faults
// instead of passing unseen. The tests go from whole files, through cut and foreign ones, to
// single broken rules, and end with the names and keys of the kinds.
const std::string Fixtures = PALRING_FIXTURES_DIR;

// A file that cannot be opened gives an empty vector rather than an error, so tests that load a
// fixture by name check for emptiness before they trust the bytes.
std::vector<uint8_t> ReadAll(const std::string& name) {
  // Binary mode keeps CR LF pairs as they are; text mode on Windows would turn them into LF and
  // change both the length and what the line-end cases test.
  std::ifstream in(Fixtures + "/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Copies the bytes so that their last one sits right before the no-access page. A file of 772
// bytes starts 772 below the page; an empty one gives the page's own address, which must not be
// read.
const uint8_t* Flush(const std::vector<uint8_t>& bytes) {
  uint8_t* end = testhost::BytesBeforeNoAccess(1 << 16) + (1 << 16);
  // The block holds 65536 bytes, which is the largest fixture this helper can place. EXPECT is
  // used because ASSERT cannot stand in a function that returns a value.
  EXPECT_LE(bytes.size(), size_t(1) << 16);
  uint8_t* at = end - bytes.size();
  // data() of an empty vector may be null, and memcpy must not be given a null pointer even for a
  // length of 0.
  if (!bytes.empty()) std::memcpy(at, bytes.data(), bytes.size());
  return at;
}

TEST(PaletteFiles, EachKindGivesTheColoursItHolds) {
  struct Case {
    const char* file;
    PaletteFileKind kind;
    // How many colours the file itself holds, which may be fewer than the 256 entries of the
    // converted palette.
    int colours;
    const char* expected;  // the 768 bytes it must become
    const char* why;
  };
  // Files of different formats share an expected file where they were written from the same
  // colours: first20.act serves JASC, GIMP and RIFF, so the container must make no difference to
  // the result.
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
      {"jasc-utf8-mark.pal", PaletteFileKind::JascText, 20, "by-hand.act", "JASC-PAL as UTF-8 with a byte-order mark"},
      {"jasc-utf16.pal", PaletteFileKind::JascText, 20, "by-hand.act", "JASC-PAL as Notepad's Unicode"},
      {"gimp-utf16-big.gpl", PaletteFileKind::GimpText, 20, "by-hand.act", "GIMP as UTF-16 big-endian, a name past ASCII"},
      {"riff.pal", PaletteFileKind::RiffPalette, 20, "first20.act", "RIFF with its data chunk alone"},
      {"riff-odd-chunk.pal", PaletteFileKind::RiffPalette, 20, "by-hand.act", "RIFF with an odd chunk and its pad byte"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ": " + c.why);
    const std::vector<uint8_t> bytes = ReadAll(c.file), expected = ReadAll(c.expected);
    ASSERT_FALSE(bytes.empty());
    // The comparison at the end of the loop reads 768 bytes from this vector, so a missing or
    // short expected file has to stop the test here.
    ASSERT_EQ(expected.size(), 768u);
    PaletteConversion conversion;
    ConvertPaletteFile(Flush(bytes), bytes.size(), &conversion);
    EXPECT_EQ(conversion.kind, c.kind);
    // Recognising a file without converting it must give the same kind as the conversion reports,
    // as callers may use either.
    EXPECT_EQ(RecognisePaletteFile(Flush(bytes), bytes.size()), c.kind);
    EXPECT_EQ(conversion.result, ConversionResult::Converted);
    EXPECT_EQ(conversion.colours, c.colours);
    // The whole palette is compared, not just the colours in the file: 20 colours fill 60 bytes,
    // and the 708 after them must match the expected file too.
    EXPECT_EQ(std::memcmp(conversion.palette, expected.data(), 768), 0);
  }
}

TEST(PaletteFiles, WhatHoldsNoColourTableOrNoWholeStructureIsSaidSo) {
  // Gives the first `keep` bytes of a fixture. `keep` has to be below the file's length, because
  // resize would otherwise add zero bytes at the end and nothing would be cut.
  auto cut = [](const char* file, size_t keep) {
    std::vector<uint8_t> b = ReadAll(file);
    b.resize(keep);
    return b;
  };
  struct Case {
    // Held by value, so each row owns its bytes for as long as the table lives.
    std::vector<uint8_t> bytes;
    PaletteFileKind kind;
    ConversionResult result;
    const char* why;
  };
  // The cuts are chosen by layout. In riff.pal the entries start at byte 24, after the 12-byte
  // RIFF header, the 8-byte chunk header, a version and a count, so 30 bytes end inside the second
  // entry. In small.gif the table starts at byte 13 and needs 48 bytes for 16 colours, so 40 bytes
  // leave 27 of them.
  const Case cases[] = {
      {ReadAll("truecolour.png"), PaletteFileKind::Png, ConversionResult::TrueColour, "a PNG of colours"},
      {ReadAll("first20.act"), PaletteFileKind::Raw, ConversionResult::AlreadyRaw, "raw colours stay as they are"},
      {cut("first20.act", 767), PaletteFileKind::Raw, ConversionResult::TooShort, "one byte short of a palette"},
      // A count line that disagrees with the colour lines: a damaged JASC-PAL.
      {ReadAll("jasc-fewer.pal"), PaletteFileKind::JascText, ConversionResult::Damaged, "19 colour lines under a count of 20"},
      {ReadAll("jasc-more.pal"), PaletteFileKind::JascText, ConversionResult::Damaged, "21 colour lines under a count of 20"},
      // A RIFF chunk of odd length without its pad byte: the chunks no longer end at the file's end.
      {ReadAll("riff-no-pad.pal"), PaletteFileKind::RiffPalette, ConversionResult::Damaged, "an odd chunk without its pad"},
      {cut("riff.pal", 30), PaletteFileKind::RiffPalette, ConversionResult::Damaged, "a RIFF cut inside its entries"},
      {cut("indexed.png", 60), PaletteFileKind::Png, ConversionResult::Damaged, "a PNG cut inside a chunk"},
      {cut("small.gif", 40), PaletteFileKind::Gif, ConversionResult::Damaged, "a GIF cut inside its table"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    PaletteConversion conversion;
    ConvertPaletteFile(Flush(c.bytes), c.bytes.size(), &conversion);
    EXPECT_EQ(conversion.kind, c.kind);
    EXPECT_EQ(conversion.result, c.result);
    // Nothing is counted when no palette comes out. Raw colours are left out of this check because
    // they count as 256.
    if (c.result != ConversionResult::AlreadyRaw) EXPECT_EQ(conversion.colours, 0);
  }
}

// Nothing passes as raw colours because no reader took it: files an author's
// folder holds beside its palettes are named for what they are, and a text
// palette of more colours than the game's 256 says how many it has.
TEST(PaletteFiles, WhatHoldsNoPaletteIsNamedForWhatItIs) {
  // Makes a file of `size` bytes that is a signature followed by zeros. The length is passed
  // because signatures may hold zero bytes: strlen would stop after the first 4 of the 16 bytes in
  // the WebP row. `length` must not exceed `size`.
  const auto head = [](const char* start, size_t length, size_t size) {
    std::vector<uint8_t> b(size, 0);
    std::memcpy(b.data(), start, length);
    return b;
  };
  struct Case {
    std::vector<uint8_t> bytes;
    PaletteFileKind kind;
    ConversionResult result;
    // For a palette with too many colours this is the number found in the file, such as 448,
    // although none of them are converted.
    int colours;
    const char* why;
  };
  // The size of each made-up file matters as much as its start. At 2000 bytes a signature decides
  // the kind, while at 768 or 772 the file is taken for colours first, and below 768 bytes of no
  // known kind are too short.
  const Case cases[] = {
      {ReadAll("rose.jpg"), PaletteFileKind::Jpeg, ConversionResult::NotAPalette, 0, "a JPEG stb's writer saved"},
      {ReadAll("palettes.zip"), PaletteFileKind::Zip, ConversionResult::NotAPalette, 0, "a ZIP of a palette"},
      {ReadAll("readme.txt"), PaletteFileKind::Text, ConversionResult::NotAPalette, 0, "notes with CR LF"},
      // Nothing says 1000 bytes of no signature are anything but colours: the game reads the first 768.
      {ReadAll("unknown.bin"), PaletteFileKind::Raw, ConversionResult::AlreadyRaw, 256, "1000 bytes of no kind"},
      {ReadAll("many-448.gpl"), PaletteFileKind::GimpText, ConversionResult::TooManyColours, 448, "GIMP, 448 colours"},
      {ReadAll("jasc-300.pal"), PaletteFileKind::JascText, ConversionResult::TooManyColours, 300, "JASC-PAL, 300 colours"},
      {head("%PDF-1.4\n", 9, 2000), PaletteFileKind::Pdf, ConversionResult::NotAPalette, 0, "a PDF's start"},
      {head("II*\0", 4, 2000), PaletteFileKind::Tiff, ConversionResult::NotAPalette, 0, "a TIFF's start"},
      {head("RIFF\0\0\0\0WEBPVP8 ", 16, 2000), PaletteFileKind::WebP, ConversionResult::NotAPalette, 0, "a WebP's start"},
      {head("8BPS", 4, 2000), PaletteFileKind::Psd, ConversionResult::NotAPalette, 0, "a PSD's start"},
      {head("MZ", 2, 2000), PaletteFileKind::Program, ConversionResult::NotAPalette, 0, "a program's start"},
      // A raw palette's size keeps its bytes raw colours whatever they spell.
      {head("\xFF\xD8\xFF", 3, 768), PaletteFileKind::Raw, ConversionResult::AlreadyRaw, 256, "768 bytes that start as a JPEG"},
      {head("PK\3\4", 4, 772), PaletteFileKind::Raw, ConversionResult::AlreadyRaw, 256, "772 bytes that start as a ZIP"},
      // The game skips a file shorter than a palette, whatever it is.
      {head("\x01\x02", 2, 500), PaletteFileKind::Raw, ConversionResult::TooShort, 0, "500 bytes of no kind"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ASSERT_FALSE(c.bytes.empty());
    PaletteConversion conversion;
    ConvertPaletteFile(Flush(c.bytes), c.bytes.size(), &conversion);
    EXPECT_EQ(conversion.kind, c.kind);
    EXPECT_EQ(RecognisePaletteFile(Flush(c.bytes), c.bytes.size()), c.kind);
    EXPECT_EQ(conversion.result, c.result);
    EXPECT_EQ(conversion.colours, c.colours);
    // HoldsNoPalette must be true for exactly the kinds that end in NotAPalette. It is false for
    // 500 bytes of no kind: they are Raw, a kind that can hold a palette, and fail only by their
    // length.
    EXPECT_EQ(HoldsNoPalette(c.kind), c.result == ConversionResult::NotAPalette);
  }
}

}  // namespace

namespace {

// Low byte first, as BMP, RIFF and PCX store their numbers. Bits above the sixteenth are dropped,
// and both bytes must already exist, since the index is not checked.
void Put16(std::vector<uint8_t>* b, size_t at, uint32_t v) {
  (*b)[at] = static_cast<uint8_t>(v);
  (*b)[at + 1] = static_cast<uint8_t>(v >> 8);
}
// Built from two halves, low one first: 0x12345678 is stored as 78 56 34 12.
void Put32(std::vector<uint8_t>* b, size_t at, uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}
// High byte first, the order PNG uses for chunk lengths: 14 is stored as 00 00 00 0E.
void PutBe32(std::vector<uint8_t>* b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*b)[at + size_t(i)] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
// Copies by the string's length, so zero bytes inside it survive. A caller whose literal holds
// zeros has to build the string with an explicit length, as the UTF-16 and RIFF rows do.
std::vector<uint8_t> Text(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }
uint32_t Le16At(const std::vector<uint8_t>& b, size_t at) { return b[at] | uint32_t(b[at + 1]) << 8; }
// Both halves are already unsigned 32-bit values, so moving the upper one up by 16 cannot overflow
// a signed int.
uint32_t Le32At(const std::vector<uint8_t>& b, size_t at) { return Le16At(b, at) | Le16At(b, at + 2) << 16; }

// The first chunk of a PNG of type `from` given the type `to`.
void RenameFirst(std::vector<uint8_t>* b, const char* from, const char* to) {
  // Chunks start after the 8-byte PNG signature. The condition makes sure that a chunk's length
  // and type can be read before they are used.
  for (size_t at = 8; at + 8 <= b->size();) {
    const uint32_t length = uint32_t((*b)[at]) << 24 | uint32_t((*b)[at + 1]) << 16 | uint32_t((*b)[at + 2]) << 8 | (*b)[at + 3];
    if (std::memcmp(b->data() + at + 4, from, 4) == 0) {
      // Only the four letters change, so the length still leads to the next chunk. The chunk's CRC
      // no longer fits after this, and the caller has to reseal the file for the new type to be
      // the only difference.
      std::memcpy(b->data() + at + 4, to, 4);
      return;
    }
    // 12 is the length, type and CRC around the data. IHDR holds 13 bytes, so the step from 8
    // leads to 8 + 12 + 13 = 33.
    at += 12 + length;
  }
  ADD_FAILURE() << "no " << from;
}

// A PCX of 4 x 2 pixels, 1 bit in 4 planes (16 colours, in the header),
// as the format's documentation lays it out: its lines are 1 byte a plane.
std::vector<uint8_t> Pcx16() {
  std::vector<uint8_t> b(128, 0);
  // The first three bytes are what marks a file as PCX: rows below that change the version or the
  // encoding get Raw, while a bad bit count still gives a damaged PCX.
  b[0] = 0x0A, b[1] = 5, b[2] = 1, b[3] = 1;
  // Edges are inclusive, so a right edge of 3 with a left edge of 0 makes 4 pixels.
  Put16(&b, 8, 3);  // x 0-3
  Put16(&b, 10, 1);  // y 0-1
  // 16 colours of 3 bytes each, from byte 16 of the header on. The last value is 47 * 5 = 235, so
  // none wraps round.
  for (int i = 0; i < 48; ++i) b[16 + size_t(i)] = static_cast<uint8_t>(i * 5);
  b[65] = 4;
  // 4 pixels of 1 bit need half a byte, so one byte a line is enough for each plane.
  Put16(&b, 66, 1);
  // Two lines of four planes, one byte each: a run of 8 bytes.
  b.push_back(0xC8);
  // The byte before it, 0xC8, has its two top bits set, which marks a run, and 8 in the lower six.
  // This value is thus repeated for 2 lines * 4 planes * 1 byte. Dropping it leaves a run without
  // its value, which is how the row for a run cut short is made.
  b.push_back(0xA0);
  return b;
}

// A GIF of one 1 x 1 image: screen flags, its table's colours, the image's
// flags and its own table.
std::vector<uint8_t> TinyGif(uint8_t screenFlags, uint8_t imageFlags) {
  // Offsets in this file are used by the rows below. With only the global table, the table is at
  // 13, the extension at 19, the image descriptor at 27 and the pixel data at 37, for 43 bytes in
  // all. Resizing to 16, 22 or 30 therefore cuts the table, the extension and the descriptor in
  // turn, and byte 19 is the one that names the extension block.
  std::vector<uint8_t> b = Text("GIF89a");
  b.insert(b.end(), {1, 0, 1, 0, screenFlags, 0, 0});
  // Bit 0x80 says that a table follows, and the low three bits give its size: 0 means 2 colours,
  // which is 6 bytes. A flag value with other low bits would announce a longer table than is
  // written here.
  if (screenFlags & 0x80) b.insert(b.end(), {10, 20, 30, 40, 50, 60});
  b.insert(b.end(), {0x21, 0xF9, 4, 0, 0, 0, 0, 0});  // an extension and its one block
  b.insert(b.end(), {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, imageFlags});
  // Follows the same rule as the global table. With both tables the file has 49 bytes and this one
  // starts at 37, so taking 9 bytes off the end leaves 3 of its 6.
  if (imageFlags & 0x80) b.insert(b.end(), {70, 80, 90, 100, 110, 120});
  // A minimum code size of 2 makes the first codes 3 bits wide. Read from the low bit up, 0x44
  // 0x01 gives 4 (clear), 0 (the one pixel) and 5 (end). The 0 after them ends the data blocks and
  // 0x3B is the trailer.
  b.insert(b.end(), {2, 2, 0x44, 0x01, 0, 0x3B});
  return b;
}

}  // namespace

// One rule of each format's structure broken at a time: the file is then
// not of that format (and, being short, not a palette either), or its
// colours are said to be missing. Each row names the rule.
TEST(PaletteFiles, EachStructuralRuleIsCheckedOnItsOwn) {
  using K = PaletteFileKind;
  using R = ConversionResult;
  // A row takes its bytes from `file` or from `made`, then passes them through `edit` if there is
  // one. When `file` is null, `made` is called without a check, so a row needs one of the two.
  struct Case {
    const char* rule;
    const char* file;  // the fixture edited, or null for `made`
    std::vector<uint8_t> (*made)();
    // A plain function pointer, so the lambdas in the table cannot capture anything; what an edit
    // needs it must take from the bytes.
    void (*edit)(std::vector<uint8_t>*);
    // A broken rule often leaves the kind as it was, because the signature still names the format,
    // and the result turns to Damaged. Where the break hits the signature itself, the kind falls
    // back to Raw, and the length then decides between TooShort and AlreadyRaw.
    K kind;
    R result;
    int colours;
  };
  // Counts in the BMP rows follow from the space before the pixels. A 108-byte header takes 68 of
  // the 1024 table bytes, leaving 956 / 4 = 239 entries; pixels that start 8 bytes early take two
  // of 16 entries, leaving 14. A stated count of 300 is held to the 16 that 4 bits can index. In
  // the RIFF rows, 21 colours need 4 + 21 * 4 = 88 bytes, while the data chunk written for 20 has
  // 84.
  const Case cases[] = {
      // Text palettes.
      {"JASC: a zero byte is no text", "jasc.pal", nullptr, [](std::vector<uint8_t>* b) { (*b)[20] = 0; }, K::JascText, R::Damaged, 0},
      {"JASC: the version line", "jasc.pal", nullptr, [](std::vector<uint8_t>* b) { (*b)[11] = '2'; }, K::JascText, R::Damaged, 0},
      {"JASC: a count that is no number", "jasc.pal", nullptr, [](std::vector<uint8_t>* b) { (*b)[16] = 'x'; }, K::JascText, R::Damaged, 0},
      {"JASC: a count of 0", nullptr, [] { return Text("JASC-PAL\r\n0100\r\n0\r\n"); }, nullptr, K::JascText, R::Damaged, 0},
      {"JASC: a count that is not its colour lines", nullptr, [] { return Text("JASC-PAL\r\n0100\r\n257\r\n1 2 3\r\n"); }, nullptr, K::JascText, R::Damaged, 0},
      {"JASC: a colour past 255", nullptr, [] { return Text("JASC-PAL\r\n0100\r\n1\r\n1 256 3\r\n"); }, nullptr, K::JascText, R::Damaged, 0},
      {"JASC: one colour, no line end", nullptr, [] { return Text("JASC-PAL\n0100\n1\n1 2 3"); }, nullptr, K::JascText, R::Converted, 1},
      {"GIMP: the first line alone", nullptr, [] { return Text("GIMP Palette\n"); }, nullptr, K::GimpText, R::Damaged, 0},
      {"GIMP: a line that is no colour", nullptr, [] { return Text("GIMP Palette\n1 2 3\nblue\n"); }, nullptr, K::GimpText, R::Damaged, 0},
      {"GIMP: a first line with more after it", nullptr, [] { return Text("GIMP Palettes\n1 2 3\n"); }, nullptr, K::GimpText, R::Damaged, 0},
      {"GIMP: a control byte", nullptr, [] { return Text("GIMP Palette\n1 2 3\x01\n"); }, nullptr, K::GimpText, R::Damaged, 0},
      {"UTF-16 of an odd length", "jasc-utf16.pal", nullptr, [](std::vector<uint8_t>* b) { b->push_back('\n'); }, K::Raw, R::TooShort, 0},
      {"UTF-16 that is no text palette", nullptr, [] { return Text(std::string("\xFF\xFEJ\0A\0S\0K\0", 10)); }, nullptr, K::Text, R::NotAPalette, 0},
      {"UTF-16 shorter than the signature", nullptr, [] { return Text(std::string("\xFF\xFEJ\0A\0", 6)); }, nullptr, K::Text, R::NotAPalette, 0},
      // RIFF.
      {"RIFF: a size that is not the file's", "riff.pal", nullptr, [](std::vector<uint8_t>* b) { Put32(b, 4, 99); }, K::RiffPalette, R::Damaged, 0},
      {"RIFF: a form other than PAL", "riff.pal", nullptr, [](std::vector<uint8_t>* b) { (*b)[8] = 'X'; }, K::Raw, R::TooShort, 0},
      {"RIFF: a chunk longer than the file", "riff.pal", nullptr, [](std::vector<uint8_t>* b) { Put32(b, 16, 999); }, K::RiffPalette, R::Damaged, 0},
      {"RIFF: a data chunk too short for its count", "riff.pal", nullptr, [](std::vector<uint8_t>* b) { Put16(b, 22, 21); }, K::RiffPalette, R::Damaged, 0},
      {"RIFF: a count of 0", "riff.pal", nullptr, [](std::vector<uint8_t>* b) { Put16(b, 22, 0); }, K::RiffPalette, R::Damaged, 0},
      {"RIFF: a data chunk of 2 bytes", nullptr, [] { return Text(std::string("RIFF\x0e\0\0\0PAL data\x02\0\0\0\0\x03", 22)); }, nullptr, K::RiffPalette, R::Damaged, 0},
      {"RIFF: no data chunk", "riff-odd-chunk.pal", nullptr, [](std::vector<uint8_t>* b) { (*b)[24] = 'D'; }, K::RiffPalette, R::Damaged, 0},
      {"RIFF: a chunk header cut short", "riff.pal", nullptr, [](std::vector<uint8_t>* b) { b->insert(b->end(), {'J', 'U'}); Put32(b, 4, uint32_t(b->size() - 8)); }, K::RiffPalette, R::Damaged, 0},
      // PNG.
      {"PNG: IHDR not first", "indexed.png", nullptr, [](std::vector<uint8_t>* b) { (*b)[12] = 'X'; }, K::Png, R::Damaged, 0},
      {"PNG: IHDR of another length", "indexed.png", nullptr, [](std::vector<uint8_t>* b) { PutBe32(b, 8, 14); }, K::Png, R::Damaged, 0},
      {"PNG: bytes after IEND", "indexed.png", nullptr, [](std::vector<uint8_t>* b) { b->push_back(0); }, K::Png, R::Damaged, 0},
      {"PNG: no IEND", "indexed.png", nullptr, [](std::vector<uint8_t>* b) { b->resize(b->size() - 12); }, K::Png, R::Damaged, 0},
      {"PNG: a grey image", "truecolour.png", nullptr, [](std::vector<uint8_t>* b) { (*b)[25] = 0; }, K::Png, R::NoColourTable, 0},
      {"PNG: grey with alpha", "truecolour.png", nullptr, [](std::vector<uint8_t>* b) { (*b)[25] = 4; }, K::Png, R::NoColourTable, 0},
      {"PNG: indexed without PLTE", "indexed.png", nullptr, [](std::vector<uint8_t>* b) { RenameFirst(b, "PLTE", "pLTx"); }, K::Png, R::NoColourTable, 0},
      // BMP.
      {"BMP: a size that is not the file's", "indexed.bmp", nullptr, [](std::vector<uint8_t>* b) { Put32(b, 2, 5); }, K::Bmp, R::Damaged, 0},
      {"BMP: a header size BMP does not have", "indexed.bmp", nullptr, [](std::vector<uint8_t>* b) { Put32(b, 14, 41); }, K::Bmp, R::Damaged, 0},
      {"BMP: pixels before the header's end", "indexed.bmp", nullptr, [](std::vector<uint8_t>* b) { Put32(b, 10, 40); }, K::Bmp, R::Damaged, 0},
      {"BMP: pixels past the file's end", "indexed.bmp", nullptr, [](std::vector<uint8_t>* b) { Put32(b, 10, uint32_t(b->size())); }, K::Bmp, R::Damaged, 0},
      // The table then starts 68 bytes later: 239 entries fit before the pixels.
      {"BMP: a 108-byte header", "indexed.bmp", nullptr, [](std::vector<uint8_t>* b) { Put32(b, 14, 108); }, K::Bmp, R::Converted, 239},
      {"BMP: 24 bits", "indexed.bmp", nullptr, [](std::vector<uint8_t>* b) { Put16(b, 28, 24); }, K::Bmp, R::TrueColour, 0},
      {"BMP: a count past what 4 bits hold", "sprite-16.bmp", nullptr, [](std::vector<uint8_t>* b) { Put32(b, 46, 300); }, K::Bmp, R::Converted, 16},
      {"BMP: a table cut by the pixels", "sprite-16.bmp", nullptr, [](std::vector<uint8_t>* b) { Put32(b, 10, Le32At(*b, 10) - 8); }, K::Bmp, R::Converted, 14},
      // GIF.
      {"GIF: a global table", nullptr, [] { return TinyGif(0x80, 0); }, nullptr, K::Gif, R::Converted, 2},
      {"GIF: the image's own table", nullptr, [] { return TinyGif(0, 0x80); }, nullptr, K::Gif, R::Converted, 2},
      {"GIF: both: the global one", nullptr, [] { return TinyGif(0x80, 0x80); }, nullptr, K::Gif, R::Converted, 2},
      {"GIF: no table at all", nullptr, [] { return TinyGif(0, 0); }, nullptr, K::Gif, R::NoColourTable, 0},
      {"GIF: bytes after the trailer", nullptr, [] { auto b = TinyGif(0x80, 0); b.push_back(0); return b; }, nullptr, K::Gif, R::Damaged, 0},
      {"GIF: no trailer", nullptr, [] { auto b = TinyGif(0x80, 0); b.pop_back(); return b; }, nullptr, K::Gif, R::Damaged, 0},
      {"GIF: a block of no kind", nullptr, [] { auto b = TinyGif(0x80, 0); b[19] = 0x22; return b; }, nullptr, K::Gif, R::Damaged, 0},
      {"GIF: a table cut short", nullptr, [] { auto b = TinyGif(0x80, 0); b.resize(16); return b; }, nullptr, K::Gif, R::Damaged, 0},
      {"GIF: an extension's blocks cut short", nullptr, [] { auto b = TinyGif(0x80, 0); b.resize(22); return b; }, nullptr, K::Gif, R::Damaged, 0},
      {"GIF: an image descriptor cut short", nullptr, [] { auto b = TinyGif(0x80, 0); b.resize(30); return b; }, nullptr, K::Gif, R::Damaged, 0},
      {"GIF: an image's data cut short", nullptr, [] { auto b = TinyGif(0x80, 0); b.resize(b.size() - 3); return b; }, nullptr, K::Gif, R::Damaged, 0},
      {"GIF: the image's table cut short", nullptr, [] { auto b = TinyGif(0x80, 0x80); b.resize(b.size() - 9); return b; }, nullptr, K::Gif, R::Damaged, 0},
      // PCX.
      {"PCX: a version it does not have", "indexed.pcx", nullptr, [](std::vector<uint8_t>* b) { (*b)[1] = 1; }, K::Raw, R::AlreadyRaw, 256},
      {"PCX: an encoding it does not have", "indexed.pcx", nullptr, [](std::vector<uint8_t>* b) { (*b)[2] = 2; }, K::Raw, R::AlreadyRaw, 256},
      {"PCX: 3 bits", "indexed.pcx", nullptr, [](std::vector<uint8_t>* b) { (*b)[3] = 3; }, K::Pcx, R::Damaged, 0},
      {"PCX: 5 planes", "indexed.pcx", nullptr, [](std::vector<uint8_t>* b) { (*b)[65] = 5; }, K::Pcx, R::Damaged, 0},
      {"PCX: no planes", "indexed.pcx", nullptr, [](std::vector<uint8_t>* b) { (*b)[65] = 0; }, K::Pcx, R::Damaged, 0},
      {"PCX: the reserved byte set", "indexed.pcx", nullptr, [](std::vector<uint8_t>* b) { (*b)[64] = 1; }, K::Pcx, R::Damaged, 0},
      {"PCX: a right edge left of the left", "indexed.pcx", nullptr, [](std::vector<uint8_t>* b) { Put16(b, 4, 200); }, K::Pcx, R::Damaged, 0},
      {"PCX: a bottom above the top", "indexed.pcx", nullptr, [](std::vector<uint8_t>* b) { Put16(b, 6, 200); }, K::Pcx, R::Damaged, 0},
      {"PCX: lines shorter than the width", "indexed.pcx", nullptr, [](std::vector<uint8_t>* b) { Put16(b, 66, 2); }, K::Pcx, R::Damaged, 0},
      {"PCX: no colour table after the pixels", "indexed.pcx", nullptr, [](std::vector<uint8_t>* b) { b->resize(b->size() - 769); }, K::Pcx, R::NoColourTable, 0},
      {"PCX: a table without its mark", "indexed.pcx", nullptr, [](std::vector<uint8_t>* b) { (*b)[b->size() - 769] = 0x0D; }, K::Pcx, R::Damaged, 0},
      {"PCX: three planes of 8 bits", "indexed.pcx", nullptr, [](std::vector<uint8_t>* b) { (*b)[65] = 3; Put16(b, 66, Le16At(*b, 66) / 3); }, K::Pcx, R::Damaged, 0},
      {"PCX: 16 colours in the header", nullptr, [] { return Pcx16(); }, nullptr, K::Pcx, R::Converted, 16},
      {"PCX: 24 bits in three planes", nullptr, [] { auto b = Pcx16(); b[3] = 8; b[65] = 3; Put16(&b, 8, 0); return b; }, nullptr, K::Pcx, R::TrueColour, 0},
      {"PCX: a run cut short", nullptr, [] { auto b = Pcx16(); b.pop_back(); return b; }, nullptr, K::Pcx, R::Damaged, 0},
      {"PCX: runs far past the lines", nullptr, [] { auto b = Pcx16(); b.back() = 0xFF; b.push_back(0); return b; }, nullptr, K::Pcx, R::Damaged, 0},
      // Raw colours with a count.
      {"772 bytes: a count and a transparent index", "first20.act", nullptr, [](std::vector<uint8_t>* b) { b->insert(b->end(), {20, 0, 0xFF, 0xFF}); }, K::RawWithCount, R::AlreadyRaw, 256},
      {"772 bytes: a count of 0", "first20.act", nullptr, [](std::vector<uint8_t>* b) { b->insert(b->end(), {0, 0, 0xFF, 0xFF}); }, K::Raw, R::AlreadyRaw, 256},
      {"772 bytes: a transparent index past 255", "first20.act", nullptr, [](std::vector<uint8_t>* b) { b->insert(b->end(), {20, 0, 0, 1}); }, K::Raw, R::AlreadyRaw, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    // Each row works on its own fresh copy, so an edit cannot reach another row that uses the same
    // fixture.
    std::vector<uint8_t> bytes = c.file ? ReadAll(c.file) : c.made();
    if (c.edit) c.edit(&bytes);
    // `file` is tested before strstr, which must not be given null. Rows without an edit keep the
    // checks that their file came with.
    if (c.edit && c.file && std::strstr(c.file, ".png")) ResealPng(&bytes);  // that rule alone, not the CRC
    PaletteConversion conversion;
    ConvertPaletteFile(Flush(bytes), bytes.size(), &conversion);
    EXPECT_EQ(conversion.kind, c.kind);
    EXPECT_EQ(conversion.result, c.result);
    EXPECT_EQ(conversion.colours, c.colours);
    // Compares two truths, so it holds in both directions: damage must come with a reason, and any
    // other result must leave the reason empty.
    EXPECT_EQ(conversion.result == R::Damaged, !conversion.detail.empty()) << conversion.detail;
  }
}

// Two kinds with one name or one key could not be told apart by whoever reads them, so both have
// to be present and unique.
TEST(PaletteFiles, EveryKindHasANameAndAKey) {
  std::vector<std::string> names, keys;
  // Relies on Text being the last kind and on the values running from 0 without gaps. A kind added
  // after Text would not be covered until this bound is moved.
  for (int i = 0; i <= int(PaletteFileKind::Text); ++i) {
    const PaletteFileKind k = static_cast<PaletteFileKind>(i);
    names.push_back(PaletteKindName(k));
    keys.push_back(PaletteKindKey(k));
    EXPECT_FALSE(names.back().empty());
    EXPECT_FALSE(keys.back().empty());
  }
  // std::unique drops only equal neighbours, so the lists must be sorted first or duplicates that
  // lie apart would go unnoticed.
  std::sort(names.begin(), names.end());
  std::sort(keys.begin(), keys.end());
  // unique returns the end of what it kept. If that is still the list's end, nothing was dropped
  // and no name occurs twice.
  EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
  EXPECT_EQ(std::unique(keys.begin(), keys.end()), keys.end());
}
