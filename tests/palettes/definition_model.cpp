/*
 * Builds random definition texts from a seed and checks two readers, FindDefinitionValue and
 * FindPaletteValues, against a slower model made of plain string searches. One Random stream feeds
 * Text, which joins lines from Line and Value, then cuts and mutates the result. RunDefinitionFuzz
 * copies each text to end exactly at flushEnd, runs both readers and both models on it, and stops
 * at the first difference. Both models share ModelLines for splitting and section tracking and
 * ModelValue for reading a value, so they differ just in how they match a key.
 */
#include "tests/palettes/definition_model.h"

#include <cstdio>
#include <cstring>

#include "palettes/palettes.h"

namespace {

std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

const std::string Blanks = " \t";
const std::string Breaks = "\r\n";

// xorshift64*: small, fast, reproducible from the seed.
struct Random {
  uint64_t state;
  uint64_t Next() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 2685821657736338717ull;
  }
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(Next() % n); }
  bool OneIn(uint32_t n) { return Below(n) == 0; }
};

// Raises each lower-case letter with a chance of one in three, so "pal" may come out as "pAl" and
// the readers' case folding is exercised.
std::string RandomCase(Random& r, const std::string& s) {
  std::string out = s;
  for (char& c : out) {
    if (c >= 'a' && c <= 'z' && r.OneIn(3)) c = static_cast<char>(c - 32);
  }
  return out;
}

std::string BlankRun(Random& r) {
  static const char* runs[] = {"", "", "", " ", "\t", "  ", " \t "};
  return runs[r.Below(7)];
}

std::string LineBreak(Random& r) {
  static const char* breaks[] = {"\n", "\r\n", "\r", "\n\n", "\r\r\n", "\n\r", "\r\n\r\n"};
  return breaks[r.Below(7)];
}

// One value in ten is 195 to 204 bytes long, so both 199 (accepted) and 200 (refused) turn up. The
// others may get a random last byte, which can be a CR or LF and so split the line in two.
std::string Value(Random& r) {
  uint32_t kind = r.Below(10);
  if (kind == 0) return std::string(195 + r.Below(10), 'v');  // around the 200-byte limit
  static const char* values[] = {"a.act", "x y", "dir/p.bin", "..\\q", "", " ", ";c", "v ; c",
                                 "=", "[files]", "p\tq\t"};
  std::string v = values[r.Below(11)];
  if (r.OneIn(4)) v.push_back(static_cast<char>(r.Below(256)));
  return v;
}

std::string Line(Random& r) {
  switch (r.Below(9)) {
    case 0: {
      static const char* headers[] = {"[files]", "[files", "[fileset]", "[ files]", "[fil", "[file]",
                                      "[other]", "[", "[filesX"};
      return BlankRun(r) + RandomCase(r, headers[r.Below(9)]) + (r.OneIn(3) ? " ; c" : "");
    }
    case 1:
      return BlankRun(r) + ";" + (r.OneIn(2) ? " pal3 = c" : "");
    case 2:
      return BlankRun(r);
    case 3: {
      std::string s;
      for (uint32_t i = r.Below(12); i > 0; --i) s.push_back(static_cast<char>(r.Below(256)));
      return s;
    }
    default: {
      // Mostly 1 to 14, so that one text often repeats a key and the first-usable-value rule is
      // tested; one time in ten 0 to 129, which reaches three-digit numbers.
      uint32_t n = r.OneIn(10) ? r.Below(130) : 1 + r.Below(14);
      std::string key = RandomCase(r, "pal") + (r.OneIn(15) ? "0" : "") + std::to_string(n);
      std::string line = BlankRun(r) + key;
      if (r.OneIn(12)) line += "x";
      line += BlankRun(r);
      if (!r.OneIn(10)) line += "=";
      line += BlankRun(r) + Value(r) + BlankRun(r);
      if (r.OneIn(4)) line += ";" + Value(r);
      return line;
    }
  }
}

std::string Text(Random& r) {
  std::string text;
  for (uint32_t i = r.Below(14); i > 0; --i) text += Line(r) + LineBreak(r);
  // Below(size) is at most size - 1, so a cut drops at least one byte and may leave nothing. The
  // empty check comes first because Below(0) would divide by zero.
  if (r.OneIn(3) && !text.empty()) text.resize(r.Below(static_cast<uint32_t>(text.size())));  // cut anywhere
  for (uint32_t i = r.OneIn(2) ? r.Below(4) : 0; i > 0 && !text.empty(); --i) {
    text[r.Below(static_cast<uint32_t>(text.size()))] = static_cast<char>(r.Below(256));  // mutate
  }
  return text;
}

bool Report(uint64_t index, const std::string& text, int n, const char* what) {
  std::fprintf(stderr, "definition fuzz: input %llu, key %d: %s\ntext:", static_cast<unsigned long long>(index), n, what);
  for (unsigned char c : text) std::fprintf(stderr, " %02x", c);
  std::fprintf(stderr, "\n");
  return false;
}

// Calls visit(line, inFiles) for each line of `text` that is neither blank
// nor a comment, with its leading blanks removed; headers change inFiles.
template <typename Visit>
void ModelLines(const std::string& text, Visit visit) {
  bool inFiles = false;
  size_t at = 0;
  while (at < text.size()) {
    size_t stop = text.find_first_of(Breaks, at);
    if (stop == std::string::npos) stop = text.size();
    std::string line = text.substr(at, stop - at);
    // Skips a whole run of CR and LF at once, so "\r\n\r\n" separates two lines just as "\n" does.
    at = text.find_first_not_of(Breaks, stop);
    if (at == std::string::npos) at = text.size();

    size_t first = line.find_first_not_of(Blanks);
    if (first == std::string::npos) continue;
    line.erase(0, first);
    if (line[0] == ';') continue;
    if (line[0] == '[') {
      // A header is judged by its first six bytes: "[fileset" opens the section, while "[fil" or
      // "[other]" closes it.
      inFiles = line.size() >= 6 && Lower(line.substr(0, 6)) == "[files";
      continue;
    }
    // A visitor returns true to end the walk early.
    if (visit(line, inFiles)) return;
  }
}

