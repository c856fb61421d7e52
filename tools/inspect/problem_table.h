// The one table of problem kinds: for each its code, the guide's sentence,
// whether it is a root cause others follow from, and the function that
// words it from the problem's own facts. Above the report (its words take a
// Problem), below the views, which word every problem through it.
#pragma once

#include <string>

#include "tools/inspect/problems.h"
#include "tools/inspect/report.h"

// How a roster's line folds the problems of one kind (each entry at most
// MaxProblemsOnALine of them, in the order found).
enum class RosterFold : int32_t {
  Each,             // each its own entry; many of one kind as one with the kind's sentence
  CountFirstLine,   // more than one: "N <many>, because <cause> (first: line L)"
  CountLines,       // more than one: "N <many> (lines L, M)"
  CountFirstNamed,  // more than one: "N <many>, the first: <the first one>"
  FixedTogether,    // the ones --fix mends for certain as one entry ("N <many> (lines ...; palring-inspect
                    // --fix <verb> them)"), each other one by its palette entry and why --fix leaves it
};
// Where the pictures mark a problem's palette.
enum class PictureMark : int32_t {
  None,
  Twin,      // both palettes framed: a player could not tell them apart
  DarkSlot,  // its slot marked: its ring colours look like an empty slot
};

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
  RosterFold fold = RosterFold::Each;
  const char* foldOne = nullptr;   // a folded entry's noun for one, and for many
  const char* foldMany = nullptr;
  const char* fixVerb = nullptr;   // FixedTogether: what --fix does to them
  PictureMark mark = PictureMark::None;
};
extern const ProblemRow ProblemRows[];  // in the order of ProblemKind
const ProblemRow& RowOf(ProblemKind kind);
