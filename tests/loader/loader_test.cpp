// The drop-in loader, copied into a game's folder as winmm.dll, and what
// --check says of every install players make of it.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "standin/temp_tree.h"
#include "tests/support/run_program.h"

namespace {

// What a player on Wine sets with winecfg (Libraries, for this program):
// winmm native first. Taken away again when the test is over.
struct WinmmOverride {
  static constexpr char Key[] = "Software\\Wine\\AppDefaults\\game.exe\\DllOverrides";
  explicit WinmmOverride(const char* order = "native,builtin") {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, Key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) == ERROR_SUCCESS) {
      RegSetValueExA(key, "winmm", 0, REG_SZ, reinterpret_cast<const BYTE*>(order), DWORD(std::strlen(order) + 1));
      RegCloseKey(key);
    }
  }
  ~WinmmOverride() { RegDeleteKeyA(HKEY_CURRENT_USER, Key); }
};

std::string ReadText(const std::string& path) {
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
  }
  return text;
}

bool Copy(const std::string& builtFile, const std::string& to) {
  return CopyFileW(TempTree::Wide(Bin + "/" + builtFile).c_str(), TempTree::Wide(to).c_str(), FALSE) != 0;
}

// The demo game with one byte changed where the plug-in patches, found
// through its own section table (the layout's offsets from the format's
// documentation).
std::string GameWithOneChangedPlace() {
  std::string image = ReadText(Bin + "/palring-demo.exe");
  if (image.size() < 0x400) return image;
  auto word = [&](size_t at) { uint32_t w; std::memcpy(&w, &image[at], 4); return w; };
  const size_t nt = word(0x3c);
  const uint32_t place = 0x40f600 - word(nt + 0x34);
  const size_t table = nt + 0x18 + (word(nt + 0x14) & 0xFFFF);
  for (uint32_t i = 0; i < (word(nt + 6) & 0xFFFF); ++i) {
    const size_t s = table + 40u * i;
    if (place >= word(s + 12) && place - word(s + 12) < word(s + 16)) image[word(s + 20) + place - word(s + 12)] = '\xE9';
  }
  return image;
}

std::string TemporaryLog() {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  return std::string(temp) + "palring-loader.log";
}

}  // namespace

// The drop-in loader in the game's folder as winmm.dll: the game started
// directly (no launcher) has the plug-in in all nine places, and the real
// library's functions still answer; without palring.dll, or in a game whose
// places differ, the game runs as it would and the loader's log says why;
// a start with the picker removes it.
TEST(DropIn, TheGameStartedDirectlyHasThePickerOrALogSaysWhyNot) {
  TempTree tree;
  ASSERT_TRUE(Copy("palring-demo.exe", tree.Path("game.exe")));
  ASSERT_TRUE(Copy("palring.dll", tree.Path("palring.dll")));
  ASSERT_TRUE(Copy("palring-loader.dll", tree.Path("winmm.dll")));
  const WinmmOverride nativeFirst;
  const std::string game = Quoted(tree.Path("game.exe"));
  const std::string log = tree.Path("palring-loader.log");
  std::string output;
  EXPECT_EQ(0, RunProgram(game + " --expect-patched", &output, tree.Path(""))) << output;
  EXPECT_NE(std::string::npos, output.find("patched sites: 9 of 9")) << output;
  EXPECT_NE(std::string::npos, output.find("timer: winmm answers")) << output;
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(log.c_str())) << "a start with the picker leaves no log";

  ASSERT_TRUE(DeleteFileW(TempTree::Wide(tree.Path("palring.dll")).c_str()));
  EXPECT_EQ(1, RunProgram(game + " --expect-patched", &output, tree.Path(""))) << output;
  EXPECT_NE(std::string::npos, output.find("patched sites: 0 of 9")) << output;
  EXPECT_NE(std::string::npos, output.find("timer: winmm answers")) << output;
  EXPECT_NE(std::string::npos, ReadText(log).find("palring.dll is not in the game's folder")) << ReadText(log);
  EXPECT_EQ(0, RunProgram(game + " --no-plugin --press 1:a --out " + Quoted(tree.Path("shots")), &output, tree.Path("")))
      << "the game's own routines answer\n" << output;

  // A game whose places differ: the plug-in stands back and the log says
  // which place, as --check does.
  ASSERT_TRUE(Copy("palring.dll", tree.Path("palring.dll")));
  tree.Write("game.exe", GameWithOneChangedPlace());
  EXPECT_EQ(1, RunProgram(game + " --expect-patched", &output, tree.Path(""))) << output;
  const std::string refused = ReadText(log);
  EXPECT_NE(std::string::npos, refused.find("the picker is off: 1 of the 9 places the plug-in changes differs")) << refused;
  EXPECT_NE(std::string::npos, refused.find("palring-launch.exe --check names them")) << refused;
  EXPECT_NE(std::string::npos,
            refused.find("  0x40f600 palette call 1: found E9 1B 38 00 00, expected E8 1B 38 00 00\r\n"))
      << refused;
  ASSERT_TRUE(Copy("palring-demo.exe", tree.Path("game.exe")));
  EXPECT_EQ(0, RunProgram(game + " --expect-patched", &output, tree.Path(""))) << output;
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(log.c_str())) << "the whole game's start removes the old log";

  // A game folder where the log cannot be written (a folder holds its
  // name, as a read-only folder refuses it): the reason lands in the
  // temporary folder, naming the game, and an old log there is replaced.
  DeleteFileA(TemporaryLog().c_str());
  ASSERT_TRUE(CreateDirectoryW(TempTree::Wide(log).c_str(), nullptr));
  tree.Write("game.exe", GameWithOneChangedPlace());
  EXPECT_EQ(1, RunProgram(game + " --expect-patched", &output, tree.Path(""))) << output;
  const std::string elsewhere = ReadText(TemporaryLog());
  EXPECT_NE(std::string::npos, elsewhere.find("the game's folder cannot be written, so this log is here instead"))
      << elsewhere;
  EXPECT_NE(std::string::npos, elsewhere.find("game.exe\r\n")) << elsewhere;
  EXPECT_NE(std::string::npos, elsewhere.find("the picker is off: 1 of the 9 places")) << elsewhere;
  ASSERT_TRUE(Copy("palring-demo.exe", tree.Path("game.exe")));
  EXPECT_EQ(0, RunProgram(game + " --expect-patched", &output, tree.Path(""))) << output;
  EXPECT_NE(std::string::npos, ReadText(TemporaryLog()).find("the picker is on; the palring-loader.log in the game's "
                                                                "folder could not be removed"))
      << ReadText(TemporaryLog());
  DeleteFileA(TemporaryLog().c_str());
  RemoveDirectoryW(TempTree::Wide(log).c_str());
}

