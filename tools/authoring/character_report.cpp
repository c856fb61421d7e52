// One character's palettes the way the plug-in will see them, with the
// plug-in's own palette code, and every line of its files sections that the
// game will not use, with the reason.
#include <windows.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "host/host.h"
#include "overlay/overlay.h"
#include "palettes/palettes.h"
#include "tools/authoring/report.h"
#include "tools/demo/screen.h"
#include "tools/wide_text.h"

namespace {

// The name in the system's 8-bit code page, as the game's file calls take
// it; false when some character has no exact form there.
bool InCodePage(const std::wstring& text, std::string* out) {
  out->clear();
  // Empty text has to succeed here, because WideCharToMultiByte fails on a zero length.
  // CheckCharacter relies on it when the path has no folder part.
  if (text.empty()) return true;
  BOOL lossy = FALSE;
  // The first call only measures. WC_NO_BEST_FIT_CHARS keeps Windows from swapping in a lookalike
  // letter, so such a character sets lossy instead of quietly naming another file.
  const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.c_str(), static_cast<int>(text.size()), nullptr,
                                    0, nullptr, &lossy);
  if (n <= 0 || lossy) return false;
  out->resize(static_cast<size_t>(n));
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.c_str(), static_cast<int>(text.size()), &(*out)[0], n, nullptr,
                      &lossy);
  return !lossy;
}

// Either slash counts as a separator, so "a\b/c.def" gives "c.def". A path ending in a separator
// gives an empty string.
std::wstring LastComponent(const std::wstring& path) {
  const size_t cut = path.find_last_of(L"\\/");
  return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

// The attribute makes the compiler check arguments against the format, so strings must be passed
// as c_str().
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  // Text beyond 1023 bytes is cut, not overrun.
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

// Counts line ends before offset, taking LF, CR LF and a lone CR as one each. In "a\r\nb" with
// offset 3, the CR is passed over because an LF follows, the LF counts, and the result is 2. The
// offset must lie within the text.
int32_t LineNumber(const uint8_t* text, uint32_t offset) {
  int32_t line = 1;
  for (uint32_t i = 0; i < offset; ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= offset || text[i + 1] != '\n'))) ++line;
  }
  return line;
}

// Copies by length, since the definition text has no terminator between values. The caller keeps
// offset + length inside the text.
std::string Span(const uint8_t* text, uint32_t offset, uint32_t length) {
  return std::string(reinterpret_cast<const char*>(text) + offset, length);
}

// What the game will find at a palette file's path (8-bit, as it opens it).
struct FileState {
  bool loads;
  std::string text;     // for the report
  std::string problem;  // empty when it loads
};

// Tests run from the most specific cause to the least, and the first failure supplies both texts.
// With 700 bytes the file is too short, with 768 it is "loaded", and with 800 it is "loaded (first
// 768 of 800 bytes)".
FileState PaletteFileState(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return {false, "missing", "file missing"};
  // Without this test a folder would be reported as a file that cannot be opened, since
  // CreateFileA refuses folders with these flags.
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return {false, "a folder, not a file", "names a folder"};
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return {false, "cannot be opened", "file cannot be opened"};
  // Starts at zero, so a failed size query ends up as "too short" rather than as a random size.
  LARGE_INTEGER size{};
  GetFileSizeEx(f, &size);
  CloseHandle(f);
  const long long bytes = size.QuadPart;
  if (bytes < static_cast<long long>(PaletteBytes)) {
    return {false, "only " + std::to_string(bytes) + " bytes (768 needed): absent",
            "file too short (" + std::to_string(bytes) + " bytes)"};
  }
  return {true, bytes == PaletteBytes ? "loaded" : "loaded (first 768 of " + std::to_string(bytes) + " bytes)", ""};
}

// The wording has to read well after both "never read: " and "line N 'key' ", as Describe uses it
// in both places.
const char* MissReason(KeyMiss miss) {
  switch (miss) {
    case KeyMiss::NumberOutOfRange: return "names no palette: numbers run 1-96";
    case KeyMiss::LeadingZero: return "names no palette: no leading zeros (pal13, not pal013)";
    case KeyMiss::BlankInsideKey: return "names no palette: no blank inside the key (pal14, not pal 14)";
    case KeyMiss::NotAPaletteKey: return "not a palette key: the keys are pal1 ... pal96";
  }
  return "";
}

