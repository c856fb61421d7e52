// The demo, the launcher and the inspector, run as a person runs them.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tests/overlay/canvas.h"
#include "tests/palettes/temp_tree.h"

namespace {

// Filled in by main before the tests run. RunProgram's default folder is this variable, read at
// each call, so it sees the value main stored.
std::string Bin;  // the folder with the built programs

// Runs a command line (UTF-8) in `folder`, returns its exit code and what it
// printed.
int RunProgram(const std::string& command, std::string* output, const std::string& folder = Bin) {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  // The process id keeps two test runs at the same time apart. Within one run each call uses the
  // same name, so calls must follow one another.
  const std::string log = std::string(temp) + "palring-tool-output-" + std::to_string(GetCurrentProcessId()) + ".txt";
  // TRUE makes the handle inheritable. Together with the TRUE passed to CreateProcessW it lets the
  // child write to the log; with either one missing, the output would be lost.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE out = CreateFileA(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = out;
  startup.hStdError = out;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into its command line, so it gets a buffer of its own and not the
  // caller's string.
  std::wstring line = TempTree::Wide(command);
  STARTUPINFOW startupW{};
  startupW.cb = sizeof startupW;
  startupW.dwFlags = startup.dwFlags;
  // Both streams use one handle and so one file position: errors and normal output follow each
  // other in the log instead of overwriting each other.
  startupW.hStdOutput = startupW.hStdError = out;
  // With no program name given, Windows takes it from the start of the command line, which is why
  // Program puts quotes around the path. Relative names in a command, such as chars/gaps, are
  // looked up from `folder`.
  if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, TempTree::Wide(folder).c_str(), &startupW,
                      &process)) {
    CloseHandle(out);
    // No test expects -1, so a program that cannot be started shows up as a wrong exit code. The
    // caller's output string keeps its earlier text in this case.
    return -1;
  }
  // A program still running after two minutes gives the code 259 (STILL_ACTIVE), which matches
  // none of the codes expected here, so a hang fails the test.
  WaitForSingleObject(process.hProcess, 120000);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // The log was opened without delete sharing, so DeleteFileA below would fail while this handle
  // is open.
  CloseHandle(out);
  // Tests reuse one string for several runs; without this, text of an earlier run could satisfy a
  // later search.
  output->clear();
  if (FILE* f = std::fopen(log.c_str(), "rb")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) output->append(buffer, n);
    std::fclose(f);
  }
  DeleteFileA(log.c_str());
  return static_cast<int>(code);
}

// Needed for paths with blanks. Nothing is escaped, so the text must hold no quote and must not
// end in a backslash.
std::string Quoted(const std::string& s) { return "\"" + s + "\""; }
std::string Program(const char* name) { return Quoted(Bin + "/" + name); }

int CountColour(const Canvas& c, uint16_t colour) { return c.Count(colour); }

}  // namespace

// Compares a step before the ring is open with one where it is: the same red must be absent from
// the first and plentiful in the second, so the colour cannot come from the screen behind it.
TEST(Demo, HeadlessSessionWritesScreenshotsWithRings) {
  TempTree tree;
  std::string output;
  // An assertion rather than an expectation, since without a completed run there are no pictures
  // to read.
  ASSERT_EQ(0, RunProgram(Program("palring-demo.exe") + " --out " + Quoted(tree.Path("shots")), &output)) << output;
  EXPECT_NE(std::string::npos, output.find("plug-in: 9 of 9 sites patched")) << output;
  // The size of 1 by 1 is a placeholder; ReadPng gives the canvas the picture's size, as the check
  // for a width of 640 shows.
  Canvas before(1, 1), open(1, 1), sheet(1, 1);
  ASSERT_TRUE(ReadPng(tree.Path("shots/step01.png"), &before));
  ASSERT_TRUE(ReadPng(tree.Path("shots/step03.png"), &open));
  ASSERT_TRUE(ReadPng(tree.Path("shots/contact-sheet.png"), &sheet));
  EXPECT_EQ(640, open.width);
  // Pixels are 16-bit with five bits of red at the top, so 0xF800 is full red and 0xFFFF is white.
  EXPECT_EQ(0, CountColour(before, 0xF800)) << "no ring on the select screen";
  EXPECT_GT(CountColour(open, 0xF800), 100) << "player 1's red inner ring";
  EXPECT_GT(CountColour(open, 0xFFFF), 100) << "the cursor's white rim and the numbers";
  EXPECT_NE(std::string::npos, output.find("result: P1 GAPS palette 2, P2 GAPS palette 30")) << output;
  EXPECT_NE(std::string::npos, output.find("checked: every step happened as its caption says")) << output;
}

