// Every problem palring-inspect can report, by a short code that stays the
// same from release to release (scripts and editors read it), with the one
// sentence the guide gives it.
#pragma once

namespace ProblemCode {
constexpr const char NoDefinition[] = "no-definition";
constexpr const char SeveralDefinitions[] = "several-definitions";
constexpr const char Unreadable[] = "unreadable";
constexpr const char NotADefinition[] = "not-a-definition";
constexpr const char CodePage[] = "code-page";
constexpr const char Utf16[] = "utf16";
constexpr const char BomHeader[] = "bom-header";
constexpr const char NoFilesSection[] = "no-files-section";
constexpr const char HeaderNearMiss[] = "header-near-miss";
constexpr const char OutsideFiles[] = "outside-files";
constexpr const char KeyNearMiss[] = "key-near-miss";
constexpr const char KeyTypo[] = "key-typo";
constexpr const char NoEquals[] = "no-equals";
constexpr const char NoValue[] = "no-value";
constexpr const char ValueTooLong[] = "value-too-long";
constexpr const char RepeatedKey[] = "repeated-key";
constexpr const char PastLimit[] = "past-limit";
constexpr const char QuotedValue[] = "quoted-value";
constexpr const char FileMissing[] = "file-missing";
constexpr const char FileIsFolder[] = "file-is-folder";
constexpr const char FileUnopenable[] = "file-unopenable";
constexpr const char FileTooShort[] = "file-too-short";
constexpr const char WrongFormat[] = "wrong-format";
constexpr const char NotOpened[] = "not-opened";
constexpr const char SameFile[] = "same-file";
constexpr const char SameColours[] = "same-colours";
constexpr const char ImageUnreadable[] = "image-unreadable";
constexpr const char ImageNotIndexed[] = "image-not-indexed";
constexpr const char ImageTooManyColours[] = "image-too-many-colours";
constexpr const char PicturesNotWritten[] = "pictures-not-written";
}  // namespace ProblemCode

struct ProblemKind {
  const char* code;
  const char* meaning;  // the guide's sentence
};
extern const ProblemKind ProblemKinds[];
extern const int ProblemKindCount;
