// palring-launch: starts a game with the plug-in loaded before any of the
// game's own code runs, and says whether the picker is active.
//
//   palring-launch game.exe [game arguments]
//   palring-launch --check game.exe
//   palring-launch --help | --version
//
// The game is started suspended, palring.dll (beside this launcher) is loaded
// into it by a thread that runs LoadLibraryW there, the nine places the
// plug-in changes are read back and the verdict printed, and the game is
// resumed. The launcher then waits for the game and exits with its exit code.
// Exit codes of its own: 2 usage, 3 game not found (or it cannot be started),
// 4 not a 32-bit Windows executable, 5 plug-in DLL missing, 6 loading the
// plug-in into the game failed. With --check: 0 the plug-in would attach,
// 1 it would not (the places that differ are listed), 2, 3, 4 as above.
//
// File names are wide-character throughout, so a game in any folder Windows
// can name is found; output is UTF-8.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/console.h"
#include "tools/launcher/key_settings_check.h"
#include "tools/launcher/verdict.h"
#include "tools/wide_text.h"

namespace {

constexpr int ExitUsage = 2, ExitNotFound = 3, ExitNotWindows32 = 4, ExitNoPlugin = 5, ExitLoadFailed = 6;
constexpr int ExitWouldNotAttach = 1;
// How long a console of the launcher's own stays for the game's window.
constexpr DWORD ConsoleLingerMs = 4000;
// The system library the drop-in loader stands in for (palring-loader.dll).
constexpr char DropInName[] = "winmm.dll";

const char Usage[] =
    "usage: palring-launch game.exe [game arguments]   start the game with the palette ring\n"
    "       palring-launch --check game.exe            say whether the ring would work with this game\n"
    "       palring-launch --help | --version\n";

// A refusal is printed, and shown in a message box where no console would
// keep it on the screen.
void Refuse(const std::string& message, const std::string& detail = std::string()) {
  std::fprintf(stderr, "palring-launch: %s\n%s", message.c_str(), detail.c_str());
  std::fflush(stderr);
  if (ConsoleClosesWithUs()) {
    MessageBoxW(nullptr, Wide(message + "\n" + detail).c_str(), L"palring-launch", MB_OK | MB_ICONWARNING);
  }
}

int Fail(int code, const std::string& message) {
  Refuse(message);
  return code;
}

bool IsFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The game as Windows finds a program: the name as given, or with ".exe"
// added when the name has no extension.
std::wstring FindGame(const std::wstring& name) {
  wchar_t full[MAX_PATH * 4];
  const DWORD n = GetFullPathNameW(name.c_str(), MAX_PATH * 4, full, nullptr);
  const std::wstring path = n > 0 && n < MAX_PATH * 4 ? full : name;
  if (IsFile(path)) return path;
  const size_t slash = path.find_last_of(L"\\/");
  const size_t dot = path.find_last_of(L'.');
  if ((dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) && IsFile(path + L".exe")) {
    return path + L".exe";
  }
  return path;
}

// The executable's headers, read from its file.
struct GameFile {
  IMAGE_NT_HEADERS32 nt;
  IMAGE_SECTION_HEADER sections[96];
  int sectionCount;
};

bool ReadAt(HANDLE file, uint32_t offset, void* into, uint32_t bytes) {
  DWORD got = 0;
  return SetFilePointer(file, static_cast<LONG>(offset), nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
         ReadFile(file, into, bytes, &got, nullptr) && got == bytes;
}

// True when `file` is a 32-bit x86 Windows program (not a DLL); fills `game`.
bool ReadGameHeaders(HANDLE file, GameFile* game) {
  IMAGE_DOS_HEADER dos{};
  if (!ReadAt(file, 0, &dos, sizeof dos) || dos.e_magic != IMAGE_DOS_SIGNATURE) return false;
  const uint32_t ntAt = static_cast<uint32_t>(dos.e_lfanew);
  if (!ReadAt(file, ntAt, &game->nt, sizeof game->nt) || game->nt.Signature != IMAGE_NT_SIGNATURE ||
      game->nt.FileHeader.Machine != IMAGE_FILE_MACHINE_I386 ||
      game->nt.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC ||
      (game->nt.FileHeader.Characteristics & IMAGE_FILE_DLL) != 0) {
    return false;
  }
  game->sectionCount = game->nt.FileHeader.NumberOfSections;
  if (game->sectionCount > 96) game->sectionCount = 96;
  const uint32_t sectionsAt = ntAt + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) + game->nt.FileHeader.SizeOfOptionalHeader;
  return ReadAt(file, sectionsAt, game->sections, sizeof(IMAGE_SECTION_HEADER) * game->sectionCount);
}

HANDLE OpenForReading(const std::wstring& path) {
  return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
}

bool Is32BitExecutable(const std::wstring& path) {
  HANDLE file = OpenForReading(path);
  if (file == INVALID_HANDLE_VALUE) return false;
  GameFile game;
  const bool ok = ReadGameHeaders(file, &game);
  CloseHandle(file);
  return ok;
}

// The nine places as the file holds them: each address is mapped through the
// section table to where its bytes lie in the file. A place outside every
// section's file data is not readable (the game would hold zeros there).
void ReadSitesFromFile(HANDLE file, const GameFile& game, SiteReading sites[HostPatchSiteCount]) {
  const uint32_t imageBase = game.nt.OptionalHeader.ImageBase;
  for (int i = 0; i < HostPatchSiteCount; ++i) {
    uint8_t expected[5];
    const uint32_t length = static_cast<uint32_t>(HostPatchSiteBytes(HostPatchSites[i], expected));
    sites[i].readable = false;
    const uint32_t rva = HostPatchSites[i].site - imageBase;
    if (HostPatchSites[i].site < imageBase) continue;
    for (int s = 0; s < game.sectionCount; ++s) {
      const IMAGE_SECTION_HEADER& section = game.sections[s];
      if (rva < section.VirtualAddress || rva - section.VirtualAddress + length > section.SizeOfRawData) continue;
      sites[i].readable = ReadAt(file, section.PointerToRawData + (rva - section.VirtualAddress), sites[i].bytes, length);
      break;
    }
  }
}

// File offset of an address of the image (RVA), or 0 when no section's file
// data holds it.
uint32_t FileOffset(const GameFile& game, uint32_t rva) {
  for (int s = 0; s < game.sectionCount; ++s) {
    const IMAGE_SECTION_HEADER& section = game.sections[s];
    if (rva >= section.VirtualAddress && rva - section.VirtualAddress < section.SizeOfRawData) {
      return section.PointerToRawData + (rva - section.VirtualAddress);
    }
  }
  return 0;
}

// The libraries the game's import table names, in lower case.
std::vector<std::string> ImportedLibraries(HANDLE file, const GameFile& game) {
  std::vector<std::string> names;
  const IMAGE_DATA_DIRECTORY& imports = game.nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  uint32_t at = imports.VirtualAddress == 0 ? 0 : FileOffset(game, imports.VirtualAddress);
  for (int i = 0; at != 0 && i < 256; ++i, at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
    IMAGE_IMPORT_DESCRIPTOR d{};
    if (!ReadAt(file, at, &d, sizeof d) || d.Name == 0) break;
    char name[64] = {};
    const uint32_t nameAt = FileOffset(game, d.Name);
    if (nameAt == 0 || !ReadAt(file, nameAt, name, sizeof name - 1)) continue;
    std::string lower;
    for (const char* c = name; *c != 0; ++c) lower += static_cast<char>(*c >= 'A' && *c <= 'Z' ? *c + 32 : *c);
    names.push_back(lower);
  }
  return names;
}

void ReadSitesFromProcess(HANDLE process, SiteReading sites[HostPatchSiteCount]) {
  for (int i = 0; i < HostPatchSiteCount; ++i) {
    uint8_t expected[5];
    const SIZE_T length = static_cast<SIZE_T>(HostPatchSiteBytes(HostPatchSites[i], expected));
    SIZE_T got = 0;
    sites[i].readable =
        ReadProcessMemory(process, reinterpret_cast<const void*>(static_cast<uintptr_t>(HostPatchSites[i].site)),
                          sites[i].bytes, length, &got) &&
        got == length;
  }
}

// The loaded plug-in's image in the game, from its headers there.
PluginImage RemoteImage(HANDLE process, uint32_t base) {
  IMAGE_DOS_HEADER dos{};
  IMAGE_NT_HEADERS32 nt{};
  SIZE_T got = 0;
  const auto at = [](uint32_t address) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(address)); };
  if (!ReadProcessMemory(process, at(base), &dos, sizeof dos, &got) ||
      !ReadProcessMemory(process, at(base + static_cast<uint32_t>(dos.e_lfanew)), &nt, sizeof nt, &got)) {
    return PluginImage{base, 0};
  }
  return PluginImage{base, nt.OptionalHeader.SizeOfImage};
}

