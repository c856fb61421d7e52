// The inspector's vocabulary: every kind of problem it can report, and every
// fact of a report that has a fixed set of values, each with the stable
// string scripts and editors read (the JSON's and the guide's). Adding a
// kind of problem is its name here, its row in problem_table.cpp, the check
// that raises it (checks.cpp) and its sentence in the guide.
#pragma once

#include <cstdint>
#include <string>

enum class ProblemKind : int32_t {
  NoDefinition,
  SeveralDefinitions,
  Unreadable,
  NotADefinition,
  CodePage,
  Utf16,
  BomHeader,
  Utf8Text,
  NoFilesSection,
  HeaderNearMiss,
  OutsideFiles,
  KeyNearMiss,
  KeyTypo,
  NoEquals,
  NoValue,
  ValueTooLong,
  RepeatedKey,
  PastLimit,
  QuotedValue,
  FileMissing,
  FileIsFolder,
  FileUnopenable,
  FileTooShort,
  WrongFormat,
  NotAPalette,
  NotOpened,
  SameFile,
  SameColours,
  DarkRingColours,
  ImageUnreadable,
  ImageNotIndexed,
  ImageTooManyColours,
  PicturesNotWritten,
  UnusedSilence,
};

// The stable string of a kind (its row's code, problem_table.h): the JSON,
// the path:line: lines, SARIF's rule ids and the guide use it.
const char* CodeOf(ProblemKind kind);
extern const int ProblemKindCount;
// The kind a code names ("file-missing"); false when no kind has it.
bool KindNamed(const std::string& code, ProblemKind* kind);

// What became of the file a palette line names.
enum class PaletteState : int32_t { Loaded, Missing, TooShort, Folder, Unopenable, WrongFormat, NotAPalette, NotRead };
// What became of the character's image.
enum class ImageState : int32_t { None, Drawn, Missing, NotIndexed, TooManyColours, Unreadable };
// How the definition file is saved.
// Utf8: no mark, but valid UTF-8 with letters beyond ASCII, as editors save
// it by default (a text valid both ways is taken for UTF-8: 8-bit text of
// the code page almost never spells whole UTF-8 sequences).
enum class TextEncoding : int32_t { Unread, EightBit, Utf8, Utf8Mark, Utf16 };
// Why --fix or --add changed nothing.
enum class FixRefusal : int32_t { None, Unreadable, Names, Changed, NotWritten, Outside, NoFolder };
// What the game makes of a line the listing shows; wording.h words it.
enum class LineFate : int32_t {
  OpensFiles,           // a header that opens a files section
  ClosesFiles,          // a header that closes any files section
  NotAFilesHeader,      // a header meant as [Files] that opens none
  PastLimit,            // never read: past byte 65,535
  CrossesLimit,         // never read whole: crosses byte 65,535
  CutShort,             // a palette line crossing byte 65,535 whose value the game reads cut
  NearMissKey,          // starts with pal but names no palette
  UnderNearMissHeader,  // a palette line under a header meant as [Files]
  OutsideFiles,         // a palette line outside any files section
  NoEquals,             // a palette line without '='
  NoValue,              // a palette line with nothing after '='
  ValueTooLong,         // a value of over 199 bytes
  RepeatedKey,          // a key given on an earlier line
  TypoKey,              // a key in a files section that looks like a mistyped palette key
  OtherKey,             // any other line of a files section
  PaletteLine,          // a palette line the game reads: its entry says what became of its file
};
const char* KeyOf(LineFate fate);  // "opens-files", "outside-files", ...: the JSON listing's "fate"

// What --fix or --add made of a character.
enum class FixOutcome : int32_t { Fixed, FixedWithProblemsLeft, NothingToFix, NothingItCanMend, NotFixed };
const char* KeyOf(FixOutcome outcome);  // "fixed", "fixed-with-problems-left", ...: the JSON fix's "outcome"

// A character's one verdict, from the exit code it gives the run: every
// line, summary, picture and JSON view says it by its key.
enum class CharacterVerdict : int32_t { Ok, Problems, CannotBeChecked, NotFixed };

// The JSON's strings for them (empty for None and Unread, which the JSON
// gives as null).
const char* KeyOf(PaletteState state);
const char* KeyOf(ImageState state);
const char* KeyOf(TextEncoding encoding);
const char* KeyOf(FixRefusal refusal);
const char* KeyOf(CharacterVerdict verdict);  // "ok", "problems", "cannot be checked", "not fixed"
// What a change mends; the views word it (wording.h) and the JSON names it.
enum class MendKind : int32_t {
  None,             // no mend is offered for the problem
  Utf16ToCodePage,  // the text was UTF-16: now 8-bit text in the code page
  ByteOrderMark,    // a UTF-8 byte-order mark removed
  Utf8ToCodePage,   // marked UTF-8 with characters beyond ASCII: now 8-bit text in the code page, no mark
  FilesHeader,      // a header meant as [Files] written as [Files]
  FilesHeaderAdded, // palette lines with no files section at all: [Files] above the first
  KeyRenamed,       // a mistyped or near-miss key renamed to the palette key it looks like
  Unquoted,         // a quoted value unquoted: the file without the quotes is there
  Converted,        // a palette file of another format: its line points at raw colours beside it
  Added,            // --add: a palette file of the folder given a line
};
const char* KeyOf(MendKind kind);
