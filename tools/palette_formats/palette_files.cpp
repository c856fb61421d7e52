// The palette and image files that are not raw colours: one walk per format,
// from the file's first byte to its last, that both decides whether the file
// is of that format (its whole structure parses and agrees with its size) and
// gathers its colour table on the way: the colour lines of a text palette,
// the entries of a RIFF palette, the colour table of an image of 256 colours
// or fewer. Naming a file and converting it therefore never disagree.
#include <cstring>
#include <string>

#include "bytes/text_mark.h"

#include "tools/palette_formats/palette_formats.h"
#include "tools/palette_formats/reading.h"

namespace {

using namespace palette_formats;

// What a walk found: the colours, and the conversion's result when the
// format holds no colour table (a true-colour or grey image) or more colours
// than a palette. A walk that fails after the file showed its format's
// signature says so (`claimed`), and where it can, what broke (`damage`).
struct Walk {
  ConversionResult result = ConversionResult::Converted;
  int colours = 0;
  int all = 0;  // every colour the file holds, past the 256 kept
  uint8_t palette[768] = {};
  bool claimed = false;
  std::string damage;
  void Add(uint8_t red, uint8_t green, uint8_t blue) {
    ++all;
    if (colours >= 256) return;
    uint8_t* slot = palette + 3 * colours++;
    slot[0] = red, slot[1] = green, slot[2] = blue;
  }
};

const char* const NotAColour = "is not a colour (red green blue, each 0-255)";

// JASC-PAL: its name, "0100", the count of colours, then that many colour
// lines and nothing but blank lines after them.
bool Jasc(ByteCursor file, Walk* walk) {
  std::string text;
  uint8_t rgb[3];
  if (!AsText(file, "JASC-PAL", &text, &walk->claimed)) {
    if (walk->claimed) walk->damage = "it holds a byte no text editor writes";
    return false;
  }
  int line = 0, broken = 0;
  long count = -1, colourLines = 0;
  bool blankSeen = false;
  ForEachLine(text, [&](const std::string& lineText) {
    ++line;
    if (broken != 0) return;
    bool ok = true;
    if (line == 1) ok = lineText == "JASC-PAL";
    else if (line == 2) ok = lineText == "0100";
    else if (line == 3)
      ok = !lineText.empty() && lineText.size() <= 5 && lineText.find_first_not_of("0123456789") == std::string::npos &&
           (count = std::stol(lineText)) >= 1;
    else if (lineText.empty()) blankSeen = true;
    else if ((ok = !blankSeen && ColourLine(lineText, false, rgb))) {
      ++colourLines;
      walk->Add(rgb[0], rgb[1], rgb[2]);
    }
    if (!ok) broken = line;
  });
  if (broken != 0 && broken <= 3) {
    walk->damage = "its first three lines must be JASC-PAL, 0100 and the count of its colours";
    return false;
  }
  if (broken != 0) {
    walk->damage = "line " + std::to_string(broken) + " " + NotAColour;
    return false;
  }
  if (colourLines != count) {
    walk->damage = "the number on its third line (" + std::to_string(count) +
                   ") must be the number of colour lines after it (" + std::to_string(colourLines) + ")";
    return false;
  }
  if (count > 256) walk->result = ConversionResult::TooManyColours;
  return true;
}

// GIMP Palette: its name line, then colour lines ("r g b" and any name)
// among a name, a column count, comments and blank lines.
bool Gimp(ByteCursor file, Walk* walk) {
  std::string text;
  uint8_t rgb[3];
  if (!AsText(file, "GIMP Palette", &text, &walk->claimed)) {
    if (walk->claimed) walk->damage = "it holds a byte no text editor writes";
    return false;
  }
  int line = 0, broken = 0;
  ForEachLine(text, [&](const std::string& lineText) {
    ++line;
    if (broken != 0) return;
    if (line == 1) {
      if (lineText != "GIMP Palette") broken = line;
      return;
    }
    if (lineText.empty() || lineText[0] == '#' || lineText.compare(0, 5, "Name:") == 0 ||
        lineText.compare(0, 8, "Columns:") == 0)
      return;
    if (!ColourLine(lineText, true, rgb)) {
      broken = line;
      return;
    }
    walk->Add(rgb[0], rgb[1], rgb[2]);
  });
  if (broken == 1) {
    walk->damage = "its first line must be GIMP Palette alone";
    return false;
  }
  if (broken != 0) {
    walk->damage = "line " + std::to_string(broken) + " " + NotAColour;
    return false;
  }
  if (walk->all == 0) {
    walk->damage = "it holds no colour lines";
    return false;
  }
  if (walk->all > 256) walk->result = ConversionResult::TooManyColours;
  return true;
}

// RIFF "PAL ": chunks to the end of the file, each padded to an even length,
// one of them "data" with a version, a count and four bytes a colour (red,
// green, blue, flags).
bool Riff(ByteCursor file, Walk* walk) {
  walk->claimed = ByteCursor(file).Match("RIFF", 4) && file.Seek(8) && ByteCursor(file).Match("PAL ", 4);
  file.Seek(0);
  if (!walk->claimed || file.Le32At(4) != file.size - 8 || !file.Seek(12)) return false;
  bool data = false;
  while (!file.AtEnd()) {
    const uint8_t* id = file.Take(4);
    uint32_t length = 0;
    bool whole = false;
    ByteCursor body = id && file.Le32(&length) ? file.Window(length, &whole) : ByteCursor();
    if (!whole || ((length & 1) && !file.Skip(1))) return false;
    if (std::memcmp(id, "data", 4) != 0) continue;
    uint32_t version = 0, count = 0;
    if (!body.Le16(&version) || !body.Le16(&count)) return false;
    const uint8_t* entries = count >= 1 ? body.Take(4 * size_t(count)) : nullptr;
    data = entries != nullptr;
    // The first data chunk's colours.
    for (uint32_t i = 0, first = walk->colours == 0; data && first && i < count; ++i) {
      walk->Add(entries[4 * i], entries[4 * i + 1], entries[4 * i + 2]);
    }
  }
  return data;
}

// PNG: the signature, IHDR first, chunks to IEND at the file's end, each
// critical chunk's CRC holding. Colour type 3 has its colours in PLTE; other
// types hold colours themselves (or grey levels).
bool Png(ByteCursor file, Walk* walk) {
  uint32_t length = 0;
  if (!file.Match("\x89PNG\r\n\x1a\n", 8)) return false;
  walk->claimed = true;
  if (file.size < 8 + 25 || !file.Be32(&length) || length != 13 || !file.Match("IHDR", 4)) {
    walk->damage = "it does not start with its IHDR chunk";
    return false;
  }
  const uint32_t colourType = file.ByteAt(8 + 8 + 9);
  bool palette = false;
  file.Seek(8);
  while (file.Left() >= 12) {
    file.Be32(&length);
    const uint8_t* type = file.Take(4);
    const uint8_t* body = file.Take(length);
    const uint8_t* crc = body ? file.Take(4) : nullptr;
    if (crc == nullptr) {
      walk->damage = "it is cut short inside its " + std::string(reinterpret_cast<const char*>(type), 4) + " chunk";
      return false;
    }
    if (PngCriticalChunk(type) && !PngChunkHolds(type, body, length, crc)) {
      walk->damage = "its " + std::string(reinterpret_cast<const char*>(type), 4) + " chunk fails its check (CRC)";
      return false;
    }
    if (std::memcmp(type, "PLTE", 4) == 0 && !palette && colourType == 3) {
      palette = true;
      for (uint32_t i = 0; i + 3 <= length; i += 3) walk->Add(body[i], body[i + 1], body[i + 2]);
    }
    if (std::memcmp(type, "IEND", 4) != 0) continue;
    if (colourType != 3) {
      walk->result =
          colourType == 0 || colourType == 4 ? ConversionResult::NoColourTable : ConversionResult::TrueColour;
    } else if (!palette) {
      walk->result = ConversionResult::NoColourTable;
    }
    if (!file.AtEnd()) walk->damage = "bytes follow its IEND chunk";
    return file.AtEnd();
  }
  walk->damage = "it ends without its IEND chunk";
  return false;
}

// BMP: "BM", the file's own size, a known header size and the pixels after
// it; the colour table between the header and the pixels, blue, green, red
// and (after the 40-byte and later headers) a fourth byte.
bool Bmp(ByteCursor file, Walk* walk) {
  if (!ByteCursor(file).Match("BM", 2)) return false;
  walk->claimed = true;
  if (file.size < 26 || file.Le32At(2) != file.size) return false;
  const uint32_t pixels = file.Le32At(10), header = file.Le32At(14);
  const bool knownHeader = header == 12 || header == 40 || header == 52 || header == 56 || header == 64 ||
                           header == 108 || header == 124;
  if (!knownHeader || 14 + header > pixels || pixels >= file.size) return false;
  const bool core = header == 12;
  const uint32_t bits = core ? file.Le16At(24) : file.Le16At(28);
  if (bits > 8) {
    walk->result = ConversionResult::TrueColour;
    return true;
  }
  uint32_t count = core ? 0 : file.Le32At(46);
  if (count == 0 || count > (1u << bits)) count = 1u << bits;
  const uint32_t entry = core ? 3 : 4;
  ByteCursor table(file.bytes + 14 + header, pixels - 14 - header);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* colour = table.Take(entry);
    if (colour == nullptr) break;
    walk->Add(colour[2], colour[1], colour[0]);
  }
  return true;
}

