// Raw colours out of the palette and image files that are not raw colours:
// the colour lines of text palettes, the entries of a RIFF palette, and the
// colour table of an image of 256 colours or fewer. Only what recognising
// found whole is converted; every read is still checked against the size.
#include <cstring>
#include <string>

#include "tools/palette_formats/palette_formats.h"
#include "tools/palette_formats/reading.h"

namespace {

using namespace palette_formats;

struct Table {
  PaletteConversion* out;
  void Add(uint8_t r, uint8_t g, uint8_t b) {
    if (out->colours >= 256) return;
    uint8_t* p = out->palette + 3 * out->colours++;
    p[0] = r, p[1] = g, p[2] = b;
  }
};

// Text palettes: every colour line after the header lines.
void FromText(const uint8_t* bytes, size_t size, bool jasc, Table* table) {
  std::string text;
  if (!AsText(bytes, size, &text)) return;
  int line = 0;
  ForEachLine(text, [&](const std::string& l) {
    ++line;
    uint8_t rgb[3];
    if (line <= (jasc ? 3 : 1) || l.empty() || l[0] == '#') return;
    if (ColourLine(l, !jasc, rgb)) table->Add(rgb[0], rgb[1], rgb[2]);
  });
}

// RIFF "PAL ": the data chunk's entries, four bytes each (red, green, blue,
// flags).
void FromRiff(const uint8_t* bytes, size_t size, Table* table) {
  size_t at = 12;
  while (size - at >= 8) {
    const uint32_t length = Le32(bytes + at + 4);
    if (length > size - at - 8) return;
    if (std::memcmp(bytes + at, "data", 4) == 0 && length >= 4) {
      const uint32_t count = Le16(bytes + at + 10);
      for (uint32_t i = 0; i < count && 12 + 4 * i + 3 < 8 + length; ++i) {
        const uint8_t* e = bytes + at + 12 + 4 * i;
        table->Add(e[0], e[1], e[2]);
      }
      return;
    }
    at += 8 + length + (length & 1);
  }
}

// PNG: colour type 3 has its colours in PLTE; other types hold colours
// themselves (or grey levels).
ConversionResult FromPng(const uint8_t* bytes, size_t size, Table* table) {
  const uint8_t colourType = bytes[8 + 8 + 9];
  if (colourType != 3) return colourType == 0 || colourType == 4 ? ConversionResult::NoColourTable
                                                                   : ConversionResult::TrueColour;
  size_t at = 8;
  while (size - at >= 12) {
    const uint32_t length = Be32(bytes + at);
    if (length > size - at - 12) break;
    if (std::memcmp(bytes + at + 4, "PLTE", 4) == 0) {
      for (uint32_t i = 0; i + 3 <= length; i += 3) table->Add(bytes[at + 8 + i], bytes[at + 9 + i], bytes[at + 10 + i]);
      return ConversionResult::Converted;
    }
    at += 12 + length;
  }
  return ConversionResult::NoColourTable;
}

// BMP: the colour table between the header and the pixels, blue, green, red
// and (after the 40-byte and later headers) a fourth byte.
ConversionResult FromBmp(const uint8_t* bytes, size_t size, Table* table) {
  const uint32_t header = Le32(bytes + 14), pixels = Le32(bytes + 10);
  const bool core = header == 12;
  if (!core && size < 14 + 40) return ConversionResult::NoColourTable;
  const uint32_t bits = core ? Le16(bytes + 24) : Le16(bytes + 28);
  if (bits > 8) return ConversionResult::TrueColour;
  uint32_t count = core ? 0 : Le32(bytes + 46);
  if (count == 0 || count > (1u << bits)) count = 1u << bits;
  const uint32_t entry = core ? 3 : 4, start = 14 + header;
  for (uint32_t i = 0; i < count && start + entry * (i + 1) <= pixels && start + entry * (i + 1) <= size; ++i) {
    const uint8_t* e = bytes + start + entry * i;
    table->Add(e[2], e[1], e[0]);
  }
  return table->out->colours > 0 ? ConversionResult::Converted : ConversionResult::NoColourTable;
}

// GIF: the global colour table, or the first image's own.
ConversionResult FromGif(const uint8_t* bytes, size_t size, Table* table) {
  auto take = [&](size_t at, uint8_t flags) {
    const uint32_t count = 2u << (flags & 7);
    for (uint32_t i = 0; i < count && at + 3 * i + 3 <= size; ++i) {
      table->Add(bytes[at + 3 * i], bytes[at + 3 * i + 1], bytes[at + 3 * i + 2]);
    }
    return ConversionResult::Converted;
  };
  if (bytes[10] & 0x80) return take(13, bytes[10]);
  size_t at = 13;
  while (at < size) {
    const uint8_t block = bytes[at++];
    if (block == 0x21 && at < size) {
      ++at;
      while (at < size && bytes[at] != 0) at += 1 + bytes[at];
      ++at;
    } else if (block == 0x2C && size - at >= 9) {
      const uint8_t flags = bytes[at + 8];
      return (flags & 0x80) ? take(at + 9, flags) : ConversionResult::NoColourTable;
    } else {
      break;
    }
  }
  return ConversionResult::NoColourTable;
}

// PCX: 256 colours after the pixels (0x0C and 768 bytes), or 16 in the header.
ConversionResult FromPcx(const uint8_t* bytes, size_t size, Table* table) {
  const uint32_t bits = bytes[3], planes = bytes[65];
  if (bits * planes > 8) return ConversionResult::TrueColour;
  if (bits == 8 && planes == 1) {
    if (size < 128 + 769 || bytes[size - 769] != 0x0C) return ConversionResult::NoColourTable;
    for (size_t i = size - 768; i + 3 <= size; i += 3) table->Add(bytes[i], bytes[i + 1], bytes[i + 2]);
    return ConversionResult::Converted;
  }
  const uint32_t count = 1u << (bits * planes);
  for (uint32_t i = 0; i < count && i < 16; ++i) table->Add(bytes[16 + 3 * i], bytes[17 + 3 * i], bytes[18 + 3 * i]);
  return ConversionResult::Converted;
}

}  // namespace

