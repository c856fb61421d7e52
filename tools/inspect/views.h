// The three views of a run's reports: text for people, JSON for scripts,
// pictures (and a roster's index page) for people who would rather look.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/inspect/report.h"
#include "tools/inspect/roster.h"

struct Run {
  RunTargets plan;
  std::vector<CharacterReport> characters;  // in the plan's order
  bool problemsOnly = false;                // show only the characters that need work
  int code = ExitClean;
  std::string indexFile;                    // the roster's index.html, when written, UTF-8
};

// A path as a URI reference: every byte outside the unreserved set and '/'
// escaped as %XX (a drive's ':' kept when `keepColon`), for the index's
// links and SARIF's artifact locations alike.
std::string UriPath(const std::string& path, bool keepColon);

// What was checked when a folder could be read two ways; empty for none.
std::string TargetsNoteText(const RunTargets& plan);

// A character's verdict (its key: "ok", "problems", "cannot be checked" or,
// for --fix and --add, "not fixed"), from the same exit code the character
// gives the run.
CharacterVerdict VerdictOf(const CharacterReport& report);
struct VerdictCount {
  int ok = 0, problems = 0, unchecked = 0, notFixed = 0;
};
// Each character once, by its verdict: every summary adds these up.
VerdictCount CountVerdicts(const Run& run);

// Problems as a person reads them: a run of follow-on problems is one entry
// after its root cause ("36 palette lines outside a files section, because
// ..."). Each entry starts with "line N " when it has a line.
std::vector<std::string> SummarisedProblems(const CharacterReport& report);

// "image: ...": the character's image, and whether the sheets draw it.
std::string ImageLine(const CharacterReport& report);

// Text: the full report of one character, or one line per character and a
// summary.
void PrintCharacter(const CharacterReport& report, bool problemsOnly);
// Every problem of a report, one a line, as path:line: code message.
void PrintProblemLines(const CharacterReport& report);
void PrintRoster(const Run& run);
// --fix and --add: what became of one character, each in one of these.
FixOutcome OutcomeOf(const CharacterReport& report);
// What was mended (or would be, with the diff), the files written, and what
// is left for the author; and the run's summary, each character counted once.
void PrintFix(const CharacterReport& report);
void PrintFixSummary(const Run& run, bool dryRun);

// JSON, schema "palring-inspect" version 6 (the guide shows an example).
constexpr int JsonSchemaVersion = 6;
void PrintJson(const Run& run);

// For CI: one workflow annotation per problem (::error file=...,line=...,
// title=CODE::MESSAGE), and a SARIF 2.1.0 log whose certain fixes are
// byte replacements of the definition.
void PrintGithub(const Run& run);
void PrintSarif(const Run& run);

// The problems silenced on purpose over the run, and the run's (unsilenced)
// problems by code, most first: every summary says them the same.
int SilencedCount(const Run& run);
std::vector<std::pair<std::string, int>> ProblemsByCode(const Run& run);

// Pictures of one character into `folder` (made with its parents): a picture
// of each page of the ring as the game paints it and a sheet of every
// palette it lists. The step before the views: each file written goes into
// `written`; false as soon as one cannot be written.
bool WritePictures(const std::wstring& folder, const CharacterReport& report, std::vector<std::string>* written);
// The roster's index.html in `folder`, linking each character's pictures in
// `folder`\<its pictures folder>.
bool WriteIndex(const std::wstring& folder, const Run& run);
// The sheet of the character's image in every palette, written beside the
// others when the image can be drawn.
constexpr const char CharacterSheetName[] = "character.png";
// The page pictures WritePictures writes for a report (file names).
std::vector<std::string> PagePictureNames(const CharacterReport& report);
