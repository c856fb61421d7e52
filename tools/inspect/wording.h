// What the views say of a character beyond its lines and problems, worded
// from the report's facts: the notes the listing is read against, the ring
// the game paints, the palette sheet's caption and notes. The text, the
// JSON and the pictures each take their words from here, so the three say
// the same.
#pragma once

#include <string>
#include <vector>

#include "tools/inspect/report.h"

std::vector<std::string> ReportNotes(const CharacterReport& report);
std::vector<std::string> RingLines(const CharacterReport& report);
std::string SheetCaption(const CharacterReport& report);
std::vector<std::string> SheetNotes(const CharacterReport& report);
