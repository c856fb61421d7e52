// Loading palette libraries from real folders and files under Wine.
#include <windows.h>

#include <cstring>
#include <string>

#include "palettes/palettes.h"
#include "picker/picker.h"
#include "standin/temp_tree.h"
#include "tests/support/host_test.h"
#include "tests/support/layers.h"

using namespace testhost;

namespace {
// A palette whose colour i is (i, 255 - i, 7i mod 256), varied by `tint`.
std::string Palette(int tint, size_t size = PaletteBytes) {
  // The bytes depend on position and tint, not on size, so a shorter or longer file starts with
  // the same data: the first 768 bytes of Palette(2, 800) equal Palette(2). The swatch test below
  // compares against that.
  std::string p(size, '\0');
  for (size_t i = 0; i < size; ++i) {
    size_t c = i / 3;
    int channel = static_cast<int>(i % 3);
    int value = channel == 0 ? static_cast<int>(c) : channel == 1 ? 255 - static_cast<int>(c) : static_cast<int>(c * 7);
    // The mask keeps the low byte, so sums past 255 wrap. Colour 40 with tint 2 is (42, 217, 26):
    // its third channel is 280 + 2 = 282, less 256.
    p[i] = static_cast<char>((value + tint) & 255);
  }
  return p;
}

std::string BlackPalette() { return std::string(PaletteBytes, '\0'); }

// Expects a palette of 768 bytes and an index from 0 to 255; index 255 writes bytes 765 to 767,
// the last three.
void SetColour(std::string& palette, int index, uint8_t r, uint8_t g, uint8_t b) {
  palette[3 * index] = static_cast<char>(r);
  palette[3 * index + 1] = static_cast<char>(g);
  palette[3 * index + 2] = static_cast<char>(b);
}

// Adds up the flags, which equals the number of palettes while each flag is 0 or 1. The flags are
// unsigned, so a sum of 0 proves that none is set.
int PresentCount(const PaletteLibrary& s) {
  int n = 0;
  for (uint8_t p : s.present) n += p;
  return n;
}
}  // namespace

// Gives each test its own folder tree and a library that already holds stale values. A test writes
// definition and palette files into the tree, loads them and compares the library with what the
// files should give; the stale values show whether a load really reset its results.
class LibraryTest : public HostTest {
 protected:
  TempTree tree;
  PaletteLibrary library{};

  // Some tests call this again between loads to bring the marks back. Files already written stay,
  // because the tree is not touched here.
  void SetUp() override {
    HostTest::SetUp();
    MarkState();
  }
  // Values a load must overwrite or, for swatches, leave alone.
  void MarkState() {
    // Each mark differs from the result of an empty load, so a load that returns without resetting
    // anything is noticed. Flag 40, for palette 41, has to be cleared, the page count has to drop
    // from 5 to 1 and the valid flag from 1 to 0.
    for (auto& pair : library.swatches) pair[0] = pair[1] = 0xDEAD;
    library.pageCount = 5;
    library.swatchesValid = 1;
    library.present[40] = 1;
  }
  // Needs MarkState to have run since the last successful load, because that load replaces the
  // 0xDEAD swatches that are looked for here.
  void ExpectEmptyLoad(const char* why) {
    EXPECT_EQ(0, PresentCount(library)) << why;
    EXPECT_EQ(1, library.pageCount) << why;
    EXPECT_EQ(0, library.swatchesValid) << why;
    EXPECT_EQ(0xDEADu, library.swatches[0][0]) << why << ": swatches untouched";
  }
};

