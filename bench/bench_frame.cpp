// The real DLL in a stand-in host: the cost of one frame through the patched
// call site, closed and open, and of the frame in which a picker opens.
#include <cstring>
#include <string>

#include "plugin/plugin.h"
#include "plugin/state.h"
#include "bench/bench.h"
#include "frame/frame.h"
#include "host/host.h"
#include "overlay/overlay.h"
#include "overlay/painter_caches.h"
#include "palettes/palettes.h"
#include "picker/picker.h"
#include "standin/temp_tree.h"
#include "standin/host.h"

using namespace testhost;

void BenchDllFrames(FakeHost& host, HMODULE plugin, double* worstRatio);

namespace {
uint32_t __cdecl IdleFrameRoutine() { return 0; }

// The keyboard sample as it was: the foreground window asked on every frame,
// the keys only when it is ours. Same key map and result as PollKeyboard.
void PollKeyboardWindowFirst() {
  static const int keys[][2] = {{0x57, 0x26}, {0x44, 0x27}, {0x53, 0x28}, {0x41, 0x25},
                                {0x0D, 0x20}, {0x08, 0},    {0x51, 0x21}, {0x45, 0x22}};
  static uint32_t held, edges;
  uint32_t bits = 0;
  if (PlatformForegroundIsOurs()) {
    for (int i = 0; i < 8; ++i) {
      if (PlatformKeyState(keys[i][0]) < 0 || (keys[i][1] != 0 && PlatformKeyState(keys[i][1]) < 0)) bits |= 1u << i;
    }
  }
  edges |= bits & ~held;
  held = bits;
}

int MemoryQueries;
SIZE_T WINAPI CountedVirtualQuery(const void* address, MEMORY_BASIC_INFORMATION* info, SIZE_T size) {
  ++MemoryQueries;
  static auto real = reinterpret_cast<SIZE_T(WINAPI*)(const void*, MEMORY_BASIC_INFORMATION*, SIZE_T)>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "VirtualQuery")));
  return real(address, info, size);
}

}  // namespace

// The core linked into this program asks the system about memory through
// this import slot: counted here, so the breakdown can say how many queries a
// frame makes. The DLL's own calls are not counted.
extern "C" SIZE_T(WINAPI* const VirtualQuerySlot)(const void*, MEMORY_BASIC_INFORMATION*, SIZE_T) asm(
    "__imp__VirtualQuery@12") = CountedVirtualQuery;