// Runs the demo alone first. It must find 0 of 9 sites patched and exit with 1, which shows that
// the 9 of 9 in the next run is the launcher's doing.
TEST(Launcher, StartsTheGameWithThePluginInPlace) {
  std::string output;
  EXPECT_EQ(1, RunProgram(Program("palring-demo.exe") + " --expect-patched", &output)) << "without the launcher: " << output;
  EXPECT_NE(std::string::npos, output.find("patched sites: 0 of 9"));
  // The option after the game's name goes to the game, and the launcher's exit code is the game's
  // own, so 0 here means that the game itself found its sites patched.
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
  // The versions are joined to the text at compile time, so PALRING_VERSION must be a string
  // literal. Cutting at the first CR or LF compares the whole first line, so extra words after the
  // version fail too.
  EXPECT_EQ("palring-launch " PALRING_VERSION, output.substr(0, output.find_first_of("\r\n")));
  EXPECT_EQ(0, RunProgram(Program("palring-inspect.exe") + " --version", &output)) << output;
  EXPECT_EQ("palring-inspect " PALRING_VERSION, output.substr(0, output.find_first_of("\r\n")));
  EXPECT_EQ(0, RunProgram(Program("palring-launch.exe") + " palring-demo.exe --expect-patched", &output)) << output;
  EXPECT_NE(std::string::npos, output.find("palring.dll " PALRING_VERSION " loaded; the picker is active")) << output;
}

namespace {

// The address is the one in the loaded program, not an offset in the file; CopyGameWith translates
// it.
struct Change {
  uint32_t address;
  std::string bytes;
};

// Copies the demo game to `to` with the bytes at some addresses replaced,
// found through the copy's own section table.
bool CopyGameWith(const std::string& to, const std::vector<Change>& changes) {
  // Stays empty when the demo cannot be opened, and the size check below then returns false.
  std::string image;
  if (FILE* f = std::fopen((Bin + "/palring-demo.exe").c_str(), "rb")) {
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) image.append(buffer, n);
    std::fclose(f);
  }
  if (image.size() < 0x400) return false;
  // Reads by memcpy because header offsets need not be aligned for a 32-bit load.
  auto word = [&](size_t at) { uint32_t w; std::memcpy(&w, &image[at], 4); return w; };
  // These are the fixed places of a 32-bit PE header: 0x3c holds the offset of the NT headers, 6
  // bytes into them is the number of sections, and at 0x34 the preferred load address. The section
  // table follows the optional header, whose size is at 0x14. The two 16-bit fields are read as
  // four bytes and cut to their low half.
  const size_t nt = word(0x3c);
  const uint32_t imageBase = word(nt + 0x34);
  const uint16_t sections = static_cast<uint16_t>(word(nt + 6));
  const size_t table = nt + 0x18 + static_cast<uint16_t>(word(nt + 0x14));
  for (const Change& change : changes) {
    bool placed = false;
    for (uint16_t i = 0; i < sections && !placed; ++i) {
      const size_t s = table + 40u * i;
      const uint32_t rva = word(s + 12), rawSize = word(s + 16), rawAt = word(s + 20);
      // Turns the address into a file offset. With an image base of 0x400000, address 0x40f600 is
      // 0xF600 from the base; in a section loaded at 0x1000 and stored at 0x400 it lies 0xE600 in,
      // so at 0xEA00 in the file.
      const uint32_t at = change.address - imageBase;
      // The first test has to come first, because the unsigned subtraction would wrap for an
      // address below the section. The second demands that all the bytes lie in the part stored in
      // the file.
      if (at < rva || at - rva + change.bytes.size() > rawSize) continue;
      // Replaces as many bytes as it inserts, so every offset in the headers stays true.
      image.replace(rawAt + (at - rva), change.bytes.size(), change.bytes);
      placed = true;
    }
    // Gives up before the output file is created, so a change outside every section leaves no
    // half-changed game behind.
    if (!placed) return false;
  }
  HANDLE out = CreateFileW(TempTree::Wide(to).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  const bool ok = out != INVALID_HANDLE_VALUE && WriteFile(out, image.data(), static_cast<DWORD>(image.size()), &written, nullptr);
  CloseHandle(out);
  // WriteFile can report success for fewer bytes than asked, so the count is compared as well.
  return ok && written == image.size();
}

// Finds the first match and widens it to the line ends around it. In "ab\ncd\nef" the text "d" is
// at 4, the line ends at 2 and 5, and the result is the two characters from 3, "cd". On a last
// line without a line end the length becomes huge and substr stops at the end of the text.
std::string LineWith(const std::string& output, const std::string& text) {
  const size_t at = output.find(text);
  if (at == std::string::npos) return "";
  const size_t start = output.rfind('\n', at);
  const size_t end = output.find('\n', at);
  return output.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1));
}

}  // namespace

