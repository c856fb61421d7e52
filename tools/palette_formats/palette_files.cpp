// The palette and image files that are not raw colours: one walk per format,
// from the file's first byte to its last, that both decides whether the file
// is of that format (its whole structure parses and agrees with its size) and
// gathers its colour table on the way: the colour lines of a text palette,
// the entries of a RIFF palette, the colour table of an image of 256 colours
// or fewer. Naming a file and converting it therefore never disagree.
#include <cstring>
#include <string>

#include "tools/palette_formats/palette_formats.h"
#include "tools/palette_formats/reading.h"

namespace {

using namespace palette_formats;

// What a walk found: the colours, and the conversion's result when the
// format holds no colour table (a true-colour or grey image).
struct Walk {
  ConversionResult result = ConversionResult::Converted;
  int colours = 0;
  uint8_t palette[768] = {};
  void Add(uint8_t r, uint8_t g, uint8_t b) {
    if (colours >= 256) return;
    uint8_t* p = palette + 3 * colours++;
    p[0] = r, p[1] = g, p[2] = b;
  }
};

bool Jasc(const uint8_t* bytes, size_t size, Walk* walk) {
  std::string text;
  uint8_t rgb[3];
  if (size < 8 || std::memcmp(bytes, "JASC-PAL", 8) != 0 || !AsText(bytes, size, &text)) return false;
  int line = 0;
  long colours = -1, seen = 0;
  bool ok = true;
  ForEachLine(text, [&](const std::string& l) {
    ++line;
    if (!ok) return;
    if (line == 1) ok = l == "JASC-PAL";
    else if (line == 2) ok = l == "0100";
    else if (line == 3) ok = !l.empty() && l.size() <= 3 && l.find_first_not_of("0123456789") == std::string::npos &&
                              (colours = std::stol(l)) >= 1 && colours <= 256;
    else if (seen < colours) ok = ColourLine(l, false, rgb) && ++seen > 0 && (walk->Add(rgb[0], rgb[1], rgb[2]), true);
    else ok = l.empty();
  });
  return ok && seen == colours;
}

bool Gimp(const uint8_t* bytes, size_t size, Walk* walk) {
  std::string text;
  uint8_t rgb[3];
  if (size < 12 || std::memcmp(bytes, "GIMP Palette", 12) != 0 || !AsText(bytes, size, &text)) return false;
  int line = 0;
  long seen = 0;
  bool ok = true;
  ForEachLine(text, [&](const std::string& l) {
    ++line;
    if (!ok || line == 1) {
      ok = ok && l == "GIMP Palette";
      return;
    }
    if (l.empty() || l[0] == '#' || l.compare(0, 5, "Name:") == 0 || l.compare(0, 8, "Columns:") == 0) return;
    ok = ColourLine(l, true, rgb);
    if (ok) {
      ++seen;
      walk->Add(rgb[0], rgb[1], rgb[2]);
    }
  });
  return ok && seen >= 1 && seen <= 256;
}

// RIFF "PAL ": chunks to the end of the file, one of them "data" with a
// version, a count and four bytes a colour (red, green, blue, flags).
bool Riff(const uint8_t* bytes, size_t size, Walk* walk) {
  if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "PAL ", 4) != 0) return false;
  if (Le32(bytes + 4) != size - 8) return false;
  bool data = false;
  size_t at = 12;
  while (at < size) {
    if (size - at < 8) return false;
    const uint32_t length = Le32(bytes + at + 4);
    if (length > size - at - 8) return false;
    if (std::memcmp(bytes + at, "data", 4) == 0) {
      if (length < 4) return false;
      const uint32_t count = Le16(bytes + at + 10);
      data = count >= 1 && length >= 4 + 4 * count;
      // The first data chunk's colours.
      for (uint32_t i = 0, first = walk->colours == 0; data && first && i < count; ++i) {
        const uint8_t* e = bytes + at + 12 + 4 * i;
        walk->Add(e[0], e[1], e[2]);
      }
    }
    at += 8 + length + (length & 1);
  }
  return data && at == size;
}

