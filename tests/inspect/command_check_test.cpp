// palring-inspect's check, run as authors and roster maintainers run it:
// the bundled characters, broken ones, the fixture roster under
// tests/inspect/roster in every output mode.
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

#include "standin/temp_tree.h"
#include "tests/inspect/inspect_run.h"
#include "tests/inspect/witness_palettes.h"
#include "tests/overlay/canvas.h"
#include "tests/support/run_program.h"

using namespace inspect_test;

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
  const std::string from = Source + "/tests/palette_formats/files/";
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
  const std::string roster = Quoted(Source + "/tests/inspect/roster");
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
  EXPECT_EQ(6, doc["version"]);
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
    const std::string path = Source + "/tests/inspect/roster/" + c.character;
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
  const std::string from = Source + "/tests/palette_formats/files/";
  tree.Write("nothing-in-it/readme.txt", "no definition here");
  std::string output;
  struct Case {
    std::string input;
    const char* says;
  } cases[] = {
      {tree.Path("no/such.def"), "no such file or folder: "},
      {tree.Path("nothing-in-it"), "no-definition no definition file (.def) in the folder"},
      {from + "riff.pal", "not a definition file: a RIFF palette (name the character's .def)"},
      {from + "first20.act", "not a definition file: raw colours (a palette file)"},
      {from + "indexed.png", "not a definition file: a PNG image"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(3, RunProgram(Inspect(Quoted(c.input)), &output)) << output;
    EXPECT_NE(std::string::npos, output.find(c.says)) << c.input << "\n" << output;
    EXPECT_EQ(std::string::npos, output.find("line    1")) << "no bytes printed as lines\n" << output;
    EXPECT_EQ(std::string::npos, output.find("holds no bytes")) << "a file not read is not called empty\n" << output;
  }
  tree.Write("empty/empty.def", "");
  EXPECT_EQ(1, RunProgram(Inspect(Quoted(tree.Path("empty/empty.def"))), &output)) << output;
  EXPECT_NE(std::string::npos, output.find("empty: the definition file holds no bytes at all")) << output;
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

  EXPECT_EQ(1, RunProgram(Inspect("--roster " + Quoted(Source + "/tests/inspect/roster") + " --problems"), &output));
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

// The game holds a character's folder as it lies among its characters, so
// the path typed to reach it (absolute, relative, a bare name from inside,
// of any length) changes nothing the check finds: the same problems at the
// same lines, and a clean character deep in folders is clean.
TEST(Inspector, JudgesTheNamesTheGameHoldsHoweverThePathIsTyped) {
  TempTree tree;
  const std::string deep = std::string(120, 'd') + "/" + std::string(80, 'e') + "/game";
  tree.Write(deep + "/chars/deep/deep.def", "[Files]\r\npal13 = a.act\r\npal14 = nope.act\r\n");
  tree.Write(deep + "/chars/deep/a.act", RawColours(1));
  tree.Write(deep + "/chars/clean/clean.def", "[Files]\r\npal13 = a.act\r\n");
  tree.Write(deep + "/chars/clean/a.act", RawColours(2));
  ASSERT_GT(tree.Path(deep + "/chars/deep").size(), 200u);
  const auto problems = [&](const std::string& arguments, const std::string& from, int* code) {
    std::string json;
    *code = RunProgram(Inspect(arguments + " --json"), &json, from);
    const nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    std::string said;
    if (doc.is_discarded()) return "no JSON: " + json;
    for (const auto& p : doc["characters"][0]["problems"]) said += p["code"].get<std::string>() + "@" + p["line"].dump() + " ";
    return said;
  };
  struct Typed {
    const char* how;
    std::string arguments, from;
  };
  const Typed ways[] = {
      {"absolute", Quoted(tree.Path(deep + "/chars/deep")), tree.Path("")},
      {"relative", Quoted(deep + "/chars/deep"), tree.Path("")},
      {"its definition, relative", Quoted(deep + "/chars/deep/deep.def"), tree.Path("")},
      {"a bare name from inside", "deep.def", tree.Path(deep + "/chars/deep")},
      {"from the characters' folder", "deep", tree.Path(deep + "/chars")},
  };
  for (const Typed& way : ways) {
    SCOPED_TRACE(way.how);
    int code = -1;
    EXPECT_EQ("file-missing@3 ", problems(way.arguments, way.from, &code));
    EXPECT_EQ(1, code);
  }
  int code = -1;
  EXPECT_EQ("", problems(Quoted(tree.Path(deep + "/chars/clean")), tree.Path(""), &code));
  EXPECT_EQ(0, code) << "a clean character deep in folders is clean";
}

// A folder named like a definition file is named, not passed over.
TEST(Inspector, NamesAFolderNamedLikeADefinition) {
  TempTree tree;
  tree.Write("dd/dirdef.def/readme.txt", "a folder, not a definition");
  std::string output;
  EXPECT_EQ(3, RunProgram(Inspect(Quoted(tree.Path("dd"))), &output)) << output;
  EXPECT_NE(std::string::npos, output.find("no definition file (.def) in the folder (dirdef.def: a folder, not a file)"))
      << output;
}
