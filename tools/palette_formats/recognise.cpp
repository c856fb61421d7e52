// Recognising the palette and image files that are not raw colours. Each
// format's test walks its structure from the first byte to the last.
#include "tools/palette_formats/palette_formats.h"

#include <cstring>
#include <string>

#include "tools/palette_formats/reading.h"

namespace {

using namespace palette_formats;

// Requires three exact header lines, then as many colour lines as the third announces, and after
// those only blank lines. A file that ends early fails at the final count, because `colours`
// starts at -1 and `seen` at 0.
bool IsJasc(const uint8_t* bytes, size_t size) {
  std::string text;
  uint8_t rgb[3];
  if (size < 8 || std::memcmp(bytes, "JASC-PAL", 8) != 0 || !AsText(bytes, size, &text)) return false;
  int line = 0;
  long colours = -1, seen = 0;
  bool ok = true;
  ForEachLine(text, [&](const std::string& raw) {
    const std::string& l = raw;
    ++line;
    if (!ok) return;
    // `line` counts from 1, so this chain is the file's layout in order. At line three the
    // digits-only and three-character tests run before `std::stol`, which therefore cannot throw.
    // `++seen > 0` is true each time; it only counts a colour line once ColourLine has accepted
    // it.
    if (line == 1) ok = l == "JASC-PAL";
    else if (line == 2) ok = l == "0100";
    else if (line == 3) ok = !l.empty() && l.size() <= 3 && l.find_first_not_of("0123456789") == std::string::npos &&
                              (colours = std::stol(l)) >= 1 && colours <= 256;
    else if (seen < colours) ok = ColourLine(l, false, rgb) && ++seen > 0;
    else ok = l.empty();
  });
  return ok && seen == colours;
}

// Unlike JASC, this format announces no colour count, so the colour lines are counted and any
// total from 1 to 256 passes.
bool IsGimp(const uint8_t* bytes, size_t size) {
  std::string text;
  uint8_t rgb[3];
  if (size < 12 || std::memcmp(bytes, "GIMP Palette", 12) != 0 || !AsText(bytes, size, &text)) return false;
  int line = 0;
  long seen = 0;
  bool ok = true;
  ForEachLine(text, [&](const std::string& raw) {
    const std::string& l = raw;
    ++line;
    // Once `ok` is false it stays false, so a later good line cannot rescue the file.
    if (!ok || line == 1) {
      ok = ok && l == "GIMP Palette";
      return;
    }
    // Header fields, comments and blank lines are skipped wherever they stand. Whatever is left
    // must be a colour line, where a name may follow the three numbers.
    if (l.empty() || l[0] == '#' || l.compare(0, 5, "Name:") == 0 || l.compare(0, 8, "Columns:") == 0) return;
    ok = ColourLine(l, true, rgb);
    seen += ok ? 1 : 0;
  });
  return ok && seen >= 1 && seen <= 256;
}

// RIFF "PAL ": chunks to the end of the file, one of them "data" with a
// version, a count and four bytes a colour.
bool IsRiffPalette(const uint8_t* bytes, size_t size) {
  if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "PAL ", 4) != 0) return false;
  // The RIFF length leaves out its own eight-byte header, so a file of 1,048 bytes must say 1,040.
  if (Le32(bytes + 4) != size - 8) return false;
  bool data = false;
  size_t at = 12;
  while (at < size) {
    if (size - at < 8) return false;
    const uint32_t length = Le32(bytes + at + 4);
    // Checked before the body is read or stepped over, so `at` cannot run past the end by more
    // than the pad byte below.
    if (length > size - at - 8) return false;
    if (std::memcmp(bytes + at, "data", 4) == 0) {
      if (length < 4) return false;
      // The body starts 8 bytes into the chunk with a two-byte version, which puts the count at
      // offset 10. For 256 colours the chunk must hold at least 4 + 4 * 256 = 1,028 bytes.
      const uint32_t count = Le16(bytes + at + 10);
      data = count >= 1 && length >= 4 + 4 * count;
    }
    // RIFF chunks start on even offsets, so an odd length is followed by a pad byte that the
    // length does not count.
    at += 8 + length + (length & 1);
  }
  return data && at == size;
}

