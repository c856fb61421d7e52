// palring.ini read by the key settings' grammar: each line's verdict, the
// reports that point into the text, files as editors save them, key names.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "keys/key_settings.h"

// palring.ini: the parser's verdict on each line, and the map it leaves.
TEST(KeySettings, SettingsFileLines) {
  using F = KeyLineFault;
  struct Case {
    std::string text;
    std::vector<F> faults;  // of the lines reported, in order
    int command;            // the command to look at
    int32_t first, second;
    int32_t enabled = 1;
  } cases[] = {
      {"[Keyboard]\nconfirm = F5\n", {}, 4, 0x74, 0},
      {"[keyboard]\r\nright = L, Numpad6 ; the numeric pad\r\n", {}, 1, 'L', 0x66},
      {"[ Keyboard ]\nPageUp=pageup\npageback = PageUp Home\n", {F::UnknownName}, 6, 0x21, 0x24},
      {"[Keyboard]\nconfirm = Retrun\n", {F::UnknownKey}, 4, 0x0D, 0x20},
      {"[Keyboard]\nup = W Up Z\n", {F::TooManyKeys}, 0, 'W', 0x26},
      {"[Keyboard]\nleft =\n", {F::NoKey}, 3, 'A', 0x25},
      {"[Keyboard]\ncancel Escape\n", {F::NoEquals}, 5, 0x08, 0},
      {"[Keyboard]\nenabled = yes\n", {F::BadEnabled}, 5, 0x08, 0},
      {"[Keyboard]\ndown = J\ndown = K\n", {F::Repeated}, 2, 'J', 0},
      // What no editor warns of: the lines are there, under no [Keyboard].
      {"[Other]\nconfirm = F5\n", {F::OtherSection, F::UnderOtherSection}, 4, 0x0D, 0x20},
      {"[Keybaord]\nconfirm = F5\n", {F::OtherSection, F::UnderOtherSection}, 4, 0x0D, 0x20},
      {"[Keyboard\nconfirm = F5\n", {F::UnclosedHeader, F::UnderOtherSection}, 4, 0x0D, 0x20},
      {"confirm = F5\n", {F::BeforeAnySection}, 4, 0x0D, 0x20},
      {"confirm = F5\n[Keyboard]\nright = L\n", {F::BeforeAnySection}, 1, 'L', 0},
      {"[Keyboard]\nup = I\n[Sound]\nvolume = 3\n[Keyboard]\nconfirm = F5\n",
       {F::OtherSection, F::UnderOtherSection}, 4, 0x74, 0},
      // At the edges of the grammar: comments of both kinds, blanks inside
      // headers, separators with nothing between them, a repeated "enabled".
      {"# keys\n[Keyboard]\nconfirm = F5 # the fifth\n", {}, 4, 0x74, 0},
      {"[ Keyboard ]\nup = ,W,\n", {}, 0, 'W', 0},
      {"[Keyboard\t]\nup=W\t\n", {}, 0, 'W', 0},
      {"[Keyboard]\nenabled = 0\nenabled = 1\n", {F::Repeated}, 0, 'W', 0x26, 0},
      {"[Keyboard]\nenabled = 1x\n", {F::BadEnabled}, 0, 'W', 0x26},
      {"[]\nup = W\n", {F::OtherSection, F::UnderOtherSection}, 0, 'W', 0x26},
      {"[KeyboardKeyboardKeys]\n", {F::OtherSection}, 0, 'W', 0x26},
      {"[Keyboard]\nconfirm=\n", {F::NoKey}, 4, 0x0D, 0x20},
  };
  for (const Case& c : cases) {
    KeySettings settings = DefaultKeySettings;
    KeyFileReport report{};
    ParseKeySettings(reinterpret_cast<const uint8_t*>(c.text.data()), static_cast<uint32_t>(c.text.size()), &settings,
                     &report);
    ASSERT_EQ(static_cast<int>(c.faults.size()), report.count) << c.text;
    for (int i = 0; i < report.count; ++i) EXPECT_EQ(c.faults[i], report.lines[i].fault) << c.text << " #" << i;
    EXPECT_EQ(c.first, settings.keys[c.command][0]) << c.text;
    EXPECT_EQ(c.second, settings.keys[c.command][1]) << c.text;
    EXPECT_EQ(c.enabled, settings.enabled) << c.text;
  }
}

