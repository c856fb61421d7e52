// Everything the views say of a character, worded from the report's facts:
// its problems, what the game makes of each line, each palette file and the
// image, the notes the listing is read against, the ring the game paints,
// the palette sheet's caption and notes. The text, the JSON and the
// pictures each take their words from here, so the three say the same.
#pragma once

#include <string>
#include <vector>

#include "tools/inspect/fact_words.h"
#include "tools/inspect/report.h"

std::vector<std::string> ReportNotes(const CharacterReport& report);
std::vector<std::string> RingLines(const CharacterReport& report);
std::string SheetCaption(const CharacterReport& report);
// Why the ring shows colour 0, which the character never does; empty when
// neither swatch colour is 0.
std::string SwatchZeroNote(const CharacterReport& report);
// The same in one line, under a page of the ring.
std::string SwatchZeroPageNote(const CharacterReport& report);
std::vector<std::string> SheetNotes(const CharacterReport& report);

// One phrase a problem (its kind's words, problems.h), and, for a problem
// others follow from, the phrase that explains them.
std::string ProblemMessage(const Problem& problem);
std::string Because(const Problem& cause);
bool HasProblem(const CharacterReport& report, ProblemKind kind);
// What the game makes of a listed line (fact_words.h's sentence, or where
// its file leads): the listing and the line's problem agree.
std::string GameReading(const CharacterReport& report, const ListedLine& line);

// --fix and --add: each change's words for people (its key is problems.h's),
// why nothing could be mended, and a file written.
std::string MendWords(const MendChange& change);
std::string RefusalWords(const CharacterReport& report);
std::string MendFileWords(const MendFile& file);
