// The launcher, run as a person runs it: on the demo game, on copies of it
// changed where the plug-in would patch, in folders of any name.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/overlay/canvas.h"
#include "standin/temp_tree.h"
#include "tests/support/run_program.h"

TEST(Launcher, StartsTheGameWithThePluginInPlace) {
  std::string output;
  EXPECT_EQ(1, RunProgram(Program("palring-demo.exe") + " --expect-patched", &output)) << "without the launcher: " << output;
  EXPECT_NE(std::string::npos, output.find("patched sites: 0 of 9"));
  EXPECT_EQ(0, RunProgram(Program("palring-launch.exe") + " palring-demo.exe --expect-patched", &output)) << output;
  EXPECT_NE(std::string::npos, output.find("patched sites: 9 of 9")) << output;
  EXPECT_NE(std::string::npos, output.find("the picker is active: the plug-in changed all nine places in palring-demo.exe"))
      << output;
  EXPECT_EQ(0, RunProgram(Program("palring-launch.exe") + " --check palring-demo.exe", &output)) << output;
  EXPECT_NE(std::string::npos, output.find("the picker would be active")) << output;
  EXPECT_EQ(0, RunProgram(Program("palring-launch.exe") + " --help", &output)) << output;
  EXPECT_NE(std::string::npos, output.find("--check game.exe")) << output;
  EXPECT_EQ(2, RunProgram(Program("palring-launch.exe") + " --bogus", &output)) << output;
  EXPECT_NE(std::string::npos, output.find("unknown option --bogus")) << output;
}

// Both programs say their version, and the launcher names the plug-in's.
TEST(Launcher, AndInspectorSayTheirVersion) {
  std::string output;
  EXPECT_EQ(0, RunProgram(Program("palring-launch.exe") + " --version", &output)) << output;
  EXPECT_EQ("palring-launch " PALRING_VERSION, output.substr(0, output.find_first_of("\r\n")));
  EXPECT_EQ(0, RunProgram(Program("palring-inspect.exe") + " --version", &output)) << output;
  EXPECT_EQ("palring-inspect " PALRING_VERSION, output.substr(0, output.find_first_of("\r\n")));
  EXPECT_EQ(0, RunProgram(Program("palring-launch.exe") + " palring-demo.exe --expect-patched", &output)) << output;
  EXPECT_NE(std::string::npos, output.find("palring.dll " PALRING_VERSION " loaded; the picker is active")) << output;
}

namespace {

struct Change {
  uint32_t address;
  std::string bytes;
};

// The demo game's executable, byte for byte.
std::string DemoGameBytes() {
  std::string image;
  if (FILE* f = std::fopen((Bin + "/palring-demo.exe").c_str(), "rb")) {
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) image.append(buffer, n);
    std::fclose(f);
  }
  return image;
}

// Copies the demo game to `to` with the bytes at some addresses replaced,
// found through the copy's own section table.
bool CopyGameWith(const std::string& to, const std::vector<Change>& changes) {
  std::string image = DemoGameBytes();
  if (image.size() < 0x400) return false;
  auto word = [&](size_t at) { uint32_t w; std::memcpy(&w, &image[at], 4); return w; };
  const size_t nt = word(0x3c);
  const uint32_t imageBase = word(nt + 0x34);
  const uint16_t sections = static_cast<uint16_t>(word(nt + 6));
  const size_t table = nt + 0x18 + static_cast<uint16_t>(word(nt + 0x14));
  for (const Change& change : changes) {
    bool placed = false;
    for (uint16_t i = 0; i < sections && !placed; ++i) {
      const size_t s = table + 40u * i;
      const uint32_t rva = word(s + 12), rawSize = word(s + 16), rawAt = word(s + 20);
      const uint32_t at = change.address - imageBase;
      if (at < rva || at - rva + change.bytes.size() > rawSize) continue;
      image.replace(rawAt + (at - rva), change.bytes.size(), change.bytes);
      placed = true;
    }
    if (!placed) return false;
  }
  HANDLE out = CreateFileW(TempTree::Wide(to).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  const bool ok = out != INVALID_HANDLE_VALUE && WriteFile(out, image.data(), static_cast<DWORD>(image.size()), &written, nullptr);
  CloseHandle(out);
  return ok && written == image.size();
}


}  // namespace

