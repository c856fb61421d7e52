// The file room's one meeting with Windows: every call by its wide name.
#include "tools/files/files.h"

#include <windows.h>

#include <algorithm>

namespace {

// The one failure a test planned (PlanFileFailure), counted down step by
// step; nothing for a shipped program. Plain bytes, set before any code of
// the program runs (a test build's own static start), so it is never
// constructed after it was set.
struct Planned {
  FileStep step;
  int32_t nth;
  uint64_t afterBytes;
  wchar_t changed[1024];
  char changedTo[4096];
  size_t changedToSize;
};
Planned planned;

// Whether this step is the one planned to fail; a write's other program
// does its change after the write instead.
bool FailsNow(FileStep step) {
  if (planned.nth == 0 || planned.step != step) return false;
  return --planned.nth == 0;
}

// A buffer the system fills, grown to the length it asks for: calls that
// answer with the length they need when the buffer is short.
template <typename Call>
std::wstring AskGrowing(Call call) {
  std::wstring text(MAX_PATH, L'\0');
  for (int tries = 0; tries < 8; ++tries) {
    const DWORD length = call(&text[0], static_cast<DWORD>(text.size()));
    if (length == 0) return std::wstring();
    if (length < text.size()) {
      text.resize(length);
      return text;
    }
    text.assign(static_cast<size_t>(length) + 1, L'\0');
  }
  return std::wstring();
}

// Writes the bytes to a file opened for writing, which it closes; a file
// not written whole is removed.
bool WriteAndClose(HANDLE file, const std::wstring& path, const void* bytes, size_t size, bool flush) {
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  const auto* at = static_cast<const uint8_t*>(bytes);
  size_t done = 0;
  const bool failing = FailsNow(FileStep::Write);
  const std::wstring changed = failing ? std::wstring(planned.changed) : std::wstring();
  // A planned full disk: the bytes it lets through, then no more.
  const size_t room = failing && changed.empty() ? std::min<uint64_t>(size, planned.afterBytes) : size;
  while (ok && done < room) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(room - done, 1u << 20));
    ok = WriteFile(file, at + done, chunk, &written, nullptr) && written == chunk;
    done += written;
  }
  if (ok && done < size) {
    ok = false;
    SetLastError(ERROR_DISK_FULL);
  }
  if (ok && flush) ok = FlushFileBuffers(file) != 0;
  if (!CloseHandle(file)) ok = false;
  if (!ok) {
    // A write that stopped short without a reason is a full disk; the
    // removal below must not replace the reason LastFailure() gives.
    const DWORD why = GetLastError() != 0 ? GetLastError() : ERROR_DISK_FULL;
    DeleteFileW(path.c_str());
    SetLastError(why);
  }
  if (ok && !changed.empty()) {
    // Another program's edit, between this step and the next.
    const HANDLE other = CreateFileW(changed.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    if (other != INVALID_HANDLE_VALUE) {
      WriteFile(other, planned.changedTo, static_cast<DWORD>(planned.changedToSize), &written, nullptr);
      CloseHandle(other);
    }
  }
  return ok;
}

}  // namespace

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], length, nullptr, nullptr);
  return out;
}

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return std::wstring();
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), static_cast<int>(utf8.size()), &out[0], length);
  return out;
}

std::string CodePageToUtf8(const std::string& text) {
  if (text.empty()) return text;
  const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
  return Utf8(wide);
}

std::wstring FullPath(const std::wstring& path) {
  const std::wstring full =
      AskGrowing([&](wchar_t* into, DWORD room) { return GetFullPathNameW(path.c_str(), room, into, nullptr); });
  return full.empty() ? path : full;
}

std::wstring ProgramPath() {
  // GetModuleFileNameW answers a short buffer with its whole length, cut.
  std::wstring path(MAX_PATH, L'\0');
  while (path.size() <= 32768) {
    const DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
    if (length == 0) return std::wstring();
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.assign(path.size() * 2, L'\0');
  }
  return std::wstring();
}

std::wstring ShortPath(const std::wstring& path) {
  return AskGrowing([&](wchar_t* into, DWORD room) { return GetShortPathNameW(path.c_str(), into, room); });
}

std::wstring TemporaryFolder() {
  return AskGrowing([](wchar_t* into, DWORD room) { return GetTempPathW(room, into); });
}

PathKind KindOf(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::Missing;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::Folder : PathKind::File;
}

