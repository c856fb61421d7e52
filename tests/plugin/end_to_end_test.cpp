// The built plug-in DLL in a process that holds the host image: it is loaded
// with LoadLibraryA, patches the host's code, and is then driven only through
// the host's call sites, as the game drives it.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "standin/temp_tree.h"
#include <gtest/gtest.h>

#include "standin/host.h"

using namespace testhost;

namespace {

std::string DllPath;
HMODULE Plugin;

constexpr uint16_t Bg = 0x18C3;
// Host buttons.
constexpr uint32_t BtnRight = HostButton::Right, BtnA = HostButton::A, BtnCancel = HostButton::Cancel,
                   BtnPageForward = HostButton::PageForward;

uint32_t SiteRel(uint32_t site) {
  uint32_t rel;
  std::memcpy(&rel, reinterpret_cast<const void*>(site + 1), 4);
  return rel;
}

uint32_t CallTarget(uint32_t site) { return site + 5 + SiteRel(site); }

// This executable again as `--child VARIANT DLL`; its exit code.
DWORD RunChild(const char* variant) {
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string command = std::string("\"") + self + "\" --child " + variant + " \"" + DllPath + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) return 0;
  WaitForSingleObject(process.hProcess, 60000);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

bool InPlugin(uint32_t address) {
  const auto base = reinterpret_cast<const uint8_t*>(Plugin);
  auto nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
  return address >= Address(base) && address < Address(base) + nt->OptionalHeader.SizeOfImage;
}

}  // namespace

class EndToEnd : public testing::Test {
 protected:
  FakeHost host;
  FakeBitmap bitmap;
  int32_t column[2] = {2, 2};
  int32_t row[2] = {0, 0};

  void SetUp() override {
    host.Build();
    int object = 0;
    ResetSite()(&object, 0, 0);  // the host's reset point closes whatever a test left open
    ResetRecorder();
    bitmap = MakeBitmap(320, 240);
    bitmap.Fill(Bg);
    AttachSurface(host, MainField::SurfaceC, 1, bitmap);
  }
  void TearDown() override { ReleaseTestMemory(); }

  int32_t Select(int32_t player, uint32_t buttons) {
    return SelectSite()(buttons, player, &column[player], &row[player], player);
  }
  int32_t Tap(int32_t player, uint32_t buttons) {
    int32_t result = Select(player, buttons);
    Select(player, 0);
    return result;
  }
  uint32_t Frame() { return FrameSite()(); }
};

TEST_F(EndToEnd, AllNineChangesAreInPlace) {
  for (int i = 0; i < 8; ++i) {
    const uint32_t site = HostSites[i].site;
    EXPECT_EQ(0xE8, *reinterpret_cast<const uint8_t*>(site)) << std::hex << site << ": opcode kept";
    EXPECT_TRUE(InPlugin(CallTarget(site))) << std::hex << site << " calls " << CallTarget(site);
  }
  // The four palette sites share one hook.
  for (int i = 4; i < 7; ++i) EXPECT_EQ(CallTarget(HostSites[3].site), CallTarget(HostSites[i].site));
  const uint8_t* compare = reinterpret_cast<const uint8_t*>(HostSites[8].site);
  EXPECT_EQ(0x83, compare[0]);
  EXPECT_EQ(0xFE, compare[1]);
  EXPECT_EQ(0x60, compare[2]);
  EXPECT_EQ(1, CompareSite()(95)) << "cmp esi, 96";
  EXPECT_EQ(0, CompareSite()(96));
}

TEST_F(EndToEnd, ASecondCopyChangesNothing) {
  uint8_t before[9][5];
  for (int i = 0; i < 9; ++i) std::memcpy(before[i], reinterpret_cast<const void*>(HostSites[i].site), 5);
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string copy = std::string(temp) + "palring-second-copy.dll";
  ASSERT_TRUE(CopyFileA(DllPath.c_str(), copy.c_str(), FALSE));
  HMODULE second = LoadLibraryA(copy.c_str());
  ASSERT_NE(nullptr, second);
  EXPECT_NE(Plugin, second);
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(0, std::memcmp(before[i], reinterpret_cast<const void*>(HostSites[i].site), 5)) << i;
  }
  FreeLibrary(second);
  DeleteFileA(copy.c_str());
}

