// A library's pages from real files in a real folder: the page count follows
// the last palette found, not the last one listed, and a palette is present
// only when its file holds a whole palette.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "palettes/palettes.h"
#include "tests/support/layers.h"

namespace {

class Folder {
 public:
  Folder() {
    char name[] = "/tmp/palring-pages-XXXXXX";
    path = mkdtemp(name) ? name : "";
  }
  ~Folder() {
    for (const std::string& f : written) unlink((path + "/" + f).c_str());
    rmdir(path.c_str());
  }
  void Write(const std::string& name, size_t bytes) {
    std::ofstream(path + "/" + name, std::ios::binary) << std::string(bytes, '\x40');
    written.push_back(name);
  }
  std::string path;

 private:
  std::vector<std::string> written;
};

TEST(LibraryPages, FollowTheLastPaletteFound) {
  struct Case {
    std::vector<int> whole;    // palettes listed with a file of 768 bytes
    std::vector<int> missing;  // listed, with no file
    std::vector<int> short_;   // listed, with a file of 767 bytes
    int32_t pages;
    const char* why;
  } cases[] = {
      {{}, {}, {}, 1, "nothing listed: one page"},
      {{}, {13, 40}, {}, 1, "nothing found: one page"},
      {{1}, {}, {}, 1, "a host palette alone"},
      {{12}, {}, {}, 1, "the last slot of page 1"},
      {{13}, {}, {}, 2, "the first slot of page 2"},
      {{24, 25}, {}, {}, 3, "one past a whole page 2"},
      {{96}, {}, {}, 8, "the last palette there is"},
      {{1, 12}, {13}, {}, 1, "page 2's only palette missing"},
      {{14}, {}, {30}, 2, "page 3's only palette one byte short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Folder folder;
    std::string def = "[Files]\n";
    auto list = [&](int n, size_t bytes) {
      const std::string file = "p" + std::to_string(n) + ".act";
      def += "pal" + std::to_string(n) + " = " + file + "\n";
      if (bytes) folder.Write(file, bytes);
    };
    for (int n : c.whole) list(n, PaletteBytes);
    for (int n : c.missing) list(n, 0);
    for (int n : c.short_) list(n, PaletteBytes - 1);
    std::ofstream(folder.path + "/ch.def") << def;
    PaletteLibrary library{};
    library.pageCount = 5;
    LoadPaletteFiles(Layers.scratch, library, folder.path.c_str(), "ch.def");
    unlink((folder.path + "/ch.def").c_str());
    EXPECT_EQ(c.pages, library.pageCount);
    const std::set<int> present(c.whole.begin(), c.whole.end());
    for (int k = 0; k < MaxPalettes; ++k) EXPECT_EQ(present.count(k + 1) ? 1 : 0, library.present[k]) << "palette " << k + 1;
  }
}

}  // namespace
