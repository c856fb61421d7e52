#include "tools/inspect/wording.h"

#include <algorithm>
#include <cstdio>

#include "palettes/palettes.h"
#include "tools/inspect/problems.h"

namespace {

bool Has(const CharacterReport& r, const char* code) {
  for (const Problem& p : r.problems) {
    if (p.code == std::string(code)) return true;
  }
  return false;
}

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
void LoadsAndJunk(const CharacterReport& r, std::vector<int32_t>* loads, std::vector<int32_t>* junk) {
  for (const PaletteEntry& e : r.palettes) {
    if (e.loads) loads->push_back(e.number);
    else if (r.library.present[e.number - 1]) junk->push_back(e.number);
  }
  std::sort(loads->begin(), loads->end());
  std::sort(junk->begin(), junk->end());
}

}  // namespace

std::vector<std::string> ReportNotes(const CharacterReport& r) {
  std::vector<std::string> notes;
  if (r.namesCut) {
    notes.push_back("warning: the game keeps only the first " + std::to_string(MaxDirectoryBytes) +
                    " bytes of the folder and " + std::to_string(MaxFileNameBytes) + " of the file name");
  }
  if (!r.notDefinition.empty()) {
    notes.push_back("not a definition file: " + r.notDefinition);
    return notes;
  }
  if (r.namesOutsideCodePage) {
    notes.push_back("names: the folder '" + r.folderName + "' or the file '" + r.fileName +
                    "' has characters outside this system's code page: the game cannot open these files. Rename "
                    "them with letters the system's language uses");
  }
  if (r.readFailed) {
    notes.push_back("cannot be read: no palette beyond the game's own would be offered");
    return notes;
  }
  if (r.encoding == "utf-16") {
    notes.push_back("encoding: UTF-16 text; the game reads 8-bit text and finds no key in it. Save the file as "
                    "ANSI or as UTF-8 without a byte-order mark");
  } else if (r.encoding == "utf-8-bom" && r.bomHidesHeader) {
    notes.push_back("encoding: the file starts with a UTF-8 byte-order mark, so the game does not see the header "
                    "on line 1. Save it without the mark (UTF-8 without BOM, or ANSI), or start the file with a "
                    "comment line");
  } else if (r.encoding == "utf-8-bom") {
    notes.push_back("encoding: UTF-8 with a byte-order mark; harmless here, since line 1 is no header");
  }
  if (r.bytes > MaxDefinitionBytes) {
    notes.push_back("size: " + std::to_string(r.bytes) +
                    " bytes; the game reads only the first 65,535, so every key after them is never read (each is "
                    "named below)");
  }
  if (Has(r, ProblemCode::NoFilesSection)) {
    notes.push_back("no files section: a header line starting with [Files] is needed");
  }
  return notes;
}

std::vector<std::string> RingLines(const CharacterReport& r) {
  std::vector<std::string> lines;
  std::vector<int32_t> loads, junk;
  LoadsAndJunk(r, &loads, &junk);
  lines.push_back("palettes loaded: " + std::to_string(r.loaded) + (r.loaded ? " (" + Numbers(loads) + ")" : ""));
  if (r.junk > 0) {
    lines.push_back("files of another format the ring still offers, in junk colours: " + std::to_string(r.junk) +
                    " (" + Numbers(junk) + ")");
  }
  if (r.swatchPalette == 0) {
    lines.push_back("no palette file loads: the ring shows one page, the game's own twelve palettes, each slot "
                    "in the ring's default colour (no swatches of this character)");
  } else {
    char swatches[160];
    const SwatchColour& a = r.swatches[0];
    const SwatchColour& b = r.swatches[1];
    std::snprintf(swatches, sizeof swatches,
                  "swatch colours: chosen on palette %d: colour %d (%d, %d, %d) and colour %d (%d, %d, %d)",
                  r.swatchPalette, a.index, a.rgb[0], a.rgb[1], a.rgb[2], b.index, b.rgb[0], b.rgb[1], b.rgb[2]);
    lines.push_back(swatches);
    lines.push_back("pages: " + std::to_string(r.library.pageCount) + " (highest palette read: " +
                    std::to_string(r.highest) + ")");
    if (!r.darkSlots.empty()) lines.push_back("dark slots (nothing to choose there): " + Numbers(r.darkSlots));
  }
  lines.push_back("palettes 1-12 are offered when the game itself has them; their files only give their swatches");
  return lines;
}

std::string SheetCaption(const CharacterReport& r) {
  std::string caption = r.name + ": " + std::to_string(r.listed) + " palettes listed, " + std::to_string(r.loaded) +
                        " load" + (r.junk ? ", " + std::to_string(r.junk) + " in junk colours" : "");
  if (r.swatchPalette != 0) {
    caption += "; ring colours " + std::to_string(r.swatches[0].index) + " and " + std::to_string(r.swatches[1].index);
  }
  return caption;
}

std::vector<std::string> SheetNotes(const CharacterReport& r) {
  std::vector<std::string> notes;
  if (r.palettes.empty()) {
    // An empty sheet says why, with the first problem that is a cause and
    // not a consequence: the byte-order mark, the missing header, ...
    std::string why = "the definition file names no palette (pal13 = file.act) in a [Files] section";
    for (const Problem& p : r.problems) {
      if (p.cause >= 0) continue;
      why = (p.line > 0 ? "line " + std::to_string(p.line) + ": " : std::string()) + p.message;
      break;
    }
    notes.push_back("no palette is listed: " + why);
  }
  for (const UnusedLine& u : r.unused) notes.push_back("line " + std::to_string(u.line) + ": " + u.text + " - " + u.reason);
  return notes;
}
