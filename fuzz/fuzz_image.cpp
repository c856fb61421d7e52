// The palette and image readers on files of any bytes, each placed flush
// against a no-access page: whatever a character's folder holds, recognising,
// converting and decoding read only the file and give an answer that agrees
// with itself, with a decoder that is not ours, and with what each format
// promises.
//  - A PNG, GIF or uncompressed BMP that we decode and stb_image decodes to
//    the same size: each of our indices looked up in the file's colour table
//    is the colour stb gives there (where the index lies inside the table,
//    and, for a GIF, where stb's pixel is not transparent).
//  - A PNG we convert or decode has every critical chunk's CRC holding and,
//    where we decode it, image data that zlib inflates whole: both as zlib
//    computes them.
//  - A file with a known kind's signature is never raw colours but at a raw
//    palette's size (768 or 772 bytes).
//  - A JASC-PAL text (in any of the encodings editors save) gives exactly
//    the count on its third line; a RIFF
//    palette whose one chunk is its data gives its entry count; a GIMP
//    palette gives one colour for each of its colour lines.
#include <cstdlib>
#include <cstring>
#include <string>

#include <vector>

#include <zlib.h>

#include "fuzz/fuzz_input.h"
#include "tools/palette_formats/palette_formats.h"

// The witness: stb_image's own decoding to colours, all of its formats.
#include "tools/palette_formats/stb_image_here.h"

namespace {
constexpr size_t MaxFile = 1 << 16;

uint32_t Little(const uint8_t* p, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

// The colour table the first image of a GIF is drawn with (its own, else the
// global one) and whether that image covers the screen from its corner; a
// walk of the blocks written for this check alone.
bool GifFirstImageTable(const uint8_t* f, size_t size, const uint8_t** table, uint32_t* entries) {
  if (size < 13) return false;
  size_t at = 13;
  *table = nullptr;
  *entries = 0;
  if (f[10] & 0x80) {
    *table = f + 13;
    *entries = 2u << (f[10] & 7);
    at += 3 * size_t(*entries);
  }
  while (at < size) {
    const uint8_t block = f[at++];
    if (block == 0x21) {
      // stb reads a graphic control extension whose block is not the
      // format's 4 bytes as that block alone, and the blocks after it as
      // more of the file: it draws another picture than the format says.
      if (at + 1 < size && f[at] == 0xF9 && f[at + 1] != 4) return false;
      if (++at > size) return false;
      while (at < size && f[at] != 0) at += 1 + size_t(f[at]);
      if (++at > size) return false;
    } else if (block == 0x2C) {
      if (size - at < 9) return false;
      const uint8_t* d = f + at;
      if (Little(d, 2) != 0 || Little(d + 2, 2) != 0) return false;
      if (d[8] & 0x80) {
        *table = d + 9;
        *entries = 2u << (d[8] & 7);
      }
      return *table != nullptr && size_t(*table - f) + 3 * size_t(*entries) <= size;
    } else {
      return false;
    }
  }
  return false;
}

void CompareWithStb(const uint8_t* file, size_t size, const IndexedImage& image, const PaletteConversion& conversion) {
  const uint8_t* table = conversion.palette;
  uint32_t entries = static_cast<uint32_t>(conversion.colours);
  if (image.kind == PaletteFileKind::Gif) {
    if (!GifFirstImageTable(file, size, &table, &entries)) return;
  } else if (image.kind == PaletteFileKind::Bmp) {
    // stb reads no RLE, looks for a core header's table 12 bytes past where
    // it lies (ImageMagick and Pillow read it where the format puts it), and
    // reads as many entries as lie between the header and the pixels.
    const uint32_t header = Little(file + 14, 4), pixels = Little(file + 10, 4);
    if (header == 12 || Little(file + 30, 4) != 0) return;
    const uint32_t room = (pixels - 14 - header) / 4;
    if (room < entries) entries = room;
  } else if (image.kind != PaletteFileKind::Png) {
    return;
  }
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(file, static_cast<int>(size), &w, &h, &channels) || w != image.width || h != image.height) return;
  stbi_uc* rgba = stbi_load_from_memory(file, static_cast<int>(size), &w, &h, &channels, 4);
  if (rgba == nullptr) return;
  for (size_t i = 0; i < image.indices.size(); ++i) {
    const uint8_t index = image.indices[i];
    const stbi_uc* want = rgba + 4 * i;
    if (index >= entries || (image.kind == PaletteFileKind::Gif && want[3] == 0)) continue;
    const uint8_t* have = table + 3 * index;
    if (have[0] != want[0] || have[1] != want[1] || have[2] != want[2]) std::abort();
  }
  stbi_image_free(rgba);
}

// What the text and RIFF palettes promise, read here by lines and offsets.
void CheckPaletteCounts(const uint8_t* file, size_t size, const PaletteConversion& conversion) {
  if (conversion.kind == PaletteFileKind::RiffPalette && size >= 24 && std::memcmp(file + 12, "data", 4) == 0 &&
      Little(file + 16, 4) == size - 20) {
    const uint32_t count = Little(file + 22, 2);
    if (conversion.result != ConversionResult::Damaged && conversion.colours != int(count < 256 ? count : 256)) std::abort();
  }
  if (conversion.kind != PaletteFileKind::JascText && conversion.kind != PaletteFileKind::GimpText) return;
  if (conversion.result == ConversionResult::Damaged) return;
  // As an editor saved it: past a UTF-8 mark, or UTF-16 read unit by unit.
  std::string text;
  const bool little = size >= 2 && file[0] == 0xFF && file[1] == 0xFE, big = size >= 2 && file[0] == 0xFE && file[1] == 0xFF;
  if (little || big) {
    for (size_t i = 2; i + 1 < size; i += 2) {
      const uint32_t unit = little ? Little(file + i, 2) : uint32_t(file[i]) << 8 | file[i + 1];
      text.push_back(unit < 0x80 ? char(unit) : '?');
    }
  } else {
    const size_t skip = size >= 3 && std::memcmp(file, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    text.assign(reinterpret_cast<const char*>(file) + skip, size - skip);
  }
  int line = 0, colourLines = 0;
  long count = -1;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    std::string l = text.substr(start, end - start);
    l.erase(0, l.find_first_not_of(" \t") == std::string::npos ? l.size() : l.find_first_not_of(" \t"));
    ++line;
    if (conversion.kind == PaletteFileKind::JascText && line == 3) count = std::strtol(l.c_str(), nullptr, 10);
    if (conversion.kind == PaletteFileKind::GimpText && line > 1 && !l.empty() && l[0] != '#' &&
        l.compare(0, 5, "Name:") != 0 && l.compare(0, 8, "Columns:") != 0) {
      ++colourLines;
    }
    start = end + (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
  }
  if (conversion.kind == PaletteFileKind::JascText && conversion.colours != count) std::abort();
  // Past 256 colours the count is all of them: none is dropped in silence.
  if (conversion.kind == PaletteFileKind::GimpText && conversion.colours != colourLines) std::abort();
}
uint32_t Big(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// A PNG's chunks walked for this check alone: false when a critical chunk's
// CRC fails, or (with `inflates`) when zlib refuses the joined IDAT data.
bool PngHolds(const uint8_t* f, size_t size, bool inflates) {
  std::vector<uint8_t> data;
  for (size_t at = 8; size - at >= 12;) {
    const uint32_t length = Big(f + at);
    if (length > size - at - 12) return true;  // cut short: not this check's business
    const uint8_t* type = f + at + 4;
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), type, 4 + length);
    if (type[0] >= 'A' && type[0] <= 'Z' && crc != Big(type + 4 + length)) return false;
    if (std::memcmp(type, "IDAT", 4) == 0) data.insert(data.end(), type + 4, type + 4 + length);
    if (std::memcmp(type, "IEND", 4) == 0) break;
    at += 12 + size_t(length);
  }
  if (!inflates) return true;
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) std::abort();
  std::vector<uint8_t> out(1 << 16);
  stream.next_in = data.data();
  stream.avail_in = static_cast<uInt>(data.size());
  int result = Z_OK;
  while (result == Z_OK) {
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    result = inflate(&stream, Z_NO_FLUSH);
    if (result == Z_BUF_ERROR && stream.avail_in == 0) break;
  }
  inflateEnd(&stream);
  return result == Z_STREAM_END;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t* const file = FlushAgainstNoAccess(data, size, MaxFile);
  if (file == nullptr) return -1;