FileRead ReadWhole(const std::wstring& path, uint64_t cap) {
  FileRead read;
  // A device's name may have no attributes at all: it is opened to be told
  // apart from a file that is not there.
  const PathKind kind = KindOf(path);
  if (kind == PathKind::Folder) {
    read.outcome = ReadOutcome::Folder;
    return read;
  }
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    read.outcome = kind == PathKind::Missing ? ReadOutcome::Missing : ReadOutcome::NotOpened;
    return read;
  }
  LARGE_INTEGER length{};
  if (GetFileType(file) != FILE_TYPE_DISK) {
    read.outcome = ReadOutcome::Device;
  } else if (!GetFileSizeEx(file, &length)) {
    read.outcome = ReadOutcome::NotRead;
  } else {
    read.size = static_cast<uint64_t>(length.QuadPart);
    const size_t want = static_cast<size_t>(std::min<uint64_t>(read.size, cap));
    read.bytes.resize(want);
    size_t done = 0;
    while (done < want) {
      DWORD got = 0;
      const DWORD chunk = static_cast<DWORD>(std::min<size_t>(want - done, 1u << 20));
      if (!ReadFile(file, read.bytes.data() + done, chunk, &got, nullptr) || got == 0) break;
      done += got;
    }
    read.bytes.resize(done);
    read.outcome = done == want ? ReadOutcome::Read : ReadOutcome::NotRead;
  }
  CloseHandle(file);
  return read;
}

bool WriteNew(const std::wstring& path, const void* bytes, size_t size, bool flush) {
  return WriteAndClose(
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr), path, bytes,
      size, flush);
}

bool WriteWhole(const std::wstring& path, const void* bytes, size_t size) {
  return WriteAndClose(
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr), path, bytes,
      size, false);
}

void PlanFileFailure(const FileFailure& failure) {
  planned.step = failure.step;
  planned.nth = failure.nth;
  planned.afterBytes = failure.afterBytes;
  const size_t path = std::min(failure.changed.size(), sizeof planned.changed / sizeof planned.changed[0] - 1);
  std::copy(failure.changed.begin(), failure.changed.begin() + static_cast<std::ptrdiff_t>(path), planned.changed);
  planned.changed[path] = L'\0';
  planned.changedToSize = std::min(failure.changedTo.size(), sizeof planned.changedTo);
  std::copy(failure.changedTo.begin(), failure.changedTo.begin() + static_cast<std::ptrdiff_t>(planned.changedToSize),
            planned.changedTo);
}

bool CopyToNew(const std::wstring& from, const std::wstring& to) {
  if (FailsNow(FileStep::Copy)) {
    SetLastError(ERROR_DISK_FULL);
    return false;
  }
  return CopyFileW(from.c_str(), to.c_str(), TRUE) != 0;
}

bool ReplaceInOneStep(const std::wstring& replacement, const std::wstring& target) {
  if (FailsNow(FileStep::Replace)) {
    SetLastError(ERROR_SHARING_VIOLATION);  // as when another program holds the target
    return false;
  }
  return MoveFileExW(replacement.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool RemoveFile(const std::wstring& path) { return DeleteFileW(path.c_str()) != 0; }

bool MakeFolders(const std::wstring& folder) {
  for (size_t i = 0; i <= folder.size(); ++i) {
    if (i < folder.size() && folder[i] != L'\\' && folder[i] != L'/') continue;
    const std::wstring prefix = folder.substr(0, i);
    if (prefix.empty() || prefix.back() == L':') continue;
    const PathKind kind = KindOf(prefix);
    if (kind == PathKind::Folder) continue;
    if (kind == PathKind::File) {
      SetLastError(ERROR_FILE_EXISTS);  // a file where a folder must go
      return false;
    }
    if (!CreateDirectoryW(prefix.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
  }
  return true;
}

std::string LastFailure() {
  const DWORD code = GetLastError();
  wchar_t* words = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                     code, 0, reinterpret_cast<wchar_t*>(&words), 0, nullptr);
  std::wstring text = length > 0 ? std::wstring(words, length) : std::wstring();
  if (words != nullptr) LocalFree(words);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' || text.back() == L'.')) {
    text.pop_back();
  }
  return text.empty() ? "system error " + std::to_string(code) : Utf8(text);
}

std::vector<FolderEntry> ListFolder(const std::wstring& folder) {
  std::vector<FolderEntry> entries;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return entries;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    entries.push_back(FolderEntry{name, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return entries;
}

std::wstring CurrentFolder() {
  return AskGrowing([](wchar_t* into, DWORD room) { return GetCurrentDirectoryW(room, into); });
}

bool EnterFolder(const std::wstring& folder) { return SetCurrentDirectoryW(folder.c_str()) != 0; }