// PNG: the signature, IHDR first, chunks to IEND at the file's end. Colour
// type 3 has its colours in PLTE; other types hold colours themselves (or
// grey levels).
bool Png(const uint8_t* bytes, size_t size, Walk* walk) {
  static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (size < 8 + 25 || std::memcmp(bytes, signature, 8) != 0) return false;
  if (Be32(bytes + 8) != 13 || std::memcmp(bytes + 12, "IHDR", 4) != 0) return false;
  const uint8_t colourType = bytes[8 + 8 + 9];
  bool palette = false;
  size_t at = 8;
  while (size - at >= 12) {
    const uint32_t length = Be32(bytes + at);
    if (length > size - at - 12) return false;
    if (std::memcmp(bytes + at + 4, "PLTE", 4) == 0 && !palette && colourType == 3) {
      palette = true;
      for (uint32_t i = 0; i + 3 <= length; i += 3) walk->Add(bytes[at + 8 + i], bytes[at + 9 + i], bytes[at + 10 + i]);
    }
    const bool end = std::memcmp(bytes + at + 4, "IEND", 4) == 0;
    at += 12 + length;
    if (!end) continue;
    if (colourType != 3) {
      walk->result = colourType == 0 || colourType == 4 ? ConversionResult::NoColourTable : ConversionResult::TrueColour;
    } else if (!palette) {
      walk->result = ConversionResult::NoColourTable;
    }
    return at == size;
  }
  return false;
}

// BMP: "BM", the file's own size, a known header size and the pixels after
// it; the colour table between the header and the pixels, blue, green, red
// and (after the 40-byte and later headers) a fourth byte.
bool Bmp(const uint8_t* bytes, size_t size, Walk* walk) {
  if (size < 26 || bytes[0] != 'B' || bytes[1] != 'M' || Le32(bytes + 2) != size) return false;
  const uint32_t pixels = Le32(bytes + 10), header = Le32(bytes + 14);
  const bool knownHeader = header == 12 || header == 40 || header == 52 || header == 56 || header == 64 ||
                           header == 108 || header == 124;
  if (!knownHeader || 14 + header > pixels || pixels >= size) return false;
  const bool core = header == 12;
  const uint32_t bits = core ? Le16(bytes + 24) : Le16(bytes + 28);
  if (bits > 8) {
    walk->result = ConversionResult::TrueColour;
    return true;
  }
  uint32_t count = core ? 0 : Le32(bytes + 46);
  if (count == 0 || count > (1u << bits)) count = 1u << bits;
  const uint32_t entry = core ? 3 : 4, start = 14 + header;
  for (uint32_t i = 0; i < count && start + entry * (i + 1) <= pixels; ++i) {
    const uint8_t* e = bytes + start + entry * i;
    walk->Add(e[2], e[1], e[0]);
  }
  return true;
}

// GIF: header, screen descriptor, colour table, then extensions and images
// block by block up to the trailer, the file's last byte. The colours: the
// global table, or the first image's own.
bool Gif(const uint8_t* bytes, size_t size, Walk* walk) {
  if (size < 14 || (std::memcmp(bytes, "GIF87a", 6) != 0 && std::memcmp(bytes, "GIF89a", 6) != 0)) return false;
  auto table = [&](size_t at, uint8_t flags) {
    const uint32_t count = 2u << (flags & 7);
    for (uint32_t i = 0; i < count && at + 3 * i + 3 <= size; ++i) {
      walk->Add(bytes[at + 3 * i], bytes[at + 3 * i + 1], bytes[at + 3 * i + 2]);
    }
  };
  size_t at = 13;
  bool colours = false;
  if (bytes[10] & 0x80) {
    table(13, bytes[10]);
    colours = true;
    at += 3u << ((bytes[10] & 7) + 1);
  }
  auto subBlocks = [&]() {
    while (at < size && bytes[at] != 0) at += 1 + bytes[at];
    return at++ < size;
  };
  while (at < size) {
    const uint8_t block = bytes[at++];
    if (block == 0x3B) {
      if (!colours) walk->result = ConversionResult::NoColourTable;
      return at == size;
    }
    if (block == 0x21) {
      if (at >= size) return false;
      ++at;  // the extension's label
      if (!subBlocks()) return false;
    } else if (block == 0x2C) {
      if (size - at < 10) return false;
      const uint8_t flags = bytes[at + 8];
      at += 9;
      if (flags & 0x80) {
        if (!colours) table(at, flags);
        colours = true;
        at += 3u << ((flags & 7) + 1);
      } else if (!colours) {
        // The first image has no table of its own and there is no global
        // one: later images' tables are not the first image's colours.
        colours = true;
        walk->result = ConversionResult::NoColourTable;
      }
      ++at;  // the LZW code size
      if (at > size || !subBlocks()) return false;
    } else {
      return false;
    }
  }
  return false;
}

