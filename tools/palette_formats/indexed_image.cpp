// The pixels of an indexed image as palette indices. stb_image decodes these
// formats only to colours, so what is kept by hand is the part that keeps
// the indices: PNG's filters and interlace (stb's zlib inflates the data), a
// BMP's rows and RLE, GIF's LZW, PCX's runs. Every read is checked against
// the file's size and every write against the image's, whatever the headers
// claim: an author's folder may hold anything.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "bytes/bytes.h"
#include "tools/palette_formats/palette_formats.h"
#include "tools/palette_formats/reading.h"

#include "tools/palette_formats/stb_image_here.h"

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
void CountColours(ByteCursor file, IndexedImage* image) {
  int width = 0, height = 0, channels = 0;
  if (file.size > INT32_MAX ||
      !stbi_info_from_memory(file.bytes, static_cast<int>(file.size), &width, &height, &channels) ||
      width > MaxIndexedImageSide || height > MaxIndexedImageSide) {
    return;
  }
  stbi_uc* rgb = stbi_load_from_memory(file.bytes, static_cast<int>(file.size), &width, &height, &channels, 3);
  if (rgb == nullptr) return;
  std::vector<uint32_t> colours(size_t(width) * size_t(height));
  for (size_t i = 0; i < colours.size(); ++i) {
    colours[i] = uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
  }
  stbi_image_free(rgb);
  std::sort(colours.begin(), colours.end());
  image->colours = static_cast<int32_t>(std::unique(colours.begin(), colours.end()) - colours.begin());
  if (image->colours > 256) image->result = IndexedImageResult::TooManyColours;
}

bool NotIndexed(ByteCursor file, IndexedImage* image) {
  Fail(image, IndexedImageResult::NotIndexed);
  CountColours(file, image);
  return false;
}

// --- PNG -----------------------------------------------------------------------

uint8_t Paeth(int left, int above, int upperLeft) {
  const int estimate = left + above - upperLeft, pa = std::abs(estimate - left), pb = std::abs(estimate - above),
            pc = std::abs(estimate - upperLeft);
  return static_cast<uint8_t>(pa <= pb && pa <= pc ? left : pb <= pc ? above : upperLeft);
}