// What Describe needs besides the line itself, handed through the visitor's void pointer.
// CheckCharacter must fill every field before the visit starts.
struct Listing {
  const uint8_t* text;
  // Entry n - 1 belongs to key pal n and holds the value that counts for it, identified by its
  // offset in text.
  DefinitionValue winners[MaxPalettes];
  std::string base;  // the definition's folder, as the plug-in builds paths
  CharacterCheck* check;
  bool anySection;
};

// Any phrase added here also keeps CheckCharacter from ending with ExitClean.
void Problem(CharacterCheck* check, const std::string& phrase) { check->problems.push_back(phrase); }

// Called once per visited line. It adds one report line, plus a problem when the line has no
// effect in the game. The order of the tests matters: a line outside a files section is settled
// first, then an unusable value, then a duplicate, and only a line that passes all of these has
// its file looked up.
void Describe(const DefinitionLine& line, void* context) {
  Listing& l = *static_cast<Listing*>(context);
  CharacterCheck& c = *l.check;
  const int32_t at = LineNumber(l.text, line.offset);
  const std::string whole = Span(l.text, line.offset, line.length);
  if (line.role == LineRole::Header) {
    // Once set it stays set, so a later header of another kind does not undo it.
    l.anySection = l.anySection || line.opensFiles;
    c.report.push_back(Printf("line %4d  %-40s %s", at, whole.c_str(),
                              line.opensFiles ? "opens a files section" : "closes any files section"));
    return;
  }
  if (line.role == LineRole::NearMissKey) {
    if (!line.inFiles) return;  // outside a files section no key is read anyway
    const std::string key = whole.substr(0, whole.find_first_of("=;"));
    c.report.push_back(Printf("line %4d  %-40s never read: %s", at, whole.substr(0, 40).c_str(), MissReason(line.miss)));
    // The key still carries blanks that stood before the '=', so "pal013 = x" is quoted as
    // 'pal013'. If nothing but blanks is left, npos + 1 wraps to 0 and the quoted key is empty.
    Problem(&c, Printf("line %d '%s' %s", at, key.substr(0, key.find_last_not_of(" \t") + 1).c_str(),
                       MissReason(line.miss)));
    return;
  }
  const std::string key = "pal" + std::to_string(line.number);
  std::string value = Span(l.text, line.valueOffset, line.valueLength);
  std::string verdict;
  if (!line.inFiles) {
    verdict = "never read: outside a files section";
    Problem(&c, Printf("line %d %s is outside a files section", at, key.c_str()));
  } else if (line.verdict == KeyVerdict::NoEquals) {
    verdict = "skipped: no '=' after the key";
    Problem(&c, Printf("line %d %s has no '='", at, key.c_str()));
  } else if (line.verdict == KeyVerdict::NoValue) {
    verdict = "skipped: no value";
    Problem(&c, Printf("line %d %s has no value", at, key.c_str()));
  } else if (line.verdict == KeyVerdict::TooLong) {
    verdict = "skipped: value of " + std::to_string(line.valueLength) + " bytes (199 at most)";
    value = value.substr(0, 20) + "...";
    // The report shows only the first 20 bytes of such a value, but the length in the verdict is
    // the full one.
    Problem(&c, Printf("line %d %s value over 199 bytes", at, key.c_str()));
  } else if (l.winners[line.number - 1].offset != line.valueOffset) {
    const int32_t first = LineNumber(l.text, l.winners[line.number - 1].offset);
    verdict = "never read: line " + std::to_string(first) + " gives " + key + " first";
    Problem(&c, Printf("line %d %s never read (line %d gives it first)", at, key.c_str(), first));
  } else {
    const std::string path = l.base + value;
    const FileState file = PaletteFileState(path);
    verdict = path + "  " + file.text;
    // Two separate views are compared: the file as found on disk now, and what the plug-in's
    // loader recorded in the library. A file that looks good but was not loaded is still a
    // problem.
    if (!file.loads) {
      Problem(&c, key + " " + file.problem);
    } else if (!c.library.present[line.number - 1]) {
      verdict += " (but not read)";
      Problem(&c, key + " names a file the game does not open");
    }
  }
  c.report.push_back(Printf("line %4d  %-6s = %-30s %s", at, key.c_str(), value.c_str(), verdict.c_str()));
}