namespace {

// The open frame part by part, in this program's own copy of the core, over
// the same host and bitmaps: where the time of a frame with one picker open
// goes, and the whole against the memset of every pixel it writes.
void OpenFrameBreakdown(FakeBitmap* bitmaps, int count) {
  std::printf("\n-- one picker open, part by part (the core in this program, %d bitmaps of 640 x 480)\n", count);
  ResetAllPickers(Plugin.picker);
  int32_t column = 2, row = 0;
  FrameHook();
  Recorder.selectResult = 0;
  SelectHook(0x10, 0, &column, &row, 0);
  Recorder.selectResult = -1;
  SelectHook(0, 0, &column, &row, 0);

  // Every pixel the overlay writes in this frame, found by painting over two
  // backgrounds; the floor is a memset of exactly those runs.
  struct Run {
    uint16_t* at;
    size_t bytes;
  };
  std::vector<Run> runs;
  size_t pixels = 0;
  std::vector<std::vector<uint16_t>> first(count);
  for (int b = 0; b < count; ++b) bitmaps[b].Fill(0x18C3);
  PaintOpenPickers(Plugin.frame.memo, Plugin.picker, Plugin.painter);
  for (int b = 0; b < count; ++b) {
    first[b].assign(bitmaps[b].pixels, bitmaps[b].pixels + 640 * 480);
    bitmaps[b].Fill(0x0841);
  }
  PaintOpenPickers(Plugin.frame.memo, Plugin.picker, Plugin.painter);
  for (int b = 0; b < count; ++b) {
    for (int32_t y = 0; y < 480; ++y) {
      for (int32_t x = 0; x < 640;) {
        auto painted = [&](int32_t i) {
          return first[b][size_t(y) * 640 + i] != 0x18C3 || bitmaps[b].At(i, y) != 0x0841;
        };
        if (!painted(x)) {
          ++x;
          continue;
        }
        const int32_t from = x;
        while (x < 640 && painted(x)) ++x;
        runs.push_back(Run{&bitmaps[b].At(from, y), size_t(x - from) * 2});
        pixels += size_t(x - from);
      }
    }
  }
  auto memsetFloor = [&] {
    for (const Run& run : runs) std::memset(run.at, 0x5A, run.bytes);
  };

  MemoryQueries = 0;
  PaintOpenPickers(Plugin.frame.memo, Plugin.picker, Plugin.painter);
  const int queriesBefore = MemoryQueries;
  MemoryQueries = 0;
  OpenReadableMemo(Plugin.frame.memo);
  PaintOpenPickers(Plugin.frame.memo, Plugin.picker, Plugin.painter);
  CloseReadableMemo(Plugin.frame.memo);
  const int queriesAfter = MemoryQueries;

  const uint32_t main = HostWord(HostAddress::MainObject);
  SurfaceView views[3];
  const uint32_t slots[3] = {MainField::SurfaceC, MainField::SurfaceA, MainField::SurfaceB};
  double part, floor;
  Compare("  clock and keyboard sample (no key down)", "PollKeyboard", [&] {
    PlatformTickCount();
    PollKeyboard(Plugin.picker.keyboard);
  }, "memset floor", memsetFloor, 41, 50, &part, &floor);
  const double keyboard = part;
  Compare("  one memory query", "IsReadable", [&] { IsReadable(main, MainField::SurfaceSpan); }, "memset floor",
          memsetFloor, 41, 50, &part, &floor);
  const double query = part;
  Compare("  surface views, gate + 3 slots, no memo", "4 GetSurfaceView", [&] {
    IsReadable(main, MainField::SurfaceSpan);
    for (int i = 0; i < 4; ++i) GetSurfaceView(Plugin.frame.memo, slots[i % 3], &views[i % 3]);
  }, "memset floor", memsetFloor, 41, 50, &part, &floor);
  const double viewsBefore = part;
  Compare("  surface views, gate + 3 slots, memo", "4 GetSurfaceView", [&] {
    OpenReadableMemo(Plugin.frame.memo);
    IsReadable(main, MainField::SurfaceSpan);
    for (int i = 0; i < 4; ++i) GetSurfaceView(Plugin.frame.memo, slots[i % 3], &views[i % 3]);
    CloseReadableMemo(Plugin.frame.memo);
  }, "memset floor", memsetFloor, 41, 50, &part, &floor);
  const double viewsAfter = part;
  const RingPicture ring = RingPictureOf(Plugin.picker.states[0], 0);
  const int32_t gameWidth = static_cast<int32_t>(HostWord(HostAddress::GameWidth));
  const int32_t gameHeight = static_cast<int32_t>(HostWord(HostAddress::GameHeight));
  Compare("  painting (sectors, numbers, dots, disc)", "PaintRing x3", [&] {
    for (int i = 0; i < count; ++i) PaintRing(Plugin.painter, views[i], ring, gameWidth, gameHeight);
  }, "memset floor", memsetFloor, 41, 50, &part, &floor);
  const double paint = part;

  double before, after;
  Compare("  the open frame's work, before and after", "no memo (before)", [&] {
    PlatformTickCount();
    PollKeyboard(Plugin.picker.keyboard);
    PaintOpenPickers(Plugin.frame.memo, Plugin.picker, Plugin.painter);
  }, "memo (now)", [&] {
    PlatformTickCount();
    PollKeyboard(Plugin.picker.keyboard);
    OpenReadableMemo(Plugin.frame.memo);
    PaintOpenPickers(Plugin.frame.memo, Plugin.picker, Plugin.painter);
    CloseReadableMemo(Plugin.frame.memo);
  }, 41, 50, &before, &after);
  std::printf("  %zu pixels in %zu runs written; memset of them %.2f us\n", pixels, runs.size(), floor);
  std::printf("  breakdown (now): keyboard %.2f us, surface views %.2f us (%d memory queries of about %.2f us; "
              "%d before the memo, %.2f us), painting %.2f us\n",
              keyboard, viewsAfter, queriesAfter, query, queriesBefore, viewsBefore, paint);
  // The queries left are one per distinct host region the pass reads (here
  // every record of the stand-in host is an allocation of its own): each
  // pointer the host hands over this frame is checked before it is read.
  const double withoutQueries = after - queriesAfter * query > 0 ? after - queriesAfter * query : 0;
  std::printf("  open frame against the memset of its pixels: before %.2fx, now %.2fx; now without its %d memory "
              "queries (%.2f us) %.2fx\n",
              before / floor, after / floor, queriesAfter, queriesAfter * query, withoutQueries / floor);
  ResetAllPickers(Plugin.picker);
}

}  // namespace

