// What the checks of one character read (the facts of its definition file,
// gathered once by CheckCharacter) and the list they run in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "palettes/palettes.h"
#include "tools/authoring/report.h"

struct DefinitionFacts {
  std::vector<uint8_t> text;           // the whole file
  uint32_t gameLength = 0;             // how much of it the game reads
  std::vector<uint32_t> lineStarts;    // offset of each line's first byte
  DefinitionValue winners[MaxPalettes];  // each key's value as the game finds it
  std::string base;                    // 8-bit folder the values are appended to, as the plug-in does
  std::string shownBase;               // the same folder as a person names it, UTF-8
  std::string folderName, fileName;    // the character's folder and file name, UTF-8
  bool namesInCodePage = true;
  bool anySection = false;             // a files section opens within the bytes the game reads
  bool bomHidesHeader = false;
  bool utf16 = false;                  // saved as UTF-16: the game finds no key in it
  std::vector<int32_t> filesHeaders;   // lines of headers, negative where one closes any files section
  std::vector<uint8_t> visited;        // per line (1-based): the line walk listed it already

  int32_t LineAt(uint32_t offset) const;
  std::string RawValue(int32_t number) const;  // the 8-bit bytes of pal<number>'s value
};

// The inspector's own palette load scratch: after CheckCharacter's load,
// palettes[k] holds palette k + 1's colours where the library has it.
extern PaletteScratch LoadScratch;

using CheckFunction = void (*)(DefinitionFacts&, CharacterReport*);
struct NamedCheck {
  const char* name;
  CheckFunction run;
};
extern const NamedCheck CharacterChecks[];
extern const int CharacterCheckCount;

// The code-page check, which also explains a definition that cannot be read.
void CheckNames(DefinitionFacts& facts, CharacterReport* report);

// One file as the game will find it at an 8-bit path.
struct FileFacts {
  bool exists = false, folder = false, opened = false;
  uint64_t size = 0;
  std::vector<uint8_t> bytes;  // up to the first 16 MiB
};
FileFacts ReadFileFacts(const std::string& path);
