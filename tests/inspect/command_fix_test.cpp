// palring-inspect --fix and --add: shown first, then written safely.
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
  EXPECT_EQ(6, again.at("version").get<int>());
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
  // A dry run that would change the file answers 1: something needs doing.
  EXPECT_EQ(1, RunProgram(Inspect("--add " + Quoted(tree.Path("hero/new")) + " " + Quoted(tree.Path("hero")) + " --dry-run"),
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
  tree.Write("chars/ocean/new/broken.act", std::string(100, '\x01'));
  // Longer than 768 bytes: the game reads its first 768, as the check says.
  tree.Write("chars/ocean/new/long.act", RawColours(5) + std::string(256, '\x10'));
  std::string output;
  EXPECT_EQ(0, RunProgram(Inspect("--add new chars/ocean"), &output, tree.Path(""))) << output;
  EXPECT_NE(std::string::npos, ReadFileBytes(tree.Path("chars/ocean/ocean.def")).find("pal14 = new\\b.act")) << output;
  EXPECT_NE(std::string::npos, ReadFileBytes(tree.Path("chars/ocean/ocean.def")).find("pal15 = new\\long.act")) << output;
  EXPECT_NE(std::string::npos, output.find("broken.act (100 bytes, fewer than 768)")) << output;
  EXPECT_NE(std::string::npos, output.find("(2 changes; the old file is ")) << output;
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
  EXPECT_EQ(1, RunProgram(Inspect("--fix --dry-run " + Quoted(tree.Path("chars/jorg"))), &output)) << output;
  EXPECT_EQ(1, RunProgram(Inspect("--fix --dry-run --json " + Quoted(tree.Path("chars/jorg"))), &json)) << json;
  const nlohmann::json dry = nlohmann::json::parse(json, nullptr, false);
  ASSERT_FALSE(dry.is_discarded()) << json;
  EXPECT_EQ("problems", dry["characters"][0]["verdict"]) << "the verdict from the same exit code";
  EXPECT_EQ(1, dry["summary"]["withProblems"]) << json;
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
  tree.Write("shelf/short/s.png", ReadFileBytes(Source + "/tests/palette_formats/files/sprite-2.png"));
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


// --add adds each file once: not a file a line names already, however the
// line spells it, nor a source whose converted .act a line names; its lines
// go under the files section there is (a header --fix mends included), in
// the file's own separator; run twice, the second run changes nothing.
TEST(InspectorFix, AddAddsEachFileOnce) {
  TempTree tree;
  tree.Write("c/c.def", "[Files]\r\npal13 = EXTRA/B.ACT\r\npal14 = ./new/p1.act\r\n");
  tree.Write("c/extra/b.act", RawColours(1));
  tree.Write("c/new/p1.act", RawColours(2));
  tree.Write("c/new/p2.act", RawColours(3));
  tree.Write("c/new/p3.pal", JascFile(4));
  std::string output;
  EXPECT_EQ(0, RunProgram(Inspect("--add extra " + Quoted(tree.Path("c"))), &output)) << output;
  EXPECT_EQ("[Files]\r\npal13 = EXTRA/B.ACT\r\npal14 = ./new/p1.act\r\n", ReadFileBytes(tree.Path("c/c.def"))) << output;
  EXPECT_EQ(0, RunProgram(Inspect("--add new " + Quoted(tree.Path("c"))), &output)) << output;
  const std::string once = ReadFileBytes(tree.Path("c/c.def"));
  EXPECT_EQ("[Files]\r\npal13 = EXTRA/B.ACT\r\npal14 = ./new/p1.act\r\npal15 = new/p2.act\r\npal16 = new/p3.act\r\n", once)
      << output;
  EXPECT_EQ(0, RunProgram(Inspect("--add new " + Quoted(tree.Path("c"))), &output)) << output;
  EXPECT_EQ(once, ReadFileBytes(tree.Path("c/c.def"))) << "the second run changes nothing\n" << output;
  // A folder inside a folder: one separator throughout the new line.
  tree.Write("c/new/deep/p4.act", RawColours(6));
  EXPECT_EQ(0, RunProgram(Inspect("--add new/deep " + Quoted(tree.Path("c"))), &output)) << output;
  EXPECT_NE(std::string::npos, ReadFileBytes(tree.Path("c/c.def")).find("pal17 = new/deep/p4.act\r\n")) << output;

  // Under a header meant as [Files], which the same run mends: one section.
  tree.Write("d/d.def", "[file]\r\npal13 = a.act\r\n\r\n[Info]\r\nname = d\r\n");
  tree.Write("d/a.act", RawColours(5));
  tree.Write("d/more/m.act", RawColours(6));
  EXPECT_EQ(0, RunProgram(Inspect("--add more " + Quoted(tree.Path("d"))), &output)) << output;
  EXPECT_EQ("[Files]\r\npal13 = a.act\r\npal14 = more\\m.act\r\n\r\n[Info]\r\nname = d\r\n", ReadFileBytes(tree.Path("d/d.def")))
      << output;
}

// UTF-8 as editors save it by default, without a mark: named so, written
// in the code page by --fix (the game then opens the file the author
// meant), and a letter the code page lacks named at its line and column.
TEST(InspectorFix, UnmarkedUtf8IsReadAsUtf8) {
  TempTree tree;
  tree.Write("rose/rose.def", "[Files]\r\npal13 = a.act\r\npal14 = ros\xC3\xA9.act\r\n");
  tree.Write("rose/a.act", RawColours(1));
  tree.Write("rose/ros\xC3\xA9.act", RawColours(2));
  std::string output;
  EXPECT_EQ(1, RunProgram(Inspect(Quoted(tree.Path("rose"))), &output)) << output;
  EXPECT_NE(std::string::npos, output.find("UTF-8 (no byte-order mark): the game reads its letters beyond ASCII")) << output;
  EXPECT_NE(std::string::npos, output.find("palring-inspect --fix converts it to the code page")) << output;
  EXPECT_NE(std::string::npos, output.find("encoding: UTF-8 without a byte-order mark")) << output;
  EXPECT_EQ(0, RunProgram(Inspect("--fix " + Quoted(tree.Path("rose"))), &output)) << output;
  EXPECT_EQ("[Files]\r\npal13 = a.act\r\npal14 = ros\xE9.act\r\n", ReadFileBytes(tree.Path("rose/rose.def"))) << output;
  EXPECT_EQ(0, RunProgram(Inspect(Quoted(tree.Path("rose"))), &output)) << "the game now opens ros\xC3\xA9.act\n" << output;

  // A letter no 8-bit code page of this system holds: named, left alone.
  const std::string qin = "[Files]\r\npal13 = a.act\r\npal14 = pal/\xE7\x90\xB4.act\r\n";
  tree.Write("qin/qin.def", qin);
  tree.Write("qin/a.act", RawColours(3));
  EXPECT_EQ(1, RunProgram(Inspect(Quoted(tree.Path("qin"))), &output)) << output;
  EXPECT_NE(std::string::npos, output.find("line 3, column 13 has a character the code page cannot hold")) << output;
  EXPECT_EQ(1, RunProgram(Inspect("--fix " + Quoted(tree.Path("qin"))), &output)) << output;
  EXPECT_EQ(qin, ReadFileBytes(tree.Path("qin/qin.def")));

  // Letters beyond ASCII in comments alone change nothing the game reads.
  tree.Write("note/note.def", "; caf\xC3\xA9 palettes\r\n[Files]\r\npal13 = a.act\r\n");
  tree.Write("note/a.act", RawColours(4));
  EXPECT_EQ(0, RunProgram(Inspect(Quoted(tree.Path("note"))), &output)) << output;
  EXPECT_NE(std::string::npos, output.find("harmless here")) << output;
}

// Text between encodings, and the mend's order of things, each as a line
// that reads like the case: --fix's bytes are the witness.
TEST(InspectorFix, MendsTextBetweenEncodingsAndInTheGamesOrder) {
  // The system's own conversion has a look-alike for ā in this code page
  // (best fit: 'a'); the mend must not take it.
  char lookalike[8] = {};
  BOOL lossy = FALSE;
  WideCharToMultiByte(CP_ACP, 0, L"\x0101", 1, lookalike, sizeof lookalike, nullptr, &lossy);
  ASSERT_EQ(std::string("a"), lookalike) << "the code page's best fit for U+0101 is not what this case is about";
  const struct {
    const char* what;
    std::string before, after;
    int code;
    const char* says;
  } cases[] = {
      {"a letter the code page has only a look-alike for is named, not written as the look-alike",
       "pal13 = p\xC4\x81l.act\r\n", "[Files]\r\npal13 = p\xC4\x81l.act\r\n", 1,
       "line 2, column 10 has a character the code page cannot hold"},
      {"a column counts characters, not bytes, past a letter beyond ASCII",
       "[Files]\r\npal13 = \xC3\xA9/\xE7\x90\xB4.act\r\n", "[Files]\r\npal13 = \xC3\xA9/\xE7\x90\xB4.act\r\n", 1,
       "line 2, column 11 has a character"},
      {"a byte-order mark before blanks before the header is taken off",
       "\xEF\xBB\xBF  [Files]\r\npal13 = a.act\r\n", "  [Files]\r\npal13 = a.act\r\n", 0, "byte-order mark removed"},
      {"a mistyped key above the line that gives its real key is left: renamed, it would take that key's place",
       "[Files]\r\npla13 = b.act\r\npal13 = a.act\r\n", "[Files]\r\npla13 = b.act\r\npal13 = a.act\r\n", 1,
       "pal13 is given on line 3 already"},
      {"a line mended on the very line a header is added above",
       "pal13 = \"a.act\"\r\npla14 = b.act\r\n", "[Files]\r\npal13 = a.act\r\npal14 = b.act\r\n", 0, "quotes taken off"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempTree tree;
    tree.Write("c/c.def", c.before);
    tree.Write("c/a.act", RawColours(1));
    tree.Write("c/b.act", RawColours(2));
    std::string output;
    EXPECT_EQ(c.code, RunProgram(Inspect("--fix " + Quoted(tree.Path("c"))), &output)) << output;
    EXPECT_EQ(c.after, ReadFileBytes(tree.Path("c/c.def"))) << output;
    EXPECT_NE(std::string::npos, output.find(c.says)) << output;
  }
}

// Paths that look alike are not taken for one another: a folder whose name
// begins with the character's folder's is not inside it, two characters
// whose names differ only in letter case get pictures folders of their own,
// and a definition named from inside its folder is the same character.
TEST(InspectorFix, TellsPathsThatLookAlikeApart) {
  TempTree tree;
  tree.Write("chars/ocean/ocean.def", "[Files]\r\npal13 = a.act\r\n");
  tree.Write("chars/ocean/a.act", RawColours(1));
  tree.Write("chars/oceanic/x.act", RawColours(2));
  std::string output;
  EXPECT_EQ(2, RunProgram(Inspect("--add ../oceanic chars/ocean"), &output, tree.Path(""))) << output;
  EXPECT_NE(std::string::npos, output.find("is not inside the character's folder")) << output;
  EXPECT_EQ(2, RunProgram(Inspect("--add " + Quoted(tree.Path("chars/oceanic")) + " chars/ocean"), &output, tree.Path("")))
      << output;
  EXPECT_EQ("[Files]\r\npal13 = a.act\r\n", ReadFileBytes(tree.Path("chars/ocean/ocean.def")));

  tree.Write("roster/Kai/kai.def", "[Files]\r\npal13 = a.act\r\n");
  tree.Write("roster/Kai/a.act", RawColours(3));
  tree.Write("roster/KAI2/kai.def", "[Files]\r\npal13 = a.act\r\n");
  tree.Write("roster/KAI2/a.act", RawColours(4));
  tree.Write("roster/kai_/kai.def", "[Files]\r\npal13 = a.act\r\n");
  tree.Write("roster/kai_/a.act", RawColours(5));
  EXPECT_EQ(0, RunProgram(Inspect(Quoted(tree.Path("roster")) + " --png " + Quoted(tree.Path("pictures"))), &output))
      << output;
  for (const char* folder : {"pictures/Kai/palettes.png", "pictures/KAI2/palettes.png", "pictures/kai_/palettes.png"}) {
    EXPECT_TRUE(Exists(tree.Path(folder))) << folder << "\n" << output;
  }

  std::string inside, outside;
  EXPECT_EQ(0, RunProgram(Inspect("kai.def --json"), &inside, tree.Path("roster/Kai"))) << inside;
  EXPECT_EQ(0, RunProgram(Inspect(Quoted(tree.Path("roster/Kai")) + " --json"), &outside)) << outside;
  const auto verdict = [](const std::string& json) {
    const nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    return doc.is_discarded() ? std::string("no JSON") : doc["characters"][0]["name"].dump() + doc["characters"][0]["verdict"].dump();
  };
  EXPECT_EQ(verdict(outside), verdict(inside));
}