// PNG: the signature, IHDR first, chunks to IEND at the file's end.
bool IsPng(const uint8_t* bytes, size_t size) {
  static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // 33 bytes are the signature and a whole IHDR chunk: length, type, 13 bytes of body and CRC.
  if (size < 8 + 25 || std::memcmp(bytes, signature, 8) != 0) return false;
  if (Be32(bytes + 8) != 13 || std::memcmp(bytes + 12, "IHDR", 4) != 0) return false;
  size_t at = 8;
  // 12 is a chunk's length, type and CRC without its body. As `length` is held to what is left,
  // `at` never passes `size` and the subtraction cannot wrap. The CRCs are stepped over, not
  // compared.
  while (size - at >= 12) {
    const uint32_t length = Be32(bytes + at);
    if (length > size - at - 12) return false;
    const bool end = std::memcmp(bytes + at + 4, "IEND", 4) == 0;
    at += 12 + length;
    if (end) return at == size;
  }
  return false;
}

// BMP: "BM", the file's own size, a known header size and the pixels after it.
bool IsBmp(const uint8_t* bytes, size_t size) {
  if (size < 26 || bytes[0] != 'B' || bytes[1] != 'M' || Le32(bytes + 2) != size) return false;
  const uint32_t pixels = Le32(bytes + 10), header = Le32(bytes + 14);
  const bool knownHeader = header == 12 || header == 40 || header == 52 || header == 56 || header == 64 ||
                           header == 108 || header == 124;
  // The pixels may start later than the end of the headers, which leaves room for a colour table:
  // with a 40-byte header and 256 four-byte colours they start at 14 + 40 + 1,024 = 1,078.
  return knownHeader && 14 + header <= pixels && pixels < size;
}

// GIF: header, screen descriptor, colour table, then extensions and images
// block by block up to the trailer, the file's last byte.
bool IsGif(const uint8_t* bytes, size_t size) {
  if (size < 14 || (std::memcmp(bytes, "GIF87a", 6) != 0 && std::memcmp(bytes, "GIF89a", 6) != 0)) return false;
  size_t at = 13;
  // The low three bits give the table's size: 7 means 3 << 8 = 768 bytes, 0 means 6. If the table
  // runs past the end, the loop below does not start and the file is refused.
  if (bytes[10] & 0x80) at += 3u << ((bytes[10] & 7) + 1);
  auto subBlocks = [&]() {
    while (at < size && bytes[at] != 0) at += 1 + bytes[at];
    // True only when the walk stopped on a zero length inside the file; a block that overshoots
    // the end leaves `at` at `size` or beyond. The increment steps over the zero to the next
    // block.
    return at++ < size;
  };
  while (at < size) {
    const uint8_t block = bytes[at++];
    if (block == 0x3B) return at == size;
    if (block == 0x21) {
      if (at >= size) return false;
      ++at;  // the extension's label
      if (!subBlocks()) return false;
    } else if (block == 0x2C) {
      // Nine bytes of image descriptor after the 0x2C and the code size byte; the flags are the
      // descriptor's last byte.
      if (size - at < 10) return false;
      const uint8_t flags = bytes[at + 8];
      at += 9;
      if (flags & 0x80) at += 3u << ((flags & 7) + 1);
      ++at;  // the LZW code size
      if (at > size || !subBlocks()) return false;
    } else {
      return false;
    }
  }
  return false;
}

