// palring-inspect run as authors and roster maintainers run it: the bundled
// characters, broken ones, the fixture roster under tests/tools/roster in
// every output mode, its pictures, and the converter over files that other
// programs wrote (tests/tools/palettes, made by make_fixtures.sh).
#include <windows.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/overlay/canvas.h"
#include "standin/temp_tree.h"
#include "tests/inspect/witness_palettes.h"
#include "tests/tools/run_program.h"

namespace {

std::string Source;  // the source tree, where the fixtures are

std::string Backslashed(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

std::string Inspect(const std::string& arguments) { return Program("palring-inspect.exe") + " " + arguments; }

std::string ReadFileBytes(const std::string& path) {
  std::string bytes;
  HANDLE f = CreateFileW(TempTree::Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return bytes;
  char buffer[65536];
  DWORD n = 0;
  while (ReadFile(f, buffer, sizeof buffer, &n, nullptr) && n > 0) bytes.append(buffer, n);
  CloseHandle(f);
  return bytes;
}

bool Exists(const std::string& path) {
  return GetFileAttributesW(TempTree::Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool ValidUtf8(const std::string& text) {
  return text.empty() || MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                                             nullptr, 0) > 0;
}

// Would the game's 8-bit file calls lose letters of `utf8` on this system?
bool OutsideCodePage(const std::string& utf8) {
  const std::wstring wide = TempTree::Wide(utf8);
  BOOL lossy = FALSE;
  char narrow[256];
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), static_cast<int>(wide.size()), narrow, sizeof narrow,
                      nullptr, &lossy);
  return lossy != 0;
}

const char Cyrillic[] = "\xD0\x9A\xD0\xB8\xD1\x80\xD0\xB8\xD0\xBB\xD0\xBB\xD0\xB8\xD1\x86\xD0\xB0";  // Кириллица

}  // namespace

TEST(Inspector, ExplainsTheBundledCharacters) {
  struct Case {
    const char* character;
    int code;
    std::vector<const char*> says;
  } cases[] = {
      {"chars/gaps", 1, {"pal15 = pal/15.act", "missing", "only 500 bytes (768 needed)",
                      "never read: outside a files section", "never read: line 19 gives pal14 first",
                      "palettes loaded: 18 (1-12, 14, 17, 20, 25, 30, 33)", "pages: 3 (highest palette read: 33)",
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
        "only 100 bytes", "a folder, not a file", "no palette file loads", "problems: 5"}},
      {tree.Path("missing/c.def"), 3, {"no such file or folder: "}},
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
  ASSERT_EQ(1, RunProgram(Program("palring-inspect.exe") + " chars/gaps --png " + Quoted(tree.Path("preview")), &output))
      << "gaps lists missing palettes\n" << output;
  for (int page = 1; page <= 3; ++page) {
    Canvas c(1, 1);
    ASSERT_TRUE(ReadPng(tree.Path("preview/page-" + std::to_string(page) + ".png"), &c)) << page;
    EXPECT_GT(c.Count(0xFFFF), 50) << "the ring's rim and numbers on page " << page;
    EXPECT_NE(std::string::npos, output.find("preview: " + Backslashed(tree.Path("preview")) + "\\page-" +
                                             std::to_string(page)))
        << output;
  }
  Canvas none(1, 1);
  EXPECT_FALSE(ReadPng(tree.Path("preview/page-4.png"), &none));
  EXPECT_TRUE(ReadPng(tree.Path("preview/palettes.png"), &none));

  // Into a path that is a file: nothing is claimed, and the code says previews.
  tree.Write("taken", "a file");
  EXPECT_EQ(4, RunProgram(Program("palring-inspect.exe") + " chars/full --png " + Quoted(tree.Path("taken")), &output))
      << output;
  EXPECT_EQ(std::string::npos, output.find("preview: ")) << output;
  EXPECT_NE(std::string::npos, output.find("could not write the previews")) << output;
}

// A roster with one clean character and one of each usual mistake: each is
// named on its character's line; the clean one alone passes.
TEST(Inspector, ChecksARoster) {
  TempTree tree;
  const std::string palette(768, '\x40');
  tree.Write("roster/clean/clean.def", "[Files]\npal13 = a.act\n");
  tree.Write("roster/clean/a.act", palette);
  tree.Write("roster/keys/keys.def", "[Files]\npal13 = a.act\npal0 = a.act\npal97 = a.act\npal013 = a.act\n"
                                     "pal 14 = a.act\npalette16 = a.act\n");
  tree.Write("roster/keys/a.act", palette);
  tree.Write("roster/marked/marked.def", "\xEF\xBB\xBF[Files]\npal13 = a.act\n");
  tree.Write("roster/marked/a.act", palette);
  tree.Write("roster/wide/wide.def", std::string("\xFF\xFE[\0F\0i\0l\0e\0s\0]\0", 18));
  tree.Write("roster/missing/missing.def", "[Files]\npal13 = a.act\npal14 = gone.act\n");
  tree.Write("roster/missing/a.act", palette);
  tree.Write("roster/twice/one.def", "[Files]\n");
  tree.Write("roster/twice/two.def", "[Files]\n");
  tree.Write("roster/common/readme.txt", "shared sounds");
  struct Line {
    const char* character;
    std::vector<const char*> says;
  } lines[] = {
      {"clean", {"palettes  1  pages 2  ok"}},
      {"keys",
       {"'pal0' never read: names no palette: numbers run 1-96", "'pal97' never read: names no palette: numbers run 1-96",
        "'pal013' never read: names no palette: no leading zeros", "'pal 14' never read: names no palette: no blank inside the key",
        "'palette16' never read: not a palette key"}},
      {"marked", {"byte-order mark hides the header on line 1", "pal13 never read: outside a files section"}},
      {"wide", {"saved as UTF-16"}},
      {"missing", {"pal14 file missing"}},
      {"twice", {"2 definition files (one.def, two.def): name the one the game uses"}},
  };
  std::string output;
  EXPECT_EQ(1, RunProgram(Program("palring-inspect.exe") + " " + Quoted(tree.Path("roster")), &output)) << output;
  for (const Line& line : lines) {
    const std::string text = LineWith(output, std::string(line.character) + " ");
    ASSERT_NE("", text) << line.character << "\n" << output;
    for (const char* says : line.says) EXPECT_NE(std::string::npos, text.find(says)) << says << "\n" << text;
  }
  EXPECT_NE(std::string::npos, output.find("6 characters: 1 ok, 5 with problems, 0 cannot be checked")) << output;
  EXPECT_NE(std::string::npos, output.find("skipped 1 folder without a definition file: common")) << output;
  EXPECT_EQ(std::string::npos, output.find("preview:")) << "nothing painted unless asked";

  EXPECT_EQ(0, RunProgram(Program("palring-inspect.exe") + " " + Quoted(tree.Path("roster/clean")), &output)) << output;
  // Several definition files name a roster of their own.
  EXPECT_EQ(1, RunProgram(Program("palring-inspect.exe") + " " + Quoted(tree.Path("roster/clean/clean.def")) + " " +
                              Quoted(tree.Path("roster/missing/missing.def")),
                          &output))
      << output;
  EXPECT_NE(std::string::npos, output.find("2 characters: 1 ok, 1 with problems")) << output;
  // Two characters with the same file name: their lines and pictures apart.
  EXPECT_EQ(1, RunProgram(Program("palring-inspect.exe") + " " + Quoted(tree.Path("roster/clean/clean.def")) + " " +
                              Quoted(tree.Path("roster/missing/missing.def")) + " " +
                              Quoted(tree.Path("roster/missing/../clean/clean.def")) + " --png " +
                              Quoted(tree.Path("p/q")),
                          &output))
      << output;
  for (const char* picture : {"p/q/clean/page-1.png", "p/q/missing/page-1.png", "p/q/clean-2/page-1.png",
                              "p/q/index.html"}) {
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(TempTree::Wide(tree.Path(picture)).c_str())) << picture;
  }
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
  const bool lossy = OutsideCodePage("\xE5\xAF\xBE\xE6\x88\xA6");  // 対戦
  std::string output;
  EXPECT_EQ(lossy ? 1 : 0, RunProgram(Program("palring-inspect.exe") + " " + Quoted(tree.Path(folder)), &output)) << output;
  EXPECT_NE(std::string::npos, output.find("palettes loaded: 1 (13)")) << output;
  EXPECT_EQ(lossy, output.find("outside this system's code page") != std::string::npos) << output;

  // Its pictures and a conversion written there, named from inside it as a
  // person there would.
  const std::string previews = "\xD0\x9F\xD1\x80\xD0\xB5\xD0\xB2\xD1\x8C\xD1\x8E";  // Превью
  EXPECT_EQ(lossy ? 1 : 0, RunProgram(Inspect("c.def --png " + Quoted(previews)), &output, tree.Path(folder))) << output;
  for (const char* picture : {"page-1.png", "page-2.png", "palettes.png"}) {
    Canvas c(1, 1);
    EXPECT_TRUE(ReadPng(tree.Path(folder + "/" + previews + "/" + picture), &c)) << picture << "\n" << output;
  }
  tree.Write(folder + "/a.pal", "JASC-PAL\r\n0100\r\n2\r\n255 0 0\r\n0 0 255\r\n");
  EXPECT_EQ(0, RunProgram(Inspect("--convert a.pal " + Quoted(previews + "/\xD0\xB1.act")), &output, tree.Path(folder)))
      << output;
  const std::string converted = ReadFileBytes(tree.Path(folder + "/" + previews + "/\xD0\xB1.act"));  // б.act
  ASSERT_EQ(768u, converted.size()) << output;
  EXPECT_EQ(std::string("\xFF\x00\x00\x00\x00\xFF", 6), converted.substr(0, 6));
}

namespace {

// The problem lines of a text report, "path:line: code message", as
// (line, code, message) with the text view's "(because ...)" kept apart.
struct TextProblem {
  int line;
  std::string code, message, because;
};
std::vector<TextProblem> TextProblems(const std::string& output, const std::string& path) {
  std::vector<TextProblem> out;
  size_t at = 0;
  while ((at = output.find(path + ":", at)) != std::string::npos) {
    const size_t end = output.find('\n', at);
    std::string rest = output.substr(at + path.size() + 1, end - at - path.size() - 1);
    if (!rest.empty() && rest.back() == '\r') rest.pop_back();
    TextProblem p{0, "", "", ""};
    if (!rest.empty() && rest[0] >= '0' && rest[0] <= '9') {
      p.line = std::atoi(rest.c_str());
      rest = rest.substr(rest.find(": ") + 2);
    } else {
      rest = rest.substr(1);
    }
    p.code = rest.substr(0, rest.find(' '));
    p.message = rest.substr(rest.find(' ') + 1);
    const size_t because = p.message.rfind(" (because ");
    if (because != std::string::npos) {
      p.because = p.message.substr(because + 10, p.message.size() - because - 11);
      p.message = p.message.substr(0, because);
    }
    out.push_back(p);
    at = end == std::string::npos ? output.size() : end;
  }
  return out;
}

}  // namespace

// One character seen three ways: the text, the JSON and the palette sheet's
// words are printed from one report, so every problem, count and line is the
// same in each, a mistyped key and files of other formats included.
TEST(Inspector, TextJsonAndPicturesSayTheSame) {
  TempTree tree;
  const std::string from = Source + "/tests/tools/palettes/";
  for (const char* file : {"first20.act", "indexed.bmp", "indexed.pcx", "indexed.png", "jasc.pal"}) {
    tree.Write(std::string("mixed/") + file, ReadFileBytes(from + file));
  }
  tree.Write("mixed/mixed.def",
             "[Files]\r\npal13 = first20.act\r\npal14 = indexed.bmp\r\npal15 = indexed.pcx\r\npal16 = indexed.png\r\n"
             "pal17 = jasc.pal\r\npla19 = first20.act\r\npal24 first20.act\r\nsprite = mixed.sff\r\n");
  std::string text, json, roster;
  const std::string character = Quoted(tree.Path("mixed"));
  EXPECT_EQ(1, RunProgram(Inspect(character), &text)) << text;
  EXPECT_EQ(1, RunProgram(Inspect(character + " --json --png " + Quoted(tree.Path("pictures"))), &json)) << json;
  EXPECT_EQ(1, RunProgram(Inspect(character + " " + character + " --json"), &roster)) << roster;
  const nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
  ASSERT_FALSE(doc.is_discarded()) << json;
  const nlohmann::json& c = doc["characters"][0];

  // Every problem of the text, with its code, line, message and cause.
  const std::vector<TextProblem> problems = TextProblems(text, Backslashed(tree.Path("mixed/mixed.def")));
  ASSERT_EQ(problems.size(), c["problems"].size()) << text << json;
  for (size_t i = 0; i < problems.size(); ++i) {
    const nlohmann::json& p = c["problems"][i];
    EXPECT_EQ(problems[i].code, p["code"]);
    EXPECT_EQ(problems[i].line, p["line"].is_null() ? 0 : p["line"].get<int>()) << problems[i].code;
    EXPECT_EQ(problems[i].message, p["message"]);
    EXPECT_EQ(problems[i].because, p["because"].is_null() ? "" : p["because"].get<std::string>());
  }
  std::set<std::string> codes;
  for (const TextProblem& p : problems) codes.insert(p.code);
  EXPECT_EQ((std::set<std::string>{"key-typo", "no-equals", "wrong-format"}), codes) << text;

  // The same counts: 5 palettes listed, 1 loads, 3 images read as junk colours.
  EXPECT_EQ(5, c["palettesListed"]);
  EXPECT_EQ(1, c["palettesLoaded"]);
  EXPECT_EQ(3, c["palettesInJunkColours"]);
  EXPECT_NE(std::string::npos, text.find("palettes loaded: 1 (13)")) << text;
  EXPECT_NE(std::string::npos, text.find("in junk colours: 3 (14-16)")) << text;
  const std::string caption = c["sheet"]["caption"];
  EXPECT_EQ(0u, caption.find("mixed: 5 palettes listed, 1 load, 3 in junk colours")) << caption;

  // The mistyped key and the line without '=' in every view, as written.
  for (const char* line : {"pla19 = first20.act", "pal24 first20.act", "sprite = mixed.sff"}) {
    EXPECT_NE(std::string::npos, text.find(line)) << line << "\n" << text;
    bool listed = false;
    for (const nlohmann::json& l : c["listing"]) listed = listed || l["text"] == line;
    EXPECT_TRUE(listed) << line;
  }
  EXPECT_NE(std::string::npos, text.find("'pla19' never read: not a key the game reads; did you mean pal19?")) << text;
  bool onSheet = false;
  for (const nlohmann::json& note : c["sheet"]["notes"]) {
    onSheet = onSheet || note.get<std::string>().find("pla19 = first20.act") != std::string::npos;
  }
  EXPECT_TRUE(onSheet) << c["sheet"].dump();
  Canvas sheet(1, 1);
  EXPECT_TRUE(ReadPng(tree.Path("pictures/palettes.png"), &sheet));

  // What only the text used to say: notes, the ring's lines, swatch colours,
  // dark slots, the pictures written; and one name for the character.
  EXPECT_EQ(c["ring"].size(), static_cast<size_t>(std::count_if(c["ring"].begin(), c["ring"].end(), [&](const nlohmann::json& l) {
              return text.find(l.get<std::string>()) != std::string::npos;
            })));
  EXPECT_EQ(13, c["swatches"]["palette"]);
  EXPECT_EQ(3u, c["swatches"]["colours"][0]["rgb"].size());
  EXPECT_EQ(std::vector<int>({17, 18, 19, 20, 21, 22, 23, 24}), c["darkSlots"].get<std::vector<int>>());
  EXPECT_EQ(3u, c["pictures"].size());
  EXPECT_EQ("mixed", c["name"]);
  const nlohmann::json both = nlohmann::json::parse(roster, nullptr, false);
  ASSERT_FALSE(both.is_discarded()) << roster;
  EXPECT_EQ("mixed", both["characters"][0]["name"]) << "named alike alone and in a list";
}

namespace {

// What the fixture roster's characters must show: each one kind of
// character an author or a maintainer brings.
struct Expected {
  std::string name;
  const char* verdict;
  std::multiset<std::string> codes;
  std::vector<std::string> says;  // on its roster line
};

std::multiset<std::string> Many(int n, const std::string& code, std::multiset<std::string> more = {}) {
  while (n-- > 0) more.insert(code);
  return more;
}

std::vector<Expected> FixtureRoster() {
  const bool lossy = OutsideCodePage(Cyrillic);
  return {
      {"A character with a very long name", "ok", {}, {"palettes  1  pages 2  ok"}},
      {"a_first", "ok", {}, {}},
      {"clean", "ok", {}, {"palettes  2  pages 2  ok"}},
      {"formats", "problems", Many(7, "wrong-format", Many(4, "dark-ring-colours")), {"6 palette files in another format (lines 2, 3, 4, 6, 7, 8; palring-inspect --fix converts them)",
        "line 5 pal16 a PNG image, not raw colours (--fix leaves it: its raw colours would go under its own name)"}},
      {"gaps", "problems", {"same-file"}, {"pages 3", "line 3 pal25 names the same file as pal13 (line 2)"}},
      {"hints", "problems", {"quoted-value", "no-equals", "header-near-miss", "header-near-miss"},
       {"the quotes become part of the file name", "pal14 skipped: no '=' after the key",
        "2 palette lines never read, the first: line 5 pal15 never read: line 4 '[ Files ]' opens no files section"}},
      {"long", "problems", {"past-limit", "past-limit"},
       {"'pal14 = a.act' cut short: crosses byte 65,535, the game reads only 'pal14 = a'",
        "'pal15 = a.act' never read: past byte 65,535"}},
      {"lookalikes", "ok", {}, {"palettes  7"}},
      {"marked", "problems", Many(36, "outside-files", {"bom-header", "no-files-section"}),
       {"36 palette lines outside a files section, because the byte-order mark hides the header on line 1"}},
      {"nothing", "problems", {"file-missing", "file-too-short"}, {"palettes  0  pages 1"}},
      {"twice", "problems", {"several-definitions"}, {"problems: 2 definition files (one.def, two.def)"}},
      {"Zed Two", "ok", {}, {}},
      {Cyrillic, lossy ? "problems" : "ok", lossy ? std::multiset<std::string>{"code-page"} : std::multiset<std::string>{},
       {}},
  };
}

}  // namespace

// The whole fixture roster in one start per mode: every character on its
// line, in a person's order, with its problems by code; the summary adds up;
// the JSON says the same as the text.
TEST(Inspector, NamesEveryProblemOfTheFixtureRoster) {
  const std::string roster = Quoted(Source + "/tests/tools/roster");
  const std::vector<Expected> expected = FixtureRoster();
  std::string text, json, problemsOnly, single;
  EXPECT_EQ(1, RunProgram(Inspect("--roster " + roster), &text)) << text;
  EXPECT_EQ(1, RunProgram(Inspect("--roster " + roster + " --json"), &json)) << json;
  EXPECT_EQ(1, RunProgram(Inspect("--roster " + roster + " --problems"), &problemsOnly)) << problemsOnly;

  // Text: one line per character, in order, names in one column.
  EXPECT_TRUE(ValidUtf8(text)) << "redirected output is UTF-8 throughout";
  std::vector<std::string> lines;
  for (size_t from = 0; from < text.size();) {
    const size_t end = text.find('\n', from);
    std::string line = text.substr(from, end == std::string::npos ? std::string::npos : end - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    from = end == std::string::npos ? text.size() : end + 1;
  }
  size_t next = 0, column = std::string::npos;
  int ok = 0, withProblems = 0, unchecked = 0;
  for (const Expected& e : expected) {
    while (next < lines.size() && lines[next].compare(0, e.name.size() + 1, e.name + " ") != 0) ++next;
    ASSERT_LT(next, lines.size()) << e.name << ", in a person's order\n" << text;
    const std::string l = lines[next++];
    // Where the name's padding ends, counted in characters: one column.
    const size_t nameEnd = l.find_first_not_of(' ', e.name.size());
    size_t cells = 0;
    for (size_t i = 0; i < nameEnd; ++i) cells += (static_cast<unsigned char>(l[i]) & 0xC0) != 0x80;
    if (column == std::string::npos) column = cells;
    EXPECT_EQ(column, cells) << "columns line up: " << l;
    const std::string verdict = e.verdict;
    EXPECT_EQ(verdict == "ok", l.size() >= 2 && l.compare(l.size() - 2, 2, "ok") == 0) << l;
    for (const std::string& says : e.says) EXPECT_NE(std::string::npos, l.find(says)) << says << "\n" << l;
    EXPECT_LT(l.size(), 400u) << "a long list of problems is summarised: " << l;
    ++(verdict == "ok" ? ok : verdict == "problems" ? withProblems : unchecked);
    EXPECT_EQ(verdict != "ok", problemsOnly.find(e.name + " ") != std::string::npos) << e.name << "\n" << problemsOnly;
  }
  EXPECT_NE(std::string::npos, text.find("13 characters: " + std::to_string(ok) + " ok, " + std::to_string(withProblems) +
                                         " with problems, " + std::to_string(unchecked) + " cannot be checked"))
      << text;
  EXPECT_NE(std::string::npos, text.find("skipped 1 folder without a definition file: common")) << text;
  EXPECT_NE(std::string::npos, text.find("also holds stray.def of its own")) << text;

  // JSON: parsed by a real parser; the same characters, codes and summary.
  const nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
  ASSERT_FALSE(doc.is_discarded()) << json;
  EXPECT_EQ("palring-inspect", doc["schema"]);
  EXPECT_EQ(5, doc["version"]);
  EXPECT_EQ(1, doc["exitCode"]);
  ASSERT_EQ(expected.size(), doc["characters"].size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const nlohmann::json& c = doc["characters"][i];
    const Expected& e = expected[i];
    EXPECT_EQ(e.name, c["name"]);
    EXPECT_EQ(e.verdict, c["verdict"]) << e.name;
    std::multiset<std::string> codes;
    for (const nlohmann::json& p : c["problems"]) codes.insert(p["code"].get<std::string>());
    EXPECT_EQ(e.codes, codes) << e.name;
  }
  EXPECT_EQ(ok, doc["summary"]["ok"]);
  EXPECT_EQ(withProblems, doc["summary"]["withProblems"]);
  EXPECT_EQ(unchecked, doc["summary"]["cannotBeChecked"]);

  // Details a script reads: each palette's file kind, state and line.
  std::map<std::string, const nlohmann::json*> byName;
  for (const nlohmann::json& c : doc["characters"]) byName[c["name"].get<std::string>()] = &c;
  const nlohmann::json& formats = (*byName["formats"])["palettes"];
  const std::vector<std::string> kinds = {"jasc-pal", "gimp-palette", "riff-pal", "png", "bmp", "gif", "pcx"};
  ASSERT_EQ(kinds.size(), formats.size());
  for (size_t i = 0; i < kinds.size(); ++i) {
    EXPECT_EQ(kinds[i], formats[i]["format"]);
    EXPECT_EQ("wrong-format", formats[i]["state"]);
    EXPECT_EQ(static_cast<int>(i) + 2, formats[i]["line"]);
  }
  for (const nlohmann::json& p : (*byName["lookalikes"])["palettes"]) {
    EXPECT_EQ("raw", p["format"]) << "a raw palette that spells a signature stays a palette: " << p["file"];
  }
  const nlohmann::json& clean = (*byName["clean"])["palettes"];
  ASSERT_EQ(2u, clean.size());
  EXPECT_EQ("raw-with-count", clean[1]["format"]);
  EXPECT_NE(std::string::npos, clean[1]["reason"].get<std::string>().find("a colour count and a transparent index"));
  // Each line the game does not use once, in the listing with its code.
  std::vector<int> unused;
  for (const nlohmann::json& l : (*byName["long"])["listing"]) {
    if (!l["code"].is_null()) unused.push_back(l["line"].get<int>());
  }
  EXPECT_EQ((std::vector<int>{1494, 1495}), unused);

  // The folder named alone: its own definition file is what is checked, and
  // the way to the roster is said.
  EXPECT_EQ(0, RunProgram(Inspect(roster), &single)) << single;
  EXPECT_NE(std::string::npos, single.find("stray.def")) << single;
  EXPECT_NE(std::string::npos, single.find("to check them as a roster: palring-inspect --roster")) << single;
}

// One character in full: the words for its ring match what the plug-in
// paints, and every problem with a line is printed as path:line: code.
TEST(Inspector, ReportsOneCharacterAsAnEditorReadsIt) {
  struct Case {
    const char* character;
    int code;
    std::vector<std::string> says;
  } cases[] = {
      {"nothing", 1,
       {"no palette file loads: the ring shows one page, the game's own twelve palettes, each slot in the ring's "
        "default colour",
        "nothing.def:2: file-missing pal13 file missing", "nothing.def:3: file-too-short pal14 only 500 bytes"}},
      {"gaps", 1,
       {"pages: 3 (highest palette read: 25)", "dark slots (nothing to choose there): 14-24, 26-36",
        "gaps.def:3: same-file pal25 names the same file as pal13 (line 2)"}},
      {"long", 1,
       {"size: 65580 bytes; the game reads only the first 65,535", "long.def:1494: past-limit",
        "long.def:1495: past-limit 'pal15 = a.act' never read: past byte 65,535"}},
      {"hints", 1, {"hints.def:2: quoted-value", "hints.def:3: no-equals", "hints.def:5: header-near-miss"}},
  };
  for (const Case& c : cases) {
    std::string output;
    const std::string path = Source + "/tests/tools/roster/" + c.character;
    EXPECT_EQ(c.code, RunProgram(Inspect(Quoted(path)), &output)) << output;
    for (const std::string& says : c.says) EXPECT_NE(std::string::npos, output.find(says)) << says << "\n" << output;
    EXPECT_EQ(std::string::npos, output.find('/')) << "one separator in what is printed\n" << output;
  }
}

// What cannot be read is named for what it is, once: a path that is not
// there, a palette or an image given as the definition. The converter makes
// the folders it writes into, and --problems leaves no problem unlisted.
TEST(Inspector, NamesWhatItCannotRead) {
  TempTree tree;
  const std::string from = Source + "/tests/tools/palettes/";
  struct Case {
    std::string input;
    const char* says;
  } cases[] = {
      {tree.Path("no/such.def"), "no such file or folder: "},
      {from + "riff.pal", "not a definition file: a RIFF palette (name the character's .def)"},
      {from + "first20.act", "not a definition file: raw colours (a palette file)"},
      {from + "indexed.png", "not a definition file: a PNG image"},
  };
  for (const Case& c : cases) {
    std::string output;
    EXPECT_EQ(3, RunProgram(Inspect(Quoted(c.input)), &output)) << output;
    EXPECT_NE(std::string::npos, output.find(c.says)) << c.input << "\n" << output;
    EXPECT_EQ(std::string::npos, output.find("line    1")) << "no bytes printed as lines\n" << output;
  }
  std::string output;
  EXPECT_EQ(0, RunProgram(Inspect("--convert " + Quoted(from + "riff.pal") + " " + Quoted(tree.Path("new/deep/x.act"))),
                          &output))
      << output;
  EXPECT_EQ(768u, ReadFileBytes(tree.Path("new/deep/x.act")).size()) << output;

  // A file far larger than any palette or definition (sparse: 100 MB that
  // take no room), starting as a PNG: its real size in the JSON, and the
  // converter names what it is instead of calling it unreadable.
  tree.Write("huge.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  HANDLE huge = CreateFileW(TempTree::Wide(tree.Path("huge.png")).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                            nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, huge);
  LARGE_INTEGER end;
  end.QuadPart = 100ll << 20;
  EXPECT_TRUE(SetFilePointerEx(huge, end, nullptr, FILE_BEGIN) && SetEndOfFile(huge));
  CloseHandle(huge);
  EXPECT_EQ(3, RunProgram(Inspect(Quoted(tree.Path("huge.png")) + " --json"), &output)) << output;
  EXPECT_NE(std::string::npos, output.find("\"bytes\": 104857600")) << output;
  EXPECT_EQ(3, RunProgram(Inspect("--convert " + Quoted(tree.Path("huge.png")) + " " + Quoted(tree.Path("huge.act"))),
                          &output))
      << output;
  EXPECT_NE(std::string::npos, output.find("huge.png is the start of a PNG image, 100 MB: far larger than any palette"))
      << output;
  EXPECT_EQ(std::string::npos, output.find("cannot be read")) << output;

  EXPECT_EQ(1, RunProgram(Inspect("--roster " + Quoted(Source + "/tests/tools/roster") + " --problems"), &output));
  for (int line = 2; line <= 37; ++line) {
    EXPECT_NE(std::string::npos, output.find("marked.def:" + std::to_string(line) + ": outside-files")) << line;
  }
  EXPECT_EQ(std::string::npos, output.find("more (")) << output;
}

// Two slots a player could not tell apart: the same file under two keys (in
// any letter case, as Windows names it), or two files of the same colours;
// a file of other colours is no lookalike.
TEST(Inspector, NamesPalettesThatLookTheSame) {
  TempTree tree;
  // Grey, not near black: their ring slots are not dark (a problem of its own).
  std::string colours(768, '\x70'), other(768, '\x70');
  other[767] = '\x71';
  tree.Write("twins/a.act", colours);
  tree.Write("twins/b.act", colours);
  tree.Write("twins/c.act", other);
  tree.Write("twins/twins.def", "[Files]\npal13 = a.act\npal14 = A.ACT\npal15 = b.act\npal16 = c.act\n");
  std::string output;
  EXPECT_EQ(1, RunProgram(Inspect(Quoted(tree.Path("twins"))), &output)) << output;
  EXPECT_NE(std::string::npos, output.find("twins.def:3: same-file pal14 names the same file as pal13 (line 2)")) << output;
  EXPECT_NE(std::string::npos,
            output.find("twins.def:4: same-colours pal15 has the same colours as pal13 (line 2): the two slots look alike"))
      << output;
  EXPECT_EQ(std::string::npos, output.find("pal16 has the same")) << output;
  EXPECT_NE(std::string::npos, output.find("problems: 2")) << output;
}

// A roster's pictures: the folder is made with its parents, each character
// gets its own, and index.html lists every character and every page, with
// the characters that need work first; every link and image exists.
TEST(Inspector, DrawsARosterAndItsIndex) {
  TempTree tree;
  std::string output;
  EXPECT_EQ(1, RunProgram(Inspect("--roster " + Quoted(Source + "/tests/tools/roster") + " --json --png " +
                                  Quoted(tree.Path("new/deep/previews"))),
                          &output))
      << output;
  const nlohmann::json doc = nlohmann::json::parse(output, nullptr, false);
  ASSERT_FALSE(doc.is_discarded()) << "pictures say nothing on the JSON's stream\n" << output;
  const std::string index = ReadFileBytes(tree.Path("new/deep/previews/index.html"));
  ASSERT_NE("", index);
  size_t pages = 0;
  for (const nlohmann::json& c : doc["characters"]) {
    const std::string name = c["name"];
    EXPECT_NE(std::string::npos, index.find(">" + name + " <span")) << name;
    const std::vector<std::string> pictures = c["pictures"];
    if (c["definition"].get<std::string>().find(".def") == std::string::npos) continue;  // twice: nothing to paint
    EXPECT_EQ(static_cast<size_t>(c["pages"].get<int>()) + 1, pictures.size()) << name << ": every page and the palette sheet";
    pages += pictures.size();
    for (const std::string& p : pictures) EXPECT_TRUE(Exists(p)) << p;
  }
  // Every link and image of the page exists, relative to it.
  size_t links = 0;
  for (const char* attribute : {"href=\"", "src=\""}) {
    for (size_t at = index.find(attribute); at != std::string::npos; at = index.find(attribute, at + 1)) {
      const size_t from = at + std::strlen(attribute);
      std::string link = index.substr(from, index.find('"', from) - from), file;
      for (size_t i = 0; i < link.size(); ++i) {
        if (link[i] == '%' && i + 2 < link.size()) {
          file += static_cast<char>(std::stoi(link.substr(i + 1, 2), nullptr, 16));
          i += 2;
        } else {
          file += link[i];
        }
      }
      EXPECT_TRUE(Exists(tree.Path("new/deep/previews/" + file))) << link;
      ++links;
    }
  }
  EXPECT_GE(links, pages) << "every page and palette sheet is linked";
  // Problems first: no "ok" section before the last one with problems.
  EXPECT_LT(index.rfind("class=\"problems\">problems"), index.find("class=\"ok\">ok")) << index;

  // A page names its character: the title's colour at the top left.
  Canvas page(1, 1);
  ASSERT_TRUE(ReadPng(tree.Path("new/deep/previews/gaps/page-2.png"), &page));
  int title = 0;
  for (int32_t y = 0; y < 60; ++y) {
    for (int32_t x = 0; x < 200; ++x) title += page.At(x, y) != page.At(0, 0);
  }
  EXPECT_GT(title, 100) << "the character's name and the page number";
  // The palette sheet shows the colours of clean's palettes, cell by cell: colour
  // k of palette 13 (byte i of its file is 3i + 21) in the first tile's grid
  // at (8, 64), six pixels a colour.
  Canvas sheet(1, 1);
  ASSERT_TRUE(ReadPng(tree.Path("new/deep/previews/clean/palettes.png"), &sheet));
  for (int k : {0, 1, 17, 200}) {
    const int r = (9 * k + 21) & 255, g = (9 * k + 24) & 255, b = (9 * k + 27) & 255;
    const uint16_t want = static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
    EXPECT_EQ(want, sheet.At(8 + (k % 16) * 6 + 3, 64 + (k / 16) * 6 + 3)) << "colour " << k;
  }
}

// An author's sprite, saved by ImageMagick, drawn in every palette: palette
// 13 is the sprite's own colour table (as identify reads it), so its cell
// must show the sprite exactly as ImageMagick decodes it (the PPM witness);
// palette 14 is that table inverted, so its cell shows the inverse. Images
// that are colours, not indices, are named with their codes.
TEST(Inspector, DrawsTheCharacterInEveryPalette) {
  TempTree tree;
  const std::string from = Source + "/tests/tools/palettes/";
  tree.Write("roster/hero/palring-preview.png", ReadFileBytes(from + "sprite.png"));
  std::string output;
  // The sprite's colour table as ImageMagick's identify reads it.
  const std::string own = ReadFileBytes(from + "sprite.png.act");
  std::string inverted = own;
  tree.Write("roster/hero/own.act", own);
  ASSERT_EQ(768u, own.size());
  for (char& c : inverted) c = static_cast<char>(255 - static_cast<unsigned char>(c));
  tree.Write("roster/hero/inverted.act", inverted);
  tree.Write("roster/hero/sheet.png", ReadFileBytes(from + "indexed.png"));
  tree.Write("roster/hero/hero.def",
             "[Files]\r\npal13 = own.act\r\npal14 = inverted.act\r\npal15 = gone.act\r\npal16 = sheet.png\r\n");
  tree.Write("roster/photo/palring-preview.png", ReadFileBytes(from + "sprite-truecolour.png"));
  tree.Write("roster/photo/photo.def", "[Files]\npal13 = a.act\n");
  tree.Write("roster/photo/a.act", own);
  tree.Write("roster/crowd/palring-preview.bmp", ReadFileBytes(from + "many-colours.png"));
  tree.Write("roster/crowd/crowd.def", "[Files]\npal13 = a.act\n");
  tree.Write("roster/crowd/a.act", own);
  tree.Write("roster/marked/marked.def", "\xEF\xBB\xBF[Files]\r\npal13 = a.act\r\n");
  tree.Write("roster/marked/a.act", own);

  EXPECT_EQ(1, RunProgram(Inspect(Quoted(tree.Path("roster")) + " --json --png " + Quoted(tree.Path("out"))), &output))
      << output;
  const nlohmann::json doc = nlohmann::json::parse(output, nullptr, false);
  ASSERT_FALSE(doc.is_discarded()) << output;
  std::map<std::string, nlohmann::json> byName;
  for (const nlohmann::json& c : doc["characters"]) byName[c["name"]] = c;
  const auto codes = [&](const std::string& name) {
    std::set<std::string> out;
    for (const nlohmann::json& p : byName[name]["problems"]) out.insert(p["code"].get<std::string>());
    return out;
  };
  EXPECT_EQ("drawn", byName["hero"]["image"]["state"]);
  EXPECT_EQ(37, byName["hero"]["image"]["width"]);
  EXPECT_EQ(0u, codes("hero").count("image-unreadable"));
  EXPECT_EQ("not-indexed", byName["photo"]["image"]["state"]);
  EXPECT_EQ(std::set<std::string>{"image-not-indexed"}, codes("photo"));
  // A PNG under a .bmp name: read by what it holds, not by its name.
  EXPECT_EQ("too-many-colours", byName["crowd"]["image"]["state"]);
  EXPECT_EQ("png", byName["crowd"]["image"]["format"]);
  EXPECT_EQ(std::set<std::string>{"image-too-many-colours"}, codes("crowd"));
  EXPECT_TRUE(byName["marked"]["image"].is_null());
  // A sheet with nothing on it says why.
  ASSERT_FALSE(byName["marked"]["sheet"]["notes"].empty());
  EXPECT_EQ(0u, byName["marked"]["sheet"]["notes"][0].get<std::string>().find("no palette is listed: line 1: UTF-8 "
                                                                               "byte-order mark"))
      << byName["marked"]["sheet"];

  // The index shows the sheet, and every page at its own size.
  const std::string index = ReadFileBytes(tree.Path("out/index.html"));
  EXPECT_NE(std::string::npos, index.find("<img src=\"hero/character.png\"")) << index;
  EXPECT_NE(std::string::npos, index.find("src=\"hero/page-2.png\" width=\"640\" height=\"480\"")) << index;
  EXPECT_NE(std::string::npos, index.find("image: none")) << "how to add an image, where there is none";

  Canvas sheet(1, 1);
  ASSERT_TRUE(ReadPng(tree.Path("out/hero/character.png"), &sheet));
  // 37 x 23 pixels, four screen pixels each, centred in each cell's 160 x
  // 160 box; cells are 192 wide under a 40-pixel caption.
  const auto rgb565 = [](int r, int g, int b) { return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3)); };
  const uint8_t* table = reinterpret_cast<const uint8_t*>(own.data());
  std::ifstream ppm(from + "sprite.png.ppm");
  std::string magic;
  int width = 0, height = 0, top = 0, wrong = 0, clear = 0;
  ppm >> magic >> width >> height >> top;
  ASSERT_EQ(37, width);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int c[3];
      ppm >> c[0] >> c[1] >> c[2];
      const int px = 22 + 4 * x + 1, py = 40 + 40 + 34 + 4 * y + 1;
      const uint16_t inOwn = sheet.At(px, py), inInverted = sheet.At(192 + px, py);
      if (c[0] == table[0] && c[1] == table[1] && c[2] == table[2]) {
        ++clear;  // colour 0 is drawn clear, the same in both cells
        wrong += inOwn != inInverted;
        continue;
      }
      wrong += inOwn != rgb565(c[0], c[1], c[2]);
      wrong += inInverted != rgb565(255 - c[0], 255 - c[1], 255 - c[2]);
    }
  }
  EXPECT_EQ(0, wrong);
  EXPECT_LT(clear, width * height / 2);
  // The missing palette's cell is crossed out, the image's (read as junk) framed, in red.
  const uint16_t red = rgb565(220, 60, 60);
  int crossed = 0, framed = 0;
  for (int y = 80; y < 240; ++y) {
    for (int x = 0; x < 192; ++x) {
      crossed += sheet.At(2 * 192 + x, y) == red;
      framed += sheet.At(3 * 192 + x, y) == red;
    }
  }
  EXPECT_GT(crossed, 300);
  EXPECT_GT(framed, 600);

  // The page says which slot is of another format, and a ring with nothing
  // of the character's says whose colours it shows: red, under the ring.
  const auto redBelowTheRing = [&](const std::string& file) {
    Canvas page(1, 1);
    EXPECT_TRUE(ReadPng(tree.Path(file), &page)) << file;
    int n = 0;
    for (int y = 400; y < page.height; ++y) {
      for (int x = 0; x < page.width; ++x) n += page.At(x, y) == red;
    }
    return n;
  };
  EXPECT_GT(redBelowTheRing("out/hero/page-2.png"), 50) << "pal16's slot marked and explained";
  EXPECT_EQ(0, redBelowTheRing("out/photo/page-2.png")) << "nothing to explain";
  EXPECT_GT(redBelowTheRing("out/marked/page-1.png"), 50) << "the ring's own colours";

  // One character, an image named anywhere; one that is not there.
  EXPECT_EQ(1, RunProgram(Inspect(Quoted(tree.Path("roster/hero")) + " --image " + Quoted(from + "sprite.gif")), &output));
  EXPECT_NE(std::string::npos, output.find("sprite.gif (37 x 23, gif), drawn in every palette in character.png")) << output;
  EXPECT_EQ(1, RunProgram(Inspect(Quoted(tree.Path("roster/marked")) + " --image nowhere.png"), &output));
  EXPECT_NE(std::string::npos, output.find("image-unreadable the image nowhere.png is not drawn: no such file")) << output;
}