bool DecodePng(ByteCursor file, IndexedImage* image) {
  // IHDR: width, height, bit depth, colour type, compression, filter, interlace.
  const uint8_t* header = file.At(16, 13);
  if (header == nullptr) return Fail(image, IndexedImageResult::Damaged, "it ends in its header");
  const uint32_t depth = header[8], colourType = header[9], interlace = header[12];
  if (colourType != 3) return NotIndexed(file, image);
  if (depth != 1 && depth != 2 && depth != 4 && depth != 8)
    return Fail(image, IndexedImageResult::Damaged, "its bit depth");
  if (header[10] != 0 || header[11] != 0 || interlace > 1) {
    return Fail(image, IndexedImageResult::Unsupported, "a PNG compression, filter or interlace method of its own");
  }
  if (!Size(image, file.Be32At(16), file.Be32At(20))) return false;
  const uint32_t width = static_cast<uint32_t>(image->width), height = static_cast<uint32_t>(image->height);

  // Chunks: length, type, body, CRC. A chunk cut short ends the walk.
  std::vector<uint8_t> data;
  ByteCursor chunks = file;
  chunks.Seek(8);
  uint32_t length = 0;
  while (chunks.Be32(&length)) {
    const uint8_t* type = chunks.Take(4);
    const uint8_t* body = type ? chunks.Take(length) : nullptr;
    if (body == nullptr || !chunks.Skip(4)) break;
    if (std::memcmp(type, "IDAT", 4) == 0) data.insert(data.end(), body, body + length);
    if (std::memcmp(type, "IEND", 4) == 0) break;
  }
  // Adam7's seven passes, or the one whole image.
  static const uint32_t Passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                        {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  static const uint32_t Whole[1][4] = {{0, 0, 1, 1}};
  const uint32_t(*passes)[4] = interlace ? Passes : Whole;
  const int passCount = interlace ? 7 : 1;
  auto passSize = [&](int pass, uint32_t* pw, uint32_t* ph) {
    *pw = width > passes[pass][0] ? (width - passes[pass][0] + passes[pass][2] - 1) / passes[pass][2] : 0;
    *ph = height > passes[pass][1] ? (height - passes[pass][1] + passes[pass][3] - 1) / passes[pass][3] : 0;
  };
  size_t expected = 0;
  for (int pass = 0; pass < passCount; ++pass) {
    uint32_t pw, ph;
    passSize(pass, &pw, &ph);
    if (pw && ph) expected += size_t(ph) * (1 + (size_t(pw) * depth + 7) / 8);
  }
  std::vector<uint8_t> raw(expected);
  if (data.size() > INT32_MAX || expected > INT32_MAX ||
      stbi_zlib_decode_buffer(reinterpret_cast<char*>(raw.data()), static_cast<int>(expected),
                              reinterpret_cast<const char*>(data.data()), static_cast<int>(data.size())) !=
          static_cast<int>(expected)) {
    return Fail(image, IndexedImageResult::Damaged, "its image data does not inflate to its size");
  }
  // stb's inflate keeps no count of zlib's own check: what it made is the
  // image data only when its Adler-32 is the one the stream ends with.
  if (data.size() < 6 || Adler32(raw.data(), raw.size()) != ByteCursor(data.data(), data.size()).Be32At(data.size() - 4))
    return Fail(image, IndexedImageResult::Damaged, "its image data fails its check (Adler-32)");
  // Each row: its filter type, then its bytes, undone against the row above
  // (zeros above a pass's first row) and the byte to the left.
  ByteCursor rows(raw.data(), raw.size());
  for (int pass = 0; pass < passCount; ++pass) {
    uint32_t pw, ph;
    passSize(pass, &pw, &ph);
    if (!pw || !ph) continue;
    const size_t rowBytes = (size_t(pw) * depth + 7) / 8;
    std::vector<uint8_t> row(rowBytes), previous(rowBytes, 0);
    for (uint32_t y = 0; y < ph; ++y) {
      uint8_t filter = 0;
      const uint8_t* stored = rows.Byte(&filter) ? rows.Take(rowBytes) : nullptr;
      if (stored == nullptr) return Fail(image, IndexedImageResult::Damaged, "its image data ends early");
      for (size_t i = 0; i < rowBytes; ++i) {
        const int left = i ? row[i - 1] : 0, up = previous[i], corner = i ? previous[i - 1] : 0;
        switch (filter) {
          case 0: row[i] = stored[i]; break;
          case 1: row[i] = static_cast<uint8_t>(stored[i] + left); break;
          case 2: row[i] = static_cast<uint8_t>(stored[i] + up); break;
          case 3: row[i] = static_cast<uint8_t>(stored[i] + (left + up) / 2); break;
          case 4: row[i] = static_cast<uint8_t>(stored[i] + Paeth(left, up, corner)); break;
          default: return Fail(image, IndexedImageResult::Damaged, "a row filter PNG does not have");
        }
      }
      for (uint32_t x = 0; x < pw; ++x) {
        const size_t bit = size_t(x) * depth;
        const uint8_t index = static_cast<uint8_t>((row[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1));
        image->indices[size_t(passes[pass][1] + y * passes[pass][3]) * width + passes[pass][0] + x * passes[pass][2]] =
            index;
      }
      row.swap(previous);
    }
  }
  return true;
}

// --- BMP -----------------------------------------------------------------------

// RLE8 and RLE4: runs of one index (two alternating for RLE4), and escapes
// for the line's end, the image's end, a jump and literal pixels (padded to
// an even count of bytes).
bool DecodeBmpRle(ByteCursor data, uint32_t bits, bool bottomUp, IndexedImage* image) {
  const int64_t width = image->width, height = image->height;
  int64_t x = 0, y = 0;
  auto put = [&](uint8_t index) {
    if (x < width && y < height)
      image->indices[size_t(bottomUp ? height - 1 - y : y) * size_t(width) + size_t(x)] = index;
    ++x;
  };
  uint8_t count = 0, value = 0;
  while (data.Byte(&count) && data.Byte(&value)) {
    if (count > 0) {
      for (int i = 0; i < count; ++i) put(bits == 8 ? value : (i & 1) ? value & 15 : value >> 4);
    } else if (value == 0) {
      x = 0, ++y;
    } else if (value == 1) {
      return true;
    } else if (value == 2) {
      uint8_t right = 0, down = 0;
      if (!data.Byte(&right) || !data.Byte(&down)) break;
      x += right, y += down;
    } else {
      const size_t used = bits == 8 ? value : (value + 1u) / 2;
      const uint8_t* literal = data.Take(used);
      if (literal == nullptr || ((used & 1) && !data.Skip(1))) break;
      for (int i = 0; i < value; ++i) put(bits == 8 ? literal[i] : (i & 1) ? literal[i / 2] & 15 : literal[i / 2] >> 4);
    }
  }
  return Fail(image, IndexedImageResult::Damaged, "its RLE data ends before its end mark");
}

bool DecodeBmp(ByteCursor file, IndexedImage* image) {
  // The file header (14 bytes), then the core (12) or info (40 and more) header.
  if (file.At(0, 26) == nullptr) return Fail(image, IndexedImageResult::Damaged, "it ends in its header");
  const uint32_t header = file.Le32At(14), pixels = file.Le32At(10);
  const bool core = header == 12;
  if (!core && file.At(0, 14 + 40) == nullptr) return Fail(image, IndexedImageResult::Damaged, "it ends in its header");
  const uint32_t bits = core ? file.Le16At(24) : file.Le16At(28);
  const uint32_t compression = core ? 0 : file.Le32At(30);
  const int64_t width = core ? int64_t(file.Le16At(18)) : int64_t(int32_t(file.Le32At(18)));
  const int64_t rawHeight = core ? int64_t(file.Le16At(20)) : int64_t(int32_t(file.Le32At(22)));
  if (bits > 8) return NotIndexed(file, image);
  if (bits != 1 && bits != 4 && bits != 8) return Fail(image, IndexedImageResult::Damaged, "its bit depth");
  const bool bottomUp = rawHeight > 0;
  if (!Size(image, width, bottomUp ? rawHeight : -rawHeight)) return false;
  ByteCursor data = file;
  if (pixels >= file.size || !data.Seek(pixels))
    return Fail(image, IndexedImageResult::Damaged, "its pixels lie past its end");
  if ((compression == 1 && bits == 8) || (compression == 2 && bits == 4)) {
    return bottomUp ? DecodeBmpRle(data, bits, true, image)
                    : Fail(image, IndexedImageResult::Damaged, "a top-down RLE image");
  }
  if (compression != 0) {
    return Fail(image, IndexedImageResult::Unsupported, "BMP compression " + std::to_string(compression));
  }
  // Rows padded to four bytes, the bottom row first unless the height is negative.
  const size_t imageWidth = size_t(image->width), imageHeight = size_t(image->height);
  const size_t stride = (imageWidth * bits + 31) / 32 * 4;
  for (size_t stored = 0; stored < imageHeight; ++stored) {
    const uint8_t* row = data.Take(stride);
    if (row == nullptr) return Fail(image, IndexedImageResult::Damaged, "its pixels end early");
    const size_t y = bottomUp ? imageHeight - 1 - stored : stored;
    for (size_t x = 0; x < imageWidth; ++x) {
      const size_t bit = x * bits;
      image->indices[y * imageWidth + x] =
          static_cast<uint8_t>((row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1));
    }
  }
  return true;
}

// --- GIF -----------------------------------------------------------------------

// The first image's LZW codes, read from its sub-blocks, into indices in the
// order they are stored. Codes start one bit wider than the minimum, grow a
// bit each time the table fills their width, up to twelve; a clear code
// starts the table again; a full table is kept until the next clear.
bool DecodeLzw(const std::vector<uint8_t>& data, int minimum, std::vector<uint8_t>* out) {
  if (minimum < 2 || minimum > 8) return false;
  std::vector<uint16_t> prefix(4096);
  std::vector<uint8_t> suffix(4096), stack(4097);
  const int clear = 1 << minimum, end = clear + 1;
  for (int i = 0; i < clear; ++i) suffix[size_t(i)] = static_cast<uint8_t>(i);
  int codeSize = minimum + 1, next = clear + 2, previous = -1;
  uint8_t first = 0;
  size_t written = 0, bit = 0;
  while (written < out->size()) {
    if (codeSize > data.size() * 8 - bit) return false;
    int code = 0;
    for (int i = 0; i < codeSize; ++i, ++bit) code |= ((data[bit / 8] >> (bit % 8)) & 1) << i;
    if (code == clear) {
      codeSize = minimum + 1, next = clear + 2, previous = -1;
      continue;
    }
    if (code == end) return false;
    size_t depth = 0;
    int walk = code;
    if (previous < 0) {
      if (code >= clear) return false;
    } else if (code == next) {
      stack[depth++] = first;
      walk = previous;
    } else if (code > next) {
      return false;
    }
    while (walk > end) {
      stack[depth++] = suffix[size_t(walk)];
      walk = prefix[size_t(walk)];
    }
    stack[depth++] = static_cast<uint8_t>(walk);
    first = static_cast<uint8_t>(walk);
    while (depth > 0 && written < out->size()) (*out)[written++] = stack[--depth];
    if (previous >= 0 && next < 4096) {
      prefix[size_t(next)] = static_cast<uint16_t>(previous);
      suffix[size_t(next)] = first;
      if (++next == (1 << codeSize) && codeSize < 12) ++codeSize;
    }
    previous = code;
  }
  return true;
}

bool DecodeGif(ByteCursor file, IndexedImage* image) {
  uint8_t screenFlags = 0, block = 0;
  if (!file.Seek(10) || !file.Byte(&screenFlags) || !file.Skip(2 + GifColourTableBytes(screenFlags))) {
    return Fail(image, IndexedImageResult::Damaged, "it holds no image");
  }
  while (file.Byte(&block)) {
    if (block == 0x21) {
      if (!file.Skip(1) || !GifSubBlocks(&file)) break;  // the extension's label, then its blocks
      continue;
    }
    // An image: left, top, width, height, flags, its own colour table, the
    // LZW minimum code size and the data in sub-blocks.
    const uint8_t* descriptor = block == 0x2C ? file.Take(9) : nullptr;
    if (descriptor == nullptr || file.Left() < 1) break;
    const uint8_t flags = descriptor[8];
    if (!Size(image, descriptor[4] | descriptor[5] << 8, descriptor[6] | descriptor[7] << 8)) return false;
    uint8_t minimum = 0;
    if (!file.Skip(GifColourTableBytes(flags)) || !file.Byte(&minimum)) break;
    std::vector<uint8_t> data;
    GifSubBlocks(&file, &data);
    std::vector<uint8_t> stored(image->indices.size());
    if (!DecodeLzw(data, minimum, &stored))
      return Fail(image, IndexedImageResult::Damaged, "its LZW data ends early or breaks");
    const size_t width = size_t(image->width), height = size_t(image->height);
    if (!(flags & 0x40)) {
      image->indices = stored;
      return true;
    }
    // Interlaced: rows 0, 8, 16 ..., then 4, 12 ..., then 2, 6 ..., then 1, 3 ...
    static const size_t Start[4] = {0, 4, 2, 1}, Step[4] = {8, 8, 4, 2};
    size_t row = 0;
    for (int pass = 0; pass < 4; ++pass) {
      for (size_t y = Start[pass]; y < height; y += Step[pass], ++row) {
        std::memcpy(&image->indices[y * width], &stored[row * width], width);
      }
    }
    return true;
  }
  return Fail(image, IndexedImageResult::Damaged, "it holds no image");
}

// --- PCX -----------------------------------------------------------------------

bool DecodePcx(ByteCursor file, IndexedImage* image) {
  if (file.At(0, 128) == nullptr) return Fail(image, IndexedImageResult::Damaged, "it ends in its header");
  const uint32_t bits = file.ByteAt(3), planes = file.ByteAt(65), bytesPerLine = file.Le16At(66);
  if (bits == 8 && planes >= 3) return NotIndexed(file, image);
  if (bits != 8 || planes != 1) {
    return Fail(image, IndexedImageResult::Unsupported,
                "a PCX of " + std::to_string(bits) + " bits in " + std::to_string(planes) + " planes");
  }
  const int64_t width = int64_t(file.Le16At(8)) - file.Le16At(4) + 1,
                height = int64_t(file.Le16At(10)) - file.Le16At(6) + 1;
  if (!Size(image, width, height)) return false;
  const size_t imageWidth = size_t(image->width), imageHeight = size_t(image->height);
  if (bytesPerLine < imageWidth)
    return Fail(image, IndexedImageResult::Damaged, "its lines are shorter than its width");
  // Runs (a count byte 0xC0 | n, then the value) may cross a line's end; a
  // line holds bytesPerLine bytes, of which the first `imageWidth` are pixels. The
  // lines end before any colour table that follows them.
  const bool runs = file.ByteAt(2) == 1;
  ByteCursor data = file;
  data.Seek(128);
  size_t x = 0, y = 0;
  while (y < imageHeight) {
    uint8_t value = 0;
    if (!data.Byte(&value)) return Fail(image, IndexedImageResult::Damaged, "its pixels end early");
    size_t count = 1;
    if (runs && (value & 0xC0) == 0xC0) {
      count = value & 0x3F;
      if (!data.Byte(&value)) return Fail(image, IndexedImageResult::Damaged, "its pixels end early");
    }
    for (; count > 0 && y < imageHeight; --count) {
      if (x < imageWidth) image->indices[y * imageWidth + x] = value;
      if (++x == bytesPerLine) x = 0, ++y;
    }
  }
  return true;
}

}  // namespace

void DecodeIndexedImage(const uint8_t* bytes, size_t size, IndexedImage* image) {
  *image = IndexedImage{};
  // The walk that names the file also checks its structure and its own
  // checks: a damaged file is never decoded.
  PaletteConversion conversion;
  ConvertPaletteFile(bytes, size, &conversion);
  image->kind = conversion.kind;
  image->result = IndexedImageResult::Decoded;
  const ByteCursor file(bytes, size);
  if (conversion.result == ConversionResult::Damaged) {
    Fail(image, IndexedImageResult::Damaged, conversion.detail);
    return;
  }
  switch (image->kind) {
    case PaletteFileKind::Png: DecodePng(file, image); break;
    case PaletteFileKind::Bmp: DecodeBmp(file, image); break;
    case PaletteFileKind::Gif: DecodeGif(file, image); break;
    case PaletteFileKind::Pcx: DecodePcx(file, image); break;
    default: Fail(image, IndexedImageResult::NotAnImage); break;
  }
  if (image->result != IndexedImageResult::Decoded) image->indices.clear();
}
