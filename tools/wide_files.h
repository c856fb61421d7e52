// Files and folders opened by their wide names, for every program around the
// plug-in: a narrow call passes a name through the system's 8-bit code page,
// which turns a folder such as "Игры" into "????" and then fails.
// tests/tools/wide_paths_test.sh fails on a narrow file call in tools/.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/wide_text.h"

// Makes `folder` and every missing folder above it.
inline bool MakeFolders(const std::wstring& folder) {
  for (size_t i = 0; i <= folder.size(); ++i) {
    if (i < folder.size() && folder[i] != L'\\' && folder[i] != L'/') continue;
    const std::wstring prefix = folder.substr(0, i);
    if (prefix.empty() || prefix.back() == L':') continue;
    const DWORD attributes = GetFileAttributesW(prefix.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
      continue;
    }
    if (!CreateDirectoryW(prefix.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
  }
  return true;
}

// Writes the whole file, replacing one that is there; a file that could not
// be written whole is removed, so no half picture is left to be mistaken
// for a whole one.
inline bool WriteBytes(const std::wstring& file, const void* bytes, size_t size) {
  HANDLE out = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(out, bytes, static_cast<DWORD>(size), &written, nullptr) && written == size;
  if (!CloseHandle(out) || !ok) {
    DeleteFileW(file.c_str());
    return false;
  }
  return true;
}

// The attributes of a file named in UTF-8, or INVALID_FILE_ATTRIBUTES.
inline DWORD AttributesOf(const std::string& utf8) { return GetFileAttributesW(Wide(utf8).c_str()); }

// `path` made absolute from the current folder, in UTF-8; as given when the
// system cannot make it so.
inline std::string AbsolutePath(const std::string& utf8) {
  const std::wstring path = Wide(utf8);
  const DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return utf8;
  std::wstring full(n, L'\0');
  const DWORD m = GetFullPathNameW(path.c_str(), n, &full[0], nullptr);
  if (m == 0 || m >= n) return utf8;
  full.resize(m);
  return Utf8(full);
}