// Mixes four usable files with four unusable ones. Palette n is stored at index n - 1, so palettes
// 1, 4, 13 and 25 are expected at 0, 3, 12 and 24. With twelve palettes to a page, palette 25
// gives (25 - 1) / 12 + 1 = 3 pages.
TEST_F(LibraryTest, PresentPalettesSizesAndPages) {
  tree.Write("ch/ch.def",
             "[Files]\n"
             "pal1 = p1.act\npal2 = empty.act\npal3 = short.act\npal4 = long.act\n"
             "pal5 = folder\npal6 = missing.act\npal13 = pals\\thirteen.act\npal25 = pals/x.act\n");
  tree.Write("ch/p1.act", Palette(0));
  tree.Write("ch/empty.act", "");
  // One byte under a whole palette is as good as no file, while the 800 bytes of the next file are
  // enough and their last 32 are ignored.
  tree.Write("ch/short.act", Palette(1, 767));
  tree.Write("ch/long.act", Palette(2, 800));
  tree.Folder("ch/folder");
  tree.Write("ch/pals/thirteen.act", Palette(3));
  tree.Write("ch/pals/x.act", Palette(4));

  LoadPaletteFiles(Layers.scratch, library, tree.Path("ch").c_str(), "ch.def");
  for (int k = 0; k < MaxPalettes; ++k) {
    bool expected = k == 0 || k == 3 || k == 12 || k == 24;
    EXPECT_EQ(expected ? 1 : 0, library.present[k]) << "palette " << k + 1;
  }
  EXPECT_EQ(3, library.pageCount) << "highest present is 25";
  EXPECT_EQ(1, library.swatchesValid);
  // Once one palette is present the swatches are filled in for the absent ones too, both entries
  // of each pair, up to palette 96 at index 95.
  EXPECT_EQ(AbsentSwatch, library.swatches[1][0]) << "0 bytes";
  EXPECT_EQ(AbsentSwatch, library.swatches[2][1]) << "767 bytes";
  EXPECT_EQ(AbsentSwatch, library.swatches[4][0]) << "a folder";
  EXPECT_EQ(AbsentSwatch, library.swatches[5][0]) << "missing";
  EXPECT_EQ(AbsentSwatch, library.swatches[95][1]);

  // Indices chosen on palette 1 serve all: check palette 4 (800 bytes, first 768 read).
  int32_t c0, c1;
  std::string p1 = Palette(0), p4 = Palette(2);
  // Runs the chooser on palette 1, the lowest present one, to learn which two colours the load
  // must have taken from palette 4.
  ChooseSwatchIndices(reinterpret_cast<const uint8_t*>(p1.data()), &c0, &c1);
  auto rgb = [](const std::string& p, int c) {
    // The casts matter where char is signed: a byte such as 0xFF would otherwise be read as -1.
    return Rgb565(static_cast<uint8_t>(p[3 * c]), static_cast<uint8_t>(p[3 * c + 1]), static_cast<uint8_t>(p[3 * c + 2]));
  };
  EXPECT_EQ(rgb(p4, c0), library.swatches[3][0]);
  EXPECT_EQ(rgb(p4, c1), library.swatches[3][1]);
}

// The directory is cut to 200 bytes and the file name to 90. A separator is added only when a
// directory is given that ends in neither kind. 250 d's and "f" become 200 d's, "/" and "f", 202
// bytes in all. In the last row the directory already ends in "/" at byte 200, so the path is 200
// + 90 = 290 bytes.
TEST_F(LibraryTest, PathRules) {
  struct Case {
    std::string directory, fileName, path, base;
  } cases[] = {
      {"data/one", "one.txt", "data/one/one.txt", "data/one/"},
      {"data\\one\\", "one.txt", "data\\one\\one.txt", "data\\one\\"},
      {"data/one/", "one.txt", "data/one/one.txt", "data/one/"},
      {"", "one.txt", "one.txt", ""},
      {"data/one", "sub/one.txt", "data/one/sub/one.txt", "data/one/sub/"},
      {"data/one", "sub\\one.txt", "data/one/sub\\one.txt", "data/one/sub\\"},
      {std::string(250, 'd'), "f", std::string(200, 'd') + "/f", std::string(200, 'd') + "/"},
      {"d", std::string(100, 'f'), "d/" + std::string(90, 'f'), "d/"},
      {std::string(199, 'd') + "/", std::string(89, 'f') + "/", std::string(199, 'd') + "/" + std::string(89, 'f') + "/",
       std::string(199, 'd') + "/" + std::string(89, 'f') + "/"},
  };
  for (const Case& c : cases) {
    char path[MaxDefinitionPath + 1];
    int length = BuildDefinitionPath(c.directory.c_str(), c.fileName.c_str(), path);
    EXPECT_EQ(c.path, std::string(path)) << c.directory << " + " << c.fileName;
    EXPECT_EQ(static_cast<int>(c.path.size()), length);
    // The base runs up to and including the last separator of either kind, wherever it came from:
    // "data/one" with "sub/one.txt" gives "data/one/sub/". Without a separator its length is 0 and
    // the base is empty.
    EXPECT_EQ(c.base, std::string(path, BaseDirectoryLength(path, length)));
  }
}

