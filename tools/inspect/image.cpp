// The character's own picture, read once for the sheet that draws it in
// every palette: found beside the definition file (or where the author
// points), decoded to palette indices, or named with the reason it cannot be
// drawn. A picture of colours is never matched to a palette by guesswork.
#include <windows.h>

#include <cstdio>

#include "tools/inspect/file_bytes.h"
#include "tools/inspect/report.h"
#include "tools/palette_formats/palette_formats.h"
#include "tools/wide_text.h"

namespace {

// Far above any sprite of MaxIndexedImageSide squared at 8 bits, with room
// for a file's own waste.
constexpr uint64_t MaxImageBytes = 32u << 20;

// An image that cannot be drawn: its state and its problem follow from
// what keeps it from being drawn.
void Refuse(CharacterReport* r, ImageTrouble trouble) {
  CharacterImage& image = r->image;
  image.trouble = trouble;
  image.state = trouble == ImageTrouble::NoFile           ? ImageState::Missing
                : trouble == ImageTrouble::NotIndexed     ? ImageState::NotIndexed
                : trouble == ImageTrouble::TooManyColours ? ImageState::TooManyColours
                                                          : ImageState::Unreadable;
  const ProblemKind code = trouble == ImageTrouble::NotIndexed       ? ProblemKind::ImageNotIndexed
                           : trouble == ImageTrouble::TooManyColours ? ProblemKind::ImageTooManyColours
                                                                     : ProblemKind::ImageUnreadable;
  Problem& problem = AddProblem(r, code, 0);
  problem.image = image;
  problem.image.indices.clear();
  if (r->code < ExitProblems) r->code = ExitProblems;
}

void ReadImage(const std::wstring& path, CharacterReport* r) {
  CharacterImage& image = r->image;
  image.file = OneSeparator(Utf8(path));
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return Refuse(r, ImageTrouble::NoFile);
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    return Refuse(r, ImageTrouble::Folder);
  }
  std::vector<uint8_t> bytes;
  uint64_t size = 0;
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (f == INVALID_HANDLE_VALUE) return Refuse(r, ImageTrouble::CannotOpen);
  const bool read = ReadFileBytes(f, MaxImageBytes, &bytes, &size);
  CloseHandle(f);
  if (!read || size > MaxImageBytes) {
    return Refuse(r, size > MaxImageBytes ? ImageTrouble::TooBig : ImageTrouble::CannotRead);
  }
  IndexedImage decoded;
  DecodeIndexedImage(bytes.data(), bytes.size(), &decoded);
  image.isImage = decoded.result != IndexedImageResult::NotAnImage;
  image.kind = decoded.kind;
  image.colours = decoded.colours;
  image.detail = decoded.detail;
  switch (decoded.result) {
    case IndexedImageResult::Decoded:
      image.state = ImageState::Drawn;
      image.width = decoded.width;
      image.height = decoded.height;
      image.indices.swap(decoded.indices);
      return;
    case IndexedImageResult::NotIndexed:
      return Refuse(r, ImageTrouble::NotIndexed);
    case IndexedImageResult::TooManyColours:
      return Refuse(r, ImageTrouble::TooManyColours);
    case IndexedImageResult::TooLarge:
      image.width = decoded.width;
      image.height = decoded.height;
      return Refuse(r, ImageTrouble::TooLarge);
    case IndexedImageResult::Unsupported:
      return Refuse(r, ImageTrouble::Unsupported);
    case IndexedImageResult::Damaged: return Refuse(r, ImageTrouble::Damaged);
    default: return Refuse(r, ImageTrouble::NotAnImage);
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
