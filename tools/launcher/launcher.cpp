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
#include "tools/launcher/install.h"
#include "tools/launcher/key_settings_check.h"
#include "tools/launcher/program_file.h"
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
// Far above the plug-in's own size: a larger palring.dll is some other file.
constexpr uint64_t MaxPluginBytes = 64u << 20;

// The nine places as the file holds them; the count that lie in no section.
int ReadSitesFromFile(const ProgramFile& game, SiteReading sites[HostPatchSiteCount]) {
  int outside = 0;
  for (int i = 0; i < HostPatchSiteCount; ++i) {
    uint8_t expected[5];
    const uint32_t length = static_cast<uint32_t>(HostPatchSiteBytes(HostPatchSites[i], expected));
    size_t at = 0;
    const uint32_t rva = HostPatchSites[i].site - game.imageBase;
    const bool mapped = HostPatchSites[i].site >= game.imageBase && FileOffset(game, rva, length, &at);
    const uint8_t* bytes = mapped ? game.file.At(at, length) : nullptr;
    sites[i].readable = bytes != nullptr;
    sites[i].gap = bytes != nullptr ? SiteGap::None : mapped ? SiteGap::PastFileEnd : SiteGap::InNoSection;
    for (uint32_t b = 0; bytes != nullptr && b < length; ++b) sites[i].bytes[b] = bytes[b];
    // Past its section's bytes in the file, the game's loader gives zeros.
    if (!mapped && HostPatchSites[i].site >= game.imageBase && InZeroTail(game, rva, length)) {
      sites[i].readable = true;
      sites[i].gap = SiteGap::ZeroTail;
      for (uint32_t b = 0; b < length; ++b) sites[i].bytes[b] = 0;
    }
    outside += sites[i].gap == SiteGap::InNoSection ? 1 : 0;
  }
  return outside;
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
    sites[i].gap = sites[i].readable ? SiteGap::None : SiteGap::Unreadable;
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

// What a palring.dll is, `where` as the player is told of it.
PluginFacts ReadPlugin(const std::wstring& path, const std::string& where) {
  PluginFacts plugin;
  plugin.where = where;
  plugin.shown = Utf8(path);
  switch (KindOf(path)) {
    case PathKind::Missing: plugin.state = PluginState::Missing; return plugin;
    case PathKind::Folder: plugin.state = PluginState::Folder; return plugin;
    case PathKind::File: break;
  }
  ProgramFile file;
  if (!ReadProgramFile(path, MaxPluginBytes, &file)) {
    plugin.state = PluginState::Unreadable;
    return plugin;
  }
  plugin.size = file.read.size;
  plugin.wholeSize = file.sectionsEnd;
  switch (file.kind) {
    case ProgramKind::NotProgram:
    case ProgramKind::Program32: plugin.state = PluginState::NotLibrary; return plugin;
    case ProgramKind::OtherMachine: plugin.state = PluginState::OtherMachine; return plugin;
    case ProgramKind::CutInHeaders:
    case ProgramKind::Library32: break;
  }
  if (file.CutShort()) {
    plugin.state = PluginState::CutShort;
    return plugin;
  }
  if (VersionString(path, L"InternalName") != "palring") {
    plugin.state = PluginState::NotPalring;
    return plugin;
  }
  // Mapped as the game's loader maps it, without running its entry point
  // (which would look for the game's places in this launcher).
  const HMODULE mapped = LoadLibraryExW(path.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
  if (mapped == nullptr) {
    plugin.state = PluginState::DoesNotLoad;
    return plugin;
  }
  FreeLibrary(mapped);
  plugin.state = PluginState::Good;
  plugin.version = VersionString(path, L"ProductVersion");
  return plugin;
}

// One string value of a key under HKEY_CURRENT_USER; false when it is not there.
bool UserRegistryString(const std::wstring& key, const wchar_t* name, std::string* value) {
  DWORD bytes = 0;
  if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_SZ, nullptr, nullptr, &bytes) != ERROR_SUCCESS) {
    return false;
  }
  std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
  if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_SZ, nullptr, &text[0], &bytes) != ERROR_SUCCESS) {
    return false;
  }
  text.resize(wcslen(text.c_str()));
  *value = Utf8(text);
  return true;
}

