// The checks of one character, in the order they run (CharacterChecks, after
// them). Each reads the facts of the definition file and adds to the report:
// listing lines, palette entries, problems. A new check is one function here
// and one row in the list.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bytes/text_mark.h"
#include "palettes/palettes.h"
#include "tools/inspect/checks.h"
#include "tools/inspect/problems.h"
#include "tools/edit_distance.h"
#include "tools/inspect/system.h"
#include "tools/palette_formats/palette_formats.h"
#include "tools/shown_path.h"

using namespace ProblemCode;

namespace {


std::string Span(const DefinitionFacts& f, uint32_t offset, uint32_t length) {
  return CodePageToUtf8(std::string(reinterpret_cast<const char*>(f.text.data()) + offset, length));
}

// A header that an author meant as the files header: "[ Files ]", "[File]",
// "[ files]" (what opens one is "[files" at the very start).
bool LooksLikeFilesHeader(const std::string& header) {
  std::string letters;
  for (const char c : header) {
    if (c != ' ' && c != '\t') letters += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  }
  return letters.compare(0, 5, "[file") == 0;
}

// A line the game does not use: listed, kept among the unused lines and,
// with `code`, a problem of its own.
void NotUsed(CharacterReport* r, const ListedLine& said, const char* code) {
  r->listing.push_back(said);
  r->unused.push_back(UnusedLine{said, code});
  AddProblem(r, code, said.line).about = said;
}

// --- the checks --------------------------------------------------------------

}  // namespace

// The game opens files through the 8-bit calls: a character whose own folder
// or file name has no form in the system's code page cannot be loaded there.
void CheckNames(const DefinitionFacts& f, CharacterReport* r) {
  r->folderName = f.folderName;
  r->fileName = f.fileName;
  if (f.namesInCodePage) return;
  r->namesOutsideCodePage = true;
  AddProblem(r, CodePage, 0);
}