// What follows a key: blanks, '=', blanks, the value up to ';' without
// trailing blanks, 1-199 bytes. False when the line gives no value.
bool ModelValue(std::string rest, std::string* value) {
  // Given " = a ; c", eq is 1, the rest becomes " a ; c", the value starts as "a ; c", is cut to
  // "a " at the ';' and trimmed to "a". On false, *value is left unchanged.
  size_t eq = rest.find_first_not_of(Blanks);
  if (eq == std::string::npos || rest[eq] != '=') return false;
  rest.erase(0, eq + 1);
  size_t start = rest.find_first_not_of(Blanks);
  if (start == std::string::npos) return false;
  std::string v = rest.substr(start);
  v = v.substr(0, v.find(';'));
  size_t last = v.find_last_not_of(Blanks);
  if (last == std::string::npos) return false;
  v.resize(last + 1);
  // Measured after trimming, so trailing blanks do not count toward the limit.
  if (v.size() >= 200) return false;
  *value = v;
  return true;
}

}  // namespace

bool ModelFindValue(const std::string& text, int n, std::string* value) {
  const std::string key = "pal" + std::to_string(n);
  bool found = false;
  ModelLines(text, [&](const std::string& line, bool inFiles) {
    // A prefix match is enough here: for n = 1, "pal13 = b" also starts with "pal1", but
    // ModelValue then meets '3' instead of '=' and returns false, so the search goes on.
    if (!inFiles || line.size() < key.size() || Lower(line.substr(0, key.size())) != key) return false;
    found = ModelValue(line.substr(key.size()), value);
    return found;
  });
  return found;
}

void ModelFindAllValues(const std::string& text, bool found[ModelKeyCount], std::string values[ModelKeyCount]) {
  for (int n = 0; n < ModelKeyCount; ++n) found[n] = false;
  ModelLines(text, [&](const std::string& line, bool inFiles) {
    if (!inFiles || line.size() < 3 || Lower(line.substr(0, 3)) != "pal") return false;
    const size_t digitsEnd = line.find_first_not_of("0123456789", 3);
    const std::string digits = line.substr(3, (digitsEnd == std::string::npos ? line.size() : digitsEnd) - 3);
    // Refuses "pal05" and "pal123". The two-digit limit also keeps n below ModelKeyCount, so the
    // indexing below stays in range.
    if (digits.empty() || digits.size() > 2 || (digits.size() == 2 && digits[0] == '0')) return false;
    const int n = std::stoi(digits);
    // The first line with a usable value wins; a line without one leaves found[n] false for a
    // later line to fill. values[n] means nothing unless found[n] is true.
    if (!found[n]) found[n] = ModelValue(line.substr(3 + digits.size()), &values[n]);
    return false;
  });
}

uint64_t RunDefinitionFuzz(uint64_t seed, uint64_t count, uint8_t* flushEnd) {
  // xorshift never leaves a zero state, so the + 1 keeps seed 0 from producing nothing but zeros.
  Random r{seed * 0x9E3779B97F4A7C15ull + 1};
  for (uint64_t index = 0; index < count; ++index) {
    std::string text = Text(r);
    // Generated texts stay below 6,000 bytes (at most 13 lines), and the caller must provide that
    // much writable memory before flushEnd.
    uint8_t* start = flushEnd - text.size();
    std::memcpy(start, text.data(), text.size());
    uint32_t length = static_cast<uint32_t>(text.size());

    DefinitionValue values[MaxPalettes];
    FindPaletteValues(start, length, values);
    // The fuzz targets' one-pass model must say what the per-key model says.
    static bool allFound[ModelKeyCount];
    // Static, so strings from earlier inputs remain; an entry is compared only after allFound[n]
    // has been matched with a true modelFound.
    static std::string allValues[ModelKeyCount];
    ModelFindAllValues(text, allFound, allValues);
    for (int n = 0; n <= 99; ++n) {
      char out[ValueBufferSize];
      int found = FindDefinitionValue(start, length, n, out);
      // The model is slow; ask it about the keys a text can hold and a few others.
      if (n <= 15 || n % 17 == 0) {
        std::string expected;
        bool modelFound = ModelFindValue(text, n, &expected);
        // The comma operator drops Report's false and returns index, the number of inputs that
        // passed before this one.
        if (modelFound != (found != 0)) return Report(index, text, n, "found differs from the model"), index;
        if (modelFound != allFound[n] || (modelFound && expected != allValues[n])) {
          return Report(index, text, n, "the one-pass model differs from the per-key model"), index;
        }
        // Uses the expected size instead of stopping at a zero byte, because random values can
        // contain one.
        if (found && expected != std::string(out, expected.size())) return Report(index, text, n, "value differs from the model"), index;
      }
      if (n >= 1 && n <= MaxPalettes) {
        const DefinitionValue& v = values[n - 1];
        // A found value has at least one byte, so length 0 stands for no value.
        if ((v.length != 0) != (found != 0)) return Report(index, text, n, "one-pass scan differs"), index;
        if (found && std::memcmp(out, start + v.offset, v.length) != 0) return Report(index, text, n, "one-pass value differs"), index;
      }
    }
  }
  return count;
}