void BenchFrame() {
  std::printf("\n== the plug-in's state record: %zu bytes (at most 1,200,000)\n", sizeof(PluginState));
  const PainterCaches& painter = Plugin.painter;
  std::printf("  palette load scratch %zu, pickers %zu, frame %zu, painter %zu: rings %zu (%d of %zu), raster %zu,"
              " canvases %zu, canvas pool %zu\n",
              sizeof Plugin.paletteScratch, sizeof Plugin.picker, sizeof Plugin.frame, sizeof painter,
              sizeof painter.rings, RingEntries, sizeof painter.rings[0], sizeof painter.raster,
              sizeof painter.canvases, sizeof painter.pool);
  std::printf("\n== frame hook of the built DLL in a stand-in host (640 x 480 bitmaps)\n");
  PrepareHostImage();
  FakeHost host;
  host.Build();
  LayOutHostCode();
  const HMODULE plugin = LoadLibraryA("palring.dll");
  if (plugin == nullptr) {
    std::printf("   !! palring.dll not found beside the benchmark\n");
    return;
  }
  // The host's per-frame routine does nothing; the bare frame calls it directly.
  InstallJump(HostAddress::FrameRoutine, reinterpret_cast<const void*>(&IdleFrameRoutine));
  FakeBitmap bitmaps[3] = {MakeBitmap(640, 480), MakeBitmap(640, 480), MakeBitmap(640, 480)};
  const uint32_t slots[3] = {MainField::SurfaceC, MainField::SurfaceA, MainField::SurfaceB};
  for (int i = 0; i < 3; ++i) {
    bitmaps[i].Fill(0x18C3);
    AttachSurface(host, slots[i], static_cast<uint32_t>(i + 1), bitmaps[i]);
  }

  TempTree tree;
  std::string section = "[Files]\n";
  std::string palette(PaletteBytes, '\0');
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<char>(i * 13);
  for (int n = 1; n <= 96; ++n) {
    section += "pal" + std::to_string(n) + " = pals/p" + std::to_string(n) + ".act\n";
    tree.Write("c/pals/p" + std::to_string(n) + ".act", palette);
  }
  tree.Write("c/c.def", section);
  host.SetCharacterFiles(2, tree.Path("c").c_str(), "c.def");
  host.SetCharacterFiles(3, tree.Path("c").c_str(), "c.def");

  auto bareFrame = reinterpret_cast<uint32_t(__cdecl*)()>(HostAddress::FrameRoutine);
  FrameThunk frame = FrameSite();
  SelectThunk select = SelectSite();
  int32_t column[2] = {2, 3}, row[2] = {0, 0};
  int object = 0;
  double hooked, bare;

  frame();
  Compare("frame, no picker open", "FrameHook", [&] { frame(); }, "host routine alone", [&] { bareFrame(); }, 41, 200,
          &hooked, &bare);
  const double closedCost = hooked - bare;
  // The closed frame's whole work (a clock read, the keyboard sample, the host
  // routine) with no key down, the sample in its old order and in its new.
  double windowFirst, keysFirst;
  Compare("closed frame's work, no key down", "window asked first", [&] {
    PlatformTickCount();
    PollKeyboardWindowFirst();
    bareFrame();
  }, "keys first (now)", [&] {
    PlatformTickCount();
    PollKeyboard(Plugin.picker.keyboard);
    bareFrame();
  }, 41, 200, &windowFirst, &keysFirst);

  // Opens one more picker, then measures a frame.
  auto openAndMeasure = [&](int32_t player, int32_t hostPalette, const char* what) {
    // A frame first: the measurements before this one made no frame calls,
    // and on a slow machine their time would be an idle gap that closes the
    // picker about to be opened.
    frame();
    Recorder.selectResult = hostPalette;
    select(0x10, player, &column[player], &row[player], player);
    Recorder.selectResult = -1;
    select(0, player, &column[player], &row[player], player);
    Compare(what, "FrameHook", [&] { frame(); }, "host routine alone", [&] { bareFrame(); }, 41, 50, &hooked, &bare);
    return hooked - bare;
  };
  const double oneOpen = openAndMeasure(0, 0, "frame, player 0 open, 3 distinct bitmaps");
  const double bothOpen = openAndMeasure(1, 5, "frame, both open, 3 distinct bitmaps");

  // The frame in which a picker opens: the select call that loads the
  // character's 96 palettes and the frame that first paints the ring,
  // against opening, reading and closing the same 97 files.
  const std::string folder = tree.Path("c");
  std::vector<std::string> files{folder + "/c.def"};
  for (int n = 1; n <= 96; ++n) files.push_back(folder + "/pals/p" + std::to_string(n) + ".act");
  static uint8_t readInto[MaxDefinitionBytes];
  auto bareReads = [&] {
    for (const std::string& name : files) {
      const HANDLE file = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      DWORD got = 0;
      ReadFile(file, readInto, sizeof readInto, &got, nullptr);
      CloseHandle(file);
    }
  };
  double opening, reads;
  Compare("opening frame (96 palette files)", "select + FrameHook",
          [&] {
            ResetSite()(&object, 0, 0);
            Recorder.selectResult = 3;
            select(0x10, 0, &column[0], &row[0], 0);
            frame();
          },
          "open, read, close", bareReads, 21, 2, &opening, &reads);
  OpenFrameBreakdown(bitmaps, 3);
  double worstFrame = 0;
  std::printf("\n-- the DLL's frames, each against its floor (the DLL as built; floors in this program)\n");
  BenchDllFrames(host, plugin, &worstFrame);
  std::printf("dll opening 96 files: %.2f ms, bare reads %.2f ms, %.2fx\n", opening / 1000, reads / 1000,
              opening / reads);
  std::printf("    the opening frame takes %.0f%% of a 16.7 ms frame (the bare reads alone %.0f%%)\n",
              100 * opening / (1e6 / 60), 100 * reads / (1e6 / 60));

  const double frameBudget = 1e6 / 60;
  std::printf("frame hook cost over the host routine: closed %.2f us, one open %.1f us, both open %.1f us\n",
              closedCost, oneOpen, bothOpen);
  const double keysRatio = (keysFirst - bare) / (windowFirst - bare);
  std::printf("target: closed frame, no key down, at most 1/10 of its cost with the window asked first .. %.3f  %s\n",
              keysRatio, keysRatio <= 0.1 ? "met" : "MISSED");
  std::printf("target: both open under 2%% of a 16.7 ms frame ........ %.2f%%  %s\n", 100 * bothOpen / frameBudget,
              bothOpen < 0.02 * frameBudget ? "met" : "MISSED");
  std::printf("target: every dll frame within 1.3x of its floor ....... worst %.2fx  %s\n", worstFrame,
              worstFrame <= 1.3 ? "met" : "MISSED");
  std::printf("target: dll opening within 1.1x of its bare reads ..... %.2fx  %s\n", opening / reads,
              opening <= 1.1 * reads ? "met" : "MISSED");
}
