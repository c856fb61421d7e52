// What `palring-inspect --fix` and `--add` would do to one definition, worked
// out in memory before anything is written: check, apply the fixes the
// problems carry, check again, until no certain fix is left. Only what is
// certain is mended; every byte no fix names stays as it was. What is left
// is the last check's problems. Like the checks, it meets the system only
// through system.h, so the native tests run it as the program does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/inspect/report.h"

struct FilesRead;

// The definition's bytes and where its values lead: `base` the 8-bit folder
// the game puts in front of each value, `shownBase` the same as a person
// names it; `files` the files read so far (each read once for every pass;
// none: the mends keep their own).
struct MendInput {
  std::vector<uint8_t> text;
  std::string base, shownBase;
  FilesRead* files = nullptr;
  bool usable = true;  // false: the names cannot be given to the game's calls, so nothing is mended
  std::vector<ProblemKind> ignored;  // --ignore: problems no pass mends or leaves
};

// Every certain mend, pass after pass until none is left.
MendPlan PlanMends(const MendInput& input);

// --add: `files` (names in the folder `folder`, relative to the
// definition's folder, 8-bit) given lines at the lowest free numbers from 13
// in natural name order, converted as --fix converts, then every mend of
// PlanMends. Stops at 96; the rest go to notAdded.
MendPlan PlanAdd(const MendInput& input, const std::string& folder, std::vector<std::string> files);

// Natural name order: "2" before "10", letters without case.
bool NaturalLess(const std::string& a, const std::string& b);