// The converter, over files that an image program and a palette editor
// wrote: each turns into the bytes the fixtures hold; nothing is
// overwritten without --force.
TEST(Inspector, ConvertsPaletteAndImageFiles) {
  TempTree tree;
  const std::string from = Source + "/tests/tools/palettes/";
  struct Case {
    const char* input;
    const char* expected;  // the raw palette it becomes; null: refused
    int code;
    const char* says;
  } cases[] = {
      {"jasc.pal", "first20.act", 0, "(a text palette (JASC-PAL), 20 colours)"},
      {"gimp.gpl", "first20.act", 0, "colours 20-255 are black"},
      {"riff.pal", "first20.act", 0, "(a RIFF palette, 20 colours)"},
      {"indexed.png", "indexed.png.act", 0, "(a PNG image, 256 colours)"},
      {"indexed.bmp", "indexed.bmp.act", 0, "(a BMP image, 256 colours)"},
      {"small.gif", "small.gif.act", 0, "(a GIF image, 16 colours)"},
      {"indexed.pcx", "indexed.pcx.act", 0, "(a PCX image, 256 colours)"},
      {"first20.act", "first20.act", 0, "copied: "},
      {"truecolour.png", nullptr, 1, "true colour"},
      {"short.txt", nullptr, 1, "5 bytes of no known kind"},
      {"jasc-more.pal", nullptr, 1,
       "starts as a text palette (JASC-PAL) but does not read as one ("},
  };
  tree.Write("short.txt", "hello");
  int n = 0;
  for (const Case& c : cases) {
    const std::string out = tree.Path("out" + std::to_string(n++) + ".act");
    std::string output;
    const std::string in = std::string(c.input) == "short.txt" ? tree.Path(c.input) : from + c.input;
    EXPECT_EQ(c.code, RunProgram(Inspect("--convert " + Quoted(in) + " " + Quoted(out)), &output))
        << c.input << "\n" << output;
    EXPECT_NE(std::string::npos, output.find(c.says)) << c.input << "\n" << output;
    if (c.expected == nullptr) {
      EXPECT_FALSE(Exists(out)) << c.input;
      continue;
    }
    const std::string bytes = ReadFileBytes(out), want = ReadFileBytes(from + c.expected);
    ASSERT_EQ(768u, want.size());
    EXPECT_TRUE(bytes == want) << c.input;
  }
  std::string output;
  tree.Write("kept.act", "mine");
  EXPECT_EQ(2, RunProgram(Inspect("--convert " + Quoted(from + "riff.pal") + " " + Quoted(tree.Path("kept.act"))),
                          &output));
  EXPECT_NE(std::string::npos, output.find("already exists; nothing written (add --force")) << output;
  EXPECT_EQ("mine", ReadFileBytes(tree.Path("kept.act")));
  EXPECT_EQ(0, RunProgram(Inspect("--convert " + Quoted(from + "riff.pal") + " " + Quoted(tree.Path("kept.act")) +
                                  " --force"),
                          &output))
      << output;
  EXPECT_EQ(ReadFileBytes(from + "first20.act"), ReadFileBytes(tree.Path("kept.act")));
  EXPECT_EQ(2, RunProgram(Inspect("--bogus x.def"), &output));
  EXPECT_NE(std::string::npos, output.find("palring-inspect: unknown option --bogus")) << output;
}


