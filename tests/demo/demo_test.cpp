// The demo, run as a person runs it.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/overlay/canvas.h"
#include "standin/temp_tree.h"
#include "tests/support/run_program.h"

namespace {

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
  // Each step's caption is in the sheet itself, in the band under its
  // picture (light grey letters; the session's pictures end above it).
  const int thumbWidth = 320, captionTop = 8 + 24 + 240, captionBottom = captionTop + 46;
  int lettering = 0;
  for (int y = captionTop; y < captionBottom && y < sheet.height; ++y) {
    for (int x = 8; x < 8 + thumbWidth && x < sheet.width; ++x) lettering += sheet.At(x, y) == 0xE71C ? 1 : 0;
  }
  EXPECT_GT(lettering, 150) << "step 1's caption, drawn under its picture";
  EXPECT_NE(std::string::npos, output.find("screenshots: ")) << output;
  EXPECT_EQ(std::string::npos, LineWith(output, "screenshots: ").find('/')) << "one kind of separator";

  // A folder that cannot be made: the session says which and why, and fails.
  tree.Write("taken", "a file where the pictures' folder would go");
  EXPECT_EQ(1, RunProgram(Program("palring-demo.exe") + " --out " + Quoted(tree.Path("taken/shots")), &output)) << output;
  const std::string refused = LineWith(output, "!! the screenshots could not all be written: cannot make the folder ");
  EXPECT_NE("", refused) << output;
  EXPECT_NE(std::string::npos, refused.find("\\taken\\shots: ")) << refused;
  EXPECT_EQ(std::string::npos, refused.find('/')) << refused;
  EXPECT_EQ("", LineWith(output, "screenshots: ")) << "no folder named as written";
}


// Played without a window, the plug-in runs on the session's clock, 16 ms a
// frame: frames that each take longer than its idle limit (a machine far
// too busy) play exactly as quick ones.
TEST(Demo, HeadlessPlayNeverDependsOnTheMachinesSpeed) {
  TempTree tree;
  std::string quick, slow;
  const std::string presses = " --press \"1:a 1:right 1:pageforward\" --out ";
  ASSERT_EQ(0, RunProgram(Program("palring-demo.exe") + presses + Quoted(tree.Path("quick")), &quick)) << quick;
  ASSERT_EQ(0, RunProgram(Program("palring-demo.exe") + " --slow-frames 720" + presses + Quoted(tree.Path("slow")), &slow))
      << slow;
  EXPECT_EQ(std::string::npos, slow.find("clock cannot be set")) << slow;
  Canvas a(1, 1), b(1, 1);
  ASSERT_TRUE(ReadPng(tree.Path("quick/pressed.png"), &a));
  ASSERT_TRUE(ReadPng(tree.Path("slow/pressed.png"), &b));
  EXPECT_GT(a.Count(0xF800), 100) << "player 1's ring is open after the presses";
  EXPECT_TRUE(a.pixels == b.pixels) << "the slow frames played otherwise";
}
