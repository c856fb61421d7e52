// The inspector's edge with Windows: the code page as the game's 8-bit file
// calls use it.
#include <windows.h>

#include "tools/inspect/file_bytes.h"
#include "tools/inspect/system.h"
#include "tools/wide_text.h"

std::string CodePageToUtf8(const std::string& text) { return AnsiToUtf8(text); }

bool Utf8ToCodePage(const std::string& text, std::string* out) {
  out->clear();
  const std::wstring wide = Wide(text);
  if (wide.empty()) return true;
  BOOL lossy = FALSE;
  const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), static_cast<int>(wide.size()), nullptr,
                                    0, nullptr, &lossy);
  if (n <= 0 || lossy) return false;
  out->resize(static_cast<size_t>(n));
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), static_cast<int>(wide.size()), &(*out)[0], n,
                      nullptr, &lossy);
  return !lossy;
}

bool SameFileName(const std::string& a, const std::string& b) {
  return CompareStringOrdinal(Wide(a).c_str(), -1, Wide(b).c_str(), -1, TRUE) == CSTR_EQUAL;
}

FileFacts ReadFileFacts(const std::string& path) {
  FileFacts facts;
  // The code page's bytes turned wide here, as the system's narrow calls
  // would turn them: the same file the game opens.
  const std::wstring wide = Wide(AnsiToUtf8(path));
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return facts;
  facts.exists = true;
  facts.folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (facts.folder) return facts;
  HANDLE f = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return facts;
  // A file too short to read counts as opened; its size says the rest.
  ReadFileBytes(f, MaxFileFactsBytes, &facts.bytes, &facts.size);
  facts.opened = true;
  CloseHandle(f);
  return facts;
}
