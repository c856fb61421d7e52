// What the inspector's end-to-end tests share: running it, reading what it
// wrote.
#pragma once

#include <windows.h>

#include <algorithm>
#include <string>

#include "standin/temp_tree.h"
#include "tests/support/run_program.h"

namespace inspect_test {

// Takes a copy, so the caller's path keeps its forward slashes; expected text needs this form
// because the inspector prints paths with backslashes.
inline std::string Backslashed(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

// The arguments join the command line as they stand, so callers wrap paths in Quoted first.
inline std::string Inspect(const std::string& arguments) { return Program("palring-inspect.exe") + " " + arguments; }

// A file that cannot be opened gives the same empty string as an empty file; use Exists to tell
// them apart.
inline std::string ReadFileBytes(const std::string& path) {
  std::string bytes;
  HANDLE f = CreateFileW(TempTree::Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return bytes;
  char buffer[65536];
  DWORD n = 0;
  while (ReadFile(f, buffer, sizeof buffer, &n, nullptr) && n > 0) bytes.append(buffer, n);
  CloseHandle(f);
  return bytes;
}

// True for folders as well as files, since both have attributes.
inline bool Exists(const std::string& path) {
  return GetFileAttributesW(TempTree::Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline bool ValidUtf8(const std::string& text) {
  // Empty text is accepted first because MultiByteToWideChar returns 0 for zero length, just as it
  // does for invalid bytes.
  return text.empty() || MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                                             nullptr, 0) > 0;
}

// Would the game's 8-bit file calls lose letters of `utf8` on this system?
inline bool OutsideCodePage(const std::string& utf8) {
  const std::wstring wide = TempTree::Wide(utf8);
  BOOL lossy = FALSE;
  char narrow[256];
  // Without WC_NO_BEST_FIT_CHARS, a letter swapped for a similar one would not set lossy.
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), static_cast<int>(wide.size()), narrow, sizeof narrow,
                      nullptr, &lossy);
  return lossy != 0;
}

inline const char Cyrillic[] = "\xD0\x9A\xD0\xB8\xD1\x80\xD0\xB8\xD0\xBB\xD0\xBB\xD0\xB8\xD1\x86\xD0\xB0";  // Кириллица

}  // namespace inspect_test