// Each case is a fresh process: this executable again, laying out a host in
// which one site differs, then loading the DLL. (A page that refuses to be
// made writable is in patch_pass_test.cpp.)
// The child exits with 0x1000, the mask of sites whose bytes changed, and
// 0x2000 when the game still runs untouched (see the children below).
TEST_F(EndToEnd, AGameThatDiffersAnywhereIsLeftByteForByte) {
  struct Case {
    const char* variant;
    const char* why;
  } cases[] = {
      {"jump", "a palette call site holds E9 (another mod jumps away there)"},
      {"target", "the frame call goes to another routine"},
      {"register", "the compare tests EDI, not ESI"},
      {"unmapped", "a palette call site lies on a no-access page"},
  };
  for (const Case& c : cases) {
    const DWORD code = RunChild(c.variant);
    EXPECT_EQ(0x1000u, code & 0x11FFu) << c.why << ": no site changed (code " << std::hex << code << ")";
    EXPECT_EQ(0x2000u, code & 0x2000u) << c.why << ": the game runs as it did without the plug-in";
    EXPECT_EQ(0x4000u, code & 0x4000u) << c.why << ": the plug-in that changed nothing unloads";
  }
}

// Once the game calls into the plug-in, FreeLibrary must not unmap it: the
// next select or frame call would run freed memory.
TEST_F(EndToEnd, APatchedGameKeepsThePlugInThroughFreeLibrary) {
  const DWORD code = RunChild("freed");
  EXPECT_EQ(0x1000u, code & 0xFFFFF000u & ~0x1C000u) << "the child ran to its end (code " << std::hex << code << ")";
  EXPECT_EQ(0x4000u, code & 0x4000u) << "still mapped after FreeLibrary";
  EXPECT_EQ(0x8000u, code & 0x8000u) << "the select call opened a picker";
  EXPECT_EQ(0x10000u, code & 0x10000u) << "the frame call painted it";
}

TEST_F(EndToEnd, PaletteGuardPassesIndicesBelowTwelve) {
  struct Case {
    int32_t index;
    bool passes;
  } cases[] = {{11, true}, {0, true}, {-1, true}, {12, false}, {95, false}};
  for (int site = 0; site < 4; ++site) {
    for (const Case& c : cases) {
      ResetRecorder();
      std::memset(&AtSite, 0, sizeof AtSite);
      std::memset(&AtPaletteRoutine, 0, sizeof AtPaletteRoutine);
      int32_t result = PaletteSite(site)(c.index);
      if (c.passes) {
        EXPECT_EQ(1, Recorder.paletteCalls) << c.index;
        EXPECT_EQ(c.index, Recorder.lastPaletteIndex);
        EXPECT_EQ(1000 + c.index, result) << "the routine's own result";
        EXPECT_EQ(AtSite.esp - 4, AtPaletteRoutine.esp) << "the host's stack, with its return address";
        EXPECT_EQ(EcxMarker, AtPaletteRoutine.ecx);
        EXPECT_EQ(EdxMarker, AtPaletteRoutine.edx);
      } else {
        EXPECT_EQ(0, Recorder.paletteCalls) << c.index;
        EXPECT_EQ(c.index, result) << "a dropped call answers with the index";
      }
    }
  }
}