// A definition saved as UTF-16, or with a UTF-8 byte-order mark, reads
// differently in the game than in the author's editor.
void CheckEncoding(const uint8_t* text, uint32_t length, CharacterCheck* check) {
  // Text without a mark is recognised by a zero in its first two bytes: '[' in UTF-16 is 5B 00 or
  // 00 5B, depending on byte order.
  const bool utf16 = (length >= 2 && ((text[0] == 0xFF && text[1] == 0xFE) || (text[0] == 0xFE && text[1] == 0xFF))) ||
                     (length >= 2 && (text[0] == 0 || text[1] == 0));
  if (utf16) {
    check->report.push_back("encoding: UTF-16 text; the game reads 8-bit text and finds no key in it. Save the file "
                            "as ANSI or as UTF-8 without a byte-order mark");
    Problem(check, "saved as UTF-16 (save it as ANSI or UTF-8 without a byte-order mark)");
    return;
  }
  if (length < 3 || text[0] != 0xEF || text[1] != 0xBB || text[2] != 0xBF) return;
  // Steps over the three mark bytes and any blanks. Only a '[' found there matters, because the
  // mark then stands in front of a header.
  uint32_t i = 3;
  while (i < length && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i < length && text[i] == '[') {
    check->report.push_back("encoding: the file starts with a UTF-8 byte-order mark, so the game does not see the "
                            "header on line 1. Save it without the mark (UTF-8 without BOM, or ANSI), or start the "
                            "file with a comment line");
    Problem(check, "UTF-8 byte-order mark hides the header on line 1 (save without the mark)");
  } else {
    // Reported without a problem, so it does not change the exit code.
    check->report.push_back("encoding: UTF-8 with a byte-order mark; harmless here, since line 1 is no header");
  }
}

// Joins neighbouring palettes into runs: with 1, 2, 3 and 7 present the result is "1-3, 7". It is
// empty when none is present.
std::string Ranges(const PaletteLibrary& library) {
  std::string out;
  for (int k = 0; k < MaxPalettes; ++k) {
    if (!library.present[k]) continue;
    int end = k;
    while (end + 1 < MaxPalettes && library.present[end + 1]) ++end;
    out += (out.empty() ? "" : ", ") + std::to_string(k + 1) + (end > k ? "-" + std::to_string(end + 1) : "");
    // Resumes after the run, otherwise its later members would be listed again.
    k = end;
  }
  return out;
}

// Restores the current folder on every way out of a check.
struct FolderKeeper {
  wchar_t saved[MAX_PATH * 4];
  bool kept;
  // The folder is saved on construction, so the keeper must be declared before the first
  // SetCurrentDirectoryW.
  FolderKeeper() : kept(GetCurrentDirectoryW(MAX_PATH * 4, saved) > 0) {}
  ~FolderKeeper() {
    if (kept) SetCurrentDirectoryW(saved);
  }
};

}  // namespace

