#include "tools/inspect/wording.h"

#include <algorithm>
#include <cstdio>

#include "palettes/palettes.h"
#include "tools/inspect/problems.h"
#include "tools/palette_formats/palette_formats.h"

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

const PaletteEntry* EntryOf(const CharacterReport& r, int32_t palette) {
  for (const PaletteEntry& e : r.palettes) {
    if (e.number == palette) return &e;
  }
  return nullptr;
}

// A line's verdict without "never read: " where the reason alone is meant.
std::string Reason(const CharacterReport& r, const ListedLine& l) {
  if (l.fate == LineFate::NearMissKey) return MissReason(l.miss);
  if (l.fate == LineFate::TypoKey && l.otherLine > 0) {
    return "not a key the game reads: '" + l.quoted + "' looks like " + Key(l.palette) + ", which line " +
           std::to_string(l.otherLine) + " gives already";
  }
  if (l.fate == LineFate::TypoKey) return "not a key the game reads: '" + l.quoted + "' looks like " + Key(l.palette);
  return LineVerdict(r, l);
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
    const std::string zero = SwatchZeroNote(r);
    if (!zero.empty()) lines.push_back(zero);
    lines.push_back("pages: " + std::to_string(r.library.pageCount) + " (highest palette read: " +
                    std::to_string(r.highest) + ")");
    if (!r.darkSlots.empty()) lines.push_back("dark slots (nothing to choose there): " + Numbers(r.darkSlots));
  }
  lines.push_back("palettes 1-12 are offered when the game itself has them; their files only give their swatches");
  return lines;
}

std::string SwatchZeroNote(const CharacterReport& r) {
  if (r.swatchPalette == 0 || (r.swatches[0].index != 0 && r.swatches[1].index != 0)) return "";
  return "ring colour 0: the slots show each palette's colour 0, which the game leaves clear on the character "
         "(character.png draws it as checks); the plug-in took it as the colour that stands out most on palette " +
         std::to_string(r.swatchPalette) + " - give another colour there more brightness or saturation to change it";
}

std::string SwatchZeroPageNote(const CharacterReport& r) {
  if (SwatchZeroNote(r).empty()) return "";
  return "ring colour 0: the character's clear colour (palettes.png says why)";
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
      why = (p.line > 0 ? "line " + std::to_string(p.line) + ": " : std::string()) + ProblemMessage(r, p);
      break;
    }
    notes.push_back("no palette is listed: " + why);
  }
  for (const UnusedLine& u : r.unused) {
    notes.push_back("line " + std::to_string(u.said.line) + ": " + u.said.text + " - " + UnusedReason(r, u));
  }
  return notes;
}

std::string LineVerdict(const CharacterReport& r, const ListedLine& l) {
  switch (l.fate) {
    case LineFate::OpensFiles: return "opens a files section";
    case LineFate::ClosesFiles: return "closes any files section";
    case LineFate::NotAFilesHeader:
      return "closes any files section (not a files header: it must start with [files, no blank after '[')";
    case LineFate::PastLimit: return "never read: past byte 65,535";
    case LineFate::CrossesLimit: return "never read whole: crosses byte 65,535";
    case LineFate::CutShort: return "cut short: crosses byte 65,535, the game reads only '" + l.quoted + "'";
    case LineFate::NearMissKey: return std::string("never read: ") + MissReason(l.miss);
    case LineFate::UnderNearMissHeader:
      return "never read: line " + std::to_string(l.otherLine) + " '" + l.quoted + "' opens no files section";
    case LineFate::OutsideFiles: return "never read: outside a files section";
    case LineFate::NoEquals: return "skipped: no '=' after the key";
    case LineFate::NoValue: return "skipped: no value";
    case LineFate::ValueTooLong: return "skipped: value of " + std::to_string(l.valueBytes) + " bytes (199 at most)";
    case LineFate::RepeatedKey:
      return "never read: line " + std::to_string(l.otherLine) + " gives " + Key(l.palette) + " first";
    case LineFate::TypoKey: return "never read: " + Reason(r, l);
    case LineFate::OtherKey: return "not a palette key";
    case LineFate::PaletteLine: {
      const PaletteEntry* e = EntryOf(r, l.palette);
      return e == nullptr ? std::string() : e->file + "  " + EntryReason(*e);
    }
  }
  return "";
}

