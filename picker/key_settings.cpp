// Key names and the palring.ini parser. Every table is constant; the parser
// keeps nothing between calls.
#include "picker/key_settings.h"

#include "bytes/bytes.h"

// Turns the text of a key settings file into a pair of virtual-key codes per command, and key
// codes back into names. ParseKeySettings compares single bytes, so UTF-16 text has to pass
// through DecodeKeySettingsText first. It then resolves each line's command and its keys through
// KeyByName, writes only accepted lines into the settings, and hands the others to Report. An
// index into KeyCommandNames is also the row in the settings' keys and the bit PollKeyboard sets,
// so the three orders must stay in step.
const char* const KeyCommandNames[KeyCommandCount] = {"up",     "right",  "down",     "left",
                                                      "confirm", "cancel", "pageback", "pageforward"};

// Row i holds the keys of KeyCommandNames[i]. A 0 means no second key, which PollKeyboard skips;
// the closing 1 switches the keyboard on.
const KeySettings DefaultKeySettings = {
    {
        {0x57 /* W */, 0x26 /* Up */},
        {0x44 /* D */, 0x27 /* Right */},
        {0x53 /* S */, 0x28 /* Down */},
        {0x41 /* A */, 0x25 /* Left */},
        {0x0D /* Return */, 0x20 /* Space */},
        {0x08 /* Backspace */, 0},
        {0x51 /* Q */, 0x21 /* PageUp */},
        {0x45 /* E */, 0x22 /* PageDown */},
    },
    1,
};

namespace {

struct NamedKey {
  const char* name;
  int32_t key;
};

// Keys other than letters, digits, F1-F24 and Numpad0-9, which are read by
// their pattern. The first name of a key is the one it is written with.
const NamedKey NamedKeys[] = {
    {"Up", 0x26},        {"Down", 0x28},       {"Left", 0x25},      {"Right", 0x27},     {"Return", 0x0D},
    {"Enter", 0x0D},     {"Space", 0x20},      {"Backspace", 0x08}, {"Tab", 0x09},       {"Escape", 0x1B},
    {"Esc", 0x1B},       {"PageUp", 0x21},     {"PageDown", 0x22},  {"PgUp", 0x21},      {"PgDn", 0x22},
    {"Home", 0x24},      {"End", 0x23},        {"Insert", 0x2D},    {"Delete", 0x2E},    {"Shift", 0x10},
    {"Ctrl", 0x11},      {"Control", 0x11},    {"Alt", 0x12},       {"LShift", 0xA0},    {"RShift", 0xA1},
    {"LCtrl", 0xA2},     {"RCtrl", 0xA3},      {"LAlt", 0xA4},      {"RAlt", 0xA5},      {"Multiply", 0x6A},
    {"Add", 0x6B},       {"Subtract", 0x6D},   {"Decimal", 0x6E},   {"Divide", 0x6F},    {"Comma", 0xBC},
    {"Period", 0xBE},    {"Minus", 0xBD},      {"Plus", 0xBB},      {"Semicolon", 0xBA}, {"Slash", 0xBF},
    {"Backquote", 0xC0}, {"LBracket", 0xDB},   {"RBracket", 0xDD},  {"Backslash", 0xDC}, {"Quote", 0xDE},
};

uint8_t Lower(uint8_t c) { return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c + 32) : c; }

bool Same(const uint8_t* text, uint32_t length, const char* word) {
  uint32_t i = 0;
  for (; i < length && word[i] != 0; ++i) {
    if (Lower(text[i]) != Lower(static_cast<uint8_t>(word[i]))) return false;
  }
  // Both must end together: "u" and "upper" both fail against "up". `text` has no terminator, so
  // its end is known only from `length`.
  return i == length && word[i] == 0;
}

// A decimal number of 1-2 digits after `prefix`, or -1.
int32_t NumberAfter(const uint8_t* text, uint32_t length, const char* prefix) {
  uint32_t p = 0;
  while (prefix[p] != 0) {
    if (p >= length || Lower(text[p]) != Lower(static_cast<uint8_t>(prefix[p]))) return -1;
    ++p;
  }
  // At least one digit and at most two may follow, so "F" and "F123" both give -1.
  if (length == p || length > p + 2) return -1;
  int32_t n = 0;
  for (uint32_t i = p; i < length; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    n = n * 10 + (text[i] - '0');
  }
  // A leading zero is refused in a two-digit number: "F01" gives -1, while the single digit of
  // "Numpad0" passes.
  if (length == p + 2 && text[p] == '0') return -1;
  return n;
}