// Each report names its line where the text holds it, the command it
// speaks of, the header a line stands under, and the word it is about.
TEST(KeySettings, SettingsFileReportsPointIntoTheText) {
  const std::string text = "; keys\r\n[Keybord]\r\nconfirm = F5\r\n[Sounds]\r\n  enabled = 0\r\n[Keyboard\r\n";
  KeySettings settings = DefaultKeySettings;
  KeyFileReport report{};
  ParseKeySettings(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()), &settings, &report);
  struct Row {
    int32_t line;
    KeyLineFault fault;
    const char* wholeLine;
    const char* word;
    int32_t command, sectionLine;
  } rows[] = {
      {2, KeyLineFault::OtherSection, "[Keybord]", "Keybord", KeyLineNoCommand, 0},
      {3, KeyLineFault::UnderOtherSection, "confirm = F5", "confirm = F5", 4, 2},
      {4, KeyLineFault::OtherSection, "[Sounds]", "Sounds", KeyLineNoCommand, 0},
      {5, KeyLineFault::UnderOtherSection, "  enabled = 0", "enabled = 0", KeyLineEnabled, 4},
      {6, KeyLineFault::UnclosedHeader, "[Keyboard", "[Keyboard", KeyLineNoCommand, 0},
  };
  ASSERT_EQ(5, report.count);
  for (int i = 0; i < 5; ++i) {
    const KeyLineReport& r = report.lines[i];
    const Row& want = rows[i];
    EXPECT_EQ(want.line, r.line) << i;
    EXPECT_EQ(want.fault, r.fault) << i;
    EXPECT_EQ(want.wholeLine, text.substr(r.lineStart, r.lineLength)) << i;
    EXPECT_EQ(want.word, text.substr(r.lineStart + r.column, r.length)) << i;
    EXPECT_EQ(want.command, r.command) << i;
    EXPECT_EQ(want.sectionLine, r.sectionLine) << i;
  }
  EXPECT_EQ(1, settings.enabled);
}