// Appends to the report and problems and counts loaded upwards, so it expects a fresh
// CharacterCheck. It works through shared buffers and a static listing, so checks must run one at
// a time. Loading and finding the winning values both have to come before the visit, which looks
// at their results.
void CheckCharacter(const std::wstring& definition, CharacterCheck* check) {
  CharacterCheck& c = *check;
  // The path as given, split the way the game's record holds it: the folder
  // and the file name.
  const std::wstring& path = definition;
  const size_t cut = path.find_last_of(L"\\/");
  const std::wstring folderW = cut == std::wstring::npos ? L"" : path.substr(0, cut);
  const std::wstring fileW = cut == std::wstring::npos ? path : path.substr(cut + 1);
  c.definition = Utf8(definition);
  c.report.push_back("definition file: " + Utf8(path));

  // The game opens files through the 8-bit calls. A character whose own
  // folder or file name has no form in the system's code page cannot be
  // loaded there.
  wchar_t full[MAX_PATH * 4];
  // On success the result is the length without the terminator; when the buffer is too small it is
  // the size needed. Hence both bounds. The full path lets a bare file name still yield its
  // folder's name.
  const DWORD fullLength = GetFullPathNameW(definition.c_str(), MAX_PATH * 4, full, nullptr);
  const std::wstring fullPath = fullLength > 0 && fullLength < MAX_PATH * 4 ? std::wstring(full) : definition;
  const std::wstring characterFolder = LastComponent(fullPath.substr(0, fullPath.find_last_of(L"\\/")));
  std::string unused;
  if (!InCodePage(characterFolder, &unused) || !InCodePage(fileW, &unused)) {
    c.report.push_back("names: the folder '" + Utf8(characterFolder) + "' or the file '" + Utf8(fileW) +
                       "' has characters outside this system's code page: the game cannot open these files. "
                       "Rename them with letters the system's language uses");
    Problem(&c, "folder or file name outside the system's code page");
  }
  // This check itself reaches the files even from a folder the code page
  // cannot name: from inside it, by relative 8-bit names.
  FolderKeeper keeper;
  std::string directory, fileName;
  if (!InCodePage(folderW, &directory)) {
    // An empty directory makes the built path relative to the folder entered on the next line. "?"
    // marks failure: Windows allows it in no file name, and it is tested before the file is read.
    directory.clear();
    if (!SetCurrentDirectoryW(folderW.c_str())) directory = "?";
  }
  if (!InCodePage(fileW, &fileName)) {
    wchar_t shortPath[MAX_PATH * 4];
    const DWORD n = GetShortPathNameW(path.c_str(), shortPath, MAX_PATH * 4);
    // Falls back on the short 8.3 name, which usually fits the code page. Where the volume keeps
    // none, the long name comes back, the conversion fails again and the file is given up.
    if (n == 0 || n >= MAX_PATH * 4 || !InCodePage(LastComponent(shortPath), &fileName)) fileName = "?";
  }
  // Sizes are in bytes after conversion, so a double-byte character counts twice. This is a
  // warning only and records no problem.
  if (directory.size() > static_cast<size_t>(MaxDirectoryBytes) || fileName.size() > static_cast<size_t>(MaxFileNameBytes)) {
    c.report.push_back(Printf("warning: the game keeps only the first %d bytes of the folder and %d of the file name",
                              MaxDirectoryBytes, MaxFileNameBytes));
  }
  char built[MaxPalettePath + 1];
  const int builtLength = BuildDefinitionPath(directory.c_str(), fileName.c_str(), built);
  uint32_t length = 0;
  if (directory == "?" || fileName == "?" || !PlatformPathExists(built) ||
      !ReadWholeFile(built, DefinitionBuffer, MaxDefinitionBytes, &length)) {
    c.report.push_back("cannot be read: no palette beyond the game's own would be offered");
    Problem(&c, "definition file cannot be read");
    c.code = ExitUnreadable;
    return;
  }
  // Keep a copy: loading reuses the scratch buffer.
  const std::vector<uint8_t> text(DefinitionBuffer, DefinitionBuffer + length);
  if (length == MaxDefinitionBytes) {
    c.report.push_back("note: only the first 65,535 bytes are read; keys after them are not found");
  }
  CheckEncoding(text.data(), length, &c);
  // Has to run before the visit, since Describe checks each file against c.library.present.
  LoadPaletteFiles(c.library, directory.c_str(), fileName.c_str());

  // Being static, it keeps its values between calls, so each field is set again below. Its text
  // and check pointers are good only during this call.
  static Listing listing;
  listing.text = text.data();
  listing.base = std::string(built, BaseDirectoryLength(built, builtLength));
  listing.check = &c;
  listing.anySection = false;
  FindPaletteValues(text.data(), length, listing.winners);
  c.report.push_back("");
  VisitDefinitionLines(text.data(), length, Describe, &listing);
  if (!listing.anySection) {
    c.report.push_back("no files section: a header line starting with [Files] is needed");
    Problem(&c, "no files section");
  }

  int first = 0, last = 0;
  for (int k = 0; k < MaxPalettes; ++k) {
    if (!c.library.present[k]) continue;
    ++c.loaded;
    last = k + 1;
    // Zero can mean "none yet" because palette numbers start at 1. With pal5 and pal14 present,
    // loaded is 2, first is 5 and last is 14.
    if (first == 0) first = k + 1;
  }
  c.report.push_back("");
  c.report.push_back("palettes loaded: " + std::to_string(c.loaded) + (c.loaded ? " (" + Ranges(c.library) + ")" : ""));
  if (c.loaded == 0) {
    c.report.push_back("no palette file loads: the picker offers only the game's own palettes, with grey swatches");
  } else {
    int32_t c0, c1;
    // Needs first to be at least 1, which the branch on c.loaded ensures. Colour n takes bytes 3n
    // to 3n + 2 of the palette, so colour 10 is at 30, 31 and 32.
    ChooseSwatchIndices(PaletteBuffers[first - 1], &c0, &c1);
    const uint8_t* p = PaletteBuffers[first - 1];
    c.report.push_back(Printf("swatch colours: chosen on palette %d: colour %d (%d, %d, %d) and colour %d (%d, %d, %d)",
                              first, c0, p[3 * c0], p[3 * c0 + 1], p[3 * c0 + 2], c1, p[3 * c1], p[3 * c1 + 1],
                              p[3 * c1 + 2]));
    c.report.push_back(Printf("pages: %d (highest palette loaded: %d)", c.library.pageCount, last));
  }
  c.report.push_back("palettes 1-12 are offered when the game itself has them; their files only give their swatches");
  // The code follows the problems alone, not the number loaded: a files section with no palette
  // keys can still end as ExitClean.
  c.code = c.problems.empty() ? ExitClean : ExitProblems;
}

