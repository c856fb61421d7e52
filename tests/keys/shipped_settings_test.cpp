// The palring.ini the release ships: every line is used, every key is the
// plug-in's own default (so the file changes nothing until a player edits
// it), and every setting says what it does.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "keys/key_settings.h"

TEST(ShippedSettings, HoldEveryDefaultWithAComment) {
  std::ifstream file(PALRING_DOCS_DIR "/palring.ini", std::ios::binary);
  ASSERT_TRUE(file.good());
  std::stringstream read;
  read << file.rdbuf();
  const std::string text = read.str();
  KeySettings settings{};
  settings.enabled = -1;  // nothing of the defaults: the file must give every key
  KeyFileReport report{};
  ParseKeySettings(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()), &settings, &report);
  EXPECT_EQ(0, report.count) << "a line the plug-in cannot use";
  EXPECT_EQ(DefaultKeySettings.enabled, settings.enabled);
  for (int command = 0; command < KeyCommandCount; ++command) {
    for (int k = 0; k < KeysPerCommand; ++k) {
      EXPECT_EQ(DefaultKeySettings.keys[command][k], settings.keys[command][k]) << KeyCommandNames[command] << " " << k;
    }
  }
  std::istringstream lines(text);
  int settingLines = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == ';' || line[0] == '[') continue;
    ++settingLines;
    EXPECT_NE(std::string::npos, line.find(" ; ")) << "a setting without its comment: " << line;
  }
  EXPECT_EQ(KeyCommandCount + 1, settingLines) << "each command and enabled, once";
}