bool Blank(uint8_t c) { return c == ' ' || c == '\t'; }

// Where a line lies in the text.
struct LineSpan {
  int32_t number;
  uint32_t start, length;
};

void Report(KeyFileReport* report, const LineSpan& at, KeyLineFault fault, uint32_t column, uint32_t length,
            int32_t command, int32_t sectionLine = 0, int32_t nearKeyboard = 0) {
  if (report == nullptr) return;
  if (report->count < MaxKeyLineReports) {
    report->lines[report->count] =
        KeyLineReport{at.number, fault, at.start, at.length, column, length, command, sectionLine, nearKeyboard};
  }
  // Counts even when the array is full, so `count` can exceed MaxKeyLineReports; a reader of
  // `lines` must cap its index.
  ++report->count;
}

// The command or "enabled" that `name` is, else KeyLineNoCommand.
int32_t CommandNamed(const uint8_t* name, uint32_t length) {
  if (Same(name, length, "enabled")) return KeyLineEnabled;
  for (int32_t c = 0; c < KeyCommandCount; ++c) {
    if (Same(name, length, KeyCommandNames[c])) return c;
  }
  // ParseKeySettings relies on this value being negative: its `command < 0` test is what keeps an
  // unknown name from indexing the key table.
  return KeyLineNoCommand;
}

// The name before '=' (or the first word, on a line without one), trimmed.
void NameOfLine(const uint8_t* l, uint32_t s, uint32_t n, uint32_t* nameEnd) {
  uint32_t e = s;
  while (e < n && l[e] != '=') ++e;
  // Without '=' only the first word counts, so "up W" still yields "up" and the report can name
  // the command.
  if (e == n) {
    e = s;
    while (e < n && !Blank(l[e])) ++e;
  }
  while (e > s && Blank(l[e - 1])) --e;
  *nameEnd = e;
}

// A section name that is "Keyboard" misspelt: at most two letters added,
// dropped or changed, letter case aside.
constexpr uint32_t LongestNearName = 16;
// Edit distance to "keyboard", kept in two rows: `previous` for the first i - 1 letters of the
// name, `current` for the first i. "keybord" is one letter short, distance 1, and gives 1; "keys"
// is at distance 5 and gives 0. An exact match also gives 0, so callers test for that themselves.
int32_t NearKeyboard(const uint8_t* name, uint32_t length) {
  const char word[] = "keyboard";
  constexpr uint32_t w = sizeof word - 1;
  if (length == 0 || length > LongestNearName || Same(name, length, word)) return 0;
  uint32_t previous[w + 1], current[w + 1];
  // Building the first j letters of the word from an empty name takes j additions.
  for (uint32_t j = 0; j <= w; ++j) previous[j] = j;
  for (uint32_t i = 1; i <= length; ++i) {
    current[0] = i;
    for (uint32_t j = 1; j <= w; ++j) {
      const uint32_t change = previous[j - 1] + (Lower(name[i - 1]) == static_cast<uint8_t>(word[j - 1]) ? 0 : 1);
      const uint32_t drop = previous[j] + 1, add = current[j - 1] + 1;
      current[j] = change < drop ? (change < add ? change : add) : (drop < add ? drop : add);
    }
    for (uint32_t j = 0; j <= w; ++j) previous[j] = current[j];
  }
  return previous[w] <= 2 ? 1 : 0;
}

}  // namespace

// Returns 0 for a name it does not know, the same value that marks an empty key slot. Letters and
// digits need no table because their virtual-key codes equal the ASCII codes of '0'-'9' and
// 'A'-'Z': "w" gives 0x57.
int32_t KeyByName(const uint8_t* name, uint32_t length) {
  if (length == 1) {
    const uint8_t c = Lower(name[0]);
    if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
    if (c >= '0' && c <= '9') return c;
  }
  for (const NamedKey& k : NamedKeys) {
    if (Same(name, length, k.name)) return k.key;
  }
  const int32_t f = NumberAfter(name, length, "F");
  // F1 is 0x70 and the rest follow in sequence, so "F13" gives 0x70 + 12 = 0x7C.
  if (f >= 1 && f <= 24) return 0x70 + f - 1;
  const int32_t pad = NumberAfter(name, length, "Numpad");
  if (pad >= 0 && pad <= 9) return 0x60 + pad;
  return 0;
}