// The base is data/one/sub/, taken from the joined path and not from the directory argument alone.
// So "../up.act" leads to data/one/up.act, one level above the definition file.
TEST_F(LibraryTest, ValuesAreRelativeToTheDefinitionFilesFolder) {
  tree.Write("data/one/sub/one.def", "[files]\npal1 = pals/blue.act\npal2 = ../up.act\npal3 = /abs.act\n");
  tree.Write("data/one/sub/pals/blue.act", Palette(0));
  tree.Write("data/one/up.act", Palette(1));
  tree.Write("data/one/sub/abs.act", Palette(2));  // "/abs.act" behind the base is sub//abs.act
  LoadPaletteFiles(Layers.scratch, library, tree.Path("data/one").c_str(), "sub/one.def");
  EXPECT_EQ(1, library.present[0]) << "pals/blue.act under the definition's folder";
  EXPECT_EQ(1, library.present[1]) << "../ is opened as written, relative to that folder";
  EXPECT_EQ(1, library.present[2]) << "an absolute-looking value stays relative";
}

TEST_F(LibraryTest, EmptyDirectoryUsesTheCurrentDirectory) {
  tree.Write("one.def", "[files]\npal2 = two.act\n");
  tree.Write("two.act", Palette(0));
  // Declared in the test body, so the old directory is restored before the fixture's tree is
  // deleted; the system does not remove a folder that is still a process's current directory.
  CurrentDirectory cwd(tree.Path(""));
  LoadPaletteFiles(Layers.scratch, library, "", "one.def");
  EXPECT_EQ(1, library.present[1]);
  EXPECT_EQ(1, library.pageCount);
}

// ANSI paths stop at MAX_PATH (259 characters) in the system's file calls, so
// the caps are tried one at a time, and the longest combination only has to
// fail quietly.
TEST_F(LibraryTest, LongestDirectoryAndFileName) {
  CurrentDirectory cwd(tree.Path(""));
  std::string directory(200, 'd');
  tree.Write(directory + "/short.def", "[files]\npal1 = p.act\n");
  tree.Write(directory + "/p.act", Palette(0));
  LoadPaletteFiles(Layers.scratch, library, directory.c_str(), "short.def");
  EXPECT_EQ(1, library.present[0]) << "a 200-byte directory";
  // A load that finds nothing clears the flags, so the 1 expected below comes from this load and
  // is not left over from the one before.
  LoadPaletteFiles(Layers.scratch, library, (directory + "/and more").c_str(), "short.def");
  EXPECT_EQ(1, library.present[0]) << "a longer one is cut to its first 200 bytes";

  // 86 + 4 = 90 bytes, exactly the cap, so the three characters added further down are the ones
  // cut off.
  std::string fileName = std::string(86, 'f') + ".def";
  std::string value(150, 'v');
  tree.Write("e/" + fileName, "[files]\npal2 = " + value + "\n");
  tree.Write("e/" + value, Palette(0));
  LoadPaletteFiles(Layers.scratch, library, "e", fileName.c_str());
  EXPECT_EQ(1, library.present[1]) << "a 90-byte file name and a 150-byte value";
  LoadPaletteFiles(Layers.scratch, library, "e", (fileName + "xyz").c_str());
  EXPECT_EQ(1, library.present[1]) << "a longer name is cut to its first 90 bytes";

  // The loads above succeeded and replaced the marks, which ExpectEmptyLoad relies on. The path
  // that follows is 200 + 1 + 90 = 291 characters.
  MarkState();
  LoadPaletteFiles(Layers.scratch, library, directory.c_str(), fileName.c_str());
  ExpectEmptyLoad("291 characters: the system refuses the path, the load ends quietly");
}

