// palring-inspect's check of one character: what the game will make of its
// definition file, line by line, with the plug-in's own palette code, and
// the problems an author should fix. The program around it (main.cpp)
// finds the characters and prints a report or a roster.
#pragma once

#include <string>
#include <vector>

#include "palettes/palettes.h"
#include "tools/wide_text.h"

// Exit codes, the same for one character and for a roster: the highest that
// applies wins.
constexpr int ExitClean = 0;           // every palette that is listed loads
constexpr int ExitProblems = 1;        // something listed does not load, or a line is not used
constexpr int ExitUsage = 2;
constexpr int ExitUnreadable = 3;      // a definition file cannot be found or read
constexpr int ExitPreviewFailed = 4;   // previews could not be written

struct CharacterCheck {
  std::string definition;             // the definition file, as the player's system names it (UTF-8)
  int code = ExitClean;               // ExitClean, ExitProblems or ExitUnreadable
  int loaded = 0;                     // palettes whose files load
  std::vector<std::string> report;    // the full report, line by line
  std::vector<std::string> problems;  // short phrases, one per problem
  PaletteLibrary library{};           // what an opening picker would load
};

// Checks the character whose definition file is `definition` (a wide path to
// a file). Never fails: a file that cannot be read gives ExitUnreadable.
void CheckCharacter(const std::wstring& definition, CharacterCheck* check);

// Every page of the ring as the game paints it, as page-1.png ... in
// `folder` (created when missing). Prints one line per file written; false
// as soon as one cannot be written.
bool WritePreviews(const std::wstring& folder, const PaletteLibrary& library);
