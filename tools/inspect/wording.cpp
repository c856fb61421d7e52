#include "tools/inspect/wording.h"

#include <algorithm>
#include <cstdio>

#include "palettes/palettes.h"
#include "tools/palette_formats/palette_formats.h"

namespace {

// "1-12, 14, 17": numbers in order, a run of neighbours as its two ends.
std::string Numbers(const std::vector<int32_t>& numbers) {
  std::string out;
  for (size_t i = 0; i < numbers.size(); ++i) {
    size_t end = i;
    while (end + 1 < numbers.size() && numbers[end + 1] == numbers[end] + 1) ++end;
    out += (out.empty() ? "" : ", ") + std::to_string(numbers[i]) +
           (end > i ? "-" + std::to_string(numbers[end]) : "");
    i = end;
  }
  return out;
}

// The palettes that load, and the files of another format the ring still
// offers in the colours their first bytes make.
void LoadsAndJunk(const CharacterReport& report, std::vector<int32_t>* loads, std::vector<int32_t>* junk) {
  for (const PaletteEntry& entry : report.palettes) {
    if (entry.loads) loads->push_back(entry.number);
    else if (report.library.present[entry.number - 1]) junk->push_back(entry.number);
  }
  std::sort(loads->begin(), loads->end());
  std::sort(junk->begin(), junk->end());
}

std::string Key(int32_t palette) { return "pal" + std::to_string(palette); }

const char* MissReason(KeyMiss miss) {
  switch (miss) {
    case KeyMiss::NumberOutOfRange: return "names no palette: numbers run 1-96";
    case KeyMiss::LeadingZero: return "names no palette: no leading zeros (pal13, not pal013)";
    case KeyMiss::BlankInsideKey: return "names no palette: no blank inside the key (pal14, not pal 14)";
    case KeyMiss::NotAPaletteKey: return "not a palette key: the keys are pal1 ... pal96";
  }
  return "";
}

const PaletteEntry* EntryOf(const CharacterReport& report, int32_t palette) {
  for (const PaletteEntry& entry : report.palettes) {
    if (entry.number == palette) return &entry;
  }
  return nullptr;
}

}  // namespace

std::vector<std::string> ReportNotes(const CharacterReport& report) {
  std::vector<std::string> notes;
  if (report.namesCut) {
    notes.push_back("warning: the game keeps only the first " + std::to_string(MaxDirectoryBytes) +
                    " bytes of the folder and " + std::to_string(MaxFileNameBytes) + " of the file name");
  }
  for (const Problem& problem : report.problems) {
    if (problem.code != ProblemKind::NotADefinition) continue;
    notes.push_back("not a definition file: " + problem.whatItIs);
    return notes;
  }
  if (report.namesOutsideCodePage) {
    notes.push_back("names: the folder '" + report.folderName + "' or the file '" + report.fileName +
                    "' has characters outside this system's code page: the game cannot open these files. Rename "
                    "them with letters the system's language uses");
  }
  if (report.readFailed) {
    notes.push_back("cannot be read: no palette beyond the game's own would be offered");
    return notes;
  }
  if (report.encoding == TextEncoding::Utf16) {
    notes.push_back("encoding: UTF-16 text; the game reads 8-bit text and finds no key in it. Save the file as "
                    "ANSI or as UTF-8 without a byte-order mark");
  } else if (report.encoding == TextEncoding::Utf8Mark && report.bomHidesHeader) {
    notes.push_back("encoding: the file starts with a UTF-8 byte-order mark, so the game does not see the header "
                    "on line 1. Save it without the mark (UTF-8 without BOM, or ANSI), or start the file with a "
                    "comment line");
  } else if (report.encoding == TextEncoding::Utf8Mark && HasProblem(report, ProblemKind::Utf8Text)) {
    notes.push_back("encoding: UTF-8 with a byte-order mark");  // its problem says what the game makes of it
  } else if (report.encoding == TextEncoding::Utf8Mark) {
    notes.push_back("encoding: UTF-8 with a byte-order mark; harmless here, since line 1 is no header");
  }
  if (report.bytes == 0) notes.push_back("empty: the definition file holds no bytes at all");
  if (report.bytes > MaxDefinitionBytes) {
    notes.push_back("size: " + std::to_string(report.bytes) +
                    " bytes; the game reads only the first 65,535, so every key after them is never read (each is "
                    "named below)");
  }
  if (HasProblem(report, ProblemKind::NoFilesSection)) {
    notes.push_back("no files section: a header line starting with [Files] is needed");
  }
  return notes;
}

