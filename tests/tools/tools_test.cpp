// The demo, the launcher and the inspector, run as a person runs them.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/overlay/canvas.h"
#include "tests/palettes/temp_tree.h"

namespace {

std::string Bin;  // the folder with the built programs

// Runs a command line in `folder`, returns its exit code and what it printed.
int RunProgram(const std::string& command, std::string* output, const std::string& folder = Bin) {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string log = std::string(temp) + "palring-tool-output-" + std::to_string(GetCurrentProcessId()) + ".txt";
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE out = CreateFileA(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = out;
  startup.hStdError = out;
  PROCESS_INFORMATION process{};
  std::string line = command;
  if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(), &startup, &process)) {
    CloseHandle(out);
    return -1;
  }
  WaitForSingleObject(process.hProcess, 120000);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  CloseHandle(out);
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

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }
std::string Program(const char* name) { return Quoted(Bin + "/" + name); }

int CountColour(const Canvas& c, uint16_t colour) { return c.Count(colour); }

}  // namespace

TEST(Demo, HeadlessSessionWritesScreenshotsWithRings) {
  TempTree tree;
  std::string output;
  ASSERT_EQ(0, RunProgram(Program("palring-demo.exe") + " --out " + Quoted(tree.Path("shots")), &output)) << output;
  EXPECT_NE(std::string::npos, output.find("plug-in: 9 of 9 sites patched")) << output;
  Canvas before(1, 1), open(1, 1), sheet(1, 1);
  ASSERT_TRUE(ReadPng(tree.Path("shots/step01.png"), &before));
  ASSERT_TRUE(ReadPng(tree.Path("shots/step03.png"), &open));
  ASSERT_TRUE(ReadPng(tree.Path("shots/contact-sheet.png"), &sheet));
  EXPECT_EQ(640, open.width);
  EXPECT_EQ(0, CountColour(before, 0xF800)) << "no ring on the select screen";
  EXPECT_GT(CountColour(open, 0xF800), 100) << "player 1's red inner ring";
  EXPECT_GT(CountColour(open, 0xFFFF), 100) << "the cursor's white rim and the numbers";
  EXPECT_NE(std::string::npos, output.find("result: P1 GAPS palette 2, P2 GAPS palette 30")) << output;
  EXPECT_NE(std::string::npos, output.find("checked: every step happened as its caption says")) << output;
}

TEST(Launcher, StartsTheGameWithThePluginInPlace) {
  std::string output;
  EXPECT_EQ(1, RunProgram(Program("palring-demo.exe") + " --expect-patched", &output)) << "without the launcher: " << output;
  EXPECT_NE(std::string::npos, output.find("patched sites: 0 of 9"));
  EXPECT_EQ(0, RunProgram(Program("palring-launch.exe") + " palring-demo.exe --expect-patched", &output)) << output;
  EXPECT_NE(std::string::npos, output.find("patched sites: 9 of 9")) << output;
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

TEST(Inspector, ExplainsTheBundledCharacters) {
  struct Case {
    const char* character;
    std::vector<const char*> says;
  } cases[] = {
      {"chars/gaps", {"pal15  = pal/15.act", "missing", "only 500 bytes (768 needed): absent",
                      "never read: outside a files section", "never read: line 19 gives pal14 first",
                      "palettes loaded: 18 (1-12, 14, 17, 20, 25, 30, 33)", "pages: 3 (highest palette loaded: 33)",
                      "chosen on palette 1: colour 200"}},
      {"chars/full/full.def", {"palettes loaded: 96 (1-96)", "pages: 8"}},
      {"chars/twelve", {"palettes loaded: 12 (1-12)", "pages: 1"}},
  };
  for (const Case& c : cases) {
    std::string output;
    EXPECT_EQ(0, RunProgram(Program("palring-inspect.exe") + " " + c.character, &output)) << output;
    for (const char* text : c.says) EXPECT_NE(std::string::npos, output.find(text)) << c.character << ": " << text << "\n" << output;
  }
}

TEST(Inspector, ExplainsABrokenCharacterFolder) {
  TempTree tree;
  tree.Write("nosection/c.def", "[Info]\npal13 = p.act\n");
  tree.Write("nosection/p.act", std::string(768, 'x'));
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
        "only 100 bytes", "a folder, not a file", "no palette file loads"}},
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
  ASSERT_EQ(0, RunProgram(Program("palring-inspect.exe") + " chars/gaps --png " + Quoted(tree.Path("preview")), &output)) << output;
  for (int page = 1; page <= 3; ++page) {
    Canvas c(1, 1);
    ASSERT_TRUE(ReadPng(tree.Path("preview/page-" + std::to_string(page) + ".png"), &c)) << page;
    EXPECT_GT(c.Count(0xFFFF), 50) << "the ring's rim and numbers on page " << page;
  }
  Canvas none(1, 1);
  EXPECT_FALSE(ReadPng(tree.Path("preview/page-4.png"), &none));
}

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: tools_test <folder of the built programs>\n");
    return 2;
  }
  Bin = argv[1];
  return RUN_ALL_TESTS();
}