TEST_F(LibraryTest, DefinitionFilePast64KiB) {
  std::string text = "[files]\npal1 = one.act\n";
  // The text so far has 23 bytes, so 65,472 fillers bring it to 65,495. The 16 bytes of the pal2
  // line make 65,511, 14 more fillers 65,525, and the 10 bytes of the pal3 line end exactly at
  // 65,535.
  text += std::string(65535 - text.size() - 40, ';');
  text += "\npal2 = two.act\n";                      // well inside
  text += std::string(65535 - text.size() - 10, ';');  // pal3's line is cut at 65,535
  text += "\npal3 = th";                               // its value "th" ends at the cut...
  // Everything below depends on the cut falling right behind "th", so a wrong sum stops the test
  // here.
  ASSERT_EQ(65535u, text.size());
  text += "ree.act\npal4 = four.act\n";              // ...and pal4 lies beyond it
  tree.Write("big/big.def", text);
  tree.Write("big/one.act", Palette(0));
  tree.Write("big/two.act", Palette(0));
  tree.Write("big/th", Palette(0));
  tree.Write("big/three.act", Palette(0));
  // This file exists, so a 0 for palette 4 can come only from its key not being found.
  tree.Write("big/four.act", Palette(0));
  LoadPaletteFiles(Layers.scratch, library, tree.Path("big").c_str(), "big.def");
  EXPECT_EQ(1, library.present[0]);
  EXPECT_EQ(1, library.present[1]);
  EXPECT_EQ(1, library.present[2]) << "a line cut at byte 65,535 ends there: the file 'th' is opened";
  EXPECT_EQ(0, library.present[3]) << "keys behind byte 65,535 are not found";
}

TEST_F(LibraryTest, NothingToLoad) {
  tree.Write("a/nokey.def", "[files]\nname = x\n");
  // The key stands before the first section and again in a foreign one, and p.act exists; the load
  // stays empty only if both keys are ignored.
  tree.Write("a/nosection.def", "pal1 = p.act\n[other]\npal1 = p.act\n");
  tree.Write("a/p.act", Palette(0));
  tree.Write("a/empty.def", "");
  struct Case {
    const char* fileName;
    const char* why;
  } cases[] = {
      {"nokey.def", "no pal key"},       {"nosection.def", "no files section"},
      {"missing.def", "no such file"},   {"", "empty file name"},
      {"empty.def", "empty definition"},
  };
  for (const Case& c : cases) {
    // Puts the marks back for each case, so that no case passes on the empty result of the one
    // before.
    SetUp();
    LoadPaletteFiles(Layers.scratch, library, tree.Path("a").c_str(), c.fileName);
    ExpectEmptyLoad(c.why);
  }
}

