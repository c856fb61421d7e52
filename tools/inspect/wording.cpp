/*
 * Turns the facts of a character's report into the sentences that consoles and picture sheets
 * show, without printing or changing anything itself. The notes, ring lines and sheet texts read a
 * whole CharacterReport and pick the sentences that apply; a problem's message and its "because"
 * come from the problem table's row for its kind; the rest words the changes, files and refusals
 * of a fix. No state is kept between calls, so they can be made in any order. Several functions
 * return an empty text when there is nothing to say.
 */
#include "tools/inspect/wording.h"
#include "tools/inspect/problem_table.h"

#include "tools/inspect/fact_words.h"

#include <algorithm>
#include <cstdio>

#include "palettes/palettes.h"
#include "tools/palette_formats/palette_formats.h"

namespace {

// "1-12, 14, 17": numbers in order, a run of neighbours as its two ends.
std::string Numbers(const std::vector<int32_t>& numbers) {
  std::string out;
  for (size_t i = 0; i < numbers.size(); ++i) {
    // The numbers must be ascending, since only the next one is compared: 1, 2, 3, 5 gives "1-3,
    // 5". A run of two is written by its ends as well, "1-2".
    size_t end = i;
    while (end + 1 < numbers.size() && numbers[end + 1] == numbers[end] + 1) ++end;
    out += (out.empty() ? "" : ", ") + std::to_string(numbers[i]) +
           (end > i ? "-" + std::to_string(numbers[end]) : "");
    // Moves to the end of the run; the loop's own step then reaches the number after it.
    i = end;
  }
  return out;
}

// The palettes that load, and the files of another format the ring still
// offers in the colours their first bytes make.
void LoadsAndJunk(const CharacterReport& report, std::vector<int32_t>* loads, std::vector<int32_t>* junk) {
  for (const PaletteEntry& entry : report.palettes) {
    // Both lists are appended to, so they must come in empty. Palettes are numbered from 1 and
    // present is indexed from 0, hence the - 1. An entry that neither loads nor is present goes
    // into neither list.
    if (entry.loads) loads->push_back(entry.number);
    else if (report.library.present[entry.number - 1]) junk->push_back(entry.number);
  }
  // Numbers finds runs only in ascending input, and nothing here relies on the entries being in
  // that order.
  std::sort(loads->begin(), loads->end());
  std::sort(junk->begin(), junk->end());
}

const PaletteEntry* EntryOf(const CharacterReport& report, int32_t palette) {
  // The first entry with the number wins. The pointer reaches into report.palettes and is good
  // only while that list is left as it is; null means that no entry has the number.
  for (const PaletteEntry& entry : report.palettes) {
    if (entry.number == palette) return &entry;
  }
  return nullptr;
}

}  // namespace

std::vector<std::string> ReportNotes(const CharacterReport& report) {
  std::vector<std::string> notes;
  // The order of the tests is the order of the notes and also decides where they stop: the warning
  // about cut names is given even for a file that is no definition, while those on encoding and
  // size need a file that was read.
  if (report.namesCut) {
    notes.push_back("warning: the game keeps only the first " + std::to_string(MaxDirectoryBytes) +
                    " bytes of the folder as it lies among the characters (" + report.gameFolder + ") and " +
                    std::to_string(MaxFileNameBytes) + " of the file name");
  }
  // A file that is no definition: its problem says what it is, and there
  // is nothing else to read it against.
  if (HasProblem(report, ProblemKind::NotADefinition)) return notes;
  if (report.namesOutsideCodePage) {
    notes.push_back("names: the folder '" + report.folderName + "' or the file '" + report.fileName +
                    "' has characters outside this system's code page: the game cannot open these files. Rename "
                    "them with letters the system's language uses");
  }
  // Encoding and size say nothing of a file that could not be read, so the list ends here.
  if (report.readFailed) {
    notes.push_back("cannot be read: no palette beyond the game's own would be offered");
    return notes;
  }
  // How the file is saved; where that is a problem, the problem says what
  // the game makes of it.
  if (report.encoding == TextEncoding::Utf16) {
    notes.push_back("encoding: UTF-16");
  } else if (report.encoding == TextEncoding::Utf8Mark &&
             (report.bomHidesHeader || HasProblem(report, ProblemKind::Utf8Text))) {
    // The mark gets this bare note when it hides the header or Utf8Text is reported. Only when
    // neither holds does the next branch call it harmless, so the two must stay in this order.
    notes.push_back("encoding: UTF-8 with a byte-order mark");
  } else if (report.encoding == TextEncoding::Utf8Mark) {
    notes.push_back("encoding: UTF-8 with a byte-order mark; harmless here, since line 1 is no header");
  } else if (report.encoding == TextEncoding::Utf8 && HasProblem(report, ProblemKind::Utf8Text)) {
    notes.push_back("encoding: UTF-8 without a byte-order mark");
  } else if (report.encoding == TextEncoding::Utf8) {
    notes.push_back("encoding: UTF-8 without a byte-order mark; harmless here, since its letters beyond ASCII are "
                    "in comments");
  }
  // Said of a file that was read; a file not there, or a folder without one,
  // has its own problem.
  if (report.checked && report.bytes == 0) notes.push_back("empty: the definition file holds no bytes at all");
  // A file of exactly MaxDefinitionBytes gets no note. The figure in the sentence is written out
  // and has to be kept in step with that constant.
  if (report.bytes > MaxDefinitionBytes) {
    notes.push_back("size: " + std::to_string(report.bytes) +
                    " bytes; the game reads only the first 65,535, so every key after them is never read (each is "
                    "named below)");
  }
  return notes;
}