// GIF: header, screen descriptor, colour table, then extensions and images
// block by block up to the trailer, the file's last byte. The colours: the
// global table, or the first image's own.
bool Gif(ByteCursor file, Walk* walk) {
  if (!ByteCursor(file).Match("GIF87a", 6) && !ByteCursor(file).Match("GIF89a", 6)) return false;
  walk->claimed = true;
  if (file.size < 14) return false;
  bool colours = false;
  auto table = [&](uint8_t flags) {
    const uint8_t* rgb = file.Take(GifColourTableBytes(flags));
    if (rgb == nullptr) return false;
    if (!colours) {
      for (size_t i = 0; i < GifColourTableBytes(flags); i += 3) walk->Add(rgb[i], rgb[i + 1], rgb[i + 2]);
    }
    colours = true;
    return true;
  };
  const uint8_t screenFlags = static_cast<uint8_t>(file.ByteAt(10));
  file.Seek(13);
  if ((screenFlags & 0x80) && !table(screenFlags)) return false;
  uint8_t block = 0;
  while (file.Byte(&block)) {
    if (block == 0x3B) {
      if (!colours) walk->result = ConversionResult::NoColourTable;
      return file.AtEnd();
    }
    if (block == 0x21) {
      if (!file.Skip(1) || !GifSubBlocks(&file)) return false;  // the extension's label, then its blocks
    } else if (block == 0x2C) {
      const uint8_t* descriptor = file.Take(9);
      if (descriptor == nullptr || file.Left() < 1) return false;
      const uint8_t flags = descriptor[8];
      if (flags & 0x80) {
        if (!table(flags)) return false;
      } else if (!colours) {
        // The first image has no table of its own and there is no global
        // one: later images' tables are not the first image's colours.
        colours = true;
        walk->result = ConversionResult::NoColourTable;
      }
      if (!file.Skip(1) || !GifSubBlocks(&file)) return false;  // the LZW code size, then the data
    } else {
      return false;
    }
  }
  return false;
}