namespace {

// A definition saved as UTF-16, or with a UTF-8 byte-order mark, reads
// differently in the game than in the author's editor.
void CheckEncoding(CheckContext& c, CharacterReport* r) {
  const DefinitionFacts& f = c.definition;
  ByteCursor text(f.text.data(), f.gameLength);
  const TextMark mark = TakeTextMark(text);
  r->encoding = "8-bit";
  if (IsUtf16(mark) || LooksLikeUnmarkedUtf16(f.text.data(), f.gameLength)) {
    r->encoding = "utf-16";
    c.utf16 = true;
    AddProblem(r, Utf16, 0);
    return;
  }
  if (mark != TextMark::Utf8) return;
  r->encoding = "utf-8-bom";
  while (text.Match(" ", 1) || text.Match("\t", 1)) {
  }
  if (text.Match("[", 1)) {
    r->bomHidesHeader = true;
    AddProblem(r, BomHeader, 1);
  }
}


struct LineWalk {
  CheckContext* context;
  CharacterReport* report;
  int32_t nearMissHeaderLine;  // a header meant as the files header, with keys after it
  std::string nearMissHeader;
};

// What the game makes of one line that lies past, or crosses, the bytes it
// reads; false when the line lies within them.
bool PastTheLimit(LineWalk& w, const DefinitionLine& line, const ListedLine& listed) {
  const DefinitionFacts& f = w.context->definition;
  const uint32_t end = line.offset + line.length;
  if (end <= f.gameLength) return false;
  ListedLine said = listed;
  said.fate = line.offset >= f.gameLength ? LineFate::PastLimit : LineFate::CrossesLimit;
  if (said.fate == LineFate::CrossesLimit && line.role == LineRole::PaletteKey && line.valueOffset < f.gameLength &&
      line.valueLength > 0) {
    said.fate = LineFate::CutShort;
    said.quoted = Span(f, line.offset, f.gameLength - line.offset);
  }
  if (line.role != LineRole::Header || line.opensFiles) {
    NotUsed(w.report, said, PastLimit);
  } else {
    w.report->listing.push_back(said);
  }
  return true;
}

void VisitLine(const DefinitionLine& line, void* context) {
  LineWalk& w = *static_cast<LineWalk*>(context);
  CheckContext& c = *w.context;
  const DefinitionFacts& f = c.definition;
  CharacterReport* r = w.report;
  ListedLine said;
  said.line = f.LineAt(line.offset);
  said.text = Span(f, line.offset, line.length);
  const int32_t at = said.line;
  if (static_cast<size_t>(at) < c.visited.size()) c.visited[at] = 1;
  if (line.role == LineRole::Header && line.offset < f.gameLength) {
    c.filesHeaders.push_back(line.opensFiles ? at : -at);
  }
  if (PastTheLimit(w, line, said)) return;
  if (line.role == LineRole::Header) {
    c.anySection = c.anySection || line.opensFiles;
    said.fate = line.opensFiles ? LineFate::OpensFiles : LineFate::ClosesFiles;
    w.nearMissHeaderLine = 0;
    if (!line.opensFiles && LooksLikeFilesHeader(said.text)) {
      said.fate = LineFate::NotAFilesHeader;
      w.nearMissHeaderLine = at;
      w.nearMissHeader = said.text;
    }
    r->listing.push_back(said);
    return;
  }
  if (line.role == LineRole::NearMissKey) {
    if (!line.inFiles) return;  // outside a files section no key is read anyway
    const std::string key = said.text.substr(0, said.text.find_first_of("=;"));
    said.fate = LineFate::NearMissKey;
    said.miss = line.miss;
    said.quoted = key.substr(0, key.find_last_not_of(" \t") + 1);
    NotUsed(r, said, KeyNearMiss);
    return;
  }
  said.palette = line.number;
  if (!line.inFiles && w.nearMissHeaderLine != 0) {
    said.fate = LineFate::UnderNearMissHeader;
    said.otherLine = w.nearMissHeaderLine;
    said.quoted = w.nearMissHeader;
    NotUsed(r, said, HeaderNearMiss);
  } else if (!line.inFiles) {
    said.fate = LineFate::OutsideFiles;
    NotUsed(r, said, OutsideFiles);
  } else if (line.verdict == KeyVerdict::NoEquals) {
    said.fate = LineFate::NoEquals;
    NotUsed(r, said, NoEquals);
  } else if (line.verdict == KeyVerdict::NoValue) {
    said.fate = LineFate::NoValue;
    NotUsed(r, said, NoValue);
  } else if (line.verdict == KeyVerdict::TooLong) {
    said.fate = LineFate::ValueTooLong;
    said.valueBytes = static_cast<int32_t>(line.valueLength);
    NotUsed(r, said, ValueTooLong);
  } else if (f.winners[line.number - 1].offset != line.valueOffset) {
    said.fate = LineFate::RepeatedKey;
    said.otherLine = f.LineAt(f.winners[line.number - 1].offset);
    NotUsed(r, said, RepeatedKey);
  } else {
    PaletteEntry entry;
    entry.number = line.number;
    entry.line = at;
    entry.value = Span(f, line.valueOffset, line.valueLength);
    r->palettes.push_back(entry);
    said.fate = LineFate::PaletteLine;
    r->listing.push_back(said);
  }
}

// Every header and key line of the whole file, with the game's verdict.
void CheckLines(CheckContext& c, CharacterReport* r) {
  const DefinitionFacts& f = c.definition;
  LineWalk walk{&c, r, 0, ""};
  c.visited.assign(f.lineStarts.size() + 1, 0);
  VisitDefinitionLines(f.text.data(), static_cast<uint32_t>(f.text.size()), VisitLine, &walk);
}

// "pla19", "apl19", "pl19", "paal19": a key whose letters are "pal" with
// one letter added, dropped, changed or two swapped, then a palette number;
// the key it looks like in `nearest`.
bool LooksLikePaletteKey(const std::string& key, int32_t* nearest) {
  size_t digits = key.size();
  while (digits > 0 && key[digits - 1] >= '0' && key[digits - 1] <= '9') --digits;
  if (digits == key.size() || key.size() - digits > 2 || key[digits] == '0') return false;
  const int number = std::atoi(key.c_str() + digits);
  if (number < 1 || number > MaxPalettes) return false;
  const std::string letters = LowerAscii(key.substr(0, digits));
  if (letters == "pal" || EditDistance(letters, "pal") > 1) return false;
  *nearest = number;
  return true;
}

// The first line whose key is pal<number>, in any section, 0 when none: a
// hint to write that key would repeat it.
int32_t FirstLineOfKey(const DefinitionFacts& f, int32_t number) {
  struct Search {
    const DefinitionFacts* facts;
    int32_t number, line;
  } search{&f, number, 0};
  VisitDefinitionLines(
      f.text.data(), static_cast<uint32_t>(f.text.size()),
      [](const DefinitionLine& line, void* context) {
        Search& s = *static_cast<Search*>(context);
        if (s.line == 0 && line.role == LineRole::PaletteKey && line.number == s.number) {
          s.line = s.facts->LineAt(line.offset);
        }
      },
      &search);
  return search.line;
}

// The lines of a files section that the walk did not list, as they are: a
// mistyped palette key is a problem, any other key is the character's own
// business and only listed.
void CheckOtherLines(CheckContext& c, CharacterReport* r) {
  const DefinitionFacts& f = c.definition;
  if (c.utf16) return;
  size_t header = 0;
  bool inFiles = false;
  for (int32_t at = 1; at <= static_cast<int32_t>(f.lineStarts.size()); ++at) {
    while (header < c.filesHeaders.size() && std::abs(c.filesHeaders[header]) <= at) {
      inFiles = c.filesHeaders[header++] > 0;
    }
    const uint32_t start = f.lineStarts[at - 1];
    if (!inFiles || c.visited[at] || start >= f.gameLength) continue;
    std::string text = Span(f, start, f.lineLengths[at - 1]);
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos || text[first] == ';') continue;
    text = text.substr(first, text.find_last_not_of(" \t") + 1 - first);
    const size_t equals = text.find('=');
    std::string key = text.substr(0, std::min(equals, text.find(';')));
    key = key.substr(0, key.find_last_not_of(" \t") + 1);
    ListedLine said;
    said.line = at;
    said.text = text;
    if (LooksLikePaletteKey(key, &said.palette)) {
      said.fate = LineFate::TypoKey;
      said.quoted = key;
      said.otherLine = FirstLineOfKey(f, said.palette);
      NotUsed(r, said, KeyTypo);
    } else {
      r->listing.push_back(said);  // another key: the character's own business
    }
  }
  std::stable_sort(r->listing.begin(), r->listing.end(),
                   [](const ListedLine& a, const ListedLine& b) { return a.line < b.line; });
}

