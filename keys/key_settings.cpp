// Key names and the palring.ini parser: a line splitter and one reader for
// each kind of line. Every table is constant; the parser keeps nothing
// between calls.
#include "keys/key_settings.h"

#include "bytes/bytes.h"
#include "bytes/text_mark.h"

const char* const KeyCommandNames[KeyCommandCount] = {"up",     "right",  "down",     "left",
                                                      "confirm", "cancel", "pageback", "pageforward"};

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

uint8_t Lower(uint8_t letter) { return letter >= 'A' && letter <= 'Z' ? static_cast<uint8_t>(letter + 32) : letter; }

bool Same(const uint8_t* text, uint32_t length, const char* word) {
  uint32_t i = 0;
  for (; i < length && word[i] != 0; ++i) {
    if (Lower(text[i]) != Lower(static_cast<uint8_t>(word[i]))) return false;
  }
  return i == length && word[i] == 0;
}

// A decimal number of 1-2 digits after `prefix`, or -1.
int32_t NumberAfter(const uint8_t* text, uint32_t length, const char* prefix) {
  uint32_t digitsAt = 0;
  while (prefix[digitsAt] != 0) {
    if (digitsAt >= length || Lower(text[digitsAt]) != Lower(static_cast<uint8_t>(prefix[digitsAt]))) return -1;
    ++digitsAt;
  }
  if (length == digitsAt || length > digitsAt + 2) return -1;
  int32_t number = 0;
  for (uint32_t i = digitsAt; i < length; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    number = number * 10 + (text[i] - '0');
  }
  if (length == digitsAt + 2 && text[digitsAt] == '0') return -1;
  return number;
}

bool Blank(uint8_t letter) { return letter == ' ' || letter == '\t'; }

// One line of the file: where it lies in the text, and what it says (the
// line without its comment and the blanks around what is left).
struct SettingsLine {
  int32_t number;          // 1-based
  uint32_t start, length;  // the whole line in the text, without its end
  const uint8_t* bytes;    // the line's first byte
  uint32_t from, to;       // what it says: bytes[from, to), empty when from == to
};

// The text's lines one by one: false after the last.
bool NextSettingsLine(ByteCursor& text, SettingsLine* line) {
  ByteCursor whole;
  if (!text.Line(&whole)) return false;
  line->number += 1;
  line->start = static_cast<uint32_t>(whole.bytes - text.bytes);
  line->length = static_cast<uint32_t>(whole.size);
  line->bytes = whole.bytes;
  // A comment ends the line; blanks around what is left do not count.
  uint32_t to = line->length;
  for (uint32_t i = 0; i < to; ++i) {
    if (whole.bytes[i] == ';' || whole.bytes[i] == '#') to = i;
  }
  uint32_t from = 0;
  while (from < to && Blank(whole.bytes[from])) ++from;
  while (to > from && Blank(whole.bytes[to - 1])) --to;
  line->from = from;
  line->to = to;
  return true;
}

// Where the parser stands, and what it has taken from earlier lines.
struct KeyFileReading {
  KeySettings* settings;
  KeyFileReport* report;      // may be null
  bool inKeyboard;            // the last header opened [Keyboard]
  int32_t sectionLine;        // the line of the last header; 0: none yet
  int32_t enabledOn;          // the line that set "enabled"; 0: none yet
  int32_t givenOn[KeyCommandCount];  // the line that gave each command its keys; 0: none yet
};

void Report(KeyFileReading& reading, const SettingsLine& line, KeyLineFault fault, uint32_t column, uint32_t length,
            int32_t command, int32_t sectionLine = 0) {
  KeyFileReport* report = reading.report;
  if (report == nullptr) return;
  if (report->count < MaxKeyLineReports) {
    report->lines[report->count] =
        KeyLineReport{line.number, fault, line.start, line.length, column, length, command, sectionLine};
  }
  ++report->count;
}

