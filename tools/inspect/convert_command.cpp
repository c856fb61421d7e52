// The converter's one line: what was written, or why nothing was.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/inspect/convert_command.h"
#include "tools/inspect/file_bytes.h"
#include "tools/inspect/report.h"
#include "tools/palette_formats/palette_formats.h"
#include "tools/wide_files.h"
#include "tools/wide_text.h"

namespace {

constexpr DWORD MaxInputBytes = 64u << 20;

// Why an input gives no colours before any are looked for; empty when its
// bytes are in `bytes`.
std::string ReadInput(const std::wstring& path, const std::string& name, std::vector<uint8_t>* bytes) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return "no such file: " + name;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return name + " is a folder, not a palette file";
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (f == INVALID_HANDLE_VALUE) return name + " cannot be opened (another program may hold it)";
  // No palette or image of a palette's kind comes near the cap: a larger
  // file is named by its start.
  uint64_t size = 0;
  const bool ok = ReadFileBytes(f, MaxInputBytes, bytes, &size);
  CloseHandle(f);
  if (!ok) return name + " cannot be read";
  if (size <= MaxInputBytes) return "";
  const PaletteFileKind kind = ClaimedPaletteKind(bytes->data(), bytes->size());
  const std::string what = kind == PaletteFileKind::Raw || kind == PaletteFileKind::RawWithCount
                               ? std::string("a file of no palette's kind")
                               : std::string("the start of ") + PaletteKindName(kind);
  return name + " is " + what + ", " + std::to_string(size >> 20) + " MB: far larger than any palette (768 bytes)";
}

}  // namespace

int ConvertCommand(const std::wstring& in, const std::wstring& out, bool replace) {
  const std::string inName = OneSeparator(Utf8(in)), outName = OneSeparator(Utf8(out));
  std::vector<uint8_t> bytes;
  const std::string unread = ReadInput(in, inName, &bytes);
  if (!unread.empty()) {
    std::printf("not converted: %s\n", unread.c_str());
    return ExitUnreadable;
  }
  const DWORD outAttributes = GetFileAttributesW(out.c_str());
  if (outAttributes != INVALID_FILE_ATTRIBUTES && !replace) {
    std::fprintf(stderr, "palring-inspect: %s already exists; nothing written (add --force to replace it)\n",
                 outName.c_str());
    return ExitUsage;
  }
  PaletteConversion conversion{};
  ConvertPaletteFile(bytes.data(), bytes.size(), &conversion);
  const std::string kind = PaletteKindName(conversion.kind);
  switch (conversion.result) {
    case ConversionResult::TrueColour:
      std::printf("not converted: %s is %s in true colour, with no colour table to take; save it as an 8-bit "
                  "(indexed, 256 colours) image first\n",
                  inName.c_str(), kind.c_str());
      return ExitProblems;
    case ConversionResult::NoColourTable:
      std::printf("not converted: %s is %s without a colour table (a grey image has none)\n", inName.c_str(),
                  kind.c_str());
      return ExitProblems;
    case ConversionResult::TooShort: {
      // A file that starts as one of the kinds but does not read as one is
      // named by that start, with the rule it breaks where it is a count.
      const PaletteFileKind claimed = ClaimedPaletteKind(bytes.data(), bytes.size());
      if (claimed != PaletteFileKind::Raw) {
        std::printf("not converted: %s starts as %s but does not read as one (%zu bytes)%s\n", inName.c_str(),
                    PaletteKindName(claimed), bytes.size(),
                    claimed == PaletteFileKind::JascText
                        ? ": the number on its third line must be the number of colour lines after it"
                        : "");
        return ExitProblems;
      }
      std::printf("not converted: %s is %zu bytes of no known kind; a raw palette is 768 bytes\n", inName.c_str(),
                  bytes.size());
      return ExitProblems;
    }
    case ConversionResult::Converted:
    case ConversionResult::AlreadyRaw:
      break;
  }
  // Its folder made first, as --png makes the pictures' folders.
  const size_t cut = out.find_last_of(L"\\/");
  if (cut != std::wstring::npos && cut > 0 && !MakeFolders(out.substr(0, cut))) {
    std::printf("not converted: the folder of %s cannot be made\n", outName.c_str());
    return ExitPreviewFailed;
  }
  HANDLE f = CreateFileW(out.c_str(), GENERIC_WRITE, 0, nullptr, replace ? CREATE_ALWAYS : CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  const bool ok = f != INVALID_HANDLE_VALUE &&
                  WriteFile(f, conversion.palette, sizeof conversion.palette, &written, nullptr) &&
                  written == sizeof conversion.palette;
  if (f != INVALID_HANDLE_VALUE && (!CloseHandle(f) || !ok)) DeleteFileW(out.c_str());
  if (!ok) {
    std::printf("not converted: %s cannot be written\n", outName.c_str());
    return ExitPreviewFailed;
  }
  if (conversion.result == ConversionResult::AlreadyRaw) {
    std::printf("copied: %s is already %s; its first 768 bytes are in %s\n", inName.c_str(), kind.c_str(),
                outName.c_str());
  } else if (conversion.colours < 256) {
    std::printf("converted: %s (%s, %d colours) to %s, 768 bytes of raw colours; colours %d-255 are black "
                "(padding)\n",
                inName.c_str(), kind.c_str(), conversion.colours, outName.c_str(), conversion.colours);
  } else {
    std::printf("converted: %s (%s, 256 colours) to %s, 768 bytes of raw colours\n", inName.c_str(), kind.c_str(),
                outName.c_str());
  }
  return ExitClean;
}
