// The mends of one definition: check, apply the certain fixes the problems
// carry (a whole-text one, UTF-16 or marked UTF-8 into the code page, alone
// in its pass), check again, until no fix is left; what is left is the
// last check's problems. A mend that uncovers another (a header fixed
// brings its lines into the files section) is made by the next pass.
// Nothing is written here, and no line is read again: every edit is a span
// the checks found.
#include "tools/inspect/mend.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "palettes/palettes.h"
#include "tools/inspect/checks.h"
#include "tools/inspect/system.h"
#include "tools/words/words.h"

namespace {

// Far more passes than any file needs (encoding, then lines, then what they
// uncover): a guard, never the way out.
constexpr int MaxPasses = 8;

struct Pass {
  std::unique_ptr<CheckContext> context{new CheckContext()};
  CharacterReport report;
};

void CheckText(const std::vector<uint8_t>& text, const MendInput& input, FilesRead* read,
               const std::vector<MendFile>& files, Pass* pass) {
  CheckContext& context = *pass->context;
  context.read = read;
  ReadDefinitionText(text, &context.definition);
  context.definition.base = input.base;
  context.definition.shownBase = input.shownBase;
  context.planned = files;
  pass->report.checked = true;
  pass->report.ignored = input.ignored;
  CheckDefinition(context, nullptr, nullptr, &pass->report);
}

// Whether two edits touch the same bytes; an insertion (no bytes
// replaced) counts as the byte it goes before, so two at one place clash.
bool Overlap(const ProblemFix& left, const ProblemFix& right) {
  const uint32_t leftEnd = left.offset + (left.length == 0 ? 1 : left.length);
  const uint32_t rightEnd = right.offset + (right.length == 0 ? 1 : right.length);
  return left.offset < rightEnd && right.offset < leftEnd;
}

// The certain edits a pass's problems carry, each once (the lines under
// one header all carry its fix), none overlapping one taken before it; a
// converted palette joins the files to write, unless another conversion
// of the pass makes that file from other colours (the next pass says why).
bool WholeText(MendKind kind) {
  return kind == MendKind::Utf16ToCodePage || kind == MendKind::Utf8ToCodePage || kind == MendKind::ByteOrderMark;
}

std::vector<ProblemFix> TakeFixes(const CharacterReport& report, MendPlan& plan) {
  // A whole-text mend goes first and alone: the other edits' spans are of
  // the text as it is saved now, and the next pass finds them again in the
  // converted one.
  for (const Problem& problem : report.problems) {
    if (problem.fix.certain && WholeText(problem.fix.kind)) return {problem.fix};
  }
  std::vector<ProblemFix> taken;
  for (const Problem& problem : report.problems) {
    const ProblemFix& fix = problem.fix;
    if (!fix.certain) continue;
    bool skip = false;
    // The same edit carried by several problems is taken once.
    for (const ProblemFix& edit : taken) skip = skip || Overlap(edit, fix);
    if (skip) continue;
    if (fix.kind == MendKind::Converted) {
      const MendFile* planned = PlannedFile(plan.files, fix.made.path);
      if (planned != nullptr && planned->bytes != fix.made.bytes) continue;
      if (planned == nullptr) plan.files.push_back(fix.made);
    }
    taken.push_back(fix);
  }
  return taken;
}

// The edits into the bytes, and each into the plan's changes with its line
// as it is after them (an added line moves the ones below it).
void Apply(const std::vector<ProblemFix>& edits, const DefinitionFacts& facts, MendPlan& plan,
           std::vector<uint8_t>* text) {
  std::vector<ProblemFix> sorted = edits;
  std::sort(sorted.begin(), sorted.end(),
            [](const ProblemFix& left, const ProblemFix& right) { return left.offset > right.offset; });
  std::string out(text->begin(), text->end());
  for (const ProblemFix& edit : sorted) out.replace(edit.offset, edit.length, edit.text);
  std::vector<MendChange> changes;
  for (const ProblemFix& edit : edits) {
    MendChange change{edit.kind, edit.line, "", ""};
    // A whole-text mend changes how every line is saved: the change names
    // the encoding before and after.
    if (edit.kind == MendKind::Utf16ToCodePage) {
      change.before = "UTF-16", change.after = "8-bit";
    } else if (WholeText(edit.kind)) {
      change.before = "UTF-8 with a byte-order mark";
      change.after = edit.kind == MendKind::ByteOrderMark ? "no mark" : "8-bit";
    } else if (edit.kind == MendKind::FilesHeaderAdded) {
      change.after = "[Files]";
    } else {
      const uint32_t start = facts.lineStarts[edit.line - 1];
      std::string line(reinterpret_cast<const char*>(facts.text.data()) + start, facts.lineLengths[edit.line - 1]);
      change.before = CodePageToUtf8(line);
      line.replace(edit.offset - start, edit.length, edit.text);
      change.after = CodePageToUtf8(line);
    }
    changes.push_back(change);
  }
  // Lines at or below an added header move down by one.
  for (const ProblemFix& edit : edits) {
    if (edit.kind != MendKind::FilesHeaderAdded) continue;
    for (MendChange& change : plan.changes) change.line += change.line >= edit.line ? 1 : 0;
    for (MendChange& change : changes)
      change.line += change.kind != MendKind::FilesHeaderAdded && change.line >= edit.line ? 1 : 0;
  }
  plan.changes.insert(plan.changes.end(), changes.begin(), changes.end());
  text->assign(out.begin(), out.end());
}

MendPlan Mend(const MendInput& input, FilesRead* read, MendPlan plan) {
  std::vector<uint8_t> text = plan.after;
  bool settled = false;
  for (int pass = 0; pass < MaxPasses && !settled; ++pass) {
    Pass checked;
    CheckText(text, input, read, plan.files, &checked);
    CharacterReport& report = checked.report;
    const std::vector<ProblemFix> edits = TakeFixes(report, plan);
    if (edits.empty()) {
      plan.left = std::move(report.problems);
      settled = true;
      break;
    }
    Apply(edits, checked.context->definition, plan, &text);
  }
  if (!settled) {
    Pass checked;
    CheckText(text, input, read, plan.files, &checked);
    plan.left = std::move(checked.report.problems);
  }
  plan.after = text;
  // As an author reads them: down the file (the encoding, line 0, first).
  std::stable_sort(plan.changes.begin(), plan.changes.end(),
                   [](const MendChange& left, const MendChange& right) { return left.line < right.line; });
  return plan;
}

}  // namespace