// PCX: a 128-byte header of sane values, run-length data for every line of
// every plane, and nothing after it but the 256-colour table (0x0C, 768
// bytes); fewer colours are in the header.
bool Pcx(ByteCursor file, Walk* walk) {
  if (file.size <= 128 || file.ByteAt(0) != 0x0A) return false;
  const uint32_t version = file.ByteAt(1), encoding = file.ByteAt(2), bits = file.ByteAt(3), planes = file.ByteAt(65);
  if ((version != 0 && version != 2 && version != 3 && version != 4 && version != 5) || encoding > 1) return false;
  walk->claimed = true;
  if ((bits != 1 && bits != 2 && bits != 4 && bits != 8) || planes < 1 || planes > 4 || file.ByteAt(64) != 0)
    return false;
  const uint32_t xMin = file.Le16At(4), yMin = file.Le16At(6), xMax = file.Le16At(8), yMax = file.Le16At(10);
  const uint32_t lineBytes = file.Le16At(66);
  if (xMax < xMin || yMax < yMin || lineBytes * 8 < (xMax - xMin + 1) * bits) return false;
  const uint64_t total = uint64_t(yMax - yMin + 1) * planes * lineBytes;
  uint64_t decoded = 0;
  file.Seek(128);
  uint8_t byte = 0;
  while (decoded < total && file.Byte(&byte)) {
    if (encoding == 1 && (byte & 0xC0) == 0xC0) {
      if (!file.Skip(1)) return false;
      decoded += byte & 0x3F;
    } else {
      ++decoded;
    }
  }
  if (decoded < total || decoded > total + 63) return false;
  const uint8_t* colourTable = file.Left() == 769 ? file.Peek(769) : nullptr;
  const bool table = colourTable != nullptr && colourTable[0] == 0x0C;
  if (!file.AtEnd() && !table) return false;
  if (bits * planes > 8) {
    walk->result = ConversionResult::TrueColour;
  } else if (bits == 8 && planes == 1) {
    if (!table) walk->result = ConversionResult::NoColourTable;
    for (size_t i = 1; table && i + 3 <= 769; i += 3) walk->Add(colourTable[i], colourTable[i + 1], colourTable[i + 2]);
  } else {
    const uint32_t count = 1u << (bits * planes);
    const uint8_t* header = file.At(16, 48);
    for (uint32_t i = 0; i < count && i < 16; ++i) walk->Add(header[3 * i], header[3 * i + 1], header[3 * i + 2]);
  }
  return true;
}