std::vector<std::string> RingLines(const CharacterReport& report) {
  std::vector<std::string> lines;
  std::vector<int32_t> loads, junk;
  LoadsAndJunk(report, &loads, &junk);
  lines.push_back("palettes loaded: " + std::to_string(report.loaded) +
                  (report.loaded ? " (" + Numbers(loads) + ")" : ""));
  if (report.junk > 0) {
    lines.push_back("files of another format the ring still offers, in junk colours: " + std::to_string(report.junk) +
                    " (" + Numbers(junk) + ")");
  }
  if (report.swatchPalette == 0) {
    lines.push_back("no palette file loads: the ring shows one page, the game's own twelve palettes, each slot "
                    "in the ring's default colour (no swatches of this character)");
  } else {
    char swatches[160];
    const SwatchColour& firstSwatch = report.swatches[0];
    const SwatchColour& secondSwatch = report.swatches[1];
    std::snprintf(swatches, sizeof swatches,
                  "swatch colours: chosen on palette %d: colour %d (%d, %d, %d) and colour %d (%d, %d, %d)",
                  report.swatchPalette, firstSwatch.index, firstSwatch.rgb[0], firstSwatch.rgb[1], firstSwatch.rgb[2],
                  secondSwatch.index, secondSwatch.rgb[0], secondSwatch.rgb[1], secondSwatch.rgb[2]);
    lines.push_back(swatches);
    const std::string zero = SwatchZeroNote(report);
    if (!zero.empty()) lines.push_back(zero);
    lines.push_back("pages: " + std::to_string(report.library.pageCount) + " (highest palette read: " +
                    std::to_string(report.highest) + ")");
    if (!report.darkSlots.empty())
      lines.push_back("dark slots (nothing to choose there): " + Numbers(report.darkSlots));
  }
  lines.push_back("palettes 1-12 are offered when the game itself has them; their files only give their swatches");
  return lines;
}

std::string SwatchZeroNote(const CharacterReport& report) {
  if (report.swatchPalette == 0 || (report.swatches[0].index != 0 && report.swatches[1].index != 0)) return "";
  return "ring colour 0: the slots show each palette's colour 0, which the game leaves clear on the character "
         "(character.png draws it as checks); the plug-in took it as the colour that stands out most on palette " +
         std::to_string(report.swatchPalette) +
         " - give another colour there more brightness or saturation to change it";
}

std::string SwatchZeroPageNote(const CharacterReport& report) {
  if (SwatchZeroNote(report).empty()) return "";
  return "ring colour 0: the character's clear colour (palettes.png says why)";
}

std::string SheetCaption(const CharacterReport& report) {
  std::string caption = report.name + ": " + std::to_string(report.listed) + " palettes listed, " +
                        std::to_string(report.loaded) + " load" +
                        (report.junk ? ", " + std::to_string(report.junk) + " in junk colours" : "");
  if (report.swatchPalette != 0) {
    caption += "; ring colours " + std::to_string(report.swatches[0].index) + " and " +
               std::to_string(report.swatches[1].index);
  }
  return caption;
}

std::vector<std::string> SheetNotes(const CharacterReport& report) {
  std::vector<std::string> notes;
  if (report.palettes.empty()) {
    // An empty sheet says why, with the first problem that is a cause and
    // not a consequence: the byte-order mark, the missing header, ...
    std::string why = "the definition file names no palette (pal13 = file.act) in a [Files] section";
    for (const Problem& problem : report.problems) {
      if (problem.cause >= 0) continue;
      why =
          (problem.line > 0 ? "line " + std::to_string(problem.line) + ": " : std::string()) + ProblemMessage(problem);
      break;
    }
    notes.push_back("no palette is listed: " + why);
  }
  // Each line the game does not use, with its problem's sentence.
  for (const Problem& problem : report.problems) {
    if (problem.about.line == 0) continue;
    notes.push_back("line " + std::to_string(problem.about.line) + ": " + problem.about.text + " - " +
                    LineSentence(problem.about));
  }
  return notes;
}

