// palring-inspect --convert over files that other programs wrote
// (tests/palette_formats/files, made by make_fixtures.sh).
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

// Runs the inspector's --convert once for each row of a table and holds it to three things: the
// exit code, a phrase in its output, and the bytes on disk. A converted file must equal a stored
// raw palette byte for byte, and a refused one must leave no output file. After the table, one
// output path that already exists is tried without and then with --force, so those steps depend on
// their order. An unknown option comes last.
TEST(Inspector, ConvertsPaletteAndImageFiles) {
  TempTree tree;
  const std::string from = Source + "/tests/palette_formats/files/";
  // A row looks for one phrase only, so an input whose code and wording both matter has two rows
  // and is converted twice.
  struct Case {
    const char* input;
    const char* expected;  // the raw palette it becomes; null: refused
    // The exit code: 0 when written, 1 when the input's content is refused, 3 when the input is
    // missing.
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
      {"truecolour.png", nullptr, 1,
       "not converted (wrong-format): " /* the check's code */},
      {"truecolour.png", nullptr, 1, "a PNG image: it has no colour table to take (true colour); save it as an 8-bit "
                                     "indexed image first" /* and the check's words */},
      {"short.txt", nullptr, 1, "not converted (not-a-palette): "},
      {"short.txt", nullptr, 1, "short.txt is text, not a palette (5 bytes); nothing written"},
      {"short.bin", nullptr, 1, "not converted (file-too-short): "},
      {"short.bin", nullptr, 1, "5 bytes of no known kind"},
      {"jasc-more.pal", nullptr, 1,
       "is a text palette (JASC-PAL): it is damaged: the number on its third line (20) must be the number of colour "
       "lines after it (21)"},
      // Nothing unknown passes as colours: named, and nothing written.
      {"rose.jpg", nullptr, 1, "not converted (not-a-palette): "},
      {"rose.jpg", nullptr, 1, "rose.jpg is a JPEG image, not a palette (894 bytes); nothing written"},
      {"many-448.gpl", nullptr, 1,
       "is a text palette (GIMP Palette): it holds 448 colours, more than the 256 of a palette; keep the 256"},
      {"damaged-idat.png", nullptr, 1, "is a PNG image: it is damaged: its IDAT chunk fails its check (CRC)"},
      {"nothing-here.pal", nullptr, 3, "not converted (file-missing): no such file: "},
  };
  // Both short files hold 5 bytes, the size their messages quote. Only the content differs, and
  // with it the refusal: letters give not-a-palette, control bytes give file-too-short.
  tree.Write("short.txt", "hello");
  tree.Write("short.bin", std::string("\x01\x02\x03\x04\x05", 5));
  int n = 0;
  for (const Case& c : cases) {
    // A fresh name for each row (out0.act, out1.act, ...): an output left by an earlier row would
    // be refused as already existing, and would spoil the check that a refusal writes nothing.
    const std::string out = tree.Path("out" + std::to_string(n++) + ".act");
    std::string output;
    // Inputs whose first six characters are "short." were written to the temporary tree above; the
    // others are read from the fixtures folder.
    const std::string in = std::string(c.input).compare(0, 6, "short.") == 0 ? tree.Path(c.input) : from + c.input;
    EXPECT_EQ(c.code, RunProgram(Inspect("--convert " + Quoted(in) + " " + Quoted(out)), &output))
        << c.input << "\n" << output;
    EXPECT_NE(std::string::npos, output.find(c.says)) << c.input << "\n" << output;
    // The row must end here, since a null expected cannot be appended to the path below.
    if (c.expected == nullptr) {
      EXPECT_FALSE(Exists(out)) << c.input;
      continue;
    }
    const std::string bytes = ReadFileBytes(out), want = ReadFileBytes(from + c.expected);
    // 256 colours of 3 bytes make 768. Checking the stored palette first keeps two empty reads
    // from passing as equal; a wrong size ends the whole test, not just this row.
    ASSERT_EQ(768u, want.size());
    // Compared as a bool so that a mismatch does not print the raw bytes.
    EXPECT_TRUE(bytes == want) << c.input;
  }
  std::string output;
  // Four bytes that are no palette, so any write to the file would show.
  tree.Write("kept.act", "mine");
  EXPECT_EQ(2, RunProgram(Inspect("--convert " + Quoted(from + "riff.pal") + " " + Quoted(tree.Path("kept.act"))),
                          &output));
  EXPECT_NE(std::string::npos, output.find("already exists; nothing written (add --force")) << output;
  EXPECT_EQ("mine", ReadFileBytes(tree.Path("kept.act")));
  EXPECT_EQ(0, RunProgram(Inspect("--convert " + Quoted(from + "riff.pal") + " " + Quoted(tree.Path("kept.act")) +
                                  " --force"),
                          &output))
      << output;
  // The same result as the riff.pal row: --force replaces all of the old content.
  EXPECT_EQ(ReadFileBytes(from + "first20.act"), ReadFileBytes(tree.Path("kept.act")));
  EXPECT_EQ(2, RunProgram(Inspect("--bogus x.def"), &output));
  EXPECT_NE(std::string::npos, output.find("palring-inspect: unknown option --bogus")) << output;
}


// Two slots a player could not tell apart are marked on both, with the
// other's number, in every picture, with a legend line; no legend runs off
// its picture; a ring that shows colour 0 says why.
