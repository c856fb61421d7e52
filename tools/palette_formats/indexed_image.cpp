// The pixels of an indexed image as palette indices. stb_image decodes these
// formats only to colours, so what is kept by hand is the part that keeps
// the indices: PNG's filters and interlace (stb's zlib inflates the data), a
// BMP's rows and RLE, GIF's LZW, PCX's runs. Every read is checked against
// the file's size and every write against the image's, whatever the headers
// claim: an author's folder may hold anything.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "tools/palette_formats/palette_formats.h"
#include "tools/palette_formats/reading.h"

#define STB_IMAGE_STATIC
#define STBI_NO_STDIO
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include "stb_image.h"
#pragma GCC diagnostic pop

namespace {

using namespace palette_formats;

bool Fail(IndexedImage* image, IndexedImageResult result, const std::string& detail = "") {
  image->result = result;
  image->detail = detail;
  image->indices.clear();
  return false;
}

bool Size(IndexedImage* image, int64_t width, int64_t height) {
  if (width <= 0 || height <= 0) return Fail(image, IndexedImageResult::Damaged, "its size is zero");
  if (width > MaxIndexedImageSide || height > MaxIndexedImageSide) {
    image->width = static_cast<int32_t>(std::min<int64_t>(width, INT32_MAX));
    image->height = static_cast<int32_t>(std::min<int64_t>(height, INT32_MAX));
    return Fail(image, IndexedImageResult::TooLarge);
  }
  image->width = static_cast<int32_t>(width);
  image->height = static_cast<int32_t>(height);
  image->indices.assign(size_t(width) * size_t(height), 0);
  return true;
}

// An image whose pixels are colours: how many distinct ones, where stb reads
// the file (PNG and BMP), so that the message can say whether saving it as
// indexed would keep every colour.
void CountColours(const uint8_t* bytes, size_t size, IndexedImage* image) {
  int w = 0, h = 0, channels = 0;
  if (size > INT32_MAX || !stbi_info_from_memory(bytes, static_cast<int>(size), &w, &h, &channels) ||
      w > MaxIndexedImageSide || h > MaxIndexedImageSide) {
    return;
  }
  stbi_uc* rgb = stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &channels, 3);
  if (rgb == nullptr) return;
  std::vector<uint32_t> colours(size_t(w) * size_t(h));
  for (size_t i = 0; i < colours.size(); ++i) {
    colours[i] = uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
  }
  stbi_image_free(rgb);
  std::sort(colours.begin(), colours.end());
  image->colours = static_cast<int32_t>(std::unique(colours.begin(), colours.end()) - colours.begin());
  if (image->colours > 256) image->result = IndexedImageResult::TooManyColours;
}

bool NotIndexed(const uint8_t* bytes, size_t size, IndexedImage* image) {
  Fail(image, IndexedImageResult::NotIndexed);
  CountColours(bytes, size, image);
  return false;
}

// --- PNG -----------------------------------------------------------------------

uint8_t Paeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

