// The checks of one character, in the order they run (CharacterChecks, after
// them). Each reads the facts of the definition file and adds to the report:
// listing lines, palette entries, problems. A problem that can be mended
// for certain is raised with its fix, from the spans the check holds; one
// that cannot says why. A new check is one function here and one row in the
// list.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "bytes/text_mark.h"
#include "palettes/palettes.h"
#include "tools/inspect/checks.h"
#include "tools/inspect/fact_words.h"
#include "tools/inspect/problem_table.h"
#include "tools/words/words.h"
#include "tools/inspect/system.h"
#include "tools/palette_formats/palette_formats.h"
#include "tools/files/files.h"

namespace {


std::string Span(const DefinitionFacts& facts, uint32_t offset, uint32_t length) {
  return CodePageToUtf8(std::string(reinterpret_cast<const char*>(facts.text.data()) + offset, length));
}

std::string Letters(const std::string& text) {
  std::string letters;
  for (const char letter : text) {
    if (letter != ' ' && letter != '\t')
      letters += LowerAscii(letter);
  }
  return letters;
}

// A header an author meant as the files header: "[ Files ]", "[File]",
// "[ files]", "[FileInfo]" (what opens one is "[files" at the very start).
// Only one whose letters are the files header's and nothing else is
// certain to be meant so: "[FileInfo]" may be a section of its own.
bool LooksLikeFilesHeader(const std::string& header) { return Letters(header).compare(0, 5, "[file") == 0; }
bool CertainlyFilesHeader(const std::string& header) {
  const std::string letters = Letters(header);
  return letters == "[files]" || letters == "[file]";
}

// A line the game does not use: listed, and a problem of `code`.
Problem& NotUsed(CharacterReport* report, const ListedLine& said, ProblemKind code) {
  report->listing.push_back(said);
  report->listing.back().unused = true;
  report->listing.back().problem = code;
  Problem& problem = AddProblem(report, code, said.line);
  problem.about = report->listing.back();
  return problem;
}

ProblemFix Edit(MendKind kind, uint32_t offset, uint32_t length, const std::string& text, int32_t line) {
  ProblemFix fix;
  fix.kind = kind;
  fix.certain = true;
  fix.offset = offset;
  fix.length = length;
  fix.text = text;
  fix.line = line;
  return fix;
}

ProblemFix NoFix(MendKind kind, const std::string& why) {
  ProblemFix fix;
  fix.kind = kind;
  fix.why = why;
  return fix;
}

}  // namespace

std::string RawName(const std::string& value) {
  const size_t slash = value.find_last_of("\\/");
  const size_t dot = value.find_last_of('.');
  const size_t cut = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? dot : value.size();
  return value.substr(0, cut) + ".act";
}

// The game opens files through the 8-bit calls: a character whose own folder
// or file name has no form in the system's code page cannot be loaded there.
void CheckNames(const DefinitionFacts& facts, CharacterReport* report) {
  report->folderName = facts.folderName;
  report->fileName = facts.fileName;
  if (facts.namesInCodePage) return;
  report->namesOutsideCodePage = true;
  AddProblem(report, ProblemKind::CodePage, 0);
}

