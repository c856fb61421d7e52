// The mends of one definition: the two whole-text mends (UTF-16 to 8-bit
// text, the byte-order mark), then check, apply the certain fixes the
// problems carry, check again, until no fix is left; what is left is the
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
  CheckContext& c = *pass->context;
  c.read = read;
  ReadDefinitionText(text, &c.definition);
  c.definition.base = input.base;
  c.definition.shownBase = input.shownBase;
  for (const MendFile& f : files) c.planned.emplace_back(f.path, f.bytes);
  pass->report.checked = true;
  CheckDefinition(c, nullptr, nullptr, &pass->report);
}

// Whether two edits touch the same bytes; an insertion (no bytes
// replaced) counts as the byte it goes before, so two at one place clash.
bool Overlap(const ProblemFix& a, const ProblemFix& b) {
  const uint32_t aEnd = a.offset + (a.length == 0 ? 1 : a.length), bEnd = b.offset + (b.length == 0 ? 1 : b.length);
  return a.offset < bEnd && b.offset < aEnd;
}

// The certain edits a pass's problems carry, each once (the lines under
// one header all carry its fix), none overlapping one taken before it; a
// converted palette joins the files to write, unless another conversion
// of the pass makes that file from other colours (the next pass says why).
std::vector<ProblemFix> TakeFixes(const CharacterReport& report, MendPlan& plan) {
  std::vector<ProblemFix> taken;
  for (const Problem& p : report.problems) {
    const ProblemFix& fix = p.fix;
    if (!fix.certain || fix.kind == MendKind::Utf16ToCodePage || fix.kind == MendKind::ByteOrderMark) continue;
    bool skip = false;
    // The same edit carried by several problems is taken once.
    for (const ProblemFix& t : taken) skip = skip || Overlap(t, fix);
    if (skip) continue;
    if (fix.kind == MendKind::Converted) {
      bool planned = false;
      for (const MendFile& f : plan.files) {
        if (!SameFileName(CodePageToUtf8(f.path), CodePageToUtf8(fix.made.path))) continue;
        planned = true;
        skip = f.bytes != fix.made.bytes;
      }
      if (skip) continue;
      if (!planned) plan.files.push_back(fix.made);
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
  std::sort(sorted.begin(), sorted.end(), [](const ProblemFix& a, const ProblemFix& b) { return a.offset > b.offset; });
  std::string out(text->begin(), text->end());
  for (const ProblemFix& e : sorted) out.replace(e.offset, e.length, e.text);
  std::vector<MendChange> changes;
  for (const ProblemFix& e : edits) {
    MendChange c{e.kind, e.line, "", ""};
    if (e.kind == MendKind::FilesHeaderAdded) {
      c.after = "[Files]";
    } else {
      const uint32_t start = facts.lineStarts[e.line - 1];
      std::string line(reinterpret_cast<const char*>(facts.text.data()) + start, facts.lineLengths[e.line - 1]);
      c.before = CodePageToUtf8(line);
      line.replace(e.offset - start, e.length, e.text);
      c.after = CodePageToUtf8(line);
    }
    changes.push_back(c);
  }
  // Lines at or below an added header move down by one.
  for (const ProblemFix& e : edits) {
    if (e.kind != MendKind::FilesHeaderAdded) continue;
    for (MendChange& c : plan.changes) c.line += c.line >= e.line ? 1 : 0;
    for (MendChange& c : changes) c.line += c.kind != MendKind::FilesHeaderAdded && c.line >= e.line ? 1 : 0;
  }
  plan.changes.insert(plan.changes.end(), changes.begin(), changes.end());
  text->assign(out.begin(), out.end());
}

MendPlan Mend(const MendInput& input, FilesRead* read, MendPlan plan) {
  std::vector<uint8_t> text = plan.after;
  bool settled = false;
  for (int pass = 0; pass < MaxPasses && !settled; ++pass) {
    Pass p;
    CheckText(text, input, read, plan.files, &p);
    CharacterReport& r = p.report;
    // The whole-text mends: the text into the code page, when every
    // character has a form there (the check said where one has none).
    const CodePageText converted = r.encoding == TextEncoding::Utf16      ? InCodePage(Utf16ToUtf8(text))
                                   : r.encoding == TextEncoding::Utf8Mark ? InCodePage(std::string(text.begin() + 3, text.end()))
                                                                          : CodePageText{};
    if (converted.whole) {
      text = converted.bytes;
      plan.changes.push_back(r.encoding == TextEncoding::Utf16
                                 ? MendChange{MendKind::Utf16ToCodePage, 0, "UTF-16", "8-bit"}
                             : r.beyondAscii
                                 ? MendChange{MendKind::Utf8ToCodePage, 1, "UTF-8 with a byte-order mark", "8-bit"}
                                 : MendChange{MendKind::ByteOrderMark, 1, "UTF-8 with a byte-order mark", "no mark"});
      continue;
    }
    const std::vector<ProblemFix> edits = r.encoding == TextEncoding::Utf16 ? std::vector<ProblemFix>()
                                                                             : TakeFixes(r, plan);
    if (edits.empty()) {
      plan.left = std::move(r.problems);
      settled = true;
      break;
    }
    Apply(edits, p.context->definition, plan, &text);
  }
  if (!settled) {
    Pass p;
    CheckText(text, input, read, plan.files, &p);
    plan.left = std::move(p.report.problems);
  }
  plan.after = text;
  // As an author reads them: down the file (the encoding, line 0, first).
  std::stable_sort(plan.changes.begin(), plan.changes.end(),
                   [](const MendChange& a, const MendChange& b) { return a.line < b.line; });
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

bool NaturalLess(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const bool da = a[i] >= '0' && a[i] <= '9', db = b[j] >= '0' && b[j] <= '9';
    if (da && db) {
      size_t ei = i, ej = j;
      while (ei < a.size() && a[ei] >= '0' && a[ei] <= '9') ++ei;
      while (ej < b.size() && b[ej] >= '0' && b[ej] <= '9') ++ej;
      // Numbers compared by value: leading zeros off, then length, then digits.
      size_t si = i, sj = j;
      while (si + 1 < ei && a[si] == '0') ++si;
      while (sj + 1 < ej && b[sj] == '0') ++sj;
      if (ei - si != ej - sj) return ei - si < ej - sj;
      const int order = a.compare(si, ei - si, b, sj, ej - sj);
      if (order != 0) return order < 0;
      i = ei;
      j = ej;
      continue;
    }
    const char ca = static_cast<char>(a[i] >= 'A' && a[i] <= 'Z' ? a[i] + 32 : a[i]);
    const char cb = static_cast<char>(b[j] >= 'A' && b[j] <= 'Z' ? b[j] + 32 : b[j]);
    if (ca != cb) return static_cast<unsigned char>(ca) < static_cast<unsigned char>(cb);
    ++i;
    ++j;
  }
  if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
  return a < b;  // the same without case and numbers: any fixed order
}

MendPlan PlanAdd(const MendInput& input, const std::string& folder, std::vector<std::string> files) {
  FilesRead own;
  FilesRead* read = input.files != nullptr ? input.files : &own;
  MendPlan plan;
  plan.before = input.text;
  std::sort(files.begin(), files.end(), NaturalLess);
  Pass p;
  CheckText(input.text, input, read, {}, &p);
  const DefinitionFacts& f = p.context->definition;
  const std::string prefix = folder.empty() ? "" : folder + "\\";
  // Files some key names already are not added again.
  std::vector<std::string> listed;
  for (int k = 0; k < MaxPalettes; ++k) {
    if (f.winners[k].length > 0) listed.push_back(CodePageToUtf8(f.RawValue(k + 1)));
  }
  bool used[MaxPalettes];
  for (int k = 0; k < MaxPalettes; ++k) used[k] = p.context->firstKeyLine[k] != 0;
  const std::string end = f.LineEnd();
  std::string lines;
  int32_t next = 13;
  for (const std::string& name : files) {
    const FileFacts& facts = read->Of(input.base + prefix + name);
    const PaletteFileKind kind = RecognisePaletteFile(facts.bytes.data(), facts.bytes.size());
    const bool raw = kind == PaletteFileKind::Raw || kind == PaletteFileKind::RawWithCount;
    if (!facts.opened || facts.folder) {
      plan.notPalettes.push_back(CodePageToUtf8(name) + " (it cannot be opened)");
      continue;
    }
    if (raw && facts.size != PaletteBytes && facts.size != PaletteBytes + 4) {
      plan.notPalettes.push_back(CodePageToUtf8(name) + " (" + std::to_string(facts.size) + " bytes, not 768)");
      continue;
    }
    bool already = false;
    for (const std::string& l : listed) already = already || SameFileName(l, CodePageToUtf8(prefix + name));
    if (already) continue;
    while (next <= MaxPalettes && used[next - 1]) ++next;
    if (next > MaxPalettes) {
      plan.notAdded.push_back(CodePageToUtf8(name));
      continue;
    }
    used[next - 1] = true;
    lines += "pal" + std::to_string(next) + " = " + prefix + name + end;
    plan.changes.push_back(MendChange{MendKind::Added, 0, "", CodePageToUtf8("pal" + std::to_string(next) + " = " +
                                                                              prefix + name)});
  }
  // Below the last line of the first files section (before the blank lines
  // that end it), or in a files section of their own at the end.
  std::string out(input.text.begin(), input.text.end());
  int32_t header = 0, last = 0;
  for (const ListedLine& l : p.report.listing) {
    if (header == 0 && l.fate == LineFate::OpensFiles) header = l.line;
    else if (header != 0 && (l.fate == LineFate::OpensFiles || l.fate == LineFate::ClosesFiles ||
                             l.fate == LineFate::NotAFilesHeader)) break;
    if (header != 0) last = l.line;
  }
  uint32_t at = static_cast<uint32_t>(out.size());
  if (header != 0) {
    at = last < static_cast<int32_t>(f.lineStarts.size()) ? f.lineStarts[last] : static_cast<uint32_t>(out.size());
  } else if (!lines.empty()) {
    lines = "[Files]" + end + lines;
  }
  // The first added line's number, less one (a header of their own first).
  int32_t line = header != 0 ? last : static_cast<int32_t>(f.lineStarts.size()) + (lines.empty() ? 0 : 1);
  for (MendChange& c : plan.changes) c.line = ++line;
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
