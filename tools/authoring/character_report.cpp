// palring-inspect: explains a character's palettes the way the plug-in will
// see them, with the plug-in's own palette code.
//
//   palring-inspect path/to/character.def [--png DIR]
//   palring-inspect path/to/folder [--png DIR]     (the folder's only .def file)
//
// Exit codes: 0 palettes found; 1 no palette would be offered beyond what the
// game has (no files section, no key, no file that loads); 2 usage; 3 the
// definition file cannot be found or read.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/host.h"
#include "overlay/overlay.h"
#include "palettes/palettes.h"
#include "picker/picker.h"
#include "tools/demo/screen.h"

namespace {

struct Report {
  const uint8_t* text;
  uint32_t length;
  DefinitionValue winners[MaxPalettes];
  std::string base;  // the definition's folder, as the plug-in builds it
  const PickerState* state;
  std::vector<std::string> lines;
};

int32_t LineNumber(const uint8_t* text, uint32_t offset) {
  int32_t line = 1;
  for (uint32_t i = 0; i < offset; ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= offset || text[i + 1] != '\n'))) ++line;
  }
  return line;
}

std::string Span(const uint8_t* text, uint32_t offset, uint32_t length) {
  return std::string(reinterpret_cast<const char*>(text) + offset, length);
}

std::string FileStatus(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return "missing";
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return "a folder, not a file";
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return "cannot be opened";
  LARGE_INTEGER size{};
  GetFileSizeEx(f, &size);
  CloseHandle(f);
  if (size.QuadPart < static_cast<LONGLONG>(PaletteBytes)) {
    return "only " + std::to_string(size.QuadPart) + " bytes (768 needed): absent";
  }
  return size.QuadPart == PaletteBytes ? "loaded" : "loaded (first 768 of " + std::to_string(size.QuadPart) + " bytes)";
}

void Describe(const DefinitionLine& line, void* context) {
  Report& r = *static_cast<Report*>(context);
  char buffer[1024];
  const int32_t at = LineNumber(r.text, line.offset);
  if (line.role == LineRole::Header) {
    std::snprintf(buffer, sizeof buffer, "line %4d  %-40s %s", at, Span(r.text, line.offset, line.length).c_str(),
                  line.opensFiles ? "opens a files section" : "closes any files section");
    r.lines.push_back(buffer);
    return;
  }
  const std::string key = "pal" + std::to_string(line.number);
  std::string verdict;
  std::string value = Span(r.text, line.valueOffset, line.valueLength);
  if (!line.inFiles) {
    verdict = "never read: outside a files section";
  } else if (line.verdict == KeyVerdict::NoEquals) {
    verdict = "skipped: no '=' after the key";
  } else if (line.verdict == KeyVerdict::NoValue) {
    verdict = "skipped: no value";
  } else if (line.verdict == KeyVerdict::TooLong) {
    verdict = "skipped: value of " + std::to_string(line.valueLength) + " bytes (199 at most)";
    value = value.substr(0, 20) + "...";
  } else if (r.winners[line.number - 1].offset != line.valueOffset) {
    verdict = "never read: line " + std::to_string(LineNumber(r.text, r.winners[line.number - 1].offset)) +
              " gives " + key + " first";
  } else {
    const std::string path = r.base + value;
    verdict = path + "  " + FileStatus(path);
    if (!r.state->present[line.number - 1] && verdict.find("loaded") != std::string::npos) verdict += " (but not read)";
  }
  std::snprintf(buffer, sizeof buffer, "line %4d  %-6s = %-30s %s", at, key.c_str(), value.c_str(), verdict.c_str());
  r.lines.push_back(buffer);
}

