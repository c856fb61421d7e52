// --fix and --add worked out in-process over real files in a real folder:
// each broken definition and the bytes it must become, that a second run
// changes nothing, what is left for the author, and that the plug-in's own
// load of the mended file finds the palettes the author meant. The program
// itself (diffs, backups, the one-step replace) is run by inspect_test.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "palettes/palettes.h"
#include "tests/inspect/system_posix.h"
#include "tests/inspect/temp_folder.h"
#include "tools/inspect/checks.h"
#include "tools/inspect/mend.h"
#include "tools/inspect/text_diff.h"
#include "tools/inspect/problems.h"
#include "tests/inspect/witness_palettes.h"

namespace {

namespace fs = std::filesystem;

using Folder = TempFolder;

struct File {
  std::string name, bytes;
};

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Make(const Folder& folder, const std::vector<File>& files) {
  for (const File& f : files) std::ofstream(folder.path + "/" + f.name, std::ios::binary) << f.bytes;
}

MendInput Input(const Folder& folder, const std::string& text) {
  return MendInput{std::vector<uint8_t>(text.begin(), text.end()), folder.path + "/", folder.path + "/"};
}

// The plan's left problems as "line:code" each.
std::string Left(const MendPlan& plan) {
  std::string out;
  for (const Problem& l : plan.left) out += (out.empty() ? "" : " ") + std::to_string(l.line) + ":" + CodeOf(l.kind);
  return out;
}

TEST(Mending, EachBrokenDefinitionBecomesWhatTheAuthorMeant) {
  const std::string J = JascFile(5);
  struct Case {
    const char* why;
    std::string definition;
    std::vector<File> files;
    std::string mended;
    const char* left;
  } cases[] = {
      {"nothing to mend", "[Files]\r\npal13 = a.act\r\n", {{"a.act", RawColours(1)}}, "[Files]\r\npal13 = a.act\r\n", ""},
      {"saved as UTF-16", Utf16Text("[Files]\r\npal13 = a.act\r\n"), {{"a.act", RawColours(1)}}, "[Files]\r\npal13 = a.act\r\n",
       ""},
      {"a byte-order mark before the header", "\xEF\xBB\xBF[Files]\npal13 = a.act\n", {{"a.act", RawColours(1)}},
       "[Files]\npal13 = a.act\n", ""},
      {"a byte-order mark before a comment, harmless, is left as the check leaves it",
       "\xEF\xBB\xBF; mine\n[Files]\npal13 = a.act\n", {{"a.act", RawColours(1)}},
       "\xEF\xBB\xBF; mine\n[Files]\npal13 = a.act\n", ""},
      {"letters beyond ASCII only in comments leave the mark harmless",
       "\xEF\xBB\xBF; caf\xC3\xA9\n[Files]\npal13 = a.act ; d\xC3\xA9j\xC3\xA0\n", {{"a.act", RawColours(1)}},
       "\xEF\xBB\xBF; caf\xC3\xA9\n[Files]\npal13 = a.act ; d\xC3\xA9j\xC3\xA0\n", ""},
      {"marked UTF-8 naming a file beyond ASCII goes into the code page",
       "\xEF\xBB\xBF; mine\n[Files]\npal13 = ros\xC3\xA9.act\n", {{"ros\xE9.act", RawColours(1)}},
       "; mine\n[Files]\npal13 = ros\xE9.act\n", ""},
      {"a byte-order mark before a key, which a header added above would not see",
       "\xEF\xBB\xBFpal13 = a.act\n", {{"a.act", RawColours(1)}}, "[Files]\npal13 = a.act\n", ""},
      {"a header that nearly opens the section", "; mine\r\n[ Files ] ; the list\r\npal13 = a.act\r\n",
       {{"a.act", RawColours(1)}}, "; mine\r\n[Files] ; the list\r\npal13 = a.act\r\n", ""},
      {"another section is left alone", "[FileInfo]\nname = x\n[Files]\npal13 = a.act\n", {{"a.act", RawColours(1)}},
       "[FileInfo]\nname = x\n[Files]\npal13 = a.act\n", ""},
      {"no files section at all, LF lines", "Name = Ocean\npal13 = a.act\npal14 = b.act\n",
       {{"a.act", RawColours(1)}, {"b.act", RawColours(2)}}, "Name = Ocean\n[Files]\npal13 = a.act\npal14 = b.act\n", ""},
      {"mistyped and near-miss keys", "[Files]\r\npla19 = a.act\r\npal013 = b.act\r\n  pal 14=c.act ; spare\r\n",
       {{"a.act", RawColours(1)}, {"b.act", RawColours(2)}, {"c.act", RawColours(3)}},
       "[Files]\r\npal19 = a.act\r\npal13 = b.act\r\n  pal14=c.act ; spare\r\n", ""},
      {"a key already in use is not taken", "[Files]\npal19 = a.act\npla19 = b.act\n",
       {{"a.act", RawColours(1)}, {"b.act", RawColours(2)}}, "[Files]\npal19 = a.act\npla19 = b.act\n", "3:key-typo"},
      {"two lines meaning one key: the first gets it", "[Files]\npla19 = a.act\npal019 = b.act\n",
       {{"a.act", RawColours(1)}, {"b.act", RawColours(2)}}, "[Files]\npal19 = a.act\npal019 = b.act\n", "3:key-near-miss"},
      {"a quoted value whose file is there", "[Files]\npal13 = \"a.act\"\n", {{"a.act", RawColours(1)}},
       "[Files]\npal13 = a.act\n", ""},
      {"a quoted value whose file is not", "[Files]\npal13 = \"x.act\"\n", {}, "[Files]\npal13 = \"x.act\"\n",
       "2:quoted-value"},
      {"a text palette converted beside itself", "[Files]\npal13 = p.pal\n", {{"p.pal", J}},
       "[Files]\npal13 = p.act\n", ""},
      {"what needs the author is left", "[Files]\npal13 = nope.act\npal14 = a.act\npal15 = a.act\n",
       {{"a.act", RawColours(1)}}, "[Files]\npal13 = nope.act\npal14 = a.act\npal15 = a.act\n",
       "2:file-missing 4:same-file"},
      {"everything at once", Utf16Text("[ files ]\r\npla13 = \"a.act\"\r\npal 14 = p.pal\r\n"),
       {{"a.act", RawColours(1)}, {"p.pal", J}}, "[Files]\r\npal13 = a.act\r\npal14 = p.act\r\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Folder folder;
    Make(folder, c.files);
    const MendPlan plan = PlanMends(Input(folder, c.definition));
    EXPECT_EQ(Text(plan.after), c.mended);
    EXPECT_EQ(Left(plan), c.left);
    EXPECT_EQ(plan.Changes(), c.mended != c.definition);
    // A second run over the mended bytes, with what the first would write,
    // changes nothing.
    for (const MendFile& f : plan.files) std::ofstream(f.path, std::ios::binary) << std::string(f.bytes.begin(), f.bytes.end());
    const MendPlan again = PlanMends(Input(folder, c.mended));
    EXPECT_FALSE(again.Changes());
    EXPECT_TRUE(again.files.empty() || again.files[0].exists);
  }
}

TEST(Mending, ConvertedPalettesHoldTheEditorsColours) {
  Folder folder;
  Make(folder, {{"a.pal", JascFile(3, 16)}, {"b.gpl", GimpFile(4)}, {"c.pal", RiffFile(6)}, {"c.act", RawColours(9)}});
  const MendPlan plan = PlanMends(Input(folder, "[Files]\npal13 = a.pal\npal14 = b.gpl\npal15 = c.pal\n"));
  // c.act is there with other colours: never written over, the line left.
  EXPECT_EQ(Text(plan.after), "[Files]\npal13 = a.act\npal14 = b.act\npal15 = c.pal\n");
  ASSERT_EQ(plan.files.size(), 2u);
  EXPECT_EQ(std::string(plan.files[0].bytes.begin(), plan.files[0].bytes.end()), RawColours(3, 16));
  EXPECT_EQ(plan.files[0].colours, 16);
  EXPECT_EQ(std::string(plan.files[1].bytes.begin(), plan.files[1].bytes.end()), RawColours(4));
  ASSERT_EQ(plan.left.size(), 1u);
  EXPECT_EQ(plan.left[0].line, 4);
  EXPECT_EQ(plan.left[0].fix.why, "c.act is there already with other bytes");
  // The changes, at their lines.
  ASSERT_EQ(plan.changes.size(), 2u);
  EXPECT_EQ(plan.changes[0].line, 2);
  EXPECT_EQ(plan.changes[0].before, "pal13 = a.pal");
  EXPECT_EQ(plan.changes[0].after, "pal13 = a.act");
}

TEST(Mending, ThePluginLoadsWhatTheAuthorMeantFromTheMendedFile) {
  Folder folder;
  Make(folder, {{"a.act", RawColours(1)}, {"p.pal", JascFile(2)}, {"q.gpl", GimpFile(3)}});
  const std::string broken = Utf16Text("; by hand\r\n[ Files ]\r\npla13 = \"a.act\"\r\npal014 = p.pal\r\npal 15 = q.gpl\r\n");
  const MendPlan plan = PlanMends(Input(folder, broken));
  for (const MendFile& f : plan.files) std::ofstream(f.path, std::ios::binary) << std::string(f.bytes.begin(), f.bytes.end());
  std::ofstream(folder.path + "/char.def", std::ios::binary) << Text(plan.after);
  static PaletteScratch scratch;
  PaletteLibrary library{};
  LoadPaletteFiles(scratch, library, folder.path.c_str(), "char.def");
  const std::string meant[] = {RawColours(1), RawColours(2), RawColours(3)};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(13 + k);
    ASSERT_TRUE(library.present[12 + k]);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(scratch.palettes[12 + k]), 768), meant[k]);
  }
  EXPECT_EQ(Left(plan), "");
}