// Returns a constant string the caller must not free, or nullptr for a key without a name here, 0
// included.
const char* KeyName(int32_t key) {
  static const char* const Letters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                        "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
  static const char* const Digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  static const char* const Functions[] = {"F1",  "F2",  "F3",  "F4",  "F5",  "F6",  "F7",  "F8",
                                          "F9",  "F10", "F11", "F12", "F13", "F14", "F15", "F16",
                                          "F17", "F18", "F19", "F20", "F21", "F22", "F23", "F24"};
  static const char* const Pad[] = {"Numpad0", "Numpad1", "Numpad2", "Numpad3", "Numpad4",
                                    "Numpad5", "Numpad6", "Numpad7", "Numpad8", "Numpad9"};
  if (key >= 'A' && key <= 'Z') return Letters[key - 'A'];
  if (key >= '0' && key <= '9') return Digits[key - '0'];
  if (key >= 0x70 && key < 0x70 + 24) return Functions[key - 0x70];
  if (key >= 0x60 && key <= 0x69) return Pad[key - 0x60];
  for (const NamedKey& k : NamedKeys) {
    if (k.key == key) return k.name;
  }
  return nullptr;
}

// Rewrites the buffer in place and returns the new length; bytes past it are leftovers. Text
// without a mark is left as it is.
uint32_t DecodeKeySettingsText(uint8_t* bytes, uint32_t length, KeyFileEncoding* encoding) {
  KeyFileEncoding found = KeyFileEncoding::Plain;
  uint32_t out = length;
  ByteCursor in(bytes, length);
  // Tested on a copy so that `in` stays at the start. The byte order has to be kept here because
  // the combined test below only tells that one of the two marks matched.
  const bool little = ByteCursor(in).Match("\xFF\xFE", 2);
  if (in.Match("\xEF\xBB\xBF", 3)) {
    found = KeyFileEncoding::Utf8Mark;
    const uint8_t* rest = in.Take(in.Left());
    // Source and target overlap, with the target three bytes lower, so the copy must run forwards.
    for (out = 0; out < in.size - 3; ++out) bytes[out] = rest[out];
  } else if (in.Match("\xFF\xFE", 2) || in.Match("\xFE\xFF", 2)) {
    found = little ? KeyFileEncoding::Utf16Little : KeyFileEncoding::Utf16Big;
    // Character k is read from 2 + 2k and written to k: the write never
    // overtakes the read. A last odd byte is no character.
    out = 0;
    for (const uint8_t* two = in.Take(2); two != nullptr; two = in.Take(2)) {
      const uint32_t unit = little ? (two[0] | uint32_t(two[1]) << 8) : (two[1] | uint32_t(two[0]) << 8);
      // Units outside ASCII become '?', so a surrogate pair yields two of them.
      bytes[out++] = unit < 0x80 ? static_cast<uint8_t>(unit) : static_cast<uint8_t>('?');
    }
  }
  if (encoding != nullptr) *encoding = found;
  return out;
}

