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
}

