// palring-loader.dll: dropped into a game folder under the name of a system
// library the game imports (winmm.dll), it stands in for that library and
// loads palring.dll from its own folder, so that starting the game in any way
// brings the picker. Every export is a stub (stubs.S, generated) that jumps
// to the real library's function, found in the system folder by full path:
// never the game folder's copy, which is this file.
//
// It needs no C runtime: kernel32 only, no heap. If palring.dll is missing or
// does not load, the game runs as it would without it, and palring-loader.log
// beside the game says why.
#include <windows.h>

namespace {

const char* const ExportNames[] = {
#include "exports.inc"
};
constexpr DWORD ExportCount = sizeof ExportNames / sizeof ExportNames[0];
constexpr wchar_t RealLibrary[] = L"\\winmm.dll";
constexpr wchar_t PluginFile[] = L"palring.dll";
constexpr wchar_t LogFile[] = L"palring-loader.log";
constexpr DWORD PathChars = 1024;

void Append(wchar_t* to, DWORD at, const wchar_t* what, DWORD capacity) {
  while (*what != 0 && at + 1 < capacity) to[at++] = *what++;
  to[at] = 0;
}

DWORD Length(const wchar_t* s) {
  DWORD n = 0;
  while (s[n] != 0) ++n;
  return n;
}

// The folder of this file, with its separator; 0 when it cannot be known.
DWORD OwnFolder(HMODULE self, wchar_t* path) {
  DWORD n = GetModuleFileNameW(self, path, PathChars);
  if (n == 0 || n >= PathChars) return 0;
  while (n > 0 && path[n - 1] != L'\\' && path[n - 1] != L'/') --n;
  path[n] = 0;
  return n;
}

// One line for the player, beside the game: why the picker is not there.
void Log(HMODULE self, const char* line) {
  wchar_t path[PathChars];
  const DWORD folder = OwnFolder(self, path);
  if (folder == 0) return;
  Append(path, folder, LogFile, PathChars);
  HANDLE f = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  DWORD length = 0, written = 0;
  while (line[length] != 0) ++length;
  WriteFile(f, line, length, &written, nullptr);
  CloseHandle(f);
}

}  // namespace

extern "C" void* RealExports[];

extern "C" BOOL WINAPI LoaderMain(HINSTANCE self, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  DisableThreadLibraryCalls(self);
  wchar_t path[PathChars];
  const UINT system = GetSystemDirectoryW(path, PathChars);
  HMODULE real = nullptr;
  if (system > 0 && system + Length(RealLibrary) < PathChars) {
    Append(path, system, RealLibrary, PathChars);
    real = LoadLibraryW(path);
  }
  if (real == nullptr) {
    Log(self, "palring-loader: the system's winmm.dll could not be loaded; its functions fail in this game\r\n");
  } else {
    // A name the system's library lacks keeps its stub's failing routine.
    for (DWORD i = 0; i < ExportCount; ++i) {
      if (FARPROC f = GetProcAddress(real, ExportNames[i])) RealExports[i] = reinterpret_cast<void*>(f);
    }
  }
  const DWORD folder = OwnFolder(self, path);
  if (folder == 0 || folder + Length(PluginFile) >= PathChars) {
    Log(self, "palring-loader: the game's folder has too long a path; palring.dll was not loaded\r\n");
    return TRUE;
  }
  Append(path, folder, PluginFile, PathChars);
  if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) {
    Log(self, "palring-loader: palring.dll is not in the game's folder; the game runs without the picker\r\n");
  } else if (LoadLibraryW(path) == nullptr) {
    Log(self, "palring-loader: palring.dll is there but did not load (damaged, or not the 32-bit build); the game "
              "runs without the picker\r\n");
  } else {
    // A log of an earlier failure would only mislead now.
    OwnFolder(self, path);
    Append(path, folder, LogFile, PathChars);
    DeleteFileW(path);
  }
  return TRUE;
}