bool DecodePng(const uint8_t* bytes, size_t size, IndexedImage* image) {
  if (size < 8 + 25) return Fail(image, IndexedImageResult::Damaged, "it ends in its header");
  const uint8_t* header = bytes + 16;
  const uint32_t depth = header[8], colourType = header[9], interlace = header[12];
  if (colourType != 3) return NotIndexed(bytes, size, image);
  if (depth != 1 && depth != 2 && depth != 4 && depth != 8) return Fail(image, IndexedImageResult::Damaged, "its bit depth");
  if (header[10] != 0 || header[11] != 0 || interlace > 1) {
    return Fail(image, IndexedImageResult::Unsupported, "a PNG compression, filter or interlace method of its own");
  }
  if (!Size(image, Be32(header), Be32(header + 4))) return false;
  const uint32_t w = static_cast<uint32_t>(image->width), h = static_cast<uint32_t>(image->height);

  std::vector<uint8_t> data;
  for (size_t at = 8; size - at >= 12;) {
    const uint32_t length = Be32(bytes + at);
    if (length > size - at - 12) break;
    if (std::memcmp(bytes + at + 4, "IDAT", 4) == 0) data.insert(data.end(), bytes + at + 8, bytes + at + 8 + length);
    if (std::memcmp(bytes + at + 4, "IEND", 4) == 0) break;
    at += 12 + length;
  }
  // Adam7's seven passes, or the one whole image.
  static const uint32_t Passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                        {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  static const uint32_t Whole[1][4] = {{0, 0, 1, 1}};
  const uint32_t(*passes)[4] = interlace ? Passes : Whole;
  const int passCount = interlace ? 7 : 1;
  auto passSize = [&](int p, uint32_t* pw, uint32_t* ph) {
    *pw = w > passes[p][0] ? (w - passes[p][0] + passes[p][2] - 1) / passes[p][2] : 0;
    *ph = h > passes[p][1] ? (h - passes[p][1] + passes[p][3] - 1) / passes[p][3] : 0;
  };
  size_t expected = 0;
  for (int p = 0; p < passCount; ++p) {
    uint32_t pw, ph;
    passSize(p, &pw, &ph);
    if (pw && ph) expected += size_t(ph) * (1 + (size_t(pw) * depth + 7) / 8);
  }
  std::vector<uint8_t> raw(expected);
  if (data.size() > INT32_MAX || expected > INT32_MAX ||
      stbi_zlib_decode_buffer(reinterpret_cast<char*>(raw.data()), static_cast<int>(expected),
                              reinterpret_cast<const char*>(data.data()), static_cast<int>(data.size())) !=
          static_cast<int>(expected)) {
    return Fail(image, IndexedImageResult::Damaged, "its image data does not inflate to its size");
  }
  uint8_t* at = raw.data();
  for (int p = 0; p < passCount; ++p) {
    uint32_t pw, ph;
    passSize(p, &pw, &ph);
    if (!pw || !ph) continue;
    const size_t rowBytes = (size_t(pw) * depth + 7) / 8;
    const uint8_t* previous = nullptr;
    for (uint32_t y = 0; y < ph; ++y) {
      const uint8_t filter = at[0];
      uint8_t* row = at + 1;
      for (size_t i = 0; i < rowBytes; ++i) {
        const int left = i ? row[i - 1] : 0, up = previous ? previous[i] : 0, corner = i && previous ? previous[i - 1] : 0;
        switch (filter) {
          case 0: break;
          case 1: row[i] = static_cast<uint8_t>(row[i] + left); break;
          case 2: row[i] = static_cast<uint8_t>(row[i] + up); break;
          case 3: row[i] = static_cast<uint8_t>(row[i] + (left + up) / 2); break;
          case 4: row[i] = static_cast<uint8_t>(row[i] + Paeth(left, up, corner)); break;
          default: return Fail(image, IndexedImageResult::Damaged, "a row filter PNG does not have");
        }
      }
      for (uint32_t x = 0; x < pw; ++x) {
        const size_t bit = size_t(x) * depth;
        const uint8_t index = static_cast<uint8_t>((row[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1));
        image->indices[size_t(passes[p][1] + y * passes[p][3]) * w + passes[p][0] + x * passes[p][2]] = index;
      }
      previous = row;
      at += 1 + rowBytes;
    }
  }
  return true;
}

// --- BMP -----------------------------------------------------------------------

// RLE8 and RLE4: runs of one index (two alternating for RLE4), and escapes
// for the line's end, the image's end, a jump and literal pixels.
bool DecodeBmpRle(const uint8_t* bytes, size_t size, size_t at, uint32_t bits, bool bottomUp, IndexedImage* image) {
  const int64_t w = image->width, h = image->height;
  int64_t x = 0, y = 0;
  auto put = [&](uint8_t index) {
    if (x < w && y < h) image->indices[size_t(bottomUp ? h - 1 - y : y) * size_t(w) + size_t(x)] = index;
    ++x;
  };
  while (size - at >= 2) {
    const uint8_t count = bytes[at], value = bytes[at + 1];
    at += 2;
    if (count > 0) {
      for (int i = 0; i < count; ++i) put(bits == 8 ? value : (i & 1) ? value & 15 : value >> 4);
    } else if (value == 0) {
      x = 0, ++y;
    } else if (value == 1) {
      return true;
    } else if (value == 2) {
      if (size - at < 2) break;
      x += bytes[at], y += bytes[at + 1];
      at += 2;
    } else {
      const size_t used = bits == 8 ? value : (value + 1u) / 2;
      if (size - at < used) break;
      for (int i = 0; i < value; ++i) put(bits == 8 ? bytes[at + i] : (i & 1) ? bytes[at + i / 2] & 15 : bytes[at + i / 2] >> 4);
      at += used + (used & 1);
    }
  }
  return Fail(image, IndexedImageResult::Damaged, "its RLE data ends before its end mark");
}

bool DecodeBmp(const uint8_t* bytes, size_t size, IndexedImage* image) {
  if (size < 26) return Fail(image, IndexedImageResult::Damaged, "it ends in its header");
  const uint32_t header = Le32(bytes + 14), pixels = Le32(bytes + 10);
  const bool core = header == 12;
  if (!core && size < 14 + 40) return Fail(image, IndexedImageResult::Damaged, "it ends in its header");
  const uint32_t bits = core ? Le16(bytes + 24) : Le16(bytes + 28);
  const uint32_t compression = core ? 0 : Le32(bytes + 30);
  const int64_t width = core ? int64_t(Le16(bytes + 18)) : int64_t(int32_t(Le32(bytes + 18)));
  const int64_t rawHeight = core ? int64_t(Le16(bytes + 20)) : int64_t(int32_t(Le32(bytes + 22)));
  if (bits > 8) return NotIndexed(bytes, size, image);
  if (bits != 1 && bits != 4 && bits != 8) return Fail(image, IndexedImageResult::Damaged, "its bit depth");
  const bool bottomUp = rawHeight > 0;
  if (!Size(image, width, bottomUp ? rawHeight : -rawHeight)) return false;
  if (pixels >= size) return Fail(image, IndexedImageResult::Damaged, "its pixels lie past its end");
  if ((compression == 1 && bits == 8) || (compression == 2 && bits == 4)) {
    return bottomUp ? DecodeBmpRle(bytes, size, pixels, bits, true, image)
                    : Fail(image, IndexedImageResult::Damaged, "a top-down RLE image");
  }
  if (compression != 0) {
    return Fail(image, IndexedImageResult::Unsupported, "BMP compression " + std::to_string(compression));
  }
  const size_t w = size_t(image->width), h = size_t(image->height);
  const size_t stride = (w * bits + 31) / 32 * 4;
  if ((size - pixels) / stride < h) return Fail(image, IndexedImageResult::Damaged, "its pixels end early");
  for (size_t y = 0; y < h; ++y) {
    const uint8_t* row = bytes + pixels + stride * (bottomUp ? h - 1 - y : y);
    for (size_t x = 0; x < w; ++x) {
      const size_t bit = x * bits;
      image->indices[y * w + x] = static_cast<uint8_t>((row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1));
    }
  }
  return true;
}

// --- GIF -----------------------------------------------------------------------

// The first image's LZW codes, read from its sub-blocks, into indices in the
// order they are stored.
bool DecodeLzw(const std::vector<uint8_t>& data, int minimum, std::vector<uint8_t>* out) {
  if (minimum < 2 || minimum > 8) return false;
  static uint16_t prefix[4096];
  static uint8_t suffix[4096], stack[4097];
  const int clear = 1 << minimum, end = clear + 1;
  for (int i = 0; i < clear; ++i) suffix[i] = static_cast<uint8_t>(i);
  int codeSize = minimum + 1, next = clear + 2, previous = -1;
  uint8_t first = 0;
  size_t written = 0, bit = 0;
  while (written < out->size()) {
    if (bit + codeSize > data.size() * 8) return false;
    int code = 0;
    for (int i = 0; i < codeSize; ++i, ++bit) code |= ((data[bit / 8] >> (bit % 8)) & 1) << i;
    if (code == clear) {
      codeSize = minimum + 1, next = clear + 2, previous = -1;
      continue;
    }
    if (code == end) return false;
    int depth = 0, walk = code;
    if (previous < 0) {
      if (code >= clear) return false;
    } else if (code == next) {
      stack[depth++] = first;
      walk = previous;
    } else if (code > next) {
      return false;
    }
    while (walk > end) {
      stack[depth++] = suffix[walk];
      walk = prefix[walk];
    }
    stack[depth++] = static_cast<uint8_t>(walk);
    first = static_cast<uint8_t>(walk);
    while (depth > 0 && written < out->size()) (*out)[written++] = stack[--depth];
    if (previous >= 0 && next < 4096) {
      prefix[next] = static_cast<uint16_t>(previous);
      suffix[next] = first;
      if (++next == (1 << codeSize) && codeSize < 12) ++codeSize;
    }
    previous = code;
  }
  return true;
}

bool DecodeGif(const uint8_t* bytes, size_t size, IndexedImage* image) {
  size_t at = 13 + ((bytes[10] & 0x80) ? 3u * (2u << (bytes[10] & 7)) : 0);
  while (at < size) {
    const uint8_t block = bytes[at++];
    if (block == 0x21 && at < size) {
      ++at;
      while (at < size && bytes[at] != 0) at += 1 + bytes[at];
      ++at;
      continue;
    }
    if (block != 0x2C || size - at < 10) break;
    const uint8_t flags = bytes[at + 8];
    if (!Size(image, Le16(bytes + at + 4), Le16(bytes + at + 6))) return false;
    at += 9 + ((flags & 0x80) ? 3u * (2u << (flags & 7)) : 0);
    if (at >= size) break;
    const int minimum = bytes[at++];
    std::vector<uint8_t> data;
    while (at < size && bytes[at] != 0) {
      const size_t length = std::min<size_t>(bytes[at], size - at - 1);
      data.insert(data.end(), bytes + at + 1, bytes + at + 1 + length);
      at += 1 + length;
    }
    std::vector<uint8_t> stored(image->indices.size());
    if (!DecodeLzw(data, minimum, &stored)) return Fail(image, IndexedImageResult::Damaged, "its LZW data ends early or breaks");
    const size_t w = size_t(image->width), h = size_t(image->height);
    if (!(flags & 0x40)) {
      image->indices = stored;
      return true;
    }
    // Interlaced: rows 0, 8, 16 ..., then 4, 12 ..., then 2, 6 ..., then 1, 3 ...
    static const size_t Start[4] = {0, 4, 2, 1}, Step[4] = {8, 8, 4, 2};
    size_t row = 0;
    for (int pass = 0; pass < 4; ++pass) {
      for (size_t y = Start[pass]; y < h; y += Step[pass], ++row) {
        std::memcpy(&image->indices[y * w], &stored[row * w], w);
      }
    }
    return true;
  }
  return Fail(image, IndexedImageResult::Damaged, "it holds no image");
}

// --- PCX -----------------------------------------------------------------------

bool DecodePcx(const uint8_t* bytes, size_t size, IndexedImage* image) {
  const uint32_t bits = bytes[3], planes = bytes[65], bytesPerLine = Le16(bytes + 66);
  if (bits == 8 && planes >= 3) return NotIndexed(bytes, size, image);
  if (bits != 8 || planes != 1) {
    return Fail(image, IndexedImageResult::Unsupported,
                "a PCX of " + std::to_string(bits) + " bits in " + std::to_string(planes) + " planes");
  }
  const int64_t width = int64_t(Le16(bytes + 8)) - Le16(bytes + 4) + 1, height = int64_t(Le16(bytes + 10)) - Le16(bytes + 6) + 1;
  if (!Size(image, width, height)) return false;
  const size_t w = size_t(image->width), h = size_t(image->height);
  if (bytesPerLine < w) return Fail(image, IndexedImageResult::Damaged, "its lines are shorter than its width");
  const size_t end = size >= 128 + 769 && bytes[size - 769] == 0x0C ? size - 769 : size;
  const bool runs = bytes[2] == 1;
  size_t at = 128, x = 0, y = 0;
  while (y < h) {
    if (at >= end) return Fail(image, IndexedImageResult::Damaged, "its pixels end early");
    uint8_t value = bytes[at++];
    size_t count = 1;
    if (runs && (value & 0xC0) == 0xC0) {
      if (at >= end) return Fail(image, IndexedImageResult::Damaged, "its pixels end early");
      count = value & 0x3F;
      value = bytes[at++];
    }
    for (; count > 0 && y < h; --count) {
      if (x < w) image->indices[y * w + x] = value;
      if (++x == bytesPerLine) x = 0, ++y;
    }
  }
  return true;
}

}  // namespace

void DecodeIndexedImage(const uint8_t* bytes, size_t size, IndexedImage* image) {
  *image = IndexedImage{};
  image->kind = RecognisePaletteFile(bytes, size);
  image->result = IndexedImageResult::Decoded;
  switch (image->kind) {
    case PaletteFileKind::Png: DecodePng(bytes, size, image); break;
    case PaletteFileKind::Bmp: DecodeBmp(bytes, size, image); break;
    case PaletteFileKind::Gif: DecodeGif(bytes, size, image); break;
    case PaletteFileKind::Pcx: DecodePcx(bytes, size, image); break;
    default:
      // An image's signature on a file whose structure does not hold: cut
      // short or broken, not some other kind of file.
      if ((size >= 8 && std::memcmp(bytes, "\x89PNG\r\n\x1a\n", 8) == 0) || (size >= 2 && bytes[0] == 'B' && bytes[1] == 'M') ||
          (size >= 6 && (std::memcmp(bytes, "GIF87a", 6) == 0 || std::memcmp(bytes, "GIF89a", 6) == 0))) {
        Fail(image, IndexedImageResult::Damaged, "it is cut short or its structure breaks");
      } else {
        Fail(image, IndexedImageResult::NotAnImage);
      }
      break;
  }
  if (image->result != IndexedImageResult::Decoded) image->indices.clear();
}