std::string LineVerdict(const CharacterReport& report, const ListedLine& listed) {
  if (listed.fate != LineFate::PaletteLine) return LineSentence(listed);
  const PaletteEntry* entry = EntryOf(report, listed.palette);
  return entry == nullptr ? std::string() : entry->file + "  " + EntryReason(*entry);
}

std::string LineSentence(const ListedLine& listed) {
  switch (listed.fate) {
    case LineFate::OpensFiles: return "opens a files section";
    case LineFate::ClosesFiles: return "closes any files section";
    case LineFate::NotAFilesHeader:
      return "closes any files section (not a files header: it must start with [files, no blank after '[')";
    case LineFate::PastLimit: return "never read: past byte 65,535";
    case LineFate::CrossesLimit: return "never read whole: crosses byte 65,535";
    case LineFate::CutShort: return "cut short: crosses byte 65,535, the game reads only '" + listed.gameReads + "'";
    case LineFate::NearMissKey: return std::string("never read: ") + MissReason(listed.miss);
    case LineFate::UnderNearMissHeader:
      return "never read: line " + std::to_string(listed.headerLine) + " '" + listed.header + "' opens no files section";
    case LineFate::OutsideFiles: return "never read: outside a files section";
    case LineFate::NoEquals: return "skipped: no '=' after the key";
    case LineFate::NoValue: return "skipped: no value";
    case LineFate::ValueTooLong:
      return "skipped: value of " + std::to_string(listed.valueBytes) + " bytes (199 at most)";
    case LineFate::RepeatedKey:
      return "never read: line " + std::to_string(listed.firstKeyLine) + " gives " + Key(listed.palette) + " first";
    case LineFate::TypoKey: return "never read: not a key the game reads";
    case LineFate::OtherKey: return "not a palette key";
    case LineFate::PaletteLine: return "";
  }
  return "";
}

std::string LineSubject(const ListedLine& listed) {
  switch (listed.fate) {
    case LineFate::PastLimit:
    case LineFate::CrossesLimit:
    case LineFate::CutShort: return "'" + listed.text.substr(0, 40) + "'";
    case LineFate::NearMissKey:
    case LineFate::TypoKey: return "'" + listed.key + "'";
    default: return Key(listed.palette);
  }
}

std::string EntryReason(const PaletteEntry& entry) {
  switch (entry.state) {
    case PaletteState::Missing:
      return entry.quoted ? "file missing: the quotes become part of the file name" : "file missing";
    case PaletteState::Folder: return "names a folder, not a file";
    case PaletteState::Unopenable: return "file cannot be opened";
    case PaletteState::WrongFormat:
      if (entry.size < PaletteBytes) {
        return std::string(PaletteKindName(entry.kind)) + ", not raw colours, and only " + std::to_string(entry.size) +
               " bytes: the game skips it as too short";
      }
      return std::string(PaletteKindName(entry.kind)) + ", not raw colours";
    case PaletteState::TooShort:
      return "only " + std::to_string(entry.size) + " bytes (768 needed): the game treats it as absent";
    case PaletteState::NotRead: return "names a file the game does not open";
    case PaletteState::Loaded: break;
  }
  if (entry.kind == PaletteFileKind::RawWithCount) {
    return "loaded: 768 bytes of colours, then a colour count and a transparent index, as some editors write (fine)";
  }
  return entry.size == PaletteBytes ? "loaded" : "loaded (first 768 of " + std::to_string(entry.size) + " bytes)";
}

std::string ImageReason(const CharacterImage& image) {
  switch (image.trouble) {
    case ImageTrouble::None: return "";
    case ImageTrouble::NoFile: return "no such file";
    case ImageTrouble::Folder: return "it is a folder";
    case ImageTrouble::CannotOpen: return "it cannot be opened";
    case ImageTrouble::TooBig: return "it is larger than any sprite (over 32 MiB)";
    case ImageTrouble::CannotRead: return "it cannot be read";
    case ImageTrouble::NotIndexed:
      return "its pixels are colours" +
             (image.colours >= 0 ? " (" + std::to_string(image.colours) + " of them)" : std::string()) +
             ", not palette indices; save it as an 8-bit indexed image in the character's palette";
    case ImageTrouble::TooManyColours:
      return "it holds " + std::to_string(image.colours) +
             " colours, more than the 256 of a palette; use one of the character's sprites, saved as 8-bit indexed";
    case ImageTrouble::NotAnImage: return "it is not a PNG, BMP, GIF or PCX image";
    case ImageTrouble::TooLarge:
      return "it is " + std::to_string(image.width) + " x " + std::to_string(image.height) +
             " pixels; the inspector draws images up to " + std::to_string(MaxIndexedImageSide) + " on a side";
    case ImageTrouble::Unsupported: return "it is " + image.detail + ", which the inspector does not read";
    case ImageTrouble::Damaged: return "it is damaged: " + image.detail;
  }
  return "";
}