// The command or "enabled" that `name` is, else KeyLineNoCommand.
int32_t CommandNamed(const uint8_t* name, uint32_t length) {
  if (Same(name, length, "enabled")) return KeyLineEnabled;
  for (int32_t command = 0; command < KeyCommandCount; ++command) {
    if (Same(name, length, KeyCommandNames[command])) return command;
  }
  return KeyLineNoCommand;
}

// "[Name]": opens [Keyboard], or any other section, whose lines are not
// read. An unclosed header opens no section, not even the one it names: its
// lines are reported, not guessed at.
void ReadHeaderLine(KeyFileReading& reading, const SettingsLine& line) {
  const uint8_t* text = line.bytes;
  uint32_t close = line.from;
  while (close < line.to && text[close] != ']') ++close;
  uint32_t nameFrom = line.from + 1, nameTo = close;
  while (nameFrom < nameTo && Blank(text[nameFrom])) ++nameFrom;
  while (nameTo > nameFrom && Blank(text[nameTo - 1])) --nameTo;
  reading.sectionLine = line.number;
  const bool closed = close < line.to;
  reading.inKeyboard = closed && Same(text + nameFrom, nameTo - nameFrom, "keyboard");
  if (!closed) {
    Report(reading, line, KeyLineFault::UnclosedHeader, line.from, line.to - line.from, KeyLineNoCommand);
  } else if (!reading.inKeyboard) {
    Report(reading, line, KeyLineFault::OtherSection, nameFrom, nameTo - nameFrom, KeyLineNoCommand);
  }
}

// "enabled = 0" or "= 1", once.
void ReadEnabledLine(KeyFileReading& reading, const SettingsLine& line, uint32_t nameTo, uint32_t valueFrom) {
  const uint8_t* text = line.bytes;
  if (line.to - valueFrom != 1 || (text[valueFrom] != '0' && text[valueFrom] != '1')) {
    Report(reading, line, KeyLineFault::BadEnabled, valueFrom, line.to - valueFrom, KeyLineEnabled);
  } else if (reading.enabledOn != 0) {
    Report(reading, line, KeyLineFault::Repeated, line.from, nameTo - line.from, KeyLineEnabled);
  } else {
    reading.enabledOn = line.number;
    reading.settings->enabled = text[valueFrom] - '0';
  }
}

// "command = key" or "= key, key", apart by blanks or a comma, once per
// command. Nothing changes unless every key of the line has a name.
void ReadCommandLine(KeyFileReading& reading, const SettingsLine& line, int32_t command, uint32_t nameTo,
                     uint32_t valueFrom) {
  const uint8_t* text = line.bytes;
  int32_t keys[KeysPerCommand] = {0, 0};
  int32_t count = 0;
  KeyLineFault fault = KeyLineFault::None;
  uint32_t faultAt = valueFrom, faultLength = 0;
  uint32_t i = valueFrom;
  while (i < line.to && fault == KeyLineFault::None) {
    while (i < line.to && (Blank(text[i]) || text[i] == ',')) ++i;
    if (i == line.to) break;
    uint32_t wordTo = i;
    while (wordTo < line.to && !Blank(text[wordTo]) && text[wordTo] != ',') ++wordTo;
    const int32_t key = KeyByName(text + i, wordTo - i);
    if (key == 0 || count == KeysPerCommand) {
      fault = key == 0 ? KeyLineFault::UnknownKey : KeyLineFault::TooManyKeys;
      faultAt = i;
      faultLength = wordTo - i;
    } else {
      keys[count++] = key;
    }
    i = wordTo;
  }
  if (fault == KeyLineFault::None && count == 0) fault = KeyLineFault::NoKey;
  if (fault == KeyLineFault::None && reading.givenOn[command] != 0) {
    fault = KeyLineFault::Repeated;
    faultAt = line.from;
    faultLength = nameTo - line.from;
  }
  if (fault != KeyLineFault::None) {
    Report(reading, line, fault, faultAt, faultLength, command);
    return;
  }
  reading.givenOn[command] = line.number;
  reading.settings->keys[command][0] = keys[0];
  reading.settings->keys[command][1] = keys[1];
}