std::string UnusedReason(const CharacterReport& r, const UnusedLine& u) { return Reason(r, u.said); }

std::string EntryReason(const PaletteEntry& e) {
  if (e.state == "missing") {
    return e.quoted ? "file missing: the quotes become part of the file name (write it without them)" : "file missing";
  }
  if (e.state == "folder") return "names a folder, not a file";
  if (e.state == "unopenable") return "file cannot be opened";
  if (e.state == "wrong-format") {
    return std::string(PaletteKindName(e.kind)) + ", not raw colours (palring-inspect --convert \"" + e.file +
           "\" OUT.act makes raw colours of it)";
  }
  if (e.state == "too-short") {
    return "only " + std::to_string(e.size) + " bytes (768 needed): the game treats it as absent";
  }
  if (e.state == "not-read") return "names a file the game does not open";
  if (e.kind == PaletteFileKind::RawWithCount) {
    return "loaded: 768 bytes of colours, then a colour count and a transparent index, as some editors write (fine)";
  }
  return e.size == PaletteBytes ? "loaded" : "loaded (first 768 of " + std::to_string(e.size) + " bytes)";
}

std::string ImageReason(const CharacterImage& i) {
  switch (i.trouble) {
    case ImageTrouble::None: return "";
    case ImageTrouble::NoFile: return "no such file";
    case ImageTrouble::Folder: return "it is a folder";
    case ImageTrouble::CannotOpen: return "it cannot be opened";
    case ImageTrouble::TooBig: return "it is larger than any sprite (over 32 MiB)";
    case ImageTrouble::CannotRead: return "it cannot be read";
    case ImageTrouble::NotIndexed:
      return "its pixels are colours" + (i.colours >= 0 ? " (" + std::to_string(i.colours) + " of them)" : std::string()) +
             ", not palette indices; save it as an 8-bit indexed image in the character's palette";
    case ImageTrouble::TooManyColours:
      return "it holds " + std::to_string(i.colours) +
             " colours, more than the 256 of a palette; use one of the character's sprites, saved as 8-bit indexed";
    case ImageTrouble::NotAnImage: return "it is not a PNG, BMP, GIF or PCX image";
    case ImageTrouble::TooLarge:
      return "it is " + std::to_string(i.width) + " x " + std::to_string(i.height) +
             " pixels; the inspector draws images up to " + std::to_string(MaxIndexedImageSide) + " on a side";
    case ImageTrouble::Unsupported: return "it is " + i.detail + ", which the inspector does not read";
    case ImageTrouble::Damaged: return "it is damaged: " + i.detail;
  }
  return "";
}

std::string Because(const Problem& p) {
  const std::string code = p.code;
  if (code == ProblemCode::BomHeader) return "the byte-order mark hides the header on line 1";
  if (code == ProblemCode::NoFilesSection) return "no header opens a files section";
  return "";
}