std::string Because(const Problem& cause) {
  const char* because = RowOf(cause.code).because;
  return because == nullptr ? "" : because;
}

std::string ProblemMessage(const Problem& problem) { return RowOf(problem.code).words(problem); }

bool HasProblem(const CharacterReport& report, ProblemKind kind) {
  for (const Problem& problem : report.problems) {
    if (problem.code == kind) return true;
  }
  return false;
}

std::string PlanNoteText(const Plan& plan) {
  std::string others;
  for (const std::string& name : plan.others) others += (others.empty() ? "" : ", ") + name;
  switch (plan.note) {
    case PlanNote::None: return "";
    case PlanNote::OwnDefinitionsLeft:
      return "note: " + plan.folder + " also holds " + others +
             " of its own, not checked here; to check it, name the folder without --roster";
    case PlanNote::NoCharacterFolders: return "no character folders (folders with a .def file) in " + plan.folder;
    case PlanNote::CharacterFoldersLeft:
      return "note: " + plan.folder + " also holds " + std::to_string(plan.others.size()) + " character folders (" +
             others + "), not checked here; to check them as a roster: palring-inspect --roster " + plan.folder;
  }
  return "";
}

std::string MendWords(const MendChange& change) {
  const std::string line = change.line > 0 ? "line " + std::to_string(change.line) + ": " : "";
  switch (change.kind) {
    case MendKind::None: break;
    case MendKind::Utf16ToCodePage: return "saved as UTF-16: now 8-bit text, as the game reads it";
    case MendKind::ByteOrderMark: return "line 1: UTF-8 byte-order mark removed";
    case MendKind::Utf8ToCodePage:
      return "saved as UTF-8 with a byte-order mark: now 8-bit text in the system's code page, as the game reads it";
    case MendKind::FilesHeader: return line + "'" + change.before + "' written as '" + change.after + "'";
    case MendKind::FilesHeaderAdded: return line + "[Files] added above the palette lines";
    case MendKind::KeyRenamed: return line + "key renamed: '" + change.before + "' is now '" + change.after + "'";
    case MendKind::Unquoted: return line + "quotes taken off: '" + change.after + "'";
    case MendKind::Converted: return line + "points at raw colours: '" + change.after + "'";
    case MendKind::Added: return line + "added '" + change.after + "'";
  }
  return line;
}

std::string RefusalWords(const CharacterReport& report) {
  switch (report.fix.refusal) {
    case FixRefusal::None: return "";
    case FixRefusal::Unreadable: {
      // In the check's own words: what the file is, or why it cannot be read.
      std::string words;
      for (const Problem& problem : report.problems) words += (words.empty() ? "" : "; ") + ProblemMessage(problem);
      return words.empty() ? "the definition file cannot be read" : words;
    }
    case FixRefusal::Names: return "its folder or file name has no form the game can open; rename it first";
    case FixRefusal::Changed: return "the file changed while it was being fixed; nothing written, run --fix again";
    case FixRefusal::NotWritten:
      return "it could not be written (the folder may be read-only); the original is untouched";
    case FixRefusal::Outside:
      return "the folder to add from, " + report.fix.folder + ", is not inside the character's folder";
    case FixRefusal::NoFolder: return "the folder to add from is not there: " + report.fix.folder;
  }
  return "";
}

std::string MendFileWords(const MendFile& file) {
  if (file.exists) return file.shown + " (there already, with these colours)";
  std::string words = file.shown + " from " + file.from + " (" + PaletteKindName(file.kind);
  if (file.colours < 256) {
    words += ", " + std::to_string(file.colours) + " colours; colours " + std::to_string(file.colours) +
             "-255 black";
  }
  return words + ")";
}