void CheckFilesSection(CheckContext& c, CharacterReport* r) {
  if (c.anySection || c.utf16) return;
  AddProblem(r, NoFilesSection, 0);
}

// What the game finds at each palette line's path, and whether the plug-in's
// own load read it.
void CheckPaletteFiles(CheckContext& c, CharacterReport* r) {
  const DefinitionFacts& f = c.definition;
  for (PaletteEntry& e : r->palettes) {
    e.file = OneSeparator(f.shownBase + CodePageToUtf8(f.RawValue(e.number)));
    // What the plug-in read, junk or not: the palette sheet shows it.
    if (r->library.present[e.number - 1]) {
      e.colours.assign(c.loaded.palettes[e.number - 1], c.loaded.palettes[e.number - 1] + PaletteBytes);
    }
    const auto fail = [&](const char* state, const char* code) {
      e.state = state;
      AddProblem(r, code, e.line).palette = e.number;
    };
    e.quoted = e.value.size() >= 2 && e.value.front() == '"';
    const FileFacts& file = c.files[e.number - 1];
    if (!c.pluginLoaded && file.bytes.size() >= PaletteBytes) {
      e.colours.assign(file.bytes.begin(), file.bytes.begin() + PaletteBytes);  // what the load would read
    }
    if (!file.exists) {
      fail("missing", e.quoted ? QuotedValue : FileMissing);
      continue;
    }
    if (file.folder) {
      fail("folder", FileIsFolder);
      continue;
    }
    if (!file.opened) {
      fail("unopenable", FileUnopenable);
      continue;
    }
    e.size = file.size;
    e.kind = RecognisePaletteFile(file.bytes.data(), file.bytes.size());
    e.format = PaletteKindKey(e.kind);
    if (e.kind != PaletteFileKind::Raw && e.kind != PaletteFileKind::RawWithCount) {
      fail("wrong-format", WrongFormat);
      continue;
    }
    if (file.size < PaletteBytes) {
      fail("too-short", FileTooShort);
      continue;
    }
    if (!r->library.present[e.number - 1] && c.pluginLoaded) {
      fail("not-read", NotOpened);
      continue;
    }
    e.loads = true;
    e.state = "loaded";
  }
}