TEST_F(EndToEnd, ResetPointResetsPickersAndRunsTheHostRoutineUntouched) {
  Frame();
  Recorder.selectResult = 3;
  ASSERT_EQ(-1, Select(0, BtnA)) << "picker opened";
  int object = 0;
  std::memset(&AtResetRoutine, 0, sizeof AtResetRoutine);
  EXPECT_EQ(0xABC, ResetSite()(&object, 5, 6));
  EXPECT_EQ(1, Recorder.resetCalls);
  EXPECT_EQ(Address(&object), Recorder.resetObject);
  EXPECT_EQ(5, Recorder.resetArguments[0]);
  EXPECT_EQ(6, Recorder.resetArguments[1]);
  EXPECT_EQ(AtSite.esp - 4, AtResetRoutine.esp);
  EXPECT_EQ(Address(&object), AtResetRoutine.ecx);
  EXPECT_EQ(EdxMarker, AtResetRoutine.edx);
  // The picker is closed: the host's select routine decides again.
  const int before = Recorder.selectCalls;
  Recorder.selectResult = -1;
  EXPECT_EQ(-1, Select(0, 0));
  EXPECT_EQ(before + 1, Recorder.selectCalls);
}

TEST_F(EndToEnd, PlacementPassesThroughEveryWord) {
  Recorder.placementResult = 0x77;
  EXPECT_EQ(0x77u, PlacementSite()(1, 2, 0x7fa00001, 4, 5, 6));
  const uint32_t expected[6] = {1, 2, 0x7fa00001, 4, 5, 6};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(expected[i], Recorder.lastPlacement.words[i]);
}

TEST_F(EndToEnd, TheRoadOfOneChoice) {
  // A character with the twelve host palettes and, on disk, palettes 13 and 20.
  TempTree tree;
  std::string palette(768, '\0');
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<char>(i * 7);
  tree.Write("kid/kid.def", "[Files]\npal13 = extra/p13.act\npal20 = extra/p20.act\n");
  tree.Write("kid/extra/p13.act", palette);
  tree.Write("kid/extra/p20.act", palette);
  host.SetCharacterFiles(2, tree.Path("kid").c_str(), "kid.def");
  Recorder.frameResult = 0x4242;

  EXPECT_EQ(0x4242u, Frame());
  EXPECT_EQ(0, Recorder.lookupCalls) << "nothing open, nothing looked up";

  // The host reports palette 4 for character 2: the picker opens over cell (2, 0).
  Recorder.selectResult = 4;
  EXPECT_EQ(-1, Select(0, BtnA));
  EXPECT_EQ(0x4242u, Frame());
  EXPECT_EQ(4, Recorder.lookupCalls) << "the gate and three surface slots";
  // Grid placement: centre (44 * 2 + 10 + 20, 0 + 20 + 15) = (118, 35), size 15:
  // inner radius 17, so player 0's red ring at radius 15 and 16.
  EXPECT_EQ(0xF800, bitmap.At(118, 35 + 16));
  EXPECT_EQ(0xF800, bitmap.At(118 - 15, 35));
  // The cursor on slot 4 (four o'clock) is enlarged to radius 15 + 27 = 42 with a white rim.
  int white = 0;
  for (int32_t y = 35; y < 35 + 43; ++y) {
    for (int32_t x = 118; x < 118 + 43; ++x) white += bitmap.At(x, y) == 0xFFFF;
  }
  EXPECT_GT(white, 40);

  // Release, move right (4 -> 3), turn the page: palette 13 sits at slot 0.
  Select(0, 0);
  Frame();
  EXPECT_EQ(-1, Tap(0, BtnRight));
  EXPECT_EQ(1, Recorder.soundCalls);
  EXPECT_EQ(-1, Tap(0, BtnPageForward));
  EXPECT_EQ(2, Recorder.soundCalls);
  Frame();
  EXPECT_EQ(12, Select(0, BtnA)) << "page 1, slot 0: palette index 12";
  EXPECT_EQ(0u, host.UsedMask(2)) << "palettes past 12 leave the host record alone";

  // Player 1 opens the same character: palette 12 is taken, the cursor skips it.
  Frame();
  Recorder.selectResult = 0;
  EXPECT_EQ(-1, Select(1, BtnA));
  Select(1, 0);
  EXPECT_EQ(-1, Tap(1, BtnPageForward));
  Frame();
  EXPECT_EQ(19, Select(1, BtnA)) << "palette 20 (index 19), never 12";

  // Player 0 opens again; a pause of more than 700 ms between frames closes it.
  // The plug-in takes the time its palette load took off the pause, and a
  // load may be slow on a loaded or emulated machine: the pause is 800 ms
  // past however long the opening call took.
  Frame();
  Recorder.selectResult = 1;
  const DWORD opening = GetTickCount();
  EXPECT_EQ(-1, Select(0, BtnA));
  Sleep(800 + (GetTickCount() - opening));
  Frame();
  const int before = Recorder.selectCalls;
  Recorder.selectResult = -1;
  Select(0, 0);
  EXPECT_EQ(before + 1, Recorder.selectCalls) << "closed: the host decides again";
}