// Takes the folder and the file name from a character's host record instead of from arguments.
// Palette 13 is index 12, the first slot of page 2.
TEST_F(LibraryTest, ThroughTheHostRecord) {
  tree.Write("chars/kid/kid.def", "[files]\npal13 = extra.act\n");
  tree.Write("chars/kid/extra.act", Palette(0));
  host.SetCharacterFiles(3, tree.Path("chars/kid").c_str(), "kid.def");
  LoadPaletteLibrary(Layers.scratch, library, 3);
  EXPECT_EQ(1, library.present[12]);
  EXPECT_EQ(2, library.pageCount);
  EXPECT_EQ(1, library.swatchesValid);
  EXPECT_EQ(AbsentSwatch, library.swatches[0][0]);

  SetUp();
  LoadPaletteLibrary(Layers.scratch, library, 99);
  ExpectEmptyLoad("no host record");

  SetUp();
  host.SetCharacterFiles(4, tree.Path("chars/kid").c_str(), "");
  LoadPaletteLibrary(Layers.scratch, library, 4);
  ExpectEmptyLoad("empty file name in the record");

  // Strings without a terminator are read only up to their caps.
  SetUp();
  // The fills write no zero byte, so within them only a length cap can end the reading.
  std::memset(host.Character(5) + CharacterField::Directory, 'x', 0x400);
  std::memset(host.Character(5) + CharacterField::DefinitionFile, 'y', 0x200);
  LoadPaletteLibrary(Layers.scratch, library, 5);
  ExpectEmptyLoad("unterminated strings");
}

// The better score wins and a tie goes to the higher index. Index 255 is left out, and c1 is the
// best of those at least ten away from c0. On an all-black palette that gives 254 and then 244;
// with c0 at 250, indices 241 to 254 are barred and the tie goes to 240.
TEST_F(LibraryTest, SwatchIndexChoice) {
  struct Case {
    const char* why;
    void (*paint)(std::string&);
    int32_t c0, c1;
  } cases[] = {
      {"all equal: the highest indices", [](std::string&) {}, 254, 244},
      {"tie between 10 and 100: the higher index first",
       [](std::string& p) { SetColour(p, 10, 255, 0, 0); SetColour(p, 100, 0, 0, 255); }, 100, 10},
      {"a vivid colour 255 is never chosen",
       [](std::string& p) { SetColour(p, 255, 255, 0, 0); SetColour(p, 3, 10, 0, 0); }, 3, 254},
      {"c1 keeps ten away from c0",
       [](std::string& p) { SetColour(p, 50, 255, 0, 0); SetColour(p, 59, 250, 0, 0); SetColour(p, 60, 100, 0, 0); },
       50, 60},
      {"c0 near the top: c1 below it",
       [](std::string& p) { SetColour(p, 250, 0, 255, 0); }, 250, 240},
  };
  for (const Case& c : cases) {
    std::string p = BlackPalette();
    c.paint(p);
    // No case expects -1, so an output that is not written fails the comparison.
    int32_t c0 = -1, c1 = -1;
    ChooseSwatchIndices(reinterpret_cast<const uint8_t*>(p.data()), &c0, &c1);
    EXPECT_EQ(c.c0, c0) << c.why;
    EXPECT_EQ(c.c1, c1) << c.why;
  }
}

TEST_F(LibraryTest, SwatchesOfTheTieCase) {
  std::string p = BlackPalette();
  SetColour(p, 10, 255, 0, 0);
  SetColour(p, 100, 0, 0, 255);
  tree.Write("t/t.def", "[files]\npal13 = p.act\n");
  tree.Write("t/p.act", p);
  LoadPaletteFiles(Layers.scratch, library, tree.Path("t").c_str(), "t.def");
  // The first swatch belongs to c0, here colour 100, and the second to c1, colour 10. Full blue
  // fills the low five bits, 0x001F, and full red the high five, 0xF800.
  EXPECT_EQ(0x001Fu, library.swatches[12][0]);
  EXPECT_EQ(0xF800u, library.swatches[12][1]);
  EXPECT_EQ(AbsentSwatch, library.swatches[11][0]);
  EXPECT_EQ(2, library.pageCount);
}

