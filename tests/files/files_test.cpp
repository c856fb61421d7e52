// The tools' files room under Wine, with real files in a real folder: what a
// read gives for each kind of name, writes that never leave half a file or
// go over one that is there, a replace in one step, folders listed and made,
// and paths longer than MAX_PATH and outside the code page.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "standin/temp_tree.h"
#include "tools/files/files.h"

namespace {

std::wstring In(const TempTree& tree, const std::string& name) { return TempTree::Wide(tree.Path(name)); }

std::string Text(const FileRead& read) { return std::string(read.bytes.begin(), read.bytes.end()); }

// Each kind of name a character folder can hold, read as the tools read it.
TEST(FilesRoom, ReadWholeSaysWhatANameIs) {
  TempTree tree;
  tree.Write("a.act", std::string(768, 'x'));
  tree.Write("empty.def", "");
  tree.Write("pal/placeholder", "");
  struct Case {
    const char* what;
    std::wstring path;
    uint64_t cap;
    ReadOutcome outcome;
    uint64_t size;
    size_t bytes;
  } cases[] = {
      {"a whole file", In(tree, "a.act"), 1024, ReadOutcome::Read, 768, 768},
      {"a file longer than the cap: its start, and its own size", In(tree, "a.act"), 100, ReadOutcome::Read, 768, 100},
      {"an empty file", In(tree, "empty.def"), 1024, ReadOutcome::Read, 0, 0},
      {"nothing of that name", In(tree, "gone.act"), 1024, ReadOutcome::Missing, 0, 0},
      {"a folder", In(tree, "pal"), 1024, ReadOutcome::Folder, 0, 0},
      // A device would make a read wait for ever; the plug-in's own reader
      // refuses it the same way.
      {"a device", L"NUL", 1024, ReadOutcome::Device, 0, 0},
  };
  for (const Case& c : cases) {
    const FileRead read = ReadWhole(c.path, c.cap);
    EXPECT_EQ(c.outcome, read.outcome) << c.what;
    EXPECT_EQ(c.size, read.size) << c.what;
    EXPECT_EQ(c.bytes, read.bytes.size()) << c.what;
    EXPECT_EQ(c.outcome == ReadOutcome::Read && c.bytes == c.size, read.Whole()) << c.what;
  }
}

// A new file never goes over one that is there; a whole write does, and a
// replace puts the new file in the old one's place in one step.
TEST(FilesRoom, WritesNeverLeaveHalfAFile) {
  TempTree tree;
  const std::wstring definition = In(tree, "hero.def"), fixed = In(tree, "hero.def.tmp"), backup = In(tree, "hero.def.bak");
  ASSERT_TRUE(WriteNew(definition, "old", 3, false));
  EXPECT_FALSE(WriteNew(definition, "new", 3, true)) << "a new file over one that is there";
  EXPECT_EQ("old", Text(ReadWhole(definition, 64)));
  ASSERT_TRUE(WriteNew(fixed, "new", 3, true));
  ASSERT_TRUE(CopyToNew(definition, backup));
  EXPECT_FALSE(CopyToNew(fixed, backup)) << "a copy over a backup that is there";
  ASSERT_TRUE(ReplaceInOneStep(fixed, definition));
  EXPECT_EQ("new", Text(ReadWhole(definition, 64)));
  EXPECT_EQ("old", Text(ReadWhole(backup, 64)));
  EXPECT_FALSE(Exists(fixed)) << "the replacement is moved, not copied";
  ASSERT_TRUE(WriteWhole(backup, "again", 5));
  EXPECT_EQ("again", Text(ReadWhole(backup, 64)));
  EXPECT_TRUE(RemoveFile(backup));
  EXPECT_FALSE(Exists(backup));
  // Into a folder that is not there nothing is written, and no file is left.
  EXPECT_FALSE(WriteWhole(In(tree, "no/such/folder/x.png"), "png", 3));
  EXPECT_FALSE(Exists(In(tree, "no")));
}

// Folders made however deep, listed without "." and "..", by names of any
// script and of any length.
TEST(FilesRoom, FoldersAndNamesOfAnyLength) {
  TempTree tree;
  const std::string cyrillic = "\xD0\x98\xD0\xB3\xD1\x80\xD1\x8B";  // Игры
  std::string deep = cyrillic;
  while (deep.size() < 400) deep += "/a-folder-of-the-roster";
  const std::wstring folder = In(tree, deep);
  ASSERT_TRUE(MakeFolders(folder));
  EXPECT_TRUE(IsFolder(folder));
  const std::wstring file = folder + L"\\" + Wide(cyrillic) + L".def";
  ASSERT_TRUE(WriteWhole(file, "[Files]\n", 8));
  EXPECT_TRUE(IsFile(file));
  // Made absolute however long it is, from a folder entered by a relative name.
  const std::wstring saved = CurrentFolder();
  ASSERT_TRUE(EnterFolder(In(tree, "")));
  const std::wstring full = FullPath(Wide(deep) + L"\\" + Wide(cyrillic) + L".def");
  EXPECT_TRUE(EnterFolder(saved));
  EXPECT_GT(full.size(), size_t{MAX_PATH});
  EXPECT_EQ(OneSeparator(Utf8(file)), OneSeparator(Utf8(full))) << "the full path of a relative name";
  EXPECT_EQ("[Files]\n", Text(ReadWhole(full, 64)));
  ASSERT_TRUE(WriteWhole(folder + L"\\second.act", "x", 1));
  ASSERT_TRUE(MakeFolders(folder + L"\\pal"));
  std::vector<std::string> names;
  for (const FolderEntry& entry : ListFolder(folder)) names.push_back(Utf8(entry.name) + (entry.folder ? "/" : ""));
  std::sort(names.begin(), names.end());
  EXPECT_EQ((std::vector<std::string>{"pal/", "second.act", cyrillic + ".def"}), names);
  EXPECT_TRUE(ListFolder(In(tree, "not-there")).empty());
  EXPECT_FALSE(ProgramPath().empty());
  EXPECT_FALSE(TemporaryFolder().empty());
}

// The parts of a path, with either separator.
TEST(FilesRoom, PathParts) {
  struct Case {
    std::wstring path, last, folder, prefix;
  } cases[] = {
      {L"chars\\ocean\\ocean.def", L"ocean.def", L"chars\\ocean", L"chars\\ocean\\"},
      {L"chars/ocean/ocean.def", L"ocean.def", L"chars/ocean", L"chars/ocean/"},
      {L"ocean.def", L"ocean.def", L"", L""},
      {L"C:\\ocean.def", L"ocean.def", L"C:", L"C:\\"},
      {L"chars\\", L"", L"chars", L"chars\\"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.last, LastComponent(c.path)) << Utf8(c.path);
    EXPECT_EQ(c.folder, FolderPart(c.path)) << Utf8(c.path);
    EXPECT_EQ(c.prefix, FolderPrefix(c.path)) << Utf8(c.path);
  }
  EXPECT_EQ("chars\\ocean\\ocean.def", OneSeparator("chars/ocean\\ocean.def"));
}

}  // namespace