bool RawWithCount(ByteCursor file, Walk*) {
  if (file.size != RawWithCountBytes) return false;
  const uint32_t count = file.Le16At(768), transparent = file.Le16At(770);
  return count >= 1 && count <= 256 && (transparent < 256 || transparent == 0xFFFF);
}

// In the order they are tried.
struct Format {
  PaletteFileKind kind;
  bool (*walk)(ByteCursor, Walk*);
};
const Format Formats[] = {
    {PaletteFileKind::JascText, Jasc}, {PaletteFileKind::GimpText, Gimp}, {PaletteFileKind::RiffPalette, Riff},
    {PaletteFileKind::Png, Png},       {PaletteFileKind::Bmp, Bmp},       {PaletteFileKind::Gif, Gif},
    {PaletteFileKind::Pcx, Pcx},       {PaletteFileKind::RawWithCount, RawWithCount},
};

// The kinds that hold no palette, by the signature their files start with.
PaletteFileKind ForeignKind(const ByteCursor& file) {
  const auto at = [&](size_t offset, const char* start, size_t length) {
    ByteCursor cursor(file.bytes, file.size);
    return cursor.Seek(offset) && cursor.Match(start, length);
  };
  static const struct {
    PaletteFileKind kind;
    size_t offset;
    const char* start;
    size_t length;
  } signatures[] = {
      {PaletteFileKind::Jpeg, 0, "\xFF\xD8\xFF", 3},
      {PaletteFileKind::Tiff, 0, "II*\0", 4},
      {PaletteFileKind::Tiff, 0, "MM\0*", 4},
      {PaletteFileKind::WebP, 8, "WEBP", 4},  // after "RIFF" and a size, checked below
      {PaletteFileKind::Psd, 0, "8BPS", 4},
      {PaletteFileKind::Ico, 0, "\0\0\1\0", 4},
      {PaletteFileKind::Ico, 0, "\0\0\2\0", 4},  // a cursor, the icon's twin
      {PaletteFileKind::Zip, 0, "PK\3\4", 4},
      {PaletteFileKind::Zip, 0, "PK\5\6", 4},
      {PaletteFileKind::Pdf, 0, "%PDF-", 5},
      {PaletteFileKind::Gzip, 0, "\x1F\x8B", 2},
      {PaletteFileKind::SevenZip, 0, "7z\xBC\xAF\x27\x1C", 6},
      {PaletteFileKind::Rar, 0, "Rar!\x1A\x07", 6},
      {PaletteFileKind::Program, 0, "MZ", 2},
      {PaletteFileKind::Program, 0, "\x7F" "ELF", 4},
  };
  for (const auto& signature : signatures) {
    if (!at(signature.offset, signature.start, signature.length)) continue;
    if (signature.kind == PaletteFileKind::WebP && !at(0, "RIFF", 4)) continue;
    return signature.kind;
  }
  return PaletteFileKind::Raw;
}

// Text as an editor saves it that is no text palette: UTF-16 with its mark,
// or bytes that are all letters, digits, signs, blanks and line ends (in
// UTF-8 or any 8-bit code page). A palette's colours almost always hold a
// byte below 32 (black is three zeros).
bool IsText(ByteCursor file) {
  if (file.size == 0) return false;
  const TextMark mark = TakeTextMark(file);
  if (IsUtf16(mark)) return file.Left() % 2 == 0;
  for (uint8_t byte = 0; file.Byte(&byte);) {
    if ((byte < 0x20 && byte != '\t' && byte != '\r' && byte != '\n') || byte == 0x7F) return false;
  }
  return true;
}

struct Recognised {
  PaletteFileKind kind = PaletteFileKind::Raw;
  bool damaged = false;
  std::string damage;
};

Recognised WalkFile(const uint8_t* bytes, size_t size, Walk* walk) {
  Recognised claim;
  bool claimed = false;
  for (const Format& format : Formats) {
    *walk = Walk{};
    if (format.walk(ByteCursor(bytes, size), walk)) return Recognised{format.kind, false, ""};
    if (walk->claimed && !claimed) {
      claimed = true;
      claim = Recognised{format.kind, true, walk->damage.empty() ? "it does not read as one to its end" : walk->damage};
    }
  }
  *walk = Walk{};
  if (RawPaletteSize(size)) return Recognised{};
  if (claimed) return claim;
  const ByteCursor file(bytes, size);
  const PaletteFileKind foreign = ForeignKind(file);
  if (foreign != PaletteFileKind::Raw) return Recognised{foreign, false, ""};
  if (IsText(file)) return Recognised{PaletteFileKind::Text, false, ""};
  return Recognised{};
}

}  // namespace

