// The checks of one character: what they read (the facts of its definition
// file and of the files it names, gathered before any check runs) and the
// one call that runs them. Nothing here touches the file system or the
// system's code page but through system.h, so the checks build and run
// the same in the native tests as in palring-inspect.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "palettes/palettes.h"
#include "tools/inspect/report.h"
#include "tools/inspect/system.h"

struct DefinitionFacts {
  std::vector<uint8_t> text;           // the whole file
  uint32_t gameLength = 0;             // how much of it the game reads
  std::vector<uint32_t> lineStarts;    // offset of each line's first byte
  std::vector<uint32_t> lineLengths;   // and its length, without its end
  DefinitionValue winners[MaxPalettes];  // each key's value as the game finds it
  std::string base;                    // 8-bit folder the values are appended to, as the plug-in does
  std::string shownBase;               // the same folder as a person names it, UTF-8
  std::string folderName, fileName;    // the character's folder and file name, UTF-8
  bool namesInCodePage = true;

  int32_t LineAt(uint32_t offset) const;
  std::string LineEnd() const;  // the file's own line end, for a line a fix adds (CR LF when it has none)
  std::string RawValue(int32_t number) const;  // the 8-bit bytes of pal<number>'s value
};

// Each file the checks read, by its 8-bit path, read once for a whole run
// of checks: every pass of a mend, its dry run and the check after writing.
struct FilesRead {
  std::unordered_map<std::string, FileFacts> byPath;  // references stay valid as it grows
  const FileFacts& Of(const std::string& path);
};

// Everything the checks read, and the little they work out for one another
// on the way (each field says which check writes it).
struct CheckContext {
  DefinitionFacts definition;
  FilesRead* read = nullptr;      // where files are read (CheckDefinition makes its own when none is given)
  // files[k]: what base + pal<k + 1>'s value is, for each key the game
  // reads (in `read`, or among `plannedFacts`); null for a key it does not.
  const FileFacts* files[MaxPalettes] = {};
  PaletteScratch loaded;          // the plug-in's own load: palettes[k] holds palette k + 1 where present
  bool pluginLoaded = false;      // the load above was made (CheckDefinition with a file name)
  // Files about to be written (8-bit path, bytes), taken as there: a mend's
  // raw palettes, before they are written.
  std::vector<MendFile> planned;
  std::deque<FileFacts> plannedFacts;  // the planned files as files (references stay valid as it grows)
  // Worked out by the checks:
  bool utf16 = false;             // encoding: saved as UTF-16, the game finds no key in it
  bool anySection = false;        // lines: a files section opens within the bytes the game reads
  CodePageText markedText;        // encoding: marked UTF-8's text (without the mark) in the code page
  bool lettersBeyondAscii = false;  // lines: a byte beyond ASCII outside the comments (and the mark)
  int32_t firstKeyLine[MaxPalettes] = {};  // lines: the first line giving pal<k + 1>, in any section, 0: none
  struct LineSilence {
    int32_t line;
    std::string code;
    bool used;
  };
  std::vector<LineSilence> silences;  // lines: each "; palring-inspect: ignore CODE" and the code it names
  ProblemFix headerFix;           // lines: the first header certainly meant as [Files], mended
};

// The file among `files` (about to be written) that `path` names, letter
// case aside as the system's names are; null when none: the one lookup of
// a file a mend will write, for the checks and the mends alike.
// The value with its extension (after the last separator) as ".act": where
// --fix puts a converted palette.
std::string RawName(const std::string& value);
const MendFile* PlannedFile(const std::vector<MendFile>& files, const std::string& path);

// The definition's bytes into `facts`: the game's share of them, where each
// line starts and which value of each key the game takes.
void ReadDefinitionText(std::vector<uint8_t> text, DefinitionFacts* facts);

// The plug-in's own load of the palettes from `directory` and `fileName` (as
// the game's record holds them), what each file a key names is, and then
// every check, in order; the definition's facts are read already. The
// report's code says whether any problem was found. With no fileName the
// bytes in the facts are checked as they are, without the plug-in's load
// (nothing is "not-opened" then, every file loads by its own facts).
void CheckDefinition(CheckContext& context, const char* directory, const char* fileName, CharacterReport* report);

// The code-page check, which also explains a definition that cannot be read.
void CheckNames(const DefinitionFacts& facts, CharacterReport* report);

// UTF-16 text (marked, or unmarked as its byte order tells) as UTF-8; a lone
// surrogate becomes U+FFFD, which no code page holds.
std::string Utf16ToUtf8(const std::vector<uint8_t>& text);
// UTF-8 text in the code page, whole, or where the first character with no
// form there stands: its line (as the game splits lines) and column (in
// characters), both from 1, and that line's text.
// (CodePageText is report.h's.)
CodePageText InCodePage(const std::string& utf8);
// The definition's text as its author's editor shows it, UTF-8: UTF-16
// decoded, a UTF-8 mark dropped, 8-bit text read in the code page.
std::string TextAsUtf8(const std::vector<uint8_t>& text);
