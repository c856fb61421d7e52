// The palette library of one character: which of its 96 palettes exist as
// palette files named in its definition file, two swatch colours of each, and
// how many pages of twelve the picker offers.
#pragma once

#include <cstdint>

#include "clockface/clockface.h"

constexpr uint32_t MaxDefinitionBytes = 65535;  // the rest of a longer file takes no part
constexpr uint32_t PaletteBytes = 768;          // 256 colours x (red, green, blue)
constexpr int MaxValueBytes = 199;              // longer values are skipped
constexpr int ValueBufferSize = MaxValueBytes + 1;
constexpr int MaxDirectoryBytes = 200;
constexpr int MaxFileNameBytes = 90;
// directory, '/', file name
constexpr int MaxDefinitionPath = MaxDirectoryBytes + 1 + MaxFileNameBytes;
// base directory (at most the whole definition path) and a value behind it
constexpr int MaxPalettePath = MaxDefinitionPath + MaxValueBytes;
constexpr uint32_t AbsentSwatch = 0x4208;  // dark grey for palettes without a file

// What one load produces: the record a picker keeps for the character it
// offers. A load rewrites present, swatchesValid and pageCount; swatches only
// when it found a palette.
struct PaletteLibrary {
  uint8_t present[MaxPalettes];       // palette k's file was read in full by the last load
  uint32_t swatches[MaxPalettes][2];  // RGB565 in the low 16 bits: inner, outer half
  int32_t swatchesValid;              // swatches hold this character's colours
  int32_t pageCount;                  // 1 .. 8
};

// The slots of `page` that hold a palette, bit k for slot k: on page 0 the
// game's own twelve as `hostPresent` says (the game's record), on the later
// pages those whose file the library read. The one rule of which slots can
// be chosen; a picker then takes out the palettes already taken.
uint32_t PageSlots(const PaletteLibrary& library, int32_t page, uint32_t hostPresent);

// Scratch of one load, handed to it by its owner (the plug-in's one state
// record, shared by both players' loads in turn; a tool's own): every load
// overwrites it. After a load, palettes[k] holds palette k + 1's colours
// where the library marks it present.
struct PaletteScratch {
  uint8_t definition[MaxDefinitionBytes + 1];
  uint8_t palettes[MaxPalettes][PaletteBytes];
};

// Finds the value of key "pal<n>" in the "[files" section of a definition
// text of `length` bytes (not terminated; a zero byte is ordinary). On success
// copies the 1-199 value bytes and a terminator into `out` (200 bytes) and
// returns 1; returns 0 and leaves `out` alone otherwise. Reads no byte at or
// past text + length. n is 0-99.
int FindDefinitionValue(const uint8_t* text, uint32_t length, int32_t n, char* out);

// Where one key's value lies in the text.
struct DefinitionValue {
  uint32_t offset;
  uint32_t length;  // 0: not found
};

// The values of pal1 ... pal96 in one pass: values[n - 1] is what
// FindDefinitionValue(text, length, n) would find, as a span of the text.
void FindPaletteValues(const uint8_t* text, uint32_t length, DefinitionValue values[MaxPalettes]);