MendPlan PlanMends(const MendInput& input) {
  FilesRead own;
  MendPlan plan;
  plan.before = input.text;
  plan.after = input.text;
  return Mend(input, input.files != nullptr ? input.files : &own, plan);
}

bool NaturalLess(const std::string& left, const std::string& right) {
  size_t i = 0, j = 0;
  while (i < left.size() && j < right.size()) {
    const bool da = left[i] >= '0' && left[i] <= '9', db = right[j] >= '0' && right[j] <= '9';
    if (da && db) {
      size_t ei = i, ej = j;
      while (ei < left.size() && left[ei] >= '0' && left[ei] <= '9') ++ei;
      while (ej < right.size() && right[ej] >= '0' && right[ej] <= '9') ++ej;
      // Numbers compared by value: leading zeros off, then length, then digits.
      size_t si = i, sj = j;
      while (si + 1 < ei && left[si] == '0') ++si;
      while (sj + 1 < ej && right[sj] == '0') ++sj;
      if (ei - si != ej - sj) return ei - si < ej - sj;
      const int order = left.compare(si, ei - si, right, sj, ej - sj);
      if (order != 0) return order < 0;
      i = ei;
      j = ej;
      continue;
    }
    const char ca = LowerAscii(left[i]);
    const char cb = LowerAscii(right[j]);
    if (ca != cb) return static_cast<unsigned char>(ca) < static_cast<unsigned char>(cb);
    ++i;
    ++j;
  }
  if (left.size() - i != right.size() - j) return left.size() - i < right.size() - j;
  return left < right;  // the same without case and numbers: any fixed order
}

namespace {

// A value as the file it names, for comparing: one separator, no "./"
// steps, no doubled separators.
std::string ListedForm(const std::string& value) {
  std::string form;
  for (size_t i = 0; i < value.size(); ++i) {
    const char letter = value[i] == '/' ? '\\' : value[i];
    const bool stepStart = form.empty() || form.back() == '\\';
    if (letter == '\\' && stepStart && !form.empty()) continue;
    if (letter == '.' && stepStart && i + 1 < value.size() && (value[i + 1] == '/' || value[i + 1] == '\\')) {
      ++i;
      continue;
    }
    form.push_back(letter);
  }
  return form;
}

}  // namespace