TEST_F(EndToEnd, CancelClosesWithoutAChoice) {
  Frame();
  Recorder.selectResult = 2;
  EXPECT_EQ(-1, Select(0, BtnA));
  Select(0, 0);
  Recorder.selectResult = -1;
  const int before = Recorder.selectCalls;
  EXPECT_EQ(-1, Select(0, BtnCancel));
  EXPECT_EQ(before, Recorder.selectCalls) << "the open picker answered";
  EXPECT_EQ(-1, Select(0, 0));
  EXPECT_EQ(before + 1, Recorder.selectCalls) << "closed: the host decides again";
}

namespace {

// In a child: a fresh host, player 0 confirming a character through the
// select site (the host's routine answers palette 3), then one frame.
struct ChildFrame {
  int32_t selectResult;
  int32_t painted;  // pixels of the bitmap that changed
};
ChildFrame ConfirmAndFrame() {
  FakeHost host;
  host.Build();
  FakeBitmap bitmap = MakeBitmap(320, 240);
  bitmap.Fill(Bg);
  AttachSurface(host, MainField::SurfaceC, 1, bitmap);
  int32_t column = 2, row = 0;
  Recorder.selectResult = 3;
  ChildFrame result{SelectSite()(BtnA, 0, &column, &row, 0), 0};
  FrameSite()();
  for (int32_t i = 0; i < 320 * 240; ++i) result.painted += bitmap.pixels[i] != Bg;
  return result;
}

// --child VARIANT DLL: a host in which one site differs from what the
// plug-in expects. After the load the site is put back, so that the mask
// shows only what the plug-in wrote.
int RunDifferingHostChild(const std::string& variant, const char* dll) {
  LayOutHostCode();
  uint8_t* palette = reinterpret_cast<uint8_t*>(HostSites[3].site);
  uint8_t* frame = reinterpret_cast<uint8_t*>(HostSites[1].site);
  uint8_t* compare = reinterpret_cast<uint8_t*>(HostSites[8].site);
  const uint32_t noAccessPage = HostSites[6].site & ~0xFFFu;
  DWORD old;
  if (variant == "jump") palette[0] = 0xE9;
  else if (variant == "target") frame[1] ^= 0x01;
  else if (variant == "register") compare[1] = 0xFF;  // cmp edi, 12
  else if (variant == "unmapped") VirtualProtect(reinterpret_cast<void*>(noAccessPage), 0x1000, PAGE_NOACCESS, &old);
  else return 1;
  if (LoadLibraryA(dll) == nullptr) return 2;
  if (variant == "jump") palette[0] = 0xE8;
  else if (variant == "target") frame[1] ^= 0x01;
  else if (variant == "register") compare[1] = 0xFE;
  else VirtualProtect(reinterpret_cast<void*>(noAccessPage), 0x1000, PAGE_EXECUTE_READWRITE, &old);
  const uint32_t changed = ChangedSites();

  // The game as it was: its select routine decides at once, its frame
  // routine runs alone and nothing is looked up or painted.
  const ChildFrame seen = ConfirmAndFrame();
  const bool hostDecides = seen.selectResult == 3 && Recorder.selectCalls == 1;
  const bool untouched = Recorder.frameCalls == 1 && Recorder.lookupCalls == 0 && seen.painted == 0;
  // A plug-in that changed nothing can be unloaded.
  HMODULE module = GetModuleHandleA(dll);
  const bool unloads = module != nullptr && FreeLibrary(module) && GetModuleHandleA(dll) == nullptr;
  return static_cast<int>(0x1000u | changed | (hostDecides && untouched ? 0x2000u : 0u) | (unloads ? 0x4000u : 0u));
}

// --child freed DLL: the game patched, then the plug-in freed as often as it
// was loaded, then the game's select and frame calls. Exits with 0x1000,
// 0x4000 when the DLL is still mapped, 0x8000 when a picker opened and
// 0x10000 when the frame painted it; a call into freed memory ends the
// process with an exception code instead.
int RunFreedChild(const char* dll) {
  LayOutHostCode();
  HMODULE module = LoadLibraryA(dll);
  if (module == nullptr) return 2;
  FreeLibrary(module);
  const bool mapped = GetModuleHandleA(dll) != nullptr;
  const ChildFrame seen = ConfirmAndFrame();
  return static_cast<int>(0x1000u | (mapped ? 0x4000u : 0u) | (seen.selectResult == -1 ? 0x8000u : 0u) |
                          (seen.painted > 0 ? 0x10000u : 0u));
}

// The keyboard the plug-in sees, through its own imports from user32: the
// child points them at these, so that the real DLL reads keys the test holds
// and finds its process in front.
bool HeldKeys[256];
SHORT WINAPI HeldKeyState(int key) { return key >= 0 && key < 256 && HeldKeys[key] ? SHORT(0x8000) : SHORT(0); }
HWND WINAPI OurWindow() { return reinterpret_cast<HWND>(0x1234); }
DWORD WINAPI OurThread(HWND, LPDWORD pid) {
  if (pid != nullptr) *pid = GetCurrentProcessId();
  return GetCurrentThreadId();
}

// Rewrites the import address table entry of `function` (from user32) in
// `module`; false when the module does not import it.
bool RouteImport(HMODULE module, const char* function, void* to) {
  const auto base = reinterpret_cast<uint8_t*>(module);
  const auto nt = reinterpret_cast<IMAGE_NT_HEADERS32*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (auto d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name != 0; ++d) {
    if (_stricmp(reinterpret_cast<const char*>(base + d->Name), "user32.dll") != 0) continue;
    auto names = reinterpret_cast<IMAGE_THUNK_DATA32*>(base + d->OriginalFirstThunk);
    auto slots = reinterpret_cast<IMAGE_THUNK_DATA32*>(base + d->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      if (names->u1.Ordinal & IMAGE_ORDINAL_FLAG32) continue;
      const auto byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) != 0) continue;
      DWORD old;
      VirtualProtect(&slots->u1.Function, 4, PAGE_READWRITE, &old);
      slots->u1.Function = static_cast<DWORD>(reinterpret_cast<uintptr_t>(to));
      VirtualProtect(&slots->u1.Function, 4, old, &old);
      return true;
    }
  }
  return false;
}