std::string ProblemMessage(const CharacterReport& r, const Problem& p) {
  using namespace ProblemCode;
  const std::string code = p.code;
  const ListedLine& l = p.about;
  const std::string key = Key(l.palette);
  if (code == NoDefinition) return "no definition file (.def) in the folder";
  if (code == SeveralDefinitions) {
    return std::to_string(p.count) + " definition files (" + p.quoted + "): name the one the game uses";
  }
  if (code == Unreadable) return p.quoted.empty() ? "the definition file cannot be read" : "no such file or folder: " + p.quoted;
  if (code == NotADefinition) return "not a definition file: " + r.notDefinition + " (name the character's .def)";
  if (code == CodePage) return "folder or file name outside the system's code page";
  if (code == Utf16) return "saved as UTF-16 (save it as ANSI or UTF-8 without a byte-order mark)";
  if (code == BomHeader) return "UTF-8 byte-order mark hides the header on line 1 (save without the mark)";
  if (code == NoFilesSection) return "no files section";
  if (code == PastLimit) return "'" + l.text.substr(0, 40) + "' " + LineVerdict(r, l);
  if (code == KeyNearMiss) return "'" + l.quoted + "' " + MissReason(l.miss);
  if (code == HeaderNearMiss) return key + " is under '" + l.quoted + "', which is not a files header (write [Files])";
  if (code == OutsideFiles) return key + " is outside a files section";
  if (code == NoEquals) return key + " has no '=' (write " + key + " = file.act)";
  if (code == NoValue) return key + " has no value";
  if (code == ValueTooLong) return key + " value over 199 bytes";
  if (code == RepeatedKey) return key + " never read (line " + std::to_string(l.otherLine) + " gives it first)";
  // Never a hint to write a key another line gives: that would repeat it.
  if (code == KeyTypo && l.otherLine > 0) {
    return "'" + l.quoted + "' names no palette; it looks like " + key + ", which line " + std::to_string(l.otherLine) +
           " gives already (give this line a free number)";
  }
  if (code == KeyTypo) return "'" + l.quoted + "' names no palette; did you mean " + key + "?";
  if (code == SameFile || code == SameColours) {
    const std::string other = Key(p.otherPalette) + " (line " + std::to_string(p.otherLine) + ")";
    return code == SameFile ? Key(p.palette) + " names the same file as " + other
                            : Key(p.palette) + " has the same colours as " + other + ": the two slots look alike";
  }
  if (code == ImageUnreadable || code == ImageNotIndexed || code == ImageTooManyColours) {
    return "the image " + r.image.file + " is not drawn: " + ImageReason(r.image);
  }
  if (code == PicturesNotWritten) return "could not write the previews of " + r.name + " to " + p.quoted;
  const PaletteEntry* e = EntryOf(r, p.palette);
  return e == nullptr ? code : Key(p.palette) + " " + EntryReason(*e);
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

const char* MendKey(MendKind kind) {
  switch (kind) {
    case MendKind::Utf16ToCodePage: return "utf16-to-8-bit";
    case MendKind::ByteOrderMark: return "byte-order-mark-removed";
    case MendKind::FilesHeader: return "files-header";
    case MendKind::FilesHeaderAdded: return "files-header-added";
    case MendKind::KeyRenamed: return "key-renamed";
    case MendKind::Unquoted: return "unquoted";
    case MendKind::Converted: return "converted";
    case MendKind::Added: return "added";
  }
  return "";
}

std::string MendWords(const MendChange& c) {
  const std::string line = c.line > 0 ? "line " + std::to_string(c.line) + ": " : "";
  switch (c.kind) {
    case MendKind::Utf16ToCodePage: return "saved as UTF-16: now 8-bit text, as the game reads it";
    case MendKind::ByteOrderMark: return "line 1: UTF-8 byte-order mark removed";
    case MendKind::FilesHeader: return line + "'" + c.before + "' written as '" + c.after + "'";
    case MendKind::FilesHeaderAdded: return line + "[Files] added above the palette lines";
    case MendKind::KeyRenamed: return line + "key renamed: '" + c.before + "' is now '" + c.after + "'";
    case MendKind::Unquoted: return line + "quotes taken off: '" + c.after + "'";
    case MendKind::Converted: return line + "points at raw colours: '" + c.after + "'";
    case MendKind::Added: return line + "added '" + c.after + "'";
  }
  return line;
}

std::string FixRefusal(const CharacterFix& f) {
  if (f.refusal == "unreadable") return "the definition file cannot be read";
  if (f.refusal == "names") return "its folder or file name has no form the game can open; rename it first";
  if (f.refusal == "changed") return "the file changed while it was being fixed; nothing written, run --fix again";
  if (f.refusal == "not-written") {
    return "it could not be written (the folder may be read-only); the original is untouched";
  }
  if (f.refusal == "outside") return "the folder to add from is not inside the character's folder";
  if (f.refusal == "no-folder") return "the folder to add from is not there";
  return f.refusal;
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