// Commands without an accepted line keep what `settings` held, so the caller must fill it first,
// as UseKeySettings does with the defaults. `report` may be null.
void ParseKeySettings(const uint8_t* text, uint32_t length, KeySettings* settings, KeyFileReport* report) {
  if (report != nullptr) report->count = 0;
  // Line number of the accepted line for each command. Lines count from 1, so 0 means none yet.
  int32_t givenOn[KeyCommandCount] = {};
  int32_t enabledOn = 0;
  bool inKeyboard = false;
  int32_t sectionLine = 0;  // the line of the last header; 0: none yet
  int32_t line = 0;
  ByteCursor lines(text, length);
  ByteCursor whole;
  while (lines.Line(&whole)) {
    ++line;
    const uint8_t* l = whole.bytes;
    uint32_t n = static_cast<uint32_t>(whole.size);
    // Taken before `n` shrinks, so a report spans the whole line, comment included.
    const LineSpan span{line, static_cast<uint32_t>(l - text), n};
    // A comment ends the line; blanks around it do not count.
    for (uint32_t i = 0; i < n; ++i) {
      if (l[i] == ';' || l[i] == '#') n = i;
    }
    uint32_t s = 0;
    while (s < n && Blank(l[s])) ++s;
    while (n > s && Blank(l[n - 1])) --n;
    if (s == n) continue;
    if (l[s] == '[') {
      uint32_t close = s;
      while (close < n && l[close] != ']') ++close;
      uint32_t a = s + 1, b = close;
      while (a < b && Blank(l[a])) ++a;
      while (b > a && Blank(l[b - 1])) --b;
      // Set for foreign and unclosed headers too, so the lines below them can be reported with the
      // header they stand under.
      sectionLine = line;
      // An unclosed header opens no section, not even the one it names:
      // its lines are reported, not guessed at.
      inKeyboard = close < n && Same(l + a, b - a, "keyboard");
      if (close == n) {
        // NearKeyboard gives 0 for the exact name, so an unclosed "[Keyboard" needs its own test
        // to be marked as meant.
        Report(report, span, KeyLineFault::UnclosedHeader, s, n - s, KeyLineNoCommand, 0,
               Same(l + a, b - a, "keyboard") ? 1 : NearKeyboard(l + a, b - a));
      } else if (!inKeyboard) {
        Report(report, span, KeyLineFault::OtherSection, a, b - a, KeyLineNoCommand, 0, NearKeyboard(l + a, b - a));
      }
      continue;
    }
    uint32_t nameEnd = s;
    NameOfLine(l, s, n, &nameEnd);
    // Resolved before the section test, so that a line in the wrong place is still reported with
    // the command it names.
    const int32_t named = CommandNamed(l + s, nameEnd - s);
    if (!inKeyboard) {
      Report(report, span, sectionLine == 0 ? KeyLineFault::BeforeAnySection : KeyLineFault::UnderOtherSection, s,
             n - s, named, sectionLine);
      continue;
    }
    uint32_t eq = s;
    while (eq < n && l[eq] != '=') ++eq;
    if (eq == n) {
      Report(report, span, KeyLineFault::NoEquals, s, n - s, named);
      continue;
    }
    uint32_t v = eq + 1;
    while (v < n && Blank(l[v])) ++v;
    if (named == KeyLineEnabled) {
      // The value must be exactly one character: an empty value, "01" and "true" are all faults.
      if (n - v != 1 || (l[v] != '0' && l[v] != '1')) {
        Report(report, span, KeyLineFault::BadEnabled, v, n - v, named);
      } else if (enabledOn != 0) {
        Report(report, span, KeyLineFault::Repeated, s, nameEnd - s, named);
      } else {
        // Set only for a valid value, so a faulty line does not block a later good one; after that
        // the first valid line wins.
        enabledOn = line;
        settings->enabled = l[v] - '0';
      }
      continue;
    }
    const int32_t command = named;
    if (command < 0) {
      Report(report, span, KeyLineFault::UnknownName, s, nameEnd - s, command);
      continue;
    }
    // One or two keys, apart by blanks or a comma. Nothing changes unless
    // every key of the line has a name.
    int32_t keys[KeysPerCommand] = {0, 0};
    int32_t count = 0;
    KeyLineFault fault = KeyLineFault::None;
    uint32_t faultAt = v, faultLength = 0;
    uint32_t i = v;
    while (i < n && fault == KeyLineFault::None) {
      while (i < n && (Blank(l[i]) || l[i] == ',')) ++i;
      if (i == n) break;
      uint32_t w = i;
      while (w < n && !Blank(l[w]) && l[w] != ',') ++w;
      const int32_t key = KeyByName(l + i, w - i);
      // The count test also guards the write to `keys`. An unknown name takes precedence, so a
      // third word is TooManyKeys only if it is a real key.
      if (key == 0 || count == KeysPerCommand) {
        fault = key == 0 ? KeyLineFault::UnknownKey : KeyLineFault::TooManyKeys;
        faultAt = i;
        faultLength = w - i;
      } else {
        keys[count++] = key;
      }
      i = w;
    }
    // Reached by an empty value or one of commas alone; the fault then sits at the value's start
    // with length 0.
    if (fault == KeyLineFault::None && count == 0) fault = KeyLineFault::NoKey;
    if (fault == KeyLineFault::None && givenOn[command] != 0) {
      fault = KeyLineFault::Repeated;
      faultAt = s;
      faultLength = nameEnd - s;
    }
    if (fault != KeyLineFault::None) {
      Report(report, span, fault, faultAt, faultLength, command);
      continue;
    }
    givenOn[command] = line;
    // Both slots are replaced together: "up = W" stores 0x57 and 0, which removes the default
    // arrow key from that command.
    settings->keys[command][0] = keys[0];
    settings->keys[command][1] = keys[1];
  }
}
