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
void RefuseImage(CharacterReport* report, ImageTrouble trouble) {
  CharacterImage& image = report->image;
  image.trouble = trouble;
  image.state = trouble == ImageTrouble::NoFile           ? ImageState::Missing
                : trouble == ImageTrouble::NotIndexed     ? ImageState::NotIndexed
                : trouble == ImageTrouble::TooManyColours ? ImageState::TooManyColours
                                                          : ImageState::Unreadable;
  const ProblemKind code = trouble == ImageTrouble::NotIndexed       ? ProblemKind::ImageNotIndexed
                           : trouble == ImageTrouble::TooManyColours ? ProblemKind::ImageTooManyColours
                                                                     : ProblemKind::ImageUnreadable;
  Problem& problem = AddProblem(report, code, 0);
  problem.image = image;
  problem.image.indices.clear();
  SilenceForTheRun(report);
  if (report->code < ExitProblems && !report->problems.empty()) report->code = ExitProblems;
}

void ReadImage(const std::wstring& path, CharacterReport* report) {
  CharacterImage& image = report->image;
  image.file = OneSeparator(Utf8(path));
  const FileRead read = ReadWhole(path, MaxImageBytes);
  switch (read.outcome) {
    case ReadOutcome::Missing: return RefuseImage(report, ImageTrouble::NoFile);
    case ReadOutcome::Folder: return RefuseImage(report, ImageTrouble::Folder);
    case ReadOutcome::NotOpened:
    case ReadOutcome::Device: return RefuseImage(report, ImageTrouble::CannotOpen);
    case ReadOutcome::NotRead: return RefuseImage(report, ImageTrouble::CannotRead);
    case ReadOutcome::Read: break;
  }
  if (read.size > MaxImageBytes) return RefuseImage(report, ImageTrouble::TooBig);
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
      return RefuseImage(report, ImageTrouble::NotIndexed);
    case IndexedImageResult::TooManyColours:
      return RefuseImage(report, ImageTrouble::TooManyColours);
    case IndexedImageResult::TooLarge:
      image.width = decoded.width;
      image.height = decoded.height;
      return RefuseImage(report, ImageTrouble::TooLarge);
    case IndexedImageResult::Unsupported:
      return RefuseImage(report, ImageTrouble::Unsupported);
    case IndexedImageResult::Damaged: return RefuseImage(report, ImageTrouble::Damaged);
    default: return RefuseImage(report, ImageTrouble::NotAnImage);
  }
}

}  // namespace

void FindCharacterImage(const std::wstring& definition, const std::wstring& named, bool namedIsPath,
                        CharacterReport* report) {
  report->image = CharacterImage{};
  if (namedIsPath) return ReadImage(named, report);
  const std::wstring folder = FolderPrefix(definition);
  if (!named.empty()) return ReadImage(folder + named, report);
  for (const char* name : DefaultImageNames) {
    const std::wstring path = folder + Wide(name);
    if (IsFile(path)) return ReadImage(path, report);
  }
}