// Wine's load order for winmm as the game would get it: this command's
// environment, and the prefix's setting for the game's own file name, else
// for every program (what winecfg's Libraries writes).
WineFacts ReadWine(const std::wstring& game) {
  WineFacts wine;
  wine.underWine = UnderWine();
  if (!wine.underWine) return wine;
  const DWORD length = GetEnvironmentVariableW(L"WINEDLLOVERRIDES", nullptr, 0);
  if (length > 0) {
    std::wstring overrides(length, L'\0');
    overrides.resize(GetEnvironmentVariableW(L"WINEDLLOVERRIDES", &overrides[0], length));
    wine.environment = OverrideIn(Utf8(overrides), "winmm");
  }
  const std::pair<std::wstring, std::string> keys[] = {
      {L"Software\\Wine\\AppDefaults\\" + LastComponent(game) + L"\\DllOverrides", "for " + FileName(game)},
      {L"Software\\Wine\\DllOverrides", "for every program"},
  };
  wine.registryWhere = keys[1].second;
  for (const auto& key : keys) {
    std::string value;
    if (UserRegistryString(key.first, L"winmm", &value) || UserRegistryString(key.first, L"*winmm", &value)) {
      wine.registry = OrderOf(value);
      wine.registryWhere = key.second;
      break;
    }
  }
  return wine;
}

bool SameFolder(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(FullPath(a).c_str(), -1, FullPath(b).c_str(), -1, TRUE) == CSTR_EQUAL;
}

int Check(const std::wstring& game, const ProgramFile& file) {
  InstallFacts facts;
  facts.game = FileName(game);
  facts.launcherVersion = PALRING_VERSION;
  SiteReading sites[HostPatchSiteCount];
  facts.noPlaceInFile = ReadSitesFromFile(file, sites) == HostPatchSiteCount;
  facts.places = JudgeGameFile(sites, facts.game);
  facts.importsWinmm = ImportsLibrary(file, DropInName);
  const std::wstring gameFolder = FolderOf(game);
  facts.launcherInGameFolder = SameFolder(OwnFolder(), gameFolder);
  facts.launcherPlugin = ReadPlugin(FolderPrefix(ProgramPath()) + L"palring.dll",
                                    facts.launcherInGameFolder ? "beside the launcher and the game" : "beside the launcher");
  facts.folderPlugin = facts.launcherInGameFolder ? facts.launcherPlugin
                                                  : ReadPlugin(gameFolder + L"\\palring.dll", "in the game's folder");
  for (int n = 0; n < LoaderNameCount; ++n) {
    const std::wstring path = gameFolder + L"\\" + Wide(LoaderFileNames[n]);
    LoaderFile& loader = facts.loaders[n];
    loader.present = IsFile(path);
    if (!loader.present) continue;
    std::string internalName;
    ReadDropInVersion(path, &internalName, &loader.version);
    loader.ours = internalName == "palring-loader";
  }
  facts.wine = ReadWine(game);
  const InstallVerdict verdict = JudgeInstall(facts);
  std::string parts;
  for (const std::string& line : verdict.parts) parts += line + "\n";
  if (verdict.active) {
    std::printf("palring-launch: %s\n%s", verdict.line.c_str(), parts.c_str());
    std::fflush(stdout);
  } else {
    SayRefusal(verdict.line, parts);
  }
  if (facts.places.active) CheckSettingsFiles(game);
  return verdict.active ? 0 : ExitWouldNotAttach;
}

// Why a game's file is not a program the launcher can start.
std::string NotAProgramWhy(const ProgramFile& file) {
  switch (file.kind) {
    case ProgramKind::NotProgram: return " (no Windows program's headers)";
    case ProgramKind::CutInHeaders: return " (its file ends inside its headers: cut short)";
    case ProgramKind::OtherMachine: return " (a program for another processor)";
    case ProgramKind::Library32: return " (a DLL, which is loaded by a program, not started)";
    case ProgramKind::Program32: break;
  }
  return "";
}

int Launch(const std::wstring& game, int argc, wchar_t** argv, int firstGameArgument) {
  const std::wstring dll = FolderPrefix(ProgramPath()) + L"palring.dll";
  if (!IsFile(dll)) return Fail(ExitNoPlugin, "plug-in missing: " + Utf8(dll) + " (it must lie beside the launcher)");
  // A file the game could not load is named before the game starts.
  const PluginFacts plugin = ReadPlugin(dll, "beside the launcher");
  if (plugin.state != PluginState::Good) {
    return Fail(ExitLoadFailed, "not loading the plug-in into the game: " + PluginLine(plugin).substr(9));
  }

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
  ProgramFile file;
  if (!ReadProgramFile(game, check ? MaxGameFileBytes : MaxGameHeaderBytes, &file)) {
    return Fail(ExitNotFound, "cannot read " + Utf8(game));
  }
  if (file.kind != ProgramKind::Program32) {
    return Fail(ExitNotWindows32, "not a 32-bit Windows program: " + Utf8(game) + NotAProgramWhy(file));
  }
  return check ? Check(game, file) : Launch(game, argc, argv, gameArgument + 1);
}
