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
// Exit codes of its own: 2 usage, 3 game not found (or it cannot be read or started),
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

#include "bytes/bytes.h"
#include "palettes/palettes.h"
#include "tools/console/console.h"
#include "tools/files/files.h"
#include "tools/launcher/key_settings_check.h"
#include "tools/launcher/verdict.h"

namespace {

constexpr int ExitUsage = 2, ExitNotFound = 3, ExitNotWindows32 = 4, ExitNoPlugin = 5, ExitLoadFailed = 6;
constexpr int ExitWouldNotAttach = 1;
// How long a console of the launcher's own stays for the game's window.
constexpr DWORD ConsoleLingerMs = 4000;
// The plug-in reads palring.ini into its definition scratch, in one read.
constexpr uint64_t SettingsFileBytes = sizeof(PaletteScratch::definition);
// The system library the drop-in loader stands in for (palring-loader.dll).
constexpr char DropInName[] = "winmm.dll";

const char Usage[] =
    "usage: palring-launch game.exe [game arguments]   start the game with the palette ring\n"
    "       palring-launch --check game.exe            say whether the ring would work with this game\n"
    "       palring-launch --help | --version\n";

// A refusal is printed, and shown in a message box where no console would
// keep it on the screen.
void SayRefusal(const std::string& message, const std::string& detail = std::string()) {
  std::fprintf(stderr, "palring-launch: %s\n%s", message.c_str(), detail.c_str());
  std::fflush(stderr);
  if (ConsoleClosesWithUs()) {
    MessageBoxW(nullptr, Wide(message + "\n" + detail).c_str(), L"palring-launch", MB_OK | MB_ICONWARNING);
  }
}

int Fail(int code, const std::string& message) {
  SayRefusal(message);
  return code;
}

// The game as Windows finds a program: the name as given, or with ".exe"
// added when the name has no extension.
std::wstring FindGame(const std::wstring& name) {
  const std::wstring path = FullPath(name);
  if (IsFile(path)) return path;
  if (LastComponent(path).find(L'.') == std::wstring::npos && IsFile(path + L".exe")) return path + L".exe";
  return path;
}

// Far above any game of the kind the plug-in knows; a larger file is read
// to here, and a place beyond it counts as one that cannot be read.
constexpr uint64_t MaxGameFileBytes = 256u << 20;
// Far above any program's headers and section table: all a start needs to
// know it has a 32-bit Windows program (--check reads the whole file).
constexpr uint64_t MaxGameHeaderBytes = 1u << 20;

// The executable's file, read once, and where its headers lie in it; every
// read of it goes through the cursor.
struct GameFile {
  GameFile() = default;
  GameFile(const GameFile&) = delete;  // the cursor points into `read`
  GameFile& operator=(const GameFile&) = delete;
  FileRead read;
  ByteCursor file;
  uint32_t imageBase = 0;
  uint32_t importsRva = 0;  // 0: no import table
  size_t sectionsAt = 0;
  uint32_t sectionCount = 0;
};

// Reads up to `cap` bytes of `path` into `game`: true when it is a 32-bit
// x86 Windows program (not a DLL) whose headers and section table lie
// inside what was read.
bool ReadGameFile(const std::wstring& path, uint64_t cap, GameFile* game) {
  game->read = ReadWhole(path, cap);
  if (game->read.outcome != ReadOutcome::Read) return false;
  const ByteCursor& file = game->file = ByteCursor(game->read.bytes.data(), game->read.bytes.size());
  if (file.At(0, sizeof(IMAGE_DOS_HEADER)) == nullptr ||
      file.Le16At(offsetof(IMAGE_DOS_HEADER, e_magic)) != IMAGE_DOS_SIGNATURE) {
    return false;
  }
  const size_t nt = file.Le32At(offsetof(IMAGE_DOS_HEADER, e_lfanew));
  if (file.At(nt, sizeof(IMAGE_NT_HEADERS32)) == nullptr ||
      file.Le32At(nt + offsetof(IMAGE_NT_HEADERS32, Signature)) != IMAGE_NT_SIGNATURE ||
      file.Le16At(nt + offsetof(IMAGE_NT_HEADERS32, FileHeader.Machine)) != IMAGE_FILE_MACHINE_I386 ||
      file.Le16At(nt + offsetof(IMAGE_NT_HEADERS32, OptionalHeader.Magic)) != IMAGE_NT_OPTIONAL_HDR32_MAGIC ||
      (file.Le16At(nt + offsetof(IMAGE_NT_HEADERS32, FileHeader.Characteristics)) & IMAGE_FILE_DLL) != 0) {
    return false;
  }
  game->imageBase = file.Le32At(nt + offsetof(IMAGE_NT_HEADERS32, OptionalHeader.ImageBase));
  const uint32_t directories = file.Le32At(nt + offsetof(IMAGE_NT_HEADERS32, OptionalHeader.NumberOfRvaAndSizes));
  if (directories > IMAGE_DIRECTORY_ENTRY_IMPORT) {
    game->importsRva = file.Le32At(nt + offsetof(IMAGE_NT_HEADERS32, OptionalHeader.DataDirectory) +
                                   IMAGE_DIRECTORY_ENTRY_IMPORT * sizeof(IMAGE_DATA_DIRECTORY) +
                                   offsetof(IMAGE_DATA_DIRECTORY, VirtualAddress));
  }
  game->sectionCount = file.Le16At(nt + offsetof(IMAGE_NT_HEADERS32, FileHeader.NumberOfSections));
  game->sectionsAt = nt + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) +
                     file.Le16At(nt + offsetof(IMAGE_NT_HEADERS32, FileHeader.SizeOfOptionalHeader));
  return file.At(game->sectionsAt, size_t{game->sectionCount} * sizeof(IMAGE_SECTION_HEADER)) != nullptr;
}