// Palettes a player could not tell apart: the same file under two keys, or
// two files of the same colours. Each later line names the first one like
// it. They count as problems (exit code 1): the player is offered two slots
// that look the same, which is never what an author meant to ship.
void CheckLookalikes(CheckContext&, CharacterReport* r) {
  for (size_t i = 0; i < r->palettes.size(); ++i) {
    const PaletteEntry& e = r->palettes[i];
    for (size_t j = 0; j < i; ++j) {
      const PaletteEntry& first = r->palettes[j];
      // Windows names a file the same in any letter case.
      const bool sameFile = !e.file.empty() && SameFileName(e.file, first.file);
      const bool sameColours = !sameFile && e.loads && first.loads && e.colours == first.colours;
      if (!sameFile && !sameColours) continue;
      Problem& p = AddProblem(r, sameFile ? SameFile : SameColours, e.line);
      p.palette = e.number;
      p.otherPalette = first.number;
      p.otherLine = first.line;
      break;
    }
  }
}

// The ring as the plug-in paints it (the previews show the same), and the
// counts every view gives.
void DescribeRing(CheckContext& c, CharacterReport* r) {
  const PaletteLibrary& lib = r->library;
  r->listed = static_cast<int>(r->palettes.size());
  for (const PaletteEntry& e : r->palettes) {
    // A file of another format is read all the same: the ring offers it in
    // the colours its first 768 bytes make.
    if (e.loads) ++r->loaded;
    else if (lib.present[e.number - 1]) ++r->junk;
  }
  int first = 0;
  for (int k = 0; k < MaxPalettes; ++k) {
    if (!lib.present[k]) continue;
    r->highest = k + 1;
    if (first == 0) first = k + 1;
  }
  std::stable_sort(r->unused.begin(), r->unused.end(),
                   [](const UnusedLine& a, const UnusedLine& b) { return a.said.line < b.said.line; });
  if (first == 0) return;
  int32_t c0, c1;
  ChooseSwatchIndices(c.loaded.palettes[first - 1], &c0, &c1);
  r->swatchPalette = first;
  const uint8_t* p = c.loaded.palettes[first - 1];
  for (int i = 0; i < 2; ++i) {
    const int32_t k = i == 0 ? c0 : c1;
    r->swatches[i].index = k;
    for (int channel = 0; channel < 3; ++channel) r->swatches[i].rgb[channel] = p[3 * k + channel];
  }
  // Slots past the first page whose palette does not load are painted dark
  // and the cursor passes them by.
  for (int32_t page = 1; page < lib.pageCount; ++page) {
    const uint32_t slots = PageSlots(lib, page, 0);
    for (int32_t k = 0; k < SlotsPerPage; ++k) {
      if (!((slots >> k) & 1)) r->darkSlots.push_back(page * SlotsPerPage + k + 1);
    }
  }
}