MendPlan PlanAdd(const MendInput& input, const std::string& folder, std::vector<std::string> files) {
  FilesRead own;
  FilesRead* read = input.files != nullptr ? input.files : &own;
  MendPlan plan;
  plan.before = input.text;
  std::sort(files.begin(), files.end(), NaturalLess);
  Pass pass;
  CheckText(input.text, input, read, {}, &pass);
  const DefinitionFacts& definition = pass.context->definition;
  // Files some key names already are not added again, however the line
  // spells them (letter case, either separator, "./"), nor a source whose
  // converted .act a line names.
  std::vector<std::string> listed;
  bool slashes = false, backslashes = false;
  for (int k = 0; k < MaxPalettes; ++k) {
    if (definition.winners[k].length == 0) continue;
    const std::string value = CodePageToUtf8(definition.RawValue(k + 1));
    slashes = slashes || value.find('/') != std::string::npos;
    backslashes = backslashes || value.find('\\') != std::string::npos;
    listed.push_back(ListedForm(value));
  }
  // New lines in the file's own separator.
  const char separator = slashes && !backslashes ? '/' : '\\';
  std::string prefix = folder.empty() ? "" : folder + separator;
  std::replace(prefix.begin(), prefix.end(), separator == '/' ? '\\' : '/', separator);
  const auto isListed = [&](const std::string& path) {
    return std::any_of(listed.begin(), listed.end(),
                       [&](const std::string& line) { return SameFileName(line, ListedForm(path)); });
  };
  bool used[MaxPalettes];
  for (int k = 0; k < MaxPalettes; ++k) used[k] = pass.context->firstKeyLine[k] != 0;
  const std::string end = definition.LineEnd();
  std::string lines;
  int32_t next = 13;
  for (const std::string& name : files) {
    const FileFacts& facts = read->Of(input.base + prefix + name);
    const PaletteFileKind kind = RecognisePaletteFile(facts.bytes.data(), facts.bytes.size());
    const bool raw = IsRawPalette(kind);
    if (!facts.opened || facts.folder) {
      plan.notPalettes.push_back(CodePageToUtf8(name) + " (it cannot be opened)");
      continue;
    }
    if (raw && !RawPaletteLoads(kind, facts.size)) {
      plan.notPalettes.push_back(CodePageToUtf8(name) + " (" + std::to_string(facts.size) + " bytes, fewer than 768)");
      continue;
    }
    if (HoldsNoPalette(kind)) {
      plan.notPalettes.push_back(CodePageToUtf8(name) + " (" + PaletteKindName(kind) + ")");
      continue;
    }
    const std::string path = CodePageToUtf8(prefix + name);
    if (isListed(path) || (!raw && isListed(RawName(path)))) continue;
    while (next <= MaxPalettes && used[next - 1]) ++next;
    if (next > MaxPalettes) {
      plan.notAdded.push_back(CodePageToUtf8(name));
      continue;
    }
    used[next - 1] = true;
    // A later file of the same name in another case or format is this one.
    listed.push_back(ListedForm(path));
    lines += "pal" + std::to_string(next) + " = " + prefix + name + end;
    plan.changes.push_back(MendChange{MendKind::Added, 0, "", CodePageToUtf8("pal" + std::to_string(next) + " = " +
                                                                              prefix + name)});
  }
  // Below the last line of the first files section (before the blank lines
  // that end it), or in a files section of their own at the end.
  std::string out(input.text.begin(), input.text.end());
  // A header meant as [Files] is the section: --fix mends it in the same
  // pass, and a second section of the same name would be a second mend.
  int32_t header = 0, last = 0;
  for (const ListedLine& said : pass.report.listing) {
    if (header == 0 && (said.fate == LineFate::OpensFiles || said.fate == LineFate::NotAFilesHeader)) header = said.line;
    else if (header != 0 && (said.fate == LineFate::OpensFiles || said.fate == LineFate::ClosesFiles ||
                             said.fate == LineFate::NotAFilesHeader)) break;
    if (header != 0) last = said.line;
  }
  uint32_t at = static_cast<uint32_t>(out.size());
  if (header != 0) {
    at = last < static_cast<int32_t>(definition.lineStarts.size()) ? definition.lineStarts[last]
                                                                   : static_cast<uint32_t>(out.size());
  } else if (!lines.empty()) {
    lines = "[Files]" + end + lines;
  }
  // The first added line's number, less one (a header of their own first).
  int32_t line = header != 0 ? last : static_cast<int32_t>(definition.lineStarts.size()) + (lines.empty() ? 0 : 1);
  for (MendChange& change : plan.changes) change.line = ++line;
  if (header == 0 && !plan.changes.empty()) {
    const int32_t headerLine = line - static_cast<int32_t>(plan.changes.size());
    plan.changes.insert(plan.changes.begin(), MendChange{MendKind::FilesHeaderAdded, headerLine, "", "[Files]"});
  }
  // A last line without its end gets one before what follows it.
  if (at == out.size() && !out.empty() && out.back() != '\n' && out.back() != '\r' && !lines.empty()) {
    lines = end + lines;
  }
  out.insert(at, lines);
  plan.after.assign(out.begin(), out.end());
  return Mend(input, read, plan);
}
