// Gathering one character's facts (where its definition lies, its bytes, the
// plug-in's own load of its palettes) and running the checks over them.
#include <algorithm>
#include <memory>

#include "bytes/text_mark.h"
#include "host/host.h"
#include "palettes/palettes.h"
#include "tools/files/files.h"
#include "tools/inspect/checks.h"
#include "tools/inspect/mend.h"
#include "tools/inspect/report.h"
#include "tools/palette_formats/palette_formats.h"

namespace {

// The name in the system's 8-bit code page, as the game's file calls take
// it; false when some character has no exact form there.
bool NameInCodePage(const std::wstring& text, std::string* out) { return Utf8ToCodePage(Utf8(text), out); }

// What a file given as the definition is when it is no text: a palette or
// an image by its header, or binary data (NUL bytes that UTF-16 text would
// not have); empty for text.
std::string NotADefinition(const std::vector<uint8_t>& bytes) {
  // Text is for the lines below to tell apart.
  const PaletteFileKind kind = RecognisePaletteFile(bytes.data(), bytes.size());
  if (!IsRawPalette(kind) && kind != PaletteFileKind::Text)
    return PaletteKindName(kind);
  ByteCursor start(bytes.data(), bytes.size());
  if (IsUtf16(TakeTextMark(start)) || LooksLikeUnmarkedUtf16(bytes.data(), bytes.size())) return "";
  const auto head = bytes.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(bytes.size(), 512));
  if (std::find(bytes.begin(), head, 0) == head) return "";
  return RawPaletteSize(bytes.size()) ? "raw colours (a palette file)" : "binary data";
}


}  // namespace

void RefuseCharacter(const Problem& problem, int exitCode, CharacterReport* report) {
  report->checked = false;
  report->code = exitCode;
  report->problems.push_back(problem);
}

std::wstring EnterGameFolder(const std::wstring& definition) {
  const std::wstring full = FullPath(definition);
  const std::wstring character = FolderPart(full), characters = FolderPart(character);
  const auto root = [](const std::wstring& folder) { return folder.empty() || folder.back() == L':'; };
  // A character at a drive's root, or in a folder at one, has fewer
  // folders above it: the game then stands at that root.
  std::wstring folder, fromThere;
  if (root(character)) {
    folder = character + L"\\", fromThere = LastComponent(full);
  } else if (root(characters)) {
    folder = characters + L"\\", fromThere = LastComponent(character) + L"\\" + LastComponent(full);
  } else {
    const std::wstring game = FolderPart(characters);
    folder = root(game) ? game + L"\\" : game;
    fromThere = LastComponent(characters) + L"\\" + LastComponent(character) + L"\\" + LastComponent(full);
  }
  return EnterFolder(folder) ? fromThere : full;
}

void CheckCharacter(const std::wstring& typed, CharacterReport* report, MendInput* forFix) {
  CharacterReport& character = *report;
  if (character.definition.empty()) character.definition = OneSeparator(Utf8(typed));
  const std::wstring shownFolder = FolderPrefix(Wide(character.definition));
  FolderKeeper keeper;
  const std::wstring definition = EnterGameFolder(typed);
  // The plug-in's load scratch alone is some 140 KB: the context lives on
  // the heap, one per character.
  const std::unique_ptr<CheckContext> context(new CheckContext());
  DefinitionFacts& facts = context->definition;
  // The path as given, split the way the game's record holds it: the folder
  // and the file name.
  const std::wstring folderW = FolderPart(definition);
  const std::wstring fileW = LastComponent(definition);

  const std::wstring fullPath = FullPath(definition);
  const std::wstring characterFolder = LastComponent(FolderPart(fullPath));
  std::string unused;
  facts.folderName = Utf8(characterFolder);
  facts.fileName = Utf8(fileW);
  facts.namesInCodePage = NameInCodePage(characterFolder, &unused) && NameInCodePage(fileW, &unused);

  // The check itself reaches the files even from a folder the code page
  // cannot name: from inside it, by relative 8-bit names (and its own wide
  // reads by the full path, which a change of folder leaves as it was).
  std::string directory, fileName;
  bool enteredFolder = false;
  if (!NameInCodePage(folderW, &directory)) {
    directory.clear();
    enteredFolder = EnterFolder(folderW);
    if (!enteredFolder) directory = "?";
  }
  if (!NameInCodePage(fileW, &fileName)) {
    const std::wstring shortPath = ShortPath(fullPath);
    if (shortPath.empty() || !NameInCodePage(LastComponent(shortPath), &fileName)) fileName = "?";
  }
  if (directory.size() > static_cast<size_t>(MaxDirectoryBytes) ||
      fileName.size() > static_cast<size_t>(MaxFileNameBytes)) {
    character.namesCut = true;
    character.gameFolder = OneSeparator(Utf8(folderW));
  }
  char built[MaxPalettePath + 1];
  const int builtLength = BuildDefinitionPath(directory.c_str(), fileName.c_str(), built);
  // Read as a person's editor would, to the end; the game's share is the
  // first MaxDefinitionBytes.
  FileRead read;
  if (directory != "?" && fileName != "?") read = ReadWhole(fullPath, MaxFileFactsBytes);
  std::vector<uint8_t>& text = read.bytes;
  const uint64_t size = read.size;
  if (read.outcome != ReadOutcome::Read || !PlatformPathExists(built)) {
    character.checked = false;
    CheckNames(facts, &character);
    character.readFailed = true;
    AddProblem(&character, ProblemKind::Unreadable, 0);
    character.code = ExitUnreadable;
    return;
  }
  character.bytes = size;  // the file's own size, however little of it is read
  const std::string kind = NotADefinition(text);
  if (!kind.empty()) {
    // Said once: its bytes read as lines would only be a screen of junk.
    character.checked = false;
    AddProblem(&character, ProblemKind::NotADefinition, 0).whatItIs = kind;
    character.code = ExitUnreadable;
    return;
  }
  character.checked = true;
  ReadDefinitionText(text, &facts);
  facts.base = std::string(built, BaseDirectoryLength(built, builtLength));
  facts.shownBase = OneSeparator(Utf8(shownFolder));
  if (forFix != nullptr) {
    // The mends name files by 8-bit paths: a folder the code page cannot
    // name, or names the game cuts, cannot be mended.
    forFix->usable = !enteredFolder && !character.namesCut;
    forFix->text = std::move(text);
    forFix->base = facts.base;
    forFix->shownBase = facts.shownBase;
    context->read = forFix->files;
  }
  CheckDefinition(*context, directory.c_str(), fileName.c_str(), &character);
}
