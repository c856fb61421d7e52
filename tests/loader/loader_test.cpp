// The drop-in loader, copied into a game's folder as winmm.dll.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "standin/temp_tree.h"
#include "tests/support/run_program.h"


// The drop-in loader in the game's folder as winmm.dll: the game started
// directly (no launcher) has the plug-in in all nine places, and the real
// library's functions still answer; without palring.dll the game runs as it
// would, and the loader's log says why. Under Wine the game folder's copy
// wins only with the override players on Wine set too.
TEST(DropIn, TheGameStartedDirectlyHasThePicker) {
  TempTree tree;
  const std::pair<const char*, const char*> files[] = {
      {"palring-demo.exe", "game.exe"}, {"palring.dll", "palring.dll"}, {"palring-loader.dll", "winmm.dll"}};
  for (const auto& f : files) {
    ASSERT_TRUE(CopyFileW(TempTree::Wide(Bin + "/" + f.first).c_str(), TempTree::Wide(tree.Path(f.second)).c_str(),
                          FALSE))
        << f.first;
  }
  // What a player on Wine sets with winecfg (Libraries, for this program):
  // winmm native first.
  const char appKey[] = "Software\\Wine\\AppDefaults\\game.exe\\DllOverrides";
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, appKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr));
  const char order[] = "native,builtin";
  RegSetValueExA(key, "winmm", 0, REG_SZ, reinterpret_cast<const BYTE*>(order), sizeof order);
  RegCloseKey(key);
  const std::string game = Quoted(tree.Path("game.exe"));
  std::string output;
  EXPECT_EQ(0, RunProgram(game + " --expect-patched", &output, tree.Path(""))) << output;
  EXPECT_NE(std::string::npos, output.find("patched sites: 9 of 9")) << output;
  EXPECT_NE(std::string::npos, output.find("timer: winmm answers")) << output;

  ASSERT_TRUE(DeleteFileW(TempTree::Wide(tree.Path("palring.dll")).c_str()));
  EXPECT_EQ(1, RunProgram(game + " --expect-patched", &output, tree.Path(""))) << output;
  EXPECT_NE(std::string::npos, output.find("patched sites: 0 of 9")) << output;
  EXPECT_NE(std::string::npos, output.find("timer: winmm answers")) << output;
  std::string log;
  if (FILE* f = std::fopen(tree.Path("palring-loader.log").c_str(), "rb")) {
    char buffer[512];
    log.assign(buffer, std::fread(buffer, 1, sizeof buffer, f));
    std::fclose(f);
  }
  EXPECT_NE(std::string::npos, log.find("palring.dll is not in the game's folder")) << log;
  EXPECT_EQ(0, RunProgram(game + " --no-plugin --press 1:a --out " + Quoted(tree.Path("shots")), &output, tree.Path("")))
      << "the game's own routines answer\n" << output;
  RegDeleteKeyA(HKEY_CURRENT_USER, appKey);

  // --check sees the drop-in in place, and on Wine names the override it needs.
  struct Case {
    const char* copiedAsWinmm;  // null: no winmm.dll in the game's folder
    const char* says;
  } cases[] = {
      {"palring-loader.dll", "drop-in: in place: winmm.dll in the game's folder is palring's loader " PALRING_VERSION},
      {"palring.dll", "drop-in: the game's folder already holds a winmm.dll that is not palring's loader"},
      {nullptr, "drop-in: copy palring-loader.dll as winmm.dll into the game's folder"},
  };
  for (const Case& c : cases) {
    DeleteFileW(TempTree::Wide(tree.Path("winmm.dll")).c_str());
    if (c.copiedAsWinmm != nullptr) {
      ASSERT_TRUE(CopyFileW(TempTree::Wide(Bin + "/" + c.copiedAsWinmm).c_str(),
                            TempTree::Wide(tree.Path("winmm.dll")).c_str(), FALSE));
    }
    EXPECT_EQ(0, RunProgram(Program("palring-launch.exe") + " --check " + game, &output)) << output;
    EXPECT_NE(std::string::npos, output.find(c.says)) << output;
    EXPECT_NE(std::string::npos, output.find("under Wine the game loads the folder's winmm.dll only with an override"))
        << output;
  }
  EXPECT_EQ(1, RunProgram(Program("palring-launch.exe") + " --check " + Program("palring-inspect.exe"), &output))
      << output;
  EXPECT_NE(std::string::npos, output.find("this game imports none of winmm.dll: use the launcher")) << output;
}