// --check on the installs players make, each in a folder made fresh: the
// exit code is 0 only where the picker would come every way the install
// starts the game, and the line that says why names the file at fault.
TEST(DropIn, CheckJudgesTheWholeInstall) {
  const std::string oneKilobyte(1000, 'x');
  const std::string plugin = ReadText(Bin + "/palring.dll");
  ASSERT_GT(plugin.size(), 0x400u);
  const std::string cutShort = plugin.substr(0, 1000);
  // Its image declared one page long (SizeOfImage, 56 bytes into the
  // optional header, which follows the PE header's 24): the system's
  // loader refuses such a file.
  std::string refused = plugin;
  uint32_t nt = 0;
  std::memcpy(&nt, &refused[0x3C], 4);
  const uint32_t onePage = 0x1000;
  std::memcpy(&refused[nt + 24 + 56], &onePage, 4);
  struct File {
    const char* name;
    const char* built;    // a file of the build copied under `name`
    std::string bytes;    // or, where it is null, these bytes
  };
  struct Case {
    const char* install;
    std::vector<File> files;
    bool folderLauncher;  // --check run by the launcher in the game's folder (else the build's)
    const char* order;    // Wine's setting for game.exe; null: none
    int code;
    std::vector<const char*> says;
  } cases[] = {
      {"the launcher alone", {{"palring-launch.exe", "palring-launch.exe", ""}}, true, nullptr, 1,
       {"the picker would not be active in game.exe started by palring-launch.exe: palring.dll beside the launcher "
        "and the game is missing"}},
      {"the launcher and the plug-in", {{"palring-launch.exe", "palring-launch.exe", ""}, {"palring.dll", "palring.dll", ""}},
       true, nullptr, 0,
       {"the picker would be active in game.exe started by palring-launch.exe",
        "plug-in: palring.dll beside the launcher and the game: palring " PALRING_VERSION ", a whole 32-bit DLL",
        "drop-in: not installed"}},
      {"the drop-in without palring.dll", {{"winmm.dll", "palring-loader.dll", ""}}, false, "native,builtin", 1,
       {"the picker would not be active in game.exe started directly: palring.dll in the game's folder is missing"}},
      {"the drop-in with palring.dll cut short", {{"winmm.dll", "palring-loader.dll", ""}, {"palring.dll", nullptr, cutShort}},
       false, "native,builtin", 1,
       {"started directly: palring.dll in the game's folder is cut short: 1000 of its "}},
      {"the drop-in with a text as palring.dll", {{"winmm.dll", "palring-loader.dll", ""}, {"palring.dll", nullptr, oneKilobyte}},
       false, "native,builtin", 1, {"palring.dll in the game's folder is not a DLL at all (1000 bytes of something else)"}},
      {"the drop-in with a palring.dll the system refuses", {{"winmm.dll", "palring-loader.dll", ""}, {"palring.dll", nullptr, refused}},
       false, "native,builtin", 1,
       {"palring.dll in the game's folder is palring's by its headers, but the system will not load it"}},
      {"the drop-in with another DLL as palring.dll",
       {{"winmm.dll", "palring-loader.dll", ""}, {"palring.dll", "palring-loader.dll", ""}}, false, "native,builtin", 1,
       {"palring.dll in the game's folder is a 32-bit DLL, but not palring's"}},
      {"the whole drop-in", {{"winmm.dll", "palring-loader.dll", ""}, {"palring.dll", "palring.dll", ""}}, false,
       "native,builtin", 0,
       {"the picker would be active in game.exe started directly (the drop-in)",
        "drop-in: in place: winmm.dll in the game's folder is palring's loader " PALRING_VERSION,
        "wine: the game loads the folder's winmm.dll (winmm as \"native, builtin\" in Wine's settings for game.exe)"}},
      {"the whole drop-in without Wine's override", {{"winmm.dll", "palring-loader.dll", ""}, {"palring.dll", "palring.dll", ""}},
       false, nullptr, 1,
       {"started directly: Wine loads its own winmm.dll, not the drop-in",
        "wine: the game would load Wine's own winmm.dll, not the drop-in (no override for winmm in Wine's settings"}},
      {"the whole drop-in with builtin first", {{"winmm.dll", "palring-loader.dll", ""}, {"palring.dll", "palring.dll", ""}},
       false, "builtin,native", 1,
       {"(winmm as \"builtin\" first in Wine's settings for game.exe)"}},
      {"the loader saved as winmm.dll.dll", {{"winmm.dll.dll", "palring-loader.dll", ""}, {"palring.dll", "palring.dll", ""}},
       false, "native,builtin", 1,
       {"started directly: the drop-in is saved as winmm.dll.dll, a name the game never loads",
        "drop-in: winmm.dll.dll in the game's folder is palring's loader under a name the game never loads ('.dll' "
        "twice: Explorer hid the one already there): rename it to winmm.dll"}},
      {"the loader unrenamed beside another winmm.dll",
       {{"palring-loader.dll", "palring-loader.dll", ""}, {"winmm.dll", "palring.dll", ""}, {"palring.dll", "palring.dll", ""}},
       false, "native,builtin", 0,
       {"drop-in: palring-loader.dll in the game's folder keeps its own name, which the game never loads, beside a "
        "winmm.dll that is not palring's"}},
      {"the loader unrenamed and the launcher",
       {{"palring-launch.exe", "palring-launch.exe", ""}, {"palring-loader.dll", "palring-loader.dll", ""},
        {"palring.dll", "palring.dll", ""}},
       true, nullptr, 0,
       {"the picker would be active in game.exe started by palring-launch.exe",
        "drop-in: palring-loader.dll in the game's folder keeps its own name, which the game never loads: to start "
        "the game directly with the picker, rename it to winmm.dll"}},
      {"another mod's winmm.dll and the launcher", {{"winmm.dll", "palring.dll", ""}}, false, nullptr, 0,
       {"the picker would be active in game.exe started by palring-launch.exe",
        "drop-in: the game's folder already holds a winmm.dll that is not palring's loader"}},
      {"the archive unpacked: launcher and drop-in",
       {{"palring-launch.exe", "palring-launch.exe", ""}, {"winmm.dll", "palring-loader.dll", ""}, {"palring.dll", "palring.dll", ""}},
       true, "native,builtin", 0,
       {"the picker would be active in game.exe started directly (the drop-in) and by palring-launch.exe"}},
  };
  for (const Case& c : cases) {
    TempTree tree;
    ASSERT_TRUE(Copy("palring-demo.exe", tree.Path("game.exe")));
    for (const File& file : c.files) {
      if (file.built != nullptr) {
        ASSERT_TRUE(Copy(file.built, tree.Path(file.name))) << c.install;
      } else {
        tree.Write(file.name, file.bytes);
      }
    }
    std::unique_ptr<WinmmOverride> order;
    if (c.order != nullptr) order.reset(new WinmmOverride(c.order));
    const std::string launcher = c.folderLauncher ? Quoted(tree.Path("palring-launch.exe")) : Program("palring-launch.exe");
    std::string output;
    EXPECT_EQ(c.code, RunProgram(launcher + " --check " + Quoted(tree.Path("game.exe")), &output)) << c.install << "\n"
                                                                                                  << output;
    for (const char* line : c.says) EXPECT_NE(std::string::npos, output.find(line)) << c.install << "\n" << output;
  }

  // (An override given only in a start's WINEDLLOVERRIDES is tried by the
  // release test: Wine hands a program's own change of it to no child.)
  std::string output;

  // A program that is not the game: no advice to install anything.
  EXPECT_EQ(1, RunProgram(Program("palring-launch.exe") + " --check " + Program("palring-inspect.exe"), &output))
      << output;
  EXPECT_NE(std::string::npos, output.find("palring-inspect.exe is another build of the game, or another program: no "
                                           "install of the plug-in changes anything in it"))
      << output;
  for (const char* advice : {"drop-in", "use the launcher", "keys:"}) {
    EXPECT_EQ(std::string::npos, output.find(advice)) << output;
  }
}
