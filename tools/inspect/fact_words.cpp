// The words for the facts of one line, one palette entry and the image,
// worded from the report's own fields and from nothing above them: the
// problem table words its problems with them, and the views word the
// listing with them, so a line's problem and its listing say one sentence.
#include "tools/inspect/fact_words.h"

#include "palettes/palettes.h"
#include "tools/palette_formats/palette_formats.h"

namespace {

// Why a key names no palette, its example the line's own key where the
// palette it means is known.
std::string MissReason(const ListedLine& listed) {
  // Zero in `meant` stands for no known palette and leaves the example empty, which makes the
  // cases below use their fixed one. With `meant` 13 and the key pal013 it reads " (pal13, not
  // pal013)".
  const std::string example = listed.meant != 0 ? " (" + Key(listed.meant) + ", not " + listed.key + ")" : "";
  switch (listed.miss) {
    case KeyMiss::NumberOutOfRange: return "names no palette: numbers run 1-96";
    case KeyMiss::LeadingZero:
      return "names no palette: no leading zeros" + (example.empty() ? " (pal13, not pal013)" : example);
    case KeyMiss::BlankInsideKey:
      return "names no palette: no blank inside the key" + (example.empty() ? " (pal14, not pal 14)" : example);
    case KeyMiss::NotAPaletteKey: return "not a palette key: the keys are pal1 ... pal96";
  }
  return "";
}

}  // namespace

// Writes the number without padding, the one spelling that MissReason's leading zero case accepts.
// The range is not checked here.
std::string Key(int32_t palette) { return "pal" + std::to_string(palette); }

// Gives a clause starting with "it", to follow text that has already named the file. It is empty
// for the two results that do yield colours.
std::string NoConversionWhy(const PaletteConversion& conversion) {
  switch (conversion.result) {
    case ConversionResult::TrueColour: return "it has no colour table to take (true colour)";
    case ConversionResult::NoColourTable: return "it has no colour table to take (a grey image has none)";
    case ConversionResult::TooManyColours:
      return "it holds " + std::to_string(conversion.colours) + " colours, more than the 256 of a palette";
    // `detail` ends the sentence, so it has to read as the cause of the damage.
    case ConversionResult::Damaged: return "it is damaged: " + conversion.detail;
    case ConversionResult::NotAPalette: return "it holds no palette";
    case ConversionResult::TooShort: return "it is shorter than a palette";
    case ConversionResult::Converted:
    case ConversionResult::AlreadyRaw: break;
  }
  return "";
}

// The default advice fits images without a usable colour table, yet it also answers for results
// such as TooShort or Converted. Convert therefore asks only for the four results where a known
// format was refused.
std::string NoConversionWayOut(ConversionResult result) {
  switch (result) {
    case ConversionResult::TooManyColours: return "keep the 256 colours the character uses and save it again";
    case ConversionResult::Damaged: return "save it again from the program that made it";
    default: return "save it as an 8-bit indexed image first";
  }
}

// The sentence leaves out its subject, which LineSubject supplies, so a listing can show it beside
// the line and a problem can put the subject in front. A new fate needs words here and a look at
// LineSubject's default.
std::string LineSentence(const ListedLine& listed) {
  switch (listed.fate) {
    case LineFate::OpensFiles: return "opens a files section";
    case LineFate::ClosesFiles: return "closes any files section";
    case LineFate::NotAFilesHeader:
      return "closes any files section (not a files header: it must start with [files, no blank after '[')";
    case LineFate::PastLimit: return "never read: past byte 65,535";
    case LineFate::CrossesLimit: return "never read whole: crosses byte 65,535";
    // Unlike the two fates above, part of this line does reach the game, so the sentence quotes
    // that part from `gameReads`.
    case LineFate::CutShort: return "cut short: crosses byte 65,535, the game reads only '" + listed.gameReads + "'";
    case LineFate::NearMissKey: return "never read: " + MissReason(listed);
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
    // Empty because the line itself is in order; what became of its file is worded by EntryReason.
    case LineFate::PaletteLine: return "";
  }
  return "";
}

std::string LineSubject(const ListedLine& listed) {
  switch (listed.fate) {
    case LineFate::PastLimit:
    case LineFate::CrossesLimit:
    // Lines at the byte limit may have no complete key, so they are named by their text, at most
    // its first 40 bytes; substr takes a shorter text whole.
    case LineFate::CutShort: return "'" + listed.text.substr(0, 40) + "'";
    case LineFate::NearMissKey:
    // Quoted as typed, since these keys name no palette that Key could spell.
    case LineFate::TypoKey: return "'" + listed.key + "'";
    // Relies on `palette` being set, so it suits fates that concern a real palette key, such as
    // NoValue or RepeatedKey.
    default: return Key(listed.palette);
  }
}

std::string EntryReason(const PaletteEntry& entry) {
  switch (entry.state) {
    case PaletteState::Missing:
      // With quotes in the value, the name looked for contains them, so the file can be missing
      // although one of the unquoted name is there.
      return entry.quoted ? "file missing: the quotes become part of the file name" : "file missing";
    case PaletteState::Folder: return "names a folder, not a file";
    case PaletteState::Unopenable: return "file cannot be opened";
    case PaletteState::WrongFormat:
      // A file can be both of the wrong format and too short; the size is added so that the author
      // learns of both at once.
      if (!GameReadsColours(entry.size)) {
        return std::string(PaletteKindName(entry.kind)) + ", not raw colours, and only " + std::to_string(entry.size) +
               " bytes: the game skips it as too short";
      }
      return std::string(PaletteKindName(entry.kind)) + ", not raw colours";
    case PaletteState::NotAPalette: {
      // Text's own name says it is no palette.
      const std::string what =
          std::string(PaletteKindName(entry.kind)) + (entry.kind == PaletteFileKind::Text ? "" : ", not a palette");
      if (!GameReadsColours(entry.size)) {
        return what + ", and only " + std::to_string(entry.size) + " bytes: the game skips it as too short";
      }
      // Reached when the file is long enough: the game does not look at the kind, so unrelated
      // bytes would show up as colours.
      return what + ": the game would read its first 768 bytes as colours";
    }
    case PaletteState::TooShort:
      return "only " + std::to_string(entry.size) + " bytes (768 needed): the game treats it as absent";
    case PaletteState::NotRead: return "names a file the game does not open";
    case PaletteState::Loaded: break;
  }
  // Tested before the size, because such a file is longer than 768 bytes and would otherwise be
  // described as merely having its first 768 loaded.
  if (entry.kind == PaletteFileKind::RawWithCount) {
    return "loaded: 768 bytes of colours, then a colour count and a transparent index, as some editors write (fine)";
  }
  // A file of 1024 bytes gives "loaded (first 768 of 1024 bytes)"; the plain word is kept for the
  // exact size.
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
      // A negative count means the colours were not counted, and the bracket is then left out;
      // 5000 gives "(5000 of them)".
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
    // `detail` has to be a noun phrase here, as it follows "it is", whereas for Damaged it follows
    // a colon and names the cause.
    case ImageTrouble::Unsupported: return "it is " + image.detail + ", which the inspector does not read";
    case ImageTrouble::Damaged: return "it is damaged: " + image.detail;
  }
  return "";
}

