// The real DLL in a stand-in host: the cost of one frame through the patched
// call site, closed and open, and of the frame in which a picker opens.
#include <cstring>
#include <string>

#include "bench/bench.h"
#include "host/host.h"
#include "palettes/palettes.h"
#include "picker/picker.h"
#include "tests/palettes/temp_tree.h"
#include "tests/support/test_host.h"

using namespace testhost;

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

}  // namespace

void BenchFrame() {
  std::printf("\n== frame hook of the built DLL in a stand-in host (640 x 480 bitmaps)\n");
  PrepareHostImage();
  FakeHost host;
  host.Build();
  LayOutHostCode();
  if (LoadLibraryA("palring.dll") == nullptr) {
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
    PollKeyboard();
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
  const double oneOpen = openAndMeasure(0, 0, "frame, player 0 open");
  const double bothOpen = openAndMeasure(1, 5, "frame, both open, 3 distinct bitmaps");

  // The frame in which a picker opens: the select call that loads the
  // character's 96 palettes and the frame that first paints the ring.
  const std::string folder = tree.Path("c");
  double opening, files;
  Compare("opening frame (96 palette files)", "select + FrameHook",
          [&] {
            ResetSite()(&object, 0, 0);
            Recorder.selectResult = 3;
            select(0x10, 0, &column[0], &row[0], 0);
            frame();
          },
          "bare file reads", [&] { BareLoadReads((folder + "/c.def").c_str(), "%s/pals/p%d.act", folder.c_str()); },
          21, 2, &opening, &files);

  const double frameBudget = 1e6 / 60;
  std::printf("frame hook cost over the host routine: closed %.2f us, one open %.1f us, both open %.1f us\n",
              closedCost, oneOpen, bothOpen);
  const double keysRatio = (keysFirst - bare) / (windowFirst - bare);
  std::printf("target: closed frame, no key down, at most 1/10 of its cost with the window asked first .. %.3f  %s\n",
              keysRatio, keysRatio <= 0.1 ? "met" : "MISSED");
  std::printf("target: both open under 2%% of a 16.7 ms frame ........ %.2f%%  %s\n", 100 * bothOpen / frameBudget,
              bothOpen < 0.02 * frameBudget ? "met" : "MISSED");
  std::printf("target: opening frame within 1.5x of its file reads .. %.2fx  %s\n", opening / files,
              opening <= 1.5 * files ? "met" : "MISSED");
}