std::string FindDefinition(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return path;
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((path + "/*.def").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return path + "/?.def";
  std::string name = found.cFileName;
  FindClose(find);
  return path + "/" + name;
}

// Every page of the ring as the game paints it, on a 320 x 240 game screen
// drawn at 640 x 480. Page 1 assumes the game offers all twelve palettes.
bool WritePreviews(const std::string& folder, const PickerState& loaded) {
  CreateDirectoryA(folder.c_str(), nullptr);
  const int32_t w = 640, h = 480;
  std::vector<uint16_t> pixels(size_t(w) * h);
  std::vector<uint16_t*> rows(h);
  for (int32_t y = 0; y < h; ++y) rows[y] = &pixels[size_t(y) * w];
  const SurfaceView view{rows.data(), w, h, 16};
  bool ok = true;
  for (int32_t page = 0; page < loaded.pageCount; ++page) {
    PickerState s = loaded;
    s.open = 1, s.page = page, s.slot = 0;
    s.ringX = 160, s.ringY = 110, s.ringSize = 24;
    uint32_t mask = page == 0 ? 0xfff : 0;
    for (int k = 0; page > 0 && k < SlotsPerPage; ++k) mask |= s.present[page * SlotsPerPage + k] ? 1u << k : 0;
    s.availableMask = s.selectableMask = mask;
    for (int32_t k = 0; k < SlotsPerPage; ++k) {
      if ((mask >> k) & 1) {
        s.slot = k;
        break;
      }
    }
    std::fill(pixels.begin(), pixels.end(), Rgb(24, 28, 48));
    PaintRing(view, s, 0, 320, 240);
    PutText(pixels.data(), w, h, 16, 16, "PAGE " + std::to_string(page + 1) + " OF " + std::to_string(loaded.pageCount), 3,
            Rgb(255, 230, 120));
    const std::string file = folder + "/page-" + std::to_string(page + 1) + ".png";
    ok = SavePng(file, pixels.data(), w, h, 1) && ok;
    std::printf("preview: %s\n", file.c_str());
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::string input, png;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc) {
      png = argv[++i];
    } else if (input.empty() && argv[i][0] != '-') {
      input = argv[i];
    } else {
      input.clear();
      break;
    }
  }
  if (input.empty()) {
    std::fprintf(stderr, "usage: palring-inspect path/to/character.def [--png DIR]\n"
                         "       palring-inspect path/to/character-folder [--png DIR]\n");
    return 2;
  }
  const std::string definition = FindDefinition(input);
  // The plug-in splits the path the way the game's record holds it: the
  // folder and the file name.
  const size_t cut = definition.find_last_of("\\/");
  const std::string directory = cut == std::string::npos ? "" : definition.substr(0, cut);
  const std::string fileName = cut == std::string::npos ? definition : definition.substr(cut + 1);
  char path[MaxPalettePath + 1];
  const int pathLength = BuildDefinitionPath(directory.c_str(), fileName.c_str(), path);
  std::printf("definition file: %s\n", path);
  if (directory.size() > static_cast<size_t>(MaxDirectoryBytes) || fileName.size() > static_cast<size_t>(MaxFileNameBytes)) {
    std::printf("warning: the game keeps only the first %d bytes of the folder and %d of the file name\n",
                MaxDirectoryBytes, MaxFileNameBytes);
  }
  uint32_t length = 0;
  if (!PlatformPathExists(path) || !ReadWholeFile(path, DefinitionBuffer, MaxDefinitionBytes, &length)) {
    std::printf("cannot be read: no palette beyond the game's own would be offered\n");
    return 3;
  }
  // Keep a copy: loading reuses the scratch buffer.
  std::vector<uint8_t> text(DefinitionBuffer, DefinitionBuffer + length);
  if (length == MaxDefinitionBytes) std::printf("note: only the first 65,535 bytes are read; keys after them are not found\n");

  static PickerState state;
  LoadPaletteFiles(state, directory.c_str(), fileName.c_str());

  Report report{text.data(), length, {}, std::string(path, BaseDirectoryLength(path, pathLength)), &state, {}};
  FindPaletteValues(text.data(), length, report.winners);
  VisitDefinitionLines(text.data(), length, Describe, &report);
  std::printf("\n");
  bool anySection = false;
  for (const std::string& line : report.lines) {
    anySection = anySection || line.find("opens a files section") != std::string::npos;
    std::printf("%s\n", line.c_str());
  }
  if (!anySection) std::printf("no files section: a header line starting with [Files] is needed\n");

  int present = 0, first = 0, last = 0;
  for (int k = 0; k < MaxPalettes; ++k) {
    if (!state.present[k]) continue;
    ++present;
    last = k + 1;
    if (first == 0) first = k + 1;
  }
  std::printf("\npalettes loaded: %d", present);
  if (present) {
    std::printf(" (");
    for (int k = 0, shown = 0; k < MaxPalettes; ++k) {
      if (!state.present[k]) continue;
      int end = k;
      while (end + 1 < MaxPalettes && state.present[end + 1]) ++end;
      std::printf("%s%d", shown++ ? ", " : "", k + 1);
      if (end > k) std::printf("-%d", end + 1);
      k = end;
    }
    std::printf(")");
  }
  std::printf("\n");
  if (present == 0) {
    std::printf("no palette file loads: the picker offers only the game's own palettes, with grey swatches\n");
    return 1;
  }
  int32_t c0, c1;
  ChooseSwatchIndices(PaletteBuffers[first - 1], &c0, &c1);
  const uint8_t* p = PaletteBuffers[first - 1];
  std::printf("swatch colours: chosen on palette %d: colour %d (%d, %d, %d) and colour %d (%d, %d, %d)\n", first, c0,
              p[3 * c0], p[3 * c0 + 1], p[3 * c0 + 2], c1, p[3 * c1], p[3 * c1 + 1], p[3 * c1 + 2]);
  std::printf("pages: %d (highest palette loaded: %d)\n", state.pageCount, last);
  std::printf("palettes 1-12 are offered when the game itself has them; their files only give their swatches\n");
  if (!png.empty() && !WritePreviews(png, state)) {
    std::printf("could not write the previews to %s\n", png.c_str());
    return 3;
  }
  return 0;
}
