// The reports as text: what a person reads in a console or a log file.
#include <cstdio>
#include <algorithm>
#include <map>

#include "tools/inspect/views.h"
#include "tools/inspect/fact_words.h"
#include "tools/inspect/problem_table.h"
#include "tools/inspect/wording.h"

namespace {

// Characters of UTF-8 text, for columns.
size_t Cells(const std::string& text) {
  size_t cells = 0;
  // A UTF-8 character has exactly one byte that is not of the form 10xxxxxx, so counting those
  // bytes counts characters: an accented letter stored as C3 A9 is two bytes and one cell.
  for (const char letter : text) cells += (static_cast<unsigned char>(letter) & 0xC0) != 0x80 ? 1 : 0;
  return cells;
}

// The width of the listing's text in PrintCharacter: Fitted pads or cuts each line to it, which
// lines up the readings that follow.
constexpr size_t ListingColumn = 40;

// Exactly `width` characters: a shorter name padded, a longer one keeping
// its start and end.
std::string Fitted(const std::string& name, size_t width) {
  // A name that fills the width exactly gets zero spaces. The comparison is in characters, since a
  // name with letters beyond ASCII has more bytes than it takes columns.
  if (Cells(name) <= width) return name + std::string(width - Cells(name), ' ');
  // Cut on character boundaries.
  std::vector<size_t> starts;
  // Entry k of starts is the byte where character k begins, so the cut can count characters and
  // still give substr byte offsets.
  for (size_t i = 0; i < name.size(); ++i) {
    if ((static_cast<unsigned char>(name[i]) & 0xC0) != 0x80) starts.push_back(i);
  }
  // The dots take three characters and the tail gets the odd one: a width of 40 is 18 + 3 + 19.
  // The width must be at least 4, or the tail is empty and its start lies past the end of starts;
  // the callers here pass 8 to 40. The name is longer than the width at this point, so both
  // offsets exist.
  const size_t head = (width - 3) / 2, tail = width - 3 - head;
  return name.substr(0, starts[head]) + "..." + name.substr(starts[starts.size() - tail]);
}

// "1 change", "2 changes".
std::string Counted(size_t count, const char* thing) {
  return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

constexpr size_t MaxNameColumn = 40;
constexpr size_t MaxProblemsOnALine = 6;
// Lines named in one entry of a roster's line before "and N more".
constexpr int MaxLinesNamed = 6;
// More problems of one kind than this on a roster's line are one entry.
constexpr int GroupedFrom = 6;

// A line of 0 or less means that the problem belongs to no line, and the message then stands
// without a number.
std::string Located(const Problem& problem) {
  return (problem.line > 0 ? "line " + std::to_string(problem.line) + " " : std::string()) + ProblemMessage(problem);
}

// "path:line: code" as compilers print it, so that an editor can jump there.
std::string Where(const CharacterReport& report, const Problem& problem) {
  return report.definition + ":" + (problem.line > 0 ? std::to_string(problem.line) + ":" : "") + " " +
         CodeOf(problem.kind);
}

}  // namespace

std::string ImageLine(const CharacterReport& report) {
  const CharacterImage& image = report.image;
  if (image.state == ImageState::None) {
    return std::string("image: none (a sprite saved as ") + DefaultImageNames[0] +
           " beside the definition file, or named with --image, is drawn in every palette)";
  }
  // Size and palette kind are told of a drawn image only; a state other than Drawn gives its
  // reason in their place.
  if (image.state != ImageState::Drawn) return "image: " + image.file + " is not drawn: " + ImageReason(image);
  return "image: " + image.file + " (" + std::to_string(image.width) + " x " + std::to_string(image.height) + ", " +
         PaletteKindKey(image.kind) +
         "), drawn in every palette in " + CharacterSheetName + " with --png";
}

CharacterVerdict VerdictOf(const CharacterReport& report) {
  // The order of the tests decides. A report that was not checked is CannotBeChecked unless its
  // code is ExitProblems; with that code it goes on and ends as Problems or NotFixed. The refusal
  // is tested before ExitClean, so a refused fix is NotFixed even where the code is clean.
  if (report.code == ExitUnreadable || (!report.checked && report.code != ExitProblems)) {
    return CharacterVerdict::CannotBeChecked;
  }
  if (report.fix.Refused()) return CharacterVerdict::NotFixed;
  return report.code == ExitClean ? CharacterVerdict::Ok : CharacterVerdict::Problems;
}

VerdictCount CountVerdicts(const Run& run) {
  // VerdictOf gives one verdict per report, so the four counters add up to the number of
  // characters.
  VerdictCount count;
  for (const CharacterReport& report : run.characters) {
    switch (VerdictOf(report)) {
      case CharacterVerdict::Ok: ++count.ok; break;
      case CharacterVerdict::Problems: ++count.problems; break;
      case CharacterVerdict::NotFixed: ++count.notFixed; break;
      case CharacterVerdict::CannotBeChecked: ++count.unchecked; break;
    }
  }
  return count;
}

std::vector<std::string> SummarisedProblems(const CharacterReport& report) {
  // How each kind folds is its row's (problem_table.h); this words the folds.
  std::map<ProblemKind, int> count, fixed;
  // The counting needs a pass of its own: the first problem of a folded kind states the total
  // before the others are reached.
  for (const Problem& problem : report.problems) {
    ++count[problem.kind];
    if (problem.fix.certain) ++fixed[problem.kind];
  }
  std::vector<std::string> out;
  // Kinds whose folded entry is out already; later problems that belong in that entry are skipped.
  std::map<ProblemKind, bool> said;
  // Joins the line numbers of one kind's problems, up to the given limit, and tells how many it
  // named, from which the caller works out "and N more". With onlyFixed, problems without a
  // certain fix are passed over.
  const auto lines = [&](ProblemKind code, bool onlyFixed, int most) {
    std::string listed;
    int named = 0;
    for (const Problem& other : report.problems) {
      if (other.kind != code || (onlyFixed && !other.fix.certain) || named == most) continue;
      listed += (listed.empty() ? "" : ", ") + std::to_string(other.line);
      ++named;
    }
    return std::make_pair(listed, named);
  };
  for (const Problem& problem : report.problems) {
    const ProblemKind code = problem.kind;
    const ProblemRow& row = RowOf(code);
    // A problem's cause is an index into report.problems, negative when it follows from nothing
    // else.
    const std::string because =
        problem.cause >= 0 ? ", because " + Because(report.problems[size_t(problem.cause)]) : "";
    // This fold is settled before causes are looked at: the certain fixes of the kind share one
    // entry, and each problem that is left gets its own with the reason.
    if (row.fold == RosterFold::FixedTogether) {
      if (problem.fix.certain) {
        // The ones --fix mends, counted in one entry (each one's command is
        // in the character's own report).
        if (said[code]) continue;
        said[code] = true;
        const int n = fixed[code];
        const auto named = lines(code, true, static_cast<int>(MaxLinesNamed));
        // Nine certain fixes with six lines named end in "and 3 more"; six or fewer have no such
        // tail. The total is at least 1, since the problem at hand is one of them.
        const std::string more = n > named.second ? " and " + std::to_string(n - named.second) + " more" : "";
        out.push_back(std::to_string(n) + " " + (n == 1 ? row.foldOne : row.foldMany) + " (line" +
                      (n == 1 ? " " : "s ") + named.first + more + "; palring-inspect --fix " + row.fixVerb +
                      (n == 1 ? " it)" : " them)"));
      } else {
        // One it leaves: why, here; the way out is in the character's own report.
        out.push_back("line " + std::to_string(problem.line) + " " + Key(problem.entry.number) + " " +
                      EntryReason(problem.entry) +
                      (problem.fix.why.empty() ? "" : " (--fix leaves it: " + problem.fix.why + ")"));
      }
      continue;
    }
    // A kind that occurs once does not fold and is told in full by one of the branches below.
    const bool folds = row.fold != RosterFold::Each && count[code] > 1;
    // This comes before the test for a cause, so a run of follow-on problems becomes one entry
    // that still tells its cause, taken from the first of the run. The folds after that test are
    // reached only by problems without a cause.
    if (folds && row.fold == RosterFold::CountFirstLine) {
      if (said[code]) continue;
      said[code] = true;
      out.push_back(std::to_string(count[code]) + " " + row.foldMany + because + " (first: line " +
                    std::to_string(problem.line) + ")");
      continue;
    }
    if (problem.cause >= 0) {
      out.push_back(Located(problem) + because);
      continue;
    }
    if (folds) {
      if (said[code]) continue;
      said[code] = true;
      // Every line is named here, since the limit passed is the count itself; the remaining fold
      // quotes its first problem whole instead.
      if (row.fold == RosterFold::CountLines) {
        out.push_back(std::to_string(count[code]) + " " + row.foldMany + " (lines " +
                      lines(code, false, count[code]).first + ")");
      } else {
        out.push_back(std::to_string(count[code]) + " " + row.foldMany + ", the first: " + Located(problem));
      }
      continue;
    }
    if (count[code] < 0) continue;  // said with the first of its kind
    // Six problems of a kind already make one entry; five are listed one by one.
    if (count[code] >= GroupedFrom) {
      // Many of one kind: one entry with the kind's sentence.
      out.push_back(std::to_string(count[code]) + " lines (first: line " + std::to_string(problem.line) +
                    "): " + RowOf(code).meaning);
      // A negative count marks the kind as said, and the test above then drops its later problems.
      // A kind that folds has left the loop body before this point when it occurs six times, so no
      // fold reads the mark as a count.
      count[code] = -1;
      continue;
    }
    out.push_back(Located(problem));
  }
  return out;
}

void PrintCharacter(const CharacterReport& report, bool problemsOnly) {
  // With problemsOnly the file name, notes, listing, ring and totals are dropped; the problem
  // lines and the silenced ones are printed either way.
  if (!problemsOnly) {
    std::printf("definition file: %s\n", report.definition.c_str());
    for (const std::string& note : ReportNotes(report)) std::printf("%s\n", note.c_str());
    // A report that was not checked gets no listing, ring or image line; its notes and problems
    // have to explain it.
    if (report.checked) {
      std::printf("\n");
      for (const ListedLine& listed : report.listing) {
        // Padded to a column by characters, not bytes; a longer line (a
        // comment after its value) is cut, so every verdict starts there.
        std::printf("line %4d  %s %s\n", listed.line, Fitted(listed.text, ListingColumn).c_str(),
                    GameReading(report, listed).c_str());
      }
      std::printf("\n");
      for (const std::string& ringLine : RingLines(report)) std::printf("%s\n", ringLine.c_str());
      std::printf("%s\n", ImageLine(report).c_str());
    }
    std::printf("\n");
    const std::string silenced = report.silenced.empty() ? "" : "; " + std::to_string(report.silenced.size()) + " silenced";
    if (report.problems.empty()) {
      std::printf("problems: none; every palette that is listed loads%s\n", silenced.c_str());
    } else {
      std::printf("problems: %zu%s\n", report.problems.size(), silenced.c_str());
    }
  }
  PrintProblemLines(report);
  // Silenced problems stay visible after the others, each with the way it was silenced, and the
  // total above counts them apart.
  for (const SilencedProblem& silenced : report.silenced) {
    std::printf("silenced %s %s (%s)\n", Where(report, silenced.problem).c_str(),
                ProblemMessage(silenced.problem).c_str(),
                silenced.by == Silence::OnItsLine ? "on its line" : "by --ignore");
  }
}

std::string TargetsNoteText(const RunTargets& plan) {
  std::string others;
  // Joined before the switch because two of the notes quote the names; the note about no character
  // folders needs just the folder.
  for (const std::string& name : plan.others) others += (others.empty() ? "" : ", ") + name;
  switch (plan.note) {
    case TargetsNote::None: return "";
    case TargetsNote::OwnDefinitionsLeft:
      return "note: " + plan.folder + " also holds " + others +
             " of its own, not checked here; to check it, name the folder without --roster";
    case TargetsNote::NoCharacterFolders: return "no character folders (folders with a .def file) in " + plan.folder;
    case TargetsNote::CharacterFoldersLeft:
      return "note: " + plan.folder + " also holds " + std::to_string(plan.others.size()) + " character folders (" +
             others + "), not checked here; to check them as a roster: palring-inspect --roster " + plan.folder;
  }
  return "";
}

int SilencedCount(const Run& run) {
  int count = 0;
  for (const CharacterReport& report : run.characters) count += static_cast<int>(report.silenced.size());
  return count;
}

std::vector<std::pair<std::string, int>> ProblemsByCode(const Run& run) {
  std::map<std::string, int> counted;
  for (const CharacterReport& report : run.characters) {
    for (const Problem& problem : report.problems) ++counted[CodeOf(problem.kind)];
  }
  std::vector<std::pair<std::string, int>> byCode(counted.begin(), counted.end());
  // The map hands over the codes in sorted order, and a stable sort keeps that order among equal
  // counts: A 2, B 2, C 5 becomes C 5, A 2, B 2. The result thus does not depend on the order of
  // the characters.
  std::stable_sort(byCode.begin(), byCode.end(),
                   [](const std::pair<std::string, int>& left, const std::pair<std::string, int>& right) {
                     return left.second > right.second;
                   });
  return byCode;
}

void PrintProblemLines(const CharacterReport& report) {
  // As a compiler prints them, so that an editor can jump to the line; a
  // follow-on problem says what it follows from.
  for (const Problem& problem : report.problems) {
    const std::string because =
        problem.cause >= 0 ? " (because " + Because(report.problems[size_t(problem.cause)]) + ")" : "";
    std::printf("%s %s%s\n", Where(report, problem).c_str(), ProblemMessage(problem).c_str(), because.c_str());
  }
}

void PrintRoster(const Run& run) {
  // The column is as wide as the longest name, within 8 and 40: names of 5 and 12 characters give
  // 12, while one of 50 gives 40 and is cut by Fitted. Names that are skipped below count too.
  size_t width = 8;
  for (const CharacterReport& report : run.characters) width = std::max(width, Cells(report.name));
  width = std::min(width, MaxNameColumn);
  for (const CharacterReport& report : run.characters) {
    const CharacterVerdict verdictOf = VerdictOf(report);
    // Only the Ok verdict is hidden, so a character that cannot be checked still shows.
    if (run.problemsOnly && verdictOf == CharacterVerdict::Ok) continue;
    const std::string verdict = KeyOf(verdictOf);
    const std::string name = Fitted(report.name, width);
    // Without a check no palette or page counts are printed; all the messages are joined in their
    // place, neither folded nor limited.
    if (!report.checked) {
      std::string why;
      for (const Problem& problem : report.problems) why += (why.empty() ? "" : "; ") + ProblemMessage(problem);
      std::printf("%s  %s: %s\n", name.c_str(), verdict.c_str(), why.c_str());
      continue;
    }
    std::printf("%s  palettes %2d  pages %d  ", name.c_str(), report.loaded, report.library.pageCount);
    if (report.problems.empty()) {
      // Both formats are passed the count; the one without a conversion ignores it, as printf
      // allows for surplus arguments.
      std::printf(report.silenced.empty() ? "ok\n" : "ok (%zu silenced)\n", report.silenced.size());
      continue;
    }
    const std::vector<std::string> items = SummarisedProblems(report);
    std::string line;
    // --problems is asked for the whole list: every entry, then every
    // problem as path:line: code message below the character's line.
    const size_t shown = run.problemsOnly ? items.size() : std::min(items.size(), MaxProblemsOnALine);
    for (size_t i = 0; i < shown; ++i) line += (i ? "; " : "") + items[i];
    if (items.size() > shown) {
      line += "; and " + std::to_string(items.size() - shown) + " more (--problems lists them all)";
    }
    if (report.junk > 0) line += "; " + std::to_string(report.junk) + " in junk colours";
    if (!report.silenced.empty()) line += "; " + std::to_string(report.silenced.size()) + " silenced";
    std::printf("problems: %s\n", line.c_str());
    if (run.problemsOnly) PrintProblemLines(report);
  }
  // These totals cover the whole run, characters hidden by problemsOnly included.
  const VerdictCount count = CountVerdicts(run);
  const int silenced = SilencedCount(run);
  // The strings behind c_str are temporaries that live until the whole call has ended, the one
  // inside the conditional included.
  std::printf("\n%s: %d ok, %d with problems, %d cannot be checked%s\n",
              Counted(run.characters.size(), "character").c_str(), count.ok, count.problems, count.unchecked,
              silenced > 0 ? ("; " + Counted(silenced, "problem") + " silenced").c_str() : "");
  std::string byCode;
  for (const auto& code : ProblemsByCode(run)) {
    byCode += (byCode.empty() ? "" : ", ") + code.first + " " + std::to_string(code.second);
  }
  if (!byCode.empty()) std::printf("problems by code: %s\n", byCode.c_str());
  if (!run.plan.skipped.empty()) {
    std::string names;
    for (const std::string& skipped : run.plan.skipped) names += (names.empty() ? "" : ", ") + skipped;
    std::printf("skipped %s without a definition file: %s\n", Counted(run.plan.skipped.size(), "folder").c_str(),
                names.c_str());
  }
}

FixOutcome OutcomeOf(const CharacterReport& report) {
  // The refusal comes first because a refused fix can still carry a plan with changes, which would
  // read as Fixed below. After that two questions decide: does the plan change something, and does
  // it leave problems.
  if (report.fix.Refused()) return FixOutcome::NotFixed;
  if (report.fix.plan.Changes())
    return report.fix.plan.left.empty() ? FixOutcome::Fixed : FixOutcome::FixedWithProblemsLeft;
  return report.fix.plan.left.empty() ? FixOutcome::NothingToFix : FixOutcome::NothingItCanMend;
}

void PrintFix(const CharacterReport& report) {
  const CharacterFix& fix = report.fix;
  const MendPlan& plan = fix.plan;
  switch (OutcomeOf(report)) {
    case FixOutcome::NotFixed:
      std::printf("not fixed: %s: %s\n", report.definition.c_str(), RefusalWords(report).c_str());
      // After NotWritten and Changed the plan is still printed, as what would have been changed;
      // for other refusals the reason is all there is.
      if (fix.refusal != FixRefusal::NotWritten && fix.refusal != FixRefusal::Changed) return;
      break;
    case FixOutcome::NothingToFix: std::printf("nothing to fix: %s (no problems)\n", report.definition.c_str()); break;
    case FixOutcome::NothingItCanMend:
      std::printf("nothing --fix can mend: %s (what is left needs you)\n", report.definition.c_str());
      break;
    case FixOutcome::Fixed:
    case FixOutcome::FixedWithProblemsLeft:
      // Only a real write names a backup; a dry run says instead that nothing was written.
      if (fix.dryRun) {
        std::printf("would fix: %s (%s; nothing written)\n", report.definition.c_str(),
                    Counted(plan.changes.size(), "change").c_str());
      } else {
        std::printf("fixed: %s (%s; the old file is %s)\n", report.definition.c_str(),
                    Counted(plan.changes.size(), "change").c_str(), fix.backup.c_str());
      }
      break;
  }
  if (plan.Changes()) {
    // A refused write made none of them: they are said as what it would
    // have done, never as done.
    const bool refused = fix.Refused();
    if (refused) std::printf("  nothing written; what it would have changed:\n");
    for (const MendChange& change : plan.changes) std::printf("  %s%s\n", refused ? "  " : "", MendWords(change).c_str());
    for (const MendFile& file : plan.files) {
      // A file that is there already is not written, so it gets no line.
      if (file.exists) continue;
      std::printf("  %s %s\n", fix.written ? "wrote" : "would write", MendFileWords(file).c_str());
    }
    // The diff goes through "%s" because text from a definition may hold a percent sign, which
    // printf would read as a conversion in a format.
    if (fix.dryRun) std::printf("%s", fix.diff.c_str());
  }
  // The names not added, the files that are no palettes and the problems left are told even when
  // the plan changes nothing.
  if (!plan.notAdded.empty()) {
    std::string names;
    for (const std::string& name : plan.notAdded) names += (names.empty() ? "" : ", ") + name;
    std::printf("  not added (pal96 is the last palette): %s\n", names.c_str());
  }
  if (!plan.notPalettes.empty()) {
    std::string names;
    for (const std::string& name : plan.notPalettes) names += (names.empty() ? "" : ", ") + name;
    std::printf("  not palettes, left out: %s\n", names.c_str());
  }
  if (plan.left.empty()) return;
  std::printf("  left for you (%zu):\n", plan.left.size());
  for (const Problem& problem : plan.left)
    std::printf("  %s %s\n", Where(report, problem).c_str(), ProblemMessage(problem).c_str());
}

void PrintFixSummary(const Run& run, bool dryRun) {
  // One counter per FixOutcome, indexed by its numeric value, so each value must lie below 5. A
  // new outcome needs a longer array and a row in parts, or the summary leaves it out.
  int count[5] = {};
  for (const CharacterReport& report : run.characters) ++count[static_cast<int>(OutcomeOf(report))];
  const std::string fixed = dryRun ? "would be fixed" : "fixed";
  const std::pair<FixOutcome, std::string> parts[] = {
      {FixOutcome::Fixed, fixed},
      {FixOutcome::FixedWithProblemsLeft, fixed + " with problems left for you"},
      {FixOutcome::NothingToFix, "with nothing to fix"},
      {FixOutcome::NothingItCanMend, "with problems --fix cannot mend"},
      {FixOutcome::NotFixed, "not fixed"},
  };
  std::string line;
  for (const auto& part : parts) {
    const int inPart = count[static_cast<int>(part.first)];
    // Outcomes that no character had are dropped, as in "3 characters: 2 fixed, 1 not fixed". The
    // colon comes with the first part said, so a run without characters ends after "0 characters".
    if (inPart > 0) line += (line.empty() ? ": " : ", ") + std::to_string(inPart) + " " + part.second;
  }
  std::printf("\n%s%s\n", Counted(run.characters.size(), "character").c_str(), line.c_str());
}