// A game in which one palette call already jumps elsewhere (another mod's
// hook): the plug-in changes nothing, the game runs as usual, and the
// launcher says so, the same way before the start (--check) and at it.
TEST(Launcher, SaysWhyThePickerIsNotActive) {
  TempTree tree;
  const std::string game = tree.Path("partly.exe");
  // Changes one byte, the E8 of a call into the E9 of a jump. The four bytes after it keep the
  // demo's values, which is why the expected message differs in its first byte alone.
  ASSERT_TRUE(CopyGameWith(game, {{0x40f600, "\xE9"}}));
  const std::string site = "0x40f600 palette call 1: found E9 1B 38 00 00, expected E8 1B 38 00 00";
  std::string checked, launched;
  EXPECT_EQ(1, RunProgram(Program("palring-launch.exe") + " --check " + Quoted(game), &checked)) << checked;
  EXPECT_NE(std::string::npos, checked.find("the picker would not be active in partly.exe: 1 of the 9 places differs "
                                            "(a place already rewritten, for instance by another mod)"))
      << checked;
  // The launcher still starts the game. The 1 comes from --expect-patched in the game, while the 1
  // of the check above is the launcher's own verdict.
  EXPECT_EQ(1, RunProgram(Program("palring-launch.exe") + " " + Quoted(game) + " --expect-patched", &launched))
      << "the game's own exit code: it found no site patched\n" << launched;
  EXPECT_NE(std::string::npos, launched.find("the picker is not active in partly.exe: 1 of the 9 places differs"))
      << launched;
  EXPECT_NE(std::string::npos, launched.find("patched sites: 0 of 9")) << launched;
  EXPECT_NE("", LineWith(checked, site)) << checked;
  // LineWith returns "" for text it does not find, so the line before this one is needed: two
  // missing lines would compare equal.
  EXPECT_EQ(LineWith(checked, site), LineWith(launched, site)) << "the check and the launch name the same place";

  // A game of another build: no place holds what the plug-in expects.
  std::vector<Change> otherBuild;
  // Overwrites the start of all nine places, so the message has to name another build as the cause
  // and not another mod, as it does for a single changed place.
  for (uint32_t site : {0x40f03b, 0x4107cb, 0x40ff6e, 0x40f600, 0x4124bb, 0x412a1d, 0x42bf0b, 0x42cb0d, 0x43c2a9}) {
    otherBuild.push_back(Change{site, "\x90\x90\x90"});
  }
  ASSERT_TRUE(CopyGameWith(game, otherBuild));
  EXPECT_EQ(1, RunProgram(Program("palring-launch.exe") + " --check " + Quoted(game), &checked)) << checked;
  EXPECT_NE(std::string::npos, checked.find("9 of the 9 places differ (another build of the game")) << checked;
}

