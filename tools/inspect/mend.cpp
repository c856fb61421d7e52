// The mends of one definition, worked out pass after pass: each pass runs
// the checks over the bytes as they now are and mends what they found that
// is certain; a mend that uncovers another (a header fixed brings its lines
// into the files section) is made by the next pass. Nothing is written here.
#include "tools/inspect/mend.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <utility>

#include "bytes/text_mark.h"
#include "palettes/palettes.h"
#include "tools/inspect/checks.h"
#include "tools/inspect/problems.h"
#include "tools/inspect/system.h"
#include "tools/edit_distance.h"
#include "tools/shown_path.h"

namespace {

// Far more passes than any file needs (encoding, then lines, then what they
// uncover): a guard, never the way out.
constexpr int MaxPasses = 8;

struct Edit {
  uint32_t offset, length;
  std::string text;  // 8-bit
  MendKind kind;
  int32_t line;      // in the bytes the edit applies to
};

struct Pass {
  std::unique_ptr<CheckContext> context{new CheckContext()};
  CharacterReport report;
};

void CheckText(const std::vector<uint8_t>& text, const MendInput& input, const std::vector<MendFile>& files,
               Pass* pass) {
  CheckContext& c = *pass->context;
  ReadDefinitionText(text, &c.definition);
  c.definition.base = input.base;
  c.definition.shownBase = input.shownBase;
  for (const MendFile& f : files) c.planned.emplace_back(f.path, f.bytes);
  pass->report.checked = true;
  CheckDefinition(c, nullptr, nullptr, &pass->report);
}

std::string Bytes(const std::vector<uint8_t>& text, uint32_t offset, uint32_t length) {
  return std::string(reinterpret_cast<const char*>(text.data()) + offset, length);
}

std::string LineBytes(const DefinitionFacts& f, int32_t line) {
  return Bytes(f.text, f.lineStarts[line - 1], f.lineLengths[line - 1]);
}

// The file's own line end, for a line the mend adds.
std::string LineEnd(const DefinitionFacts& f) {
  if (f.lineStarts.size() < 2) return "\r\n";
  const uint32_t end = f.lineStarts[0] + f.lineLengths[0];
  return Bytes(f.text, end, f.lineStarts[1] - end);
}

bool HasProblem(const CharacterReport& r, const char* code) {
  for (const Problem& p : r.problems) {
    if (p.code == std::string(code)) return true;
  }
  return false;
}

// Each palette number some key line gives, in any section, with any value:
// a key renamed to one of them would repeat it.
std::set<int32_t> KeysInUse(const DefinitionFacts& f) {
  std::set<int32_t> used;
  VisitDefinitionLines(
      f.text.data(), static_cast<uint32_t>(f.text.size()),
      [](const DefinitionLine& line, void* out) {
        if (line.role == LineRole::PaletteKey) static_cast<std::set<int32_t>*>(out)->insert(line.number);
      },
      &used);
  return used;
}

// --- the encoding ------------------------------------------------------------

void AppendUtf8(uint32_t c, std::string* out) {
  if (c < 0x80) {
    *out += static_cast<char>(c);
  } else if (c < 0x800) {
    *out += static_cast<char>(0xC0 | (c >> 6));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out += static_cast<char>(0xE0 | (c >> 12));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (c >> 18));
    *out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// UTF-16 text (marked, or unmarked as LooksLikeUnmarkedUtf16 tells) as
// UTF-8; a lone surrogate becomes U+FFFD, which no code page holds.
std::string Utf16ToUtf8(const std::vector<uint8_t>& text) {
  ByteCursor cursor(text.data(), text.size());
  TextMark mark = TakeTextMark(cursor);
  if (!IsUtf16(mark)) mark = UnmarkedUtf16Order(text.data(), text.size());
  std::string out;
  uint32_t unit = 0;
  while (TakeUtf16Unit(cursor, mark, &unit)) {
    if (unit >= 0xD800 && unit < 0xDC00) {
      ByteCursor after = cursor;
      uint32_t low = 0;
      if (TakeUtf16Unit(after, mark, &low) && low >= 0xDC00 && low < 0xE000) {
        cursor = after;
        AppendUtf8(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00), &out);
        continue;
      }
      unit = 0xFFFD;
    } else if (unit >= 0xDC00 && unit < 0xE000) {
      unit = 0xFFFD;
    }
    AppendUtf8(unit, &out);
  }
  return out;
}

// The text in the code page, or the first line that has no form there.
bool ToCodePage(const std::string& utf8, std::vector<uint8_t>* out, int32_t* badLine, std::string* badText) {
  std::string converted;
  if (Utf8ToCodePage(utf8, &converted)) {
    out->assign(converted.begin(), converted.end());
    return true;
  }
  int32_t line = 1;
  for (size_t start = 0; start <= utf8.size(); ++line) {
    size_t end = utf8.find('\n', start);
    if (end == std::string::npos) end = utf8.size();
    std::string text = utf8.substr(start, end - start), unused;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (!Utf8ToCodePage(text, &unused)) {
      *badLine = line;
      *badText = text;
      return false;
    }
    start = end + 1;
  }
  *badLine = 0;
  return false;
}

// --- the lines ---------------------------------------------------------------

// "[ Files ]", "[files]", "[File]": a header whose letters are the files
// header's and nothing else ("[FileInfo]" is another section).
bool MeantAsFilesHeader(const std::string& header) {
  std::string letters;
  for (const char c : header) {
    if (c != ' ' && c != '\t') letters += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  }
  return letters == "[files]" || letters == "[file]";
}

// The palette number a near-miss key means: "pal013", "pal 14"; 0 when
// it means none for certain.
int32_t MeantNumber(const std::string& key) {
  if (key.size() < 4 || LowerAscii(key.substr(0, 3)) != "pal") return 0;
  size_t at = 3;
  while (at < key.size() && (key[at] == ' ' || key[at] == '\t')) ++at;
  if (at == key.size() || key.size() - at > 3) return 0;
  for (size_t i = at; i < key.size(); ++i) {
    if (key[i] < '0' || key[i] > '9') return 0;
  }
  const int32_t number = std::atoi(key.c_str() + at);
  return number >= 1 && number <= MaxPalettes ? number : 0;
}

// Where the key of a key line lies in its bytes: from its first letter to
// before the blanks ahead of '=' (or ';', or the end).
void KeySpan(const std::string& line, uint32_t* from, uint32_t* length) {
  const size_t first = line.find_first_not_of(" \t");
  size_t end = line.find_first_of("=;", first);
  if (end == std::string::npos) end = line.size();
  while (end > first && (line[end - 1] == ' ' || line[end - 1] == '\t')) --end;
  *from = static_cast<uint32_t>(first);
  *length = static_cast<uint32_t>(end - first);
}

struct Mender {
  const MendInput& input;
  MendPlan& plan;
  const CheckContext& context;
  const DefinitionFacts& facts;
  const CharacterReport& report;
  std::vector<Edit> edits;
  std::vector<MendLeft> declined;
  std::set<int32_t> claimed;  // numbers keys are renamed to in this pass
};

void Decline(Mender& m, const char* code, int32_t line, const std::string& why) {
  m.declined.push_back(MendLeft{code, line, why});
}

void MendHeaders(Mender& m) {
  for (const ListedLine& l : m.report.listing) {
    if (l.fate != LineFate::NotAFilesHeader) continue;
    const std::string raw = LineBytes(m.facts, l.line);
    const size_t open = raw.find('['), close = raw.find(']');
    if (open == std::string::npos || close == std::string::npos) continue;
    if (!MeantAsFilesHeader(raw.substr(open, close + 1 - open))) continue;
    m.edits.push_back(Edit{m.facts.lineStarts[l.line - 1] + static_cast<uint32_t>(open),
                           static_cast<uint32_t>(close + 1 - open), "[Files]", MendKind::FilesHeader, l.line});
  }
}

// Palette lines and no files section anywhere: [Files] above the first.
void MendMissingSection(Mender& m) {
  if (!HasProblem(m.report, ProblemCode::NoFilesSection) || !m.edits.empty()) return;
  for (const ListedLine& l : m.report.listing) {
    if (l.fate != LineFate::OutsideFiles) continue;
    m.edits.push_back(
        Edit{m.facts.lineStarts[l.line - 1], 0, "[Files]" + LineEnd(m.facts), MendKind::FilesHeaderAdded, l.line});
    return;
  }
}

void MendKeys(Mender& m) {
  const std::set<int32_t> used = KeysInUse(m.facts);
  for (const ListedLine& l : m.report.listing) {
    int32_t number = 0;
    if (l.fate == LineFate::TypoKey) number = l.palette;
    if (l.fate == LineFate::NearMissKey && (l.miss == KeyMiss::LeadingZero || l.miss == KeyMiss::BlankInsideKey)) {
      number = MeantNumber(l.quoted);
    }
    if (number == 0) continue;
    const std::string key = "pal" + std::to_string(number);
    if (used.count(number) || m.claimed.count(number)) {
      Decline(m, l.fate == LineFate::TypoKey ? ProblemCode::KeyTypo : ProblemCode::KeyNearMiss, l.line,
              key + " is given on another line already");
      continue;
    }
    m.claimed.insert(number);
    uint32_t from = 0, length = 0;
    KeySpan(LineBytes(m.facts, l.line), &from, &length);
    m.edits.push_back(Edit{m.facts.lineStarts[l.line - 1] + from, length, key, MendKind::KeyRenamed, l.line});
  }
}

// The value with its extension (after the last separator) as ".act".
std::string RawName(const std::string& value) {
  const size_t slash = value.find_last_of("\\/");
  const size_t dot = value.find_last_of('.');
  const size_t cut = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? dot : value.size();
  return value.substr(0, cut) + ".act";
}

// A palette file of another format: its colours as raw colours under the
// same name with ".act", beside it, and the line pointed there. An .act
// that is there already is used only when it holds these very colours.
void MendFormat(Mender& m, const PaletteEntry& e, const DefinitionValue& v, const std::string& raw) {
  PaletteConversion conversion{};
  const FileFacts& file = m.context.files[e.number - 1];
  ConvertPaletteFile(file.bytes.data(), file.bytes.size(), &conversion);
  if (conversion.result != ConversionResult::Converted) {
    Decline(m, ProblemCode::WrongFormat, e.line,
            conversion.result == ConversionResult::TrueColour ? "it has no colour table to take (true colour)"
                                                               : "it has no colour table to take");
    return;
  }
  const std::string value = RawName(raw);
  const std::string path = m.input.base + value;
  if (SameFileName(CodePageToUtf8(value), CodePageToUtf8(raw))) {
    Decline(m, ProblemCode::WrongFormat, e.line, "its raw colours would go under its own name");
    return;
  }
  MendFile made;
  made.path = path;
  made.shown = OneSeparator(m.input.shownBase + CodePageToUtf8(value));
  made.from = e.file;
  made.kind = conversion.kind;
  made.colours = conversion.colours;
  made.bytes.assign(conversion.palette, conversion.palette + PaletteBytes);
  bool planned = false;
  for (const MendFile& f : m.plan.files) {
    if (!SameFileName(CodePageToUtf8(f.path), CodePageToUtf8(path))) continue;
    if (f.bytes != made.bytes) {
      Decline(m, ProblemCode::WrongFormat, e.line, CodePageToUtf8(value) + " is made from another file already");
      return;
    }
    planned = true;
  }
  if (!planned) {
    const FileFacts there = ReadFileFacts(path);
    if (there.exists && (there.folder || there.bytes != made.bytes)) {
      Decline(m, ProblemCode::WrongFormat, e.line, CodePageToUtf8(value) + " is there already with other bytes");
      return;
    }
    made.exists = there.exists;
    m.plan.files.push_back(made);
  }
  m.edits.push_back(Edit{v.offset, v.length, value, MendKind::Converted, e.line});
}

void MendValues(Mender& m) {
  for (const PaletteEntry& e : m.report.palettes) {
    const DefinitionValue& v = m.facts.winners[e.number - 1];
    const std::string raw = m.facts.RawValue(e.number);
    if (e.state == "missing" && e.quoted && raw.size() >= 2 && raw.back() == '"') {
      const std::string inner = raw.substr(1, raw.size() - 2);
      const FileFacts there = ReadFileFacts(m.input.base + inner);
      if (there.exists && !there.folder) m.edits.push_back(Edit{v.offset, v.length, inner, MendKind::Unquoted, e.line});
      continue;
    }
    if (e.state == "wrong-format") MendFormat(m, e, v, raw);
  }
}

// The edits into the bytes, and each into the plan's changes with its line
// as it is after them (an added line moves the ones below it).
void Apply(const std::vector<Edit>& edits, const DefinitionFacts& facts, MendPlan& plan, std::vector<uint8_t>* text) {
  std::vector<Edit> sorted = edits;
  std::sort(sorted.begin(), sorted.end(), [](const Edit& a, const Edit& b) { return a.offset > b.offset; });
  std::string out(text->begin(), text->end());
  for (const Edit& e : sorted) out.replace(e.offset, e.length, e.text);
  std::vector<MendChange> changes;
  for (const Edit& e : edits) {
    MendChange c{e.kind, e.line, "", ""};
    if (e.kind == MendKind::FilesHeaderAdded) {
      c.after = "[Files]";
    } else {
      std::string line = LineBytes(facts, e.line);
      c.before = CodePageToUtf8(line);
      line.replace(e.offset - facts.lineStarts[e.line - 1], e.length, e.text);
      c.after = CodePageToUtf8(line);
    }
    changes.push_back(c);
  }
  // Lines at or below an added header move down by one.
  for (const Edit& e : edits) {
    if (e.kind != MendKind::FilesHeaderAdded) continue;
    for (MendChange& c : plan.changes) c.line += c.line >= e.line ? 1 : 0;
    for (MendChange& c : changes) c.line += c.kind != MendKind::FilesHeaderAdded && c.line >= e.line ? 1 : 0;
  }
  plan.changes.insert(plan.changes.end(), changes.begin(), changes.end());
  text->assign(out.begin(), out.end());
}

// What is left once no mend applies: every problem of the last pass (with
// why a mend declined, where one did).
void Leave(const CharacterReport& report, const std::vector<MendLeft>& declined, MendPlan& plan) {
  for (const Problem& p : report.problems) {
    MendLeft left{p.code, p.line, ""};
    for (const MendLeft& d : declined) {
      if (d.line == p.line && d.code == std::string(p.code)) left.why = d.why;
    }
    plan.left.push_back(left);
  }
}

MendPlan Mend(const MendInput& input, MendPlan plan) {
  std::vector<uint8_t> text = plan.after;
  for (int pass = 0; pass < MaxPasses; ++pass) {
    Pass p;
    CheckText(text, input, plan.files, &p);
    const CheckContext& c = *p.context;
    const CharacterReport& r = p.report;
    if (c.utf16) {
      std::vector<uint8_t> converted;
      int32_t badLine = 0;
      std::string badText;
      if (!ToCodePage(Utf16ToUtf8(text), &converted, &badLine, &badText)) {
        plan.left.push_back(MendLeft{ProblemCode::Utf16, badLine,
                                     "line " + std::to_string(badLine) + " has characters the code page cannot hold: " +
                                         badText});
        break;
      }
      text = converted;
      plan.changes.push_back(MendChange{MendKind::Utf16ToCodePage, 0, "UTF-16", "8-bit"});
      continue;
    }
    if (r.encoding == "utf-8-bom") {
      text.erase(text.begin(), text.begin() + 3);
      plan.changes.push_back(MendChange{MendKind::ByteOrderMark, 1, "UTF-8 with a byte-order mark", "no mark"});
      continue;
    }
    Mender m{input, plan, c, c.definition, r, {}, {}, {}};
    MendHeaders(m);
    MendMissingSection(m);
    MendKeys(m);
    MendValues(m);
    if (m.edits.empty()) {
      Leave(r, m.declined, plan);
      break;
    }
    Apply(m.edits, c.definition, plan, &text);
  }
  plan.after = text;
  // As an author reads them: down the file (the encoding, line 0, first).
  std::stable_sort(plan.changes.begin(), plan.changes.end(),
                   [](const MendChange& a, const MendChange& b) { return a.line < b.line; });
  return plan;
}

}  // namespace