// PCX: a 128-byte header of sane values, run-length data for every line of
// every plane, and nothing after it but the 256-colour table (0x0C, 768 bytes).
bool IsPcx(const uint8_t* bytes, size_t size) {
  if (size <= 128 || bytes[0] != 0x0A) return false;
  const uint8_t version = bytes[1], encoding = bytes[2], bits = bytes[3], planes = bytes[65];
  if ((version != 0 && version != 2 && version != 3 && version != 4 && version != 5) || encoding > 1) return false;
  if ((bits != 1 && bits != 2 && bits != 4 && bits != 8) || planes < 1 || planes > 4 || bytes[64] != 0) return false;
  const uint32_t xMin = Le16(bytes + 4), yMin = Le16(bytes + 6), xMax = Le16(bytes + 8), yMax = Le16(bytes + 10);
  const uint32_t lineBytes = Le16(bytes + 66);
  // The limits are inclusive, hence the + 1. A line may be padded but not too short: 320 pixels of
  // 8 bits need at least 320 bytes.
  if (xMax < xMin || yMax < yMin || lineBytes * 8 < (xMax - xMin + 1) * bits) return false;
  const uint64_t total = uint64_t(yMax - yMin + 1) * planes * lineBytes;
  uint64_t decoded = 0;
  size_t at = 128;
  while (decoded < total && at < size) {
    const uint8_t b = bytes[at++];
    // In a run the low six bits are the count and the next byte is the value, so 0xC5 0x10 stands
    // for five bytes of 0x10. Without encoding, each byte counts as one, whatever its top bits.
    if (encoding == 1 && (b & 0xC0) == 0xC0) {
      if (at++ >= size) return false;
      decoded += b & 0x3F;
    } else {
      ++decoded;
    }
  }
  // Too little means the data ran out before the image was full. The last run may go past `total`,
  // because the loop only looks at it before each step.
  if (decoded < total || decoded > total + 63) return false;
  return at == size || (size - at == 769 && bytes[at] == 0x0C);
}

bool IsRawWithCount(const uint8_t* bytes, size_t size) {
  if (size != 772) return false;
  const uint32_t count = Le16(bytes + 768), transparent = Le16(bytes + 770);
  // A transparent index is either one of the 256 colours or 0xFFFF, which lies outside them.
  return count >= 1 && count <= 256 && (transparent < 256 || transparent == 0xFFFF);
}

}  // namespace

// The first test that accepts the whole file wins, and each checks the size before it reads. The
// count test comes after the formats, so a 772-byte file that parses as one of them keeps that
// name. Raw means only that no test accepted the file: an empty one gets it too, so callers must
// still check the size.
PaletteFileKind RecognisePaletteFile(const uint8_t* bytes, size_t size) {
  if (IsJasc(bytes, size)) return PaletteFileKind::JascText;
  if (IsGimp(bytes, size)) return PaletteFileKind::GimpText;
  if (IsRiffPalette(bytes, size)) return PaletteFileKind::RiffPalette;
  if (IsPng(bytes, size)) return PaletteFileKind::Png;
  if (IsBmp(bytes, size)) return PaletteFileKind::Bmp;
  if (IsGif(bytes, size)) return PaletteFileKind::Gif;
  if (IsPcx(bytes, size)) return PaletteFileKind::Pcx;
  if (IsRawWithCount(bytes, size)) return PaletteFileKind::RawWithCount;
  return PaletteFileKind::Raw;
}

// The phrases carry their own article, to stand inside a sentence. They are string literals: valid
// for the whole run and not to be freed.
const char* PaletteKindName(PaletteFileKind kind) {
  switch (kind) {
    case PaletteFileKind::Raw: return "raw colours";
    case PaletteFileKind::RawWithCount: return "raw colours with a colour count and a transparent index";
    case PaletteFileKind::JascText: return "a text palette (JASC-PAL)";
    case PaletteFileKind::GimpText: return "a text palette (GIMP Palette)";
    case PaletteFileKind::RiffPalette: return "a RIFF palette";
    case PaletteFileKind::Png: return "a PNG image";
    case PaletteFileKind::Bmp: return "a BMP image";
    case PaletteFileKind::Gif: return "a GIF image";
    case PaletteFileKind::Pcx: return "a PCX image";
  }
  return "";
}

// These keys go into output that programs read, so rewording one changes that output, unlike the
// phrases above.
const char* PaletteKindKey(PaletteFileKind kind) {
  switch (kind) {
    case PaletteFileKind::Raw: return "raw";
    case PaletteFileKind::RawWithCount: return "raw-with-count";
    case PaletteFileKind::JascText: return "jasc-pal";
    case PaletteFileKind::GimpText: return "gimp-palette";
    case PaletteFileKind::RiffPalette: return "riff-pal";
    case PaletteFileKind::Png: return "png";
    case PaletteFileKind::Bmp: return "bmp";
    case PaletteFileKind::Gif: return "gif";
    case PaletteFileKind::Pcx: return "pcx";
  }
  return "";
}