// The palring.ini of each keys child, as a player's editor saved it.
std::string SettingsFile(const std::string& settings) {
  if (settings == "remap") return "[Keyboard]\nconfirm = F5\n";
  if (settings == "off") return "[Keyboard]\nenabled = 0\n";
  // Notepad's UTF-8 with its byte-order mark, and its "Unicode": UTF-16
  // little-endian with its mark, CR LF.
  if (settings == "remap-utf8-mark") return "\xEF\xBB\xBF[Keyboard]\r\nconfirm = F5\r\n";
  if (settings == "remap-utf16") {
    std::string text = "\xFF\xFE";
    for (char c : std::string("[Keyboard]\r\nconfirm = F5\r\n")) text += std::string(1, c) + '\0';
    return text;
  }
  return "[Keyboard]\nconfirm = Retrun Space\n";
}

// --child keys:SETTINGS DLL: a copy of the plug-in beside a palring.ini of
// SETTINGS ("remap": confirm = F5, also saved with a UTF-8 mark or as UTF-16;
// "off": enabled = 0; "damaged": a line it cannot use), player 0's picker
// open on palette 3, and keys held one at a time, each followed by a frame
// and a select call. Exits with 0x1000 and a bit for each key that confirmed
// palette 3: 0x2000 Return, 0x4000 F5, and 0x8000 when the game's own
// confirm button still did.
int RunKeysChild(const std::string& settings, const char* dll) {
  LayOutHostCode();
  TempTree tree;
  tree.Write("palring.ini", SettingsFile(settings));
  if (!CopyFileA(dll, tree.Path("palring.dll").c_str(), FALSE)) return 2;
  HMODULE module = LoadLibraryA(tree.Path("palring.dll").c_str());
  if (module == nullptr) return 3;
  if (!RouteImport(module, "GetAsyncKeyState", reinterpret_cast<void*>(HeldKeyState)) ||
      !RouteImport(module, "GetForegroundWindow", reinterpret_cast<void*>(OurWindow)) ||
      !RouteImport(module, "GetWindowThreadProcessId", reinterpret_cast<void*>(OurThread))) {
    return 4;
  }
  FakeHost host;
  host.Build();
  FakeBitmap bitmap = MakeBitmap(320, 240);
  AttachSurface(host, MainField::SurfaceC, 1, bitmap);
  int32_t column = 2, row = 0;
  uint32_t confirmed = 0;
  const int keys[] = {VK_RETURN, VK_F5, 0};
  const uint32_t bits[] = {0x2000, 0x4000, 0x8000};
  for (int i = 0; i < 3; ++i) {
    Recorder.selectResult = 3;
    if (SelectSite()(BtnA, 0, &column, &row, 0) != -1) return 5;  // the picker opens on palette 3
    SelectSite()(0, 0, &column, &row, 0);
    FrameSite()();
    if (keys[i] != 0) HeldKeys[keys[i]] = true;
    FrameSite()();
    const int32_t result = SelectSite()(keys[i] == 0 ? BtnA : 0, 0, &column, &row, 0);
    if (keys[i] != 0) HeldKeys[keys[i]] = false;
    if (result == 3) {
      confirmed |= bits[i];
    } else {
      Recorder.selectResult = -1;
      SelectSite()(HostButton::Cancel, 0, &column, &row, 0);  // close it for the next key
    }
    SelectSite()(0, 0, &column, &row, 0);
    FrameSite()();
  }
  return static_cast<int>(0x1000u | confirmed);
}

}  // namespace

