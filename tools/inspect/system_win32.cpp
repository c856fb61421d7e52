// The inspector's edge with Windows: the code page as the game's 8-bit file
// calls use it.
#include <windows.h>

#include "tools/files/files.h"
#include "tools/inspect/system.h"


bool Utf8ToCodePage(const std::string& text, std::string* out) {
  out->clear();
  const std::wstring wide = Wide(text);
  if (wide.empty()) return true;
  BOOL lossy = FALSE;
  const int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, &lossy);
  if (length <= 0 || lossy) return false;
  out->resize(static_cast<size_t>(length));
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), static_cast<int>(wide.size()), &(*out)[0], length,
                      nullptr, &lossy);
  return !lossy;
}

bool SameFileName(const std::string& left, const std::string& right) {
  return CompareStringOrdinal(Wide(left).c_str(), -1, Wide(right).c_str(), -1, TRUE) == CSTR_EQUAL;
}

FileFacts ReadFileFacts(const std::string& path) {
  // The code page's bytes turned wide here, as the system's narrow calls
  // would turn them: the same file the game opens.
  FileRead read = ReadWhole(Wide(CodePageToUtf8(path)), MaxFileFactsBytes);
  FileFacts facts;
  facts.exists = read.outcome != ReadOutcome::Missing;
  facts.folder = read.outcome == ReadOutcome::Folder;
  // A file too short to read counts as opened; its size says the rest. A
  // device is one the game's reader never opens.
  facts.opened = read.outcome == ReadOutcome::Read || read.outcome == ReadOutcome::NotRead;
  facts.size = read.size;
  facts.bytes.swap(read.bytes);
  return facts;
}