// A game in which one palette call already jumps elsewhere (another mod's
// hook): the plug-in changes nothing, the game runs as usual, and the
// launcher says so, the same way before the start (--check) and at it.
TEST(Launcher, SaysWhyThePickerIsNotActive) {
  TempTree tree;
  const std::string game = tree.Path("partly.exe");
  ASSERT_TRUE(CopyGameWith(game, {{0x40f600, "\xE9"}}));
  const std::string site = "0x40f600 palette call 1: found E9 1B 38 00 00, expected E8 1B 38 00 00";
  std::string checked, launched;
  EXPECT_EQ(1, RunProgram(Program("palring-launch.exe") + " --check " + Quoted(game), &checked)) << checked;
  EXPECT_NE(std::string::npos, checked.find("the picker would not be active in partly.exe: 1 of the 9 places differs "
                                            "(a place already rewritten, for instance by another mod)"))
      << checked;
  EXPECT_EQ(1, RunProgram(Program("palring-launch.exe") + " " + Quoted(game) + " --expect-patched", &launched))
      << "the game's own exit code: it found no site patched\n" << launched;
  EXPECT_NE(std::string::npos, launched.find("the picker is not active in partly.exe: 1 of the 9 places differs"))
      << launched;
  EXPECT_NE(std::string::npos, launched.find("patched sites: 0 of 9")) << launched;
  EXPECT_NE("", LineWith(checked, site)) << checked;
  // Nothing to install makes a difference: no advice to install anything.
  EXPECT_NE(std::string::npos, checked.find("no install of the plug-in changes this")) << checked;
  for (const char* advice : {"drop-in", "use the launcher", "keys:"}) EXPECT_EQ(std::string::npos, checked.find(advice)) << checked;
  EXPECT_EQ(LineWith(checked, site), LineWith(launched, site)) << "the check and the launch name the same place";

  // A game of another build: no place holds what the plug-in expects.
  std::vector<Change> otherBuild;
  for (uint32_t site : {0x40f03b, 0x4107cb, 0x40ff6e, 0x40f600, 0x4124bb, 0x412a1d, 0x42bf0b, 0x42cb0d, 0x43c2a9}) {
    otherBuild.push_back(Change{site, "\x90\x90\x90"});
  }
  ASSERT_TRUE(CopyGameWith(game, otherBuild));
  EXPECT_EQ(1, RunProgram(Program("palring-launch.exe") + " --check " + Quoted(game), &checked)) << checked;
  EXPECT_NE(std::string::npos, checked.find("9 of the 9 places differ (another build of the game")) << checked;
  // The game counts only what calls into the plug-in, not other people's
  // edits of the places.
  EXPECT_EQ(1, RunProgram(Program("palring-launch.exe") + " " + Quoted(game) + " --expect-patched", &launched))
      << launched;
  EXPECT_NE(std::string::npos, launched.find("patched sites: 0 of 9")) << launched;
}

// A game in a folder whose name the system's 8-bit code page may not hold,
// named without ".exe", started by a launcher that lies there too: the whole
// session plays and its pictures are written there, as a player finds them.
TEST(Launcher, WorksInAFolderWithAnyName) {
  TempTree tree;
  const std::string folder = "\xD0\x98\xD0\xB3\xD1\x80\xD1\x8B/\xD0\x91\xD0\xBE\xD0\xB9";  // Игры/Бой
  tree.Folder(folder);
  for (const char* file : {"palring-launch.exe", "palring.dll", "palring-demo.exe"}) {
    ASSERT_TRUE(CopyFileW(TempTree::Wide(Bin + "/" + file).c_str(),
                          TempTree::Wide(tree.Path(folder + "/" + (std::string(file) == "palring-demo.exe" ? "game.exe" : file))).c_str(),
                          FALSE))
        << file;
  }
  std::string output;
  EXPECT_EQ(0, RunProgram(Quoted(tree.Path(folder + "/palring-launch.exe")) + " game --expect-patched", &output,
                          tree.Path(folder)))
      << output;
  EXPECT_NE(std::string::npos, output.find("the picker is active")) << output;
  EXPECT_NE(std::string::npos, output.find("patched sites: 9 of 9")) << output;

  // The scripted session through the launcher, copied without its sample
  // characters: it makes them beside itself, and every picture lands in the
  // folder's screenshots.
  EXPECT_EQ(0, RunProgram(Quoted(tree.Path(folder + "/palring-launch.exe")) + " game.exe", &output, tree.Path(folder)))
      << output;
  EXPECT_NE(std::string::npos, output.find("the sample characters were missing: made them in")) << output;
  EXPECT_NE(std::string::npos, output.find("checked: every step happened as its caption says")) << output;
  EXPECT_EQ(std::string::npos, output.find("!!")) << output;
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(TempTree::Wide(tree.Path(folder + "/chars/gaps/gaps.def")).c_str()));
  Canvas shot(1, 1);
  for (int step = 1; step <= 14; ++step) {
    char name[32];
    std::snprintf(name, sizeof name, "/screenshots/step%02d.png", step);
    EXPECT_TRUE(ReadPng(tree.Path(folder + name), &shot)) << name;
    EXPECT_EQ(640, shot.width) << name;
  }
  EXPECT_TRUE(ReadPng(tree.Path(folder + "/screenshots/contact-sheet.png"), &shot));

  // Started directly, with its pictures and its characters in folders of
  // such names too.
  const std::string shots = folder + "/\xD0\xBA\xD0\xB0\xD0\xB4\xD1\x80\xD1\x8B";  // кадры
  EXPECT_EQ(0, RunProgram(Quoted(tree.Path(folder + "/game.exe")) + " --press 1:a --chars " +
                              Quoted(tree.Path(folder + "/chars")) + " --out " + Quoted(tree.Path(shots)),
                          &output, tree.Path(folder)))
      << output;
  EXPECT_NE(std::string::npos, output.find("plug-in: 9 of 9 sites patched")) << output;
  EXPECT_TRUE(ReadPng(tree.Path(shots + "/pressed.png"), &shot)) << output;
  EXPECT_GT(shot.Count(0xF800), 100) << "player 1's ring, opened on the characters found there";
}

