// The character's own picture, read once for the sheet that draws it in
// every palette: found beside the definition file (or where the author
// points), decoded to palette indices, or named with the reason it cannot be
// drawn. A picture of colours is never matched to a palette by guesswork.
#include <cstdio>

#include "tools/files/files.h"
#include "tools/inspect/report.h"
#include "tools/palette_formats/palette_formats.h"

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
  const FileRead read = ReadWhole(path, MaxImageBytes);
  switch (read.outcome) {
    case ReadOutcome::Missing: return Refuse(r, ImageTrouble::NoFile);
    case ReadOutcome::Folder: return Refuse(r, ImageTrouble::Folder);
    case ReadOutcome::NotOpened:
    case ReadOutcome::Device: return Refuse(r, ImageTrouble::CannotOpen);
    case ReadOutcome::NotRead: return Refuse(r, ImageTrouble::CannotRead);
    case ReadOutcome::Read: break;
  }
  if (read.size > MaxImageBytes) return Refuse(r, ImageTrouble::TooBig);
  const std::vector<uint8_t>& bytes = read.bytes;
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
  const std::wstring folder = FolderPrefix(definition);
  if (!named.empty()) return ReadImage(folder + named, r);
  for (const char* name : DefaultImageNames) {
    const std::wstring path = folder + Wide(name);
    if (KindOf(path) == PathKind::File) return ReadImage(path, r);
  }
}
