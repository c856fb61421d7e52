// The definition file grammar. The one place its rules live:
//  - lines end at any run of CR and LF; empty and blank-only lines are nothing;
//  - leading blanks (space, tab) are skipped; ';' starts a comment line;
//  - '[' starts a header: it opens a files section when its first six bytes
//    are "[files" (any case), and closes it otherwise;
//  - inside a files section:  KEY blanks '=' blanks VALUE [';' comment]
//    where KEY is "pal" and the number without leading zeros, VALUE ends at
//    ';' or the line end, loses trailing blanks, and is 1-199 bytes long;
//  - the first line that yields a value for a key wins.
// Every test is made within the text; nothing is read at or past its end.
#include "palettes/palettes.h"

#include "bytes/bytes.h"

namespace {

bool IsBlank(uint8_t b) { return b == ' ' || b == '\t'; }

// Walks the lines of a text. Each call yields the next line that has a byte
// other than a blank, as [start, end) with leading blanks already skipped.
// A run of line ends is one end followed by empty lines, which are nothing.
struct LineCursor {
  ByteCursor text;

  bool Next(const uint8_t** lineStart, const uint8_t** lineEnd) {
    ByteCursor line;
    while (text.Line(&line)) {
      const uint8_t* start = line.bytes;
      const uint8_t* const stop = line.bytes + line.size;
      while (start < stop && IsBlank(*start)) ++start;
      if (start == stop) continue;
      *lineStart = start;
      *lineEnd = stop;
      return true;
    }
    return false;
  }
};

enum class LineKind { Comment, Header, Key };

LineKind KindOf(const uint8_t* start) {
  if (*start == ';') return LineKind::Comment;
  if (*start == '[') return LineKind::Header;
  return LineKind::Key;
}

bool OpensFiles(const uint8_t* start, const uint8_t* end) {
  return OpensFilesSection(start, static_cast<uint32_t>(end - start)) != 0;
}

// What follows a matched key: blanks, '=', blanks, the value up to ';' or the
// line end, trailing blanks cut; usable when 1-199 bytes remain.
ValueFound JudgeValue(const uint8_t* p, const uint8_t* end, const uint8_t** valueStart, uint32_t* valueLength) {
  while (p < end && IsBlank(*p)) ++p;
  if (p == end || *p != '=') return ValueFound::NoEquals;
  ++p;
  while (p < end && IsBlank(*p)) ++p;
  const uint8_t* start = p;
  while (p < end && *p != ';') ++p;
  while (p > start && IsBlank(p[-1])) --p;
  *valueStart = start;
  *valueLength = static_cast<uint32_t>(p - start);
  if (p == start) return ValueFound::NoValue;
  if (*valueLength > static_cast<uint32_t>(MaxValueBytes)) return ValueFound::TooLong;
  return ValueFound::Value;
}

bool ValueAfterKey(const uint8_t* p, const uint8_t* end, const uint8_t** valueStart, uint32_t* valueLength) {
  return JudgeValue(p, end, valueStart, valueLength) == ValueFound::Value;
}

bool IsDigit(uint8_t b) { return b >= '0' && b <= '9'; }

// The palette number a key line names: "pal", then one digit, or two digits
// of which the first is not '0'; 0 when the line names no key of 1-96 (a
// third digit, or another byte right after the digits, matches no key).
int32_t KeyNumber(const uint8_t* start, const uint8_t* end, const uint8_t** afterKey) {
  if (end - start < 4 || !AsciiEqualIgnoreCase(start, "pal", 3) || !IsDigit(start[3])) return 0;
  const uint8_t* p = start + 3;
  int32_t n = *p++ - '0';
  if (p < end && IsDigit(*p)) {
    if (n == 0) return 0;
    n = n * 10 + (*p++ - '0');
  }
  if (p < end && !IsBlank(*p) && *p != '=') return 0;
  *afterKey = p;
  return n >= 1 && n <= MaxPalettes ? n : 0;
}

// Why a line that starts with "pal" is no key of 1-96. Only called when
// KeyNumber found none, so every well-formed key is already ruled out.
KeyMiss NearMiss(const uint8_t* start, const uint8_t* end) {
  const uint8_t* p = start + 3;
  if (p < end && IsBlank(*p)) {
    while (p < end && IsBlank(*p)) ++p;
    return p < end && IsDigit(*p) ? KeyMiss::BlankInsideKey : KeyMiss::NotAPaletteKey;
  }
  const uint8_t* digits = p;
  while (p < end && IsDigit(*p)) ++p;
  if (p == digits || (p < end && !IsBlank(*p) && *p != '=')) return KeyMiss::NotAPaletteKey;
  if (p - digits >= 2 && *digits == '0') return KeyMiss::LeadingZero;
  return KeyMiss::NumberOutOfRange;
}

// The spans every key line has: the key up to the blanks before '=' or ';',
// the value after '=' up to ';', the comment from ';'.
void SplitLine(const uint8_t* text, const uint8_t* start, const uint8_t* end, DefinitionLine* line) {
  const uint8_t* p = start;
  while (p < end && *p != '=' && *p != ';') ++p;
  const uint8_t* keyEnd = p;
  while (keyEnd > start && IsBlank(keyEnd[-1])) --keyEnd;
  line->keyLength = static_cast<uint32_t>(keyEnd - start);
  line->valueOffset = static_cast<uint32_t>(p - text);
  line->valueLength = 0;
  if (p < end && *p == '=') {
    const uint8_t* value;
    uint32_t valueLength;
    JudgeValue(p, end, &value, &valueLength);
    line->valueOffset = static_cast<uint32_t>(value - text);
    line->valueLength = valueLength;
  }
  while (p < end && *p != ';') ++p;
  line->commentOffset = static_cast<uint32_t>(p - text);
  line->commentLength = static_cast<uint32_t>(end - p);
}

// The palette a LeadingZero or BlankInsideKey line means: after "pal" and
// any blanks, one to three digits worth 1-96, then only blanks before '=',
// ';' or the line's end.
int32_t MeantPalette(const uint8_t* start, const uint8_t* end) {
  const uint8_t* p = start + 3;
  while (p < end && IsBlank(*p)) ++p;
  const uint8_t* digits = p;
  int32_t n = 0;
  while (p < end && IsDigit(*p) && p - digits < 4) n = n * 10 + (*p++ - '0');
  if (p == digits || p - digits > 3) return 0;
  while (p < end && IsBlank(*p)) ++p;
  if (p < end && *p != '=' && *p != ';') return 0;
  return n >= 1 && n <= MaxPalettes ? n : 0;
}

}  // namespace