// The file as editors save it: the same settings in every encoding a
// Windows editor writes, and what the decoding makes of each.
TEST(KeySettings, SettingsFileAsEditorsSaveIt) {
  const std::string lines = "[Keyboard]\r\nconfirm = F5 ; \xC3\xA9\r\n";  // a UTF-8 comment: é
  const auto utf16 = [](const std::string& ascii, bool little) {
    std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
    for (char c : ascii) out += little ? std::string(1, c) + '\0' : std::string(1, '\0') + c;
    return out;
  };
  const std::string unicodeLines = "[Keyboard]\r\nconfirm = F5 ; ";
  struct Case {
    const char* editor;
    std::string bytes;
    TextMark encoding;
  } cases[] = {
      {"plain, LF", "[Keyboard]\nconfirm = F5\n", TextMark::None},
      {"UTF-8 without a mark, CR LF", lines, TextMark::None},
      {"UTF-8 with a mark (Notepad)", "\xEF\xBB\xBF" + lines, TextMark::Utf8},
      {"UTF-16 little-endian (Notepad's Unicode)", utf16(unicodeLines, true) + std::string("\xE9\0\r\0\n\0", 6),
       TextMark::Utf16Little},
      {"UTF-16 big-endian", utf16(unicodeLines, false) + std::string("\0\xE9\0\r\0\n", 6), TextMark::Utf16Big},
      {"UTF-16 with an odd last byte", utf16("[Keyboard]\nconfirm = F5\n", true) + "x", TextMark::Utf16Little},
      {"UTF-16 little-endian without a mark", utf16(unicodeLines, true).substr(2) + std::string("\xE9\0\r\0\n\0", 6),
       TextMark::Utf16Little},
      {"UTF-16 big-endian without a mark", utf16(unicodeLines, false).substr(2) + std::string("\0\xE9\0\r\0\n", 6),
       TextMark::Utf16Big},
  };
  for (const Case& c : cases) {
    std::string bytes = c.bytes;
    TextMark encoding{};
    const uint32_t length =
        DecodeKeySettingsText(reinterpret_cast<uint8_t*>(&bytes[0]), static_cast<uint32_t>(bytes.size()), &encoding);
    EXPECT_EQ(c.encoding, encoding) << c.editor;
    ASSERT_LE(length, bytes.size()) << c.editor;
    KeySettings settings = DefaultKeySettings;
    KeyFileReport report{};
    ParseKeySettings(reinterpret_cast<const uint8_t*>(bytes.data()), length, &settings, &report);
    EXPECT_EQ(0, report.count) << c.editor;
    EXPECT_EQ(0x74, settings.keys[4][0]) << c.editor << ": confirm is F5";
  }
  // A mark on its own is an empty file; a short file is left as it is.
  std::string mark = "\xFF\xFE";
  EXPECT_EQ(0u, DecodeKeySettingsText(reinterpret_cast<uint8_t*>(&mark[0]), 2, nullptr));
  std::string one = "[";
  EXPECT_EQ(1u, DecodeKeySettingsText(reinterpret_cast<uint8_t*>(&one[0]), 1, nullptr));
}

TEST(KeySettings, KeyNamesReadBack) {
  for (int32_t key : {0x41, 0x37, 0x70, 0x87, 0x60, 0x69, 0x21, 0x0D}) {
    const char* name = KeyName(key);
    ASSERT_NE(nullptr, name) << key;
    EXPECT_EQ(key, KeyByName(reinterpret_cast<const uint8_t*>(name), static_cast<uint32_t>(std::strlen(name)))) << name;
  }
}

// Names at the edges of each pattern, and names of no key.
TEST(KeySettings, KeyNamesAtTheEdgesOfTheirPatterns) {
  struct Row {
    const char* name;
    int32_t key;  // 0: no key
  } rows[] = {
      {"z", 'Z'}, {"7", '7'}, {"`", 0}, {"", 0},       {"F1", 0x70},      {"f24", 0x87},  {"F25", 0},
      {"F0", 0},  {"F05", 0}, {"F123", 0}, {"Fx", 0}, {"F", 'F'},       {"Numpad9", 0x69}, {"numpad0", 0x60},
      {"Numpad10", 0}, {"Numpad", 0}, {"Numpa", 0}, {"Tab", 0x09}, {"PgDn", 0x22}, {"Tabs", 0}, {"Ta", 0},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.key, KeyByName(reinterpret_cast<const uint8_t*>(r.name), static_cast<uint32_t>(std::strlen(r.name)))) << r.name;
  }
  EXPECT_EQ(nullptr, KeyName(0x07));
  EXPECT_EQ(nullptr, KeyName(0x70 + 24));
  EXPECT_STREQ("Tab", KeyName(0x09));
}

// More faulty lines than the report keeps: it keeps the first ones and
// counts them all.
TEST(KeySettings, SettingsFileReportKeepsItsFirstLines) {
  std::string many = "[Keyboard]\n";
  for (int i = 0; i < MaxKeyLineReports + 5; ++i) many += "bogus = W\n";
  KeySettings settings = DefaultKeySettings;
  KeyFileReport report{};
  ParseKeySettings(reinterpret_cast<const uint8_t*>(many.data()), static_cast<uint32_t>(many.size()), &settings, &report);
  EXPECT_EQ(MaxKeyLineReports + 5, report.count);
  EXPECT_EQ(MaxKeyLineReports + 1, report.lines[MaxKeyLineReports - 1].line);
}