// --check reads the palring.ini beside the plug-in and names every line it
// cannot use and every key two commands share.
TEST(Launcher, ChecksTheKeySettings) {
  TempTree tree;
  for (const char* file : {"palring-launch.exe", "palring.dll"}) {
    ASSERT_TRUE(CopyFileW(TempTree::Wide(Bin + "/" + file).c_str(), TempTree::Wide(tree.Path(file)).c_str(), FALSE));
  }
  std::string output;
  // None there: --check says so, and which keys are then in use.
  EXPECT_EQ(0, RunProgram(Quoted(tree.Path("palring-launch.exe")) + " --check " + Program("palring-demo.exe"), &output))
      << output;
  EXPECT_NE(std::string::npos, output.find("keys: no palring.ini (looked for ")) << output;
  EXPECT_NE(std::string::npos, output.find("the plug-in's own keys are in use: up = ")) << output;
  EXPECT_NE(std::string::npos, output.find("; pageforward = ")) << output;

  tree.Write("palring.ini", "; my keys\r\n[Keyboard]\r\nconfirm = D\r\nright = Retrun\r\npause = P\r\n");
  EXPECT_EQ(0, RunProgram(Quoted(tree.Path("palring-launch.exe")) + " --check " + Program("palring-demo.exe"), &output))
      << output;
  EXPECT_EQ(std::string::npos, output.find("no palring.ini")) << output;
  EXPECT_NE(std::string::npos, output.find("the picker would be active")) << output;
  EXPECT_NE(std::string::npos, output.find("palring.ini: line 4 not used: 'Retrun': no key has that name")) << output;
  EXPECT_NE(std::string::npos, output.find("palring.ini: line 5 not used: 'pause': no such command")) << output;
  EXPECT_NE(std::string::npos,
            output.find("D is a key of both right (D, Right) and confirm (D): pressing it does both"))
      << output;

  // The file as players' editors save it: what --check says of each, and
  // "every line is used" only where that is true.
  const auto utf16 = [](const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) out += std::string(1, c) + '\0';
    return out;
  };
  struct Case {
    const char* editor;
    std::string bytes;
    const char* says;
  } cases[] = {
      {"plain", "[Keyboard]\nconfirm = F5\n", "palring.ini: every line is used"},
      {"UTF-8 with a mark", "\xEF\xBB\xBF[Keyboard]\r\nconfirm = F5\r\n", "palring.ini: every line is used"},
      {"UTF-16 (Notepad's Unicode)", utf16("[Keyboard]\r\nconfirm = F5\r\n"), "palring.ini: every line is used"},
      {"misspelt section", "[Keybaord]\r\nconfirm = F5\r\n",
       "palring.ini: line 1 not used: 'Keybaord': a misspelt [Keyboard]? the plug-in reads only [Keyboard]"},
      {"misspelt section's line", "[Keybaord]\r\nconfirm = F5\r\n",
       "palring.ini: line 2 not used: 'confirm = F5': under [Keybaord] (line 1), not under [Keyboard]; confirm keeps "
       "its keys (Return, Space)"},
      {"unclosed section", utf16("[Keyboard\r\nconfirm = F5\r\n"),
       "palring.ini: line 1 not used: '[Keyboard': a header without ']': no section begins here (write [Keyboard])"},
      {"no section", "enabled = 0\n",
       "palring.ini: line 1 not used: 'enabled = 0': before any section; the plug-in reads only lines under "
       "[Keyboard]; the keyboard stays on"},
      {"enabled misspelt", "[Keyboard]\nenabled = no\n",
       "palring.ini: line 2 not used: 'no': enabled is 0 or 1; the keyboard stays on"},
      {"a misspelt command", "[Keyboard]\r\nconfrim = F5\r\n",
       "palring.ini: line 2 not used: 'confrim': no such command; did you mean confirm?; nothing changes"},
      {"UTF-16 without a mark", utf16("[Keyboard]\r\nconfirm = F5\r\n").substr(2),
       "palring.ini: saved as UTF-16 without a byte-order mark; read as UTF-16"},
      {"UTF-16 without a mark, each line whole", utf16("[Keyboard]\r\nconfirm = F5\r\npause = P\r\n").substr(2),
       "palring.ini: line 3 not used: 'pause': no such command (up, right, down, left, confirm, cancel, pageback, "
       "pageforward, enabled); nothing changes"},
      {"a zero byte in a line", std::string("[Keyboard]\r\npause\0x = P\r\n", 24),
       "palring.ini: line 2 not used: 'pause?x': no such command"},
  };
  for (const Case& c : cases) {
    tree.Write("palring.ini", c.bytes);
    EXPECT_EQ(0, RunProgram(Quoted(tree.Path("palring-launch.exe")) + " --check " + Program("palring-demo.exe"), &output))
        << c.editor << "\n" << output;
    EXPECT_NE(std::string::npos, output.find(c.says)) << c.editor << "\n" << output;
    const bool clean = std::string(c.says).find("every line is used") != std::string::npos ||
                       std::string(c.says).find("saved as UTF-16 without") != std::string::npos;
    EXPECT_EQ(clean, output.find("every line is used") != std::string::npos) << c.editor << "\n" << output;
  }
}