int AsciiEqualIgnoreCase(const uint8_t* text, const char* pattern, uint32_t length) {
  for (uint32_t i = 0; i < length; ++i) {
    uint8_t a = text[i];
    uint8_t b = static_cast<uint8_t>(pattern[i]);
    if (a >= 'A' && a <= 'Z') a = static_cast<uint8_t>(a + 32);
    if (b >= 'A' && b <= 'Z') b = static_cast<uint8_t>(b + 32);
    if (a != b) return 0;
  }
  return 1;
}

int OpensFilesSection(const uint8_t* line, uint32_t length) {
  return length >= 6 && AsciiEqualIgnoreCase(line, "[files", 6);
}

int FindDefinitionValue(const uint8_t* text, uint32_t length, int32_t n, char* out) {
  if (length == 0 || n < 0 || n > 99) return 0;
  char key[5] = {'p', 'a', 'l', 0, 0};
  uint32_t keyLength = 3;
  if (n >= 10) key[keyLength++] = static_cast<char>('0' + n / 10);
  key[keyLength++] = static_cast<char>('0' + n % 10);

  LineCursor lines{ByteCursor(text, length)};
  const uint8_t* start;
  const uint8_t* end;
  bool inFiles = false;
  while (lines.Next(&start, &end)) {
    LineKind kind = KindOf(start);
    if (kind == LineKind::Header) inFiles = OpensFiles(start, end);
    if (kind != LineKind::Key || !inFiles) continue;
    if (static_cast<uint32_t>(end - start) < keyLength || !AsciiEqualIgnoreCase(start, key, keyLength)) continue;
    const uint8_t* value;
    uint32_t valueLength;
    if (!ValueAfterKey(start + keyLength, end, &value, &valueLength)) continue;
    for (uint32_t i = 0; i < valueLength; ++i) out[i] = static_cast<char>(value[i]);
    out[valueLength] = 0;
    return 1;
  }
  return 0;
}