PaletteFileKind RecognisePaletteFile(const uint8_t* bytes, size_t size) {
  Walk walk;
  return WalkFile(bytes, size, &walk).kind;
}

void ConvertPaletteFile(const uint8_t* bytes, size_t size, PaletteConversion* conversion) {
  PaletteConversion& result = *conversion;
  Walk walk;
  const Recognised recognised = WalkFile(bytes, size, &walk);
  result.kind = recognised.kind;
  result.detail.clear();
  std::memset(result.palette, 0, sizeof result.palette);
  result.colours = 0;
  if (recognised.damaged) {
    result.result = ConversionResult::Damaged;
    result.detail = recognised.damage;
    return;
  }
  if (HoldsNoPalette(result.kind)) {
    result.result = ConversionResult::NotAPalette;
    return;
  }
  if (IsRawPalette(result.kind)) {
    if (!GameReadsColours(size)) {
      result.result = ConversionResult::TooShort;
      return;
    }
    std::memcpy(result.palette, bytes, sizeof result.palette);
    result.colours = 256;
    result.result = ConversionResult::AlreadyRaw;
    return;
  }
  result.result = walk.result;
  if (result.result == ConversionResult::Converted && walk.colours == 0)
    result.result = ConversionResult::NoColourTable;
  if (result.result == ConversionResult::TooManyColours) {
    result.colours = walk.all;
    return;
  }
  if (result.result != ConversionResult::Converted) return;
  result.colours = walk.colours;
  std::memcpy(result.palette, walk.palette, sizeof result.palette);
}

PaletteFileKind ClaimedPaletteKind(const uint8_t* bytes, size_t size) {
  static const struct {
    PaletteFileKind kind;
    const char* start;
    size_t length;
  } claims[] = {
      {PaletteFileKind::JascText, "JASC-PAL", 8}, {PaletteFileKind::GimpText, "GIMP Palette", 12},
      {PaletteFileKind::Png, "\x89PNG\r\n\x1a\n", 8}, {PaletteFileKind::Gif, "GIF8", 4},
      {PaletteFileKind::Bmp, "BM", 2},
  };
  for (const auto& claim : claims) {
    if (ByteCursor(bytes, size).Match(claim.start, claim.length)) return claim.kind;
  }
  const ByteCursor file(bytes, size);
  const PaletteFileKind foreign = ForeignKind(file);
  if (foreign != PaletteFileKind::Raw) return foreign;
  ByteCursor riff(bytes, size);
  if (riff.Match("RIFF", 4) && riff.Seek(8) && riff.Match("PAL ", 4)) return PaletteFileKind::RiffPalette;
  return PaletteFileKind::Raw;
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
    case PaletteFileKind::Jpeg: return "a JPEG image";
    case PaletteFileKind::Tiff: return "a TIFF image";
    case PaletteFileKind::WebP: return "a WebP image";
    case PaletteFileKind::Psd: return "a PSD image of layers";
    case PaletteFileKind::Ico: return "an icon (ICO or CUR)";
    case PaletteFileKind::Zip: return "a ZIP archive";
    case PaletteFileKind::Pdf: return "a PDF document";
    case PaletteFileKind::Gzip: return "a gzip archive";
    case PaletteFileKind::SevenZip: return "a 7z archive";
    case PaletteFileKind::Rar: return "a RAR archive";
    case PaletteFileKind::Program: return "a program (EXE or DLL)";
    case PaletteFileKind::Text: return "text, not a palette";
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
    case PaletteFileKind::Jpeg: return "jpeg";
    case PaletteFileKind::Tiff: return "tiff";
    case PaletteFileKind::WebP: return "webp";
    case PaletteFileKind::Psd: return "psd";
    case PaletteFileKind::Ico: return "ico";
    case PaletteFileKind::Zip: return "zip";
    case PaletteFileKind::Pdf: return "pdf";
    case PaletteFileKind::Gzip: return "gzip";
    case PaletteFileKind::SevenZip: return "7z";
    case PaletteFileKind::Rar: return "rar";
    case PaletteFileKind::Program: return "program";
    case PaletteFileKind::Text: return "text";
  }
  return "";
}