TEST_F(LibraryTest, IndicesFromTheLowestPresentPaletteServeAll) {
  std::string p14 = BlackPalette(), p20 = BlackPalette();
  SetColour(p14, 30, 255, 0, 255);
  SetColour(p14, 200, 0, 255, 0);
  // Two clearly different results, so swapped indices would show: (8, 4, 16) packs to 0x0822 and
  // (248, 252, 0) to 0xFFE0.
  SetColour(p20, 30, 8, 4, 16);
  SetColour(p20, 200, 248, 252, 0);
  SetColour(p20, 77, 255, 0, 0);  // palette 20's own best colour is ignored
  // Palette 20 is listed first on purpose: the lowest number decides, not the order in the file.
  tree.Write("l/l.def", "[files]\npal20 = b.act\npal14 = a.act\n");
  tree.Write("l/a.act", p14);
  tree.Write("l/b.act", p20);
  LoadPaletteFiles(Layers.scratch, library, tree.Path("l").c_str(), "l.def");
  // 30 and 200 score the same on palette 14: c0 = 200, c1 = 30.
  EXPECT_EQ(Rgb565(0, 255, 0), library.swatches[13][0]);
  EXPECT_EQ(Rgb565(255, 0, 255), library.swatches[13][1]);
  EXPECT_EQ(Rgb565(248, 252, 0), library.swatches[19][0]);
  EXPECT_EQ(Rgb565(8, 4, 16), library.swatches[19][1]);
}

// The pairs sit on both sides of the page borders: (12 - 1) / 12 + 1 = 1 but (13 - 1) / 12 + 1 =
// 2, and both 85 and 96 give 8.
TEST_F(LibraryTest, PageCountFollowsTheHighestPresentPalette) {
  struct Case {
    int highest, pages;
  } cases[] = {{1, 1}, {12, 1}, {13, 2}, {24, 2}, {25, 3}, {85, 8}, {96, 8}};
  tree.Write("pc/p.act", Palette(0));
  for (const Case& c : cases) {
    tree.Write("pc/pc.def", "[files]\npal" + std::to_string(c.highest) + " = p.act\n");
    LoadPaletteFiles(Layers.scratch, library, tree.Path("pc").c_str(), "pc.def");
    EXPECT_EQ(c.pages, library.pageCount) << c.highest;
  }
}

// Palette 14 has the zero-based number 13: page 13 / 12 = 1, slot 13 % 12 = 1, hence mask bit 1,
// 0x002. Palette 30 lies on the third page, which makes the page count 3.
TEST_F(LibraryTest, OpeningAPickerOffersTheLoadedPages) {
  tree.Write("o/o.def", "[files]\npal14 = p.act\npal30 = p.act\n");
  tree.Write("o/p.act", Palette(0));
  host.SetCharacterFiles(2, tree.Path("o").c_str(), "o.def");
  Recorder.selectResult = 0;
  int32_t column = 2, row = 0;
  // The first press returns -1, as no palette is chosen yet; the same button on the last line
  // returns 1 * 12 + 1 = 13.
  EXPECT_EQ(-1, SelectPalette(Layers.picker, Layers.scratch, 0x10, 0, &column, &row, 0));
  SelectPalette(Layers.picker, Layers.scratch, 0, 0, &column, &row, 0);
  EXPECT_EQ(3, Layers.picker.states[0].library.pageCount);
  SelectPalette(Layers.picker, Layers.scratch, 0x200, 0, &column, &row, 0);
  EXPECT_EQ(1, Layers.picker.states[0].page);
  EXPECT_EQ(0x002u, Layers.picker.states[0].availableMask) << "only palette 14 on page 2";
  EXPECT_EQ(1, Layers.picker.states[0].slot);
  SelectPalette(Layers.picker, Layers.scratch, 0, 0, &column, &row, 0);
  EXPECT_EQ(13, SelectPalette(Layers.picker, Layers.scratch, 0x10, 0, &column, &row, 0));
}