// One pass for all 96 keys. A key line names at most one number: "pal", then
// one digit, or two digits of which the first is not '0'; a third digit means
// no key of 0-99 matches (the byte after the key must be a blank or '=').
void FindPaletteValues(const uint8_t* text, uint32_t length, DefinitionValue values[MaxPalettes]) {
  for (int i = 0; i < MaxPalettes; ++i) values[i] = DefinitionValue{0, 0};
  LineCursor lines{ByteCursor(text, length)};
  const uint8_t* start;
  const uint8_t* end;
  bool inFiles = false;
  int found = 0;
  while (found < MaxPalettes && lines.Next(&start, &end)) {
    LineKind kind = KindOf(start);
    if (kind == LineKind::Header) inFiles = OpensFiles(start, end);
    if (kind != LineKind::Key || !inFiles) continue;
    const uint8_t* p;
    const int32_t n = KeyNumber(start, end, &p);
    if (n == 0 || values[n - 1].length != 0) continue;
    const uint8_t* value;
    uint32_t valueLength;
    if (!ValueAfterKey(p, end, &value, &valueLength)) continue;
    values[n - 1] = DefinitionValue{static_cast<uint32_t>(value - text), valueLength};
    ++found;
  }
}

void VisitDefinitionLines(const uint8_t* text, uint32_t length, void (*visit)(const DefinitionLine&, void*),
                          void* context) {
  LineCursor lines{ByteCursor(text, length)};
  const uint8_t* start;
  const uint8_t* end;
  bool inFiles = false;
  while (lines.Next(&start, &end)) {
    DefinitionLine line{};
    line.offset = static_cast<uint32_t>(start - text);
    line.length = static_cast<uint32_t>(end - start);
    const LineKind kind = KindOf(start);
    if (kind == LineKind::Comment) {
      line.role = LineRole::Comment;
      line.commentOffset = line.offset;
      line.commentLength = line.length;
      visit(line, context);
      continue;
    }
    if (kind == LineKind::Header) {
      inFiles = OpensFiles(start, end);
      line.role = LineRole::Header;
      line.opensFiles = inFiles ? 1 : 0;
      const uint8_t* comment = start;
      while (comment < end && *comment != ';') ++comment;
      line.commentOffset = static_cast<uint32_t>(comment - text);
      line.commentLength = static_cast<uint32_t>(end - comment);
      visit(line, context);
      continue;
    }
    line.inFiles = inFiles ? 1 : 0;
    SplitLine(text, start, end, &line);
    const uint8_t* afterKey;
    if ((line.number = KeyNumber(start, end, &afterKey)) == 0) {
      line.role = end - start >= 3 && AsciiEqualIgnoreCase(start, "pal", 3) ? LineRole::NearMissKey : LineRole::OtherKey;
      if (line.role == LineRole::NearMissKey) {
        line.miss = NearMiss(start, end);
        if (line.miss == KeyMiss::LeadingZero || line.miss == KeyMiss::BlankInsideKey) {
          line.meant = MeantPalette(start, end);
        }
      }
      visit(line, context);
      continue;
    }
    line.role = LineRole::PaletteKey;
    const uint8_t* value = afterKey;
    uint32_t valueLength = 0;
    line.valueFound = JudgeValue(afterKey, end, &value, &valueLength);
    line.valueOffset = static_cast<uint32_t>(value - text);
    line.valueLength = line.valueFound == ValueFound::NoEquals ? 0 : valueLength;
    visit(line, context);
  }
}
