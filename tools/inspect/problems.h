// The inspector's vocabulary: every kind of problem it can report, and every
// fact of a report that has a fixed set of values, each with the stable
// string scripts and editors read (the JSON's and the guide's). Adding a
// kind of problem is one row of ProblemRows (problems.cpp), the check that
// raises it (checks.cpp) and its sentence in the guide.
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

struct Problem;

// One kind of problem. `because` is set for a kind other problems can
// follow from (a root cause): its words after "because"; of two root
// causes in one report, the one of the earlier row is the cause.
struct ProblemRow {
  ProblemKind kind;
  const char* code;     // stable: the JSON, the path:line: lines and the guide use it
  const char* meaning;  // the guide's sentence
  const char* because;
  bool followsOn;       // it may follow from a root cause found beside it
  std::string (*words)(const Problem& problem);  // the message, from the problem's own facts
};
extern const ProblemRow ProblemRows[];  // in the order of ProblemKind
extern const int ProblemKindCount;
const ProblemRow& RowOf(ProblemKind kind);
inline const char* CodeOf(ProblemKind kind) { return RowOf(kind).code; }
// The kind a code names ("file-missing"); false when no kind has it.
bool KindNamed(const std::string& code, ProblemKind* kind);

// What became of the file a palette line names.
enum class PaletteState : int32_t { Loaded, Missing, TooShort, Folder, Unopenable, WrongFormat, NotRead };
// What became of the character's image.
enum class ImageState : int32_t { None, Drawn, Missing, NotIndexed, TooManyColours, Unreadable };
// How the definition file is saved.
enum class TextEncoding : int32_t { Unread, EightBit, Utf8Mark, Utf16 };
// Why --fix or --add changed nothing.
enum class FixRefusal : int32_t { None, Unreadable, Names, Changed, NotWritten, Outside, NoFolder };

// The JSON's strings for them (empty for None and Unread, which the JSON
// gives as null).
const char* KeyOf(PaletteState state);
const char* KeyOf(ImageState state);
const char* KeyOf(TextEncoding encoding);
const char* KeyOf(FixRefusal refusal);
enum class MendKind : int32_t;  // report.h
const char* KeyOf(MendKind kind);