namespace {
// A pipe server that never writes; closed by the destructor, or by a
// watchdog after ten seconds so that a reader that waits on it fails the
// test instead of hanging the suite. The watchdog is told to stop and is
// waited for, never killed: a thread killed while it still starts up can
// hold the loader's lock, and the process then hangs or crashes at exit.
class SilentPipe {
 public:
  explicit SilentPipe(const std::string& name) : name_("\\\\.\\pipe\\" + name) {
    // A client can open the pipe as soon as it exists, and its read then waits for data that does
    // not come. On failure the handle is INVALID_HANDLE_VALUE, which Open reports.
    pipe_ = CreateNamedPipeA(name_.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 4, 4096, 4096, 0, nullptr);
    stop_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // Started last, because the thread uses stop_ and pipe_ through this object.
    watchdog_ = CreateThread(nullptr, 0, &Watchdog, this, 0, nullptr);
  }
  ~SilentPipe() {
    SetEvent(stop_);
    // The thread must have ended before its event is closed and before pipe_ is looked at, since
    // it may be changing pipe_ itself.
    WaitForSingleObject(watchdog_, INFINITE);
    CloseHandle(watchdog_);
    CloseHandle(stop_);
    // Skipped when the watchdog has already closed the pipe, so the handle is not closed twice.
    if (pipe_ != INVALID_HANDLE_VALUE) CloseHandle(pipe_);
  }
  const std::string& Name() const { return name_; }
  bool Open() const { return pipe_ != INVALID_HANDLE_VALUE; }

 private:
  static DWORD WINAPI Watchdog(void* self) {
    SilentPipe& pipe = *static_cast<SilentPipe*>(self);
    // A signalled stop_ ends the wait early and leaves the pipe to the destructor. After a
    // timeout, closing the server's end makes a blocked read fail.
    if (WaitForSingleObject(pipe.stop_, 10000) == WAIT_TIMEOUT) {
      CloseHandle(pipe.pipe_);
      pipe.pipe_ = INVALID_HANDLE_VALUE;
    }
    return 0;
  }
  std::string name_;
  HANDLE pipe_;
  HANDLE stop_;
  HANDLE watchdog_;
};
}  // namespace

// A character folder must not be able to stall the game's frame: only files
// on a disk are read, and a value cannot reach another machine or a device.
TEST_F(LibraryTest, DevicesAndPipesAreNotRead) {
  uint8_t buffer[PaletteBytes];
  // An arbitrary mark: a refused read must leave the caller's count as it was.
  uint32_t got = 12345;
  EXPECT_EQ(0, ReadWholeFile("NUL", buffer, PaletteBytes, &got)) << "a device";
  EXPECT_EQ(12345u, got);

  // Pipe names are shared by all processes of the machine, so the process id keeps two runs apart.
  SilentPipe pipe("palring-test-" + std::to_string(GetCurrentProcessId()));
  ASSERT_TRUE(pipe.Open());
  const DWORD start = GetTickCount();
  EXPECT_EQ(0, ReadWholeFile(pipe.Name().c_str(), buffer, PaletteBytes, &got)) << "a pipe";
  // Half the watchdog's ten seconds, so a read freed only by the watchdog still fails. The
  // unsigned difference stays right when the tick count wraps to 0.
  EXPECT_LT(GetTickCount() - start, 5000u) << "returned at once";

  // Through a load: with no folder in front a value may not start with two
  // separators; behind a folder the same value names no file.
  tree.Write("one.def", "[files]\npal1 = " + pipe.Name() + "\npal2 = two.act\n");
  tree.Write("two.act", Palette(0));
  tree.Write("sub/one.def", "[files]\npal1 = " + pipe.Name() + "\n");
  CurrentDirectory cwd(tree.Path(""));
  const DWORD before = GetTickCount();
  LoadPaletteFiles(Layers.scratch, library, "", "one.def");
  EXPECT_EQ(0, library.present[0]);
  EXPECT_EQ(1, library.present[1]);
  LoadPaletteFiles(Layers.scratch, library, "sub", "one.def");
  EXPECT_EQ(0, library.present[0]);
  EXPECT_LT(GetTickCount() - before, 5000u);
}
