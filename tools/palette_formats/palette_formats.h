// The files paint programs and palette editors write where a character needs
// a raw palette (PaletteBytes: 256 colours of red, green, blue), recognised
// and turned into raw colours, and every other common kind of file named
// for what it is. Any 768 bytes are a valid raw palette, so a file of a raw
// palette's size is named as another format only when its whole structure
// parses and agrees with the file's size: a raw palette whose first colours
// happen to spell a signature stays a palette. A file of any other size is
// what its signature says (damaged where its structure or its own check
// fails) or text, and raw colours only when nothing says it is something
// else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "palettes/palettes.h"

enum class PaletteFileKind {
  Raw,           // colours only (what the game reads)
  RawWithCount,  // 772 bytes: 768 of colours, a colour count and a transparent index
  JascText,      // "JASC-PAL" text palette
  GimpText,      // "GIMP Palette" text palette
  RiffPalette,   // RIFF "PAL " palette
  Png,
  Bmp,
  Gif,
  Pcx,
  // Kinds that hold no palette the tools can take, named by their
  // signature; the game would still read their first bytes as colours.
  Jpeg,
  Tiff,
  WebP,
  Psd,
  Ico,
  Zip,
  Pdf,
  Gzip,
  SevenZip,
  Rar,
  Program,
  Text,  // text that is no text palette
};

// The one rule of a raw palette, as the game and the editors see it: the
// game reads the first PaletteBytes of any file that has them as colours
// and skips a shorter one; editors write exactly PaletteBytes, or
// RawWithCountBytes with a colour count and a transparent index after them.
constexpr size_t RawWithCountBytes = PaletteBytes + 4;
inline bool IsRawPalette(PaletteFileKind kind) {
  return kind == PaletteFileKind::Raw || kind == PaletteFileKind::RawWithCount;
}
// A raw palette's file of exactly the size a palette editor writes.
inline bool RawPaletteSize(uint64_t size) { return size == PaletteBytes || size == RawWithCountBytes; }
// A file the game reads colours from: long enough, whatever it holds.
inline bool GameReadsColours(uint64_t size) { return size >= PaletteBytes; }
// A raw palette the game loads.
inline bool RawPaletteLoads(PaletteFileKind kind, uint64_t size) { return IsRawPalette(kind) && GameReadsColours(size); }
// A kind that holds no palette at all (an image of colours still has the
// palette formats' kind).
inline bool HoldsNoPalette(PaletteFileKind kind) { return kind >= PaletteFileKind::Jpeg; }

// What the file of `size` bytes is.
PaletteFileKind RecognisePaletteFile(const uint8_t* bytes, size_t size);

// The kind a file's first bytes claim, whether or not the rest agrees (Raw:
// none): what names a file too large to be read whole.
PaletteFileKind ClaimedPaletteKind(const uint8_t* bytes, size_t size);

// "a RIFF palette", "a PNG image", "a JPEG image", ...: how the tools name
// the kind.
const char* PaletteKindName(PaletteFileKind kind);
// "raw", "riff", "png", "jpeg", ...: the kind in machine-readable output.
const char* PaletteKindKey(PaletteFileKind kind);

enum class ConversionResult {
  Converted,       // `colours` colours from the file, the rest black
  AlreadyRaw,      // the first 768 bytes are the colours as they were
  TrueColour,      // an image without a colour table (more than 256 colours can be in it)
  NoColourTable,   // a grey image, or an image file whose colour table cannot be found
  TooShort,        // fewer than 768 bytes and no format recognised
  TooManyColours,  // a palette of more colours (`colours`) than the game's 256
  Damaged,         // of a kind by its start, but its structure or its own check fails (`detail`)
  NotAPalette,     // a kind that holds no palette (HoldsNoPalette)
};

struct PaletteConversion {
  PaletteFileKind kind;
  ConversionResult result;
  int colours;               // Converted: colours taken from the file, 1-256; TooManyColours: all it has
  uint8_t palette[768];      // Converted and AlreadyRaw: the raw palette
  std::string detail;        // Damaged: what breaks, in a few words ("its IDAT chunk fails its CRC")
};

// Turns any of the kinds above into 768 bytes of raw colours.
void ConvertPaletteFile(const uint8_t* bytes, size_t size, PaletteConversion* conversion);

// An image's pixels as indices into a palette, as the authors' sprites hold
// them: what lets the tools draw a character in each of its palettes.
enum class IndexedImageResult {
  Decoded,
  NotAnImage,      // none of the four image formats
  NotIndexed,      // its pixels are colours (or grey levels), not indices
  TooManyColours,  // NotIndexed, and more distinct colours than a palette holds
  TooLarge,        // wider or taller than MaxIndexedImageSide
  Unsupported,     // a kind of the format the tools do not read (`detail` says which)
  Damaged,         // its data ends early or does not decode
};

constexpr int32_t MaxIndexedImageSide = 2048;

struct IndexedImage {
  PaletteFileKind kind = PaletteFileKind::Raw;
  IndexedImageResult result = IndexedImageResult::NotAnImage;
  int32_t width = 0, height = 0;
  std::vector<uint8_t> indices;  // Decoded: width x height, top row first
  int32_t colours = -1;          // NotIndexed, TooManyColours: distinct colours, -1 when not counted
  std::string detail;            // Unsupported, Damaged: what, in a few words
};

// PNG (colour type 3, any bit depth, interlaced or not), BMP (1, 4 or 8 bits,
// uncompressed or RLE), GIF (its first image) and PCX (8 bits, one plane).
void DecodeIndexedImage(const uint8_t* bytes, size_t size, IndexedImage* image);