void CheckMended(const MendInput& input, const MendPlan& plan, CharacterReport* report) {
  Pass p;
  CheckText(plan.after, input, plan.files, &p);
  p.report.name = report->name;
  p.report.definition = report->definition;
  *report = std::move(p.report);
}

MendPlan PlanMends(const MendInput& input) {
  MendPlan plan;
  plan.before = input.text;
  plan.after = input.text;
  return Mend(input, plan);
}

std::string TextAsUtf8(const std::vector<uint8_t>& text) {
  ByteCursor start(text.data(), text.size());
  const TextMark mark = TakeTextMark(start);
  if (IsUtf16(mark) || LooksLikeUnmarkedUtf16(text.data(), text.size())) return Utf16ToUtf8(text);
  if (mark == TextMark::Utf8) return std::string(text.begin() + 3, text.end());
  return CodePageToUtf8(std::string(text.begin(), text.end()));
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
  MendPlan plan;
  plan.before = input.text;
  std::sort(files.begin(), files.end(), NaturalLess);
  Pass p;
  CheckText(input.text, input, {}, &p);
  const DefinitionFacts& f = p.context->definition;
  const std::string prefix = folder.empty() ? "" : folder + "\\";
  // Files some key names already are not added again.
  std::vector<std::string> listed;
  for (int k = 0; k < MaxPalettes; ++k) {
    if (f.winners[k].length > 0) listed.push_back(CodePageToUtf8(f.RawValue(k + 1)));
  }
  std::set<int32_t> used = KeysInUse(f);
  const std::string end = LineEnd(f);
  std::string lines;
  int32_t next = 13;
  for (const std::string& name : files) {
    const FileFacts facts = ReadFileFacts(input.base + prefix + name);
    const PaletteFileKind kind = RecognisePaletteFile(facts.bytes.data(), facts.bytes.size());
    const bool raw = kind == PaletteFileKind::Raw || kind == PaletteFileKind::RawWithCount;
    if (!facts.opened || facts.folder || (raw && facts.size != PaletteBytes && facts.size != PaletteBytes + 4)) {
      plan.notPalettes.push_back(CodePageToUtf8(name));
      continue;
    }
    bool already = false;
    for (const std::string& l : listed) already = already || SameFileName(l, CodePageToUtf8(prefix + name));
    if (already) continue;
    while (next <= MaxPalettes && used.count(next)) ++next;
    if (next > MaxPalettes) {
      plan.notAdded.push_back(CodePageToUtf8(name));
      continue;
    }
    used.insert(next);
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
  return Mend(input, plan);
}