TEST(Mending, Utf16WithACharacterOutsideTheCodePageIsLeftWhole) {
  Folder folder;
  std::string text = Utf16Text("[Files]\r\npal13 = a.act\r\n; ");
  text += std::string("\x3A\x04", 2);  // a Cyrillic letter: not in Latin-1
  const MendPlan plan = PlanMends(Input(folder, text));
  EXPECT_FALSE(plan.Changes());
  ASSERT_EQ(plan.left.size(), 1u);
  EXPECT_EQ(plan.left[0].kind, ProblemKind::Utf16);
  EXPECT_EQ(plan.left[0].line, 3);
}

// A definition saved as UTF-8 with a mark is converted to the code page,
// so the game reads the letters the author wrote; one with a character the
// code page lacks is left whole, with where that character stands.
TEST(Mending, MarkedUtf8BecomesTheCodePage) {
  Folder folder;
  Make(folder, {{"a.act", RawColours(1)}});
  const MendPlan plan = PlanMends(Input(folder, "\xEF\xBB\xBF[Files]\r\n; by J\xC3\xB6rg\r\npal13 = a.act\r\n"));
  EXPECT_EQ(Text(plan.after), "[Files]\r\n; by J\xF6rg\r\npal13 = a.act\r\n");
  ASSERT_EQ(plan.changes.size(), 1u);
  EXPECT_EQ(plan.changes[0].kind, MendKind::Utf8ToCodePage);
  EXPECT_EQ(UnifiedDiff(TextAsUtf8(plan.before), TextAsUtf8(plan.after), "a", "b"), "") << "the same text, decoded";

  const std::string cyrillic = "\xEF\xBB\xBF[Files]\r\n; by \xD0\x9A\r\npal13 = a.act\r\n";
  const MendPlan left = PlanMends(Input(folder, cyrillic));
  EXPECT_FALSE(left.Changes());
  const auto mark = std::find_if(left.left.begin(), left.left.end(),
                                 [](const Problem& p) { return p.kind == ProblemKind::BomHeader; });
  ASSERT_NE(mark, left.left.end());
  EXPECT_EQ(mark->fix.why, "line 2, column 6 has a character the code page cannot hold: ; by \xD0\x9A");
}

