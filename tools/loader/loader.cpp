// palring-loader.dll: dropped into a game folder under the name of a system
// library the game imports (winmm.dll), it stands in for that library and
// loads palring.dll from its own folder, so that starting the game in any way
// brings the picker. Every export is a stub (stubs.S, generated) that jumps
// to the real library's function, found in the system folder by full path:
// never the game folder's copy, which is this file.
//
// It needs no C runtime: kernel32 only, no heap. If palring.dll is missing,
// does not load, or leaves a game whose places differ as it is, the game runs
// as it would without it, and palring-loader.log beside the game says why (in
// the temporary folder, when the game's folder cannot be written); a start
// with the picker in place removes that log.
#include <windows.h>

#include "host/host.h"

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

// A log's text, built in a fixed buffer: what does not fit is left off.
struct LogText {
  char bytes[4096];
  DWORD length;
};
LogText Text;
LogText Details;  // the places, one line each
LogText Framed;  // Text, with the lines that say why it is in the temporary folder

void Say(LogText& text, const char* what) {
  for (DWORD i = 0; what[i] != 0 && text.length < sizeof text.bytes; ++i) text.bytes[text.length++] = what[i];
}
void SayText(LogText& text, const LogText& what) {
  for (DWORD i = 0; i < what.length && text.length < sizeof text.bytes; ++i) text.bytes[text.length++] = what.bytes[i];
}
void SayWide(LogText& text, const wchar_t* what) {
  const int room = static_cast<int>(sizeof text.bytes - text.length);
  const int made = WideCharToMultiByte(CP_UTF8, 0, what, -1, text.bytes + text.length, room, nullptr, nullptr);
  if (made > 0) text.length += static_cast<DWORD>(made - 1);  // without its terminating zero
}
void SayNumber(LogText& text, DWORD number) {
  char digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  char one[2] = {0, 0};
  while (count > 0) {
    one[0] = digits[--count];
    Say(text, one);
  }
}
// Bytes in capitals, addresses in small letters, as the launcher writes them.
void SayHex(LogText& text, uint32_t value, int digits, const char* letters = "0123456789ABCDEF") {
  char one[2] = {0, 0};
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
    one[0] = letters[(value >> shift) & 15];
    Say(text, one);
  }
}
void SayBytes(LogText& text, const uint8_t* bytes, int count) {
  for (int i = 0; i < count; ++i) {
    if (i > 0) Say(text, " ");
    SayHex(text, bytes[i], 2);
  }
}