// What the rules make of one line, for tools that explain a definition file
// (the plug-in itself only needs the values above). Every line with text is
// one of these, by the same rules the values are found by.
enum class LineRole {
  Comment,       // ';' first: the whole line is a comment
  Header,        // '[': opens a files section when it starts with "[files"
  PaletteKey,    // "pal" and a number 1-96, then a blank, '=' or the end
  NearMissKey,   // starts with "pal" (any case) but names no palette
  OtherKey,      // any other line: a key of the game's own, or words with no '='
};
enum class ValueFound { Value, NoEquals, NoValue, TooLong };
// Why a line that starts with "pal" names no palette.
enum class KeyMiss {
  NumberOutOfRange,  // pal0, pal97, pal100
  LeadingZero,       // pal013, pal00
  BlankInsideKey,    // pal 14
  NotAPaletteKey,    // palette16, pal13x, pal
};
// One line and its spans (offsets into the text). The key is what stands
// before the blanks that precede '=' or ';' (or the line's end); the value
// what follows '=' and its blanks up to ';' or the line's end, trailing
// blanks cut (a PaletteKey's exactly as the game reads it: empty when its
// value is NoEquals); the comment runs from the first ';' to the end.
struct DefinitionLine {
  LineRole role;
  uint32_t offset, length;  // the line without its leading blanks, to its end
  uint32_t keyLength;       // keys (not Comment, Header): from `offset`
  uint32_t valueOffset, valueLength;
  uint32_t commentOffset, commentLength;  // length 0: no comment
  int opensFiles;           // Header: 1 when it opens a files section
  int inFiles;              // keys: 1 when it stands in a files section
  int32_t number;           // PaletteKey: 1-96
  ValueFound valueFound;       // PaletteKey: what the value rules say
  KeyMiss miss;             // NearMissKey: why no palette is named
  // NearMissKey, LeadingZero or BlankInsideKey: the palette the key means
  // when only its form is wrong ("pal013", "pal 14": digits, then blanks
  // and '=' or ';' or the line's end), 0 when it means none for certain.
  int32_t meant;
};
// Calls `visit` for every line that holds more than blanks, in order: the
// one walk of a definition's lines for tools, by the rules of the search
// above.
void VisitDefinitionLines(const uint8_t* text, uint32_t length, void (*visit)(const DefinitionLine&, void*),
                          void* context);
// Whether a header line ("[Files]" with anything after it) opens a files
// section: its first six bytes are "[files" in any letter case.
int OpensFilesSection(const uint8_t* line, uint32_t length);

// The header and key comparison: ASCII letters compared without case, every
// other byte by value. The system's CompareStringA under the invariant locale
// with NORM_IGNORECASE agrees with it wherever one side is ASCII letters and
// digits, which the header and the keys always are; this stand-in keeps the
// scan free of system calls.
int AsciiEqualIgnoreCase(const uint8_t* text, const char* pattern, uint32_t length);

// directory (first 200 bytes), a '/' unless it is empty or already ends in a
// separator, file name (first 90 bytes). `out` holds MaxDefinitionPath + 1.
// Returns the path's length.
int BuildDefinitionPath(const char* directory, const char* fileName, char* out);

// Length of the base directory of a path: up to and including its last '/' or '\'.
int BaseDirectoryLength(const char* path, int pathLength);

// Score-based choice of the two swatch colour indices on one palette:
// c0 the best of colours 254..0 (ties to the higher index), c1 the best at
// least 10 away from c0. Colour 255 is never chosen.
void ChooseSwatchIndices(const uint8_t* palette, int32_t* c0, int32_t* c1);

// Opening a picker: loads the library of host character `characterIndex`.
void LoadPaletteLibrary(PaletteScratch& scratch, PaletteLibrary& library, int32_t characterIndex);

// The same load from a character directory and definition file name, for
// callers without a host record (the inspector). Strings are read up to their
// terminator or the length cap, whichever comes first.
void LoadPaletteFiles(PaletteScratch& scratch, PaletteLibrary& library, const char* directory, const char* fileName);

// Where a load finds its files: the system's (PlatformPathExists and
// ReadWholeFile, as the plug-in always loads), or a caller that holds the
// files' bytes already for the very names the load builds (the inspector's
// check, which read each file once for itself). Same answers as the
// system's calls: exists 1 for a file or folder; read 0 when the name
// opens no file on a disk, else 1 and at most maxBytes bytes.
struct PaletteFileSource {
  int (*exists)(void* context, const char* path);
  int (*read)(void* context, const char* path, void* buffer, uint32_t maxBytes, uint32_t* bytesRead);
  void* context;
};
void LoadPaletteFiles(PaletteScratch& scratch, PaletteLibrary& library, const char* directory, const char* fileName,
                      const PaletteFileSource& source);