TEST(Mending, AddGivesNewFilesTheLowestFreeNumbersInNaturalOrder) {
  Folder folder;
  std::vector<std::string> names;
  std::vector<File> files{{"a.act", RawColours(1)}};
  for (int i = 1; i <= 86; ++i) {
    const std::string stem = "new" + std::to_string(i);
    // Four formats in turn, every file of its own colours.
    const int kind = i % 4;
    const std::string name = stem + (kind == 0 ? ".act" : kind == 1 ? ".pal" : kind == 2 ? ".gpl" : ".riff");
    files.push_back({name, kind == 0 ? RawColours(i + 10) : kind == 1 ? JascFile(i + 10) : kind == 2 ? GimpFile(i + 10) : RiffFile(i + 10)});
    names.push_back(name);
  }
  Make(folder, files);
  names.push_back("a.act");  // listed already: not added again
  const MendPlan plan = PlanAdd(Input(folder, "[Files]\r\npal1 = a.act\r\npal14 = a.act\r\n\r\n[Other]\r\nx = 1\r\n"), "",
                                names);
  const std::string after = Text(plan.after);
  // pal14 is taken: new1 gets 13, new2 gets 15, ... 83 of them to pal96.
  EXPECT_NE(after.find("pal14 = a.act\r\npal13 = new1.act\r\npal15 = new2.act\r\npal16 = new3.act\r\n"),
            std::string::npos);
  EXPECT_NE(after.find("pal96 = new83.act\r\n\r\n[Other]\r\nx = 1\r\n"), std::string::npos) << after;
  EXPECT_EQ(plan.notAdded, (std::vector<std::string>{"new84.act", "new85.pal", "new86.gpl"}));
  // Converted as --fix converts: new1.pal became new1.act.
  bool madeNew1 = false;
  for (const MendFile& f : plan.files) madeNew1 = madeNew1 || (f.path == folder.path + "/new1.act" && f.bytes.size() == 768);
  EXPECT_TRUE(madeNew1);
  // No files section: one of their own at the end.
  Folder bare;
  Make(bare, {{"x.act", RawColours(1)}});
  EXPECT_EQ(Text(PlanAdd(Input(bare, "name = x"), "", {"x.act"}).after), "name = x\r\n[Files]\r\npal13 = x.act\r\n");
}