// A game in a folder whose name the system's 8-bit code page may not hold,
// named without ".exe", started by a launcher that lies there too.
TEST(Launcher, WorksInAFolderWithAnyName) {
  TempTree tree;
  // Two folder levels in two scripts, Cyrillic and Japanese, which Windows' usual single-language
  // code pages do not cover together.
  const std::string folder = "\xD0\x98\xD0\xB3\xD1\x80\xD1\x8B/\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0";  // Игры/ゲーム
  tree.Folder(folder);
  for (const char* file : {"palring-launch.exe", "palring.dll", "palring-demo.exe"}) {
    ASSERT_TRUE(CopyFileW(TempTree::Wide(Bin + "/" + file).c_str(),
                          TempTree::Wide(tree.Path(folder + "/" + (std::string(file) == "palring-demo.exe" ? "game.exe" : file))).c_str(),
                          FALSE))
        << file;
  }
  std::string output;
  // The command says "game" while the file is game.exe, so the launcher has to add the extension,
  // and it has to find the plug-in beside itself and not in the build folder.
  EXPECT_EQ(0, RunProgram(Quoted(tree.Path(folder + "/palring-launch.exe")) + " game --expect-patched", &output,
                          tree.Path(folder)))
      << output;
  EXPECT_NE(std::string::npos, output.find("the picker is active")) << output;
  EXPECT_NE(std::string::npos, output.find("patched sites: 9 of 9")) << output;
}

