// --fix's mends over definitions of any bytes, in a folder of a few palette
// files: each plan must leave every line it names no change for byte for
// byte, add only the headers it says it adds, and a second run over its
// result (with the files it would write written) must change nothing.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tools/inspect/mend.h"

namespace {

constexpr size_t MaxText = 8192;

std::string Folder() {
  static std::string folder;
  if (!folder.empty()) return folder;
  char name[] = "/tmp/palring-fuzz-mend-XXXXXX";
  folder = mkdtemp(name) ? name : "/tmp";
  std::string raw(768, '\0');
  for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<char>(i * 5);
  std::ofstream(folder + "/a.act", std::ios::binary) << raw;
  std::ofstream(folder + "/p.pal", std::ios::binary) << "JASC-PAL\r\n0100\r\n2\r\n1 2 3\r\n4 5 6\r\n";
  std::ofstream(folder + "/g.gpl", std::ios::binary) << "GIMP Palette\n#\n10 20 30\tx\n";
  return folder;
}

// The lines of a text with their ends, as the game splits them: CR LF, LF
// or a lone CR ends a line; what follows the last end (perhaps nothing) is
// a line too, so that an emptied line still counts.
std::vector<std::string> Lines(const std::vector<uint8_t>& text) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    line += static_cast<char>(text[i]);
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) {
      lines.push_back(line);
      line.clear();
    }
  }
  lines.push_back(line);
  return lines;
}

[[noreturn]] void Fail(const char* what, int line = 0) {
  std::fprintf(stderr, "fuzz_mend: %s (line %d)\n", what, line);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > MaxText) return -1;
  const std::string folder = Folder() + "/";
  MendInput input{std::vector<uint8_t>(data, data + size), folder, folder};
  const MendPlan plan = PlanMends(input);
  if (plan.before != input.text) Fail("the plan's before is not the text");
  if (plan.Changes() != !plan.changes.empty()) Fail("bytes changed without a change named, or the other way");
  bool recoded = false;
  std::set<int32_t> changed;
  int32_t added = 0;
  for (const MendChange& c : plan.changes) {
    recoded = recoded || c.kind == MendKind::Utf16ToCodePage || c.kind == MendKind::Utf8ToCodePage;
    if (c.kind == MendKind::FilesHeaderAdded) ++added;
    else changed.insert(c.line);
  }
  // Every line no change names is as it was, in order, with its end.
  if (!recoded) {
    const std::vector<std::string> before = Lines(plan.before), after = Lines(plan.after);
    std::set<int32_t> inserted;
    for (const MendChange& c : plan.changes) {
      if (c.kind == MendKind::FilesHeaderAdded) inserted.insert(c.line);
    }
    if (after.size() != before.size() + static_cast<size_t>(added)) Fail("lines added that no change names");
    size_t b = 0;
    for (size_t a = 0; a < after.size(); ++a) {
      const int32_t line = static_cast<int32_t>(a + 1);
      if (inserted.count(line)) {
        if (after[a].compare(0, 7, "[Files]") != 0) Fail("an added line is not [Files]", line);
        continue;
      }
      if (!changed.count(line) && after[a] != before[b]) Fail("a line no change names is not as it was", line);
      ++b;
    }
  }
  // A second run changes nothing.
  std::vector<std::string> written;
  for (const MendFile& f : plan.files) {
    if (f.exists) continue;
    std::ofstream(f.path, std::ios::binary) << std::string(f.bytes.begin(), f.bytes.end());
    written.push_back(f.path);
  }
  const MendPlan again = PlanMends(MendInput{plan.after, folder, folder});
  for (const std::string& w : written) unlink(w.c_str());
  if (again.Changes()) Fail("a second run changed the mended text");
  return 0;
}