// A game's executable cut short or with headers that point past its end, as
// a broken download leaves one: --check reads only the bytes that are there
// and says what it found, never reading on.
TEST(Launcher, ReadsOnlyWhatTheExecutableHolds) {
  TempTree tree;
  const std::string demo = DemoGameBytes();
  ASSERT_GT(demo.size(), 0x400u);
  const auto word = [&](size_t at) {
    uint32_t value = 0;
    std::memcpy(&value, &demo[at], 4);
    return value;
  };
  const auto put = [](std::string bytes, size_t at, uint32_t value, size_t size) {
    std::memcpy(&bytes[at], &value, size);
    return bytes;
  };
  // The PE layout's offsets, from the format's documentation.
  const size_t nt = word(0x3C), sections = nt + 6, firstSection = nt + 0x18 + (word(nt + 0x14) & 0xFFFF);
  const uint32_t firstData = word(firstSection + 20);
  // A section table of 65,535 entries that the file ends inside, whatever
  // the demo's size.
  std::string tooMany = put(demo, sections, 0xFFFFu, 2);
  tooMany.resize(std::min(tooMany.size(), firstSection + 65535u * 40 - 1));
  struct Case {
    const char* name;
    std::string bytes;
    int code;
    const char* says;
  } cases[] = {
      {"the DOS header alone", demo.substr(0, 0x40), 4, "not a 32-bit Windows program"},
      {"its PE header past the end", put(demo, 0x3C, 0x7FFFFFF0u, 4), 4, "not a 32-bit Windows program"},
      {"65535 sections in a table the file ends inside", tooMany, 4,
       "not a 32-bit Windows program"},
      {"the headers without the sections' bytes", demo.substr(0, firstData), 1, "found nothing: the file is cut short before it"},
  };
  for (const Case& c : cases) {
    tree.Write("game.exe", c.bytes);
    std::string output;
    EXPECT_EQ(c.code, RunProgram(Program("palring-launch.exe") + " --check " + Quoted(tree.Path("game.exe")), &output))
        << c.name << "\n" << output;
    EXPECT_NE(std::string::npos, output.find(c.says)) << c.name << "\n" << output;
  }
}

