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

#include "tests/support/test_memory.h"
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
                           "sprite-16.bmp", "sprite-rle.bmp", "sprite.gif", "sprite-interlaced.gif", "sprite.pcx"}) {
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
  EXPECT_EQ(Decode(ReadAll("first20.act"), &image), IndexedImageResult::NotAnImage);
  EXPECT_EQ(Decode(ReadAll("jasc.pal"), &image), IndexedImageResult::NotAnImage);
}

void PutLe32(std::vector<uint8_t>* b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*b)[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

TEST(IndexedImage, BrokenFilesAreRefusedWithAReason) {
  struct Case {
    const char* file;
    size_t keep;  // bytes kept from the start; 0: all
    void (*edit)(std::vector<uint8_t>*);
    IndexedImageResult result;
  };
  const Case cases[] = {
      // Pixels that end early: recognised by their headers, refused by the decoder.
      {"sprite.bmp", 600, nullptr, IndexedImageResult::Damaged},
      // A PCX has no signature to tell a cut one from any other file.
      {"sprite.pcx", 300, nullptr, IndexedImageResult::NotAnImage},
      {"sprite-rle.bmp", 0, [](std::vector<uint8_t>* b) { b->resize(b->size() - 40); }, IndexedImageResult::Damaged},
      {"sprite.gif", 0, [](std::vector<uint8_t>* b) { b->resize(b->size() - 60); }, IndexedImageResult::Damaged},
      // Headers that claim more than a picture of a character needs.
      {"sprite.bmp", 0, [](std::vector<uint8_t>* b) { PutLe32(b, 18, 0x7fffffff); }, IndexedImageResult::TooLarge},
      {"sprite.bmp", 0, [](std::vector<uint8_t>* b) { PutLe32(b, 22, 0x80000000u); }, IndexedImageResult::TooLarge},
      {"sprite.bmp", 0, [](std::vector<uint8_t>* b) { PutLe32(b, 18, 2000); }, IndexedImageResult::Damaged},
      {"sprite.bmp", 0, [](std::vector<uint8_t>* b) { PutLe32(b, 30, 4); }, IndexedImageResult::Unsupported},
      {"sprite.gif", 0, [](std::vector<uint8_t>* b) { (*b)[6] = (*b)[7] = 0; }, IndexedImageResult::Decoded},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<uint8_t> bytes = ReadAll(c.file);
    if (c.keep) bytes.resize(c.keep);
    if (c.edit) c.edit(&bytes);
    IndexedImage image;
    EXPECT_EQ(Decode(bytes, &image), c.result) << image.detail;
    if (c.result == IndexedImageResult::Damaged || c.result == IndexedImageResult::Unsupported) {
      EXPECT_FALSE(image.detail.empty());
    }
    if (c.result != IndexedImageResult::Decoded) EXPECT_TRUE(image.indices.empty());
  }
}

}  // namespace
