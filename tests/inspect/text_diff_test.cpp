// The dry run's diffs against the system's own `diff -u` as the witness:
// the same hunks for each pair of texts.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tools/inspect/text_diff.h"

namespace {

// Returns the hunks diff -u prints for the two texts, or an empty string when they are equal. tail
// drops the two header lines, which hold temporary paths and times. The shell removes the folder
// after the pipeline, so nothing is left once the output is read to its end.
std::string SystemDiff(const std::string& a, const std::string& b) {
  char folder[] = "/tmp/palring-diff-XXXXXX";
  // Matches no hunk text and is not empty, so the comparison fails visibly.
  if (!mkdtemp(folder)) return "no folder";
  const std::string pa = std::string(folder) + "/a", pb = std::string(folder) + "/b";
  // Each stream is a temporary that closes at the end of its statement, so both files are complete
  // before diff starts.
  std::ofstream(pa, std::ios::binary) << a;
  std::ofstream(pb, std::ios::binary) << b;
  FILE* p = popen(("diff -u " + pa + " " + pb + " | tail -n +3; rm -r " + folder).c_str(), "r");
  std::string out;
  char buffer[4096];
  for (size_t n; p && (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
  if (p) pclose(p);
  return out;
}

TEST(TextDiff, HunksAreThoseOfDiffU) {
  std::string many;
  for (int i = 1; i <= 40; ++i) many += "line " + std::to_string(i) + "\n";
  std::string manyChanged = many;
  manyChanged.replace(manyChanged.find("line 3\n"), 7, "line three\n");
  manyChanged.replace(manyChanged.find("line 30\n"), 8, "");
  manyChanged += "line 41\n";
  const struct {
    const char* why;
    std::string a, b;
  } cases[] = {
      {"the same", "a\nb\n", "a\nb\n"},
      {"one line changed", "[ Files ]\npal13 = a.act\n", "[Files]\npal13 = a.act\n"},
      {"a line added at the top", "pal13 = a\npal14 = b\n", "[Files]\npal13 = a\npal14 = b\n"},
      {"a line added in the middle", "a\nb\nc\nd\ne\nf\ng\nh\n", "a\nb\nc\nd\nX\ne\nf\ng\nh\n"},
      {"lines added at the end", "a\nb\n", "a\nb\nc\nd\n"},
      {"from nothing", "", "[Files]\npal13 = a\n"},
      {"two hunks and one merged", many, manyChanged},
      {"interleaved", "a\nb\nc\nd\n", "b\nX\nd\nY\n"},
  };
  // Two changes with 5, 6, 7 and 8 lines between them: diff -u joins the
  // hunks while what lies between fits in the two contexts.
  std::vector<std::pair<std::string, std::string>> apart;
  // With three context lines on each side, gaps of 5 and 6 give one hunk, while 7 and 8 give two.
  for (int between = 5; between <= 8; ++between) {
    std::string a = "[ Files ]\n", b = "[Files]\n";
    for (int k = 0; k < between; ++k) a += ";" + std::to_string(k) + "\n", b += ";" + std::to_string(k) + "\n";
    a += "pla14 = b.act\n;x\n;y\n;z\n;w\n";
    b += "pal14 = b.act\n;x\n;y\n;z\n;w\n";
    apart.emplace_back(a, b);
  }
  for (const auto& c : apart) {
    SCOPED_TRACE(c.first);
    const std::string mine = UnifiedDiff(c.first, c.second, "a", "b");
    EXPECT_EQ(mine.substr(mine.find("@@")), SystemDiff(c.first, c.second));
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string mine = UnifiedDiff(c.a, c.b, "a", "b");
    // Equal texts give an empty diff without "@@"; substr would then throw on npos.
    const std::string body = mine.empty() ? "" : mine.substr(mine.find("@@"));
    EXPECT_EQ(body, SystemDiff(c.a, c.b));
  }
  // Checks the labels, which the comparisons above cut off, and that carriage returns are left out
  // of the output. diff -u would keep them, so the expected text is spelled out here.
  EXPECT_EQ(UnifiedDiff("x\r\n", "y\r\n", "before", "after"), "--- before\n+++ after\n@@ -1 +1 @@\n-x\n+y\n");
}

}  // namespace
