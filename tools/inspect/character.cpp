// Gathering one character's facts (where its definition lies, its bytes, the
// plug-in's own load of its palettes) and running the checks over them.
#include <windows.h>

#include <algorithm>
#include <memory>

#include "bytes/text_mark.h"
#include "host/host.h"
#include "palettes/palettes.h"
#include "tools/inspect/checks.h"
#include "tools/inspect/file_bytes.h"
#include "tools/inspect/mend.h"
#include "tools/inspect/report.h"
#include "tools/palette_formats/palette_formats.h"
#include "tools/wide_text.h"

namespace {

// The name in the system's 8-bit code page, as the game's file calls take
// it; false when some character has no exact form there.
bool InCodePage(const std::wstring& text, std::string* out) { return Utf8ToCodePage(Utf8(text), out); }

std::wstring LastComponent(const std::wstring& path) {
  const size_t cut = path.find_last_of(L"\\/");
  return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

// Restores the current folder on every way out of a check.
struct FolderKeeper {
  wchar_t saved[MAX_PATH * 4];
  bool kept;
  FolderKeeper() : kept(GetCurrentDirectoryW(MAX_PATH * 4, saved) > 0) {}
  ~FolderKeeper() {
    if (kept) SetCurrentDirectoryW(saved);
  }
};

// What a file given as the definition is when it is no text: a palette or
// an image by its header, or binary data (NUL bytes that UTF-16 text would
// not have); empty for text.
std::string NotADefinition(const std::vector<uint8_t>& bytes) {
  const PaletteFileKind kind = RecognisePaletteFile(bytes.data(), bytes.size());
  if (kind != PaletteFileKind::Raw && kind != PaletteFileKind::RawWithCount) return PaletteKindName(kind);
  ByteCursor start(bytes.data(), bytes.size());
  if (IsUtf16(TakeTextMark(start)) || LooksLikeUnmarkedUtf16(bytes.data(), bytes.size())) return "";
  const auto head = bytes.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(bytes.size(), 512));
  if (std::find(bytes.begin(), head, 0) == head) return "";
  return bytes.size() == 768 || bytes.size() == 772 ? "raw colours (a palette file)" : "binary data";
}


}  // namespace

void RefuseCharacter(const Problem& problem, int exitCode, CharacterReport* report) {
  report->checked = false;
  report->code = exitCode;
  report->problems.push_back(problem);
}

void CheckCharacter(const std::wstring& definition, CharacterReport* report, MendInput* forFix) {
  CharacterReport& r = *report;
  // The plug-in's load scratch alone is some 140 KB: the context lives on
  // the heap, one per character.
  const std::unique_ptr<CheckContext> context(new CheckContext());
  DefinitionFacts& facts = context->definition;
  // The path as given, split the way the game's record holds it: the folder
  // and the file name.
  const size_t cut = definition.find_last_of(L"\\/");
  const std::wstring folderW = cut == std::wstring::npos ? L"" : definition.substr(0, cut);
  const std::wstring fileW = cut == std::wstring::npos ? definition : definition.substr(cut + 1);
  r.definition = OneSeparator(Utf8(definition));

  wchar_t full[MAX_PATH * 4];
  const DWORD fullLength = GetFullPathNameW(definition.c_str(), MAX_PATH * 4, full, nullptr);
  const std::wstring fullPath = fullLength > 0 && fullLength < MAX_PATH * 4 ? std::wstring(full) : definition;
  const std::wstring characterFolder = LastComponent(fullPath.substr(0, fullPath.find_last_of(L"\\/")));
  std::string unused;
  facts.folderName = Utf8(characterFolder);
  facts.fileName = Utf8(fileW);
  facts.namesInCodePage = InCodePage(characterFolder, &unused) && InCodePage(fileW, &unused);

  // The check itself reaches the files even from a folder the code page
  // cannot name: from inside it, by relative 8-bit names (and its own wide
  // reads by the full path, which a change of folder leaves as it was).
  FolderKeeper keeper;
  std::string directory, fileName;
  bool enteredFolder = false;
  if (!InCodePage(folderW, &directory)) {
    directory.clear();
    enteredFolder = SetCurrentDirectoryW(folderW.c_str()) != 0;
    if (!enteredFolder) directory = "?";
  }
  if (!InCodePage(fileW, &fileName)) {
    wchar_t shortPath[MAX_PATH * 4];
    const DWORD n = GetShortPathNameW(fullPath.c_str(), shortPath, MAX_PATH * 4);
    if (n == 0 || n >= MAX_PATH * 4 || !InCodePage(LastComponent(shortPath), &fileName)) fileName = "?";
  }
  if (directory.size() > static_cast<size_t>(MaxDirectoryBytes) ||
      fileName.size() > static_cast<size_t>(MaxFileNameBytes)) {
    r.namesCut = true;
  }
  char built[MaxPalettePath + 1];
  const int builtLength = BuildDefinitionPath(directory.c_str(), fileName.c_str(), built);
  // Read as a person's editor would, to the end; the game's share is the
  // first MaxDefinitionBytes.
  const HANDLE f = directory == "?" || fileName == "?"
                       ? INVALID_HANDLE_VALUE
                       : CreateFileW(fullPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  uint64_t size = 0;
  std::vector<uint8_t> text;
  const bool read = f != INVALID_HANDLE_VALUE && ReadFileBytes(f, MaxFileFactsBytes, &text, &size) &&
                    PlatformPathExists(built);
  if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
  if (!read) {
    r.checked = false;
    CheckNames(facts, &r);
    r.readFailed = true;
    AddProblem(&r, ProblemKind::Unreadable, 0);
    r.code = ExitUnreadable;
    return;
  }
  r.bytes = size;  // the file's own size, however little of it is read
  const std::string kind = NotADefinition(text);
  if (!kind.empty()) {
    // Said once: its bytes read as lines would only be a screen of junk.
    r.checked = false;
    AddProblem(&r, ProblemKind::NotADefinition, 0).quoted = kind;
    r.code = ExitUnreadable;
    return;
  }
  r.checked = true;
  ReadDefinitionText(text, &facts);
  facts.base = std::string(built, BaseDirectoryLength(built, builtLength));
  facts.shownBase = enteredFolder ? Utf8(folderW) + "\\" : AnsiToUtf8(facts.base);
  if (forFix != nullptr) {
    // The mends name files by 8-bit paths: a folder the code page cannot
    // name, or names the game cuts, cannot be mended.
    forFix->usable = !enteredFolder && !r.namesCut;
    forFix->text = std::move(text);
    forFix->base = facts.base;
    forFix->shownBase = facts.shownBase;
    context->read = forFix->files;
  }
  CheckDefinition(*context, directory.c_str(), fileName.c_str(), &r);
}
