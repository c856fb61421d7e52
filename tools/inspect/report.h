// palring-inspect's report of one character, built once as data: what the
// game will make of its definition file, line by line, with the plug-in's
// own palette code, and the problems an author should fix. It holds facts,
// never a sentence: the text, the JSON and the pictures (views.h) take their
// words from wording.h; the checks that fill it are one list (checks.cpp);
// the kinds of problem are one table (problems.h). A problem carries the
// facts its words need and, where the check that raised it is certain of
// one, its fix: --fix applies those fixes and checks again (mend.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "palettes/palettes.h"
#include "tools/inspect/problems.h"
#include "tools/palette_formats/palette_formats.h"

// Exit codes, the same for one character, a roster and every output mode:
// the highest that applies wins.
constexpr int ExitClean = 0;           // every palette that is listed loads
constexpr int ExitProblems = 1;        // something listed does not load, or a line is not used
constexpr int ExitUsage = 2;
constexpr int ExitUnreadable = 3;      // a definition file cannot be found or read
constexpr int ExitPreviewFailed = 4;   // pictures, a converted palette or a fix could not be written


// Every header, key, near-miss and mistyped line, and every other line of a
// files section, in order, with what the game makes of it: the full
// report's listing.
struct ListedLine {
  int32_t line = 0;
  std::string text;          // the line as written (without its leading blanks), UTF-8
  LineFate fate = LineFate::OtherKey;
  int32_t palette = 0;       // its key's palette; TypoKey: the palette the key looks like
  int32_t firstKeyLine = 0;  // RepeatedKey, TypoKey: the first line that gives its key (0: none)
  int32_t headerLine = 0;    // UnderNearMissHeader: the header's line
  int32_t valueBytes = 0;    // ValueTooLong: the value's length
  KeyMiss miss = KeyMiss::NotAPaletteKey;  // NearMissKey: why it names none
  int32_t meant = 0;         // NearMissKey, NoEquals: the palette a key of the wrong form means ("pal013",
                             // "pal 14", "pal1 5"), 0: none for certain
  std::string key;           // NearMissKey, TypoKey: the key as written
  std::string header;        // UnderNearMissHeader: the header, as written
  std::string gameReads;     // CutShort: the part of the line the game reads
  bool unused = false;       // the game does not use the line: a problem of `problem` says so
  ProblemKind problem = ProblemKind::Unreadable;
};

// Text in the code page, whole, or where the first character with no form
// there stands: its line (as the game splits lines) and column (in
// characters), both from 1, and that line's text (UTF-8).
struct CodePageText {
  bool whole = false;
  std::vector<uint8_t> bytes;
  int32_t line = 0, column = 0;
  std::string lineText;
  std::string Why() const;  // "line 3, column 8 has a character the code page cannot hold: ..."
};

// A palN line that the game reads, and the file it names.
struct PaletteEntry {
  int32_t number = 0;   // 1-96
  int32_t line = 0;
  std::string value;    // as written, UTF-8
  std::string file;     // the path the game opens, UTF-8, one kind of separator
  PaletteState state = PaletteState::Missing;
  bool opened = false;  // the file was opened: `kind` and `size` say what it is
  PaletteFileKind kind = PaletteFileKind::Raw;
  uint64_t size = 0;    // the file's size when it was opened
  bool quoted = false;  // the value stands in quotes
  bool loads = false;   // the plug-in reads its colours
  std::vector<uint8_t> colours;  // the 768 bytes of colours when it loads
};

// One palette's swatch colour: its index in the palette and its colour there.
struct SwatchColour {
  int32_t index = 0;
  uint8_t rgb[3] = {0, 0, 0};
};

// The picture of the character that the sheets draw in each palette: an
// 8-bit indexed image beside its definition file, or the one named.
constexpr const char* DefaultImageNames[] = {"palring-preview.png", "palring-preview.bmp", "palring-preview.gif",
                                             "palring-preview.pcx"};
// What keeps an image from being drawn; wording.h words it.
enum class ImageTrouble : int32_t {
  None, NoFile, Folder, CannotOpen, TooBig, CannotRead, NotIndexed, TooManyColours, NotAnImage, TooLarge,
  Unsupported, Damaged,
};
struct CharacterImage {
  std::string file;      // UTF-8, one kind of separator; empty when none was named or found
  ImageState state = ImageState::None;
  ImageTrouble trouble = ImageTrouble::None;
  int32_t colours = -1;  // NotIndexed, TooManyColours: how many, -1 when not counted
  std::string detail;    // Unsupported, Damaged: the decoder's words for what it met
  bool isImage = false;  // the file is an image of `kind`
  PaletteFileKind kind = PaletteFileKind::Raw;
  int32_t width = 0, height = 0;
  std::vector<uint8_t> indices;  // drawn: width x height palette indices, top row first
};