std::vector<std::string> RingLines(const CharacterReport& report) {
  std::vector<std::string> lines;
  std::vector<int32_t> loads, junk;
  LoadsAndJunk(report, &loads, &junk);
  // Palettes 1, 2, 3 and 14 read "palettes loaded: 4 (1-3, 14)"; with none loaded the brackets are
  // left out.
  lines.push_back("palettes loaded: " + std::to_string(report.loaded) +
                  (report.loaded ? " (" + Numbers(loads) + ")" : ""));
  if (report.junk > 0) {
    lines.push_back("files of another format the ring still offers, in junk colours: " + std::to_string(report.junk) +
                    " (" + Numbers(junk) + ")");
  }
  // A swatchPalette of 0 means that no palette gave the swatches, so their colours, the page count
  // and the dark slots are not told.
  if (report.swatchPalette == 0) {
    lines.push_back("no palette file loads: the ring shows one page, the game's own twelve palettes, each slot "
                    "in the ring's default colour (no swatches of this character)");
  } else {
    char swatches[160];
    const SwatchColour& firstSwatch = report.swatches[0];
    const SwatchColour& secondSwatch = report.swatches[1];
    // snprintf stops at the end of the buffer and terminates the text whatever the numbers are;
    // with three digits each they take under 100 of the 160 bytes.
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
  // One swatch at index 0 is enough: 0 and 37 give the note, 12 and 37 do not. Without a swatch
  // palette the indices are not looked at.
  if (report.swatchPalette == 0 || (report.swatches[0].index != 0 && report.swatches[1].index != 0)) return "";
  return "ring colour 0: the slots show each palette's colour 0, which the game leaves clear on the character "
         "(character.png draws it as checks); the plug-in took it as the colour that stands out most on palette " +
         std::to_string(report.swatchPalette) +
         " - give another colour there more brightness or saturation to change it";
}

std::string SwatchZeroPageNote(const CharacterReport& report) {
  // The condition is taken from SwatchZeroNote, so the short note appears exactly where the long
  // one does.
  if (SwatchZeroNote(report).empty()) return "";
  return "ring colour 0: the character's clear colour (palettes.png says why)";
}

std::string SheetCaption(const CharacterReport& report) {
  // Reads like "name: 14 palettes listed, 12 load, 1 in junk colours; ring colours 5 and 37"; the
  // junk part drops out at 0 and the ring part without a swatch palette.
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
    // The sentence set above stays when the report has no problem without a cause.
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
    // A line of 0 means that the problem carries no listed line, so there is no text to quote.
    if (problem.about.line == 0) continue;
    notes.push_back("line " + std::to_string(problem.about.line) + ": " + problem.about.text + " - " +
                    LineSentence(problem.about));
  }
  return notes;
}

std::string GameReading(const CharacterReport& report, const ListedLine& listed) {
  // A palette line is explained by the entry with its number, every other line by its own fate. A
  // palette line without an entry gives an empty text.
  if (listed.fate != LineFate::PaletteLine) return LineSentence(listed);
  const PaletteEntry* entry = EntryOf(report, listed.palette);
  return entry == nullptr ? std::string() : entry->file + "  " + EntryReason(*entry);
}

std::string Because(const Problem& cause) {
  // A row may have no such clause; a std::string must not be made from a null pointer, so null
  // becomes an empty text.
  const char* because = RowOf(cause.kind).because;
  return because == nullptr ? "" : because;
}

// The row builds the sentence from the problem itself. There is no fallback, so a new kind needs a
// row with its words set.
std::string ProblemMessage(const Problem& problem) { return RowOf(problem.kind).words(problem); }

bool HasProblem(const CharacterReport& report, ProblemKind kind) {
  for (const Problem& problem : report.problems) {
    if (problem.kind == kind) return true;
  }
  return false;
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
      // All the messages are joined because PrintFix returns right after printing this refusal and
      // does not list the problems; the general sentence serves a report without any.
      for (const Problem& problem : report.problems) words += (words.empty() ? "" : "; ") + ProblemMessage(problem);
      return words.empty() ? "the definition file cannot be read" : words;
    }
    case FixRefusal::Names: return "its folder or file name has no form the game can open; rename it first";
    case FixRefusal::Changed: return "the file changed while it was being fixed; nothing written, run --fix again";
    case FixRefusal::NotWritten:
      return report.fix.failure + "; the original is untouched";
    case FixRefusal::Outside:
      return "the folder to add from, " + report.fix.folder + ", is not inside the character's folder";
    case FixRefusal::NoFolder: return "the folder to add from is not there: " + report.fix.folder;
  }
  return "";
}

std::string MendFileWords(const MendFile& file) {
  // PrintFix skips files that exist before it calls this, so its lines take the longer form below.
  if (file.exists) return file.shown + " (there already, with these colours)";
  std::string words = file.shown + " from " + file.from + " (" + PaletteKindName(file.kind);
  // Colours are numbered from 0, so their count is also the number of the first black one: 16
  // gives "16 colours; colours 16-255 black". A full 256 needs no remark.
  if (file.colours < 256) {
    words += ", " + std::to_string(file.colours) + " colours; colours " + std::to_string(file.colours) +
             "-255 black";
  }
  return words + ")";
}