// A command line argument quoted the way the C runtime splits it back.
std::wstring Quote(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

// Runs LoadLibraryW(dll) inside `process`. Returns the module's base there,
// or 0 when it did not load.
uint32_t LoadInto(HANDLE process, const std::wstring& dll) {
  const size_t bytes = (dll.size() + 1) * sizeof(wchar_t);
  void* remote = VirtualAllocEx(process, nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (remote == nullptr) return 0;
  DWORD module = 0;
  SIZE_T written = 0;
  // kernel32 lies at the same address in every process of a session.
  auto loadLibrary = reinterpret_cast<LPTHREAD_START_ROUTINE>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "LoadLibraryW")));
  if (WriteProcessMemory(process, remote, dll.c_str(), bytes, &written) && written == bytes && loadLibrary != nullptr) {
    HANDLE thread = CreateRemoteThread(process, nullptr, 0, loadLibrary, remote, 0, nullptr);
    if (thread != nullptr) {
      if (WaitForSingleObject(thread, 30000) != WAIT_OBJECT_0 || !GetExitCodeThread(thread, &module)) module = 0;
      CloseHandle(thread);
    }
  }
  VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  return module;
}

// `loaded`: what was loaded into the game, named in front of the verdict.
void PrintVerdict(const SiteVerdict& verdict, const std::string& loaded = std::string()) {
  std::string detail;
  for (const std::string& line : verdict.details) detail += line + "\n";
  if (verdict.active) {
    std::printf("palring-launch: %s%s\n%s", loaded.c_str(), verdict.line.c_str(), detail.c_str());
    std::fflush(stdout);
  } else {
    Refuse(loaded + verdict.line, detail);
  }
}