// "name = value": read under [Keyboard], reported anywhere else.
void ReadSettingLine(KeyFileReading& reading, const SettingsLine& line) {
  const uint8_t* text = line.bytes;
  // The name: before '=', or the first word on a line without one; trimmed.
  uint32_t equals = line.from;
  while (equals < line.to && text[equals] != '=') ++equals;
  uint32_t nameTo = equals;
  if (equals == line.to) {
    nameTo = line.from;
    while (nameTo < line.to && !Blank(text[nameTo])) ++nameTo;
  }
  while (nameTo > line.from && Blank(text[nameTo - 1])) --nameTo;
  const int32_t named = CommandNamed(text + line.from, nameTo - line.from);
  if (!reading.inKeyboard) {
    Report(reading, line, reading.sectionLine == 0 ? KeyLineFault::BeforeAnySection : KeyLineFault::UnderOtherSection,
           line.from, line.to - line.from, named, reading.sectionLine);
    return;
  }
  if (equals == line.to) {
    Report(reading, line, KeyLineFault::NoEquals, line.from, line.to - line.from, named);
    return;
  }
  uint32_t valueFrom = equals + 1;
  while (valueFrom < line.to && Blank(text[valueFrom])) ++valueFrom;
  if (named == KeyLineEnabled) {
    ReadEnabledLine(reading, line, nameTo, valueFrom);
  } else if (named == KeyLineNoCommand) {
    Report(reading, line, KeyLineFault::UnknownName, line.from, nameTo - line.from, named);
  } else {
    ReadCommandLine(reading, line, named, nameTo, valueFrom);
  }
}

}  // namespace

int32_t KeyByName(const uint8_t* name, uint32_t length) {
  if (length == 1) {
    const uint8_t letter = Lower(name[0]);
    if (letter >= 'a' && letter <= 'z') return letter - 'a' + 'A';
    if (letter >= '0' && letter <= '9') return letter;
  }
  for (const NamedKey& named : NamedKeys) {
    if (Same(name, length, named.name)) return named.key;
  }
  const int32_t functionKey = NumberAfter(name, length, "F");
  if (functionKey >= 1 && functionKey <= 24) return 0x70 + functionKey - 1;
  const int32_t pad = NumberAfter(name, length, "Numpad");
  if (pad >= 0 && pad <= 9) return 0x60 + pad;
  return 0;
}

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
  for (const NamedKey& named : NamedKeys) {
    if (named.key == key) return named.name;
  }
  return nullptr;
}

uint32_t DecodeKeySettingsText(uint8_t* bytes, uint32_t length, TextMark* encoding) {
  ByteCursor in(bytes, length);
  TextMark mark = TakeTextMark(in);
  // Some programs save UTF-16 with no mark: read as 8-bit text, every other
  // byte is a zero and no line is whole.
  if (mark == TextMark::None) mark = UnmarkedUtf16Order(bytes, length);
  uint32_t out = length;
  if (mark == TextMark::Utf8) {
    const uint8_t* rest = in.Take(in.Left());
    for (out = 0; out < length - 3; ++out) bytes[out] = rest[out];
  } else if (IsUtf16(mark)) {
    // Character k is read from 2 + 2k and written to k: the write never
    // overtakes the read.
    out = 0;
    for (uint32_t unit = 0; TakeUtf16Unit(in, mark, &unit);) {
      bytes[out++] = unit < 0x80 ? static_cast<uint8_t>(unit) : static_cast<uint8_t>('?');
    }
  }
  if (encoding != nullptr) *encoding = mark;
  return out;
}

void ParseKeySettings(const uint8_t* text, uint32_t length, KeySettings* settings, KeyFileReport* report) {
  if (report != nullptr) report->count = 0;
  KeyFileReading reading{settings, report, false, 0, 0, {}};
  ByteCursor lines(text, length);
  SettingsLine line{};
  while (NextSettingsLine(lines, &line)) {
    if (line.from == line.to) continue;
    if (line.bytes[line.from] == '[') {
      ReadHeaderLine(reading, line);
    } else {
      ReadSettingLine(reading, line);
    }
  }
}
