// Palette library load against the bare cost of its file reads.
#include <string>

#include "bench/bench.h"
#include "host/host.h"
#include "palettes/palettes.h"
#include "standin/temp_tree.h"

namespace {
// Fills one palette file with a repeatable pattern. The seed shifts every byte by 7, so seed 1
// starts 7, 38, 69 and seed 2 starts 14, 45, 76; seeds 1 to 96 all give different contents.
std::string Palette(int seed) {
  std::string p(PaletteBytes, '\0');
  for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<char>((i * 31 + seed * 7) & 255);
  return p;
}

// The paths are relative to the definition's folder and must match the files BenchPalettes writes
// there. The whole section is 2,006 bytes, which both definitions below have to leave room for.
std::string FilesSection() {
  std::string s = "[Files]\n";
  for (int n = 1; n <= 96; ++n) s += "pal" + std::to_string(n) + " = pals/p" + std::to_string(n) + ".act\n";
  return s;
}

void BareReads(const std::string& folder, const char* definition) {
  BareLoadReads((folder + "/" + definition).c_str(), "%s/pals/p%d.act", folder.c_str());
}
}  // namespace

// The floor a load is measured against: one existence check, the definition, then the 96 palettes
// in order, with nothing parsed. paletteFormat has to take a string and then an int, the folder
// and the palette number.
void BareLoadReads(const char* definitionPath, const char* paletteFormat, const char* folder) {
  static uint8_t scratch[MaxDefinitionBytes];
  static uint8_t palette[PaletteBytes];
  uint32_t got = 0;
  PlatformPathExists(definitionPath);
  ReadWholeFile(definitionPath, scratch, MaxDefinitionBytes, &got);
  char name[512];
  for (int n = 1; n <= 96; ++n) {
    std::snprintf(name, sizeof name, paletteFormat, folder, n);
    ReadWholeFile(name, palette, PaletteBytes, &got);
  }
}

void BenchPalettes() {
  std::printf("\n== palette library load (each figure the median of interleaved rounds)\n");
  TempTree tree;
  for (int n = 1; n <= 96; ++n) tree.Write("ch/pals/p" + std::to_string(n) + ".act", Palette(n));
  std::string small = FilesSection();
  // 2,090 semicolons bring the 2,006 bytes to exactly 4,096.
  small += std::string(4096 - small.size(), ';');
  small[small.size() - 1] = '\n';
  tree.Write("ch/small.def", small);
  std::string big = "[Info]\nname = big\n";
  std::string section = FilesSection();
  while (big.size() + section.size() < 65535) big += "; padding comment line of a long definition file\n";
  // The loop above stops only once the total is at least 65,535, so this only ever cuts, here to
  // 63,529 bytes. The newline forced onto the cut end keeps [Files] at the start of its own line.
  big.resize(65535 - section.size());
  big[big.size() - 1] = '\n';
  big += section;
  tree.Write("ch/big.def", big);

  std::string folder = tree.Path("ch");
  PaletteLibrary library{};
  static PaletteScratch scratch;
  double loadA, bareA, loadB, bareB;
  Compare("(a) 4 KiB definition, 96 palettes", "LoadPaletteFiles", [&] { LoadPaletteFiles(scratch, library, folder.c_str(), "small.def"); },
          "bare file reads", [&] { BareReads(folder, "small.def"); }, 41, 5, &loadA, &bareA);
  // Guards the timing: a load that found fewer palettes would look fast for the wrong reason.
  if (library.pageCount != 8) std::printf("   !! expected 8 pages, got %d\n", library.pageCount);
  Compare("(b) 65,535-byte definition, section at end", "LoadPaletteFiles", [&] { LoadPaletteFiles(scratch, library, folder.c_str(), "big.def"); },
          "bare file reads", [&] { BareReads(folder, "big.def"); }, 41, 5, &loadB, &bareB);
  if (library.pageCount != 8) std::printf("   !! expected 8 pages, got %d\n", library.pageCount);

  // The scan alone, both ways, over the text of (b).
  uint32_t length = 0;
  // Read once outside the timed work, so that neither scan pays for the file.
  ReadWholeFile((folder + "/big.def").c_str(), scratch.definition, MaxDefinitionBytes, &length);
  double onePass, perKey;
  DefinitionValue values[MaxPalettes];
  Compare("(b) text scan only", "one pass (used)", [&] { FindPaletteValues(scratch.definition, length, values); },
          "96 FindDefinitionValue", [&] {
            char out[ValueBufferSize];
            for (int n = 1; n <= 96; ++n) FindDefinitionValue(scratch.definition, length, n, out);
          }, 21, 3, &onePass, &perKey);

  std::printf("target (a): load within 1.5x of the bare reads ........ %.2fx  %s\n", loadA / bareA,
              loadA / bareA <= 1.5 ? "met" : "MISSED");
  // The load minus the bare reads is the scans' cost; where the bare reads
  // took as long or longer, the scans cost less than this run can show.
  if (loadB > bareB) {
    // Met when the load takes less than twice the bare reads: 900 us against 500 us adds 400 us
    // and passes.
    std::printf("target (b): scans add less than the file cost ......... %.0f us added vs %.0f us of files  %s\n",
                loadB - bareB, bareB, loadB - bareB < bareB ? "met" : "MISSED");
  } else {
    std::printf("target (b): scans add less than the file cost ......... load %.0f us, bare reads %.0f us: no cost "
                "measurable over the files  met\n",
                loadB, bareB);
  }
}