TEST(Launcher, SaysWhatIsWrong) {
  TempTree tree;
  tree.Write("notes.txt", "not a program");
  tree.Write("alone/placeholder", "");
  CopyFileA((Bin + "/palring-launch.exe").c_str(), tree.Path("alone/palring-launch.exe").c_str(), FALSE);
  tree.Write("broken/palring.dll", "not a DLL");
  CopyFileA((Bin + "/palring-launch.exe").c_str(), tree.Path("broken/palring-launch.exe").c_str(), FALSE);
  const std::string demo = Quoted(Bin + "/palring-demo.exe");
  struct Case {
    std::string command;
    int code;
    const char* says;
  } cases[] = {
      {Program("palring-launch.exe"), 2, "usage"},
      {Program("palring-launch.exe") + " no-such-game.exe", 3, "game not found"},
      {Program("palring-launch.exe") + " " + Quoted(tree.Path("notes.txt")), 4, "not a 32-bit Windows program"},
      {Program("palring-launch.exe") + " " + Quoted(Bin + "/palring.dll"), 4, "not a 32-bit Windows program"},
      {Quoted(tree.Path("alone/palring-launch.exe")) + " " + demo + " --expect-patched", 5, "plug-in missing"},
      {Quoted(tree.Path("broken/palring-launch.exe")) + " " + demo + " --expect-patched", 6, "loading the plug-in"},
  };
  for (const Case& c : cases) {
    std::string output;
    EXPECT_EQ(c.code, RunProgram(c.command, &output)) << c.command << "\n" << output;
    EXPECT_NE(std::string::npos, output.find(c.says)) << output;
  }
}

// Places as a game file can hold them, each worded for where its bytes come
// from: the PE layout's offsets from the format's documentation, edited in
// a copy of the demo (its first section holds the nine places).
TEST(Launcher, WordsEachPlaceForWhereItsBytesLie) {
  TempTree tree;
  const std::string demo = DemoGameBytes();
  ASSERT_GT(demo.size(), 0x400u);
  const auto word = [&](const std::string& b, size_t at) {
    uint32_t value = 0;
    std::memcpy(&value, &b[at], 4);
    return value;
  };
  const size_t nt = word(demo, 0x3C), table = nt + 0x18 + (word(demo, nt + 0x14) & 0xFFFF);
  const uint32_t base = word(demo, nt + 0x18 + 28), firstAt = word(demo, table + 12), firstRaw = word(demo, table + 20);
  const uint32_t place = 0x40f600 - base;  // palette call 1
  ASSERT_LT(firstAt, place) << "the demo's first section holds the places";
  const auto with = [&](size_t at, uint32_t value) {
    std::string b = demo;
    std::memcpy(&b[at], &value, 4);
    return b;
  };
  // The first section's bytes in the file end just before palette call 1.
  const std::string zeroTail = with(table + 16, (place - firstAt) & ~0x1FFu);
  // The first section moved far from the places.
  const std::string noSection = with(table + 12, 0x7F000000u);
  // The file ends inside the first section, before palette call 1.
  const std::string cut = demo.substr(0, firstRaw + ((place - firstAt) & ~0x1FFu));
  // Palette call 1 rewritten (a jump instead of a call) and the file cut before the places after it.
  std::string both = demo;
  both[firstRaw + (place - firstAt)] = '\xE9';
  both.resize(firstRaw + (0x4124bb - base - firstAt) - 16);
  const struct {
    const char* what;
    std::string bytes;
    const char* says[2];
  } cases[] = {
      {"a place past its section's bytes", zeroTail,
       {"0x40f600 palette call 1: found 00 00 00 00 00 (past the bytes its section has in the file: zeros in the game)", ""}},
      {"a place in no section", noSection, {"0x40f600 palette call 1: found nothing: no section of the file holds it", ""}},
      {"a file cut short before a place", cut, {"0x40f600 palette call 1: found nothing: the file is cut short before it", ""}},
      {"two kinds at once", both,
       {"0x40f600 palette call 1: found E9 1B 38 00 00", "0x4124bb palette call 2: found nothing: the file is cut short before it"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tree.Write("game.exe", c.bytes);
    std::string output;
    EXPECT_EQ(1, RunProgram(Program("palring-launch.exe") + " --check " + Quoted(tree.Path("game.exe")), &output)) << output;
    for (const char* said : c.says) {
      if (*said != '\0') EXPECT_NE("", LineWith(output, said)) << said << "\n" << output;
    }
  }
}

