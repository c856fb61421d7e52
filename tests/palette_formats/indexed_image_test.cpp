// The indexed-image decoder against files ImageMagick wrote: each pixel's
// index, looked up in the file's colour table as ImageMagick's identify reads
// it (the .act beside each fixture), must be the colour ImageMagick decodes
// there (the .ppm beside it). Nothing of ours but the decoder takes part. Broken and hostile
// files are refused with a reason, never read past their end.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "standin/memory.h"
#include "tests/palette_formats/png_seal.h"
#include "tools/palette_formats/palette_formats.h"

namespace {

const std::string Fixtures = PALRING_FIXTURES_DIR;

std::vector<uint8_t> ReadAll(const std::string& name) {
  std::ifstream in(Fixtures + "/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each decode runs on bytes that end flush against a no-access page.
IndexedImageResult Decode(const std::vector<uint8_t>& bytes, IndexedImage* image) {
  uint8_t* end = testhost::BytesBeforeNoAccess(1 << 16) + (1 << 16);
  EXPECT_LE(bytes.size(), size_t(1) << 16);
  uint8_t* at = end - bytes.size();
  if (!bytes.empty()) std::memcpy(at, bytes.data(), bytes.size());
  DecodeIndexedImage(at, bytes.size(), image);
  return image->result;
}

TEST(IndexedImage, IndicesGiveTheColoursImageMagickDecodes) {
  for (const char* name : {"sprite.png", "sprite-interlaced.png", "sprite-16.png", "sprite-2.png", "sprite.bmp",
                           "sprite-16.bmp", "sprite-rle.bmp", "sprite.gif", "sprite-interlaced.gif", "sprite.pcx",
                           // Written byte by byte (write_by_hand.py): every PNG row filter at 8, 4, 2 and 1
                           // bits, interlaced and not, and passes with no pixel; a top-down BMP and one
                           // with a core header; RLE8 and RLE4 with runs, odd and even literal runs, jumps,
                           // line ends and an early end mark; LZW codes of twelve bits with a clear code, and
                           // a full table kept without one;
                           // a PCX whose odd width leaves a byte at the end of each line.
                           "filters-8.png", "filters-8-interlaced.png", "filters-4-interlaced.png", "filters-2.png",
                           "filters-1-interlaced.png", "tiny-interlaced.png", "top-down.bmp", "core-1bit.bmp",
                           "rle8.bmp", "rle4.bmp", "codes12.gif", "full-table.gif", "odd-width.pcx"}) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> bytes = ReadAll(name);
    ASSERT_FALSE(bytes.empty());
    IndexedImage image;
    ASSERT_EQ(Decode(bytes, &image), IndexedImageResult::Decoded) << image.detail;
    // The file's colour table as ImageMagick's identify reads it.
    const std::vector<uint8_t> table = ReadAll(std::string(name) + ".act");
    ASSERT_EQ(768u, table.size());

    std::ifstream ppm(Fixtures + "/" + name + ".ppm");
    std::string magic;
    int width = 0, height = 0, top = 0;
    ppm >> magic >> width >> height >> top;
    ASSERT_EQ(magic, "P3");
    ASSERT_EQ(image.width, width);
    ASSERT_EQ(image.height, height);
    ASSERT_EQ(image.indices.size(), size_t(width) * height);
    int wrong = 0;
    for (int i = 0; i < width * height; ++i) {
      int rgb[3];
      ppm >> rgb[0] >> rgb[1] >> rgb[2];
      const uint8_t* colour = table.data() + 3 * image.indices[size_t(i)];
      if (colour[0] != rgb[0] || colour[1] != rgb[1] || colour[2] != rgb[2]) {
        if (wrong++ == 0) ADD_FAILURE() << "pixel " << i % width << "," << i / width << " has index " << int(image.indices[size_t(i)]);
      }
    }
    EXPECT_TRUE(ppm) << "the witness ended early";
    EXPECT_EQ(wrong, 0);
  }
}

TEST(IndexedImage, ColoursAreNamedNotGuessedAt) {
  IndexedImage image;
  EXPECT_EQ(Decode(ReadAll("sprite-truecolour.png"), &image), IndexedImageResult::NotIndexed);
  EXPECT_EQ(image.colours, 32);
  EXPECT_TRUE(image.indices.empty());
  EXPECT_EQ(Decode(ReadAll("many-colours.png"), &image), IndexedImageResult::TooManyColours);
  EXPECT_EQ(image.colours, 600);
  // An empty image data chunk first: stb, which counts the colours, once
  // copied its no bytes into a null buffer.
  std::vector<uint8_t> empty = ReadAll("sprite-truecolour.png");
  size_t at = 8;
  while (std::memcmp(empty.data() + at + 4, "IDAT", 4) != 0) {
    at += 12 + (uint32_t(empty[at]) << 24 | uint32_t(empty[at + 1]) << 16 | uint32_t(empty[at + 2]) << 8 | empty[at + 3]);
  }
  const uint8_t emptyChunk[12] = {0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x35, 0xAF, 0x06, 0x1E};
  empty.insert(empty.begin() + long(at), emptyChunk, emptyChunk + 12);
  EXPECT_EQ(Decode(empty, &image), IndexedImageResult::NotIndexed);
  EXPECT_EQ(image.colours, 32);
  EXPECT_EQ(Decode(ReadAll("first20.act"), &image), IndexedImageResult::NotAnImage);
  EXPECT_EQ(Decode(ReadAll("jasc.pal"), &image), IndexedImageResult::NotAnImage);
}

void PutLe32(std::vector<uint8_t>* b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*b)[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void PutBe32(std::vector<uint8_t>* b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*b)[at + size_t(i)] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

uint32_t Le32At(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// The offset of the first escape of `kind` (0 line end, 2 jump, 3 and up a
// literal run) in a BMP's RLE data, walked as the format lays it out.
size_t FirstEscape(const std::vector<uint8_t>& b, int bits, int kind) {
  size_t at = Le32At(b, 10);
  while (at + 1 < b.size()) {
    const uint8_t count = b[at], value = b[at + 1];
    if (count == 0 && (value == kind || (kind >= 3 && value >= 3))) return at;
    if (count > 0 || value <= 1) at += 2;
    else if (value == 2) at += 4;
    else {
      const size_t used = bits == 8 ? value : (value + 1u) / 2;
      at += 2 + used + (used & 1);
    }
  }
  ADD_FAILURE() << "no escape " << kind;
  return b.size();
}

void CutAfterFirstLiteral(std::vector<uint8_t>* b, int bits) {
  size_t at = FirstEscape(*b, bits, 3);
  const uint8_t count = (*b)[at + 1];
  const size_t used = bits == 8 ? count : (count + 1u) / 2;
  ASSERT_EQ(used & 1, 1u) << "the fixture's first literal run is of odd length";
  b->resize(at + 2 + used);
  PutLe32(b, 2, static_cast<uint32_t>(b->size()));
}

void CutInsideFirstJump(std::vector<uint8_t>* b) {
  b->resize(FirstEscape(*b, 8, 2) + 3);
  PutLe32(b, 2, static_cast<uint32_t>(b->size()));
}

// The image data of an 8-bit PNG replaced by rows of index 0, stored
// uncompressed, whose first row carries `filter`.
void RefilterFirstRow(std::vector<uint8_t>* b, uint8_t filter) {
  auto be32 = [&](size_t at) {
    return uint32_t((*b)[at]) << 24 | uint32_t((*b)[at + 1]) << 16 | uint32_t((*b)[at + 2]) << 8 | (*b)[at + 3];
  };
  const uint32_t width = be32(16), height = be32(20);
  std::vector<uint8_t> raw(size_t(height) * (1 + width), 0);
  raw[0] = filter;
  ASSERT_LT(raw.size(), 65536u);
  // zlib: header, one final stored block (length, its complement, bytes), Adler-32.
  std::vector<uint8_t> z = {0x78, 0x01, 0x01, uint8_t(raw.size()), uint8_t(raw.size() >> 8), uint8_t(~raw.size()),
                            uint8_t(~raw.size() >> 8)};
  z.insert(z.end(), raw.begin(), raw.end());
  uint32_t s1 = 1, s2 = 0;
  for (uint8_t v : raw) s1 = (s1 + v) % 65521, s2 = (s2 + s1) % 65521;
  for (int i = 3; i >= 0; --i) z.push_back(static_cast<uint8_t>((s2 << 16 | s1) >> (8 * i)));
  size_t at = 8;
  while (std::memcmp(b->data() + at + 4, "IDAT", 4) != 0) at += 12 + be32(at);
  std::vector<uint8_t> chunk = {uint8_t(z.size() >> 24), uint8_t(z.size() >> 16), uint8_t(z.size() >> 8), uint8_t(z.size()),
                                'I', 'D', 'A', 'T'};
  chunk.insert(chunk.end(), z.begin(), z.end());
  chunk.insert(chunk.end(), 4, 0);  // the CRC, which the decoder does not check
  const size_t end = at + 12 + be32(at);
  b->erase(b->begin() + long(at), b->begin() + long(end));
  b->insert(b->begin() + long(at), chunk.begin(), chunk.end());
}

TEST(IndexedImage, BrokenFilesAreRefusedWithAReason) {
  struct Case {
    const char* file;
    size_t keep;  // bytes kept from the start; 0: all
    void (*edit)(std::vector<uint8_t>*);
    IndexedImageResult result;
    const char* why = nullptr;  // words the reason must hold
  };
  const Case cases[] = {
      // Pixels that end early: recognised by their headers, refused by the decoder.
      {"sprite.bmp", 600, nullptr, IndexedImageResult::Damaged},
      // A PCX cut short, named by its header's first bytes.
      {"sprite.pcx", 300, nullptr, IndexedImageResult::Damaged},
      {"sprite-rle.bmp", 0, [](std::vector<uint8_t>* b) { b->resize(b->size() - 40); }, IndexedImageResult::Damaged},
      {"sprite.gif", 0, [](std::vector<uint8_t>* b) { b->resize(b->size() - 60); }, IndexedImageResult::Damaged},
      // Headers that claim more than a picture of a character needs.
      {"sprite.bmp", 0, [](std::vector<uint8_t>* b) { PutLe32(b, 18, 0x7fffffff); }, IndexedImageResult::TooLarge},
      {"sprite.bmp", 0, [](std::vector<uint8_t>* b) { PutLe32(b, 22, 0x80000000u); }, IndexedImageResult::TooLarge},
      {"sprite.bmp", 0, [](std::vector<uint8_t>* b) { PutLe32(b, 18, 2000); }, IndexedImageResult::Damaged},
      {"sprite.bmp", 0, [](std::vector<uint8_t>* b) { PutLe32(b, 30, 4); }, IndexedImageResult::Unsupported},
      {"sprite.gif", 0, [](std::vector<uint8_t>* b) { (*b)[6] = (*b)[7] = 0; }, IndexedImageResult::Decoded},
      // An RLE literal run of odd length whose bytes end right at the file's
      // end, with no pad byte and no end mark after it.
      {"rle8.bmp", 0, [](std::vector<uint8_t>* b) { CutAfterFirstLiteral(b, 8); }, IndexedImageResult::Damaged, "end mark"},
      {"rle4.bmp", 0, [](std::vector<uint8_t>* b) { CutAfterFirstLiteral(b, 4); }, IndexedImageResult::Damaged, "end mark"},
      // A jump whose two bytes are not there; RLE stored top-down, which the format does not have.
      {"rle8.bmp", 0, [](std::vector<uint8_t>* b) { CutInsideFirstJump(b); }, IndexedImageResult::Damaged, "end mark"},
      {"rle8.bmp", 0, [](std::vector<uint8_t>* b) { PutLe32(b, 22, uint32_t(-23)); }, IndexedImageResult::Damaged, "top-down"},
      // A PNG row filter of 5, which PNG does not have.
      {"filters-8.png", 0, [](std::vector<uint8_t>* b) { RefilterFirstRow(b, 5); }, IndexedImageResult::Damaged, "filter"},
      {"filters-8.png", 0, [](std::vector<uint8_t>* b) { RefilterFirstRow(b, 4); }, IndexedImageResult::Decoded},
      // What a PNG's header may say that the decoder does not take.
      {"filters-8.png", 0, [](std::vector<uint8_t>* b) { (*b)[24] = 3; }, IndexedImageResult::Damaged, "bit depth"},
      {"filters-8.png", 0, [](std::vector<uint8_t>* b) { (*b)[26] = 1; }, IndexedImageResult::Unsupported},
      {"filters-8.png", 0, [](std::vector<uint8_t>* b) { (*b)[27] = 1; }, IndexedImageResult::Unsupported},
      {"filters-8.png", 0, [](std::vector<uint8_t>* b) { (*b)[28] = 2; }, IndexedImageResult::Unsupported},
      {"filters-8.png", 0, [](std::vector<uint8_t>* b) { PutBe32(b, 16, 0); }, IndexedImageResult::Damaged, "size is zero"},
      {"filters-8.png", 0, [](std::vector<uint8_t>* b) { PutBe32(b, 20, 24); }, IndexedImageResult::Damaged, "inflate"},
      {"filters-8.png", 100, nullptr, IndexedImageResult::Damaged, "cut short"},
      // BMP bits the decoder reads as colours, or not at all.
      {"top-down.bmp", 0, [](std::vector<uint8_t>* b) { PutLe32(b, 28, 24); }, IndexedImageResult::NotIndexed},
      {"top-down.bmp", 0, [](std::vector<uint8_t>* b) { (*b)[28] = 2; }, IndexedImageResult::Damaged, "bit depth"},
      {"rle4.bmp", 0, [](std::vector<uint8_t>* b) { (*b)[30] = 1; }, IndexedImageResult::Unsupported, "compression 1"},
      // GIF: a minimum code size LZW does not have; the end code before the pixels.
      {"codes12.gif", 0, [](std::vector<uint8_t>* b) { (*b)[13 + 768 + 10] = 1; }, IndexedImageResult::Damaged, "LZW"},
      {"codes12.gif", 0, [](std::vector<uint8_t>* b) { (*b)[13 + 768 + 10] = 9; }, IndexedImageResult::Damaged, "LZW"},
      {"codes12.gif", 0, [](std::vector<uint8_t>* b) { (*b)[13 + 768 + 12] = 0x01; (*b)[13 + 768 + 13] |= 0x01; }, IndexedImageResult::Damaged, "LZW"},
      // PCX kinds the decoder does not read as indices.
      {"sprite.pcx", 0, [](std::vector<uint8_t>* b) { (*b)[3] = 4; }, IndexedImageResult::Unsupported, "4 bits"},
      // A GIF code past the next table entry: LZW that breaks.
      {"codes12.gif", 0, [](std::vector<uint8_t>* b) { (*b)[b->size() - 200] ^= 0xFF; }, IndexedImageResult::Damaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<uint8_t> bytes = ReadAll(c.file);
    if (c.keep) bytes.resize(c.keep);
    if (c.edit) c.edit(&bytes);
    // Each rule alone: an edited PNG's chunks keep checks that hold.
    if (c.edit && std::strstr(c.file, ".png")) ResealPng(&bytes);
    IndexedImage image;
    EXPECT_EQ(Decode(bytes, &image), c.result) << image.detail;
    if (c.result == IndexedImageResult::Damaged || c.result == IndexedImageResult::Unsupported) {
      EXPECT_FALSE(image.detail.empty());
    }
    if (c.why) EXPECT_NE(image.detail.find(c.why), std::string::npos) << image.detail;
    if (c.result != IndexedImageResult::Decoded) EXPECT_TRUE(image.indices.empty());
  }
}

// Where a PNG's chunk of `type` starts.
size_t ChunkAt(const std::vector<uint8_t>& b, const char* type) {
  for (size_t at = 8; at + 8 <= b.size();) {
    if (std::memcmp(b.data() + at + 4, type, 4) == 0) return at;
    at += 12 + (uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3]);
  }
  ADD_FAILURE() << "no " << type;
  return 8;
}

// A PNG that fails its own checks is damaged, never turned into colours or
// pixels: a chunk's CRC (as zlib computes it), or image data whose Adler-32
// is not what it inflates to (found by the fuzz target: data zlib calls "an
// invalid distance code" that stb's inflate decoded).
TEST(IndexedImage, APngThatFailsItsOwnChecksIsDamaged) {
  struct Case {
    const char* what;
    const char* file;
    void (*edit)(std::vector<uint8_t>*);
    const char* why;
  };
  const Case cases[] = {
      {"the fuzz target's finding", "damaged-idat.png", nullptr, "IDAT chunk fails its check (CRC)"},
      {"one colour of PLTE changed", "indexed.png", [](std::vector<uint8_t>* b) { (*b)[ChunkAt(*b, "PLTE") + 8 + 5] ^= 1; }, "PLTE chunk fails its check (CRC)"},
      {"IHDR's width changed", "filters-8.png", [](std::vector<uint8_t>* b) { (*b)[19] ^= 1; }, "IHDR chunk fails its check (CRC)"},
      {"IEND's check changed", "filters-8.png", [](std::vector<uint8_t>* b) { b->back() ^= 1; }, "IEND chunk fails its check (CRC)"},
      // The data's Adler-32 changed and the chunk's CRC made to hold again.
      {"the image data's Adler-32", "filters-8.png", [](std::vector<uint8_t>* b) {
         const size_t at = ChunkAt(*b, "IEND");
         (*b)[at - 5] ^= 1;
         ResealPng(b);
       }, "Adler-32"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = ReadAll(c.file);
    ASSERT_FALSE(bytes.empty());
    if (c.edit) c.edit(&bytes);
    IndexedImage image;
    EXPECT_EQ(Decode(bytes, &image), IndexedImageResult::Damaged);
    EXPECT_NE(image.detail.find(c.why), std::string::npos) << image.detail;
    EXPECT_TRUE(image.indices.empty());
    PaletteConversion conversion;
    ConvertPaletteFile(bytes.data(), bytes.size(), &conversion);
    EXPECT_EQ(conversion.kind, PaletteFileKind::Png);
    // Its colours come from PLTE, trusted once every chunk's CRC holds: data
    // its program deflated wrong spoils the pixels, not the palette.
    if (std::strcmp(c.why, "Adler-32") != 0) {
      EXPECT_EQ(conversion.result, ConversionResult::Damaged);
      EXPECT_EQ(conversion.detail, image.detail);
    }
  }
}

}  // namespace