// A raw palette to write beside the definition (never over a file).
struct MendFile {
  std::string path;          // 8-bit path, as the game opens it
  std::string shown;         // UTF-8, as a person names it
  std::string from;          // UTF-8: the file it was made from
  PaletteFileKind kind = PaletteFileKind::Raw;  // the kind of `from`
  int32_t colours = 256;     // colours taken from it, the rest black
  bool exists = false;       // already there with these very colours: pointed at, not written
  std::vector<uint8_t> bytes;  // 768 bytes of colours
};

// How a problem is mended, as the check that raised it found: the edit of
// the definition's bytes it is certain of (a whole-text mend, UTF-16 or
// marked UTF-8 into the code page, replaces every byte), or why none is
// certain. A problem that follows from another is mended with its cause.
struct ProblemFix {
  MendKind kind = MendKind::None;
  bool certain = false;
  uint32_t offset = 0, length = 0;  // the bytes the edit replaces
  std::string text;                 // what replaces them, 8-bit
  int32_t line = 0;                 // the line the edit changes (or adds a line above)
  std::string why;                  // not certain: why, UTF-8
  std::string wayOut;  // not certain: what the author can do instead, when the kind's usual way does not serve
  MendFile made;                    // Converted: the raw palette the line will name
};

// What a byte-order mark hides on line 1.
enum class MarkHides : int32_t { HeaderOfNoFiles, FilesHeader, PaletteKey };

struct Problem {
  ProblemKind kind = ProblemKind::Unreadable;
  int32_t line = 0;     // line of the definition file, 0: none
  int32_t cause = -1;   // the index of the problem this one follows from, -1: none
  // The facts its words need (wording.h):
  ListedLine about{};     // a line's problem: what the game makes of the line
  PaletteEntry entry{};   // a palette file's problem (without its colours); a look-alike: the later palette
  int32_t otherPalette = 0, otherLine = 0;  // a look-alike: the first palette like it, and its line
  CharacterImage image{}; // the image's problem (without its pixels)
  SwatchColour ring[2];   // dark ring colours: the two the ring shows for the palette
  int32_t definitions = 0;     // SeveralDefinitions: how many
  std::string names;           // SeveralDefinitions: their names
  std::string missingPath;     // Unreadable: the path given that is not there ("" when it is there)
  std::string whatItIs;        // NotADefinition: what the file given as the definition is instead
  std::string picturesFolder;  // PicturesNotWritten: the folder
  MarkHides markHides = MarkHides::HeaderOfNoFiles;  // BomHeader: what the mark hides
  std::string hiddenLine;      // BomHeader: line 1 without the mark
  bool onceConverted = false;  // DarkRingColours: the colours are those --fix's conversion gives
  bool marked = false;         // Utf8Text: the text starts with a UTF-8 byte-order mark
  std::string silencedCode;    // UnusedSilence: the code the line's silence names
  ProblemFix fix;
};

// How a problem was silenced on purpose: by "; palring-inspect: ignore CODE"
// on its own line, or by --ignore CODE for the whole run.
enum class Silence : int32_t { OnItsLine, ForTheRun };
struct SilencedProblem {
  Problem problem;
  Silence by = Silence::OnItsLine;
};

// One change a mend makes, at its line in the mended file.
struct MendChange {
  MendKind kind;
  int32_t line = 0;     // in the mended file
  std::string before;   // the line as it was (UTF-8); empty for a line added
  std::string after;    // the line as it is now (UTF-8)
};

// What --fix or --add does to one definition, worked out before anything is
// written (mend.h).
struct MendPlan {
  std::vector<uint8_t> before, after;
  std::vector<MendChange> changes;
  std::vector<MendFile> files;
  // What is left for the author: the problems of the last check, of the
  // mended bytes (after a fix, of the file as written).
  std::vector<Problem> left;
  std::vector<std::string> notAdded;     // --add: palette files that found no number (UTF-8 names)
  std::vector<std::string> notPalettes;  // --add: files of the folder that are no palette (UTF-8 names)
  bool Changes() const { return before != after; }
};