namespace {

// A fix that replaces the whole text by its form in the code page, or why
// there is none (a character with no form there).
ProblemFix WholeText(MendKind kind, const DefinitionFacts& facts, const CodePageText& converted, int32_t line) {
  if (!converted.whole) return NoFix(kind, converted.Why());
  return Edit(kind, 0, static_cast<uint32_t>(facts.text.size()),
              std::string(converted.bytes.begin(), converted.bytes.end()), line);
}

// A definition saved as UTF-16, or with a UTF-8 byte-order mark, reads
// differently in the game than in the author's editor. UTF-16 is mended
// when every character has a form in the code page; a mark that hides the
// header on line 1 likewise (the whole text goes into the code page, the
// mark with it). A mark before anything else is harmless to the game and
// left alone; its text's letters beyond ASCII are CheckMarkedText's.
void CheckEncoding(CheckContext& context, CharacterReport* report) {
  const DefinitionFacts& facts = context.definition;
  ByteCursor text(facts.text.data(), facts.gameLength);
  const TextMark mark = TakeTextMark(text);
  report->encoding = TextEncoding::EightBit;
  if (IsUtf16(mark) || LooksLikeUnmarkedUtf16(facts.text.data(), facts.gameLength)) {
    report->encoding = TextEncoding::Utf16;
    context.utf16 = true;
    const CodePageText converted = InCodePage(Utf16ToUtf8(facts.text));
    if (!converted.whole) report->notInCodePage = converted;
    AddProblem(report, ProblemKind::Utf16, converted.whole ? 0 : converted.line).fix =
        WholeText(MendKind::Utf16ToCodePage, facts, converted, 0);
    return;
  }
  // The game reads UTF-8 as 8-bit text in its code page: a mend converts it
  // there, when every character has a form there.
  if (mark != TextMark::Utf8) {
    if (!IsUtf8BeyondAscii(facts.text.data(), facts.text.size())) return;
    report->encoding = TextEncoding::Utf8;
    context.markedText = InCodePage(std::string(facts.text.begin(), facts.text.end()));
    if (!context.markedText.whole) report->notInCodePage = context.markedText;
    return;
  }
  report->encoding = TextEncoding::Utf8Mark;
  const std::string utf8(facts.text.begin() + 3, facts.text.end());
  context.markedText = InCodePage(utf8);
  const CodePageText& converted = context.markedText;
  if (!converted.whole) report->notInCodePage = converted;
  // What line 1 is without the mark, by the walk's rules: a header or a
  // palette key the mark hides from the game, or anything else, which the
  // game had no use for anyway.
  const uint32_t lineEnd = facts.lineLengths.empty() ? 3 : facts.lineStarts[0] + facts.lineLengths[0];
  DefinitionLine first{};
  first.role = LineRole::Comment;
  VisitDefinitionLines(facts.text.data() + 3, lineEnd > 3 ? lineEnd - 3 : 0,
                       [](const DefinitionLine& line, void* seen) { *static_cast<DefinitionLine*>(seen) = line; },
                       &first);
  if (first.role != LineRole::Header && first.role != LineRole::PaletteKey) return;
  report->bomHidesHeader = true;
  Problem& problem = AddProblem(report, ProblemKind::BomHeader, 1);
  const bool ascii =
      std::none_of(utf8.begin(), utf8.end(), [](char letter) { return static_cast<unsigned char>(letter) >= 0x80; });
  problem.fix = WholeText(ascii ? MendKind::ByteOrderMark : MendKind::Utf8ToCodePage, facts, converted, 1);
  // What it hides, and whether a hidden header would open a files section
  // (else no palette line is affected).
  problem.hiddenLine = Span(facts, 3 + first.offset, first.length);
  problem.markHides = first.role == LineRole::PaletteKey ? MarkHides::PaletteKey
                      : first.opensFiles                 ? MarkHides::FilesHeader
                                                         : MarkHides::HeaderOfNoFiles;
}

// UTF-8, marked or not, whose keys, values or headers hold letters beyond ASCII
// (the line walk saw them outside the comments): the game reads other
// letters there, so the whole text goes into the code page. Letters
// beyond ASCII in comments alone change nothing the game reads.
void CheckMarkedText(CheckContext& context, CharacterReport* report) {
  const bool marked = report->encoding == TextEncoding::Utf8Mark;
  if ((!marked && report->encoding != TextEncoding::Utf8) || report->bomHidesHeader || !context.lettersBeyondAscii) return;
  const CodePageText& converted = context.markedText;
  Problem& problem = AddProblem(report, ProblemKind::Utf8Text, converted.whole ? 0 : converted.line);
  problem.marked = marked;
  problem.fix = WholeText(MendKind::Utf8ToCodePage, context.definition, converted, marked ? 1 : 0);
}

struct LineWalk {
  CheckContext* context;
  CharacterReport* report;
  int32_t nearMissHeaderLine;  // a header meant as the files header, with keys after it
  std::string nearMissHeader;
  ProblemFix headerFix;        // how that header is mended, or why it is not
};

// What the game makes of one line that lies past, or crosses, the bytes it
// reads; false when the line lies within them.
bool PastTheLimit(LineWalk& walk, const DefinitionLine& line, const ListedLine& listed) {
  const DefinitionFacts& facts = walk.context->definition;
  const uint32_t end = line.offset + line.length;
  if (end <= facts.gameLength) return false;
  ListedLine said = listed;
  said.fate = line.offset >= facts.gameLength ? LineFate::PastLimit : LineFate::CrossesLimit;
  if (said.fate == LineFate::CrossesLimit && line.role == LineRole::PaletteKey && line.valueOffset < facts.gameLength &&
      line.valueLength > 0) {
    said.fate = LineFate::CutShort;
    said.gameReads = Span(facts, line.offset, facts.gameLength - line.offset);
  }
  if (line.role != LineRole::Header || line.opensFiles) {
    NotUsed(walk.report, said, ProblemKind::PastLimit);
  } else {
    walk.report->listing.push_back(said);
  }
  return true;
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

// "pal1 5": a palette key whose number a blank split, so that the game reads
// pal1 with no '=': the palette the digits together name, 0 when they name
// none or the same one.
int32_t SplitKeyMeans(const std::string& key, int32_t number) {
  std::string joined;
  for (const char letter : key) {
    if (letter != ' ' && letter != '\t') joined += letter;
  }
  if (joined.size() < 4 || joined.size() > 5 || LowerAscii(joined.substr(0, 3)) != "pal" || joined[3] == '0') return 0;
  int32_t meant = 0;
  for (size_t i = 3; i < joined.size(); ++i) {
    if (joined[i] < '0' || joined[i] > '9') return 0;
    meant = meant * 10 + (joined[i] - '0');
  }
  return meant >= 1 && meant <= MaxPalettes && meant != number ? meant : 0;
}

// A line of a files section that is no palette key, as it is: a mistyped
// palette key is a problem, any other key is the character's own business
// and only listed. Lines the game never reads, and UTF-16 text, which the
// game reads no key of, are not listed at all.
void CheckOtherKey(LineWalk& walk, const DefinitionLine& line, ListedLine& said) {
  const CheckContext& context = *walk.context;
  const DefinitionFacts& facts = context.definition;
  if (!line.inFiles || context.utf16 || line.offset >= facts.gameLength) return;
  said.text = said.text.substr(0, said.text.find_last_not_of(" \t") + 1);
  const std::string key = Span(facts, line.offset, line.keyLength);
  if (!LooksLikePaletteKey(key, &said.palette)) {
    walk.report->listing.push_back(said);  // another key: the character's own business
    return;
  }
  said.fate = LineFate::TypoKey;
  said.key = key;
  Problem& problem = NotUsed(walk.report, said, ProblemKind::KeyTypo);
  problem.fix = NoFix(MendKind::KeyRenamed, "");
  problem.fix.offset = line.offset;
  problem.fix.length = line.keyLength;
  problem.fix.text = "pal" + std::to_string(said.palette);
  problem.fix.line = said.line;
}

// "; palring-inspect: ignore CODE [CODE...]" in a line's comment (codes
// apart by blanks or commas): the author's word that those problems of the
// line are meant. The game skips the comment.
void ReadSilence(CheckContext& context, const DefinitionLine& line, int32_t at) {
  if (line.commentLength < 2) return;
  const std::string comment(reinterpret_cast<const char*>(context.definition.text.data()) + line.commentOffset + 1,
                            line.commentLength - 1);
  const std::string lead = "palring-inspect:";
  size_t from = comment.find_first_not_of(" \t");
  if (from == std::string::npos || LowerAscii(comment.substr(from, lead.size())) != lead) return;
  from = comment.find_first_not_of(" \t", from + lead.size());
  if (from == std::string::npos || LowerAscii(comment.substr(from, 6)) != "ignore") return;
  for (from += 6; from < comment.size();) {
    from = comment.find_first_not_of(" \t,", from);
    if (from == std::string::npos) break;
    const size_t end = std::min(comment.find_first_of(" \t,", from), comment.size());
    context.silences.push_back(CheckContext::LineSilence{at, LowerAscii(comment.substr(from, end - from)), false});
    from = end;
  }
}

void VisitLine(const DefinitionLine& line, void* context) {
  LineWalk& walk = *static_cast<LineWalk*>(context);
  CheckContext& checkContext = *walk.context;
  const DefinitionFacts& facts = checkContext.definition;
  CharacterReport* report = walk.report;
  // What the game reads of the line (not its comment, not the mark).
  const uint32_t markEnd = report->encoding == TextEncoding::Utf8Mark ? 3 : 0;
  const uint32_t readEnd = line.role == LineRole::Comment ? line.offset : line.commentOffset;
  for (uint32_t at = std::max(line.offset, markEnd); at < readEnd && !checkContext.lettersBeyondAscii; ++at) {
    checkContext.lettersBeyondAscii = facts.text[at] >= 0x80;
  }
  ReadSilence(checkContext, line, facts.LineAt(line.offset));
  if (line.role == LineRole::Comment) return;
  ListedLine said;
  said.line = facts.LineAt(line.offset);
  said.text = Span(facts, line.offset, line.length);
  const int32_t at = said.line;
  if (line.role == LineRole::OtherKey) {
    CheckOtherKey(walk, line, said);
    return;
  }
  if (line.role == LineRole::PaletteKey && checkContext.firstKeyLine[line.number - 1] == 0)
    checkContext.firstKeyLine[line.number - 1] = at;
  if (PastTheLimit(walk, line, said)) return;
  if (line.role == LineRole::Header) {
    checkContext.anySection = checkContext.anySection || line.opensFiles;
    said.fate = line.opensFiles ? LineFate::OpensFiles : LineFate::ClosesFiles;
    walk.nearMissHeaderLine = 0;
    if (!line.opensFiles && LooksLikeFilesHeader(said.text)) {
      said.fate = LineFate::NotAFilesHeader;
      walk.nearMissHeaderLine = at;
      walk.nearMissHeader = said.text;
      const size_t open = said.text.find('['), close = said.text.find(']');
      if (close != std::string::npos && CertainlyFilesHeader(said.text.substr(open, close + 1 - open))) {
        walk.headerFix = Edit(MendKind::FilesHeader, line.offset + static_cast<uint32_t>(open),
                           static_cast<uint32_t>(close + 1 - open), "[Files]", at);
        if (!checkContext.headerFix.certain) checkContext.headerFix = walk.headerFix;
      } else {
        walk.headerFix = ProblemFix{};
      }
    }
    report->listing.push_back(said);
    return;
  }
  if (line.role == LineRole::NearMissKey) {
    if (!line.inFiles) return;  // outside a files section no key is read anyway
    said.fate = LineFate::NearMissKey;
    said.miss = line.miss;
    said.meant = line.meant;
    said.key = Span(facts, line.offset, line.keyLength);
    Problem& problem = NotUsed(report, said, ProblemKind::KeyNearMiss);
    // Certain or not is settled once every key is known (OfferKeyRenames).
    if (line.meant != 0) {
      problem.fix = NoFix(MendKind::KeyRenamed, "");
      problem.fix.offset = line.offset;
      problem.fix.length = line.keyLength;
      problem.fix.text = "pal" + std::to_string(line.meant);
      problem.fix.line = at;
    }
    return;
  }
  said.palette = line.number;
  if (!line.inFiles && walk.nearMissHeaderLine != 0) {
    said.fate = LineFate::UnderNearMissHeader;
    said.headerLine = walk.nearMissHeaderLine;
    said.header = walk.nearMissHeader;
    NotUsed(report, said, ProblemKind::HeaderNearMiss).fix = walk.headerFix;
  } else if (!line.inFiles) {
    said.fate = LineFate::OutsideFiles;
    NotUsed(report, said, ProblemKind::OutsideFiles);
  } else if (line.valueFound == ValueFound::NoEquals) {
    said.fate = LineFate::NoEquals;
    said.meant = SplitKeyMeans(Span(facts, line.offset, line.keyLength), line.number);
    NotUsed(report, said, ProblemKind::NoEquals);
  } else if (line.valueFound == ValueFound::NoValue) {
    said.fate = LineFate::NoValue;
    NotUsed(report, said, ProblemKind::NoValue);
  } else if (line.valueFound == ValueFound::TooLong) {
    said.fate = LineFate::ValueTooLong;
    said.valueBytes = static_cast<int32_t>(line.valueLength);
    NotUsed(report, said, ProblemKind::ValueTooLong);
  } else if (facts.winners[line.number - 1].offset != line.valueOffset) {
    said.fate = LineFate::RepeatedKey;
    said.firstKeyLine = facts.LineAt(facts.winners[line.number - 1].offset);
    NotUsed(report, said, ProblemKind::RepeatedKey);
  } else {
    PaletteEntry entry;
    entry.number = line.number;
    entry.line = at;
    entry.value = Span(facts, line.valueOffset, line.valueLength);
    report->palettes.push_back(entry);
    said.fate = LineFate::PaletteLine;
    report->listing.push_back(said);
  }
}

// Every line of the whole file, with what the game makes of it.
void CheckLines(CheckContext& context, CharacterReport* report) {
  const DefinitionFacts& facts = context.definition;
  LineWalk walk{&context, report, 0, "", ProblemFix{}};
  VisitDefinitionLines(facts.text.data(), static_cast<uint32_t>(facts.text.size()), VisitLine, &walk);
  // A mistyped key names the line that gives the key it looks like, which
  // may come after it.
  for (ListedLine& listed : report->listing) {
    if (listed.fate == LineFate::TypoKey) listed.firstKeyLine = context.firstKeyLine[listed.palette - 1];
  }
  for (Problem& problem : report->problems) {
    if (problem.kind == ProblemKind::KeyTypo) problem.about.firstKeyLine = context.firstKeyLine[problem.about.palette - 1];
  }
}

// A mistyped or near-miss key is renamed to the key it looks like only
// when no line gives that key and no earlier line of this pass is renamed
// to it: the line order decides, as an author reads the file.
void OfferKeyRenames(CheckContext& context, CharacterReport* report) {
  std::vector<Problem*> renames;
  for (Problem& problem : report->problems) {
    if (problem.fix.kind == MendKind::KeyRenamed) renames.push_back(&problem);
  }
  std::stable_sort(renames.begin(), renames.end(),
                   [](const Problem* left, const Problem* right) { return left->line < right->line; });
  int32_t claimedBy[MaxPalettes] = {};
  for (Problem* problem : renames) {
    const int32_t number = std::atoi(problem->fix.text.c_str() + 3);
    const std::string key = problem->fix.text;
    if (context.firstKeyLine[number - 1] != 0) {
      problem->fix.why = key + " is given on line " + std::to_string(context.firstKeyLine[number - 1]) + " already";
    } else if (claimedBy[number - 1] != 0) {
      problem->fix.why = "line " + std::to_string(claimedBy[number - 1]) + " is renamed to " + key + " already";
    } else {
      claimedBy[number - 1] = problem->line;
      problem->fix.certain = true;
    }
  }
}

// No files section anywhere: a header meant as [Files] is written so, or
// else [Files] goes above the first palette line.
void CheckFilesSection(CheckContext& context, CharacterReport* report) {
  if (context.anySection || context.utf16) return;
  Problem& problem = AddProblem(report, ProblemKind::NoFilesSection, 0);
  if (context.headerFix.certain) {
    problem.fix = context.headerFix;
    return;
  }
  const DefinitionFacts& facts = context.definition;
  for (const ListedLine& listed : report->listing) {
    if (listed.fate != LineFate::OutsideFiles) continue;
    problem.fix = Edit(MendKind::FilesHeaderAdded, facts.lineStarts[listed.line - 1], 0, "[Files]" + facts.LineEnd(),
                       listed.line);
    return;
  }
}


// A palette file of another format: its colours as raw colours under the
// same name with ".act", beside it, and the line pointed there. An .act
// that is there already (or about to be written) is used only when it
// holds these very colours.
// The palette formats' one walk of a file's bytes, kept with the file: a
// roster's --fix checks each file in every pass of its mends.
const PaletteConversion& ConversionOf(const FileFacts& file) {
  if (file.conversion == nullptr) {
    auto conversion = std::make_shared<PaletteConversion>();
    ConvertPaletteFile(file.bytes.data(), file.bytes.size(), conversion.get());
    file.conversion = std::move(conversion);
  }
  return *file.conversion;
}

ProblemFix ConversionFix(CheckContext& context, const PaletteEntry& entry, const PaletteConversion& conversion) {
  const DefinitionFacts& facts = context.definition;
  if (conversion.result != ConversionResult::Converted) {
    ProblemFix none = NoFix(MendKind::Converted, NoConversionWhy(conversion));
    none.wayOut = NoConversionWayOut(conversion.result);
    return none;
  }
  const std::string raw = facts.RawValue(entry.number);
  const std::string value = RawName(raw);
  const std::string path = facts.base + value;
  if (SameFileName(CodePageToUtf8(value), CodePageToUtf8(raw))) {
    return NoFix(MendKind::Converted, "its raw colours would go under its own name");
  }
  const DefinitionValue& given = facts.winners[entry.number - 1];
  ProblemFix fix = Edit(MendKind::Converted, given.offset, given.length, value, entry.line);
  MendFile& made = fix.made;
  made.path = path;
  made.shown = OneSeparator(facts.shownBase + CodePageToUtf8(value));
  made.from = entry.file;
  made.kind = conversion.kind;
  made.colours = conversion.colours;
  made.bytes.assign(conversion.palette, conversion.palette + PaletteBytes);
  if (const MendFile* planned = PlannedFile(context.planned, path)) {
    if (planned->bytes != made.bytes) {
      return NoFix(MendKind::Converted, CodePageToUtf8(value) + " is made from another file already");
    }
    return fix;
  }
  const FileFacts& there = context.read->Of(path);
  if (there.exists && there.folder) {
    return NoFix(MendKind::Converted, CodePageToUtf8(value) + " is a folder");
  }
  if (there.exists && there.bytes != made.bytes) {
    return NoFix(MendKind::Converted, CodePageToUtf8(value) + " is there already with other bytes");
  }
  made.exists = there.exists;
  // Every conversion of the character planned together: a later source of
  // the same .act is told so now, as --fix will find it.
  context.planned.push_back(made);
  return fix;
}

// What the game finds at each palette line's path, and whether the plug-in's
// own load read it.
void CheckPaletteFiles(CheckContext& context, CharacterReport* report) {
  const DefinitionFacts& facts = context.definition;
  for (PaletteEntry& entry : report->palettes) {
    entry.file = OneSeparator(facts.shownBase + CodePageToUtf8(facts.RawValue(entry.number)));
    // What the plug-in read, junk or not: the palette sheet shows it.
    if (report->library.present[entry.number - 1]) {
      entry.colours.assign(context.loaded.palettes[entry.number - 1],
                           context.loaded.palettes[entry.number - 1] + PaletteBytes);
    }
    const auto fail = [&](PaletteState state, ProblemKind code) -> Problem& {
      entry.state = state;
      Problem& problem = AddProblem(report, code, entry.line);
      problem.entry = entry;
      problem.entry.colours.clear();
      return problem;
    };
    entry.quoted = entry.value.size() >= 2 && entry.value.front() == '"';
    static const FileFacts nothing;
    const FileFacts& file = context.files[entry.number - 1] != nullptr ? *context.files[entry.number - 1] : nothing;
    if (!context.pluginLoaded && GameReadsColours(file.bytes.size())) {
      entry.colours.assign(file.bytes.begin(), file.bytes.begin() + PaletteBytes);  // what the load would read
    }
    if (!file.exists) {
      Problem& problem =
          fail(PaletteState::Missing, entry.quoted ? ProblemKind::QuotedValue : ProblemKind::FileMissing);
      const std::string raw = facts.RawValue(entry.number);
      if (!entry.quoted || raw.size() < 2 || raw.back() != '"') continue;
      // Without the quotes the value names a file that is there.
      const std::string inner = raw.substr(1, raw.size() - 2);
      const FileFacts& there = context.read->Of(facts.base + inner);
      const DefinitionValue& value = facts.winners[entry.number - 1];
      if (there.exists && !there.folder)
        problem.fix = Edit(MendKind::Unquoted, value.offset, value.length, inner, entry.line);
      continue;
    }
    if (file.folder) {
      fail(PaletteState::Folder, ProblemKind::FileIsFolder);
      continue;
    }
    if (!file.opened) {
      fail(PaletteState::Unopenable, ProblemKind::FileUnopenable);
      continue;
    }
    entry.opened = true;
    entry.size = file.size;
    // One walk of the file names it and, for another format, gives the
    // colours --fix would write.
    const PaletteConversion& conversion = ConversionOf(file);
    entry.kind = conversion.kind;
    if (HoldsNoPalette(entry.kind)) {
      fail(PaletteState::NotAPalette, ProblemKind::NotAPalette);
      continue;
    }
    if (!IsRawPalette(entry.kind)) {
      fail(PaletteState::WrongFormat, ProblemKind::WrongFormat).fix = ConversionFix(context, entry, conversion);
      continue;
    }
    if (!GameReadsColours(file.size)) {
      fail(PaletteState::TooShort, ProblemKind::FileTooShort);
      continue;
    }
    if (!report->library.present[entry.number - 1] && context.pluginLoaded) {
      fail(PaletteState::NotRead, ProblemKind::NotOpened);
      continue;
    }
    entry.loads = true;
    entry.state = PaletteState::Loaded;
  }
}

// Palettes a player could not tell apart: the same file under two keys, or
// two files of the same colours. Each later line names the first one like
// it. They count as problems (exit code 1): the player is offered two slots
// that look the same, which is never what an author meant to ship.
void CheckLookalikes(CheckContext&, CharacterReport* report) {
  // Found by lookup, not by comparing every pair: a roster's character has
  // up to 96 lines. Names of ASCII letters only are the same file exactly
  // when they are the same without letter case; any other name is asked of
  // the system, against every line before it.
  std::map<std::string, size_t> firstOfName;
  std::map<std::vector<uint8_t>, size_t> firstOfColours;
  std::vector<size_t> otherNames;
  const auto ascii = [](const std::string& name) {
    return std::all_of(name.begin(), name.end(), [](char letter) { return static_cast<unsigned char>(letter) < 0x80; });
  };
  for (size_t i = 0; i < report->palettes.size(); ++i) {
    const PaletteEntry& entry = report->palettes[i];
    size_t sameFile = report->palettes.size(), sameColours = report->palettes.size();
    if (!entry.file.empty()) {
      const bool plain = ascii(entry.file);
      const std::string folded = LowerAscii(entry.file);
      if (plain) {
        const auto found = firstOfName.find(folded);
        if (found != firstOfName.end()) sameFile = found->second;
      }
      for (size_t j = 0; j < i && j < sameFile; ++j) {
        const bool asked = !plain || std::find(otherNames.begin(), otherNames.end(), j) != otherNames.end();
        if (asked && SameFileName(entry.file, report->palettes[j].file)) sameFile = j;
      }
      if (plain) firstOfName.emplace(folded, i);
      else otherNames.push_back(i);
    }
    if (entry.loads) {
      const auto found = firstOfColours.find(entry.colours);
      if (found != firstOfColours.end()) sameColours = found->second;
      else firstOfColours.emplace(entry.colours, i);
    }
    // The first line like it: the same file, else the same colours.
    const size_t first = std::min(sameFile, sameColours);
    if (first == report->palettes.size()) continue;
    Problem& problem =
        AddProblem(report, first == sameFile ? ProblemKind::SameFile : ProblemKind::SameColours, entry.line);
    problem.entry = entry;
    problem.entry.colours.clear();
    problem.otherPalette = report->palettes[first].number;
    problem.otherLine = report->palettes[first].line;
  }
}

// A slot a player cannot tell from an empty one: the ring shows each
// palette in the two colours chosen on the first palette it offers, and a
// palette whose two are both near black (the grey of a slot with nothing
// to choose is near black too) paints a slot that looks empty. A file
// --fix converts is judged by the colours it will hold. Two colours alike
// but bright still tell the slot apart, so they are no problem.
constexpr int DarkChannel = 48;  // at most this in red, green and blue: near black, or the empty slot's grey
void CheckRingColours(CheckContext&, CharacterReport* report) {
  const PaletteEntry* first = nullptr;
  for (const PaletteEntry& entry : report->palettes) {
    if (entry.colours.size() == PaletteBytes && (first == nullptr || entry.number < first->number)) first = &entry;
  }
  if (first == nullptr) return;
  int32_t indices[2];
  ChooseSwatchIndices(first->colours.data(), &indices[0], &indices[1]);
  std::vector<Problem> found;
  for (const PaletteEntry& entry : report->palettes) {
    const uint8_t* colours = entry.colours.size() == PaletteBytes ? entry.colours.data() : nullptr;
    bool converted = false;
    for (const Problem& problem : report->problems) {
      if (problem.line != entry.line || !problem.fix.certain || problem.fix.kind != MendKind::Converted) continue;
      colours = problem.fix.made.bytes.data();
      converted = true;
    }
    if (colours == nullptr) continue;
    SwatchColour ring[2];
    bool dark = true;
    for (int i = 0; i < 2; ++i) {
      ring[i].index = indices[i];
      for (int channel = 0; channel < 3; ++channel) {
        ring[i].rgb[channel] = colours[3 * indices[i] + channel];
        dark = dark && ring[i].rgb[channel] <= DarkChannel;
      }
    }
    if (!dark) continue;
    Problem problem;
    problem.onceConverted = converted;
    problem.kind = ProblemKind::DarkRingColours;
    problem.line = entry.line;
    problem.entry = entry;
    problem.entry.colours.clear();
    problem.ring[0] = ring[0];
    problem.ring[1] = ring[1];
    found.push_back(problem);
  }
  report->problems.insert(report->problems.end(), found.begin(), found.end());
}

// The ring as the plug-in paints it (the previews show the same), and the
// counts every view gives.
void DescribeRing(CheckContext& context, CharacterReport* report) {
  const PaletteLibrary& lib = report->library;
  report->listed = static_cast<int>(report->palettes.size());
  for (const PaletteEntry& entry : report->palettes) {
    // A file of another format is read all the same: the ring offers it in
    // the colours its first 768 bytes make.
    if (entry.loads) ++report->loaded;
    else if (lib.present[entry.number - 1]) ++report->junk;
  }
  int first = 0;
  for (int k = 0; k < MaxPalettes; ++k) {
    if (!lib.present[k]) continue;
    report->highest = k + 1;
    if (first == 0) first = k + 1;
  }
  if (first == 0) return;
  int32_t c0, c1;
  ChooseSwatchIndices(context.loaded.palettes[first - 1], &c0, &c1);
  report->swatchPalette = first;
  const uint8_t* colours = context.loaded.palettes[first - 1];
  for (int i = 0; i < 2; ++i) {
    const int32_t colour = i == 0 ? c0 : c1;
    report->swatches[i].index = colour;
    for (int channel = 0; channel < 3; ++channel) report->swatches[i].rgb[channel] = colours[3 * colour + channel];
  }
  // Slots past the first page whose palette does not load are painted dark
  // and the cursor passes them by.
  for (int32_t page = 1; page < lib.pageCount; ++page) {
    const uint32_t slots = PageSlots(lib, page, 0);
    for (int32_t k = 0; k < SlotsPerPage; ++k) {
      if (!((slots >> k) & 1)) report->darkSlots.push_back(page * SlotsPerPage + k + 1);
    }
  }
}

// The problems in the order of the file, as an editor lists them (the
// file's own first), and which follow from which (the kinds' table says
// which can be a root cause and which can follow on). A follow-on problem
// is mended with its cause, so it offers no fix of its own.
void LinkCauses(CheckContext&, CharacterReport* report) {
  std::stable_sort(report->problems.begin(), report->problems.end(),
                   [](const Problem& left, const Problem& right) { return left.line < right.line; });
  for (Problem& problem : report->problems) {
    if (!RowOf(problem.kind).followsOn) continue;
    for (size_t i = 0; i < report->problems.size(); ++i) {
      const Problem& cause = report->problems[i];
      if (&cause == &problem || RowOf(cause.kind).because == nullptr) continue;
      if (problem.cause < 0 || cause.kind < report->problems[size_t(problem.cause)].kind)
        problem.cause = static_cast<int32_t>(i);
    }
    if (problem.cause >= 0) problem.fix = ProblemFix{};
  }
}

using CheckFunction = void (*)(CheckContext&, CharacterReport*);

// A new check is one function above and one row here.
// Problems silenced on their line, then a silence that silenced nothing
// (itself a problem), then what --ignore silences everywhere: each out of
// the problems, into the report's silenced ones.
void SilenceProblems(CheckContext& context, CharacterReport* report) {
  std::vector<Problem> kept;
  for (Problem& problem : report->problems) {
    bool silenced = false;
    for (CheckContext::LineSilence& silence : context.silences) {
      if (silence.line != problem.line || silence.code != CodeOf(problem.kind)) continue;
      silence.used = true;
      silenced = true;
    }
    if (silenced) {
      report->silenced.push_back(SilencedProblem{problem, Silence::OnItsLine});
    } else {
      kept.push_back(problem);
    }
  }
  report->problems = std::move(kept);
  for (const CheckContext::LineSilence& silence : context.silences) {
    if (!silence.used) AddProblem(report, ProblemKind::UnusedSilence, silence.line).silencedCode = silence.code;
  }
  SilenceForTheRun(report);
}

const CheckFunction CharacterChecks[] = {
    [](CheckContext& context, CharacterReport* report) { CheckNames(context.definition, report); },
    CheckEncoding,
    CheckLines,
    CheckMarkedText,
    OfferKeyRenames,
    CheckFilesSection,
    CheckPaletteFiles,
    CheckLookalikes,
    CheckRingColours,
    DescribeRing,
    SilenceProblems,
    LinkCauses,
};

}  // namespace

int32_t DefinitionFacts::LineAt(uint32_t offset) const {
  return static_cast<int32_t>(std::upper_bound(lineStarts.begin(), lineStarts.end(), offset) - lineStarts.begin());
}

std::string DefinitionFacts::LineEnd() const {
  if (lineStarts.size() >= 2) {
    const uint32_t end = lineStarts[0] + lineLengths[0];
    return std::string(reinterpret_cast<const char*>(text.data()) + end, lineStarts[1] - end);
  }
  // One line: the end it has, if any.
  const size_t end = lineStarts.empty() ? 0 : lineStarts[0] + lineLengths[0];
  if (end < text.size() && text[end] == '\r') return end + 1 < text.size() && text[end + 1] == '\n' ? "\r\n" : "\r";
  if (end < text.size() && text[end] == '\n') return "\n";
  return "\r\n";
}

std::string DefinitionFacts::RawValue(int32_t number) const {
  const DefinitionValue& value = winners[number - 1];
  return std::string(reinterpret_cast<const char*>(text.data()) + value.offset, value.length);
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

// The plug-in's own load, served the bytes the check reads for the same
// 8-bit names (read once, for both): what the system would answer.
int ServedExists(void* files, const char* path) { return static_cast<FilesRead*>(files)->Of(path).exists ? 1 : 0; }
int ServedRead(void* files, const char* path, void* buffer, uint32_t maxBytes, uint32_t* bytesRead) {
  const FileFacts& facts = static_cast<FilesRead*>(files)->Of(path);
  if (!facts.opened) return 0;
  const size_t count = std::min<size_t>(maxBytes, facts.bytes.size());
  if (count != 0) std::memcpy(buffer, facts.bytes.data(), count);
  *bytesRead = static_cast<uint32_t>(count);
  return 1;
}

void CheckDefinition(CheckContext& context, const char* directory, const char* fileName, CharacterReport* report) {
  const DefinitionFacts& facts = context.definition;
  FilesRead own;
  if (context.read == nullptr) context.read = &own;
  context.pluginLoaded = fileName != nullptr;
  if (context.pluginLoaded) {
    // The definition as the check read it (just now: after a write, the
    // new one) is the file at the name the load builds, where the caller
    // found it: read once.
    char built[MaxPalettePath + 1];
    BuildDefinitionPath(directory, fileName, built);
    context.read->byPath[built] = FileFacts{true, false, true, facts.text.size(), facts.text};
    const PaletteFileSource served{ServedExists, ServedRead, context.read};
    LoadPaletteFiles(context.loaded, report->library, directory, fileName, served);
  }
  for (int k = 0; k < MaxPalettes; ++k) {
    if (facts.winners[k].length == 0) continue;
    const std::string path = facts.base + facts.RawValue(k + 1);
    context.files[k] = &context.read->Of(path);
    if (const MendFile* planned = PlannedFile(context.planned, path)) {
      context.plannedFacts.push_back(FileFacts{true, false, true, planned->bytes.size(), planned->bytes});
      context.files[k] = &context.plannedFacts.back();
    }
  }
  for (const CheckFunction check : CharacterChecks) check(context, report);
  report->code = report->problems.empty() ? ExitClean : ExitProblems;
  if (context.read == &own) context.read = nullptr;
}

void SilenceForTheRun(CharacterReport* report) {
  std::vector<Problem> kept;
  for (Problem& problem : report->problems) {
    if (std::find(report->ignored.begin(), report->ignored.end(), problem.kind) != report->ignored.end()) {
      report->silenced.push_back(SilencedProblem{problem, Silence::ForTheRun});
    } else {
      kept.push_back(problem);
    }
  }
  report->problems = std::move(kept);
}

const MendFile* PlannedFile(const std::vector<MendFile>& files, const std::string& path) {
  if (files.empty()) return nullptr;
  const std::string wanted = CodePageToUtf8(path);
  for (const MendFile& file : files) {
    if (SameFileName(CodePageToUtf8(file.path), wanted)) return &file;
  }
  return nullptr;
}

Problem& AddProblem(CharacterReport* report, ProblemKind code, int32_t line) {
  report->problems.emplace_back();
  Problem& problem = report->problems.back();
  problem.kind = code;
  problem.line = line;
  return problem;
}

const FileFacts& FilesRead::Of(const std::string& path) {
  const auto found = byPath.find(path);
  if (found != byPath.end()) return found->second;
  return byPath.emplace(path, ReadFileFacts(path)).first->second;
}

namespace {

void AppendUtf8(uint32_t codePoint, std::string* out) {
  if (codePoint < 0x80) {
    *out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    *out += static_cast<char>(0xC0 | (codePoint >> 6));
    *out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    *out += static_cast<char>(0xE0 | (codePoint >> 12));
    *out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (codePoint >> 18));
    *out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

}  // namespace

std::string Utf16ToUtf8(const std::vector<uint8_t>& text) {
  ByteCursor cursor(text.data(), text.size());
  TextMark mark = TakeTextMark(cursor);
  if (!IsUtf16(mark)) mark = UnmarkedUtf16Order(text.data(), text.size());
  std::string out;
  uint32_t unit = 0;
  while (TakeUtf16Unit(cursor, mark, &unit)) {
    if (unit >= 0xD800 && unit < 0xDC00) {
      ByteCursor after = cursor;
      uint32_t low = 0;
      if (TakeUtf16Unit(after, mark, &low) && low >= 0xDC00 && low < 0xE000) {
        cursor = after;
        AppendUtf8(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00), &out);
        continue;
      }
      unit = 0xFFFD;
    } else if (unit >= 0xDC00 && unit < 0xE000) {
      unit = 0xFFFD;
    }
    AppendUtf8(unit, &out);
  }
  return out;
}

CodePageText InCodePage(const std::string& utf8) {
  CodePageText result;
  std::string converted;
  if (Utf8ToCodePage(utf8, &converted)) {
    result.whole = true;
    result.bytes.assign(converted.begin(), converted.end());
    return result;
  }
  ByteCursor lines(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size());
  for (ByteCursor line; lines.Line(&line);) {
    ++result.line;
    const std::string text(reinterpret_cast<const char*>(line.bytes), line.size);
    if (Utf8ToCodePage(text, &converted)) continue;
    result.lineText = text;
    // The column: characters (not bytes) up to the first one that fails.
    for (size_t at = 0; at < text.size();) {
      size_t next = at + 1;
      while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
      ++result.column;
      if (!Utf8ToCodePage(text.substr(at, next - at), &converted)) break;
      at = next;
    }
    return result;
  }
  return result;
}

std::string CodePageText::Why() const {
  return "line " + std::to_string(line) + ", column " + std::to_string(column) +
         " has a character the code page cannot hold: " + lineText;
}

std::string TextAsUtf8(const std::vector<uint8_t>& text) {
  ByteCursor start(text.data(), text.size());
  const TextMark mark = TakeTextMark(start);
  if (IsUtf16(mark) || LooksLikeUnmarkedUtf16(text.data(), text.size())) return Utf16ToUtf8(text);
  if (mark == TextMark::Utf8) return std::string(text.begin() + 3, text.end());
  if (IsUtf8BeyondAscii(text.data(), text.size())) return std::string(text.begin(), text.end());
  return CodePageToUtf8(std::string(text.begin(), text.end()));
}
