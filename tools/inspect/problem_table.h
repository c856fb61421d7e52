// The one table of problem kinds: for each its code, the guide's sentence,
// whether it is a root cause others follow from, and the function that
// words it from the problem's own facts. Above the report (its words take a
// Problem), below the views, which word every problem through it.
#pragma once

#include <string>

#include "tools/inspect/problems.h"
#include "tools/inspect/report.h"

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
const ProblemRow& RowOf(ProblemKind kind);
