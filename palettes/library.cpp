// Loading a character's palettes: definition path, palette files, swatches.
#include "host/host.h"
#include "palettes/palettes.h"

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Copies at most `cap` bytes of a string that may lack a terminator within them.
int CopyCapped(char* out, const char* text, int cap) {
  int n = 0;
  while (n < cap && text[n] != 0) {
    out[n] = text[n];
    ++n;
  }
  return n;
}

int32_t ColourScore(const uint8_t* rgb) {
  int32_t max = rgb[0], min = rgb[0];
  for (int i = 1; i < 3; ++i) {
    if (rgb[i] > max) max = rgb[i];
    if (rgb[i] < min) min = rgb[i];
  }
  return (max >> 2) + 2 * (max - min);
}

// Best-scoring colour of 254..0 outside [skipFrom, skipTo]; ties go to the
// higher index because the scan runs downwards and only a higher score replaces.
int32_t BestColour(const uint8_t* palette, int32_t skipFrom, int32_t skipTo) {
  int32_t best = -1;
  int32_t bestScore = -1;
  for (int32_t c = 254; c >= 0; --c) {
    if (c >= skipFrom && c <= skipTo) continue;
    int32_t score = ColourScore(palette + 3 * c);
    if (score > bestScore) {
      best = c;
      bestScore = score;
    }
  }
  return best;
}

void ResetLibrary(PaletteLibrary& library) {
  library.swatchesValid = 0;
  library.pageCount = 1;
  for (uint8_t& p : library.present) p = 0;
}

}  // namespace

int BuildDefinitionPath(const char* directory, const char* fileName, char* out) {
  int n = CopyCapped(out, directory, MaxDirectoryBytes);
  if (n > 0 && !IsSeparator(out[n - 1])) out[n++] = '/';
  n += CopyCapped(out + n, fileName, MaxFileNameBytes);
  out[n] = 0;
  return n;
}

int BaseDirectoryLength(const char* path, int pathLength) {
  for (int i = pathLength; i > 0; --i) {
    if (IsSeparator(path[i - 1])) return i;
  }
  return 0;
}

void ChooseSwatchIndices(const uint8_t* palette, int32_t* c0, int32_t* c1) {
  *c0 = BestColour(palette, 255, 255);
  *c1 = BestColour(palette, *c0 - 9, *c0 + 9);
}

namespace {

int SystemExists(void*, const char* path) { return PlatformPathExists(path); }
int SystemRead(void*, const char* path, void* buffer, uint32_t maxBytes, uint32_t* bytesRead) {
  return ReadWholeFile(path, buffer, maxBytes, bytesRead);
}

}  // namespace

void LoadPaletteFiles(PaletteScratch& scratch, PaletteLibrary& library, const char* directory, const char* fileName) {
  const PaletteFileSource system{SystemExists, SystemRead, nullptr};
  LoadPaletteFiles(scratch, library, directory, fileName, system);
}

void LoadPaletteFiles(PaletteScratch& scratch, PaletteLibrary& library, const char* directory, const char* fileName,
                      const PaletteFileSource& source) {
  ResetLibrary(library);
  if (fileName[0] == 0) return;
  char path[MaxPalettePath + 1];
  int pathLength = BuildDefinitionPath(directory, fileName, path);
  if (!source.exists(source.context, path)) return;
  uint32_t length = 0;
  if (!source.read(source.context, path, scratch.definition, MaxDefinitionBytes, &length)) return;
  if (length > MaxDefinitionBytes) length = MaxDefinitionBytes;

  // Values are always relative to the definition file's folder: the base
  // directory stays in `path` and each value is written behind it.
  int base = BaseDirectoryLength(path, pathLength);
  DefinitionValue values[MaxPalettes];
  FindPaletteValues(scratch.definition, length, values);

  int32_t first = 0, last = 0;
  for (int32_t n = 1; n <= MaxPalettes; ++n) {
    const DefinitionValue& value = values[n - 1];
    if (value.length == 0) continue;
    // With no folder in front, a value starting with two separators would
    // name another machine or a device (\\server\share, \\.\pipe): not a
    // file relative to the definition's folder, so it is not opened.
    if (base == 0 && value.length >= 2 && IsSeparator(static_cast<char>(scratch.definition[value.offset])) &&
        IsSeparator(static_cast<char>(scratch.definition[value.offset + 1]))) {
      continue;
    }
    for (uint32_t i = 0; i < value.length; ++i) path[base + i] = static_cast<char>(scratch.definition[value.offset + i]);
    path[base + value.length] = 0;
    uint32_t count = 0;
    if (!source.read(source.context, path, scratch.palettes[n - 1], PaletteBytes, &count) || count != PaletteBytes)
      continue;
    library.present[n - 1] = 1;
    last = n;
    if (first == 0) first = n;
  }
  if (first == 0) return;

  int32_t c0, c1;
  ChooseSwatchIndices(scratch.palettes[first - 1], &c0, &c1);
  for (int32_t k = 0; k < MaxPalettes; ++k) {
    if (library.present[k] == 0) {
      library.swatches[k][0] = AbsentSwatch;
      library.swatches[k][1] = AbsentSwatch;
      continue;
    }
    const uint8_t* palette = scratch.palettes[k];
    library.swatches[k][0] = Rgb565(palette[3 * c0], palette[3 * c0 + 1], palette[3 * c0 + 2]);
    library.swatches[k][1] = Rgb565(palette[3 * c1], palette[3 * c1 + 1], palette[3 * c1 + 2]);
  }
  library.pageCount = (last - 1) / SlotsPerPage + 1;
  library.swatchesValid = 1;
}

void LoadPaletteLibrary(PaletteScratch& scratch, PaletteLibrary& library, int32_t characterIndex) {
  ResetLibrary(library);
  uint32_t record = HostCharacter(characterIndex);
  if (record == 0) return;
  LoadPaletteFiles(scratch, library, reinterpret_cast<const char*>(record + CharacterField::Directory),
                   reinterpret_cast<const char*>(record + CharacterField::DefinitionFile));
}

uint32_t PageSlots(const PaletteLibrary& library, int32_t page, uint32_t hostPresent) {
  if (page == 0) return hostPresent & ((1u << SlotsPerPage) - 1);
  uint32_t bits = 0;
  for (int32_t k = 0; page > 0 && page < MaxPages && k < SlotsPerPage; ++k) {
    if (library.present[page * SlotsPerPage + k] != 0) bits |= 1u << k;
  }
  return bits;
}