// Every page of the ring as the game paints it, on a 320 x 240 game screen
// drawn at 640 x 480. Page 1 assumes the game offers all twelve palettes.
bool WritePreviews(const std::wstring& folder, const PaletteLibrary& library) {
  // The result is ignored because the folder may already exist. If it could not be made, creating
  // the first file below fails instead.
  CreateDirectoryW(folder.c_str(), nullptr);
  const int32_t w = 640, h = 480;
  std::vector<uint16_t> pixels(size_t(w) * h);
  std::vector<uint16_t*> rows(h);
  // The rows point into pixels, which therefore must not be resized while view is in use.
  for (int32_t y = 0; y < h; ++y) rows[y] = &pixels[size_t(y) * w];
  const SurfaceView view{rows.data(), w, h, 16};
  for (int32_t page = 0; page < library.pageCount; ++page) {
    RingPicture ring{};
    ring.ringX = 160, ring.ringY = 110, ring.ringSize = 24;
    ring.page = page;
    ring.pageCount = library.pageCount;
    ring.swatches = library.swatchesValid ? library.swatches : nullptr;
    uint32_t mask = page == 0 ? 0xfff : 0;
    // Bit k stands for slot k of this page. With twelve slots, page index 1 and k = 1 give library
    // index 13, which is pal14. The loop does not run for page 0, whose mask is already complete.
    for (int k = 0; page > 0 && k < SlotsPerPage; ++k) mask |= library.present[page * SlotsPerPage + k] ? 1u << k : 0;
    ring.selectableMask = mask;
    // Puts the selection on the lowest offered slot. If the mask is empty, slot keeps its initial
    // zero.
    for (int32_t k = 0; k < SlotsPerPage; ++k) {
      if ((mask >> k) & 1) {
        ring.slot = k;
        break;
      }
    }
    // The buffer is reused, so without this fill the previous page would show through.
    std::fill(pixels.begin(), pixels.end(), Rgb(24, 28, 48));
    PaintRing(view, ring, 320, 240);
    PutText(pixels.data(), w, h, 16, 16, "PAGE " + std::to_string(page + 1) + " OF " + std::to_string(library.pageCount), 3,
            Rgb(255, 230, 120));
    const std::wstring file = folder + L"\\page-" + std::to_wstring(page + 1) + L".png";
    std::vector<uint8_t> png;
    // Encoding comes before the file is created, so a failure here leaves no empty file behind.
    if (!EncodePng(pixels.data(), w, h, 1, &png)) return false;
    HANDLE out = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(out, png.data(), static_cast<DWORD>(png.size()), &written, nullptr) && written == png.size();
    // CloseHandle stands first so that the handle is closed even after a failed write; the file
    // was opened without sharing and could not be deleted while open. Pages written earlier stay
    // on disk.
    if (!CloseHandle(out) || !ok) {
      DeleteFileW(file.c_str());
      return false;
    }
    std::printf("preview: %s\n", Utf8(file).c_str());
  }
  return true;
}