// Two slots a player could not tell apart are marked on both, with the
// other's number, in every picture, with a legend line; no legend runs off
// its picture; a ring that shows colour 0 says why.
TEST(Inspector, MarksLookalikesInEveryPictureAndKeepsLegendsInside) {
  TempTree tree;
  const std::string from = Source + "/tests/tools/palettes/";
  std::string zeroStandsOut(768, '\x64');
  zeroStandsOut[0] = '\xFF', zeroStandsOut[1] = 0, zeroStandsOut[2] = 0;  // colour 0 bright red, the rest grey
  tree.Write("twins/palring-preview.png", ReadFileBytes(from + "sprite.png"));
  tree.Write("twins/a.act", zeroStandsOut);
  tree.Write("twins/b.act", zeroStandsOut);
  tree.Write("twins/c.act", RawColours(3));
  tree.Write("twins/twins.def", "[Files]\npal13 = a.act\npal14 = b.act\npal15 = c.act\n");
  std::string output;
  EXPECT_EQ(1, RunProgram(Inspect(Quoted(tree.Path("twins")) + " --png " + Quoted(tree.Path("out"))), &output)) << output;
  EXPECT_NE(std::string::npos, output.find("ring colour 0: the slots show each palette's colour 0")) << output;
  const auto rgb565 = [](int r, int g, int b) { return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3)); };
  const uint16_t amber = rgb565(255, 170, 40);
  const auto count = [&](const Canvas& c, int x0, int y0, int x1, int y1, uint16_t colour) {
    int n = 0;
    for (int y = y0; y < std::min(y1, c.height); ++y) {
      for (int x = x0; x < std::min(x1, c.width); ++x) n += c.At(x, y) == colour;
    }
    return n;
  };
  // The palette sheet: tiles of 320 x 136 under a 40-pixel caption.
  Canvas sheet(1, 1);
  ASSERT_TRUE(ReadPng(tree.Path("out/palettes.png"), &sheet));
  EXPECT_GT(count(sheet, 0, 40, 320, 176, amber), 100) << "pal13 marked";
  EXPECT_GT(count(sheet, 320, 40, 640, 176, amber), 100) << "pal14 marked";
  EXPECT_EQ(0, count(sheet, 640, 40, 960, 176, amber)) << "pal15 is like no other";
  EXPECT_GT(count(sheet, 0, 176, sheet.width, sheet.height, amber), 50) << "a legend line";
  // The character sheet: cells of 192 x 228 under a 40-pixel caption.
  Canvas character(1, 1);
  ASSERT_TRUE(ReadPng(tree.Path("out/character.png"), &character));
  EXPECT_GT(count(character, 0, 40, 192, 268, amber), 100);
  EXPECT_GT(count(character, 192, 40, 384, 268, amber), 100);
  EXPECT_EQ(0, count(character, 384, 40, 576, 268, amber));
  // The page: a tag beside each of the two slots, a legend line under them.
  Canvas page(1, 1);
  ASSERT_TRUE(ReadPng(tree.Path("out/page-2.png"), &page));
  EXPECT_GT(count(page, 0, 0, page.width, 380, amber), 100);
  EXPECT_GT(count(page, 0, 380, page.width, page.height, amber), 20);
  // Every legend ends inside its picture: nothing but the background in the
  // last columns of any picture's lower part.
  for (const char* file : {"out/page-1.png", "out/page-2.png", "out/palettes.png", "out/character.png"}) {
    Canvas c(1, 1);
    ASSERT_TRUE(ReadPng(tree.Path(file), &c)) << file;
    const uint16_t background = c.At(c.width - 1, c.height - 1);
    int inked = 0;
    for (int y = c.height * 2 / 3; y < c.height; ++y) {
      for (int x = c.width - 6; x < c.width; ++x) inked += c.At(x, y) != background;
    }
    EXPECT_EQ(0, inked) << file;
  }
}

