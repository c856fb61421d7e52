// What the inspector leaves when the system says no part way: its files
// room made to fail by the test build of the inspector (a write that stops
// after some bytes, a copy or a replace that fails, a definition another
// program changes between the check and the write), each through the real
// command, against what the room's header promises: a write that fails
// leaves no file, a replace leaves the old file or the new one, a changed
// definition is left as the other program wrote it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "standin/temp_tree.h"
#include "tests/inspect/inspect_run.h"
#include "tests/inspect/witness_palettes.h"
#include "tests/support/run_program.h"

using namespace inspect_test;

namespace {

// The test build of the inspector, beside this test.
std::string Failing(const std::string& arguments) {
  char self[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string folder(self, length);
  folder = folder.substr(0, folder.find_last_of("\\/"));
  return Quoted(folder + "\\palring-inspect-failing.exe") + " " + arguments;
}

// Runs it with the failure planned in its environment.
int RunFailing(const std::string& plan, const std::string& arguments, std::string* output,
               const std::string& changedTo = "") {
  SetEnvironmentVariableA("PALRING_FILES_FAIL", plan.c_str());
  SetEnvironmentVariableA("PALRING_FILES_CHANGED_TO", changedTo.c_str());
  const int code = RunProgram(Failing(arguments), output);
  SetEnvironmentVariableA("PALRING_FILES_FAIL", nullptr);
  SetEnvironmentVariableA("PALRING_FILES_CHANGED_TO", nullptr);
  return code;
}

// The names in a folder, for "nothing else was left there".
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  const HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = found.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(find, &found));
  FindClose(find);
  return names;
}

const char Broken[] = "[Files]\r\npla13 = a.act\r\npal14 = b.pal\r\n";

TEST(InspectorFailures, AFixThatCannotFinishLeavesTheFilesAsTheyWere) {
  const struct {
    const char* what;
    const char* plan;
    const char* says;
  } cases[] = {
      {"the converted palette's write stops after 100 bytes", "write:1:100", "b.act cannot be written: "},
      {"the new definition's write stops after 5 bytes", "write:2:5", "the new definition cannot be written beside it: "},
      {"the backup's copy fails", "copy:1", "its backup cannot be written: "},
      {"the replace fails", "replace:1", "it cannot be replaced: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempTree tree;
    tree.Write("c/c.def", Broken);
    tree.Write("c/a.act", RawColours(1));
    tree.Write("c/b.pal", JascFile(2));
    std::string output;
    EXPECT_EQ(4, RunFailing(c.plan, "--fix " + Quoted(tree.Path("c")), &output)) << output;
    EXPECT_NE(std::string::npos, output.find(c.says)) << output;
    EXPECT_NE(std::string::npos, output.find("nothing written; what it would have changed:")) << output;
    EXPECT_EQ(Broken, ReadFileBytes(tree.Path("c/c.def"))) << "the definition as it was";
    EXPECT_EQ((std::vector<std::string>{"a.act", "b.pal", "c.def"}), Names(tree.Path("c")))
        << "no half file, no backup, no temporary file\n" << output;
  }
}

TEST(InspectorFailures, ADefinitionChangedBeforeTheWriteIsLeftAlone) {
  TempTree tree;
  tree.Write("c/c.def", Broken);
  tree.Write("c/a.act", RawColours(1));
  tree.Write("c/b.pal", JascFile(2));
  const std::string theirs = "[Files]\r\npal13 = a.act\r\n; edited meanwhile\r\n";
  std::string output;
  // The first write is the converted palette; once it is written another
  // program saves the definition.
  EXPECT_EQ(4, RunFailing("change:1:" + Backslashed(tree.Path("c/c.def")), "--fix " + Quoted(tree.Path("c")), &output,
                          theirs))
      << output;
  EXPECT_NE(std::string::npos, output.find("changed")) << output;
  EXPECT_EQ(theirs, ReadFileBytes(tree.Path("c/c.def")));
  EXPECT_EQ((std::vector<std::string>{"a.act", "b.pal", "c.def"}), Names(tree.Path("c"))) << output;
}

TEST(InspectorFailures, AConversionOrAPictureThatCannotBeWrittenLeavesNoFile) {
  TempTree tree;
  tree.Write("c/c.def", "[Files]\r\npal13 = a.act\r\n");
  tree.Write("c/a.act", RawColours(1));
  tree.Write("c/b.pal", JascFile(2));
  std::string output;
  EXPECT_EQ(4, RunFailing("write:1:10", "--convert " + Quoted(tree.Path("c/b.pal")) + " " + Quoted(tree.Path("out.act")),
                          &output))
      << output;
  EXPECT_FALSE(Exists(tree.Path("out.act"))) << output;
  EXPECT_NE(0, RunFailing("write:1:50", Quoted(tree.Path("c")) + " --png " + Quoted(tree.Path("pictures")), &output))
      << output;
  for (const std::string& name : Names(tree.Path("pictures"))) {
    EXPECT_GT(ReadFileBytes(tree.Path("pictures/" + name)).size(), 50u) << name << ": a half picture left\n" << output;
  }
  EXPECT_NE(std::string::npos, output.find("not")) << output;
}

}  // namespace
