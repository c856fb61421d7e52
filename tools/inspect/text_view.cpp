// The reports as text: what a person reads in a console or a log file.
#include <cstdio>
#include <map>

#include "tools/inspect/problems.h"
#include "tools/inspect/views.h"
#include "tools/inspect/wording.h"

namespace {

// Characters of UTF-8 text, for columns.
size_t Cells(const std::string& text) {
  size_t n = 0;
  for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

// At most `width` characters: a longer name keeps its start and end.
std::string Fitted(const std::string& name, size_t width) {
  if (Cells(name) <= width) return name + std::string(width - Cells(name), ' ');
  // Cut on character boundaries.
  std::vector<size_t> starts;
  for (size_t i = 0; i < name.size(); ++i) {
    if ((static_cast<unsigned char>(name[i]) & 0xC0) != 0x80) starts.push_back(i);
  }
  const size_t head = (width - 3) / 2, tail = width - 3 - head;
  return name.substr(0, starts[head]) + "..." + name.substr(starts[starts.size() - tail]);
}

constexpr size_t MaxNameColumn = 40;
constexpr size_t MaxProblemsOnALine = 6;
// Lines named in one entry of a roster's line before "and N more".
constexpr int MaxLinesNamed = 6;
// More problems of one kind than this on a roster's line are one entry.
constexpr int GroupedFrom = 6;

std::string Located(const CharacterReport& r, const Problem& p) {
  return (p.line > 0 ? "line " + std::to_string(p.line) + " " : std::string()) + ProblemMessage(r, p);
}

}  // namespace

std::string ImageLine(const CharacterReport& r) {
  const CharacterImage& i = r.image;
  if (i.state.empty()) {
    return std::string("image: none (a sprite saved as ") + DefaultImageNames[0] +
           " beside the definition file, or named with --image, is drawn in every palette)";
  }
  if (i.state != "drawn") return "image: " + i.file + " is not drawn: " + ImageReason(i);
  return "image: " + i.file + " (" + std::to_string(i.width) + " x " + std::to_string(i.height) + ", " + i.format +
         "), drawn in every palette in " + CharacterSheetName + " with --png";
}

const char* Verdict(const CharacterReport& r) {
  if (r.code == ExitUnreadable || (!r.checked && r.code != ExitProblems)) return "cannot be checked";
  return r.problems.empty() ? "ok" : "problems";
}

std::vector<std::string> SummarisedProblems(const CharacterReport& r) {
  std::map<std::string, int> count;
  for (const Problem& p : r.problems) ++count[p.code];
  std::vector<std::string> out;
  bool outsideSaid = false, nearMissSaid = false, formatsSaid = false;
  for (const Problem& p : r.problems) {
    const std::string code = p.code;
    // Each one's command is in the character's own report: here, how many
    // files --fix would convert.
    if (code == ProblemCode::WrongFormat) {
      if (formatsSaid) continue;
      formatsSaid = true;
      const int n = count[code];
      std::string lines;
      int listed = 0;
      for (const Problem& q : r.problems) {
        if (q.code != std::string(ProblemCode::WrongFormat) || listed == MaxLinesNamed) continue;
        lines += (lines.empty() ? "" : ", ") + std::to_string(q.line);
        ++listed;
      }
      if (n > listed) lines += " and " + std::to_string(n - listed) + " more";
      out.push_back(std::to_string(n) + (n == 1 ? " palette file" : " palette files") +
                    " in another format (line" + (n == 1 ? " " : "s ") + lines + "; palring-inspect --fix converts " +
                    (n == 1 ? "it)" : "them)"));
      continue;
    }
    const std::string because = p.cause >= 0 ? ", because " + Because(r.problems[size_t(p.cause)]) : "";
    if (code == ProblemCode::OutsideFiles && count[code] > 1) {
      if (outsideSaid) continue;
      outsideSaid = true;
      out.push_back(std::to_string(count[code]) + " palette lines outside a files section" + because + " (first: line " +
                    std::to_string(p.line) + ")");
      continue;
    }
    if (p.cause >= 0) {
      out.push_back(Located(r, p) + because);
      continue;
    }
    if (code == ProblemCode::HeaderNearMiss && count[code] > 1) {
      if (nearMissSaid) continue;
      nearMissSaid = true;
      out.push_back(std::to_string(count[code]) + " palette lines never read, the first: " + Located(r, p));
      continue;
    }
    if (count[code] < 0) continue;  // said with the first of its kind
    if (count[code] >= GroupedFrom) {
      // Many of one kind: one entry with the kind's sentence.
      for (const ProblemKind* k = ProblemKinds; k < ProblemKinds + ProblemKindCount; ++k) {
        if (code == k->code) out.push_back(std::to_string(count[code]) + " lines (first: line " + std::to_string(p.line) +
                                           "): " + k->meaning);
      }
      count[code] = -1;
      continue;
    }
    out.push_back(Located(r, p));
  }
  return out;
}

void PrintCharacter(const CharacterReport& r, bool problemsOnly) {
  if (!problemsOnly) {
    std::printf("definition file: %s\n", r.definition.c_str());
    for (const std::string& n : ReportNotes(r)) std::printf("%s\n", n.c_str());
    if (r.checked) {
      std::printf("\n");
      for (const ListedLine& l : r.listing) {
        // Padded to a column by characters, not bytes.
        const size_t cells = Cells(l.text);
        std::printf("line %4d  %s%s %s\n", l.line, l.text.c_str(), std::string(cells < 40 ? 40 - cells : 0, ' ').c_str(),
                    LineVerdict(r, l).c_str());
      }
      std::printf("\n");
      for (const std::string& c : RingLines(r)) std::printf("%s\n", c.c_str());
      std::printf("%s\n", ImageLine(r).c_str());
    }
    std::printf("\n");
    if (r.problems.empty()) {
      std::printf("problems: none; every palette that is listed loads\n");
      return;
    }
    std::printf("problems: %zu\n", r.problems.size());
  }
  PrintProblemLines(r);
}

void PrintProblemLines(const CharacterReport& r) {
  // As a compiler prints them, so that an editor can jump to the line; a
  // follow-on problem says what it follows from.
  for (const Problem& p : r.problems) {
    const std::string because = p.cause >= 0 ? " (because " + Because(r.problems[size_t(p.cause)]) + ")" : "";
    const std::string message = ProblemMessage(r, p);
    if (p.line > 0) {
      std::printf("%s:%d: %s %s%s\n", r.definition.c_str(), p.line, p.code, message.c_str(), because.c_str());
    } else {
      std::printf("%s: %s %s%s\n", r.definition.c_str(), p.code, message.c_str(), because.c_str());
    }
  }
}

void PrintRoster(const Run& run) {
  size_t width = 8;
  for (const CharacterReport& r : run.characters) width = std::max(width, Cells(r.name));
  width = std::min(width, MaxNameColumn);
  int ok = 0, problems = 0, unchecked = 0;
  for (const CharacterReport& r : run.characters) {
    const std::string verdict = Verdict(r);
    ++(verdict == "ok" ? ok : verdict == "problems" ? problems : unchecked);
    if (run.problemsOnly && verdict == "ok") continue;
    const std::string name = Fitted(r.name, width);
    if (!r.checked) {
      std::string why;
      for (const Problem& p : r.problems) why += (why.empty() ? "" : "; ") + ProblemMessage(r, p);
      std::printf("%s  %s: %s\n", name.c_str(), verdict.c_str(), why.c_str());
      continue;
    }
    std::printf("%s  palettes %2d  pages %d  ", name.c_str(), r.loaded, r.library.pageCount);
    if (r.problems.empty()) {
      std::printf("ok\n");
      continue;
    }
    const std::vector<std::string> items = SummarisedProblems(r);
    std::string line;
    // --problems is asked for the whole list: every entry, then every
    // problem as path:line: code message below the character's line.
    const size_t shown = run.problemsOnly ? items.size() : std::min(items.size(), MaxProblemsOnALine);
    for (size_t i = 0; i < shown; ++i) line += (i ? "; " : "") + items[i];
    if (items.size() > shown) {
      line += "; and " + std::to_string(items.size() - shown) + " more (--problems lists them all)";
    }
    if (r.junk > 0) line += "; " + std::to_string(r.junk) + " in junk colours";
    std::printf("problems: %s\n", line.c_str());
    if (run.problemsOnly) PrintProblemLines(r);
  }
  std::printf("\n%zu characters: %d ok, %d with problems, %d cannot be checked\n", run.characters.size(), ok, problems,
              unchecked);
  if (!run.plan.skipped.empty()) {
    std::string names;
    for (const std::string& s : run.plan.skipped) names += (names.empty() ? "" : ", ") + s;
    std::printf("skipped %zu folders without a definition file: %s\n", run.plan.skipped.size(), names.c_str());
  }
}

void PrintFix(const CharacterReport& r) {
  const CharacterFix& f = r.fix;
  const MendPlan& plan = f.plan;
  if (f.refused) {
    std::printf("not fixed: %s: %s\n", r.definition.c_str(), FixRefusal(f).c_str());
    if (f.refusal != "not-written" && f.refusal != "changed") return;
  } else if (!plan.Changes()) {
    std::printf("nothing to fix: %s%s\n", r.definition.c_str(),
                plan.left.empty() ? " (no problems)" : " (what is left needs you)");
  } else if (f.dryRun) {
    std::printf("would fix: %s (%zu changes; nothing written)\n", r.definition.c_str(), plan.changes.size());
  } else {
    std::printf("fixed: %s (%zu changes; the old file is %s)\n", r.definition.c_str(), plan.changes.size(),
                f.backup.c_str());
  }
  if (plan.Changes()) {
    for (const MendChange& c : plan.changes) std::printf("  %s\n", MendWords(c).c_str());
    for (const MendFile& file : plan.files) {
      if (file.exists) continue;
      std::printf("  %s %s\n", f.written ? "wrote" : "would write", MendFileWords(file).c_str());
    }
    if (f.dryRun) std::printf("%s", f.diff.c_str());
  }
  if (!plan.notAdded.empty()) {
    std::string names;
    for (const std::string& n : plan.notAdded) names += (names.empty() ? "" : ", ") + n;
    std::printf("  not added (pal96 is the last palette): %s\n", names.c_str());
  }
  if (!plan.notPalettes.empty()) {
    std::string names;
    for (const std::string& n : plan.notPalettes) names += (names.empty() ? "" : ", ") + n;
    std::printf("  not palettes, left out: %s\n", names.c_str());
  }
  if (plan.left.empty()) return;
  std::printf("  left for you (%zu):\n", plan.left.size());
  for (const MendLeft& l : plan.left) {
    std::string message;
    const CharacterReport& words = f.mended ? *f.mended : r;
    for (const Problem& p : words.problems) {
      if (p.line == l.line && p.code == std::string(l.code)) message = ProblemMessage(words, p);
    }
    const std::string where = r.definition + ":" + (l.line > 0 ? std::to_string(l.line) + ":" : "");
    std::printf("  %s %s%s\n", where.c_str(), l.code, (message.empty() ? "" : " " + message).c_str());
    if (!l.why.empty()) std::printf("      not fixed: %s\n", l.why.c_str());
  }
}
