// The shortest edit between the two lists of lines (Myers' greedy walk over
// the diagonals), then hunks of it with their context.
#include "tools/inspect/text_diff.h"

#include "bytes/bytes.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr int Context = 3;

// The lines as the game splits them (ByteCursor::Line: CR LF, LF or a lone
// CR ends a line), so that the diff's line numbers are the checks'.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  ByteCursor cursor(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  for (ByteCursor line; cursor.Line(&line);) lines.emplace_back(reinterpret_cast<const char*>(line.bytes), line.size);
  return lines;
}

// Each line of the edit: ' ' kept, '-' only in a, '+' only in b, with its
// index in a or b.
struct Step {
  char op;
  int beforeLine, afterLine;
};

std::vector<Step> ShortestEdit(const std::vector<std::string>& before, const std::vector<std::string>& after) {
  const int beforeCount = static_cast<int>(before.size()), afterCount = static_cast<int>(after.size()),
            max = beforeCount + afterCount, offset = max + 1;
  std::vector<int> reach(static_cast<size_t>(2 * max + 3), 0);
  std::vector<std::vector<int>> trace;
  for (int d = 0; d <= max; ++d) {
    trace.push_back(reach);
    bool done = false;
    for (int k = -d; k <= d; k += 2) {
      int x = k == -d || (k != d && reach[offset + k - 1] < reach[offset + k + 1]) ? reach[offset + k + 1]
                                                                                   : reach[offset + k - 1] + 1;
      int y = x - k;
      while (x < beforeCount && y < afterCount && before[x] == after[y]) ++x, ++y;
      reach[offset + k] = x;
      if (x >= beforeCount && y >= afterCount) {
        done = true;
        break;
      }
    }
    if (done) break;
  }
  // Back from the end along the recorded diagonals.
  std::vector<Step> steps;
  int x = beforeCount, y = afterCount;
  for (int d = static_cast<int>(trace.size()) - 1; d >= 0; --d) {
    const std::vector<int>& reached = trace[static_cast<size_t>(d)];
    const int diagonal = x - y;
    const int previous =
        diagonal == -d || (diagonal != d && reached[offset + diagonal - 1] < reached[offset + diagonal + 1])
            ? diagonal + 1
            : diagonal - 1;
    const int px = d == 0 ? 0 : reached[offset + previous], py = px - previous;
    while (x > px && y > py) steps.push_back(Step{' ', --x, --y});
    if (d == 0) break;
    if (x == px) steps.push_back(Step{'+', x, --y});
    else steps.push_back(Step{'-', --x, y});
  }
  while (x > 0 && y > 0) steps.push_back(Step{' ', --x, --y});
  std::reverse(steps.begin(), steps.end());
  return steps;
}

}  // namespace

std::string UnifiedDiff(const std::string& before, const std::string& after, const std::string& beforeName,
                        const std::string& afterName) {
  const std::vector<std::string> beforeLines = Lines(before), afterLines = Lines(after);
  const std::vector<Step> steps = ShortestEdit(beforeLines, afterLines);
  std::string out;
  const int count = static_cast<int>(steps.size());
  for (int i = 0; i < count;) {
    if (steps[static_cast<size_t>(i)].op == ' ') {
      ++i;
      continue;
    }
    // A hunk: from Context lines before this change to Context lines after
    // the last change that lies within 2 * Context of the one before.
    int from = std::max(0, i - Context), end = i;
    for (int j = i; j < count; ++j) {
      if (steps[static_cast<size_t>(j)].op != ' ') end = j;
      else if (j - end > 2 * Context) break;
    }
    const int to = std::min(count, end + Context + 1);
    int aStart = 0, bStart = 0, aCount = 0, bCount = 0;
    bool first = true;
    std::string body;
    for (int j = from; j < to; ++j) {
      const Step& step = steps[static_cast<size_t>(j)];
      if (first) {
        aStart = step.beforeLine + 1;
        bStart = step.afterLine + 1;
        first = false;
      }
      aCount += step.op != '+' ? 1 : 0;
      bCount += step.op != '-' ? 1 : 0;
      body += step.op;
      body += step.op == '+' ? afterLines[static_cast<size_t>(step.afterLine)]
                             : beforeLines[static_cast<size_t>(step.beforeLine)];
      body += '\n';
    }
    if (aCount == 0) aStart -= 1;  // diff -u names the line before an empty range
    if (bCount == 0) bStart -= 1;
    out += "@@ -" + std::to_string(aStart) + (aCount == 1 ? "" : "," + std::to_string(aCount)) + " +" +
           std::to_string(bStart) + (bCount == 1 ? "" : "," + std::to_string(bCount)) + " @@\n" + body;
    i = to;
  }
  if (out.empty()) return out;
  return "--- " + beforeName + "\n+++ " + afterName + "\n" + out;
}
