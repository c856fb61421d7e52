// What `palring-inspect --fix` and `--add` would do to one definition, worked
// out in memory before anything is written: the definition's new bytes, each
// change with its line, the raw palettes to write beside it, and what is
// left for the author. Only what is certain is mended; every byte it does
// not mend stays as it was. Like the checks, it meets the system only
// through system.h, so the native tests run it as the program does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/palette_formats/palette_formats.h"

// What a change mends; the views word it (wording.h) and the JSON names it.
enum class MendKind : int32_t {
  Utf16ToCodePage,  // the text was UTF-16: now 8-bit text in the code page
  ByteOrderMark,    // a UTF-8 byte-order mark removed
  FilesHeader,      // a header meant as [Files] written as [Files]
  FilesHeaderAdded, // palette lines with no files section at all: [Files] above the first
  KeyRenamed,       // a mistyped or near-miss key renamed to the palette key it looks like
  Unquoted,         // a quoted value unquoted: the file without the quotes is there
  Converted,        // a palette file of another format: its line points at raw colours beside it
  Added,            // --add: a palette file of the folder given a line
};

struct MendChange {
  MendKind kind;
  int32_t line = 0;     // in the mended file
  std::string before;   // the line as it was (UTF-8); empty for a line added
  std::string after;    // the line as it is now (UTF-8)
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

// A problem the mending leaves for the author, at its line in the mended file.
struct MendLeft {
  const char* code;  // problems.h's code
  int32_t line;
  std::string why;   // when the mend itself declined: why (UTF-8), else empty
};

struct MendPlan {
  std::vector<uint8_t> before, after;
  std::vector<MendChange> changes;
  std::vector<MendFile> files;
  std::vector<MendLeft> left;
  std::vector<std::string> notAdded;     // --add: palette files that found no number (UTF-8 names)
  std::vector<std::string> notPalettes;  // --add: files of the folder that are no palette (UTF-8 names)
  bool Changes() const { return before != after; }
};

// The definition's bytes and where its values lead: `base` the 8-bit folder
// the game puts in front of each value, `shownBase` the same as a person
// names it.
struct MendInput {
  std::vector<uint8_t> text;
  std::string base, shownBase;
};

// Every certain mend, pass after pass until none is left.
MendPlan PlanMends(const MendInput& input);

// The checks over the mended bytes, with the files the plan would write
// taken as written (without the plug-in's own load): what a dry run leaves.
struct CharacterReport;
void CheckMended(const MendInput& input, const MendPlan& plan, CharacterReport* report);

// --add: `files` (names in the folder `folder`, relative to the
// definition's folder, 8-bit) given lines at the lowest free numbers from 13
// in natural name order, converted as --fix converts, then every mend of
// PlanMends. Stops at 96; the rest go to notAdded.
MendPlan PlanAdd(const MendInput& input, const std::string& folder, std::vector<std::string> files);

// The definition's text as its author's editor shows it, UTF-8: UTF-16
// decoded, a UTF-8 mark dropped, 8-bit text read in the code page.
std::string TextAsUtf8(const std::vector<uint8_t>& text);

// Natural name order: "2" before "10", letters without case.
bool NaturalLess(const std::string& a, const std::string& b);