// --- --fix and --add -----------------------------------------------------------


// A roster with every problem --fix mends beside one it must leave alone:
// the dry run shows the diff and changes no byte; the fix leaves none of
// them, a .bak of the old file and every other byte as it was; the plug-in's
// palettes are then the ones the author meant; a second fix changes nothing.
TEST(InspectorFix, ShowsThenMendsARosterAndKeepsABackup) {
  TempTree tree;
  const std::string broken = Utf16Text(
      "; hero, by hand\r\n[ Files ]\r\npal13 = a.act\r\npla14 = b.act\r\npal015 = \"c.act\"\r\npal 16 = d.pal\r\n"
      "pal17 = e.gpl\r\npal18 = f.pal\r\npal19 = gone.act\r\n[Info]\r\nName = Hero\r\n");
  tree.Write("roster/hero/hero.def", broken);
  tree.Write("roster/hero/a.act", RawColours(1));
  tree.Write("roster/hero/b.act", RawColours(2));
  tree.Write("roster/hero/c.act", RawColours(3));
  tree.Write("roster/hero/d.pal", JascFile(4, 16));
  tree.Write("roster/hero/e.gpl", GimpFile(5));
  tree.Write("roster/hero/f.pal", RiffFile(6));
  const std::string clean = "[Files]\npal13 = a.act\n";
  tree.Write("roster/calm/calm.def", clean);
  tree.Write("roster/calm/a.act", RawColours(9));
  const std::string roster = Quoted(tree.Path("roster"));

  std::string output;
  EXPECT_EQ(1, RunProgram(Inspect("--fix --dry-run " + roster), &output)) << output;
  for (const char* says : {"would fix: ", "(9 changes; nothing written)", "-[ Files ]", "+[Files]", "-pla14 = b.act",
                           "+pal14 = b.act", "+pal15 = c.act", "+pal16 = d.act", "would write ",
                           "d.pal (a text palette (JASC-PAL), 16 colours; colours 16-255 black)",
                           "hero.def:9: file-missing pal19 file missing", "2 characters: 1 would be fixed with problems left for you, 1 with nothing to fix"}) {
    EXPECT_NE(std::string::npos, output.find(says)) << says << "\n" << output;
  }
  EXPECT_EQ(broken, ReadFileBytes(tree.Path("roster/hero/hero.def")));
  for (const char* never : {"roster/hero/hero.def.bak", "roster/hero/d.act", "roster/hero/e.act", "roster/hero/f.act"}) {
    EXPECT_FALSE(Exists(tree.Path(never))) << never;
  }

  EXPECT_EQ(1, RunProgram(Inspect("--fix " + roster), &output)) << output;
  EXPECT_NE(std::string::npos, output.find("fixed: ")) << output;
  EXPECT_NE(std::string::npos, output.find("the old file is " + Backslashed(tree.Path("roster/hero/hero.def.bak")) + ")"))
      << output;
  EXPECT_EQ("; hero, by hand\r\n[Files]\r\npal13 = a.act\r\npal14 = b.act\r\npal15 = c.act\r\npal16 = d.act\r\n"
            "pal17 = e.act\r\npal18 = f.act\r\npal19 = gone.act\r\n[Info]\r\nName = Hero\r\n",
            ReadFileBytes(tree.Path("roster/hero/hero.def")));
  EXPECT_EQ(broken, ReadFileBytes(tree.Path("roster/hero/hero.def.bak")));
  EXPECT_EQ(RawColours(4, 16), ReadFileBytes(tree.Path("roster/hero/d.act")));
  EXPECT_EQ(RawColours(5), ReadFileBytes(tree.Path("roster/hero/e.act")));
  EXPECT_EQ(RawColours(6), ReadFileBytes(tree.Path("roster/hero/f.act")));
  EXPECT_EQ(clean, ReadFileBytes(tree.Path("roster/calm/calm.def")));
  EXPECT_FALSE(Exists(tree.Path("roster/calm/calm.def.bak")));

  // The plug-in's own load of the mended file: 13-18 are the files meant.
  std::string json;
  EXPECT_EQ(1, RunProgram(Inspect(Quoted(tree.Path("roster/hero")) + " --json"), &json)) << json;
  const nlohmann::json report = nlohmann::json::parse(json, nullptr, false);
  ASSERT_FALSE(report.is_discarded()) << json;
  std::map<int, std::string> loaded;
  for (const auto& p : report.at("characters").at(0).at("palettes")) {
    loaded[p.at("number").get<int>()] = p.at("state").get<std::string>();
  }
  for (int n = 13; n <= 18; ++n) EXPECT_EQ("loaded", loaded[n]) << n;
  EXPECT_EQ("missing", loaded[19]);

  EXPECT_EQ(1, RunProgram(Inspect("--fix " + roster + " --json"), &json)) << json;
  const nlohmann::json again = nlohmann::json::parse(json, nullptr, false);
  ASSERT_FALSE(again.is_discarded()) << json;
  EXPECT_EQ(5, again.at("version").get<int>());
  for (const auto& c : again.at("characters")) {
    EXPECT_TRUE(c.at("fix").at("changes").empty()) << c.at("fix").dump();
    EXPECT_FALSE(c.at("fix").at("written").get<bool>());
  }
  // The roster's characters in name order: calm, hero.
  // What is left for the author, named by code (a palette --fix converted
  // from 16 colours may show dark ring colours beside it).
  std::set<std::string> left;
  for (const auto& l : again.at("characters").at(1).at("fix").at("left")) left.insert(l.at("code").get<std::string>());
  EXPECT_EQ(1u, left.count("file-missing")) << json;
  EXPECT_FALSE(Exists(tree.Path("roster/hero/hero.def.bak2")));
}