// The one mapping of an address of the image (an RVA) to the file: where
// `length` bytes from it lie, when one section's file data holds them all
// (a place outside every section's file data holds zeros in the game).
bool FileOffset(const GameFile& game, uint32_t rva, uint32_t length, size_t* offset) {
  for (uint32_t s = 0; s < game.sectionCount; ++s) {
    const size_t header = game.sectionsAt + s * sizeof(IMAGE_SECTION_HEADER);
    const uint32_t start = game.file.Le32At(header + offsetof(IMAGE_SECTION_HEADER, VirtualAddress));
    const uint32_t rawSize = game.file.Le32At(header + offsetof(IMAGE_SECTION_HEADER, SizeOfRawData));
    const uint32_t rawAt = game.file.Le32At(header + offsetof(IMAGE_SECTION_HEADER, PointerToRawData));
    if (rva < start || uint64_t{rva - start} + length > rawSize) continue;
    *offset = size_t{rawAt} + (rva - start);
    return true;
  }
  return false;
}

// The nine places as the file holds them.
void ReadSitesFromFile(const GameFile& game, SiteReading sites[HostPatchSiteCount]) {
  for (int i = 0; i < HostPatchSiteCount; ++i) {
    uint8_t expected[5];
    const uint32_t length = static_cast<uint32_t>(HostPatchSiteBytes(HostPatchSites[i], expected));
    size_t at = 0;
    const uint8_t* bytes = HostPatchSites[i].site >= game.imageBase &&
                                   FileOffset(game, HostPatchSites[i].site - game.imageBase, length, &at)
                               ? game.file.At(at, length)
                               : nullptr;
    sites[i].readable = bytes != nullptr;
    for (uint32_t b = 0; bytes != nullptr && b < length; ++b) sites[i].bytes[b] = bytes[b];
  }
}