void ConvertPaletteFile(const uint8_t* bytes, size_t size, PaletteConversion* conversion) {
  PaletteConversion& c = *conversion;
  std::memset(c.palette, 0, sizeof c.palette);
  c.colours = 0;
  c.kind = RecognisePaletteFile(bytes, size);
  Table table{&c};
  c.result = ConversionResult::Converted;
  switch (c.kind) {
    case PaletteFileKind::Raw:
    case PaletteFileKind::RawWithCount:
      if (size < sizeof c.palette) {
        c.result = ConversionResult::TooShort;
        return;
      }
      std::memcpy(c.palette, bytes, sizeof c.palette);
      c.colours = 256;
      c.result = ConversionResult::AlreadyRaw;
      return;
    case PaletteFileKind::JascText: FromText(bytes, size, true, &table); break;
    case PaletteFileKind::GimpText: FromText(bytes, size, false, &table); break;
    case PaletteFileKind::RiffPalette: FromRiff(bytes, size, &table); break;
    case PaletteFileKind::Png: c.result = FromPng(bytes, size, &table); break;
    case PaletteFileKind::Bmp: c.result = FromBmp(bytes, size, &table); break;
    case PaletteFileKind::Gif: c.result = FromGif(bytes, size, &table); break;
    case PaletteFileKind::Pcx: c.result = FromPcx(bytes, size, &table); break;
  }
  if (c.result == ConversionResult::Converted && c.colours == 0) c.result = ConversionResult::NoColourTable;
  if (c.result != ConversionResult::Converted) {
    std::memset(c.palette, 0, sizeof c.palette);
    c.colours = 0;
  }
}