bool WriteLog(const wchar_t* path, const LogText& text) {
  const HANDLE log =
      CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (log == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool whole = WriteFile(log, text.bytes, text.length, &written, nullptr) && written == text.length;
  CloseHandle(log);
  return whole;
}

// The log in the temporary folder, which a player reaches by typing %TEMP%
// in Explorer: used when the game's folder cannot be written (a game under
// Program Files, a read-only copy), so that the reason still lands where the
// guide sends players. It names the game, since every game shares it.
void LogInTemporaryFolder(const LogText& text) {
  LogText& framed = Framed;
  framed.length = 0;
  Say(framed, "palring-loader: the game's folder cannot be written, so this log is here instead (a "
             "palring-loader.log in the game's folder is from an earlier start); the game: ");
  if (GetModuleFileNameW(nullptr, LogPath, PathChars) < PathChars) SayWide(framed, LogPath);
  Say(framed, "\r\n");
  SayText(framed, text);
  const DWORD folder = GetTempPathW(PathChars, LogPath);
  if (folder == 0 || folder >= PathChars || !Append(LogPath, folder, LogFile, PathChars) || !WriteLog(LogPath, framed)) {
    // Nowhere to write: a debugger or a debug viewer still shows it.
    if (framed.length < sizeof framed.bytes) {
      framed.bytes[framed.length] = 0;
      OutputDebugStringA(framed.bytes);
    }
  }
}

// The player's log, beside the game: why the picker is not there.
void Log(HMODULE self, const LogText& text) {
  const DWORD folder = OwnFolder(self, LogPath);
  if (folder != 0 && Append(LogPath, folder, LogFile, PathChars) && WriteLog(LogPath, text)) return;
  LogInTemporaryFolder(text);
}
void Log(HMODULE self, const char* line) {
  Text.length = 0;
  Say(Text, line);
  Log(self, Text);
}

// A start with the picker in place: a log of an earlier failure would only
// mislead now. One that cannot be removed is said to be old.
void ClearLog(HMODULE self) {
  const DWORD folder = OwnFolder(self, LogPath);
  if (folder == 0 || !Append(LogPath, folder, LogFile, PathChars)) return;
  if (DeleteFileW(LogPath) || GetFileAttributesW(LogPath) == INVALID_FILE_ATTRIBUTES) return;
  Text.length = 0;
  Say(Text, "palring-loader: the picker is on; the palring-loader.log in the game's folder could not be removed "
            "and is from an earlier start\r\n");
  LogInTemporaryFolder(Text);
}

// The plug-in's image in this process: its hooks lie inside it.
bool InsideImage(HMODULE module, uint32_t address) {
  const uint8_t* base = reinterpret_cast<const uint8_t*>(module);
  const IMAGE_NT_HEADERS32* nt =
      reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
  return address - static_cast<uint32_t>(reinterpret_cast<uintptr_t>(base)) < nt->OptionalHeader.SizeOfImage;
}

// Whether the plug-in took all nine places (calls into its image, the
// compare raised); otherwise the log names each place that does not hold
// the bytes the plug-in expects, as the launcher's check names them.
bool PluginInPlace(HMODULE self, HMODULE plugin) {
  int redirected = 0, differing = 0;
  Text.length = 0;
  LogText& details = Details;
  details.length = 0;
  for (const HostPatchSite& site : HostPatchSites) {
    uint8_t expected[5];
    const int count = HostPatchSiteBytes(site, expected);
    const bool readable = IsReadable(site.site, static_cast<uint32_t>(count)) != 0;
    const uint8_t* found = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(site.site));
    if (readable && site.target == 0) {
      if (found[0] == CompareLimitBytes[0] && found[1] == CompareLimitBytes[1] && found[2] == RaisedCompareLimit) {
        ++redirected;
        continue;
      }
    } else if (readable && found[0] == CallOpcode) {
      const uint32_t rel = found[1] | found[2] << 8 | found[3] << 16 | static_cast<uint32_t>(found[4]) << 24;
      if (InsideImage(plugin, site.site + CallLength + rel)) {
        ++redirected;
        continue;
      }
    }
    bool same = readable;
    for (int i = 0; same && i < count; ++i) same = found[i] == expected[i];
    if (same) continue;
    ++differing;
    Say(details, "  0x");
    SayHex(details, site.site, 6, "0123456789abcdef");
    Say(details, " ");
    Say(details, site.name);
    Say(details, ": found ");
    if (readable) {
      SayBytes(details, found, count);
    } else {
      Say(details, "nothing readable");
    }
    Say(details, ", expected ");
    SayBytes(details, expected, count);
    Say(details, "\r\n");
  }
  if (redirected == HostPatchSiteCount) return true;
  if (differing == 0) {
    Say(Text, "palring-loader: the picker is off: the game's code could not be made writable, so palring.dll changed "
              "nothing\r\n");
  } else {
    Say(Text, "palring-loader: the picker is off: ");
    SayNumber(Text, static_cast<DWORD>(differing));
    Say(Text, differing == 1 ? " of the 9 places the plug-in changes differs" : " of the 9 places the plug-in changes differ");
    Say(Text, " from the game build it knows (another build of the game, or a place another mod rewrote), so "
              "palring.dll changed nothing; palring-launch.exe --check names them too\r\n");
    SayText(Text, details);
  }
  Log(self, Text);
  return false;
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
  } else if (const HMODULE plugin = LoadLibraryW(path)) {
    if (PluginInPlace(self, plugin)) ClearLog(self);
  } else {
    Log(self, "palring-loader: palring.dll is there but did not load (damaged, or not the 32-bit build); the game "
              "runs without the picker\r\n");
  }
  return TRUE;
}