// The libraries the game's import table names, in lower case.
std::vector<std::string> ImportedLibraries(const GameFile& game) {
  std::vector<std::string> names;
  size_t at = 0;
  if (game.importsRva == 0 || !FileOffset(game, game.importsRva, 1, &at)) return names;
  for (int i = 0; i < 256; ++i, at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
    if (game.file.At(at, sizeof(IMAGE_IMPORT_DESCRIPTOR)) == nullptr) break;
    const uint32_t nameRva = game.file.Le32At(at + offsetof(IMAGE_IMPORT_DESCRIPTOR, Name));
    if (nameRva == 0) break;
    size_t nameAt = 0;
    if (!FileOffset(game, nameRva, 1, &nameAt)) continue;
    ByteCursor name = game.file;
    name.Seek(nameAt);
    std::string lower;
    uint8_t letter = 0;
    while (lower.size() < 63 && name.Byte(&letter) && letter != 0) {
      lower += static_cast<char>(letter >= 'A' && letter <= 'Z' ? letter + 32 : letter);
    }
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
    SayRefusal(loaded + verdict.line, detail);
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
  const std::wstring temporary = TemporaryFolder();
  if (temporary.empty()) return;
  const std::wstring copy = temporary + L"palring-check-" + std::to_wstring(GetCurrentProcessId()) + L".dll";
  // A copy a launcher of this number left behind is no one's.
  RemoveFile(copy);
  if (!CopyToNew(file, copy)) return;
  *internalName = VersionString(copy, L"InternalName");
  *version = VersionString(copy, L"ProductVersion");
  RemoveFile(copy);
}

// Under Wine, ntdll says so by a function of its own.
bool UnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::string FileName(const std::wstring& path) { return Utf8(LastComponent(path)); }

// The folder a path lies in: "." for a bare name.
std::wstring FolderOf(const std::wstring& path) {
  const std::wstring folder = FolderPart(path);
  return folder.empty() ? L"." : folder;
}

std::wstring OwnFolder() { return FolderOf(ProgramPath()); }

// The palring.ini beside each palring.dll the game may load: the launcher's
// own, and the game folder's (a drop-in installation).
void CheckSettingsFiles(const std::wstring& game) {
  std::vector<std::wstring> folders = {OwnFolder()};
  const std::wstring gameFolder = FullPath(FolderOf(game));
  if (CompareStringOrdinal(gameFolder.c_str(), -1, folders[0].c_str(), -1, TRUE) != CSTR_EQUAL &&
      IsFile(gameFolder + L"\\palring.dll")) {
    folders.push_back(gameFolder);
  }
  std::string looked;
  bool anyRead = false;
  for (const std::wstring& folder : folders) {
    const std::wstring ini = folder + L"\\palring.ini";
    looked += (looked.empty() ? "" : " or ") + Utf8(ini);
    // As much as the plug-in's one read of it takes.
    const FileRead read = ReadWhole(ini, SettingsFileBytes);
    if (read.outcome != ReadOutcome::Read && read.outcome != ReadOutcome::NotRead) continue;
    anyRead = true;
    const std::string text(read.bytes.begin(), read.bytes.end());
    for (const std::string& line : CheckKeySettings(text, Utf8(ini))) std::printf("%s\n", line.c_str());
  }
  if (!anyRead) {
    std::printf("keys: no palring.ini (looked for %s); the plug-in's own keys are in use: %s\n", looked.c_str(),
                DefaultKeysInUse().c_str());
  }
}

int Check(const std::wstring& game, const GameFile& headers) {
  SiteReading sites[HostPatchSiteCount];
  ReadSitesFromFile(headers, sites);
  const std::vector<std::string> imports = ImportedLibraries(headers);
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
    const std::string other =
        version == PALRING_VERSION ? "" : std::string(" (this launcher is ") + PALRING_VERSION + ")";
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
  const std::wstring dll = FolderPrefix(ProgramPath()) + L"palring.dll";
  if (!IsFile(dll)) return Fail(ExitNoPlugin, "plug-in missing: " + Utf8(dll) + " (it must lie beside the launcher)");

  std::wstring command = Quote(game);
  for (int i = firstGameArgument; i < argc; ++i) command += L" " + Quote(argv[i]);
  const std::wstring folder = FolderOf(game);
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
  GameFile file;
  if (!ReadGameFile(game, check ? MaxGameFileBytes : MaxGameHeaderBytes, &file)) {
    return file.read.outcome == ReadOutcome::Read
               ? Fail(ExitNotWindows32, "not a 32-bit Windows program: " + Utf8(game))
               : Fail(ExitNotFound, "cannot read " + Utf8(game));
  }
  return check ? Check(game, file) : Launch(game, argc, argv, gameArgument + 1);
}