// The lines `diff -u` marks as added in the mended text: the witness for
// the lines a plan names (a line the plan changes is one diff adds).
std::set<int32_t> AddedLines(const std::string& before, const std::string& after) {
  Folder folder;
  std::ofstream(folder.path + "/a", std::ios::binary) << before;
  std::ofstream(folder.path + "/b", std::ios::binary) << after;
  FILE* p = popen(("diff -U0 " + folder.path + "/a " + folder.path + "/b").c_str(), "r");
  std::set<int32_t> added;
  char buffer[4096];
  while (p && fgets(buffer, sizeof buffer, p)) {
    int from = 0, count = 1;
    if (std::sscanf(buffer, "@@ -%*d,%*d +%d,%d @@", &from, &count) == 2 ||
        std::sscanf(buffer, "@@ -%*d +%d,%d @@", &from, &count) == 2 ||
        (count = 1, std::sscanf(buffer, "@@ -%*d,%*d +%d @@", &from) == 1) ||
        (count = 1, std::sscanf(buffer, "@@ -%*d +%d @@", &from) == 1)) {
      for (int k = 0; k < count; ++k) added.insert(from + k);
    }
  }
  if (p) pclose(p);
  return added;
}

// Each change is named at its line in the mended file, as diff sees it:
// below an added header, lines move down; in a file of lone CR line ends
// (which the game splits as it splits CR LF) a line is where the game has it.
TEST(Mending, ChangesAreNamedAtTheirLines) {
  const struct {
    const char* why;
    std::string definition;
    std::set<int32_t> lines;
  } cases[] = {
      {"a header added, then keys below it renamed", "Name = x\npal13 = a.act\npla14 = b.act\npal 15 = c.act\n",
       {2, 4, 5}},
      {"a byte-order mark removed, then a header added above its line", "\xEF\xBB\xBFpal13 = a.act\npal14 = b.act\n",
       {1, 2}},
      {"a header added between comments", "; a\n; b\npal13 = a.act\n; c\npal014 = b.act\n", {3, 6}},
      {"changes a few lines apart", "[ Files ]\npal13 = a.act\n;1\n;2\n;3\n;4\n;5\n;6\npla14 = b.act\n;7\npal015 = c.act\n",
       {1, 9, 11}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Folder folder;
    Make(folder, {{"a.act", RawColours(1)}, {"b.act", RawColours(2)}, {"c.act", RawColours(3)}});
    const MendPlan plan = PlanMends(Input(folder, c.definition));
    std::set<int32_t> named;
    for (const MendChange& change : plan.changes) named.insert(change.line);
    EXPECT_EQ(named, c.lines);
    EXPECT_EQ(AddedLines(c.definition, Text(plan.after)), c.lines);
  }
  // Lone CR: the mistyped key on line 5, in the plan and in the diff.
  Folder folder;
  Make(folder, {{"a.act", RawColours(1)}, {"b.act", RawColours(2)}});
  const std::string lone = "[Files]\rpal13 = a.act\r; x\r; y\rpla14 = b.act\r";
  const MendPlan plan = PlanMends(Input(folder, lone));
  ASSERT_EQ(plan.changes.size(), 1u);
  EXPECT_EQ(plan.changes[0].line, 5);
  EXPECT_EQ(UnifiedDiff(TextAsUtf8(plan.before), TextAsUtf8(plan.after), "a", "b"),
            "--- a\n+++ b\n@@ -2,4 +2,4 @@\n pal13 = a.act\n ; x\n ; y\n-pla14 = b.act\n+pal14 = b.act\n");
}

// The check, every pass of the mends and the dry run read each palette
// file once: a character of twenty files, some to convert, some under
// mistyped keys, mended in several passes.
TEST(Mending, ReadsEachFileOnce) {
  Folder folder;
  std::vector<File> files;
  std::string definition = "[ Files ]\r\n";
  for (int i = 0; i < 20; ++i) {
    const std::string name = "p" + std::to_string(i) + (i % 4 == 1 ? ".pal" : ".act");
    files.push_back({name, i % 4 == 1 ? JascFile(i) : RawColours(i)});
    definition += (i % 5 == 2 ? "pla" : "pal") + std::to_string(13 + i) + " = " + name + "\r\n";
  }
  Make(folder, files);
  FilesRead read;
  std::unique_ptr<CheckContext> context(new CheckContext());
  context->read = &read;
  ReadDefinitionText(std::vector<uint8_t>(definition.begin(), definition.end()), &context->definition);
  context->definition.base = context->definition.shownBase = folder.path + "/";
  CharacterReport report;
  FileReads.clear();
  CheckDefinition(*context, nullptr, nullptr, &report);
  MendInput input = Input(folder, definition);
  input.files = &read;
  const MendPlan plan = PlanMends(input);
  EXPECT_GE(plan.changes.size(), 10u) << "the header, the keys and the conversions";
  ASSERT_FALSE(FileReads.empty());
  for (const auto& path : FileReads) EXPECT_EQ(path.second, 1) << path.first;
  for (const File& f : files) EXPECT_EQ(FileReads[folder.path + "/" + f.name], 1) << f.name;
}

TEST(Mending, NaturalOrder) {
  const char* order[] = {"1.act", "2.act", "10.act", "a2.pal", "A10.pal", "b", "b1"};
  for (size_t i = 0; i + 1 < sizeof order / sizeof order[0]; ++i) {
    EXPECT_TRUE(NaturalLess(order[i], order[i + 1])) << order[i] << " before " << order[i + 1];
    EXPECT_FALSE(NaturalLess(order[i + 1], order[i])) << order[i + 1] << " after " << order[i];
  }
}

}  // namespace
