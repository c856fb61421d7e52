// The character's own picture, read once for the sheet that draws it in
// every palette: found beside the definition file (or where the author
// points), decoded to palette indices, or named with the reason it cannot be
// drawn. A picture of colours is never matched to a palette by guesswork.
#include <windows.h>

#include <cstdio>

#include "tools/inspect/file_bytes.h"
#include "tools/inspect/problems.h"
#include "tools/inspect/report.h"
#include "tools/palette_formats/palette_formats.h"
#include "tools/wide_text.h"

namespace {

// Far above any sprite of MaxIndexedImageSide squared at 8 bits, with room
// for a file's own waste.
constexpr uint64_t MaxImageBytes = 32u << 20;

std::string Describe(const IndexedImage& image) {
  switch (image.result) {
    case IndexedImageResult::NotAnImage: return "it is not a PNG, BMP, GIF or PCX image";
    case IndexedImageResult::TooLarge:
      return "it is " + std::to_string(image.width) + " x " + std::to_string(image.height) +
             " pixels; the inspector draws images up to " + std::to_string(MaxIndexedImageSide) + " on a side";
    case IndexedImageResult::Unsupported: return "it is " + image.detail + ", which the inspector does not read";
    case IndexedImageResult::Damaged: return "it is damaged: " + image.detail;
    default: return "";
  }
}

void Refuse(CharacterReport* r, const std::string& state, const char* code, const std::string& reason) {
  r->image.state = state;
  r->image.reason = reason;
  AddProblem(r, code, 0, "the image " + r->image.file + " is not drawn: " + reason);
  if (r->code < ExitProblems) r->code = ExitProblems;
}

void ReadImage(const std::wstring& path, CharacterReport* r) {
  CharacterImage& image = r->image;
  image.file = OneSeparator(Utf8(path));
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return Refuse(r, "missing", ProblemCode::ImageUnreadable, "no such file");
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return Refuse(r, "unreadable", ProblemCode::ImageUnreadable, "it is a folder");
  std::vector<uint8_t> bytes;
  uint64_t size = 0;
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (f == INVALID_HANDLE_VALUE) return Refuse(r, "unreadable", ProblemCode::ImageUnreadable, "it cannot be opened");
  const bool read = ReadFileBytes(f, MaxImageBytes, &bytes, &size);
  CloseHandle(f);
  if (!read || size > MaxImageBytes) {
    return Refuse(r, "unreadable", ProblemCode::ImageUnreadable,
                  size > MaxImageBytes ? "it is larger than any sprite (over 32 MiB)" : "it cannot be read");
  }
  IndexedImage decoded;
  DecodeIndexedImage(bytes.data(), bytes.size(), &decoded);
  if (decoded.result != IndexedImageResult::NotAnImage) image.format = PaletteKindKey(decoded.kind);
  switch (decoded.result) {
    case IndexedImageResult::Decoded:
      image.state = "drawn";
      image.width = decoded.width;
      image.height = decoded.height;
      image.indices.swap(decoded.indices);
      return;
    case IndexedImageResult::NotIndexed:
      return Refuse(r, "not-indexed", ProblemCode::ImageNotIndexed,
                    "its pixels are colours" +
                        (decoded.colours >= 0 ? " (" + std::to_string(decoded.colours) + " of them)" : std::string()) +
                        ", not palette indices; save it as an 8-bit indexed image in the character's palette");
    case IndexedImageResult::TooManyColours:
      return Refuse(r, "too-many-colours", ProblemCode::ImageTooManyColours,
                    "it holds " + std::to_string(decoded.colours) +
                        " colours, more than the 256 of a palette; use one of the character's sprites, saved as "
                        "8-bit indexed");
    default: return Refuse(r, "unreadable", ProblemCode::ImageUnreadable, Describe(decoded));
  }
}

}  // namespace

void FindCharacterImage(const std::wstring& definition, const std::wstring& named, bool namedIsPath,
                        CharacterReport* r) {
  r->image = CharacterImage{};
  if (namedIsPath) return ReadImage(named, r);
  const size_t cut = definition.find_last_of(L"\\/");
  const std::wstring folder = cut == std::wstring::npos ? L"" : definition.substr(0, cut + 1);
  if (!named.empty()) return ReadImage(folder + named, r);
  for (const char* name : DefaultImageNames) {
    const std::wstring path = folder + Wide(name);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return ReadImage(path, r);
  }
}