// palring.ini beside the real DLL: a remapped confirm acts on its new key
// and not its old one, a disabled keyboard leaves only the game's buttons,
// and a line the plug-in cannot use leaves today's keys.
TEST_F(EndToEnd, TheKeyboardFollowsPalringIni) {
  struct Case {
    const char* settings;
    DWORD confirmedBy;
  } cases[] = {
      {"keys:remap", 0x4000 | 0x8000},
      {"keys:remap-utf8-mark", 0x4000 | 0x8000},
      {"keys:remap-utf16", 0x4000 | 0x8000},
      {"keys:off", 0x8000},
      {"keys:damaged", 0x2000 | 0x8000},
  };
  for (const Case& c : cases) {
    const DWORD code = RunChild(c.settings);
    EXPECT_EQ(0x1000u | c.confirmedBy, code) << c.settings << ": exit code " << std::hex << code;
  }
}

int main(int argc, char** argv) {
  PrepareHostImage();
  if (argc >= 4 && std::strcmp(argv[1], "--child") == 0) {
    if (std::strncmp(argv[2], "keys:", 5) == 0) return RunKeysChild(argv[2] + 5, argv[3]);
    return std::strcmp(argv[2], "freed") == 0 ? RunFreedChild(argv[3]) : RunDifferingHostChild(argv[2], argv[3]);
  }
  testing::InitGoogleTest(&argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: end_to_end_test <plug-in dll>\n");
    return 2;
  }
  DllPath = argv[1];
  FakeHost host;
  host.Build();
  LayOutHostCode();
  if (ChangedSites() != 0) return 3;
  Plugin = LoadLibraryA(DllPath.c_str());
  if (Plugin == nullptr) {
    std::fprintf(stderr, "cannot load %s\n", DllPath.c_str());
    return 4;
  }
  return RUN_ALL_TESTS();
}
