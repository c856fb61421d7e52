// The inspector's checks in-process, over real files in a real folder: a
// small definition and the files it names, and the problems (code, line and
// the problem they follow from) the checks must find, with the plug-in's own
// load underneath. The program itself is run end to end by inspect_test.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/inspect/temp_folder.h"
#include "tools/inspect/checks.h"
#include "tools/inspect/wording.h"

namespace {

namespace fs = std::filesystem;

using Folder = TempFolder;

// A file of the character's folder: its name and bytes; a name ending in '/'
// is a folder.
struct File {
  std::string name;
  std::string bytes;
};

std::string Colours(int seed, size_t size = 768) {
  std::string out(size, '\0');
  for (size_t i = 0; i < size; ++i) out[i] = static_cast<char>((i * 7 + static_cast<size_t>(seed) * 31) & 0xFF);
  return out;
}

struct Checked {
  CharacterReport report;
  std::string problems;  // "line:code" each, a cause as "<line:code" after it, in the report's order
};

// `fromInside`: the definition is named as the game names one in its own
// current folder, with no folder in front; a '@' in it stands for the
// folder's path.
Checked Check(std::string definition, const std::vector<File>& files, bool fromInside = false) {
  Folder folder;
  for (size_t at = definition.find('@'); at != std::string::npos; at = definition.find('@')) {
    definition.replace(at, 1, folder.path);
  }
  for (const File& f : files) {
    if (f.name.back() == '/') {
      fs::create_directories(folder.path + "/" + f.name);
    } else {
      std::ofstream(folder.path + "/" + f.name, std::ios::binary) << f.bytes;
    }
  }
  std::ofstream(folder.path + "/char.def", std::ios::binary) << definition;

  Checked out;
  std::unique_ptr<CheckContext> context(new CheckContext());
  DefinitionFacts& facts = context->definition;
  ReadDefinitionText(std::vector<uint8_t>(definition.begin(), definition.end()), &facts);
  const std::string directory = fromInside ? "" : folder.path;
  const fs::path was = fs::current_path();
  if (fromInside) fs::current_path(folder.path);
  char built[MaxPalettePath + 1];
  const int length = BuildDefinitionPath(directory.c_str(), "char.def", built);
  facts.base = std::string(built, BaseDirectoryLength(built, length));
  facts.shownBase = facts.base;
  facts.folderName = "char";
  facts.fileName = "char.def";
  out.report.name = "char";
  CheckDefinition(*context, directory.c_str(), "char.def", &out.report);
  fs::current_path(was);
  for (const Problem& p : out.report.problems) {
    if (!out.problems.empty()) out.problems += " ";
    out.problems += std::to_string(p.line) + ":" + CodeOf(p.kind);
    if (p.cause >= 0) {
      const Problem& cause = out.report.problems[static_cast<size_t>(p.cause)];
      out.problems += "<" + std::to_string(cause.line) + ":" + CodeOf(cause.kind);
    }
  }
  return out;
}

const std::string A = Colours(1), B = Colours(2);

// A file as the converter's fixtures hold it (written by programs not ours).
std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(PALRING_FIXTURES_DIR) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Repeated(const std::string& piece, int times) {
  std::string out;
  while (times-- > 0) out += piece;
  return out;
}

TEST(InspectorChecks, FindEachProblemAtItsLine) {
  const std::string longValue(200, 'x');
  std::string pastLimit = "[Files]\npal13 = a.act\n;" + std::string(65540, ' ') + "\npal14 = b.act\n";
  const std::string bom = "\xEF\xBB\xBF";
  const std::string utf16("\xFF\xFE[\0F\0i\0l\0e\0s\0]\0\n\0", 18);
  struct Case {
    const char* why;
    std::string definition;
    std::vector<File> files;
    const char* problems;
  } cases[] = {
      {"a clean character", "[Files]\npal13 = a.act\n", {{"a.act", A}}, ""},
      {"CR LF lines", "[Files]\r\n\r\npal13 = nope.act\r\n", {}, "3:file-missing"},
      {"lone CR lines", "; old editor\r[Files]\rpal13 = nope.act\r", {}, "3:file-missing"},
      {"no newline at the end", "[Files]\npal13 = nope.act", {}, "2:file-missing"},
      {"a quoted value", "[Files]\npal13 = \"a.act\"\n", {{"a.act", A}}, "2:quoted-value"},
      {"a folder", "[Files]\npal13 = sub\n", {{"sub/", ""}}, "2:file-is-folder"},
      {"one byte short", "[Files]\npal13 = a.act\n", {{"a.act", Colours(1, 767)}}, "2:file-too-short"},
      {"colours and a count", "[Files]\npal13 = a.act\n", {{"a.act", Colours(1, 768) + std::string("\x00\x01\xff\xff", 4)}},
       ""},
      {"a text palette", "[Files]\npal13 = a.pal\n", {{"a.pal", "JASC-PAL\r\n0100\r\n1\r\n1 2 3\r\n"}}, "2:wrong-format"},
      // Nothing of 768 bytes or more passes as colours because no reader took it.
      {"a JPEG", "[Files]\npal13 = a.act\npal14 = rose.jpg\n", {{"a.act", A}, {"rose.jpg", Fixture("rose.jpg")}},
       "3:not-a-palette"},
      {"notes", "[Files]\npal13 = a.act\npal14 = readme.txt\n", {{"a.act", A}, {"readme.txt", Fixture("readme.txt")}},
       "3:not-a-palette"},
      {"a GIMP palette of 448 colours", "[Files]\npal13 = a.act\npal14 = many.gpl\n",
       {{"a.act", A}, {"many.gpl", Fixture("many-448.gpl")}}, "3:wrong-format"},
      {"a damaged PNG", "[Files]\npal13 = a.act\npal14 = d.png\n", {{"a.act", A}, {"d.png", Fixture("damaged-idat.png")}},
       "3:wrong-format"},
      {"before the section", "pal13 = a.act\n[Files]\npal14 = b.act\n", {{"a.act", A}, {"b.act", B}},
       "1:outside-files"},
      {"no section at all", "[Other]\npal13 = a.act\n", {{"a.act", A}},
       "0:no-files-section 2:outside-files<0:no-files-section"},
      {"a header that nearly opens one", "[ Files ]\npal13 = a.act\n", {{"a.act", A}},
       "0:no-files-section 2:header-near-miss"},
      {"a section closed by another", "[Files]\npal13 = a.act\n[Info]\npal14 = b.act\n", {{"a.act", A}, {"b.act", B}},
       "4:outside-files"},
      {"keys that name no palette", "[Files]\npal013 = a.act\npal97 = a.act\npal 14 = a.act\npal0 = a.act\n",
       {{"a.act", A}}, "2:key-near-miss 3:key-near-miss 4:key-near-miss 5:key-near-miss"},
      {"a mistyped key", "[Files]\npla13 = a.act\nname = Ocean\npalette = x\n", {{"a.act", A}}, "2:key-typo 4:key-near-miss"},
      {"no equals", "[Files]\npal13 a.act\n", {{"a.act", A}}, "2:no-equals"},
      {"no value", "[Files]\npal13 =   \n", {}, "2:no-value"},
      {"a value too long", "[Files]\npal13 = " + longValue + "\n", {}, "2:value-too-long"},
      {"a key given twice", "[Files]\npal13 = a.act\npal13 = b.act\n", {{"a.act", A}, {"b.act", B}}, "3:repeated-key"},
      {"one file twice", "[Files]\npal13 = a.act\npal14 = a.act\n", {{"a.act", A}}, "3:same-file"},
      {"one file in two letter cases", "[Files]\npal13 = a.act\npal14 = A.act\n", {{"a.act", A}, {"A.act", A}},
       "3:same-file"},
      {"two files alike", "[Files]\npal13 = a.act\npal14 = b.act\n", {{"a.act", A}, {"b.act", A}}, "3:same-colours"},
      {"a palette all black: its slot looks empty", "[Files]\npal13 = a.act\npal14 = k.act\n",
       {{"a.act", A}, {"k.act", std::string(768, '\0')}}, "3:dark-ring-colours"},
      {"a palette of one bright colour: its slot still stands out", "[Files]\npal13 = a.act\npal14 = o.act\n",
       {{"a.act", A}, {"o.act", Repeated("\xC8\x64\x32", 256)}}, ""},
      {"a palette of the empty slot's grey", "[Files]\npal13 = a.act\npal14 = g.act\n",
       {{"a.act", A}, {"g.act", Repeated("\x21\x21\x21", 256)}}, "3:dark-ring-colours"},
      {"a byte-order mark before the header", bom + "[Files]\npal13 = a.act\n", {{"a.act", A}},
       "0:no-files-section<1:bom-header 1:bom-header 2:outside-files<1:bom-header"},
      {"a byte-order mark before a comment", bom + "; palettes\n[Files]\npal13 = a.act\n", {{"a.act", A}}, ""},
      {"UTF-16", utf16, {}, "0:utf16"},
      {"a key past the game's bytes", pastLimit, {{"a.act", A}, {"b.act", B}}, "4:past-limit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const Checked checked = Check(c.definition, c.files);
    EXPECT_EQ(checked.problems, c.problems);
    EXPECT_EQ(checked.report.code, checked.report.problems.empty() ? ExitClean : ExitProblems);
  }
}

// A value starting with two separators, beside a definition named with no
// folder in front, names another machine or a device: the plug-in does not
// open it, and the check says so even where a file answers to the name.
TEST(InspectorChecks, NameAFileThePluginDoesNotOpen) {
  EXPECT_EQ(Check("[Files]\npal13 = /@/a.act\n", {{"a.act", A}}, true).problems, "2:not-opened");
  EXPECT_EQ(Check("[Files]\npal13 = a.act\n", {{"a.act", A}}, true).problems, "");
}

// What the views print under the listing: which palettes load, the pages,
// the dark slots and the swatch colours, from the plug-in's own load.
TEST(InspectorChecks, DescribeTheRingThePluginPaints) {
  const Checked none = Check("[Files]\n", {});
  EXPECT_EQ(none.report.loaded, 0);
  EXPECT_EQ(none.report.highest, 0);
  EXPECT_EQ(none.report.swatchPalette, 0);
  EXPECT_EQ(none.report.library.pageCount, 1);

  // Palette 3 a file of another format: read all the same, as junk colours.
  std::string jasc = "JASC-PAL\r\n0100\r\n256\r\n";
  for (int i = 0; i < 256; ++i) jasc += "1 2 3\r\n";
  const Checked some = Check("[Files]\npal30 = c.act\npal3 = j.pal\npal14 = b.act\npal40 = gone.act\n",
                             {{"c.act", A}, {"b.act", B}, {"j.pal", jasc}});
  // Its colours after --fix converts it are all one near-black colour.
  EXPECT_EQ(some.problems, "3:wrong-format 3:dark-ring-colours 5:file-missing");
  EXPECT_EQ(some.report.listed, 4);
  EXPECT_EQ(some.report.loaded, 2);
  EXPECT_EQ(some.report.junk, 1);
  EXPECT_EQ(some.report.highest, 30);
  EXPECT_EQ(some.report.library.pageCount, 3);
  // Page 2 holds 13-24, page 3 25-36: every slot but 14 and 30 is dark.
  std::vector<int32_t> dark;
  for (int32_t k = 13; k <= 36; ++k) {
    if (k != 14 && k != 30) dark.push_back(k);
  }
  EXPECT_EQ(some.report.darkSlots, dark);
  // The swatches come from the first palette that loads: palette 3 here,
  // junk or not, as the plug-in takes them.
  EXPECT_EQ(some.report.swatchPalette, 3);
  const PaletteEntry* three = nullptr;
  for (const PaletteEntry& e : some.report.palettes) {
    if (e.number == 3) three = &e;
  }
  ASSERT_NE(three, nullptr);
  EXPECT_FALSE(three->loads);
  EXPECT_EQ(three->kind, PaletteFileKind::JascText);
  ASSERT_EQ(three->colours.size(), 768u);
  EXPECT_EQ(std::string(three->colours.begin(), three->colours.end()), jasc.substr(0, 768));
  for (const SwatchColour& s : some.report.swatches) {
    for (int c = 0; c < 3; ++c) EXPECT_EQ(s.rgb[c], static_cast<uint8_t>(jasc[3 * s.index + c]));
  }
  // And as every view words it.
  const std::vector<std::string> ring = RingLines(some.report);
  ASSERT_EQ(ring.size(), 6u);
  EXPECT_EQ(ring[0], "palettes loaded: 2 (14, 30)");
  EXPECT_EQ(ring[1], "files of another format the ring still offers, in junk colours: 1 (3)");
  EXPECT_EQ(ring[3], "pages: 3 (highest palette read: 30)");
  EXPECT_EQ(ring[4], "dark slots (nothing to choose there): 13, 15-29, 31-36");
  EXPECT_EQ(SheetCaption(some.report).find("char: 4 palettes listed, 2 load, 1 in junk colours; ring colours "), 0u);
  EXPECT_EQ(RingLines(none.report)[1].find("no palette file loads"), 0u);
}

// Each listed line carries what the game makes of it, in the file's order,
// whichever check found it: a files section's lines and the headers, not
// its comments nor the lines of other sections. A mistyped key names the
// line that gives the key it looks like, even one below it.
TEST(InspectorChecks, ListTheLinesInTheFilesOrder) {
  const Checked c = Check("[Files]\nname = Ocean\n; a comment\npla13 = a.act\npal13 = a.act\n[Info]\nauthor = Me\n",
                          {{"a.act", A}});
  std::vector<int32_t> lines;
  for (const ListedLine& l : c.report.listing) {
    lines.push_back(l.line);
    EXPECT_FALSE(GameReading(c.report, l).empty()) << l.line;
    if (l.fate == LineFate::TypoKey) EXPECT_EQ(5, l.firstKeyLine) << "pal13 is given below the typo";
  }
  EXPECT_EQ(lines, (std::vector<int32_t>{1, 2, 4, 5, 6}));
  ASSERT_EQ(c.report.palettes.size(), 1u);
  EXPECT_TRUE(c.report.palettes[0].loads);
  EXPECT_EQ(c.report.palettes[0].state, PaletteState::Loaded);
}

}  // namespace

namespace {

// A hint never sends the author to a key another line gives already.
TEST(InspectorChecks, HintAtAFreeKeyOnly) {
  const struct {
    const char* definition;
    const char* says;
    const char* never;
  } cases[] = {
      {"[Files]\npla19 = a.act\n", "'pla19' never read: not a key the game reads; did you mean pal19?", "given"},
      {"[Files]\npal19 = a.act\npla19 = b.act\n",
       "'pla19' never read: not a key the game reads; --fix leaves it: pal19 is given on line 2 already (give this line "
       "a free number)",
       "did you mean"},
      {"[Info]\npal19 = a.act\n[Files]\npla19 = b.act\n", "pal19 is given on line 2 already", "did you mean"},
      // A blank that splits the number: the game reads pal1 with no '='.
      {"[Files]\npal1 5 = a.act\n", "pal1 skipped: no '=' after the key; did you mean pal15? (write pal15 = file.act)",
       "write pal1 "},
      {"[Files]\npal1 x = a.act\n", "pal1 skipped: no '=' after the key (write pal1 = file.act)", "did you mean"},
      // The example is the line's own key.
      {"[Files]\npal 22 = a.act\n", "no blank inside the key (pal22, not pal 22)", "pal14"},
      {"[Files]\npal013 = a.act\n", "no leading zeros (pal13, not pal013)", "pal14"},
      {"[Files]\npal031 = a.act\n", "no leading zeros (pal31, not pal031)", "pal13"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.definition);
    const Checked checked = Check(c.definition, {{"a.act", A}, {"b.act", B}});
    std::string messages;
    for (const Problem& p : checked.report.problems) messages += ProblemMessage(p) + "\n";
    EXPECT_NE(std::string::npos, messages.find(c.says)) << messages;
    EXPECT_EQ(std::string::npos, messages.find(c.never)) << messages;
  }
}

// A file listed as a palette that is none, or one --fix cannot convert, is
// named for what it is on its line, and --fix is never promised.
TEST(InspectorChecks, NameWhatAListedFileIs) {
  const struct {
    const char* file;
    const char* says;
  } cases[] = {
      {"rose.jpg", "pal14 a JPEG image, not a palette: the game would read its first 768 bytes as colours"},
      {"readme.txt", "pal14 text, not a palette: the game would read its first 768 bytes as colours"},
      {"palettes.zip", "pal14 a ZIP archive, not a palette"},
      {"many-448.gpl", "--fix leaves it: it holds 448 colours, more than the 256 of a palette; keep the 256"},
      {"damaged-idat.png", "--fix leaves it: it is damaged: its IDAT chunk fails its check (CRC)"},
      {"jasc-fewer.pal", "it is damaged: the number on its third line (20) must be the number of colour lines after it (19)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string bytes = Fixture(c.file);
    ASSERT_FALSE(bytes.empty());
    const Checked checked = Check("[Files]\npal13 = a.act\npal14 = " + std::string(c.file) + "\n", {{"a.act", A}, {c.file, bytes}});
    ASSERT_EQ(1u, checked.report.problems.size());
    const std::string message = ProblemMessage(checked.report.problems[0]);
    EXPECT_NE(std::string::npos, message.find(c.says)) << message;
    EXPECT_EQ(std::string::npos, message.find("--fix converts")) << message;
    EXPECT_FALSE(checked.report.palettes[1].loads);
  }
  // Short notes: named once as text, and as too short for the game.
  const Checked note = Check("[Files]\npal13 = a.act\npal14 = note.txt\n", {{"a.act", A}, {"note.txt", "see the readme\r\n"}});
  ASSERT_EQ(1u, note.report.problems.size());
  EXPECT_EQ("pal14 text, not a palette, and only 16 bytes: the game skips it as too short",
            ProblemMessage(note.report.problems[0]).substr(0, 76));
}

// The check plans a character's conversions together, as --fix makes them:
// two sources of one .act, or a folder where the .act would go, are named
// before --fix, and only the first source is promised its conversion.
TEST(InspectorChecks, PromiseOnlyTheConversionsFixMakes) {
  const std::string jasc = "JASC-PAL\r\n0100\r\n1\r\n200 100 50\r\n", gimp = "GIMP Palette\n60 180 220\n";
  const auto conversions = [](const Checked& checked) {
    std::vector<const Problem*> found;
    for (const Problem& p : checked.report.problems) {
      if (p.kind == ProblemKind::WrongFormat) found.push_back(&p);
    }
    return found;
  };
  const Checked two = Check("[Files]\npal13 = a.act\npal14 = x.pal\npal15 = x.gpl\n", {{"a.act", A}, {"x.pal", jasc}, {"x.gpl", gimp}});
  const auto both = conversions(two);
  ASSERT_EQ(2u, both.size());
  EXPECT_TRUE(both[0]->fix.certain);
  EXPECT_FALSE(both[1]->fix.certain);
  EXPECT_NE(std::string::npos, ProblemMessage(*both[1]).find("--fix leaves it: x.act is made from another file already"))
      << ProblemMessage(*both[1]);
  const Checked folder = Check("[Files]\npal13 = a.act\npal14 = x.pal\n", {{"a.act", A}, {"x.pal", jasc}, {"x.act/", ""}});
  const auto one = conversions(folder);
  ASSERT_EQ(1u, one.size());
  EXPECT_NE(std::string::npos, ProblemMessage(*one[0]).find("--fix leaves it: x.act is a folder")) << ProblemMessage(*one[0]);
}

// Each threshold at its edge: a ring colour of 48 in every channel looks
// like an empty slot, one of 49 in any channel does not (every colour of
// each palette the same, so that both ring colours are that colour).
TEST(InspectorChecks, JudgeEachThresholdAtItsEdge) {
  const struct {
    const char* why;
    std::string colour;
    bool dark;
  } cases[] = {
      {"48, 48, 48: as dark as the empty slot", Repeated("\x30\x30\x30", 256), true},
      {"49 in red", Repeated("\x31\x30\x30", 256), false},
      {"49 in green", Repeated("\x30\x31\x30", 256), false},
      {"49 in blue", Repeated("\x30\x30\x31", 256), false},
      {"0, 0, 0", std::string(768, '\0'), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const Checked checked = Check("[Files]\npal13 = a.act\npal14 = d.act\n", {{"a.act", c.colour}, {"d.act", A}});
    bool dark = false;
    for (const Problem& p : checked.report.problems) dark = dark || (p.kind == ProblemKind::DarkRingColours && p.line == 2);
    EXPECT_EQ(c.dark, dark) << checked.problems;
  }
  // A value of 199 bytes is read, one of 200 skipped.
  const std::string name199 = std::string(195, 'v') + ".act", name200 = std::string(196, 'v') + ".act";
  EXPECT_EQ("", Check("[Files]\npal13 = " + name199 + "\n", {{name199, A}}).problems);
  EXPECT_EQ("2:value-too-long", Check("[Files]\npal13 = " + name200 + "\n", {{name200, A}}).problems);
  // 767 bytes are too short; 768 load; 772 with a sane count load too.
  EXPECT_EQ("2:file-too-short", Check("[Files]\npal13 = a.act\n", {{"a.act", A.substr(0, 767)}}).problems);
  EXPECT_EQ("", Check("[Files]\npal13 = a.act\n", {{"a.act", A}}).problems);
}

// The plug-in's own load is served the bytes the check reads, for the same
// names: a file the check's reads hold (here one no disk holds) is the
// file the load finds, and a definition checked is the one the load reads.
TEST(InspectorChecks, ServeThePluginsLoadFromTheChecksReads) {
  Folder folder;
  std::ofstream(folder.path + "/char.def", std::ios::binary) << "[Files]\npal13 = a.act\n";  // on the disk: another text
  std::unique_ptr<CheckContext> context(new CheckContext());
  FilesRead read;
  context->read = &read;
  const std::string text = "[Files]\npal13 = ghost.act\n";
  ReadDefinitionText(std::vector<uint8_t>(text.begin(), text.end()), &context->definition);
  char built[MaxPalettePath + 1];
  const int length = BuildDefinitionPath(folder.path.c_str(), "char.def", built);
  context->definition.base = context->definition.shownBase = std::string(built, BaseDirectoryLength(built, length));
  read.byPath[context->definition.base + "ghost.act"] = FileFacts{true, false, true, 768, std::vector<uint8_t>(A.begin(), A.end())};
  CharacterReport report;
  CheckDefinition(*context, folder.path.c_str(), "char.def", &report);
  EXPECT_EQ(1, report.library.present[12]) << "the load found ghost.act where the check's reads hold it";
  EXPECT_EQ(0, std::memcmp(context->loaded.palettes[12], A.data(), 768));
  EXPECT_TRUE(report.problems.empty()) << ProblemMessage(report.problems[0]);
}

}  // namespace
