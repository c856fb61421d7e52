// The words of a report's facts that need no problem table: what the game
// makes of a listed line, what became of a palette line's file, what keeps
// the image from being drawn. Below both the problem table (problems.cpp)
// and the views' words (wording.h), which take them from here.
#pragma once

#include <string>

#include "tools/inspect/report.h"

// "pal14"
std::string Key(int32_t palette);
// A line the game does not use has one sentence for it, which its
// problem's message gives after the line's subject (its key, or its text).
std::string LineSentence(const ListedLine& line);
std::string LineSubject(const ListedLine& line);
std::string EntryReason(const PaletteEntry& entry);
std::string ImageReason(const CharacterImage& image);
// Why a palette file of another format gives no raw colours (a conversion
// that found no colour table), and what the author can do: the check's
// fix and --convert say the same.
// Why a palette file of another format gives no raw colours, and what the
// author can do instead.
std::string NoConversionWhy(const PaletteConversion& conversion);
std::string NoConversionWayOut(ConversionResult result);