// What --fix or --add did to a character, or would do (a dry run).
struct CharacterFix {
  bool asked = false;     // the run was a --fix or --add
  bool dryRun = false;
  bool written = false;   // the definition was replaced (and its backup kept)
  FixRefusal refusal = FixRefusal::None;  // why nothing was mended or written (wording.h words it)
  std::string backup;     // the old definition's backup, UTF-8
  std::string failure;    // NotWritten: what could not be written, and the system's reason
  std::string folder;     // --add: the folder added from, or the one looked for, UTF-8
  std::string diff;       // the dry run's unified diff of the definition
  MendPlan plan;          // the changes, the files to write, what is left
  bool Refused() const { return refusal != FixRefusal::None; }
};

struct CharacterReport {
  std::string name;        // the character's name in a roster, UTF-8
  std::string definition;  // the definition file as given, UTF-8, one kind of separator
  std::string pictures;    // the folder name its pictures get in a roster, unique in the run
  bool checked = false;    // false: no definition file could be read or chosen
  int code = ExitClean;    // ExitClean, ExitProblems or ExitUnreadable
  TextEncoding encoding = TextEncoding::Unread;
  uint64_t bytes = 0;      // the definition file's size
  // What the listing is read against (wording.h words it):
  bool namesCut = false;              // the folder or file name is longer than the game keeps
  std::string gameFolder;             // namesCut: the folder as the game holds it
  bool namesOutsideCodePage = false;  // the game's 8-bit calls cannot name the folder or the file
  std::string folderName, fileName;   // the character's folder and file name, UTF-8
  bool bomHidesHeader = false;        // a UTF-8 byte-order mark stands before the header on line 1
  CodePageText notInCodePage;         // UTF-16 or marked UTF-8: the first character the code page cannot hold
                                      // (line 0: none)
  bool readFailed = false;            // the definition file was named but could not be read
  std::vector<ListedLine> listing;
  std::vector<PaletteEntry> palettes;
  std::vector<Problem> problems;
  std::vector<ProblemKind> ignored;         // --ignore: silenced everywhere (set before the check)
  std::vector<SilencedProblem> silenced;    // found, but silenced on purpose: no exit code counts them
  PaletteLibrary library{};          // what an opening picker would load
  int listed = 0;                    // palette lines the game reads (entries)
  int loaded = 0;                    // of those, files that load as colours
  int junk = 0;                      // files of another format the plug-in reads all the same, as junk colours
  int32_t highest = 0;               // the highest palette the plug-in reads, 0: none
  std::vector<int32_t> darkSlots;    // palettes past page 1, on the ring's pages, that are not there
  int32_t swatchPalette = 0;         // the palette the two swatch colours were chosen on, 0: none
  SwatchColour swatches[2];          // their indices, and their colours on that palette
  std::vector<std::string> pictureFiles;  // written with --png, UTF-8 paths
  CharacterImage image;
  CharacterFix fix;
};

// Checks the character whose definition file is `definition` (a wide path
// to a file). Never fails: a file that cannot be read gives ExitUnreadable.
// With `forFix`, the palette files are read through its files (kept for the
// mends), and the bytes checked and where their values lead go there too,
// when the file could be read and its names are whole in the code page.
// The check judges the names the game holds for the character, whatever
// path was typed: from the game's folder (the one above the characters'
// folder), its folder as it lies among the characters ("chars\ocean") and
// its file name. Paths the report shows stay as typed (`report->definition`
// when set beforehand, else `definition`).
struct MendInput;
void CheckCharacter(const std::wstring& definition, CharacterReport* report, MendInput* forFix = nullptr);

// Enters the folder the game stands in to name the character of
// `definition` (the one above the characters' folder) and gives the
// definition's path from there, as the game's record holds it; where that
// folder cannot be entered, the definition's full path from where it is.
// The caller keeps the folder it was in (FolderKeeper).
std::wstring EnterGameFolder(const std::wstring& definition);

// A character that cannot be checked at all (no definition file, or several
// to choose from): its report holds just that problem.
void RefuseCharacter(const Problem& problem, int exitCode, CharacterReport* report);

// Looks for the character's image and reads it into report->image: `named`
// as given when `namedIsPath`, else `named` (or the default names when it is
// empty) in the folder of the definition file. An image that is named or
// found but cannot be drawn is a problem (ExitProblems); no image under the
// default names is none.
void FindCharacterImage(const std::wstring& definition, const std::wstring& named, bool namedIsPath,
                        CharacterReport* report);

// Moves the problems --ignore names (report->ignored) into report->silenced;
// the checks do so before they link causes, a later problem (the image's)
// after it is raised.
void SilenceForTheRun(CharacterReport* report);

// A problem of `code` at `line` (0: none), for its facts to be filled in.
Problem& AddProblem(CharacterReport* report, ProblemKind code, int32_t line);