// The problems in the order of the file, as an editor lists them (the
// file's own first), and which follow from which: palette lines outside a
// files section, and the missing section itself, from a byte-order mark
// that hides the header, or from there being no files header at all.
void LinkCauses(CheckContext&, CharacterReport* r) {
  std::stable_sort(r->problems.begin(), r->problems.end(),
                   [](const Problem& a, const Problem& b) { return a.line < b.line; });
  int32_t bom = -1, noSection = -1;
  for (size_t i = 0; i < r->problems.size(); ++i) {
    if (r->problems[i].code == std::string(BomHeader)) bom = static_cast<int32_t>(i);
    if (r->problems[i].code == std::string(NoFilesSection)) noSection = static_cast<int32_t>(i);
  }
  for (Problem& p : r->problems) {
    if (p.code == std::string(NoFilesSection)) p.cause = bom;
    if (p.code == std::string(OutsideFiles)) p.cause = bom >= 0 ? bom : noSection;
  }
}

using CheckFunction = void (*)(CheckContext&, CharacterReport*);

// A new check is one function above and one row here.
const CheckFunction CharacterChecks[] = {
    [](CheckContext& c, CharacterReport* r) { CheckNames(c.definition, r); },
    CheckEncoding,
    CheckLines,
    CheckOtherLines,
    CheckFilesSection,
    CheckPaletteFiles,
    CheckLookalikes,
    DescribeRing,
    LinkCauses,
};

}  // namespace

int32_t DefinitionFacts::LineAt(uint32_t offset) const {
  return static_cast<int32_t>(std::upper_bound(lineStarts.begin(), lineStarts.end(), offset) - lineStarts.begin());
}

std::string DefinitionFacts::RawValue(int32_t number) const {
  const DefinitionValue& v = winners[number - 1];
  return std::string(reinterpret_cast<const char*>(text.data()) + v.offset, v.length);
}

void ReadDefinitionText(std::vector<uint8_t> text, DefinitionFacts* facts) {
  facts->text = std::move(text);
  facts->gameLength = static_cast<uint32_t>(std::min<size_t>(facts->text.size(), MaxDefinitionBytes));
  facts->lineStarts.clear();
  facts->lineLengths.clear();
  ByteCursor lines(facts->text.data(), facts->text.size());
  for (ByteCursor line; lines.Line(&line);) {
    facts->lineStarts.push_back(static_cast<uint32_t>(line.bytes - lines.bytes));
    facts->lineLengths.push_back(static_cast<uint32_t>(line.size));
  }
  FindPaletteValues(facts->text.data(), facts->gameLength, facts->winners);
}

void CheckDefinition(CheckContext& context, const char* directory, const char* fileName, CharacterReport* report) {
  const DefinitionFacts& facts = context.definition;
  context.pluginLoaded = fileName != nullptr;
  if (context.pluginLoaded) LoadPaletteFiles(context.loaded, report->library, directory, fileName);
  for (int k = 0; k < MaxPalettes; ++k) {
    if (facts.winners[k].length == 0) continue;
    const std::string path = facts.base + facts.RawValue(k + 1);
    context.files[k] = ReadFileFacts(path);
    for (const auto& file : context.planned) {
      if (!SameFileName(CodePageToUtf8(file.first), CodePageToUtf8(path))) continue;
      context.files[k] = FileFacts{true, false, true, file.second.size(), file.second};
    }
  }
  for (const CheckFunction check : CharacterChecks) check(context, report);
  report->code = report->problems.empty() ? ExitClean : ExitProblems;
}

Problem& AddProblem(CharacterReport* report, const char* code, int32_t line) {
  report->problems.push_back(Problem{code, line});
  return report->problems.back();
}