// Each kind of failure has its own exit code, from 2 for wrong usage to 6 for a plug-in that does
// not load, so a script can tell them apart. A DLL given as the game gets the same 4 as a text
// file, although it is a 32-bit Windows binary.
TEST(Launcher, SaysWhatIsWrong) {
  TempTree tree;
  tree.Write("notes.txt", "not a program");
  // The placeholder is there to create the folder. A launcher copied into it has no palring.dll
  // beside it, while the one under broken finds a file of that name that is not a DLL.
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

// The code is 1 when the character has problems and 0 when it has none. Pages follow from the
// highest palette and not from the number of palettes: gaps loads 18 (twelve from 1-12 and six
// more), which would fit two pages of twelve, but palette 33 needs a third. In the same way 96
// gives 8 pages and 12 gives 1.
TEST(Inspector, ExplainsTheBundledCharacters) {
  struct Case {
    const char* character;
    int code;
    std::vector<const char*> says;
  } cases[] = {
      {"chars/gaps", 1, {"pal15  = pal/15.act", "missing", "only 500 bytes (768 needed): absent",
                      "never read: outside a files section", "never read: line 19 gives pal14 first",
                      "palettes loaded: 18 (1-12, 14, 17, 20, 25, 30, 33)", "pages: 3 (highest palette loaded: 33)",
                      "chosen on palette 1: colour 200"}},
      {"chars/full/full.def", 0, {"palettes loaded: 96 (1-96)", "pages: 8", "problems: none"}},
      {"chars/twelve", 0, {"palettes loaded: 12 (1-12)", "pages: 1"}},
  };
  for (const Case& c : cases) {
    std::string output;
    EXPECT_EQ(c.code, RunProgram(Program("palring-inspect.exe") + " " + c.character, &output)) << output;
    for (const char* text : c.says) EXPECT_NE(std::string::npos, output.find(text)) << c.character << ": " << text << "\n" << output;
  }
}

TEST(Inspector, ExplainsABrokenCharacterFolder) {
  TempTree tree;
  // The palette file is whole, so the section its key stands in is the one thing wrong.
  tree.Write("nosection/c.def", "[Info]\npal13 = p.act\n");
  tree.Write("nosection/p.act", std::string(768, 'x'));
  // One mistake for each of the keys pal13 to pal17, which is why the report must count 5
  // problems: no equals sign, no value, a value of 220 bytes where 199 fit, a file of 100 bytes,
  // and a folder in place of a file.
  tree.Write("broken/c.def",
             "[files]\npal13 p.act\npal14 =\npal15 = " + std::string(220, 'v') + "\npal16 = short.act\n"
             "pal17 = folder\n");
  tree.Write("broken/short.act", std::string(100, 'x'));
  tree.Folder("broken/folder");
  struct Case {
    std::string path;
    int code;
    std::vector<const char*> says;
  } cases[] = {
      {tree.Path("nosection"), 1, {"never read: outside a files section", "no files section", "palettes loaded: 0"}},
      {tree.Path("broken/c.def"), 1,
       {"skipped: no '=' after the key", "skipped: no value", "skipped: value of 220 bytes (199 at most)",
        "only 100 bytes", "a folder, not a file", "no palette file loads", "problems: 5"}},
      {tree.Path("missing/c.def"), 3, {"cannot be read"}},
  };
  for (const Case& c : cases) {
    std::string output;
    EXPECT_EQ(c.code, RunProgram(Program("palring-inspect.exe") + " " + Quoted(c.path), &output)) << output;
    for (const char* text : c.says) EXPECT_NE(std::string::npos, output.find(text)) << text << "\n" << output;
  }
  std::string output;
  EXPECT_EQ(2, RunProgram(Program("palring-inspect.exe"), &output));
}

TEST(Inspector, WritesAPreviewOfEveryPage) {
  TempTree tree;
  std::string output;
  // Missing palettes make the exit code 1, yet the previews must be written all the same.
  ASSERT_EQ(1, RunProgram(Program("palring-inspect.exe") + " chars/gaps --png " + Quoted(tree.Path("preview")), &output))
      << "gaps lists missing palettes\n" << output;
  // Three pages, since the highest palette of gaps is 33; the search for page 4 below must fail,
  // so no empty page is written after the last.
  for (int page = 1; page <= 3; ++page) {
    Canvas c(1, 1);
    ASSERT_TRUE(ReadPng(tree.Path("preview/page-" + std::to_string(page) + ".png"), &c)) << page;
    EXPECT_GT(c.Count(0xFFFF), 50) << "the ring's rim and numbers on page " << page;
    EXPECT_NE(std::string::npos, output.find("preview: " + tree.Path("preview") + "\\page-" + std::to_string(page)))
        << output;
  }
  Canvas none(1, 1);
  EXPECT_FALSE(ReadPng(tree.Path("preview/page-4.png"), &none));

  // Into a path that is a file: nothing is claimed, and the code says previews.
  tree.Write("taken", "a file");
  // The full character has no problems of its own, so the 4 can only come from the previews.
  EXPECT_EQ(4, RunProgram(Program("palring-inspect.exe") + " chars/full --png " + Quoted(tree.Path("taken")), &output))
      << output;
  EXPECT_EQ(std::string::npos, output.find("preview: ")) << output;
  EXPECT_NE(std::string::npos, output.find("could not write the previews")) << output;
}

// A roster with one clean character and one of each usual mistake: each is
// named on its character's line; the clean one alone passes.
TEST(Inspector, ChecksARoster) {
  TempTree tree;
  // The right length for a palette, so no complaint can come from the contents of a.act.
  const std::string palette(768, '\x40');
  tree.Write("roster/clean/clean.def", "[Files]\npal13 = a.act\n");
  tree.Write("roster/clean/a.act", palette);
  // Six keys with one good one among them: pal13 loads, and the other five must each be named with
  // the reason they are not palette keys.
  tree.Write("roster/keys/keys.def", "[Files]\npal13 = a.act\npal0 = a.act\npal97 = a.act\npal013 = a.act\n"
                                     "pal 14 = a.act\npalette16 = a.act\n");
  tree.Write("roster/keys/a.act", palette);
  // Begins with a UTF-8 byte-order mark. The header behind it is then not seen as one, so the
  // character is reported as having no files section.
  tree.Write("roster/marked/marked.def", "\xEF\xBB\xBF[Files]\npal13 = a.act\n");
  tree.Write("roster/marked/a.act", palette);
  tree.Write("roster/wide/wide.def", std::string("\xFF\xFE[\0F\0i\0l\0e\0s\0]\0", 18));
  tree.Write("roster/missing/missing.def", "[Files]\npal13 = a.act\npal14 = gone.act\n");
  tree.Write("roster/missing/a.act", palette);
  // Two definition files in one folder, neither named after it, leave no way to tell which one the
  // game uses.
  tree.Write("roster/twice/one.def", "[Files]\n");
  tree.Write("roster/twice/two.def", "[Files]\n");
  // Holds no definition file, so it must be listed as skipped and stay out of the count of
  // characters.
  tree.Write("roster/common/readme.txt", "shared sounds");
  struct Line {
    const char* character;
    std::vector<const char*> says;
  } lines[] = {
      {"clean", {"palettes  1  pages 2  ok"}},
      {"keys",
       {"'pal0' names no palette: numbers run 1-96", "'pal97' names no palette: numbers run 1-96",
        "'pal013' names no palette: no leading zeros", "'pal 14' names no palette: no blank inside the key",
        "'palette16' not a palette key"}},
      {"marked", {"byte-order mark hides the header on line 1", "no files section"}},
      {"wide", {"saved as UTF-16"}},
      {"missing", {"pal14 file missing"}},
      {"twice", {"2 definition files (one.def, two.def): name the one the game uses"}},
  };
  std::string output;
  EXPECT_EQ(1, RunProgram(Program("palring-inspect.exe") + " " + Quoted(tree.Path("roster")), &output)) << output;
  for (const Line& line : lines) {
    // The blank after the name keeps a longer word that begins the same way from matching.
    const std::string text = LineWith(output, std::string(line.character) + " ");
    ASSERT_NE("", text) << line.character << "\n" << output;
    for (const char* says : line.says) EXPECT_NE(std::string::npos, text.find(says)) << says << "\n" << text;
  }
  // Of the six, clean is the one that passes, and keys, marked, wide, missing and twice have
  // problems. The folder common is counted apart in the next line.
  EXPECT_NE(std::string::npos, output.find("6 characters: 1 ok, 5 with problems, 0 cannot be checked")) << output;
  EXPECT_NE(std::string::npos, output.find("skipped 1 folders without a definition file: common")) << output;
  EXPECT_EQ(std::string::npos, output.find("preview:")) << "nothing painted unless asked";

  EXPECT_EQ(0, RunProgram(Program("palring-inspect.exe") + " " + Quoted(tree.Path("roster/clean")), &output)) << output;
  // Several definition files name a roster of their own.
  EXPECT_EQ(1, RunProgram(Program("palring-inspect.exe") + " " + Quoted(tree.Path("roster/clean/clean.def")) + " " +
                              Quoted(tree.Path("roster/missing/missing.def")),
                          &output))
      << output;
  EXPECT_NE(std::string::npos, output.find("2 characters: 1 ok, 1 with problems")) << output;
  // A folder without any character is an error with code 3 when it is all that was asked for,
  // although it is merely skipped inside a roster.
  EXPECT_EQ(3, RunProgram(Program("palring-inspect.exe") + " " + Quoted(tree.Path("roster/common")), &output)) << output;
  EXPECT_NE(std::string::npos, output.find("no definition file")) << output;
}

// A character in a folder named outside the ASCII range: the inspector reads
// it all the same, and says when the game's 8-bit file calls cannot name it.
TEST(Inspector, ReadsAFolderWithAnyName) {
  TempTree tree;
  const std::string folder = "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0/\xE5\xAF\xBE\xE6\x88\xA6";  // ゲーム/対戦
  tree.Write(folder + "/c.def", "[Files]\npal13 = a.act\n");
  tree.Write(folder + "/a.act", std::string(768, '\x40'));
  const std::wstring name = L"\u5BFE\u6226";
  BOOL lossy = FALSE;
  char narrow[16];
  // Asks Windows whether the folder's own name fits the system's code page, since the right answer
  // depends on the machine. The flag forbids look-alike characters, which would otherwise pass as
  // a fit; lossy turns true when a character had to be replaced.
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.c_str(), 2, narrow, sizeof narrow, nullptr, &lossy);
  std::string output;
  EXPECT_EQ(lossy ? 1 : 0, RunProgram(Program("palring-inspect.exe") + " " + Quoted(tree.Path(folder)), &output)) << output;
  EXPECT_NE(std::string::npos, output.find("palettes loaded: 1 (13)")) << output;
  // Holds in both directions: the warning must appear where the name does not fit and must be
  // absent where it does, as on a Japanese system.
  EXPECT_EQ(lossy != 0, output.find("outside this system's code page") != std::string::npos) << output;
}

int main(int argc, char** argv) {
  // Comes before the count of arguments, because it removes gtest's own options from argv and
  // leaves the folder as argv[1].
  testing::InitGoogleTest(&argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: tools_test <folder of the built programs>\n");
    return 2;
  }
  Bin = argv[1];
  return RUN_ALL_TESTS();
}