// An older backup is never written over, a palette never converted over a
// file that is there, and a definition that cannot be replaced stays as it
// was, with nothing the fix wrote left behind (exit 4).
TEST(InspectorFix, NeverWritesOverAFileAndLeavesTheOriginalWhenItCannotWrite) {
  TempTree tree;
  const std::string broken = "[ Files ]\npal13 = a.act\npal14 = p.pal\npal15 = q.pal\n";
  tree.Write("hero/hero.def", broken);
  tree.Write("hero/hero.def.bak", "an older backup");
  tree.Write("hero/a.act", RawColours(1));
  tree.Write("hero/p.pal", JascFile(2));
  tree.Write("hero/q.pal", JascFile(3));
  tree.Write("hero/q.act", "the author's own file");
  std::string output;
  EXPECT_EQ(1, RunProgram(Inspect("--fix " + Quoted(tree.Path("hero"))), &output)) << output;
  EXPECT_EQ("[Files]\npal13 = a.act\npal14 = p.act\npal15 = q.pal\n", ReadFileBytes(tree.Path("hero/hero.def")));
  EXPECT_EQ("an older backup", ReadFileBytes(tree.Path("hero/hero.def.bak")));
  EXPECT_EQ(broken, ReadFileBytes(tree.Path("hero/hero.def.bak2")));
  EXPECT_EQ("the author's own file", ReadFileBytes(tree.Path("hero/q.act")));
  EXPECT_NE(std::string::npos, output.find("q.act is there already with other bytes")) << output;

  // A definition the system will not let anyone replace: another program
  // holds it open and shares no deleting (as an editor may). The fix gets as
  // far as the last step, so everything before it must be taken back.
  const std::string locked = "[ Files ]\npal13 = a.act\npal14 = p.pal\n";
  tree.Write("locked/locked.def", locked);
  tree.Write("locked/a.act", RawColours(1));
  tree.Write("locked/p.pal", JascFile(2));
  HANDLE held = CreateFileW(TempTree::Wide(tree.Path("locked/locked.def")).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  EXPECT_EQ(4, RunProgram(Inspect("--fix " + Quoted(tree.Path("locked"))), &output)) << output;
  EXPECT_NE(std::string::npos, output.find("the original is untouched")) << output;
  CloseHandle(held);
  EXPECT_EQ(locked, ReadFileBytes(tree.Path("locked/locked.def")));
  for (const char* never : {"locked/locked.def.bak", "locked/p.act", "locked/locked.def.palring-fix.tmp"}) {
    EXPECT_FALSE(Exists(tree.Path(never))) << never;
  }
}

// --add: 84 palettes in four formats get pal13 to pal96 in natural order,
// converted where needed; what does not fit is named.
TEST(InspectorFix, AddsAFolderOfPalettesInNaturalOrder) {
  TempTree tree;
  tree.Write("hero/hero.def", "[Files]\r\npal1 = base.act\r\n\r\n[Info]\r\nName = Hero\r\n");
  tree.Write("hero/base.act", RawColours(0));
  for (int i = 1; i <= 85; ++i) {
    const int kind = i % 4;
    const std::string name = "hero/new/p" + std::to_string(i) + (kind == 0 ? ".act" : kind == 1 ? ".pal" : kind == 2 ? ".gpl" : ".riff");
    tree.Write(name, kind == 0 ? RawColours(i) : kind == 1 ? JascFile(i) : kind == 2 ? GimpFile(i) : RiffFile(i));
  }
  tree.Write("hero/new/readme.txt", "my palettes\r\n");
  std::string output;
  EXPECT_EQ(0, RunProgram(Inspect("--add " + Quoted(tree.Path("hero/new")) + " " + Quoted(tree.Path("hero")) + " --dry-run"),
                          &output))
      << output;
  EXPECT_NE(std::string::npos, output.find("+pal13 = new\\p1.act")) << output;
  EXPECT_FALSE(Exists(tree.Path("hero/new/p1.act")));
  EXPECT_EQ(0, RunProgram(Inspect("--add " + Quoted(tree.Path("hero/new")) + " " + Quoted(tree.Path("hero"))), &output))
      << output;
  EXPECT_NE(std::string::npos, output.find("not added (pal96 is the last palette): p85.pal")) << output;
  EXPECT_NE(std::string::npos, output.find("not palettes, left out: readme.txt")) << output;
  EXPECT_EQ(2, RunProgram(Inspect("--add " + Quoted(tree.Path("hero/nowhere")) + " " + Quoted(tree.Path("hero"))), &output));
  EXPECT_NE(std::string::npos, output.find("the folder to add from is not there")) << output;
  const std::string def = ReadFileBytes(tree.Path("hero/hero.def"));
  std::string expected = "[Files]\r\npal1 = base.act\r\n";
  for (int i = 1; i <= 84; ++i) expected += "pal" + std::to_string(12 + i) + " = new\\p" + std::to_string(i) + ".act\r\n";
  expected += "\r\n[Info]\r\nName = Hero\r\n";
  EXPECT_EQ(expected, def);
  for (int i : {1, 2, 3, 84}) EXPECT_EQ(RawColours(i), ReadFileBytes(tree.Path("hero/new/p" + std::to_string(i) + ".act"))) << i;
}

// The check, the fix and the views agree: bad input is named by --fix in
// the check's own words; a conversion --fix refuses is never advised as
// one it makes, by the check before or after; each summary adds up to the
// characters it names; no JSON says "ok" beside a non-zero exit.
TEST(InspectorFix, SaysWhatTheCheckSays) {
  TempTree tree;
  tree.Write("bad/palette.act", RawColours(1));
  tree.Write("bad/empty.def", "");
  tree.Write("kept/kept.def", "[Files]\npal13 = a.act\npal14 = p.pal\n");
  tree.Write("kept/a.act", RawColours(1));
  tree.Write("kept/p.pal", JascFile(2));
  tree.Write("kept/p.act", RawColours(3));  // the author's own: --fix never writes over it
  const struct {
    std::string input, says;
  } inputs[] = {
      {Quoted(tree.Path("bad/palette.act")), "not a definition file: raw colours (a palette file)"},
      {Quoted(tree.Path("bad/nowhere.def")), "no such file or folder: "},
      {Quoted(tree.Path("bad/empty.def")), "no-files-section no files section"},
  };
  for (const auto& in : inputs) {
    std::string check, fix;
    const int checkCode = RunProgram(Inspect(in.input), &check);
    EXPECT_EQ(checkCode, RunProgram(Inspect("--fix --dry-run " + in.input), &fix)) << fix;
    EXPECT_NE(std::string::npos, check.find(in.says)) << check;
    EXPECT_NE(std::string::npos, fix.find(in.says)) << fix;
  }

  const std::string kept = Quoted(tree.Path("kept"));
  const std::string leaves = "pal14 a text palette (JASC-PAL), not raw colours (--fix leaves it: p.act is there already "
                             "with other bytes; palring-inspect --convert";
  std::string output;
  for (const std::string& run : {Inspect(kept), Inspect("--fix --dry-run " + kept), Inspect("--fix " + kept),
                                 Inspect(kept)}) {
    EXPECT_EQ(1, RunProgram(run, &output)) << output;
    EXPECT_NE(std::string::npos, output.find(leaves)) << run << "\n" << output;
    EXPECT_EQ(std::string::npos, output.find("--fix converts")) << run << "\n" << output;
  }

  // A roster of every outcome, counted once each; the JSON's verdicts and
  // summary from the same count as the exit codes.
  tree.Write("roster/calm/calm.def", "[Files]\npal13 = a.act\n");
  tree.Write("roster/calm/a.act", RawColours(1));
  tree.Write("roster/hint/hint.def", "[ Files ]\npal13 = a.act\n");
  tree.Write("roster/hint/a.act", RawColours(1));
  tree.Write("roster/gone/gone.def", "[Files]\npal13 = gone.act\n");
  tree.Write("roster/twice/one.def", "[Files]\n");
  tree.Write("roster/twice/two.def", "[Files]\n");
  EXPECT_EQ(1, RunProgram(Inspect("--fix --dry-run " + Quoted(tree.Path("roster"))), &output)) << output;
  EXPECT_NE(std::string::npos, output.find("4 characters: 1 would be fixed, 1 with nothing to fix, 1 with problems "
                                           "--fix cannot mend, 1 not fixed"))
      << output;
  std::string json;
  EXPECT_EQ(1, RunProgram(Inspect("--fix --dry-run --json " + Quoted(tree.Path("roster"))), &json)) << json;
  const nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
  ASSERT_FALSE(doc.is_discarded()) << json;
  int counted = 0;
  for (const char* field : {"ok", "withProblems", "cannotBeChecked", "notFixed"}) counted += doc["summary"][field].get<int>();
  EXPECT_EQ(4, counted) << json;
  for (const nlohmann::json& c : doc["characters"]) {
    EXPECT_EQ(c["verdict"] == "ok", c["exitCode"] == 0) << c.dump();
  }
  EXPECT_EQ(2, RunProgram(Inspect("--add " + Quoted(tree.Path("roster/calm/nowhere")) + " " +
                                  Quoted(tree.Path("roster/calm")) + " --json"),
                          &json));
  const nlohmann::json add = nlohmann::json::parse(json, nullptr, false);
  ASSERT_FALSE(add.is_discarded()) << json;
  EXPECT_EQ("not fixed", add["characters"][0]["verdict"]) << json;
  EXPECT_EQ(0, add["summary"]["ok"]) << json;
  EXPECT_EQ(1, add["summary"]["notFixed"]) << json;
}

// The author's commands as the README and the guide write them, from the
// folders they imply: --add's folder inside the character's, a definition
// by its bare name from its own folder; a UTF-8 definition made readable
// for the game; a slot whose ring colours look dark; and the small words.
TEST(InspectorFix, DoesWhatTheReadmeSays) {
  TempTree tree;
  tree.Write("chars/ocean/ocean.def", "[Files]\r\npal13 = a.act\r\n");
  tree.Write("chars/ocean/a.act", RawColours(1));
  tree.Write("chars/ocean/new/b.act", RawColours(2));
  tree.Write("chars/ocean/new/broken.act", std::string(100, 'x'));
  std::string output;
  EXPECT_EQ(0, RunProgram(Inspect("--add new chars/ocean"), &output, tree.Path(""))) << output;
  EXPECT_NE(std::string::npos, ReadFileBytes(tree.Path("chars/ocean/ocean.def")).find("pal14 = new\\b.act")) << output;
  EXPECT_NE(std::string::npos, output.find("broken.act (100 bytes, not 768)")) << output;
  EXPECT_NE(std::string::npos, output.find("(1 change; the old file is ")) << output;
  EXPECT_EQ(2, RunProgram(Inspect("--add nowhere chars/ocean"), &output, tree.Path(""))) << output;
  EXPECT_NE(std::string::npos, output.find("the folder to add from is not there: chars\\ocean\\nowhere")) << output;

  // From inside the character's folder, by the bare file name.
  tree.Write("chars/many/Many.def", "[Files]\r\npal13 = a.act\r\n");
  tree.Write("chars/many/a.act", RawColours(3));
  tree.Write("chars/many/extra/c.act", RawColours(4));
  EXPECT_EQ(0, RunProgram(Inspect("--fix Many.def --dry-run"), &output, tree.Path("chars/many"))) << output;
  EXPECT_NE(std::string::npos, output.find("nothing to fix: Many.def (no problems)")) << output;
  EXPECT_EQ(0, RunProgram(Inspect("--add extra Many.def"), &output, tree.Path("chars/many"))) << output;
  EXPECT_EQ("[Files]\r\npal13 = a.act\r\npal14 = extra\\c.act\r\n", ReadFileBytes(tree.Path("chars/many/Many.def")));

  // Marked UTF-8 with a letter of the code page: written in the code page.
  const std::string jorg = "\xEF\xBB\xBF[Files]\r\nauthor = \"J\xC3\xB6rg\"\r\npal13 = a.act\r\n";
  tree.Write("chars/jorg/jorg.def", jorg);
  tree.Write("chars/jorg/a.act", RawColours(5));
  std::string json;
  EXPECT_EQ(0, RunProgram(Inspect("--fix --dry-run " + Quoted(tree.Path("chars/jorg"))), &output)) << output;
  EXPECT_EQ(0, RunProgram(Inspect("--fix --dry-run --json " + Quoted(tree.Path("chars/jorg"))), &json)) << json;
  for (const std::string& said : {output, json}) {
    EXPECT_NE(std::string::npos, said.find("8-bit text in the system's code page")) << said;
    EXPECT_EQ(std::string::npos, said.find("\xC3\x83\xC2\xB6")) << "text decoded twice:\n" << said;
    EXPECT_EQ(std::string::npos, said.find("+author")) << "the same line, decoded either way:\n" << said;
  }
  EXPECT_EQ(0, RunProgram(Inspect("--fix " + Quoted(tree.Path("chars/jorg"))), &output)) << output;
  EXPECT_EQ("[Files]\r\nauthor = \"J\xF6rg\"\r\npal13 = a.act\r\n", ReadFileBytes(tree.Path("chars/jorg/jorg.def")));

  // A palette whose ring colours are black: a problem in every view.
  std::string bright(768, '\x60');
  bright[600] = '\xFF';
  tree.Write("chars/night/night.def", "[Files]\r\npal13 = a.act\r\npal14 = black.act\r\n");
  tree.Write("chars/night/a.act", bright);
  tree.Write("chars/night/black.act", std::string(768, '\0'));
  EXPECT_EQ(1, RunProgram(Inspect(Quoted(tree.Path("chars/night")) + " --png " + Quoted(tree.Path("night"))), &output));
  EXPECT_NE(std::string::npos, output.find("night.def:3: dark-ring-colours pal14 shows colours ")) << output;
  EXPECT_NE(std::string::npos, output.find(": its slot looks empty")) << output;
  EXPECT_EQ(1, RunProgram(Inspect(Quoted(tree.Path("chars/night")) + " --json"), &json));
  EXPECT_NE(std::string::npos, json.find("\"code\": \"dark-ring-colours\"")) << json;
  Canvas page(1, 1);
  ASSERT_TRUE(ReadPng(tree.Path("night/page-2.png"), &page));
  const uint16_t red = static_cast<uint16_t>((220 >> 3) << 11 | (60 >> 2) << 5 | (60 >> 3));
  int tagged = 0;
  for (int y = 0; y < page.height; ++y) {
    for (int x = 0; x < page.width; ++x) tagged += page.At(x, y) == red;
  }
  EXPECT_GT(tagged, 100) << "a red tag beside the slot and a legend line";

  // The small words: one folder, one change, an empty definition, a mark
  // hiding another section's header, --convert in JSON.
  tree.Write("small/empty/empty.def", "");
  tree.Write("small/info/info.def", "\xEF\xBB\xBF[Info]\r\nname = x\r\n[Files]\r\npal13 = a.act\r\n");
  tree.Write("small/info/a.act", RawColours(6));
  EXPECT_EQ(1, RunProgram(Inspect(Quoted(tree.Path("small/empty/empty.def"))), &output));
  EXPECT_NE(std::string::npos, output.find("empty: the definition file holds no bytes at all")) << output;
  EXPECT_EQ(1, RunProgram(Inspect(Quoted(tree.Path("small/info"))), &output));
  EXPECT_NE(std::string::npos, output.find("('[Info]', so no palette line is affected")) << output;
  EXPECT_EQ(0, RunProgram(Inspect("--convert " + Quoted(tree.Path("small/info/a.act")) + " " +
                                  Quoted(tree.Path("small/out.act")) + " --json"),
                          &json));
  const nlohmann::json converted = nlohmann::json::parse(json, nullptr, false);
  ASSERT_FALSE(converted.is_discarded()) << json;
  EXPECT_TRUE(converted["convert"]["written"].get<bool>()) << json;

  // A PNG shorter than a palette is named for what the game does with it;
  // a commented line keeps the verdicts in their column; the roster's page
  // names the folder it skipped.
  tree.Write("shelf/short/short.def", "[Files]\r\npal13 = s.png   ; the first palette of the set, a long comment\r\n");
  tree.Write("shelf/short/s.png", ReadFileBytes(Source + "/tests/tools/palettes/sprite-2.png"));
  tree.Write("shelf/sounds/readme.txt", "sounds");
  EXPECT_EQ(1, RunProgram(Inspect(Quoted(tree.Path("shelf/short"))), &output));
  EXPECT_NE(std::string::npos, output.find("bytes: the game skips it as too short")) << output;
  const size_t listed = output.find("line    2  ");
  ASSERT_NE(std::string::npos, listed) << output;
  // "line    2  " then 40 characters: the line's start, "...", its end.
  EXPECT_EQ("pal13 = s.png   ; ...", output.substr(listed + 11, 21)) << output.substr(listed, 160);
  EXPECT_EQ(" ", output.substr(listed + 11 + 40, 1)) << output.substr(listed, 160);
  EXPECT_NE(' ', output[listed + 11 + 41]) << "the verdict starts at the column: " << output.substr(listed, 160);
  EXPECT_EQ(1, RunProgram(Inspect("--roster " + Quoted(tree.Path("shelf")) + " --png " + Quoted(tree.Path("shelf-pictures"))),
                          &output));
  EXPECT_NE(std::string::npos, ReadFileBytes(tree.Path("shelf-pictures/index.html")).find("Skipped, without a definition file: sounds"))
      << output;
}

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: inspect_test <folder of the built programs> <source tree>\n");
    return 2;
  }
  Bin = argv[1];
  Source = argv[2];
  return RUN_ALL_TESTS();
}