// One string of a file's version resource (ProductVersion, InternalName),
// as Windows' file properties show it; "" when it has none.
std::string VersionString(const std::wstring& file, const wchar_t* name) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
  if (size == 0) return "";
  std::string block(size, '\0');
  void* value = nullptr;
  UINT length = 0;
  const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
  if (GetFileVersionInfoW(file.c_str(), 0, size, &block[0]) &&
      VerQueryValueW(block.data(), key.c_str(), &value, &length) && length > 1) {
    return Utf8(std::wstring(static_cast<const wchar_t*>(value), length - 1));
  }
  return "";
}

// The version the plug-in's file carries.
std::string PluginVersion(const std::wstring& dll) {
  const std::string version = VersionString(dll, L"ProductVersion");
  return version.empty() ? "(version unknown)" : version;
}

// The version resource of a winmm.dll in the game's folder, read from a copy
// under another name: Wine answers a query of a file named winmm.dll with
// its own built-in library's resource.
void ReadDropInVersion(const std::wstring& file, std::string* internalName, std::string* version) {
  wchar_t temp[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
  if (n == 0 || n > MAX_PATH) return;
  const std::wstring copy = std::wstring(temp) + L"palring-check-" + std::to_wstring(GetCurrentProcessId()) + L".dll";
  if (!CopyFileW(file.c_str(), copy.c_str(), FALSE)) return;
  *internalName = VersionString(copy, L"InternalName");
  *version = VersionString(copy, L"ProductVersion");
  DeleteFileW(copy.c_str());
}

// Under Wine, ntdll says so by a function of its own.
bool UnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::string FileName(const std::wstring& path) { return Utf8(path.substr(path.find_last_of(L"\\/") + 1)); }

std::wstring FolderOf(const std::wstring& path) {
  const size_t cut = path.find_last_of(L"\\/");
  return cut == std::wstring::npos ? L"." : path.substr(0, cut);
}

std::wstring OwnFolder() {
  wchar_t self[MAX_PATH * 4];
  const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
  return FolderOf(std::wstring(self, n));
}

// The palring.ini beside each palring.dll the game may load: the launcher's
// own, and the game folder's (a drop-in installation).
void CheckSettingsFiles(const std::wstring& game) {
  std::vector<std::wstring> folders = {OwnFolder()};
  wchar_t full[MAX_PATH * 4];
  const DWORD n = GetFullPathNameW(FolderOf(game).c_str(), MAX_PATH * 4, full, nullptr);
  const std::wstring gameFolder = n > 0 && n < MAX_PATH * 4 ? std::wstring(full, n) : FolderOf(game);
  if (CompareStringOrdinal(gameFolder.c_str(), -1, folders[0].c_str(), -1, TRUE) != CSTR_EQUAL &&
      IsFile(gameFolder + L"\\palring.dll")) {
    folders.push_back(gameFolder);
  }
  std::string looked;
  bool anyRead = false;
  for (const std::wstring& folder : folders) {
    const std::wstring ini = folder + L"\\palring.ini";
    looked += (looked.empty() ? "" : " or ") + Utf8(ini);
    HANDLE f = OpenForReading(ini);
    if (f == INVALID_HANDLE_VALUE) continue;
    anyRead = true;
    std::string text(65535, '\0');
    DWORD got = 0;
    ReadFile(f, &text[0], static_cast<DWORD>(text.size()), &got, nullptr);
    CloseHandle(f);
    text.resize(got);
    for (const std::string& line : CheckKeySettings(text, Utf8(ini))) std::printf("%s\n", line.c_str());
  }
  if (!anyRead) {
    std::printf("keys: no palring.ini (looked for %s); the plug-in's own keys are in use: %s\n", looked.c_str(),
                DefaultKeysInUse().c_str());
  }
}

int Check(const std::wstring& game) {
  HANDLE file = OpenForReading(game);
  GameFile headers;
  if (file == INVALID_HANDLE_VALUE) return Fail(ExitNotFound, "cannot read " + Utf8(game));
  if (!ReadGameHeaders(file, &headers)) {
    CloseHandle(file);
    return Fail(ExitNotWindows32, "not a 32-bit Windows program: " + Utf8(game));
  }
  SiteReading sites[HostPatchSiteCount];
  ReadSitesFromFile(file, headers, sites);
  const std::vector<std::string> imports = ImportedLibraries(file, headers);
  CloseHandle(file);
  const SiteVerdict verdict = JudgeGameFile(sites, FileName(game));
  PrintVerdict(verdict);
  bool dropIn = false;
  for (const std::string& name : imports) dropIn = dropIn || name == DropInName;
  const std::wstring inFolder = FolderOf(game) + L"\\" + Wide(DropInName);
  const bool present = IsFile(inFolder);
  std::string internalName, loaderVersion;
  if (present) ReadDropInVersion(inFolder, &internalName, &loaderVersion);
  const bool ours = internalName == "palring-loader";
  if (!dropIn) {
    std::printf("this game imports none of %s: use the launcher\n", DropInName);
  } else if (ours) {
    const std::string& version = loaderVersion;
    const std::string other = version == PALRING_VERSION ? "" : std::string(" (this launcher is ") + PALRING_VERSION + ")";
    std::printf("drop-in: in place: %s in the game's folder is palring's loader %s%s\n", DropInName, version.c_str(),
                other.c_str());
  } else if (present) {
    std::printf("drop-in: the game's folder already holds a %s that is not palring's loader (another mod's, or a "
                "copy of the system's); replacing it takes away what it does\n",
                DropInName);
  } else {
    std::printf("drop-in: copy palring-loader.dll as %s into the game's folder, beside palring.dll\n", DropInName);
  }
  if (dropIn && UnderWine()) {
    // Without it Wine loads its own winmm.dll, the loader never runs, and
    // nothing at all says why the ring does not appear.
    std::printf("under Wine the game loads the folder's %s only with an override: winecfg, Libraries, winmm as "
                "\"native, builtin\" (or start it with WINEDLLOVERRIDES=\"winmm=n,b\")\n",
                DropInName);
  }
  CheckSettingsFiles(game);
  return verdict.active ? 0 : ExitWouldNotAttach;
}

int Launch(const std::wstring& game, int argc, wchar_t** argv, int firstGameArgument) {
  wchar_t self[MAX_PATH * 4];
  const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
  std::wstring dll(self, n);
  dll = dll.substr(0, dll.find_last_of(L"\\/") + 1) + L"palring.dll";
  if (!IsFile(dll)) return Fail(ExitNoPlugin, "plug-in missing: " + Utf8(dll) + " (it must lie beside the launcher)");

  std::wstring command = Quote(game);
  for (int i = firstGameArgument; i < argc; ++i) command += L" " + Quote(argv[i]);
  const std::wstring folder = game.substr(0, game.find_last_of(L"\\/"));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(game.c_str(), &command[0], nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, folder.c_str(),
                      &startup, &process)) {
    return Fail(ExitNotFound, "cannot start " + Utf8(game));
  }
  const uint32_t module = LoadInto(process.hProcess, dll);
  if (module == 0) {
    TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return Fail(ExitLoadFailed, "loading the plug-in into the game failed: " + Utf8(dll));
  }
  SiteReading sites[HostPatchSiteCount];
  ReadSitesFromProcess(process.hProcess, sites);
  PrintVerdict(JudgeLoadedGame(sites, RemoteImage(process.hProcess, module), FileName(game)),
               "palring.dll " + PluginVersion(dll) + " loaded; ");

  ResumeThread(process.hThread);
  // Started by a double-click, the launcher's console would stand behind the
  // game for the whole session: it stays until the game's window is up (or
  // a few seconds), long enough to read the verdict, and then goes.
  if (ConsoleClosesWithUs()) {
    if (WaitForInputIdle(process.hProcess, ConsoleLingerMs) == WAIT_FAILED) Sleep(ConsoleLingerMs);
    std::fflush(stdout);
    FreeConsole();
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_CHAR) SetConsoleOutputCP(CP_UTF8);
  const std::wstring first = argc >= 2 ? argv[1] : L"";
  if (first == L"--help" || first == L"-h" || first == L"/?") {
    std::printf("%s", Usage);
    return 0;
  }
  if (first == L"--version") {
    std::printf("palring-launch %s\n", PALRING_VERSION);
    return 0;
  }
  const bool check = first == L"--check";
  const int gameArgument = check ? 2 : 1;
  if (argc <= gameArgument || (check && argc != 3) || argv[gameArgument][0] == L'-') {
    // Say what was wrong before how it is done.
    if (argc > gameArgument && argv[gameArgument][0] == L'-') {
      std::fprintf(stderr, "palring-launch: unknown option %s\n", Utf8(argv[gameArgument]).c_str());
    } else if (check && argc > 3) {
      std::fprintf(stderr, "palring-launch: --check takes one game, not %d arguments\n", argc - 2);
    } else {
      std::fprintf(stderr, "palring-launch: no game named\n");
    }
    std::fprintf(stderr, "%s", Usage);
    if (ConsoleClosesWithUs()) {
      MessageBoxW(nullptr,
                  L"palring-launch starts a game with the palette ring.\n\n"
                  L"Drag the game's program onto palring-launch.exe, or make a shortcut whose target is\n"
                  L"palring-launch.exe game.exe",
                  L"palring-launch", MB_OK | MB_ICONINFORMATION);
    }
    return ExitUsage;
  }
  const std::wstring game = FindGame(argv[gameArgument]);
  if (!IsFile(game)) return Fail(ExitNotFound, "game not found: " + Utf8(game));
  if (!Is32BitExecutable(game)) return Fail(ExitNotWindows32, "not a 32-bit Windows program: " + Utf8(game));
  return check ? Check(game) : Launch(game, argc, argv, gameArgument + 1);
}
