// palring-launch: starts a game with the plug-in loaded before any of the
// game's own code runs.
//
//   palring-launch game.exe [game arguments]
//
// The game is started suspended, palring.dll (beside this launcher) is loaded
// into it by a thread that runs LoadLibraryA there, and the game is resumed.
// The launcher then waits for the game and exits with its exit code.
// Exit codes of its own: 2 usage, 3 game not found, 4 not a 32-bit Windows
// executable, 5 plug-in DLL missing, 6 loading the plug-in into the game failed.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

int Fail(int code, const std::string& message) {
  std::fprintf(stderr, "palring-launch: %s\n", message.c_str());
  return code;
}

// True when `path` is a 32-bit x86 Windows program (not a DLL).
bool Is32BitExecutable(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  IMAGE_DOS_HEADER dos{};
  IMAGE_NT_HEADERS32 nt{};
  DWORD got = 0;
  bool ok = ReadFile(file, &dos, sizeof dos, &got, nullptr) && got == sizeof dos && dos.e_magic == IMAGE_DOS_SIGNATURE &&
            SetFilePointer(file, dos.e_lfanew, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
            ReadFile(file, &nt, sizeof nt, &got, nullptr) && got == sizeof nt && nt.Signature == IMAGE_NT_SIGNATURE &&
            nt.FileHeader.Machine == IMAGE_FILE_MACHINE_I386 &&
            nt.OptionalHeader.Magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC &&
            (nt.FileHeader.Characteristics & IMAGE_FILE_DLL) == 0;
  CloseHandle(file);
  return ok;
}

// A command line argument quoted the way the C runtime splits it back.
std::string Quote(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
  std::string out = "\"";
  size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, '\\');
  return out + "\"";
}

// Runs LoadLibraryA(dll) inside `process`. Returns true when it loaded.
bool LoadInto(HANDLE process, const std::string& dll) {
  const size_t bytes = dll.size() + 1;
  void* remote = VirtualAllocEx(process, nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (remote == nullptr) return false;
  bool loaded = false;
  SIZE_T written = 0;
  // kernel32 lies at the same address in every process of a session.
  auto loadLibrary = reinterpret_cast<LPTHREAD_START_ROUTINE>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "LoadLibraryA")));
  if (WriteProcessMemory(process, remote, dll.c_str(), bytes, &written) && written == bytes && loadLibrary != nullptr) {
    HANDLE thread = CreateRemoteThread(process, nullptr, 0, loadLibrary, remote, 0, nullptr);
    if (thread != nullptr) {
      DWORD module = 0;
      loaded = WaitForSingleObject(thread, 30000) == WAIT_OBJECT_0 && GetExitCodeThread(thread, &module) && module != 0;
      CloseHandle(thread);
    }
  }
  VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  return loaded;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: palring-launch game.exe [game arguments]\n");
    return 2;
  }
  char full[MAX_PATH];
  const std::string game = GetFullPathNameA(argv[1], MAX_PATH, full, nullptr) ? full : argv[1];
  const DWORD attributes = GetFileAttributesA(game.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return Fail(3, "game not found: " + game);
  }
  if (!Is32BitExecutable(game)) return Fail(4, "not a 32-bit Windows program: " + game);

  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string dll = self;
  dll = dll.substr(0, dll.find_last_of("\\/") + 1) + "palring.dll";
  if (GetFileAttributesA(dll.c_str()) == INVALID_FILE_ATTRIBUTES) return Fail(5, "plug-in missing: " + dll);

  std::string command = Quote(game);
  for (int i = 2; i < argc; ++i) command += " " + Quote(argv[i]);
  std::string folder = game.substr(0, game.find_last_of("\\/"));
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(game.c_str(), &command[0], nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, folder.c_str(),
                      &startup, &process)) {
    return Fail(3, "cannot start " + game);
  }
  if (!LoadInto(process.hProcess, dll)) {
    TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return Fail(6, "loading the plug-in into the game failed");
  }
  ResumeThread(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}