  PaletteConversion conversion;
  ConvertPaletteFile(file, size, &conversion);
  IndexedImage image;
  DecodeIndexedImage(file, size, &image);
  if (image.kind != conversion.kind) std::abort();
  if (image.result == IndexedImageResult::Decoded) {
    if (image.width < 1 || image.height < 1 || image.width > MaxIndexedImageSide || image.height > MaxIndexedImageSide ||
        image.indices.size() != size_t(image.width) * size_t(image.height)) {
      std::abort();
    }
    CompareWithStb(file, size, image, conversion);
  } else if (!image.indices.empty()) {
    std::abort();
  }
  CheckPaletteCounts(file, size, conversion);
  if (conversion.kind == PaletteFileKind::Png) {
    if (conversion.result != ConversionResult::Damaged && !PngHolds(file, size, false)) std::abort();
    if (image.result == IndexedImageResult::Decoded && !PngHolds(file, size, true)) std::abort();
  }
  if (conversion.result == ConversionResult::Damaged && conversion.detail.empty()) std::abort();
  if (IsRawPalette(conversion.kind) != (conversion.result == ConversionResult::AlreadyRaw ||
                                                    conversion.result == ConversionResult::TooShort)) {
    std::abort();
  }
  // Signatures checked here on their own, a few of the kinds named.
  const bool signed_ = (size >= 3 && std::memcmp(file, "\xFF\xD8\xFF", 3) == 0) ||
                       (size >= 4 && std::memcmp(file, "PK\3\4", 4) == 0) ||
                       (size >= 5 && std::memcmp(file, "%PDF-", 5) == 0) ||
                       (size >= 8 && std::memcmp(file, "\x89PNG\r\n\x1a\n", 8) == 0);
  if (conversion.kind == PaletteFileKind::Raw && signed_ && size != 768 && size != 772) std::abort();
  return 0;
}
