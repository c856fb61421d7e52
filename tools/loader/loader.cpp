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
// The longest path Windows holds: no folder a game can be started from is
// cut short. Static, not on the stack: the loader has no heap and runs on
// the game's first thread before its first instruction.
constexpr DWORD PathChars = 32768;
wchar_t PathBuffer[PathChars];
wchar_t LogPath[PathChars];

// `what` appended at `at`; false, and `to` left as it was, when it does not
// fit: a path is whole or not used.
bool Append(wchar_t* to, DWORD at, const wchar_t* what, DWORD capacity) {
  DWORD length = 0;
  while (what[length] != 0) ++length;
  if (at + length + 1 > capacity) return false;
  for (DWORD i = 0; i < length; ++i) to[at + i] = what[i];
  to[at + length] = 0;
  return true;
}

// The folder of this file, with its separator; 0 when it cannot be known.
DWORD OwnFolder(HMODULE self, wchar_t* path) {
  DWORD length = GetModuleFileNameW(self, path, PathChars);
  if (length == 0 || length >= PathChars) return 0;
  while (length > 0 && path[length - 1] != L'\\' && path[length - 1] != L'/') --length;
  path[length] = 0;
  return length;
}

// One line for the player, beside the game: why the picker is not there.
// Where no log can be written, the line goes to the system's debug output
// (a debugger or a debug viewer shows it) rather than nowhere.
void Log(HMODULE self, const char* line) {
  const DWORD folder = OwnFolder(self, LogPath);
  HANDLE log = INVALID_HANDLE_VALUE;
  if (folder != 0 && Append(LogPath, folder, LogFile, PathChars)) {
    log = CreateFileW(LogPath, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  if (log == INVALID_HANDLE_VALUE) {
    OutputDebugStringA(line);
    return;
  }
  DWORD length = 0, written = 0;
  while (line[length] != 0) ++length;
  WriteFile(log, line, length, &written, nullptr);
  CloseHandle(log);
}

}  // namespace

extern "C" void* RealExports[];

// Both loads run here, under the system's loader lock, because the picker
// must be in place before the game's first instruction and nothing else of
// ours runs that early. They are safe where they run: this is the process's
// start, on its only thread, so no other thread holds or waits for the lock
// (it is taken again by this same thread, which may); the system's winmm.dll
// and palring.dll need only libraries the game has loaded and started
// already (kernel32, user32); and palring.dll's own entry point does nothing
// that waits on another thread or loads a library of its own: it rewrites
// the game's bytes, reads one small file and pins itself, all on this thread.
extern "C" BOOL WINAPI LoaderMain(HINSTANCE self, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  DisableThreadLibraryCalls(self);
  wchar_t* const path = PathBuffer;
  const UINT system = GetSystemDirectoryW(path, PathChars);
  HMODULE real = nullptr;
  if (system > 0 && system < PathChars && Append(path, system, RealLibrary, PathChars)) real = LoadLibraryW(path);
  if (real == nullptr) {
    Log(self, "palring-loader: the system's winmm.dll could not be loaded; its functions fail in this game\r\n");
  } else {
    // A name the system's library lacks keeps its stub's failing routine.
    for (DWORD i = 0; i < ExportCount; ++i) {
      if (FARPROC f = GetProcAddress(real, ExportNames[i])) RealExports[i] = reinterpret_cast<void*>(f);
    }
  }
  const DWORD folder = OwnFolder(self, path);
  if (folder == 0 || !Append(path, folder, PluginFile, PathChars)) {
    Log(self, "palring-loader: the game's folder could not be named (its path is longer than Windows allows); "
              "palring.dll was not loaded\r\n");
    return TRUE;
  }
  if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) {
    Log(self, "palring-loader: palring.dll is not in the game's folder; the game runs without the picker\r\n");
  } else if (LoadLibraryW(path) == nullptr) {
    Log(self, "palring-loader: palring.dll is there but did not load (damaged, or not the 32-bit build); the game "
              "runs without the picker\r\n");
  } else if (OwnFolder(self, path) != 0 && Append(path, folder, LogFile, PathChars)) {
    // A log of an earlier failure would only mislead now.
    DeleteFileW(path);
  }
  return TRUE;
}