// PCX: a 128-byte header of sane values, run-length data for every line of
// every plane, and nothing after it but the 256-colour table (0x0C, 768
// bytes); fewer colours are in the header.
bool Pcx(const uint8_t* bytes, size_t size, Walk* walk) {
  if (size <= 128 || bytes[0] != 0x0A) return false;
  const uint8_t version = bytes[1], encoding = bytes[2], bits = bytes[3], planes = bytes[65];
  if ((version != 0 && version != 2 && version != 3 && version != 4 && version != 5) || encoding > 1) return false;
  if ((bits != 1 && bits != 2 && bits != 4 && bits != 8) || planes < 1 || planes > 4 || bytes[64] != 0) return false;
  const uint32_t xMin = Le16(bytes + 4), yMin = Le16(bytes + 6), xMax = Le16(bytes + 8), yMax = Le16(bytes + 10);
  const uint32_t lineBytes = Le16(bytes + 66);
  if (xMax < xMin || yMax < yMin || lineBytes * 8 < (xMax - xMin + 1) * bits) return false;
  const uint64_t total = uint64_t(yMax - yMin + 1) * planes * lineBytes;
  uint64_t decoded = 0;
  size_t at = 128;
  while (decoded < total && at < size) {
    const uint8_t b = bytes[at++];
    if (encoding == 1 && (b & 0xC0) == 0xC0) {
      if (at++ >= size) return false;
      decoded += b & 0x3F;
    } else {
      ++decoded;
    }
  }
  if (decoded < total || decoded > total + 63) return false;
  const bool table = size - at == 769 && bytes[at] == 0x0C;
  if (at != size && !table) return false;
  if (uint32_t(bits) * planes > 8) {
    walk->result = ConversionResult::TrueColour;
  } else if (bits == 8 && planes == 1) {
    if (!table) walk->result = ConversionResult::NoColourTable;
    for (size_t i = at + 1; table && i + 3 <= size; i += 3) walk->Add(bytes[i], bytes[i + 1], bytes[i + 2]);
  } else {
    const uint32_t count = 1u << (bits * planes);
    for (uint32_t i = 0; i < count && i < 16; ++i) walk->Add(bytes[16 + 3 * i], bytes[17 + 3 * i], bytes[18 + 3 * i]);
  }
  return true;
}

bool RawWithCount(const uint8_t* bytes, size_t size, Walk*) {
  if (size != 772) return false;
  const uint32_t count = Le16(bytes + 768), transparent = Le16(bytes + 770);
  return count >= 1 && count <= 256 && (transparent < 256 || transparent == 0xFFFF);
}

// In the order they are tried; a file none of them takes is raw colours.
struct Format {
  PaletteFileKind kind;
  bool (*walk)(const uint8_t*, size_t, Walk*);
};
const Format Formats[] = {
    {PaletteFileKind::JascText, Jasc}, {PaletteFileKind::GimpText, Gimp}, {PaletteFileKind::RiffPalette, Riff},
    {PaletteFileKind::Png, Png},       {PaletteFileKind::Bmp, Bmp},       {PaletteFileKind::Gif, Gif},
    {PaletteFileKind::Pcx, Pcx},       {PaletteFileKind::RawWithCount, RawWithCount},
};

PaletteFileKind WalkFile(const uint8_t* bytes, size_t size, Walk* walk) {
  for (const Format& f : Formats) {
    *walk = Walk{};
    if (f.walk(bytes, size, walk)) return f.kind;
  }
  *walk = Walk{};
  return PaletteFileKind::Raw;
}

}  // namespace

PaletteFileKind RecognisePaletteFile(const uint8_t* bytes, size_t size) {
  static Walk walk;
  return WalkFile(bytes, size, &walk);
}

void ConvertPaletteFile(const uint8_t* bytes, size_t size, PaletteConversion* conversion) {
  PaletteConversion& c = *conversion;
  static Walk walk;
  c.kind = WalkFile(bytes, size, &walk);
  std::memset(c.palette, 0, sizeof c.palette);
  c.colours = 0;
  if (c.kind == PaletteFileKind::Raw || c.kind == PaletteFileKind::RawWithCount) {
    if (size < sizeof c.palette) {
      c.result = ConversionResult::TooShort;
      return;
    }
    std::memcpy(c.palette, bytes, sizeof c.palette);
    c.colours = 256;
    c.result = ConversionResult::AlreadyRaw;
    return;
  }
  c.result = walk.result;
  if (c.result == ConversionResult::Converted && walk.colours == 0) c.result = ConversionResult::NoColourTable;
  if (c.result != ConversionResult::Converted) return;
  c.colours = walk.colours;
  std::memcpy(c.palette, walk.palette, sizeof c.palette);
}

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
